// The HTTP transport and the bytes the router client puts on the wire, seen by a
// raw loopback listener (header order included).

#include "HttpClient.h"
#include "ModuleLivebox.h"
#include "RawHttpServer.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace ML = ModuleLivebox;
using kestrane::test::RawHttpServer;

namespace {

// Header lines of a raw request, in the order they were sent.
std::vector<std::string> headerLines(const std::string& request)
{
    // Skips the request line, then cuts at each CR LF up to the blank line that ends the header
    // block; the request must contain that blank line.
    std::vector<std::string> lines;
    const auto end = request.find("\r\n\r\n");
    size_t start = request.find("\r\n") + 2;
    while (start < end) {
        const auto next = request.find("\r\n", start);
        lines.push_back(request.substr(start, next - start));
        start = next + 2;
    }
    return lines;
}

// Drops the Host, Accept and Content-Length lines that libcurl writes itself, leaving the caller's
// headers in the order sent, so they can be compared with the request's header list as a whole.
std::vector<std::string> withoutCurlsOwn(const std::vector<std::string>& lines)
{
    std::vector<std::string> ours;
    for (const auto& line : lines) {
        if (!line.starts_with("Host:") && !line.starts_with("Accept:") && !line.starts_with("Content-Length:")) {
            ours.push_back(line);
        }
    }
    return ours;
}

std::string body(const std::string& request)
{
    return request.substr(request.find("\r\n\r\n") + 4);
}

// A free loopback port with nothing listening on it.
int closedPort()
{
    // The probe gets a free port from the kernel, has no answers to serve and closes its listener
    // when destroyed on return, so a connection to that number is refused.
    RawHttpServer probe({});
    return probe.port();
}

} // namespace

