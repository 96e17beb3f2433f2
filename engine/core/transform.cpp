/*
 * Derives world values from local ones by walking up the parent chain, and converts between
 * quaternions and Euler degrees. Nothing is cached: each world read recurses to the root, so a
 * moved parent shows at once, and the world setters turn their argument into parent space and
 * store only local values.
 */
#include "engine/core/transform.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"

namespace engine {

// Quaternion products act from right to left: Z turns first, then X, then Y. EulerDegreesFromQuat
// relies on this order.
Quat QuatFromEulerDegrees(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

namespace {
// Brings an angle into 0 up to 360: -90 gives 270. fmod keeps the sign, hence the added turn.
float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 359.9995f) w = 0;  // keep -0.0001 from reading as 359.9999
    return w;
}
}  // namespace

Vec3 EulerDegreesFromQuat(const Quat& q) {
    // Inverse of Y * X * Z: read the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    const float sx = -m[2][1];
    float x, y, z;
    // sx is the sine of the X angle. Near 1 or -1 its cosine nears 0, and both atan2 calls below
    // would work on almost nothing.
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put everything into Y
        // Only the combined turn of Y and Z is left here: (90, 30, 10) reads back as (90, 20, 0),
        // the same rotation.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(sx > 0 ? m[1][0] : -m[1][0], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform* Transform::Parent() const {
    GameObject* p = owner_->Parent();
    return p ? &p->GetTransform() : nullptr;
}

// The local position is a point in the parent's space, so this object's own rotation and scale
// play no part.
Vec3 Transform::Position() const {
    const Transform* p = Parent();
    return p ? p->TransformPoint(local_position_) : local_position_;
}

Quat Transform::Rotation() const {
    const Transform* p = Parent();
    return p ? p->Rotation() * local_rotation_ : local_rotation_;
}

Vec3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? p->LossyScale() * local_scale_ : local_scale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    // Scale, then rotate, then move: at position 1 with scale 2 and no rotation, 3 becomes 7.
    // InverseTransformPoint undoes these in reverse order.
    const Vec3 in_parent = local_position_ + local_rotation_ * (local_scale_ * local);
    const Transform* p = Parent();
    return p ? p->TransformPoint(in_parent) : in_parent;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    const Transform* p = Parent();
    const Vec3 in_parent = p ? p->InverseTransformPoint(world) : world;
    const Vec3 d = glm::inverse(local_rotation_) * (in_parent - local_position_);
    // An axis scaled to 0 has lost its coordinate; 0 is returned instead of dividing by zero.
    auto safe_div = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
    return {safe_div(d.x, local_scale_.x), safe_div(d.y, local_scale_.y), safe_div(d.z, local_scale_.z)};
}

void Transform::SetPosition(const Vec3& world) {
    const Transform* p = Parent();
    local_position_ = p ? p->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(const Quat& world) {
    const Transform* p = Parent();
    // Taking off the parent's rotation from the left mirrors Rotation().
    local_rotation_ = glm::normalize(p ? glm::inverse(p->Rotation()) * world : world);
}

}  // namespace engine
