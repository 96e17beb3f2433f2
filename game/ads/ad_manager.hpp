#pragma once
// AdManager: the face of the ad controller (interstitials between levels, rewarded videos for
// hints) that the floors below the controller call: the level loader, the per-level values and
// the hint panel reach the registered controller through _CI and these calls. The controller
// itself (game/adcontrol/ad_controller.hpp) registers for scene files under this name; while
// none is registered, _CI reads as none and the game goes without ads. The calls are virtual so
// that a stand-in can take the controller's place in tests; on this face alone they answer
// "no ad" and do nothing.

#include "engine/ads/ad_sdk.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

// The running game's advertising SDK: the local simulated network of its engine, set up from the
// game's settings (GameSettings::SimulatedAds) the first time it is asked for.
engine::ads::AdSdk& RunningAdSdk();

class AdManager : public engine::Component {
  public:
    // The registered controller; none while there is none.
    static engine::Ref<AdManager> _CI;

    // The pacing rule: whether an interstitial is due now.
    virtual bool CanShowAdNow();
    // Whether an interstitial is loaded and ready to show.
    virtual bool IsInterstitialAdLoaded();
    // Whether the rewarded video is loaded and may be shown.
    virtual bool IsRewardAdLoaded();
    // Shows an interstitial and ends when it is over or has failed: waits at most MaxLoadWait
    // seconds for it to load, with the waiting overlay when ShowWaitingHang, and a message on
    // failure when ShowMsgOnError.
    virtual engine::Routine SyncShowInterstitialAd(float MaxLoadWait, bool ShowWaitingHang,
                                                   bool ShowMsgOnError);
    // Starts loading an interstitial when ads are on and none is loaded or loading.
    virtual void LoadInterstitialAdIfNeeded();
    // Starts loading a rewarded video unless one is loading (shown once loaded when asked).
    virtual void LoadRewardAd(bool ShowAdAfterLoad);
    // Shows a rewarded video and ends when it is over or has failed: waits at most MaxLoadWait
    // seconds for it to load, with the waiting overlay when ShowWaitingHang, and a message on
    // failure when ShowMsgOnError. The reward itself comes from the controller's reward callback.
    virtual engine::Routine SyncShowRewardAd(float MaxLoadWait, bool ShowWaitingHang, bool ShowMsgOnError);
};

}  // namespace game
