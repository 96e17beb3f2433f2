#pragma once
// What the game asks of the app rather than of a scene: opening a web address. (The app's pause
// and quit reports belong to the running game and live on its Engine: Engine::AppPause and
// Engine::AppQuit.)

#include <string_view>

namespace engine {

// Asks the platform to show a web address in the browser or store. Builds made here have no
// browser to hand it to: the address is only written to the log, and nothing is launched.
void OpenUrl(std::string_view url);

}  // namespace engine
