/*
 * Moves objects along named paths and registers the component types involved. A pass starts by
 * finding an active path by name, taking its nodes and handing them to StartPass, which builds the
 * curve and resets the clock. From then on Update turns elapsed time into a fraction of the pass,
 * and Place turns that fraction into a position and, if asked, a heading. A running pass works
 * from its own curve, not from the path component it came from. The Animator here only advances a
 * play clock.
 */
#include "engine/tween/path_mover.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/tween/register_types.hpp"

namespace engine {

namespace {

// Ignores case for the letters A to Z only; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Searches depth first: an object's own paths come before those of its children, and the first
// match wins when names repeat. An inactive object hides everything below it, and a disabled path
// is passed over.
TweenPath* FindIn(const GameObject& g, std::string_view name) {
    if (!g.ActiveInHierarchy()) return nullptr;
    for (TweenPath* p : g.GetComponents<TweenPath>())
        if (p->Enabled() && SameName(p->PathName, name)) return p;
    for (const auto& child : g.Children())
        if (TweenPath* p = FindIn(*child, name)) return p;
    return nullptr;
}

void DeclareTweenPath(TypeBuilder<TweenPath>& t) {
    t.Field("PathName", &TweenPath::PathName);
    t.Field("Nodes", &TweenPath::Nodes);
    t.Field("Color", &TweenPath::Color);
}

}  // namespace

void PathMoveSettings::Reflect(TypeBuilder<PathMoveSettings>& t) {
    t.Field("Time", &PathMoveSettings::Time);
    t.Field("Ease", &PathMoveSettings::Ease);
    t.Field("Loop", &PathMoveSettings::Loop);
    t.Field("OrientToPath", &PathMoveSettings::OrientToPath);
    t.Field("LookAhead", &PathMoveSettings::LookAhead);
    t.Field("ConstantSpeed", &PathMoveSettings::ConstantSpeed);
    t.Field("UseUnscaledTime", &PathMoveSettings::UseUnscaledTime);
}

namespace {

void DeclarePathMover(TypeBuilder<PathMover>& t) {
    t.Field("PathName", &PathMover::PathName);
    t.Field("Settings", &PathMover::Settings);
    t.Field("PlayOnEnable", &PathMover::PlayOnEnable);
    t.Operation("Run", &PathMover::Run);
    t.Operation("Stop", &PathMover::Stop);
    t.Operation("SetPaused", &PathMover::SetPaused);
}

void DeclareAnimator(TypeBuilder<Animator>& t) {
    t.Field("Speed", &Animator::Speed);
    // The member starts with a small letter because UpdateMode already names the nested enum; the
    // registered name keeps the capital. The same holds for CullingMode.
    t.Field("UpdateMode", &Animator::updateMode);
    t.Field("CullingMode", &Animator::cullingMode);
}

}  // namespace

void tween::RegisterPathMoverTypes() {
    // The names are paired with the values by hand, so a value added to TweenEase needs an entry
    // here as well as a case in EaseFraction, which otherwise treats it as linear.
    LODESTONE_REGISTER_ENUM(
        engine::TweenEase, {"Linear", TweenEase::Linear}, {"EaseInQuad", TweenEase::EaseInQuad},
        {"EaseOutQuad", TweenEase::EaseOutQuad}, {"EaseInOutQuad", TweenEase::EaseInOutQuad},
        {"EaseInCubic", TweenEase::EaseInCubic}, {"EaseOutCubic", TweenEase::EaseOutCubic},
        {"EaseInOutCubic", TweenEase::EaseInOutCubic}, {"EaseInSine", TweenEase::EaseInSine},
        {"EaseOutSine", TweenEase::EaseOutSine}, {"EaseInOutSine", TweenEase::EaseInOutSine},
        {"EaseInExpo", TweenEase::EaseInExpo}, {"EaseOutExpo", TweenEase::EaseOutExpo},
        {"EaseInOutExpo", TweenEase::EaseInOutExpo}, {"EaseOutBack", TweenEase::EaseOutBack},
        {"EaseOutBounce", TweenEase::EaseOutBounce});
    LODESTONE_REGISTER_ENUM(engine::TweenLoop, {"None", TweenLoop::None}, {"Loop", TweenLoop::Loop},
                            {"PingPong", TweenLoop::PingPong});
    LODESTONE_REGISTER_ENUM(engine::Animator::UpdateMode, {"Normal", Animator::UpdateMode::Normal},
                            {"UnscaledTime", Animator::UpdateMode::UnscaledTime});
    LODESTONE_REGISTER_ENUM(engine::Animator::CullingMode,
                            {"AlwaysAnimate", Animator::CullingMode::AlwaysAnimate},
                            {"CullCompletely", Animator::CullingMode::CullCompletely});
    RegisterComponent<TweenPath>("TweenPath", &DeclareTweenPath);
    RegisterComponent<PathMover>("PathMover", &DeclarePathMover);
    RegisterComponent<Animator>("Animator", &DeclareAnimator);
}

// --- paths ----------------------------------------------------------------------------------

TweenPath* TweenPath::Find(std::string_view name) {
    for (const auto& root : Engine::Current().Roots())
        if (TweenPath* p = FindIn(*root, name)) return p;
    return nullptr;
}

std::vector<Vec3> TweenPath::WorldNodes() const {
    // Listed nodes win over child objects and are returned as they stand, with no transform
    // applied. Otherwise the children's positions are read afresh on each call, in child order,
    // including children that are inactive.
    if (!Nodes.empty()) return Nodes;
    std::vector<Vec3> out;
    out.reserve(Owner().ChildCount());
    for (const auto& child : Owner().Children()) out.push_back(child->GetTransform().Position());
    return out;
}

// The crosses on the nodes are added before the curve is tested, so a path with a single node
// still shows where it is.
void TweenPath::AddOverlayShapes(std::vector<DebugLine>& out) const {
    const std::vector<Vec3> nodes = WorldNodes();
    const PathCurve curve(nodes);
    for (const Vec3& n : nodes) {
        out.push_back({n + Vec3(-0.08f, 0, 0), n + Vec3(0.08f, 0, 0), Color});
        out.push_back({n + Vec3(0, -0.08f, 0), n + Vec3(0, 0.08f, 0), Color});
    }
    if (!curve.Valid()) return;
    // Sixteen segments per span, 32 for three nodes. Steps are even in the parameter, where spans
    // have equal shares, so every sixteenth point falls on a node and the drawn line passes
    // through all of them.
    const int steps = 16 * static_cast<int>(nodes.size() - 1);
    Vec3 last = curve.PointAtParameter(0);
    for (int i = 1; i <= steps; ++i) {
        const Vec3 p = curve.PointAtParameter(static_cast<float>(i) / static_cast<float>(steps));
        out.push_back({last, p, Color});
        last = p;
    }
}

// --- the mover ------------------------------------------------------------------------------

bool MoveAlongPath(GameObject& target, std::string_view path_name, const PathMoveSettings& settings) {
    const TweenPath* path = TweenPath::Find(path_name);
    if (!path) {
        LogError("tw0path: no path named \"{}\" for {}", path_name, target.Path());
        return false;
    }
    // An existing mover is reused, so a new call replaces the pass it was running. The settings go
    // straight to StartPass; the mover's own PathName and Settings are not written here.
    PathMover* mover = target.GetComponent<PathMover>();
    if (!mover) mover = &target.AddComponent<PathMover>();
    return mover->StartPass(path->WorldNodes(), settings);
}

void PathMover::Run() {
    const TweenPath* path = TweenPath::Find(PathName);
    if (!path) {
        LogError("tw0path: no path named \"{}\" for {}", PathName, Owner().Path());
        return;
    }
    StartPass(path->WorldNodes(), Settings);
}

bool PathMover::StartPass(std::vector<Vec3> nodes, const PathMoveSettings& settings) {
    // Tested before any member is written, so a refused start leaves a pass that is already
    // running as it was.
    if (nodes.size() < 2) {
        LogError("tw0path: a pass needs a path of two nodes or more, this one has {}; {} stays", nodes.size(),
                 Owner().Path());
        return false;
    }
    curve_ = PathCurve(std::move(nodes));
    // Update and Place read running_, not Settings, so a change to Settings takes effect at the
    // next Run.
    running_ = settings;
    elapsed_ = 0;
    paused_ = false;
    // Catches zero, negative, infinite and not-a-number times, which keeps the division by Time in
    // Update meaningful. The object goes straight to the end of the path, whatever the loop mode.
    if (!(running_.Time > 0) || !std::isfinite(running_.Time)) {
        // Nothing to spread over time: the pass is over as soon as it starts.
        fraction_ = 1;
        moving_ = false;
        Place(1, true);
        return true;
    }
    fraction_ = 0;
    moving_ = true;
    // Puts the object on the start of the path at once instead of leaving it where it was until
    // the next Update.
    Place(0, true);
    return true;
}

void PathMover::OnEnable() {
    if (PlayOnEnable) Run();
}

void PathMover::Update() {
    // The clock stands still while paused, so the pass goes on from the same place afterwards.
    if (!moving_ || paused_) return;
    elapsed_ += running_.UseUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    // Counts passes since the start, with the fraction. With a Time of 2 and 3 seconds elapsed it
    // is 1.5: None holds at 1 and ends, Loop is at 0.5 of its second pass, and PingPong is at 0.5
    // on the way back.
    const double passes = elapsed_ / running_.Time;
    bool forward = true;
    float f = 0;
    switch (running_.Loop) {
        case TweenLoop::None:
            f = static_cast<float>(std::min(passes, 1.0));
            // Only the flag changes here; Place still runs below, so the last step lands on the
            // end of the path even when the frame overshoots it.
            if (passes >= 1) moving_ = false;
            break;
        case TweenLoop::Loop:
            f = static_cast<float>(passes - std::floor(passes));
            break;
        case TweenLoop::PingPong: {
            // One cycle is a pass out and a pass back. From 1 to 2 the fraction falls again, so a
            // cycle of 1.75 gives 0.25, going backwards.
            const double cycle = std::fmod(passes, 2.0);
            forward = cycle < 1;
            f = static_cast<float>(forward ? cycle : 2 - cycle);
            break;
        }
    }
    fraction_ = f;
    Place(f, forward);
}

void PathMover::Place(float fraction, bool forward) {
    Transform& t = GetTransform();
    // Easing comes first and the curve second, so the way back of a PingPong retraces the same
    // eased positions in reverse.
    const float eased = EaseFraction(running_.Ease, fraction);
    const Vec3 at = curve_.Point(eased, running_.ConstantSpeed);
    t.SetPosition(at);
    if (!running_.OrientToPath) return;
    // Look a little further along the way the object is going; at the far end, where there is
    // nothing ahead, keep facing the way it came.
    const float look = running_.LookAhead > 0.001f ? running_.LookAhead : 0.001f;  // also for not-a-number
    const float step = look * (forward ? 1.0f : -1.0f);
    // The clamp stops the look-ahead at the ends of the path, for closed rings too; there it can
    // fall on the object's own position and give no direction.
    Vec3 ahead = curve_.Point(std::clamp(eased + step, 0.0f, 1.0f), running_.ConstantSpeed);
    Vec3 dir = ahead - at;
    if (glm::length(Vec2(dir)) < 1e-6f)
        dir = at - curve_.Point(std::clamp(eased - step, 0.0f, 1.0f), running_.ConstantSpeed);
    // Only x and y count towards the heading. If both attempts are too short, as on a stretch that
    // runs purely along z, the object keeps its present rotation.
    if (glm::length(Vec2(dir)) < 1e-6f) return;
    // The angle is measured from the x axis: a direction of (1, 0) gives 0 degrees and (0, 1)
    // gives 90, so the object's own x axis is what points along the path.
    const float degrees = std::atan2(dir.y, dir.x) * 180.0f / 3.14159265f;
    t.SetEulerAngles(Vec3(0, 0, degrees));
}

// --- animator -------------------------------------------------------------------------------

void Animator::Update() {
    const float dt = updateMode == UpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    // Speed scales the step, so 0.02 seconds at a speed of 2 adds 0.04; a speed of 0 holds the
    // clock and a negative one runs it backwards.
    PlayTime += static_cast<double>(dt) * Speed;
}

}  // namespace engine
