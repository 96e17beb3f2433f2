#include "game/shared/random_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/register_types.hpp"

namespace game {

double RandomSource::NextDouble() {
    // 27 + 26 bits make a 53-bit fraction: every double in [0, 1) on a 2^-53 grid, and never 1
    // (the standard canonical draw may round up to 1 on some libraries).
    const std::uint32_t hi = engine_() >> 5;
    const std::uint32_t lo = engine_() >> 6;
    return (hi * 67108864.0 + lo) * (1.0 / 9007199254740992.0);
}

double RandomSource::NextUnit() {
    return engine_() * (1.0 / 4294967295.0);
}

std::int64_t RandomSource::NextInt(std::int64_t a, std::int64_t b) {
    if (b <= a) return a;
    std::uniform_int_distribution<std::int64_t> pick(a, b - 1);
    return pick(engine_);
}

RandomSource& EngineRandom::Source() {
    static RandomSource source;
    return source;
}

float EngineRandom::Value() {
    return static_cast<float>(Source().NextUnit());
}

float EngineRandom::Range(float a, float b) {
    // lerp keeps both ends exact and the result inside the closed range.
    return std::lerp(std::min(a, b), std::max(a, b), Value());
}

int EngineRandom::RangeInt(int a, int b) {
    return static_cast<int>(Source().NextInt(a, b));
}

void EngineRandom::Seed(std::uint32_t seed) {
    Source().Seed(seed);
}

void RegisterRandomSources() {
    // Every engine draws from a fresh start, as the first one of a process does: a level plays
    // the same after other levels (or after another tool's run in the same process) as on its own.
    engine::Engine::AddStaticsReset([] {
        EngineRandom::Seed(std::mt19937::default_seed);
        MyMath::Seed(std::mt19937::default_seed);
    });
}

}  // namespace game
