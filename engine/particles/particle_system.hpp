#pragma once
// ParticleSystem: a particle emitter's settings that the game changes. The particles
// themselves live in the engine's particle simulation (simulation.hpp), which steps every
// active system each frame and reports how many are alive in ParticleCount.
//
// Playing and emitting are separate: a playing system with emission off keeps its live
// particles moving but makes no new ones. Pause freezes it; Stop ends emission and lets the
// live particles die out (Clear removes them at once).
//
// How the system is drawn: its particles tinted by the material named MaterialName, among the
// world's drawings by SortingOrder (higher on top), as for the other drawings of the world.

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class ParticleSystem : public Component {
  public:
    std::string MaterialName = "Default";
    std::int32_t SortingOrder = 0;  // higher draws on top
    ColorRGBA StartColor;
    float StartSize = 0.1f;               // world units
    float StartSpeed = 1.0f;              // world units per second
    float StartLifetime = 1.0f;           // seconds
    float EmissionRate = 10.0f;           // particles per second while emitting
    float EmissionRateMultiplier = 1.0f;  // scales EmissionRate (game code turns it up and down)
    float ShapeRadius = 0.0f;             // particles start within this radius of the centre
    Vec3 ShapeRotation{0, 0, 0};          // the emission shape's turn, Euler degrees
    std::int32_t MaxParticles = 1000;
    bool EmissionEnabled = true;
    bool PlayOnAwake = true;
    bool Loop = true;
    bool UseUnscaledTime = false;    // keeps running while the game is slowed or stopped
    std::int32_t ParticleCount = 0;  // live particles, kept by the simulation

    // Installs the engine's particle simulation when it has none yet.
    void Awake() override;
    // The simulation steps exactly the systems that are enabled on active objects.
    void OnEnable() override;
    void OnDisable() override;

    void Play();
    void Stop();
    void Pause();
    void Clear() { ParticleCount = 0; }
    void SetEmissionEnabled(bool on) { EmissionEnabled = on; }

    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    bool IsStopped() const { return state_ == State::Stopped; }
    // Playing with emission on: new particles are being made.
    bool IsEmitting() const { return IsPlaying() && EmissionEnabled && Enabled(); }

  private:
    enum class State { Stopped, Playing, Paused };
    State state_ = State::Stopped;
};

}  // namespace engine
