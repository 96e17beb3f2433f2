#pragma once
// Finding the game's content folder and reading its project settings.

#include <filesystem>
#include <string>

namespace engine {
class Engine;
}

namespace app {

// $LODESTONE_CONTENT_DIR when set, else the content folder of the build.
std::filesystem::path DefaultContentDir();

// Points the engine's scene manager at `dir`; its first scene load applies the folder's
// project settings (layers, tags).
bool PrepareContent(engine::Engine& engine, const std::filesystem::path& dir, std::string* error);

// For runs without a player (headless, the demo): the running engine's ads close themselves when
// their time is up, as nobody is there to tap their close button. Call after PrepareContent.
void AdsCloseThemselves();

}  // namespace app
