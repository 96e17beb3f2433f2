#pragma once
// The type registry: every component type declares, in one place next to its class (in its
// .cpp), the name scene files know it by, its fields and its public operations:
//
//   LODESTONE_REGISTER_COMPONENT(RollTheBall, "RollTheBall") {
//       t.Field("RollSpeed", &RollTheBall::RollSpeed);
//       t.Operation("GoalReached", &RollTheBall::GoalReached);
//   }
//
// That one declaration drives reading and writing scene files, copying fields, remapping
// references in copies, action lists and named messages. Registration runs from static
// initialisers (the libraries are linked whole so that none is dropped); lookups by name or by
// C++ type are hash-map finds and nothing here runs per frame.
//
// A class derived from another registered component says so with t.Base<Parent>() and then
// has the parent's fields (first) and operations too. Every component type also has the
// operation "SetEnabled"(bool); GameObject has "SetActive"(bool) and "SendMessage"(string).
// The field names "type" and "enabled" are taken by scene files.
//
// Enumerations get names for scene files with
//
//   LODESTONE_REGISTER_ENUM(RollTheBall::DieMethod,
//                           {"ByMagnetTrap", RollTheBall::DieMethod::ByMagnetTrap}, ...);
//
// (the type is named as written there in messages, so name it in full rather than by an alias)
//
// and records (plain structs used as field types) declare their fields in a static member:
//
//   struct MoveStep { float Time = 0; Vec3 To{};
//                     static void Reflect(engine::TypeBuilder<MoveStep>& t); };
//   void MoveStep::Reflect(engine::TypeBuilder<MoveStep>& t) { t.Field("Time", &MoveStep::Time); ... }

#include <array>
#include <cassert>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/reflect/action_list.hpp"
#include "engine/reflect/field_type_of.hpp"
#include "engine/reflect/operation.hpp"
#include "engine/reflect/type_builder.hpp"
#include "engine/reflect/type_info.hpp"
#include "engine/reflect/value.hpp"

namespace engine {

// --- what the declarations are for -------------------------------------------------------------

// For messages: "\"Level/Ball\"" for an object, "Spinner of \"Level/Ball\"" for a component.
std::string DescribeObject(const Object& o);

// Points references held by `copy` (fields, lists, records, action-list targets and arguments)
// that name objects of a copied subtree at their copies; references to anything else stay.
void RemapReferences(Component& copy, const std::unordered_map<const Object*, Object*>& map);

// Copies every declared field of `from` to `to`. Both must be of the same registered type;
// otherwise nothing is copied and false is returned (logged).
bool CopyFields(const Component& from, Component& to);

// Calls the operation named `operation` on every component of `target` that has one, in
// component order, and returns how many were called. Components without it are passed over
// without a word; one whose operation does not take these arguments is logged and passed over.
int SendMessageArgs(GameObject& target, std::string_view operation, std::span<const Value> args);

template <class... A>
int SendMessage(GameObject& target, std::string_view operation, A&&... args) {
    const std::array<Value, sizeof...(A)> values{Value(std::forward<A>(args))...};
    return SendMessageArgs(target, operation, std::span<const Value>(values.data(), values.size()));
}

}  // namespace engine

#define LODESTONE_CONCAT_INNER(a, b) a##b
#define LODESTONE_CONCAT(a, b) LODESTONE_CONCAT_INNER(a, b)

// Registers component type T under `name`; the block that follows declares its fields and
// operations through `t`.
#define LODESTONE_REGISTER_COMPONENT(T, name) \
    LODESTONE_REGISTER_COMPONENT_AS(T, name, LODESTONE_CONCAT(LodestoneDeclare_, __LINE__))
#define LODESTONE_REGISTER_COMPONENT_AS(T, name, fn)                 \
    static_assert(std::is_base_of_v<::engine::Component, T>,         \
                  "LODESTONE_REGISTER_COMPONENT needs a component"); \
    static void fn(::engine::TypeBuilder<T>& t);                     \
    [[maybe_unused]] static const bool LODESTONE_CONCAT(fn, _done) = \
        ::engine::TypeRegistry::Register<T>(name, &fn);              \
    static void fn([[maybe_unused]] ::engine::TypeBuilder<T>& t)

// Names the values of enumeration E: LODESTONE_REGISTER_ENUM(E, {"A", E::A}, {"B", E::B});
#define LODESTONE_REGISTER_ENUM(E, ...)                                              \
    [[maybe_unused]] static const bool LODESTONE_CONCAT(lodestone_enum_, __LINE__) = \
        ::engine::RegisterEnum<E>(#E, {__VA_ARGS__})
