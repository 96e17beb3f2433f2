/*
 * Finds objects by name above or below another, tests layers against masks, switches lists of
 * objects on or off, mixes random colours and copies components. Both name searches lower-case the
 * sought name once and pass it to NameMatches, which lowers each object's own name as it goes.
 * Component copies rely on the type registry to create the new component and copy its fields.
 */
#include "game/shared/my_utilities.hpp"

#include <cmath>
#include <string>

#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/shared/random_source.hpp"

namespace game {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// `lowered_sought` is already lower-cased.
bool NameMatches(const engine::GameObject& object, const std::string& lowered_sought, bool contains) {
    const std::string name = Lower(object.Name());
    return contains ? name.find(lowered_sought) != std::string::npos : name == lowered_sought;
}

// Two passes put direct children ahead of deeper objects: with children A (holding an X) and X,
// the direct child X wins over the one inside A. Merging the loops would change which of two
// same-named objects is found.
engine::GameObject* SearchChildren(const engine::GameObject& parent, const std::string& lowered_sought,
                                   bool contains) {
    const auto& children = parent.Children();
    for (const auto& child : children)
        if (NameMatches(*child, lowered_sought, contains)) return child.get();
    for (const auto& child : children)
        if (child->ChildCount() > 0)
            if (engine::GameObject* found = SearchChildren(*child, lowered_sought, contains)) return found;
    return nullptr;
}

engine::ColorRGBA Lerp(const engine::ColorRGBA& a, const engine::ColorRGBA& b, float t) {
    return {std::lerp(a.r, b.r, t), std::lerp(a.g, b.g, t), std::lerp(a.b, b.b, t), std::lerp(a.a, b.a, t)};
}

}  // namespace

engine::GameObject* MyUtilities::GetChildByName(const engine::GameObject* Parent, std::string_view ChildName,
                                                bool ContainsName) {
    if (!Parent || Parent->ChildCount() == 0) return nullptr;
    return SearchChildren(*Parent, Lower(ChildName), ContainsName);
}

engine::GameObject* MyUtilities::GetParentByName(engine::GameObject* child, std::string_view ParentName,
                                                 bool ContainsName) {
    if (!child) return nullptr;
    const std::string sought = Lower(ParentName);
    engine::GameObject* current = child;
    engine::GameObject* parent = child->Parent();
    // Each round tests an object and its parent, then steps up one. Reaching the root ends the
    // loop without a miss, since the round before tested it as the parent.
    while (current && parent) {
        if (NameMatches(*current, sought, ContainsName)) return current;
        if (NameMatches(*parent, sought, ContainsName)) return parent;
        current = parent;
        parent = current->Parent();
    }
    return nullptr;
}

bool MyUtilities::CheckLayerMask(int laye, std::uint32_t LM, bool ItsIgnoringLayerMask,
                                 bool layeIsGotFromMask) {
    int layer = laye;
    if (layeIsGotFromMask) {
        // Layer 31's mask is negative as an int; read it as the word it is.
        const auto mask = static_cast<std::uint32_t>(laye);
        // log2 of 0 is minus infinity, which no int can hold, so an empty mask is answered here.
        if (mask == 0) return ItsIgnoringLayerMask;
        // Mask 256 has log2 8 and gives layer 8. More than one bit blurs the result: 6 has log2
        // 2.58 and gives layer 3, though its bits are 1 and 2.
        layer = static_cast<int>(MyMath::Round(std::log2(static_cast<double>(mask)), 0));
    }
    // A shift by 32 or more is undefined, hence the & 31: layer 33 tests bit 1 and layer -1 tests
    // bit 31.
    const std::uint32_t bit = 1u << (static_cast<std::uint32_t>(layer) & 31u);
    const bool in_mask = (LM & bit) != 0;
    return ItsIgnoringLayerMask ? !in_mask : in_mask;
}

void MyUtilities::DisableEnableObjects(std::span<engine::GameObject* const> gos, bool enable) {
    for (engine::GameObject* go : gos)
        if (go) go->SetActive(enable);
}

void MyUtilities::DisableEnableObjects(std::span<const engine::Ref<engine::GameObject>> gos, bool enable) {
    for (const auto& ref : gos)
        if (engine::GameObject* go = ref.Get()) go->SetActive(enable);
}

engine::ColorRGBA MyUtilities::RandomColor(engine::ColorRGBA c1, engine::ColorRGBA c2) {
    return Lerp(c1, c2, EngineRandom::Value());
}

engine::ColorRGBA MyUtilities::RandomColor(bool HasAlpha) {
    const engine::ColorRGBA white{1, 1, 1, 1};
    const engine::ColorRGBA toward{0, 0, 0, HasAlpha ? 0.0f : 1.0f};
    // A weight of 0.25 gives grey 0.75; alpha is then 0.75 with HasAlpha and stays 1 without.
    return Lerp(white, toward, EngineRandom::Value());
}

bool MyUtilities::CopyComponent(const engine::Component& from, engine::Component& to) {
    return engine::CopyFields(from, to);
}

engine::Component* MyUtilities::CopyComponent(const engine::Component& from,
                                              engine::GameObject& destination) {
    const engine::TypeInfo* type = engine::TypeRegistry::Of(from);
    // Checked before anything is added, so a failed copy leaves destination as it was.
    if (!type || !type->CanCreate()) {
        engine::LogError(
            "MyUtilities.CopyComponent: {} is not of a registered component type, so \"{}\" gets no copy",
            engine::DescribeObject(from), destination.Name());
        return nullptr;
    }
    engine::Component& copy = destination.AddComponent(type->Create());
    engine::CopyFields(from, copy);
    return &copy;
}

}  // namespace game
