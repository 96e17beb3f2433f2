/*
 * Builds overlay shapes out of straight lines and holds timed lines until they expire. The two
 * append functions only push onto the caller's list. Add stamps a line with the engine's clock,
 * and Animate later compares that stamp with the same clock to decide what goes.
 */
#include "engine/render/debug_lines.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318531f;
}

void AppendCircle(std::vector<DebugLine>& out, Vec2 centre, float radius, ColorRGBA color, int segments) {
    // Fewer than three segments enclose no area, and zero would divide by zero below.
    segments = std::max(segments, 3);
    Vec3 previous(centre.x + radius, centre.y, 0);
    for (int i = 1; i <= segments; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 next(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0);
        out.push_back({previous, next, color});
        previous = next;
    }
}

void AppendArrow(std::vector<DebugLine>& out, Vec2 from, Vec2 to, ColorRGBA color, float head) {
    out.push_back({Vec3(from, 0), Vec3(to, 0), color});
    const Vec2 d = to - from;
    const float length = glm::length(d);
    // An arrow without length keeps its shaft line but gets no head, because the division below
    // would give NaN.
    if (length <= 0) return;
    // Two barbs at 30 degrees either side of the shaft, never longer than half of it.
    const Vec2 back = -d / length * std::min(head, 0.5f * length);
    // From (0, 0) to (4, 0) with a head of 0.25, back is (-0.25, 0) and the barbs end near (3.78,
    // -0.125) and (3.78, 0.125).
    const float c = std::cos(0.5236f), s = std::sin(0.5236f);
    const Vec2 left(back.x * c - back.y * s, back.x * s + back.y * c);
    const Vec2 right(back.x * c + back.y * s, -back.x * s + back.y * c);
    out.push_back({Vec3(to, 0), Vec3(to + left, 0), color});
    out.push_back({Vec3(to, 0), Vec3(to + right, 0), color});
}

DebugLines& DebugLines::Of(Engine& engine) {
    if (auto* module = engine.FindModule<DebugLines>()) return *module;
    return engine.AddModule(std::make_unique<DebugLines>(engine));
}

void DebugLines::Add(Vec3 from, Vec3 to, ColorRGBA color, float seconds) {
    const TimeState& now = engine_->TimeNow();
    const bool one_frame = !(seconds > 0);  // NaN counts as no time
    lines_.push_back(
        {{from, to, color}, one_frame ? now.time : now.time + seconds, now.frame_count, one_frame});
}

std::vector<DebugLine> DebugLines::Lines() const {
    std::vector<DebugLine> out;
    out.reserve(lines_.size());
    for (const Timed& t : lines_) out.push_back(t.line);
    return out;
}

void DebugLines::Animate() {
    if (lines_.empty()) return;
    const TimeState& now = engine_->TimeNow();
    // One-frame lines go by frame number, so they go even while the clock stands still. A line
    // added at time 10 for 2 seconds goes once the time is 12 or more.
    std::erase_if(lines_, [&](const Timed& t) {
        return t.one_frame ? t.frame < now.frame_count : now.time >= t.expires;
    });
}

}  // namespace engine
