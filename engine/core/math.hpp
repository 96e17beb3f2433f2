#pragma once
// The engine's value types: vectors, quaternions and colours, on glm.

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;  // w, x, y, z in glm's storage order; build with Quat(w, x, y, z)

// A colour of four float channels in 0..1.
struct ColorRGBA {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const ColorRGBA&, const ColorRGBA&) = default;
};

// Rotation from Euler angles in degrees, applied Z, then X, then Y (as level designers expect
// from a 2D game: a rotation about Z alone is a turn in the picture plane).
Quat QuatFromEulerDegrees(const Vec3& degrees);
// The Euler angles in degrees (each in [0, 360)) of a rotation made by QuatFromEulerDegrees.
Vec3 EulerDegreesFromQuat(const Quat& q);

}  // namespace engine
