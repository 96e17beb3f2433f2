// The SDL backend's picture of a small scene against a golden picture, and the letterbox that
// fits the game's 9:16 picture into a window of any shape and maps window points back to the
// camera's screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/renderers.hpp"
#include "engine/render/sdl/module.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/render/sdl/viewport.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/log_capture.hpp"

namespace sdl_render_test {

using engine::ColorRGBA;
using engine::GameObject;
using engine::SpriteRenderer;
using engine::SpriteShape;
using engine::Vec2;
using engine::Vec3;
using engine::sdl::PixelRect;

const std::filesystem::path kGolden =
    std::filesystem::path(LODESTONE_TEST_DATA_DIR) / "render" / "golden_scene.png";

// Creates an object with one sprite at z = 0. Create takes no engine, so a caller has to have an
// Engine alive first. The component is returned by reference so that callers can set the rarer
// fields, such as the corner radius or the sorting order, on the result.
SpriteRenderer& Sprite(const char* name, SpriteShape shape, Vec2 position, Vec2 size, ColorRGBA color) {
    GameObject& g = GameObject::Create(name);
    g.GetTransform().SetPosition(Vec3(position, 0));
    auto& s = g.AddComponent<SpriteRenderer>();
    s.Shape = shape;
    s.Size = size;
    s.Color = color;
    return s;
}

// One of each thing the renderer draws: shapes (one turned, one on a moving striped belt), a
// line of changing width and colour, particles, a label with a markup colour and a shadow, and
// a sprite widget with a label on it.
void BuildScene() {
    GameObject& cam = GameObject::Create("Camera");
    cam.SetTag("MainCamera");
    // A size of 5 is half the view's height, so the view is 10 units high. At 180 by 320 pixels
    // one unit is 32 pixels, and at 90 by 160 it is 16.
    cam.AddComponent<engine::Camera>().OrthographicSize = 5;

    Sprite("Floor", SpriteShape::RoundedBox, {0, -2.6f}, {5, 0.6f}, {0.24f, 0.29f, 0.40f, 1}).CornerRadius =
        0.25f;
    auto& belt = Sprite("Belt", SpriteShape::Box, {0, -1.4f}, {4, 0.5f}, {0.36f, 0.42f, 0.55f, 1});
    // The name is set before SharedMaterial() is called, because the name decides which material
    // the scale and offset go to.
    belt.MaterialName = "Belt";
    belt.SharedMaterial().TextureScale = {4, 1};
    belt.SharedMaterial().TextureOffset = {0.3f, 0};
    Sprite("Ball", SpriteShape::Circle, {-1.2f, 0.2f}, {1.2f, 1.2f}, {1.0f, 0.82f, 0.40f, 1}).SortingOrder =
        2;
    auto& magnet =
        Sprite("Magnet", SpriteShape::RoundedBox, {1.3f, 0.4f}, {0.9f, 0.9f}, {0.94f, 0.28f, 0.44f, 1});
    magnet.GetTransform().SetEulerAngles({0, 0, 30});
    auto& goal = Sprite("Goal", SpriteShape::Polygon, {0.6f, 2.4f}, {1, 1}, {0.02f, 0.84f, 0.63f, 1});
    // Six corners listed clockwise from the top, with y up. Those at the sides are about 0.695
    // from the centre against 0.7 at the top and bottom, so the hexagon is very nearly regular.
    goal.Points = {{0, 0.7f}, {0.6f, 0.35f}, {0.6f, -0.35f}, {0, -0.7f}, {-0.6f, -0.35f}, {-0.6f, 0.35f}};

    auto& line = GameObject::Create("Rope").AddComponent<engine::LineRenderer>();
    line.Positions = {{-2.4f, -0.8f, 0}, {-0.5f, -0.4f, 0}, {2.2f, 1.6f, 0}};
    line.StartWidth = 0.05f;
    line.EndWidth = 0.25f;
    line.StartColor = {0.55f, 0.85f, 1.0f, 1};
    line.EndColor = {0.75f, 0.55f, 1.0f, 0.6f};

    GameObject& sparks = GameObject::Create("Sparks");
    // The emitter sits exactly on the Goal, so particles and polygon overlap and the sorting order
    // below matters to the picture.
    sparks.GetTransform().SetPosition({0.6f, 2.4f, 0});
    auto& system = sparks.AddComponent<engine::ParticleSystem>();
    system.StartColor = {0.6f, 1.0f, 0.85f, 1};
    system.StartSize = 0.18f;
    system.StartSpeed = 1.5f;
    system.EmissionRate = 30;
    system.SortingOrder = 3;

    GameObject& title = GameObject::Create("Title");
    title.GetTransform().SetPosition({0, 4, 0});
    title.GetTransform().SetLocalScale({1.5f, 1.5f, 1});  // a label's size follows its scale
    auto& text = title.AddComponent<engine::ui::Label>();
    text.Text = "Level [c][FFD166]1[-][/c]";
    text.Alignment = engine::ui::TextAlignment::Center;
    text.EffectShadow = true;

    GameObject& panel = GameObject::Create("Panel");
    panel.GetTransform().SetPosition({0, -4, 0});
    auto& widget = panel.AddComponent<engine::ui::UISprite>();
    widget.Size = {3.2f, 0.9f};
    widget.Color = {0.15f, 0.19f, 0.29f, 0.95f};
    GameObject& caption = GameObject::Create("Caption");
    // The caption is given no position of its own; being a child of the panel is what places it
    // there.
    caption.SetParent(&panel, false);
    auto& play = caption.AddComponent<engine::ui::Label>();
    play.Text = "Play";
    play.Alignment = engine::ui::TextAlignment::Center;
}

// Two measures, because each misses what the other sees: the mean shows a slight change spread
// over the whole picture, while the share of far pixels shows a small part that changed strongly.
struct Difference {
    double mean = 0;       // mean absolute difference per channel, 0..255
    double far_share = 0;  // share of pixels with a channel more than 48 off
};

// Compares colour only and leaves alpha out. Both pictures must have the same size, since the loop
// runs over the first one's bytes and reads the second at the same index, and they must hold at
// least one pixel, since the averages divide by the pixel count.
Difference Compare(const engine::sdl::Image& a, const engine::sdl::Image& b) {
    Difference d;
    std::size_t far = 0;
    double total = 0;
    for (std::size_t p = 0; p < a.rgba.size(); p += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c]));
            total += diff;
            // Keeps the largest of the three channel differences, so a pixel counts as far at most
            // once. Differences of 50, 10 and 0 add 60 to the total and one to the far count.
            worst = std::max(worst, diff);
        }
        if (worst > 48) ++far;
    }
    const double pixels = static_cast<double>(a.rgba.size() / 4);
    // The total was summed over three channels of each pixel, hence the division by three times
    // the pixel count.
    d.mean = total / (pixels * 3);
    d.far_share = static_cast<double>(far) / pixels;
    return d;
}

