/*
 * Turns a C++ type into a runtime FieldType object through which untyped memory can be read,
 * written and copied. FieldTypeOf picks a branch at compile time and keeps the description in a
 * function-local static. The classes in detail cast the void pointer back to the real type, and
 * those for lists and custom types ask FieldTypeOf for the type inside them. The pointer is not
 * checked: it must address an object of the described type.
 */
#pragma once
// FieldTypeOf<X>(): the description of field type X, one object per type made on first use.
// The kinds it knows are listed in field_type.hpp.

#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/reflect/action_list.hpp"
#include "engine/reflect/field_type.hpp"

namespace engine {

// --- descriptions of C++ types ---------------------------------------------------------------

template <class X>
inline constexpr bool kHasFieldTraits = requires {
    typename FieldTraits<X>::Plain;
};

template <class X>
inline constexpr bool kIsRecord = std::is_class_v<X>&& requires(TypeBuilder<X>& t) {
    X::Reflect(t);
};

template <class X>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class X>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};

// X must be the exact stored type, since a cast from void adjusts nothing. The assignment is X's
// own, so a string or vector copies its contents.
template <class X>
void CopyAs(void* to, const void* from) {
    *static_cast<X*>(to) = *static_cast<const X*>(from);
}

namespace detail {

template <class X>
class PlainType final : public FieldType {
  public:
    explicit PlainType(FieldKind kind) : FieldType(kind) {}
    void Copy(void* to, const void* from) const override { CopyAs<X>(to, from); }
};

template <class X>
class IntType final : public IntFieldType {
  public:
    // The maximum is passed as unsigned because that of a 64-bit unsigned type does not fit
    // std::int64_t. A 16-bit signed X passes 16, true, -32768 and 32767.
    IntType()
        : IntFieldType(static_cast<int>(sizeof(X) * 8), std::is_signed_v<X>,
                       static_cast<std::int64_t>(std::numeric_limits<X>::min()),
                       static_cast<std::uint64_t>(std::numeric_limits<X>::max())) {}
    void Copy(void* to, const void* from) const override { CopyAs<X>(to, from); }
    // An unsigned 64-bit value above the signed maximum comes out negative here, so read unsigned
    // types through GetUnsigned.
    std::int64_t GetSigned(const void* p) const override {
        return static_cast<std::int64_t>(*static_cast<const X*>(p));
    }
    std::uint64_t GetUnsigned(const void* p) const override {
        return static_cast<std::uint64_t>(*static_cast<const X*>(p));
    }
    // The cast keeps just the low bits: 300 stored into an 8-bit unsigned X becomes 44. Compare
    // with Min and Max beforehand.
    void SetSigned(void* p, std::int64_t v) const override { *static_cast<X*>(p) = static_cast<X>(v); }
    void SetUnsigned(void* p, std::uint64_t v) const override { *static_cast<X*>(p) = static_cast<X>(v); }
};

template <class X>
class FloatType final : public FloatFieldType {
  public:
    // The width is what the base class goes by to choose between float and double in Get and Set.
    FloatType() : FloatFieldType(static_cast<int>(sizeof(X) * 8)) {}
    void Copy(void* to, const void* from) const override { CopyAs<X>(to, from); }
};

template <class E>
class EnumType final : public EnumFieldType {
  public:
    // Keeps a reference to the shared EnumInfo, so names registered after this object was made
    // still show up.
    EnumType() : EnumFieldType(EnumInfoOf<E>()) {}
    void Copy(void* to, const void* from) const override { CopyAs<E>(to, from); }
    std::int64_t Get(const void* p) const override {
        return static_cast<std::int64_t>(*static_cast<const E*>(p));
    }
    void Set(void* p, std::int64_t v) const override { *static_cast<E*>(p) = static_cast<E>(v); }
};

template <class T>
class RefType final : public RefFieldType {
  public:
    // TargetOf has to be static because it runs before the base class is constructed.
    RefType() : RefFieldType(TargetOf(), typeid(T)) {}
    void Copy(void* to, const void* from) const override { CopyAs<Ref<T>>(to, from); }
    bool Accepts(const Object& o) const override { return dynamic_cast<const T*>(&o) != nullptr; }
    // Casts to the concrete Ref first, so that the step to RefBase is a real base conversion and
    // not a reinterpreted address.
    RefBase& AsRef(void* p) const override { return *static_cast<Ref<T>*>(p); }
    const RefBase& AsRef(const void* p) const override { return *static_cast<const Ref<T>*>(p); }
    Component* Pick(const GameObject& g) const override {
        if constexpr (std::is_base_of_v<Component, T>)
            return g.template GetComponent<T>();
        else
            return nullptr;
    }

  private:
    // GameObject is matched exactly and components by base class; whatever is neither, such as
    // Object, becomes Any.
    static Target TargetOf() {
        if constexpr (std::is_same_v<T, GameObject>)
            return Target::GameObject;
        else if constexpr (std::is_base_of_v<Component, T>)
            return Target::Component;
        else
            return Target::Any;
    }
};

template <class X>
class ListType;
template <class X>
class RecordType;
template <class X>
class CustomType;

}  // namespace detail

