// One time-out per user action: inside a ModuleLivebox::Action, the calls that
// follow a time-out at the same address are not sent and fail as a time-out
// would, until the user is asked something; another address is still tried; the
// next action tries again. One refused login per action likewise. And the
// gateway attempt that would downgrade an https:// address.

#include "ModuleLivebox.h"
#include "RawHttpServer.h"
#include "Settings.h"
#include "TestRouter.h"
#include "Timed.h"
#include "UserWait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace ML = ModuleLivebox;
using kestrane::test::TestRouter;
using Fault = TestRouter::Fault;

namespace {

constexpr long kTimeoutMs = 300;
constexpr auto kTimeout = std::chrono::milliseconds(kTimeoutMs);
constexpr auto kSlack = std::chrono::milliseconds(20);
constexpr const char* kLoginTimedOut = "la Livebox ne répond pas (délai dépassé).";
constexpr const char* kCallTimedOut = "appel API échoué : la Livebox ne répond pas (délai dépassé).";
constexpr const char* kCannotConnect = "impossible de se connecter à cette adresse.";
constexpr const char* kRefused = "Mot de passe refusé par la Livebox";
constexpr int kSlowMs = 1000; // a slow call's answer comes well after the client has stopped waiting

using Calls = std::vector<std::string>;

// What a dialog does around the wait for the user.
void askTheUser()
{
    UserWait::Mark();
    UserWait::Mark();
}

// A loopback listener whose queue of connections is full: a new connection gets
// no answer at all, as from a router that is switched off.
class SilentHost final {
public:
    SilentHost()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(mListener, 0) != 0
            || ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        mPort = ntohs(address.sin_port);
        for (int& filler : mFillers) {
            filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~SilentHost()
    {
        for (const int filler : mFillers) {
            ::close(filler);
        }
        ::close(mListener);
    }
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/"; }

private:
    int mListener = -1;
    int mFillers[3] = {-1, -1, -1};
    int mPort = 0;
};

class RouterAction : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(router.start());
        ML::SetURLInMemory(router.baseUrl());
        ML::SetPasswordInMemory(router.password());
        ML::Testing::SetTimeoutMs(kTimeoutMs);
        // Stalled exchanges free the router's threads soon after the client has left.
        router.setStallSeconds(1);
    }

    static std::string deadURL() { return kestrane::test::RawHttpServer({}).url(); }

    // Logs in with the usual time-out, then puts the short one back: a loaded
    // machine must not make an ordinary exchange time out.
    static bool connectWithTheUsualTimeOut()
    {
        ML::Testing::SetTimeoutMs(ML::kTimeoutMs);
        const bool connected = ML::Connect();
        ML::Testing::SetTimeoutMs(kTimeoutMs);
        return connected;
    }

    TestRouter router;
};

// ---- One time-out, then the action's other calls fail at once ----------------------------

