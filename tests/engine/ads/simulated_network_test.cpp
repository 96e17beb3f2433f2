// The local simulated ad network on its own clock: what a load answers and when, the callbacks
// of a show (watched, closed early, failed, left through), that they come from the network's
// own thread, that a destroyed ad stays silent, and the house ad the ads module puts on screen.
#include "engine/ads/simulated_network.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/ads_module.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/ui/button.hpp"

namespace {

using engine::ads::AdRequest;
using engine::ads::ShowingAd;
using engine::ads::SimulatedAdConfig;
using engine::ads::SimulatedAdNetwork;

// Every callback as one word, with the thread it came on.
struct CallbackLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;

    void Add(std::string what) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

    engine::ads::InterstitialCallbacks Interstitial() {
        return {[this] { Add("loaded"); }, [this](const std::string& why) { Add("failed:" + why); },
                [this] { Add("opening"); }, [this] { Add("closed"); }, [this] { Add("leaving"); }};
    }
    engine::ads::RewardedCallbacks Rewarded() {
        return {[this] { Add("loaded"); },
                [this](const std::string& why) { Add("failed:" + why); },
                [this] { Add("opening"); },
                [this] { Add("started"); },
                [this] { Add("completed"); },
                [this](const std::string& type, double amount) {
                    Add("rewarded:" + type + ":" + std::to_string(int(amount)));
                },
                [this] { Add("closed"); },
                [this] { Add("leaving"); }};
    }
};

using Calls = std::vector<std::string>;

TEST(SimulatedAdNetwork, ALoadAnswersAfterItsLatencyAsTheConfigSays) {
    struct Case {
        const char* name;
        SimulatedAdConfig config;
        Calls answer;
        bool loaded;
    };
    SimulatedAdConfig filled;
    filled.LoadLatency = 2;
    SimulatedAdConfig no_fill = filled;
    no_fill.Fill = 0;
    SimulatedAdConfig offline = filled;
    offline.FailLoad = true;
    for (const Case& c :
         {Case{"filled", filled, {"loaded"}, true}, Case{"no fill", no_fill, {"failed:no fill"}, false},
          Case{"offline", offline, {"failed:network error"}, false}}) {
        SCOPED_TRACE(c.name);
        SimulatedAdNetwork network(c.config);
        CallbackLog log;
        auto ad = network.CreateInterstitial("unit");
        ad->AttachCallbacks(log.Interstitial());
        ad->Load(AdRequest::Default());
        network.AdvanceTo(1.99);
        EXPECT_EQ(log.Take(), Calls{});
        network.AdvanceTo(2.0);
        EXPECT_EQ(log.Take(), c.answer);
        EXPECT_EQ(ad->IsLoaded(), c.loaded);
    }
}

TEST(SimulatedAdNetwork, CallbacksComeOnTheNetworksOwnThread) {
    SimulatedAdNetwork network;
    CallbackLog log;
    network.Rewarded().AttachCallbacks(log.Rewarded());
    network.Rewarded().Load(AdRequest::Default(), "unit");
    network.AdvanceTo(1);
    ASSERT_EQ(log.calls, Calls{"loaded"});
    EXPECT_NE(log.threads.at(0), std::this_thread::get_id());
}

TEST(SimulatedAdNetwork, TheSameSeedFillsTheSameLoads) {
    auto fills = [](std::uint64_t seed) {
        SimulatedAdConfig config;
        config.Fill = 0.5;
        config.Seed = seed;
        config.LoadLatency = 0;
        SimulatedAdNetwork network(config);
        std::string pattern;
        for (int i = 0; i < 24; ++i) {
            auto ad = network.CreateInterstitial("unit");
            ad->Load(AdRequest::Default());
            network.AdvanceTo(i);
            pattern += ad->IsLoaded() ? 'x' : '.';
        }
        return pattern;
    };
    EXPECT_EQ(fills(7), fills(7));
    EXPECT_NE(fills(7), fills(8));
    EXPECT_NE(fills(7).find('x'), std::string::npos);
    EXPECT_NE(fills(7).find('.'), std::string::npos);
}

