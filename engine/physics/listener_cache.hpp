#pragma once
// Which components of one object hear physics callbacks (derive from a listener interface),
// found once and kept until the object's component list changes. A pile of bodies touching
// each other hands out a callback per pair and step; looking the listeners up afresh each time
// would cost more than the contacts themselves.

#include <cstdint>
#include <vector>

#include "engine/core/game_object.hpp"

namespace engine::physics {

template <class Listener>
class ListenerCache {
  public:
    ListenerCache() = default;
    // A copied component finds its own listeners.
    ListenerCache(const ListenerCache&) {}
    ListenerCache& operator=(const ListenerCache&) = delete;

    // Whether no component of `object` hears callbacks.
    bool Empty(const GameObject& object) {
        Refresh(object);
        return entries_.empty();
    }

    // Calls call(listener) for each listener of `object` not marked for destruction, in
    // component order. A callback may add components to the object: those join in turn, as
    // they would in a plain loop over the components. (Components leave an object only at the
    // end of a frame, never during a callback.)
    template <class F>
    void ForEach(const GameObject& object, F&& call) {
        Refresh(object);
        const std::uint32_t version = version_;
        for (std::size_t k = 0; k < entries_.size(); ++k) {
            const Entry e = entries_[k];
            if (!e.component->MarkedForDestroy()) call(*e.listener);
            if (object.ComponentsVersion() != version) {
                const auto& components = object.Components();
                for (std::size_t i = e.index + 1; i < components.size(); ++i) {
                    Component* c = components[i].get();
                    if (c->MarkedForDestroy()) continue;
                    if (auto* l = dynamic_cast<Listener*>(c)) call(*l);
                }
                return;
            }
        }
    }

  private:
    struct Entry {
        Component* component;
        Listener* listener;
        std::size_t index;  // in the object's component list
    };

    void Refresh(const GameObject& object) {
        if (valid_ && version_ == object.ComponentsVersion()) return;
        entries_.clear();
        const auto& components = object.Components();
        for (std::size_t i = 0; i < components.size(); ++i)
            if (auto* l = dynamic_cast<Listener*>(components[i].get()))
                entries_.push_back({components[i].get(), l, i});
        version_ = object.ComponentsVersion();
        valid_ = true;
    }

    std::vector<Entry> entries_;
    std::uint32_t version_ = 0;
    bool valid_ = false;
};

}  // namespace engine::physics
