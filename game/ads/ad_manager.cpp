#include "game/ads/ad_manager.hpp"

#include "engine/ads/ads_module.hpp"
#include "engine/core/engine.hpp"
#include "game/shared/game_settings.hpp"

namespace game {

engine::Ref<AdManager> AdManager::_CI;

namespace {
// Whether this engine's network has been given the settings yet.
struct AdSdkSetUp {
    bool done = false;
};
}  // namespace

engine::ads::AdSdk& RunningAdSdk() {
    engine::Engine& running = engine::Engine::Current();
    engine::ads::AdsModule& ads = engine::ads::AdsModule::Of(running);
    AdSdkSetUp& set_up = running.Attached<AdSdkSetUp>();
    if (!set_up.done) {
        set_up.done = true;
        ads.Network().Configure(GameSettings::Get().SimulatedAds);
    }
    return ads.Sdk();
}

// The ad controller's pacing and SDK plug in below.

bool AdManager::CanShowAdNow() {
    return false;
}

bool AdManager::IsInterstitialAdLoaded() {
    return false;
}

bool AdManager::IsRewardAdLoaded() {
    return false;
}

engine::Routine AdManager::SyncShowInterstitialAd(float /*MaxLoadWait*/, bool /*ShowWaitingHang*/,
                                                  bool /*ShowMsgOnError*/) {
    co_return;
}

void AdManager::LoadInterstitialAdIfNeeded() {}

void AdManager::LoadRewardAd(bool /*ShowAdAfterLoad*/) {}

engine::Routine AdManager::SyncShowRewardAd(float /*MaxLoadWait*/, bool /*ShowWaitingHang*/,
                                            bool /*ShowMsgOnError*/) {
    co_return;
}

}  // namespace game
