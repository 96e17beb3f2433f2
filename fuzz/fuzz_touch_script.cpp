// Touch scripts and settings files from arbitrary texts: never a crash, a hang or a sanitizer
// report, only the reader's own refusal, with a message; and a script that reads is one the
// touch module can play: times that run forward from 0, finite points, one finger that goes
// down only while it is up.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sceneio/settings_file.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;

    engine::TouchScript script;
    if (engine::ReadTouchScriptText(text, "fuzz.json", script, &error)) {
        double previous = 0;
        bool down = false;
        for (const engine::Touch& t : script.touches) {
            FUZZ_CHECK(std::isfinite(t.time) && t.time >= previous);
            FUZZ_CHECK(std::isfinite(t.point.x) && std::isfinite(t.point.y));
            FUZZ_CHECK((t.phase == engine::TouchPhase::Down) != down);
            down = t.phase != engine::TouchPhase::Up;
            previous = t.time;
        }
    } else {
        FUZZ_CHECK(error.rfind("fuzz.json: ", 0) == 0);
        FUZZ_CHECK(script.touches.empty());
    }

    error.clear();
    engine::SettingsMap settings;
    if (!engine::ReadSettingsText(text, "settings.json", settings, &error))
        FUZZ_CHECK(error.rfind("settings.json: ", 0) == 0 && settings.empty());
    return 0;
}
