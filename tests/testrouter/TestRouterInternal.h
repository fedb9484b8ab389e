#pragma once

// What the test router's source files share: the reply helpers and the router's
// inner state. Not part of the router's interface.

#include "AsciiCase.h"
#include "TestRouter.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace kestrane::test {

namespace detail {

using Json = TestRouter::Json;

inline constexpr const char* kLoginService = "sah.Device.Information";
inline constexpr const char* kLoginMethod = "createContext";
// setRawReply's service name for every service call but the login.
inline constexpr const char* kEveryService = "*";
inline constexpr const char* kUser = "admin";
inline constexpr const char* kWs1 = "application/x-sah-ws-1-call+json";
inline constexpr const char* kWs4 = "application/x-sah-ws-4-call+json; charset=UTF-8";
inline constexpr const char* kNever = "0001-01-01T00:00:00Z";
inline constexpr int kLockSeconds = 60;

std::string trim(const std::string& text);
std::vector<std::string> splitWords(const std::string& text);
std::string nowIso();
Json error(long code, const std::string& description, const std::string& info);
// A failed call's content: "status" null and one error.
Json failure(long code, const std::string& description, const std::string& info);
Json notFound(const std::string& info);
Json permissionDenied(const std::string& service);
Json status(Json value);
const Json* member(const Json& object, const char* name);
std::string stringParam(const Json& params, const char* name);
std::optional<bool> boolParam(const Json& params, const char* name);
// Compact JSON text; strings that are not valid UTF-8 go out byte for byte.
std::string serialize(const Json& value);

// A reply's content ("status", "data", "errors"), as JSON text: large members
// of the state are serialized where they stand instead of being copied first.
struct Content {
    Content(const Json& json)
        : text(serialize(json))
    {}
    explicit Content(std::string serialized)
        : text(std::move(serialized))
    {}
    std::string text;
};

Content statusOf(const Json& value);

// The Devices/get content of the records matching a "Tags" expression; nothing
// when the expression does not parse.
std::optional<std::string> filterDevices(const Json& devices, const std::string& expression);

Json rebootRecord(const char* bootDate, const char* bootReason, const char* shutdownDate, const char* shutdownReason);
// The largest record number among the keys (-1 when none is a number).
long newestRecord(const Json& records);
void setRadiosUp(Json& interfaceMibs, bool up);

} // namespace detail

using namespace detail;

struct TestRouter::Impl {
    struct Misbehaviour {
        Fault fault = Fault::None;
        bool raw = false;
        int httpStatus = 200;
        // Shared with every reply that sends it: a raw device list runs to megabytes.
        std::shared_ptr<const std::string> body;
    };

    struct Reply {
        int httpStatus = 200;
        std::string contentType;
        std::string body;
        std::vector<std::string> cookies;
        Fault transport = Fault::None;              // Stall, Drop, Truncated or ManyHeaderLines: handled by the caller
        std::shared_ptr<const std::string> rawBody; // sent instead of body, without a copy
        std::chrono::milliseconds delay{0};         // Slow: how long to wait before answering
        bool refused = false;                       // a login refused or locked out
        std::string logLine;                        // setRequestLog's line, when one is set
    };

    mutable std::mutex mutex;
    std::condition_variable wake; // ends stalls early when the router stops
    bool stopping = false;

    std::string password;
    bool locked = false;
    std::chrono::steady_clock::time_point lockedSince;
    Json state = TestRouter::defaultState();
    std::vector<Request> requests;
    std::map<std::string, std::string> sessions; // context id → "name=value" of the sessid cookie
    std::map<std::pair<std::string, std::string>, Misbehaviour> faults;
    int stallSeconds = 12;
    int slowMilliseconds = 10600;
    std::function<void(const std::string&)> requestLog;
    bool stallAfterLogin = false;
    std::size_t extraHeaderLines = 1000;
    std::atomic<std::uint64_t> streamed{0};
    std::mt19937_64 random{std::random_device{}()};
    std::string cookiePrefix;                       // the 8 hex digits of this router's cookie names
    std::map<std::string, std::string> deviceLists; // Devices/get content by expression, until the state changes
    std::string fixedContextId;                     // setSessionValues
    std::string fixedSessid;
    Reply notARouter = notARouterReply(0, {}, {}); // setNotARouter: answers everything unless its status is 0

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tcpNoDelay = false; // setTcpNoDelay, read by start()

    std::string randomBase64(std::size_t bytes)
    {
        std::vector<unsigned char> raw(bytes);
        for (auto& byte : raw) {
            byte = static_cast<unsigned char>(random() & 0xFF);
        }
        std::string text(4 * ((bytes + 2) / 3) + 1, '\0');
        const int length =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), raw.data(), static_cast<int>(raw.size()));
        text.resize(static_cast<std::size_t>(length));
        return text;
    }

    std::optional<Misbehaviour> misbehaviour(const std::string& service, const std::string& method, bool login) const
    {
        for (const auto& key : {std::pair{service, method}, std::pair{service, std::string()}}) {
            const auto it = faults.find(key);
            if (it != faults.end()) {
                return it->second;
            }
        }
        if (!login) {
            if (const auto every = faults.find({kEveryService, std::string()}); every != faults.end()) {
                return every->second;
            }
        }
        return std::nullopt;
    }

    // A setting for a whole service (empty method) replaces those of its methods.
    void setMisbehaviour(const std::string& service, const std::string& method, Misbehaviour misbehaviour)
    {
        if (method.empty()) {
            std::erase_if(faults, [&](const auto& entry) { return entry.first.first == service; });
        }
        if (misbehaviour.raw || misbehaviour.fault != Fault::None) {
            faults[{service, method}] = std::move(misbehaviour);
        } else {
            faults.erase({service, method});
        }
    }

    static Reply notARouterReply(int httpStatus, std::string contentType, std::string body)
    {
        Reply reply;
        reply.httpStatus = httpStatus;
        reply.contentType = std::move(contentType);
        reply.body = std::move(body);
        return reply;
    }

    Reply handle(const httplib::Request& httpRequest);
    Reply respond(const Request& request, bool bodyIsJson);
    Reply login(const Request& request, bool bodyIsJson);
    // A service call with a valid session, answered by its fake: the tables at the top of
    // TestRouterServices.cpp lead to it; a call they do not know is "not found".
    Content call(const std::string& service, const std::string& method, const Json& params);
    bool sessionValid(const Request& request) const;
    void reboot(const std::string& reason);

    // ---- The fake services (TestRouterServices.cpp) ----
    // One handler per method, except for the services that take every method through
    // one handler, which gets the whole call.
    struct Call {
        const std::string& service;
        const std::string& method;
        const Json& params;
        std::string name; // after a family's prefix: the LED, the interface, the device key
    };
    Content nmcWanStatus(const Json& params);
    Content nmcReboot(const Json& params);
    Content nmcReset(const Json& params);
    Content wifiSet(const Json& params);
    Content guestSet(const Json& params);
    Content networkConfigEnable(const Json& params);
    Content networkConfigBackup(const Json& params);
    Content networkConfigRestore(const Json& params);
    Content showWifiPasswordSet(const Json& params);
    Content powerProfilesGet(const Json& params);
    Content wifiScheduleEnable(const Json& params);
    Content voiceRing(const Json& params);
    Content led(const Call& call);
    Content nemoIntf(const Call& call);
    Content devices(const Call& call);
    Content devicesGet(const Json& devices, const Json& params);
    Content devicesDevice(const Call& call);
    Content scheduler(const Call& call);
};

} // namespace kestrane::test
