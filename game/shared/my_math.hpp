#pragma once
// MyMath: the game's numeric library. One shared random source with range rules of its own
// (bounds in either order, an inclusive-max switch), clamps and comparisons that accept their
// bounds in either order, an approximate comparison with a relative tolerance, bit operations on
// flag words, signed powers and a few display helpers. Everything is static; apart from the
// random source nothing here keeps state. "long" below means a 64-bit integer.

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/shared/random_source.hpp"

namespace game {

class MyMath {
  public:
    // What GetSetBitPos does with the chosen bit.
    enum class BitConv : std::int32_t { GetValue = 0, SetTrue = 1, SetFalse = 2, ToggleIt = 3 };

    // The easing curves by number. Scene data stores the numbers, so they never change. The
    // quadratic and cubic families list ease-out before ease-in; the later ones in, out, in-out.
    // clang-format off
    enum class EaseType : std::int32_t {
        Linear = 0, easeOutQuad = 1, easeInQuad = 2, easeInOutQuad = 3,
        easeOutCubic = 4, easeInCubic = 5, easeInOutCubic = 6,
        easeInQuart = 7, easeOutQuart = 8, easeInOutQuart = 9,
        easeInQuint = 10, easeOutQuint = 11, easeInOutQuint = 12,
        easeInSine = 13, easeOutSine = 14, easeInOutSine = 15,
        easeInExpo = 16, easeOutExpo = 17, easeInOutExpo = 18,
        easeInCirc = 19, easeOutCirc = 20, easeInOutCirc = 21,
        easeInBounce = 22, easeOutBounce = 23, easeInOutBounce = 24,
        easeInBack = 25, easeOutBack = 26, easeInOutBack = 27,
        easeInElastic = 28, easeOutElastic = 29, easeInOutElastic = 30,
        Hermite = 31, CLerp = 32, Spring = 33, Punch = 34,
    };
    // clang-format on

    // ---- The shared random source ---------------------------------------------------------
    // One generator for the whole game, made on first use by any draw below (with the
    // generator's default seed) and kept for the life of the process. Only the main thread draws.
    static RandomSource& SysRand();
    // Whether the shared generator has been made yet.
    static bool SysRandInit();
    // Restarts the shared generator from a seed, so that a test can repeat a run.
    static void Seed(std::uint32_t seed);

    // ---- Random draws: the bounds may come in either order; lo and hi are the smaller and the
    // larger of them. ----------------------------------------------------------------------------
    // lo + (hi - lo) * r, r uniform in [0, 1): a value in [lo, hi) (lo when they are equal).
    static float Random(float min, float max);
    static double Random(double min, double max);
    // A uniform whole number in [lo, hi), or in [lo, hi] when IncludedMax is true, except that the
    // upper bound stays exclusive when hi is the largest int. lo when the range is empty.
    static int Random(int min, int max, bool IncludedMax);
    // A uniform double drawn between lo and hi (hi + 1 when IncludedMax is true and hi is below the
    // largest value), then taken down to its whole part: uniform over [lo, hi) or [lo, hi].
    static std::uint32_t Random(std::uint32_t min, std::uint32_t max, bool IncludedMax);
    // Uniform in [0, 1).
    static float Random();

    // Draws Random(min, max, true) until the draw differs from Exeption. A range that holds no
    // other value gives Exeption itself, logged.
    static int RandomExep(int min, int max, int Exeption);
    // Draws Random(min, max) until the draw differs from Exeption (Exact true) or is not
    // Approximately equal to it (Exact false; ErrPercent 0.025 for float, 0.01 for double). The
    // range must hold acceptable values; an empty range (min == max) of an unacceptable value
    // gives that value, logged.
    static float RandomExep(float min, float max, float Exeption, bool Exact);
    static double RandomExep(double min, double max, double Exeption, bool Exact);

    // Orginal + Orginal * r and Orginal + r, with r uniform in [-Variation, Variation] from the
    // engine-side random source (EngineRandom), not from the shared one.
    static float GetFloatByPercentVariation(float Orginal, float Variation);
    static float GetFloatByAbsoluteVariant(float Orginal, float Variation);

    // ---- Comparisons and clamps ---------------------------------------------------------------
    // abs(b - a) < max(max(abs(a), abs(b)) * ErrPercent, floor), strictly; the floor, 8 * ErrPercent
    // for float and 4 * ErrPercent for double, keeps comparisons near zero meaningful.
    static bool Approximately(float a, float b, float ErrPercent);
    static bool Approximately(double a, double b, double ErrPercent);

    // abs(a - b). The int form subtracts with 32-bit wrap-around (and Abs keeps the smallest int).
    static float DiffBetween2Val(float a, float b);
    static double DiffBetween2Val(double a, double b);
    static int DiffBetween2Val(int a, int b);

    // The bit at (bitPos modulo 32) of Org: GetValue gives 1 or 0; SetTrue, SetFalse and ToggleIt
    // give Org with that bit set, cleared or flipped; any other operation gives -1.
    static int GetSetBitPos(int Org, int bitPos, BitConv Operation);

