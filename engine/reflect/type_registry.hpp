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
//   LODESTONE_REGISTER_ENUM(RollTheBall::DieMethod, {"ByMagnetTrap", RollTheBall::DieMethod::ByMagnetTrap},
//   ...);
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
#include "engine/reflect/field_type.hpp"
#include "engine/reflect/operation.hpp"
#include "engine/reflect/value.hpp"

namespace engine {

// What the registry knows of one registered type (a component type, Component or GameObject).
class TypeInfo {
  public:
    using Factory = std::unique_ptr<Component> (*)();
    using Test = bool (*)(const Object&);
    using Finder = Component* (*)(const GameObject&);

    TypeInfo(std::string name, std::type_index type, bool is_component, Factory create, Test is, Finder find)
        : name_(std::move(name)),
          type_(type),
          is_component_(is_component),
          create_(create),
          is_(is),
          find_(find) {}

    const std::string& Name() const { return name_; }
    std::type_index Type() const { return type_; }
    bool IsComponent() const { return is_component_; }
    // Whether scene files can make one (concrete component types).
    bool CanCreate() const { return create_ != nullptr; }
    std::unique_ptr<Component> Create() const { return create_ ? create_() : nullptr; }
    // Whether `o` is of this type or of a type derived from it.
    bool IsInstance(const Object& o) const { return is_(o); }
    // The first component of this type on `g` (nullptr for GameObject's own entry).
    Component* FindOn(const GameObject& g) const { return find_ ? find_(g) : nullptr; }
    // The pointer that field addresses and operations of this type take for `o`.
    void* SelfOf(Object& o) const;
    const void* SelfOf(const Object& o) const { return SelfOf(const_cast<Object&>(o)); }

    // The registered parent type (Component's entry for a component type without one).
    const TypeInfo* Base() const;
    const Field* FindField(std::string_view name) const;
    // The parent's fields first, then this type's own.
    const std::vector<const Field*>& AllFields() const;
    const Operation* FindOperation(std::string_view name) const;
    const RecordInfo& OwnFields() const { return fields_; }

    // For TypeBuilder.
    RecordInfo& MutableFields() { return fields_; }
    void AddOperation(std::unique_ptr<Operation> op);
    void SetBase(std::type_index base) { base_type_ = base; }

  private:
    std::string name_;
    std::type_index type_;
    bool is_component_;
    Factory create_;
    Test is_;
    Finder find_;
    RecordInfo fields_;
    std::vector<std::unique_ptr<Operation>> operations_;
    StringMap<const Operation*> operation_index_;
    std::type_index base_type_ = typeid(void);
    mutable const TypeInfo* base_ = nullptr;
    mutable bool base_resolved_ = false;
    mutable std::vector<const Field*> all_fields_;
    mutable bool all_fields_built_ = false;
};

class TypeRegistry {
  public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    // The registered type of an object's exact class (nullptr when that class is not registered).
    static const TypeInfo* Of(const Object& o) { return Find(std::type_index(typeid(o))); }
    static const TypeInfo& GameObjectType();

    // Adds T under `name` and runs its declaration. Two types may not share a name.
    template <class T>
    static bool Register(std::string_view name, void (*declare)(TypeBuilder<T>&));

  private:
    static TypeInfo& Add(std::unique_ptr<TypeInfo> info);
};

// Method shapes that t.Operation accepts: member functions (const or not, noexcept or not) of
// the type or a base, and free functions whose first parameter is T&.
template <class M>
struct MethodTraits;
template <class R, class C, class... A>
struct MethodTraits<R (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MethodTraits<R (C::*)(A...) noexcept> : MethodTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MethodTraits<R (C::*)(A...) const noexcept> : MethodTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MethodTraits<R (*)(C&, A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr bool kFree = true;
};

// The declaration block's `t`: declares fields and operations of T.
template <class T>
class TypeBuilder {
  public:
    TypeBuilder(RecordInfo& fields, TypeInfo* type) : fields_(fields), type_(type) {}

    template <class X, class C>
    TypeBuilder& Field(std::string_view name, X C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        if constexpr (std::is_base_of_v<Component, T>)
            assert(name != "type" && name != "enabled" && "field names \"type\" and \"enabled\" are taken");
        engine::Field f;
        f.name = std::string(name);
        f.type = &FieldTypeOf<std::remove_cv_t<X>>();
        f.address = [member](void* self) -> void* { return &(Self(self)->*member); };
        fields_.Add(std::move(f));
        return *this;
    }

    template <class M>
    TypeBuilder& Operation(std::string_view name, M method) {
        static_assert(std::is_base_of_v<Object, T>, "records have fields only, no operations");
        assert(type_);
        using Traits = MethodTraits<M>;
        static_assert(std::is_base_of_v<typename Traits::Class, T>,
                      "the operation must belong to the type or a base");
        MakeOperation(name, method, static_cast<typename Traits::Args*>(nullptr));
        return *this;
    }

    // T derives from the registered component type B and takes its fields and operations.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && std::is_base_of_v<Component, B>,
                      "Base<B>: T must derive from B");
        assert(type_);
        type_->SetBase(typeid(B));
        return *this;
    }

    // The instance pointer of T behind a field address's or operation's `self`.
    static T* Self(void* self) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(static_cast<Component*>(self));
        else
            return static_cast<T*>(self);
    }

  private:
    template <class M, class... A>
    void MakeOperation(std::string_view name, M method, std::tuple<A...>*) {
        static_assert(((!std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>)&&...),
                      "operations take their arguments by value or by const reference");
        std::vector<ParamType> params{ParamTypeOf<std::remove_cvref_t<A>>()...};
        engine::Operation::Thunk thunk = [method](void* self, std::span<const Value> args) {
            Call(method, Self(self), args, std::index_sequence_for<A...>{},
                 static_cast<std::tuple<A...>*>(nullptr));
        };
        type_->AddOperation(std::make_unique<engine::Operation>(std::string(name), *type_, std::move(params),
                                                                std::move(thunk)));
    }

    template <class M, std::size_t... I, class... A>
    static void Call(M method, T* self, std::span<const Value> args, std::index_sequence<I...>,
                     std::tuple<A...>*) {
        if constexpr (std::is_member_function_pointer_v<M>)
            (self->*method)(ArgAs<std::remove_cvref_t<A>>(args[I])...);
        else
            method(*self, ArgAs<std::remove_cvref_t<A>>(args[I])...);
    }

    RecordInfo& fields_;
    TypeInfo* type_;
};

template <class T>
bool TypeRegistry::Register(std::string_view name, void (*declare)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Object, T>, "registered types are engine objects");
    TypeInfo::Factory create = nullptr;
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component> &&
                  !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        create = []() -> std::unique_ptr<Component> { return MakeComponent<T>(); };
    TypeInfo::Finder find = nullptr;
    if constexpr (std::is_base_of_v<Component, T>)
        find = [](const GameObject& g) -> Component* { return g.GetComponent<T>(); };
    auto info = std::make_unique<TypeInfo>(
        std::string(name), typeid(T), std::is_base_of_v<Component, T>, create,
        [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; }, find);
    TypeInfo& added = Add(std::move(info));
    TypeBuilder<T> builder(added.MutableFields(), &added);
    declare(builder);
    return true;
}

template <class S>
const RecordInfo& RecordInfoOf() {
    static const RecordInfo info = [] {
        RecordInfo fields;
        TypeBuilder<S> builder(fields, nullptr);
        S::Reflect(builder);
        return fields;
    }();
    return info;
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
