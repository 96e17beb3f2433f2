#include "game/ads/my_network.hpp"

#include <fmt/chrono.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/net/net.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ads/register_types.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/my_text.hpp"

namespace game {

void RegisterMyNetworkTypes() {
    engine::Engine::AddStaticsReset(&MyNetwork::ResetStatics);
    engine::RegisterComponent<MyNetwork>("MyNetwork");
}

engine::Ref<MyNetwork> MyNetwork::_CI;
bool MyNetwork::_HasNet = false;

namespace {

constexpr std::chrono::seconds kGoodAnswerHolds{45};
constexpr std::chrono::seconds kBadAnswerHolds{2};

// The log's time stamp of a moment: 2019.03.07_14:05:09, local time.
std::string Stamp(std::chrono::system_clock::time_point when) {
    const auto seconds = std::chrono::system_clock::to_time_t(when);
    return fmt::format("{:%Y.%m.%d_%H:%M:%S}", fmt::localtime(seconds));
}
std::string StampNow() {
    return Stamp(std::chrono::system_clock::now());
}

// What CheckNet shares with its worker. The worker only ever sets the flags from false to true.
struct LookupState {
    std::mutex mutex;
    std::condition_variable finished_changed;
    bool GotTrue = false;
    bool Finished = false;
    bool Started = false;
    std::chrono::system_clock::time_point started_at;
};

// What checkInternetConnection shares with its worker.
struct FetchState {
    std::atomic<bool> done{false};
    bool ok = false;    // written before done is set
    std::string error;  // the same
};

// Runs `work` on a thread of its own and leaves it. A page has no threads: there it runs at
// once, on the main loop, and the network calls it makes answer at once (no network).
template <class Work>
void RunAside(Work work) {
#ifdef __EMSCRIPTEN__
    work();
#else
    std::thread(std::move(work)).detach();
#endif
}

}  // namespace

MyNetwork::Resolver& MyNetwork::NameResolver() {
    static Resolver resolver = &MyNetwork::OfflineResolver;
    return resolver;
}

std::optional<std::string> MyNetwork::OfflineResolver(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "localhost") return std::string("127.0.0.1");
    if (engine::net::IsIpv4Address(name)) return engine::net::ResolveHost(name);  // no lookup for these
    return std::nullopt;
}

std::function<MyNetwork::TimePoint()>& MyNetwork::ClockNow() {
    static std::function<TimePoint()> now = [] { return std::chrono::system_clock::now(); };
    return now;
}

void MyNetwork::ResetStatics() {
    _CI = nullptr;
    _HasNet = false;
    NameResolver() = &MyNetwork::OfflineResolver;
    ClockNow() = [] { return std::chrono::system_clock::now(); };
}

void MyNetwork::Awake() {
    if (Owner().MarkedForDestroyInHierarchy()) return;  // a copy that is being thrown away
    _CI = this;
    LastNetCheck = EarliestCheck();
}

bool MyNetwork::CheckNet2(bool ForceCheckNow) {
    if (!ForceCheckNow && ClockNow()() <= LastNetCheck) return _HasNet;

    const GameSettings& settings = GameSettings::Get();
    std::string error;
    const auto result =
        engine::net::TcpConnect(settings.ProbeHost, settings.ProbePort, CheckNet2Wait, &error);
    const bool online = result == engine::net::ConnectResult::Connected;
    if (!online)
        engine::Log("MyNetwork: no connection ({}): {}", engine::net::ConnectResultName(result), error);
    LastNetCheck = ClockNow()() + (online ? std::chrono::system_clock::duration(kGoodAnswerHolds)
                                          : std::chrono::system_clock::duration(kBadAnswerHolds));
    _HasNet = online;
    return _HasNet;
}

bool MyNetwork::CheckNet(bool ForceCheckNow) {
    if (!ForceCheckNow && ClockNow()() <= LastNetCheck) return true;

    auto state = std::make_shared<LookupState>();
    engine::Log("{}S", StampNow());
    // The name is drawn here: only the main thread draws from the shared random source.
    std::string name = MyText::GetARandomString(MyMath::Random(5, 10, true), true);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    name += ".com";
    try {
        RunAside([state, resolver = NameResolver(), name] {
            {
                const std::lock_guard lock(state->mutex);
                state->Started = true;
                state->started_at = std::chrono::system_clock::now();
            }
            bool got = false;
            try {
                got = resolver && resolver(name).has_value();
            } catch (...) {
                // A failed lookup is an answer like any other: no address.
            }
            {
                const std::lock_guard lock(state->mutex);
                state->GotTrue = got;
                state->Finished = true;
            }
            state->finished_changed.notify_all();
        });
    } catch (const std::system_error& e) {
        engine::Log("MyNetwork: no worker for the lookup: {}", e.what());
    }
    engine::Log("{}", StampNow());

    bool got_true = false;
    bool finished = false;
    {
        std::unique_lock lock(state->mutex);
        state->finished_changed.wait_for(lock, CheckNetWait, [&] { return state->Finished; });
        got_true = state->GotTrue;
        finished = state->Finished;
        // The worker's own line: it cannot write to the log itself, which is the main thread's.
        if (state->Started) engine::Log("{}ST", Stamp(state->started_at));
    }
    engine::Log("{}{}", StampNow(), finished ? "True" : "False");
    // A worker still stuck in its lookup is left to end by itself; what it finds goes nowhere.
    engine::Log("{}", StampNow());

    if (!got_true) return false;
    LastNetCheck = ClockNow()() + kGoodAnswerHolds;
    return true;
}

engine::Routine MyNetwork::checkInternetConnection(std::function<void(bool)> callback) {
    auto state = std::make_shared<FetchState>();
    const std::string page = GameSettings::Get().ProbePage;
    const auto wait = PageWait;
    try {
        RunAside([state, page, wait] {
            const auto response = engine::net::HttpGet(page, wait);
            state->ok = response.ok;
            state->error = response.error;
            state->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error& e) {
        state->error = fmt::format("no worker for the fetch: {}", e.what());
        state->done.store(true, std::memory_order_release);
    }
    while (!state->done.load(std::memory_order_acquire)) co_await engine::NextFrame{};
    if (!state->ok) engine::Log("MyNetwork: the probe page {} did not come: {}", page, state->error);
    if (callback) callback(state->ok);
}

}  // namespace game
