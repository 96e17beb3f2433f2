// The clocks: scaling, the cap on one frame, fixed steps, and copies of templates.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/reflect/instantiate.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::Time;

// Sets the frame length by hand and checks what the game's clocks, the fixed steps and the
// end-of-frame removal make of it. Because the clock is a FixedClock, sums and step counts can be
// worked out beforehand. The last two tests use the same fixture for object lifetime: cloning a
// detached template, and destroying an object from another's OnDestroy.
class Clocks : public ::testing::Test {
  protected:
    // The cast holds because the fixture's engine is made without a clock of its own and then uses
    // a FixedClock.
    engine::FixedClock& Clock() { return static_cast<engine::FixedClock&>(engine.GetClock()); }
    engine::Engine engine;
};

TEST_F(Clocks, ScaledTimeFollowsTheScaleAndTheCapWhileRealTimeDoesNot) {
    Clock().SetFrameSeconds(0.1);
    engine.Frame();
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    Time::SetTimeScale(0.5f);
    engine.Frame();
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    Time::SetTimeScale(0);
    engine.Frame();
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    // Three frames of 0.1 s at scales 1, 0.5 and 0 add up to 0.1 + 0.05 + 0 = 0.15 s, against 0.3
    // s unscaled.
    EXPECT_NEAR(Time::TimeSinceStart(), 0.15, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.3, 1e-6);

    Time::SetTimeScale(-3);  // taken as 0
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    Time::SetTimeScale(1);
    Clock().SetFrameSeconds(5.0);  // a stall
    engine.Frame();
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::MaximumDeltaTime());
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 5.0f);
    EXPECT_EQ(Time::FrameCount(), 4);
}

TEST_F(Clocks, FixedStepsKeepPaceWithScaledTimeAndSeeTheFixedDelta) {
    struct Counter : engine::Component {
        int steps = 0;
        float seen = 0;
        void FixedUpdate() override {
            ++steps;
            // Inside a fixed step DeltaTime reads as the step, 0.02 s, and not as the frame's 0.01
            // s.
            seen = Time::DeltaTime();
        }
    };
    auto& c = GameObject::Create("g").AddComponent<Counter>();
    Clock().SetFrameSeconds(0.01);
    engine.RunFrames(100);  // 1 s of frames
    EXPECT_EQ(c.steps, 50);
    EXPECT_FLOAT_EQ(c.seen, 0.02f);
    Clock().SetFrameSeconds(5.0);
    engine.Frame();  // capped at 1/3 s: 16 steps, not 250
    // 1/3 s holds 16 whole steps of 0.02 s, so the count goes from 50 to 66.
    EXPECT_EQ(c.steps, 66);
}

TEST_F(Clocks, InstantiateCopiesTheSubtreeInTheWorld) {
    struct Part : engine::Component {
        int value = 0;
        int awakes = 0;
        void Awake() override { ++awakes; }
    };
    auto tmpl = GameObject::CreateDetached("Star");
    tmpl->SetTag("Pickup");
    tmpl->SetLayer(8);
    tmpl->GetTransform().SetLocalPosition({1, 2, 0});
    tmpl->AddComponent<Part>().value = 7;
    auto& glow = tmpl->AttachChild(GameObject::CreateDetached("Glow"));
    glow.SetActive(false);
    glow.AddComponent<Part>();

    auto& parent = GameObject::Create("Stars");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    GameObject& copy = engine::Instantiate(*tmpl, &parent);
    EXPECT_EQ(copy.Name(), "Star(Clone)");
    EXPECT_EQ(copy.Tag(), "Pickup");
    EXPECT_EQ(copy.Layer(), 8);
    EXPECT_EQ(copy.Parent(), &parent);
    // The local position is kept under the new parent: 10 + 1 = 11.
    EXPECT_FLOAT_EQ(copy.GetTransform().Position().x, 11.0f);
    auto* part = copy.GetComponent<Part>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->value, 7);
    EXPECT_EQ(part->awakes, 1) << "the copy comes alive in the world";
    EXPECT_EQ(tmpl->GetComponent<Part>()->awakes, 0) << "the template never does";
    ASSERT_EQ(copy.ChildCount(), 1u);
    EXPECT_EQ(copy.Child(0)->Name(), "Glow");
    EXPECT_FALSE(copy.Child(0)->ActiveSelf());
    // Glow's own inactive flag was copied, so its part doesn't awake even though the parent is
    // live.
    EXPECT_EQ(copy.Child(0)->GetComponent<Part>()->awakes, 0);

    // This overload makes a root at the given position, which replaces the template's own y of 2.
    GameObject& placed = engine::Instantiate(*tmpl, {0, 5, 0}, engine::Quat(1, 0, 0, 0));
    EXPECT_EQ(placed.Parent(), nullptr);
    EXPECT_FLOAT_EQ(placed.GetTransform().Position().y, 5.0f);
}

TEST_F(Clocks, DestroyedDuringOnDestroyGoesInTheSamePass) {
    struct Chain : engine::Component {
        engine::Ref<GameObject> next;
        // Marks b while the removal of a is under way. For the count to be 0 after one frame, the
        // pass has to pick up objects marked during it.
        void OnDestroy() override { engine::Destroy(next.Get()); }
    };
    auto& a = GameObject::Create("a");
    auto& b = GameObject::Create("b");
    a.AddComponent<Chain>().next = &b;
    engine::Destroy(&a);
    engine.Frame();
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

}  // namespace