TEST_F(RouterAction, AfterATimeOutTheActionsOtherCallsAreNotSent)
{
    enum class Silence { AfterTheLogin, AtTheLogin, NoConnection };
    const struct {
        const char* name;
        Silence silence;
        std::size_t requestsSent; // by the whole action
        const char* lastError;
    } cases[] = {
        {"router stalls after its login", Silence::AfterTheLogin, 1, kCallTimedOut},
        {"router stalls at the login", Silence::AtTheLogin, 1, kLoginTimedOut},
        {"router accepts no connection", Silence::NoConnection, 0, kLoginTimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ML::Testing::Reset();
        ML::SetPasswordInMemory(router.password());
        ML::SetURLInMemory(router.baseUrl());
        router.clearFaults();
        SilentHost silent;
        switch (c.silence) {
        case Silence::AfterTheLogin:
            ASSERT_TRUE(connectWithTheUsualTimeOut());
            router.setStallAfterLogin(true);
            break;
        case Silence::AtTheLogin:
            router.setFault("sah.Device.Information", "createContext", Fault::Stall);
            break;
        case Silence::NoConnection:
            ML::SetURLInMemory(silent.url());
            break;
        }
        router.clearRequests();
        const ML::Testing::Exchanges start = ML::Testing::ExchangesMade();

        bool wifi = true;
        std::string model = "?";
        bool exists = true;
        bool devices = true;
        std::int64_t brightness = 0;
        std::string firstError;
        const auto elapsed = timed([&] {
            const ML::Action action;
            {
                const ML::Action inner; // ending it does not end the outer action
                wifi = ML::GetWifiState();
                firstError = ML::LastError();
            }
            model = ML::GetLiveboxModel();
            exists = ML::APIExists("NMC.NetworkConfig", "get");
            devices = ML::GetDevices().has_value();
            brightness = ML::GetLEDBrightness("Orange");
        });
        EXPECT_EQ(router.requests().size(), c.requestsSent);
        EXPECT_FALSE(wifi);
        EXPECT_EQ(model, "");
        EXPECT_FALSE(exists);
        EXPECT_FALSE(devices);
        EXPECT_EQ(brightness, -1);
        EXPECT_EQ(firstError, c.lastError);
        EXPECT_EQ(ML::LastError(), c.lastError);
        EXPECT_FALSE(ML::LastErrorIsAuth());
        EXPECT_GE(elapsed, kTimeout - kSlack);
        // One exchange went out, and timed out; the others were held back.
        EXPECT_EQ(ML::Testing::ExchangesMade().sent, start.sent + 1);
        EXPECT_EQ(ML::Testing::ExchangesMade().timedOut, start.timedOut + 1);

        // The next action tries the router again, and outside any action each call waits for its own time-out.
        const std::size_t before = router.requests().size();
        EXPECT_GE(timed([] {
                      const ML::Action next;
                      EXPECT_FALSE(ML::GetWifiState());
                  }),
                  kTimeout - kSlack);
        EXPECT_EQ(router.requests().size(), before + c.requestsSent);
        EXPECT_GE(timed([] {
                      EXPECT_FALSE(ML::GetWifiState());
                      EXPECT_FALSE(ML::GetGuestWifiState());
                  }),
                  2 * (kTimeout - kSlack));
        EXPECT_EQ(router.requests().size(), before + 3 * c.requestsSent);
    }
}

// Operations of the router client that each make one call, with their result as text.
struct Operation {
    const char* name;
    std::function<std::string()> run;
};

std::vector<Operation> routerOperations()
{
    return {
        {"GetWifiState", [] { return std::to_string(ML::GetWifiState()); }},
        {"GetLiveboxModel", [] { return ML::GetLiveboxModel(); }},
        {"GetLEDBrightness", [] { return std::to_string(ML::GetLEDBrightness("White")); }},
        {"APIExists", [] { return std::to_string(ML::APIExists("Screen", "getShowWifiPassword")); }},
        {"GetDevices", [] { return std::to_string(ML::GetDevices().has_value()); }},
        {"SetDeviceName", [] { return std::to_string(ML::SetDeviceName("AA:BB:CC:DD:EE:01", "x")); }},
        {"BlockDevice", [] { return std::to_string(ML::BlockDevice("AA:BB:CC:DD:EE:01")); }},
        {"UnblockDevice", [] { return std::to_string(ML::UnblockDevice("AA:BB:CC:DD:EE:01")); }},
        {"CallAPI", [] { return std::to_string(ML::CallAPI("NMC", "getWANStatus").has_value()); }},
    };
}

// What a call that is not sent gives back is what its own time-out would have
// given: the same result and the same last error text.
TEST_F(RouterAction, CallsNotSentFailAsTheirOwnTimeOutWould)
{
    std::vector<Operation> operations = routerOperations();
    operations.push_back({"GetLastReboot", [] {
                              std::string date = "?";
                              std::string reason = "?";
                              return std::to_string(ML::GetLastReboot(date, reason)) + date + reason;
                          }});
    ASSERT_TRUE(connectWithTheUsualTimeOut());
    router.setStallAfterLogin(true);
    // Outside any action, each waits for its own time-out.
    std::vector<std::pair<std::string, std::string>> timedOut; // result, last error
    for (const auto& operation : operations) {
        router.clearRequests();
        const std::string result = operation.run();
        timedOut.emplace_back(result, ML::LastError());
        EXPECT_FALSE(router.requests().empty()) << operation.name;
    }

    const std::string dead = deadURL();
    const ML::Action action;
    ML::GetWifiState(); // times out
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(operations[i].name);
        // Another last error in between, so that the call not sent must set its own.
        ML::SetURLInMemory(dead);
        ML::GetWifiState();
        ASSERT_NE(ML::LastError(), timedOut[i].second);
        ML::SetURLInMemory(router.baseUrl());
        router.clearRequests();
        EXPECT_EQ(operations[i].run(), timedOut[i].first);
        EXPECT_EQ(ML::LastError(), timedOut[i].second);
        EXPECT_TRUE(router.requests().empty());
    }
}