// A loaded rewarded video on a network of `config`, its load answered at 0.
struct VideoOnScreen {
    explicit VideoOnScreen(SimulatedAdConfig config) : network(config) {
        network.Rewarded().AttachCallbacks(log.Rewarded());
        network.Rewarded().Load(AdRequest::Default(), "unit");
        network.AdvanceTo(config.LoadLatency);
        log.Take();
    }
    SimulatedAdNetwork network;
    CallbackLog log;
};

SimulatedAdConfig TenSecondVideo() {
    SimulatedAdConfig c;
    c.LoadLatency = 0;
    c.VideoSeconds = 10;
    return c;
}

TEST(SimulatedAdNetwork, AVideoWatchedToTheEndPaysAndOneClosedEarlyDoesNot) {
    VideoOnScreen watched(TenSecondVideo());
    watched.network.Rewarded().Show();
    EXPECT_FALSE(watched.network.Rewarded().IsLoaded());  // a shown video must be loaded again
    watched.network.AdvanceTo(0);
    EXPECT_EQ(watched.log.Take(), (Calls{"opening", "started"}));
    watched.network.AdvanceTo(10);
    EXPECT_EQ(watched.log.Take(), (Calls{"completed", "rewarded:Hint:1"}));
    EXPECT_TRUE(watched.network.Showing().finished);  // it waits for the player to close it
    watched.network.CloseShowing();
    watched.network.AdvanceTo(10);
    EXPECT_EQ(watched.log.Take(), Calls{"closed"});
    EXPECT_EQ(watched.network.Showing().kind, ShowingAd::Kind::None);

    VideoOnScreen early(TenSecondVideo());
    early.network.Rewarded().Show();
    early.network.AdvanceTo(4);
    early.network.CloseShowing();
    early.network.AdvanceTo(20);
    EXPECT_EQ(early.log.Take(), (Calls{"opening", "started", "closed"}));
}

TEST(SimulatedAdNetwork, FailedShowsLeavingTheGameAndAutoClose) {
    SimulatedAdConfig fail_show = TenSecondVideo();
    fail_show.FailShow = true;
    VideoOnScreen failed(fail_show);
    failed.network.Rewarded().Show();
    failed.network.AdvanceTo(30);
    EXPECT_EQ(failed.log.Take(), Calls{"failed:show failed"});
    EXPECT_EQ(failed.network.Showing().kind, ShowingAd::Kind::None);

    // A video the player leaves through plays on and pays at its end.
    SimulatedAdConfig leave = TenSecondVideo();
    leave.LeaveGame = true;
    leave.AutoClose = true;
    VideoOnScreen left(leave);
    left.network.Rewarded().Show();
    left.network.AdvanceTo(1);
    EXPECT_EQ(left.log.Take(), (Calls{"opening", "started", "leaving"}));
    left.network.AdvanceTo(10);
    EXPECT_EQ(left.log.Take(), (Calls{"completed", "rewarded:Hint:1", "closed"}));

    // An interstitial the player leaves through is closed when they come back.
    SimulatedAdConfig inter = leave;
    inter.InterstitialSeconds = 5;
    SimulatedAdNetwork network(inter);
    CallbackLog log;
    auto ad = network.CreateInterstitial("unit");
    ad->AttachCallbacks(log.Interstitial());
    ad->Load(AdRequest::Default());
    network.AdvanceTo(0);
    ad->Show();
    network.AdvanceTo(1.5);
    EXPECT_EQ(log.Take(), (Calls{"loaded", "opening", "leaving", "closed"}));
}

TEST(SimulatedAdNetwork, AnInterstitialClosesOnlyAfterItsCountdown) {
    SimulatedAdConfig config;
    config.LoadLatency = 0;
    config.InterstitialSeconds = 5;
    SimulatedAdNetwork network(config);
    CallbackLog log;
    auto ad = network.CreateInterstitial("unit");
    ad->AttachCallbacks(log.Interstitial());
    ad->Load(AdRequest::Default());
    network.AdvanceTo(0);
    ad->Show();
    network.AdvanceTo(2);
    EXPECT_FALSE(network.Showing().CanClose());
    network.CloseShowing();
    network.AdvanceTo(3);
    EXPECT_EQ(log.Take(), (Calls{"loaded", "opening"}));  // still counting down
    network.AdvanceTo(5);
    EXPECT_TRUE(network.Showing().CanClose());
    network.CloseShowing();
    network.AdvanceTo(5);
    EXPECT_EQ(log.Take(), Calls{"closed"});
}

