#pragma once
// The mixer: named output groups that sources feed (each with a volume), snapshots (a volume
// for every group, by name) and timed transitions between them, stepped on real time. A
// source's loudness is its own volume × its group's × the master volume.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::audio {

struct MixerSnapshot {
    std::string name;
    std::unordered_map<std::string, float> volumes;  // group name → volume; groups not named keep 1
};

class AudioMixer {
  public:
    // The groups and snapshots every game starts with: groups "Music", "Effects" and
    // "Interface"; snapshots "Normal" (all at 1), "Quiet" (music at half) and "Paused" (music
    // low, effects softer).
    AudioMixer();

    void AddGroup(std::string name, float volume = 1);
    void AddSnapshot(MixerSnapshot snapshot);
    bool HasGroup(std::string_view name) const;
    bool HasSnapshot(std::string_view name) const;

    // A group's volume now; 1 for no group (an empty name) and for a name that is not a group.
    float GroupVolume(std::string_view name) const;
    void SetGroupVolume(std::string_view name, float volume);

    // Moves every group's volume from where it is to the snapshot's over `seconds` of real time
    // (at once for 0 or less). False, changing nothing, for a snapshot that does not exist.
    bool TransitionTo(std::string_view snapshot, float seconds);
    // The snapshot last transitioned to ("Normal" at start).
    const std::string& CurrentSnapshot() const { return current_; }
    bool InTransition() const { return remaining_ > 0; }

    // Advances a running transition by `real_dt` seconds.
    void Step(float real_dt);

  private:
    struct Group {
        std::string name;
        float volume = 1;
        float from = 1;
        float to = 1;
    };
    Group* FindGroup(std::string_view name);
    const Group* FindGroup(std::string_view name) const;

    std::vector<Group> groups_;
    std::vector<MixerSnapshot> snapshots_;
    std::string current_ = "Normal";
    float length_ = 0;
    float remaining_ = 0;
    bool settling_ = false;  // a transition has to land its groups on their targets
};

}  // namespace engine::audio
