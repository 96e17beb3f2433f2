// The sprite widget and the tweens: colour and rotation over time in each style, what they
// tint, replaying a finished tween, and scene files holding them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/render/renderers.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/ui/grid.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"

namespace {

using engine::ColorRGBA;
using engine::GameObject;
using engine::Vec3;
using engine::ui::TweenColor;
using engine::ui::TweenRotation;
using engine::ui::TweenStyle;

// Compares channel by channel with a small tolerance, because blended values build up from many
// frame steps and rarely match exactly.
void ExpectColorNear(ColorRGBA got, ColorRGBA want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4f) << what;
}

// One tween drives the sprite, the label and the shape on its object at once. After 9 of 18 frames
// the factor is 0.5, so green goes from 1 towards 0 and reads 0.5, as do blue and alpha.
TEST(Tweens, ColourRunsOnceOverItsDurationAndSwitchesItselfOff) {
    // 1/45 s frames: a 0.4 s tween is 18 frames long.
    engine::Engine engine;
    GameObject& g = GameObject::Create("Warning");
    auto& sprite = g.AddComponent<engine::ui::UISprite>();
    auto& label = g.AddComponent<engine::ui::Label>();
    auto& shape = g.AddComponent<engine::SpriteRenderer>();
    auto& tween = g.AddComponent<TweenColor>();
    tween.From = {1, 1, 1, 1};
    tween.To = {1, 0, 0, 0};
    tween.Duration = 0.4f;
    engine.RunFrames(9);
    ExpectColorNear(tween.Value(), {1, 0.5f, 0.5f, 0.5f}, "halfway");
    ExpectColorNear(sprite.Color, {1, 0.5f, 0.5f, 0.5f}, "sprite");
    ExpectColorNear(label.Color, {1, 0.5f, 0.5f, 0.5f}, "label");
    ExpectColorNear(shape.Color, {1, 0.5f, 0.5f, 0.5f}, "shape");
    engine.RunFrames(9);
    EXPECT_FLOAT_EQ(tween.Factor(), 1.0f);
    EXPECT_FALSE(tween.Enabled());
    ExpectColorNear(sprite.Color, {1, 0, 0, 0}, "end");
    // The tween is disabled by now, so these frames check that the end colour stays put and does
    // not jump back to From.
    engine.RunFrames(5);
    ExpectColorNear(sprite.Color, {1, 0, 0, 0}, "held");

    // Enabling a finished tween starts it from factor 0 again. One frame later it stands at 1/18,
    // so green is about 0.944; had it stayed at its end, green would be 0.
    tween.SetEnabled(true);  // plays it again from From
    engine.RunFrames(1);
    ExpectColorNear(sprite.Color, tween.ColorAt(1.0f / 18), "replayed");
}

TEST(Tweens, ColourFollowsWhatIsOnTheObjectNowAndItsCopies) {
    engine::Engine engine;
    GameObject& g = GameObject::Create("Ball");
    auto& tween = g.AddComponent<TweenColor>();
    // With From equal to To the tint is blue at whatever factor, so the checks below are about
    // which sprite gets it and not when. Loop keeps the tween from switching itself off in the
    // meantime.
    tween.From = tween.To = {0, 0, 1, 1};
    tween.Style = TweenStyle::Loop;
    engine.RunFrames(1);
    auto& first = g.AddComponent<engine::SpriteRenderer>();
    engine.RunFrames(1);
    ExpectColorNear(first.Color, {0, 0, 1, 1}, "a sprite added later");
    auto& second = g.AddComponent<engine::SpriteRenderer>();
    // Both are set back to the default colour so that a fresh tint can be told from an old one.
    first.Color = second.Color = {};
    engine::Destroy(&first);
    // Advancing by 0 applies the colour without moving time. It is called before the next frame on
    // purpose, while the destroyed sprite is still on its way out and must be passed over.
    tween.Advance(0);
    ExpectColorNear(second.Color, {0, 0, 1, 1}, "the first one is on its way out: the next takes the tint");
    engine.RunFrames(1);

    GameObject& copy = engine::Instantiate(g);
    auto* copied_sprite = copy.GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(copied_sprite, nullptr);
    copied_sprite->Color = second.Color = {};
    // Only the copy's tween is advanced and no frame runs, so the original's own tween can't
    // colour its sprite here. A reference still pointing at the original would tint the wrong one
    // and fail both checks.
    copy.GetComponent<TweenColor>()->Advance(0);
    ExpectColorNear(copied_sprite->Color, {0, 0, 1, 1}, "the copy tints its own sprite");
    ExpectColorNear(second.Color, {}, "and not the original's");
}

