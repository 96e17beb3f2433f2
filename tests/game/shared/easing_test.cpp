// MyMath's easing curves: the numbering scene data relies on, the ends of every curve, values
// worked out by hand from each family's formula, clamping against extrapolation, and the
// deliberate differences between the float and double forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <type_traits>

#include "engine/reflect/field_type.hpp"
#include "game/shared/my_math.hpp"

namespace {

using game::MyMath;
using E = MyMath::EaseType;

// Fed in as the progress to check that a missing value comes out as NaN and isn't turned into a
// plausible position.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// An absolute tolerance, sized for results of a few units: near 6 neighbouring floats are about
// 5e-7 apart, so this allows some twenty steps of rounding. Checks on angles of hundreds of
// degrees widen it.
constexpr float kFloatTol = 1e-5f;
// Tight enough to show a double form that rounds through float on the way, so expected values must
// be worked out in double as well.
constexpr double kDoubleTol = 1e-12;

// Turns a raw number into a curve type without a range check, so it also builds values that name
// no curve, such as 35 or -1.
E Type(int n) {
    return static_cast<E>(n);
}

// Both precisions of the dispatch at once, for checks that hold for either.
void ExpectEase(E et, float start, float end, float t, bool clamp, double expected) {
    // The two checks below fail at the same place for every caller; the trace is what tells which
    // curve and progress were at fault.
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(et) << ", progress " << t);
    EXPECT_NEAR(MyMath::EaseTypeValue(start, end, t, et, clamp), expected, kFloatTol);
    // Widening start and end selects the double overload, but the progress stays a float. Callers
    // therefore pass values a float holds exactly, such as 0.25 or 0.8125; with 0.1f the expected
    // value would have to be worked out from the rounded float to meet the double tolerance.
    EXPECT_NEAR(MyMath::EaseTypeValue(double{start}, double{end}, t, et, clamp), expected, kDoubleTol);
}

// Equal to the last bits, or both NaN (the circle curves have no value far outside [0, 1]).
template <class T>
void ExpectSame(T a, T b) {
    // NaN is unequal to itself, so the equality macros below would reject two matching NaNs. If
    // only a is NaN, the check falls through to them and fails as it should.
    if (std::isnan(b)) {
        EXPECT_TRUE(std::isnan(a));
    } else if constexpr (std::is_same_v<T, float>) {
        // Floats need their own macro: compared as doubles, four units in the last place would be
        // measured at double precision, which leaves no room for float rounding.
        EXPECT_FLOAT_EQ(a, b);
    } else {
        EXPECT_DOUBLE_EQ(a, b);
    }
}

TEST(Easing, EveryCurveIsRegisteredUnderItsFixedNumber) {
    // The position in the array is the expected number: Linear is 0, easeInExpo is 16, Punch is
    // 34. A name inserted in the middle would shift all later ones, so a new curve belongs at the
    // end.
    const char* const names[] = {
        "Linear",           "easeOutQuad",    "easeInQuad",     "easeInOutQuad", "easeOutCubic",
        "easeInCubic",      "easeInOutCubic", "easeInQuart",    "easeOutQuart",  "easeInOutQuart",
        "easeInQuint",      "easeOutQuint",   "easeInOutQuint", "easeInSine",    "easeOutSine",
        "easeInOutSine",    "easeInExpo",     "easeOutExpo",    "easeInOutExpo", "easeInCirc",
        "easeOutCirc",      "easeInOutCirc",  "easeInBounce",   "easeOutBounce", "easeInOutBounce",
        "easeInBack",       "easeOutBack",    "easeInOutBack",  "easeInElastic", "easeOutElastic",
        "easeInOutElastic", "Hermite",        "CLerp",          "Spring",        "Punch"};
    const engine::EnumInfo& info = engine::EnumInfoOf<E>();
    // Catches an enumerator added to the type but not to this list, which the loop over the names
    // alone would miss.
    EXPECT_EQ(info.Items().size(), std::size(names));
    EXPECT_EQ(info.Bits(), 32);
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
        // Compared as an optional, so a name that isn't registered shows up as a plain mismatch,
        // with the name printed, and nothing empty is unwrapped.
        EXPECT_EQ(info.ValueOf(names[i]), std::optional<std::int64_t>(i)) << names[i];
    }
}

