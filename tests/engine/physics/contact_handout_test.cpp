// The hand-out of contacts after each step: listeners found once per object stay right when
// components come and go (also during a callback), a pair ended by a callback gets one Exit,
// the pair table keeps every pair through heavy churn, and a collider reshaped in place keeps
// its pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/pair_index.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "tests/support/log_capture.hpp"

namespace contact_handout_test {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using namespace engine::physics;

std::vector<std::string> g_calls;

class Ear : public engine::Component, public ContactListener2D {
  public:
    std::string label = "ear";
    void OnCollisionEnter2D(const Collision2D& c) override { Note("enter", c.Other.Get()); }
    void OnCollisionStay2D(const Collision2D& c) override { Note("stay", c.Other.Get()); }
    void OnCollisionExit2D(const Collision2D& c) override { Note("exit", c.Other.Get()); }
    void OnTriggerEnter2D(Collider2D& other) override { Note("t-enter", &other); }
    void OnTriggerStay2D(Collider2D& other) override { Note("t-stay", &other); }
    void OnTriggerExit2D(Collider2D& other) override { Note("t-exit", &other); }

  protected:
    virtual void Note(const char* what, const Collider2D* other) {
        g_calls.push_back(Owner().Name() + "/" + label + " " + what + " " +
                          (other ? other->Owner().Name() : "none"));
    }
};

// Hears its first call, then adds another listener to its object: that one hears the same call.
class Budding : public Ear {
  protected:
    void Note(const char* what, const Collider2D* other) override {
        Ear::Note(what, other);
        if (budded_) return;
        budded_ = true;
        Owner().AddComponent<Ear>().label = "bud";
    }
    bool budded_ = false;
};

// On its first Stay from anyone but `victim`, disables the victim's collider.
class Switcher : public Ear {
  public:
    GameObject* victim = nullptr;

  protected:
    void Note(const char* what, const Collider2D* other) override {
        Ear::Note(what, other);
        if (done_ || std::string(what) != "t-stay" || &other->Owner() == victim) return;
        done_ = true;
        victim->GetComponent<Collider2D>()->SetEnabled(false);
    }
    bool done_ = false;
};

GameObject& Ground() {
    GameObject& g = GameObject::Create("Ground");
    auto& box = g.AddComponent<BoxCollider2D>();
    box.Size = {10, 1};
    box.Rebuild();
    return g;
}

GameObject& Puck(const std::string& name, Vec2 at, float gravity_scale = 1) {
    GameObject& g = GameObject::Create(name);
    g.GetTransform().SetPosition(Vec3(at, 0));
    g.AddComponent<Rigidbody2D>().SetGravityScale(gravity_scale);
    g.AddComponent<CircleCollider2D>().Radius = 0.5f;
    return g;
}

std::size_t Count(const std::string& call) {
    return static_cast<std::size_t>(std::count(g_calls.begin(), g_calls.end(), call));
}

TEST(ContactHandout, ListenersAddedOrRemovedMidContactAreHeardOrNot) {
    g_calls.clear();
    engine::Engine engine;
    Install(engine);
    GameObject& ground = Ground();
    Puck("Puck", {0, 1});
    engine.RunFrames(45);  // resting, nobody listening
    EXPECT_TRUE(g_calls.empty());

    Ear& late = ground.AddComponent<Ear>();
    engine.Frame();
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.back(), "Ground/ear stay Puck");  // joins the contact as it goes on

    engine::Destroy(&late);
    engine.Frame();  // gone at the end of this frame
    g_calls.clear();
    engine.RunFrames(3);
    EXPECT_TRUE(g_calls.empty());
}

TEST(ContactHandout, AListenerAddedDuringACallbackHearsItToo) {
    g_calls.clear();
    engine::Engine engine;
    Install(engine);
    Ground().AddComponent<Budding>();
    Puck("Puck", {0, 1.2f});
    engine.RunFrames(30);
    ASSERT_GE(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0], "Ground/ear enter Puck");
    EXPECT_EQ(g_calls[1], "Ground/bud enter Puck");
    EXPECT_EQ(g_calls.back(), "Ground/bud stay Puck");
    EXPECT_EQ(Count("Ground/bud enter Puck"), 1u);
}

