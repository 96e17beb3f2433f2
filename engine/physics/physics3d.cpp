/*
 * Volumes put themselves on the module's list when enabled and take themselves off when disabled.
 * A fixed step takes a snapshot of their world shapes, collects the pairs that overlap and
 * compares these with the pairs kept from earlier steps to choose between Enter, Stay and Exit.
 * Callbacks run game code that may disable a volume in the middle of a hand-out, so a pair is
 * first marked as ended and erased only once no hand-out is under way. The sphere query uses none
 * of the pair state and works out the shapes afresh, so it sees moves made since the last step.
 */
#include "engine/physics/physics3d.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/register_types.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine::physics {

namespace {

void DeclareCollider3D(TypeBuilder<Collider3D>& t) {
    t.Field("IsTrigger", &Collider3D::IsTrigger);
    t.Field("Center", &Collider3D::Center);
}
void DeclareBoxCollider3D(TypeBuilder<BoxCollider3D>& t) {
    t.Base<Collider3D>();
    t.Field("Size", &BoxCollider3D::Size);
}
void DeclareSphereCollider3D(TypeBuilder<SphereCollider3D>& t) {
    t.Base<Collider3D>();
    t.Field("Radius", &SphereCollider3D::Radius);
}

}  // namespace

void RegisterPhysics3DTypes() {
    RegisterComponent<Collider3D>("Collider3D", &DeclareCollider3D);
    RegisterComponent<BoxCollider3D>("BoxCollider3D", &DeclareBoxCollider3D);
    RegisterComponent<SphereCollider3D>("SphereCollider3D", &DeclareSphereCollider3D);
}

// --- volumes --------------------------------------------------------------------------------

namespace {

float LengthSquared(const Vec3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// Counts a hand-out under way for as long as it lives, also when a callback throws.
struct Busy {
    // A count and not a flag, because hand-outs nest: a callback run by FixedStep may disable a
    // volume, and Remove then starts a hand-out of its own.
    int& depth;
    explicit Busy(int& d) : depth(d) { ++depth; }
    ~Busy() { --depth; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

bool SphereTouchesBox(const Volume3D& sphere, const Volume3D& box) {
    // Clamping the centre to the box gives the box's nearest point. With a centre at x = 3 and a
    // box from -1 to 1 that is x = 1, a distance of 2, so a radius of 2 just touches. A centre
    // inside the box clamps to itself and is at distance 0.
    const Vec3 nearest =
        glm::clamp(sphere.center, box.center - box.half_extents, box.center + box.half_extents);
    return LengthSquared(nearest - sphere.center) <= sphere.radius * sphere.radius;
}

}  // namespace

bool Overlap(const Volume3D& a, const Volume3D& b) {
    if (a.sphere && b.sphere) {
        const float reach = a.radius + b.radius;
        return LengthSquared(a.center - b.center) <= reach * reach;
    }
    if (a.sphere) return SphereTouchesBox(a, b);
    if (b.sphere) return SphereTouchesBox(b, a);
    // Aligned boxes overlap only if they do so on all three axes. Centres 3 apart in x with half
    // extents 1 and 2 give 3 <= 3, which counts as touching on that axis.
    const Vec3 gap = glm::abs(a.center - b.center);
    const Vec3 reach = a.half_extents + b.half_extents;
    return gap.x <= reach.x && gap.y <= reach.y && gap.z <= reach.z;
}

Volume3D BoxCollider3D::WorldVolume() const {
    Volume3D v;
    v.sphere = false;
    v.center = GetTransform().TransformPoint(Center);
    // A mirrored object has a negative scale; abs keeps the half extents from going negative,
    // which would swap the clamp bounds and shrink the reach in Overlap. Size 2 at scale -3 gives
    // 3.
    v.half_extents = glm::abs(Size * GetTransform().LossyScale()) * 0.5f;
    return v;
}

Volume3D SphereCollider3D::WorldVolume() const {
    const Vec3 s = glm::abs(GetTransform().LossyScale());
    Volume3D v;
    v.center = GetTransform().TransformPoint(Center);
    // The volume stays a sphere under uneven scale by taking the largest factor: radius 0.5 at
    // scale (1, -4, 2) becomes 2.
    v.radius = std::abs(Radius) * std::max({s.x, s.y, s.z});
    return v;
}

void Collider3D::OnEnable() {
    physics_ = &Install3D(Engine::Current());
    physics_->Add(*this);
}

void Collider3D::OnDisable() {
    if (physics_) physics_->Remove(*this);
}

// --- the module -----------------------------------------------------------------------------

void Physics3D::Add(Collider3D& c) {
    assert(!c.in_world_);
    c.in_world_ = true;
    colliders_.push_back(&c);
}

void Physics3D::Remove(Collider3D& c) {
    // A volume that has already left is ignored, so the find below has an entry to erase.
    if (!c.in_world_) return;
    c.in_world_ = false;
    // Erasing keeps the others in the order they were enabled. FixedStep builds its pairs in list
    // order and matches them by (a, b), so a reshuffled list would make a lasting overlap look
    // like an Exit and a new Enter.
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), &c));
    // Its pairs end first, then their Exits go out: a callback may end more.
    std::vector<std::size_t> ended;
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        Pair& p = pairs_[i];
        if (p.ended || (p.a != &c && p.b != &c)) continue;
        p.ended = true;
        ended.push_back(i);
    }
    {
        // While this lives, a nested Remove cannot compact the list, so the positions gathered in
        // `ended` stay right.
        const Busy busy(busy_);
        for (std::size_t i : ended) Deliver(i, Phase::Exit);
    }
    // Runs after the count has dropped again. Inside another hand-out it does nothing, and the
    // outermost one clears the ended pairs.
    Compact();
}

