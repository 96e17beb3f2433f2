#pragma once
// Listeners on 127.0.0.1 for the network tests: one that takes connections, a port where
// nothing listens, one whose queue is full so that a connect never completes, and a one-shot
// web server with a canned answer. Nothing here talks to any other address.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

inline int ListenOnLoopback(int backlog, std::uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    *port = ntohs(address.sin_port);
    return fd;
}

// A listening socket on 127.0.0.1 that is never accepted from: the system completes
// connections into its queue until the queue is full.
class Listener {
  public:
    explicit Listener(int backlog = 16) : fd_(ListenOnLoopback(backlog, &port_)) {}
    ~Listener() {
        for (int c : clients_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Ok() const { return fd_ >= 0; }
    std::uint16_t Port() const { return port_; }

    // Connects clients until one no longer completes within 100 ms: from then on the queue is
    // full and every further connect hangs. False when that could not be brought about.
    bool FillQueue() {
        for (int i = 0; i < 8; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port_);
            ::connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address);
            clients_.push_back(c);
            pollfd waiting{c, POLLOUT, 0};
            if (::poll(&waiting, 1, 100) == 0) return true;
        }
        return false;
    }

  private:
    std::uint16_t port_ = 0;
    int fd_;
    std::vector<int> clients_;
};

// A port on 127.0.0.1 where nothing listens (it was bound a moment ago and let go again).
inline std::uint16_t ClosedPort() {
    std::uint16_t port = 0;
    const int fd = ListenOnLoopback(1, &port);
    if (fd >= 0) ::close(fd);
    return port;
}

// Takes the first connection, reads the request, then answers it and closes (Answer),
// answers and keeps the connection open (AnswerAndHold), or keeps it open without a word
// (Silent). Gives up after 5 s.
class OneShotServer {
  public:
    enum class Mode { Answer, AnswerAndHold, Silent };
    explicit OneShotServer(std::string answer, Mode mode = Mode::Answer)
        : fd_(ListenOnLoopback(4, &port_)), answer_(std::move(answer)), mode_(mode) {
        if (fd_ >= 0) thread_ = std::thread([this] { Serve(); });
    }
    ~OneShotServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    OneShotServer(const OneShotServer&) = delete;
    OneShotServer& operator=(const OneShotServer&) = delete;

    bool Ok() const { return fd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The request as it arrived (after the server thread has finished: after the fetch).
    std::string Request() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }

  private:
    void Serve() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        pollfd listening{fd_, POLLIN, 0};
        while (!stop_ && ::poll(&listening, 1, 20) == 0)
            if (std::chrono::steady_clock::now() > give_up) return;
        if (stop_) return;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buffer[4096];
        while (request_.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < give_up) {
            pollfd reading{c, POLLIN, 0};
            if (::poll(&reading, 1, 20) <= 0) continue;
            const ssize_t got = ::recv(c, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request_.append(buffer, static_cast<std::size_t>(got));
        }
        if (mode_ != Mode::Silent) ::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        if (mode_ != Mode::Answer)
            while (!stop_ && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(c);
    }

    std::uint16_t port_ = 0;
    int fd_;
    std::string answer_;
    Mode mode_;
    std::string request_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testnet
