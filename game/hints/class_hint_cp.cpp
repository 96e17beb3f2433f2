/*
 * Replays a level's recorded solution as a coroutine. A request is kept in the static ShowHint;
 * Start picks it up and launches Hinting, which locks the player out, walks through the steps in
 * order and hands each one to PlayMove or PlayAction. Moves publish a target in NextPos and wait
 * for the ball controller to bring the magnet there. EndPlayback undoes the lock when the routine
 * finishes, while OnDisable releases it when the object goes away mid-playback, so a change to
 * what playback locks has to be made in both.
 */
#include "game/hints/class_hint_cp.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/hints/register_types.hpp"
#include "game/progress/level_control.hpp"

namespace game {

using engine::Vec3;

namespace {

// A timed path faster than this (world units per second) is a jump: the target is set at once.
constexpr float kMaxPathSpeed = 80;

void DeclareClassHint_CP(engine::TypeBuilder<ClassHint_CP>& t) {
    t.Field("Hints", &ClassHint_CP::Hints);
    t.Operation("ResetWithHint", &ClassHint_CP::ResetWithHint);
    t.Operation("Hintingz", &ClassHint_CP::Hintingz);
    t.Operation("SavePos", &ClassHint_CP::SavePos);
    t.Operation("Testing", &ClassHint_CP::Testing);
    t.Operation("TestingX2", &ClassHint_CP::TestingX2);
}

}  // namespace

void ClHint::Reflect(engine::TypeBuilder<ClHint>& t) {
    t.Field("HintGroup", &ClHint::HintGroup);
    t.Field("Delay", &ClHint::Delay);
    t.Field("Move", &ClHint::Move);
    t.Field("NextPos", &ClHint::NextPos);
    t.Field("TimeTook", &ClHint::TimeTook);
    t.Field("Error", &ClHint::Error);
    t.Field("Normalize", &ClHint::Normalize);
    t.Field("PressBtnIndex", &ClHint::PressBtnIndex);
}

void RegisterClassHintTypes() {
    // _CI and ShowHint are static and outlive any scene, so their reset is registered together
    // with the type.
    engine::Engine::AddStaticsReset(&ClassHint_CP::ResetStatics);
    engine::RegisterComponent<ClassHint_CP>("ClassHint_CP", &DeclareClassHint_CP);
}

engine::Ref<ClassHint_CP> ClassHint_CP::_CI;
std::int16_t ClassHint_CP::ShowHint = 0;

void ClassHint_CP::ResetStatics() {
    _CI = nullptr;
    ShowHint = 0;
}

int ClassHint_CP::HighestGroup(const std::vector<ClHint>& steps) {
    int highest = 0;
    // The explicit int is needed because HintGroup is 16-bit and std::max could not deduce one
    // common type. Groups 1, 1, 3 give 3; starting from 0 makes an empty list give 0.
    for (const ClHint& h : steps) highest = std::max<int>(highest, h.HintGroup);
    return highest;
}

// --- lifecycle -----------------------------------------------------------------------------------

void ClassHint_CP::Awake() {
    _CI = this;
    AvailabeHint = HighestGroup(Hints);
}

void ClassHint_CP::OnEnable() {
    // listening_ keeps the handler from being added twice, and OnDisable removes it with the same
    // object and method pair.
    if (!listening_) RollTheBall::GameJustEnded.Add(engine::Bind(this, &ClassHint_CP::OnGameJustEnded));
    listening_ = true;
}

void ClassHint_CP::Start() {
    if (ShowHint <= 0) return;
    if (RollTheBall* ball = RollTheBall::_CI.Get()) ball->HideToturial();
    // Marks the request as taken up, which makes OnDisable clear ShowHint if the scene goes away
    // before playback has ended.
    HintShowed = true;
    StartRoutine(Hinting());
}

void ClassHint_CP::OnDisable() {
    if (HintShowed) ShowHint = 0;
    if (listening_) RollTheBall::GameJustEnded.Remove(engine::Bind(this, &ClassHint_CP::OnGameJustEnded));
    listening_ = false;
    // The routine ends with the object; a player left locked out by it would never steer again.
    if (playing_) {
        // EndPlayback is not reached on this path. LockedByHinting and HintingNormalized are
        // static and would carry over into the next scene; IsClicking belongs to the ball and is
        // reset only if one still exists.
        RollTheBall::LockedByHinting = false;
        RollTheBall::HintingNormalized = false;
        if (RollTheBall* ball = RollTheBall::_CI.Get()) ball->IsClicking = false;
        playing_ = false;
    }
}

void ClassHint_CP::OnDestroy() {
    // Cleared only while it still points here, so a player that has already registered itself in
    // Awake is not wiped out by the destruction of an older one.
    if (_CI.Get() == this) _CI = nullptr;
}

void ClassHint_CP::OnGameJustEnded(std::int16_t /*State*/) {
    // Playback notices this at its next check and winds down. Nothing in this class sets the flag
    // back to true; a newly created player starts with it true.
    GameIsRunning = false;
}

// --- operations ----------------------------------------------------------------------------------

void ClassHint_CP::ResetWithHint(std::int16_t hintGroup) {
    // Has to be stored before the reload, since the new scene's player reads it in Start.
    ShowHint = hintGroup;
    if (LevelControl* levels = LevelControl::CI.Get()) {
        levels->ResetCurrentLevelForHint();
        return;
    }
    // A level started on its own, without the game's services: restart the scene itself.
    engine::SceneManager& scenes = engine::SceneManager::Current();
    scenes.LoadScene(scenes.ActiveSceneName());
}

void ClassHint_CP::Hintingz() {
    // Plays up to whatever ShowHint currently holds. At 0, a list whose groups start at 1 ends
    // before its first step.
    StartRoutine(Hinting());
}

void ClassHint_CP::SavePos() {
    const RollTheBall* ball = RollTheBall::_CI.Get();
    if (!ball) {
        engine::LogWarning("ClassHint_CP.SavePos on {}: the level has no ball controller", Owner().Path());
        return;
    }
    ClHint step;
    // Stored in the controller's local frame, the counterpart of the LocalToWorld call in
    // PlayMove.
    step.NextPos = ball->CurrentPosLocal();
    Hints.push_back(step);
}

void ClassHint_CP::Testing() {
    ShowHint = 1000;
    StartRoutine(Hinting());
}

void ClassHint_CP::TestingX2() {
    // Step delays count scaled seconds, so at scale 2 a delay of 1 passes in half a real second.
    engine::Time::SetTimeScale(2);
    ResetWithHint(1000);
}

// --- playback ------------------------------------------------------------------------------------

void ClassHint_CP::ShowParticleHinting(bool show) {
    if (RollTheBall* ball = RollTheBall::_CI.Get())
        if (engine::GameObject* particle = ball->ParticleHinting.Get()) particle->SetActive(show);
}

engine::Routine ClassHint_CP::Hinting() {
    // playing_ and the lock are set only after this frame, so a deactivation before then finds
    // nothing to release.
    co_await engine::NextFrame{};
    playing_ = true;
    // The lock is in place before hintingEv(true) is raised, so listeners already see it;
    // EndPlayback likewise lifts it before raising hintingEv(false).
    RollTheBall::LockedByHinting = true;
    ShowParticleHinting(true);
    hintingEv(true);
    co_await engine::WaitSeconds{0.2};
    // By index: a step may add to the list (SavePos bound to a control), which moves its items.
    for (std::size_t i = 0; i < Hints.size(); ++i) {
        IndexCurHint = static_cast<int>(i);
        // A copy, because the vector may reallocate while this routine is suspended and a
        // reference would then dangle.
        const ClHint h = Hints[i];
        // Stopping at the first higher group relies on the ascending order of the list: with
        // ShowHint 2 and groups 1, 1, 2, 3 the first three steps play.
        if (ShowHint < h.HintGroup || !GameIsRunning) break;
        if (h.Delay > 0)
            co_await engine::WaitSeconds{h.Delay};
        else if (h.Delay == 0)
            co_await engine::NextFrame{};
        if (h.Move) {
            co_await PlayMove(h);
            if (approach_failed_) break;
        } else {
            PlayAction(h);
        }
    }
    EndPlayback();
}

// The step is taken by value so that it lives in the coroutine's own frame across suspensions. The
// ball is held as a Ref and tested again after each wait for the same reason.
engine::Routine ClassHint_CP::PlayMove(ClHint h) {
    engine::Ref<RollTheBall> ball = RollTheBall::_CI;
    if (!ball) {
        engine::LogError(
            "ClassHint_CP on {}: step {} moves the magnet, but the level has no ball controller; "
            "the hint ends",
            Owner().Path(), IndexCurHint);
        approach_failed_ = true;
        co_return;
    }
    if (h.Normalize) RollTheBall::HintingNormalized = true;
    // Converted once at the start of the step; the target stays fixed in world space even if the
    // controller's frame moves meanwhile.
    const Vec3 target = ball->LocalToWorld(h.NextPos);
    ball->IsClicking = true;
    const Vec3 from = ball->CurrentPos();
    // The first test also shields the division from a zero time. With 0.3 s, a distance of 24
    // units is exactly 80 units/s and still follows the timed path; 30 units would be 100 units/s
    // and jumps.
    if (h.TimeTook > 0.001f && glm::distance(from, target) / h.TimeTook <= kMaxPathSpeed && !h.Normalize) {
        float t = 0;
        while (t < h.TimeTook && GameIsRunning && ball) {
            t += engine::Time::DeltaTime();
            // The clamp absorbs the last frame's overshoot: with TimeTook 0.6 and frames of 0.25 s
            // the fractions are about 0.42, 0.83 and then 1.25, cut to 1.
            NextPos = glm::mix(from, target, std::clamp(t / h.TimeTook, 0.0f, 1.0f));
            co_await engine::NextFrame{};
        }
    }
    // The only assignment for jumps and normalized moves; after a timed path it makes the target
    // exact.
    NextPos = target;
    // The clock starts after the timed path, so TimeTook does not use up any of the time limit.
    const double approach_from = engine::Time::TimeSinceStart();
    while (ball && glm::distance(ball->CurrentPos(), target) > h.Error && GameIsRunning) {
        if (engine::Time::TimeSinceStart() - approach_from > kApproachTimeLimit) {
            const Vec3 at = ball->CurrentPos();
            engine::LogError(
                "ClassHint_CP on {}: step {} never brought the magnet to ({}, {}, {}) within {} s (it stays "
                "at "
                "({}, {}, {})); the hint ends",
                Owner().Path(), IndexCurHint, target.x, target.y, target.z, kApproachTimeLimit, at.x, at.y,
                at.z);
            // Hinting reads this flag right after the move and stops the list; EndPlayback clears
            // it for the next run.
            approach_failed_ = true;
            break;
        }
        co_await engine::NextFrame{};
    }
    if (ball) ball->IsClicking = false;
    if (h.Normalize) RollTheBall::HintingNormalized = false;
}

void ClassHint_CP::PlayAction(const ClHint& h) {
    RollTheBall* ball = RollTheBall::_CI.Get();
    // Codes 0 to 3 are sent through CAN even without a ball, while 10, 11, 12 and 15 call the ball
    // directly and are skipped when there is none.
    switch (h.PressBtnIndex) {
        case 0:
        case 1:
        case 2:
        case 3:
            CAN(h.PressBtnIndex);
            break;
        case 10:
            if (ball) ball->BreakMagnets(false, false);
            break;
        case 11:
            if (ball) ball->BreakMagnets(true, false);
            break;
        case 12:
            if (ball) ball->BreakMagnets(false, true);
            break;
        case 15:
            if (ball) ball->ChangeForeignForceFactor(h.NextPos.z);
            break;
        default:
            break;
    }
}

// Reached from every exit of the step loop: the list's end, a higher group, the end of the game or
// a failed move. Clearing ShowHint keeps a later level start from replaying the same request.
void ClassHint_CP::EndPlayback() {
    ShowParticleHinting(false);
    RollTheBall::LockedByHinting = false;
    hintingEv(false);
    ShowHint = 0;
    HintShowed = false;
    playing_ = false;
    approach_failed_ = false;
}

}  // namespace game
