// Springs on the ball test level: one spring object per anchored entry, tied by a joint that
// holds or breaks, the body's drag raised while any spring lives, the strip drawn as it is made
// and then redrawn one step behind and only when something moved, the explosion breaking
// springs along their length, and templates that cannot make a spring refused at load.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collider2d.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/renderers.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "game/elements/springs.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using balltest::BallLevel;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::physics::Rigidbody2D;
using engine::physics::RigidbodyType2D;
using engine::physics::SpringJoint2D;
using game::AddSpring;
using game::UvSpring;

// A layer number, not a mask: it is handed to Hang as LayerSpring and compared with
// Owner().Layer().
constexpr int kHitPlayerOnly = 13;

// The springs are made from `templ` while Hang adopts the body, so a test that needs another break
// power, tiling or length must edit `templ` before it calls Hang. Each test has a template of its
// own, and such edits do not carry over.
struct Springs : ::testing::Test {
    BallLevel level;
    std::unique_ptr<GameObject> templ = MakeTemplate();

    // A spring template as a level holds one: the strip (2.88 units tall at scale 1), its
    // trigger collider on a kinematic body, and the break effect, asleep.
    static std::unique_ptr<GameObject> MakeTemplate() {
        auto t = GameObject::CreateDetached("Spring");
        // Differs from the body's layer 10 and from the 13 that Hang passes by default, so the
        // layer test can tell which of the three a spring ended up with.
        t->SetLayer(12);
        t->AddComponent<UvSpring>();
        auto& strip = t->AddComponent<engine::SpriteRenderer>();
        // The height against which the strip is scaled: a spring 2 units long gets a y scale of 2
        // / 2.88, about 0.694.
        strip.Size = {1, 2.88f};
        strip.MaterialName = "SpringStrip";
        auto& body = t->AddComponent<Rigidbody2D>();
        body.BodyType = RigidbodyType2D::Kinematic;
        auto& box = t->AddComponent<engine::physics::BoxCollider2D>();
        box.Size = {1, 2.88f};
        box.IsTrigger = true;
        auto effect = GameObject::CreateDetached("ParticleBreakSpring");
        // Starts inactive so that the break test can see the break switch it on.
        effect->SetActive(false);
        t->AttachChild(std::move(effect));
        return t;
    }

    // Makes the far end of a spring, directly in the world. The type is therefore changed through
    // SetBodyType, while the detached objects elsewhere have the BodyType field written before
    // they are adopted.
    Rigidbody2D& Body(const char* name, Vec3 at, RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        auto& g = GameObject::Create(name);
        g.GetTransform().SetPosition(at);
        auto& rb = g.AddComponent<Rigidbody2D>();
        rb.SetBodyType(type);
        g.AddComponent<engine::physics::CircleCollider2D>().Radius = 0.1f;
        return rb;
    }

    // A body at `at` hung on `anchors`, built detached and adopted so that its springs are made
    // as the level's are, at creation.
    AddSpring& Hang(const char* name, Vec3 at, std::vector<game::SpringAnchor> anchors, int layer_spring = 13,
                    RigidbodyType2D type = RigidbodyType2D::Dynamic, float drag = 0.5f) {
        auto g = GameObject::CreateDetached(name);
        g->SetLayer(10);
        g->GetTransform().SetPosition(at);
        auto& rb = g->AddComponent<Rigidbody2D>();
        rb.BodyType = type;
        rb.LinearDrag = drag;
        g->AddComponent<engine::physics::CircleCollider2D>().Radius = 0.2f;
        // The fields of AddSpring have to be filled in before AdoptRoot below, which is when it
        // reads them and makes the springs. The reference stays good afterwards, since moving the
        // unique_ptr does not move the object it points to.
        auto& add = g->AddComponent<AddSpring>();
        add.SpringTemplate = templ.get();
        // The field has the type of a mask, but its bits are read as a plain number. The cast lets
        // -1 through as 0xFFFFFFFF, one of the cases of the layer test.
        add.LayerSpring = engine::LayerMask(static_cast<std::uint32_t>(layer_spring));
        add.SpringAnchors = std::move(anchors);
        level.engine.AdoptRoot(std::move(g));
        return add;
    }

