/*
 * Reads a scripted list of touches from JSON and refuses one that a single finger could not
 * perform. The text reader checks the top-level keys first, then passes each touch in order to
 * ReadTouch, carrying along the previous time and whether the finger is down. Both values make the
 * order of the loop matter. The first fault ends the read with the index of its touch, and the
 * caller's script is replaced only when everything has passed.
 */
#include "engine/sceneio/touch_script.hpp"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "engine/platform/files.hpp"
#include "engine/sceneio/json_fields.hpp"

namespace engine {
namespace {

using sceneio::Json;

// Accepts exactly two numbers. The finite test runs on the converted floats, not on the JSON
// numbers, so a coordinate that overflows a float is refused too.
std::optional<Vec2> PointOf(const Json& j) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return std::nullopt;
    const Vec2 p(j[0].get<float>(), j[1].get<float>());
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

// One touch of the list; the finger's state so far decides which phases may come next.
std::string ReadTouch(const Json& j, double previous_time, bool& down, Touch& out) {
    if (!j.is_object()) return fmt::format("expected an object, got {}", sceneio::Shown(j));
    static constexpr std::pair<const char*, TouchPhase> kPhases[] = {
        {"down", TouchPhase::Down}, {"move", TouchPhase::Move}, {"up", TouchPhase::Up}};
    const char* phase_name = nullptr;
    // The phase is given by which key is present, so the keys are scanned rather than looked up.
    // This also catches misspelt keys and a touch that holds both "down" and "up".
    for (const auto& [key, value] : j.items()) {
        if (key == "t") continue;
        bool known = false;
        for (const auto& [name, phase] : kPhases)
            if (key == name) {
                if (phase_name) return fmt::format("\"{}\" and \"{}\" in one touch", phase_name, name);
                phase_name = name;
                out.phase = phase;
                known = true;
            }
        if (!known) return fmt::format("unknown key \"{}\" (expected \"t\" and one of down, move, up)", key);
    }
    if (!phase_name) return "expected one of \"down\", \"move\", \"up\"";
    if (!j.contains("t") || !j["t"].is_number()) return "expected \"t\": seconds";
    out.time = j["t"].get<double>();
    if (!std::isfinite(out.time) || out.time < 0)
        return fmt::format("\"t\" must be a number of seconds, 0 or more, got {}", sceneio::Shown(j["t"]));
    // Only an earlier time is refused: after a touch at 0.5, another at 0.5 passes and one at 0.4
    // does not.
    if (out.time < previous_time)
        return fmt::format("\"t\" {} comes before the previous touch's {}", out.time, previous_time);
    const std::optional<Vec2> point = PointOf(j[phase_name]);
    if (!point)
        return fmt::format("\"{}\" expects a point [x, y], got {}", phase_name,
                           sceneio::Shown(j[phase_name]));
    out.point = *point;
    // For a finger that is up, only "down" passes; for one that is down, only "move" and "up" do.
    if (out.phase == TouchPhase::Down && down) return "\"down\" while the finger is already down";
    if (out.phase != TouchPhase::Down && !down)
        return fmt::format("\"{}\" while the finger is up", phase_name);
    // Written last, so the caller's finger state changes only for a touch that passed every check.
    // A move keeps it down.
    down = out.phase != TouchPhase::Up;
    return {};
}

}  // namespace

bool ReadTouchScriptText(std::string_view text, std::string_view file_label, TouchScript& out,
                         std::string* error) {
    const auto fail = [&](std::string_view message) {
        if (error) *error = fmt::format("{}: {}", file_label, message);
        return false;
    };
    Json doc;
    if (std::string message; !sceneio::ParseJson(text, doc, message)) return fail(message);
    if (!doc.is_object()) return fail("expected an object with \"touches\"");
    TouchScript script;
    for (const auto& [key, value] : doc.items()) {
        if (key == "units") {
            if (value == "world")
                script.world_units = true;
            else if (value == "screen")
                script.world_units = false;
            else
                return fail(
                    fmt::format("\"units\" is \"world\" or \"screen\", got {}", sceneio::Shown(value)));
        } else if (key != "touches") {
            return fail(fmt::format("unknown key \"{}\" (expected \"units\" and \"touches\")", key));
        }
    }
    // The loop above lets the "touches" key through without looking at its value, so its presence
    // and type are tested here. An empty list is accepted and gives a script without touches.
    if (!doc.contains("touches") || !doc["touches"].is_array()) return fail("expected \"touches\": a list");
    bool down = false;
    double previous = 0;
    for (std::size_t i = 0; i < doc["touches"].size(); ++i) {
        Touch touch;
        // ReadTouch returns an empty text for success. A fault gets its place in front, counted
        // from 0, so the second touch is reported as touches[1].
        if (std::string fault = ReadTouch(doc["touches"][i], previous, down, touch); !fault.empty())
            return fail(fmt::format("touches[{}]: {}", i, fault));
        previous = touch.time;
        script.touches.push_back(touch);
    }
    out = std::move(script);
    return true;
}

bool ReadTouchScriptFile(const std::filesystem::path& path, TouchScript& out, std::string* error) {
    std::string text;
    if (!sceneio::ReadInputFile(path, text, error)) return false;
    return ReadTouchScriptText(text, path.string(), out, error);
}

}  // namespace engine
