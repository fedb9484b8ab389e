#pragma once

// The router client: one session with the Livebox's local web service and one
// function per query or command. Module-level state, never instantiated.
// Every function catches its own failures: nothing throws past this header.

#include "ReplyRead.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ModuleLivebox {

using Json = ReplyRead::Json;
// A parsed reply, or nothing when the exchange failed.
using Reply = ReplyRead::Reply;

// The router's default LAN address, in router base address form.
inline constexpr const char* kDefaultURL = "http://livebox.home/";

// ---- Session and web-service calls -----------------------------------------
bool Connect();
void Disconnect();
Reply CallAPI(const std::string& service, const std::string& method, const Reply& parameters = std::nullopt);
void CallAPIVoid(const std::string& service, const std::string& method, const Reply& parameters = std::nullopt);
bool ReplyIsSuccess(const Reply& reply);
bool APIExists(const std::string& service, const std::string& method);
std::string LastError();
bool LastErrorIsAuth();
void SetPasswordInMemory(const std::string& password);

// Used inside the module; public so that they can be tested on their own.
bool TryConnect();
std::string ExtractSessid(const std::string& setCookie);
// Text of a failed exchange: 0 means "not a transport failure" (unreadable
// reply); negative codes are the transport codes listed in the .cpp.
std::string NetworkErrorMessage(long code);
// A reply body as JSON: a byte-order mark before it is skipped, empty or blank
// gives {}, bytes that are not UTF-8 and escaped lone surrogates become U+FFFD,
// text that is not JSON or that ReplyRead::Parse refuses gives nothing.
Reply ParseReply(const std::string& body);
// The newest record of a "NMC.Reboot.Reboot" / "get" reply: its boot date and the
// label of its reason; false when the reply does not give both.
bool ReadLastReboot(const Reply& reply, std::string& bootDate, std::string& reason);

// ---- User actions -------------------------------------------------------------
// Everything one user action asks of the router (the launch with the main window's
// opening, a refresh, a switch, a device action, a maintenance command) runs inside
// one Action. Once an exchange times out inside it, its later exchanges with the
// same address are not sent until the user is asked something (UserWait): they
// fail at once as that one did, so that a router that stopped answering costs one
// time-out per action and question, not one per call. Another address (the login's
// attempt at the default gateway) is still tried. Once the router refuses a login
// inside it, the logins of its later service calls with the same address and
// password are not sent either: those calls fail at once as after their own
// refusal (LastErrorIsAuth); Connect itself, which the dialogs' Valider calls, still
// sends the password each time. Actions nest: an inner one is part of the outer
// one. Outside any action each exchange waits for its own time-out and each call
// logs in as it needs.
class Action final {
public:
    Action();
    ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
};

// ---- Queries and commands ---------------------------------------------------
void SetWifi(bool on);
void SetGuestWifi(bool on);
void SetScheduler(bool on);
void SetAutoBackup(bool on);
void SetShowWifiPassword(bool on);
void SetLEDBrightness(const std::string& led, std::int64_t brightness);
void Ring(const std::string& ringTone);
// The three commands after which the router drops its connection give true when
// the request went out (answered or not: a rebooting router may never answer),
// false when it could not be delivered (no session, or nothing was written).
bool Reboot();
bool Reset();
void ForceBackup();
bool ForceRestore();

bool GetWifiState();
bool GetGuestWifiState();
std::string GetLiveboxModel();
bool GetAutoBackupState();
std::string GetLastBackupDate();
bool GetSchedulerState();
bool GetShowWifiPasswordState();
std::string GetFirewallLevel();
std::int64_t GetLEDBrightness(const std::string& led);
bool GetLastReboot(std::string& bootDate, std::string& reason);
std::string RebootReasonLabel(const std::string& shutdownReason, const std::string& bootReason);

Reply GetDeviceInfo();
Reply GetWANStatus();
Reply GetMemoryStatus();
Reply GetRebootInfo();
Reply GetUPnPInfo();
Reply GetUSBInfo();
Reply GetWifiRadios();
Reply GetGuestVAPs();
Reply GetDHCPConfig();
Reply GetEthernetPorts();