    // The springs are direct children of the hung body and come in the order of its anchored
    // entries. An entry without a body leaves no gap, so an index here can be lower than the one
    // in SpringAnchors. Broken springs are listed too, as their objects stay.
    static std::vector<UvSpring*> SpringsOf(const AddSpring& add) {
        std::vector<UvSpring*> out;
        for (const auto& child : add.Owner().Children())
            if (auto* s = child->GetComponent<UvSpring>()) out.push_back(s);
        return out;
    }
    static float Drag(const AddSpring& add) { return add.Owner().GetComponent<Rigidbody2D>()->LinearDrag; }
};

TEST_F(Springs, EachAnchoredEntryMakesASpringTiedToTheBodyAndRaisesItsDragOnce) {
    auto& wide = Body("Wide", Vec3(1.5f, 2, 0), RigidbodyType2D::Static);
    wide.GetTransform().SetLocalScale(Vec3(2, 1, 1));
    auto& plain = Body("Plain", Vec3(-1.5f, 2, 0), RigidbodyType2D::Static);
    // The empty entry stands in the middle on purpose: the third entry must become the second
    // spring, with its own frequency of 2 and not the 5 of the entry passed over.
    AddSpring& add = Hang("Crate", Vec3(0, 0, 0), {{&wide, 3}, {nullptr, 5}, {&plain, 2}});

    const std::vector<UvSpring*> springs = SpringsOf(add);
    ASSERT_EQ(springs.size(), 2u) << "the entry without a body makes nothing";
    EXPECT_EQ(springs[0]->Anchor.Get(), &wide);
    EXPECT_EQ(springs[0]->Frequency, 3);
    EXPECT_EQ(springs[1]->Anchor.Get(), &plain);
    EXPECT_EQ(add.hasAnchor.count, 2);
    EXPECT_TRUE(add.HasAnchor());
    // Two springs, yet the drag is 8 and not raised twice. The second must not save the raised
    // value as the one to return to, which is why DragDef is checked to be the original 0.5.
    EXPECT_EQ(Drag(add), 8);
    EXPECT_EQ(add.DragDef, 0.5f);
    EXPECT_NE(add.UT, game::MyContTime::UpdateType::None);

    const std::vector<SpringJoint2D*> joints = add.Owner().GetComponents<SpringJoint2D>();
    ASSERT_EQ(joints.size(), 2u);
    // The rest length follows the anchor's scale, (x + y) * 0.25 + 0.75. The wide anchor, scaled 2
    // by 1, gives 1.5; the plain one, 1 by 1, gives 0.5 + 0.75 = 1.25.
    const float distances[] = {(2 + 1) * 0.25f + 0.75f, 1.25f};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(springs[i]->SJ.Get(), joints[i]);
        EXPECT_EQ(joints[i]->ConnectedBody.Get(), springs[i]->Anchor.Get());
        EXPECT_EQ(joints[i]->Frequency, springs[i]->Frequency);
        EXPECT_FLOAT_EQ(joints[i]->Distance, distances[i]);
        EXPECT_FALSE(joints[i]->AutoConfigureDistance);
        EXPECT_EQ(joints[i]->Anchor, Vec2(0, 0));
        EXPECT_EQ(joints[i]->ConnectedAnchor, Vec2(0, 0));
        EXPECT_TRUE(joints[i]->EnableCollision);
        EXPECT_EQ(joints[i]->BreakForce, std::numeric_limits<float>::infinity()) << "5000000 is unbreakable";
        EXPECT_TRUE(springs[i]->Continue);
    }
    // The joint components are there from creation, but whether the joints are made is asked after
    // a physics step has had its chance.
    level.engine.Frame();
    EXPECT_TRUE(joints[0]->IsMade());
    EXPECT_TRUE(joints[1]->IsMade());

    add.SetEnabled(false);
    EXPECT_EQ(add.UT, game::MyContTime::UpdateType::None);
}

TEST_F(Springs, LayerSpringIsReadAsALayerNumber) {
    auto& anchor = Body("Anchor", Vec3(0, 2, 0), RigidbodyType2D::Static);
    // 0 is a layer like the others and does not mean "unset". All bits set falls back on the
    // body's layer, 10. 1 << 13 is 8192, which is no layer number, so the copy keeps the
    // template's 12 and is not put on 13 as a mask would suggest.
    const struct {
        std::uint32_t value;
        int layer;
    } cases[] = {{13, 13}, {0, 0}, {0xFFFFFFFFu, 10 /* the body's */}, {1u << 13, 12 /* the template's */}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The crates of earlier rounds stay in the world. Each round looks only at the children of
        // its own `add`, so they do not disturb the count.
        AddSpring& add = Hang("Crate", Vec3(0, 0, 0), {{&anchor, 2}}, static_cast<int>(c.value));
        ASSERT_EQ(SpringsOf(add).size(), 1u);
        EXPECT_EQ(SpringsOf(add)[0]->Owner().Layer(), c.layer);
    }
}

