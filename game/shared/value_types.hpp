#pragma once
// The game's shared value types: the counting flag MyBool, and the protected numbers intAC,
// floatAC and doubleAC that hold coins, stars, hint counts and the uses left on an ability.

#include <fmt/format.h>

#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace game {

// A flag that several holders can each ask for: setting it true counts up, setting it false
// counts down, and it reads true while the count is above zero. So two holders that lock the
// ball and one that unlocks it still leave it locked.
class MyBool {
  public:
    MyBool() = default;
    // Starts true (count 1) or false (count 0).
    explicit MyBool(bool initial) : count(initial ? 1 : 0) {}

    // Assigning counts, like Set: `LockMovement = true` adds one holder.
    MyBool& operator=(bool value) {
        Set(value);
        return *this;
    }
    void Set(bool value) { count = static_cast<std::int16_t>(value ? count + 1 : count - 1); }
    bool Value() const { return count > 0; }
    explicit operator bool() const { return Value(); }

    void ResetToFalse() { count = 0; }
    void ResetToTrue() { count = 1; }

    std::int16_t count = 0;
};

namespace detail {
// A float truncated toward zero into an integer type, saturating at the type's ends (NaN gives 0),
// so that no value can make the conversion undefined.
template <std::integral I, std::floating_point F>
constexpr I TruncateToInteger(F v) {
    if (v != v) return 0;
    constexpr long double lowest = static_cast<long double>(std::numeric_limits<I>::lowest());
    constexpr long double highest = static_cast<long double>(std::numeric_limits<I>::max());
    const long double w = static_cast<long double>(v);
    if (w <= lowest) return std::numeric_limits<I>::lowest();
    if (w >= highest) return std::numeric_limits<I>::max();
    return static_cast<I>(w);
}
}  // namespace detail

template <class T>
class AcValue;

// The protected numbers (intAC, floatAC, doubleAC).
template <class T>
concept AcNumber = std::derived_from<T, AcValue<typename T::value_type>>;
// A plain number or a protected one.
template <class T>
concept PlainOrAc = std::is_arithmetic_v<T> || AcNumber<T>;

template <PlainOrAc T>
constexpr auto PlainOf(const T& v) {
    if constexpr (AcNumber<T>)
        return v.Value();
    else
        return v;
}

// What the three protected numbers share: the stored value, its text, and arithmetic that is done
// on the plain value and assigned back.
template <class T>
class AcValue {
  public:
    using value_type = T;

    T Value() const { return value_; }
    void SetValue(T v) { value_ = v; }
    // Decimal text; for the float kinds the shortest text that reads back as the same value.
    std::string ToString() const;

    template <PlainOrAc U>
    AcValue& operator+=(const U& u) {
        value_ = static_cast<T>(value_ + PlainOf(u));
        return *this;
    }
    template <PlainOrAc U>
    AcValue& operator-=(const U& u) {
        value_ = static_cast<T>(value_ - PlainOf(u));
        return *this;
    }
    template <PlainOrAc U>
    AcValue& operator*=(const U& u) {
        value_ = static_cast<T>(value_ * PlainOf(u));
        return *this;
    }
    template <PlainOrAc U>
    AcValue& operator/=(const U& u) {
        value_ = static_cast<T>(value_ / PlainOf(u));
        return *this;
    }
    AcValue& operator++() {
        ++value_;
        return *this;
    }
    AcValue& operator--() {
        --value_;
        return *this;
    }
    T operator++(int) { return value_++; }
    T operator--(int) { return value_--; }

  protected:
    AcValue() = default;
    explicit AcValue(T v) : value_(v) {}

    // The in-memory anti-tamper protection hooks in here; for now the value is kept plain.
    T value_{};
};

extern template class AcValue<std::int32_t>;
extern template class AcValue<float>;
extern template class AcValue<double>;