// ---- Devices ----------------------------------------------------------------
// The members read of each device record: all the devices list shows or acts on.
// The others (a dozen more, with nested lists) are left out while the reply is
// read, so that a network of thousands of devices takes little memory. Readers
// of the records find a member by its place here (DeviceMemberIndex).
inline constexpr std::string_view kDeviceMembers[] = {
    "Key", "Name", "Active", "Tags", "OperatingFrequencyBand", "IPAddress", "IPv4Address", "LastConnection"};
// Of the entries of its address list ("IPv4Address"), only the address itself.
inline constexpr std::string_view kDeviceAddressMembers[] = {"Address"};

// The place of `name` in one of the lists above. A name that is not in the list
// does not compile: a member read but never kept would always read as absent.
template <std::size_t N>
consteval std::size_t DeviceMemberIndex(const std::string_view (&members)[N], std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (members[i] == name) {
            return i;
        }
    }
    throw "not a member the devices call keeps";
}

// The devices list shows a row per record, and a row costs about 400 bytes besides
// its texts, far more than the record's parsed values: a list of more records than
// this (ten times the largest network the benchmark tries, which no router holds)
// is refused as unreadable while it is read, so that the rows take 40 MB at most.
// The USB entries, a row each in the router tab, are bounded alike.
inline constexpr std::size_t kMaxDevices = 100000;
// The router's device records (an array), each with the members above when sent.
Reply GetDevices();
// The device records of a "Devices" / "get" reply body, read as GetDevices reads
// them (nothing when it gives none); public so that it can be tested on its own.
Reply ParseDevicesReply(const std::string& body);
bool SetDeviceName(const std::string& key, const std::string& name);
bool DeleteDevice(const std::string& key);
bool HasDeviceSchedule(const std::string& key);
bool OverrideDeviceSchedule(const std::string& key, const std::string& mode);
bool BlockDevice(const std::string& key);
bool UnblockDevice(const std::string& key);

// ---- Router address -----------------------------------------------------------
std::string CleanURL(const std::string& address);
void LoadURLFromPrefs();
void SaveURLToPrefs(const std::string& address);
void SetURLInMemory(const std::string& address);
std::string CurrentURL();

// ---- Stored password ------------------------------------------------------------
bool LoadPasswordFromPrefs();
void SavePasswordToPrefs(const std::string& password);
void ClearStoredPassword();

// ---- Default gateway ----------------------------------------------------------------
std::string GetDefaultGateway();
bool IsPrivateIPv4(const std::string& address);

// ---- Seams for tests, demos and benchmarks ---------------------------------------------
// Time-out of a router exchange, connection included, in milliseconds.
inline constexpr long kTimeoutMs = 10000;

namespace Testing {
// Puts every piece of session state back to its start value (address, user,
// password, context, cookie, last error, refused flag). Seams are kept.
void Reset();
// Replaces the routing-table lookup: returns the default routes' gateways in order.
void SetGatewayCandidates(std::function<std::vector<std::string>()> lookup);
// libcurl CURLOPT_CONNECT_TO entries ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT"),
// so that a test reaches the test router under another address without leaving loopback.
void SetConnectTo(std::vector<std::string> entries);
// Time-out of a router exchange, in milliseconds (kTimeoutMs unless changed).
void SetTimeoutMs(long ms);
// Longest reply body read from the router, in bytes (Http::kMaxBodyBytes unless
// changed), so that a test reaches the cap with a small reply.
void SetMaxReplyBytes(std::size_t bytes);
// Exchanges handed to the transport since the last Reset (those an action held
// back are not), and how many of them timed out: what a test counts where the
// clock would depend on the machine's speed.
struct Exchanges {
    int sent = 0;
    int timedOut = 0;
};
Exchanges ExchangesMade();
// Runs before every exchange with the router (nothing when empty): a test makes it
// throw to stand for a failure the module does not expect, such as memory running out.
void SetBeforeExchange(std::function<void()> hook);
} // namespace Testing

} // namespace ModuleLivebox
