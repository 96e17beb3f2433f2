#include "app/headless.hpp"

#include <fmt/format.h>

#include <ostream>

#include "app/content.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_manager.hpp"

namespace app {

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    engine::Engine engine(std::make_unique<engine::FixedClock>(options.frame_seconds));
    std::string error;
    if (!PrepareContent(engine, options.content_dir, &error)) {
        err << "lodestone: " << error << "\n";
        return 1;
    }
    if (!engine::SceneManager::IsValidSceneName(options.scene)) {
        err << "lodestone: \"" << options.scene << "\" is not a scene name (a plain name such as Demo)\n";
        return 1;
    }
    if (!engine.Scenes().HasScene(options.scene)) {
        err << "lodestone: no scene \"" << options.scene << "\" in "
            << (options.content_dir / "scenes").string() << "\n";
        return 1;
    }
    if (!engine.Scenes().LoadSceneNow(options.scene, &error)) {
        err << "lodestone: " << error << "\n";
        return 1;
    }
    engine.RunFrames(options.frames);
    const engine::TimeState& t = engine.TimeNow();
    out << fmt::format(
        "lodestone: scene \"{}\": {} frames, {:.3f} s scaled, {:.3f} s real, {} objects alive\n",
        engine.Scenes().ActiveSceneName(), t.frame_count, t.time, t.unscaled_time, engine.ObjectCount());
    return 0;
}

}  // namespace app
