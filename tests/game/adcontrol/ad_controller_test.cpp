// The ad controller against the simulated network: preloading, a watched, a closed-early and a
// left-through rewarded video, no fill and no network with the failure message under the
// overlay, a failed show, an interstitial's cycle, callbacks that wait for the main loop or come
// late, and the pacing rule as a table.
#include "game/adcontrol/ad_controller.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ads/ads_module.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/game_settings.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using game::AdController;
using game::STS;

std::vector<int> g_hints_granted;
void RecordHint(int level_index) {
    g_hints_granted.push_back(level_index);
}

// Runs a show routine nested, as the hint panel and the level loader do, and notes its end.
class AdCaller : public engine::Component {
  public:
    bool done = false;
    engine::Routine Reward(float wait, bool hang, bool msg) {
        co_await game::AdManager::_CI->SyncShowRewardAd(wait, hang, msg);
        done = true;
    }
    engine::Routine Interstitial(float wait, bool hang, bool msg) {
        co_await game::AdManager::_CI->SyncShowInterstitialAd(wait, hang, msg);
        done = true;
    }
};

class AdControl : public ::testing::Test {
  protected:
    AdController::HintReward previous_reward_ = nullptr;  // the game's own, put back after each test
    AdControl()
        : dir_(fs::temp_directory_path() / ("lodestone-ads-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          data_path_((fs::remove_all(dir_), fs::create_directories(dir_), dir_.string())) {
        g_hints_granted.clear();
        previous_reward_ = AdController::SetHintReward(&RecordHint);
        config_.LoadLatency = 0.5;
        config_.VideoSeconds = 2;
        config_.InterstitialSeconds = 1;
        config_.AutoClose = true;
    }
    ~AdControl() override {
        engine_.reset();
        AdController::SetHintReward(previous_reward_);
        fs::remove_all(dir_);
    }

    // The game's long-lived objects as the main menu brings them: the game state, the message
    // box with its overlay, the controller; then the first frame.
    void StartGame(bool load_ads_on_start = true) {
        game::GameSettings settings = game::GameSettings::Defaults();
        settings.SimulatedAds = config_;
        game::GameSettings::Set(settings);
        sts_ = &GameObject::Create("GameState").AddComponent<STS>();
        sts_->LoadAdsOnStart = load_ads_on_start;
        LoadMsgBox();
        GameObject& holder = GameObject::Create("Ads");
        engine::DontDestroyOnLoad(holder);
        ads_ = &holder.AddComponent<AdController>();
        caller_ = &GameObject::Create("Caller").AddComponent<AdCaller>();
        game::LevelControl::LevelNum = 12;
        engine_->Frame();
    }
    void LoadMsgBox() {
        engine::SceneContents contents;
        std::string error;
        ASSERT_TRUE(engine::ReadSceneFile(fs::path(LODESTONE_TEST_CONTENT_DIR) / "scenes/parts/MsgBox.json",
                                          contents, &error))
            << error;
        ui_ = &engine_->AdoptRoot(std::move(contents.roots.at(0)));
    }

    engine::ads::SimulatedAdNetwork& Network() { return engine::ads::AdsModule::Of(*engine_).Network(); }
    bool Overlay() const { return ui_->FindChild("WaitingHang")->ActiveSelf(); }
    bool Message() const { return ui_->FindChild("MsgShow")->ActiveSelf(); }
    std::string MessageText() const {
        return ui_->FindChild("MsgShow/Panel/Text")->GetComponent<engine::ui::Label>()->Text;
    }
    bool Saved() const { return fs::exists(dir_ / "SF_1.df"); }
    // Frames until `what` holds, at most `limit` of them; whether it came to hold.
    bool Until(const std::function<bool()>& what, int limit = 45 * 30) {
        for (int i = 0; i < limit && !what(); ++i) engine_->Frame();
        return what();
    }
    void Seconds(double s) { engine_->RunFrames(static_cast<std::int64_t>(s * 45 + 0.5)); }
    void AskForReward() { caller_->StartRoutine(caller_->Reward(20, true, true)); }

    fs::path dir_;
    engine::ScopedPersistentDataPath data_path_;
    testsupport::LogCapture log_;
    std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
    engine::ads::SimulatedAdConfig config_;
    STS* sts_ = nullptr;
    GameObject* ui_ = nullptr;
    AdController* ads_ = nullptr;
    AdCaller* caller_ = nullptr;
};

TEST_F(AdControl, ItRegistersInitialisesAndPreloadsBothKinds) {
    StartGame();
    EXPECT_EQ(game::AdManager::_CI.Get(), ads_);
    EXPECT_EQ(Network().AppId(), STS::GMMP(2));
    EXPECT_TRUE(ads_->LoadingInterstitialAd && ads_->CreatedInterstitialAd);
    EXPECT_TRUE(ads_->LoadingRewardAd && ads_->CreatedRewardAd && ads_->RewardNeedRenew);
    EXPECT_FALSE(ads_->IsRewardAdLoaded());
    ASSERT_TRUE(Until([&] { return ads_->IsInterstitialAdLoaded() && ads_->IsRewardAdLoaded(); }));
    EXPECT_FALSE(ads_->RewardNeedRenew);
    EXPECT_TRUE(ads_->LoadingInterstitialAd);  // stays set until the ad is destroyed

    // A second controller stays out of the way.
    auto& second = GameObject::Create("Ads2").AddComponent<AdController>();
    engine_->Frame();
    EXPECT_EQ(game::AdManager::_CI.Get(), ads_);
    EXPECT_FALSE(second.CreatedRewardAd);
}

TEST_F(AdControl, WithoutLoadAdsOnStartNothingLoadsUntilAsked) {
    StartGame(false);
    Seconds(2);
    EXPECT_EQ(Network().LoadsRequested(), 0);
    ads_->LoadInterstitialAdIfNeeded();
    EXPECT_EQ(Network().LoadsRequested(), 1);
    STS::VS()->ShowAd = false;
    ads_->DestroySdkInterstitial();
    ads_->LoadInterstitialAdIfNeeded();
    EXPECT_EQ(Network().LoadsRequested(), 1);
}

TEST_F(AdControl, AWatchedVideoUnlocksOneHintAndSaves) {
    StartGame();
    ASSERT_TRUE(Until([&] { return ads_->IsRewardAdLoaded(); }));
    AskForReward();
    engine_->Frame();
    EXPECT_TRUE(Overlay());
    EXPECT_TRUE(ads_->IsShowingRewardAd);
    EXPECT_EQ(Network().Showing().kind, engine::ads::ShowingAd::Kind::Rewarded);
    ASSERT_TRUE(Until([&] { return caller_->done; }));
    EXPECT_EQ(g_hints_granted, std::vector<int>{12});
    EXPECT_TRUE(Saved());
    EXPECT_FALSE(Overlay());
    EXPECT_FALSE(Message());
    EXPECT_FALSE(ads_->IsShowingRewardAd || ads_->CreatedRewardAd || ads_->LoadingRewardAd);
    EXPECT_TRUE(ads_->RewardNeedRenew);
    EXPECT_FALSE(ads_->CanBeRewarded.Value());
    Seconds(3);
    EXPECT_EQ(g_hints_granted.size(), 1u);  // its closed callback pays nothing more

    // The next request loads a new video and shows it once loaded.
    caller_->done = false;
    AskForReward();
    ASSERT_TRUE(Until([&] { return caller_->done; }));
    EXPECT_EQ(g_hints_granted, (std::vector<int>{12, 12}));
}

TEST_F(AdControl, AVideoClosedEarlyGrantsNothing) {
    StartGame();
    ASSERT_TRUE(Until([&] { return ads_->IsRewardAdLoaded(); }));
    AskForReward();
    Seconds(1);
    Network().CloseShowing();
    ASSERT_TRUE(Until([&] { return caller_->done; }, 10));
    Seconds(3);
    EXPECT_TRUE(g_hints_granted.empty());
    EXPECT_FALSE(Saved());
    EXPECT_TRUE(ads_->CanBeRewarded.Value());  // until the next cycle opens
    EXPECT_FALSE(Overlay());
}

TEST_F(AdControl, LeavingTheGameThroughTheVideoPaysOnce) {
    // Left and closed before the end: no rewarded callback ever comes, the leaving pays.
    StartGame();
    ASSERT_TRUE(Until([&] { return ads_->IsRewardAdLoaded(); }));
    AskForReward();
    Seconds(0.5);
    Network().LeaveThroughShowing();
    engine_->RunFrames(2);
    EXPECT_EQ(g_hints_granted, std::vector<int>{12});
    EXPECT_TRUE(ads_->RewardNeedRenew);
    Network().CloseShowing();
    ASSERT_TRUE(Until([&] { return caller_->done; }, 10));

    // Left and then watched to the end: the rewarded callback that follows finds nothing to pay.
    config_.LeaveGame = true;
    Network().Configure(config_);
    caller_->done = false;
    AskForReward();
    ASSERT_TRUE(Until([&] { return g_hints_granted.size() == 2; }));
    EXPECT_TRUE(Network().Showing().left_game);
    EXPECT_FALSE(Network().Showing().finished);  // the video still plays
    ASSERT_TRUE(Until([&] { return caller_->done; }));
    Seconds(1);
    EXPECT_EQ(g_hints_granted.size(), 2u);
}

TEST_F(AdControl, NoFillShowsTheFailureMessageUnderTheOverlay) {
    config_.Fill = 0;
    StartGame();
    Seconds(1);
    EXPECT_TRUE(ads_->RewardAdLoadFailed);
    AskForReward();
    ASSERT_TRUE(Until([&] { return Message(); }, 45 * 2));
    EXPECT_EQ(MessageText(), AdController::LoadFailedText);
    EXPECT_TRUE(Overlay());
    Seconds(2);
    EXPECT_FALSE(caller_->done);  // waits for the player's answer
    ui_->FindChild("MsgShow/BgCollider")->GetComponent<engine::ui::Button>()->Click();
    ASSERT_TRUE(Until([&] { return caller_->done; }, 5));
    EXPECT_FALSE(Overlay());
    EXPECT_TRUE(g_hints_granted.empty());
}

TEST_F(AdControl, WithoutAnAnswerTheOverlayWaitsTwentySecondsThenTheMessage) {
    config_.LoadLatency = 60;  // nothing comes back in time
    StartGame();
    AskForReward();
    Seconds(19.8);
    EXPECT_TRUE(Overlay());
    EXPECT_FALSE(Message());
    Seconds(0.5);
    EXPECT_TRUE(Message());
    EXPECT_FALSE(ads_->RewardAdShowAfterLoad);
    ui_->FindChild("MsgShow/BgCollider")->GetComponent<engine::ui::Button>()->Click();
    ASSERT_TRUE(Until([&] { return caller_->done; }, 5));
    // The load goes on; when it comes it does not pop up over play, it waits for the next ask.
    ASSERT_TRUE(Until([&] { return ads_->IsRewardAdLoaded(); }, 45 * 60));
    EXPECT_EQ(Network().Showing().kind, engine::ads::ShowingAd::Kind::None);
}

TEST_F(AdControl, AFailedShowEndsTheRoutinesWithoutAReward) {
    config_.FailShow = true;
    StartGame();
    ASSERT_TRUE(Until([&] { return ads_->IsRewardAdLoaded() && ads_->IsInterstitialAdLoaded(); }));
    AskForReward();
    ASSERT_TRUE(Until([&] { return caller_->done; }, 20));
    EXPECT_TRUE(ads_->RewardAdLoadFailed);
    EXPECT_FALSE(Message());
    caller_->done = false;
    caller_->StartRoutine(caller_->Interstitial(3.5f, true, false));
    ASSERT_TRUE(Until([&] { return caller_->done; }, 20));
    EXPECT_TRUE(ads_->InterstitialAdLoadFailed);
    EXPECT_FALSE(ads_->CreatedInterstitialAd || ads_->IsShowingInterstitialAd);
    EXPECT_FALSE(Overlay());
    EXPECT_TRUE(g_hints_granted.empty());
}

TEST_F(AdControl, AnInterstitialIsShownOnceThenDestroyed) {
    StartGame();
    ASSERT_TRUE(Until([&] { return ads_->IsInterstitialAdLoaded(); }));
    caller_->StartRoutine(caller_->Interstitial(3.5f, true, false));
    engine_->Frame();
    EXPECT_TRUE(ads_->IsShowingInterstitialAd);
    EXPECT_NE(engine_->Find("HouseAd"), nullptr);
    EXPECT_TRUE(Overlay());
    ASSERT_TRUE(Until([&] { return caller_->done; }));
    EXPECT_FALSE(ads_->CreatedInterstitialAd || ads_->LoadingInterstitialAd || ads_->IsShowingInterstitialAd);
    EXPECT_EQ(ads_->SdkInterstitial, nullptr);
    EXPECT_FALSE(Overlay());
    const int loads = Network().LoadsRequested();
    ads_->LoadInterstitialAdIfNeeded();  // the next level scene's preload
    EXPECT_EQ(Network().LoadsRequested(), loads + 1);
}

TEST_F(AdControl, ShowingWhileALoadIsUnderWayRestartsItWithShowAfterLoad) {
    StartGame();
    const auto first = ads_->SdkInterstitial;
    ads_->ShowInterstitialAd();
    EXPECT_NE(ads_->SdkInterstitial, first);
    EXPECT_TRUE(ads_->InterstitialAdShowAfterLoad && ads_->LoadingInterstitialAd);
    ASSERT_TRUE(Until([&] { return ads_->IsShowingInterstitialAd; }, 45));
    EXPECT_EQ(Network().Showing().kind, engine::ads::ShowingAd::Kind::Interstitial);
}

TEST_F(AdControl, CallbacksWaitForTheMainLoop) {
    StartGame();
    // The network's thread answers now, between frames; nothing changes until the controller
    // takes the answers on the main loop.
    Network().AdvanceTo(1);
    EXPECT_TRUE(ads_->RewardNeedRenew);
    EXPECT_FALSE(ads_->IsRewardAdLoaded());
    ads_->DeliverCallbacks();
    EXPECT_FALSE(ads_->RewardNeedRenew);
    EXPECT_TRUE(ads_->IsRewardAdLoaded());
}

TEST_F(AdControl, LateCallbacksChangeNothing) {
    StartGame();
    // An answer for an interstitial that was replaced before it was taken is dropped: it must not
    // show (or fail) the new one.
    Network().AdvanceTo(1);  // "loaded" of the first cycle waits in the inbox
    ads_->DestroySdkInterstitial();
    ads_->LoadInterstitialAd(true);
    ads_->DeliverCallbacks();
    EXPECT_FALSE(ads_->InterstitialAdLoadFailed);
    EXPECT_TRUE(ads_->CreatedInterstitialAd);
    EXPECT_FALSE(ads_->IsShowingInterstitialAd);
    // The network's clock is a second ahead of the frames here.
    ASSERT_TRUE(Until([&] { return ads_->IsShowingInterstitialAd; }, 45 * 2));

    // Answers in flight when the controller goes reach nobody; a new controller takes over.
    ads_->ShowRewardAd();
    engine::Destroy(&ads_->Owner());
    Seconds(5);
    EXPECT_EQ(game::AdManager::_CI.Get(), nullptr);
    EXPECT_TRUE(g_hints_granted.empty());
    auto& next = GameObject::Create("Ads").AddComponent<AdController>();
    ASSERT_TRUE(Until([&] { return next.IsRewardAdLoaded(); }, 45));
    EXPECT_EQ(game::AdManager::_CI.Get(), &next);
}

// A level load with an interstitial due and loaded: the ad is shown over the old scene, the
// counters reset, and the level loads once the ad has closed.
TEST_F(AdControl, ALevelLoadShowsADueInterstitialFirst) {
    engine::SceneManager::Of(*engine_).SetContentDir(fs::path(LODESTONE_TEST_DATA_DIR) / "levels");
    StartGame();
    auto& loader = ads_->Owner().AddComponent<game::LevelControl>();
    ASSERT_TRUE(engine::SceneManager::Of(*engine_).LoadSceneNow("Lvl1"));
    ASSERT_TRUE(Until([&] { return ads_->IsInterstitialAdLoaded(); }));
    STS::SetLevelHasSeen("11", true);
    game::ValuesToSave& vs = *STS::VS();
    vs.PlayedTime = 1000;
    vs.PassedLevelFromLastAd = 13;
    loader.LoadLevel("12");
    engine_->Frame();
    EXPECT_NE(engine_->Find("HouseAd"), nullptr);
    EXPECT_EQ(vs.PassedLevelFromLastAd, 1);
    EXPECT_EQ(engine::SceneManager::Of(*engine_).ActiveSceneName(), "Lvl1");
    ASSERT_TRUE(Until([&] { return engine::SceneManager::Of(*engine_).ActiveSceneName() == "Lvl12"; }));
    EXPECT_EQ(engine_->Find("HouseAd"), nullptr);
    EXPECT_FALSE(ads_->CreatedInterstitialAd);
    EXPECT_FALSE(ads_->CanShowAdNow());  // just shown
}

// --- the pacing rule ----------------------------------------------------------------------------

class AdPacing : public AdControl {};

TEST_F(AdPacing, TheRuleInItsOrder) {
    StartGame(false);
    game::ValuesToSave& vs = *STS::VS();
    struct Case {
        const char* seen;  // a level seen, or ""
        double d;          // play time since the last ad
        int wins;          // levels won since the last ad
        bool due;
    };
    const Case cases[] = {
        {"", 5000, 50, false},    // none of 9, 10, 11 seen: never
        {"10", 479.9, 6, false},  // under 8 minutes: 7 wins
        {"10", 479.9, 7, true},   //
        {"10", 480, 3, false},    // 8 to 16 minutes: 4 wins, 480 itself counts
        {"10", 480, 4, true},     //
        {"10", 959.9, 3, false},  //
        {"10", 960, 0, true},     // 16 minutes: due without a win
        {"10", 0, 7, true},       //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seen " << c.seen << " d " << c.d << " wins " << c.wins);
        if (*c.seen) STS::SetLevelHasSeen(c.seen, true);
        vs.LastAdShown = 100;
        vs.PlayedTime = 100 + c.d;
        vs.PassedLevelFromLastAd = c.wins;
        EXPECT_EQ(ads_->CanShowAdNow(), c.due);
    }
    // Once seen, the cache holds for the run.
    STS::SetLevelHasSeen("10", false);
    EXPECT_TRUE(ads_->CanShowAdNow());
    vs.ShowAd = false;
    EXPECT_FALSE(ads_->CanShowAdNow());
}

TEST_F(AdPacing, NoRecordNoAd) {
    StartGame(false);
    STS::SetLevelHasSeen("9", true);
    STS::VS()->PassedLevelFromLastAd = 10;
    ASSERT_TRUE(ads_->CanShowAdNow());
    STS::LoadOK = false;  // as after a save file that could not be read
    EXPECT_FALSE(ads_->CanShowAdNow());
}

}  // namespace
