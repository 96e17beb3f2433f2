#pragma once
// The few network calls the game makes: is a server reachable (a TCP connect with a time
// limit), what address does a name have, and did a plain web page come back.
//
// Rules for every call here:
// - They block the calling thread, never longer than the time limit given (name lookups
//   excepted: they take as long as the system's resolver takes).
// - Hosts are used as given: a TCP connect takes a numeric IPv4 address only; a web request
//   takes a numeric IPv4 address or a name, which is looked up with ResolveHost. Nothing here
//   picks an address of its own, retries elsewhere or follows a redirect.
// - Nothing here writes to the log. A failure comes back as a result and a message; the
//   caller decides whether it is worth reporting (a connectivity probe expects to fail).
// - Every socket opened here is closed before the call returns.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

enum class ConnectResult {
    Connected,  // the server took the connection (it was closed again at once)
    Refused,    // nothing listens there: the connection was actively refused
    TimedOut,   // no answer within the time limit
    Error,      // a bad address, no route, no socket, or any other failure
};

const char* ConnectResultName(ConnectResult result);

// Opens a TCP connection to `host_ipv4`:`port` (a numeric IPv4 address such as "127.0.0.1"),
// waits at most `timeout` for it to complete, and closes it again. `error`, when given,
// receives a message for any result but Connected.
ConnectResult TcpConnect(std::string_view host_ipv4, std::uint16_t port, std::chrono::milliseconds timeout,
                         std::string* error = nullptr);

// Whether `text` is a numeric IPv4 address ("127.0.0.1"); nothing is looked up.
bool IsIpv4Address(std::string_view text);

// The first IPv4 address of `name` as dotted text ("127.0.0.1"), or none when the name has
// none or cannot be looked up. A numeric address is given back as it is, without a lookup.
std::optional<std::string> ResolveHost(std::string_view name);

// What a web request gave.
struct HttpResponse {
    bool ok = false;    // a whole response came back with a status below 400
    int status = 0;     // the HTTP status, 0 when none was read
    std::string body;   // the response body (only when a response was read)
    std::string error;  // why it failed, empty when ok
};

// The largest response HttpGet reads; a larger one fails.
inline constexpr std::size_t kMaxHttpResponseBytes = 1 << 20;

// Fetches a plain "http://host[:port][/path]" address with an HTTP/1.0 GET, everything
// (connect, send, receive) within `timeout`. Other schemes (https:// included) fail: there is
// no TLS here.
HttpResponse HttpGet(std::string_view url, std::chrono::milliseconds timeout);

}  // namespace engine::net
