#pragma once
// MyUtilities: lookups of named objects below or above another one in the object hierarchy, the
// layer-mask test of every trigger and contact handler, enumeration listings, and a few small
// random helpers. Everything is static and keeps no state.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/shared/enum_values.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/my_text.hpp"

namespace game {

class MyUtilities {
  public:
    // ---- Names in the hierarchy ---------------------------------------------------------------
    // Names are compared without regard to letter case (ASCII letters; other bytes as they are):
    // equal, or containing the name sought when ContainsName is true.

    // The first descendant of Parent with that name, or nullptr (also for a missing Parent).
    // Parent itself is never matched. Every direct child of a node is tested before anything
    // below it; then the children's subtrees are searched in turn, so the whole subtree of an
    // earlier child comes before the grandchildren of a later one. Inactive objects count.
    static engine::GameObject* GetChildByName(const engine::GameObject* Parent, std::string_view ChildName,
                                              bool ContainsName = false);
    // The first of child and its ancestors, going upward, with that name, or nullptr. An object
    // without a parent gives nullptr even when its own name matches.
    static engine::GameObject* GetParentByName(engine::GameObject* child, std::string_view ParentName,
                                               bool ContainsName = false);

    // ---- Layers -------------------------------------------------------------------------------
    // Whether layer laye is in the layer mask LM (bit n of the mask stands for layer n), or, with
    // ItsIgnoringLayerMask, whether it is not. A layer outside 0..31 tests bit (laye modulo 32).
    // With layeIsGotFromMask, laye is a single-bit mask read as a 32-bit word and the layer is its
    // base-2 logarithm rounded half to even; a mask of 0 names no layer and is in no mask.
    static bool CheckLayerMask(int laye, std::uint32_t LM, bool ItsIgnoringLayerMask = false,
                               bool layeIsGotFromMask = false);
    // The same for a component's layer-mask field.
    static bool CheckLayerMask(int laye, engine::LayerMask LM, bool ItsIgnoringLayerMask = false,
                               bool layeIsGotFromMask = false) {
        return CheckLayerMask(laye, LM.value, ItsIgnoringLayerMask, layeIsGotFromMask);
    }

    // ---- Enumerations (listed through EnumValues, see enum_values.hpp) ------------------------
    // All values, in ascending order of value (one entry per name).
    template <ListedEnum T>
    static std::vector<T> EnumItems();
    // The number of names.
    template <ListedEnum T>
    static int EnumCounter() {
        return static_cast<int>(std::size(EnumValues<T>::Items));
    }

    // ---- Small helpers ------------------------------------------------------------------------
    // Activates (enable true) or deactivates every object of the list; missing entries, and
    // an empty list, do nothing.
    static void DisableEnableObjects(std::span<engine::GameObject* const> gos, bool enable);
    static void DisableEnableObjects(std::span<const engine::Ref<engine::GameObject>> gos, bool enable);

    // Picks one element uniformly over all elements of all the lists (each entry of `lists` is a
    // container, or a pointer to one where nullptr is a missing, empty list) from MyMath's shared
    // random source, and returns true. Returns false and sets O to T{} when there is none.
    template <class Lists, class T>
    static bool RandomFromLists(const Lists& lists, T& O);

    // A colour between c1 and c2 (all four channels), by a random weight in [0, 1] from the
    // engine-side random source.
    static engine::ColorRGBA RandomColor(engine::ColorRGBA c1, engine::ColorRGBA c2);
    // A random grey: white moved toward black by a random weight in [0, 1]; with HasAlpha, toward
    // transparent black, so that the alpha falls with the grey.
    static engine::ColorRGBA RandomColor(bool HasAlpha);

    // ---- Copying components (through the type registry's field declarations) ------------------
    // Copies the value of every declared field of `from` into `to`, a component of the same
    // registered type. Returns false, and logs, when the two are not of one registered type.
    static bool CopyComponent(const engine::Component& from, engine::Component& to);
    // Adds a new component of from's type to `destination`, then copies from's fields into it, so
    // on an active object the copy's Awake and OnEnable see its own defaults, as with any added
    // component. Returns the copy, or nullptr (logged) when from's type is not registered.
    static engine::Component* CopyComponent(const engine::Component& from, engine::GameObject& destination);
    template <class T>
    requires std::is_base_of_v<engine::Component, T>
    static T* CopyComponent(const T& from, engine::GameObject& destination) {
        // The copy has from's exact class, which is T or derived from it.
        return static_cast<T*>(CopyComponent(static_cast<const engine::Component&>(from), destination));
    }

