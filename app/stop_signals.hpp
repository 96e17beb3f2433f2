#pragma once
// The runners' way out on SIGINT and SIGTERM: while a StopSignals lives, either signal only
// notes itself, and the frame loop stops between two frames when it sees one. The handlers in
// force before are put back when it goes.

namespace app {

class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal caught since the latest StopSignals was made, or 0.
    static int Caught();
};

}  // namespace app
