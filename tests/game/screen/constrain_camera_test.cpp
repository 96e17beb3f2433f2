// Screen fitting: the camera fitter's size and nine points for each constraint, anchors on
// their points (at once, or after waiting for a fitter that comes later), and the fixture scene
// at the phone shapes and a landscape window: each corner button where it belongs, drawn there,
// and reached by a touch of the picture where it is drawn.
#include "game/screen/constrain_camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/render/sdl/viewport.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/touches.hpp"
#include "tests/support/log_capture.hpp"

namespace constrain_camera_test {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using game::ConstrainCamera;
using game::ConstrainCameraAnchor;
using Anchor = ConstrainCameraAnchor::AnchorType;

const fs::path kScreenContent = fs::path(LODESTONE_TEST_DATA_DIR) / "screen";

void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// A camera with a fitter, made as a scene file makes it: the fields are set before it wakes.
ConstrainCamera& MakeFitter(Vec3 at, float units, ConstrainCamera::Constraint constraint) {
    GameObject& g = GameObject::Create("MainCamera");
    g.SetActive(false);
    g.SetTag("MainCamera");
    g.GetTransform().SetPosition(at);
    g.AddComponent<engine::Camera>();
    auto& fit = g.AddComponent<ConstrainCamera>();
    fit.UnitsSize = units;
    fit.constraint = constraint;
    g.SetActive(true);
    return fit;
}

TEST(ConstrainCamera, BothKeepsTheWholeBoardInViewAtEveryShape) {
    // A 5.625 x 10 board: a tall phone gains height, a tablet and a landscape window width.
    const struct {
        Vec2 screen;
        float width, height;
    } cases[] = {
        {{1080, 1920}, 5.625f, 10},                  // 9:16, exactly the board
        {{900, 1950}, 5.625f, 5.625f * 1950 / 900},  // 9:19.5
        {{1536, 2048}, 7.5f, 10},                    // 3:4
        {{800, 450}, 10 * 800.0f / 450, 10},         // landscape
    };
    for (const auto& c : cases) {
        engine::Engine engine;
        engine::Screen::SetSize(engine, c.screen);
        ConstrainCamera& fit = MakeFitter({0, 0, -10}, 10, ConstrainCamera::Constraint::Both);
        fit.UnitsWidth = 5.625f;
        fit.ComputeResolution();
        EXPECT_NEAR(fit.Width(), c.width, 1e-3f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(fit.Height(), c.height, 1e-3f) << c.screen.x << "x" << c.screen.y;
    }
}

TEST(ConstrainCamera, FixesOneDimensionAndPutsTheNinePointsAroundTheCamera) {
    // A 9:16 phone (aspect 0.5625), ten units across the fixed dimension.
    const struct {
        ConstrainCamera::Constraint constraint;
        float width, height;
    } cases[] = {
        {ConstrainCamera::Constraint::Portrait, 10 * 0.5625f, 10},
        {ConstrainCamera::Constraint::Landscape, 10, 10 / 0.5625f},
    };
    for (const auto& c : cases) {
        engine::Engine engine;
        engine::Screen::SetSize(engine, {1080, 1920});
        const std::string what =
            c.constraint == ConstrainCamera::Constraint::Portrait ? "Portrait" : "Landscape";
        // At the origin the top-right point is half the width across and half the height up.
        ConstrainCamera& fit = MakeFitter({0, 0, -10}, 10, c.constraint);
        EXPECT_NEAR(fit.Width(), c.width, 1e-4f) << what;
        EXPECT_NEAR(fit.Height(), c.height, 1e-4f) << what;
        ExpectNear(fit.TopRight(), {c.width / 2, c.height / 2, 0}, what);
        // The camera shows exactly that, at the screen's shape.
        const engine::Camera& camera = *fit.camera;
        EXPECT_NEAR(camera.ViewSize().x, c.width, 1e-4f) << what;
        EXPECT_NEAR(camera.ViewSize().y, c.height, 1e-4f) << what;
        EXPECT_EQ(camera.ScreenSize, Vec2(1080, 1920));

        // Away from the origin every point moves with the camera, and z is always 0.
        fit.GetTransform().SetPosition({1, -2, -10});
        fit.ComputeResolution();
        const float l = 1 - c.width / 2, r = 1 + c.width / 2, b = -2 - c.height / 2, t = -2 + c.height / 2;
        ExpectNear(fit.BottomLeft(), {l, b, 0}, what + " BL");
        ExpectNear(fit.BottomCenter(), {1, b, 0}, what + " BC");
        ExpectNear(fit.BottomRight(), {r, b, 0}, what + " BR");
        ExpectNear(fit.MiddleLeft(), {l, -2, 0}, what + " ML");
        ExpectNear(fit.MiddleCenter(), {1, -2, 0}, what + " MC");
        ExpectNear(fit.MiddleRight(), {r, -2, 0}, what + " MR");
        ExpectNear(fit.TopLeft(), {l, t, 0}, what + " TL");
        ExpectNear(fit.TopCenter(), {1, t, 0}, what + " TC");
        ExpectNear(fit.TopRight(), {r, t, 0}, what + " TR");
        EXPECT_EQ(ConstrainCamera::Instance.Get(), &fit);
    }
}

TEST(ConstrainCamera, ASizeThatIsNoSizeLeavesTheCameraAsTheSceneSetIt) {
    engine::Engine engine;
    engine::Screen::SetSize(engine, {800, 450});
    testsupport::LogCapture log;
    for (const float units : {0.0f, -3.0f, std::nanf("")}) {
        ConstrainCamera& fit = MakeFitter({0, 0, -10}, units, ConstrainCamera::Constraint::Portrait);
        // The camera's own 9:16 view, ten units high, and the points on its edges.
        EXPECT_FLOAT_EQ(fit.camera->OrthographicSize, 5) << units;
        EXPECT_FLOAT_EQ(fit.camera->Aspect, 9.0f / 16.0f) << units;
        ExpectNear(fit.TopRight(), {2.8125f, 5, 0}, "UnitsSize " + std::to_string(units));
    }
    EXPECT_TRUE(log.Contains("is not a positive size")) << log.All();
}

TEST(ConstrainCamera, TheInstanceIsTheLatestAndGoesWithItsObject) {
    engine::Engine engine;
    ConstrainCamera& first = MakeFitter({0, 0, -10}, 10, ConstrainCamera::Constraint::Portrait);
    ConstrainCamera& second = MakeFitter({0, 0, -10}, 10, ConstrainCamera::Constraint::Portrait);
    EXPECT_EQ(ConstrainCamera::Instance.Get(), &second);
    engine::Destroy(&second.Owner());
    engine.Frame();
    EXPECT_FALSE(ConstrainCamera::Instance);  // not the older one: it was not the latest made
    engine::Destroy(&first.Owner());
    engine.Frame();
    EXPECT_FALSE(ConstrainCamera::Instance);
}

ConstrainCameraAnchor& MakeAnchor(Anchor type, Vec3 offset) {
    auto& anchor = GameObject::Create("Anchored").AddComponent<ConstrainCameraAnchor>();
    anchor.anchorType = type;
    anchor.anchorOffset = offset;
    return anchor;
}

TEST(ConstrainCameraAnchor, SitsOnItsPointPlusTheOffsetBeforeItsFirstFrame) {
    engine::Engine engine;
    testsupport::LogCapture log;
    MakeFitter({0, 0, -10}, 10, ConstrainCamera::Constraint::Portrait);  // 5.625 x 10 at 9:16
    ConstrainCameraAnchor& bottom = MakeAnchor(Anchor::BottomCenter, {0, 1, 0});
    ConstrainCameraAnchor& corner = MakeAnchor(Anchor::TopLeft, {0.5f, -0.5f, 0});
    ConstrainCameraAnchor& nowhere = MakeAnchor(static_cast<Anchor>(9), {0, 0, 0});
    nowhere.GetTransform().SetPosition({3, 3, 0});
    engine.Frame();
    // One unit above the middle of the bottom edge.
    ExpectNear(bottom.GetTransform().Position(), {0, -4, 0}, "BottomCenter");
    ExpectNear(corner.GetTransform().Position(), {-2.8125f + 0.5f, 4.5f, 0}, "TopLeft");
    ExpectNear(nowhere.GetTransform().Position(), {3, 3, 0}, "a type outside the nine");
    EXPECT_FALSE(bottom.updateAnchorRoutine.Valid());
    // The fitter was there from the start: nothing to say.
    EXPECT_EQ(log.All(), "");

    // Placed once: a camera that moves later takes nothing with it.
    ConstrainCamera::Instance->GetTransform().SetPosition({4, 4, -10});
    ConstrainCamera::Instance->ComputeResolution();
    engine.RunFrames(2);
    ExpectNear(bottom.GetTransform().Position(), {0, -4, 0}, "after the camera moved");
}

TEST(ConstrainCameraAnchor, WaitsForALateFitterAndSaysHowManyFrames) {
    engine::Engine engine;
    testsupport::LogCapture log;
    ConstrainCameraAnchor& anchor = MakeAnchor(Anchor::BottomCenter, {0, 1, 0});
    engine.Frame();  // the anchor starts, finds no fitter and waits out this frame and the next
    EXPECT_TRUE(anchor.updateAnchorRoutine.Valid());
    ExpectNear(anchor.GetTransform().Position(), {0, 0, 0}, "still waiting");
    MakeFitter({0, 0, -10}, 10, ConstrainCamera::Constraint::Portrait);
    engine.Frame();
    ExpectNear(anchor.GetTransform().Position(), {0, -4, 0}, "placed");
    EXPECT_FALSE(anchor.updateAnchorRoutine.Valid());
    EXPECT_EQ(
        log.Messages(engine::LogKind::Log),
        std::vector<std::string>{"CameraAnchor found CameraFit instance after waiting 2 frame(s). You might "
                                 "want to check that CameraFit has an earlie execution order."});
}

// Notes which of the fixture's buttons a touch clicked.
std::vector<std::string> g_clicked;

class FitTapProbe : public engine::Component {
  public:
    void OnClick() { g_clicked.push_back(Owner().Name()); }
};

const char* const kCorners[] = {"BottomLeft", "BottomRight", "TopLeft", "TopRight"};

// The fixture's camera keeps ten units of height; its buttons sit 0.6 units in from both edges
// of their corner, drawn in their own colours.
struct Corner {
    const char* name;
    Vec2 sign;  // which way the corner lies from the centre
    std::uint8_t rgb[3];
};
const Corner kCornerLooks[] = {
    {"BottomLeft", {-1, -1}, {0xE9, 0x4F, 0x64}},
    {"BottomRight", {1, -1}, {0x06, 0xD6, 0xA0}},
    {"TopLeft", {-1, 1}, {0x11, 0x8A, 0xB2}},
    {"TopRight", {1, 1}, {0xF7, 0x8C, 0x6B}},
};

// The shapes a phone game meets: a tall phone (9:19.5), the classic 9:16, a tablet (3:4) and a
// desktop window turned on its side (16:9).
const struct Shape {
    const char* name;
    int w, h;
} kShapes[] = {{"9:19.5", 360, 780}, {"9:16", 450, 800}, {"3:4", 600, 800}, {"landscape", 800, 450}};

class ScreenFixture : public ::testing::Test {
  protected:
    void Load(int w, int h) {
        engine::Screen::SetSize(engine, {static_cast<float>(w), static_cast<float>(h)});
        engine::SceneManager& scenes = engine::SceneManager::Of(engine);
        scenes.SetContentDir(kScreenContent);
        std::string error;
        ASSERT_TRUE(scenes.LoadSceneNow("ScreenFit", &error)) << error;
        engine.Frame();
        for (const char* name : kCorners) {
            GameObject* g = engine.Find(std::string("Interface/") + name);
            ASSERT_NE(g, nullptr) << name;
            auto& probe = g->AddComponent<FitTapProbe>();
            g->GetComponent<engine::ui::Button>()->Clicked.Add(engine::Bind(&probe, &FitTapProbe::OnClick));
        }
    }
    // A tap at a pixel of a picture `w` x `h` big, as the window hands it to the game; false
    // for a pixel off the picture, which the window does not hand on.
    bool Tap(Vec2 pixel, int w, int h) {
        const auto screen = engine::sdl::OutputToScreen(pixel, w, h, false);
        if (!screen) return false;
        engine::TouchInput& input = engine::TouchInput::Of(engine);
        input.Deliver({0, engine::TouchPhase::Down, *screen}, false);
        input.Deliver({0, engine::TouchPhase::Up, *screen}, false);
        return true;
    }

    engine::Engine engine;
};

TEST_F(ScreenFixture, CornerButtonsStayInTheirCornersAtEveryShape) {
    for (const Shape& shape : kShapes) {
        Load(shape.w, shape.h);
        const float half_w = 5.0f * static_cast<float>(shape.w) / static_cast<float>(shape.h);
        for (const Corner& c : kCornerLooks) {
            const Vec3 want{c.sign.x * (half_w - 0.6f), c.sign.y * (5 - 0.6f), 0};
            ExpectNear(engine.Find(std::string("Interface/") + c.name)->GetTransform().Position(), want,
                       std::string(shape.name) + " " + c.name);
        }
        ExpectNear(engine.Find("Interface/Title")->GetTransform().Position(), {0, 4.4f, 0}, shape.name);
        // The whole picture is the level's: no bars.
        EXPECT_EQ(engine::sdl::CameraPicture(shape.w, shape.h),
                  (engine::sdl::PixelRect{0, 0, shape.w, shape.h}))
            << shape.name;
    }
}

// Where a world point is drawn in a picture that the camera fills: the camera keeps ten units
// of height around the origin.
Vec2 PixelOf(Vec2 world, int w, int h) {
    const float per_unit = static_cast<float>(h) / 10.0f;
    return {static_cast<float>(w) / 2 + world.x * per_unit, static_cast<float>(h) / 2 - world.y * per_unit};
}

TEST_F(ScreenFixture, ATapWhereAButtonIsDrawnClicksItAtEveryShape) {
    for (const Shape& shape : kShapes) {
        Load(shape.w, shape.h);
        engine::sdl::Image picture;
        std::string error;
        ASSERT_TRUE(engine::sdl::DrawScene(engine, shape.w, shape.h, picture, &error)) << error;
        const float half_w = 5.0f * static_cast<float>(shape.w) / static_cast<float>(shape.h);
        for (const Corner& c : kCornerLooks) {
            const std::string what = std::string(shape.name) + " " + c.name;
            const Vec2 at = PixelOf({c.sign.x * (half_w - 0.6f), c.sign.y * (5 - 0.6f)}, shape.w, shape.h);
            const std::uint8_t* px = picture.At(static_cast<int>(at.x), static_cast<int>(at.y));
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], c.rgb[k], 12) << what << " channel " << k;
            g_clicked.clear();
            EXPECT_TRUE(Tap(at, shape.w, shape.h));
            EXPECT_EQ(g_clicked, std::vector<std::string>{c.name}) << what;
        }
        // A tap on the ball lands on the ball in the world.
        EXPECT_TRUE(Tap(PixelOf({0, 1}, shape.w, shape.h), shape.w, shape.h));
        const Vec2 world = engine::Input::TouchPosition();
        EXPECT_NEAR(world.x, 0, 0.02f) << shape.name;
        EXPECT_NEAR(world.y, 1, 0.02f) << shape.name;
    }
}

