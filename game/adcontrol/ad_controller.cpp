/*
 * Runs the game's interstitial and rewarded video ads: it paces them, loads and shows them, and
 * pays out the hint reward. SDK callbacks are posted as items to a locked inbox, and Update
 * carries them out on the controller, so the handlers change the state flags from the main loop.
 * Each ad kind goes through a cycle of create, load, show and destroy; the interstitial gets a new
 * SDK object per cycle, while the rewarded one is a single SDK object whose cycle lives in flags
 * alone. The two Sync routines start a show and then poll those flags frame by frame. Start must
 * run first, since it fetches the rewarded ad and attaches its callbacks.
 */
#include "game/adcontrol/ad_controller.hpp"

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/label.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

// Callbacks waiting for the main loop. The SDK's threads post; the controller takes them.
struct AdController::Inbox {
    using Item = std::function<void(AdController&)>;

    // Once the inbox is closed the item is dropped, so a callback that comes after the controller
    // has gone does nothing.
    void Post(Item item) {
        std::lock_guard lock(mutex);
        if (open) items.push_back(std::move(item));
    }
    // Swaps the whole list out under the lock, so the items run with the mutex free. An item
    // posted while they run waits for the next Take.
    std::vector<Item> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(items, {});
    }
    // Discards what is still queued as well as refusing later posts. Closing twice does no harm,
    // and both OnDestroy and the destructor do it.
    void Close() {
        std::lock_guard lock(mutex);
        open = false;
        items.clear();
    }

    std::mutex mutex;
    bool open = true;
    std::vector<Item> items;
};

namespace {

// Takes the level index when a video has earned its reward. ResetStatics leaves it in place.
AdController::HintReward g_hint_reward = nullptr;

void DeclareAdController(engine::TypeBuilder<AdController>& t) {
    t.Operation("LoadInterstitialAdIfNeeded", &AdController::LoadInterstitialAdIfNeeded);
    t.Operation("ShowInterstitialAd", &AdController::ShowInterstitialAd);
    t.Operation("LoadRewardAd", &AdController::LoadRewardAd);
    t.Operation("ShowRewardAd", &AdController::ShowRewardAd);
}

}  // namespace

void RegisterAdControllerTypes() {
    engine::Engine::AddStaticsReset(&AdController::ResetStatics);
    // The component is registered under a name that differs from its class name.
    engine::RegisterComponent<AdController>("AdManager", &DeclareAdController);
}

const char* const AdController::LoadFailedText =
    "Sorry...\n\nThere was a problem while loading the annoying ads!\n\nPlease check your internet "
    "connection and try again.";
bool AdController::SeenRequireAdLevel = false;

// The inbox is shared because the SDK callbacks hold it too: they keep the inbox alive, not the
// controller.
AdController::AdController() : inbox_(std::make_shared<Inbox>()) {}

AdController::~AdController() {
    inbox_->Close();
}

// Returns the handler that was set before, so a caller can put it back; null leaves rewards
// without a taker.
AdController::HintReward AdController::SetHintReward(HintReward reward) {
    return std::exchange(g_hint_reward, reward);
}

void AdController::ResetStatics() {
    AdManager::_CI = nullptr;
    SeenRequireAdLevel = false;
}

// --- lifecycle ----------------------------------------------------------------------------------

void AdController::Start() {
    // A second controller stops here with registered_ still false, so its OnDestroy leaves the
    // first one's callbacks and _CI alone.
    if (AdManager::_CI.Get()) return;
    AdManager::_CI = this;
    registered_ = true;
    SdkReward = &RunningAdSdk().Rewarded();
    const std::shared_ptr<Inbox> inbox = inbox_;
    // Turns a member handler into a callback that only posts. It captures the inbox and not this,
    // so it can be called from another thread or after the controller is gone.
    auto post = [inbox](void (AdController::*handler)()) {
        return [inbox, handler] { inbox->Post([handler](AdController& c) { (c.*handler)(); }); };
    };
    engine::ads::RewardedCallbacks cb;
    cb.loaded = post(&AdController::OnRewardLoaded);
    cb.failed_to_load = [failed = post(&AdController::OnRewardFailedToLoad)](const std::string&) {
        failed();
    };
    cb.opening = [] {};
    cb.started = [] {};
    cb.completed = post(&AdController::OnRewardCompleted);
    cb.rewarded = [rewarded = post(&AdController::OnRewardRewarded)](const std::string&, double) {
        rewarded();
    };
    cb.closed = post(&AdController::OnRewardClosed);
    cb.leaving_game = post(&AdController::OnRewardLeavingGame);
    SdkReward->AttachCallbacks(std::move(cb));

    const STS* sts = STS::CI.Get();
    // Without an STS both ads are loaded at once, as if LoadAdsOnStart were set.
    if (!sts || sts->LoadAdsOnStart) {
        LoadInterstitialAdIfNeeded();
        LoadRewardAd(false);
    }
}