// Every curve starts at start and ends at end, except where the curve says otherwise.
TEST(Easing, EveryCurveMeetsItsEnds) {
    struct Pair {
        float start, end;
    };
    // The second pair falls from 5 to -3, so a curve that lost the sign of the distance would fail
    // here even if it passed on the rising pair.
    for (const Pair p : {Pair{2, 6}, Pair{5, -3}}) {
        // Signed distance from start to end: 4 for the first pair, -8 for the second.
        const double a = double{p.end} - p.start;
        for (int n = 0; n <= 34; ++n) {
            const E et = Type(n);
            double at0 = p.start;
            double at1 = p.end;
            // 2^(10(t - 1)) is 1/1024 at t = 0, not zero, so from 2 to 6 this curve begins at 2 +
            // 4/1024 = 2.00390625. easeOutExpo stops short of its end by the same amount.
            if (et == E::easeInExpo) at0 += a / 1024;
            if (et == E::easeOutExpo) at1 -= a / 1024;
            // Each half of the joined curve covers half the distance, so the gap of 1/1024 is
            // halved to 1/2048 and appears at both ends.
            if (et == E::easeInOutExpo) {
                at0 += a / 2048;
                at1 -= a / 2048;
            }
            // Punch gives an offset that begins and finishes at zero, whatever start and end are.
            if (et == E::Punch) at0 = at1 = 0;
            ExpectEase(et, p.start, p.end, 0, false, at0);
            ExpectEase(et, p.start, p.end, 1, false, at1);
        }
    }
}

// The elastic curves land exactly on their ends although they swing past them in between.
TEST(Easing, ElasticCurvesHitTheirEndsExactly) {
    const float s = 0.1f;
    const float e = 0.7f;
    for (E et : {E::easeInElastic, E::easeOutElastic, E::easeInOutElastic}) {
        EXPECT_EQ(MyMath::EaseTypeValue(s, e, 0, et, false), s);
        // The end is reached as start plus distance, and in float 0.1f + (0.7f - 0.1f) need not
        // round back to 0.7f. Comparing with e itself would test the rounding, not the curve.
        EXPECT_EQ(MyMath::EaseTypeValue(s, e, 1, et, false), s + (e - s));
        // The double inputs are the widened floats, not the doubles 0.1 and 0.7, so the expected
        // values have to be built from the same s and e.
        EXPECT_EQ(MyMath::EaseTypeValue(double{s}, double{e}, 0, et, false), double{s});
        EXPECT_EQ(MyMath::EaseTypeValue(double{s}, double{e}, 1, et, false), double{s} + (double{e} - s));
    }
}

