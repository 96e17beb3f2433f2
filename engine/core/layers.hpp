#pragma once
// Layers and tags: the 32 named layers every object sits on, and the list of tags that scene
// files may give objects. Both are project-wide: the built-in names below are always there, and
// the game's own names come from content/project.json (Engine::SetProjectSettings).
//
// Built-in layers: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
// Built-in tags: "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player",
// "GameController".

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A set of layers as a 32-bit word: bit n stands for layer n.
struct LayerMask {
    std::uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t bits) : value(bits) {}

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    // The mask of the named layers; names that are no layer are left out (and logged).
    static LayerMask FromNames(std::initializer_list<std::string_view> names);

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && ((value >> layer) & 1u) != 0;
    }
    constexpr void Add(int layer) {
        if (layer >= 0 && layer < 32) value |= 1u << layer;
    }
    constexpr void Remove(int layer) {
        if (layer >= 0 && layer < 32) value &= ~(1u << layer);
    }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

class Layers {
  public:
    static constexpr int kCount = 32;
    // The first layer a project may name; the ones below belong to the engine.
    static constexpr int kFirstUserLayer = 8;

    // The layer of that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of layer 0..31 ("" for an unnamed layer or a number out of range).
    static const std::string& LayerToName(int layer);

    // Names every layer at once (an empty string leaves a layer unnamed).
    static void SetNames(std::span<const std::string> names);
    static void SetName(int layer, std::string name);
    // Back to the built-in names only.
    static void ResetToDefaults();
    static std::array<std::string, kCount> BuiltInNames();

    static const std::array<std::string, kCount>& Names();
};

class Tags {
  public:
    static bool IsKnown(std::string_view tag);
    // Built-ins first, then the project's, in the order they were added.
    static const std::vector<std::string>& All();
    // The built-ins followed by `project_tags` (duplicates of known tags are skipped).
    static void SetProjectTags(std::span<const std::string> project_tags);
    static void Add(std::string tag);
    static void ResetToDefaults();
    static bool IsBuiltIn(std::string_view tag);
};

}  // namespace engine
