#pragma once
// The SDL backend's part in the frame (the engine's render step): it draws the frame onto the
// window's renderer when it has one, and writes a picture of a chosen frame when asked. It only
// draws: the world, particles included, is the same with it and without it, so a headless run
// that wants no pictures does not need it. SDL stays behind this header.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"

namespace engine::sdl {

class SceneRenderer;

class RenderModule : public EngineModule {
  public:
    // The render module of `engine`, added to it on first use.
    static RenderModule& Of(Engine& engine);
    explicit RenderModule(Engine& engine) : engine_(&engine) {}

    void Render() override;

    // Draws every frame onto `target`, an output `width` x `height` pixels; none: no drawing.
    void SetTarget(SceneRenderer* target, int width, int height);

    // Writes a PNG of the frame numbered `frame` (the frame count while it runs),
    // `width` x `height` pixels, when that frame renders. One request at a time.
    void CaptureAt(std::int64_t frame, std::filesystem::path file, int width, int height);
    // Whether the requested picture has been written; CaptureError says why not after a
    // failed attempt (empty while it is still to come).
    bool Captured() const { return captured_; }
    const std::string& CaptureError() const { return capture_error_; }

  private:
    Engine* engine_;
    SceneRenderer* target_ = nullptr;
    int target_width_ = 0;
    int target_height_ = 0;

    std::int64_t capture_frame_ = -1;
    std::filesystem::path capture_file_;
    int capture_width_ = 0;
    int capture_height_ = 0;
    bool captured_ = false;
    std::string capture_error_;
};

}  // namespace engine::sdl
