#include "engine/physics/physics2d.hpp"

#include <cassert>
#include <cmath>
#include <limits>

#include "engine/core/scene_manager.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"

namespace engine::physics {

float AngleOf(const Quat& q) {
    const Vec3 right = q * Vec3(1, 0, 0);
    return std::atan2(right.y, right.x);
}

void CollisionMatrix::SetIgnore(int a, int b, bool ignore) {
    assert(a >= 0 && a < Layers::kCount && b >= 0 && b < Layers::kCount);
    if (ignore) {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    } else {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    }
}

// --- the world ------------------------------------------------------------------------------

Physics2D::Impl::Impl() : world(b2Vec2(0.0f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    synced.reserve(256);
    events.reserve(256);
    pairs.reserve(256);
    deliveries.reserve(256);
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
    synced.push_back({body, &object, rigidbody, &slot, {p.x, p.y}, def.angle, object.Layer()});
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

void Physics2D::Impl::PushTransforms() {
    for (Synced& s : synced) {
        const Transform& t = s.object->GetTransform();
        const Vec3 p = t.Position();
        const float angle = AngleOf(t.Rotation());
        if (p.x != s.position.x || p.y != s.position.y || angle != s.angle) {
            s.body->SetTransform(b2Vec2(p.x, p.y), angle);
            s.body->SetAwake(true);
            s.position = {p.x, p.y};
            s.angle = angle;
        }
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
        const b2Vec2& bp = s.body->GetPosition();
        const float angle = s.body->GetAngle();
        if (bp.x == s.position.x && bp.y == s.position.y && angle == s.angle) continue;
        Transform& t = s.object->GetTransform();
        t.SetPosition(Vec3(bp.x, bp.y, t.Position().z));
        t.SetRotation(glm::angleAxis(angle, Vec3(0, 0, 1)));
        // Read back what the transform holds, so that only a change by game code counts as one.
        const Vec3 p = t.Position();
        s.position = {p.x, p.y};
        s.angle = AngleOf(t.Rotation());
        if (std::abs(s.angle - angle) < 1e-6f) s.angle = angle;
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
        auto it = pairs.find(key);
        if (e.begin) {
            if (it == pairs.end()) {
                Pair p;
                p.a = key.a;
                p.b = key.b;
                p.trigger = e.trigger;
                p.point = e.point;
                p.normal = e.normal;
                p.relative_velocity = e.relative_velocity;
                it = pairs.emplace(key, p).first;
            }
            ++it->second.touching;
        } else if (it != pairs.end()) {
            --it->second.touching;
        }
    }
    events.clear();

    // The list of calls is made first: a callback may end pairs (by disabling a collider).
    deliveries.clear();
    for (auto it = pairs.begin(); it != pairs.end();) {
        Pair& p = it->second;
        if (!p.entered) deliveries.push_back({it->first, p, Phase::Enter});
        if (p.touching <= 0) {
            deliveries.push_back({it->first, p, Phase::Exit});
            it = pairs.erase(it);
            continue;
        }
        if (p.entered) deliveries.push_back({it->first, p, Phase::Stay});
        ++it;
    }
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        const Delivery d = deliveries[i];
        if (d.phase != Phase::Exit) {
            auto it = pairs.find(d.key);
            if (it == pairs.end()) continue;  // ended by an earlier callback, with its Exit
            if (d.phase == Phase::Enter) it->second.entered = true;
        }
        Deliver(d.pair, d.phase);
    }
}

namespace {

// Hands one call to every contact listener on an object. Index loop: a callback may add
// components.
template <class F>
void ToListeners(GameObject& object, F&& call) {
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->MarkedForDestroy()) continue;
        if (auto* l = dynamic_cast<ContactListener2D*>(c)) call(*l);
    }
}

}  // namespace

void Physics2D::Impl::Deliver(const Pair& pair, Phase phase) {
    Collider2D* a = pair.a.Get();
    Collider2D* b = pair.b.Get();
    if (!a || !b) return;
    if (pair.trigger) {
        const auto to = [phase](GameObject& object, Collider2D& other) {
            ToListeners(object, [&](ContactListener2D& l) {
                if (phase == Phase::Enter)
                    l.OnTriggerEnter2D(other);
                else if (phase == Phase::Stay)
                    l.OnTriggerStay2D(other);
                else
                    l.OnTriggerExit2D(other);
            });
        };
        to(a->Owner(), *b);
        if (pair.b.Get() && pair.a.Get()) to(b->Owner(), *a);
        return;
    }
    const auto to = [phase](GameObject& object, const Collision2D& c) {
        ToListeners(object, [&](ContactListener2D& l) {
            if (phase == Phase::Enter)
                l.OnCollisionEnter2D(c);
            else if (phase == Phase::Stay)
                l.OnCollisionStay2D(c);
            else
                l.OnCollisionExit2D(c);
        });
    };
    to(a->Owner(), Collision2D{b, a, pair.point, pair.normal, pair.relative_velocity});
    if (pair.b.Get() && pair.a.Get())
        to(b->Owner(), Collision2D{a, b, pair.point, -pair.normal, -pair.relative_velocity});
}

void Physics2D::Impl::ForgetCollider(const Collider2D& collider) {
    std::vector<Pair> ended;
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first.a == &collider || it->first.b == &collider) {
            if (it->second.entered) ended.push_back(it->second);
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pair& p : ended) Deliver(p, Phase::Exit);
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

void Physics2D::FixedStep(float dt) {
    Impl& w = *impl_;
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
    return impl_->pairs.size();
}

Physics2D& Install(Engine& engine) {
    if (Physics2D* found = engine.FindModule<Physics2D>()) return *found;
    Physics2D& physics = engine.AddModule(std::make_unique<Physics2D>());
    const std::filesystem::path& content = engine.Scenes().ContentDir();
    if (!content.empty()) {
        const std::filesystem::path settings = content / "project.json";
        std::error_code ec;
        if (std::filesystem::exists(settings, ec)) {
            const TextResult text = ReadAllText(settings);
            CollisionMatrix matrix;
            std::string error;
            if (!text)
                LogError("{}: cannot be read: {}", settings.string(), text.error);
            else if (ReadCollisionSettings(text.value, settings.string(), matrix, &error))
                physics.SetCollisionMatrix(matrix);
            else
                LogError("{}", error);
        }
    }
    return physics;
}

}  // namespace engine::physics
