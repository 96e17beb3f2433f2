#pragma once
// TypeBuilder: the `t` of a type's declaration block, which declares its fields, operations and
// parent type; and the registration that runs the block.

#include <cassert>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/reflect/field_type_of.hpp"
#include "engine/reflect/operation.hpp"
#include "engine/reflect/type_info.hpp"

namespace engine {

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

    // A check on a component read from a scene file, run once its fields and references are
    // read: `check` returns what is wrong (the file is then refused with that text) or "".
    // Captureless lambdas only.
    template <class F>
    TypeBuilder& Check(F /*check*/) {
        static_assert(std::is_base_of_v<Component, T>, "checks are for components");
        static_assert(std::is_convertible_v<F, std::string (*)(const T&)>, "a check is std::string(const T&)");
        assert(type_);
        type_->SetCheck([](const Object&, const void* self) -> std::string {
            return F{}(*Self(const_cast<void*>(self)));
        });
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
void TypeRegistry::Register(std::string_view name, void (*declare)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Object, T>, "registered types are engine objects");
    const auto declaration = reinterpret_cast<TypeInfo::Declaration>(declare);
    if (const TypeInfo* known = Find<T>();
        known && known->Name() == name && known->DeclaredBy() == declaration)
        return;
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
    info->SetDeclaredBy(declaration);
    TypeInfo& added = Add(std::move(info));
    TypeBuilder<T> builder(added.MutableFields(), &added);
    if (declare) declare(builder);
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

}  // namespace engine