TEST(SdlRenderer, SmallSceneMatchesItsGoldenPicture) {
    engine::Engine engine;
    BuildScene();
    // The frames step the particles (no render module is needed for that): a second of frames
    // lets them spread.
    engine.RunFrames(45);

    engine::sdl::Image picture;
    std::string error;
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 180, 320, picture, &error)) << error;
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's picture.
    const std::filesystem::path actual = std::filesystem::temp_directory_path() /
                                         ("lodestone_golden_actual_" + std::to_string(getpid()) + ".png");
    // Written before the golden picture is read, so that even a missing golden leaves this run's
    // picture on disk to look at.
    ASSERT_TRUE(engine::sdl::WritePng(actual, picture, &error)) << error;

    engine::sdl::Image golden;
    ASSERT_TRUE(engine::sdl::ReadPng(kGolden, golden, &error))
        << error << " (this run's picture: " << actual << ")";
    // Compare needs equal sizes, so a mismatch has to end the test here.
    ASSERT_EQ(golden.width, picture.width);
    ASSERT_EQ(golden.height, picture.height);
    const Difference d = Compare(golden, picture);
    // Small changes in how the font library or the rasteriser round are tolerated; a shape
    // missing, moved or recoloured is not.
    EXPECT_LT(d.mean, 2.0) << "this run's picture: " << actual;
    // Of the 57600 pixels at 180 by 320, at most 230 may be far off.
    EXPECT_LT(d.far_share, 0.004) << "this run's picture: " << actual;
    // After a failure the file stays, because the messages above point to it.
    if (!testing::Test::HasFailure()) std::filesystem::remove(actual);
}

TEST(SdlRenderer, PictureOfTheSameFrameIsTheSameTwice) {
    engine::Engine engine;
    BuildScene();
    engine.RunFrames(10);
    engine::sdl::Image first, second;
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 90, 160, first, nullptr));
    // No frame is run between the two drawings, so the second matches byte for byte only if
    // drawing itself changes nothing in the scene, the particles included.
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 90, 160, second, nullptr));
    EXPECT_EQ(first.rgba, second.rgba);
    // The overlay draws over the same picture.
    engine::sdl::Image overlay;
    // The last argument turns the overlay on. The scene has not moved since the first picture, so
    // any difference comes from the overlay.
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 90, 160, overlay, nullptr, true));
    EXPECT_NE(first.rgba, overlay.rgba);
}

