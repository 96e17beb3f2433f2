// The controller's two show routines: show an ad, wait while it loads (at most MaxLoadWait real
// seconds) and while it is up, with the waiting overlay meanwhile and the failure message when
// asked. Each reads the flags once a frame; the SDK's callbacks set them in between.

#include "engine/core/ref.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/label.hpp"
#include "game/adcontrol/ad_controller.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

void AdController::ShowWaiting(bool show) {
    if (UiManager* ui = UiManager::_CI.Get(); ui && ui->WaitingHangGo.Get()) ui->EnableWaitingHang(show);
}

engine::Routine AdController::SyncShowLoadFailed() {
    if (UiManager* ui = UiManager::_CI.Get())
        co_await ui->SyncShowMsgToUser(LoadFailedText, engine::ui::TextAlignment::Justified, true, "", "", "",
                                       "000000", "000000", "000000");
}

engine::Routine AdController::SyncShowInterstitialAd(float MaxLoadWait, bool ShowWaitingHang,
                                                     bool ShowMsgOnError) {
    // The routine runs nested in its caller's; the controller could go meanwhile.
    const engine::Ref<AdController> self(this);
    bool CheckLoadCounter = !IsInterstitialAdLoaded();
    bool LoadCounterIsOn = true;
    if (ShowWaitingHang) ShowWaiting(true);
    ShowInterstitialAd();
    while (self && LoadCounterIsOn && (LoadingInterstitialAd || IsShowingInterstitialAd)) {
        co_await engine::NextFrame{};
        if (!self || !CheckLoadCounter) continue;
        if (IsInterstitialAdLoaded() || IsShowingInterstitialAd) {
            CheckLoadCounter = false;  // the ad is up
            continue;
        }
        MaxLoadWait -= engine::Time::UnscaledDeltaTime();
        if (MaxLoadWait < 0 || InterstitialAdLoadFailed) {
            LoadCounterIsOn = false;
            InterstitialAdShowAfterLoad = false;  // a late load must not pop up over play
            if (ShowMsgOnError && UiManager::_CI.Get()) co_await SyncShowLoadFailed();
        }
    }
    if (ShowWaitingHang) ShowWaiting(false);
}

engine::Routine AdController::SyncShowRewardAd(float MaxLoadWait, bool ShowWaitingHang, bool ShowMsgOnError) {
    const engine::Ref<AdController> self(this);
    bool CheckLoadCounter = !IsRewardAdLoaded();
    bool LoadCounterIsOn = true;
    if (ShowWaitingHang) ShowWaiting(true);
    ShowRewardAd();
    co_await engine::WaitRealSeconds{0.1f};
    while (self && LoadCounterIsOn && (LoadingRewardAd || IsShowingRewardAd)) {
        co_await engine::NextFrame{};
        if (!self || !CheckLoadCounter) continue;
        if (IsRewardAdLoaded() || IsShowingRewardAd) {
            CheckLoadCounter = false;
            continue;
        }
        MaxLoadWait -= engine::Time::UnscaledDeltaTime();
        if (MaxLoadWait < 0 || RewardAdLoadFailed) {
            LoadCounterIsOn = false;
            RewardAdShowAfterLoad = false;
            if (ShowMsgOnError && UiManager::_CI.Get()) co_await SyncShowLoadFailed();
        }
    }
    if (ShowWaitingHang) ShowWaiting(false);
}

}  // namespace game
