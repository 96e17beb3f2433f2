// The counting flag and the protected numbers: which conversions exist, truncation, text that
// reads back the same value, and arithmetic assigned back.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "game/shared/value_types.hpp"

namespace {

using game::doubleAC;
using game::floatAC;
using game::intAC;
using game::MyBool;

// The flag is a counter that reads true while it is above zero, so one holder letting go does not
// clear it for another.
TEST(MyBool, CountsHoldersAndReadsTrueWhileAnyIsLeft) {
    MyBool b;
    EXPECT_FALSE(b.Value());
    b.Set(true);
    b = true;  // assignment counts as well
    EXPECT_EQ(b.count, 2);
    b.Set(false);
    EXPECT_TRUE(b.Value());
    b.Set(false);
    EXPECT_FALSE(b);
    // Below zero it takes as many raises to come back.
    b.Set(false);
    // The count went from 0 to -1 and this raise only brings it back to 0, so the flag still reads
    // false.
    b.Set(true);
    EXPECT_EQ(b.count, 0);
    EXPECT_FALSE(b.Value());

    b.ResetToTrue();
    EXPECT_EQ(b.count, 1);
    EXPECT_TRUE(b);
    b.Set(true);
    // Two holders are counted at this point; the reset drops both at once, where Set(false) would
    // leave one.
    b.ResetToFalse();
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(MyBool(true).count, 1);
}

// Exactly the listed conversions: implicit ones convert, explicit-only ones need a cast, and the
// rest are refused.
static_assert(std::is_convertible_v<int, intAC> && std::is_convertible_v<intAC, int>);
// is_convertible asks for an implicit conversion, is_constructible also accepts an explicit one; a
// pair that differs between the two marks a conversion that needs a cast.
static_assert(std::is_convertible_v<intAC, float> && std::is_convertible_v<intAC, std::int64_t>);
static_assert(!std::is_convertible_v<intAC, double> && std::is_constructible_v<double, intAC>);
// Refused even with a cast, so an intAC cannot stand alone as a condition: `if (coins)` does not
// compile.
static_assert(!std::is_constructible_v<short, intAC> && !std::is_constructible_v<bool, intAC>);

static_assert(std::is_convertible_v<float, floatAC> && std::is_convertible_v<floatAC, float>);
static_assert(std::is_convertible_v<floatAC, int> && std::is_convertible_v<floatAC, std::int64_t>);
static_assert(!std::is_convertible_v<floatAC, double> && std::is_constructible_v<double, floatAC>);
// Going through int would take two user-defined conversions, and C++ applies at most one
// implicitly.
static_assert(!std::is_convertible_v<floatAC, intAC>);

static_assert(std::is_convertible_v<double, doubleAC> && std::is_convertible_v<doubleAC, double>);
static_assert(std::is_convertible_v<doubleAC, float> && std::is_convertible_v<doubleAC, int>);
static_assert(std::is_convertible_v<doubleAC, std::int64_t>);

TEST(ProtectedNumbers, ConversionsGiveThePlainValueAndTruncateToIntegers) {
    intAC i = -7;
    EXPECT_EQ(static_cast<int>(i), -7);
    EXPECT_EQ(static_cast<float>(i), -7.0f);
    EXPECT_EQ(static_cast<std::int64_t>(i), -7);
    EXPECT_EQ(static_cast<double>(i), -7.0);

    const floatAC f = -2.9f;
    // Truncation is towards zero: -2.9 becomes -2, where rounding down would give -3.
    const int fi = f;
    const std::int64_t fl = f;
    EXPECT_EQ(fi, -2);
    EXPECT_EQ(fl, -2);
    EXPECT_EQ(static_cast<double>(f), static_cast<double>(-2.9f));
    const floatAC huge = 1e20f;
    EXPECT_EQ(static_cast<int>(huge), std::numeric_limits<int>::max());  // saturates, never undefined

    const doubleAC d = 3.75;
    const float df = d;
    const int di = d;
    EXPECT_EQ(df, 3.75f);
    EXPECT_EQ(di, 3);
    // Saturation holds at the lower end as well.
    EXPECT_EQ(static_cast<std::int64_t>(doubleAC(-1e300)), std::numeric_limits<std::int64_t>::min());
}

TEST(ProtectedNumbers, ToStringIsDecimalTextThatReadsBackTheSameValue) {
    EXPECT_EQ(intAC(-42).ToString(), "-42");
    EXPECT_EQ(intAC(std::numeric_limits<int>::min()).ToString(), "-2147483648");
    // The text is as short as reading back allows: 0.1f gives "0.1", not the longer decimal
    // expansion of the stored float.
    EXPECT_EQ(floatAC(0.1f).ToString(), "0.1");
    EXPECT_EQ(floatAC(3.0f).ToString(), "3");
    EXPECT_EQ(doubleAC(0.1).ToString(), "0.1");
    // A third has no finite decimal form, so this fails if too few digits are written.
    const floatAC third = 1.0f / 3.0f;
    EXPECT_EQ(std::stof(third.ToString()), third.Value());
    const doubleAC d_third = 1.0 / 3.0;
    EXPECT_EQ(std::stod(d_third.ToString()), d_third.Value());
    EXPECT_EQ(fmt::format("{} {}", intAC(7), floatAC(2.5f)), "7 2.5");
}

TEST(ProtectedNumbers, ArithmeticWorksOnThePlainValueAndIsAssignedBack) {
    intAC coins = 10;
    coins = coins + 5;
    EXPECT_EQ(coins, 15);
    // From 15: plus 2 is 17, minus 1 is 16, and the increment makes 17. The postfix decrement
    // returns that 17 and leaves 16.
    coins += 2;
    coins -= intAC(1);
    ++coins;
    EXPECT_EQ(coins--, 17);
    EXPECT_EQ(coins, 16);
    EXPECT_TRUE(3 < coins);
    EXPECT_TRUE(coins == intAC(16));
    EXPECT_EQ(coins % 5, 1);
    EXPECT_EQ(-coins, -16);

    floatAC speed = 1.5f;
    speed *= 2;
    EXPECT_EQ(speed, 3.0f);
    // Mixed operands follow the built-in rules, and the result is a plain float, not a protected
    // one.
    const auto mixed = intAC(3) * floatAC(0.5f);
    static_assert(std::is_same_v<std::remove_const_t<decltype(mixed)>, float>);
    EXPECT_EQ(mixed, 1.5f);
    doubleAC total = 1.0;
    total /= 4;
    EXPECT_EQ(total, 0.25);
    // Two different protected types compare by their plain values, here 0.25 and 3.
    EXPECT_TRUE(total < speed);
}

}  // namespace
