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
//
// A scene may bring in the root objects of a part file ({"include": "parts/LevelShell"}), with
// overrides of their fields. Parts are named from the scenes folder and cannot lead out of it.
// The writer writes such objects back as the include entry and the overrides that still hold.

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

// How deep parts may include parts.
inline constexpr int kMaxIncludeNesting = 8;

// Objects that came into a scene from a part file, remembered so that the writer can write the
// include entry again. The pointers only identify objects; the writer never follows one that
// it has not found among the objects it writes.
struct IncludedPart {
    std::string part;                          // as the scene names it: "parts/LevelShell"
    std::vector<const GameObject*> objects;    // the part's roots as placed, in order
    std::vector<const GameObject*> templates;  // the part's templates, now the scene's
    std::string as_given;                      // the part's objects before the overrides (scene text)
};

// What a scene file holds: root objects and templates, all detached (outside the world).
struct SceneContents {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::unique_ptr<GameObject>> templates;
    std::vector<IncludedPart> includes;
};

// Reads a scene file. On failure `out` is left empty and `error` gets the message. Parts are
// looked for in `scenes_dir`; left empty, that is the nearest folder named "scenes" above the
// file, else the file's own folder.
bool ReadSceneFile(const std::filesystem::path& path, SceneContents& out, std::string* error,
                   const std::filesystem::path& scenes_dir = {});
// The same for text in memory; `file_label` names it in messages. Without a `scenes_dir` an
// include entry is a fault.
bool ReadSceneText(std::string_view text, std::string_view file_label, SceneContents& out, std::string* error,
                   const std::filesystem::path& scenes_dir = {});

// The scene file text of these roots and templates; objects named in `includes` are written
// as their include entries.
std::string WriteSceneText(std::span<const GameObject* const> roots,
                           std::span<const GameObject* const> templates,
                           std::span<const IncludedPart> includes = {});
std::string WriteSceneText(const SceneContents& contents);
// The running scene: the world's roots (without those that survive scene loads unless
// `with_survivors`) and the scene manager's templates.
// (Save the text with engine::WriteAllText from engine/platform/files.hpp.)
std::string WriteRunningScene(Engine& engine, bool with_survivors = false);

}  // namespace engine