void AdController::Update() {
    DeliverCallbacks();
}

void AdController::DeliverCallbacks() {
    for (Inbox::Item& item : inbox_->Take()) item(*this);
}

void AdController::OnDestroy() {
    // Closed before the SDK is detached, so that nothing posted during the teardown is kept.
    inbox_->Close();
    if (!registered_) return;
    registered_ = false;
    if (SdkReward) SdkReward->DetachCallbacks();
    DestroySdkInterstitial();
    if (AdManager::_CI.Get() == this) AdManager::_CI = nullptr;
}

// --- pacing -------------------------------------------------------------------------------------

bool AdController::CanShowAdNow() {
    const ValuesToSave* vs = STS::VS();
    if (!vs || !vs->ShowAd) return false;
    // Once true the answer is kept and the three levels are not looked up again until
    // ResetStatics; while false they are asked on each call.
    if (!SeenRequireAdLevel)
        SeenRequireAdLevel =
            STS::GetLevelHasSeen("9") || STS::GetLevelHasSeen("10") || STS::GetLevelHasSeen("11");
    if (!SeenRequireAdLevel) return false;
    // More than 6 levels passed is enough at any time, and 960 of played time is enough with any
    // number of levels. Between 480 and 960 it takes at least 4 levels: at 500 with 4 passed the
    // answer is yes, at 500 with 3 it is no, and at 100 only 7 or more will do.
    const double d = vs->PlayedTime - vs->LastAdShown;
    if (d >= 960 || vs->PassedLevelFromLastAd > 6) return true;
    if (d < 480) return false;
    return vs->PassedLevelFromLastAd > 3;
}

// --- interstitial cycle -------------------------------------------------------------------------

void AdController::LoadInterstitialAdIfNeeded() {
    if (const ValuesToSave* vs = STS::VS(); vs && vs->ShowAd) LoadInterstitialAd(false);
}

void AdController::LoadInterstitialAd(bool ShowAfterLoad) {
    // The flag stays set after the ad has loaded, until DestroySdkInterstitial clears it. A second
    // request is therefore ignored both during a load and while a loaded ad waits to be shown.
    if (LoadingInterstitialAd) return;
    LoadingInterstitialAd = true;
    InterstitialAdLoadFailed = false;
    CreateSdkInterstitial();
    InterstitialAdShowAfterLoad = ShowAfterLoad;
    SdkInterstitial->Load(engine::ads::AdRequest::Default());
}

bool AdController::IsInterstitialAdLoaded() {
    return SdkInterstitial && SdkInterstitial->IsLoaded();
}

// Shows a loaded ad at once, or else starts a new load that shows itself when it arrives. Unlike
// LoadInterstitialAdIfNeeded it does not look at ShowAd.
void AdController::ShowInterstitialAd() {
    if (IsInterstitialAdLoaded()) {
        IsShowingInterstitialAd = true;
        SdkInterstitial->Show();
        return;
    }
    // Drops any load under way first; with LoadingInterstitialAd still set, LoadInterstitialAd
    // would return without doing anything.
    DestroySdkInterstitial();
    LoadInterstitialAd(true);
}

