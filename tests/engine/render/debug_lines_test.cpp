// Timed debug lines: how long each lives on the frame clock, and the shapes overlays are made of.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/render/debug_lines.hpp"

namespace {

using engine::ColorRGBA;
using engine::DebugLine;
using engine::DebugLines;
using engine::Vec2;
using engine::Vec3;

constexpr ColorRGBA kRed{1, 0, 0, 1};

TEST(DebugLines, OneFrameLinesLastTheirFrameAndTimedOnesTheirGameSeconds) {
    engine::Engine engine(std::make_unique<engine::FixedClock>(0.1));
    auto& lines = DebugLines::Of(engine);
    EXPECT_EQ(&DebugLines::Of(engine), &lines) << "one per engine";
    engine.Frame();
    lines.Add({0, 0, 0}, {1, 0, 0}, kRed, 0);
    lines.Add({0, 0, 0}, {0, 1, 0}, kRed, -3);
    lines.Add({0, 0, 0}, {0, 0, 1}, kRed, std::nanf(""));
    lines.Add({1, 1, 0}, {2, 2, 0}, {0, 1, 0, 1}, 0.25f);
    ASSERT_EQ(lines.Count(), 4u);
    EXPECT_EQ(lines.Lines()[3], (DebugLine{{1, 1, 0}, {2, 2, 0}, {0, 1, 0, 1}}));

    // The frame they were added in still shows them; the next drops the one-frame lines.
    engine.Frame();
    ASSERT_EQ(lines.Count(), 1u);
    EXPECT_EQ(lines.Lines()[0].to, Vec3(2, 2, 0));
    engine.Frame();  // 0.2 s of the 0.25
    EXPECT_EQ(lines.Count(), 1u);
    engine.Frame();
    EXPECT_EQ(lines.Count(), 0u);

    // Game time, not real time: a frozen game keeps its lines.
    lines.Add({0, 0, 0}, {1, 0, 0}, kRed, 0.05f);
    engine::Time::SetTimeScale(0);
    engine.RunFrames(5);
    EXPECT_EQ(lines.Count(), 1u);
    engine::Time::SetTimeScale(1);
    engine.Frame();
    EXPECT_EQ(lines.Count(), 0u);
}

TEST(DebugLines, CirclesAndArrowsAreClosedAndPointTheirWay) {
    std::vector<DebugLine> out;
    engine::AppendCircle(out, {1, -1}, 2, kRed, 8);
    ASSERT_EQ(out.size(), 8u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(glm::length(Vec2(out[i].from) - Vec2(1, -1)), 2, 1e-5f);
        const DebugLine& next = out[(i + 1) % out.size()];
        EXPECT_NEAR(glm::length(out[i].to - next.from), 0, 1e-5f) << "closed round";
    }

    out.clear();
    engine::AppendArrow(out, {0, 0}, {4, 0}, kRed, 0.5f);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].to, Vec3(4, 0, 0));
    for (int barb : {1, 2}) {
        EXPECT_EQ(out[barb].from, Vec3(4, 0, 0));
        EXPECT_LT(out[barb].to.x, 4.0f) << "barbs point back along the shaft";
        EXPECT_NEAR(glm::length(out[barb].to - out[barb].from), 0.5f, 1e-5f);
    }
    EXPECT_NEAR(out[1].to.y, -out[2].to.y, 1e-5f);
    // A head never outgrows a short shaft; a shaft of no length has no head.
    out.clear();
    engine::AppendArrow(out, {0, 0}, {0.2f, 0}, kRed, 1);
    EXPECT_NEAR(glm::length(out[1].to - out[1].from), 0.1f, 1e-5f);
    out.clear();
    engine::AppendArrow(out, {1, 1}, {1, 1}, kRed);
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace
