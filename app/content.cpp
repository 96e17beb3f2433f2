/*
 * Picks the content folder, points an engine's scene manager at it and sets simulated ads to close
 * themselves.
 */
#include "app/content.hpp"

#include <cstdlib>

#include "engine/core/engine.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/shared/game_settings.hpp"

namespace app {

std::filesystem::path DefaultContentDir() {
    // A variable set to an empty string counts as unset.
    if (const char* env = std::getenv("LODESTONE_CONTENT_DIR"); env && *env) return env;
#ifdef LODESTONE_DEFAULT_CONTENT_DIR
    return LODESTONE_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}

bool PrepareContent(engine::Engine& engine, const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    // With an error_code, a path that cannot be examined yields false instead of an exception.
    if (!std::filesystem::is_directory(dir / "scenes", ec)) {
        if (error) *error = "no content folder at " + dir.string() + " (set LODESTONE_CONTENT_DIR)";
        return false;
    }
    engine::SceneManager::Of(engine).SetContentDir(dir);
    return true;
}

void AdsCloseThemselves() {
    // Edits a local copy, so nothing changes until Set.
    game::GameSettings settings = game::GameSettings::Get();
    settings.SimulatedAds.AutoClose = true;
    game::GameSettings::Set(settings);
}

}  // namespace app
