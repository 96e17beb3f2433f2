// MyMath's easing curves. Both precisions share one template per curve; only the constants and
// the few places where the two forms deliberately differ (Hermite, Spring, the lerps) are
// written out per type. Nothing here allocates or keeps state.
#include <cmath>
#include <numbers>

#include "engine/reflect/type_registry.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/register_types.hpp"

namespace game {

namespace {

// The curve constants in each precision: the float values are the nearest floats of the same
// numbers, so each form is as exact as its type allows.
template <class T>
struct Ease;

template <>
struct Ease<float> {
    // Pi and its multiples are derived from std::numbers in the type itself, so the float form
    // never rounds a double product.
    static constexpr float kPi = std::numbers::pi_v<float>;
    static constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
    static constexpr float kTwoPi = std::numbers::pi_v<float> * 2;
    static constexpr float kBack = 1.70158f;
    // Each Plus1 value must stay exactly one above its partner: the back curves reach 1 at full
    // progress because 2.70158 - 1.70158 = 1, and changing only one of the two would make them
    // miss the end.
    static constexpr float kBackPlus1 = 2.70158f;
    static constexpr float kBackInOut = 2.5949095f;
    static constexpr float kBackInOutPlus1 = 3.5949095f;
    static constexpr float kPeriod = 0.3f;
    // A quarter of kPeriod (0.3 / 4), so the swing at x = 0 is sin(-pi / 2) = -1. The elastic
    // curves need that value there to meet start or end, so the two constants change together.
    static constexpr float kPhase = 0.075f;
};

template <>
struct Ease<double> {
    static constexpr double kPi = std::numbers::pi;
    static constexpr double kHalfPi = std::numbers::pi / 2;
    static constexpr double kTwoPi = std::numbers::pi * 2;
    static constexpr double kBack = 1.70158;
    static constexpr double kBackPlus1 = 2.70158;
    static constexpr double kBackInOut = 2.5949095;
    static constexpr double kBackInOutPlus1 = 3.5949095;
    static constexpr double kPeriod = 0.3;
    static constexpr double kPhase = 0.075;
};

// Maps a weight f onto the range: 0 gives start, 1 gives end up to rounding, and weights outside
// [0, 1] go past the ends, which the back curves rely on.
template <class T>
T Along(T start, T end, T f) {
    return start + (end - start) * f;
}

template <class T>
T Pow5(T x) {
    return x * x * x * x * x;
}

// Progress limited to [0, 1]; a NaN fails both tests and comes through as it is.
template <class T>
T Clamp01(T t) {
    if (t < 0) return 0;
    if (t > 1) return 1;
    return t;
}

// The bounce shape: four parabolas, each touching 1 from below, shrinking toward the end.
template <class T>
T Bounce(T x) {
    // 7.5625 is 2.75 squared, so the first parabola reaches 1 at x = 1 / 2.75. Each later offset
    // lifts its parabola so that its edges meet 1 as well, as in 0.25 + 0.75 for the second.
    // Changing one number alone opens a jump between the pieces.
    constexpr T kFactor = T(7.5625);
    constexpr T kDiv = T(2.75);
    if (x < 1 / kDiv) return kFactor * x * x;
    if (x < 2 / kDiv) {
        // Moves the origin to the lowest point of this arc, halfway between 1 / 2.75 and 2 / 2.75.
        // For x = 0.5 the shifted x is about -0.04545 and the result 0.015625 + 0.75 = 0.765625.
        x -= T(1.5) / kDiv;
        return kFactor * x * x + T(0.75);
    }
    if (x < T(2.5) / kDiv) {
        x -= T(2.25) / kDiv;
        return kFactor * x * x + T(0.9375);
    }
    x -= T(2.625) / kDiv;
    return kFactor * x * x + T(0.984375);
}

// sin((x - phase) * 2 pi / period), the swing of the elastic curves.
template <class T>
T ElasticSwing(T x) {
    using C = Ease<T>;
    return std::sin((x - C::kPhase) * C::kTwoPi / C::kPeriod);
}

template <class T>
T OutQuad(T s, T e, T t) {
    return Along(s, e, -t * (t - 2));
}
template <class T>
T InQuad(T s, T e, T t) {
    return Along(s, e, t * t);
}
template <class T>
T InOutQuad(T s, T e, T t) {
    // Doubled progress splits the curve into two half-height pieces that meet at 0.5 when u = 1.
    // The second tops out at u = 2: t = 0.75 gives u = 1.5 and -(0.5 * -1.5 - 1) / 2 = 0.875.
    const T u = t * 2;
    if (u < 1) return Along(s, e, u * u / 2);
    return Along(s, e, -((u - 1) * (u - 3) - 1) / 2);
}
template <class T>
T OutCubic(T s, T e, T t) {
    const T v = t - 1;
    return Along(s, e, v * v * v + 1);
}
template <class T>
T InCubic(T s, T e, T t) {
    return Along(s, e, t * t * t);
}
template <class T>
T InOutCubic(T s, T e, T t) {
    const T u = t * 2;
    if (u < 1) return Along(s, e, u * u * u / 2);
    // v runs from -1 to 0 over the second half, so adding 2 and halving takes the weight from 0.5
    // to 1.
    const T v = u - 2;
    return Along(s, e, (v * v * v + 2) / 2);
}
template <class T>
T InQuart(T s, T e, T t) {
    return Along(s, e, t * t * t * t);
}
template <class T>
T OutQuart(T s, T e, T t) {
    const T v = t - 1;
    // An even power loses the sign of v, so the result is negated here, where the cubic and
    // quintic forms just add 1: t = 0.5 gives -(0.0625 - 1) = 0.9375.
    return Along(s, e, -(v * v * v * v - 1));
}
template <class T>
T InOutQuart(T s, T e, T t) {
    const T u = t * 2;
    if (u < 1) return Along(s, e, u * u * u * u / 2);
    const T v = u - 2;
    return Along(s, e, -(v * v * v * v - 2) / 2);
}
template <class T>
T InQuint(T s, T e, T t) {
    return Along(s, e, Pow5(t));
}
template <class T>
T OutQuint(T s, T e, T t) {
    return Along(s, e, Pow5(t - 1) + 1);
}
template <class T>
T InOutQuint(T s, T e, T t) {
    const T u = t * 2;
    if (u < 1) return Along(s, e, Pow5(u) / 2);
    return Along(s, e, (Pow5(u - 2) + 2) / 2);
}
template <class T>
T InSine(T s, T e, T t) {
    return Along(s, e, 1 - std::cos(t * Ease<T>::kHalfPi));
}
template <class T>
T OutSine(T s, T e, T t) {
    return Along(s, e, std::sin(t * Ease<T>::kHalfPi));
}
template <class T>
T InOutSine(T s, T e, T t) {
    return Along(s, e, -(std::cos(Ease<T>::kPi * t) - 1) / 2);
}
// The expo curves keep their true shape at the ends rather than snapping to start or end.
template <class T>
T InExpo(T s, T e, T t) {
    // At t = 0 the weight is 2^-10, about 0.00098, so the curve begins slightly off start; at t =
    // 1 it is 1.
    return Along(s, e, std::exp2(10 * (t - 1)));
}
template <class T>
T OutExpo(T s, T e, T t) {
    // Exact at t = 0 but 1/1024 short of end at t = 1, so a caller that must finish on end has to
    // set it itself.
    return Along(s, e, 1 - std::exp2(-10 * t));
}
template <class T>
T InOutExpo(T s, T e, T t) {
    const T u = t * 2;
    if (u < 1) return Along(s, e, std::exp2(10 * (u - 1)) / 2);
    return Along(s, e, (2 - std::exp2(-10 * (u - 1))) / 2);
}
template <class T>
T InCirc(T s, T e, T t) {
    // t must lie in [-1, 1]; beyond that the root's argument is negative and the result is NaN.
    // The other circ curves have limits too: [0, 2] for OutCirc and [-0.5, 1.5] for InOutCirc.
    return Along(s, e, -(std::sqrt(1 - t * t) - 1));
}
template <class T>
T OutCirc(T s, T e, T t) {
    const T v = t - 1;
    return Along(s, e, std::sqrt(1 - v * v));
}
template <class T>
T InOutCirc(T s, T e, T t) {
    const T u = t * 2;
    if (u < 1) return Along(s, e, -(std::sqrt(1 - u * u) - 1) / 2);
    const T v = u - 2;
    return Along(s, e, (std::sqrt(1 - v * v) + 1) / 2);
}
template <class T>
T OutBounce(T s, T e, T t) {
    return Along(s, e, Bounce(t));
}
template <class T>
T InBounce(T s, T e, T t) {
    return Along(s, e, 1 - Bounce(1 - t));
}
template <class T>
T InOutBounce(T s, T e, T t) {
    const T u = t * 2;
    // The first half is InBounce at half height, the second OutBounce at half height. For t =
    // 0.25, u is 0.5 and the weight (1 - 0.765625) / 2 = 0.1171875.
    if (t < T(0.5)) return Along(s, e, (1 - Bounce(1 - u)) / 2);
    return Along(s, e, T(0.5) + Bounce(u - 1) / 2);
}
template <class T>
T InBack(T s, T e, T t) {
    using C = Ease<T>;
    // Negative until t reaches 1.70158 / 2.70158, about 0.63, so the value first moves away from
    // end: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
    return Along(s, e, t * t * (C::kBackPlus1 * t - C::kBack));
}
template <class T>
T OutBack(T s, T e, T t) {
    using C = Ease<T>;
    const T v = t - 1;
    return Along(s, e, v * v * (C::kBackPlus1 * v + C::kBack) + 1);
}
template <class T>
T InOutBack(T s, T e, T t) {
    using C = Ease<T>;
    const T u = t * 2;
    if (u < 1) return Along(s, e, u * u * (C::kBackInOutPlus1 * u - C::kBackInOut) / 2);
    const T v = u - 2;
    return Along(s, e, (v * v * (C::kBackInOutPlus1 * v + C::kBackInOut) + 2) / 2);
}
// The elastic curves land exactly on start and end; in between they swing past both, with an
// amplitude equal to the distance travelled.
template <class T>
T InElastic(T s, T e, T t) {
    const T a = e - s;
    // At t = 0 the decay factor is still 2^-10 and the swing 0.5, so the formula alone would be a
    // / 2048 away from start. The test is exact, so a t just above 0 still gets that small offset.
    if (t == 0) return s;
    if (t == 1) return s + a;
    return s - a * std::exp2(10 * (t - 1)) * ElasticSwing(t - 1);
}
template <class T>
T OutElastic(T s, T e, T t) {
    const T a = e - s;
    if (t == 0) return s;
    if (t == 1) return s + a;
    return s + a + a * std::exp2(-10 * t) * ElasticSwing(t);
}
template <class T>
T InOutElastic(T s, T e, T t) {
    const T a = e - s;
    const T u = t * 2;
    if (t == 0) return s;
    // Doubling is exact in binary, so this is the same test as t == 1.
    if (u == 2) return s + a;
    const T w = u - 1;
    // w is 0 at the middle, where the swing is -1 and both formulas give s + a / 2, so the halves
    // join.
    if (u < 1) return s - a * std::exp2(10 * w) * ElasticSwing(w) / 2;
    return s + a + a * std::exp2(-10 * w) * ElasticSwing(w) / 2;
}
// Angles in degrees: a difference of more than a half-turn is taken the other way round.
template <class T>
T AngleLerp(T s, T e, T t) {
    // From 350 to 10, d is -340, so the path is 350 + 20 * t and ends at 370, not 10: the result
    // is not brought back into one turn. Only one turn is corrected, so the angles should lie
    // within 360 degrees of each other. A difference of exactly 180 goes straight.
    const T d = e - s;
    if (d < -180) return s + (360 - s + e) * t;
    if (d > 180) return s - (360 - e + s) * t;
    return s + d * t;
}
template <class T>
T PunchOffset(T amplitude, T t) {
    // At t = 1 the decay is still 2^-10 and the sine is not zero, so this test is what brings the
    // offset back to 0.
    if (t == 0 || t == 1) return 0;
    return amplitude * std::exp2(-10 * t) * std::sin(t * Ease<T>::kTwoPi / Ease<T>::kPeriod);
}

// The curve of `et` at progress t; Hermite and Linear take the single-precision progress p.
template <class T>
T Evaluate(T s, T e, T t, float p, MyMath::EaseType et) {
    using E = MyMath::EaseType;
    switch (et) {
        case E::Linear:
            return MyMath::LerpUnclamped(s, e, p);
        case E::easeOutQuad:
            return OutQuad(s, e, t);
        case E::easeInQuad:
            return InQuad(s, e, t);
        case E::easeInOutQuad:
            return InOutQuad(s, e, t);
        case E::easeOutCubic:
            return OutCubic(s, e, t);
        case E::easeInCubic:
            return InCubic(s, e, t);
        case E::easeInOutCubic:
            return InOutCubic(s, e, t);
        case E::easeInQuart:
            return InQuart(s, e, t);
        case E::easeOutQuart:
            return OutQuart(s, e, t);
        case E::easeInOutQuart:
            return InOutQuart(s, e, t);
        case E::easeInQuint:
            return InQuint(s, e, t);
        case E::easeOutQuint:
            return OutQuint(s, e, t);
        case E::easeInOutQuint:
            return InOutQuint(s, e, t);
        case E::easeInSine:
            return InSine(s, e, t);
        case E::easeOutSine:
            return OutSine(s, e, t);
        case E::easeInOutSine:
            return InOutSine(s, e, t);
        case E::easeInExpo:
            return InExpo(s, e, t);
        case E::easeOutExpo:
            return OutExpo(s, e, t);
        case E::easeInOutExpo:
            return InOutExpo(s, e, t);
        case E::easeInCirc:
            return InCirc(s, e, t);
        case E::easeOutCirc:
            return OutCirc(s, e, t);
        case E::easeInOutCirc:
            return InOutCirc(s, e, t);
        case E::easeInBounce:
            return InBounce(s, e, t);
        case E::easeOutBounce:
            return OutBounce(s, e, t);
        case E::easeInOutBounce:
            return InOutBounce(s, e, t);
        case E::easeInBack:
            return InBack(s, e, t);
        case E::easeOutBack:
            return OutBack(s, e, t);
        case E::easeInOutBack:
            return InOutBack(s, e, t);
        case E::easeInElastic:
            return InElastic(s, e, t);
        case E::easeOutElastic:
            return OutElastic(s, e, t);
        case E::easeInOutElastic:
            return InOutElastic(s, e, t);
        // The float overload clamps its weight and the double one does not, so without DoClamp the
        // two precisions differ outside [0, 1].
        case E::Hermite:
            return MyMath::Hermite(s, e, p);
        case E::CLerp:
            return AngleLerp(s, e, t);
        // Spring clamps its progress itself, whatever DoClamp said.
        case E::Spring:
            return MyMath::Spring(s, e, t);
        case E::Punch:
            // The one case whose result is an offset around 0 instead of a position; the caller
            // has to add it to a base value.
            return PunchOffset(e - s, t);
    }
    // A number no curve has (scene data can hold any 32-bit value).
    return 0;
}

}  // namespace

float MyMath::EaseTypeValue(float start, float end, float value, EaseType et, bool DoClamp) {
    const float t = DoClamp ? Clamp01(value) : value;
    return Evaluate(start, end, t, t, et);
}
double MyMath::EaseTypeValue(double start, double end, float value, EaseType et, bool DoClamp) {
    const float t = DoClamp ? Clamp01(value) : value;
    // t is widened so that Evaluate can deduce a single T. It still holds only float precision:
    // 0.1f arrives as about 0.1000000015.
    return Evaluate(start, end, static_cast<double>(t), t, et);
}

float MyMath::LerpUnclamped(float start, float end, float value) {
    return start + (end - start) * value;
}
double MyMath::LerpUnclamped(double start, double end, float value) {
    return start + (end - start) * value;
}
float MyMath::Lerp(float start, float end, float value) {
    return LerpUnclamped(start, end, Clamp01(value));
}
double MyMath::Lerp(double start, double end, float value) {
    // Limits the result, where the float form limits the progress: for 0, 10 and 1.5 this computes
    // 15 and hands it to Clamp with the bounds 0 and 10.
    return Clamp(LerpUnclamped(start, end, value), start, end);
}

// Each public curve is its template in the matching precision.
#define LODESTONE_EASE_CURVE(Name, Impl)                          \
    float MyMath::Name(float start, float end, float value) {     \
        return Impl(start, end, value);                           \
    }                                                             \
    double MyMath::Name(double start, double end, double value) { \
        return Impl(start, end, value);                           \
    }

// These public forms do not clamp value, unlike EaseTypeValue with DoClamp set. Hermite, Spring
// and the punches are written out below because their signatures or formulas do not fit the macro.
LODESTONE_EASE_CURVE(easeOutQuad, OutQuad)
LODESTONE_EASE_CURVE(easeInQuad, InQuad)
LODESTONE_EASE_CURVE(easeInOutQuad, InOutQuad)
LODESTONE_EASE_CURVE(easeOutCubic, OutCubic)
LODESTONE_EASE_CURVE(easeInCubic, InCubic)
LODESTONE_EASE_CURVE(easeInOutCubic, InOutCubic)
LODESTONE_EASE_CURVE(easeInQuart, InQuart)
LODESTONE_EASE_CURVE(easeOutQuart, OutQuart)
LODESTONE_EASE_CURVE(easeInOutQuart, InOutQuart)
LODESTONE_EASE_CURVE(easeInQuint, InQuint)
LODESTONE_EASE_CURVE(easeOutQuint, OutQuint)
LODESTONE_EASE_CURVE(easeInOutQuint, InOutQuint)
LODESTONE_EASE_CURVE(easeInSine, InSine)
LODESTONE_EASE_CURVE(easeOutSine, OutSine)
LODESTONE_EASE_CURVE(easeInOutSine, InOutSine)
LODESTONE_EASE_CURVE(easeInExpo, InExpo)
LODESTONE_EASE_CURVE(easeOutExpo, OutExpo)
LODESTONE_EASE_CURVE(easeInOutExpo, InOutExpo)
LODESTONE_EASE_CURVE(easeInCirc, InCirc)
LODESTONE_EASE_CURVE(easeOutCirc, OutCirc)
LODESTONE_EASE_CURVE(easeInOutCirc, InOutCirc)
LODESTONE_EASE_CURVE(easeInBounce, InBounce)
LODESTONE_EASE_CURVE(easeOutBounce, OutBounce)
LODESTONE_EASE_CURVE(easeInOutBounce, InOutBounce)
LODESTONE_EASE_CURVE(easeInBack, InBack)
LODESTONE_EASE_CURVE(easeOutBack, OutBack)
LODESTONE_EASE_CURVE(easeInOutBack, InOutBack)
LODESTONE_EASE_CURVE(easeInElastic, InElastic)
LODESTONE_EASE_CURVE(easeOutElastic, OutElastic)
LODESTONE_EASE_CURVE(easeInOutElastic, InOutElastic)
LODESTONE_EASE_CURVE(CLerp, AngleLerp)

#undef LODESTONE_EASE_CURVE

float MyMath::Hermite(float start, float end, float value) {
    // The weight is 3v^2 - 2v^3: 0.25 gives 0.0625 * 2.5 = 0.15625. Lerp clamps this weight and
    // not value itself, so a value of 1.2 gives 0.864 of the way and not end.
    return Lerp(start, end, value * value * (3.0f - 2.0f * value));
}
// The weight is worked out in single precision and, unlike the float form, not clamped.
double MyMath::Hermite(double start, double end, float value) {
    return LerpUnclamped(start, end, value * value * (3.0f - 2.0f * value));
}

float MyMath::Spring(float start, float end, float value) {
    // The clamp also keeps 1 - s from going negative, for which pow with the exponent 2.2 would
    // give NaN.
    const float s = Clamp01(value);
    const float wave = std::sin(s * Ease<float>::kPi * (0.2f + 2.5f * s * s * s));
    // The wave fades with the power of 1 - s and the last factor falls from 2.2 to 1, so s = 0
    // gives start and s = 1 gives end. In between it overshoots: s = 0.5 gives about (0.157 + 0.5)
    // * 1.6 = 1.05 of the way.
    return start + (end - start) * (wave * std::pow(1.0f - s, 2.2f) + s) * (1.0f + 1.2f * (1.0f - s));
}
double MyMath::Spring(double start, double end, double value) {
    const double s = Clamp(value, 0.0, 1.0);
    const double wave = std::sin(s * Ease<double>::kPi * (0.2 + 2.5 * s * s * s));
    return start + (end - start) * (wave * PowerP(1.0 - s, 2.2, false) + s) * (1.0 + 1.2 * (1.0 - s));
}

float MyMath::Punch(float start, float end, float value) {
    // Only the distance from start to end counts; start itself is not added to the result.
    return PunchOffset(end - start, value);
}
double MyMath::Punch(double start, double end, double value) {
    return PunchOffset(end - start, value);
}
float MyMath::punch(float amplitude, float value) {
    return PunchOffset(amplitude, value);
}
double MyMath::punch(double amplitude, double value) {
    return PunchOffset(amplitude, value);
}

// Scene files name the curves by these names (the numbers are accepted as well).
void RegisterEaseTypes() {
    // A new curve needs an entry here and a case in Evaluate; without the case Evaluate returns 0
    // for it. Changing a string here changes what scene files must contain.
    LODESTONE_REGISTER_ENUM(
        MyMath::EaseType, {"Linear", MyMath::EaseType::Linear},
        {"easeOutQuad", MyMath::EaseType::easeOutQuad}, {"easeInQuad", MyMath::EaseType::easeInQuad},
        {"easeInOutQuad", MyMath::EaseType::easeInOutQuad}, {"easeOutCubic", MyMath::EaseType::easeOutCubic},
        {"easeInCubic", MyMath::EaseType::easeInCubic}, {"easeInOutCubic", MyMath::EaseType::easeInOutCubic},
        {"easeInQuart", MyMath::EaseType::easeInQuart}, {"easeOutQuart", MyMath::EaseType::easeOutQuart},
        {"easeInOutQuart", MyMath::EaseType::easeInOutQuart}, {"easeInQuint", MyMath::EaseType::easeInQuint},
        {"easeOutQuint", MyMath::EaseType::easeOutQuint},
        {"easeInOutQuint", MyMath::EaseType::easeInOutQuint}, {"easeInSine", MyMath::EaseType::easeInSine},
        {"easeOutSine", MyMath::EaseType::easeOutSine}, {"easeInOutSine", MyMath::EaseType::easeInOutSine},
        {"easeInExpo", MyMath::EaseType::easeInExpo}, {"easeOutExpo", MyMath::EaseType::easeOutExpo},
        {"easeInOutExpo", MyMath::EaseType::easeInOutExpo}, {"easeInCirc", MyMath::EaseType::easeInCirc},
        {"easeOutCirc", MyMath::EaseType::easeOutCirc}, {"easeInOutCirc", MyMath::EaseType::easeInOutCirc},
        {"easeInBounce", MyMath::EaseType::easeInBounce}, {"easeOutBounce", MyMath::EaseType::easeOutBounce},
        {"easeInOutBounce", MyMath::EaseType::easeInOutBounce}, {"easeInBack", MyMath::EaseType::easeInBack},
        {"easeOutBack", MyMath::EaseType::easeOutBack}, {"easeInOutBack", MyMath::EaseType::easeInOutBack},
        {"easeInElastic", MyMath::EaseType::easeInElastic},
        {"easeOutElastic", MyMath::EaseType::easeOutElastic},
        {"easeInOutElastic", MyMath::EaseType::easeInOutElastic}, {"Hermite", MyMath::EaseType::Hermite},
        {"CLerp", MyMath::EaseType::CLerp}, {"Spring", MyMath::EaseType::Spring},
        {"Punch", MyMath::EaseType::Punch});
}

}  // namespace game
