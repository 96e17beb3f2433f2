#pragma once
// AdController: the game's ad controller, registered for scene files as "AdManager". It paces
// the interstitials shown at level loads, keeps one load cycle of flags per ad kind in step with
// the SDK's callbacks, shows the rewarded video that unlocks one more hint, and runs the two
// show routines with the waiting overlay and the failure message. One instance is registered
// for the whole run (on the main menu's long-lived object); a second one stays unregistered.
//
// The SDK may call back from its own thread: every callback is posted to the controller's inbox
// and carried out in the controller's Update, on the main loop, before the routines of the
// frame read the flags. An interstitial's callbacks carry the number of its load cycle, so an
// answer for an ad destroyed meanwhile is dropped; the inbox closes with the controller, so
// nothing arrives once it is gone. A rewarded video grants its hint at most once per show.

#include <cstdint>
#include <memory>

#include "engine/ads/ad_sdk.hpp"
#include "engine/core/routine.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/shared/value_types.hpp"

namespace game {

class AdController : public AdManager {
  public:
    // The load-failure message of the show routines.
    static const char* const LoadFailedText;
    // Cache of the pacing rule: one of the levels "9", "10", "11" has been seen (kept for the run).
    static bool SeenRequireAdLevel;

    // --- interstitial -------------------------------------------------------------------------
    std::shared_ptr<engine::ads::Interstitial> SdkInterstitial;
    bool CreatedInterstitialAd = false;
    bool LoadingInterstitialAd = false;
    bool InterstitialAdShowAfterLoad = false;
    bool InterstitialAdLoadFailed = false;
    bool IsShowingInterstitialAd = false;

    // --- rewarded video -----------------------------------------------------------------------
    engine::ads::RewardedVideo* SdkReward = nullptr;
    bool CreatedRewardAd = false;
    bool RewardNeedRenew = false;
    bool LoadingRewardAd = false;
    bool RewardAdShowAfterLoad = false;
    bool RewardAdLoadFailed = false;
    bool IsShowingRewardAd = false;
    MyBool CanBeRewarded;

    AdController();
    ~AdController() override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool CanShowAdNow() override;

    void LoadInterstitialAdIfNeeded() override;
    void LoadInterstitialAd(bool ShowAfterLoad);
    bool IsInterstitialAdLoaded() override;
    void ShowInterstitialAd();
    engine::Routine SyncShowInterstitialAd(float MaxLoadWait, bool ShowWaitingHang,
                                           bool ShowMsgOnError) override;
    void CreateSdkInterstitial();
    void DestroySdkInterstitial();

    void LoadRewardAd(bool ShowAdAfterLoad) override;
    bool IsRewardAdLoaded() override;
    void ShowRewardAd();
    engine::Routine SyncShowRewardAd(float MaxLoadWait, bool ShowWaitingHang, bool ShowMsgOnError) override;
    void CreateSdkReward();
    void DestroySdkReward();

    // Carries out the callbacks that have arrived (Update does it every frame).
    void DeliverCallbacks();

    // What a watched video pays: one more unlocked hint for the level by index. The hint budget
    // installs it; without it a reward only saves the game (and says so in the log).
    using HintReward = void (*)(int LvlIndex);
    // Returns the pay-out installed before, so that a stand-in can put it back.
    static HintReward SetHintReward(HintReward reward);

    // No controller and no cache, as at program start (part of the game's statics reset).
    static void ResetStatics();

    struct Inbox;

  private:
    // The SDK's callbacks, carried out on the main loop.
    void OnInterstitialLoaded();
    void OnInterstitialFailedToLoad();
    void OnInterstitialClosed();
    void OnRewardLoaded();
    void OnRewardFailedToLoad();
    void OnRewardRewarded();
    void OnRewardClosed();
    void OnRewardLeavingGame();
    void OnRewardCompleted();
    void GrantReward();

    // Shows the load-failure message and waits for its answer (when there is a message box).
    engine::Routine SyncShowLoadFailed();
    static void ShowWaiting(bool show);

    std::shared_ptr<Inbox> inbox_;
    // Counts the interstitial's load cycles; callbacks of another cycle are dropped.
    std::uint64_t interstitial_cycle_ = 0;
    bool registered_ = false;
};

void RegisterAdControllerTypes();

}  // namespace game
