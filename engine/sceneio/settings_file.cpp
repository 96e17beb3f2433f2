/*
 * Turns JSON settings text into a flat map of dotted names to strings. The file reader loads the
 * text and hands it to the text reader, which parses it and has a recursive walk fill a map of its
 * own. The caller's map is replaced only after the whole document has passed, so a failed read
 * leaves it as it was.
 */
#include "engine/sceneio/settings_file.hpp"

#include <fmt/format.h>

#include "engine/platform/files.hpp"
#include "engine/sceneio/json_fields.hpp"
#include "engine/sceneio/plain_json.hpp"

namespace engine {
namespace {

// Faults name the key and the kind of value, never the value: settings hold secrets.
bool Flatten(const PlainJson& j, const std::string& prefix, SettingsMap& out, std::string& fault) {
    for (const auto& [key, value] : j.members) {
        // At the top level the prefix is empty and the key stands alone; below it, "save" and
        // "salt_hex" join to "save.salt_hex".
        const std::string name = prefix.empty() ? key : prefix + "." + key;
        switch (value.kind) {
            case PlainJson::Kind::Object:
                if (!Flatten(value, name, out, fault)) return false;
                break;
            case PlainJson::Kind::Text:
            case PlainJson::Kind::Number:
                out[name] = value.text;
                break;
            case PlainJson::Kind::Bool:
                out[name] = value.boolean ? "true" : "false";
                break;
            // A null adds no entry, so a reader of the map sees the same as for a key that was
            // left out.
            case PlainJson::Kind::Null:
                break;
            case PlainJson::Kind::List:
                fault =
                    fmt::format("{}: expected a text, a number or a bool, got {}", name, value.KindName());
                return false;
        }
    }
    return true;
}

}  // namespace

bool ReadSettingsText(std::string_view text, std::string_view file_label, SettingsMap& out,
                      std::string* error) {
    const auto fail = [&](std::string_view message) {
        if (error) *error = fmt::format("{}: {}", file_label, message);
        return false;
    };
    PlainJson doc;
    if (std::string message; !ParsePlainJson(text, doc, message)) return fail(message);
    if (!doc.IsObject()) return fail("expected an object of settings");
    // Flatten may have added some entries before it meets a list, so it fills this local map
    // rather than the caller's.
    SettingsMap read;
    if (std::string fault; !Flatten(doc, "", read, fault)) return fail(fault);
    out = std::move(read);
    return true;
}

bool ReadSettingsFile(const std::filesystem::path& path, SettingsMap& out, std::string* error) {
    std::string text;
    if (!sceneio::ReadInputFile(path, text, error)) return false;
    return ReadSettingsText(text, path.string(), out, error);
}

}  // namespace engine