// BreakTheSpring only asks for the break; the next frame carries it out. That one step hides the
// strip, disables its collider, wakes the effect, removes the joint and lowers hasAnchor. The
// spring's object itself is kept, which is why the references taken here can still be read after
// the break.
TEST_F(Springs, ABreakComesAtTheNextFrameStepAndTheLastOneGivesTheDragBackAtOnce) {
    auto& left = Body("Left", Vec3(-1, 1, 0), RigidbodyType2D::Static);
    auto& right = Body("Right", Vec3(1, 1, 0), RigidbodyType2D::Static);
    AddSpring& add = Hang("Crate", Vec3(0, 0, 0), {{&left, 2}, {&right, 2}});
    level.engine.Frame();
    UvSpring& first = *SpringsOf(add)[0];
    UvSpring& second = *SpringsOf(add)[1];
    const GameObject& effect = *first.Owner().FindChild("ParticleBreakSpring");

    first.BreakTheSpring();
    EXPECT_TRUE(first.Continue) << "not at the call";
    EXPECT_NE(first.SJ.Get(), nullptr);
    level.engine.Frame();
    EXPECT_FALSE(first.Continue);
    EXPECT_FALSE(first.Rend->Enabled());
    EXPECT_FALSE(first.Owner().GetComponent<engine::physics::BoxCollider2D>()->Enabled());
    EXPECT_TRUE(effect.ActiveSelf());
    EXPECT_EQ(first.SJ.Get(), nullptr);
    EXPECT_EQ(add.Owner().GetComponents<SpringJoint2D>().size(), 1u);
    EXPECT_EQ(add.hasAnchor.count, 1);
    // The drag depends on the number of living springs: from 2 to 1 it stays at 8, and the step
    // from 1 to 0 below brings back 0.5.
    EXPECT_EQ(Drag(add), 8) << "one spring still holds it";

    second.BreakTheSpring();
    level.engine.Frame();
    EXPECT_FALSE(second.Continue);
    EXPECT_FALSE(add.HasAnchor());
    EXPECT_EQ(Drag(add), 0.5f) << "the breaking spring ran the drag check itself";
    EXPECT_FALSE(add.DecreasedDrag);

    // Several more frames, because AddSpring is still enabled and keeps updating with its anchors
    // still listed; none of those updates may tie a joint again.
    level.engine.RunFrames(10);
    EXPECT_TRUE(add.Owner().GetComponents<SpringJoint2D>().empty()) << "a broken spring never forms again";
    EXPECT_FALSE(first.Continue);
}

