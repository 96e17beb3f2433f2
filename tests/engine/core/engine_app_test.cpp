// What belongs to one running game: the app's pause and quit reports reach every listener of
// that engine once per report, and the statics resets leave each new engine clean; opening a
// web address only reports it.
#include "engine/core/engine.hpp"
#include "engine/platform/app_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/log.hpp"

namespace {

struct AppListener {
    std::vector<bool> pauses;
    int quits = 0;
    void OnPause(bool paused) { pauses.push_back(paused); }
    void OnQuit() { ++quits; }
};

TEST(AppEvents, EveryReportReachesTheListenersOnceAndRemovedOnesNoMore) {
    engine::Engine e;
    AppListener a, b;
    e.AppPause().Add(engine::Bind(&a, &AppListener::OnPause));
    e.AppPause().Add(engine::Bind(&b, &AppListener::OnPause));
    e.AppQuit().Add(engine::Bind(&a, &AppListener::OnQuit));

    e.NotifyAppPause(true);
    e.NotifyAppPause(true);  // a second pause without a resume is still reported
    e.NotifyAppPause(false);
    e.NotifyAppQuit();
    e.AppPause().Remove(engine::Bind(&b, &AppListener::OnPause));
    e.NotifyAppPause(true);

    EXPECT_EQ(a.pauses, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(b.pauses, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(a.quits, 1);

    // Another run's reports are its own: the first engine's listeners hear nothing of them.
    {
        engine::Engine second;
        EXPECT_TRUE(second.AppPause().Empty());
        second.NotifyAppQuit();
    }
    EXPECT_EQ(a.quits, 1);
}

int g_resets = 0;
void CountReset() {
    ++g_resets;
}

TEST(EngineStatics, ResetsRunWhenAnEngineIsMadeAndWhenItIsGoneOnceEach) {
    engine::Engine::AddStaticsReset(&CountReset);
    engine::Engine::AddStaticsReset(&CountReset);  // a second add of the same reset: nothing
    g_resets = 0;
    {
        engine::Engine e;
        EXPECT_EQ(g_resets, 1);
    }
    EXPECT_EQ(g_resets, 2);
}

struct Attachment {
    int value = 7;
};

TEST(EngineStatics, AttachedStateBelongsToOneEngine) {
    engine::Engine first;
    first.Attached<Attachment>().value = 1;
    EXPECT_EQ(first.Attached<Attachment>().value, 1);
    engine::Engine second;
    EXPECT_EQ(second.Attached<Attachment>().value, 7);
}

TEST(AppEvents, OpenUrlOnlyLogsTheAddress) {
    std::vector<std::string> logged;
    auto previous =
        engine::SetLogHandler([&](engine::LogKind, std::string_view m) { logged.emplace_back(m); });
    engine::OpenUrl("http://127.0.0.1/lodestone");
    engine::SetLogHandler(std::move(previous));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("http://127.0.0.1/lodestone"), std::string::npos);
}

}  // namespace
