/*
 * Holds two process-wide tables, one of layer names and one of tags, each filled with its built-in
 * entries on first use. Both keep their data twice, as an ordered list and as a hash map for
 * lookup by name, so changes go through Reindex or TagTable::Add to keep the two in step.
 * LayerMask::FromNames turns names into bits by way of Layers::NameToLayer.
 */
#include "engine/core/layers.hpp"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/platform/log.hpp"

namespace engine {
namespace {

constexpr std::string_view kBuiltInTags[] = {"Untagged",   "Respawn", "Finish",        "EditorOnly",
                                             "MainCamera", "Player",  "GameController"};

// With is_transparent here and the transparent equal_to in the maps, find takes a string_view
// without building a std::string.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct LayerTable {
    std::array<std::string, Layers::kCount> names;
    std::unordered_map<std::string, int, StringHash, std::equal_to<>> by_name;

    LayerTable() { Reset(); }
    void Reset() {
        names = Layers::BuiltInNames();
        Reindex();
    }
    // Must run after every write to names. If layers 3 and 9 share a name, 9 is stored first and 3
    // overwrites it; unnamed layers are left out, so looking up an empty name gives -1.
    void Reindex() {
        by_name.clear();
        // The lowest layer wins when two share a name.
        for (int i = Layers::kCount; i-- > 0;)
            if (!names[static_cast<std::size_t>(i)].empty()) by_name[names[static_cast<std::size_t>(i)]] = i;
    }
};

LayerTable& TheLayers() {
    static LayerTable table;
    return table;
}

struct TagTable {
    std::vector<std::string> all;
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> known;

    TagTable() { Reset(); }
    void Reset() {
        all.clear();
        known.clear();
        for (std::string_view t : kBuiltInTags) Add(std::string(t));
    }
    void Add(std::string tag) {
        if (tag.empty() || known.contains(tag)) return;
        // The size before the push is the new tag's index: the seven built-ins take 0 to 6, the
        // next tag gets 7. The map copies the tag first because the move below gives its text
        // away.
        known.emplace(tag, all.size());
        all.push_back(std::move(tag));
    }
};

TagTable& TheTags() {
    static TagTable table;
    return table;
}

}  // namespace

LayerMask LayerMask::FromNames(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view n : names) {
        const int layer = Layers::NameToLayer(n);
        if (layer < 0)
            LogWarning("LayerMask: there is no layer named \"{}\"", n);
        else
            mask.Add(layer);
    }
    return mask;
}

int Layers::NameToLayer(std::string_view name) {
    const auto& map = TheLayers().by_name;
    const auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

const std::string& Layers::LayerToName(int layer) {
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    if (layer < 0 || layer >= kCount) return none;
    return TheLayers().names[static_cast<std::size_t>(layer)];
}

void Layers::SetNames(std::span<const std::string> names) {
    assert(names.size() <= static_cast<std::size_t>(kCount));
    LayerTable& t = TheLayers();
    // The built-in names are wiped too: passing 10 names leaves layers 10 to 31 unnamed.
    for (auto& n : t.names) n.clear();
    std::copy_n(names.begin(), std::min(names.size(), t.names.size()), t.names.begin());
    t.Reindex();
}

void Layers::SetName(int layer, std::string name) {
    assert(layer >= 0 && layer < kCount);
    LayerTable& t = TheLayers();
    t.names[static_cast<std::size_t>(layer)] = std::move(name);
    // A full rebuild, since renaming layer 8 may hand its old name over to a layer 9 that shares
    // it.
    t.Reindex();
}

void Layers::ResetToDefaults() {
    TheLayers().Reset();
}

std::array<std::string, Layers::kCount> Layers::BuiltInNames() {
    std::array<std::string, kCount> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

const std::array<std::string, Layers::kCount>& Layers::Names() {
    return TheLayers().names;
}

bool Tags::IsKnown(std::string_view tag) {
    return TheTags().known.find(tag) != TheTags().known.end();
}

const std::vector<std::string>& Tags::All() {
    return TheTags().all;
}

void Tags::SetProjectTags(std::span<const std::string> project_tags) {
    TagTable& t = TheTags();
    // Starting over drops the tags of an earlier project list and those from Tags::Add.
    t.Reset();
    for (const std::string& tag : project_tags) t.Add(tag);
}

void Tags::Add(std::string tag) {
    TheTags().Add(std::move(tag));
}

void Tags::ResetToDefaults() {
    TheTags().Reset();
}

bool Tags::IsBuiltIn(std::string_view tag) {
    return std::find(std::begin(kBuiltInTags), std::end(kBuiltInTags), tag) != std::end(kBuiltInTags);
}

}  // namespace engine
