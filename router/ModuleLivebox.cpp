#include "ModuleLivebox.h"

#include "AsciiCase.h"
#include "DefaultGateway.h"
#include "EncryptionModule.h"
#include "HttpClient.h"
#include "ReplyRead.h"
#include "Settings.h"
#include "UserWait.h"

#include <QString>

#include <charconv>
#include <string_view>
#include <utility>

namespace ModuleLivebox {

namespace {

constexpr const char* kLoginContentType = "application/x-sah-ws-4-call+json";
constexpr const char* kCallContentType = "application/x-sah-ws-1-call+json";
constexpr const char* kRefusedText = "Mot de passe refusé par la Livebox";
constexpr const char* kCallFailedPrefix = "appel API échoué : ";
constexpr const char* kDevicesUnavailable = "la liste des appareils est momentanément indisponible.";
constexpr const char* kNotFoundDescription = "Object or parameter not found";
// Where a "Devices" / "get" reply holds its records. The devices list reads of
// them only what it shows; the USB entries, a row each of the router tab, are
// read whole. Both are as long as a list the window can hold at most.
constexpr std::string_view kDeviceListPath[] = {"result", "status"};
constexpr ReplyRead::ListMembers kDeviceList{kDeviceListPath, kDeviceMembers, kDeviceAddressMembers, kMaxDevices};
constexpr ReplyRead::ListMembers kUsbList{kDeviceListPath, {}, {}, kMaxDevices};
// The router's answer to a call made with an unknown or expired context.
constexpr long long kPermissionDeniedCode = 13;

// The single router session of the process.
struct State {
    std::string url = kDefaultURL;
    std::string user = "admin";
    std::string pwd;
    std::string ctxId;
    std::string cookie;
    std::string lastErr;
    bool authRefused = false;
    bool lastCallSent = false; // the last service call's request was written
    // Actions open (nested ones counted); the addresses that timed out in them since
    // the user was last asked something (the UserWait marks then); the address and
    // password pairs whose login the router refused in them.
    int actionDepth = 0;
    std::vector<std::string> timedOutURLs;
    Testing::Exchanges exchanges;
    std::uint64_t timedOutMarks = 0;
    std::vector<std::pair<std::string, std::string>> refusedLogins;
    // One handle for every exchange (the main window makes dozens in a row), each
    // exchange on a connection of its own.
    Http::Session http;
};

// What tests, demos and the benchmark replace; Testing::Reset keeps them.
struct Seams {
    std::function<std::vector<std::string>()> gatewayCandidates;
    std::vector<std::string> connectTo;
    long timeoutMs = kTimeoutMs;
    std::size_t maxReplyBytes = Http::kMaxBodyBytes;
    std::function<void()> beforeExchange;
};

State gState;
Seams gSeams;

// ---- Text helpers -------------------------------------------------------------

QString qs(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// ---- Reading router replies without throwing ------------------------------------

const Json* path(const Reply& reply, std::initializer_list<std::string_view> names)
{
    return reply ? ReplyRead::Path(&*reply, names) : nullptr;
}

// A reboot-record key read as a decimal number, any fraction dropped: "12.5"
// and "12." are 12, ".5" is 0; nothing for any other text or a whole part that
// overflows.
std::optional<std::int64_t> recordNumber(std::string_view key)
{
    const auto point = key.find('.');
    const std::string_view whole = key.substr(0, point);
    if (point != std::string_view::npos) {
        // Digits only, as many as may come: they are matched, never kept, so an
        // out-of-range fraction still counts as digits.
        const std::string_view fraction = key.substr(point + 1);
        const char* end = fraction.data() + fraction.size();
        std::uint64_t ignored = 0;
        if (std::from_chars(fraction.data(), end, ignored).ptr != end) {
            return std::nullopt;
        }
    }
    if (whole == "-" || whole == "+" || whole.empty()) {
        return point != std::string_view::npos && key.size() > point + 1 ? std::optional<std::int64_t>(0)
                                                                         : std::nullopt;
    }
    return ReplyRead::ParseInteger(whole.front() == '+' ? whole.substr(1) : whole);
}

// Runs a public operation so that nothing escapes the module, whatever happens.
template <typename Result, typename Body>
Result safely(Result fallback, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

// The same for an operation that talks to the router: its failure must not leave
// the text of an earlier one, which the caller's message would show as the cause.
template <typename Result, typename Body>
Result safelyCalling(Result fallback, Body&& body, const char* prefix = kCallFailedPrefix) noexcept
{
    try {
        return body();
    } catch (...) {
        try {
            gState.lastErr = std::string(prefix) + NetworkErrorMessage(0);
        } catch (...) {
            gState.lastErr.clear();
        }
        return fallback;
    }
}

// A login: its failure has a text of its own, without the call's prefix.
template <typename Result, typename Body>
Result safelyLoggingIn(Result fallback, Body&& body) noexcept
{
    return safelyCalling(std::move(fallback), std::forward<Body>(body), "");
}

// ---- One exchange with the router ---------------------------------------------------

struct Exchange {
    Reply json;    // the parsed reply, or nothing on failure
    long code = 0; // transport code when the transport failed, else 0 (unreadable)
    Http::Result http;
};

Reply parseReply(const std::string& body, const ReplyRead::ListMembers* kept)
{
    return safely<Reply>(std::nullopt, [&]() -> Reply {
        const std::string_view text = ReplyRead::SkipByteOrderMark(body);
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            return Json(boost::json::object());
        }
        return ReplyRead::Parse(text, kept);
    });
}

// Whether an exchange with this address timed out in the action under way, and
// the user has not been asked anything since: after a question, a router that
// was only slow may well answer.
bool timedOutInThisAction(const std::string& url)
{
    if (gState.timedOutMarks != UserWait::Marks()) {
        gState.timedOutURLs.clear();
        gState.timedOutMarks = UserWait::Marks();
    }
    for (const std::string& timedOut : gState.timedOutURLs) {
        if (AsciiCase::Equals(timedOut, url)) {
            return true;
        }
    }
    return false;
}

// `kept`, when given, names the list records' members that are read at all.
Exchange post(std::vector<std::string> headers, const char* contentType, const Json& body,
              const ReplyRead::ListMembers* kept = nullptr)
{
    Http::Request request;
    request.method = "POST";
    request.url = gState.url + "ws";
    request.headers = std::move(headers);
    request.headers.push_back(std::string("Content-Type: ") + contentType);
    // Invalid UTF-8 given by a caller is replaced rather than thrown about.
    request.body = ReplyRead::Serialize(body);
    request.timeoutMs = gSeams.timeoutMs;
    request.maxBodyBytes = gSeams.maxReplyBytes;
    request.connectTo = gSeams.connectTo;

    if (gSeams.beforeExchange) {
        gSeams.beforeExchange();
    }
    Exchange exchange;
    if (timedOutInThisAction(gState.url)) {
        // This address already made the action wait once: fail as that exchange did, without sending.
        exchange.code = Http::kTimedOut;
        exchange.http.error = Http::kTimedOut;
        exchange.http.errorMessage = "not sent: the address timed out earlier in this action";
        return exchange;
    }
    exchange.http = gState.http.perform(request);
    ++gState.exchanges.sent;
    if (exchange.http.error == Http::kTimedOut) {
        ++gState.exchanges.timedOut;
        if (gState.actionDepth > 0) {
            gState.timedOutURLs.push_back(gState.url);
        }
    }
    if (!exchange.http.ok()) {
        // A reply too long to be the router's own is as unreadable as one that is not JSON.
        exchange.code = exchange.http.error == Http::kReplyTooLarge ? 0 : exchange.http.error;
        return exchange;
    }
    exchange.json = parseReply(exchange.http.body, kept);
    return exchange;
}

Json callBody(const std::string& service, const std::string& method, const Reply& parameters)
{
    boost::json::object body;
    body["service"] = service;
    body["method"] = method;
    body["parameters"] = (parameters && !parameters->is_null()) ? *parameters : Json(boost::json::object());
    return body;
}

// One service call with the current session; nothing (and the last error set) on failure.
Reply callOnce(const std::string& service, const std::string& method, const Reply& parameters,
               const ReplyRead::ListMembers* kept)
{
    const std::string& ctx = gState.ctxId;
    Exchange exchange = post(
        {"Authorization: X-Sah " + ctx, "X-Context: " + ctx, "Cookie: " + gState.cookie + "; sah/contextId=" + ctx},
        kCallContentType, callBody(service, method, parameters), kept);
    gState.lastCallSent = exchange.http.requestSent;
    if (!exchange.json) {
        gState.lastErr = std::string(kCallFailedPrefix) + NetworkErrorMessage(exchange.code);
    }
    return std::move(exchange.json);
}

// Session values go verbatim into request headers: take only short tokens of
// visible ASCII, without the cookie separators, so that a reply cannot add a
// header, a cookie or a request of its own. Real ones are a few dozen letters,
// digits and "/+=".
constexpr std::size_t kMaxSessionValue = 256;

bool isSessionValue(const std::string& value)
{
    if (value.empty() || value.size() > kMaxSessionValue) {
        return false;
    }
    for (const char c : value) {
        if (c < '!' || c > '~' || c == ';' || c == ',') {
            return false;
        }
    }
    return true;
}

// Before the password goes to a device that is only the default gateway, one
// call without credentials must show that it speaks the router's web service:
// a router refuses it, but inside a "result" object.
bool speaksRouterService()
{
    const Exchange exchange = post({}, kCallContentType, callBody("DeviceInfo", "get", std::nullopt));
    const Json* result = path(exchange.json, {"result"});
    return result != nullptr && result->is_object();
}

// The router answers error 13 "Permission denied" once it has dropped the session.
bool sessionDropped(const Json& reply)
{
    const Json* errors = ReplyRead::Member(ReplyRead::Member(&reply, "result"), "errors");
    if (errors == nullptr || !errors->is_array()) {
        return false;
    }
    for (const Json& error : errors->get_array()) {
        const auto code = ReplyRead::IntegerOrDigits(ReplyRead::Member(&error, "error"));
        if (code && *code == kPermissionDeniedCode) {
            return true;
        }
    }
    return false;
}

// A login reply that refuses the password. Routers answer a wrong password with
// "status" null (or a non-zero number) and "errors", and a lock-out after repeated
// failures with "errors" alone (HTTP 401).
bool loginRefused(const Json& reply)
{
    if (!reply.is_object()) {
        return false;
    }
    const Json* status = reply.get_object().if_contains("status");
    if (status != nullptr) {
        const bool zero =
            (status->is_int64() && status->get_int64() == 0) || (status->is_uint64() && status->get_uint64() == 0);
        if (!zero) {
            return true;
        }
    }
    const Json* data = ReplyRead::Member(&reply, "data");
    const bool hasData = data != nullptr && data->is_object();
    return ReplyRead::Member(&reply, "errors") != nullptr && !hasData;
}

Reply queryOrNothing(const std::string& service, const std::string& method, const Reply& parameters = std::nullopt)
{
    return safelyCalling<Reply>(std::nullopt, [&] { return CallAPI(service, method, parameters); });
}

// The schedule query: nothing when it got no reply, else whether a schedule exists.
std::optional<bool> scheduleQuery(const std::string& key)
{
    boost::json::object parameters;
    parameters["type"] = "ToD";
    parameters["ID"] = key;
    const Reply reply = CallAPI("Scheduler", "getSchedule", parameters);
    if (!reply) {
        return std::nullopt;
    }
    return ReplyIsSuccess(reply);
}

// A command whose reply may never come; true when its request was written.
bool sendCommand(const std::string& service, const std::string& method, const Reply& parameters = std::nullopt)
{
    return safelyCalling(false, [&] {
        gState.lastCallSent = false;
        CallAPIVoid(service, method, parameters);
        return gState.lastCallSent;
    });
}

template <typename Value>
Json oneMember(const char* name, const Value& value)
{
    boost::json::object parameters;
    parameters[name] = value;
    return parameters;
}

} // namespace

// ---- Replies --------------------------------------------------------------------------

Reply ParseReply(const std::string& body)
{
    return parseReply(body, nullptr);
}

// ---- Session and web-service calls ------------------------------------------------------

bool TryConnect()
{
    gState.ctxId.clear();
    gState.cookie.clear();
    gState.authRefused = false;
    return safelyLoggingIn(false, [] {
        boost::json::object parameters;
        parameters["applicationName"] = "webui";
        parameters["username"] = gState.user;
        parameters["password"] = gState.pwd;
        const Exchange exchange = post({"Authorization: X-Sah-Login"}, kLoginContentType,
                                       callBody("sah.Device.Information", "createContext", parameters));
        if (!exchange.json) {
            gState.lastErr = NetworkErrorMessage(exchange.code);
            return false;
        }
        const Json& reply = *exchange.json;
        if (loginRefused(reply)) {
            gState.authRefused = true;
            gState.lastErr = kRefusedText;
            if (gState.actionDepth > 0) {
                gState.refusedLogins.emplace_back(gState.url, gState.pwd);
            }
            return false;
        }
        // Accepted only with "status" 0 and a context id; anything else is not a Livebox.
        const auto contextId = ReplyRead::Text(ReplyRead::Member(ReplyRead::Member(&reply, "data"), "contextID"));
        if (!reply.is_object() || !reply.get_object().contains("status") || !contextId || !isSessionValue(*contextId)) {
            gState.lastErr = NetworkErrorMessage(0);
            return false;
        }
        std::string cookie;
        for (const std::string& value : exchange.http.headerValues("Set-Cookie")) {
            cookie = ExtractSessid(value);
            if (!cookie.empty()) {
                break;
            }
        }
        if (!cookie.empty() && !isSessionValue(cookie)) {
            gState.lastErr = NetworkErrorMessage(0);
            return false;
        }
        gState.ctxId = *contextId;
        gState.cookie = cookie;
        return true;
    });
}

Action::Action()
{
    ++gState.actionDepth;
}

Action::~Action()
{
    if (gState.actionDepth > 0 && --gState.actionDepth == 0) {
        gState.timedOutURLs.clear();
        gState.refusedLogins.clear();
    }
}

bool Connect()
{
    return safelyLoggingIn(false, [] {
        if (TryConnect()) {
            return true;
        }
        if (gState.authRefused) {
            return false;
        }
        // The user chose an encrypted connection: the gateway attempt would send the password in clear.
        if (AsciiCase::Equals(std::string_view(gState.url).substr(0, 8), "https://")) {
            return false;
        }
        const std::string gateway = CleanURL(GetDefaultGateway());
        if (gateway.empty() || AsciiCase::Equals(gateway, gState.url)) {
            return false;
        }
        const std::string previousURL = gState.url;
        const std::string previousError = gState.lastErr;
        gState.url = gateway;
        if (speaksRouterService() && TryConnect()) {
            SaveURLToPrefs(gateway);
            return true;
        }
        if (gState.authRefused) {
            SaveURLToPrefs(gateway);
            return false;
        }
        gState.url = previousURL;
        gState.lastErr = previousError;
        return false;
    });
}

void Disconnect()
{
    gState.ctxId.clear();
    gState.cookie.clear();
    gState.http.close();
}

namespace {

// The login a service call makes. Once the router refused this address and password
// in the action under way, it is not asked again (routers lock their login out after
// a few refusals): the call fails at once, as the refused login did.
bool connectForCall()
{
    for (const auto& [url, pwd] : gState.refusedLogins) {
        if (AsciiCase::Equals(url, gState.url) && pwd == gState.pwd) {
            gState.ctxId.clear();
            gState.cookie.clear();
            gState.authRefused = true;
            gState.lastErr = kRefusedText;
            return false;
        }
    }
    return Connect();
}

Reply callAPI(const std::string& service, const std::string& method, const Reply& parameters,
              const ReplyRead::ListMembers* kept)
{
    return safelyCalling<Reply>(std::nullopt, [&]() -> Reply {
        const bool freshSession = gState.ctxId.empty();
        if (freshSession && !connectForCall()) {
            return std::nullopt;
        }
        Reply reply = callOnce(service, method, parameters, kept);
        // A session the router has dropped (after a while, or a reboot): log in
        // once more and repeat the call once. A session made just now is not retried.
        if (reply && !freshSession && sessionDropped(*reply)) {
            gState.lastCallSent = false; // refused with the old session: not carried out
            if (!connectForCall()) {
                return std::nullopt;
            }
            reply = callOnce(service, method, parameters, kept);
        }
        return reply;
    });
}

} // namespace

Reply CallAPI(const std::string& service, const std::string& method, const Reply& parameters)
{
    return callAPI(service, method, parameters, nullptr);
}

void CallAPIVoid(const std::string& service, const std::string& method, const Reply& parameters)
{
    static_cast<void>(CallAPI(service, method, parameters));
}

bool ReplyIsSuccess(const Reply& reply)
{
    return safely(false, [&] {
        const Json* result = path(reply, {"result"});
        if (result == nullptr || !result->is_object()) {
            return false;
        }
        if (result->get_object().contains("errors")) {
            return false;
        }
        const Json* status = ReplyRead::Member(result, "status");
        if (status == nullptr) {
            return false;
        }
        return status->is_bool() ? status->get_bool() : true;
    });
}

bool APIExists(const std::string& service, const std::string& method)
{
    return safelyCalling(false, [&] {
        const Reply reply = CallAPI(service, method);
        const Json* result = path(reply, {"result"});
        if (result == nullptr || !result->is_object()) {
            return false;
        }
        const Json* errors = result->get_object().if_contains("errors");
        if (errors == nullptr) {
            return true;
        }
        if (errors->is_array()) {
            for (const Json& error : errors->get_array()) {
                const auto description = ReplyRead::Text(ReplyRead::Member(&error, "description"));
                if (description && AsciiCase::Equals(*description, kNotFoundDescription)) {
                    return false;
                }
            }
        }
        return true;
    });
}

std::string LastError()
{
    return gState.lastErr;
}

bool LastErrorIsAuth()
{
    return gState.authRefused;
}

void SetPasswordInMemory(const std::string& password)
{
    gState.pwd = password;
}

std::string ExtractSessid(const std::string& setCookie)
{
    return safely(std::string(), [&] {
        const QString value = qs(setCookie);
        for (const QString& piece : value.split(QLatin1Char(';'))) {
            const QString trimmed = piece.trimmed();
            if (trimmed.contains(QLatin1String("sessid="), Qt::CaseInsensitive)) {
                return trimmed.toStdString();
            }
        }
        return std::string();
    });
}

// The texts name the machine the way its owner does.
#ifdef __APPLE__
#define KESTRANE_THIS_MACHINE "ce Mac"
#else
#define KESTRANE_THIS_MACHINE "cet ordinateur"
#endif

std::string NetworkErrorMessage(long code)
{
    switch (code) {
    case 0:
        return "l'appareil à cette adresse ne répond pas comme une Livebox.";
    case Http::kTimedOut:
        return "la Livebox ne répond pas (délai dépassé).";
    case Http::kCannotFindHost:
        return "nom d'hôte introuvable (" KESTRANE_THIS_MACHINE " n'utilise peut-être pas le DNS de la Livebox).";
    case Http::kCannotConnectToHost:
        return "impossible de se connecter à cette adresse.";
    case Http::kConnectionLost:
        return "la connexion réseau a été interrompue.";
    case Http::kNotConnectedToInternet:
        return KESTRANE_THIS_MACHINE " n'est connecté à aucun réseau.";
    case -1022:
        // macOS's transport security; libcurl never reports it.
        return "adresse bloquée par la sécurité de macOS (connexion non chiffrée).";
    default:
        return "erreur réseau (code " + std::to_string(code) + ").";
    }
}

// ---- Commands ---------------------------------------------------------------------------------

void SetWifi(bool on)
{
    boost::json::object parameters;
    parameters["Enable"] = on;
    parameters["Status"] = on;
    CallAPIVoid("NMC.Wifi", "set", parameters);
}

void SetGuestWifi(bool on)
{
    CallAPIVoid("NMC.Guest", "set", oneMember("Enable", on));
}

void SetScheduler(bool on)
{
    CallAPIVoid("WiFiScheduler", "enableSchedule", oneMember("enable", on));
}

void SetAutoBackup(bool on)
{
    CallAPIVoid("NMC.NetworkConfig", "enableNetworkBR", oneMember("state", on));
}

void SetShowWifiPassword(bool on)
{
    CallAPIVoid("Screen", "setShowWifiPassword", oneMember("Enable", on));
}

void SetLEDBrightness(const std::string& led, std::int64_t brightness)
{
    CallAPIVoid("LEDs.LED." + led, "set", oneMember("Brightness", brightness));
}

void Ring(const std::string& ringTone)
{
    if (ringTone.empty()) {
        CallAPIVoid("VoiceService.VoiceApplication", "ring");
    } else {
        CallAPIVoid("VoiceService.VoiceApplication", "ring", oneMember("ringtone", ringTone));
    }
}

bool Reboot()
{
    return sendCommand("NMC", "reboot", oneMember("reason", "GUI_Reboot"));
}

bool Reset()
{
    return sendCommand("NMC", "reset");
}

void ForceBackup()
{
    CallAPIVoid("NMC.NetworkConfig", "launchNetworkBackup", oneMember("delay", true));
}

bool ForceRestore()
{
    return sendCommand("NMC.NetworkConfig", "launchNetworkRestore");
}

// ---- Value queries ----------------------------------------------------------------------------

bool GetWifiState()
{
    return ReplyRead::Boolean(path(queryOrNothing("NMC.Wifi", "get"), {"result", "status", "Enable"})).value_or(false);
}

bool GetGuestWifiState()
{
    return ReplyRead::Boolean(path(queryOrNothing("NMC.Guest", "get"), {"result", "status", "Enable"})).value_or(false);
}

std::string GetLiveboxModel()
{
    return ReplyRead::Text(path(queryOrNothing("DeviceInfo", "get"), {"result", "status", "ProductClass"}))
        .value_or("");
}

bool GetAutoBackupState()
{
    return ReplyRead::Boolean(path(queryOrNothing("NMC.NetworkConfig", "get"), {"result", "status", "Enable"}))
        .value_or(false);
}

std::string GetLastBackupDate()
{
    return ReplyRead::Text(path(queryOrNothing("NMC.NetworkConfig", "get"), {"result", "status", "ConfigDate"}))
        .value_or("");
}

bool GetSchedulerState()
{
    const Reply reply = queryOrNothing("PowerManagement", "getProfiles", oneMember("profile", "WiFi"));
    return ReplyRead::Boolean(path(reply, {"result", "status", "WiFi", "Activate"})).value_or(false);
}

bool GetShowWifiPasswordState()
{
    return ReplyRead::Boolean(path(queryOrNothing("Screen", "getShowWifiPassword"), {"result", "status"}))
        .value_or(false);
}

std::string GetFirewallLevel()
{
    return ReplyRead::Text(path(queryOrNothing("Firewall", "getFirewallLevel"), {"result", "status"})).value_or("");
}

std::int64_t GetLEDBrightness(const std::string& led)
{
    return ReplyRead::IntegerOrDigits(
               path(queryOrNothing("LEDs.LED." + led, "get"), {"result", "status", "Brightness"}))
        .value_or(-1);
}

bool GetLastReboot(std::string& bootDate, std::string& reason)
{
    bootDate.clear();
    reason.clear();
    return safelyCalling(false, [&] { return ReadLastReboot(CallAPI("NMC.Reboot.Reboot", "get"), bootDate, reason); });
}

bool ReadLastReboot(const Reply& reply, std::string& bootDate, std::string& reason)
{
    bootDate.clear();
    reason.clear();
    return safely(false, [&] {
        const Json* records = path(reply, {"result", "status"});
        if (records == nullptr || !records->is_object()) {
            return false;
        }
        std::int64_t newest = -1;
        std::int64_t previous = -1;
        for (const auto& record : records->get_object()) {
            const auto number = recordNumber(record.key());
            if (!number) {
                continue;
            }
            if (*number > newest) {
                previous = newest;
                newest = *number;
            } else if (*number > previous) {
                previous = *number;
            }
        }
        if (newest < 0) {
            return false;
        }
        const Json* newestRecord = ReplyRead::Member(records, std::to_string(newest).c_str());
        const auto date = ReplyRead::Text(ReplyRead::Member(newestRecord, "BootDate"));
        const auto bootReason = ReplyRead::Text(ReplyRead::Member(newestRecord, "BootReason"));
        if (!date || !bootReason) {
            return false;
        }
        std::string shutdownReason;
        if (previous >= 0) {
            const auto text = ReplyRead::Text(
                ReplyRead::Member(ReplyRead::Member(records, std::to_string(previous).c_str()), "ShutdownReason"));
            if (!text) {
                return false;
            }
            shutdownReason = *text;
        }
        bootDate = *date;
        reason = RebootReasonLabel(shutdownReason, *bootReason);
        return true;
    });
}

std::string RebootReasonLabel(const std::string& shutdownReason, const std::string& bootReason)
{
    if (AsciiCase::Equals(shutdownReason, "Upgrade")) {
        return "mise à jour logicielle";
    }
    if (AsciiCase::Equals(shutdownReason, "GUI_Reboot")) {
        return "redémarrage manuel";
    }
    if (!shutdownReason.empty()) {
        return shutdownReason;
    }
    if (AsciiCase::Equals(bootReason, "Unsupported chipset")) {
        return "coupure de courant ou interrupteur";
    }
    return "raison inconnue";
}

// ---- Whole-reply queries -------------------------------------------------------------------------

Reply GetDeviceInfo()
{
    return queryOrNothing("DeviceInfo", "get");
}

Reply GetWANStatus()
{
    return queryOrNothing("NMC", "getWANStatus");
}

Reply GetMemoryStatus()
{
    return queryOrNothing("DeviceInfo.MemoryStatus", "get");
}

Reply GetRebootInfo()
{
    return queryOrNothing("NMC.Reboot", "get");
}

Reply GetUPnPInfo()
{
    return queryOrNothing("UPnP-IGD", "get");
}

Reply GetUSBInfo()
{
    return safelyCalling<Reply>(std::nullopt,
                                [] { return callAPI("Devices", "get", oneMember("expression", "usb"), &kUsbList); });
}

Reply GetWifiRadios()
{
    return queryOrNothing("NeMo.Intf.lan", "getMIBs", oneMember("mibs", "wlanradio wlanvap"));
}

Reply GetGuestVAPs()
{
    return queryOrNothing("NeMo.Intf.guest", "getMIBs", oneMember("mibs", "wlanvap"));
}

Reply GetDHCPConfig()
{
    return queryOrNothing("DHCPv4.Server", "getDHCPServerPool");
}

Reply GetEthernetPorts()
{
    return queryOrNothing("NeMo.Intf.lan", "getMIBs", oneMember("mibs", "eth"));
}

// ---- Devices ------------------------------------------------------------------------------------------

namespace {

// The list of a devices reply read with kDeviceList.
Reply deviceRecords(Reply reply)
{
    if (!reply) {
        return std::nullopt;
    }
    Json* result = reply->is_object() ? reply->get_object().if_contains("result") : nullptr;
    Json* status = (result != nullptr && result->is_object()) ? result->get_object().if_contains("status") : nullptr;
    if (status == nullptr || !status->is_array()) {
        gState.lastErr = kDevicesUnavailable;
        return std::nullopt;
    }
    reply.narrowTo(*status);
    return reply;
}

} // namespace

Reply GetDevices()
{
    return safelyCalling<Reply>(std::nullopt, []() -> Reply {
        return deviceRecords(
            callAPI("Devices", "get", oneMember("expression", "physical and !self and !voice"), &kDeviceList));
    });
}

Reply ParseDevicesReply(const std::string& body)
{
    return safely<Reply>(std::nullopt, [&]() -> Reply { return deviceRecords(parseReply(body, &kDeviceList)); });
}

bool SetDeviceName(const std::string& key, const std::string& name)
{
    return ReplyIsSuccess(queryOrNothing("Devices.Device." + key, "setName", oneMember("name", name)));
}

bool DeleteDevice(const std::string& key)
{
    return ReplyIsSuccess(queryOrNothing("Devices", "destroyDevice", oneMember("key", key)));
}

bool HasDeviceSchedule(const std::string& key)
{
    return safelyCalling(false, [&] { return scheduleQuery(key).value_or(false); });
}

bool OverrideDeviceSchedule(const std::string& key, const std::string& mode)
{
    boost::json::object parameters;
    parameters["type"] = "ToD";
    parameters["ID"] = key;
    parameters["override"] = mode;
    return ReplyIsSuccess(queryOrNothing("Scheduler", "overrideSchedule", parameters));
}

bool BlockDevice(const std::string& key)
{
    return safelyCalling(false, [&] {
        if (HasDeviceSchedule(key)) {
            return OverrideDeviceSchedule(key, "Disable");
        }
        boost::json::object info;
        info["ID"] = key;
        info["base"] = "Weekly";
        info["def"] = "Enable";
        info["schedule"] = boost::json::array();
        info["enable"] = true;
        info["override"] = "Disable";
        boost::json::object parameters;
        parameters["type"] = "ToD";
        parameters["info"] = std::move(info);
        return ReplyIsSuccess(CallAPI("Scheduler", "addSchedule", parameters));
    });
}

bool UnblockDevice(const std::string& key)
{
    return safelyCalling(false, [&] {
        const auto hasSchedule = scheduleQuery(key);
        if (!hasSchedule) {
            // No reply at all: the device's state is unknown, so nothing was unblocked.
            return false;
        }
        return *hasSchedule ? OverrideDeviceSchedule(key, "Enable") : true;
    });
}

// ---- Router address ---------------------------------------------------------------------------------------

std::string CleanURL(const std::string& address)
{
    return safely(std::string(), [&] {
        QString text = qs(address).trimmed();
        text.remove(QLatin1Char('\t'));
        text.remove(QLatin1Char('\n'));
        text.remove(QLatin1Char('\r'));
        if (text.isEmpty()) {
            return std::string();
        }
        if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
            text.prepend(QLatin1String("http://"));
        }
        if (!text.endsWith(QLatin1Char('/'))) {
            text.append(QLatin1Char('/'));
        }
        return text.toStdString();
    });
}

void LoadURLFromPrefs()
{
    const std::string stored = CleanURL(Settings::readString(Settings::kLiveboxURL));
    gState.url = stored.empty() ? std::string(kDefaultURL) : stored;
}

void SaveURLToPrefs(const std::string& address)
{
    const std::string url = CleanURL(address);
    if (url.empty()) {
        return;
    }
    gState.url = url;
    Settings::writeString(Settings::kLiveboxURL, url);
}

void SetURLInMemory(const std::string& address)
{
    const std::string url = CleanURL(address);
    if (!url.empty()) {
        gState.url = url;
    }
}

std::string CurrentURL()
{
    return gState.url;
}

// ---- Stored password ------------------------------------------------------------------------------------------

bool LoadPasswordFromPrefs()
{
    const std::string stored = Settings::readString(Settings::kLiveboxPassword);
    if (stored.empty()) {
        return false;
    }
    try {
        gState.pwd = EncryptionModule::Decrypt(EncryptionModule::GetMachineID(), stored);
        return !gState.pwd.empty();
    } catch (...) {
        Settings::remove(Settings::kLiveboxPassword);
        gState.pwd.clear();
        return false;
    }
}

void SavePasswordToPrefs(const std::string& password)
{
    gState.pwd = password;
    Settings::writeString(Settings::kLiveboxPassword,
                          EncryptionModule::Encrypt(EncryptionModule::GetMachineID(), password));
}

void ClearStoredPassword()
{
    Settings::remove(Settings::kLiveboxPassword);
}

// ---- Default gateway ----------------------------------------------------------------------------------------------

std::string GetDefaultGateway()
{
    return safely(std::string(), [] {
        const std::vector<std::string> candidates =
            gSeams.gatewayCandidates ? gSeams.gatewayCandidates() : Platform::DefaultGatewayCandidates();
        for (const std::string& candidate : candidates) {
            if (IsPrivateIPv4(candidate)) {
                return candidate;
            }
        }
        return std::string();
    });
}

bool IsPrivateIPv4(const std::string& address)
{
    int parts[4] = {};
    int count = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = address.find('.', start);
        const size_t end = dot == std::string::npos ? address.size() : dot;
        if (count == 4 || end == start) {
            return false;
        }
        int value = 0;
        for (size_t i = start; i < end; ++i) {
            const char c = address[i];
            if (c < '0' || c > '9') {
                return false;
            }
            // Leading zeros are plain decimal; stop counting once past 255.
            value = std::min(value * 10 + (c - '0'), 256);
        }
        if (value > 255) {
            return false;
        }
        parts[count++] = value;
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    if (count != 4) {
        return false;
    }
    const int first = parts[0];
    const int second = parts[1];
    return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

// ---- Seams -----------------------------------------------------------------------------------------------------

namespace Testing {

void Reset()
{
    gState = State{};
}

void SetGatewayCandidates(std::function<std::vector<std::string>()> lookup)
{
    gSeams.gatewayCandidates = std::move(lookup);
}

void SetConnectTo(std::vector<std::string> entries)
{
    gSeams.connectTo = std::move(entries);
}

void SetTimeoutMs(long ms)
{
    gSeams.timeoutMs = ms;
}

void SetMaxReplyBytes(std::size_t bytes)
{
    gSeams.maxReplyBytes = bytes;
}

Exchanges ExchangesMade()
{
    return gState.exchanges;
}

void SetBeforeExchange(std::function<void()> hook)
{
    gSeams.beforeExchange = std::move(hook);
}

} // namespace Testing

} // namespace ModuleLivebox
