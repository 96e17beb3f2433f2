// The headless runner end to end: the shipped demo scene, and the ways a run can be refused.
#include "app/headless.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/demo/demo_components.hpp"

namespace {

namespace fs = std::filesystem;

// Holds what one in-process run of the headless runner gave back: its exit code and the text of
// both streams. Play fills it from the shipped content or from a TempContent folder, and the tests
// compare the streams as well as the code, because a refused run must print nothing on standard
// output. The last test goes past the runner and drives an engine itself, since it needs the
// components while the world stands.
struct Outcome {
    int code;
    std::string out, err;
};

// The arguments left unset keep the runner's defaults, among them the frame time, on which the
// summary's seconds depend.
Outcome Play(const fs::path& content, std::string scene, std::int64_t frames = 100) {
    app::HeadlessOptions o;
    o.content_dir = content;
    o.scene = std::move(scene);
    o.frames = frames;
    std::ostringstream out, err;
    const int code = app::RunHeadless(o, out, err);
    return {code, out.str(), err.str()};
}

// A content folder of its own, with one scene file written by the test.
class TempContent {
  public:
    // The name holds only the process id, so two of these alive at once in one process would share
    // a folder, and the first to go would delete it.
    TempContent() : dir_(fs::temp_directory_path() / ("lodestone-content-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_ / "scenes");
    }
    ~TempContent() { fs::remove_all(dir_); }
    void Scene(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "scenes" / (name + ".json")) << text;
    }
    const fs::path& Dir() const { return dir_; }

  private:
    fs::path dir_;
};

TEST(Headless, DemoSceneRunsAndPrintsItsSummary) {
    const Outcome r = Play(LODESTONE_TEST_CONTENT_DIR, "Demo", 100);
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole line is compared, so a change to the demo scene's object count or to the wording
    // shows here. The time follows from 45 frames a second: 100 / 45 = 2.222 s.
    EXPECT_EQ(r.out,
              "lodestone: scene \"Demo\": 100 frames, 2.222 s scaled, 2.222 s real, 7 objects alive\n");
    EXPECT_EQ(r.err, "");
}

TEST(Headless, RefusesBadNamesMissingScenesAndBrokenFiles) {
    TempContent content;
    // This is valid JSON with an unknown component type, so it fails when the scene is built, not
    // when it is parsed; the message has to name the file and the object "A".
    content.Scene("Broken",
                  R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})");
    struct Case {
        const char* scene;
        const char* says;
    } cases[] = {
        {"../Demo", "is not a scene name"},  {"a/b", "is not a scene name"}, {"", "is not a scene name"},
        {"Missing", "no scene \"Missing\""}, {"Broken", "Broken.json: A: "},
    };
    for (const Case& c : cases) {
        const Outcome r = Play(content.Dir(), c.scene);
        EXPECT_EQ(r.code, 1) << c.scene;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.scene << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.scene;
    }
    // Here the content folder itself is absent, which is reported before any question of the
    // scene.
    const Outcome nowhere = Play(content.Dir() / "nope", "Demo");
    EXPECT_EQ(nowhere.code, 1);
    EXPECT_NE(nowhere.err.find("no content folder"), std::string::npos);
}

TEST(Headless, DemoComponentsTurnTickAndBlink) {
    engine::Engine engine;
    engine::SceneManager::Of(engine).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
    ASSERT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow("Demo"));
    engine.RunFrames(90);  // 2 s
    auto tickers = engine.Find("Counters")->GetComponents<game::DemoTicker>();
    ASSERT_EQ(tickers.size(), 3u);
    // Two seconds at 0.1 s a tick make 20 ticks; the range leaves room for where the firings fall
    // between frames.
    EXPECT_GE(tickers[0]->Ticks, 18);  // 0.1 s
    EXPECT_LE(tickers[0]->Ticks, 21);
    // One firing a second; a subscriber on a late sub-channel may not have heard the second yet.
    EXPECT_GE(tickers[1]->Ticks, 1);
    EXPECT_LE(tickers[1]->Ticks, 2);
    auto* blinker = engine.Find("Beacon")->GetComponent<game::DemoBlinker>();
    EXPECT_EQ(blinker->Blinks, 3);
    EXPECT_NE(engine.Find("Wheel")->GetTransform().EulerAngles().z, 0.0f);

    blinker->PauseBlinking(true);
    // Two more seconds, in which an unpaused blinker would have gone on counting past 3.
    engine.RunFrames(90);
    EXPECT_EQ(blinker->Blinks, 3) << "a paused wait does not count";
    engine.Find("Counters")->SetActive(false);  // unsubscribes
    // Deactivating the object does not destroy it, so the pointer taken earlier can still be read.
    EXPECT_EQ(tickers[0]->UT, game::MyContTime::UpdateType::None);
}

}  // namespace
