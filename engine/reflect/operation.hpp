#pragma once
// Operation: a public method of a registered type that level data may call by name, from action
// lists and named messages. Registered with t.Operation("Name", &T::Method); the parameters may
// be bool, any integer type, float, double, std::string (also const& and std::string_view),
// enums, GameObject*, Object*, pointers to component types, Vec2 and Vec3, and game value types
// with FieldTraits. The return value is dropped.
//
// Invoke takes the arguments as Values and converts each to its parameter: a whole number fits
// an integer parameter whose range holds it and any float parameter; an enum takes a number or
// one of its names; a component parameter takes that component, or a GameObject (its first
// component of the type); object parameters take none as nullptr. Anything else is refused with
// a logged message and the method is not called.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/reflect/field_type_of.hpp"
#include "engine/reflect/value.hpp"

namespace engine {

class TypeInfo;

enum class ParamKind : std::uint8_t {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Object,
    GameObject,
    Component,
    Vec2,
    Vec3
};

struct ParamType {
    ParamKind kind = ParamKind::Bool;
    int bits = 0;  // Int and Float
    bool is_signed = true;
    std::int64_t min = 0;
    std::uint64_t max = 0;
    const EnumInfo* enum_info = nullptr;              // Enum
    std::type_index component = typeid(void);         // Component
    bool (*accepts)(const Object&) = nullptr;         // Component: whether an object is one
    Component* (*pick)(const GameObject&) = nullptr;  // Component: the first one on an object

    // "bool", "int16", "float", "string", "RollTheBall.DieMethod", "GameObject", "Spinner" ...
    std::string Describe() const;
    // Whether `v` can be passed; if not, `why` says what was expected.
    bool Accepts(const Value& v, std::string* why) const;
};

class Operation {
  public:
    using Thunk = std::function<void(void* self, std::span<const Value> args)>;

    Operation(std::string name, const TypeInfo& owner, std::vector<ParamType> params, Thunk thunk)
        : name_(std::move(name)), owner_(&owner), params_(std::move(params)), thunk_(std::move(thunk)) {}

    const std::string& Name() const { return name_; }
    // The type that registered it (a derived type's targets are accepted too).
    const TypeInfo& Owner() const { return *owner_; }
    const std::vector<ParamType>& Params() const { return params_; }
    // "Spinner.SetSpeed(float)".
    std::string Signature() const;

    // Whether the arguments fit the parameters; if not, `why` says which and how.
    bool CheckArgs(std::span<const Value> args, std::string* why) const;
    // Calls the operation on `target`. Logs and returns false, without calling, when the target
    // is not of the owner's type or the arguments do not fit; an exception from the method is
    // logged too.
    bool Invoke(Object& target, std::span<const Value> args) const;

  private:
    std::string name_;
    const TypeInfo* owner_;
    std::vector<ParamType> params_;
    Thunk thunk_;
};

// --- conversions between Values and parameters -----------------------------------------------

namespace detail {
template <class P>
inline constexpr bool kUnsupportedParam = false;
}

template <class P>
ParamType ParamTypeOf() {
    ParamType t;
    if constexpr (kHasFieldTraits<P>) {
        return ParamTypeOf<typename FieldTraits<P>::Plain>();
    } else if constexpr (std::is_same_v<P, bool>) {
        t.kind = ParamKind::Bool;
    } else if constexpr (std::is_integral_v<P>) {
        t.kind = ParamKind::Int;
        t.bits = static_cast<int>(sizeof(P) * 8);
        t.is_signed = std::is_signed_v<P>;
        t.min = static_cast<std::int64_t>(std::numeric_limits<P>::min());
        t.max = static_cast<std::uint64_t>(std::numeric_limits<P>::max());
    } else if constexpr (std::is_floating_point_v<P>) {
        t.kind = ParamKind::Float;
        t.bits = static_cast<int>(sizeof(P) * 8);
    } else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>) {
        t.kind = ParamKind::String;
    } else if constexpr (std::is_enum_v<P>) {
        t.kind = ParamKind::Enum;
        t.enum_info = &EnumInfoOf<P>();
    } else if constexpr (std::is_same_v<P, Vec2>) {
        t.kind = ParamKind::Vec2;
    } else if constexpr (std::is_same_v<P, Vec3>) {
        t.kind = ParamKind::Vec3;
    } else if constexpr (std::is_pointer_v<P>) {
        using T = std::remove_cv_t<std::remove_pointer_t<P>>;
        if constexpr (std::is_same_v<T, GameObject>) {
            t.kind = ParamKind::GameObject;
        } else if constexpr (std::is_same_v<T, Object>) {
            t.kind = ParamKind::Object;
        } else if constexpr (std::is_base_of_v<Component, T>) {
            t.kind = ParamKind::Component;
            t.component = typeid(T);
            t.accepts = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
            t.pick = [](const GameObject& g) -> Component* { return g.GetComponent<T>(); };
        } else {
            static_assert(detail::kUnsupportedParam<P>,
                          "pointer parameters name GameObject, Object or a component");
        }
    } else {
        static_assert(detail::kUnsupportedParam<P>, "not a parameter type of operations: see operation.hpp");
    }
    return t;
}

// The argument for parameter type P; `v` has passed ParamTypeOf<P>().Accepts.
template <class P>
decltype(auto) ArgAs(const Value& v) {
    if constexpr (kHasFieldTraits<P>) {
        P p{};
        FieldTraits<P>::FromPlain(p, ArgAs<typename FieldTraits<P>::Plain>(v));
        return p;
    } else if constexpr (std::is_same_v<P, bool>) {
        return v.AsBool();
    } else if constexpr (std::is_integral_v<P>) {
        return static_cast<P>(v.AsInt());
    } else if constexpr (std::is_floating_point_v<P>) {
        return v.GetKind() == Value::Kind::Int ? static_cast<P>(v.AsInt()) : static_cast<P>(v.AsFloat());
    } else if constexpr (std::is_same_v<P, std::string>) {
        return static_cast<const std::string&>(v.AsString());
    } else if constexpr (std::is_same_v<P, std::string_view>) {
        return std::string_view(v.AsString());
    } else if constexpr (std::is_enum_v<P>) {
        if (v.GetKind() == Value::Kind::String) return static_cast<P>(*EnumInfoOf<P>().ValueOf(v.AsString()));
        return static_cast<P>(v.AsInt());
    } else if constexpr (std::is_same_v<P, Vec2>) {
        return v.AsVec2();
    } else if constexpr (std::is_same_v<P, Vec3>) {
        return v.GetKind() == Value::Kind::Vec2 ? Vec3(v.AsVec2(), 0.0f) : v.AsVec3();
    } else {
        using T = std::remove_cv_t<std::remove_pointer_t<P>>;
        Object* o = v.GetKind() == Value::Kind::Object ? v.AsObject() : nullptr;
        if constexpr (std::is_same_v<T, Object>) {
            return o;
        } else if constexpr (std::is_same_v<T, GameObject>) {
            return dynamic_cast<GameObject*>(o);
        } else {
            if (auto* t = dynamic_cast<T*>(o)) return t;
            if (auto* g = dynamic_cast<GameObject*>(o)) return g->GetComponent<T>();
            return static_cast<T*>(nullptr);
        }
    }
}

}  // namespace engine