TEST(HttpTransport, SendsHeadersInOrderAndCollectsTheReply)
{
    // A 500 with two Set-Cookie fields in different letter cases and one unrelated field. A
    // failing HTTP status still counts as a completed exchange, and headerValues matches the name
    // in any case and keeps arrival order.
    RawHttpServer server({{RawHttpServer::reply(
        R"({"ok":true})", {"Set-Cookie: a/accept-language=fr; path=/", "X-Other: 1", "set-cookie: a/sessid=Z; path=/"},
        500)}});
    Http::Request request;
    request.method = "POST";
    request.url = server.url() + "ws";
    request.headers = {"Authorization: X-Sah abc", "X-Context: abc", "Cookie: c=1", "Content-Type: text/x-test"};
    request.body = std::string(2000, 'b'); // large enough for libcurl to think of 100-continue
    const Http::Result result = Http::perform(request);

    ASSERT_TRUE(result.ok()) << result.errorMessage;
    EXPECT_TRUE(result.requestSent);
    EXPECT_EQ(result.status, 500);
    EXPECT_EQ(result.body, R"({"ok":true})");
    EXPECT_EQ(result.headerValues("SET-COOKIE"),
              (std::vector<std::string>{"a/accept-language=fr; path=/", "a/sessid=Z; path=/"}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("POST /ws HTTP/1.1\r\n"));
    // An exact match also proves that no Expect: 100-continue line was added for the 2000-byte
    // body, since it would stay in the compared list.
    EXPECT_EQ(withoutCurlsOwn(headerLines(requests[0])), request.headers);
    EXPECT_EQ(body(requests[0]), request.body);
    EXPECT_TRUE(result.requestSent);
}

TEST(HttpTransport, HeadersOfTheFinalResponseOnlyTrimmed)
{
    // The interim 100 reply carries its own Set-Cookie, which must not appear; the final reply's
    // value comes back with its surrounding blanks removed.
    RawHttpServer server({{"HTTP/1.1 100 Continue\r\nSet-Cookie: early=1\r\n\r\n"
                           "HTTP/1.1 200 OK\r\nSet-Cookie:   a/sessid=Z; path=/  \r\nContent-Length: 2\r\n"
                           "Connection: close\r\n\r\n{}"}});
    Http::Request request;
    request.url = server.url() + "ws";
    const Http::Result result = Http::perform(request);
    ASSERT_TRUE(result.ok()) << result.errorMessage;
    EXPECT_EQ(result.headerValues("set-cookie"), std::vector<std::string>{"a/sessid=Z; path=/"});
    EXPECT_TRUE(result.headerValues("X-Absent").empty());
}

// Each exchange of a session opens a connection of its own, even when the server
// keeps the last one open for more.
TEST(HttpTransport, SessionOpensAConnectionForEachExchange)
{
    // Without Connection: close the client could keep the connection for reuse. The first two
    // answers also leave their sockets open, and the third reads the request and then closes
    // without a reply.
    const std::string keptOpen = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
    // The server reads one request per connection: a reused one would never be answered.
    RawHttpServer server({{keptOpen, 0, false}, {keptOpen, 0, false}, {""}});
    Http::Session session;
    Http::Request request;
    request.method = "POST";
    request.url = server.url() + "ws";
    request.body = "{}";
    request.timeoutMs = 3000;
    EXPECT_TRUE(session.perform(request).ok());
    EXPECT_TRUE(session.perform(request).ok());
    // Read, then closed unanswered: lost, and not sent again.
    EXPECT_EQ(session.perform(request).error, Http::kConnectionLost);
    // Three recorded requests mean the third was sent once and its lost connection was not
    // retried.
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST(HttpTransport, BodyLimitIsKeptWhileTheReplyArrives)
{
    // Each case runs against a fresh server. A 5000-byte body passes a 5000 limit, and one byte
    // over fails whether the length is announced or read until close. The body is dropped whenever
    // the limit is passed.
    const std::string text(5000, 'x');
    struct Case {
        std::string reply;
        size_t limit;
        long error;
        long status;
    };
    const Case cases[] = {
        {RawHttpServer::reply(text), 5000, 0, 200},
        {RawHttpServer::reply(text), 4999, Http::kReplyTooLarge, 200},
        // No length announced: the limit still holds.
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + text, 4999, Http::kReplyTooLarge, 200},
        // The status of the reply that passed it is kept: it came before the body.
        {RawHttpServer::reply(text, {}, 500), 4999, Http::kReplyTooLarge, 500},
    };
    for (const Case& c : cases) {
        RawHttpServer server({{c.reply}});
        Http::Request request;
        request.url = server.url();
        request.maxBodyBytes = c.limit;
        const Http::Result result = Http::perform(request);
        EXPECT_EQ(result.error, c.error) << c.limit;
        EXPECT_EQ(result.status, c.status) << c.limit;
        EXPECT_EQ(result.body, c.error == 0 ? text : std::string());
    }
}

// A header is read as it arrives and refused past kMaxHeaderLines lines or
// kMaxHeaderBytes bytes, as a body past its limit. Each response of the exchange
// (a 1xx before the final one) has a count of its own, trailers count with their
// response, and only the final response's fields are kept.
TEST(HttpTransport, HeaderLimitsAreKeptWhileTheReplyArrives)
{
    // A reply with `padding` fields of `width` bytes each (line end included)
    // before its own three, which take 78 bytes with the status line.
    const auto reply = [](int status, std::size_t padding, std::size_t width = 4) {
        // "HTTP/1.1 200 X" with its CR LF is 16 bytes and the three own fields are 24 + 19 + 19,
        // hence 78. Each padding field, "X:" plus width - 4 'p' plus CR LF, is exactly width
        // bytes.
        std::string text = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
        for (std::size_t i = 0; i < padding; ++i) {
            text += "X:" + std::string(width - 4, 'p') + "\r\n";
        }
        return text + "Set-Cookie: a/sessid=Z\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    };
    const std::string chunked = "HTTP/1.1 200 X\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                "2\r\n{}\r\n0\r\n";
    // A chunked reply has two header fields of its own, so kMaxHeaderLines - 2 trailer lines bring
    // the response exactly to the line limit, and one more passes it.
    std::string trailers;
    for (std::size_t i = 0; i < Http::kMaxHeaderLines - 2; ++i) {
        trailers += "T: x\r\n";
    }
    // An interim 103 response at exactly the line limit, showing that the final response after it
    // starts a fresh count.
    std::string hints = "HTTP/1.1 103 Early Hints\r\n";
    for (std::size_t i = 0; i < Http::kMaxHeaderLines; ++i) {
        hints += "Link: </x.css>\r\n";
    }
    hints += "\r\n";
    const std::size_t own = 3;
    struct Case {
        const char* name;
        std::string reply;
        long error;
        long status;
        std::size_t fields; // kept, when readable
    };
    // AtTheLineLimit pads kMaxHeaderLines - 3 fields before the three own ones, so the status line
    // is not counted. AtTheByteLimit totals 78 + (kMaxHeaderBytes - 78) bytes, exactly the limit,
    // and one byte more is refused. A refused reply keeps its status but no fields.
    const Case cases[] = {
        {"AtTheLineLimit", reply(200, Http::kMaxHeaderLines - own), 0, 200, Http::kMaxHeaderLines},
        {"PastTheLineLimit", reply(200, Http::kMaxHeaderLines - own + 1), Http::kReplyTooLarge, 200, 0},
        {"AtTheByteLimit", reply(200, 1, Http::kMaxHeaderBytes - 78), 0, 200, own + 1},
        {"PastTheByteLimit", reply(200, 1, Http::kMaxHeaderBytes - 77), Http::kReplyTooLarge, 200, 0},
        {"StatusOfTheRefusedReply", reply(404, Http::kMaxHeaderLines), Http::kReplyTooLarge, 404, 0},
        {"EachResponseCountsAlone", hints + reply(200, Http::kMaxHeaderLines - own), 0, 200, Http::kMaxHeaderLines},
        {"TrailersWithinTheLimit", chunked + trailers + "\r\n", 0, 200, 2},
        {"TrailersPastTheLimit", chunked + trailers + "T: x\r\n\r\n", Http::kReplyTooLarge, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server({{c.reply}});
        Http::Request request;
        request.url = server.url();
        const Http::Result result = Http::perform(request);
        EXPECT_EQ(result.error, c.error) << result.errorMessage;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.headers.size(), c.fields);
        // Interim-response fields and trailers never reach the result's headers, even when
        // accepted.
        EXPECT_TRUE(result.headerValues("Link").empty());
        EXPECT_TRUE(result.headerValues("T").empty());
        if (c.error == 0) {
            EXPECT_EQ(result.body, "{}");
        }
    }
}

TEST(HttpTransport, ReportsEachKindOfFailure)
{
    // One request is reused by every sub-case below; only its URL and time-out change.
    Http::Request request;
    request.method = "POST";
    request.body = "{}";
    request.timeoutMs = 2000;

    // requestSent tells a failure that never reached the peer from one after the
    // request went out, which the peer may have acted on.
    request.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/ws";
    const Http::Result refused = Http::perform(request);
    EXPECT_EQ(refused.error, Http::kCannotConnectToHost);
    EXPECT_FALSE(refused.requestSent);

    {
        RawHttpServer server({{""}}); // closes without a word
        request.url = server.url() + "ws";
        const Http::Result result = Http::perform(request);
        EXPECT_EQ(result.error, Http::kConnectionLost);
        EXPECT_TRUE(result.requestSent);
    }
    {
        // A body cut short of its announced length is a lost connection. Unlike a refused oversize
        // reply, it keeps neither the status nor the partial body.
        RawHttpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"res"}});
        request.url = server.url() + "ws";
        const Http::Result result = Http::perform(request);
        EXPECT_EQ(result.error, Http::kConnectionLost);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.body, "");
        EXPECT_TRUE(result.requestSent);
    }
    {
        // The answer waits 3 s before replying, so the client must give up after 300 ms. The
        // server's destructor cuts its own wait short when the block ends.
        RawHttpServer server({{RawHttpServer::reply("{}"), 3000}});
        request.url = server.url() + "ws";
        request.timeoutMs = 300;
        const auto start = std::chrono::steady_clock::now();
        const Http::Result result = Http::perform(request);
        EXPECT_EQ(result.error, Http::kTimedOut);
        EXPECT_TRUE(result.requestSent);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    request.url = "http://[::1/ws"; // malformed: one of libcurl's own failures
    const Http::Result malformed = Http::perform(request);
    // Failures without a named code come back as minus the sum of kOtherCurlErrorBase and
    // libcurl's code, here 3 (CURLE_URL_MALFORMAT), and nothing was sent.
    EXPECT_EQ(malformed.error, -(Http::kOtherCurlErrorBase + 3));
    EXPECT_FALSE(malformed.requestSent);
}

