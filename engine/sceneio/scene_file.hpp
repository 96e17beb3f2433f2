#pragma once
// Scene files: JSON made to be written by a person (docs/scene-format.md has the format).
//
// Reading is all or nothing. The whole tree is built outside the world, every reference is
// resolved, and only a file without a single fault gives objects; a faulty file gives one
// message naming the file, the object path and the field:
//
//   content/scenes/Lvl1.json: Level/Ball: RollTheBall.RollSpeed: expected a number, got "fast"
//
// Writing is driven by the same field declarations, so that what is written reads back the
// same. Fields equal to the component's defaults are left out, as a person would write them.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.hpp"

namespace engine {

class Engine;

// The scene file format this engine reads and writes.
inline constexpr int kSceneFormat = 1;
// How deep objects may sit inside each other (a root is at level 1).
inline constexpr int kMaxObjectNesting = 128;

// What a scene file holds: root objects and templates, all detached (outside the world).
struct SceneContents {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::unique_ptr<GameObject>> templates;
};

// Reads a scene file. On failure `out` is left empty and `error` gets the message.
bool ReadSceneFile(const std::filesystem::path& path, SceneContents& out, std::string* error);
// The same for text in memory; `file_label` names it in messages.
bool ReadSceneText(std::string_view text, std::string_view file_label, SceneContents& out,
                   std::string* error);

// The scene file text of these roots and templates.
std::string WriteSceneText(std::span<const GameObject* const> roots,
                           std::span<const GameObject* const> templates);
std::string WriteSceneText(const SceneContents& contents);
// The running scene: the world's roots (without those that survive scene loads unless
// `with_survivors`) and the scene manager's templates.
// (Save the text with engine::WriteAllText from engine/platform/files.hpp.)
std::string WriteRunningScene(Engine& engine, bool with_survivors = false);

}  // namespace engine
