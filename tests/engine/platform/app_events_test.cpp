// App pause and quit reports reach every listener once per report; opening a web address
// only reports it.
#include "engine/platform/app_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/log.hpp"

namespace {

// The tests drive the global AppPause and AppQuit lists with two recording listeners, then compare
// what each listener collected with the reports sent. Listeners are bound by pointer, so each one
// must be removed before the test's locals go. The address test swaps the log handler for a local
// recorder and reads the logged line back.
struct Listener {
    std::vector<bool> pauses;
    int quits = 0;
    void OnPause(bool paused) { pauses.push_back(paused); }
    void OnQuit() { ++quits; }
};

TEST(AppEvents, EveryReportReachesTheListenersOnceAndRemovedOnesNoMore) {
    Listener a, b;
    engine::AppPause.Add(engine::Bind(&a, &Listener::OnPause));
    engine::AppPause.Add(engine::Bind(&b, &Listener::OnPause));
    engine::AppQuit.Add(engine::Bind(&a, &Listener::OnQuit));

    engine::NotifyAppPause(true);
    engine::NotifyAppPause(true);  // a second pause without a resume is still reported
    engine::NotifyAppPause(false);
    engine::NotifyAppQuit();
    // A freshly built Bind removes the earlier one, so bindings match by object and method, and b
    // misses only the fourth report.
    engine::AppPause.Remove(engine::Bind(&b, &Listener::OnPause));
    engine::NotifyAppPause(true);

    EXPECT_EQ(a.pauses, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(b.pauses, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(a.quits, 1);

    engine::AppPause.Remove(engine::Bind(&a, &Listener::OnPause));
    engine::AppQuit.Remove(engine::Bind(&a, &Listener::OnQuit));
    EXPECT_TRUE(engine::AppPause.Empty());
    EXPECT_TRUE(engine::AppQuit.Empty());
}

TEST(AppEvents, OpenUrlOnlyLogsTheAddress) {
    std::vector<std::string> logged;
    auto previous =
        engine::SetLogHandler([&](engine::LogKind, std::string_view m) { logged.emplace_back(m); });
    engine::OpenUrl("http://127.0.0.1/lodestone");
    // Put back before the ASSERT, which may return early: the recorder holds a reference to the
    // local vector.
    engine::SetLogHandler(std::move(previous));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("http://127.0.0.1/lodestone"), std::string::npos);
}

}  // namespace
