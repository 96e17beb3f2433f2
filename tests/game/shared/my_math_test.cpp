// MyMath's numeric operations: tolerances, wrap-around, bits, clamps in either order, rounding
// halves to even, and the helpers for display and for numbers held as a general object.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/log.hpp"
#include "game/shared/my_math.hpp"

namespace {

using game::MyMath;
using BitConv = game::MyMath::BitConv;

// The int limits are where plain arithmetic runs out: there is no positive counterpart of kIntMin,
// so its absolute value does not fit and the tests expect it back unchanged. kLongMin plays the
// same part for 64 bits.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kLongMin = std::numeric_limits<std::int64_t>::min();

// The tolerance is the larger magnitude times the factor, but not below a fixed floor, and the
// difference has to be strictly smaller than it.
TEST(MyMath, ApproximatelyUsesARelativeToleranceWithAFloorAndIsStrict) {
    EXPECT_TRUE(MyMath::Approximately(100.0f, 102.0f, 0.025f));  // 102 * 0.025 = 2.55
    EXPECT_TRUE(MyMath::Approximately(100.0, 102.0, 0.025));
    // 103 * 0.025 = 2.575, which is less than the difference of 3.
    EXPECT_FALSE(MyMath::Approximately(100.0f, 103.0f, 0.025f));
    // Near zero the floor decides: 8 * 0.025 = 0.2 for float, 4 * 0.025 = 0.1 for double.
    EXPECT_TRUE(MyMath::Approximately(0.0f, 0.1f, 0.025f));
    EXPECT_FALSE(MyMath::Approximately(0.0, 0.1, 0.025));
    EXPECT_TRUE(MyMath::Approximately(0.0, 0.099, 0.025));
    // A difference equal to the tolerance is not close enough.
    EXPECT_FALSE(MyMath::Approximately(100.0, 97.5, 0.025));
    // The larger magnitude is 100 here, so the tolerance is 2.5: a difference of 2.5 fails above
    // and 2.4 passes.
    EXPECT_TRUE(MyMath::Approximately(100.0, 97.6, 0.025));
}

// The result is the absolute value of the first number minus the second, so the order of the
// arguments matters only where the subtraction overflows.
TEST(MyMath, DiffBetween2ValWrapsForIntsAndKeepsTheSmallestInt) {
    EXPECT_EQ(MyMath::DiffBetween2Val(3, 10), 7);
    EXPECT_EQ(MyMath::DiffBetween2Val(-4, 6), 10);
    EXPECT_EQ(MyMath::DiffBetween2Val(kIntMax, -1), kIntMin);  // the subtraction wraps
    // Nothing overflows in this subtraction; it is the absolute value of the smallest int that has
    // no int to go to.
    EXPECT_EQ(MyMath::DiffBetween2Val(kIntMin, 0), kIntMin);
    EXPECT_EQ(MyMath::DiffBetween2Val(1.5f, -1.0f), 2.5f);
    EXPECT_EQ(MyMath::DiffBetween2Val(-1.0, 1.5), 2.5);
}

// GetValue answers 0 or 1 for the bit, while the other operations answer the whole number after
// the change.
TEST(MyMath, GetSetBitPos) {
    struct Case {
        int org, pos;
        BitConv op;
        int expected;
    };
    // 5 is binary 101. Clearing bit 2 leaves 001 = 1, setting bit 1 gives 111 = 7, and setting bit
    // 0 changes nothing. Bit 31 is the sign bit, so setting it in 0 gives kIntMin and clearing it
    // in -1 gives kIntMax. An operation outside the enumeration answers -1.
    const Case cases[] = {
        {5, 0, BitConv::GetValue, 1},         {5, 1, BitConv::GetValue, 0},
        {5, 2, BitConv::SetFalse, 1},         {5, 1, BitConv::SetTrue, 7},
        {5, 0, BitConv::SetTrue, 5},          {5, 33, BitConv::ToggleIt, 7},  // position 33 acts as 1
        {5, 2, BitConv::ToggleIt, 1},         {0, 31, BitConv::SetTrue, kIntMin},
        {-1, -1, BitConv::GetValue, 1},  // -1 modulo 32 is 31
        {-1, 31, BitConv::SetFalse, kIntMax}, {5, 0, static_cast<BitConv>(4), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyMath::GetSetBitPos(c.org, c.pos, c.op), c.expected)
            << c.org << " bit " << c.pos << " op " << static_cast<int>(c.op);
}

// The value comes first and the two bounds after it; the smaller bound acts as the lower one
// wherever it stands.
TEST(MyMath, ClampTakesItsBoundsInEitherOrder) {
    EXPECT_EQ(MyMath::Clamp(5, 10, 0), 5);
    EXPECT_EQ(MyMath::Clamp(-1, 10, 0), 0);
    EXPECT_EQ(MyMath::Clamp(12, 10, 0), 10);
    EXPECT_EQ(MyMath::Clamp(12, 0, 10), 10);
    EXPECT_EQ(MyMath::Clamp(-0.5f, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(MyMath::Clamp(7.5, 2.0, -2.0), 2.0);
    EXPECT_EQ(MyMath::Max(3, -4), 3);
    EXPECT_EQ(MyMath::Min(3.5f, -4.0f), -4.0f);
    EXPECT_EQ(MyMath::Max(-0.5, -0.25), -0.25);
}

// Negating the smallest value would need 2147483648, or 2^63 for 64 bits, one more than the type
// holds, so the same negative value comes back.
TEST(MyMath, AbsKeepsTheSmallestIntAndLong) {
    EXPECT_EQ(MyMath::Abs(-3), 3);
    EXPECT_EQ(MyMath::Abs(kIntMin), kIntMin);
    EXPECT_EQ(MyMath::Abs(std::int64_t{-9}), 9);
    EXPECT_EQ(MyMath::Abs(kLongMin), kLongMin);
    EXPECT_EQ(MyMath::Abs(-2.5f), 2.5f);
    EXPECT_EQ(MyMath::Abs(-2.5), 2.5);
}

// The power is taken of the magnitude, and the flag decides whether the sign of the base is put
// back. A plain std::pow of a negative base with a fractional exponent gives NaN.
TEST(MyMath, PowerPCanKeepTheSign) {
    // One third has no exact binary form, so the cube root is compared within a small distance.
    EXPECT_NEAR(MyMath::PowerP(-8.0, 1.0 / 3.0, true), -2.0, 1e-12);
    EXPECT_NEAR(MyMath::PowerP(-8.0, 1.0 / 3.0, false), 2.0, 1e-12);
    EXPECT_NEAR(MyMath::PowerP(-8.0f, 1.0f / 3.0f, true), -2.0f, 1e-5f);
    EXPECT_EQ(MyMath::PowerP(4.0f, 0.5f, true), 2.0f);
    // The sign is kept even for an even exponent: 3 squared is 9, returned as -9.
    EXPECT_EQ(MyMath::PowerP(-3.0, 2.0, true), -9.0);
}

TEST(MyMath, RoundSendsHalvesToTheEvenNeighbour) {
    struct Case {
        double val;
        int decimals;
        double expected;
    };
    // 0.125 and 0.375 are exact in binary, so they are true halves at two decimals: 12.5 goes to
    // 12 and 37.5 to 38. The last two rows cover a huge value and a large number of decimals,
    // where the value has to come back as it was.
    const Case cases[] = {
        {2.5, 0, 2.0},       {3.5, 0, 4.0},       {-2.5, 0, -2.0},   {-3.5, 0, -4.0},
        {2.4, 0, 2.0},       {-2.6, 0, -3.0},     {0.125, 2, 0.12},  {0.375, 2, 0.38},
        {1.23456, 3, 1.235}, {1234.5, 0, 1234.0}, {1e300, 2, 1e300}, {2.5, 20, 2.5},
    };
    // The comparison allows a few units in the last place, since results such as 0.12 are not
    // exact in binary.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MyMath::Round(c.val, c.decimals), c.expected) << c.val << " to " << c.decimals;
    // NaN equals nothing, itself included, so it needs its own check outside the table.
    EXPECT_TRUE(std::isnan(MyMath::Round(std::nan(""), 1)));
}

TEST(MyMath, NumberOfSetBitsCountsTheTwosComplementPattern) {
    EXPECT_EQ(MyMath::NumberOfSetBits(-1), 32);
    EXPECT_EQ(MyMath::NumberOfSetBits(0), 0);
    // Two of the four hex digits are F, with four set bits each.
    EXPECT_EQ(MyMath::NumberOfSetBits(std::uint32_t{0xF0F0}), 8);
    EXPECT_EQ(MyMath::NumberOfSetBits(std::int64_t{-1}), 64);
    // The shift binds tighter than the bitwise or, so this is bit 63 together with bit 0.
    EXPECT_EQ(MyMath::NumberOfSetBits(std::uint64_t{1} << 63 | 1), 2);
}

// SwapMinMax orders the pair in place: it exchanges 9 and 2 but leaves 1 and 4 alone.
TEST(MyMath, SwapMinMaxAndRangeMatches) {
    int a = 9, b = 2;
    MyMath::SwapMinMax(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 9);
    std::uint32_t u = 1, v = 4;
    MyMath::SwapMinMax(u, v);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(v, 4u);

    // The results fit a range of 0 to 10 widened by 1 at both ends, with 11 and -1 still inside.
    // The bounds may come in either order, and the margin works the same when passed as -1.
    EXPECT_TRUE(MyMath::CheckValuesMatches(11.0f, 10.0f, 0.0f, -1.0f));
    EXPECT_FALSE(MyMath::CheckValuesMatches(11.5f, 10.0f, 0.0f, -1.0f));
    EXPECT_TRUE(MyMath::CheckValuesMatches(-1.0, 0.0, 10.0, 1.0));
    // The float variant grows with the value: 10.9 * 0.08 + 0.15, 11.1 * 0.08 + 0.15.
    EXPECT_TRUE(MyMath::DoesValuesMatches(10.9f, 0.0f, 10.0f));
    // At 10.9 the margin is 1.022, so the limit of 11.022 lets it in; at 11.1 it is 1.038, and
    // 11.038 falls short.
    EXPECT_FALSE(MyMath::DoesValuesMatches(11.1f, 0.0f, 10.0f));
    // The double one: 10.25 * 0.02 + 0.05 = 0.255.
    EXPECT_TRUE(MyMath::DoesValuesMatches(10.25, 0.0, 10.0));
    // 10.3 * 0.02 + 0.05 = 0.256, so the limit is 10.256.
    EXPECT_FALSE(MyMath::DoesValuesMatches(10.3, 0.0, 10.0));
}

TEST(MyMath, IsPrimeAndIsDividable) {
    for (std::int64_t n : std::initializer_list<std::int64_t>{2, 3, 5, 97, 7919, 1000000007, 2147483647})
        EXPECT_TRUE(MyMath::IsPrime(n)) << n;
    // 9, 25 and 49 are squares of primes, which a trial division stopping just before the root
    // would let through. 2147483649 is 3 * 715827883 and lies beyond int; the explicit list type
    // is needed because a bare brace list would mix int with a wider type.
    for (std::int64_t n : std::initializer_list<std::int64_t>{-7, 0, 1, 4, 9, 25, 49, 1000000008, 2147483649})
        EXPECT_FALSE(MyMath::IsPrime(n)) << n;

    EXPECT_TRUE(MyMath::IsDividable(10, 5));
    EXPECT_TRUE(MyMath::IsDividable(-10, 5));
    EXPECT_FALSE(MyMath::IsDividable(10, 3));
    // In C++ the remainder of the smallest int by -1 is undefined, because the quotient overflows,
    // so this pair needs an answer without the division.
    EXPECT_TRUE(MyMath::IsDividable(kIntMin, -1));
    // Zero divisors are answered without dividing too: 0 counts as a multiple of 0, 5 does not.
    EXPECT_TRUE(MyMath::IsDividable(0, 0));
    EXPECT_FALSE(MyMath::IsDividable(5, 0));
}

// The digits are added up and the sum takes the sign of the number: -123 gives -(1 + 2 + 3) = -6.
TEST(MyMath, SumOfDigitsOfTheWholePart) {
    EXPECT_EQ(MyMath::SumOfDigits(123), 6);
    EXPECT_EQ(MyMath::SumOfDigits(-123), -6);
    EXPECT_EQ(MyMath::SumOfDigits(kIntMin), -47);  // 2147483648
    EXPECT_EQ(MyMath::SumOfDigits(std::uint32_t{4294967295u}), 57);
    EXPECT_EQ(MyMath::SumOfDigits(kLongMin), -89);  // 9223372036854775808
    EXPECT_EQ(MyMath::SumOfDigits(std::numeric_limits<std::uint64_t>::max()), 87);
    // The fraction is dropped first, so the digits are those of -12.
    EXPECT_EQ(MyMath::SumOfDigits(-12.9f), -3);
    EXPECT_EQ(MyMath::SumOfDigits(0.99), 0);
    // 1e20 is larger than any 64-bit integer, so its digits cannot be had by converting it to one.
    EXPECT_EQ(MyMath::SumOfDigits(1e20), 1);
    EXPECT_EQ(MyMath::SumOfDigits(std::nan("")), 0);
    EXPECT_FLOAT_EQ(MyMath::Log10(1000.0f), 3.0f);
    EXPECT_DOUBLE_EQ(MyMath::Log10(0.01), -2.0);
}

TEST(MyMath, NumToScienceRoundPicksTheLetterByPowersOf1000) {
    struct Case {
        // Numbers whose magnitude is below min_change are written out without a letter.
        double val, min_change;
        std::string_view expected;
    };
    // The text has at most two decimals, and trailing zeros are dropped: 1234567 becomes 1.234567
    // and then 1.23M. E is the last letter, so 1e21 stays 1000E. A value that rounds to zero loses
    // its minus sign.
    const Case cases[] = {
        {0, 0, "0"},
        {999.5, 0, "999.5"},
        {-0.001, 0, "0"},
        {1500, 0, "1.5K"},
        {12000, 0, "12K"},
        {1234567, 0, "1.23M"},
        {-2500000, 0, "-2.5M"},
        {999999, 0, "1M"},  // rounding up to 1000K takes the next letter
        {999.999, 0, "1K"},
        {999.999, 5000, "1000"},  // but not past MinChange
        {5000, 1e6, "5000"},
        {3e9, 0, "3B"},
        {4.5e12, 0, "4.5T"},
        {7e15, 0, "7P"},
        {1e18, 0, "1E"},
        {1e21, 0, "1000E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyMath::NumToScienceRound(c.val, c.min_change), c.expected)
            << c.val << " min " << c.min_change;
    // Dividing infinity by 1000 does not make it smaller, so it has to come out without a letter.
    EXPECT_EQ(MyMath::NumToScienceRound(std::numeric_limits<double>::infinity(), 0), "inf");
}

// The number is scaled first and the pattern is applied to the scaled value: 12346 becomes 12.346,
// which two decimals turn into 12.35. Without a letter, as for 250, the pattern still applies.
TEST(MyMath, NumToScienceModelFormatsTheNumberWithTheGivenPattern) {
    EXPECT_EQ(MyMath::NumToScienceModel(12346, 0, "{:.2f}"), "12.35K");
    EXPECT_EQ(MyMath::NumToScienceModel(12500, 0, ""), "12.5K");
    EXPECT_EQ(MyMath::NumToScienceModel(250, 0, "{:.1f}"), "250.0");
    EXPECT_EQ(MyMath::NumToScienceModel(-3e6, 0, "{:.0f}"), "-3M");

    std::vector<std::string> errors;
    // The handler writes into the local errors list by reference, so it must be taken out again
    // before this test returns.
    auto previous = engine::SetLogHandler([&](engine::LogKind kind, std::string_view message) {
        if (kind == engine::LogKind::Error) errors.emplace_back(message);
    });
    // The pattern asks for an integer while the value is floating, so formatting fails; the usual
    // format is used instead and one error naming the pattern is logged.
    EXPECT_EQ(MyMath::NumToScienceModel(12500, 0, "{:d}"), "12.5K");
    // The old handler goes back before the ASSERT, which would leave the function on failure.
    engine::SetLogHandler(std::move(previous));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("{:d}"), std::string::npos);
}

TEST(MyMath, NumbersHeldAsGeneralObjects) {
    struct Case {
        std::any value;
        // float_int_bool is true for exactly those three held types, so a double is a number and
        // still false there.
        bool number, decimal, integer, float_int_bool;
    };
    // The answer depends on the held type alone: bool and char are not numbers although C++ counts
    // them as integral types, and a text of digits is not parsed.
    const Case cases[] = {
        {3, true, false, true, true},
        {2.5f, true, true, false, true},
        {2.5, true, true, false, false},
        {std::uint64_t{7}, true, false, true, false},
        {static_cast<short>(-2), true, false, true, false},
        {true, false, false, false, true},
        {'c', false, false, false, false},
        {std::string("12"), false, false, false, false},
        {std::any{}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.type().name());
        EXPECT_EQ(MyMath::IsNumber(c.value), c.number);
        EXPECT_EQ(MyMath::IsDecimalNumber(c.value), c.decimal);
        EXPECT_EQ(MyMath::IsIntegerNumber(c.value), c.integer);
        EXPECT_EQ(MyMath::FloatIntBool(c.value), c.float_int_bool);
    }

    // Fractions are cut towards zero, values beyond int stop at its nearer end, and NaN gives 0.
    // For example 4000000000 is above 2147483647 and becomes kIntMax.
    EXPECT_EQ(MyMath::NumbersToInt(std::any(2.9)), 2);
    EXPECT_EQ(MyMath::NumbersToInt(std::any(-2.9f)), -2);
    EXPECT_EQ(MyMath::NumbersToInt(std::any(1e20)), kIntMax);
    EXPECT_EQ(MyMath::NumbersToInt(std::any(std::nan(""))), 0);
    EXPECT_EQ(MyMath::NumbersToInt(std::any(std::int64_t{-50000000000})), kIntMin);
    EXPECT_EQ(MyMath::NumbersToInt(std::any(std::uint32_t{4000000000u})), kIntMax);
    EXPECT_EQ(MyMath::NumbersToInt(std::any(true)), 1);
    // A held text counts as no number, so the result is 0 rather than 5.
    EXPECT_EQ(MyMath::NumbersToInt(std::any(std::string("5"))), 0);
    EXPECT_EQ(MyMath::NumbersToFloat(std::any(7)), 7.0f);
    EXPECT_EQ(MyMath::NumbersToDouble(std::any(2.5f)), 2.5);
    EXPECT_EQ(MyMath::NumbersToDouble(std::any{}), 0.0);
}

}  // namespace
