// The connectivity check against listeners of the test's own on 127.0.0.1, with a clock the
// test moves by hand for the caches.

#include "game/ads/my_network.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/shared/game_settings.hpp"
#include "tests/engine/net/loopback.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using namespace std::chrono_literals;
using game::MyNetwork;

class MyNetworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MyNetwork::ClockNow() = [this] { return now_; };
        ProbePort(listener_.Port());
    }
    void ProbePort(std::uint16_t port, std::string page = "") {
        game::GameSettings s = game::GameSettings::Defaults();
        s.ProbeHost = "127.0.0.1";
        s.ProbePort = port;
        if (!page.empty()) s.ProbePage = std::move(page);
        game::GameSettings::Set(s);
    }
    MyNetwork& Make(const char* name = "Net") {
        return engine::GameObject::Create(name).AddComponent<MyNetwork>();
    }

    engine::Engine engine_;
    MyNetwork::TimePoint now_ = std::chrono::system_clock::now();
    testnet::Listener listener_;
    testsupport::LogCapture log_;
};

TEST_F(MyNetworkTest, ASuccessHoldsFor45SecondsUnlessForced) {
    MyNetwork& net = Make();
    EXPECT_EQ(MyNetwork::_CI.Get(), &net);
    EXPECT_EQ(net.LastNetCheck, MyNetwork::EarliestCheck());
    EXPECT_TRUE(net.CheckNet2(false));  // the first call probes, forced or not
    EXPECT_TRUE(MyNetwork::_HasNet);
    EXPECT_EQ(net.LastNetCheck, now_ + 45s);

    ProbePort(testnet::ClosedPort());  // a probe would now fail
    now_ += 45s;                       // "not later than" the cached moment still counts
    EXPECT_TRUE(net.CheckNet2(false));
    EXPECT_FALSE(net.CheckNet2(true));  // forced: probes, and the refusal is the answer
    EXPECT_FALSE(MyNetwork::_HasNet);
    EXPECT_EQ(net.LastNetCheck, now_ + 2s);
}

TEST_F(MyNetworkTest, AFailureHoldsFor2Seconds) {
    MyNetwork& net = Make();
    ProbePort(testnet::ClosedPort());
    EXPECT_FALSE(net.CheckNet2(false));

    ProbePort(listener_.Port());  // the server is back
    now_ += 2s;
    EXPECT_FALSE(net.CheckNet2(false));  // still the cached no
    now_ += 1ms;
    EXPECT_TRUE(net.CheckNet2(false));  // the no has run out: probes again
}

TEST_F(MyNetworkTest, AServerThatNeverAnswersIsANoAfterTheWait) {
    testnet::Listener full(0);
    ASSERT_TRUE(full.FillQueue());
    ProbePort(full.Port());
    MyNetwork& net = Make();
    MyNetwork::_HasNet = true;
    net.CheckNet2Wait = 150ms;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(net.CheckNet2(true));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
    EXPECT_FALSE(MyNetwork::_HasNet);
    EXPECT_EQ(net.LastNetCheck, now_ + 2s);
    EXPECT_FALSE(net.CheckNet2(false));  // answered from the cache, at once
}

TEST_F(MyNetworkTest, TheAnswerIsSharedButEachInstanceKeepsItsOwnCache) {
    MyNetwork& first = Make("First");
    EXPECT_TRUE(first.CheckNet2(false));
    ProbePort(testnet::ClosedPort());

    MyNetwork& second = Make("Second");
    EXPECT_EQ(MyNetwork::_CI.Get(), &second);  // the latest instance takes over
    EXPECT_FALSE(second.CheckNet2(false));     // a new instance probes at its first call
    // The first instance's cache still holds, but the answer it gives is the shared one.
    EXPECT_FALSE(first.CheckNet2(false));
    EXPECT_EQ(first.LastNetCheck, now_ + 45s);
}

