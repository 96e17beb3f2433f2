#pragma once
// MusicOnOff: the sound switch of the menus. It follows the save record's Music flag: off
// shows its BanMark and silences the whole game (the master volume, music and effects alike)
// and the ads' sound; a click flips the flag. The save service writes the flag at its usual
// times.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
}

namespace game {

class MusicOnOff : public engine::Component {
  public:
    engine::Ref<engine::GameObject> BanMark;

    // Applies a setting: the mark, the ads' sound and the master volume.
    void DoNow(bool PlayMusic);
    // Flips the save record's Music flag and applies it (also bound to a Button beside it).
    void OnClick();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};

void RegisterMusicOnOffTypes();

}  // namespace game
