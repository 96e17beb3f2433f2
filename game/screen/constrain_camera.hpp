#pragma once
// Screen fitting: screens differ in shape, levels do not. ConstrainCamera, on the scene's
// camera, sizes the camera to the screen so that UnitsSize world units are always visible across
// one chosen dimension, and works out the nine anchor points of what is visible (corners, edge
// middles, centre). ConstrainCameraAnchor, on any object (the interface's buttons and labels,
// which are placed in world units), puts that object on one of the points plus an offset, so
// that what is pinned to an edge stays at that edge whatever the screen's shape.
//
// Both act once: the camera when it is created, each anchor before its first frame (waiting,
// one end of frame at a time, for a camera fitter that comes later). A later change of the
// screen's shape or of the camera's position is not followed; loading the scene again is.

#include <cstdint>
#include <vector>

#include "engine/camera/camera.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/debug_lines.hpp"

namespace game {

class ConstrainCamera : public engine::Component, public engine::OverlayShapes {
  public:
    // Which dimension of the view holds UnitsSize world units whatever the screen's shape.
    // Both keeps a whole board in view: UnitsSize units high and UnitsWidth units wide, the
    // screen's shape adding room on one side (a tall phone shows more above and below, a tablet
    // or a landscape window more at the sides).
    enum class Constraint : std::int32_t { Landscape = 0, Portrait = 1, Both = 2 };

    // The most recently created fitter; none once it is destroyed.
    static engine::Ref<ConstrainCamera> Instance;
    static void ResetStatics();

    float UnitsSize = 1;
    // The width that Both keeps in view as well.
    float UnitsWidth = 1;
    Constraint constraint = Constraint::Portrait;
    // The view rectangle's colour in the debug overlay.
    engine::ColorRGBA wireColor;

    engine::Ref<engine::Camera> camera;
    float _width = 0, _height = 0;
    engine::Vec3 _bl{0, 0, 0}, _bc{0, 0, 0}, _br{0, 0, 0};
    engine::Vec3 _ml{0, 0, 0}, _mc{0, 0, 0}, _mr{0, 0, 0};
    engine::Vec3 _tl{0, 0, 0}, _tc{0, 0, 0}, _tr{0, 0, 0};

    float Width() const { return _width; }
    float Height() const { return _height; }
    engine::Vec3 BottomLeft() const { return _bl; }
    engine::Vec3 BottomCenter() const { return _bc; }
    engine::Vec3 BottomRight() const { return _br; }
    engine::Vec3 MiddleLeft() const { return _ml; }
    engine::Vec3 MiddleCenter() const { return _mc; }
    engine::Vec3 MiddleRight() const { return _mr; }
    engine::Vec3 TopLeft() const { return _tl; }
    engine::Vec3 TopCenter() const { return _tc; }
    engine::Vec3 TopRight() const { return _tr; }

    void Awake() override;
    void OnDestroy() override;

    // Gives the camera the screen's shape and the orthographic size that keeps UnitsSize
    // visible, then works out width, height and the nine points around the camera's centre.
    void ComputeResolution();

    // The view rectangle, in wireColor.
    void AddOverlayShapes(std::vector<engine::DebugLine>& out) const override;
};

class ConstrainCameraAnchor : public engine::Component {
  public:
    enum class AnchorType : std::int32_t {
        BottomLeft = 0,
        BottomCenter = 1,
        BottomRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        TopLeft = 6,
        TopCenter = 7,
        TopRight = 8,
    };

    AnchorType anchorType = AnchorType::BottomLeft;
    engine::Vec3 anchorOffset{0, 0, 0};  // world units from the point
    // The placement routine while it runs.
    engine::RoutineId updateAnchorRoutine;

    void Start() override;

    // Moves the object to its point of the camera fitter plus the offset; nothing without a
    // fitter or for a type outside the nine.
    void UpdateAnchor();
    // Moves the object to `anchor` + anchorOffset.
    void SetAnchor(engine::Vec3 anchor);
    // Waits for a camera fitter, one end of frame at a time, then places the object once.
    engine::Routine UpdateAnchorAsync();
};

}  // namespace game
