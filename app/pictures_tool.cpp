/*
 * Opens a level in an engine of its own, runs one frame and keeps what the render step drew as an
 * image. When writing, that image goes to a PNG; when checking, the PNG is read first, the level
 * is drawn at the PNG's size and the two are compared pixel by pixel. Names are resolved before
 * drawing starts, and a level that fails is counted and reported while the rest go on. Failure
 * travels as text: an empty problem string means success.
 */
#include "app/pictures_tool.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "app/content.hpp"
#include "app/demo.hpp"
#include "app/hint_replay.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/touches.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "game/progress/level_control.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

// Draws the first frame in the frame's render step, where the window and the headless runner
// draw it, so that the picture is what a player sees when the level opens.
class FirstFramePicture : public engine::EngineModule {
  public:
    FirstFramePicture(engine::Engine& engine, int width, int height, engine::sdl::Image& out)
        : engine_(&engine), width_(width), height_(height), out_(&out) {}
    void Render() override {
        // Any other frame leaves the image and `drawn` as they are, so an engine whose count is
        // not 1 here ends with `drawn` false and no error text.
        if (engine::Time::FrameCount() != 1) return;
        drawn = engine::sdl::DrawScene(*engine_, width_, height_, *out_, &error);
    }

    bool drawn = false;
    std::string error;

  private:
    engine::Engine* engine_;
    int width_, height_;
    engine::sdl::Image* out_;
};

}  // namespace

bool DrawLevelPicture(const fs::path& content_dir, const std::string& scene, int width, int height,
                      engine::sdl::Image& out, std::string* error) {
    // Each level opens on a data folder of its own, as it would on a fresh install: what one
    // level saves (the hints shown, the stars) must not show in the next one's picture, and none
    // of it goes near the player's save.
    const ScratchDataDir scratch("picture");
    engine::Engine engine(std::make_unique<engine::FixedClock>(1.0 / 45.0));
    engine::Screen::SetSize(engine, {static_cast<float>(width), static_cast<float>(height)});
    if (!PrepareContent(engine, content_dir, error)) return false;
    AdsCloseThemselves();
    // A static, so a value left by an earlier level in the same process would carry over into this
    // one.
    game::ClassHint_CP::ShowHint = 0;
    if (!engine::SceneManager::Of(engine).LoadSceneNow(scene, error)) return false;
    // As the runner has it: the widget layer listening for the finger from the first frame.
    engine::ui::WidgetTouches::Of(engine);
    // The engine owns the module and the reference borrows it, so `drawn` and `error` must be read
    // before the engine goes out of scope.
    auto& picture = engine.AddModule(std::make_unique<FirstFramePicture>(engine, width, height, out));
    engine.Frame();
    if (!picture.drawn && error)
        *error = picture.error.empty() ? "the first frame was not drawn" : picture.error;
    return picture.drawn;
}

bool PicturesMatch(const engine::sdl::Image& drawn, const engine::sdl::Image& shipped, std::string* why) {
    // The sizes must agree before the loop below, which uses offsets taken from `drawn` to index
    // `shipped` as well.
    if (drawn.width != shipped.width || drawn.height != shipped.height) {
        if (why)
            *why = fmt::format("the picture is {}x{} where the level draws {}x{}", shipped.width,
                               shipped.height, drawn.width, drawn.height);
        return false;
    }
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i + 3 < drawn.rgba.size(); i += 4) {
        // A pixel is judged by its worst channel and counted once: differences of 3, 9, 0 and 0
        // give 9, which is over the tolerance of 8, while a worst of 8 still passes.
        int most = 0;
        for (std::size_t c = 0; c < 4; ++c)
            most = std::max(most, std::abs(static_cast<int>(drawn.rgba[i + c]) - shipped.rgba[i + c]));
        worst = std::max(worst, most);
        if (most > kPictureChannelTolerance) ++differing;
    }
    const std::size_t pixels = static_cast<std::size_t>(drawn.width) * static_cast<std::size_t>(drawn.height);
    // Multiplied before the whole-number division, which rounds down: 144x256 is 36864 pixels,
    // 368640 / 10000 gives 36, so 36 differing pixels pass and 37 fail. A picture of fewer than
    // 1000 pixels is allowed none.
    const std::size_t allowed = pixels * kPicturePixelsPerTenThousand / 10000;
    if (differing <= allowed) return true;
    if (why)
        *why =
            fmt::format("{} of its {} pixels differ from the level's first frame (up to {} levels; {} may)",
                        differing, pixels, worst, allowed);
    return false;
}

std::string CheckLevelPicture(const fs::path& content_dir, const std::string& scene, const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return "no picture " + file.filename().string();
    engine::sdl::Image shipped, drawn;
    std::string error;
    if (!engine::sdl::ReadPng(file, shipped, &error)) return error;
    // Drawn at the size the file has, not at the size in the options, so that the comparison is
    // pixel for pixel.
    if (!DrawLevelPicture(content_dir, scene, shipped.width > 0 ? shipped.width : kLevelPictureWidth,
                          shipped.height > 0 ? shipped.height : kLevelPictureHeight, drawn, &error))
        return error;
    std::string why;
    return PicturesMatch(drawn, shipped, &why) ? std::string() : why;
}

int RunPictures(const PicturesOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path dir = options.dir.empty() ? options.content_dir / "pictures" / "LevelsSS" : options.dir;
    std::vector<std::string> scenes;
    if (options.levels.empty()) {
        scenes = LevelScenes(options.content_dir);
    } else {
        // The whole list is resolved first, so one unknown name returns 2 before any picture is
        // drawn or written.
        for (const std::string& asked : options.levels) {
            const std::string scene = NamedLevelScene(options.content_dir, asked);
            if (scene.empty()) {
                err << "lodestone pictures: \"" << asked
                    << "\" is neither a level of the catalogue nor a level scene\n";
                return 2;
            }
            scenes.push_back(scene);
        }
    }
    std::error_code ec;
    // The comma runs create_directories and then lets is_directory decide, so a folder that is
    // already there is fine. With `check` set the test stops early and no folder is made.
    if (!options.check && (fs::create_directories(dir, ec), !fs::is_directory(dir, ec))) {
        err << "lodestone pictures: cannot make the folder " << dir.string() << "\n";
        return 1;
    }
    int failed = 0;
    for (const std::string& scene : scenes) {
        const fs::path file = dir / (scene + ".png");
        std::string problem;
        if (!HasLevelScene(options.content_dir, scene)) {
            problem = "no " + scene + ".json in " + (options.content_dir / "scenes").string();
        } else if (options.check) {
            problem = CheckLevelPicture(options.content_dir, scene, file);
        } else {
            engine::sdl::Image picture;
            // A failed draw leaves its reason in `problem` and skips the write; a failed write
            // reports through the same string.
            if (DrawLevelPicture(options.content_dir, scene, options.width, options.height, picture,
                                 &problem))
                engine::sdl::WritePng(file, picture, &problem);
        }
        if (!problem.empty()) ++failed;
        out << fmt::format("{:<8} {}{}\n", scene,
                           problem.empty() ? (options.check ? "matches" : "written") : "FAIL",
                           problem.empty() ? "" : "  " + problem);
    }
    out << fmt::format("lodestone pictures: {} level{} {}, {} failed, in {}\n", scenes.size(),
                       scenes.size() == 1 ? "" : "s", options.check ? "compared" : "drawn", failed,
                       dir.string());
    return failed == 0 ? 0 : 1;
}

}  // namespace app