// A component that shows a line of its own in the overlay, at y = 3 across the view.
class Marker : public engine::Component, public engine::OverlayShapes {
  public:
    void AddOverlayShapes(std::vector<engine::DebugLine>& out) const override {
        // At 90 by 160 pixels this line runs from about column 13 to column 77, so it crosses
        // column 45, where the test looks.
        out.push_back({{-2, 3, 0}, {2, 3, 0}, {0, 1, 0, 1}});
    }
};

// Whether any pixel of `column` between rows `top` and `bottom` is far from the other picture's.
bool DiffersAround(const engine::sdl::Image& a, const engine::sdl::Image& b, int column, int top,
                   int bottom) {
    // Both end rows are included. The rows and the column must lie inside the picture, and both
    // pictures must be equally wide, because the one offset serves for both.
    for (int y = top; y <= bottom; ++y) {
        // Four bytes a pixel, row after row: column 45 of row 30 in a picture 90 wide starts at
        // byte (30 * 90 + 45) * 4 = 10980.
        const std::size_t p = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + column) * 4;
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c])) > 48) return true;
    }
    return false;
}

TEST(SdlRenderer, TheOverlayDrawsComponentsShapesAndTimedDebugLines) {
    engine::Engine engine;
    auto& marker = GameObject::Create("Marker").AddComponent<Marker>();
    // Five seconds of life, so that the line outlasts the frame run below and is still there for
    // each overlay drawing.
    engine::DebugLines::Of(engine).Add({-2, -3, 0}, {2, -3, 0}, {1, 0, 1, 1}, 5);
    engine.Frame();
    engine::sdl::Image plain, overlay;
    // The picture without the overlay is the baseline for every check in this test, including the
    // one after the marker is switched off.
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 90, 160, plain, nullptr));
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 90, 160, overlay, nullptr, true));
    // The default view is 10 units high over 160 pixels: y = 3 is row 32, y = -3 row 128.
    EXPECT_TRUE(DiffersAround(plain, overlay, 45, 30, 34)) << "the component's line";
    // Two rows either side of the expected one leave room for the line's thickness and for
    // rounding.
    EXPECT_TRUE(DiffersAround(plain, overlay, 45, 126, 130)) << "the timed line";
    EXPECT_FALSE(DiffersAround(plain, overlay, 45, 70, 90)) << "nothing between them";

    // A switched-off component is not asked.
    marker.SetEnabled(false);
    // The overlay picture is drawn afresh, while the plain one can be kept because the marker only
    // ever shows in the overlay.
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 90, 160, overlay, nullptr, true));
    EXPECT_FALSE(DiffersAround(plain, overlay, 45, 30, 34));
}

TEST(SdlRenderer, CapturesTheAskedFrameAndReportsBadFiles) {
    engine::Engine engine;
    BuildScene();
    engine::sdl::RenderModule& render = engine::sdl::RenderModule::Of(engine);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("lodestone_capture_test_" + std::to_string(getpid()) + ".png");
    // A file left by an earlier run under the same process id would let the reading below succeed
    // without any capture.
    std::filesystem::remove(file);
    // The frame number counts from the engine's start: two frames leave the capture pending and
    // the third makes it.
    render.CaptureAt(3, file, 45, 80);
    engine.RunFrames(2);
    EXPECT_FALSE(render.Captured());
    engine.RunFrames(1);
    EXPECT_TRUE(render.Captured());
    engine::sdl::Image read;
    ASSERT_TRUE(engine::sdl::ReadPng(file, read, nullptr));
    EXPECT_EQ(read.width, 45);
    EXPECT_EQ(read.height, 80);

    // Frame 4 is the very next one. The folder does not exist, so the file cannot be written.
    render.CaptureAt(4, std::filesystem::temp_directory_path() / "no-such-folder" / "x.png", 45, 80);
    engine.RunFrames(1);
    // Captured() was true after the first capture, so this also checks that a new request does not
    // keep the earlier success.
    EXPECT_FALSE(render.Captured());
    EXPECT_NE(render.CaptureError().find("no-such-folder"), std::string::npos) << render.CaptureError();
    std::filesystem::remove(file);
}

