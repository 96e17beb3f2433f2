#pragma once
// The game's pseudo-random generators. RandomSource wraps one standard generator with the few
// draws the game needs of it. EngineRandom is the scene side's own source, with inclusive float
// ranges; it is a separate generator, so that drawing from it never shifts MyMath's shared one.

#include <cstdint>
#include <random>

namespace game {

// One standard pseudo-random generator (a Mersenne twister with its default seed unless seeded).
// Nothing in the game depends on the particular sequence; tests seed it to repeat a run.
class RandomSource {
  public:
    RandomSource() = default;
    explicit RandomSource(std::uint32_t seed) : engine_(seed) {}

    void Seed(std::uint32_t seed) { engine_.seed(seed); }

    // Uniform in [0, 1), from 53 random bits (never 1).
    double NextDouble();
    // Uniform in [0, 1], both ends included.
    double NextUnit();
    // Uniform whole number in [a, b); a when b is not above a.
    std::int64_t NextInt(std::int64_t a, std::int64_t b);

  private:
    std::mt19937 engine_;
};

// The engine-side random source that effects and variations draw from: floats over closed
// ranges. One generator for the whole process, made on first use and started afresh with every
// engine (as MyMath's shared one is).
class EngineRandom {
  public:
    // Uniform in [0, 1], both ends included.
    static float Value();
    // Uniform in [min(a, b), max(a, b)], both ends included.
    static float Range(float a, float b);
    // Uniform whole number in [a, b); a when b is not above a.
    static int RangeInt(int a, int b);
    static void Seed(std::uint32_t seed);

  private:
    static RandomSource& Source();
};

}  // namespace game
