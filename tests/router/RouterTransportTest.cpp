// How the router client uses the transport: replies too long to be the router's
// (body or header), proxies in the environment, a machine without any network, and
// a connection of its own for each call.

#include "HttpClient.h"
#include "ModuleLivebox.h"
#include "NetworkAvailability.h"
#include "RawHttpServer.h"
#include "ScopedEnvironment.h"
#include "TestRouter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace ML = ModuleLivebox;
using kestrane::test::RawHttpServer;
using kestrane::test::TestRouter;
using Fault = TestRouter::Fault;

namespace {

const std::string kCallFailed = "appel API échoué : ";

class RouterTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(router.start());
        ML::SetURLInMemory(router.baseUrl());
        ML::SetPasswordInMemory(router.password());
    }

    // The client ports of the router's recorded requests: one per connection.
    std::set<int> connections() const
    {
        std::set<int> ports;
        for (const auto& request : router.requests()) {
            ports.insert(request.peerPort);
        }
        return ports;
    }

    TestRouter router;
};

} // namespace

// An endless or huge body stops at the cap, within the time-out, and reads as a
// reply that is not the router's; the next call gets through again. The cap is
// lowered so that the test streams a megabyte, not the real cap's 32 MiB.
class OversizedReply : public RouterTransport, public ::testing::WithParamInterface<Fault> {};

TEST_P(OversizedReply, StopsAtTheCapAndReadsAsUnreadable)
{
    ASSERT_TRUE(ML::Connect());
    constexpr std::size_t kCap = std::size_t{1} << 20;
    ML::Testing::SetMaxReplyBytes(kCap);
    router.setFault("NMC.Wifi", "get", GetParam());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ML::CallAPI("NMC.Wifi", "get"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ML::kTimeoutMs));
    // Not a time-out: the cap ended the exchange.
    EXPECT_EQ(ML::LastError(), kCallFailed + ML::NetworkErrorMessage(0));
    // The cap, and what the sockets' buffers held when the client left.
    EXPECT_LT(router.streamedBytes(), kCap + (std::uint64_t{16} << 20));

    router.clearFaults();
    EXPECT_TRUE(ML::ReplyIsSuccess(ML::CallAPI("NMC.Wifi", "get")));
}

INSTANTIATE_TEST_SUITE_P(Bodies, OversizedReply, ::testing::Values(Fault::EndlessBody, Fault::HugeBody),
                         [](const auto& info) { return info.param == Fault::EndlessBody ? "Endless" : "Huge"; });

// A reply whose header runs past the limit is as unreadable as one that is not
// JSON, the login's as a service call's. It is refused as it arrives: 74,000 lines
// end at once, not after libcurl has taken them all in.
struct HeaderLinesCase {
    const char* name;
    bool login;        // the login's reply, else a service call's
    std::size_t extra; // lines besides the reply's own three (and the login's two cookies, last)
    bool readable;
};

void PrintTo(const HeaderLinesCase& c, std::ostream* out)
{
    *out << c.name;
}

const HeaderLinesCase kHeaderLinesCases[] = {
    {"LoginAtTheLimit", true, Http::kMaxHeaderLines - 5, true},
    {"LoginPastTheLimit", true, Http::kMaxHeaderLines - 4, false},
    {"CallAtTheLimit", false, Http::kMaxHeaderLines - 3, true},
    {"CallPastTheLimit", false, Http::kMaxHeaderLines - 2, false},
    {"Call74000Lines", false, 74000, false},
    {"Login74000Lines", true, 74000, false},
};

class ManyHeaderLines : public RouterTransport, public ::testing::WithParamInterface<HeaderLinesCase> {};

TEST_P(ManyHeaderLines, PastTheLimitReadsAsUnreadable)
{
    const HeaderLinesCase& c = GetParam();
    router.setExtraHeaderLines(c.extra);
    if (c.login) {
        router.setFault("sah.Device.Information", "createContext", Fault::ManyHeaderLines);
    } else {
        ASSERT_TRUE(ML::Connect());
        router.setFault("NMC.Wifi", "get", Fault::ManyHeaderLines);
    }

    const auto start = std::chrono::steady_clock::now();
    const ML::Reply reply = ML::CallAPI("NMC.Wifi", "get");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    if (c.readable) {
        // A login's cookie, its last line, was read: the call went with the session.
        EXPECT_TRUE(ML::ReplyIsSuccess(reply));
    } else {
        EXPECT_FALSE(reply);
        EXPECT_EQ(ML::LastError(), (c.login ? "" : kCallFailed) + ML::NetworkErrorMessage(0));
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ManyHeaderLines, ::testing::ValuesIn(kHeaderLinesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The router's password never goes to a proxy, whatever the environment names.
class ProxyInTheEnvironment : public RouterTransport, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProxyInTheEnvironment, IsNotUsedForTheRouter)
{
    RawHttpServer proxy({{RawHttpServer::reply("{}")}, {RawHttpServer::reply("{}")}});
    ScopedEnvironment environment({{GetParam(), proxy.url()}, {"no_proxy", ""}, {"NO_PROXY", ""}});

    EXPECT_TRUE(ML::ReplyIsSuccess(ML::CallAPI("NMC.Wifi", "get")));
    EXPECT_EQ(router.loginCount(), 1);
    EXPECT_TRUE(proxy.requests().empty());
}

// libcurl itself ignores HTTP_PROXY in capitals (it could come from a CGI request).
INSTANTIATE_TEST_SUITE_P(Variables, ProxyInTheEnvironment, ::testing::Values("http_proxy", "ALL_PROXY", "all_proxy"));

TEST_F(RouterTransport, NoNetworkAtAllIsSaidSo)
{
    ML::SetURLInMemory(RawHttpServer({}).url()); // nothing listens there once it is gone
    EXPECT_FALSE(ML::Connect());
    EXPECT_EQ(ML::LastError(), ML::NetworkErrorMessage(Http::kCannotConnectToHost));

    Platform::Testing::SetUsableNetwork([] { return false; });
    EXPECT_FALSE(ML::Connect());
    EXPECT_EQ(ML::LastError(), ML::NetworkErrorMessage(Http::kNotConnectedToInternet));
    // A router that answers is reached whatever the interfaces look like.
    ML::SetURLInMemory(router.baseUrl());
    EXPECT_TRUE(ML::Connect());
}

TEST_F(RouterTransport, EachCallGoesOnAConnectionOfItsOwn)
{
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ML::ReplyIsSuccess(ML::CallAPI("NMC.Wifi", "get")));
    }
    EXPECT_EQ(router.requests().size(), 6U);
    EXPECT_EQ(connections().size(), 6U);
}
