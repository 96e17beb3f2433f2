/*
 * Draws random numbers, compares, clamps and rounds values, works on bits and digits, writes large
 * numbers in short form and reads numbers out of std::any. The random draws share one generator,
 * g_sys_rand, which SysRand makes on first use, while the two variation methods draw from
 * EngineRandom instead. Templates and small functions in the unnamed namespaces carry the common
 * rules, so most overloads for the separate number types only forward to them. Apart from the
 * generator nothing is remembered between calls.
 */
#include "game/shared/my_math.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "engine/platform/log.hpp"
#include "game/shared/value_types.hpp"

namespace game {

namespace {

// Null until SysRand is first called, and SysRandInit reports just that. Creation takes no lock,
// so two threads making their first draw together would race.
std::unique_ptr<RandomSource> g_sys_rand;

// A draw in [0, 1) narrowed to float without rounding up to 1.
float NarrowUnit(double r) {
    // A double just under 1, such as 0.99999999, has 1.0f as its nearest float. The largest float
    // below 1 is given in its place.
    const float f = static_cast<float>(r);
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

// lo + (hi - lo) * r can round up to hi itself; the largest value below hi keeps the range open.
template <class F>
F KeepBelow(F value, F lo, F hi) {
    // With equal bounds the value passes through untouched, so an empty range yields lo.
    return (hi > lo && value >= hi) ? std::nextafter(hi, lo) : value;
}

// Halves to the even neighbour, independent of the floating-point rounding mode.
double RoundHalfEven(double x) {
    // The floor also works below zero: 2.5 has floor 2, which is even, and gives 2; -2.5 has floor
    // -3, which is odd, and gives -2.
    const double f = std::floor(x);
    const double frac = x - f;  // exact for every finite double
    if (frac < 0.5) return f;
    if (frac > 0.5) return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// Takes digits from the right until nothing is left, so 0 gives 0.
int DigitSum(std::uint64_t magnitude) {
    int sum = 0;
    for (; magnitude != 0; magnitude /= 10) sum += static_cast<int>(magnitude % 10);
    return sum;
}

int SignedDigitSum(std::int64_t n) {
    // The negation is done unsigned because the smallest 64-bit integer has a magnitude that the
    // signed type cannot hold.
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const int sum = DigitSum(magnitude);
    return n < 0 ? -sum : sum;
}

int FloatingDigitSum(double n) {
    if (!std::isfinite(n)) return 0;
    // A value such as -0.7 truncates to negative zero, which is not below 0, so its sum is plain
    // 0.
    const double whole = std::trunc(n);
    // The exact decimal expansion of the whole part: a double's whole part can be far beyond
    // any integer type.
    const std::string digits = fmt::format("{:.0f}", std::fabs(whole));
    int sum = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') sum += c - '0';
    return whole < 0 ? -sum : sum;
}

// A NaN value fails both comparisons and comes back as NaN.
template <class T>
T ClampEitherOrder(T value, T a, T b) {
    const T lo = std::min(a, b);
    const T hi = std::max(a, b);
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

// If either value is NaN the comparison is false and both stay where they are.
template <class T>
void SwapIfGreater(T& min, T& max) {
    if (min > max) std::swap(min, max);
}

// ---- Display forms of large numbers ----

constexpr double kPow1000[] = {1.0, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18};
// Indexed in step with kPow1000: entry k is the letter for 1000 to the power k. A new letter needs
// a new power and a higher kLastLetter, which keeps the search in LetterFor inside both arrays.
constexpr const char* kLetters[] = {"", "K", "M", "B", "T", "P", "E"};
constexpr int kLastLetter = 6;

// Which letter a value gets: 0 (none) below 1000 or below MinChange.
int LetterFor(double magnitude, double MinChange) {
    // Written as a negated comparison so that NaN also gets no letter. For 2500000 the search
    // starts at k = 1, moves to 2 because 1e6 is reached, and stops there because 1e9 is not.
    if (!(magnitude >= 1000.0) || magnitude < MinChange) return 0;
    int k = 1;
    while (k < kLastLetter && magnitude >= kPow1000[k + 1]) ++k;
    return k;
}

// ---- Numbers held in std::any ----

template <class... Ts>
struct TypeList {};
using IntegerKinds = TypeList<signed char, unsigned char, short, unsigned short, int, unsigned, long,
                              unsigned long, long long, unsigned long long>;
using FloatingKinds = TypeList<float, double, long double>;

// Calls f with the held value when o holds one of the listed types.
template <class... Ts, class F>
bool VisitAs(const std::any& o, TypeList<Ts...>, F&& f) {
    // The pointer form of any_cast gives null unless the held type matches exactly, so no
    // conversion happens here and nothing is thrown.
    auto one = [&](auto* held) {
        if (!held) return false;
        f(*held);
        return true;
    };
    // The fold stops at the first match, so f runs at most once. The result is false when no
    // listed type is held.
    return (one(std::any_cast<Ts>(&o)) || ...);
}

// Tests bool on its own because neither list contains it, and hands f an int 1 or 0. The callback
// must therefore accept every listed type as well as int.
template <class F>
bool VisitNumberOrBool(const std::any& o, F&& f) {
    if (const bool* b = std::any_cast<bool>(&o)) {
        f(*b ? 1 : 0);
        return true;
    }
    return VisitAs(o, IntegerKinds{}, f) || VisitAs(o, FloatingKinds{}, f);
}

}  // namespace

// ---- The shared random source ----

RandomSource& MyMath::SysRand() {
    if (!g_sys_rand) g_sys_rand = std::make_unique<RandomSource>();
    return *g_sys_rand;
}

bool MyMath::SysRandInit() {
    return g_sys_rand != nullptr;
}

void MyMath::Seed(std::uint32_t seed) {
    // Going through SysRand makes the generator if needed, so seeding works before the first draw.
    SysRand().Seed(seed);
}

// ---- Random draws ----

float MyMath::Random(float min, float max) {
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    // The weight is narrowed before the arithmetic, and KeepBelow then guards the sum, since
    // either step could round up to the open end.
    const float r = NarrowUnit(SysRand().NextDouble());
    return KeepBelow(lo + (hi - lo) * r, lo, hi);
}

double MyMath::Random(double min, double max) {
    const double lo = std::min(min, max);
    const double hi = std::max(min, max);
    const double r = SysRand().NextDouble();
    return KeepBelow(lo + (hi - lo) * r, lo, hi);
}

int MyMath::Random(int min, int max, bool IncludedMax) {
    // Held in 64 bits so that hi + 1 is computed without int overflow. Random(6, 1, true) becomes
    // a draw from 1 up to but excluding 7.
    const std::int64_t lo = std::min(min, max);
    const std::int64_t hi = std::max(min, max);
    const std::int64_t upper = (IncludedMax && hi != std::numeric_limits<int>::max()) ? hi + 1 : hi;
    return static_cast<int>(SysRand().NextInt(lo, upper));
}

std::uint32_t MyMath::Random(std::uint32_t min, std::uint32_t max, bool IncludedMax) {
    const std::uint32_t lo = std::min(min, max);
    const std::uint32_t hi = std::max(min, max);
    // The sum is a double, so it cannot wrap. For 1 and 6 with the maximum included, upper is 7: a
    // draw of 6.99 becomes 6, and 7 itself cannot appear because the double draw stays below
    // upper.
    const double upper = (IncludedMax && hi < std::numeric_limits<std::uint32_t>::max()) ? hi + 1.0 : hi;
    // The whole part of a uniform double in [lo, upper) is uniform over the whole numbers there.
    // (Rounding to the nearest instead would reach upper itself and halve lo's chance.)
    return static_cast<std::uint32_t>(std::floor(Random(static_cast<double>(lo), upper)));
}

float MyMath::Random() {
    return NarrowUnit(SysRand().NextDouble());
}

int MyMath::RandomExep(int min, int max, int Exeption) {
    const std::int64_t lo = std::min(min, max);
    const std::int64_t hi = std::max(min, max);
    // Mirrors the upper bound that Random uses with IncludedMax true, so the check below sees the
    // range that will really be drawn from. With the two largest ints as bounds only the smaller
    // can be drawn, and excluding it must end here rather than loop.
    const std::int64_t upper = hi != std::numeric_limits<int>::max() ? hi + 1 : hi;
    // A range of the one excluded value would be drawn from for ever.
    if (upper - lo <= 1 && lo == Exeption) {
        engine::LogError("MyMath.RandomExep: {}..{} holds no value but the excluded {}; giving {}", min, max,
                         Exeption, Exeption);
        return Exeption;
    }
    // At least one other value can be drawn at this point, so the loop ends in practice. Redrawing
    // leaves the remaining values equally likely, which shifting a refused draw would not.
    int draw = Random(min, max, true);
    while (draw == Exeption) draw = Random(min, max, true);
    return draw;
}

namespace {

// Draws until `acceptable` takes a draw. A range that holds (almost) nothing acceptable, such
// as one lying inside the tolerance of the excluded value, would be drawn from for ever: after
// this many refusals the last draw is given, and the log says so.
constexpr int kMaxRefusedDraws = 10000;

// Shared by the float and double forms of RandomExep. The caller supplies the draw and the test,
// so this code knows nothing of tolerances.
template <class F, class Draw, class Acceptable>
F DrawExcept(F min, F max, F Exeption, Draw draw, Acceptable acceptable) {
    // An empty range can only repeat its one value, so a refused one is reported at once instead
    // of after thousands of draws.
    if (min == max && !acceptable(min)) {
        engine::LogError("MyMath.RandomExep: {}..{} holds no value apart from {}; giving {}", min, max,
                         Exeption, min);
        return min;
    }
    F value = draw();
    for (int refused = 0; !acceptable(value); ++refused) {
        // The value returned here is still an unacceptable one, so callers cannot rely on the
        // exclusion for very narrow ranges.
        if (refused == kMaxRefusedDraws) {
            engine::LogError(
                "MyMath.RandomExep: {}..{} gave nothing but values near {} in {} draws; giving {}", min, max,
                Exeption, kMaxRefusedDraws, value);
            return value;
        }
        value = draw();
    }
    return value;
}

}  // namespace

// With Exact false the refused band follows the size of the values: around 10 it reaches about
// 0.25 to each side, and around 0 it is 0.2.
float MyMath::RandomExep(float min, float max, float Exeption, bool Exact) {
    return DrawExcept(
        min, max, Exeption, [&] { return Random(min, max); },
        [&](float v) { return Exact ? v != Exeption : !Approximately(v, Exeption, 0.025f); });
}

// The band is narrower than in the float form: about 0.1 to each side around 10, and 0.04 around
// 0.
double MyMath::RandomExep(double min, double max, double Exeption, bool Exact) {
    return DrawExcept(
        min, max, Exeption, [&] { return Random(min, max); },
        [&](double v) { return Exact ? v != Exeption : !Approximately(v, Exeption, 0.01); });
}

// Variation is a fraction, not a number of percent: 200 with 0.1 gives a value from 180 to 220.
// Seed has no effect on the shared source's behalf here, since the draw is not taken from it.
float MyMath::GetFloatByPercentVariation(float Orginal, float Variation) {
    return Orginal + Orginal * EngineRandom::Range(-Variation, Variation);
}

// Here Variation is in the value's own units: 200 with 0.1 stays within 199.9 to 200.1.
float MyMath::GetFloatByAbsoluteVariant(float Orginal, float Variation) {
    return Orginal + EngineRandom::Range(-Variation, Variation);
}

// ---- Comparisons and clamps ----

bool MyMath::Approximately(float a, float b, float ErrPercent) {
    // With ErrPercent 0.025, 100 and 102 match because 2 is below 2.55, and 0.1 and 0.25 match
    // through the floor of 0.2. As the test is strict, an ErrPercent of 0 makes even equal values
    // differ.
    const float tolerance = std::max(std::max(std::fabs(a), std::fabs(b)) * ErrPercent, 8.0f * ErrPercent);
    return std::fabs(b - a) < tolerance;
}

bool MyMath::Approximately(double a, double b, double ErrPercent) {
    const double tolerance = std::max(std::max(std::fabs(a), std::fabs(b)) * ErrPercent, 4.0 * ErrPercent);
    return std::fabs(b - a) < tolerance;
}

float MyMath::DiffBetween2Val(float a, float b) {
    return std::fabs(a - b);
}
double MyMath::DiffBetween2Val(double a, double b) {
    return std::fabs(a - b);
}
int MyMath::DiffBetween2Val(int a, int b) {
    // Unsigned subtraction wraps where signed overflow would be undefined. The largest int minus
    // -1 wraps to the smallest int, which Abs returns still negative.
    return Abs(static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)));
}

int MyMath::GetSetBitPos(int Org, int bitPos, BitConv Operation) {
    // Masking keeps the shift within 0 to 31, as a larger or negative shift is undefined: 33 picks
    // bit 1 and -1 picks bit 31.
    const std::uint32_t mask = 1u << (static_cast<std::uint32_t>(bitPos) & 31u);
    const auto org = static_cast<std::uint32_t>(Org);
    switch (Operation) {
        case BitConv::GetValue:
            return (org & mask) != 0 ? 1 : 0;
        case BitConv::SetTrue:
            return static_cast<int>(org | mask);
        case BitConv::SetFalse:
            return static_cast<int>(org & ~mask);
        case BitConv::ToggleIt:
            return static_cast<int>(org ^ mask);
    }
    // Reached only when a number outside the enumeration was cast to BitConv.
    return -1;
}

double MyMath::Clamp(double value, double Min, double Max) {
    return ClampEitherOrder(value, Min, Max);
}
float MyMath::Clamp(float value, float Min, float Max) {
    return ClampEitherOrder(value, Min, Max);
}
int MyMath::Clamp(int value, int Min, int Max) {
    return ClampEitherOrder(value, Min, Max);
}

// The order of arguments matters for NaN: each comparison with it is false, so val2 is returned.
// The floating forms of Min behave alike.
double MyMath::Max(double val1, double val2) {
    return val1 > val2 ? val1 : val2;
}
float MyMath::Max(float val1, float val2) {
    return val1 > val2 ? val1 : val2;
}
int MyMath::Max(int val1, int val2) {
    return val1 > val2 ? val1 : val2;
}
double MyMath::Min(double val1, double val2) {
    return val1 < val2 ? val1 : val2;
}
float MyMath::Min(float val1, float val2) {
    return val1 < val2 ? val1 : val2;
}
int MyMath::Min(int val1, int val2) {
    return val1 < val2 ? val1 : val2;
}

float MyMath::Abs(float val) {
    return val >= 0 ? val : -val;
}
double MyMath::Abs(double val) {
    return val >= 0 ? val : -val;
}
int MyMath::Abs(int val) {
    // Negating the smallest int would overflow, so it is caught before the minus sign is applied.
    return val >= 0 || val == std::numeric_limits<int>::min() ? val : -val;
}
std::int64_t MyMath::Abs(std::int64_t val) {
    return val >= 0 || val == std::numeric_limits<std::int64_t>::min() ? val : -val;
}

float MyMath::PowerP(float v, float p, bool KeepSign) {
    // std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken off
    // first and put back on request. PowerP(-2, 2, true) is therefore -4, not 4.
    if (v >= 0) return std::pow(v, p);
    const float r = std::pow(-v, p);
    return KeepSign ? -r : r;
}

double MyMath::PowerP(double v, double p, bool KeepSign) {
    if (v >= 0) return std::pow(v, p);
    const double r = std::pow(-v, p);
    return KeepSign ? -r : r;
}

double MyMath::Round(double val, int decimalPart) {
    assert(decimalPart >= 0 && "Round takes a number of decimals of 0 or more");
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The assert vanishes in builds with NDEBUG; the clamp then treats a negative count as 0 and
    // keeps the table index in range.
    const int decimals = std::clamp(decimalPart, 0, 15);
    if (!std::isfinite(val)) return val;
    const double scale = kPow10[decimals];
    // A huge val may overflow to infinity here; the test below catches that too and returns val
    // unchanged.
    const double scaled = val * scale;
    // From 2^52 on every double is a whole number: there is nothing left to round.
    if (std::fabs(scaled) >= 4503599627370496.0) return val;
    // Round(0.125, 2) scales to 12.5, goes to the even 12 and gives 0.12.
    return RoundHalfEven(scaled) / scale;
}

std::uint8_t MyMath::NumberOfSetBits(int i) {
    // popcount takes only unsigned types, hence the cast; -1 has all 32 bits set and gives 32.
    return static_cast<std::uint8_t>(std::popcount(static_cast<std::uint32_t>(i)));
}
int MyMath::NumberOfSetBits(std::uint32_t i) {
    return std::popcount(i);
}
std::uint8_t MyMath::NumberOfSetBits(std::int64_t i) {
    return static_cast<std::uint8_t>(std::popcount(static_cast<std::uint64_t>(i)));
}
std::uint8_t MyMath::NumberOfSetBits(std::uint64_t i) {
    return static_cast<std::uint8_t>(std::popcount(i));
}

// ---- Further helpers ----

void MyMath::SwapMinMax(float& min, float& max) {
    SwapIfGreater(min, max);
}
void MyMath::SwapMinMax(std::int64_t& min, std::int64_t& max) {
    SwapIfGreater(min, max);
}
void MyMath::SwapMinMax(double& min, double& max) {
    SwapIfGreater(min, max);
}
void MyMath::SwapMinMax(int& min, int& max) {
    SwapIfGreater(min, max);
}
void MyMath::SwapMinMax(std::uint32_t& min, std::uint32_t& max) {
    SwapIfGreater(min, max);
}

bool MyMath::CheckValuesMatches(float value, float min, float max, float variant) {
    // The sign of variant is dropped, so a negative one widens the interval as well instead of
    // shrinking it.
    const float spread = std::fabs(variant);
    return value >= std::min(min, max) - spread && value <= std::max(min, max) + spread;
}

bool MyMath::CheckValuesMatches(double value, double min, double max, double variant) {
    const double spread = std::fabs(variant);
    return value >= std::min(min, max) - spread && value <= std::max(min, max) + spread;
}

bool MyMath::DoesValuesMatches(float value, float min, float max) {
    // For a value of 10 the allowance is 0.95, so a range ending at 9.1 still matches and one
    // ending at 9 does not.
    return CheckValuesMatches(value, min, max, std::fabs(value) * 0.08f + 0.15f);
}

bool MyMath::DoesValuesMatches(double value, double min, double max) {
    return CheckValuesMatches(value, min, max, std::fabs(value) * 0.02 + 0.05);
}

bool MyMath::IsPrime(std::int64_t number) {
    if (number < 2) return false;
    // Settling even numbers here lets the loop try odd divisors only.
    if (number % 2 == 0) return number == 2;
    // d <= number / d is d <= floor(sqrt(number)) without the rounding of a floating root.
    for (std::int64_t d = 3; d <= number / d; d += 2)
        if (number % d == 0) return false;
    return true;
}

bool MyMath::IsDividable(int surat, int makhraj) {
    // 64-bit, so that the smallest int divided by -1 cannot overflow.
    if (makhraj == 0) return surat == 0;
    // The zero divisor has been answered above, as a remainder by 0 is undefined.
    return static_cast<std::int64_t>(surat) % makhraj == 0;
}

int MyMath::SumOfDigits(int n) {
    return SignedDigitSum(n);
}
int MyMath::SumOfDigits(std::uint32_t n) {
    return DigitSum(n);
}
int MyMath::SumOfDigits(std::int64_t n) {
    return SignedDigitSum(n);
}
int MyMath::SumOfDigits(std::uint64_t n) {
    return DigitSum(n);
}
int MyMath::SumOfDigits(float n) {
    // Widening a float to double is exact, so the digits are those of the float itself.
    return FloatingDigitSum(n);
}
int MyMath::SumOfDigits(double n) {
    return FloatingDigitSum(n);
}

float MyMath::Log10(float v) {
    // Zero gives minus infinity and a negative value gives NaN.
    return std::log10(v);
}
double MyMath::Log10(double v) {
    return std::log10(v);
}

std::string MyMath::NumToScienceModel(double val, double MinChange, std::string_view Format) {
    if (!std::isfinite(val)) return fmt::format("{}", val);
    // The letter is chosen from the unrounded value and not revised after formatting: 999999 with
    // "{:.2f}" reads "1000.00K", where NumToScienceRound gives "1M".
    const int k = LetterFor(std::fabs(val), MinChange);
    const double shown = val / kPow1000[k];
    std::string text;
    if (Format.empty()) {
        text = fmt::format("{}", shown);
    } else {
        try {
            // The pattern is known only at run time, so fmt checks it here and throws when it does
            // not fit a double.
            text = fmt::format(fmt::runtime(Format), shown);
        } catch (const fmt::format_error& e) {
            engine::LogError("MyMath.NumToScienceModel: bad number format \"{}\" ({})", Format, e.what());
            text = fmt::format("{}", shown);
        }
    }
    return text + kLetters[k];
}

std::string MyMath::NumToScienceRound(double val, double MinChange) {
    if (!std::isfinite(val)) return fmt::format("{}", val);
    int k = LetterFor(std::fabs(val), MinChange);
    // 999999 first becomes 999.999, which rounds to 1000 and sends it into the loop below. With
    // MinChange at 5000, 999.996 rounds to 1000 but gets no letter.
    double shown = Round(val / kPow1000[k], 2);
    // Rounding up to 1000 of a letter reads better as one of the next (999999 is "1M", not
    // "1000K"), as long as the rounded value would still get a letter.
    while (k < kLastLetter && std::fabs(shown) >= 1000.0 && std::fabs(shown) * kPow1000[k] >= MinChange) {
        ++k;
        // Starts again from val rather than from the rounded number, so rounding errors do not add
        // up.
        shown = Round(val / kPow1000[k], 2);
    }
    // Negative zero compares equal to 0, so -0.001, rounded to -0, is replaced by plain 0.
    if (shown == 0.0) shown = 0.0;  // no "-0"
    return fmt::format("{}", shown) + kLetters[k];
}

// ---- Numbers held as a general object ----

bool MyMath::FloatIntBool(const std::any& o) {
    // Only these exact types count: a held double or 64-bit integer gives false.
    return std::any_cast<float>(&o) || std::any_cast<int>(&o) || std::any_cast<bool>(&o);
}

bool MyMath::IsNumber(const std::any& o) {
    return IsIntegerNumber(o) || IsDecimalNumber(o);
}

bool MyMath::IsDecimalNumber(const std::any& o) {
    // The empty callback makes VisitAs a pure type test.
    return VisitAs(o, FloatingKinds{}, [](auto) {});
}

bool MyMath::IsIntegerNumber(const std::any& o) {
    return VisitAs(o, IntegerKinds{}, [](auto) {});
}

float MyMath::NumbersToFloat(const std::any& o) {
    // Stays 0 when the object is empty or holds another type, since the callback is then not run.
    float out = 0;
    VisitNumberOrBool(o, [&](auto v) { out = static_cast<float>(v); });
    return out;
}

double MyMath::NumbersToDouble(const std::any& o) {
    double out = 0;
    VisitNumberOrBool(o, [&](auto v) { out = static_cast<double>(v); });
    return out;
}

int MyMath::NumbersToInt(const std::any& o) {
    int out = 0;
    VisitNumberOrBool(o, [&](auto v) {
        using V = decltype(v);
        // Chosen at compile time for each held type, because the integer comparisons below do not
        // compile for floating types.
        if constexpr (std::is_floating_point_v<V>) {
            out = detail::TruncateToInteger<int>(v);
        } else {
            constexpr int lowest = std::numeric_limits<int>::min();
            constexpr int highest = std::numeric_limits<int>::max();
            // The std::cmp functions compare true values across signed and unsigned types, where a
            // plain comparison could convert a negative bound to a huge unsigned one. An unsigned
            // 3000000000 gives 2147483647.
            out = std::cmp_less(v, lowest)       ? lowest
                  : std::cmp_greater(v, highest) ? highest
                                                 : static_cast<int>(v);
        }
    });
    return out;
}

}  // namespace game
