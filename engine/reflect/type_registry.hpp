#pragma once
// The type registry: every component type declares, in one place next to its class (in its
// .cpp), its fields and its public operations, and is registered under the name scene files
// know it by:
//
//   namespace {
//   void DeclareRollTheBall(engine::TypeBuilder<RollTheBall>& t) {
//       t.Field("RollSpeed", &RollTheBall::RollSpeed);
//       t.Operation("GoalReached", &RollTheBall::GoalReached);
//   }
//   }  // namespace
//
//   void RegisterRollTheBallTypes() {
//       using Die = RollTheBall::DieMethod;
//       LODESTONE_REGISTER_ENUM(RollTheBall::DieMethod, {"ByMagnetTrap", Die::ByMagnetTrap}, ...);
//       engine::RegisterComponent<RollTheBall>("RollTheBall", &DeclareRollTheBall);
//   }
//
// That one declaration drives reading and writing scene files, copying fields, remapping
// references in copies, action lists and named messages. Lookups by name or by C++ type are
// hash-map finds and nothing here runs per frame.
//
// Registration is explicit, by calls; nothing registers itself from a static initialiser, so
// the libraries link as they are and no program loses a type it never named. Each source file
// that declares types has one function like RegisterRollTheBallTypes() above; each folder has one
// list of those in its register_types.hpp (game::RegisterBallTypes(),
// engine::physics::RegisterTypes(), ...); engine::RegisterEngineTypes()
// (engine/register_types.hpp) calls the engine's lists and game::RegisterGameTypes()
// (game/register_types.hpp) the engine's and the game's. A program calls one of those two at
// start, before it reads a scene file. The lists do their work on the first call only, so calling
// them again is safe and costs a check. A new type is one block and one line in its file's
// function; a new file with types is one line in its folder's list; a new folder, one line in
// the engine's or the game's list.
//
// A class derived from another registered component says so with t.Base<Parent>() and then
// has the parent's fields (first) and operations too. Every component type also has the
// operation "SetEnabled"(bool); GameObject has "SetActive"(bool) and "SendMessage"(string).
// The field names "type" and "enabled" are taken by scene files. t.Check(...) adds a check that a
// component read from a scene file must pass (type_builder.hpp).
//
// Enumerations get names for scene files with LODESTONE_REGISTER_ENUM(E, {"A", E::A}, ...), from
// their source file's registration function as above. Messages name the enumeration as written
// there, so write it in full (RollTheBall::DieMethod) rather than by an alias; the values may use
// one.
//
// Records (plain structs used as field types) are not registered: they declare their fields in a
// static member, read on first use:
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

// Registers component type T under `name`; `declare` is its declaration block (none for a type
// that adds no fields or operations to its parent's).
template <class T>
void RegisterComponent(std::string_view name, void (*declare)(TypeBuilder<T>&) = nullptr) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent needs a component type");
    TypeRegistry::Register<T>(name, declare);
}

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

// Names the values of enumeration E, from a registration function:
// LODESTONE_REGISTER_ENUM(E, {"A", E::A}, {"B", E::B});
#define LODESTONE_REGISTER_ENUM(E, ...) ::engine::RegisterEnum<E>(#E, {__VA_ARGS__})
