// The HTTP transport and the bytes the router client puts on the wire, seen by a
// raw loopback listener (header order included).

#include "HttpClient.h"
#include "ModuleLivebox.h"
#include "RawHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ML = ModuleLivebox;
using kestrane::test::RawHttpServer;

namespace {

// Header lines of a raw request, in the order they were sent.
std::vector<std::string> headerLines(const std::string& request)
{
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
    RawHttpServer probe({});
    return probe.port();
}

} // namespace

TEST(HttpTransport, SendsHeadersInOrderAndCollectsTheReply)
{
    RawHttpServer server({{RawHttpServer::reply(R"({"ok":true})",
                                                {"Set-Cookie: a/accept-language=fr; path=/",
                                                 "X-Other: 1", "set-cookie: a/sessid=Z; path=/"},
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
    EXPECT_EQ(withoutCurlsOwn(headerLines(requests[0])), request.headers);
    EXPECT_EQ(body(requests[0]), request.body);
}

TEST(HttpTransport, ReportsEachKindOfFailure)
{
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
        RawHttpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"res"}});
        request.url = server.url() + "ws";
        const Http::Result result = Http::perform(request);
        EXPECT_EQ(result.error, Http::kConnectionLost);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.body, "");
        EXPECT_TRUE(result.requestSent);
    }
    {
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
    EXPECT_EQ(malformed.error, -(Http::kOtherCurlErrorBase + 3));
    EXPECT_FALSE(malformed.requestSent);
}

TEST(RouterWire, LoginAndServiceCallHeadersAndBodies)
{
    const std::string login = R"({"status":0,"data":{"contextID":"CTX/1+2=","username":"admin","groups":"http,admin"}})";
    RawHttpServer server({{RawHttpServer::reply(login, {"Set-Cookie: 1A2B3C4D/sessid=S3ss+/=; path=/; HttpOnly"})},
                          {RawHttpServer::reply(R"({"result":{"status":true}})")}});
    ML::SetURLInMemory(server.url());
    ML::SetPasswordInMemory("p\"w é");
    ML::SetGuestWifi(true);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].starts_with("POST /ws HTTP/1.1\r\n"));
    EXPECT_EQ(withoutCurlsOwn(headerLines(requests[0])),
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
    RawHttpServer server({{RawHttpServer::reply(R"({"status":0,"data":{"contextID":"abc"}})")},
                          {RawHttpServer::reply("")}});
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
