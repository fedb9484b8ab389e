// The router client against the test router on loopback: login, gateway
// fallback, every query and command on the wire, reply reading, devices,
// dropped sessions and the time-out.

#include "Delivery.h"
#include "HttpClient.h"
#include "ModuleLivebox.h"
#include "RawHttpServer.h"
#include "ReplyLimits.h"
#include "ReplyRead.h"
#include "Settings.h"
#include "TestRouter.h"

#include <gtest/gtest.h>

#include <boost/json/value_from.hpp>
#include <chrono>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace ML = ModuleLivebox;
using kestrane::test::Delivery;
using kestrane::test::TestRouter;
using Fault = TestRouter::Fault;
using Json = ML::Json;

namespace {

// Drives the client's functions against a TestRouter that each test starts afresh, with the
// fixture's SetUp handing its address and password to the client. Each test then sets up faults,
// raw replies, session values or password changes on that router, calls the client and checks two
// things: what the client returned or left in LastError, and the requests the router recorded. The
// recorded isLogin flag separates logins from service calls, and the calls() and logins() helpers
// filter on it. Many tests loop over a table of cases under SCOPED_TRACE, and two parameterised
// suites cross the state-changing commands with the ways a request can fail to arrive.
constexpr const char* kLoginService = "sah.Device.Information";
constexpr const char* kLoginMethod = "createContext";
// These are the user-facing texts of LastError, compared byte for byte throughout, so any change
// to the client's wording must be made here as well.
constexpr const char* kRefused = "Mot de passe refusé par la Livebox";
// Used for replies that cannot be read as the router's, both at login and, after the "appel API
// échoué : " prefix, for unreadable service replies.
constexpr const char* kNotALivebox = "l'appareil à cette adresse ne répond pas comme une Livebox.";
constexpr const char* kCannotConnect = "impossible de se connecter à cette adresse.";
// GetDevices sets this when the reply's status is not a list, instead of the unreadable-reply
// text.
constexpr const char* kDevicesUnavailable = "la liste des appareils est momentanément indisponible.";

// One TestRouter per test, so the faults, raw replies, dropped sessions and password changes one
// test sets never reach another.
class RouterClient : public ::testing::Test {
protected:
    // SetUp sends nothing to the router: Connect in the first test is expected to make the only
    // recorded request. The URL and password go in through the in-memory setters, which is why the
    // gateway tests can expect the stored URL to stay empty unless a fallback saves one.
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a router
        // whose port could not be opened.
        ASSERT_TRUE(router.start());
        ML::SetURLInMemory(router.baseUrl());
        ML::SetPasswordInMemory(router.password());
    }

    // Service calls as recorded, logins left out.
    std::vector<TestRouter::Request> calls() const
    {
        std::vector<TestRouter::Request> result;
        for (const auto& request : router.requests()) {
            // Dropping logins keeps indexes and back() on service calls even when a call triggered
            // a fresh login before it.
            if (!request.isLogin) {
                result.push_back(request);
            }
        }
        return result;
    }

    // Logins among the requests recorded since the last clearRequests().
    int logins() const
    {
        // Counts only since the last clearRequests, so tests that clear after connecting expect
        // zero for calls that reused the session.
        int count = 0;
        for (const auto& request : router.requests()) {
            count += request.isLogin ? 1 : 0;
        }
        return count;
    }

    // A URL on loopback where nothing listens.
    static std::string deadURL()
    {
        // The probe server only lives until this function returns, so nothing listens on its port
        // any more when the URL is used. That is why tests use this as the address where a
        // connection fails.
        kestrane::test::RawHttpServer probe({});
        return probe.url();
    }

    TestRouter router;
};

// Builds by plain concatenation the exact body the client must send. parameters is pasted as raw
// JSON, and service and method go in unescaped, so they must hold no quote or backslash. The key
// order (service, method, parameters) and the absence of spaces are part of every comparison that
// uses it.
std::string wireBody(const std::string& service, const std::string& method, const std::string& parameters)
{
    return R"({"service":")" + service + R"(","method":")" + method + R"(","parameters":)" + parameters + "}";
}

} // namespace

// ---- Login --------------------------------------------------------------------------------------

TEST_F(RouterClient, LoginAcceptedOpensASessionUsedByLaterCalls)
{
    // Connect alone makes one login and nothing else, as the size check below confirms.
    ASSERT_TRUE(ML::Connect());
    EXPECT_FALSE(ML::LastErrorIsAuth());
    EXPECT_EQ(ML::LastError(), "");

    const auto requests = router.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].isLogin);
    EXPECT_EQ(requests[0].path, "/ws");
    // The login is recognised by this fixed Authorization value, whereas later calls carry the
    // session context in theirs.
    EXPECT_EQ(requests[0].header("Authorization"), "X-Sah-Login");
    // The login's content type is not the one service calls use, which
    // EachOperationSendsItsServiceMethodAndParameters checks separately.
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-sah-ws-4-call+json");
    // The login body names the user and application and carries the password given in memory in
    // SetUp.
    EXPECT_EQ(requests[0].body,
              wireBody(kLoginService, kLoginMethod,
                       R"({"applicationName":"webui","username":"admin","password":"demo-password"})"));

    // Two commands and two reads must all run on the session Connect opened, which logins() still
    // being one afterwards proves.
    ML::SetWifi(false);
    EXPECT_FALSE(ML::GetWifiState());
    ML::SetWifi(true);
    EXPECT_TRUE(ML::GetWifiState());
    EXPECT_EQ(logins(), 1);
    const auto call = calls().back();
    EXPECT_TRUE(call.header("Authorization").starts_with("X-Sah "));
    // The context the router handed out appears three times in each call: as X-Context, after
    // "X-Sah " in Authorization, and as the contextId cookie after the sessid cookie.
    const std::string context = call.header("X-Context");
    EXPECT_FALSE(context.empty());
    EXPECT_EQ(call.header("Authorization"), "X-Sah " + context);
    EXPECT_NE(call.header("Cookie").find("sessid="), std::string::npos);
    EXPECT_TRUE(call.header("Cookie").ends_with("; sah/contextId=" + context));
}

