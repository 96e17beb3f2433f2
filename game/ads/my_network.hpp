#pragma once
// MyNetwork: is the device online? Asked before the game bothers the player with the store
// rating question, which only makes sense with a connection. A probe freezes the game for up
// to a few seconds, so its answer is kept for a while: a yes for 45 s, a no for 2 s.
//
// Three probes:
//   CheckNet2  (the one the game uses) a TCP connect to the configured probe server, at most
//              3.5 s; remembers its answer in _HasNet.
//   CheckNet   looks up a made-up ".com" name on a worker thread, at most 3 s. The lookup goes
//              through NameResolver(); the one installed by default never asks a name server
//              (it knows only "localhost" and numeric addresses), so on our machines this probe
//              answers no unless a test installs a resolver of its own.
//   checkInternetConnection  a stepped routine that fetches the configured probe page on a
//              worker thread and hands the outcome to a callback.
//
// Every failure is an answer (false), never an error for the player. The probes block the
// calling thread; call them from the main loop only.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class MyNetwork : public engine::Component {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    // A name lookup: the first address of a name, or none.
    using Resolver = std::function<std::optional<std::string>(std::string_view)>;

    // The most recently created instance; callers reach the check through it.
    static engine::Ref<MyNetwork> _CI;
    // The last answer of CheckNet2, shared by all instances.
    static bool _HasNet;

    // Until when the last answer holds (a moment in the future after a probe). Starts at the
    // earliest moment there is plus one tick, so that the first check always probes.
    TimePoint LastNetCheck = EarliestCheck();

    // How long each probe waits; the game keeps the defaults, tests shorten them.
    std::chrono::milliseconds CheckNet2Wait{3500};
    std::chrono::milliseconds CheckNetWait{3000};
    std::chrono::milliseconds PageWait{10000};

    void Awake() override;

    // TCP probe with caching (see above).
    bool CheckNet2(bool ForceCheckNow);
    // Name-lookup probe with caching; within the cache interval it answers true whatever
    // _HasNet says.
    bool CheckNet(bool ForceCheckNow);
    // Fetches the probe page; calls `callback` with true when the fetch ended without error.
    engine::Routine checkInternetConnection(std::function<void(bool)> callback);

    // --- what tests and tools may replace -------------------------------------------------------

    // The lookup CheckNet uses (initially OfflineResolver).
    static Resolver& NameResolver();
    // Answers "localhost" with 127.0.0.1 and a numeric IPv4 address with itself; every other
    // name has no address. It never sends anything anywhere.
    static std::optional<std::string> OfflineResolver(std::string_view name);
    // The clock of the caches (initially the system clock's now).
    static std::function<TimePoint()>& ClockNow();
    static TimePoint EarliestCheck() { return TimePoint::min() + TimePoint::duration(1); }
    // Back to the start of the program: no instance, no answer, default resolver and clock. Run
    // by every new Engine and after every Engine (registered with the type), so a test's
    // resolver or clock lasts as long as the engine it was installed under.
    static void ResetStatics();
};

}  // namespace game
