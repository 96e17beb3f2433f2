#include "engine/sceneio/settings_file.hpp"

#include <fmt/format.h>

#include "engine/platform/files.hpp"
#include "engine/sceneio/json_fields.hpp"

namespace engine {
namespace {

using sceneio::Json;

bool Flatten(const Json& j, const std::string& prefix, SettingsMap& out, std::string& fault) {
    for (const auto& [key, value] : j.items()) {
        const std::string name = prefix.empty() ? key : prefix + "." + key;
        if (value.is_object()) {
            if (!Flatten(value, name, out, fault)) return false;
        } else if (value.is_string()) {
            out[name] = value.get<std::string>();
        } else if (value.is_number() || value.is_boolean()) {
            out[name] = value.dump();
        } else if (!value.is_null()) {
            fault =
                fmt::format("{}: expected a text, a number or a bool, got {}", name, sceneio::Shown(value));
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
    Json doc;
    if (std::string message; !sceneio::ParseJson(text, doc, message)) return fail(message);
    if (!doc.is_object()) return fail("expected an object of settings");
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