TEST_F(ScreenFixture, AWindowResizedAfterTheLoadShowsThePictureWithBarsAndTapsStillLand) {
    // Fitted upright at 9:16; the window is then turned to 800 x 450. The camera keeps its shape
    // until the next load, so the picture is a 9:16 column in the middle.
    Load(450, 800);
    const engine::sdl::PixelRect r = engine::sdl::CameraPicture(800, 450);
    EXPECT_EQ(r.h, 450);
    EXPECT_NEAR(r.w, 253, 1);
    const float per_unit = 450.0f / 10.0f;
    const Vec2 top_right{static_cast<float>(r.x) + static_cast<float>(r.w) / 2 + (2.8125f - 0.6f) * per_unit,
                         (5 - 4.4f) * per_unit};
    g_clicked.clear();
    EXPECT_TRUE(Tap(top_right, 800, 450));
    EXPECT_EQ(g_clicked, std::vector<std::string>{"TopRight"});
    g_clicked.clear();
    EXPECT_FALSE(Tap({10, 10}, 800, 450));  // on the bar: nothing
}

TEST(ScreenFit, ASceneWithoutAFitterKeepsItsNineBySixteenPicture) {
    engine::Engine engine;
    engine::Screen::SetSize(engine, {800, 450});
    GameObject& g = GameObject::Create("MainCamera");
    g.SetTag("MainCamera");
    g.AddComponent<engine::Camera>();
    const engine::sdl::PixelRect r = engine::sdl::CameraPicture(800, 450);
    EXPECT_EQ(r.h, 450);
    EXPECT_NEAR(r.w, 253, 1);
}

TEST(ScreenFit, TheHeadlessPictureIsTheScreenTheSceneIsFittedTo) {
    const fs::path shot =
        fs::temp_directory_path() / ("lodestone-screenfit-" + std::to_string(::getpid()) + ".png");
    app::HeadlessOptions o;
    o.content_dir = kScreenContent;
    o.scene = "ScreenFit";
    o.frames = 2;
    o.screenshot = shot;
    o.picture_width = 800;
    o.picture_height = 450;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
    engine::sdl::Image picture;
    std::string error;
    ASSERT_TRUE(engine::sdl::ReadPng(shot, picture, &error)) << error;
    fs::remove(shot);
    // The top-right button in the window's own top-right corner, not in a 9:16 column.
    const Vec2 at = PixelOf({5.0f * 800 / 450 - 0.6f, 4.4f}, 800, 450);
    const std::uint8_t* px = picture.At(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_NEAR(px[0], 0xF7, 12);
    EXPECT_NEAR(px[1], 0x8C, 12);
    EXPECT_NEAR(px[2], 0x6B, 12);
}

}  // namespace constrain_camera_test