// Ended pairs do not count, since they may still lie in the list during a hand-out. The order of a
// and b matters.
bool Physics3D::Live(const Collider3D* a, const Collider3D* b) const {
    for (const Pair& p : pairs_)
        if (!p.ended && p.a == a && p.b == b) return true;
    return false;
}

void Physics3D::FixedStep(float /*dt*/) {
    volumes_.clear();
    // volumes_[i] belongs to colliders_[i]. Each shape is worked out once per step, and no
    // listener runs until the pairs are found, so the two lists stay in line throughout the
    // search.
    for (const Collider3D* c : colliders_) volumes_.push_back(c->WorldVolume());
    found_.clear();
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        for (std::size_t j = i + 1; j < colliders_.size(); ++j) {
            Collider3D* a = colliders_[i];
            Collider3D* b = colliders_[j];
            if (!a->IsTrigger && !b->IsTrigger) continue;
            if (&a->Owner() == &b->Owner()) continue;
            if (Overlap(volumes_[i], volumes_[j])) found_.push_back({a, b});
        }
    }

    // By index, and read afresh after each callback: a callback may disable a volume, which
    // ends its pairs (with their Exits) at once.
    {
        const Busy busy(busy_);
        const std::size_t going_on = pairs_.size();
        for (std::size_t i = 0; i < going_on; ++i) {
            if (pairs_[i].ended) continue;
            const Pair p = pairs_[i];
            const bool still = std::any_of(found_.begin(), found_.end(),
                                           [&](const Pair& f) { return f.a == p.a && f.b == p.b; });
            // Marked before the Exit goes out, so that a listener which disables one of the two
            // volumes does not make Remove send a second Exit.
            if (!still) pairs_[i].ended = true;
            Deliver(i, still ? Phase::Stay : Phase::Exit);
        }
        for (std::size_t k = 0; k < found_.size(); ++k) {
            const Pair f = found_[k];
            // An earlier callback in this step may have disabled either volume since the pair was
            // found. Pairs that were already going on had their Stay above and are skipped through
            // Live.
            if (!f.a->InWorld() || !f.b->InWorld() || Live(f.a, f.b)) continue;
            pairs_.push_back(f);
            Deliver(pairs_.size() - 1, Phase::Enter);
        }
    }
    Compact();
}

void Physics3D::Deliver(std::size_t index, Phase phase) {
    const Pair pair = pairs_[index];
    const auto to = [phase](Collider3D& own, Collider3D& other) {
        own.Listeners().ForEach(own.Owner(), [&](ContactListener3D& l) {
            if (phase == Phase::Enter)
                l.OnTriggerEnter(other);
            else if (phase == Phase::Stay)
                l.OnTriggerStay(other);
            else
                l.OnTriggerExit(other);
        });
    };
    // An Exit arrives with the pair already marked as ended, which is why the test below lets that
    // phase through to the second side.
    to(*pair.a, *pair.b);
    // A callback on the first side may have ended the pair: its Exit has gone to both then.
    if (phase != Phase::Exit && pairs_[index].ended) return;
    to(*pair.b, *pair.a);
}

void Physics3D::Compact() {
    if (busy_ > 0) return;  // someone up the stack still holds places in the list
    // remove_if keeps the remaining pairs in the order they began, which is also the order of
    // their Stay events.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.ended; }),
                 pairs_.end());
}

std::size_t Physics3D::OverlappingPairCount() const {
    return static_cast<std::size_t>(
        std::count_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return !p.ended; }));
}

void Physics3D::OverlapSphere(Vec3 center, float radius, LayerMask mask, bool include_triggers,
                              std::vector<Collider3D*>& out) const {
    out.clear();
    // Written as a negation so that a NaN radius gives an empty result, as a negative one does.
    // Radius 0 passes and tests a single point.
    if (!(radius >= 0)) return;
    Volume3D query;
    query.center = center;
    query.radius = radius;
    for (Collider3D* c : colliders_) {
        if (!mask.Contains(c->Owner().Layer()) || (c->IsTrigger && !include_triggers)) continue;
        if (Overlap(query, c->WorldVolume())) out.push_back(c);
    }
}

std::vector<Collider3D*> Physics3D::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                  bool include_triggers) const {
    std::vector<Collider3D*> out;
    OverlapSphere(center, radius, mask, include_triggers, out);
    return out;
}

Physics3D& Install3D(Engine& engine) {
    if (Physics3D* found = engine.FindModule<Physics3D>()) return *found;
    Install(engine);  // modules step in the order they were added: the 2D step comes first
    return engine.AddModule(std::make_unique<Physics3D>());
}

}  // namespace engine::physics
