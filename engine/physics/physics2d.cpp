#include "engine/physics/physics2d.hpp"

#include <cassert>
#include <cmath>
#include <limits>

#include "engine/physics/detail/world.hpp"
#include "engine/platform/log.hpp"

namespace engine::physics {

float AngleOf(const Quat& q) {
    const Vec3 right = q * Vec3(1, 0, 0);
    return std::atan2(right.y, right.x);
}

// --- the world ------------------------------------------------------------------------------

Physics2D::Impl::Impl() : world(b2Vec2(0.0f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    synced.reserve(256);
    events.reserve(256);
    pairs.reserve(512);
    joints.reserve(64);
    broken.reserve(64);
    b2BodyDef def;
    ground = world.CreateBody(&def);
}

b2Body* Physics2D::Impl::CreateBody(GameObject& object, Rigidbody2D* rigidbody, b2BodyType type, int& slot) {
    const Transform& t = object.GetTransform();
    const Vec3 p = t.Position();
    b2BodyDef def;
    def.type = type;
    def.position = b2Vec2(p.x, p.y);
    def.angle = AngleOf(t.Rotation());
    b2Body* body = world.CreateBody(&def);
    slot = static_cast<int>(synced.size());
    synced.push_back(
        {body, &object, rigidbody, &slot, p, t.Rotation(), {p.x, p.y}, def.angle, object.Layer()});
    return body;
}

void Physics2D::Impl::DestroyBody(b2Body* body, int& slot) {
    assert(slot >= 0 && slot < static_cast<int>(synced.size()) && synced[slot].body == body);
    muted = true;
    world.DestroyBody(body);
    muted = false;
    const int last = static_cast<int>(synced.size()) - 1;
    if (slot != last) {
        synced[slot] = synced[last];
        *synced[slot].slot = slot;
    }
    synced.pop_back();
    slot = -1;
}

namespace {

// The rotation about z with cosine c and sine s, without trigonometry: the half angle's
// cosine and sine from the whole angle's (the larger of the two from its square root, the
// other by division, which keeps both exact near 0 and 180 degrees).
Quat RotationAboutZ(float c, float s) {
    if (c >= 0) {
        const float w = std::sqrt((1 + c) * 0.5f);
        return Quat(w, 0, 0, s / (2 * w));
    }
    float z = std::sqrt((1 - c) * 0.5f);
    if (s < 0) z = -z;
    return Quat(s / (2 * z), 0, 0, z);
}

}  // namespace

void Physics2D::Impl::PushTransforms() {
    for (Synced& s : synced) {
        const Transform& t = s.object->GetTransform();
        const Vec3 p = t.Position();
        const Quat q = t.Rotation();
        if (p.x != s.position.x || p.y != s.position.y || q != s.rotation) {
            const float angle = AngleOf(q);
            s.body->SetTransform(b2Vec2(p.x, p.y), angle);
            s.body->SetAwake(true);
            s.body_position = {p.x, p.y};
            s.body_angle = s.body->GetAngle();
            s.rotation = q;
        }
        s.position = p;  // z too, which the body does not see
        if (Vec2 target; s.rigidbody && s.rigidbody->TakeMove(target)) {
            s.body->SetTransform(ToB2(target), s.body->GetAngle());
            s.body->SetAwake(true);
        }
        if (s.object->Layer() != s.layer) {
            s.layer = s.object->Layer();
            for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
        }
    }
}

void Physics2D::Impl::PullTransforms() {
    for (Synced& s : synced) {
        if (s.body->GetType() == b2_staticBody || !s.body->IsAwake()) continue;
        const b2Transform& xf = s.body->GetTransform();
        const float angle = s.body->GetAngle();
        if (xf.p.x == s.body_position.x && xf.p.y == s.body_position.y && angle == s.body_angle) continue;
        Transform& t = s.object->GetTransform();
        t.SetPosition(Vec3(xf.p.x, xf.p.y, s.position.z));
        t.SetRotation(RotationAboutZ(xf.q.c, xf.q.s));
        // Keep what the transform holds now, so that only a change by game code counts as one.
        s.position = t.Position();
        s.rotation = t.Rotation();
        s.body_position = {xf.p.x, xf.p.y};
        s.body_angle = angle;
    }
}

// --- contacts -------------------------------------------------------------------------------

bool Physics2D::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return matrix.Collides(ColliderOf(a)->Owner().Layer(), ColliderOf(b)->Owner().Layer());
}

void Physics2D::Impl::Record(b2Contact* contact, bool begin) {
    // Shapes and bodies we take out have had their pairs ended (with Exit) already.
    if (muted) return;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Event e{ColliderOf(fa), ColliderOf(fb), begin, fa->IsSensor() || fb->IsSensor(), {0, 0}, {0, 0}, {0, 0}};
    if (begin && !e.trigger) {
        b2WorldManifold m;
        contact->GetWorldManifold(&m);
        e.normal = FromB2(m.normal);
        if (contact->GetManifold()->pointCount > 0) e.point = FromB2(m.points[0]);
        e.relative_velocity = FromB2(fb->GetBody()->GetLinearVelocity() - fa->GetBody()->GetLinearVelocity());
    }
    events.push_back(e);
}

void Physics2D::Impl::HandOutContacts() {
    for (Event& e : events) {
        PairKey key{e.a, e.b};
        if (key.b < key.a) {
            std::swap(key.a, key.b);
            e.normal = -e.normal;
            e.relative_velocity = -e.relative_velocity;
        }
        std::uint32_t at = pair_index.Find(key);
        if (e.begin) {
            if (at == PairIndex::kNone) {
                at = static_cast<std::uint32_t>(pairs.size());
                pair_index.Set(key, at);
                Pair& p = pairs.emplace_back();
                p.key = key;
                p.a = key.a;
                p.b = key.b;
                p.trigger = e.trigger;
                p.point = e.point;
                p.normal = e.normal;
                p.relative_velocity = e.relative_velocity;
            }
            ++pairs[at].touching;
        } else if (at != PairIndex::kNone) {
            --pairs[at].touching;
        }
    }
    events.clear();

    // By index, and the pair read afresh after each callback: a callback may end pairs (by
    // disabling a collider), which hands out their Exit at once and marks them ended.
    const std::size_t count = pairs.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (pairs[i].ended) continue;
        const bool was_entered = pairs[i].entered;
        if (!was_entered) {
            pairs[i].entered = true;
            Deliver(i, Phase::Enter);
            if (pairs[i].ended) continue;
        }
        if (pairs[i].touching <= 0) {
            EndPair(i);
            Deliver(i, Phase::Exit);
        } else if (was_entered) {
            Deliver(i, Phase::Stay);
        }
    }
    CompactPairs();
}

