#pragma once
// Reading project settings (content/project.json) into the engine's one settings record:
//
//   {"format": 1,
//    "layers": {"8": "BallGoal", "9": "MovableWood"},
//    "tags": ["BallGoal", "MovableWood"],
//    "collision": {"ignore": [["Ball", "StaticObst"], [9, 13]]}}
//
// Layers 8..31 may be named (0..7 belong to the engine); the built-in tags are always there.
// The collision section lists the layer pairs that pass through each other, by name (as this
// file or the engine names them) or by number. Other top-level sections are passed over. The
// file is checked whole: a faulty one is refused with a message naming the file and the entry,
// and the record is left as it was.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/project_settings.hpp"

namespace engine {

bool ReadProjectSettingsFile(const std::filesystem::path& path, ProjectSettings& out, std::string* error);
// The same for text in memory; `file_label` names it in messages.
bool ReadProjectSettings(std::string_view text, std::string_view file_label, ProjectSettings& out,
                         std::string* error);

}  // namespace engine
