/*
 * Fits an orthographic view to the screen's shape and pins objects to points of that view. A
 * ConstrainCamera publishes itself through the static Instance in Awake and works out its points
 * in the same call, so a waiting anchor finds them ready. Each anchor starts a routine that waits
 * for Instance, picks one point by its type and moves its object there. Nothing recomputes by
 * itself afterwards: to refit, call ComputeResolution first and UpdateAnchor on the anchors
 * second.
 */
#include "game/screen/constrain_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/screen/register_types.hpp"

namespace game {

namespace {

// These strings are the names that scene files and action lists use, so renaming one breaks the
// data that mentions it. The camera reference, the size and the nine points are left out because
// Awake and ComputeResolution fill them.
void DeclareConstrainCamera(engine::TypeBuilder<ConstrainCamera>& t) {
    t.Field("UnitsSize", &ConstrainCamera::UnitsSize);
    t.Field("UnitsWidth", &ConstrainCamera::UnitsWidth);
    t.Field("constraint", &ConstrainCamera::constraint);
    t.Field("wireColor", &ConstrainCamera::wireColor);
    t.Operation("ComputeResolution", &ConstrainCamera::ComputeResolution);
}

void DeclareConstrainCameraAnchor(engine::TypeBuilder<ConstrainCameraAnchor>& t) {
    t.Field("anchorType", &ConstrainCameraAnchor::anchorType);
    t.Field("anchorOffset", &ConstrainCameraAnchor::anchorOffset);
    t.Operation("UpdateAnchor", &ConstrainCameraAnchor::UpdateAnchor);
    t.Operation("SetAnchor", &ConstrainCameraAnchor::SetAnchor);
}

}  // namespace

void RegisterConstrainCameraTypes() {
    // Instance is static and could outlast the engine whose component it refers to, so the engine
    // is handed a function that clears it.
    engine::Engine::AddStaticsReset(&ConstrainCamera::ResetStatics);
    using C = ConstrainCamera::Constraint;
    LODESTONE_REGISTER_ENUM(ConstrainCamera::Constraint, {"Landscape", C::Landscape},
                            {"Portrait", C::Portrait}, {"Both", C::Both});
    using A = ConstrainCameraAnchor::AnchorType;
    LODESTONE_REGISTER_ENUM(ConstrainCameraAnchor::AnchorType, {"BottomLeft", A::BottomLeft},
                            {"BottomCenter", A::BottomCenter}, {"BottomRight", A::BottomRight},
                            {"MiddleLeft", A::MiddleLeft}, {"MiddleCenter", A::MiddleCenter},
                            {"MiddleRight", A::MiddleRight}, {"TopLeft", A::TopLeft},
                            {"TopCenter", A::TopCenter}, {"TopRight", A::TopRight});
    engine::RegisterComponent<ConstrainCamera>("ConstrainCamera", &DeclareConstrainCamera);
    engine::RegisterComponent<ConstrainCameraAnchor>("ConstrainCameraAnchor", &DeclareConstrainCameraAnchor);
}

engine::Ref<ConstrainCamera> ConstrainCamera::Instance;

void ConstrainCamera::ResetStatics() {
    Instance = nullptr;
}

// The camera must be looked up before ComputeResolution, which reads it. If several fitters exist,
// the last to awake becomes Instance.
void ConstrainCamera::Awake() {
    camera = Owner().GetComponent<engine::Camera>();
    Instance = this;
    ComputeResolution();
}

void ConstrainCamera::OnDestroy() {
    // A new scene's fitter may already have taken over when the old one is destroyed; without this
    // test the old one would clear its successor.
    if (Instance.Get() == this) Instance = nullptr;
}

// Half heights are computed because that is what OrthographicSize takes. With UnitsSize 10,
// Portrait gives 5 on any screen, while Landscape on aspect 2 gives 2.5, a view 10 wide and 5
// high.
void ConstrainCamera::ComputeResolution() {
    engine::Camera* cam = camera.Get();
    float aspect = engine::Screen::Aspect();
    float half_height =
        constraint == Constraint::Portrait ? UnitsSize * 0.5f : UnitsSize * (1.0f / aspect) * 0.5f;
    // The larger height satisfies both limits. With UnitsSize 10 and UnitsWidth 8, aspect 0.5
    // needs 8 / 0.5 = 16 units of height, so the view is 8 by 16; aspect 2 needs just 10, so it is
    // 20 by 10.
    if (constraint == Constraint::Both) half_height = std::max(UnitsSize, UnitsWidth / aspect) * 0.5f;
    // Writing !(x > 0) catches NaN as well as zero and negatives. UnitsWidth is tested for Both
    // alone, as the other constraints do not use it.
    if (!(UnitsSize > 0) || !std::isfinite(UnitsSize) ||
        (constraint == Constraint::Both && (!(UnitsWidth > 0) || !std::isfinite(UnitsWidth)))) {
        // A view of no size would draw nothing and send every touch to one point: keep the
        // camera as the scene set it, and put the points on what it shows.
        engine::LogWarning(
            "ConstrainCamera on \"{}\": UnitsSize {} is not a positive size; the camera is left as it is",
            Owner().Name(), UnitsSize);
        aspect = cam ? cam->Aspect : aspect;
        // With no camera either, the height is zero and all nine points fall on the centre.
        half_height = cam ? cam->OrthographicSize : 0.0f;
    } else if (cam) {
        cam->Aspect = aspect;
        cam->ScreenSize = engine::Screen::Size();
        cam->OrthographicSize = half_height;
    } else {
        // The points are still worked out from the screen's aspect, so anchors are placed even
        // without a camera.
        engine::LogWarning("ConstrainCamera on \"{}\": no Camera on the same object to size", Owner().Name());
    }
    _height = 2.0f * half_height;
    _width = _height * aspect;

    // The centre is this object's position, and its z is dropped: the points lie at z 0, so an
    // anchored object's depth comes from anchorOffset alone. An 8 by 16 view centred on the origin
    // has its top right at (4, 8, 0).
    const engine::Vec3 centre = GetTransform().Position();
    const float cx = centre.x, cy = centre.y;
    const float w = _width / 2, h = _height / 2;
    _bl = {cx - w, cy - h, 0};
    _bc = {cx, cy - h, 0};
    _br = {cx + w, cy - h, 0};
    _ml = {cx - w, cy, 0};
    _mc = {cx, cy, 0};
    _mr = {cx + w, cy, 0};
    _tl = {cx - w, cy + h, 0};
    _tc = {cx, cy + h, 0};
    _tr = {cx + w, cy + h, 0};
}

void ConstrainCamera::AddOverlayShapes(std::vector<engine::DebugLine>& out) const {
    const engine::Vec3 corners[4] = {_bl, _br, _tr, _tl};
    // The modulo closes the rectangle by joining the last corner, top left, back to bottom left.
    for (int i = 0; i < 4; ++i) out.push_back({corners[i], corners[(i + 1) % 4], wireColor});
}

void ConstrainCameraAnchor::Start() {
    // StartRoutine can run the routine to its end before returning. By then it has cleared
    // updateAnchorRoutine, and storing the id unchecked would put a finished routine back.
    const engine::RoutineId id = StartRoutine(UpdateAnchorAsync());
    // A fitter that was there from the start places the object at once, and the routine is over.
    if (engine::Engine::Current().Routines().IsRunning(id)) updateAnchorRoutine = id;
}

engine::Routine ConstrainCameraAnchor::UpdateAnchorAsync() {
    int wait_count = 0;
    // There is no limit to the wait: in a scene without a fitter the routine stays pending.
    // Instance is tested before the first wait, so an existing fitter costs no frame.
    while (!ConstrainCamera::Instance) {
        ++wait_count;
        co_await engine::EndOfFrame{};
    }
    if (wait_count != 0)
        engine::Log(
            "CameraAnchor found CameraFit instance after waiting {} frame(s). You might want to check that "
            "CameraFit has an earlie execution order.",
            wait_count);
    UpdateAnchor();
    updateAnchorRoutine = {};
}

void ConstrainCameraAnchor::UpdateAnchor() {
    // Reads the points as last computed and does not refresh them. The null test matters for calls
    // from outside the routine, which may come before any fitter exists.
    const ConstrainCamera* fit = ConstrainCamera::Instance.Get();
    if (!fit) return;
    switch (anchorType) {
        case AnchorType::BottomLeft:
            SetAnchor(fit->BottomLeft());
            break;
        case AnchorType::BottomCenter:
            SetAnchor(fit->BottomCenter());
            break;
        case AnchorType::BottomRight:
            SetAnchor(fit->BottomRight());
            break;
        case AnchorType::MiddleLeft:
            SetAnchor(fit->MiddleLeft());
            break;
        case AnchorType::MiddleCenter:
            SetAnchor(fit->MiddleCenter());
            break;
        case AnchorType::MiddleRight:
            SetAnchor(fit->MiddleRight());
            break;
        case AnchorType::TopLeft:
            SetAnchor(fit->TopLeft());
            break;
        case AnchorType::TopCenter:
            SetAnchor(fit->TopCenter());
            break;
        case AnchorType::TopRight:
            SetAnchor(fit->TopRight());
            break;
    }
}

void ConstrainCameraAnchor::SetAnchor(engine::Vec3 anchor) {
    // The target is absolute, so repeated calls do not add up: point (4, 8, 0) with offset (-1,
    // -1, 0) gives (3, 7, 0) each time. A position that already matches is not written again.
    const engine::Vec3 target = anchor + anchorOffset;
    if (GetTransform().Position() != target) GetTransform().SetPosition(target);
}

}  // namespace game