// The joint's break force is the power itself below 1000001 and infinite from there on. 1000000 is
// therefore still a finite limit, just far above the pull in this test, while 100 gives way.
TEST_F(Springs, OnlyABreakPowerBelow1000001CanBeBrokenByForce) {
    // Pulled 3 units out against a rest length of 1.25: a few hundred newtons on the joint.
    const struct {
        float power;
        bool breaks;
    } cases[] = {{100, true}, {1000000, false}, {1000001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        // Set on the template, as each spring copies it when it is made; it has to come before
        // Hang.
        templ->GetComponent<UvSpring>()->BreakPower = c.power;
        // The crate hangs 3 units below, 1.75 more than the rest length of 1.25, so the joint is
        // under load from the first step.
        auto& anchor = Body("Anchor", Vec3(0, 3, 0), RigidbodyType2D::Static);
        AddSpring& add = Hang("Crate", Vec3(0, 0, 0), {{&anchor, 2}});
        UvSpring& spring = *SpringsOf(add)[0];
        EXPECT_EQ(spring.SJ->BreakForce,
                  c.power < 1000001 ? c.power : std::numeric_limits<float>::infinity());
        level.engine.RunFrames(20);
        EXPECT_EQ(spring.Continue, !c.breaks);
        EXPECT_EQ(Drag(add), c.breaks ? 0.5f : 8);
        // The next round puts a new anchor and crate at the same places. Without the removal, and
        // the frame that completes it, the old bodies would overlap them and push them about.
        engine::Destroy(&add.Owner());
        engine::Destroy(&anchor.Owner());
        level.engine.Frame();
    }
}

TEST_F(Springs, TheStripIsDrawnAsMadeThenOneRedrawBehindAndOnlyWhenSomethingMoved) {
    auto& anchor = Body("Anchor", Vec3(0, 2, 0), RigidbodyType2D::Static);
    // The 3 must come through unchanged: the strip recomputes its tiling along y and leaves x
    // alone. It also shows that the copies do not write into the template's material.
    templ->GetComponent<engine::SpriteRenderer>()->SharedMaterial().TextureScale = {3, 1};
    // Kinematic, so that neither gravity nor the spring moves the crate; from here on something
    // moves only when the test moves it.
    AddSpring& add = Hang("Crate", Vec3(0, 0, 0), {{&anchor, 2}}, 13, RigidbodyType2D::Kinematic);
    UvSpring& spring = *SpringsOf(add)[0];
    engine::Transform& strip = spring.GetTransform();
    const auto& box = *spring.Owner().GetComponent<engine::physics::BoxCollider2D>();
    level.engine.RunFrames(2);

    // Nothing has moved, and the strip spans the bodies as they were made: 2 units straight up.
    const float length = 2 / 2.88f;
    EXPECT_NEAR(strip.Position().x, 0, 1e-5f);
    EXPECT_NEAR(strip.Position().y, 1, 1e-5f);
    // The strip's own downward direction points at the anchor: 180 degrees for an anchor straight
    // above, 90 for one to the right, as checked further down. Its position is the midpoint
    // between the bodies.
    EXPECT_NEAR(strip.EulerAngles().z, 180, 1e-3f);
    // The strip gets thinner as it stretches, from 0.09 at no length to 0.025 at scale 1. At 0.694
    // that is 0.09 - 0.065 * 0.694, about 0.045.
    EXPECT_NEAR(strip.LocalScale().x, 0.09f + (0.025f - 0.09f) * length, 1e-5f);
    EXPECT_NEAR(strip.LocalScale().y, length, 1e-5f);
    EXPECT_NEAR(spring.Mat->TextureScale.x, 3, 1e-6f);
    // The windings follow the length: 1 + 24 * (0.694 / 2.5), about 7.67 tiles.
    EXPECT_NEAR(spring.Mat->TextureScale.y, 1 + 24 * (length / 2.5f), 1e-4f);
    EXPECT_EQ(templ->GetComponent<engine::SpriteRenderer>()->SharedMaterial().TextureScale, Vec2(3, 1))
        << "each strip tiles its own material";
    // Its collider runs along it from end to end, and no wider.
    for (const Vec2 inside : {Vec2(0, 0.1f), Vec2(0, 1), Vec2(0, 1.9f)})
        EXPECT_TRUE(box.OverlapPoint(inside));
    // Scaled, the box is 2.88 * 0.694 = 2 long and about 0.045 wide, so a point 0.2 to the side or
    // 0.2 past an end lies clear of it.
    for (const Vec2 outside : {Vec2(0.2f, 1), Vec2(0, 2.2f), Vec2(0, -0.2f)})
        EXPECT_FALSE(box.OverlapPoint(outside));

    // Nothing moves: the strip is left as it is (a scale set by hand stays).
    strip.SetLocalScale(Vec3(7, 7, 7));
    // A redraw would write the scale anew, so the sevens survive only if none takes place.
    level.engine.RunFrames(3);
    EXPECT_EQ(strip.LocalScale(), Vec3(7, 7, 7));

    // The anchor moves: the strip is drawn along where things were at the last redraw...
    anchor.GetTransform().SetPosition(Vec3(2, 0, 0));
    // The scale going from 7 back to 0.694 proves that a redraw took place, while the angle of 180
    // shows that it used the anchor's old place, (0, 2), and not (2, 0).
    level.engine.Frame();
    EXPECT_NEAR(strip.LocalScale().y, length, 1e-5f);
    EXPECT_NEAR(strip.EulerAngles().z, 180, 1e-3f);
    // ...and, as it moves on, along where they were at this one: across to (2, 0).
    anchor.GetTransform().SetPosition(Vec3(2, 1, 0));
    // The second move is needed to set off another redraw. It draws from (0, 0) to (2, 0), again 2
    // units long, so the midpoint and the angle are what tell it from the one before.
    level.engine.Frame();
    EXPECT_NEAR(strip.Position().x, 1, 1e-5f);
    EXPECT_NEAR(strip.Position().y, 0, 1e-5f);
    EXPECT_NEAR(strip.EulerAngles().z, 90, 1e-3f);
    EXPECT_NEAR(strip.LocalScale().y, length, 1e-5f);
    // The anchor has not moved since the last redraw, so the strip stays one step behind for good:
    // it still runs to (2, 0), although the anchor is at (2, 1). The collider must lie along the
    // strip as drawn, and the old upright place must be free.
    level.engine.Frame();
    EXPECT_TRUE(box.OverlapPoint({1.9f, 0}));
    EXPECT_FALSE(box.OverlapPoint({0, 1}));
}

TEST_F(Springs, AStripWithAZeroLengthScaleCollapsesInsteadOfGoingInfinite) {
    // The strip's scale is its length divided by this value; 2 / 0 would be infinite.
    templ->GetComponent<UvSpring>()->DistanceAtScale1 = 0;
    auto& anchor = Body("Anchor", Vec3(0, 2, 0), RigidbodyType2D::Static);
    AddSpring& add = Hang("Crate", Vec3(0, 0, 0), {{&anchor, 2}});
    level.engine.RunFrames(10);
    const Vec3 scale = SpringsOf(add)[0]->GetTransform().LocalScale();
    EXPECT_TRUE(std::isfinite(scale.x) && std::isfinite(scale.y)) << scale.x << " " << scale.y;
    // The crate is checked as well, since a strip gone infinite has a collider and could spoil
    // more than its own drawing.
    EXPECT_TRUE(std::isfinite(add.Owner().GetTransform().Position().y));
}

TEST_F(Springs, ASpringAnchoredToItsOwnBodyHoldsNothingButLivesAndBreaks) {
    testsupport::LogCapture log;
    // Built by hand because Hang creates the body itself, and here that same body has to be named
    // as the anchor before the object is adopted.
    auto g = GameObject::CreateDetached("Selfish");
    auto& rb = g->AddComponent<Rigidbody2D>();
    rb.LinearDrag = 0.5f;
    auto& add = g->AddComponent<AddSpring>();
    add.SpringTemplate = templ.get();
    add.SpringAnchors = {{&rb, 2}};
    level.engine.AdoptRoot(std::move(g));
    level.engine.RunFrames(30);
    UvSpring& spring = *SpringsOf(add)[0];
    EXPECT_TRUE(spring.Continue);
    // The joint component exists but is never made. The raised drag goes by the living spring, not
    // by a working joint.
    EXPECT_FALSE(spring.SJ->IsMade());
    EXPECT_EQ(Drag(add), 8);
    // One message in 30 frames: the failure is reported once and not repeated at each step.
    EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 1u);

    spring.BreakTheSpring();
    level.engine.Frame();
    EXPECT_FALSE(spring.Continue);
    EXPECT_EQ(Drag(add), 0.5f);
}