// A command that was not sent says so, where one that timed out waiting for its
// answer had gone out: the router may be carrying it out.
TEST_F(RouterAction, CommandNotSentIsReportedAsNotDelivered)
{
    ASSERT_TRUE(connectWithTheUsualTimeOut());
    router.setStallAfterLogin(true);
    EXPECT_TRUE(ML::Reboot()); // written, then no answer
    router.clearRequests();
    const ML::Action action;
    EXPECT_FALSE(ML::GetWifiState());
    EXPECT_FALSE(ML::Reboot());
    EXPECT_FALSE(ML::Reset());
    EXPECT_EQ(router.serviceCalls(), std::vector<std::string>{"NMC.Wifi/get"});
    EXPECT_EQ(ML::LastError(), kCallTimedOut);
}

TEST_F(RouterAction, OnlyATimeOutStopsTheAction)
{
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"reply cut short", Fault::Truncated},
        {"reply that is not JSON", Fault::NonJson},
        {"error reply", Fault::ErrorReply},
    };
    // Nothing here is to time out, however long the machine takes.
    ML::Testing::SetTimeoutMs(ML::kTimeoutMs);
    ASSERT_TRUE(ML::Connect());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearFaults();
        router.setFault("NMC.Wifi", "get", c.fault);
        router.clearRequests();
        const ML::Action action;
        EXPECT_FALSE(ML::GetWifiState());
        EXPECT_EQ(ML::GetLiveboxModel(), "Livebox 7");
        EXPECT_EQ(router.serviceCalls(), (std::vector<std::string>{"NMC.Wifi/get", "DeviceInfo/get"}));
    }
    // Nor does a refused connection.
    ML::SetURLInMemory(deadURL());
    const ML::Action action;
    ML::Disconnect();
    EXPECT_FALSE(ML::GetWifiState());
    EXPECT_EQ(ML::LastError(), kCannotConnect);
    ML::SetURLInMemory(router.baseUrl());
    EXPECT_EQ(ML::GetLiveboxModel(), "Livebox 7");
}

// ---- A question to the user ends the memory of a time-out -------------------------------------

// After a time-out the action sends nothing more to that address until the user has
// been asked something; then a router that was only slow answers, and one that stalls
// costs one more time-out, not one per call.
TEST_F(RouterAction, AQuestionToTheUserEndsTheMemoryOfATimeOut)
{
    const struct {
        const char* name;
        bool stalls; // else only NMC.Wifi/get is slow
        Calls afterTheQuestion;
        const char* model;
    } cases[] = {
        {"router slow on one call", false, {"DeviceInfo/get", "NMC.Wifi/get"}, "Livebox 7"},
        {"router stalled", true, {"DeviceInfo/get"}, ""},
    };
    router.setSlowMilliseconds(kSlowMs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearFaults();
        ASSERT_TRUE(connectWithTheUsualTimeOut());
        if (c.stalls) {
            router.setStallAfterLogin(true);
        } else {
            router.setFault("NMC.Wifi", "get", Fault::Slow);
        }
        router.clearRequests();

        const ML::Action action;
        EXPECT_FALSE(ML::GetWifiState());
        EXPECT_EQ(ML::GetLiveboxModel(), "");
        EXPECT_EQ(router.serviceCalls(), Calls{"NMC.Wifi/get"});
        router.clearRequests();
        askTheUser();
        EXPECT_EQ(ML::GetLiveboxModel(), c.model);
        EXPECT_FALSE(ML::GetWifiState());
        EXPECT_FALSE(ML::GetGuestWifiState());
        EXPECT_EQ(router.serviceCalls(), c.afterTheQuestion);
        EXPECT_EQ(router.loginCount(), 0);
        EXPECT_EQ(ML::LastError(), kCallTimedOut);
    }
}

