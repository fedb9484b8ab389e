#pragma once

// A Livebox stand-in: a real HTTP server on 127.0.0.1 that speaks the router's
// web service (login, session headers and cookie, every service we call), keeps
// the state of one router that commands change, records every request, and
// misbehaves on demand. Used by the integration and GUI tests, the benchmark and
// the demo. Handlers run on the server's threads: every member is thread-safe.
//
// ---- Web service ----
// POST /ws. Login: "sah.Device.Information" / "createContext" with the header
// "Authorization: X-Sah-Login" and the parameters applicationName, username
// ("admin") and password. Accepted: HTTP 200 {"status":0,"data":{"contextID",
// "username","groups"}} and two Set-Cookie headers, "<8 hex>/accept-language=…"
// first, then "<8 hex>/sessid=<base64>; path=/; SameSite=Strict; HttpOnly".
// Refused: HTTP 200 {"status":null,"errors":[{"error":13,...}]}. Locked: HTTP 401
// {"errors":[{"description":…,"waittime":N}]} without "status".
// A service call needs "X-Context: <ctx>", "Authorization: X-Sah <ctx>" and a
// Cookie holding the session's sessid piece, else error 13 "Permission denied"
// with the service as "info". An unknown service or method gives error 196618
// "Object or parameter not found" with the object path as "info". Replies are
// {"result":{…}} for ws-1 calls, bare for ws-4 calls and for the login.
//
// ---- State layout (defaultState(); read with state(), change with editState()) ----
// A Livebox 7. Each member, the call that serves it and the calls that change it
// (the fakes are in TestRouterServices.cpp, reached through the tables of Impl::call):
//   "deviceInfo"     object   DeviceInfo/get → status. NMC/reboot: UpTime 0,
//                             NumberOfReboots+1; NMC/reset: ResetOccurred true;
//                             NMC.NetworkConfig/launchNetworkRestore: RestoreOccurred true.
//   "memory"         object   DeviceInfo.MemoryStatus/get → status ("Total", "Free", kB).
//   "upnp"           object   UPnP-IGD/get → status.
//   "wan"            object   NMC/getWANStatus → "status": true, "data": this.
//   "rebootInfo"     object   NMC.Reboot/get → status (BootCounter…); NMC/reboot counts up.
//   "rebootRecords"  object   NMC.Reboot.Reboot/get → status: records keyed "131"…"134"
//                             (BootDate, BootReason, ShutdownDate, ShutdownReason).
//                             NMC/reboot closes the newest one (ShutdownReason = the
//                             call's "reason", "GUI_Reboot") and adds the next number.
//   "firewallLevel"  string   Firewall/getFirewallLevel → status ("Medium").
//   "wifi"           object   NMC.Wifi/get → status; NMC.Wifi/set sets "Enable" and
//                             "Status", and RadioStatus / VAPStatus of nemo.lan.
//   "guest"          object   NMC.Guest/get → status; NMC.Guest/set sets "Enable",
//                             "Status" ("Enabled"/"Disabled") and VAPStatus of nemo.guest.
//   "networkConfig"  object   NMC.NetworkConfig/get → status ("Enable", "ConfigDate");
//                             enableNetworkBR {"state"} sets Enable/Status;
//                             launchNetworkBackup sets ConfigDate to now (UTC).
//   "showWifiPassword" bool   Screen/getShowWifiPassword → status; setShowWifiPassword {"Enable"}.
//   "powerProfiles"  object   PowerManagement/getProfiles {"profile"} → status holds the
//                             asked profile ("WiFi": {"Activate"…}), all without "profile";
//                             WiFiScheduler/enableSchedule {"enable"} sets WiFi.Activate.
//   "leds"           object   keyed by LED name ("Orange", "White"): LEDs.LED.<name>/get
//                             → status; set {"Brightness"} stores it. Other names: 196618.
//   "callList"       array    VoiceService.VoiceApplication/getCallList → status;
//                             ring {"ringtone"?} → status true, nothing stored.
//   "dhcpPools"      object   DHCPv4.Server/getDHCPServerPool → status ("default", "guest").
//   "nemo"           object   keyed by interface ("lan", "guest"), each keyed by MIB
//                             ("wlanradio", "wlanvap", "eth"): NeMo.Intf.<intf>/getMIBs
//                             {"mibs":"a b"} → status holds the asked MIBs the interface
//                             has (all without "mibs"). Erase "guest" for a router
//                             without a guest interface (196618, as on a Livebox 3).
//                             lan: rad2g0/rad5g0/rad6g0, vap2g0priv0/vap5g0priv0/
//                             vap6g0priv0, ETH0…ETH4 (ETH2, ETH4 without link: -1);
//                             guest: vap2g0guest0, vap5g0guest0.
//   "devices"        array    every device record the router knows: clients, the
//                             router itself ("self"), two USB entries ("usb"), voice
//                             handsets ("voice"). Devices/get {"expression"} returns the
//                             records whose "Tags" words satisfy it ("and", "or", "!",
//                             "not", "&&", "||", parentheses; an object of expressions
//                             gives an object of lists; no expression: every record).
//                             "physical and !self and !voice" gives the 14 clients,
//                             "usb" the two USB entries. Devices.Device.<Key>/setName
//                             {"name"} renames; Devices/destroyDevice {"key"} removes
//                             (status false for an unknown key). "Tags" is stored data:
//                             blocking does not change it. A string that is not
//                             valid UTF-8 (a name, say) goes out byte for byte.
//   "schedules"      object   keyed by type ("ToD"), then by ID (device key): the
//                             "info" object of Scheduler/addSchedule. getSchedule
//                             {"type","ID"} → status true, data.scheduleInfo, or status
//                             false when there is none; overrideSchedule {"type","ID",
//                             "override"} sets "override" (status false when none).
//                             Default: "Console de Léa" blocked (override "Disable",
//                             Tags with "wan-blocked"), "Tablette [Enfants]" with a
//                             schedule that allows it (override "Enable").
// The default clients (keys are MAC addresses, names with accents, a U+2019 and
// brackets): active and inactive, Wi-Fi on 2.4, 5 and 6 GHz, Ethernet
// ("OperatingFrequencyBand": null), one never seen ("LastConnection"
// "0001-01-01T00:00:00Z"), one whose "IPAddress" is empty (address only in
// "IPv4Address"). See defaultState() in TestRouter.cpp for the values.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrane::test {

