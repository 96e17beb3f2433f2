#pragma once
// Settings files: small JSON files of named values (content/settings.json), read into a flat
// map of dotted names to texts, so that code outside the scene reader never parses JSON:
//
//   {"save": {"salt_hex": "15ab86da4ca1527b"}, "connectivity": {"probe_port": 80}}
//     -> "save.salt_hex" = "15ab86da4ca1527b", "connectivity.probe_port" = "80"
//
// Numbers keep the text they were written as ("1e999" stays "1e999", for its reader to refuse),
// bools become "true" or "false"; lists are not settings and are refused. A message names the
// key and the kind of fault, never a value, since settings hold secrets.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

using SettingsMap = std::map<std::string, std::string, std::less<>>;

// False with a message naming the file and the key when the file is missing or malformed.
bool ReadSettingsFile(const std::filesystem::path& path, SettingsMap& out, std::string* error);
bool ReadSettingsText(std::string_view text, std::string_view file_label, SettingsMap& out,
                      std::string* error);

}  // namespace engine