// ---- One refused login per action -------------------------------------------------------------

// Once the router refused a login in an action, the action's later calls with the same
// address and password do not log in again; each fails at once as after its own refusal.
TEST_F(RouterAction, CallsAfterARefusedLoginFailAsTheirOwnRefusalWould)
{
    std::vector<Operation> operations = routerOperations();
    operations.push_back({"Reboot", [] { return std::to_string(ML::Reboot()); }});
    // Nothing here is to time out, however long the machine takes.
    ML::Testing::SetTimeoutMs(ML::kTimeoutMs);
    router.setPassword("changed");
    // Outside any action, each logs in and is refused.
    std::vector<std::pair<std::string, std::string>> refused; // result, last error
    for (const auto& operation : operations) {
        router.clearRequests();
        const std::string result = operation.run();
        refused.emplace_back(result, ML::LastError());
        EXPECT_TRUE(ML::LastErrorIsAuth()) << operation.name;
        EXPECT_GE(router.refusedLoginCount(), 1) << operation.name;
    }

    const std::string dead = deadURL();
    const ML::Action action;
    router.clearRequests();
    ML::GetWifiState(); // refused
    ASSERT_EQ(router.refusedLoginCount(), 1);
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(operations[i].name);
        // Another last error in between, so that the call not sent must set its own.
        ML::SetURLInMemory(dead);
        ML::GetWifiState();
        ASSERT_NE(ML::LastError(), refused[i].second);
        ASSERT_FALSE(ML::LastErrorIsAuth());
        ML::SetURLInMemory(router.baseUrl());
        router.clearRequests();
        EXPECT_EQ(operations[i].run(), refused[i].first);
        EXPECT_EQ(ML::LastError(), refused[i].second);
        EXPECT_TRUE(ML::LastErrorIsAuth());
        EXPECT_TRUE(router.requests().empty());
    }
    // A question to the user does not end it: only another action logs in again.
    askTheUser();
    EXPECT_FALSE(ML::GetWifiState());
    EXPECT_TRUE(router.requests().empty());
}

