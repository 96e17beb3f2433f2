#include "app/hint_recorder.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ball/roll_the_ball.hpp"

namespace app {

using engine::Vec3;

namespace {

void CollectButtons(engine::GameObject& g,
                    std::vector<std::pair<engine::Ref<game::BtnActives>, float>>& out) {
    for (game::BtnActives* b : g.GetComponents<game::BtnActives>()) out.emplace_back(b, b->LastBtnPress);
    for (const auto& child : g.Children()) CollectButtons(*child, out);
}

// A point in the frame of the controller's ThisFirstPos that LocalToWorld takes back to `world`
// exactly, where a nudge of a few steps of float precision finds one: the replay then drives the
// magnet toward the very point the finger did.
Vec3 ExactLocal(const game::RollTheBall& ball, Vec3 world) {
    Vec3 local = ball.ThisFirstPos ? ball.ThisFirstPos->GetTransform().InverseTransformPoint(world) : world;
    for (int axis = 0; axis < 3; ++axis) {
        if (ball.LocalToWorld(local)[axis] == world[axis]) continue;
        const float start = local[axis];
        for (int step = 1; step <= 8; ++step) {
            bool found = false;
            for (const float toward : {INFINITY, -INFINITY}) {
                float v = start;
                for (int i = 0; i < step; ++i) v = std::nextafter(v, toward);
                local[axis] = v;
                if (ball.LocalToWorld(local)[axis] == world[axis]) {
                    found = true;
                    break;
                }
            }
            if (found) break;
            local[axis] = start;
        }
    }
    return local;
}

// Delay of a step that starts `gap` frames after the previous one ended.
float DelayFor(std::int64_t gap, double frame_seconds) {
    if (gap <= 0) return -1;
    if (gap == 1) return 0;
    // Half a frame short: a scaled wait ends in the first frame that reaches it.
    return static_cast<float>((static_cast<double>(gap) - 0.5) * frame_seconds);
}

}  // namespace

void HintRecorder::Begin() {
    frames_.clear();
    buttons_.clear();
    have_last_ = false;
    if (const game::RollTheBall* ball = game::RollTheBall::_CI.Get()) {
        last_ = ball->CurrentPos();
        have_last_ = true;
    }
    if (engine::Engine::HasCurrent())
        for (const auto& root : engine::Engine::Current().Roots()) CollectButtons(*root, buttons_);
}

std::int64_t HintRecorder::HeldFrames() const {
    return std::count_if(frames_.begin(), frames_.end(), [](const Frame& f) { return f.held; });
}

std::vector<Vec3> HintRecorder::MagnetPath() const {
    std::vector<Vec3> path;
    path.reserve(frames_.size());
    for (const Frame& f : frames_) path.push_back(f.after);
    return path;
}

void HintRecorder::AfterFrame() {
    Frame f;
    const game::RollTheBall* ball = game::RollTheBall::_CI.Get();
    if (!ball) {
        frames_.push_back(f);
        return;
    }
    f.before = have_last_ ? last_ : ball->CurrentPos();
    f.after = ball->CurrentPos();
    last_ = f.after;
    have_last_ = true;
    f.held = ball->IsClicking && !game::RollTheBall::LockMovement.Value() && !ball->PullUpTheGoal;
    f.moved = f.held && f.after != f.before;
    f.after_local = ExactLocal(*ball, f.after);
    if (f.moved) {
        // The controller covered the fraction min(d0, reach) of the way to the finger; the hint
        // player's magnet covers min(1, reach) of the way to its target. Far from the finger both
        // are `reach` and the target is the finger itself; close to it, a point short of it.
        const Vec3 finger = engine::ui::UICamera::LastHitPoint();
        const float reach = engine::Time::DeltaTime() * ball->RollSpeed * game::RollTheBall::RollSpeedFactor;
        const float d0 = glm::distance(f.before, finger);
        const float f_touch = std::min(d0, reach);
        const float f_hint = std::min(1.0f, reach);
        Vec3 target = f_touch == f_hint ? finger : f.before + (f_touch / f_hint) * (finger - f.before);
        // Checked against what happened (the bounds clamp the same way on both roads); anything
        // else that moved the magnet is followed by the point it landed on, reached in one frame.
        Vec3 predicted = f.before + f_touch * (finger - f.before);
        predicted.y = std::clamp(predicted.y, ball->Down, ball->Up);
        predicted.x = std::clamp(predicted.x, ball->Left, ball->Right);
        if (glm::distance(predicted, f.after) > 1e-5f && f_hint > 0)
            target = f.before + (f.after - f.before) / f_hint;
        f.target = target;
        f.target_local = ExactLocal(*ball, target);
    }
    for (auto& [button, last] : buttons_) {
        if (!button) continue;
        const float now = button->LastBtnPress;
        // A button shown again starts over at -1000: not a press.
        if (now != last && now != -1000.0f) f.presses.push_back(static_cast<std::int16_t>(button->ThisAbil));
        last = now;
    }
    frames_.push_back(std::move(f));
}

std::vector<game::ClHint> HintRecorder::Steps(double frame_seconds, std::int64_t lead_in,
                                              std::vector<double> group_times, int group_count,
                                              std::vector<std::string>* notes) const {
    // Phases are counted in frames: a step that moves the magnet in frames a..b starts in the
    // routines of frame a - 1 and ends in those of frame b; a press in frame k happens in the
    // routines of frame k.
    struct Planned {
        game::ClHint step;
        std::int64_t start = 0, end = 0;
    };
    std::vector<Planned> planned;
    const std::int64_t n = Frames();
    std::int64_t k = 0;
    while (k < n) {
        const Frame& f = frames_[static_cast<std::size_t>(k)];
        const std::int64_t frame = k + 1;
        if (f.moved) {
            std::int64_t last = k;
            float before_last = glm::distance(f.before, f.target);
            float at_last = glm::distance(f.after, f.target);
            while (last + 1 < n) {
                const Frame& g = frames_[static_cast<std::size_t>(last + 1)];
                if (!g.moved || g.target != f.target || !g.presses.empty() ||
                    !frames_[static_cast<std::size_t>(last)].presses.empty())
                    break;
                const float d = glm::distance(g.after, f.target);
                if (!(d < at_last)) break;
                before_last = at_last;
                at_last = d;
                ++last;
            }
            game::ClHint step;
            step.NextPos = f.target_local;
            step.TimeTook = 0;
            step.Error = 0.5f * (before_last + at_last);
            planned.push_back({step, frame - 1, last + 1});
            k = last + 1;
        } else if (f.held) {
            std::int64_t last = k;
            while (last + 1 < n && frames_[static_cast<std::size_t>(last + 1)].held &&
                   !frames_[static_cast<std::size_t>(last + 1)].moved &&
                   frames_[static_cast<std::size_t>(last)].presses.empty())
                ++last;
            // Held still before the magnet ever moved: the same as not held (no push is doubled
            // yet), and the finger often goes down sooner than playback can start.
            if (!planned.empty()) {
                game::ClHint step;
                step.NextPos = f.after_local;
                step.TimeTook = static_cast<float>((static_cast<double>(last - k + 1) - 0.5) * frame_seconds);
                planned.push_back({step, frame - 1, last + 1});
            }
            k = last + 1;
        } else {
            ++k;
        }
        // The presses of the run's last frame follow it.
        for (std::int16_t abil : frames_[static_cast<std::size_t>(k - 1)].presses) {
            game::ClHint press;
            press.Move = false;
            press.PressBtnIndex = abil;
            planned.push_back({press, k, k});
        }
    }

    if (group_times.empty() && group_count > 1 && !planned.empty()) {
        // Each boundary at the start of the step nearest its share of the playing time, and
        // every group with a step of its own.
        const double first = static_cast<double>(planned.front().start);
        const double span = static_cast<double>(planned.back().end) - first;
        std::size_t previous = 0;
        for (int g = 1; g < group_count; ++g) {
            const double ideal = first + span * g / group_count;
            std::size_t best = 0;
            for (std::size_t i = previous + 1;
                 i + static_cast<std::size_t>(group_count - g) <= planned.size(); ++i)
                if (best == 0 || std::abs(static_cast<double>(planned[i].start) - ideal) <
                                     std::abs(static_cast<double>(planned[best].start) - ideal))
                    best = i;
            if (best == 0) break;
            group_times.push_back(static_cast<double>(planned[best].start) * frame_seconds);
            previous = best;
        }
    }
    std::vector<game::ClHint> steps;
    std::int64_t previous_end = lead_in;
    std::int64_t late = 0;
    for (Planned& p : planned) {
        const std::int64_t gap = p.start - previous_end;
        if (gap < 0 && late == 0) {
            late = -gap;
            if (notes)
                notes->push_back(
                    fmt::format("the finger starts in frame {}, before the hint player can (frame {}): the "
                                "replay runs {} "
                                "frame{} late",
                                p.start + 1, lead_in + 1, late, late == 1 ? "" : "s"));
        }
        p.step.Delay = DelayFor(gap, frame_seconds);
        const double starts_at = static_cast<double>(p.start) * frame_seconds;
        p.step.HintGroup =
            static_cast<std::int16_t>(1 + std::count_if(group_times.begin(), group_times.end(),
                                                        [&](double t) { return starts_at >= t; }));
        previous_end = std::max(previous_end, p.end);
        steps.push_back(p.step);
    }
    return steps;
}

}  // namespace app
