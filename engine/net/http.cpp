// A plain HTTP/1.0 GET: enough to tell whether a web page comes back, nothing more (no TLS,
// no redirects, no keep-alive, no chunked bodies).

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "engine/net/net.hpp"
#include "engine/net/socket.hpp"

namespace engine::net {
namespace {

// ParseUrl fills this for HttpGet, which writes host_header and target into the request text as
// they stand. Neither may hold a space or line break, so ParseUrl checks the whole address first.
struct ParsedUrl {
    std::string host;
    std::uint16_t port = 80;
    std::string host_header;  // host, and ":port" when the address named one
    std::string target;       // path and query, at least "/"
};

// Sizes are compared first because std::equal would otherwise read past a shorter b. std::tolower
// is undefined for negative values, hence the casts.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Splits "http://host[:port][/path][?query][#fragment]"; `error` says what is wrong otherwise.
std::optional<ParsedUrl> ParseUrl(std::string_view url, std::string& error) {
    constexpr std::string_view kScheme = "http://";
    if (url.size() < kScheme.size() || !EqualsNoCase(url.substr(0, kScheme.size()), kScheme)) {
        error = "only plain http:// addresses can be fetched";
        return std::nullopt;
    }
    // Spaces and control characters would let an address write its own request lines.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            error = "the address holds a space or a control character";
            return std::nullopt;
        }
    std::string_view rest = url.substr(kScheme.size());
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    // npos is the largest size_t, so min picks the earlier mark found; with neither, the authority
    // is all of rest.
    const auto authority_end = std::min(rest.find('/'), rest.find('?'));
    const std::string_view authority = rest.substr(0, authority_end);
    const std::string_view target = authority_end == std::string_view::npos ? "" : rest.substr(authority_end);

    if (authority.find_first_of("@[]") != std::string_view::npos) {
        error = "the address names a user or an IPv6 host, which is not supported";
        return std::nullopt;
    }
    ParsedUrl parsed;
    std::string_view host = authority;
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        const std::string_view digits = authority.substr(colon + 1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character that is no digit, so end must reach the end of
        // the text: "80x" and "80:90" stop after 80 and fail. 70000 fits in value but not in a
        // port.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value == 0 ||
            value > 65535) {
            error = fmt::format("bad port \"{}\"", digits);
            return std::nullopt;
        }
        parsed.port = static_cast<std::uint16_t>(value);
    }
    if (host.empty()) {
        error = "the address names no host";
        return std::nullopt;
    }
    parsed.host = std::string(host);
    parsed.host_header = std::string(authority);
    // The request line needs a leading '/': an empty target becomes "/", and "?q=1" becomes
    // "/?q=1".
    parsed.target =
        target.empty() ? "/" : (target.front() == '?' ? "/" + std::string(target) : std::string(target));
    return parsed;
}