TEST(SdlRenderer, PicturesComeFromTheContentFolderAndAMissingOneFallsBackToItsShape) {
    const std::filesystem::path content =
        std::filesystem::temp_directory_path() / ("lodestone_pictures_" + std::to_string(getpid()));
    std::filesystem::create_directories(content / "pictures");
    engine::sdl::Image blue;
    blue.width = blue.height = 2;
    // Two by two pixels of four bytes each, all opaque blue; the length has to match the width and
    // height set above.
    blue.rgba = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(engine::sdl::WritePng(content / "pictures" / "blue.png", blue, nullptr));

    // Made before anything is drawn, so that the message about the missing picture is caught.
    testsupport::LogCapture log;
    engine::Engine engine;
    // Sprite picture paths are relative to this folder, so it has to be set before the scene is
    // drawn.
    engine::SceneManager::Of(engine).SetContentDir(content);
    GameObject& cam = GameObject::Create("Camera");
    cam.AddComponent<engine::Camera>();
    // The sprite itself is white, so without its picture the red channel would be high. Low red
    // with high blue therefore shows that the file was used.
    Sprite("Tile", SpriteShape::Box, {0, 0}, {2, 2}, {1, 1, 1, 1}).Picture = "pictures/blue.png";
    Sprite("Lost", SpriteShape::Box, {0, 3}, {2, 1}, {1, 0, 0, 1}).Picture = "pictures/missing.png";
    engine::sdl::Image picture;
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 90, 160, picture, nullptr));
    // The checks below need only the picture in memory, so the folder can go as soon as the
    // drawing is done.
    std::filesystem::remove_all(content);

    // The camera is left at the origin, so the tile at (0, 0) covers the middle of the 90 by 160
    // picture.
    const std::uint8_t* tile = picture.At(45, 80);
    EXPECT_LT(tile[0], 20);
    EXPECT_GT(tile[2], 235) << "the picture is drawn over the sprite's area";
    const std::uint8_t* lost = picture.At(45, 32);  // 3 units up at 16 pixels a unit
    EXPECT_GT(lost[0], 235);
    EXPECT_LT(lost[2], 20) << "a picture that cannot be read leaves the plain shape";
    EXPECT_TRUE(log.Contains("missing.png"));
}

TEST(SdlRenderer, InterfaceSpritesShowTheirPictureByName) {
    const std::filesystem::path content =
        std::filesystem::temp_directory_path() / ("lodestone_ui_pictures_" + std::to_string(getpid()));
    std::filesystem::create_directories(content / "pictures" / "LevelsSS");
    engine::sdl::Image blue;
    blue.width = blue.height = 1;
    blue.rgba = {0, 0, 255, 255};
    // An interface sprite's name is the path below the pictures folder without its ending. The dot
    // in this name checks that ".5" is not taken for a file ending.
    ASSERT_TRUE(engine::sdl::WritePng(content / "pictures" / "LevelsSS" / "Lvl4.5.png", blue, nullptr));

    testsupport::LogCapture log;
    engine::Engine engine;
    engine::SceneManager::Of(engine).SetContentDir(content);
    // HasPicture is asked without an engine or a folder, so the content folder must already be
    // set.
    EXPECT_TRUE(engine::ui::UISprite::HasPicture("LevelsSS/Lvl4.5"));
    EXPECT_FALSE(engine::ui::UISprite::HasPicture("LevelsSS/Lvl5"));
    EXPECT_FALSE(engine::ui::UISprite::HasPicture(""));
    GameObject::Create("Camera").AddComponent<engine::Camera>();
    auto& shown = GameObject::Create("Shown").AddComponent<engine::ui::UISprite>();
    // Two units square at the origin, which covers the middle pixel checked below.
    shown.Size = {2, 2};
    shown.SpriteName = "LevelsSS/Lvl4.5";
    GameObject& lost = GameObject::Create("Lost");
    lost.GetTransform().SetPosition({0, 3, 0});
    auto& panel = lost.AddComponent<engine::ui::UISprite>();
    panel.Size = {2, 1};
    // Red, so that the fallback panel cannot be mistaken for the blue picture.
    panel.Color = {1, 0, 0, 1};
    panel.SpriteName = "LevelsSS/Lvl5";
    engine::sdl::Image picture;
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 90, 160, picture, nullptr));
    std::filesystem::remove_all(content);
    EXPECT_GT(picture.At(45, 80)[2], 235);
    EXPECT_LT(picture.At(45, 80)[0], 20);
    EXPECT_GT(picture.At(45, 32)[0], 235) << "no such picture: the flat panel";
}

