// Reading scene files from arbitrary texts: never a crash, a hang or a sanitizer report, only
// the reader's own refusal; and a text that reads writes out to a text that reads again and
// writes out the same (what the writer produces is always a file the reader takes).
//
// The level's components are all registered, so the seeds (the shipped scenes) reach the
// ball controller's check and the action lists of its buttons and triggers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/sceneio/project_settings.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

// The project's layers and tags, as content/project.json names them.
constexpr std::string_view kProject = R"({"format": 1,
  "layers": {"8": "BallGoal", "9": "Ball", "10": "MovableWood", "11": "StaticObst", "12": "PushableObst",
             "13": "HitPlayerOnly", "14": "Player"},
  "tags": ["BallGoal", "MovableWood", "StaticObst", "PushableObst", "HitPlayerOnly"]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine engine;  // some readers look at the running engine's settings
    static const bool project_read = [] {
        engine::ProjectSettings project;
        std::string error;
        if (!engine::ReadProjectSettings(kProject, "project.json", project, &error)) return false;
        engine.SetProjectSettings(project);
        return true;
    }();
    FUZZ_CHECK(project_read);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SceneContents first;
    std::string error;
    if (!engine::ReadSceneText(text, "fuzz.json", first, &error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(first.roots.empty() && first.templates.empty());
        return 0;
    }
    const std::string written = engine::WriteSceneText(first);
    engine::SceneContents second;
    const bool read_again = engine::ReadSceneText(written, "written.json", second, &error);
    if (!read_again) std::fprintf(stderr, "%s\n", error.c_str());
    FUZZ_CHECK(read_again);
    FUZZ_CHECK(engine::WriteSceneText(second) == written);
    return 0;
}