void Physics2D::Impl::EndPair(std::size_t i) {
    Pair& p = pairs[i];
    assert(!p.ended);
    p.ended = true;
    pair_index.Erase(p.key);
    ++ended_pairs;
}

void Physics2D::Impl::CompactPairs() {
    if (ended_pairs == 0) return;
    // Each hole takes the last live pair: one move and one index update per ended pair, where
    // closing up the list would move (and index anew) every pair after the first hole.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (!pairs[i].ended) continue;
        while (!pairs.empty() && pairs.back().ended) pairs.pop_back();
        if (i >= pairs.size()) break;
        pairs[i] = pairs.back();
        pairs.pop_back();
        pair_index.Set(pairs[i].key, static_cast<std::uint32_t>(i));
    }
    ended_pairs = 0;
}

namespace {

// Hands one call to every contact listener on the object of `own`.
template <class F>
void ToListeners(Collider2D& own, F&& call) {
    own.Listeners().ForEach(own.Owner(), call);
}

}  // namespace

bool Physics2D::Impl::Quiet(Pair& p) {
    // One check for all pairs while no object anywhere gains or loses a component.
    const std::uint32_t version = GameObject::AnyComponentsVersion();
    if (p.quiet && p.quiet_version == version) return true;
    p.quiet = p.key.a->Listeners().Empty(p.key.a->Owner()) && p.key.b->Listeners().Empty(p.key.b->Owner());
    p.quiet_version = version;
    return p.quiet;
}

