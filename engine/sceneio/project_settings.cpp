/*
 * Turns the JSON text of the project settings into a ProjectSettings record, or into one message
 * that starts with the file label. ReadProjectSettingsFile loads the text and hands it to
 * ReadProjectSettings, which parses it and passes the layers, tags and collision sections to their
 * own readers. Those readers throw a Fault at the first bad entry, and ReadProjectSettings turns
 * it into the message. Layers are read before collision, because collision pairs may use the names
 * just read.
 */
#include "engine/sceneio/project_settings.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <unordered_set>
#include <vector>

#include "engine/core/layers.hpp"
#include "engine/platform/files.hpp"
#include "engine/sceneio/json_fields.hpp"

namespace engine {
namespace {

using sceneio::Json;
using sceneio::Shown;

// Carries a section reader's message without the file label, which ReadProjectSettings adds when
// it catches it.
struct Fault {
    std::string message;
};

// The engine's own layers (`names` on entry) stay as they are; a project names the others.
std::array<std::string, Layers::kCount> ReadLayers(const Json& layers,
                                                   std::array<std::string, Layers::kCount> names) {
    if (!layers.is_object()) throw Fault{"layers: expected {\"8\": \"Name\", ...}, got " + Shown(layers)};
    std::unordered_set<std::string> used;
    // Starting from the names already taken stops a project from giving an engine layer's name to
    // a second slot. Empty names mark unnamed slots and are left out.
    for (const auto& n : names)
        if (!n.empty()) used.insert(n);
    for (const auto& [key, value] : layers.items()) {
        int slot = -1;
        const auto r = std::from_chars(key.data(), key.data() + key.size(), slot);
        // The whole key must be a number in range: "8x" stops before the x, an empty key does not
        // parse, and "-1" and "32" parse but fall outside.
        if (r.ec != std::errc() || r.ptr != key.data() + key.size() || slot < 0 || slot >= Layers::kCount)
            throw Fault{fmt::format("layers: \"{}\": expected a layer number 0..31", key)};
        if (!value.is_string() || value.get<std::string>().empty())
            throw Fault{fmt::format("layers: {}: expected a layer name, got {}", key, Shown(value))};
        const std::string name = value.get<std::string>();
        auto& current = names[static_cast<std::size_t>(slot)];
        if (slot < Layers::kFirstUserLayer) {
            // Restating an engine layer's own name is allowed. This must come before the insert
            // below, which would report that name as a duplicate.
            if (name == current) continue;
            throw Fault{fmt::format("layers: {}: layers 0..{} belong to the engine", key,
                                    Layers::kFirstUserLayer - 1)};
        }
        if (!used.insert(name).second)
            throw Fault{fmt::format("layers: {}: a second layer named \"{}\"", key, name)};
        // `current` refers into the by-value `names`, so a Fault thrown halfway leaves the
        // caller's array unchanged.
        current = name;
    }
    return names;
}

std::vector<std::string> ReadTags(const Json& tags) {
    if (!tags.is_array()) throw Fault{"tags: expected a list of tag names, got " + Shown(tags)};
    std::vector<std::string> out;
    // The set finds repeats while the vector keeps the file's order: ["A", "B", "A"] fails at
    // tags[2].
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Json& t = tags[i];
        if (!t.is_string() || t.get<std::string>().empty())
            throw Fault{fmt::format("tags[{}]: expected a tag name, got {}", i, Shown(t))};
        if (!seen.insert(t.get<std::string>()).second)
            throw Fault{fmt::format("tags[{}]: \"{}\" is listed twice", i, t.get<std::string>())};
        out.push_back(t.get<std::string>());
    }
    return out;
}

// A layer given by name or number; -1 when it is neither.
int LayerOf(const Json& v, const std::array<std::string, Layers::kCount>& names) {
    if (v.is_number_integer()) {
        // An unsigned number above the int64 range wraps to a negative one here
        // (18446744073709551615 becomes -1), so the range test still refuses it.
        const auto n = v.get<std::int64_t>();
        return n >= 0 && n < Layers::kCount ? static_cast<int>(n) : -1;
    }
    // An empty name would otherwise match the first unnamed slot.
    if (!v.is_string() || v.get<std::string>().empty()) return -1;
    for (int i = 0; i < Layers::kCount; ++i)
        if (names[static_cast<std::size_t>(i)] == v.get<std::string>()) return i;
    return -1;
}

CollisionMatrix ReadCollision(const Json& section, const std::array<std::string, Layers::kCount>& names) {
    if (!section.is_object()) throw Fault{"\"collision\" must be an object"};
    CollisionMatrix matrix;
    if (!section.contains("ignore")) return matrix;
    const Json& list = section["ignore"];
    if (!list.is_array()) throw Fault{"\"collision.ignore\" must be a list of layer pairs"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& pair = list[i];
        if (!pair.is_array() || pair.size() != 2)
            throw Fault{fmt::format("collision.ignore[{}]: a pair is a list of two layers", i)};
        // A layer given by number needs no name: [9, 13] is valid even when neither is named.
        const int a = LayerOf(pair[0], names);
        const int b = LayerOf(pair[1], names);
        if (a < 0 || b < 0)
            throw Fault{
                fmt::format("collision.ignore[{}]: {} is not a layer", i, Shown(a < 0 ? pair[0] : pair[1]))};
        matrix.SetIgnore(a, b, true);
    }
    return matrix;
}

}  // namespace

bool ReadProjectSettings(std::string_view text, std::string_view file_label, ProjectSettings& out,
                         std::string* error) {
    const auto fail = [&](std::string_view message) {
        if (error) *error = fmt::format("{}: {}", file_label, message);
        return false;
    };
    Json doc;
    if (std::string message; !sceneio::ParseJson(text, doc, message)) return fail(message);
    if (!doc.is_object()) return fail("expected {\"format\": 1, \"layers\": {...}, \"tags\": [...]}");
    if (doc.contains("format") && doc["format"] != 1)
        return fail("format: expected 1, got " + Shown(doc["format"]));
    // Filled from a fresh record, not from `out`: an absent section keeps the ProjectSettings
    // default, and a fault leaves `out` alone.
    ProjectSettings read;
    try {
        if (doc.contains("layers")) read.layer_names = ReadLayers(doc["layers"], read.layer_names);
        if (doc.contains("tags")) read.tags = ReadTags(doc["tags"]);
        if (doc.contains("collision")) read.collision = ReadCollision(doc["collision"], read.layer_names);
    } catch (const Fault& f) {
        return fail(f.message);
    }
    out = std::move(read);
    return true;
}

bool ReadProjectSettingsFile(const std::filesystem::path& path, ProjectSettings& out, std::string* error) {
    std::string text;
    if (!sceneio::ReadInputFile(path, text, error)) return false;
    return ReadProjectSettings(text, path.string(), out, error);
}

}  // namespace engine