TEST(SimulatedAdNetwork, ADestroyedOrDetachedAdStaysSilent) {
    SimulatedAdConfig config;
    config.LoadLatency = 1;
    SimulatedAdNetwork network(config);
    CallbackLog log;
    auto destroyed = network.CreateInterstitial("unit");
    destroyed->AttachCallbacks(log.Interstitial());
    destroyed->Load(AdRequest::Default());
    destroyed->Destroy();
    destroyed->Load(AdRequest::Default());  // ignored: it is gone
    network.Rewarded().AttachCallbacks(log.Rewarded());
    network.Rewarded().Load(AdRequest::Default(), "unit");
    network.Rewarded().DetachCallbacks();
    network.AdvanceTo(5);
    EXPECT_EQ(log.Take(), Calls{});
    EXPECT_FALSE(destroyed->IsLoaded());
    EXPECT_TRUE(network.Rewarded().IsLoaded());  // detached, not stopped
}

// The house ad as the ads module shows it: made of interface objects over the game, a close
// button that appears after the countdown and takes the ad away.
TEST(AdsModule, TheHouseAdFollowsWhatTheNetworkShows) {
    engine::Engine engine;  // 45 frames a second
    auto& ads = engine::ads::AdsModule::Of(engine);
    SimulatedAdConfig config;
    config.LoadLatency = 0;
    config.InterstitialSeconds = 1;
    ads.Network().Configure(config);
    auto ad = ads.Sdk().CreateInterstitial("unit");
    ad->Load(AdRequest::Default());
    engine.Frame();
    ASSERT_TRUE(ad->IsLoaded());
    EXPECT_EQ(ads.HouseAd(), nullptr);
    ad->Show();
    engine.Frame();
    engine::GameObject* house = ads.HouseAd();
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->SurvivesSceneLoad());
    engine::GameObject* close = house->FindChild("Close");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->ActiveSelf());
    engine.RunFrames(45);
    EXPECT_TRUE(close->ActiveSelf());
    close->GetComponent<engine::ui::Button>()->Click();
    engine.RunFrames(2);
    EXPECT_EQ(ads.HouseAd(), nullptr);
    EXPECT_EQ(engine.Find("HouseAd"), nullptr);
}

}  // namespace

namespace {

// In a picture (a headless run's screenshot) the rewarded video covers the whole game.
TEST(AdsModule, AHeadlessPictureShowsTheVideoOverTheGame) {
    engine::Engine engine;
    engine::GameObject& cam = engine::GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    auto& ads = engine::ads::AdsModule::Of(engine);
    SimulatedAdConfig config;
    config.LoadLatency = 0;
    config.VideoSeconds = 4;
    ads.Network().Configure(config);
    ads.Sdk().Rewarded().Load(AdRequest::Default(), "unit");
    engine.Frame();
    ads.Sdk().Rewarded().Show();
    engine.RunFrames(90);  // half way
    engine::sdl::Image picture;
    std::string error;
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 225, 400, picture, &error)) << error;
    if (const char* keep = std::getenv("LODESTONE_AD_PICTURE")) engine::sdl::WritePng(keep, picture, &error);
    // The night backdrop in a corner, where the sky would be without the ad.
    const std::uint8_t* corner = picture.At(2, 398);
    EXPECT_LT(corner[0], 40);
    EXPECT_LT(corner[2], 60);
    // The progress bar is gold on its left half and the empty track on its right.
    const int bar_y = static_cast<int>(400 * (0.5 + 0.22));
    EXPECT_GT(picture.At(225 / 2 - 30, bar_y)[0], 200);
    EXPECT_LT(picture.At(225 / 2 + 30, bar_y)[0], 100);
}

}  // namespace