void AdController::CreateSdkInterstitial() {
    if (CreatedInterstitialAd) return;
    // Numbers the cycle so that late callbacks can be told apart. If cycle 1's closed callback is
    // still queued when cycle 2 has begun, 1 does not match 2 and the new ad is left alone.
    const std::uint64_t cycle = ++interstitial_cycle_;
    SdkInterstitial = RunningAdSdk().CreateInterstitial(STS::GMMP(3));
    const std::shared_ptr<Inbox> inbox = inbox_;
    // Carried out only while this cycle's interstitial is still the controller's.
    auto post = [inbox, cycle](void (AdController::*handler)()) {
        return [inbox, cycle, handler] {
            inbox->Post([cycle, handler](AdController& c) {
                if (c.CreatedInterstitialAd && c.interstitial_cycle_ == cycle) (c.*handler)();
            });
        };
    };
    engine::ads::InterstitialCallbacks cb;
    cb.loaded = post(&AdController::OnInterstitialLoaded);
    cb.failed_to_load = [failed = post(&AdController::OnInterstitialFailedToLoad)](const std::string&) {
        failed();
    };
    cb.opening = [] {};
    cb.closed = post(&AdController::OnInterstitialClosed);
    cb.leaving_game = [] {};
    SdkInterstitial->AttachCallbacks(std::move(cb));
    CreatedInterstitialAd = true;
    InterstitialAdLoadFailed = false;
}

// Ends the cycle and clears its flags, but leaves InterstitialAdLoadFailed as it is, so that a
// waiting show routine can still see why the cycle ended.
void AdController::DestroySdkInterstitial() {
    if (!CreatedInterstitialAd) return;
    if (SdkInterstitial) {
        SdkInterstitial->DetachCallbacks();
        SdkInterstitial->Destroy();
    }
    IsShowingInterstitialAd = false;
    InterstitialAdShowAfterLoad = false;
    CreatedInterstitialAd = false;
    LoadingInterstitialAd = false;
    SdkInterstitial = nullptr;
}

void AdController::OnInterstitialLoaded() {
    InterstitialAdLoadFailed = false;
    if (!InterstitialAdShowAfterLoad) return;
    // Asked again because the callback is handled later than the SDK sent it; an ad that is no
    // longer loaded by then counts as a failed load.
    if (IsInterstitialAdLoaded()) {
        IsShowingInterstitialAd = true;
        SdkInterstitial->Show();
    } else {
        InterstitialAdLoadFailed = true;
        IsShowingInterstitialAd = false;
        DestroySdkInterstitial();
    }
}

void AdController::OnInterstitialFailedToLoad() {
    InterstitialAdLoadFailed = true;
    IsShowingInterstitialAd = false;
    DestroySdkInterstitial();
}

void AdController::OnInterstitialClosed() {
    IsShowingInterstitialAd = false;
    DestroySdkInterstitial();
}

// --- rewarded cycle -----------------------------------------------------------------------------

void AdController::CreateSdkReward() {
    if (CreatedRewardAd) return;
    // A new cycle starts with nothing to pay, which also cancels a claim left over from a video
    // closed without a reward.
    CanBeRewarded.ResetToFalse();
    RewardAdLoadFailed = false;
    CreatedRewardAd = true;
    // Holds IsRewardAdLoaded at false until OnRewardLoaded clears it, whatever the SDK object,
    // which outlives the cycle, says about an earlier ad.
    RewardNeedRenew = true;
}

void AdController::DestroySdkReward() {
    if (!CreatedRewardAd) return;
    CreatedRewardAd = false;
    LoadingRewardAd = false;
    RewardAdShowAfterLoad = false;
    IsShowingRewardAd = false;
    RewardNeedRenew = true;
}

void AdController::LoadRewardAd(bool ShowAdAfterLoad) {
    // As with the interstitial, the flag lasts until the cycle is destroyed. SdkReward is null
    // until Start has set it.
    if (LoadingRewardAd || !SdkReward) return;
    LoadingRewardAd = true;
    RewardAdLoadFailed = false;
    CreateSdkReward();
    RewardAdShowAfterLoad = ShowAdAfterLoad;
    SdkReward->Load(engine::ads::AdRequest::Default(), STS::GMMP(4));
}

bool AdController::IsRewardAdLoaded() {
    return !RewardNeedRenew && SdkReward && SdkReward->IsLoaded();
}

