#include "engine/platform/app_events.hpp"

#include "engine/platform/log.hpp"

namespace engine {

Event<bool> AppPause;
Event<> AppQuit;

void NotifyAppPause(bool paused) {
    AppPause.Invoke(paused);
}

void NotifyAppQuit() {
    AppQuit.Invoke();
}

void OpenUrl(std::string_view url) {
    // A headless or desktop build made here never starts another program on the caller's
    // behalf; the address is reported so that a player or a test can see what was asked for.
    Log("open url: {}", url);
}

}  // namespace engine