TEST_F(MyNetworkTest, CheckNetLooksUpAMadeUpNameAndCachesOnlyAYes) {
    static std::atomic<int> lookups{0};
    static std::string last_name;  // written by the worker, read after the call returned
    lookups = 0;
    MyNetwork::NameResolver() = [](std::string_view name) -> std::optional<std::string> {
        last_name = std::string(name);
        ++lookups;
        return std::string("127.0.0.1");
    };
    MyNetwork& net = Make();
    EXPECT_TRUE(net.CheckNet(false));
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(std::regex_match(last_name, std::regex("[a-z]{5,10}\\.com"))) << last_name;
    EXPECT_EQ(net.LastNetCheck, now_ + 45s);

    MyNetwork::_HasNet = false;
    EXPECT_TRUE(net.CheckNet(false));  // within the interval: yes, whatever CheckNet2 said
    EXPECT_EQ(lookups, 1);

    MyNetwork::NameResolver() = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    const auto cached_until = net.LastNetCheck;
    EXPECT_FALSE(net.CheckNet(true));
    EXPECT_EQ(net.LastNetCheck, cached_until);  // a no leaves the cache as it was
}

TEST_F(MyNetworkTest, CheckNetLogsItsStepsAndGivesUpOnASlowLookup) {
    MyNetwork::NameResolver() = [](std::string_view) -> std::optional<std::string> {
        std::this_thread::sleep_for(400ms);  // longer than the wait below; ends on its own
        return std::string("127.0.0.1");
    };
    MyNetwork& net = Make();
    net.CheckNetWait = 50ms;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(net.CheckNet(true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 350ms);
    EXPECT_EQ(net.LastNetCheck, MyNetwork::EarliestCheck());

    const std::string stamp = "\\d{4}\\.\\d{2}\\.\\d{2}_\\d{2}:\\d{2}:\\d{2}";
    const auto lines = log_.Messages(engine::LogKind::Log);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "S"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(stamp + "ST"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(stamp + "False"))) << lines[3];
    EXPECT_TRUE(std::regex_match(lines[4], std::regex(stamp))) << lines[4];
    std::this_thread::sleep_for(400ms);  // let the worker finish before the next test
}

TEST_F(MyNetworkTest, TheDefaultResolverNeverAsksANameServer) {
    EXPECT_EQ(MyNetwork::OfflineResolver("localhost"), "127.0.0.1");
    EXPECT_EQ(MyNetwork::OfflineResolver("LocalHost"), "127.0.0.1");
    EXPECT_EQ(MyNetwork::OfflineResolver("127.0.0.1"), "127.0.0.1");
    for (const char* name : {"abcde.com", "example.com", "localhost.com", "", "1.2.3"})
        EXPECT_EQ(MyNetwork::OfflineResolver(name), std::nullopt) << name;
    MyNetwork& net = Make();
    EXPECT_FALSE(net.CheckNet(false));  // a made-up .com name has no address here
}

TEST_F(MyNetworkTest, CheckInternetConnectionReportsTheFetch) {
    struct Case {
        const char* answer;
        bool expected;
    };
    for (const Case c : {Case{"HTTP/1.0 200 OK\r\n\r\nok", true}, Case{"HTTP/1.0 503 Busy\r\n\r\n", false}}) {
        testnet::OneShotServer server(c.answer);
        ProbePort(listener_.Port(), server.Url("/generate_204"));
        MyNetwork& net = Make();
        int calls = 0;
        bool answer = !c.expected;
        net.StartRoutine(net.checkInternetConnection([&](bool ok) {
            ++calls;
            answer = ok;
        }));
        EXPECT_EQ(calls, 0);  // the fetch runs on a worker: never within the call
        // The worker's answer lands in a frame; a busy machine may take a while to give it.
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (calls == 0 && std::chrono::steady_clock::now() < give_up) {
            engine_.Frame();
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_EQ(calls, 1) << c.answer;
        EXPECT_EQ(answer, c.expected) << c.answer;
        EXPECT_NE(server.Request().find("GET /generate_204 HTTP/1.0"), std::string::npos);
    }
}

TEST_F(MyNetworkTest, CheckInternetConnectionWithoutAServerIsANo) {
    ProbePort(listener_.Port(), "http://127.0.0.1:" + std::to_string(testnet::ClosedPort()) + "/");
    MyNetwork& net = Make();
    std::optional<bool> answer;
    net.StartRoutine(net.checkInternetConnection([&](bool ok) { answer = ok; }));
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!answer && std::chrono::steady_clock::now() < give_up) {
        engine_.Frame();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(answer, false);
}

}  // namespace
