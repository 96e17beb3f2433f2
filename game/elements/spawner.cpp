/*
 * Runs the timed spawning and remembers the copies made, so that they can be told from other
 * objects. Activation leads, at once or after Delay, to the Spawning routine, which spends
 * CountInst, gets a point from ChoosePoint, makes the copy and waits. Contacts lead to TakeBack,
 * which looks the object up in insts. Deactivation must clear isInsting itself, because a stopped
 * routine never reaches its own last line.
 */
#include "game/elements/spawner.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/elements/register_types.hpp"
#include "game/shared/my_math.hpp"

namespace game {

using engine::GameObject;

namespace {

void DeclareInstantiate_CP(engine::TypeBuilder<Instantiate_CP>& t) {
    t.Field("GO", &Instantiate_CP::GO);
    t.Field("StartPoses", &Instantiate_CP::StartPoses);
    t.Field("DontAllowSamePos", &Instantiate_CP::DontAllowSamePos);
    t.Field("HowManyInARow", &Instantiate_CP::HowManyInARow);
    t.Field("CountInst", &Instantiate_CP::CountInst);
    t.Field("StartInstantOnEnable", &Instantiate_CP::StartInstantOnEnable);
    t.Field("Delay", &Instantiate_CP::Delay);
    t.Field("ConstantTime", &Instantiate_CP::ConstantTime);
    t.Field("IntervalTime", &Instantiate_CP::IntervalTime);
    t.Field("IntervalTimeR1", &Instantiate_CP::IntervalTimeR1);
    t.Field("IntervalTimeR2", &Instantiate_CP::IntervalTimeR2);
    t.Operation("StartInstNow", &Instantiate_CP::StartInstNow);
    t.Operation("ToggleStopStart", &Instantiate_CP::ToggleStopStart);
    t.Check([](const Instantiate_CP& c) { return Instantiate_CP::MissingReferences(c); });
}

}  // namespace

void RegisterSpawnerTypes() {
    engine::RegisterComponent<Instantiate_CP>("Instantiate_CP", &DeclareInstantiate_CP);
}

bool Instantiate_CP::IsUsable(const Instantiate_CP& c) {
    if (!c.GO || c.StartPoses.empty()) return false;
    // A random interval is judged by the sum of its bounds: 1 and 3 give 4 and pass, while 0 and 0
    // are refused.
    return c.ConstantTime ? c.IntervalTime > 0.001f : c.IntervalTimeR1 + c.IntervalTimeR2 > 0.01f;
}

std::string Instantiate_CP::MissingReferences(const Instantiate_CP& c) {
    if (!c.GO) return "GO (what is spawned) is not set";
    if (c.StartPoses.empty()) return "StartPoses (the spawn points) is empty";
    for (std::size_t i = 0; i < c.StartPoses.size(); ++i)
        if (!c.StartPoses[i]) return "StartPoses[" + std::to_string(i) + "] (a spawn point) is not set";
    return "";
}

void Instantiate_CP::Awake() {
    ok = IsUsable(*this);
    if (!ok) engine::LogError("err");
    isInsting = false;
    insts.clear();
    // InARow holds values of counting, so the two are reset together.
    InARow.clear();
    counting = 0;
}

void Instantiate_CP::OnEnable() {
    ok = IsUsable(*this);
    stoped = false;
    if (!StartInstantOnEnable) return;
    if (Delay < 0.01f)
        StartInstNow();
    else
        StartRoutine(StartAfterDelay());
}

void Instantiate_CP::OnDisable() {
    if (mwfs) mwfs->StopThisWait();
    ok = false;
    // Both the scheduled start and the spawning itself; a later activation starts afresh.
    StopAllRoutines();
    // Released last, since the suspended Spawning routine was waiting on this object.
    mwfs.reset();
    isInsting = false;
}

engine::Routine Instantiate_CP::StartAfterDelay() {
    co_await engine::WaitSeconds{Delay};
    StartInstNow();
}

void Instantiate_CP::StartInstNow() {
    // A delayed start that comes due when spawning was already begun by a direct call ends here,
    // so two loops never share the count.
    if (!ok || isInsting) return;
    StartRoutine(Spawning());
}

void Instantiate_CP::ToggleStopStart() {
    stoped = !stoped;
    if (mwfs) mwfs->PauseThisWait(stoped);
}

engine::Routine Instantiate_CP::Spawning() {
    isInsting = true;
    while (ok && CountInst > 0) {
        // Spent before the wait, so the count is right if a deactivation cuts the wait short: from
        // 3, one spawn and a switch-off leave 2.
        CountInst -= 1;
        counting += 1;
        const int k = ChoosePoint();
        const GameObject* point = StartPoses[static_cast<std::size_t>(k)].Get();
        const GameObject* original = GO.Get();
        // When the point or the template is gone no copy is made, yet the count and the interval
        // are used up all the same.
        if (point && original) {
            const engine::Transform& at = point->GetTransform();
            GameObject& copy = engine::Instantiate(*original, at.Position(), at.Rotation());
            // Recorded before activation, so that TakeBack can already find the copy at its first
            // contact.
            insts.emplace_back(&copy);
            copy.SetActive(true);
        }

        const float interval = ConstantTime ? IntervalTime : MyMath::Random(IntervalTimeR1, IntervalTimeR2);
        mwfs.emplace(interval, false);
        const bool finished_at_once = mwfs->IsDone;
        co_await mwfs->WFS();
        mwfs.reset();
        // A random interval may come out at zero or below: still one spawn a frame at most,
        // never a burst of the whole count in one frame.
        if (finished_at_once) co_await engine::NextFrame{};
    }
    isInsting = false;
}

int Instantiate_CP::ChoosePoint() {
    const int n = static_cast<int>(StartPoses.size());
    for (int i = 0;; ++i) {
        const int k = n > 1 ? MyMath::Random(0, n, false) : 0;
        // With 3 points and HowManyInARow 3, every point could be resting at once, so the rule is
        // dropped.
        if (!DontAllowSamePos || HowManyInARow >= n) return k;
        // With HowManyInARow 1, a point used at spawn 4 is refused at 5 (5 - 4 = 1) and free again
        // at 6.
        const auto used = InARow.find(k);
        // After n draws in a row of points used lately, the next draw is taken as it comes.
        if (used == InARow.end() || i >= n || counting - used->second > HowManyInARow) {
            InARow[k] = counting;
            return k;
        }
    }
}

void Instantiate_CP::OnCollisionEnter2D(const engine::physics::Collision2D& collision) {
    if (engine::physics::Collider2D* other = collision.Other.Get()) TakeBack(other->Owner());
}

void Instantiate_CP::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    TakeBack(other.Owner());
}

void Instantiate_CP::TakeBack(GameObject& other) {
    for (auto it = insts.begin(); it != insts.end(); ++it) {
        if (it->Get() != &other) continue;
        // Erasing invalidates the iterator, hence the return below. Objects this spawner did not
        // make match no entry and are left alone.
        insts.erase(it);
        engine::Destroy(&other);
        return;
    }
}

}  // namespace game
