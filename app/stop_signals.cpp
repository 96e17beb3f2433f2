#include "app/stop_signals.hpp"

#include <atomic>
#include <csignal>

namespace app {
namespace {

// Set by the signal handler, read by the frame loops: the only thing a handler may safely do.
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the stop flag must be safe to set from a signal handler");

extern "C" void OnStopSignal(int signal_number) {
    g_stop_signal.store(signal_number, std::memory_order_relaxed);
}

struct sigaction g_previous_int = {};
struct sigaction g_previous_term = {};

}  // namespace

StopSignals::StopSignals() {
    g_stop_signal.store(0);
    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previous_int);
    sigaction(SIGTERM, &action, &g_previous_term);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &g_previous_int, nullptr);
    sigaction(SIGTERM, &g_previous_term, nullptr);
}

int StopSignals::Caught() {
    return g_stop_signal.load(std::memory_order_relaxed);
}

}  // namespace app
