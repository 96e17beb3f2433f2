// Timeline records and followers: runs on activation by count, code strings, moves of zero and
// of some length (exact and relative), the end thresholds of the move loop, pausing, the
// targets of a record, animators and particles kept in unscaled time while active and put back,
// and the followers' turning, riding and passes along a path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/tween/path_mover.hpp"
#include "game/events/followers.hpp"
#include "game/events/timeline_tools.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::TimelineTools;
using game::TimelineToolsObject;
using Action = TimelineToolsObject::Action;

// Shared ground for these tests. The engine is declared first so that it exists when the box is
// created, and the log capture is running before a test makes a timeline. A test fills records
// with MoveTo, hands them to Make, which activates them, then steps frames with RunSeconds and
// reads the result from the box's local x.
struct Timeline : ::testing::Test {
    engine::Engine engine;
    testsupport::LogCapture log;
    GameObject& box = GameObject::Create("Box");

    // A TimelineTools on an object made outside the world, set up by `edit`, then adopted.
    TimelineTools& Make(const std::function<void(TimelineTools&)>& edit, GameObject** out = nullptr) {
        // The object stays detached while `edit` runs, because adoption is what activates the
        // component. Fields set after AdoptRoot would come too late for what happens on
        // activation, such as the run on enable or the gathering of targets.
        auto object = GameObject::CreateDetached("Timeline");
        auto& t = object->AddComponent<TimelineTools>();
        edit(t);
        // Only ownership moves here. The component reference taken above stays valid, as the
        // object itself is not copied.
        GameObject& g = engine.AdoptRoot(std::move(object));
        if (out) *out = &g;
        return t;
    }
    // Builds a record that moves the box. `action` keeps its default, which moves to `to` itself;
    // tests that want an offset change `action` afterwards. With 0 seconds the move lands inside
    // the call that executes it.
    TimelineToolsObject MoveTo(Vec3 to, float seconds, std::string code = "") {
        TimelineToolsObject r;
        r.HashCodeExecute = std::move(code);
        r.GO = &box;
        r.UseVector3NewPosition = true;
        r.NewPositionV3 = to;
        r.ActionDuration = seconds;
        return r;
    }
    // Counts 45 frames to the second and rounds to the nearest whole frame, so short spans are not
    // exact: 0.08 s gives 3.6 and runs 4 frames, 0.04 s gives 1.8 and runs 2.
    void RunSeconds(double s) { engine.RunFrames(static_cast<std::int64_t>(s * 45.0 + 0.5)); }
    float X() const { return box.GetTransform().LocalPosition().x; }
};

TEST_F(Timeline, TheWholeListRunsOnActivationAsOftenAsTheCountAllows) {
    // Zero and -1 both mean that nothing runs on activation; a negative count does not stand for
    // "without limit".
    for (const int count : {1, 0, -1}) {
        box.GetTransform().SetLocalPosition(Vec3(0, 0, 0));
        GameObject* g = nullptr;
        Make(
            [&](TimelineTools& t) {
                t.ExecuteAllOnEnable = true;
                t.CountExecuteOnEnable = static_cast<std::int16_t>(count);
                t.ActionsToDO = {MoveTo(Vec3(1, 0, 0), 0)};
            },
            &g);
        EXPECT_EQ(X(), count > 0 ? 1.0f : 0.0f) << count;
        // Back to 0 before the second activation, so that another run would show as x = 1. A count
        // of 1 is used up by the adoption and must not run again.
        box.GetTransform().SetLocalPosition(Vec3(0, 0, 0));
        g->SetActive(false);
        g->SetActive(true);
        EXPECT_EQ(X(), 0.0f) << count;
    }
}

