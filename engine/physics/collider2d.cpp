/*
 * Turns 2D collider components into Box2D fixtures and keeps them in step with the component's
 * fields. Enabling a collider leads to Reattach, which picks a body (the rigidbody's, or a static
 * one of its own), has the derived type's MakeShapes add its shapes through a ShapeMaker, and
 * keeps the first fixture as the sign that a shape exists. Detach undoes this. Reshape refits the
 * existing fixtures and falls back on Reattach when that cannot work. The fields last used are
 * remembered on each build, so that later changes can be told from them.
 */
#include "engine/physics/collider2d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/world.hpp"
#include "engine/physics/register_types.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine::physics {

namespace {

// The settings shared by all colliders; the derived types below reach them through Base and add
// their own shape fields.
void DeclareCollider2D(TypeBuilder<Collider2D>& t) {
    t.Field("IsTrigger", &Collider2D::IsTrigger);
    t.Field("Offset", &Collider2D::Offset);
    t.Field("Density", &Collider2D::Density);
    t.Field("Friction", &Collider2D::Friction);
    t.Field("Bounciness", &Collider2D::Bounciness);
    t.Operation("Rebuild", &Collider2D::Rebuild);
}
void DeclareBoxCollider2D(TypeBuilder<BoxCollider2D>& t) {
    t.Base<Collider2D>();
    t.Field("Size", &BoxCollider2D::Size);
    t.Field("EdgeRadius", &BoxCollider2D::EdgeRadius);
}
void DeclareCircleCollider2D(TypeBuilder<CircleCollider2D>& t) {
    t.Base<Collider2D>();
    t.Field("Radius", &CircleCollider2D::Radius);
}
void DeclarePolygonCollider2D(TypeBuilder<PolygonCollider2D>& t) {
    t.Base<Collider2D>();
    t.Field("Points", &PolygonCollider2D::Points);
}
void DeclareEdgeCollider2D(TypeBuilder<EdgeCollider2D>& t) {
    t.Base<Collider2D>();
    t.Field("Points", &EdgeCollider2D::Points);
}

}  // namespace

void RegisterCollider2DTypes() {
    RegisterComponent<Collider2D>("Collider2D", &DeclareCollider2D);
    RegisterComponent<BoxCollider2D>("BoxCollider2D", &DeclareBoxCollider2D);
    RegisterComponent<CircleCollider2D>("CircleCollider2D", &DeclareCircleCollider2D);
    RegisterComponent<PolygonCollider2D>("PolygonCollider2D", &DeclarePolygonCollider2D);
    RegisterComponent<EdgeCollider2D>("EdgeCollider2D", &DeclareEdgeCollider2D);
}

void Collider2D::OnEnable() {
    // Reattach needs the simulation and in_world_ tells Rebuild and Reshape that they may act, so
    // both are set before the shape is made.
    physics_ = &Install(Engine::Current());
    in_world_ = true;
    physics_->Internal().AddLiveCollider(*this);
    Reattach();
}

void Collider2D::OnDisable() {
    // Cleared before Detach, so that a Rebuild or Reshape called from an Exit callback returns
    // early and does not put the shape back.
    in_world_ = false;
    physics_->Internal().RemoveLiveCollider(*this);
    Detach();
}

bool Collider2D::OverlapPoint(Vec2 world) const {
    if (!fixture_) return false;
    const b2Vec2 point = ToB2(world);
    // A body can carry fixtures of several colliders, so each one's owner is checked before its
    // shape. Box2D's edge shapes contain no point, so an EdgeCollider2D gives false here.
    for (b2Fixture* f = static_cast<b2Fixture*>(fixture_)->GetBody()->GetFixtureList(); f; f = f->GetNext())
        if (ColliderOf(f) == this && f->TestPoint(point)) return true;
    return false;
}

void Collider2D::Rebuild() {
    if (in_world_) Reattach();
}