// Both springs run across past the ball, at (0, -1), between bodies beyond the explosion's
// reach, and nothing moves before the blast: only a strip drawn from the start is found.
TEST_F(Springs, TheExplosionBreaksSpringsOnTheHitPlayerLayerOnlyAlongTheirLength) {
    // All layers but 8. Both spring layers used here, 13 and 0, are in the mask, so it is not the
    // mask that spares the second spring.
    level.rtb->BangLayers = engine::LayerMask(~(1u << 8));
    auto& low_left = Body("LowLeft", Vec3(-1.5f, -1, 0), RigidbodyType2D::Static);
    auto& high_left = Body("HighLeft", Vec3(-1.5f, -0.6f, 0), RigidbodyType2D::Static);
    // The low spring runs through the ball's centre and the high one passes 0.4 above it. The hung
    // bodies are kinematic, so both strips stay level until the blast.
    AddSpring& breakable =
        Hang("Low", Vec3(1.5f, -1, 0), {{&low_left, 2}}, kHitPlayerOnly, RigidbodyType2D::Kinematic);
    AddSpring& sturdy = Hang("High", Vec3(1.5f, -0.6f, 0), {{&high_left, 2}}, 0, RigidbodyType2D::Kinematic);
    level.engine.RunFrames(2);
    level.rtb->Bang();
    // The blast is given time to play out, and the break itself comes a frame step after it is
    // asked for.
    level.engine.RunFrames(25);
    EXPECT_FALSE(SpringsOf(breakable)[0]->Continue);
    EXPECT_FALSE(breakable.HasAnchor());
    EXPECT_TRUE(SpringsOf(sturdy)[0]->Continue);
}

