#pragma once
// Transform: where an object is. Local position, rotation and scale relative to the parent,
// and the world values derived from the parent chain. Every GameObject has exactly one.

#include "engine/core/math.hpp"

namespace engine {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& Owner() const { return *owner_; }
    Transform* Parent() const;

    const Vec3& LocalPosition() const { return local_position_; }
    const Quat& LocalRotation() const { return local_rotation_; }
    const Vec3& LocalScale() const { return local_scale_; }
    void SetLocalPosition(const Vec3& p) { local_position_ = p; }
    void SetLocalRotation(const Quat& q) { local_rotation_ = glm::normalize(q); }
    void SetLocalScale(const Vec3& s) { local_scale_ = s; }

    Vec3 Position() const;  // world
    Quat Rotation() const;  // world
    // The world scale, as the product of the scales up the chain (exact without rotated,
    // non-uniformly scaled parents, which the game does not use).
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);

    Vec3 LocalEulerAngles() const { return EulerDegreesFromQuat(local_rotation_); }
    Vec3 EulerAngles() const { return EulerDegreesFromQuat(Rotation()); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEulerDegrees(degrees)); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEulerDegrees(degrees)); }

    void Translate(const Vec3& world_delta) { SetPosition(Position() + world_delta); }
    void Rotate(const Vec3& degrees) { SetLocalRotation(local_rotation_ * QuatFromEulerDegrees(degrees)); }

    // Point and direction conversions between this transform's local space and the world.
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }

    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }

  private:
    GameObject* owner_;
    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1, 1, 1};
};

}  // namespace engine
