// The headless runner's way out: SIGINT or SIGTERM stops the frame loop between frames, the
// game hears that the app quits while the world still stands, and the handlers are put back.
#include <gtest/gtest.h>

#include <csignal>

#include "app/headless.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/app_events.hpp"

namespace {

// Raises a signal in its frame step at a chosen frame.
class RaiseAtFrame : public engine::Component {
  public:
    int signal_number = 0;
    int at_frame = 0;
    int frames = 0;
    void Update() override {
        if (++frames == at_frame) std::raise(signal_number);
    }
};

struct QuitCounter {
    int quits = 0;
    std::size_t objects_at_quit = 0;
    engine::Engine* engine = nullptr;
    void OnQuit() {
        ++quits;
        objects_at_quit = engine->ObjectCount();
    }
};

bool HandlerIsDefault(int signal_number) {
    struct sigaction now = {};
    sigaction(signal_number, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

TEST(HeadlessSignals, AStopSignalEndsTheRunAfterItsFrameAndReportsQuit) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        ASSERT_TRUE(HandlerIsDefault(signal_number));
        engine::Engine engine;
        auto& raiser = engine::GameObject::Create("Raiser").AddComponent<RaiseAtFrame>();
        raiser.signal_number = signal_number;
        raiser.at_frame = 3;
        QuitCounter counter{0, 0, &engine};
        engine.AppQuit().Add(engine::Bind(&counter, &QuitCounter::OnQuit));

        const app::FramesRun run = app::RunFramesUntilStopped(engine, 100);

        engine.AppQuit().Remove(engine::Bind(&counter, &QuitCounter::OnQuit));
        EXPECT_EQ(run.frames, 3);
        EXPECT_EQ(run.stop_signal, signal_number);
        EXPECT_EQ(counter.quits, 1);
        EXPECT_EQ(counter.objects_at_quit, 1u);  // the world is still there to save from
        EXPECT_TRUE(HandlerIsDefault(signal_number));
    }
}

TEST(HeadlessSignals, ARunToItsEndReportsQuitToo) {
    engine::Engine engine;
    QuitCounter counter{0, 0, &engine};
    engine.AppQuit().Add(engine::Bind(&counter, &QuitCounter::OnQuit));
    const app::FramesRun run = app::RunFramesUntilStopped(engine, 5);
    engine.AppQuit().Remove(engine::Bind(&counter, &QuitCounter::OnQuit));
    EXPECT_EQ(run.frames, 5);
    EXPECT_EQ(run.stop_signal, 0);
    EXPECT_EQ(counter.quits, 1);
    EXPECT_EQ(engine.TimeNow().frame_count, 5);
}

}  // namespace