// A protected 32-bit integer. Converts implicitly from and to int, implicitly to float and to a
// 64-bit integer, and only explicitly to double; every other conversion is refused.
class intAC : public AcValue<std::int32_t> {
  public:
    intAC() = default;
    intAC(std::int32_t v) : AcValue(v) {}  // NOLINT: implicit on purpose

    operator std::int32_t() const { return value_; }
    operator float() const { return static_cast<float>(value_); }
    operator std::int64_t() const { return value_; }
    explicit operator double() const { return value_; }
    template <class U>
    operator U() const = delete;
};

// A protected 32-bit float. Converts implicitly from and to float, to int (truncating) and to a
// 64-bit integer (truncating), and only explicitly to double.
class floatAC : public AcValue<float> {
  public:
    floatAC() = default;
    floatAC(float v) : AcValue(v) {}  // NOLINT: implicit on purpose

    operator float() const { return value_; }
    operator std::int32_t() const { return detail::TruncateToInteger<std::int32_t>(value_); }
    operator std::int64_t() const { return detail::TruncateToInteger<std::int64_t>(value_); }
    explicit operator double() const { return value_; }
    template <class U>
    operator U() const = delete;
};

// A protected 64-bit float. Converts implicitly from and to double, and to float, int and a 64-bit
// integer (the integers truncating).
class doubleAC : public AcValue<double> {
  public:
    doubleAC() = default;
    doubleAC(double v) : AcValue(v) {}  // NOLINT: implicit on purpose

    operator double() const { return value_; }
    operator float() const { return static_cast<float>(value_); }
    operator std::int32_t() const { return detail::TruncateToInteger<std::int32_t>(value_); }
    operator std::int64_t() const { return detail::TruncateToInteger<std::int64_t>(value_); }
    template <class U>
    operator U() const = delete;
};

// Arithmetic and comparisons on protected numbers work on the plain values and give plain
// results (`Coins = Coins + 5`). Without these, the several implicit conversions would make
// every mixed expression ambiguous.
template <PlainOrAc A, PlainOrAc B>
requires(AcNumber<A> || AcNumber<B>) constexpr auto operator+(const A& a, const B& b) {
    return PlainOf(a) + PlainOf(b);
}
template <PlainOrAc A, PlainOrAc B>
requires(AcNumber<A> || AcNumber<B>) constexpr auto operator-(const A& a, const B& b) {
    return PlainOf(a) - PlainOf(b);
}
template <PlainOrAc A, PlainOrAc B>
requires(AcNumber<A> || AcNumber<B>) constexpr auto operator*(const A& a, const B& b) {
    return PlainOf(a) * PlainOf(b);
}
template <PlainOrAc A, PlainOrAc B>
requires(AcNumber<A> || AcNumber<B>) constexpr auto operator/(const A& a, const B& b) {
    return PlainOf(a) / PlainOf(b);
}
template <PlainOrAc A, PlainOrAc B>
requires(AcNumber<A> || AcNumber<B>) constexpr auto operator%(const A& a, const B& b) {
    return PlainOf(a) % PlainOf(b);
}
template <AcNumber A>
constexpr auto operator-(const A& a) {
    return -PlainOf(a);
}
template <AcNumber A>
constexpr auto operator+(const A& a) {
    return +PlainOf(a);
}
// Plain-first comparisons (`3 < Coins`) are found reversed.
template <AcNumber A, PlainOrAc B>
constexpr bool operator==(const A& a, const B& b) {
    return PlainOf(a) == PlainOf(b);
}
template <AcNumber A, PlainOrAc B>
constexpr auto operator<=>(const A& a, const B& b) {
    return PlainOf(a) <=> PlainOf(b);
}

}  // namespace game

// Protected numbers print as their plain values in log messages.
template <game::AcNumber T>
struct fmt::formatter<T> : fmt::formatter<typename T::value_type> {
    template <class FormatContext>
    auto format(const T& v, FormatContext& ctx) const {
        return fmt::formatter<typename T::value_type>::format(v.Value(), ctx);
    }
};
