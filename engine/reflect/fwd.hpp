#pragma once
// Forward declarations of the registry's types, for game headers that declare records
// (`static void Reflect(engine::TypeBuilder<S>& t);`) or hold action lists by pointer without
// pulling in the whole registry.

namespace engine {

template <class T>
class TypeBuilder;
template <class X>
struct FieldTraits;
class TypeInfo;
class TypeRegistry;
class Operation;
class ActionList;
struct ActionCall;
class Value;
struct LayerMask;

}  // namespace engine