// Declared ahead of its definition because the ListType and CustomType constructors call it, while
// its own body needs those classes.
template <class X>
const FieldType& FieldTypeOf();

namespace detail {

template <class V>
class ListType final : public ListFieldType {
    using E = typename V::value_type;

  public:
    ListType() : ListFieldType(FieldTypeOf<E>()) {}
    void Copy(void* to, const void* from) const override { CopyAs<V>(to, from); }
    std::size_t Size(const void* l) const override { return static_cast<const V*>(l)->size(); }
    void Resize(void* l, std::size_t n) const override { static_cast<V*>(l)->resize(n); }
    // The index must be below Size. Resize may move the storage, so pointers obtained here are
    // stale after it.
    void* At(void* l, std::size_t i) const override { return &(*static_cast<V*>(l))[i]; }
    const void* At(const void* l, std::size_t i) const override { return &(*static_cast<const V*>(l))[i]; }
};

template <class S>
class RecordType final : public RecordFieldType {
  public:
    void Copy(void* to, const void* from) const override { CopyAs<S>(to, from); }
    // Looked up on call and not in the constructor, so a record can be described before its fields
    // are. This lets a record hold a list of itself without re-entering its own static while that
    // is being built.
    const RecordInfo& Record() const override { return RecordInfoOf<S>(); }
};

template <class X>
class CustomType final : public CustomFieldType {
    using Traits = FieldTraits<X>;
    using P = typename Traits::Plain;

  public:
    CustomType() : CustomFieldType(FieldTypeOf<P>()) {}
    void Copy(void* to, const void* from) const override { CopyAs<X>(to, from); }
    void ReadPlain(const void* field, const std::function<void(const void*)>& use) const override {
        // The plain value is a local, so the pointer given to the callback is valid only during
        // the call.
        const P plain = Traits::ToPlain(*static_cast<const X*>(field));
        use(&plain);
    }
    void EditPlain(void* field, const std::function<void(void*)>& edit) const override {
        // Starts from the current value, so an edit that touches only part of it keeps the rest.
        // If the callback throws, FromPlain is not reached and the field stays as it was.
        P plain = Traits::ToPlain(*static_cast<X*>(field));
        edit(&plain);
        Traits::FromPlain(*static_cast<X*>(field), plain);
    }
};

// Depends on X so that the static_assert using it fires only when that branch is instantiated.
template <class X>
inline constexpr bool kUnsupportedField = false;

}  // namespace detail

// The description of field type X (one object per type, made on first use).
template <class X>
const FieldType& FieldTypeOf() {
    using namespace detail;
    // Traits are tested first, so a specialisation wins even for a type that is also an enum or
    // has a Reflect.
    if constexpr (kHasFieldTraits<X>) {
        static const CustomType<X> t;
        return t;
    } else if constexpr (std::is_same_v<X, bool>) {
        // bool has to be caught before the integral branch, because std::is_integral_v is true for
        // it as well.
        static const PlainType<X> t(FieldKind::Bool);
        return t;
    } else if constexpr (std::is_integral_v<X>) {
        static const IntType<X> t;
        return t;
    } else if constexpr (std::is_same_v<X, float> || std::is_same_v<X, double>) {
        static const FloatType<X> t;
        return t;
    } else if constexpr (std::is_same_v<X, std::string>) {
        static const PlainType<X> t(FieldKind::String);
        return t;
    } else if constexpr (std::is_same_v<X, Vec2>) {
        static const PlainType<X> t(FieldKind::Vec2);
        return t;
    } else if constexpr (std::is_same_v<X, Vec3>) {
        static const PlainType<X> t(FieldKind::Vec3);
        return t;
    } else if constexpr (std::is_same_v<X, Quat>) {
        static const PlainType<X> t(FieldKind::Quat);
        return t;
    } else if constexpr (std::is_same_v<X, ColorRGBA>) {
        static const PlainType<X> t(FieldKind::Color);
        return t;
    } else if constexpr (std::is_same_v<X, LayerMask>) {
        static const PlainType<X> t(FieldKind::LayerMask);
        return t;
    } else if constexpr (std::is_same_v<X, ActionList>) {
        static const PlainType<X> t(FieldKind::Actions);
        return t;
    } else if constexpr (std::is_enum_v<X>) {
        static const EnumType<X> t;
        return t;
    } else if constexpr (IsRef<X>::value) {
        static const RefType<typename IsRef<X>::Target> t;
        return t;
    } else if constexpr (IsVector<X>::value) {
        static_assert(!std::is_same_v<typename X::value_type, bool>,
                      "std::vector<bool> has no addressable elements; use a list of records or chars");
        static const ListType<X> t;
        return t;
    } else if constexpr (kIsRecord<X>) {
        static const RecordType<X> t;
        return t;
    } else {
        static_assert(
            kUnsupportedField<X>,
            "not a field type: see engine/reflect/field_type.hpp for the kinds, records and FieldTraits");
    }
}

}  // namespace engine