// A level file with a body hung on one spring; the cases take out what a spring needs.
TEST_F(Springs, ATemplateThatCannotMakeASpringIsRefusedAtLoadWithTheFieldNamed) {
    // The break effect sits two levels down, under "Art", so the file loads only if the whole tree
    // below the template is searched and not just its direct children.
    const std::string good = R"({"format": 1,
      "objects": [
        {"name": "Level", "children": [
          {"name": "Hook", "components": [{"type": "Rigidbody2D", "BodyType": "Static"}]},
          {"name": "Crate", "layer": 10,
           "components": [{"type": "Rigidbody2D", "LinearDrag": 1}, {"type": "BoxCollider2D"},
                          {"type": "AddSpring", "SpringTemplate": {"template": "Spring"}, "LayerSpring": 13,
                           "SpringAnchors": [{"AnchorRB": "Level/Hook", "Frequency": 3}]}]}]}],
      "templates": [
        {"name": "Spring",
         "components": [{"type": "UvSpring", "BreakPower": 500}, {"type": "SpriteRenderer"},
                        {"type": "Rigidbody2D", "BodyType": "Kinematic"},
                        {"type": "BoxCollider2D", "IsTrigger": true}],
         "children": [{"name": "Art", "children": [{"name": "ParticleBreakSpring", "active": false}]}]}]})";
    // The start shared by the messages about the template: the object's path, the component, the
    // field and the template's name. The last case is about the hung body and spells out its own.
    const std::string field = "Level/Crate: AddSpring: SpringTemplate \"Spring\" ";
    struct Case {
        std::string from, to, message;
    };
    // Each case changes one thing in the good file. The body on the template is asked for because
    // LayerSpring is 13 here, as its message says. A template holding an AddSpring is refused, as
    // its copies would make springs in turn.
    const Case cases[] = {
        {R"({"type": "UvSpring", "BreakPower": 500}, )", "", field + "has no UvSpring"},
        {R"({"type": "SpriteRenderer"},)", "", field + "has no renderer"},
        {R"({"type": "BoxCollider2D", "IsTrigger": true})", R"({"type": "CircleCollider2D"})",
         field + "has no BoxCollider2D"},
        {R"("ParticleBreakSpring")", R"("Sparks")", field + "has no descendant \"ParticleBreakSpring\""},
        {R"({"type": "Rigidbody2D", "BodyType": "Kinematic"},)", "",
         field + "is on \"HitPlayerOnly\" but has no Rigidbody2D"},
        {R"({"name": "Art", )", R"({"name": "Art", "components": [{"type": "AddSpring"}], )",
         field + "holds an AddSpring itself"},
        {R"({"type": "Rigidbody2D", "LinearDrag": 1}, )", "",
         "Level/Crate: AddSpring: SpringAnchors: the body to hang has no Rigidbody2D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // Stops the test when a text to replace no longer matches the file above; otherwise
        // replace would be called with npos and throw.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        engine::SceneContents contents;
        std::string error;
        EXPECT_FALSE(engine::ReadSceneText(text, "Lvl4.5.json", contents, &error));
        // rfind with position 0 tests for a prefix: the message must open the error text, and more
        // may follow it.
        EXPECT_EQ(error.rfind("Lvl4.5.json: " + c.message, 0), 0u) << error;
    }

    // As it stands the file loads, and the body hangs on a copy of the template.
    engine::SceneContents contents;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneText(good, "Lvl4.5.json", contents, &error)) << error;
    // The root is moved out to the engine, while the template stays with `contents`, which
    // therefore has to outlive the making of the springs.
    GameObject& root = level.engine.AdoptRoot(std::move(contents.roots[0]));
    const auto* add = root.FindChild("Crate")->GetComponent<AddSpring>();
    ASSERT_EQ(SpringsOf(*add).size(), 1u);
    const UvSpring& spring = *SpringsOf(*add)[0];
    EXPECT_EQ(spring.Owner().Layer(), kHitPlayerOnly);
    EXPECT_EQ(spring.Anchor.Get(), root.FindChild("Hook")->GetComponent<Rigidbody2D>());
    EXPECT_EQ(spring.Frequency, 3);
    // 500 is below the limit of 1000001, so it reaches the joint as it is and does not become
    // infinite.
    EXPECT_EQ(spring.SJ->BreakForce, 500);
    EXPECT_EQ(Drag(*add), 8);
}

}  // namespace