// Values worked out by hand from each family's formula, from start 2 to end 6.
TEST(Easing, MidPointsFollowEachFamilysFormula) {
    struct Row {
        E et;
        float t;
        double f;  // the fraction of the way from start to end
    };
    // sin(pi/4), which is also cos(pi/4): the value of the sine curves halfway through.
    const double half_root2 = std::sqrt(0.5);
    // sqrt(1 - 0.5^2), the height of the unit circle at 0.5, used by the circle curves.
    const double root3_4 = std::sqrt(0.75);
    // The joined curves run their in form at double speed over the first half and scale it by one
    // half: easeInOutQuad at 0.25 is 0.5^2 / 2 = 1/8, and at 0.75 it mirrors to 7/8. The back,
    // elastic and spring rows go below 0 or above 1 because those curves overshoot. For easeInBack
    // at 0.5 the sum is 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975.
    const Row rows[] = {
        {E::Linear, 0.25f, 0.25},
        {E::easeOutQuad, 0.5f, 0.75},
        {E::easeInQuad, 0.5f, 0.25},
        {E::easeInOutQuad, 0.25f, 1.0 / 8},
        {E::easeInOutQuad, 0.75f, 7.0 / 8},
        {E::easeOutCubic, 0.5f, 0.875},
        {E::easeInCubic, 0.5f, 0.125},
        {E::easeInOutCubic, 0.25f, 0.0625},
        {E::easeInOutCubic, 0.75f, 0.9375},
        {E::easeInQuart, 0.5f, 0.0625},
        {E::easeOutQuart, 0.5f, 0.9375},
        {E::easeInOutQuart, 0.25f, 0.03125},
        {E::easeInOutQuart, 0.75f, 0.96875},
        {E::easeInQuint, 0.5f, 0.03125},
        {E::easeOutQuint, 0.5f, 0.96875},
        {E::easeInOutQuint, 0.25f, 0.015625},
        {E::easeInOutQuint, 0.75f, 0.984375},
        {E::easeInSine, 0.5f, 1 - half_root2},
        {E::easeOutSine, 0.5f, half_root2},
        {E::easeInOutSine, 0.25f, (1 - half_root2) / 2},
        {E::easeInExpo, 0.5f, 1.0 / 32},
        {E::easeOutExpo, 0.5f, 1 - 1.0 / 32},
        {E::easeInOutExpo, 0.25f, 1.0 / 64},
        {E::easeInOutExpo, 0.75f, 1 - 1.0 / 64},
        {E::easeInCirc, 0.5f, 1 - root3_4},
        {E::easeOutCirc, 0.5f, root3_4},
        {E::easeInOutCirc, 0.25f, (1 - root3_4) / 2},
        {E::easeInOutCirc, 0.75f, (1 + root3_4) / 2},
        // One point on each of the four bounce arcs, then the mirrored and joined forms.
        {E::easeOutBounce, 0.25f, 7.5625 / 16},
        {E::easeOutBounce, 0.5f, 0.765625},
        {E::easeOutBounce, 0.8125f, 7.5625 * std::pow(0.8125 - 2.25 / 2.75, 2) + 0.9375},
        {E::easeOutBounce, 0.9375f, 7.5625 * std::pow(0.9375 - 2.625 / 2.75, 2) + 0.984375},
        {E::easeInBounce, 0.5f, 1 - 0.765625},
        {E::easeInOutBounce, 0.25f, (1 - 0.765625) / 2},
        {E::easeInOutBounce, 0.75f, 0.5 + 0.765625 / 2},
        {E::easeInBack, 0.5f, -0.0876975},
        {E::easeOutBack, 0.5f, 1.0876975},
        {E::easeInOutBack, 0.25f, 0.25 * (3.5949095 * 0.5 - 2.5949095) / 2},
        {E::easeInOutBack, 0.75f, (0.25 * (3.5949095 * -0.5 + 2.5949095) + 2) / 2},
        // With period 0.3 and phase 0.075 the swing at these points is sin(pi/6) or sin(5 pi/6).
        {E::easeInElastic, 0.5f, -0.5 / 32},
        {E::easeOutElastic, 0.5f, 1 + 0.5 / 32},
        {E::easeInOutElastic, 0.25f, -0.5 / 64},
        {E::easeInOutElastic, 0.75f, 1 + 0.5 / 64},
        {E::Hermite, 0.25f, 0.15625},
        {E::CLerp, 0.25f, 0.25},
        {E::Spring, 0.5f, 1.0510158018655051},
        {E::Spring, 0.25f, 0.66333670901566},
    };
    // The distance is 4, so a fraction of 0.25 becomes 3 and the easeInBack row becomes about
    // 1.649. Clamping changes nothing here because each progress in the table lies inside [0, 1];
    // what it must not do is clamp the result of an overshooting curve.
    for (const Row& r : rows) ExpectEase(r.et, 2, 6, r.t, true, 2 + 4 * r.f);
}

