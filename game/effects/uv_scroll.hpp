#pragma once
// Texture scrolling and tiling. UvLaser slides the texture of its line's shared material
// sideways, wrapping within one texture length of where it began; since the material is shared,
// the first UvLaser switched on drives it for every beam, and the others wait until it is
// switched off (which puts the offset back). SetUv tiles its renderer's own material with the
// object's world size each time it is switched on, so a stretched sprite keeps its pattern.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {
struct Material;
}

namespace game {

class UvLaser : public engine::Component {
  public:
    float Speed = -0.1f;  // texture lengths per second of scaled time, along x
    static bool Cont;     // some UvLaser drives a material
    bool ContWithMe = false;
    engine::Material* Mat = nullptr;  // the line's shared material while this one drives it
    engine::Vec2 OffsetDefault{0, 0};
    engine::Vec2 OffsetHelper{0, 0};
    engine::Vec2 ResetPos{0, 0};
    bool SpeedMinus = false;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    static void ResetStatics();
};

class SetUv : public engine::Component {
  public:
    float FactorX = 1;
    float FactorY = 1;

    void OnEnable() override;
};

}  // namespace game
