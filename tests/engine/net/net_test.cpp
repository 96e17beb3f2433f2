// The network calls against listeners of the test's own on 127.0.0.1.

#include "engine/net/net.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/engine/net/loopback.hpp"

namespace {

using namespace std::chrono_literals;
using engine::net::ConnectResult;

// Runs TcpConnect, ResolveHost and HttpGet against listeners on the loopback address and checks
// result, error text and time taken. Each kind of server is played by a helper: a listener whose
// connections complete in its queue, a port just let go again, a full queue, and a server thread
// that gives one canned answer. The helpers have to be up before the call under test, so the tests
// assert Ok() or FillQueue() first and stop if the setup failed. Time limits are checked with a
// steady clock, with room on both sides for a busy machine.
TEST(TcpConnect, TellsAcceptingRefusingAndSilentServersApart) {
    testnet::Listener open;
    ASSERT_TRUE(open.Ok());
    std::string error = "untouched";
    EXPECT_EQ(engine::net::TcpConnect("127.0.0.1", open.Port(), 2000ms, &error), ConnectResult::Connected);
    // A successful connect leaves the caller's error string alone; the refused one below
    // overwrites it.
    EXPECT_EQ(error, "untouched");

    EXPECT_EQ(engine::net::TcpConnect("127.0.0.1", testnet::ClosedPort(), 2000ms, &error),
              ConnectResult::Refused);
    EXPECT_NE(error.find("refused"), std::string::npos) << error;

    // The smallest backlog, so that FillQueue needs few clients before further connects hang.
    testnet::Listener full(0);
    ASSERT_TRUE(full.Ok());
    ASSERT_TRUE(full.FillQueue());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine::net::TcpConnect("127.0.0.1", full.Port(), 150ms, &error), ConnectResult::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the call waited for its limit, with 10 ms to spare for timer
    // rounding. The upper one shows that it did not fall back on the system's own, much longer
    // connect timeout.
    EXPECT_GE(waited, 140ms);
    EXPECT_LT(waited, 2000ms);
}

TEST(TcpConnect, TakesNumericIpv4AddressesOnly) {
    // "localhost" and "example.com" are good names, but looking them up is ResolveHost's part. 256
    // does not fit in one byte of an address, and a trailing dot is not part of one.
    for (const char* host : {"", "localhost", "127.0.0.1.", "::1", "127.0.0.256", "example.com"}) {
        std::string error;
        EXPECT_EQ(engine::net::TcpConnect(host, 80, 100ms, &error), ConnectResult::Error) << host;
        EXPECT_NE(error.find("not a numeric IPv4 address"), std::string::npos) << error;
    }
    // The explicit length 11 covers nine characters of address, the zero byte and the x. Without
    // it the view would end at the zero and hold a valid address.
    EXPECT_EQ(engine::net::TcpConnect(std::string_view("127.0.0.1\0x", 11), 80, 100ms), ConnectResult::Error);
}

TEST(TcpConnect, ClosesEverySocketItOpens) {
    // Nobody accepts these connections, so all 20 of the loop have to fit in the queue; a backlog
    // of 64 leaves room.
    testnet::Listener open(64);
    const auto port = testnet::ClosedPort();
    // dup returns the lowest free descriptor, which makes it a probe: a socket left open in the
    // loop would occupy that number and push the second probe higher.
    const int before = ::dup(0);
    ::close(before);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(engine::net::TcpConnect("127.0.0.1", open.Port(), 1000ms), ConnectResult::Connected);
        EXPECT_EQ(engine::net::TcpConnect("127.0.0.1", port, 1000ms), ConnectResult::Refused);
    }
    // The lowest free descriptor is the same one as before: nothing was left open.
    const int after = ::dup(0);
    ::close(after);
    EXPECT_EQ(after, before);
}

TEST(ResolveHost, GivesNumericAddressesBackAndLooksUpLocalhost) {
    EXPECT_EQ(engine::net::ResolveHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(engine::net::ResolveHost("10.1.2.3"), "10.1.2.3");  // as given, no lookup, no traffic
    const auto local = engine::net::ResolveHost("localhost");
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->rfind("127.", 0), 0u) << *local;
    EXPECT_EQ(engine::net::ResolveHost(""), std::nullopt);
    // 254 characters is one more than a DNS name may have in its written form.
    EXPECT_EQ(engine::net::ResolveHost(std::string(254, 'a')), std::nullopt);
    EXPECT_EQ(engine::net::ResolveHost(std::string_view("local\0host", 10)), std::nullopt);

    EXPECT_TRUE(engine::net::IsIpv4Address("192.168.0.1"));
    // Some address parsers accept short forms such as "1.2.3"; here exactly four parts are
    // required, with no space in front.
    for (const char* text : {"localhost", "", "1.2.3", "1.2.3.4.5", "::1", " 1.2.3.4"})
        EXPECT_FALSE(engine::net::IsIpv4Address(text)) << text;
}