TEST_F(RouterClient, RefusedPasswordInEveryShapeRoutersUse)
{
    // The counter proves that a refused password never starts the gateway fallback, in any of the
    // five shapes.
    int gatewayLookups = 0;
    ML::Testing::SetGatewayCandidates([&] {
        ++gatewayLookups;
        return std::vector<std::string>{"192.168.1.1"};
    });
    // Each case changes one thing, and the loop first restores the real password, lifts the lock
    // and clears faults, so no case inherits another's arrangement.
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"wrong password", [&] { ML::SetPasswordInMemory("wrong"); }},
        {"locked out", [&] { router.setLoginLocked(true); }},
        {"status 1", [&] { router.setRawReply(kLoginService, kLoginMethod, 200, R"({"status":1})"); }},
        {"status null with errors",
         [&] {
             // A null status carrying an error list must count as a refused password like status
             // 1, not as an unreadable reply.
             router.setRawReply(kLoginService, kLoginMethod, 200,
                                R"({"status":null,"errors":[{"error":13,"description":"Permission denied"}]})");
         }},
        {"HTTP 401 lock-out",
         [&] {
             // An HTTP 401 carrying a wait time must count as a refused password as well.
             router.setRawReply(kLoginService, kLoginMethod, 401,
                                R"({"errors":[{"description":"Too many attempts","waittime":30}]})");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ML::SetPasswordInMemory(router.password());
        router.setLoginLocked(false);
        router.clearFaults();
        c.arrange();
        // Each shape yields the same refusal: Connect fails, LastErrorIsAuth is set, and the text
        // is the refused-password one.
        EXPECT_FALSE(ML::Connect());
        EXPECT_TRUE(ML::LastErrorIsAuth());
        EXPECT_EQ(ML::LastError(), kRefused);
        EXPECT_FALSE(ML::CallAPI("NMC.Wifi", "get")); // no session: logs in, refused again
        EXPECT_EQ(ML::LastError(), kRefused);
    }
    // Zero service calls across all cases: CallAPI's own login was refused before the call could
    // be sent.
    EXPECT_EQ(gatewayLookups, 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(RouterClient, UnreadableLoginReplyIsNotALivebox)
{
    // Each body is valid HTTP from something at that address but gives no usable context, or is
    // not JSON at all. Every one must end as the unreadable-reply text and never as an auth
    // failure.
    const struct {
        const char* name;
        int status;
        const char* body;
        const char* text;
    } cases[] = {
        {"status 0 without data", 200, R"({"status":0})", kNotALivebox},
        {"data null", 200, R"({"status":0,"data":null})", kNotALivebox},
        {"data without context", 200, R"({"status":0,"data":{"username":"admin"}})", kNotALivebox},
        {"no status", 200, R"({"data":{"contextID":"x"}})", kNotALivebox},
        {"web page", 200, "<html><body>Livebox</body></html>", kNotALivebox},
        {"empty body", 200, "", kNotALivebox},
        {"an array", 200, "[0]", kNotALivebox},
        {"server error", 500, R"({"result":{"status":null}})", kNotALivebox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.setRawReply(kLoginService, kLoginMethod, c.status, c.body);
        EXPECT_FALSE(ML::Connect());
        EXPECT_FALSE(ML::LastErrorIsAuth());
        EXPECT_EQ(ML::LastError(), c.text);
    }
    router.clearFaults();
    // A connection dropped during the login gets its own network text, distinct from the
    // unreadable-reply text, and is still no auth failure.
    router.setFault(kLoginService, kLoginMethod, Fault::Drop);
    EXPECT_FALSE(ML::Connect());
    EXPECT_FALSE(ML::LastErrorIsAuth());
    EXPECT_EQ(ML::LastError(), "la connexion réseau a été interrompue.");
}

TEST_F(RouterClient, LoginAcceptsAReplyWithoutCookie)
{
    // A reply with a context but no session cookie is enough to log in: the sessid is optional.
    router.setRawReply(kLoginService, kLoginMethod, 200, R"({"status":0,"data":{"contextID":"ABC"}})");
    EXPECT_TRUE(ML::Connect());
    EXPECT_FALSE(ML::LastErrorIsAuth());
}

TEST_F(RouterClient, SessionValuesThatCouldAlterRequestsAreRefused)
{
    // A context made only of letters, digits and "/+=", used whenever a case puts its bad value in
    // the sessid instead.
    const std::string tokenLike = "AbC123/+=AbC123/+=AbC123/+=";
    // The context is refused when it holds a line break, a control character, a space, ";" or ",",
    // or when it is 257 characters or longer. The sessid is refused with a comma, a space, a
    // control character or 300 characters. Only 256 and 239 characters are shown to pass, in the
    // last loop.
    const struct {
        const char* name;
        std::string contextId;
        std::string sessid;
        const char* injected; // what must never reach a request
    } cases[] = {
        {"line break in the context", "abc\r\nX-Injected: 1\r\n\r\nPOST /ws HTTP/1.1", "", "X-Injected"},
        {"line feed in the context", "abc\nHost: evil", "", "evil"},
        {"oversized context", std::string(257, 'A'), "", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"a megabyte of context", std::string(1 << 20, 'B'), "", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"},
        {"control character in the context",
         "abc\x01"
         "def",
         "",
         "abc\x01"
         "def"},
        {"space in the context", "abc def", "", "abc def"},
        {"cookie separator in the context", "abc;evil=1", "", "evil=1"},
        {"comma in the context", "abc,evil=1", "", "evil=1"},
        {"comma in the sessid", tokenLike, "abc,evil=1", "evil=1"},
        {"space in the sessid", tokenLike, "abc evil=1", "evil=1"},
        {"control character in the sessid", tokenLike,
         "abc\x7F"
         "evil",
         "evil"},
        {"oversized sessid", tokenLike, std::string(300, 'C'), "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearRequests();
        // The router hands these values out at every login from now on: both the one Connect makes
        // and the one CallAPI attempts again.
        router.setSessionValues(c.contextId, c.sessid);
        EXPECT_FALSE(ML::Connect());
        EXPECT_FALSE(ML::LastErrorIsAuth());
        EXPECT_EQ(ML::LastError(), kNotALivebox);
        EXPECT_FALSE(ML::CallAPI("NMC.Wifi", "get")); // logs in again, refused again
        // No call may go out on a session whose values were refused.
        EXPECT_TRUE(calls().empty());
        // Every recorded header, logins included, is searched by name and by value, since a line
        // break could have begun a header of its own.
        for (const auto& request : router.requests()) {
            for (const auto& [name, value] : request.headers) {
                EXPECT_EQ(name.find(c.injected), std::string::npos) << name;
                EXPECT_EQ(value.find(c.injected), std::string::npos) << name;
            }
        }
    }

    // The empty context (a reply without one) is refused as well.
    router.setSessionValues("", "");
    // A reply with an empty contextID must fail like a missing context.
    router.setRawReply(kLoginService, kLoginMethod, 200, R"({"status":0,"data":{"contextID":""}})");
    EXPECT_FALSE(ML::Connect());
    EXPECT_EQ(ML::LastError(), kNotALivebox);
    // Removes that raw reply, so the logins below use the router's own replies built from the
    // session values.
    router.clearFaults();

    // Tokens of letters, digits and "/+=", up to the limit, make a working session.
    const std::string longest(256, 'x');
    // Two valid pairs: the token-like context with a sessid holding "/", "+" and "=", and the
    // longest shown, a 256-character context with a 239-character sessid.
    for (const auto& [contextId, sessid] :
         {std::pair{tokenLike, std::string("Zm9v/YmFy+cXV4=")}, std::pair{longest, std::string(239, 'y')}}) {
        router.setSessionValues(contextId, sessid);
        ASSERT_TRUE(ML::Connect());
        EXPECT_TRUE(ML::ReplyIsSuccess(ML::CallAPI("NMC.Wifi", "get")));
        // The context must reach the call exactly as the router sent it, neither trimmed nor
        // re-encoded.
        EXPECT_EQ(calls().back().header("X-Context"), contextId);
    }
}

// ---- Default gateway ---------------------------------------------------------------------------------

TEST_F(RouterClient, GatewayFallbackFindsTheRouter)
{
    // The configured address has nothing listening, which is what makes Connect look for a
    // gateway.
    ML::SetURLInMemory(deadURL());
    ML::Testing::SetGatewayCandidates([] { return std::vector<std::string>{"203.0.113.9", "192.168.1.1"}; });
    // Sends connections meant for the private candidate's port 80 to the test router's loopback
    // port. The request still names the gateway as Host, which is checked below.
    ML::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(router.port())});

    EXPECT_TRUE(ML::Connect());
    // A successful fallback both switches the current URL and saves it to the stored setting.
    EXPECT_EQ(ML::CurrentURL(), "http://192.168.1.1/");
    EXPECT_EQ(Settings::readString(Settings::kLiveboxURL), "http://192.168.1.1/");
    EXPECT_EQ(ML::LastError(), kCannotConnect); // the first attempt's text stays
    EXPECT_EQ(logins(), 1);
    // The only login went to the test router with the gateway's name as Host.
    EXPECT_EQ(router.requests().front().header("Host"), "192.168.1.1");
}

TEST_F(RouterClient, GatewayFallbackWhereThePasswordIsRefused)
{
    ML::SetURLInMemory(deadURL());
    ML::SetPasswordInMemory("wrong");
    ML::Testing::SetGatewayCandidates([] { return std::vector<std::string>{"192.168.1.1"}; });
    ML::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(router.port())});

    // Because the gateway answered as a router, its refusal is reported as an auth failure. The
    // gateway is still kept and saved as the URL.
    EXPECT_FALSE(ML::Connect());
    EXPECT_TRUE(ML::LastErrorIsAuth());
    EXPECT_EQ(ML::LastError(), kRefused);
    EXPECT_EQ(ML::CurrentURL(), "http://192.168.1.1/");
    EXPECT_EQ(Settings::readString(Settings::kLiveboxURL), "http://192.168.1.1/");
}

TEST_F(RouterClient, GatewayFallbackThatFailsTooPutsEverythingBack)
{
    const std::string dead = deadURL();
    ML::SetURLInMemory(dead);
    ML::Testing::SetGatewayCandidates([] { return std::vector<std::string>{"192.168.1.1"}; });
    // The gateway answers but not in JSON, so the fallback fails as well.
    router.setFault(kLoginService, kLoginMethod, Fault::NonJson);
    ML::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(router.port())});

    EXPECT_FALSE(ML::Connect());
    EXPECT_FALSE(ML::LastErrorIsAuth());
    // Everything returns to where it was: the first attempt's connection text, the dead URL as
    // current, and no stored URL.
    EXPECT_EQ(ML::LastError(), kCannotConnect);
    EXPECT_EQ(ML::CurrentURL(), dead);
    EXPECT_EQ(Settings::readString(Settings::kLiveboxURL), "");
    EXPECT_EQ(logins(), 1); // the gateway was tried
}

