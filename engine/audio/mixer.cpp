/*
 * Keeps each group's volume and moves it between snapshots. A group carries its present volume and
 * the two ends of its transition; TransitionTo sets those ends and one timer shared by the groups,
 * and Step blends between them until the time is up.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>

namespace engine::audio {

AudioMixer::AudioMixer() {
    AddGroup("Music");
    AddGroup("Effects");
    AddGroup("Interface");
    AddSnapshot({"Normal", {{"Music", 1.0f}, {"Effects", 1.0f}, {"Interface", 1.0f}}});
    AddSnapshot({"Quiet", {{"Music", 0.5f}, {"Effects", 1.0f}, {"Interface", 1.0f}}});
    AddSnapshot({"Paused", {{"Music", 0.35f}, {"Effects", 0.5f}, {"Interface", 1.0f}}});
}

void AudioMixer::AddGroup(std::string name, float volume) {
    if (Group* g = FindGroup(name)) {
        // Both ends are set along with the volume, so a transition under way leaves this group
        // where it was put.
        g->volume = g->from = g->to = volume;
        return;
    }
    groups_.push_back({std::move(name), volume, volume, volume});
}

void AudioMixer::AddSnapshot(MixerSnapshot snapshot) {
    for (MixerSnapshot& s : snapshots_)
        if (s.name == snapshot.name) {
            // Replacing a snapshot moves no group: targets are copied in TransitionTo, so the new
            // volumes count from the next transition to it.
            s = std::move(snapshot);
            return;
        }
    snapshots_.push_back(std::move(snapshot));
}

bool AudioMixer::HasGroup(std::string_view name) const {
    return FindGroup(name) != nullptr;
}

bool AudioMixer::HasSnapshot(std::string_view name) const {
    return std::any_of(snapshots_.begin(), snapshots_.end(),
                       [&](const MixerSnapshot& s) { return s.name == name; });
}

float AudioMixer::GroupVolume(std::string_view name) const {
    const Group* g = FindGroup(name);
    return g ? g->volume : 1.0f;
}

void AudioMixer::SetGroupVolume(std::string_view name, float volume) {
    if (Group* g = FindGroup(name)) g->volume = g->from = g->to = volume;
}

bool AudioMixer::TransitionTo(std::string_view snapshot, float seconds) {
    const auto it = std::find_if(snapshots_.begin(), snapshots_.end(),
                                 [&](const MixerSnapshot& s) { return s.name == snapshot; });
    if (it == snapshots_.end()) return false;
    current_ = it->name;
    for (Group& g : groups_) {
        const auto v = it->volumes.find(g.name);
        // Starting from the present volume lets a new transition interrupt a running one without a
        // jump.
        g.from = g.volume;
        g.to = v == it->volumes.end() ? 1.0f : v->second;
    }
    length_ = remaining_ = std::max(seconds, 0.0f);
    settling_ = true;
    // With no time to wait, this Step lands the groups at once instead of on the next frame.
    if (remaining_ <= 0) Step(0);
    return true;
}

void AudioMixer::Step(float real_dt) {
    if (remaining_ <= 0) {
        if (settling_) {
            // Sets the exact targets, since the last blend may be off by a rounding error.
            for (Group& g : groups_) g.volume = g.to;
            settling_ = false;
        }
        return;
    }
    remaining_ = std::max(remaining_ - real_dt, 0.0f);
    settling_ = true;
    // The part of the way covered: 0.5 s into a 2 s move k is 0.25, so Music going from 1 to 0.35
    // stands at 0.8375.
    const float k = length_ > 0 ? 1.0f - remaining_ / length_ : 1.0f;
    for (Group& g : groups_) g.volume = g.from + (g.to - g.from) * k;
}

AudioMixer::Group* AudioMixer::FindGroup(std::string_view name) {
    for (Group& g : groups_)
        if (g.name == name) return &g;
    return nullptr;
}

const AudioMixer::Group* AudioMixer::FindGroup(std::string_view name) const {
    for (const Group& g : groups_)
        if (g.name == name) return &g;
    return nullptr;
}

}  // namespace engine::audio
