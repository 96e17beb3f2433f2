/*
 * Runs three frames and checks that the one created object remains.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

TEST(Smoke, FrameRuns) {
    engine::Engine e;
    engine::GameObject::Create("a");
    e.RunFrames(3);
    EXPECT_EQ(e.ObjectCount(), 1u);
}
