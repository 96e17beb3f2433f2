/*
 * Draws in the engine's render step: first onto the target, if one is set, then into a picture
 * file if this is the requested frame. A new CaptureAt replaces the pending request and clears the
 * last outcome.
 */
#include "engine/render/sdl/module.hpp"

#include "engine/core/time.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/render/sdl/scene_renderer.hpp"

namespace engine::sdl {

RenderModule& RenderModule::Of(Engine& engine) {
    if (auto* module = engine.FindModule<RenderModule>()) return *module;
    return engine.AddModule(std::make_unique<RenderModule>(engine));
}

void RenderModule::SetTarget(SceneRenderer* target, int width, int height) {
    // The pointer is not owned; the target must outlive its use here or be replaced with null
    // first.
    target_ = target;
    target_width_ = width;
    target_height_ = height;
}

void RenderModule::CaptureAt(std::int64_t frame, std::filesystem::path file, int width, int height) {
    capture_frame_ = frame;
    capture_file_ = std::move(file);
    capture_width_ = width;
    capture_height_ = height;
    captured_ = false;
    capture_error_.clear();
}

void RenderModule::Render() {
    if (target_) target_->Draw(*engine_, target_width_, target_height_);
    if (capture_frame_ >= 0 && Time::FrameCount() == capture_frame_) {
        // Cleared before writing, so a request gets one attempt even if it fails.
        capture_frame_ = -1;
        captured_ =
            WriteScenePicture(*engine_, capture_file_, capture_width_, capture_height_, &capture_error_);
    }
}

}  // namespace engine::sdl
