#include "engine/platform/app_events.hpp"

#include "engine/platform/log.hpp"

namespace engine {

void OpenUrl(std::string_view url) {
    // A headless or desktop build made here never starts another program on the caller's
    // behalf; the address is reported so that a player or a test can see what was asked for.
    Log("open url: {}", url);
}

}  // namespace engine
