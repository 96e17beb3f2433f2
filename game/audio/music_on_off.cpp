/*
 * Applies the save record's Music flag to the mark, the ads' sound and the master volume. Start
 * applies the stored flag and OnClick flips it, both through DoNow, which sets levels without
 * stopping a sound, so tracks run on unheard. The button's handler is attached from OnEnable to
 * OnDisable.
 */
#include "game/audio/music_on_off.hpp"

#include <exception>

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"

namespace game {

void MusicOnOff::Start() {
    // Without a save record the sound counts as on.
    const ValuesToSave* record = STS::Record();
    DoNow(record ? record->Music : true);
}

void MusicOnOff::OnEnable() {
    if (auto* button = Owner().GetComponent<engine::ui::Button>())
        button->Clicked.Add(engine::Bind<&MusicOnOff::OnClick>(this));
}

void MusicOnOff::OnDisable() {
    if (auto* button = Owner().GetComponent<engine::ui::Button>())
        button->Clicked.Remove(engine::Bind<&MusicOnOff::OnClick>(this));
}

void MusicOnOff::OnClick() {
    ValuesToSave* record = STS::Record();
    if (!record) return;
    record->Music = !record->Music;
    DoNow(record->Music);
}

void MusicOnOff::DoNow(bool PlayMusic) {
    if (engine::GameObject* mark = BanMark.Get()) mark->SetActive(!PlayMusic);
    // An exception here must not leave DoNow, or the master volume below would keep its old level.
    try {
        engine::ads::AdSdk& ads = RunningAdSdk();
        ads.SetAppMuted(!PlayMusic);
        ads.SetAppVolume(PlayMusic ? 1.0f : 0.0f);
    } catch (const std::exception&) {
        // the ads' sound is the SDK's business; the game's goes on either way
    }
    if (engine::Engine::HasCurrent())
        engine::audio::AudioSystem::Of(engine::Engine::Current()).SetMasterVolume(PlayMusic ? 1.0f : 0.0f);
}

namespace {

// DoNow called from scene data applies a setting without changing the saved flag; OnClick does
// both.
void DeclareMusicOnOff(engine::TypeBuilder<MusicOnOff>& t) {
    t.Field("BanMark", &MusicOnOff::BanMark);
    t.Operation("DoNow", &MusicOnOff::DoNow);
    t.Operation("OnClick", &MusicOnOff::OnClick);
}

}  // namespace

void RegisterMusicOnOffTypes() {
    engine::RegisterComponent<MusicOnOff>("MusicOnOff", &DeclareMusicOnOff);
}

}  // namespace game