void Collider2D::Reshape() {
    if (!in_world_) return;
    // Offset is among the common settings, so moving only the offset also takes the full way and
    // ends the touching pairs.
    if (!fixture_ || !(made_ == Common())) {
        Reattach();
        return;
    }
    Physics2D::Impl& w = physics_->Internal();
    b2Body* body = static_cast<b2Fixture*>(fixture_)->GetBody();
    // Box2D keeps a body's fixtures newest first; the shapes come oldest first.
    std::vector<b2Fixture*>& mine = w.refitting;
    // The list is a scratch vector held by the world, reused between calls to save allocations.
    mine.clear();
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (ColliderOf(f) == this) mine.push_back(f);
    std::reverse(mine.begin(), mine.end());
    b2FixtureDef def;
    const Vec3 s = GetTransform().LossyScale();
    detail::ShapeMaker maker(*body, def, Vec2(std::abs(s.x), std::abs(s.y)), mine);
    MakeShapes(maker);
    const bool fitted = maker.Fitted();
    // Emptied before Reattach or Detach can destroy the fixtures it points to.
    mine.clear();
    if (!fitted) {
        // New fields do make shapes, but not ones that fit the old fixtures: an edge going from 3
        // points to 4 needs 3 segments where there were 2.
        if (maker.Added() > 0) {
            Reattach();
            return;
        }
        // The fields make no shape now (and have said why): the old one goes.
        Detach();
    }
    // Also kept when no shape came out, so FieldsChanged turns false and the same bad fields are
    // not tried again until they change.
    KeepShape();
    if (!fixture_) return;
    // The broad phase takes the new bounds at once, so that a query before the next step
    // finds the shape as it is now.
    body->SetTransform(body->GetPosition(), body->GetAngle());
    if (attached_) attached_->ApplyMass();
}

void Collider2D::Detach() {
    if (!fixture_) return;
    Physics2D::Impl& w = physics_->Internal();
    // Done while the fixtures still exist, since ending the pairs can run callbacks.
    w.ForgetCollider(*this);
    // A callback above may have taken the shape out already.
    if (!fixture_) return;
    // An edge collider has a shape per segment: all of them go.
    b2Body* body = static_cast<b2Fixture*>(fixture_)->GetBody();
    // Destroying a fixture makes Box2D report the end of its contacts; the flag is up for just
    // this loop, after ForgetCollider has dealt with the pairs.
    w.muted = true;
    for (b2Fixture* f = body->GetFixtureList(); f;) {
        // Read first, because DestroyFixture frees f.
        b2Fixture* next = f->GetNext();
        if (ColliderOf(f) == this) body->DestroyFixture(f);
        f = next;
    }
    w.muted = false;
    fixture_ = nullptr;
    // The mass is worked out again only once the fixtures are gone from the body.
    if (attached_) attached_->ApplyMass();
    attached_ = nullptr;
    if (own_body_.body) {
        w.DestroyBody(BodyOf(own_body_), own_body_.slot);
        own_body_.body = nullptr;
    }
}

void Collider2D::Reattach() {
    if (!physics_) physics_ = &Install(Engine::Current());
    Detach();
    Physics2D::Impl& w = physics_->Internal();
    Rigidbody2D* rigidbody = Owner().GetComponent<Rigidbody2D>();
    b2Body* body = nullptr;
    if (rigidbody && detail::Access::Body(*rigidbody)) {
        body = detail::Access::Body(*rigidbody);
    } else {
        // A rigidbody without a body counts as none: the collider stands alone on a static body
        // and attached_ stays null.
        rigidbody = nullptr;
        body = w.CreateBody(Owner(), nullptr, b2_staticBody, own_body_.slot);
        own_body_.body = body;
    }
    b2FixtureDef def;
    def.isSensor = IsTrigger;
    def.density = Density;
    def.friction = Friction;
    def.restitution = Bounciness;
    // Ties every fixture to its collider, as several colliders may share one body.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Scale counts by size only: -2 gives the same shape as 2.
    const Vec3 s = GetTransform().LossyScale();
    // What the shape is made from, also when it cannot be made: a later change tries again.
    made_ = Common();
    KeepShape();
    detail::ShapeMaker maker(*body, def, Vec2(std::abs(s.x), std::abs(s.y)));
    MakeShapes(maker);
    fixture_ = maker.First();
    if (!fixture_) {
        // Without a shape, the static body made above would stay in the world empty.
        if (own_body_.body) {
            w.DestroyBody(BodyOf(own_body_), own_body_.slot);
            own_body_.body = nullptr;
        }
        return;
    }
    attached_ = rigidbody;
    if (attached_) attached_->ApplyMass();
}

// --- shapes ---------------------------------------------------------------------------------