    // ---- Serialized values (object_stream.cpp) ----------------------------------
    // A value is written as a one-object stream of the binary object-stream format: the 17-byte
    // stream header, one object-string record (a text) or one class record with a single primitive
    // member "m_value" (a number or bool), and the message end. The reader takes exactly the streams
    // the writer makes, byte for byte, and throws CodecError for anything else: another record, a
    // length beyond the data, a bool byte other than 0 or 1, an overlong length prefix, bytes after
    // the end. So a stream that reads back is always the one the value writes.
    //
    // The serialized value, or none for an absent one. A text longer than 2^31 - 1 bytes has no
    // stream form and throws CodecError.
    static std::optional<std::vector<std::uint8_t>> ToByteArray(const std::optional<SerialValue>& obj);
    // The value of a serialized stream (an empty input is no stream).
    static SerialValue FromByteArray(std::span<const std::uint8_t> bytes);
    // The same for a stream that must hold a T; a value of another kind throws CodecError.
    template <class T>
    static T FromByteArrayAs(std::span<const std::uint8_t> bytes);
    // Base64 of the serialized value; an absent value throws CodecError.
    static std::string ObjectToString(const std::optional<SerialValue>& obj);
    // The value of a Base64 text made by ObjectToString; bad Base64 or a bad stream throws CodecError.
    static SerialValue StringToObject(std::string_view base64);

    // Standard Base64: A-Z a-z 0-9 + /, "=" fill, no line breaks.
    static std::string ByteArrayToString(std::span<const std::uint8_t> bytes);
    // Its decoding. Spaces, tabs and line breaks anywhere are ignored; what is left must be whole
    // groups of four with at most two "=" at the very end. Anything else throws CodecError.
    static std::vector<std::uint8_t> StringToByteArray(std::string_view text);

  private:
    template <class L>
    static const auto* ListOf(const L& entry) {
        if constexpr (std::is_pointer_v<L>)
            return entry;
        else
            return &entry;
    }
};

template <ListedEnum T>
std::vector<T> MyUtilities::EnumItems() {
    std::vector<T> items(std::begin(EnumValues<T>::Items), std::end(EnumValues<T>::Items));
    using U = std::underlying_type_t<T>;
    std::stable_sort(items.begin(), items.end(),
                     [](T a, T b) { return static_cast<U>(a) < static_cast<U>(b); });
    return items;
}

template <class T>
T MyUtilities::FromByteArrayAs(std::span<const std::uint8_t> bytes) {
    SerialValue value = FromByteArray(bytes);
    if (T* held = std::get_if<T>(&value)) return std::move(*held);
    throw CodecError(std::string("serialized value: expected ") +
                     SerialKindName(SerialValue(std::in_place_type<T>)) + ", found " + SerialKindName(value));
}

template <class Lists, class T>
bool MyUtilities::RandomFromLists(const Lists& lists, T& O) {
    std::size_t total = 0;
    for (const auto& entry : lists)
        if (const auto* list = ListOf(entry)) total += std::size(*list);
    if (total == 0) {
        O = T{};
        return false;
    }
    assert(total <= static_cast<std::size_t>(std::numeric_limits<int>::max()));
    auto pick = static_cast<std::size_t>(MyMath::Random(0, static_cast<int>(total), false));
    for (const auto& entry : lists) {
        const auto* list = ListOf(entry);
        if (!list) continue;
        const std::size_t n = std::size(*list);
        if (pick < n) {
            O = *std::next(std::begin(*list), static_cast<std::ptrdiff_t>(pick));
            return true;
        }
        pick -= n;
    }
    assert(false && "RandomFromLists: the pick lies inside the lists it counted");
    O = T{};
    return false;
}

}  // namespace game