// The named operations are the same curves as the dispatch, in both precisions.
TEST(Easing, NamedCurvesMatchTheDispatch) {
    // The two pointer types choose the overload: the same &MyMath::name resolves to the float form
    // for f and to the double form for d. A curve lacking either signature doesn't compile in this
    // table.
    struct Curve {
        E et;
        float (*f)(float, float, float);
        double (*d)(double, double, double);
    };
// Uses one name for both the enumerator and the function, so a row can't pair a type with another
// curve's function.
#define CURVE(name)                           \
    Curve {                                   \
        E::name, &MyMath::name, &MyMath::name \
    }
    const Curve curves[] = {
        CURVE(easeOutQuad),    CURVE(easeInQuad),       CURVE(easeInOutQuad), CURVE(easeOutCubic),
        CURVE(easeInCubic),    CURVE(easeInOutCubic),   CURVE(easeInQuart),   CURVE(easeOutQuart),
        CURVE(easeInOutQuart), CURVE(easeInQuint),      CURVE(easeOutQuint),  CURVE(easeInOutQuint),
        CURVE(easeInSine),     CURVE(easeOutSine),      CURVE(easeInOutSine), CURVE(easeInExpo),
        CURVE(easeOutExpo),    CURVE(easeInOutExpo),    CURVE(easeInCirc),    CURVE(easeOutCirc),
        CURVE(easeInOutCirc),  CURVE(easeInBounce),     CURVE(easeOutBounce), CURVE(easeInOutBounce),
        CURVE(easeInBack),     CURVE(easeOutBack),      CURVE(easeInOutBack), CURVE(easeInElastic),
        CURVE(easeOutElastic), CURVE(easeInOutElastic), CURVE(CLerp),         CURVE(Spring),
        CURVE(Punch),
    };
#undef CURVE
    // The table doesn't follow the enum's order and a forgotten row would go unnoticed, so the
    // count is checked: 35 types less the two.
    EXPECT_EQ(std::size(curves), 33u);  // all but Linear and Hermite, whose forms differ
    for (const Curve& c : curves) {
        // The points fall on both sides of one half, where the joined curves switch, and on each
        // of the four arcs of easeOutBounce, whose limits are about 0.364, 0.727 and 0.909. -0.4
        // and 1.3 lie outside [0, 1]; at 1.3 easeInCirc takes the root of 1 - 1.69 and both sides
        // must be NaN.
        for (float t : {-0.4f, 0.1f, 0.3f, 0.45f, 0.6f, 0.9f, 1.3f}) {
            SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.et) << ", progress " << t);
            // Without the clamp, the progress outside [0, 1] reaches the curve in the dispatch
            // just as it does in the direct call.
            ExpectSame(c.f(-1, 3, t), MyMath::EaseTypeValue(-1.0f, 3.0f, t, c.et, false));
            // t is widened exactly for the direct call, so both sides work from the same progress
            // although the dispatch takes it as a float.
            ExpectSame(c.d(-1, 3, t), MyMath::EaseTypeValue(-1.0, 3.0, t, c.et, false));
        }
    }
    // Hermite is compared on its own, at a progress where its weight lies inside [0, 1] and the
    // float form's clamp has no effect.
    EXPECT_FLOAT_EQ(MyMath::Hermite(-1.0f, 3.0f, 0.3f),
                    MyMath::EaseTypeValue(-1.0f, 3.0f, 0.3f, E::Hermite, false));
    EXPECT_DOUBLE_EQ(MyMath::Hermite(-1.0, 3.0, 0.3f),
                     MyMath::EaseTypeValue(-1.0, 3.0, 0.3f, E::Hermite, false));
}

TEST(Easing, ClampLimitsTheProgressAndWithoutItCurvesExtrapolate) {
    // A mix of plain, overshooting and offset curves. Once clamped, 1.7 is the same input as 1 and
    // -3 the same as 0, so the results are compared exactly.
    for (E et : {E::Linear, E::easeInQuad, E::easeOutBack, E::easeInOutElastic, E::Hermite, E::Punch}) {
        SCOPED_TRACE(static_cast<int>(et));
        EXPECT_EQ(MyMath::EaseTypeValue(2.0f, 6.0f, 1.7f, et, true),
                  MyMath::EaseTypeValue(2.0f, 6.0f, 1, et, true));
        EXPECT_EQ(MyMath::EaseTypeValue(2.0f, 6.0f, -3, et, true),
                  MyMath::EaseTypeValue(2.0f, 6.0f, 0, et, true));
        EXPECT_EQ(MyMath::EaseTypeValue(2.0, 6.0, 1.7f, et, true),
                  MyMath::EaseTypeValue(2.0, 6.0, 1, et, true));
        EXPECT_EQ(MyMath::EaseTypeValue(2.0, 6.0, -3, et, true),
                  MyMath::EaseTypeValue(2.0, 6.0, 0, et, true));
    }
    // The square of 2 is 4, so the value runs four distances past start, to 18.
    ExpectEase(E::easeInQuad, 2, 6, 2, false, 2 + 4 * 4);
    // Half a distance backwards from 2 is 2 - 2 = 0.
    ExpectEase(E::Linear, 2, 6, -0.5f, false, 0);
    // 1 - 1.5^2 is -1.25, which has no real root; the NaN is passed on, not replaced by an end
    // value.
    EXPECT_TRUE(std::isnan(MyMath::EaseTypeValue(2.0f, 6.0f, 1.5f, E::easeInCirc, false)));
    EXPECT_TRUE(std::isnan(MyMath::EaseTypeValue(2.0, 6.0, 1.5f, E::easeInCirc, false)));
    // Spring clamps its own progress whether or not the caller does.
    ExpectEase(E::Spring, 2, 6, 2.5f, false, 6);
    ExpectEase(E::Spring, 2, 6, -1, false, 2);
}