TEST_F(RouterAction, ARefusedLoginIsRememberedForItsAddressAndPasswordInItsActionOnly)
{
    // Nothing here is to time out, however long the machine takes.
    ML::Testing::SetTimeoutMs(ML::kTimeoutMs);
    ML::Testing::SetGatewayCandidates([] { return std::vector<std::string>{"192.168.1.1"}; });
    ML::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(router.port())});
    const std::string password = router.password();
    const auto twoCalls = [] {
        EXPECT_FALSE(ML::GetWifiState());
        EXPECT_FALSE(ML::GetDevices());
    };
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> calls; // in the action, after its first call was refused
        int refusedLogins;           // by those calls
        int logins;                  // by the whole action
        bool refusedAtTheEnd;
        int refusedByTheNextAction;
    } cases[] = {
        {"later calls of the action", [] { ML::SetPasswordInMemory("wrong"); }, twoCalls, 0, 1, true, 1},
        {"lock-out reply", [&] { router.setLoginLocked(true); }, twoCalls, 0, 1, true, 1},
        {"session dropped, password changed on the router",
         [&] {
             ASSERT_TRUE(ML::Connect());
             router.setPassword("changed");
             router.dropSessions();
         },
         twoCalls, 0, 1, true, 1},
        {"Connect itself", [] { ML::SetPasswordInMemory("wrong"); },
         [] {
             EXPECT_FALSE(ML::Connect());
             EXPECT_FALSE(ML::Connect());
         },
         2, 3, true, 1},
        {"other passwords", [] { ML::SetPasswordInMemory("wrong"); },
         [&] {
             ML::SetPasswordInMemory("other");
             EXPECT_FALSE(ML::GetWifiState());
             ML::SetPasswordInMemory(password);
             EXPECT_TRUE(ML::GetWifiState());
         },
         1, 3, false, 0},
        {"refused at the gateway, where the address moved",
         [&] {
             ML::SetPasswordInMemory("wrong");
             ML::SetURLInMemory(deadURL());
         },
         [] {
             EXPECT_EQ(ML::CurrentURL(), "http://192.168.1.1/");
             EXPECT_FALSE(ML::GetWifiState());
         },
         0, 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ML::Testing::Reset();
        ML::SetURLInMemory(router.baseUrl());
        ML::SetPasswordInMemory(password);
        router.setPassword(password);
        router.setLoginLocked(false);
        c.arrange();
        router.clearRequests();
        {
            const ML::Action action;
            EXPECT_FALSE(ML::GetWifiState());
            ASSERT_EQ(router.refusedLoginCount(), 1);
            c.calls();
            EXPECT_EQ(router.refusedLoginCount(), 1 + c.refusedLogins);
            EXPECT_EQ(router.loginCount(), c.logins);
            EXPECT_EQ(ML::LastErrorIsAuth(), c.refusedAtTheEnd);
            if (c.refusedAtTheEnd) {
                EXPECT_EQ(ML::LastError(), kRefused);
            }
        }
        // The next action tries once more.
        const int before = router.refusedLoginCount();
        {
            const ML::Action next;
            ML::GetWifiState();
            ML::GetGuestWifiState();
        }
        EXPECT_EQ(router.refusedLoginCount(), before + c.refusedByTheNextAction);
    }
}

// ---- The login's attempt at the default gateway ----------------------------------------------

// A time-out at the router's address does not keep the login from the gateway, where a
// router that moved answers. In the same action, a later login tries neither address
// that timed out.
TEST_F(RouterAction, TimeOutAtOneAddressLeavesTheGatewayAttempt)
{
    // The gateway's login is an ordinary exchange under the same time-out: longer
    // than the suite's, so that a loaded machine does not make it time out too.
    constexpr auto kLonger = std::chrono::milliseconds(1000);
    ML::Testing::SetTimeoutMs(kLonger.count());
    ML::Testing::SetGatewayCandidates([] { return std::vector<std::string>{"192.168.1.1"}; });
    const struct {
        const char* name;
        bool oldAddressSilent; // else it refuses connections
        bool gatewayStalls;    // after its login
        bool connected;
        std::size_t gatewayRequests; // by the first login
        int timeOuts;                // of the first login
        const char* lastError;
    } cases[] = {
        {"router moved to the gateway", true, false, true, 2, 1, kLoginTimedOut},
        {"both silent", true, true, false, 1, 2, kLoginTimedOut},
        {"only the gateway silent", false, true, false, 1, 1, kCannotConnect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ML::Testing::Reset();
        ML::SetPasswordInMemory(router.password());
        SilentHost silent;
        const std::string oldAddress = c.oldAddressSilent ? silent.url() : deadURL();
        ML::SetURLInMemory(oldAddress);
        TestRouter gateway(router.password());
        ASSERT_TRUE(gateway.start());
        gateway.setStallSeconds(1);
        gateway.setStallAfterLogin(c.gatewayStalls);
        ML::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(gateway.port())});

        const ML::Action action;
        bool connected = false;
        const ML::Testing::Exchanges start = ML::Testing::ExchangesMade();
        const auto first = timed([&] { connected = ML::Connect(); });
        EXPECT_EQ(connected, c.connected);
        EXPECT_EQ(gateway.requests().size(), c.gatewayRequests);
        EXPECT_EQ(gateway.passwordReceived(), c.connected);
        EXPECT_EQ(ML::LastError(), c.lastError);
        EXPECT_EQ(ML::CurrentURL(), c.connected ? "http://192.168.1.1/" : oldAddress);
        EXPECT_GE(first, c.timeOuts * (kLonger - kSlack));
        EXPECT_EQ(ML::Testing::ExchangesMade().timedOut, start.timedOut + c.timeOuts);
        if (c.connected) {
            continue;
        }

        // Once more in the same action: nothing goes to a silent address, and the outcome is the same.
        const ML::Testing::Exchanges before = ML::Testing::ExchangesMade();
        connected = ML::Connect();
        EXPECT_FALSE(connected);
        EXPECT_EQ(gateway.requests().size(), c.gatewayRequests);
        EXPECT_EQ(ML::LastError(), c.lastError);
        EXPECT_EQ(ML::CurrentURL(), oldAddress);
        EXPECT_EQ(ML::Testing::ExchangesMade().timedOut, before.timedOut);
        // Only the address that refuses connections is tried again.
        EXPECT_EQ(ML::Testing::ExchangesMade().sent, before.sent + (c.oldAddressSilent ? 0 : 1));
    }
}