TEST_F(RouterClient, GatewayGetsThePasswordOnlyOnceItAnsweredAsARouter)
{
    const struct {
        const char* name;
        int status; // 0: a real router; -1: nothing listens
        const char* contentType;
        const char* body;
    } cases[] = {
        {"web page", 200, "text/html", "<html><body>Portail Wi-Fi de l'hôtel</body></html>"},
        // A reply that would pass for an accepted login.
        {"JSON without result", 200, "application/json", R"({"status":0,"data":{"contextID":"abc"}})"},
        {"result that is no object", 200, "application/json", R"({"result":"ok"})"},
        {"empty body", 200, "application/json", ""},
        {"not found", 404, "text/html", "<html><body>Not Found</body></html>"},
        {"nothing listens", -1, "", ""},
        {"a router", 0, "", ""},
    };
    // One dead URL for every case, so each Connect begins with the connection failure that leads
    // to the fallback.
    const std::string dead = deadURL();
    ML::Testing::SetGatewayCandidates([] { return std::vector<std::string>{"192.168.1.1"}; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ML::Testing::Reset();
        ML::SetURLInMemory(dead);
        ML::SetPasswordInMemory(router.password());
        // A second TestRouter plays the gateway, so its own requests and passwordReceived() can be
        // checked apart from the fixture's router.
        TestRouter gateway(router.password());
        ASSERT_TRUE(gateway.start());
        // A status above zero turns the gateway into a plain web server with that status, content
        // type and body. Zero leaves it a router, and -1 never uses it.
        if (c.status > 0) {
            gateway.setNotARouter(c.status, c.contentType, c.body);
        }
        // For "nothing listens", a RawHttpServer is made and destroyed within this expression, so
        // its port is closed again before Connect runs.
        const int port = c.status < 0 ? kestrane::test::RawHttpServer({}).port() : gateway.port();
        ML::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(port)});

        const bool isRouter = c.status == 0;
        // Only a real router leads to a successful Connect and to the password being sent at all.
        EXPECT_EQ(ML::Connect(), isRouter);
        EXPECT_EQ(gateway.passwordReceived(), isRouter);
        EXPECT_FALSE(ML::LastErrorIsAuth());
        EXPECT_EQ(ML::LastError(), kCannotConnect); // the first attempt's text in every case
        EXPECT_EQ(ML::CurrentURL(), isRouter ? "http://192.168.1.1/" : dead);
        EXPECT_EQ(Settings::readString(Settings::kLiveboxURL), isRouter ? "http://192.168.1.1/" : "");

        // The first request carries no credentials; a login follows only at a router.
        const auto requests = gateway.requests();
        // Expected counts: none when nothing listens, the credential-free first request at a
        // non-router, and that request plus one login at a router.
        ASSERT_EQ(requests.size(), c.status < 0 ? 0u : isRouter ? 2u : 1u);
        if (!requests.empty()) {
            EXPECT_FALSE(requests[0].isLogin);
            EXPECT_EQ(requests[0].path, "/ws");
            for (const char* header : {"Authorization", "X-Context", "Cookie"}) {
                EXPECT_EQ(requests[0].header(header), "") << header;
            }
            // The first request's body must not carry the password either.
            EXPECT_EQ(requests[0].body.find(router.password()), std::string::npos);
        }
        if (isRouter) {
            EXPECT_TRUE(requests[1].isLogin);
        }
    }
}

TEST_F(RouterClient, GatewayFallbackIsSkippedWithoutAnotherPrivateGateway)
{
    // The three ways no other private gateway exists: none found, a public one only, and one equal
    // to the current address. The last is written with a capitalised scheme, so that comparison
    // must ignore the scheme's case.
    const struct {
        const char* name;
        std::vector<std::string> candidates;
        std::string url;
    } cases[] = {
        {"no gateway", {}, "http://192.168.1.1/"},
        {"public gateway only", {"198.51.100.1"}, "http://192.168.1.1/"},
        {"gateway is the current address", {"192.168.1.1"}, "HTTP://192.168.1.1/"},
    };
    ML::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(router.port())});
    // Every URL here reaches the test router, whose login reply is not JSON, so each Connect fails
    // after exactly one login. A fallback would have made it two.
    router.setFault(kLoginService, kLoginMethod, Fault::NonJson);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearRequests();
        ML::SetURLInMemory(c.url);
        ML::Testing::SetGatewayCandidates([&] { return c.candidates; });
        EXPECT_FALSE(ML::Connect());
        EXPECT_EQ(logins(), 1);
        EXPECT_EQ(ML::CurrentURL(), c.url);
        // The address was reached, so the text is the unreadable-reply one, not the connection
        // error.
        EXPECT_EQ(ML::LastError(), kNotALivebox);
        EXPECT_EQ(Settings::readString(Settings::kLiveboxURL), "");
    }
}

// ---- Every query and command on the wire ---------------------------------------------------------------

