#include "game/ads/ad_manager.hpp"

namespace game {

engine::Ref<AdManager> AdManager::_CI;

// The ad controller's pacing and SDK plug in below.

bool AdManager::CanShowAdNow() {
    return false;
}

bool AdManager::IsInterstitialAdLoaded() {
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