TEST_F(Timeline, CodeStringsPickRecordsInListOrder) {
    GameObject& other = GameObject::Create("Other");
    TimelineTools& t = Make([&](TimelineTools& t) {
        t.ActionsToDO = {MoveTo(Vec3(1, 0, 0), 0, "open"), MoveTo(Vec3(2, 0, 0), 0, "open"),
                         MoveTo(Vec3(3, 0, 0), 0, "close")};
        // The second "open" record gets its own target. If both moved the box, the later one would
        // hide whether the first had run.
        t.ActionsToDO[1].GO = &other;
    });
    // Codes are compared with their case: "Open" starts neither of the "open" records, and an
    // unknown code is passed over.
    t.ExecuteThisHashCode("Open");
    t.ExecuteThisHashCode("nothing");
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(other.GetTransform().LocalPosition().x, 0.0f);
    t.ExecuteThisHashCode("open");
    EXPECT_EQ(X(), 1.0f);
    EXPECT_EQ(other.GetTransform().LocalPosition().x, 2.0f);
}

TEST_F(Timeline, MovesOfNoTimeLandAtOnceAndRelativeOnesAddTheirOffset) {
    box.GetTransform().SetLocalPosition(Vec3(3, 2, 0));
    TimelineTools& t = Make([&](TimelineTools& t) {
        t.ActionsToDO = {MoveTo(Vec3(1, 0, 0), 0, "rel"), MoveTo(Vec3(1, 0, 0), 2, "rel2")};
        // Turns the targets into offsets: from (3, 2, 0), a record with (1, 0, 0) has to end at
        // (4, 2, 0), leaving y as it was.
        for (auto& r : t.ActionsToDO) r.action = Action::MovePositionRelative;
    });
    t.ExecuteThisHashCode("rel");
    EXPECT_EQ(box.GetTransform().LocalPosition(), Vec3(4, 2, 0));
    // Puts the box back to the same start, so the timed offset is added to 3 and not to the 4 left
    // by the instant move.
    box.GetTransform().SetLocalPosition(Vec3(3, 2, 0));
    t.ExecuteThisHashCode("rel2");
    RunSeconds(1);
    // Half of the 2 s has passed, so half of the offset of 1 is added: 3 + 0.5. The tolerance
    // covers about two frames of movement.
    EXPECT_NEAR(X(), 3.5f, 0.05f);
    RunSeconds(1.2);
    EXPECT_EQ(box.GetTransform().LocalPosition(), Vec3(4, 2, 0));
}

TEST_F(Timeline, ShortMovesJumpAt95PercentLongOnesHoldTheEndUntil99TimesTheirLength) {
    TimelineTools& t = Make([&](TimelineTools& t) {
        t.ActionsToDO = {MoveTo(Vec3(10, 0, 0), 1, "short"), MoveTo(Vec3(10, 0, 0), 4, "long")};
    });
    t.ExecuteThisHashCode("short");
    RunSeconds(0.9);
    // At 10 units a second a frame moves the box about 0.22, so the tolerance allows for a frame
    // of difference in when the move started.
    EXPECT_NEAR(X(), 8.9f, 0.3f);
    EXPECT_LT(X(), 10.0f);
    RunSeconds(0.1);
    EXPECT_EQ(X(), 10.0f);  // jumped: the routine is over
    // Moving the box away shows whether the routine still lives: a running one would put it back
    // at 10 in a later frame.
    box.GetTransform().SetLocalPosition(Vec3(0, 0, 0));
    RunSeconds(0.5);
    EXPECT_EQ(X(), 0.0f);

    t.ExecuteThisHashCode("long");
    RunSeconds(10);
    EXPECT_EQ(X(), 10.0f);
    box.GetTransform().SetLocalPosition(Vec3(0, 0, 0));
    engine.Frame();
    EXPECT_EQ(X(), 10.0f);        // still held, long after its 4 s
    // The hold lasts 99 * 4 = 396 s. Ten of them have run, so 386 remain, and one more second is
    // the margin.
    RunSeconds(99 * 4 - 10 + 1);  // the loop has ended with its last placement
    box.GetTransform().SetLocalPosition(Vec3(0, 0, 0));
    RunSeconds(1);
    EXPECT_EQ(X(), 0.0f);
    // The threshold is a multiple of the move's duration: 0.95 ends a 1 s move after 0.95 s, while
    // 99 keeps a 4 s move alive for 396 s.
    EXPECT_FLOAT_EQ(TimelineTools::EndThreshold(1, 0.5f), 0.95f);
    EXPECT_FLOAT_EQ(TimelineTools::EndThreshold(4, 2), 99.0f);
}