class TestRouter {
public:
    using Json = nlohmann::ordered_json;

    struct Request {
        std::string httpMethod;                                   // "POST"
        std::string path;                                         // "/ws"
        std::vector<std::pair<std::string, std::string>> headers; // by name: httplib keeps no arrival order
        std::string body;
        bool isLogin = false; // sah.Device.Information / createContext
        std::string service;  // empty when the body was not a service call
        std::string method;
        Json parameters;           // the body's "parameters" member (null when absent)
        int peerPort = 0;          // the client's port: one per connection
        bool loginRefused = false; // a login answered with the refusal or the lock-out reply

        // Value of a header (name compared ignoring case), empty when absent.
        std::string header(const std::string& name) const;
    };

    // How a call may misbehave (see setFault). A fixed reply (setRawReply), Http500Json,
    // EmptyBody, NonJson, Stall and Drop come before the session check, as a broken
    // router or proxy would; NotFound and ErrorReply answer only a valid session
    // (without one the call gets error 13). A ws-4 call or the login gets the error
    // replies without the "result" wrapper. Slow answers as usual, only late.
    enum class Fault {
        None,
        NotFound,    // {"result":{"status":null,"errors":[{"error":196618,"description":"Object or parameter not
                     // found",...}]}}
        ErrorReply,  // {"result":{"status":null,"errors":[{"error":1,"description":"Error",...}]}}
        Http500Json, // HTTP 500 whose body is an error reply as ErrorReply
        EmptyBody,   // HTTP 200, empty body
        NonJson,     // HTTP 200, "<html>…" body
        Stall,       // no answer before stallSeconds (default 12 s), then closes
        Slow,        // carried out at once, answered as usual after setSlowMilliseconds (default 10.6 s)
        Drop,        // closes the connection without answering (the client reads nothing)
        Truncated,   // sends the headers and half of the usual body, then closes
        EndlessBody, // HTTP 200, a chunked body that never ends (until the client leaves)
        HugeBody,    // HTTP 200, a body of kHugeBodyBytes, streamed (never held in memory)
        // The usual reply, written by the router itself: the status line, "Content-Type",
        // "Content-Length" and "Connection: close", then setExtraHeaderLines() empty
        // fields "X:" (4 bytes a line), then the login's two "Set-Cookie"; then the body,
        // and it closes. 74,000 lines stay below libcurl's own limit of 300 KB.
        ManyHeaderLines,
    };
    static constexpr std::uint64_t kHugeBodyBytes = std::uint64_t{100} << 20;