void Physics2D::Impl::Deliver(std::size_t i, Phase phase) {
    // Most bodies in a pile have nobody listening.
    if (Quiet(pairs[i])) return;
    // Copied: callbacks may end pairs. Between the two sides the colliders are looked up
    // again, in case a callback tore the scene down.
    const Pair pair = pairs[i];
    Collider2D* a = pair.key.a;
    Collider2D* b = pair.key.b;
    if (pair.trigger) {
        const auto to = [phase](Collider2D& own, Collider2D& other) {
            ToListeners(own, [&](ContactListener2D& l) {
                if (phase == Phase::Enter)
                    l.OnTriggerEnter2D(other);
                else if (phase == Phase::Stay)
                    l.OnTriggerStay2D(other);
                else
                    l.OnTriggerExit2D(other);
            });
        };
        to(*a, *b);
        if (pair.b.Get() && pair.a.Get()) to(*b, *a);
        return;
    }
    const auto to = [phase](Collider2D& own, const Collision2D& c) {
        ToListeners(own, [&](ContactListener2D& l) {
            if (phase == Phase::Enter)
                l.OnCollisionEnter2D(c);
            else if (phase == Phase::Stay)
                l.OnCollisionStay2D(c);
            else
                l.OnCollisionExit2D(c);
        });
    };
    to(*a, Collision2D{pair.b, pair.a, pair.point, pair.normal, pair.relative_velocity});
    if (pair.b.Get() && pair.a.Get())
        to(*b, Collision2D{pair.a, pair.b, pair.point, -pair.normal, -pair.relative_velocity});
}

void Physics2D::Impl::ForgetCollider(const Collider2D& collider) {
    // All of its pairs end first, then their Exits go out: a callback may end more.
    std::vector<std::size_t> ended;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        if (p.ended || (p.key.a != &collider && p.key.b != &collider)) continue;
        const bool entered = p.entered;
        EndPair(i);
        if (entered) ended.push_back(i);
    }
    for (std::size_t i : ended) Deliver(i, Phase::Exit);
}

void Physics2D::Impl::AddLiveCollider(Collider2D& collider) {
    assert(collider.live_slot_ < 0);
    collider.live_slot_ = static_cast<int>(live_colliders.size());
    live_colliders.push_back(&collider);
}

void Physics2D::Impl::RemoveLiveCollider(Collider2D& collider) {
    const int slot = collider.live_slot_;
    if (slot < 0) return;
    assert(live_colliders[slot] == &collider);
    live_colliders[slot] = live_colliders.back();
    live_colliders[slot]->live_slot_ = slot;
    live_colliders.pop_back();
    collider.live_slot_ = -1;
}

void Physics2D::Impl::RebuildChangedColliders() {
    // Found first, made anew after: making one anew hands out Exits, whose callbacks may
    // enable, disable or destroy colliders.
    changed.clear();
    for (Collider2D* c : live_colliders)
        if (c->FieldsChanged()) changed.emplace_back(c);
    for (const Ref<Collider2D>& ref : changed)
        if (Collider2D* c = ref.Get(); c && c->InWorld()) c->Reattach();
    changed.clear();
}

// --- the module -----------------------------------------------------------------------------

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() = default;

Vec2 Physics2D::Gravity() const {
    return FromB2(impl_->world.GetGravity());
}
void Physics2D::SetGravity(Vec2 gravity) {
    impl_->world.SetGravity(ToB2(gravity));
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) {
        LogError("IgnoreLayerCollision: layers {} and {} are not both in 0..31", a, b);
        return;
    }
    impl_->matrix.SetIgnore(a, b, ignore);
    // Contacts already made are checked again at the next step.
    for (const Impl::Synced& s : impl_->synced) {
        const int layer = s.object->Layer();
        if (layer != a && layer != b) continue;
        for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) const {
    return !impl_->matrix.Collides(a, b);
}

void Physics2D::SetCollisionMatrix(const CollisionMatrix& matrix) {
    impl_->matrix = matrix;
    for (const Impl::Synced& s : impl_->synced)
        for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

void Physics2D::ApplyProjectSettings(const ProjectSettings& settings) {
    SetCollisionMatrix(settings.collision);
}

void Physics2D::FixedStep(float dt) {
    Impl& w = *impl_;
    w.RebuildChangedColliders();
    w.PushTransforms();
    w.MakeJoints(dt);
    w.world.Step(dt, 8, 3);
    w.PullTransforms();
    w.HandOutContacts();
    w.BreakJoints(dt);
}

std::size_t Physics2D::BodyCount() const {
    return impl_->synced.size();
}
std::size_t Physics2D::TouchingPairCount() const {
    return impl_->pair_index.Size();
}

Physics2D& Install(Engine& engine) {
    if (Physics2D* found = engine.FindModule<Physics2D>()) return *found;
    Physics2D& physics = engine.AddModule(std::make_unique<Physics2D>());
    physics.SetCollisionMatrix(engine.Project().collision);
    return physics;
}

}  // namespace engine::physics