TEST_F(Timeline, APausedMoveResumesWhereItStoodAndEndsLater) {
    TimelineTools& t = Make([&](TimelineTools& t) { t.ActionsToDO = {MoveTo(Vec3(2, 0, 0), 2)}; });
    // Starts the record without a code string; MoveTo left its code empty.
    t.JustExecuteAllList();
    RunSeconds(1);
    // The position is read and not computed, so the comparison after the pause can be exact.
    const float at = X();
    t.PauseRoutines(true);
    RunSeconds(1);
    EXPECT_EQ(X(), at);
    t.PauseRoutines(false);
    RunSeconds(0.1);
    // The move covers 2 units in 2 s, so 0.1 s adds 0.1. Had the paused second counted, the box
    // would be more than a unit further on.
    EXPECT_NEAR(X(), at + 0.1f, 0.05f);
    // Running time is now about 1 + 0.1 + 0.7 = 1.8 s, although 2.8 s have gone by on the clock.
    // The next 0.3 s takes it past the full 2 s.
    RunSeconds(0.7);
    EXPECT_LT(X(), 2.0f);
    RunSeconds(0.3);
    EXPECT_EQ(X(), 2.0f);
}

TEST_F(Timeline, ARecordMovesGoAndEachBulkTargetAndWithNoneMovesNothing) {
    GameObject& b1 = GameObject::Create("B1");
    GameObject& b2 = GameObject::Create("B2");
    TimelineTools& t = Make([&](TimelineTools& t) {
        t.ActionsToDO = {MoveTo(Vec3(5, 0, 0), 0, "all"), MoveTo(Vec3(7, 0, 0), 0, "none")};
        t.ActionsToDO[0].BulkGos = {&b1, nullptr, &b2};
        // Leaves this record with no target at all, neither GO nor a bulk entry.
        t.ActionsToDO[1].GO = {};
    });
    // Activation has gathered the targets into AllGos: the three bulk entries, the null among
    // them, plus GO, which is empty from then on. Code that walks AllGos must therefore expect
    // null entries.
    EXPECT_EQ(t.ActionsToDO[0].AllGos.size(), 4u);
    EXPECT_FALSE(t.ActionsToDO[0].GO);
    t.ExecuteThisHashCode("all");
    for (GameObject* g : {&box, &b1, &b2}) EXPECT_EQ(g->GetTransform().LocalPosition().x, 5.0f) << g->Name();
    // This record aims at 7, so a box still at 5 shows that it fell back on no other target.
    t.ExecuteThisHashCode("none");
    EXPECT_EQ(X(), 5.0f);
    // For moves, a null entry or an empty target list is passed over without an error message.
    EXPECT_TRUE(log.Messages(engine::LogKind::Error).empty()) << log.All();
}