namespace {

b2Vec2 Scaled(Vec2 p, Vec2 scale) {
    return {p.x * scale.x, p.y * scale.y};
}

// Box2D takes the hull of the points and fails on a degenerate one: refuse those first.
bool IsConvex(const b2Vec2* p, int n) {
    // Walks each corner, wrapping at the end, and wants all turns the same way. A unit square
    // gives a cross product of 1 at all four corners, or -1 when wound the other way; both pass.
    // Points (0,0), (1,0), (2,0) give 0 and are refused as a straight line.
    float sign = 0;
    for (int i = 0; i < n; ++i) {
        const b2Vec2 e1 = p[(i + 1) % n] - p[i];
        const b2Vec2 e2 = p[(i + 2) % n] - p[(i + 1) % n];
        if (e1.LengthSquared() <= b2_linearSlop * b2_linearSlop) return false;
        const float cross = b2Cross(e1, e2);
        if (std::abs(cross) <= 1e-6f) return false;
        if (sign == 0) sign = cross;
        if ((cross > 0) != (sign > 0)) return false;
    }
    return true;
}

}  // namespace

void BoxCollider2D::MakeShapes(detail::ShapeMaker& maker) const {
    const Vec2 scale = maker.Scale();
    // The rounded edge lies inside Size: size 1, scale 2 and edge radius 0.1 give a half width of
    // 0.9, and the radius added below brings it back to 1. The floor keeps the box from collapsing
    // when the radius eats it up.
    const float hx = std::max(Size.x * scale.x * 0.5f - EdgeRadius, 0.005f);
    const float hy = std::max(Size.y * scale.y * 0.5f - EdgeRadius, 0.005f);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy, Scaled(Offset, scale), 0.0f);
    shape.m_radius += EdgeRadius;
    maker.Add(shape);
}

void CircleCollider2D::MakeShapes(detail::ShapeMaker& maker) const {
    const Vec2 scale = maker.Scale();
    b2CircleShape shape;
    shape.m_p = Scaled(Offset, scale);
    // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (2, 3)
    // gives 1.5.
    shape.m_radius = std::max(Radius * std::max(scale.x, scale.y), 0.001f);
    maker.Add(shape);
}

void PolygonCollider2D::MakeShapes(detail::ShapeMaker& maker) const {
    const Vec2 scale = maker.Scale();
    // The upper limit also guards the fixed array below.
    if (Points.size() < 3 || Points.size() > b2_maxPolygonVertices) {
        LogError("PolygonCollider2D on \"{}\": needs 3 to {} points, has {}", Owner().Path(),
                 b2_maxPolygonVertices, Points.size());
        return;
    }
    b2Vec2 points[b2_maxPolygonVertices];
    // The offset is in local units and scales with the point: 0.5 plus offset 1 at scale 2 lands
    // at 3.
    for (std::size_t i = 0; i < Points.size(); ++i) points[i] = Scaled(Points[i] + Offset, scale);
    if (!IsConvex(points, static_cast<int>(Points.size()))) {
        LogError("PolygonCollider2D on \"{}\": the points make no convex polygon", Owner().Path());
        return;
    }
    b2PolygonShape shape;
    shape.Set(points, static_cast<int>(Points.size()));
    maker.Add(shape);
}

void EdgeCollider2D::MakeShapes(detail::ShapeMaker& maker) const {
    const Vec2 scale = maker.Scale();
    if (Points.size() < 2) {
        LogError("EdgeCollider2D on \"{}\": needs at least 2 points, has {}", Owner().Path(), Points.size());
        return;
    }
    std::vector<b2Vec2> points(Points.size());
    for (std::size_t i = 0; i < Points.size(); ++i) points[i] = Scaled(Points[i] + Offset, scale);
    // All neighbours are checked before the first Add, so a bad line makes no shape instead of
    // part of one.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (b2DistanceSquared(points[i - 1], points[i]) <= b2_linearSlop * b2_linearSlop) {
            LogError("EdgeCollider2D on \"{}\": points {} and {} are too close", Owner().Path(), i - 1, i);
            return;
        }
    }
    // Box2D's chains are one-sided; a wall must stop a ball from either side, so each segment
    // is a two-sided edge of its own (all of them this collider's shapes).
    for (std::size_t i = 1; i < points.size(); ++i) {
        b2EdgeShape shape;
        shape.SetTwoSided(points[i - 1], points[i]);
        maker.Add(shape);
    }
}

}  // namespace engine::physics