// A trigger zone holding two pucks: a callback about one puck disables the other's collider.
// That pair ends at once with one Exit on each side, and nothing of it comes after.
TEST(ContactHandout, APairEndedByACallbackGetsOneExit) {
    for (int victim_index : {0, 1}) {
        SCOPED_TRACE(victim_index);
        g_calls.clear();
        engine::Engine engine;
        Install(engine);
        GameObject& zone = GameObject::Create("Zone");
        auto& box = zone.AddComponent<BoxCollider2D>();
        box.Size = {6, 6};
        box.IsTrigger = true;
        box.Rebuild();
        auto& switcher = zone.AddComponent<Switcher>();
        GameObject& a = Puck("A", {-1, 0}, 0);
        GameObject& b = Puck("B", {1, 0}, 0);
        a.AddComponent<Ear>();
        b.AddComponent<Ear>();
        GameObject& victim = victim_index == 0 ? a : b;
        const std::string name = victim.Name();
        switcher.victim = &victim;
        engine.RunFrames(6);
        EXPECT_EQ(Count("Zone/ear t-exit " + name), 1u);
        EXPECT_EQ(Count(name + "/ear t-exit Zone"), 1u);
        EXPECT_EQ(g_calls.end(),
                  std::find(std::find(g_calls.begin(), g_calls.end(), "Zone/ear t-exit " + name),
                            g_calls.end(), "Zone/ear t-stay " + name));
        EXPECT_EQ(engine.FindModule<Physics2D>()->TouchingPairCount(), 1u);
    }
}

// A trigger strip on a kinematic body, stretched and shrunk by its scale as a spring's is, with
// a puck off its end: reshaped, the strip reaches the puck at once for a query, enters once,
// stays through further reshapes without an Exit, and leaves once when it shrinks away.
TEST(ContactHandout, AReshapedColliderKeepsItsPairsAndTakesItsSizeAtOnce) {
    g_calls.clear();
    engine::Engine engine;
    engine::Time::SetFixedDeltaTime(1.0f / 45.0f);  // one step a frame
    Physics2D& physics = Install(engine);
    GameObject& strip = GameObject::Create("Strip");
    strip.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
    auto& box = strip.AddComponent<BoxCollider2D>();
    box.IsTrigger = true;
    strip.AddComponent<Ear>();
    Puck("Puck", {2, 0}, 0);
    engine.RunFrames(3);
    const auto reaches_puck = [&] {
        return physics.OverlapCircleAll({2, 0}, 0.01f, engine::LayerMask(~0u)).size() == 2;
    };
    EXPECT_FALSE(reaches_puck());

    strip.GetTransform().SetLocalScale(Vec3(4, 0.1f, 1));
    box.Reshape();
    EXPECT_TRUE(reaches_puck()) << "before the next step";
    engine.Frame();
    EXPECT_EQ(g_calls, std::vector<std::string>{"Strip/ear t-enter Puck"});
    for (int i = 0; i < 5; ++i) {
        strip.GetTransform().SetLocalScale(Vec3(4.2f + 0.1f * static_cast<float>(i), 0.1f, 1));
        box.Reshape();
        engine.Frame();
    }
    EXPECT_EQ(Count("Strip/ear t-enter Puck"), 1u);
    EXPECT_EQ(Count("Strip/ear t-exit Puck"), 0u);

    strip.GetTransform().SetLocalScale(Vec3(1, 0.1f, 1));
    box.Reshape();
    EXPECT_FALSE(reaches_puck());
    engine.Frame();
    EXPECT_EQ(g_calls.back(), "Strip/ear t-exit Puck");
    EXPECT_EQ(Count("Strip/ear t-exit Puck"), 1u);
}

