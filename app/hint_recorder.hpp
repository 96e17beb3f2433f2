#pragma once
// HintRecorder: turns a level played by a finger (a touch script, or a person at the window)
// into the hint steps of the level's ClassHint_CP, so that the hint player replays the same
// game. It watches the magnet after every frame and, for each frame in which the magnet was
// held and moved, works out the point the hint player must drive it toward for the controller
// to move it the same way; frames that share that point become one move step, whose Error ends
// it in the frame the finger moved on. Frames held in place become timed steps that stay put,
// frames without the finger become the next step's Delay, and ability buttons clicked become
// action steps in the frame of the click. On the fixed clock the replay follows the recording
// frame for frame.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/ball/btn_actives.hpp"
#include "game/hints/class_hint_cp.hpp"

namespace engine {
class Engine;
}

namespace app {

class HintRecorder {
  public:
    // Starts over on the running level; call after its scene has loaded, before its first frame.
    void Begin();
    // After each frame: what the magnet and the ability buttons did in it.
    void AfterFrame();
    // Frames seen since Begin.
    std::int64_t Frames() const { return static_cast<std::int64_t>(frames_.size()); }
    // Frames in which the finger held the magnet.
    std::int64_t HeldFrames() const;

    // The steps, on a clock of `frame_seconds` a frame, for a hint player whose first step can
    // start in the routines of frame `lead_in` (its wait at the start of playback). A step that
    // starts at or after the n-th of `group_times` (seconds from the level's load, ascending) is
    // in group n + 1; without times, `group_count` > 1 splits the steps into that many groups of
    // about equal playing time (never more groups than steps). Notes on what the replay cannot
    // follow exactly go to `notes`.
    std::vector<game::ClHint> Steps(double frame_seconds, std::int64_t lead_in,
                                    std::vector<double> group_times, int group_count,
                                    std::vector<std::string>* notes) const;

    // The magnet's world position after each frame.
    std::vector<engine::Vec3> MagnetPath() const;

  private:
    struct Frame {
        bool held = false;   // the controller moved the magnet as pressed (or held it still)
        bool moved = false;  // the magnet's position changed
        engine::Vec3 before{0, 0, 0}, after{0, 0, 0};
        engine::Vec3 target{0, 0, 0};  // moved frames: the point to drive toward
        engine::Vec3 target_local{0, 0, 0};
        engine::Vec3 after_local{0, 0, 0};
        std::vector<std::int16_t> presses;  // ability buttons clicked
    };
    std::vector<Frame> frames_;
    engine::Vec3 last_{0, 0, 0};
    bool have_last_ = false;
    std::vector<std::pair<engine::Ref<game::BtnActives>, float>> buttons_;  // and their last press
};

}  // namespace app
