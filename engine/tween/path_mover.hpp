#pragma once
// Paths that objects move along: a TweenPath is a named list of world-space nodes placed in a
// scene (drawn in the debug overlay), and a PathMover carries its object along one with a
// duration, an easing curve and a loop mode, optionally turning it to face along the path.
// Game code starts a pass with MoveAlongPath; a scene can also put a PathMover on an object
// and have it start by itself or from an action list (Run).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/reflect/fwd.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/tween/path_curve.hpp"

namespace engine {

class TweenPath : public Component, public OverlayShapes {
  public:
    std::string PathName;                       // the name passes look the path up by (case-insensitive)
    std::vector<Vec3> Nodes;                    // world positions, in order
    ColorRGBA Color{0.3f, 0.79f, 0.94f, 1.0f};  // in the overlay

    // The first path of that name on an object active in the running world, or nullptr.
    static TweenPath* Find(std::string_view name);
    // The nodes a pass runs through: Nodes, or the world positions of the children in order.
    std::vector<Vec3> WorldNodes() const;

    void AddOverlayShapes(std::vector<DebugLine>& out) const override;
};

// How one pass along a path goes.
struct PathMoveSettings {
    float Time = 5;  // seconds for one pass from the first node to the last
    TweenEase Ease = TweenEase::EaseInOutSine;
    TweenLoop Loop = TweenLoop::None;
    bool OrientToPath = false;  // turn the object (about z) to face along the path
    float LookAhead = 0.05f;    // how far ahead it looks, as a fraction of the path
    bool ConstantSpeed = true;  // even speed along the curve (else each span takes equal time)
    bool UseUnscaledTime = false;

    static void Reflect(TypeBuilder<PathMoveSettings>& t);
};

class PathMover : public Component {
  public:
    // For a mover placed in a scene: the path, the settings, and whether to start on enable.
    std::string PathName;
    PathMoveSettings Settings;
    bool PlayOnEnable = false;

    // Starts a pass along PathName with Settings (logged and nothing done if it is missing).
    void Run();
    // Starts a pass along these nodes, from the first; a running pass is replaced. A duration
    // of 0 or less puts the object at the last node at once. False, logged, when there are
    // fewer than two nodes.
    bool StartPass(std::vector<Vec3> nodes, const PathMoveSettings& settings);
    void Stop() { moving_ = false; }
    void SetPaused(bool paused) { paused_ = paused; }

    bool Moving() const { return moving_; }
    // The time fraction of the pass so far (0..1 on the way out, and back for ping-pong).
    float Fraction() const { return fraction_; }
    const PathCurve& Curve() const { return curve_; }

    void OnEnable() override;
    void Update() override;

  private:
    void Place(float fraction, bool forward);

    PathCurve curve_;
    PathMoveSettings running_;
    double elapsed_ = 0;
    float fraction_ = 0;
    bool moving_ = false;
    bool paused_ = false;
};

// Sends `target` along the path named `path_name` (TweenPath::Find), replacing a pass it is on.
// False, logged, when there is no such path or it has fewer than two nodes.
bool MoveAlongPath(GameObject& target, std::string_view path_name, const PathMoveSettings& settings);

// An animation clock for a scene object: a play head that runs at Speed in scaled or unscaled
// time. Timeline scripts switch its update mode so that an animation keeps playing while the
// game is slowed or stopped; culling is kept for them to restore.
class Animator : public Component {
  public:
    enum class UpdateMode : std::int32_t { Normal = 0, UnscaledTime = 1 };
    enum class CullingMode : std::int32_t { AlwaysAnimate = 0, CullCompletely = 1 };

    float Speed = 1;
    UpdateMode updateMode = UpdateMode::Normal;
    CullingMode cullingMode = CullingMode::CullCompletely;
    double PlayTime = 0;  // seconds of animation played

    void Update() override;
};

}  // namespace engine