TEST_F(RouterClient, EachOperationSendsItsServiceMethodAndParameters)
{
    // Output arguments for GetLastReboot, needed only to call it: their values are not checked
    // here.
    std::string s1, s2;
    // Several queries share one wire call and read different members of its reply.
    // GetAutoBackupState and GetLastBackupDate both send NMC.NetworkConfig get, GetLiveboxModel
    // and GetDeviceInfo both send DeviceInfo get, and APIExists probes with the call
    // GetShowWifiPasswordState makes.
    const struct {
        const char* name;
        std::function<void()> run;
        const char* service;
        const char* method;
        const char* parameters;
    } cases[] = {
        {"SetWifi", [] { ML::SetWifi(true); }, "NMC.Wifi", "set", R"({"Enable":true,"Status":true})"},
        {"SetWifi off", [] { ML::SetWifi(false); }, "NMC.Wifi", "set", R"({"Enable":false,"Status":false})"},
        {"SetGuestWifi", [] { ML::SetGuestWifi(false); }, "NMC.Guest", "set", R"({"Enable":false})"},
        {"SetScheduler", [] { ML::SetScheduler(true); }, "WiFiScheduler", "enableSchedule", R"({"enable":true})"},
        {"SetAutoBackup", [] { ML::SetAutoBackup(false); }, "NMC.NetworkConfig", "enableNetworkBR",
         R"({"state":false})"},
        {"SetShowWifiPassword", [] { ML::SetShowWifiPassword(true); }, "Screen", "setShowWifiPassword",
         R"({"Enable":true})"},
        {"SetLEDBrightness", [] { ML::SetLEDBrightness("White", 128); }, "LEDs.LED.White", "set",
         R"({"Brightness":128})"},
        {"Ring default", [] { ML::Ring(""); }, "VoiceService.VoiceApplication", "ring", "{}"},
        {"Ring tone", [] { ML::Ring("3"); }, "VoiceService.VoiceApplication", "ring", R"({"ringtone":"3"})"},
        {"ForceBackup", [] { ML::ForceBackup(); }, "NMC.NetworkConfig", "launchNetworkBackup", R"({"delay":true})"},
        {"ForceRestore", [] { ML::ForceRestore(); }, "NMC.NetworkConfig", "launchNetworkRestore", "{}"},
        {"GetWifiState", [] { ML::GetWifiState(); }, "NMC.Wifi", "get", "{}"},
        {"GetGuestWifiState", [] { ML::GetGuestWifiState(); }, "NMC.Guest", "get", "{}"},
        {"GetLiveboxModel", [] { ML::GetLiveboxModel(); }, "DeviceInfo", "get", "{}"},
        {"GetAutoBackupState", [] { ML::GetAutoBackupState(); }, "NMC.NetworkConfig", "get", "{}"},
        {"GetLastBackupDate", [] { ML::GetLastBackupDate(); }, "NMC.NetworkConfig", "get", "{}"},
        {"GetSchedulerState", [] { ML::GetSchedulerState(); }, "PowerManagement", "getProfiles",
         R"({"profile":"WiFi"})"},
        {"GetShowWifiPasswordState", [] { ML::GetShowWifiPasswordState(); }, "Screen", "getShowWifiPassword", "{}"},
        {"GetFirewallLevel", [] { ML::GetFirewallLevel(); }, "Firewall", "getFirewallLevel", "{}"},
        {"GetLEDBrightness", [] { ML::GetLEDBrightness("Orange"); }, "LEDs.LED.Orange", "get", "{}"},
        {"GetLastReboot", [&] { ML::GetLastReboot(s1, s2); }, "NMC.Reboot.Reboot", "get", "{}"},
        {"GetDeviceInfo", [] { ML::GetDeviceInfo(); }, "DeviceInfo", "get", "{}"},
        {"GetWANStatus", [] { ML::GetWANStatus(); }, "NMC", "getWANStatus", "{}"},
        {"GetMemoryStatus", [] { ML::GetMemoryStatus(); }, "DeviceInfo.MemoryStatus", "get", "{}"},
        {"GetRebootInfo", [] { ML::GetRebootInfo(); }, "NMC.Reboot", "get", "{}"},
        {"GetUPnPInfo", [] { ML::GetUPnPInfo(); }, "UPnP-IGD", "get", "{}"},
        {"GetUSBInfo", [] { ML::GetUSBInfo(); }, "Devices", "get", R"({"expression":"usb"})"},
        {"GetWifiRadios", [] { ML::GetWifiRadios(); }, "NeMo.Intf.lan", "getMIBs", R"({"mibs":"wlanradio wlanvap"})"},
        {"GetGuestVAPs", [] { ML::GetGuestVAPs(); }, "NeMo.Intf.guest", "getMIBs", R"({"mibs":"wlanvap"})"},
        {"GetDHCPConfig", [] { ML::GetDHCPConfig(); }, "DHCPv4.Server", "getDHCPServerPool", "{}"},
        {"GetEthernetPorts", [] { ML::GetEthernetPorts(); }, "NeMo.Intf.lan", "getMIBs", R"({"mibs":"eth"})"},
        {"GetDevices", [] { ML::GetDevices(); }, "Devices", "get", R"({"expression":"physical and !self and !voice"})"},
        {"SetDeviceName", [] { ML::SetDeviceName("AA:BB:CC:00:11:22", "Salon – télé"); },
         "Devices.Device.AA:BB:CC:00:11:22", "setName", R"({"name":"Salon – télé"})"},
        {"DeleteDevice", [] { ML::DeleteDevice("AA:BB:CC:00:11:22"); }, "Devices", "destroyDevice",
         R"({"key":"AA:BB:CC:00:11:22"})"},
        {"HasDeviceSchedule", [] { ML::HasDeviceSchedule("AA:BB:CC:00:11:22"); }, "Scheduler", "getSchedule",
         R"({"type":"ToD","ID":"AA:BB:CC:00:11:22"})"},
        {"OverrideDeviceSchedule", [] { ML::OverrideDeviceSchedule("AA:BB:CC:00:11:22", "Enable"); }, "Scheduler",
         "overrideSchedule", R"({"type":"ToD","ID":"AA:BB:CC:00:11:22","override":"Enable"})"},
        {"APIExists", [] { ML::APIExists("Screen", "getShowWifiPassword"); }, "Screen", "getShowWifiPassword", "{}"},
        // Last: they change the router for what follows.
        {"Reboot", [] { ML::Reboot(); }, "NMC", "reboot", R"({"reason":"GUI_Reboot"})"},
        {"Reset", [] { ML::Reset(); }, "NMC", "reset", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case makes back() the last call of this operation and nothing older.
        router.clearRequests();
        c.run();
        const auto sent = calls();
        ASSERT_FALSE(sent.empty());
        const auto& call = sent.back();
        EXPECT_EQ(call.service, c.service);
        EXPECT_EQ(call.method, c.method);
        // The whole body is compared, so key order and spelling count. For example, SetWifi(false)
        // must send both Enable and Status as false.
        EXPECT_EQ(call.body, wireBody(c.service, c.method, c.parameters));
        // Every service call uses this content type, unlike the login.
        EXPECT_EQ(call.header("Content-Type"), "application/x-sah-ws-1-call+json");
    }
}

TEST_F(RouterClient, CommandsChangeWhatQueriesReadBack)
{
    // The test router keeps what commands set, so each query reads back the last command's effect
    // through the router's real reply shapes.
    ML::SetGuestWifi(true);
    EXPECT_TRUE(ML::GetGuestWifiState());
    ML::SetGuestWifi(false);
    EXPECT_FALSE(ML::GetGuestWifiState());
    ML::SetAutoBackup(true);
    EXPECT_TRUE(ML::GetAutoBackupState());
    ML::SetShowWifiPassword(true);
    EXPECT_TRUE(ML::GetShowWifiPasswordState());
    ML::SetShowWifiPassword(false);
    EXPECT_FALSE(ML::GetShowWifiPasswordState());
    // The brightness goes out as a number and comes back as the same int.
    ML::SetLEDBrightness("Orange", 37);
    EXPECT_EQ(ML::GetLEDBrightness("Orange"), 37);
    EXPECT_FALSE(ML::GetLiveboxModel().empty());
    EXPECT_FALSE(ML::GetFirewallLevel().empty());
    std::string date, reason;
    // The test router holds reboot records, so both outputs must be filled.
    EXPECT_TRUE(ML::GetLastReboot(date, reason));
    EXPECT_FALSE(date.empty());
    EXPECT_FALSE(reason.empty());
}

// ---- Commands after which the router goes away ------------------------------------------------------------------

// Reboot, reset and restore tell whether their request reached the router: a
// router that reads it and then drops the connection has it; a refused login or
// nobody listening means it never left.
struct DeliveryCommand {
    const char* name;
    // Points straight at the client command. Its bool result is the delivery verdict under test.
    bool (*send)();
    // Service and method let the test arm a Drop fault on exactly this call and find it among the
    // recorded calls.
    const char* service;
    const char* method;
};
// Only commands that report delivery take part. Each is crossed with every Delivery below, 3 × 5 =
// 15 tests.
const DeliveryCommand kDeliveryCommands[] = {
    {"Reboot", ML::Reboot, "NMC", "reboot"},
    {"Reset", ML::Reset, "NMC", "reset"},
    {"ForceRestore", ML::ForceRestore, "NMC.NetworkConfig", "launchNetworkRestore"},
};

// gtest finds this overload by argument lookup and prints the command's name instead of dumping
// the struct's bytes.
void PrintTo(const DeliveryCommand& command, std::ostream* out)
{
    *out << command.name;
}

// Answered and DroppedAfterReading count as delivered; the other three do not.
const Delivery kDeliveries[] = {Delivery::Answered, Delivery::DroppedAfterReading, Delivery::NothingListening,
                                Delivery::PasswordRefused, Delivery::SessionGoneAndRefused};

// Inherits the fixture's router, SetUp and helpers; only the parameter is added.
class CommandDelivery : public RouterClient,
                        public ::testing::WithParamInterface<std::tuple<DeliveryCommand, Delivery>> {};

TEST_P(CommandDelivery, TellsWhetherTheRequestWentOut)
{
    const auto& [command, delivery] = GetParam();
    switch (delivery) {
    case Delivery::Answered:
        break;
    case Delivery::DroppedAfterReading:
        // The router reads this call and then closes the connection without replying.
        router.setFault(command.service, command.method, Fault::Drop);
        break;
    case Delivery::NothingListening:
        ML::SetURLInMemory(deadURL());
        break;
    case Delivery::PasswordRefused:
        ML::SetPasswordInMemory("wrong");
        break;
    case Delivery::SessionGoneAndRefused:
        ML::SetWifi(true); // a session the router then forgets
        router.dropSessions();
        // The changed password makes the login that the command needs after its refusal fail as
        // well.
        router.setPassword("changed");
        break;
    }
    // Cleared after the arranging, so the Wi-Fi call and login of SessionGoneAndRefused are not
    // counted as the command's.
    router.clearRequests();

    // Delivered means the router read the request, whether it then answered or dropped the
    // connection.
    const bool delivered = delivery == Delivery::Answered || delivery == Delivery::DroppedAfterReading;
    EXPECT_EQ(command.send(), delivered);
    const auto sent = calls();
    const bool reached = !sent.empty() && sent.back().method == command.method;
    // SessionGoneAndRefused is the one failure where the command still reached the router: it went
    // out on the forgotten session, was refused there, and the login that followed failed.
    EXPECT_EQ(reached, delivered || delivery == Delivery::SessionGoneAndRefused); // refused there for its session
    if (!delivered) {
        // A command that was not delivered always leaves a reason in LastError.
        EXPECT_FALSE(ML::LastError().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(CommandsByDelivery, CommandDelivery,
                         ::testing::Combine(::testing::ValuesIn(kDeliveryCommands), ::testing::ValuesIn(kDeliveries)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + ::testing::PrintToString(std::get<1>(info.param));
                         });

// A router that reads a command and then closes the connection without a word
// (as a reboot does) gets it once: nothing is sent again on another connection.
struct DroppedCommand {
    const char* name;
    // A std::function, because most entries wrap a call whose arguments or return type do not fit
    // a plain function pointer.
    std::function<void()> send;
    // Each entry has the form "service/method". No service here contains "/", so the split at the
    // last slash is exact.
    std::vector<std::string> calls; // all the calls made, the dropped one last
};

void PrintTo(const DroppedCommand& command, std::ostream* out)
{
    *out << command.name;
}

// A device with no schedule: the expected calls show that blocking it ends with addSchedule.
constexpr const char* kUnscheduled = "B0:4E:26:11:22:33";
constexpr const char* kScheduled = "22:6F:1B:90:4C:D3"; // "Tablette [Enfants]", allowed by its schedule

// Covers every state-changing command. For block and unblock, only the last call is dropped, so
// the getSchedule before it must be answered normally.
const DroppedCommand kDroppedCommands[] = {
    {"Reboot", [] { ML::Reboot(); }, {"NMC/reboot"}},
    {"Reset", [] { ML::Reset(); }, {"NMC/reset"}},
    {"Restore", [] { ML::ForceRestore(); }, {"NMC.NetworkConfig/launchNetworkRestore"}},
    {"Backup", ML::ForceBackup, {"NMC.NetworkConfig/launchNetworkBackup"}},
    {"Ring", [] { ML::Ring(""); }, {"VoiceService.VoiceApplication/ring"}},
    {"DestroyDevice", [] { ML::DeleteDevice(kUnscheduled); }, {"Devices/destroyDevice"}},
    {"Rename",
     [] { ML::SetDeviceName(kUnscheduled, "Nouveau"); },
     {std::string("Devices.Device.") + kUnscheduled + "/setName"}},
    {"BlockWithoutSchedule", [] { ML::BlockDevice(kUnscheduled); }, {"Scheduler/getSchedule", "Scheduler/addSchedule"}},
    {"BlockWithSchedule", [] { ML::BlockDevice(kScheduled); }, {"Scheduler/getSchedule", "Scheduler/overrideSchedule"}},
    {"Unblock", [] { ML::UnblockDevice(kScheduled); }, {"Scheduler/getSchedule", "Scheduler/overrideSchedule"}},
    {"Wifi", [] { ML::SetWifi(false); }, {"NMC.Wifi/set"}},
    {"GuestWifi", [] { ML::SetGuestWifi(true); }, {"NMC.Guest/set"}},
    {"Scheduler", [] { ML::SetScheduler(true); }, {"WiFiScheduler/enableSchedule"}},
    {"AutoBackup", [] { ML::SetAutoBackup(false); }, {"NMC.NetworkConfig/enableNetworkBR"}},
    {"ShowWifiPassword", [] { ML::SetShowWifiPassword(true); }, {"Screen/setShowWifiPassword"}},
    {"LightBrightness", [] { ML::SetLEDBrightness("White", 10); }, {"LEDs.LED.White/set"}},
};

class DroppedAfterReading : public RouterClient, public ::testing::WithParamInterface<DroppedCommand> {};

TEST_P(DroppedAfterReading, SendsTheCommandOnce)
{
    const DroppedCommand& command = GetParam();
    // Connecting first opens a session, so the command needs no login and logins() must stay at
    // zero after the clear below.
    ASSERT_TRUE(ML::Connect());
    const std::string& dropped = command.calls.back();
    // For example, "Scheduler/getSchedule" splits into Scheduler and getSchedule; dotted service
    // names pass through whole.
    const auto slash = dropped.rfind('/');
    router.setFault(dropped.substr(0, slash), dropped.substr(slash + 1), Fault::Drop);
    router.clearRequests();

    command.send();
    // The exact list proves the dropped call went out once and nothing followed it: no resend on a
    // new connection.
    EXPECT_EQ(router.serviceCalls(), command.calls);
    EXPECT_EQ(logins(), 0);
    // The dropped connection is reported with the call prefix.
    EXPECT_EQ(ML::LastError(), "appel API échoué : la connexion réseau a été interrompue.");
}

INSTANTIATE_TEST_SUITE_P(Commands, DroppedAfterReading, ::testing::ValuesIn(kDroppedCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Reading replies ------------------------------------------------------------------------------------------

TEST_F(RouterClient, ValueQueriesFallBackToTheirDefaults)
{
    // The router's not-found reply. The value queries must treat it like any other empty reply.
    const std::string absent =
        R"({"result":{"status":null,"errors":[{"error":196618,"description":"Object or parameter not found"}]}})";
    // Each shape is given to all nine value queries at once. Every query must return its default:
    // false, an empty text, -1 for the brightness, and cleared outputs for the reboot.
    const struct {
        const char* name;
        const char* service;
        const char* method;
        std::string reply;
    } replies[] = {
        {"not offered", "", "", absent},
        {"status null", "", "", R"({"result":{"status":null}})"},
        {"empty status", "", "", R"({"result":{"status":{}}})"},
        {"members null", "", "",
         R"({"result":{"status":{"Enable":null,"ProductClass":null,"ConfigDate":null,"WiFi":null,"Brightness":null}}})"},
        {"wrong kinds", "", "",
         R"({"result":{"status":{"Enable":"yes","ProductClass":{},"ConfigDate":[],"WiFi":{"Activate":1},"Brightness":"bright"}}})"},
        {"result null", "", "", R"({"result":null})"},
        {"no result", "", "", R"({"status":{"Enable":true}})"},
        {"an array", "", "", "[]"},
        {"empty body", "", "", ""},
    };
    // The wire calls behind the value queries. GetAutoBackupState and GetLastBackupDate share one
    // entry.
    const std::vector<std::pair<std::string, std::string>> services = {
        {"NMC.Wifi", "get"},
        {"NMC.Guest", "get"},
        {"DeviceInfo", "get"},
        {"NMC.NetworkConfig", "get"},
        {"PowerManagement", "getProfiles"},
        {"Screen", "getShowWifiPassword"},
        {"Firewall", "getFirewallLevel"},
        {"LEDs.LED.Orange", "get"},
        {"NMC.Reboot.Reboot", "get"},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.name);
        router.clearFaults();
        for (const auto& [service, method] : services) {
            router.setRawReply(service, method, 200, r.reply);
        }
        EXPECT_FALSE(ML::GetWifiState());
        EXPECT_FALSE(ML::GetGuestWifiState());
        EXPECT_EQ(ML::GetLiveboxModel(), "");
        EXPECT_FALSE(ML::GetAutoBackupState());
        EXPECT_EQ(ML::GetLastBackupDate(), "");
        EXPECT_FALSE(ML::GetSchedulerState());
        EXPECT_FALSE(ML::GetShowWifiPasswordState());
        EXPECT_EQ(ML::GetFirewallLevel(), "");
        EXPECT_EQ(ML::GetLEDBrightness("Orange"), -1);
        // The outputs start non-empty, so the check below proves GetLastReboot clears them when it
        // finds nothing.
        std::string date = "x", reason = "y";
        EXPECT_FALSE(ML::GetLastReboot(date, reason));
        EXPECT_EQ(date, "");
        EXPECT_EQ(reason, "");
    }
    EXPECT_EQ(ML::LastError(), ""); // replies the router sent are not failures of the exchange

    // No reply at all.
    router.clearFaults();
    // NonJson gives no reply at all. Unlike the shapes above, that is a failure of the exchange
    // and does set LastError.
    for (const auto& [service, method] : services) {
        router.setFault(service, method, Fault::NonJson);
    }
    EXPECT_FALSE(ML::GetWifiState());
    EXPECT_EQ(ML::GetLiveboxModel(), "");
    EXPECT_EQ(ML::GetLEDBrightness("Orange"), -1);
    EXPECT_EQ(ML::LastError(), "appel API échoué : l'appareil à cette adresse ne répond pas comme une Livebox.");
}

TEST_F(RouterClient, ValueQueriesReadWhatRoutersSend)
{
    // A brightness sent as a string of digits is read as the number.
    router.setRawReply("LEDs.LED.White", "get", 200, R"({"result":{"status":{"Brightness":"128"}}})");
    EXPECT_EQ(ML::GetLEDBrightness("White"), 128);
    // A numeric model is turned into its text.
    router.setRawReply("DeviceInfo", "get", 200, R"({"result":{"status":{"ProductClass":7}}})");
    EXPECT_EQ(ML::GetLiveboxModel(), "7");
    router.setRawReply("Screen", "getShowWifiPassword", 200, R"({"result":{"status":true}})");
    EXPECT_TRUE(ML::GetShowWifiPasswordState());
    router.setRawReply("NMC.Wifi", "get", 200, R"({"result":{"status":true}})"); // "status" itself is no object
    EXPECT_FALSE(ML::GetWifiState());
    // The scheduler state is read from WiFi.Activate inside the status.
    router.setRawReply("PowerManagement", "getProfiles", 200, R"({"result":{"status":{"WiFi":{"Activate":true}}}})");
    EXPECT_TRUE(ML::GetSchedulerState());
    // The firewall level is the status itself, a string.
    router.setRawReply("Firewall", "getFirewallLevel", 200, R"({"result":{"status":"High"}})");
    EXPECT_EQ(ML::GetFirewallLevel(), "High");
}

TEST_F(RouterClient, LastRebootPicksTheNewestRecordAndTheOneBefore)
{
    // Wraps a records object, or anything else, as the reply's status.
    const auto records = [](const char* status) { return std::string(R"({"result":{"status":)") + status + "}}"; };
    // The newest record is the one with the largest numeric key, not the last in the text, and its
    // BootDate is the date. The reason comes from the previous record's ShutdownReason. For
    // example, keys 3, 7 and 12 give d12 with 7's GUI_Reboot reason. A lone record falls back to
    // its own BootReason.
    const struct {
        const char* name;
        std::string reply;
        bool found;
        const char* date;
        const char* reason;
    } cases[] = {
        {"three records out of order",
         records(R"({"3":{"BootDate":"d3","BootReason":"b3","ShutdownReason":"s3"},)"
                 R"("12":{"BootDate":"d12","BootReason":"Unsupported chipset","ShutdownReason":"s12"},)"
                 R"("7":{"BootDate":"d7","BootReason":"b7","ShutdownReason":"GUI_Reboot"}})"),
         true, "d12", "redémarrage manuel"},
        {"router's own records",
         records(R"({"133":{"BootDate":"2026-09-06T12:50:00Z","BootReason":"NMC","ShutdownReason":"TR069 reboot"},)"
                 R"("134":{"BootDate":"2026-09-16T01:08:18Z","BootReason":"NMC","ShutdownReason":""}})"),
         true, "2026-09-16T01:08:18Z", "TR069 reboot"},
        {"single record, power cut", records(R"({"1":{"BootDate":"d1","BootReason":"Unsupported chipset"}})"), true,
         "d1", "coupure de courant ou interrupteur"},
        {"single record", records(R"({"0":{"BootDate":"d0","BootReason":"NMC"}})"), true, "d0", "raison inconnue"},
        {"previous shutdown upgrade",
         records(R"({"5":{"ShutdownReason":"upgrade"},"6":{"BootDate":"d6","BootReason":"NMC"}})"), true, "d6",
         "mise à jour logicielle"},
        {"no records", records("{}"), false, "", ""},
        {"negative keys only", records(R"({"-1":{"BootDate":"d","BootReason":"b"}})"), false, "", ""},
        {"leading zero", records(R"({"07":{"BootDate":"d7","BootReason":"b7"}})"), false, "", ""},
        {"previous record lacks its reason",
         records(R"({"1":{"BootDate":"d1"},"2":{"BootDate":"d2","BootReason":"b"}})"), false, "", ""},
        {"records as an array", records(R"([{"BootDate":"d","BootReason":"b"}])"), false, "", ""},
        {"keys that are no numbers are skipped",
         records(R"({"12":{"BootDate":"d12","BootReason":"NMC"},"":{},"-":{},"+":{},".":{},"-.":{},"x":{},)"
                 R"("13.x":{},"14.-1":{},"15.+1":{},"16.1.2":{},"99999999999999999999":{},)"
                 R"("-99999999999999999999":{}," 17":{},"18 ":{},"1e9":{},"--19":{}})"),
         true, "d12", "raison inconnue"},
        // The numbers below have no record of their own: the newest or the previous is missing.
        {"a fraction counts as its whole number",
         records(R"({"12":{"BootDate":"d12","BootReason":"NMC"},"13.000000000000000000000000001":{}})"), false, "", ""},
        {"a signed key counts as its number", records(R"({"12":{"BootDate":"d12","BootReason":"NMC"},"+13":{}})"),
         false, "", ""},
        {"a fraction alone counts as 0", records(R"({"12":{"BootDate":"d12","BootReason":"NMC"},"-.5":{}})"), false, "",
         ""},
    };
    // A key counts when it reads as a whole number: "07", " 17", "1e9" and twenty-digit keys are
    // skipped. A fraction is cut to its whole number and a leading "+" is allowed, so "+13" adds a
    // record 13 that has no date.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.setRawReply("NMC.Reboot.Reboot", "get", 200, c.reply);
        // Starting from "stale" makes every not-found case also prove that both outputs were
        // cleared.
        std::string date = "stale", reason = "stale";
        // Known reasons are translated into French texts, an unlisted one such as "TR069 reboot"
        // is passed through as it stands, and a lone record with "NMC" gives "raison inconnue".
        EXPECT_EQ(ML::GetLastReboot(date, reason), c.found);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(RouterClient, ServiceCallFailuresAndErrorReplies)
{
    // A 500 with a JSON body still yields the router's error object. ReplyIsSuccess rejects it,
    // and LastError stays empty because the exchange itself worked.
    router.setFault("NMC.Wifi", "get", Fault::Http500Json);
    const ML::Reply serverError = ML::CallAPI("NMC.Wifi", "get");
    ASSERT_TRUE(serverError);
    EXPECT_TRUE(serverError->at_pointer("/result").as_object().contains("errors"));
    EXPECT_FALSE(ML::ReplyIsSuccess(serverError));
    EXPECT_EQ(ML::LastError(), "");

    // An empty body reads as an empty object, which APIExists takes as no such service.
    router.setFault("NMC.Wifi", "get", Fault::EmptyBody);
    EXPECT_EQ(ML::CallAPI("NMC.Wifi", "get"), Json(boost::json::object()));
    EXPECT_FALSE(ML::APIExists("NMC.Wifi", "get"));

    // A body that is not JSON and a dropped connection both yield no reply, each with its own text
    // after the call prefix.
    router.setFault("NMC.Wifi", "get", Fault::NonJson);
    EXPECT_FALSE(ML::CallAPI("NMC.Wifi", "get"));
    EXPECT_EQ(ML::LastError(), "appel API échoué : l'appareil à cette adresse ne répond pas comme une Livebox.");

    router.setFault("NMC.Wifi", "get", Fault::Drop);
    EXPECT_FALSE(ML::CallAPI("NMC.Wifi", "get"));
    EXPECT_EQ(ML::LastError(), "appel API échoué : la connexion réseau a été interrompue.");

    // A whole-reply query gives the router's error reply unchanged.
    router.setFault("NMC", "getWANStatus", Fault::ErrorReply);
    const ML::Reply wan = ML::GetWANStatus();
    ASSERT_TRUE(wan);
    EXPECT_TRUE(wan->at_pointer("/result").as_object().contains("errors"));

    // A login that fails inside a call: its own text, without the call's prefix.
    ML::Disconnect();
    ML::SetURLInMemory(deadURL());
    EXPECT_FALSE(ML::CallAPI("NMC.Wifi", "get"));
    EXPECT_EQ(ML::LastError(), kCannotConnect);
}

// A failure the client does not expect (memory running out, say) ends the call as an
// unreadable reply would: its text replaces the last one, which names another cause.
TEST_F(RouterClient, UnexpectedFailureSetsTheLastError)
{
    // The text every step after the login expects: the thrown bad_alloc is reported as an
    // unreadable reply.
    const std::string callFailed = std::string("appel API échoué : ") + kNotALivebox;
    const struct {
        const char* name;
        bool loggedIn; // a session is open before the call
        std::function<bool()> call;
        std::string text;
    } cases[] = {
        {"service call", true, [] { return ML::CallAPI("NMC.Wifi", "get").has_value(); }, callFailed},
        {"value query", true, [] { return !ML::GetLiveboxModel().empty(); }, callFailed},
        {"command", true, [] { return ML::Reboot(); }, callFailed},
        {"probe", true, [] { return ML::APIExists("NMC.Wifi", "get"); }, callFailed},
        {"devices", true, [] { return ML::GetDevices().has_value(); }, callFailed},
        {"rename", true, [] { return ML::SetDeviceName("AA:BB", "Télé"); }, callFailed},
        {"block", true, [] { return ML::BlockDevice("AA:BB"); }, callFailed},
        {"unblock", true, [] { return ML::UnblockDevice("AA:BB"); }, callFailed},
        {"login", false, [] { return ML::Connect(); }, kNotALivebox},
        {"login inside a call", false, [] { return ML::CallAPI("NMC.Wifi", "get").has_value(); }, kNotALivebox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier failure with another cause.
        router.setFault("NMC.Wifi", "get", Fault::Drop);
        // This earlier failure's text must be replaced, which shows the unexpected failure really
        // writes LastError.
        EXPECT_FALSE(ML::CallAPI("NMC.Wifi", "get"));
        ASSERT_EQ(ML::LastError(), "appel API échoué : la connexion réseau a été interrompue.");
        router.clearFaults();
        // Without a session, the injected failure hits the login, and the text is then the login's
        // own, without the call prefix.
        if (!c.loggedIn) {
            ML::Disconnect();
        }

        // The hook throws before each exchange, so the failure arises inside the client. It is
        // removed right after, so the next case's setup call works.
        ML::Testing::SetBeforeExchange([] { throw std::bad_alloc(); });
        EXPECT_FALSE(c.call());
        ML::Testing::SetBeforeExchange({});
        EXPECT_EQ(ML::LastError(), c.text);
        // A thrown failure never counts as an auth failure.
        EXPECT_FALSE(ML::LastErrorIsAuth());
    }
}

// A byte-order mark before a reply is skipped, the login's included; only one.
TEST_F(RouterClient, ByteOrderMarkBeforeAReplyIsSkipped)
{
    const std::string bom = "\xEF\xBB\xBF";
    // The login reply starts with the mark too, and Connect must still find the context behind it.
    router.setRawReply(kLoginService, kLoginMethod, 200, bom + R"({"status":0,"data":{"contextID":"ABC"}})");
    EXPECT_TRUE(ML::Connect());
    const struct {
        const char* name;
        std::string body;
        std::optional<std::string> read; // compact text; nothing when unreadable
    } cases[] = {
        {"before an object", bom + R"({"result":{"status":true}})", R"({"result":{"status":true}})"},
        {"before white space", bom + " \r\n", "{}"},
        {"alone", bom, "{}"},
        {"kept inside a string", bom + "{\"n\":\"" + bom + "\"}", "{\"n\":\"" + bom + "\"}"},
        {"twice", bom + bom + R"({"result":{}})", std::nullopt},
        {"after white space", " " + bom + R"({"result":{}})", std::nullopt},
    };
    // One leading mark is skipped: alone or before white space it reads as an empty object, and
    // inside a string it is data and stays. A second mark, or one after a space, makes the reply
    // unreadable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.setRawReply("NMC.Wifi", "get", 200, c.body);
        const ML::Reply reply = ML::CallAPI("NMC.Wifi", "get");
        ASSERT_EQ(reply.has_value(), c.read.has_value());
        if (reply) {
            // Serialize gives the compact text, so this also checks that nothing else in the reply
            // changed.
            EXPECT_EQ(ReplyRead::Serialize(*reply), *c.read);
        } else {
            EXPECT_EQ(ML::LastError(), std::string("appel API échoué : ") + kNotALivebox);
        }
    }
}

// What goes back to the router is JSON: a number read from a reply keeps its value,
// and a number JSON cannot hold goes as null.
TEST_F(RouterClient, NumbersWrittenBackAreJson)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Numbers from the router travel through a real reply, so the test covers values as the parser
    // keeps them. NaN and infinity are built here because JSON text cannot carry them.
    const struct {
        const char* name;
        std::optional<std::string> fromRouter; // the number as a reply held it, or:
        Json built;                            // a value made here
        const char* sent;                      // the parameters on the wire
    } cases[] = {
        {"integer", "42", {}, R"({"v":42})"},
        {"integer past 64 bits", "18446744073709551616", {}, R"({"v":18446744073709551616})"},
        {"negative integer past 64 bits", "-9223372036854775809", {}, R"({"v":-9223372036854775809})"},
        {"fraction", "2.75", {}, R"({"v":2.75E0})"},
        {"long decimal", "907.86666176031372", {}, R"({"v":9.078666617603137E2})"},
        {"zero with a huge exponent", "0e400", {}, R"({"v":0E0})"},
        {"too close to zero", "-1e-400", {}, R"({"v":-0E0})"},
        {"not a number", std::nullopt, std::numeric_limits<double>::quiet_NaN(), R"({"v":null})"},
        {"infinite", std::nullopt, infinity, R"({"v":null})"},
        {"nested", std::nullopt, boost::json::value_from(std::vector<double>{1.5, -infinity}), R"({"v":[1.5E0,null]})"},
    };
    // Expected on the wire: integers keep every digit even past 64 bits, and fractions take
    // exponent form, e.g. 2.75 becomes 2.75E0. A zero with a huge exponent becomes 0E0, an
    // underflow keeps its sign as -0E0, and NaN or infinity become null, inside arrays too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json value = c.built;
        ML::Reply reply;
        if (c.fromRouter) {
            router.setRawReply("NMC.Wifi", "get", 200, R"({"result":{"status":)" + *c.fromRouter + "}}");
            reply = ML::CallAPI("NMC.Wifi", "get");
            ASSERT_TRUE(reply);
            value = reply->at_pointer("/result/status");
        }
        boost::json::object parameters;
        parameters["v"] = value;
        // Cleared after the reading call, so only the set call is counted.
        router.clearRequests();
        ML::CallAPIVoid("NMC.Wifi", "set", Json(parameters));
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls().back().body, wireBody("NMC.Wifi", "set", c.sent));
        // The router reads it back as the same number.
        EXPECT_TRUE(calls().back().parameters.is_object());
        if (c.fromRouter) {
            // The router's parsed copy must equal the number. Integers too long for 64 bits are
            // compared through their digit text converted with stod, others through
            // to_number<double>.
            const auto digits = ReplyRead::LongIntegerDigits(value);
            EXPECT_EQ(calls().back().parameters["v"].get<double>(),
                      digits ? std::stod(std::string(*digits)) : value.to_number<double>());
        }
    }
}

TEST_F(RouterClient, APIExistsProbesForTheService)
{
    // A service the router no longer offers is reported as missing.
    router.removeService("NMC.Guest");
    EXPECT_FALSE(ML::APIExists("NMC.Guest", "get"));
    // An error reply that is not a not-found still means the service exists.
    router.setFault("Screen", "getShowWifiPassword", Fault::ErrorReply);
    EXPECT_TRUE(ML::APIExists("Screen", "getShowWifiPassword"));
    EXPECT_TRUE(ML::APIExists("NMC.Wifi", "get"));
    // Only a not-found description makes the service missing, in any error of the list and in
    // either case. An empty list, another error, or an errors member that is not a list still
    // count as present. A result that is not an object counts as missing.
    const struct {
        const char* body;
        bool exists;
    } cases[] = {
        {R"({"result":{"status":null,"errors":[{"error":196618,"description":"object or parameter not found"}]}})",
         false},
        {R"({"result":{"status":null,"errors":[{"error":0,"description":"Success"},{"description":"Object or parameter not found"}]}})",
         false},
        {R"({"result":{"status":null,"errors":[]}})", true},
        {R"({"result":{"status":null,"errors":[{"error":7,"description":"Invalid argument"}]}})", true},
        {R"({"result":{"status":null,"errors":"odd"}})", true},
        {R"({"result":"odd"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        router.setRawReply("WiFiScheduler", "getStatus", 200, c.body);
        EXPECT_EQ(ML::APIExists("WiFiScheduler", "getStatus"), c.exists);
    }
}

// ---- Devices ------------------------------------------------------------------------------------------------------

TEST_F(RouterClient, DeviceListAndRename)
{
    const ML::Reply devices = ML::GetDevices();
    ASSERT_TRUE(devices);
    ASSERT_TRUE(devices->is_array());
    ASSERT_FALSE(devices->as_array().empty());
    // The first device's Key is renamed, looked up and then deleted.
    const std::string key(devices->at_pointer("/0/Key").as_string());

    // The name holds accented letters and a typographic apostrophe, which must reach the router
    // and come back intact.
    EXPECT_TRUE(ML::SetDeviceName(key, "Télé du salon’"));
    const ML::Reply renamed = ML::GetDevices();
    ASSERT_TRUE(renamed);
    bool seen = false;
    for (const auto& device : renamed->as_array()) {
        seen = seen || (device.at_pointer("/Key") == key.c_str() && device.at_pointer("/Name") == "Télé du salon’");
    }
    EXPECT_TRUE(seen);

    // After the delete, an error reply to setName gives false while LastError stays empty: the
    // router's refusal is not an exchange failure.
    EXPECT_TRUE(ML::DeleteDevice(key));
    router.setFault("Devices.Device." + key, "setName", Fault::ErrorReply);
    EXPECT_FALSE(ML::SetDeviceName(key, "x"));
    EXPECT_EQ(ML::LastError(), "");
}

TEST_F(RouterClient, DeviceListInUnexpectedShapes)
{
    // Only a status that is a list gives a device list, an empty one included. Every other shape
    // gives none and sets the devices-unavailable text, not the unreadable-reply one.
    const struct {
        const char* name;
        const char* body;
        bool list;
    } cases[] = {
        {"empty list", R"({"result":{"status":[]}})", true},
        {"status object", R"({"result":{"status":{}}})", false},
        {"status null", R"({"result":{"status":null}})", false},
        {"no status", R"({"result":{}})", false},
        {"result null", R"({"result":null})", false},
        {"not found",
         R"({"result":{"status":null,"errors":[{"error":196618,"description":"Object or parameter not found"}]}})",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.setRawReply("Devices", "get", 200, c.body);
        const ML::Reply devices = ML::GetDevices();
        EXPECT_EQ(devices.has_value(), c.list);
        if (c.list) {
            EXPECT_EQ(*devices, Json(boost::json::array()));
            EXPECT_EQ(ML::LastError(), "");
        } else {
            EXPECT_EQ(ML::LastError(), kDevicesUnavailable);
        }
    }

    // One name that is not UTF-8 costs only its bad bytes.
    router.setRawReply(
        "Devices", "get", 200,
        "{\"result\":{\"status\":[{\"Key\":\"A\",\"Name\":\"PC-\xE9t\xE9\"},{\"Key\":\"B\",\"Name\":\"Tél\"}]}}");
    // The first name holds bytes that are not valid UTF-8. Each becomes U+FFFD while the letters
    // around it and the second name are kept.
    const ML::Reply devices = ML::GetDevices();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->as_array().size(), 2u);
    EXPECT_EQ(devices->at_pointer("/0/Name").as_string(), "PC-\xEF\xBF\xBDt\xEF\xBF\xBD");
    EXPECT_EQ(devices->at_pointer("/1/Name").as_string(), "Tél");
}

// Replies within the byte cap that would take far more memory parsed, or as rows of
// the devices list, are unreadable; what stays within the limits is read whole. The
// count of rows is the real one; the parsed form's limits are lowered, so that
// replies of a few hundred kilobytes pass them.
TEST_F(RouterClient, RepliesPastTheMemoryLimitsAreUnreadable)
{
    // Room for the longest lists the devices list shows, far below the real limits.
    constexpr std::size_t kValues = 3 * ML::kMaxDevices;
    // 16 MiB of parsed form, far below the real limit yet enough for the replies built here.
    constexpr std::size_t kBytes = std::size_t{16} << 20;
    // Built before any call and kept in scope to the end, so every reply below is read under
    // kValues and kBytes.
    const ReplyLimits limits(kValues, kBytes);
    // Builds a JSON array of count copies of element. The reserve covers the commas and both
    // brackets.
    const auto list = [](std::string_view element, std::size_t count) {
        std::string text;
        text.reserve(count * (element.size() + 1) + 2);
        text += '[';
        for (std::size_t i = 0; i < count; ++i) {
            text.append(i == 0 ? "" : ",").append(element);
        }
        return text + ']';
    };
    const auto status = [](const std::string& value) { return R"({"result":{"status":)" + value + "}}"; };
    const std::string unreadable = std::string("appel API échoué : ") + kNotALivebox;
    // kDevices and kUsb check the row count; kWhole reads the raw call with no row check.
    enum Reader { kDevices, kUsb, kWhole };
    const struct {
        const char* name;
        std::string body;
        Reader reader;
        std::size_t records; // of the list; 0: unreadable
    } cases[] = {
        {"as many devices as the list shows", status(list("{}", ML::kMaxDevices)), kDevices, ML::kMaxDevices},
        {"one device more", status(list("{}", ML::kMaxDevices + 1)), kDevices, 0},
        {"as many USB entries", status(list(R"({"Name":"Port1"})", ML::kMaxDevices)), kUsb, ML::kMaxDevices},
        {"one USB entry more", status(list(R"({"Name":"Port1"})", ML::kMaxDevices + 1)), kUsb, 0},
        {"a devices list of more empty records than values", status(list("{}", kValues)), kDevices, 0},
        {"the same read whole", status(list("{}", kValues)), kWhole, 0},
        {"more zeros than values", list("0", kValues), kWhole, 0},
    };
    // kMaxDevices rows pass and one more fails, for devices and USB entries alike. The 3 ×
    // kMaxDevices empty records exceed the value limit whichever reader is used, and so do that
    // many bare zeros read whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.setRawReply("Devices", "get", 200, c.body);
        const ML::Reply reply = c.reader == kDevices ? ML::GetDevices()
                                : c.reader == kUsb   ? ML::GetUSBInfo()
                                                     : ML::CallAPI("Devices", "get");
        ASSERT_EQ(reply.has_value(), c.records > 0);
        if (reply) {
            // USB info comes back as the whole reply, and the devices list as the bare array.
            const Json& records = c.reader == kUsb ? reply->at_pointer("/result/status") : *reply;
            EXPECT_EQ(records.as_array().size(), c.records);
        } else {
            EXPECT_EQ(ML::LastError(), unreadable);
        }
    }

    // A string that is not UTF-8 is read within the budget, each byte a U+FFFD; at the
    // real limits, one as long as the byte cap allows fits the budget.
    constexpr std::size_t kString = kBytes / 4;
    // A kString-byte run of 0xFF, each byte invalid in UTF-8, triples once replaced. With kBytes
    // at 16 MiB, kString is 4 MiB and the result 12 MiB, still within the lowered budget.
    router.setRawReply("DeviceInfo", "get", 200, status('"' + std::string(kString, '\xFF') + '"'));
    const ML::Reply replaced = ML::GetDeviceInfo();
    ASSERT_TRUE(replaced);
    const boost::json::string& text = replaced->at_pointer("/result/status").as_string();
    EXPECT_EQ(text.size(), 3 * kString);
    EXPECT_EQ(std::string_view(text).substr(text.size() - 3), "\xEF\xBF\xBD");
    // Ties the real byte cap to the real parsed limit: a body of maxBodyBytes, entirely replaced,
    // triples and must still stay below kMaxParsedBytes.
    EXPECT_LT(3 * Http::Request().maxBodyBytes, ReplyRead::kMaxParsedBytes);
}

TEST_F(RouterClient, BlockAndUnblockUseTheDeviceSchedule)
{
    // The getSchedule replies: one with a schedule entry for K and one without, plus a plain
    // success for the change calls.
    const std::string withSchedule = R"({"result":{"status":true,"data":{"scheduleInfo":{"ID":"K"}}}})";
    const std::string without = R"({"result":{"status":false}})";
    const std::string done = R"({"result":{"status":true}})";
    // The method names of the recorded service calls, in order.
    const auto sentCalls = [&] {
        std::vector<std::string> names;
        for (const auto& call : calls()) {
            names.push_back(call.method);
        }
        return names;
    };
    using Names = std::vector<std::string>;

    router.setRawReply("Scheduler", "getSchedule", 200, withSchedule);
    router.setRawReply("Scheduler", "overrideSchedule", 200, done);
    router.setRawReply("Scheduler", "addSchedule", 200, done);
    // With a schedule, blocking overrides it with Disable, and unblocking below overrides it with
    // Enable.
    EXPECT_TRUE(ML::BlockDevice("K"));
    EXPECT_EQ(sentCalls(), (Names{"getSchedule", "overrideSchedule"}));
    EXPECT_EQ(calls().back().body,
              wireBody("Scheduler", "overrideSchedule", R"({"type":"ToD","ID":"K","override":"Disable"})"));

    router.clearRequests();
    EXPECT_TRUE(ML::UnblockDevice("K"));
    EXPECT_EQ(sentCalls(), (Names{"getSchedule", "overrideSchedule"}));
    EXPECT_EQ(calls().back().parameters.dump(), R"({"type":"ToD","ID":"K","override":"Enable"})");

    router.setRawReply("Scheduler", "getSchedule", 200, without);
    router.clearRequests();
    // Without a schedule, blocking adds a weekly one: enabled by default, with an empty slot list
    // and override Disable.
    EXPECT_TRUE(ML::BlockDevice("K"));
    EXPECT_EQ(sentCalls(), (Names{"getSchedule", "addSchedule"}));
    EXPECT_EQ(
        calls().back().body,
        wireBody(
            "Scheduler", "addSchedule",
            R"({"type":"ToD","info":{"ID":"K","base":"Weekly","def":"Enable","schedule":[],"enable":true,"override":"Disable"}})"));

    router.clearRequests();
    // A device without a schedule needs nothing after the query to be unblocked, and unblocking
    // still succeeds.
    EXPECT_TRUE(ML::UnblockDevice("K"));
    EXPECT_EQ(sentCalls(), (Names{"getSchedule"}));

    // The router refuses the override or the new schedule.
    router.setRawReply("Scheduler", "addSchedule", 200, R"({"result":{"status":null,"errors":[{"error":1}]}})");
    EXPECT_FALSE(ML::BlockDevice("K"));
    router.setRawReply("Scheduler", "getSchedule", 200, withSchedule);
    router.setRawReply("Scheduler", "overrideSchedule", 200, R"({"result":{"status":false}})");
    EXPECT_FALSE(ML::UnblockDevice("K"));
    EXPECT_FALSE(ML::BlockDevice("K"));

    // No reply to the schedule query: nothing was unblocked.
    router.clearFaults();
    router.setFault("Scheduler", "getSchedule", Fault::Drop);
    router.clearRequests();
    // A dropped getSchedule ends the unblock with nothing more sent, and HasDeviceSchedule reads
    // the same drop as no schedule.
    EXPECT_FALSE(ML::UnblockDevice("K"));
    EXPECT_EQ(sentCalls(), (Names{"getSchedule"}));
    EXPECT_FALSE(ML::HasDeviceSchedule("K"));
}

TEST_F(RouterClient, BlockAndUnblockChangeTheRouter)
{
    const ML::Reply devices = ML::GetDevices();
    ASSERT_TRUE(devices && !devices->as_array().empty());
    for (const auto& device : devices->as_array()) {
        const std::string key(device.at_pointer("/Key").as_string());
        SCOPED_TRACE(key);
        // Block, unblock and block again on every device. The first block must leave a schedule,
        // so the later calls take the override path even for devices that had none.
        EXPECT_TRUE(ML::BlockDevice(key));
        EXPECT_TRUE(ML::HasDeviceSchedule(key));
        EXPECT_TRUE(ML::UnblockDevice(key));
        EXPECT_TRUE(ML::BlockDevice(key));
    }
}

// ---- Dropped session ----------------------------------------------------------------------------------------------

TEST_F(RouterClient, DroppedSessionLogsInOnceMore)
{
    ML::SetWifi(true);
    ASSERT_EQ(logins(), 1);
    // The router forgets the session the first call opened, while the client still holds it.
    router.dropSessions();
    router.clearRequests();

    EXPECT_TRUE(ML::GetWifiState());
    const auto requests = router.requests();
    // Three requests: the call refused on the forgotten session, one login, then the same call
    // resent with the new context.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].isLogin);
    EXPECT_TRUE(requests[1].isLogin);
    EXPECT_FALSE(requests[2].isLogin);
    EXPECT_EQ(requests[2].service, "NMC.Wifi");
    EXPECT_NE(requests[2].header("X-Context"), requests[0].header("X-Context"));

    // Commands sent blindly get through too.
    router.dropSessions();
    // Although the set's result is not read back, the set still triggers the re-login and resend,
    // as the guest state read back and the two logins show.
    ML::SetGuestWifi(true);
    EXPECT_TRUE(ML::GetGuestWifiState());
    EXPECT_EQ(logins(), 2);
}

TEST_F(RouterClient, DroppedSessionWithAChangedPasswordFailsAsALogin)
{
    ML::SetWifi(true);
    router.dropSessions();
    router.setPassword("changed");
    router.clearRequests();
    EXPECT_FALSE(ML::CallAPI("NMC.Wifi", "get"));
    EXPECT_TRUE(ML::LastErrorIsAuth());
    EXPECT_EQ(ML::LastError(), kRefused);
    // The refused re-login is not tried again.
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(calls().size(), 1u); // not sent again
}

TEST_F(RouterClient, PermissionDeniedOnAFreshSessionIsNotRetried)
{
    const std::string denied =
        R"({"result":{"status":null,"errors":[{"error":13,"description":"Permission denied","info":"TopologyDiagnostics"}]}})";
    router.setRawReply("TopologyDiagnostics", "buildTopology", 200, denied);
    // On the session this call just opened, Permission denied is returned as it stands, with no
    // new login.
    const ML::Reply reply = ML::CallAPI("TopologyDiagnostics", "buildTopology");
    ASSERT_TRUE(reply);
    EXPECT_EQ(ReplyRead::Serialize(*reply), denied);
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(calls().size(), 1u);

    // On an older session: one more login and one more call, no more.
    router.clearRequests();
    // The session now predates the call, so the denial triggers one login and one resend. The
    // resend is denied too, and its reply is returned without a further try.
    EXPECT_TRUE(ML::CallAPI("TopologyDiagnostics", "buildTopology"));
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(calls().size(), 2u);
}

// ---- Stored password against the router ----------------------------------------------------------------------------

TEST_F(RouterClient, StoredPasswordLogsIn)
{
    // The saved password is read back with LoadPasswordFromPrefs after the reset and the URL
    // reset, so the first Connect runs on the password loaded from preferences.
    ML::SavePasswordToPrefs(router.password());
    ML::Testing::Reset();
    ML::SetURLInMemory(router.baseUrl());
    ASSERT_TRUE(ML::LoadPasswordFromPrefs());
    EXPECT_TRUE(ML::Connect());

    ML::ClearStoredPassword(); // the password in memory stays
    EXPECT_TRUE(ML::Connect());
}

// ---- Time-out -----------------------------------------------------------------------------------------------------

TEST_F(RouterClient, AStalledRouterTimesOutAfterTenSeconds)
{
    EXPECT_EQ(ML::kTimeoutMs, 10000);
    // The wait itself with a tenth of it: the stalled call ends at its time-out,
    // while the router (silent for 12 s) has not yet closed the connection.
    ML::Testing::SetTimeoutMs(ML::kTimeoutMs / 10);
    ASSERT_TRUE(ML::Connect());
    // Stall keeps the router silent for 12 s on this call.
    router.setFault("NMC.Wifi", "get", Fault::Stall);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ML::GetWifiState());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound of 950 ms leaves 50 ms of slack under the 1000 ms time-out. Ending before 12
    // s, when the router would close, shows the client's own time-out ended the call.
    EXPECT_GE(elapsed, std::chrono::milliseconds(950));
    EXPECT_LT(elapsed, std::chrono::seconds(12));
    EXPECT_EQ(ML::LastError(), "appel API échoué : la Livebox ne répond pas (délai dépassé).");
}
