#pragma once
// Value: one argument of a named operation, as action lists store it and named messages pass it.
// A small tagged value: none, a bool, a whole number, a number, a string, a 2D or 3D vector, or
// a (weak) reference to an engine object. The operation converts it to the parameter type it
// declares when it is called, and refuses what does not fit.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Value {
  public:
    enum class Kind : std::uint8_t { None, Bool, Int, Float, String, Vec2, Vec3, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    Value(B b) : v_(b) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    Value(I i) : v_(static_cast<std::int64_t>(i)) {}
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    Value(E e) : v_(static_cast<std::int64_t>(e)) {}
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const Vec2& v) : v_(v) {}
    Value(const Vec3& v) : v_(v) {}
    Value(const Object* o) : v_(Ref<Object>(o)) {}
    Value(const Object& o) : v_(Ref<Object>(&o)) {}

    Kind GetKind() const { return static_cast<Kind>(v_.index()); }
    bool IsNone() const { return GetKind() == Kind::None; }

    // Only for the matching kind.
    bool AsBool() const { return std::get<bool>(v_); }
    std::int64_t AsInt() const { return std::get<std::int64_t>(v_); }
    double AsFloat() const { return std::get<double>(v_); }
    const std::string& AsString() const { return std::get<std::string>(v_); }
    const Vec2& AsVec2() const { return std::get<Vec2>(v_); }
    const Vec3& AsVec3() const { return std::get<Vec3>(v_); }
    // The referenced object, or nullptr when it is gone; for Kind::Object only.
    Object* AsObject() const { return std::get<Ref<Object>>(v_).Get(); }
    Ref<Object>& MutableRef() { return std::get<Ref<Object>>(v_); }

    // What a message names it: "true", "12", "\"text\"", "an object" ...
    std::string Describe() const;

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Vec2, Vec3, Ref<Object>> v_;
};

}  // namespace engine