// An https:// address is the user's choice of an encrypted connection: no attempt at
// the gateway, which would get the password in clear. http:// keeps the attempt.
// Whatever ends the attempt at the address (the handshake's failure or, on a busy
// machine, the time-out), its error is the one the user gets.
TEST_F(RouterAction, NoGatewayAttemptFromAnHttpsAddress)
{
    ML::Testing::SetGatewayCandidates([] { return std::vector<std::string>{"192.168.1.1"}; });
    ML::Testing::SetConnectTo({"192.168.1.1:80:127.0.0.1:" + std::to_string(router.port())});
    const std::string port = std::to_string(kestrane::test::RawHttpServer({}).port());
    const struct {
        std::string address; // where nothing answers in the scheme asked for
        bool gatewayTried;
        const char* error; // of the attempt at the address; nullptr: whatever ended it
    } cases[] = {
        {"https://127.0.0.1:" + std::to_string(router.port()) + "/", false, nullptr}, // the handshake fails
        {"HTTPS://127.0.0.1:" + port + "/", false, kCannotConnect},
        {"http://127.0.0.1:" + port + "/", true, kCannotConnect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ML::Testing::Reset();
        ML::SetPasswordInMemory(router.password());
        ML::SetURLInMemory(c.address);
        Settings::remove(Settings::kLiveboxURL);
        router.clearRequests();
        // The gateway's login has the time to succeed on a busy machine.
        ML::Testing::SetTimeoutMs(c.gatewayTried ? 10000 : kTimeoutMs);

        EXPECT_EQ(ML::Connect(), c.gatewayTried);
        EXPECT_EQ(router.passwordReceived(), c.gatewayTried);
        EXPECT_EQ(router.requests().size(), c.gatewayTried ? 2u : 0u);
        // Nothing else ran since the reset: an error at all is the attempt's.
        EXPECT_FALSE(ML::LastError().empty());
        if (c.error != nullptr) {
            EXPECT_EQ(ML::LastError(), c.error);
        }
        EXPECT_FALSE(ML::LastErrorIsAuth());
        EXPECT_EQ(ML::CurrentURL(), c.gatewayTried ? "http://192.168.1.1/" : c.address);
        EXPECT_EQ(Settings::readString(Settings::kLiveboxURL), c.gatewayTried ? "http://192.168.1.1/" : "");
    }
    // Nor after a refusal at the gateway would have stored it: no request at all went there.
    ML::Testing::Reset();
    ML::SetPasswordInMemory("wrong");
    ML::SetURLInMemory("https://127.0.0.1:" + port + "/");
    router.clearRequests();
    EXPECT_FALSE(ML::Connect());
    EXPECT_TRUE(router.requests().empty());
    EXPECT_EQ(ML::CurrentURL(), "https://127.0.0.1:" + port + "/");
}

} // namespace
