/*
 * Opens TCP connections under a deadline and turns host names into IPv4 text. Connect is the
 * shared core: it starts a non-blocking connect, waits in poll, then asks the socket how it went.
 * TcpConnect runs it only for the result and lets the socket go, while a web request keeps the
 * socket to talk over. Failures pass through Fail, which pairs a result with an optional message.
 * ResolveHost stands apart and has no time limit; its dotted text is the form Connect accepts. In
 * a browser build Connect fails at once and only numeric addresses resolve.
 */
#include "engine/net/socket.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace engine::net {
namespace detail {
namespace {

// Puts `message` into `error` when the caller asked for one.
ConnectResult Fail(ConnectResult result, std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return result;
}

// Serves both a connect that fails at once and one that fails later, through SO_ERROR. ETIMEDOUT
// is the system giving up by itself, before the caller's deadline.
ConnectResult FromErrno(int code, std::string_view host, std::uint16_t port, std::string* error) {
    switch (code) {
        case ECONNREFUSED:
            return Fail(ConnectResult::Refused, error,
                        fmt::format("{}:{} refused the connection", host, port));
        case ETIMEDOUT:
            return Fail(ConnectResult::TimedOut, error, fmt::format("{}:{} did not answer", host, port));
        default:
            return Fail(ConnectResult::Error, error,
                        fmt::format("connecting to {}:{} failed: {}", host, port, std::strerror(code)));
    }
}

// The address as a C string, or none when it holds a byte that no address text has.
std::optional<std::string> AsCString(std::string_view text) {
    // inet_pton reads up to the first zero byte, so text with more behind one would be judged by
    // its front part alone. The copy adds the terminator a string_view may lack.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(text);
}

}  // namespace

// Resetting fd_ makes a second call do nothing; closing the old number again could hit a
// descriptor opened since.
void Socket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// The time left in the form poll takes. Rounding up turns 0.4 ms into 1, so poll does not give up
// early. A passed deadline gives 0, never a negative number, which would make poll wait forever.
// The cap keeps the value within an int.
int MillisecondsLeft(Deadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    if (left.count() > 1'000'000'000) return 1'000'000'000;
    return static_cast<int>(left.count());
}

// out is set only on success, and the socket it receives is still non-blocking, so its user must
// poll before sending or reading.
ConnectResult Connect(std::string_view host_ipv4, std::uint16_t port, Deadline deadline, Socket& out,
                      std::string* error) {
#ifdef __EMSCRIPTEN__
    // A page has no sockets: the web compiler's stand-in would open a web socket to the host
    // instead, which is not what any caller here asks for. No network, then.
    (void)port;
    (void)deadline;
    (void)out;
    return Fail(ConnectResult::Error, error, fmt::format("no network in the browser (for {})", host_ipv4));
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    const auto host = AsCString(host_ipv4);
    if (!host || ::inet_pton(AF_INET, host->c_str(), &address.sin_addr) != 1)
        return Fail(ConnectResult::Error, error,
                    fmt::format("\"{}\" is not a numeric IPv4 address",
                                fmt::string_view(host_ipv4.data(), host_ipv4.size())));

    // Non-blocking, so that connect returns at once and the deadline can be kept in poll;
    // close-on-exec, so that a program started by this process does not inherit the socket.
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return Fail(ConnectResult::Error, error, fmt::format("no socket: {}", std::strerror(errno)));

    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        out = std::move(socket);
        return ConnectResult::Connected;
    }
    if (errno != EINPROGRESS) return FromErrno(errno, *host, port, error);

    // The connection is on its way: wait until it completes or the time is up.
    for (;;) {
        pollfd waiting{socket.Fd(), POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, MillisecondsLeft(deadline));
        if (ready > 0) break;
        if (ready == 0)
            return Fail(ConnectResult::TimedOut, error,
                        fmt::format("{}:{} did not answer in time", *host, port));
        if (errno != EINTR)
            return Fail(ConnectResult::Error, error,
                        fmt::format("waiting for {}:{} failed: {}", *host, port, std::strerror(errno)));
    }
    int code = 0;
    socklen_t size = sizeof code;
    // poll reports a failed attempt as ready too, so only SO_ERROR tells the outcome: 0 means
    // connected, ECONNREFUSED becomes Refused. If the query itself fails, its errno stands in.
    if (::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &code, &size) != 0) code = errno;
    if (code != 0) return FromErrno(code, *host, port, error);
    out = std::move(socket);
    return ConnectResult::Connected;
}

}  // namespace detail

const char* ConnectResultName(ConnectResult result) {
    switch (result) {
        case ConnectResult::Connected:
            return "connected";
        case ConnectResult::Refused:
            return "refused";
        case ConnectResult::TimedOut:
            return "timed out";
        case ConnectResult::Error:
            return "error";
    }
    return "?";
}

ConnectResult TcpConnect(std::string_view host_ipv4, std::uint16_t port, std::chrono::milliseconds timeout,
                         std::string* error) {
    detail::Socket socket;
    return detail::Connect(host_ipv4, port, std::chrono::steady_clock::now() + timeout, socket, error);
    // `socket` closes here, connected or not.
}

bool IsIpv4Address(std::string_view text) {
    const auto host = detail::AsCString(text);
    in_addr numeric{};
    return host && ::inet_pton(AF_INET, host->c_str(), &numeric) == 1;
}

std::optional<std::string> ResolveHost(std::string_view name) {
    // The longest name DNS can carry is 253 characters.
    if (name.empty() || name.size() > 253 || name.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string host(name);
    in_addr numeric{};
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_pton(AF_INET, host.c_str(), &numeric) == 1)
        return std::string(::inet_ntop(AF_INET, &numeric, text, sizeof text));

#ifdef __EMSCRIPTEN__
    // No name lookups in a page (the web compiler's resolver makes addresses up).
    return std::nullopt;
#endif
    // Without a socket type, getaddrinfo may list the same address once per type. Only the first
    // entry is used below.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    std::optional<std::string> first;
    if (found->ai_addr && found->ai_family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        // The address lives in the list, so its text is copied out before the list is freed.
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) first = std::string(text);
    }
    ::freeaddrinfo(found);
    return first;
}

}  // namespace engine::net