// With a length of 0.4 s, or 18 frames, 27 frames are 1.5 lengths and 36 are 2. The angle is
// checked next to the factor: half of 90 degrees must reach the transform as 45.
TEST(Tweens, StylesAndTimeScale) {
    engine::Engine engine;
    const struct {
        TweenStyle style;
        bool ignore_time_scale;
        float time_scale;
        int frames;
        float factor;
    } cases[] = {
        {TweenStyle::Loop, false, 1, 27, 0.5f},      // 1.5 lengths: halfway through the second
        {TweenStyle::PingPong, false, 1, 27, 0.5f},  // on the way back
        {TweenStyle::PingPong, false, 1, 36, 0.0f},  // back at the start
        {TweenStyle::Once, false, 0, 9, 0.0f},       // frozen time holds it
        {TweenStyle::Once, true, 0, 9, 0.5f},        // ... unless it runs on real time
    };
    for (const auto& c : cases) {
        engine::Time::SetTimeScale(c.time_scale);
        auto& tween = GameObject::Create("Spin").AddComponent<TweenRotation>();
        tween.Style = c.style;
        tween.IgnoreTimeScale = c.ignore_time_scale;
        tween.Duration = 0.4f;
        tween.To = {0, 0, 90};
        engine.RunFrames(c.frames);
        EXPECT_NEAR(tween.Factor(), c.factor, 1e-4f) << static_cast<int>(c.style) << " " << c.frames;
        EXPECT_NEAR(tween.Owner().GetTransform().LocalEulerAngles().z, 90 * c.factor, 1e-2f);
        // Removes the finished case's object so its tween does not keep running during the later
        // ones.
        engine::Destroy(&tween.Owner());
    }
    // The last case leaves time frozen, so the normal rate is put back.
    engine::Time::SetTimeScale(1);
}

// Angles are blended as plain numbers: 0.75 of the way from 0 to 360 is 270. A blend along the
// shortest arc would not move at all, because 0 and 360 are the same orientation.
TEST(Tweens, RotationBlendsEachAngleSoAFullTurnIsPossible) {
    engine::Engine engine;
    auto& tween = GameObject::Create("Wheel").AddComponent<TweenRotation>();
    tween.From = {0, 0, 0};
    tween.To = {0, 0, 360};
    tween.Duration = 1.0f;
    tween.Advance(0.75f);
    EXPECT_NEAR(tween.Value().z, 270, 1e-3f);
    EXPECT_NEAR(tween.Owner().GetTransform().LocalEulerAngles().z, 270, 1e-2f);
    // Even an advance by 0 has to finish such a tween; working out the factor as elapsed time over
    // length would be 0 / 0 here.
    tween.Duration = 0;  // no length: straight to the end
    tween.Advance(0);
    EXPECT_FLOAT_EQ(tween.Factor(), 1.0f);
}