// A shape that cannot take its new fields in place is made anew, as Rebuild makes it: another
// number of edges; fields that make no shape (refused once, not again at the step).
TEST(ContactHandout, AReshapeThatCannotFitInPlaceMakesTheShapeAnew) {
    engine::Engine engine;
    Physics2D& physics = Install(engine);
    const auto found_at = [&](Vec2 at) {
        return !physics.OverlapCircleAll(at, 0.01f, engine::LayerMask(~0u)).empty();
    };

    GameObject& wall = GameObject::Create("Wall");
    auto& edges = wall.AddComponent<EdgeCollider2D>();
    edges.Points = {{5, 0}, {6, 0}};
    edges.Rebuild();
    edges.Points = {{5, 0}, {6, 0}, {6, 1}};
    edges.Reshape();
    EXPECT_TRUE(found_at({5.5f, 0}));
    EXPECT_TRUE(found_at({6, 0.5f}));

    testsupport::LogCapture log;
    GameObject& wedge = GameObject::Create("Wedge");
    auto& wedge_shape = wedge.AddComponent<PolygonCollider2D>();
    wedge.GetTransform().SetPosition(Vec3(-5, 0, 0));
    wedge_shape.Rebuild();
    ASSERT_TRUE(found_at({-5, 0}));
    wedge_shape.Points = {{0, 0}, {1, 0}, {2, 0}};
    wedge_shape.Reshape();
    EXPECT_FALSE(wedge_shape.HasShape());
    EXPECT_FALSE(found_at({-5, 0}));
    EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 1u);
    engine.Frame();
    EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 1u) << "not made again at the step";
}

// The body's turning comes back to the transform all the way round, either way.
TEST(ContactHandout, SpinComesBackToTheTransformAllTheWayRound) {
    for (float degrees_per_second : {200.0f, -200.0f}) {
        engine::Engine engine;
        engine::Time::SetFixedDeltaTime(1.0f / 45.0f);  // one step a frame
        Install(engine);
        GameObject& puck = GameObject::Create("Puck");
        auto& body = puck.AddComponent<Rigidbody2D>();
        body.SetGravityScale(0);
        puck.AddComponent<CircleCollider2D>();
        body.AngularDrag = 0;
        body.SetEnabled(false);  // the drag is taken when the body is made
        body.SetEnabled(true);
        engine.Frame();
        body.SetAngularVelocity(degrees_per_second);
        for (int frame = 1; frame <= 90; ++frame) {
            engine.Frame();
            const float expected =
                std::fmod(degrees_per_second * static_cast<float>(frame) / 45.0f + 720.0f, 360.0f);
            float diff = std::abs(puck.GetTransform().EulerAngles().z - expected);
            diff = std::min(diff, 360.0f - diff);
            ASSERT_LT(diff, 0.01f) << degrees_per_second << " deg/s, frame " << frame;
        }
    }
}

// The pair table against a plain map, through inserts, updates and erases that collide.
TEST(ContactHandout, PairIndexKeepsEveryPairThroughChurn) {
    PairIndex index(4);
    std::map<std::pair<std::uintptr_t, std::uintptr_t>, std::uint32_t> model;
    std::mt19937 random(7);
    const auto key = [](std::uintptr_t a, std::uintptr_t b) {
        return PairIndex::Key{reinterpret_cast<Collider2D*>(a * 64), reinterpret_cast<Collider2D*>(b * 64)};
    };
    for (int step = 0; step < 20000; ++step) {
        const std::uintptr_t a = random() % 40, b = random() % 40;
        const std::uint32_t value = random() % 1000;
        if (random() % 3 == 0) {
            index.Erase(key(a, b));
            model.erase({a, b});
        } else {
            index.Set(key(a, b), value);
            model[{a, b}] = value;
        }
        if (step % 500 == 0 || step == 19999) {
            ASSERT_EQ(index.Size(), model.size());
            for (std::uintptr_t x = 0; x < 40; ++x)
                for (std::uintptr_t y = 0; y < 40; ++y) {
                    const auto it = model.find({x, y});
                    ASSERT_EQ(index.Find(key(x, y)), it == model.end() ? PairIndex::kNone : it->second);
                }
        }
    }
}

}  // namespace contact_handout_test