// The leftmost and rightmost columns where something was drawn over the background.
std::pair<int, int> InkColumns(const engine::sdl::Image& picture, const engine::sdl::Image& empty) {
    // Starts with the range inside out, so the first marked pixel sets both ends. If nothing was
    // drawn the result stays {width, -1}, with left greater than right.
    int left = picture.width, right = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (std::abs(int(picture.At(x, y)[0]) - int(empty.At(x, y)[0])) > 60) {
                // Only the red channel is compared, which is enough for the white text this is
                // used on. Both pictures must have the same size.
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST(SdlRenderer, ALabelWithAWidthBreaksItsLinesToFitTheBox) {
    engine::Engine engine;
    GameObject::Create("Camera").AddComponent<engine::Camera>().OrthographicSize = 5;
    engine::sdl::Image empty, picture;
    // Drawn before the label exists, so it holds the background alone and every later difference
    // is the label's ink.
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 180, 320, empty, nullptr));
    auto& label = GameObject::Create("Message").AddComponent<engine::ui::Label>();
    label.Text = "Collect 3 Stars to unlock next stage.";
    label.Color = {1, 1, 1, 1};
    label.Alignment = engine::ui::TextAlignment::Justified;
    label.Width = 3;  // 96 of the 180 pixels, centred
    // No frame is run after the label is created, so drawing alone has to break and place the
    // text.
    ASSERT_TRUE(engine::sdl::DrawScene(engine, 180, 320, picture, nullptr));
    const auto [left, right] = InkColumns(picture, empty);
    // The box of 96 pixels centred in 180 spans columns 42 to 138; the two limits allow one pixel
    // more on each side.
    EXPECT_GE(left, 41);
    EXPECT_LE(right, 139);
    // Ink wider than 80 of the 96 pixels rules out text broken into lines much narrower than the
    // box.
    EXPECT_GT(right - left, 80) << "the broken lines are stretched to the box";
}

TEST(Letterbox, FitsTheAspectCentredWithBars) {
    struct Case {
        int w, h;
        // Position first, then size. For 900 by 800 the height decides: 800 * 9 / 16 = 450 wide,
        // and half of the 450 left over puts x at 225. For 450 by 1000 the width decides: 800
        // high, with 100 above and below.
        PixelRect expected;
    } cases[] = {
        {450, 800, {0, 0, 450, 800}},     // exactly 9:16
        {900, 800, {225, 0, 450, 800}},   // too wide: bars left and right
        {450, 1000, {0, 100, 450, 800}},  // too tall: bars above and below
        {451, 800, {0, 0, 450, 800}},     // an odd pixel left over goes to the right
        {1, 1, {0, 0, 1, 2}},             // tiny windows still get a picture
    };
    for (const Case& c : cases) {
        const PixelRect r = engine::sdl::Letterbox(c.w, c.h, 9.0f / 16.0f);
        // The smallest window is held only to a width of at least one pixel; its listed rectangle
        // is not compared.
        if (c.w == 1) {
            EXPECT_GE(r.w, 1);
            continue;
        }
        EXPECT_EQ(r, c.expected) << c.w << "x" << c.h << " -> " << r.x << "," << r.y << " " << r.w << "x"
                                 << r.h;
    }
}

TEST(Letterbox, WindowPointsMapToTheCameraScreenFromTheBottomLeft) {
    const PixelRect picture{225, 0, 450, 800};  // a 900x800 window
    // Both axes scale by 2.4, as 1080 / 450 and 1920 / 800 are equal.
    const Vec2 screen{1080, 1920};
    struct Case {
        Vec2 window;
        // Without clamping, a point outside the picture gives no result; with it, the point moves
        // to the nearest edge, so x = 100 becomes 225 and maps to 0. The edges themselves count as
        // inside, as the two corner cases show.
        bool clamp;
        bool expect_point;
        // Window y runs down and screen y runs up, so y is measured from the picture's bottom. For
        // the centre: (450 - 225) * 2.4 = 540 and (800 - 400) * 2.4 = 960.
        Vec2 expected;
    } cases[] = {
        {{225, 800}, false, true, {0, 0}},      // bottom-left corner of the picture
        {{675, 0}, false, true, {1080, 1920}},  // top-right
        {{450, 400}, false, true, {540, 960}},  // centre
        {{100, 400}, false, false, {}},         // on the left bar: not a touch
        {{100, 400}, true, true, {0, 960}},     // dragged onto the bar: held at the edge
        {{700, -50}, true, true, {1080, 1920}},
    };
    for (const Case& c : cases) {
        const auto p = engine::sdl::WindowToScreen(c.window, picture, screen, c.clamp);
        ASSERT_EQ(p.has_value(), c.expect_point) << c.window.x << "," << c.window.y;
        // A case that expects no point has nothing more to compare, and its expected value is
        // unused.
        if (p) {
            EXPECT_NEAR(p->x, c.expected.x, 0.01f);
            EXPECT_NEAR(p->y, c.expected.y, 0.01f);
        }
    }
}

}  // namespace sdl_render_test
