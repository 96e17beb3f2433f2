#pragma once
// What the app as a whole goes through, as the platform reports it: being sent to the
// background and brought back, and being closed. The desktop window (minimise, focus loss,
// close) and the headless runner (SIGINT, SIGTERM, the end of a run) report here; the game
// listens, chiefly to write the player's progress before the app may be killed.
//
// Also here: opening a web address, the other thing the game asks of the app rather than of a
// scene.
//
// Everything here runs on the main thread. A signal handler must not call the Notify functions
// (they run game code): it sets a flag that the frame loop reads between frames.

#include <string_view>

#include "engine/event/event.hpp"

namespace engine {

// Fires with true when the app goes to the background (paused) and false when it comes back.
// Each report fires once, even a second pause without a resume in between.
extern Event<bool> AppPause;
// Fires once per report that the app is about to end, before the world is torn down.
extern Event<> AppQuit;

void NotifyAppPause(bool paused);
void NotifyAppQuit();

// Asks the platform to show a web address in the browser or store. Builds made here have no
// browser to hand it to: the address is only written to the log, and nothing is launched.
void OpenUrl(std::string_view url);

}  // namespace engine