void AdController::ShowRewardAd() {
    if (IsRewardAdLoaded()) {
        IsShowingRewardAd = true;
        // Opens the claim that GrantReward pays once; a reward callback without a show before it
        // pays nothing.
        CanBeRewarded = true;
        SdkReward->Show();
        return;
    }
    // Clears LoadingRewardAd, without which the load on the next line would be refused.
    DestroySdkReward();
    LoadRewardAd(true);
}

void AdController::OnRewardLoaded() {
    RewardAdLoadFailed = false;
    RewardNeedRenew = false;
    if (!RewardAdShowAfterLoad) return;
    if (IsRewardAdLoaded()) {
        IsShowingRewardAd = true;
        CanBeRewarded = true;
        SdkReward->Show();
    } else {
        RewardAdLoadFailed = true;
        IsShowingRewardAd = false;
        DestroySdkReward();
    }
}

void AdController::OnRewardFailedToLoad() {
    RewardAdLoadFailed = true;
    IsShowingRewardAd = false;
    DestroySdkReward();
}

void AdController::OnRewardRewarded() {
    IsShowingRewardAd = false;
    GrantReward();
    DestroySdkReward();
}

// A rewarded callback that arrives after this one is therefore still paid, as long as no new cycle
// has been created in between.
void AdController::OnRewardClosed() {
    // Closed without a reward, CanBeRewarded stays set until the next cycle opens.
    IsShowingRewardAd = false;
    DestroySdkReward();
}

void AdController::OnRewardLeavingGame() {
    if (!CanBeRewarded.Value()) return;
    GrantReward();
    RewardNeedRenew = true;
}

// A video watched to its end cannot be shown again, so the next show has to load a new one.
// Payment and the end of the cycle are left to the other callbacks.
void AdController::OnRewardCompleted() {
    RewardNeedRenew = true;
}

void AdController::GrantReward() {
    // Whichever of the rewarded and the leaving-the-game callbacks comes first pays; the other
    // finds nothing left to pay.
    if (!CanBeRewarded.Value()) return;
    // Cleared before the handler is called, so the same claim cannot be paid twice.
    CanBeRewarded.ResetToFalse();
    if (g_hint_reward)
        g_hint_reward(LevelControl::CurrentLevelIndex());
    else
        engine::LogWarning("Ads: a rewarded video was watched but no hint budget takes the reward");
    if (STS* sts = STS::CI.Get()) sts->SaveGame();
}

// --- the show routines ---------------------------------------------------------------------------
// Show an ad, wait while it loads (at most MaxLoadWait real seconds) and while it is up, with the
// waiting overlay meanwhile and the failure message when asked. Each reads the flags once a
// frame; the SDK's callbacks set them in between.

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
    // Read before ShowInterstitialAd, which may start a load. An ad that was ready has no load to
    // time, and the loop then just waits for it to close.
    bool CheckLoadCounter = !IsInterstitialAdLoaded();
    bool LoadCounterIsOn = true;
    if (ShowWaitingHang) ShowWaiting(true);
    ShowInterstitialAd();
    // Closing or failing destroys the cycle, which drops both flags and ends the loop. self is
    // tested first so that the members of a controller that has gone are not read.
    while (self && LoadCounterIsOn && (LoadingInterstitialAd || IsShowingInterstitialAd)) {
        co_await engine::NextFrame{};
        if (!self || !CheckLoadCounter) continue;
        if (IsInterstitialAdLoaded() || IsShowingInterstitialAd) {
            CheckLoadCounter = false;  // the ad is up
            continue;
        }
        MaxLoadWait -= engine::Time::UnscaledDeltaTime();
        // Gives up only below zero: with a wait of 1 and frames of 0.25 the fourth frame reaches 0
        // and goes on, and the fifth gives up. The load itself is not cancelled, so its ad can
        // still serve a later show.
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
    // This pause is not taken from MaxLoadWait, which is counted down only inside the loop.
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
            // The video may still finish loading, but then waits for the next ShowRewardAd instead
            // of starting by itself.
            RewardAdShowAfterLoad = false;
            if (ShowMsgOnError && UiManager::_CI.Get()) co_await SyncShowLoadFailed();
        }
    }
    if (ShowWaitingHang) ShowWaiting(false);
}

}  // namespace game