TEST(HttpGet, FetchesAPageAndSendsAPlainRequest) {
    // Without a Content-Length the body runs until the server closes, which this mode does right
    // after answering.
    testnet::OneShotServer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello");
    ASSERT_TRUE(server.Ok());
    const auto response = engine::net::HttpGet(server.Url("/probe.html?x=1#part"), 2000ms);
    EXPECT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(response.error, "");
    // The query is sent but the fragment after # is not, and Host carries the port because it is
    // not the default one. Request() joins the server thread first, so the text is complete when
    // it is read.
    EXPECT_EQ(server.Request(), "GET /probe.html?x=1 HTTP/1.0\r\nHost: 127.0.0.1:" +
                                    std::to_string(server.Port()) + "\r\nConnection: close\r\n\r\n");
}

TEST(HttpGet, StopsAtTheAnnouncedLengthWithoutWaitingForTheClose) {
    // The server keeps the connection open after its answer.
    testnet::OneShotServer server("HTTP/1.1 200 OK\r\nServer: x\r\ncontent-length: 3\r\n\r\nabcdef",
                                  testnet::OneShotServer::Mode::AnswerAndHold);
    const auto start = std::chrono::steady_clock::now();
    const auto response = engine::net::HttpGet(server.Url(), 3000ms);
    // The server holds the connection open, so a client waiting for the close would run into its 3
    // s limit. Ending sooner means the length was obeyed, also with its header name in lower case,
    // and "def" is left out of the body.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "abc");
}

TEST(HttpGet, FailsOnErrorStatusesAndAnswersThatAreNotHttp) {
    struct Case {
        const char* answer;
        int status;
        const char* error;
    };
    // A well-formed error answer keeps its status although ok is false. Where no complete HTTP
    // header arrives, as in the third case without its blank line, the status stays 0.
    const Case cases[] = {
        {"HTTP/1.0 404 Not Found\r\n\r\nmissing", 404, "status 404"},
        {"HTTP/1.1 500 Oops\r\n\r\n", 500, "status 500"},
        {"HTTP/1.0 200 OK\r\nno end of header", 0, "not an HTTP response"},
        {"SSH-2.0-OpenSSH\r\n\r\n", 0, "not an HTTP response"},
        {"", 0, "not an HTTP response"},
    };
    for (const Case& c : cases) {
        testnet::OneShotServer server(c.answer);
        const auto response = engine::net::HttpGet(server.Url(), 2000ms);
        EXPECT_FALSE(response.ok) << c.answer;
        EXPECT_EQ(response.status, c.status) << c.answer;
        EXPECT_NE(response.error.find(c.error), std::string::npos) << response.error;
    }
}

TEST(HttpGet, FailsWithoutAServerAndWithinItsTimeLimit) {
    const auto refused =
        engine::net::HttpGet("http://127.0.0.1:" + std::to_string(testnet::ClosedPort()) + "/", 2000ms);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("refused"), std::string::npos) << refused.error;

    testnet::OneShotServer silent("", testnet::OneShotServer::Mode::Silent);
    const auto start = std::chrono::steady_clock::now();
    // The connect succeeds here, so the limit must also cover the wait for an answer.
    const auto quiet = engine::net::HttpGet(silent.Url(), 200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_FALSE(quiet.ok);
    EXPECT_NE(quiet.error.find("timed out"), std::string::npos) << quiet.error;
}

TEST(HttpGet, RefusesAddressesItCannotFetchSafely) {
    // Ports 0 and 70000 lie outside 1 to 65535. A space or line break in the path would end up in
    // the request line and change the request, so such addresses fail as well. The wording of the
    // error is left open, but there must be one.
    for (const char* url :
         {"https://127.0.0.1/", "ftp://127.0.0.1/", "127.0.0.1/", "http://", "http://:80/",
          "http://127.0.0.1:0/", "http://127.0.0.1:70000/", "http://127.0.0.1:8x/", "http://user@127.0.0.1/",
          "http://[::1]/", "http://127.0.0.1/a b", "http://127.0.0.1/\r\nX-Injected: 1"}) {
        const auto response = engine::net::HttpGet(url, 200ms);
        EXPECT_FALSE(response.ok) << url;
        EXPECT_FALSE(response.error.empty()) << url;
    }
}

}  // namespace
