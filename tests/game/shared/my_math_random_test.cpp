// The shared random source and its range rules: bounds in either order, the inclusive-max switch,
// the largest int never drawn, and half-open float ranges that never return their top.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "game/shared/my_math.hpp"
#include "game/shared/random_source.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using game::EngineRandom;
using game::MyMath;

// The widest range checked for full coverage holds five values, so the chance that one of them
// never comes up in this many draws is negligible.
constexpr int kDraws = 4000;
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr std::uint32_t kUintMax = std::numeric_limits<std::uint32_t>::max();

TEST(MyMathRandom, SharedGeneratorIsMadeOnFirstUseAndRepeatsFromASeed) {
    // Draws before asking, because the generator comes into being on first use. The state before
    // that isn't checked, since another test in the process may already have drawn.
    MyMath::Random();
    EXPECT_TRUE(MyMath::SysRandInit());
    MyMath::Seed(1234);
    std::vector<int> first;
    for (int i = 0; i < 8; ++i) first.push_back(MyMath::Random(0, 1000, false));
    // Seeding again has to restart the sequence, so the same eight draws come back in the same
    // order.
    MyMath::Seed(1234);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MyMath::Random(0, 1000, false), first[i]);
}

struct IntCase {
    int min, max;
    bool included;
    int lowest, highest;  // every value in [lowest, highest] must come up, and nothing else
};

TEST(MyMathRandom, IntDrawsCoverExactlyTheirRange) {
    // The bounds are put in order before the top is excluded: 7 and 3 without the maximum give 3
    // to 6, not 4 to 7. Equal bounds give their one value even when the maximum is excluded. That
    // is also the one case here in which the largest int is returned.
    const IntCase cases[] = {
        {5, 5, false, 5, 5},
        {5, 5, true, 5, 5},
        {7, 3, false, 3, 6},
        {7, 3, true, 3, 7},
        {3, 7, true, 3, 7},
        {-2, 2, false, -2, 1},
        // At the largest int the upper bound stays exclusive.
        {kIntMax - 1, kIntMax, true, kIntMax - 1, kIntMax - 1},
        {kIntMax, kIntMax - 2, true, kIntMax - 2, kIntMax - 1},
        {kIntMax, kIntMax, true, kIntMax, kIntMax},
    };
    MyMath::Seed(7);
    for (const IntCase& c : cases) {
        // Collects the distinct values of one case; the bounds are checked at each draw and the
        // coverage afterwards.
        std::set<int> seen;
        for (int i = 0; i < kDraws; ++i) {
            const int v = MyMath::Random(c.min, c.max, c.included);
            ASSERT_GE(v, c.lowest) << c.min << ".." << c.max << " included " << c.included;
            ASSERT_LE(v, c.highest) << c.min << ".." << c.max << " included " << c.included;
            seen.insert(v);
        }
        // With every draw inside the bounds, as many distinct values as the range holds means that
        // none was left out.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.highest - c.lowest + 1)) << c.min << ".." << c.max;
    }
}

