#pragma once
// A probe for the scripted-event tests: its operations, called from action lists and named
// messages, write "<object>:<what>" into one journal that the test reads in order.

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace testsupport {

std::vector<std::string>& EventsJournal();

class EventsProbe : public engine::Component {
  public:
    void Hit(const std::string& what) { EventsJournal().push_back(Owner().Name() + ":" + what); }
    void Ping() { EventsJournal().push_back(Owner().Name() + ":ping"); }
    void Take(engine::Object* obj) {
        EventsJournal().push_back(Owner().Name() + ":took " + (obj ? obj->Name() : std::string("nothing")));
    }
};

}  // namespace testsupport
