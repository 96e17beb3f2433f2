// Questions to the 2D world: what overlaps a circle, what a ray meets first. Both look only at
// colliders on a layer of the mask, triggers included (a ray may leave them out).

#include <cmath>

#include "engine/physics/detail/world.hpp"

namespace engine::physics {

namespace {

bool InMask(b2Fixture* f, LayerMask mask) {
    return mask.Contains(ColliderOf(f)->Owner().Layer());
}

// Box2D offers the fixtures whose bounding boxes meet the query box, which may still miss the
// circle at its corners, so each shape is tested exactly before its collider is added.
class OverlapCircle final : public b2QueryCallback {
  public:
    OverlapCircle(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& out)
        : mask_(mask), out_(out) {
        circle_.m_p = ToB2(point);
        circle_.m_radius = radius;
        // The circle's centre is already in world space, so its transform must add nothing.
        at_.SetIdentity();
    }
    bool ReportFixture(b2Fixture* f) override {
        if (!InMask(f, mask_)) return true;
        Collider2D* c = ColliderOf(f);
        if (!out_.empty() && out_.back() == c) return true;
        const b2Shape* shape = f->GetShape();
        // A chain shape has one child per edge. The first child that touches settles it, and the
        // break keeps one fixture from adding its collider twice.
        for (int child = 0; child < shape->GetChildCount(); ++child) {
            if (b2TestOverlap(shape, child, &circle_, 0, f->GetBody()->GetTransform(), at_)) {
                out_.push_back(c);
                break;
            }
        }
        // Returning true goes on to the next fixture; false would end the query.
        return true;
    }

  private:
    b2CircleShape circle_;
    b2Transform at_;
    LayerMask mask_;
    std::vector<Collider2D*>& out_;
};

// Box2D reports fixtures in no fixed order. Each accepted hit cuts the ray off at its own
// fraction, so the last one recorded is the nearest.
class FirstHit final : public b2RayCastCallback {
  public:
    FirstHit(LayerMask mask, bool include_triggers) : mask_(mask), triggers_(include_triggers) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        // Not there: go on as if it were not.
        if (!InMask(f, mask_) || (!triggers_ && f->IsSensor())) return -1.0f;
        hit_ = f;
        point_ = point;
        normal_ = normal;
        fraction_ = fraction;
        return fraction;  // only nearer hits from now on
    }
    b2Fixture* hit_ = nullptr;
    b2Vec2 point_{0, 0}, normal_{0, 0};
    float fraction_ = 1;

  private:
    LayerMask mask_;
    bool triggers_;
};

}  // namespace

void Physics2D::OverlapCircleAll(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& out) {
    out.clear();
    // Catches NaN as well as negative radii; `out` is already empty by then.
    if (!(radius >= 0)) return;
    OverlapCircle query(point, radius, mask, out);
    b2AABB box;
    // The square around the circle: centre (2, 1) with radius 3 gives (-1, -2) to (5, 4).
    box.lowerBound = b2Vec2(point.x - radius, point.y - radius);
    box.upperBound = b2Vec2(point.x + radius, point.y + radius);
    impl_->world.QueryAABB(&query, box);
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 point, float radius, LayerMask mask) {
    std::vector<Collider2D*> out;
    OverlapCircleAll(point, radius, mask, out);
    return out;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                bool include_triggers) {
    RaycastHit2D result;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A zero direction would divide by zero below. A zero, negative or NaN distance gives no hit
    // either.
    if (!(length > 0) || !(distance > 0)) return result;
    // Direction (3, 4) has length 5, so with distance 10 the ray ends at origin + (6, 8).
    const Vec2 end = origin + direction / length * distance;
    FirstHit hit(mask, include_triggers);
    impl_->world.RayCast(&hit, ToB2(origin), ToB2(end));
    if (!hit.hit_) return result;
    result.Collider = ColliderOf(hit.hit_);
    result.Point = FromB2(hit.point_);
    result.Normal = FromB2(hit.normal_);
    // The fraction is relative to the whole ray: 0.25 of a distance of 10 is 2.5 world units,
    // whatever the length of `direction`.
    result.Distance = hit.fraction_ * distance;
    return result;
}

}  // namespace engine::physics
