#pragma once
// The pieces of engine/net that its calls share: a socket that closes itself, and a
// non-blocking connect that waits for a deadline. Only engine/net includes this.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/net/net.hpp"

namespace engine::net::detail {

using Deadline = std::chrono::steady_clock::time_point;

// A socket descriptor owned by one scope; closed when it goes.
class Socket {
  public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { Close(); }

    int Fd() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Close();

  private:
    int fd_ = -1;
};

// Milliseconds left until `deadline` for poll(): 0 once it has passed, never negative.
int MillisecondsLeft(Deadline deadline);

// Connects a fresh non-blocking TCP socket to `host_ipv4`:`port`, waiting until `deadline`.
// On Connected, `out` holds the connected (still non-blocking) socket.
ConnectResult Connect(std::string_view host_ipv4, std::uint16_t port, Deadline deadline, Socket& out,
                      std::string* error);

}  // namespace engine::net::detail