// Comparisons with NaN are false, so a clamp built from min and max can turn it into a bound,
// depending on the order of its arguments. The list includes curves with a limit of their own
// (Hermite, Spring) and one that picks an arc by comparing (easeOutBounce), where NaN has to
// survive those steps too.
TEST(Easing, NaNProgressStaysNaNThroughTheClamp) {
    for (E et : {E::Linear, E::easeOutQuad, E::Hermite, E::Spring, E::easeOutBounce}) {
        SCOPED_TRACE(static_cast<int>(et));
        EXPECT_TRUE(std::isnan(MyMath::EaseTypeValue(2.0f, 6.0f, kNaN, et, true)));
        EXPECT_TRUE(std::isnan(MyMath::EaseTypeValue(2.0, 6.0, kNaN, et, true)));
    }
}

TEST(Easing, ATypeWithoutACurveGivesZeroNotStart) {
    // 35 is the first number past Punch; the others try a negative value, one far above the range
    // and the lowest 32-bit value.
    for (int n : {35, -1, 1000, std::numeric_limits<std::int32_t>::min()}) {
        for (bool clamp : {true, false}) {
            EXPECT_EQ(MyMath::EaseTypeValue(5.0f, 7.0f, 0.5f, Type(n), clamp), 0.0f) << n;
            // At progress 0 most curves would return start, here 5, so this tells a fixed zero
            // apart from a fallback to start.
            EXPECT_EQ(MyMath::EaseTypeValue(5.0, 7.0, 0.0f, Type(n), clamp), 0.0) << n;
        }
    }
}

TEST(Easing, PunchIsAnOffsetAroundZeroNotAPosition) {
    // The amplitude is the distance 7 - 5 = 2, the decay is 2^(-10 * 0.5) = 2^-5, and the swing
    // has a period of 0.3, which makes the angle 0.5 * 2 pi / 0.3 = pi / 0.3.
    const double expected = 2 * std::pow(2.0, -5) * std::sin(std::numbers::pi / 0.3);
    // Guards the formula above: sin(pi / 0.3) is about -0.866, and 2 / 32 of that is about -0.054.
    EXPECT_NEAR(expected, -0.054, 0.001);
    ExpectEase(E::Punch, 5, 7, 0.5f, true, expected);
    // The direct form takes the amplitude itself, so 2 stands for the pair 5 and 7.
    EXPECT_NEAR(MyMath::punch(2.0f, 0.5f), expected, kFloatTol);
    EXPECT_NEAR(MyMath::punch(2.0, 0.5), expected, kDoubleTol);
    // The decay alone doesn't bring the curve to rest: with amplitude 2 the bare formula still
    // gives about 0.0017 at progress 1. Exact zeros are required so that nothing is left over when
    // the effect ends.
    for (float t : {0.0f, 1.0f}) {
        EXPECT_EQ(MyMath::EaseTypeValue(5.0f, 7.0f, t, E::Punch, false), 0.0f);
        EXPECT_EQ(MyMath::EaseTypeValue(5.0, 7.0, t, E::Punch, false), 0.0);
        EXPECT_EQ(MyMath::punch(3.0, double{t}), 0.0);
    }
}

