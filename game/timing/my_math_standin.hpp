#pragma once
// Temporary: the shared random draw that timing needs, until the game's math library is in.
// Same name and signature as the real one, so switching over is a change of include.

#include <cstdint>
#include <limits>
#include <random>
#include <utility>

namespace game {

class MyMath {
  public:
    // A whole number in [lo, hi) or, with IncludedMax, [lo, hi] (exclusive again when hi is
    // the largest int); lo when the bounds are equal. Bounds in either order.
    static int Random(int min, int max, bool IncludedMax) {
        if (min > max) std::swap(min, max);
        if (min == max) return min;
        std::int64_t hi = max;
        if (!IncludedMax || max == std::numeric_limits<int>::max()) hi -= 1;
        static std::mt19937 generator;
        std::uniform_int_distribution<std::int64_t> dist(min, hi);
        return static_cast<int>(dist(generator));
    }
};

}  // namespace game