// The router is the name server of its own host name and says nothing while it
// restarts: the exchange still ends at its time-out. Run in a child whose private
// mount namespace sends every host look-up to a loopback name server that never answers.
TEST(HttpTransport, SilentNameServerEndsAtTheTimeOut)
{
    constexpr long kTimeoutMs = 1500;
    constexpr int kSkip = 77;
    // The isolation changes the process's mount table, so it happens in a forked child that
    // reports by exit code: 0 pass, 1 fail, kSkip when the set-up is not possible here.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A UDP socket bound to port 53 but never read: queries reach it and are neither answered
        // nor refused, so the resolver can only wait.
        const int dns = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(0x7F531105); // 127.83.17.5
        char resolv[] = "/tmp/kestrane-resolv-XXXXXX";
        char nsswitch[] = "/tmp/kestrane-nsswitch-XXXXXX";
        const int resolvFd = ::mkstemp(resolv);
        const int nsswitchFd = ::mkstemp(nsswitch);
        // Resolver options of 30 s per try and three tries would keep a look-up waiting far past
        // kTimeoutMs, so only the transport's own time-out can end it in time. "hosts: dns" keeps
        // a files look-up from answering first.
        const std::string resolvText = "nameserver 127.83.17.5\noptions timeout:30 attempts:3\n";
        const std::string nsswitchText = "hosts: dns\n";
        // Every step must succeed. The root is made recursively private so the bind mounts over
        // /etc/resolv.conf and /etc/nsswitch.conf stay inside the new namespace. Binding port 53
        // and unsharing usually need privileges, hence a skip on failure.
        const bool isolated =
            dns >= 0 && ::bind(dns, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && resolvFd >= 0
            && nsswitchFd >= 0
            && ::write(resolvFd, resolvText.data(), resolvText.size()) == static_cast<ssize_t>(resolvText.size())
            && ::write(nsswitchFd, nsswitchText.data(), nsswitchText.size())
                   == static_cast<ssize_t>(nsswitchText.size())
            && ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount(resolv, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0
            && ::mount(nsswitch, "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) == 0;
        ::unlink(resolv);
        ::unlink(nsswitch);
        // The temporary names can go, since the bind mounts keep the files in use. _exit ends the
        // forked copy without running the test framework's or static destructors.
        if (!isolated) {
            ::_exit(kSkip);
        }
        Http::Request request;
        request.url = "http://kestrane-router.test/ws";
        request.timeoutMs = kTimeoutMs;
        const auto start = std::chrono::steady_clock::now();
        const Http::Result result = Http::perform(request);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "error %ld after %lld ms\n", result.error,
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
        // Passes only on kTimedOut reported within one second of the time-out; the fprintf shows
        // the numbers when it does not.
        const bool inTime = elapsed < std::chrono::milliseconds(kTimeoutMs + 1000);
        ::_exit(inTime && result.error == Http::kTimedOut ? 0 : 1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms rather than blocking, so a child stuck in the resolver is killed after 20
    // s instead of hanging the run.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the exchange was still waiting for the name server after 20 s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kSkip) {
        GTEST_SKIP() << "no private mount namespace or name server port here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// SetGuestWifi first logs in, then calls the service, both to /ws. The login uses the X-Sah-Login
// scheme, the ws-4 content type and the password JSON-escaped, with the quote escaped and é kept
// as raw UTF-8. The call sends the returned contextID as Authorization and X-Context, plus a
// Cookie built from the session cookie's name=value, without path or HttpOnly, followed by
// sah/contextId.
TEST(RouterWire, LoginAndServiceCallHeadersAndBodies)
{
    const std::string login =
        R"({"status":0,"data":{"contextID":"CTX/1+2=","username":"admin","groups":"http,admin"}})";
    RawHttpServer server({{RawHttpServer::reply(login, {"Set-Cookie: 1A2B3C4D/sessid=S3ss+/=; path=/; HttpOnly"})},
                          {RawHttpServer::reply(R"({"result":{"status":true}})")}});
    ML::SetURLInMemory(server.url());
    ML::SetPasswordInMemory("p\"w é");
    ML::SetGuestWifi(true);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].starts_with("POST /ws HTTP/1.1\r\n"));
    EXPECT_EQ(
        withoutCurlsOwn(headerLines(requests[0])),
        (std::vector<std::string>{"Authorization: X-Sah-Login", "Content-Type: application/x-sah-ws-4-call+json"}));
    EXPECT_EQ(body(requests[0]), "{\"service\":\"sah.Device.Information\",\"method\":\"createContext\","
                                 "\"parameters\":{\"applicationName\":\"webui\",\"username\":\"admin\","
                                 "\"password\":\"p\\\"w é\"}}");

    EXPECT_EQ(withoutCurlsOwn(headerLines(requests[1])),
              (std::vector<std::string>{"Authorization: X-Sah CTX/1+2=", "X-Context: CTX/1+2=",
                                        "Cookie: 1A2B3C4D/sessid=S3ss+/=; sah/contextId=CTX/1+2=",
                                        "Content-Type: application/x-sah-ws-1-call+json"}));
    EXPECT_EQ(body(requests[1]), R"({"service":"NMC.Guest","method":"set","parameters":{"Enable":true}})");
}

TEST(RouterWire, CookieHeaderWithoutASessionCookie)
{
    // The login reply sets no cookie, so the session part of the Cookie header is empty and the
    // value begins with "; ". The call's empty reply body reads as an empty JSON object, and a
    // call without parameters sends {}.
    RawHttpServer server(
        {{RawHttpServer::reply(R"({"status":0,"data":{"contextID":"abc"}})")}, {RawHttpServer::reply("")}});
    ML::SetURLInMemory(server.url());
    const ML::Reply reply = ML::CallAPI("NMC", "reset");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, ML::Json(boost::json::object())); // empty body reads as {}

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto lines = withoutCurlsOwn(headerLines(requests[1]));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Cookie: ; sah/contextId=abc");
    EXPECT_EQ(body(requests[1]), R"({"service":"NMC","method":"reset","parameters":{}})");
}