TEST(Easing, CLerpTakesTheShortWayRoundTheCircle) {
    struct Row {
        float start, end, t;
        double expected;
    };
    // From 350 to 10 the difference is -340, more than half a turn, so the target becomes 370 and
    // the midpoint 360. From 10 to 350 the target becomes -10 and the midpoint 0. Results aren't
    // wrapped back into 0 to 360, so callers must accept angles such as 370 or -179.
    const Row rows[] = {
        {350, 10, 0.5f, 360},
        {10, 350, 0.5f, 0},
        {0, 90, 0.5f, 45},
        {350, 10, 1, 370},
        {10, 350, 1, -10},
        {350, 10, 0, 350},
        // Exactly a half-turn apart is not "more than half", so it goes the direct way.
        {0, 180, 0.5f, 90},
        {180, 0, 0.5f, 90},
        {0, 181, 1, -179},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << " -> " << r.end << " at " << r.t);
        // Near 360 neighbouring floats are about 3e-5 apart, more than the plain tolerance, so it
        // is widened to 1e-3.
        EXPECT_NEAR(MyMath::CLerp(r.start, r.end, r.t), r.expected, kFloatTol * 100);
        EXPECT_NEAR(MyMath::CLerp(double{r.start}, double{r.end}, double{r.t}), r.expected, kDoubleTol);
        ExpectEase(E::CLerp, r.start, r.end, r.t, false, r.expected);
    }
}

// For finite input both ways give the same answers, which is what the paired calls show. The
// weight is a float even where the ends are doubles.
TEST(Easing, LerpClampsTheWeightInFloatAndTheResultInDouble) {
    EXPECT_EQ(MyMath::LerpUnclamped(2.0f, 6.0f, 1.5f), 8.0f);
    EXPECT_EQ(MyMath::LerpUnclamped(2.0, 6.0, -0.5f), 0.0);
    EXPECT_EQ(MyMath::Lerp(2.0f, 6.0f, 0.25f), 3.0f);
    EXPECT_EQ(MyMath::Lerp(2.0f, 6.0f, 1.5f), 6.0f);
    EXPECT_EQ(MyMath::Lerp(2.0f, 6.0f, -1.0f), 2.0f);
    EXPECT_EQ(MyMath::Lerp(2.0, 6.0, 0.25f), 3.0);
    EXPECT_EQ(MyMath::Lerp(2.0, 6.0, 1.5f), 6.0);
    // The double form clamps into the interval whichever way round start and end are.
    EXPECT_EQ(MyMath::Lerp(6.0, 2.0, 1.5f), 2.0);
    // Unclamped this would be 6 + (-4)(-1) = 10. The limits have to be put in order first, because
    // a clamp with low 6 and high 2 isn't valid.
    EXPECT_EQ(MyMath::Lerp(6.0, 2.0, -1.0f), 6.0);
    EXPECT_EQ(MyMath::Lerp(6.0, 2.0, 0.25f), 5.0);
}

TEST(Easing, HermiteClampsItsWeightOnlyInFloat) {
    // h = t^2 (3 - 2t): 5 at t = -1 and -4 at t = 2.
    EXPECT_EQ(MyMath::Hermite(0.0f, 1.0f, -1.0f), 1.0f);
    // The float form limits the weight h, not t: -4 becomes 0, so going past the end lands on the
    // start, and t = -1 above lands on the end.
    EXPECT_EQ(MyMath::Hermite(0.0f, 1.0f, 2.0f), 0.0f);
    EXPECT_EQ(MyMath::Hermite(0.0, 1.0, -1.0f), 5.0);
    EXPECT_EQ(MyMath::Hermite(0.0, 1.0, 2.0f), -4.0);
    // Between -0.5 and 1.5 the weight stays in [0, 1] and the two agree.
    EXPECT_NEAR(MyMath::Hermite(2.0, 6.0, 1.4f), MyMath::Hermite(2.0f, 6.0f, 1.4f), kFloatTol);
    // The double form works its weight out in single precision.
    const float t = 0.1f;
    // Written in the order the weight is multiplied out, since float products round differently
    // when regrouped and the check below is exact.
    const float h = t * t * (3.0f - 2.0f * t);
    // From 0 to 1 the result is the weight itself, so any extra double precision in it would show.
    EXPECT_EQ(MyMath::Hermite(0.0, 1.0, t), double{h});
}

}  // namespace
