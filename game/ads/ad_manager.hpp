#pragma once
// AdManager: the ad controller (interstitials between levels, rewarded videos for hints).
// For now only the calls the level loader makes exist, and nothing creates a controller yet, so
// _CI reads as none and level loads go without ads. The ad controller's own work (the SDK, the
// load cycle, the pacing rule) fills these in; until then they answer "no ad" and do nothing.
// They are virtual so that a stand-in controller can take their place.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class AdManager : public engine::Component {
  public:
    // The registered controller; none while there is none.
    static engine::Ref<AdManager> _CI;

    // The pacing rule: whether an interstitial is due now.
    virtual bool CanShowAdNow();
    // Whether an interstitial is loaded and ready to show.
    virtual bool IsInterstitialAdLoaded();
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