    explicit TestRouter(std::string password = "demo-password");
    ~TestRouter();
    TestRouter(const TestRouter&) = delete;
    TestRouter& operator=(const TestRouter&) = delete;

    // Binds 127.0.0.1 on a free port (or the given one) and serves from a background
    // thread; returns once it serves. State, record and faults stay across stop/start.
    bool start(int port = 0);
    // Serves with TCP_NODELAY set from the next start() on. Off by default: the
    // router's web server, like most small servers, keeps Nagle's algorithm on.
    // For side-by-side comparisons only.
    void setTcpNoDelay(bool on);
    // Ends stalled exchanges and idle connections, then waits for the server's threads.
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:<port>/"

    // ---- Record ----
    std::vector<Request> requests() const;
    // Service calls only (logins excluded), as "service/method", in arrival order.
    std::vector<std::string> serviceCalls() const;
    int loginCount() const;
    // Logins answered with the refusal or the lock-out reply.
    int refusedLoginCount() const;
    void clearRequests();
    // Called with a line for each request as it is answered or held ("login accepted",
    // "login refused", "login locked out" or "Service/method", then " (slow)" or
    // " (stalled)" when it answers late or not at all). On the server's threads.
    void setRequestLog(std::function<void(const std::string&)> log);

    // ---- State ----
    // The router's state as one JSON document, members as documented at the top
    // of this file. Commands change it. editState runs its function under the
    // router's lock: it must not call the router.
    Json state() const;
    void setState(Json state);
    void editState(const std::function<void(Json&)>& edit);
    static Json defaultState();

    // ---- Login and sessions ----
    void setPassword(std::string password);
    std::string password() const;
    // Refuses every login with the lock-out reply (HTTP 401, "waittime").
    void setLoginLocked(bool locked);
    // Forgets every session, as a reboot does: later calls get error 13.
    void dropSessions();
    int sessionCount() const; // each accepted login opens one

    // ---- Faults ----
    // service "sah.Device.Information" with method "createContext" targets the login.
    // An empty method applies the fault to every method of the service and replaces
    // what was set for its methods before; Fault::None clears.
    void setFault(const std::string& service, const std::string& method, Fault fault);
    // Shortcut: the router lacks this service (NotFound for every method).
    void removeService(const std::string& service);
    // A fixed reply for one call (or, with an empty method, every call of the
    // service; with the service "*", every service call but the login, unless one
    // of its own is set): HTTP status and raw body, sent with or without a session.
    void setRawReply(const std::string& service, const std::string& method, int httpStatus, std::string body);
    // Devices/get answers (raw, with or without a session) the physical devices of
    // the state, the first of them holding a member "Deep" nested `depth` arrays deep.
    void setDeepDeviceRecord(std::size_t depth);
    void setStallSeconds(int seconds);
    // How late a Slow call answers.
    void setSlowMilliseconds(int milliseconds);
    // Accepts logins as usual and stalls every other request (Stall), as a router
    // that hangs once logged in does. clearFaults() ends it too.
    void setStallAfterLogin(bool stall);
    // Extra header lines of a ManyHeaderLines reply (default 1000).
    void setExtraHeaderLines(std::size_t lines);
    // Body bytes handed to the connections by EndlessBody and HugeBody replies so far.
    std::uint64_t streamedBytes() const;
    void clearFaults();

    // ---- Hostile session values ----
    // Accepted logins hand out this contextID and this sessid cookie value (after
    // "<8 hex>/sessid=") instead of random ones; empty texts: random again.
    void setSessionValues(std::string contextId, std::string sessid);

    // ---- Not a router ----
    // A device that is not a Livebox: every request, on any path, gets this HTTP
    // status and body (and is recorded). A status of 0 turns it back into a router.
    void setNotARouter(int httpStatus, std::string contentType, std::string body);
    // Whether any recorded request carried the router's password.
    bool passwordReceived() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kestrane::test