    // value limited to [lo, hi] of the two bounds.
    static double Clamp(double value, double Min, double Max);
    static float Clamp(float value, float Min, float Max);
    static int Clamp(int value, int Min, int Max);

    static double Max(double val1, double val2);
    static float Max(float val1, float val2);
    static int Max(int val1, int val2);
    static double Min(double val1, double val2);
    static float Min(float val1, float val2);
    static int Min(int val1, int val2);

    // val when it is 0 or more, else -val; the smallest int and long have no positive counterpart
    // and come back as they are.
    static float Abs(float val);
    static int Abs(int val);
    static double Abs(double val);
    static std::int64_t Abs(std::int64_t val);

    // v to the power p; a negative v is raised as -v, and the result negated when KeepSign is true
    // (so PowerP(-8, 1/3, true) is -2).
    static float PowerP(float v, float p, bool KeepSign);
    static double PowerP(double v, double p, bool KeepSign);

    // val rounded to decimalPart decimals, halves to the even neighbour. decimalPart is 0 or more;
    // more than 15 count as 15 (a double holds no more), and a value too large to have digits at
    // that place comes back unchanged.
    static double Round(double val, int decimalPart);

    // The number of one bits in the two's-complement pattern.
    static std::uint8_t NumberOfSetBits(int i);
    static int NumberOfSetBits(std::uint32_t i);
    static std::uint8_t NumberOfSetBits(std::int64_t i);
    static std::uint8_t NumberOfSetBits(std::uint64_t i);

    // ---- Further helpers ----------------------------------------------------------------------
    // Exchanges the two when min is greater than max.
    static void SwapMinMax(float& min, float& max);
    static void SwapMinMax(std::int64_t& min, std::int64_t& max);
    static void SwapMinMax(double& min, double& max);
    static void SwapMinMax(int& min, int& max);
    static void SwapMinMax(std::uint32_t& min, std::uint32_t& max);

    // value in [lo - abs(variant), hi + abs(variant)].
    static bool CheckValuesMatches(float value, float min, float max, float variant);
    static bool CheckValuesMatches(double value, double min, double max, double variant);
    // CheckValuesMatches with a variant that grows with the value: abs(value) * 0.08 + 0.15 for
    // float, abs(value) * 0.02 + 0.05 for double.
    static bool DoesValuesMatches(float value, float min, float max);
    static bool DoesValuesMatches(double value, double min, double max);

    // Trial division by the odd numbers up to the whole part of the square root.
    static bool IsPrime(std::int64_t number);
    // Whether surat is a whole multiple of makhraj (only 0 is a multiple of 0).
    static bool IsDividable(int surat, int makhraj);

    // The sum of the decimal digits of the whole part of n, negative for negative whole numbers
    // (-123.7 gives -6). Infinities and NaN have no digits and give 0.
    static int SumOfDigits(int n);
    static int SumOfDigits(std::uint32_t n);
    static int SumOfDigits(std::int64_t n);
    static int SumOfDigits(std::uint64_t n);
    static int SumOfDigits(float n);
    static int SumOfDigits(double n);

    static float Log10(float v);
    static double Log10(double v);

    // Short display forms of large numbers. The magnitude letters go by powers of 1000: K 1e3,
    // M 1e6, B 1e9, T 1e12, P 1e15, E 1e18 (E also for anything larger). A value whose magnitude
    // is below 1000, or below MinChange, is shown without a letter; otherwise it is divided by the
    // largest power not above its magnitude and that letter is appended. The sign is kept.
    //
    // NumToScienceModel writes the number with Format, a format pattern for one number such as
    // "{:.2f}" (12345 -> "12.35K"); an empty Format means "{}", and a bad one is logged and
    // treated as "{}".
    static std::string NumToScienceModel(double val, double MinChange, std::string_view Format);
    // NumToScienceRound rounds the number to two decimals (halves to even) and writes it in its
    // shortest form: 1500 -> "1.5K", 12000 -> "12K", 999.5 -> "999.5"; when rounding reaches 1000
    // the next letter is taken (999999 -> "1M"). Infinities and NaN are written as they are.
    static std::string NumToScienceRound(double val, double MinChange);

    // ---- Easing curves ------------------------------------------------------------------------
    // Each curve maps a progress value to a value from start (progress 0) to end (progress 1).
    // They are pure and safe on any thread. Outside [0, 1] they extrapolate; the expo curves do not
    // quite reach their ends (easeInExpo(0) is start + (end - start) / 1024, likewise easeOutExpo(1)).
    //
    // Evaluates the curve `et`. With DoClamp the progress is first limited to [0, 1] (a NaN stays
    // NaN). A number outside the enumeration gives 0, not start. The double form keeps the
    // progress in single precision through the clamp and widens it afterwards.
    static float EaseTypeValue(float start, float end, float value, EaseType et, bool DoClamp);
    static double EaseTypeValue(double start, double end, float value, EaseType et, bool DoClamp);

    // start + (end - start) * value.
    static float LerpUnclamped(float start, float end, float value);
    static double LerpUnclamped(double start, double end, float value);
    // The float form limits the weight to [0, 1]; the double form limits the result to the
    // interval between start and end, whichever order they come in.
    static float Lerp(float start, float end, float value);
    static double Lerp(double start, double end, float value);

