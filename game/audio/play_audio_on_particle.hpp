#pragma once
// PlayAudioOnParticle: plays a registry sound when the particle system beside it emits: once
// per burst (when the live count reaches PlayAt, re-armed when it falls to
// ResetTriggerAtCount), or at every rise of the count. Delay, volume and pitch are drawn from
// their ranges, both ends included.

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/particles/particle_system.hpp"

namespace game {

struct MySounds;

class PlayAudioOnParticle : public engine::Component {
  public:
    std::string AudioName;
    std::int32_t PlayAt = 1;
    std::int32_t ResetTriggerAtCount = 0;
    bool PlayForEachParticle = false;
    float Delay1 = 0, Delay2 = 0;
    float Volume1 = 1, Volume2 = 1;
    float Pitch1 = 1, Pitch2 = 1;
    bool AllowResetClip = true;
    // Run time.
    bool played = false;
    bool OK = false;
    std::int32_t number = 0, lastNumber = 0;
    float Delay = 0;

    // The sound, looked up once at creation (none when it is not registered).
    MySounds* MySound() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void PlayIt(std::int32_t n);
    engine::Routine PlayAfter(float seconds);

    engine::Ref<engine::ParticleSystem> particles_;
    std::string found_name_;  // the registry name found at creation
};

void RegisterPlayAudioOnParticleTypes();

}  // namespace game