TEST(MyMathRandom, WholeIntRangeNeverGivesTheLargestValue) {
    MyMath::Seed(11);
    bool negative = false, positive = false;
    for (int i = 0; i < kDraws; ++i) {
        // This span is 2^32 - 1, too wide for an int, so a width worked out in int would overflow.
        // Seeing both signs shows that the draws aren't confined to one half.
        const int v = MyMath::Random(kIntMin, kIntMax, true);
        ASSERT_NE(v, kIntMax);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(MyMathRandom, FloatAndDoubleDrawsStayInTheHalfOpenRange) {
    MyMath::Seed(3);
    bool low_half = false, high_half = false;
    for (int i = 0; i < kDraws; ++i) {
        // The bounds are passed high first, so this also checks that they are swapped before the
        // draw.
        const float f = MyMath::Random(2.0f, -2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LT(f, 2.0f);
        low_half |= f < 0;
        high_half |= f > 0;
        const double d = MyMath::Random(-1.0, -3.0);
        ASSERT_GE(d, -3.0);
        ASSERT_LT(d, -1.0);
        const float u = MyMath::Random();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
    EXPECT_TRUE(low_half && high_half);
    // The half-open range from 4.5 to 4.5 is empty, so equal bounds are an exception that returns
    // the bound.
    EXPECT_EQ(MyMath::Random(4.5f, 4.5f), 4.5f);
    EXPECT_EQ(MyMath::Random(-1.25, -1.25), -1.25);
}

TEST(MyMathRandom, ARangeOneStepWideNeverRoundsUpToItsTop) {
    // lo + (hi - lo) * r rounds to hi for about half the draws here; the top must still be excluded.
    const float f_top = std::nextafter(1.0f, 2.0f);
    const double d_top = std::nextafter(1.0, 2.0);
    MyMath::Seed(5);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(MyMath::Random(1.0f, f_top), 1.0f);
        // The same check in double, with the bounds reversed.
        ASSERT_EQ(MyMath::Random(d_top, 1.0), 1.0);
    }
}

// The unsigned counterpart of IntCase: lowest and highest are again the exact range expected.
struct UintCase {
    std::uint32_t min, max;
    bool included;
    std::uint32_t lowest, highest;
};

TEST(MyMathRandom, UnsignedDrawsStayInsideTheAskedRange) {
    const UintCase cases[] = {
        {0, 1, false, 0, 0},
        {0, 1, true, 0, 1},
        {5, 2, true, 2, 5},
        {5, 2, false, 2, 4},
        {9, 9, true, 9, 9},
        {9, 9, false, 9, 9},
        // As with int, the upper bound stays exclusive at the largest value.
        {kUintMax - 1, kUintMax, true, kUintMax - 1, kUintMax - 1},
        {kUintMax - 1, kUintMax, false, kUintMax - 1, kUintMax - 1},
    };
    MyMath::Seed(9);
    for (const UintCase& c : cases) {
        std::set<std::uint32_t> seen;
        for (int i = 0; i < kDraws; ++i) {
            const std::uint32_t v = MyMath::Random(c.min, c.max, c.included);
            ASSERT_GE(v, c.lowest) << c.min << ".." << c.max << " included " << c.included;
            ASSERT_LE(v, c.highest) << c.min << ".." << c.max << " included " << c.included;
            seen.insert(v);
        }
        // The difference is unsigned but can't wrap, as highest is not below lowest in any row.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.highest - c.lowest + 1)) << c.min << ".." << c.max;
    }
}

TEST(MyMathRandom, RandomExepNeverGivesTheException) {
    MyMath::Seed(13);
    for (int i = 0; i < 500; ++i) {
        // With 1 excluded only 2 is left, which shows that the int form includes its upper bound.
        ASSERT_EQ(MyMath::RandomExep(1, 2, 1), 2);
        ASSERT_NE(MyMath::RandomExep(3, 0, 2), 2);
        // The last argument chooses how the exception is compared: true means exactly equal, false
        // approximately.
        ASSERT_NE(MyMath::RandomExep(0.0f, 1.0f, 0.0f, true), 0.0f);
        // Not approximately 0.5: the float tolerance there is its floor, 8 * 0.025 = 0.2.
        const float f = MyMath::RandomExep(0.0f, 1.0f, 0.5f, false);
        ASSERT_FALSE(f > 0.3f && f < 0.7f) << f;
        // Double: tolerance max(|v|, 0.5) * 0.01 against a floor of 0.04.
        const double d = MyMath::RandomExep(1.0, 0.0, 0.5, false);
        // Here the relative part is 0.5 * 0.01 = 0.005, so the floor of 0.04 decides and 0.46 to
        // 0.54 is kept free.
        ASSERT_FALSE(d > 0.46 && d < 0.54) << d;
    }
}

TEST(MyMathRandom, RandomExepOfARangeWithNothingElseGivesTheExceptionLogged) {
    // Drawn again and again, these would never end.
    struct IntCase {
        int min, max, exception;
    };
    // The third case isn't a single value at first sight: the upper bound stays exclusive at the
    // largest int, so kIntMax - 1 is all that can be drawn.
    for (const IntCase& c :
         {IntCase{4, 4, 4}, IntCase{kIntMax, kIntMax, kIntMax}, IntCase{kIntMax - 1, kIntMax, kIntMax - 1},
          IntCase{kIntMin, kIntMin, kIntMin}}) {
        // Made anew for each case, so exactly one error has to come from each call.
        testsupport::LogCapture log;
        EXPECT_EQ(MyMath::RandomExep(c.min, c.max, c.exception), c.exception) << c.min << ".." << c.max;
        EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 1u) << c.min << ".." << c.max;
        EXPECT_TRUE(log.Contains("MyMath.RandomExep"));
    }
    testsupport::LogCapture log;
    EXPECT_EQ(MyMath::RandomExep(2.0f, 2.0f, 2.0f, true), 2.0f);
    // 2.01 is within the tolerance of 2, so the only value counts as the exception. What comes
    // back is the range's own 2, not the 2.01 passed in.
    EXPECT_EQ(MyMath::RandomExep(2.0f, 2.0f, 2.01f, false), 2.0f);
    EXPECT_EQ(MyMath::RandomExep(-3.0, -3.0, -3.0, true), -3.0);
    EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 3u);
    // A one-value range of another value is no fault.
    log.Clear();
    // The only value differs from the exception, so it is returned at once and nothing of any kind
    // is logged.
    EXPECT_EQ(MyMath::RandomExep(4, 4, 5), 4);
    EXPECT_EQ(MyMath::RandomExep(2.0f, 2.0f, 7.0f, false), 2.0f);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(MyMathRandom, RandomExepOfARangeInsideTheToleranceEndsLogged) {
    // Every value of 10..10.1 is within 2.5 % of 10: no draw is ever acceptable.
    testsupport::LogCapture log;
    // The tolerance is about 0.25 and the range only 0.1 wide. The search has to give up, log one
    // error and still return a value from the range.
    const float f = MyMath::RandomExep(10.0f, 10.1f, 10.0f, false);
    EXPECT_GE(f, 10.0f);
    EXPECT_LT(f, 10.1f);
    // In double the tolerance is at least 5 * 0.01 = 0.05, again wider than the range of 0.01.
    const double d = MyMath::RandomExep(5.0, 5.01, 5.0, false);
    EXPECT_GE(d, 5.0);
    EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 2u);
}

TEST(MyMathRandom, VariationsComeFromTheEngineSourceNotTheSharedOne) {
    MyMath::Seed(21);
    // The first draw after the seed serves as a marker. Seeding again puts the generator back just
    // before it, so any draw taken from it in the loop would move the final result off this value.
    const int expected = MyMath::Random(0, 1 << 30, false);
    MyMath::Seed(21);
    for (int i = 0; i < kDraws; ++i) {
        // Ten percent of 10 either way gives 9 to 11, with both ends allowed.
        const float p = MyMath::GetFloatByPercentVariation(10.0f, 0.1f);
        ASSERT_GE(p, 9.0f);
        ASSERT_LE(p, 11.0f);
        // The sign of the variation doesn't matter: -2 gives the same 8 to 12 as 2 would.
        const float a = MyMath::GetFloatByAbsoluteVariant(10.0f, -2.0f);
        ASSERT_GE(a, 8.0f);
        ASSERT_LE(a, 12.0f);
    }
    EXPECT_EQ(MyMath::Random(0, 1 << 30, false), expected);
}

TEST(EngineRandom, RangesAreClosedAndTakeEitherOrder) {
    // This source has its own seed, apart from MyMath::Seed.
    EngineRandom::Seed(2);
    bool near_low = false, near_high = false;
    for (int i = 0; i < kDraws; ++i) {
        const float v = EngineRandom::Range(3.0f, 1.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 3.0f);
        // Each band is a twentieth of the range, so this many draws should reach both and show
        // that the whole width is used.
        near_low |= v < 1.1f;
        near_high |= v > 2.9f;
        const float u = EngineRandom::Value();
        ASSERT_GE(u, 0.0f);
        // 1 itself is allowed here, unlike in MyMath::Random(), so code that scales this to an
        // index must handle the top value.
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_TRUE(near_low && near_high);
    EXPECT_EQ(EngineRandom::Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