TEST(Tweens, SceneFilesHoldTheWidgets) {
    constexpr const char* kScene = R"({
      "format": 1,
      "objects": [
        {"name": "UI Root", "components": [{"type": "UICamera"}]},
        {"name": "Star", "components": [
          {"type": "UISprite", "Color": [1, 1, 1, 0.25], "SpriteName": "star", "Depth": 4},
          {"type": "TweenColor", "enabled": false, "From": "#FFFFFF", "To": "#FF000000", "Duration": 0.5,
           "Style": "PingPong"},
          {"type": "TweenRotation", "To": [0, 0, -180], "Duration": 2, "IgnoreTimeScale": true}]}
      ]
    })";
    engine::SceneContents contents;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneText(kScene, "widgets", contents, &error)) << error;
    // The text is read, written and read again, and the checks below look at the second reading. A
    // field dropped by the reader or by the writer therefore fails the test.
    engine::SceneContents again;
    ASSERT_TRUE(engine::ReadSceneText(engine::WriteSceneText(contents), "written", again, &error)) << error;
    engine::Engine engine;
    // Reading needs no engine; the objects join one only here. Adopting moves them out, so `again`
    // must not be used for them afterwards.
    for (auto& root : again.roots) engine.AdoptRoot(std::move(root));
    GameObject* star = engine.Find("Star");
    ASSERT_NE(star, nullptr);
    EXPECT_NE(engine.Find("UI Root")->GetComponent<engine::ui::UICamera>(), nullptr);
    const auto* sprite = star->GetComponent<engine::ui::UISprite>();
    EXPECT_FLOAT_EQ(sprite->Alpha(), 0.25f);
    EXPECT_EQ(sprite->SpriteName, "star");
    EXPECT_EQ(sprite->Depth, 4);
    const auto* colour = star->GetComponent<TweenColor>();
    EXPECT_FALSE(colour->Enabled());
    // In the eight-digit form the last pair is alpha, so #FF000000 is red at alpha 0.
    EXPECT_EQ(colour->To, (ColorRGBA{1, 0, 0, 0}));
    EXPECT_EQ(colour->Style, TweenStyle::PingPong);
    const auto* turn = star->GetComponent<TweenRotation>();
    EXPECT_EQ(turn->To, Vec3(0, 0, -180));
    EXPECT_TRUE(turn->IgnoreTimeScale);
    // One second is half of the rotation's 2 s. For the disabled colour tween it would be two
    // lengths of 0.5 s, which in PingPong is back at white with alpha 1, so a sprite still at 0.25
    // proves that it did not run.
    engine.RunFrames(45);
    EXPECT_FLOAT_EQ(sprite->Alpha(), 0.25f) << "a disabled colour tween leaves the sprite alone";
    EXPECT_NEAR(turn->Factor(), 0.5f, 1e-4f);
}

}  // namespace

namespace {

TEST(GridLayout, LinesUpTheShownChildrenInRows) {
    engine::Engine engine;
    engine::GameObject& grid = engine::GameObject::Create("Grid");
    // Kept inactive while the children are added, so the arranging happens once they are all in
    // place.
    grid.SetActive(false);
    auto& layout = grid.AddComponent<engine::ui::GridLayout>();
    layout.Columns = 2;
    layout.CellSize = {3, 2};
    std::vector<engine::GameObject*> cells;
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& c = engine::GameObject::Create("Cell" + std::to_string(i));
        c.SetParent(&grid, false);
        // A starting point the layout would not produce, so a child left alone is easy to tell.
        // The z of 0.5 must survive, since only x and y are laid out.
        c.GetTransform().SetLocalPosition({9, 9, 0.5f});
        cells.push_back(&c);
    }
    cells[1]->SetActive(false);  // a hidden child keeps no cell
    grid.SetActive(true);        // switching the layout on arranges
    const auto at = [&](int i) { return cells[static_cast<std::size_t>(i)]->GetTransform().LocalPosition(); };
    // The shown children 0, 2, 3 and 4 take the slots in order. Two columns 3 wide centred on the
    // grid put x at -1.5 and 1.5, and the second row lies one cell height lower, at y = -2.
    EXPECT_EQ(at(0), engine::Vec3(-1.5f, 0, 0.5f));
    EXPECT_EQ(at(1), engine::Vec3(9, 9, 0.5f));
    EXPECT_EQ(at(2), engine::Vec3(1.5f, 0, 0.5f));
    EXPECT_EQ(at(3), engine::Vec3(-1.5f, -2, 0.5f));
    EXPECT_EQ(at(4), engine::Vec3(1.5f, -2, 0.5f));

    // Without centring the row starts at x = 0. Cell 4 is the fourth shown child, so it sits 3
    // cells along at x = 9; that equals its starting x, and y = 0 is what shows it was placed.
    layout.Columns = 0;  // one row
    layout.Centered = false;
    layout.Reposition();
    EXPECT_EQ(at(4), engine::Vec3(9, 0, 0.5f));
}

}  // namespace