TEST_F(Timeline, AnimatorsAndParticlesRunUnscaledWhileActiveAndArePutBack) {
    auto& anim = box.AddComponent<engine::Animator>();
    auto& sparks = box.AddComponent<engine::ParticleSystem>();
    GameObject* g = nullptr;
    Make(
        [&](TimelineTools& t) {
            TimelineToolsObject a;
            a.action = Action::AnimatorFactors;
            a.GO = &box;
            TimelineToolsObject p;
            p.action = Action::ParticleUnscaled;
            // The null entry is deliberate: unlike a move, a particle record reports it, and the
            // live entry beside it is still handled.
            p.BulkGos = {&box, nullptr};
            t.ActionsToDO = {a, p};
        },
        &g);
    // No execute call was made; adoption alone has switched both components over.
    EXPECT_EQ(anim.updateMode, engine::Animator::UpdateMode::UnscaledTime);
    EXPECT_EQ(anim.cullingMode, engine::Animator::CullingMode::AlwaysAnimate);
    EXPECT_TRUE(sparks.UnscaledTime);
    EXPECT_TRUE(log.Contains(
        "dsa0hine1-0a TimelineToolsObject Timeline has an ParticleTimeScale with null gameobject"))
        << log.All();

    // A control without a record: it must emit nothing at time scale 0, which ties the sparks'
    // emission to their unscaled mode.
    auto& still = GameObject::Create("Still").AddComponent<engine::ParticleSystem>();
    engine::Time::SetTimeScale(0);
    RunSeconds(1);
    EXPECT_NEAR(anim.PlayTime, 1.0, 0.05);
    EXPECT_GT(sparks.ParticleCount, 0);  // emits on the real clock while the game stands still
    EXPECT_EQ(still.ParticleCount, 0);
    // Sets the scale back through the same static call, so that the rest runs at normal speed.
    engine::Time::SetTimeScale(1);

    // Only the timeline's object is switched off. The box stays active, so the restored modes come
    // from the timeline's own deactivation.
    g->SetActive(false);
    EXPECT_EQ(anim.updateMode, engine::Animator::UpdateMode::Normal);
    EXPECT_EQ(anim.cullingMode, engine::Animator::CullingMode::CullCompletely);
    EXPECT_FALSE(sparks.UnscaledTime);
}

TEST_F(Timeline, AnAnimatorRecordOnAnObjectWithoutOneSaysSo) {
    Make([&](TimelineTools& t) {
        TimelineToolsObject a;
        a.action = Action::AnimatorFactors;
        a.GO = &box;
        t.ActionsToDO = {a};
    });
    // The message names the target that lacks the animator, Box, and not the timeline that holds
    // the record.
    EXPECT_TRUE(log.Contains("3123d123 TimelineToolsObject Box has no animator on it")) << log.All();
}

// ---- followers ------------------------------------------------------------------------------

TEST_F(Timeline, LookAtObjectTurnsOncePerActivationOrEveryFrameAndRidesItsTarget) {
    GameObject& target = GameObject::Create("Target");
    for (const bool once : {true, false}) {
        target.GetTransform().SetPosition(Vec3(0, 1, 5));
        box.GetTransform().SetPosition(Vec3(0, 0, 0));
        auto object = GameObject::CreateDetached("Looker");
        auto& look = object->AddComponent<game::LookAtObject>();
        look.Target = &target;
        look.JustOnEnable = once;
        look.AlsoChangePosition = true;
        // With this flag off the position comes from PosTarget, here the box, with Addon added to
        // it.
        look.PosTargetIsPlayer = false;
        look.PosTarget = &box;
        look.Addon = Vec3(0, 1, 0);
        GameObject& g = engine.AdoptRoot(std::move(object));
        engine.Frame();
        // The looker must already ride at (0, 1, 0) when it turns: from there the target at (0, 1,
        // 5) lies straight along z, whereas from the origin the direction would tilt upward.
        EXPECT_NEAR(glm::length(g.GetTransform().Forward() - Vec3(0, 0, 1)), 0.0f, 1e-4f);
        target.GetTransform().SetPosition(Vec3(5, 1, 0));
        box.GetTransform().SetPosition(Vec3(2, 0, 0));
        engine.Frame();
        const Vec3 forward = g.GetTransform().Forward();
        // The target is now along +x from (2, 1, 0). Turning every frame gives a forward x near 1;
        // turning once keeps the old +z direction, with x near 0.
        EXPECT_EQ(forward.x > 0.9f, !once) << once;
        // JustOnEnable limits only the turning; the position follows the box in both modes.
        EXPECT_NEAR(glm::length(g.GetTransform().Position() - Vec3(2, 1, 0)), 0.0f, 1e-5f);
        engine::Destroy(&g);
        engine.Frame();
    }
}