    static float easeOutQuad(float start, float end, float value);
    static double easeOutQuad(double start, double end, double value);
    static float easeInQuad(float start, float end, float value);
    static double easeInQuad(double start, double end, double value);
    static float easeInOutQuad(float start, float end, float value);
    static double easeInOutQuad(double start, double end, double value);
    static float easeOutCubic(float start, float end, float value);
    static double easeOutCubic(double start, double end, double value);
    static float easeInCubic(float start, float end, float value);
    static double easeInCubic(double start, double end, double value);
    static float easeInOutCubic(float start, float end, float value);
    static double easeInOutCubic(double start, double end, double value);
    static float easeInQuart(float start, float end, float value);
    static double easeInQuart(double start, double end, double value);
    static float easeOutQuart(float start, float end, float value);
    static double easeOutQuart(double start, double end, double value);
    static float easeInOutQuart(float start, float end, float value);
    static double easeInOutQuart(double start, double end, double value);
    static float easeInQuint(float start, float end, float value);
    static double easeInQuint(double start, double end, double value);
    static float easeOutQuint(float start, float end, float value);
    static double easeOutQuint(double start, double end, double value);
    static float easeInOutQuint(float start, float end, float value);
    static double easeInOutQuint(double start, double end, double value);
    static float easeInSine(float start, float end, float value);
    static double easeInSine(double start, double end, double value);
    static float easeOutSine(float start, float end, float value);
    static double easeOutSine(double start, double end, double value);
    static float easeInOutSine(float start, float end, float value);
    static double easeInOutSine(double start, double end, double value);
    static float easeInExpo(float start, float end, float value);
    static double easeInExpo(double start, double end, double value);
    static float easeOutExpo(float start, float end, float value);
    static double easeOutExpo(double start, double end, double value);
    static float easeInOutExpo(float start, float end, float value);
    static double easeInOutExpo(double start, double end, double value);
    static float easeInCirc(float start, float end, float value);
    static double easeInCirc(double start, double end, double value);
    static float easeOutCirc(float start, float end, float value);
    static double easeOutCirc(double start, double end, double value);
    static float easeInOutCirc(float start, float end, float value);
    static double easeInOutCirc(double start, double end, double value);
    static float easeInBounce(float start, float end, float value);
    static double easeInBounce(double start, double end, double value);
    static float easeOutBounce(float start, float end, float value);
    static double easeOutBounce(double start, double end, double value);
    static float easeInOutBounce(float start, float end, float value);
    static double easeInOutBounce(double start, double end, double value);
    static float easeInBack(float start, float end, float value);
    static double easeInBack(double start, double end, double value);
    static float easeOutBack(float start, float end, float value);
    static double easeOutBack(double start, double end, double value);
    static float easeInOutBack(float start, float end, float value);
    static double easeInOutBack(double start, double end, double value);
    static float easeInElastic(float start, float end, float value);
    static double easeInElastic(double start, double end, double value);
    static float easeOutElastic(float start, float end, float value);
    static double easeOutElastic(double start, double end, double value);
    static float easeInOutElastic(float start, float end, float value);
    static double easeInOutElastic(double start, double end, double value);
    // Smooth-step. The float form clamps its weight to [0, 1]; the double form takes the weight in
    // single precision and does not clamp it (they differ below -0.5 and above 1.5).
    static float Hermite(float start, float end, float value);
    static double Hermite(double start, double end, float value);
    // Angles in degrees, taken the short way round the circle: CLerp(350, 10, 0.5) is 360.
    static float CLerp(float start, float end, float value);
    static double CLerp(double start, double end, double value);
    // Overshoots the end and settles on it; the progress is clamped to [0, 1] first.
    static float Spring(float start, float end, float value);
    static double Spring(double start, double end, double value);
    // punch(end - start, value): an offset that swings around 0 and dies away, start not added.
    static float Punch(float start, float end, float value);
    static double Punch(double start, double end, double value);
    // amplitude * 2^(-10 value) * sin(value * 2 pi / 0.3); exactly 0 at value 0 and 1.
    static float punch(float amplitude, float value);
    static double punch(double amplitude, double value);

    // ---- Numbers held as a general object -----------------------------------------------------
    // The numeric kinds are the integer types (signed and unsigned char, short, int, long, long
    // long and their unsigned forms) and the floating types (float, double, long double); char
    // and bool are not numbers.
    //
    // Whether the object holds a float, an int or a bool.
    static bool FloatIntBool(const std::any& o);
    // Whether it holds any numeric kind; a floating kind; an integer kind.
    static bool IsNumber(const std::any& o);
    static bool IsDecimalNumber(const std::any& o);
    static bool IsIntegerNumber(const std::any& o);
    // The held number (or bool, as 0 or 1) converted; 0 for anything else. NumbersToInt truncates
    // floats toward zero and saturates at the ends of int (NaN gives 0).
    static float NumbersToFloat(const std::any& o);
    static double NumbersToDouble(const std::any& o);
    static int NumbersToInt(const std::any& o);
};

}  // namespace game
