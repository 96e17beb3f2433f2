#pragma once
// Project settings: the game's layer names and tags, from content/project.json:
//
//   {"format": 1,
//    "layers": {"8": "BallGoal", "9": "MovableWood"},
//    "tags": ["BallGoal", "MovableWood"]}
//
// Layers 8..31 may be named (0..7 belong to the engine); the built-in tags are always there.
// Other top-level sections belong to other parts of the engine and are passed over here. The
// file is checked whole before anything is applied: a faulty one changes nothing.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

bool LoadProjectSettings(const std::filesystem::path& path, std::string* error);
// The same for text in memory; `file_label` names it in messages.
bool ApplyProjectSettingsText(std::string_view text, std::string_view file_label, std::string* error);

}  // namespace engine