// Sends all of data or fails. The deadline is a point in time, so each round waits only for what
// is left, however many partial sends it takes.
bool SendAll(const detail::Socket& socket, std::string_view data, detail::Deadline deadline,
             std::string& error) {
    while (!data.empty()) {
        pollfd waiting{socket.Fd(), POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, detail::MillisecondsLeft(deadline));
        if (ready == 0) {
            error = "timed out sending the request";
            return false;
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            error = fmt::format("sending the request failed: {}", std::strerror(errno));
            return false;
        }
        // With MSG_NOSIGNAL a connection closed by the server comes back as an error; otherwise
        // SIGPIPE would by default end the process.
        const ssize_t sent = ::send(socket.Fd(), data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            // The socket is non-blocking and may take nothing even after poll reported it ready,
            // so the loop waits again.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            error = fmt::format("sending the request failed: {}", std::strerror(errno));
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Where the header ends ("\r\n\r\n"), or npos.
std::size_t HeaderEnd(std::string_view response) {
    const auto end = response.find("\r\n\r\n");
    return end == std::string_view::npos ? end : end + 4;
}

// The Content-Length of a header, or none.
std::optional<std::size_t> ContentLength(std::string_view header) {
    constexpr std::string_view kName = "content-length:";
    std::size_t line = header.find("\r\n");
    while (line != std::string_view::npos && line + 2 < header.size()) {
        const std::size_t start = line + 2;
        // line moves on before the name is tested, so the continue below goes to the next header
        // line instead of repeating this one.
        line = header.find("\r\n", start);
        const std::string_view text =
            header.substr(start, line == std::string_view::npos ? line : line - start);
        if (text.size() <= kName.size() || !EqualsNoCase(text.substr(0, kName.size()), kName)) continue;
        std::string_view value = text.substr(kName.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        std::size_t length = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        // Digits count up to the first other character. No leading digit, or a number too large
        // for size_t, gives none.
        if (ec == std::errc() && end != value.data()) return length;
        return std::nullopt;
    }
    return std::nullopt;
}

// Reads until the server closes, the announced body is complete, or the time is up.
bool ReceiveAll(const detail::Socket& socket, detail::Deadline deadline, std::string& response,
                std::string& error) {
    char buffer[16 * 1024];
    for (;;) {
        // Checked before each wait, so a complete response returns without waiting for the server
        // to close: a 40-byte header with length 10 is complete at 50 bytes. The test subtracts
        // because header_end never exceeds the size, while adding a huge length could wrap.
        if (const auto header_end = HeaderEnd(response); header_end != std::string::npos)
            if (const auto length = ContentLength(std::string_view(response).substr(0, header_end));
                length && response.size() - header_end >= *length) {
                response.resize(header_end + *length);
                return true;
            }
        pollfd waiting{socket.Fd(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, detail::MillisecondsLeft(deadline));
        if (ready == 0) {
            error = "timed out waiting for the response";
            return false;
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            error = fmt::format("reading the response failed: {}", std::strerror(errno));
            return false;
        }
        const ssize_t got = ::recv(socket.Fd(), buffer, sizeof buffer, 0);
        // Zero bytes means the server closed its side, which ends a response without a
        // Content-Length.
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            error = fmt::format("reading the response failed: {}", std::strerror(errno));
            return false;
        }
        // Tested before appending, so response never grows past the limit. Header and body count
        // together, and exactly the limit still passes.
        if (response.size() + static_cast<std::size_t>(got) > kMaxHttpResponseBytes) {
            error = fmt::format("the response is larger than {} bytes", kMaxHttpResponseBytes);
            return false;
        }
        response.append(buffer, static_cast<std::size_t>(got));
    }
}

// "HTTP/1.x NNN ..." -> NNN, or 0.
int StatusOf(std::string_view response) {
    // In "HTTP/1.1 200 OK" the space is at index 8 and the code at 9 to 11. The size test comes
    // first so that those indexes exist.
    if (response.size() < 12 || response.substr(0, 7) != "HTTP/1." || response[8] != ' ') return 0;
    int status = 0;
    const auto [end, ec] = std::from_chars(response.data() + 9, response.data() + 12, status);
    if (ec != std::errc() || end != response.data() + 12) return 0;
    if (response.size() > 12 && response[12] != ' ' && response[12] != '\r') return 0;
    return status;
}

}  // namespace

// Each step returns early with result.error set, and ok turns true only at the very end. The
// deadline is fixed before the lookup, so time spent in ResolveHost, which takes no limit itself,
// is taken from the later steps.
HttpResponse HttpGet(std::string_view url, std::chrono::milliseconds timeout) {
    const detail::Deadline deadline = std::chrono::steady_clock::now() + timeout;
    HttpResponse result;
    const auto parsed = ParseUrl(url, result.error);
    if (!parsed) return result;
    const auto address = ResolveHost(parsed->host);
    if (!address) {
        result.error = fmt::format("no address found for \"{}\"", parsed->host);
        return result;
    }

    detail::Socket socket;
    if (detail::Connect(*address, parsed->port, deadline, socket, &result.error) != ConnectResult::Connected)
        return result;
    // "Connection: close" asks the server to close when done, which is how ReceiveAll finds the
    // end of a body of unannounced length.
    const std::string request = fmt::format("GET {} HTTP/1.0\r\nHost: {}\r\nConnection: close\r\n\r\n",
                                            parsed->target, parsed->host_header);
    if (!SendAll(socket, request, deadline, result.error)) return result;
    std::string response;
    if (!ReceiveAll(socket, deadline, response, result.error)) return result;

    const auto header_end = HeaderEnd(response);
    result.status = StatusOf(response);
    if (header_end == std::string::npos || result.status == 0) {
        // The status line may have been readable though the header never ended, so status goes
        // back to 0.
        result.status = 0;
        result.error = "the server's answer is not an HTTP response";
        return result;
    }
    result.body = response.substr(header_end);
    // The body is already stored, so a caller can still read the page sent with a 404. A 301
    // counts as ok and is not followed.
    if (result.status < 200 || result.status >= 400) {
        result.error = fmt::format("the server answered with status {}", result.status);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace engine::net