TEST(LookAtObjectInALevel, WithNoTargetItTurnsTowardTheGoalBallOncePerActivation) {
    balltest::BallLevel level;
    level.engine.Frame();
    const Vec3 ball = level.ball->GetTransform().Position();
    auto object = GameObject::CreateDetached("Eye");
    object->GetTransform().SetPosition(ball + Vec3(-3, 0, 0));
    object->AddComponent<game::LookAtObject>();
    GameObject& eye = level.engine.AdoptRoot(std::move(object));
    // No frame has run since the adoption, so the turn belongs to activation itself. The eye
    // stands 3 units to the -x side of the ball and must face +x.
    EXPECT_NEAR(glm::length(eye.GetTransform().Forward() - Vec3(1, 0, 0)), 0.0f, 1e-4f);
    // The identity rotation faces +z, so a repeated turn toward the ball in the next frames would
    // be seen.
    eye.GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    level.engine.RunFrames(3);
    EXPECT_NEAR(glm::length(eye.GetTransform().Forward() - Vec3(0, 0, 1)), 0.0f, 1e-4f);  // left alone
    eye.SetActive(false);
    eye.SetActive(true);
    EXPECT_NEAR(glm::length(eye.GetTransform().Forward() - Vec3(1, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(Timeline, FollowTweenPathPrewarmsThenRunsEachPassFromWhereItWasMade) {
    GameObject& path_object = GameObject::Create("Path");
    auto& path = path_object.AddComponent<engine::TweenPath>();
    path.PathName = "Lift";
    path.Nodes = {Vec3(0, 0, 0), Vec3(4, 0, 0)};
    GameObject& glow = GameObject::Create("Glow");

    auto object = GameObject::CreateDetached("Platform");
    object->GetTransform().SetPosition(Vec3(-1, 0, 0));
    auto& follow = object->AddComponent<game::FollowTweenPath>();
    follow.Path = &path;
    follow.time = 1;
    follow.easeType = engine::TweenEase::Linear;
    // Glow is switched off on activation and comes back on after the prewarm, which ends between
    // the 4th and 6th frame here. The platform stays at -1 during the first four.
    follow.DeactiveActivePrewarm = {&glow};
    GameObject& g = engine.AdoptRoot(std::move(object));
    EXPECT_FALSE(glow.ActiveSelf());
    RunSeconds(0.08);
    EXPECT_FALSE(glow.ActiveSelf());
    EXPECT_EQ(g.GetTransform().Position().x, -1.0f);
    RunSeconds(0.04);
    EXPECT_TRUE(glow.ActiveSelf());
    RunSeconds(0.5);
    EXPECT_NEAR(g.GetTransform().Position().x, 2.0f, 0.2f);

    // Switched off and on: the new pass starts from where the platform was made.
    g.SetActive(false);
    g.SetActive(true);
    RunSeconds(0.12);
    // The first pass had left the platform near x = 2. A value close to 0 shows that switching it
    // off and on began a new pass and did not resume the old one.
    EXPECT_NEAR(g.GetTransform().Position().x, 0.1f, 0.15f);
    RunSeconds(1.5);
    // More than the pass's 1 s has gone by, so the platform rests exactly on the last node.
    EXPECT_EQ(g.GetTransform().Position().x, 4.0f);
    EXPECT_NEAR(follow.PointOnPath(0.5f).x, 2.0f, 1e-3f);

    // An empty path is a permitted state: points on it come back as the zero vector, and run()
    // leaves the platform in place.
    follow.Path = {};
    EXPECT_EQ(follow.PointOnPath(0.5f), Vec3(0, 0, 0));
    follow.run();  // without a path: nothing
    EXPECT_EQ(g.GetTransform().Position().x, 4.0f);
}

}  // namespace
