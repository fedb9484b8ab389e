// The test router seen from a plain libcurl client: what the router client's
// tests rely on (login shapes, sessions, services, state changes, faults).

#include "TestRouter.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using kestrane::test::TestRouter;
using Json = TestRouter::Json;
using Fault = TestRouter::Fault;

constexpr const char* kPassword = "s3cret-mot-de-passe";
// A ws-1 call is answered under "result"; a ws-4 call is answered without that wrapper.
constexpr const char* kWs1 = "application/x-sah-ws-1-call+json";
constexpr const char* kWs4 = "application/x-sah-ws-4-call+json";

// What one exchange gave the client: the curl outcome, the HTTP status, each Set-Cookie value, the
// header line count and the body.
struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::vector<std::string> setCookies;
    std::size_t headerLines = 0; // of the last response, its status line and end left out
    std::string body;

    // Parsing never throws: a body that is not JSON gives a discarded value, which the tests check
    // with is_discarded.
    Json json() const { return Json::parse(body, nullptr, false); }
};

// Keeps every body chunk curl passes; returning less than size * count would make curl abort the
// transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// curl calls this once per header line, the status line and the closing blank line included.
size_t collectHeader(char* data, size_t size, size_t count, void* target)
{
    const std::string line(data, size * count);
    auto* reply = static_cast<Reply*>(target);
    // A new status line starts the count again, so only the last response's lines are counted.
    if (line.starts_with("HTTP/")) {
        reply->headerLines = 0;
    } else if (line != "\r\n") {
        ++reply->headerLines;
    }
    // curl_strnequal compares the prefix without regard to case, so "Set-Cookie:" and
    // "set-cookie:" both match.
    const std::string name = "set-cookie:";
    if (line.size() > name.size()) {
        if (curl_strnequal(line.c_str(), name.c_str(), name.size()) != 0) {
            std::string value = line.substr(name.size());
            // Leading spaces and the trailing CR and LF are cut, leaving the cookie value as sent.
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of("\r\n") + 1);
            reply->setCookies.push_back(value);
        }
    }
    return size * count;
}

// Each request gets its own easy handle, so every post opens a new connection and shares nothing
// with the others.
Reply post(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
           long timeoutMs = 10000, const std::string& connectTo = {})
{
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const std::string& header : headers) {
        list = curl_slist_append(list, header.c_str());
    }
    // connectTo is a "host:port:connect-host:connect-port" entry; without it no mapping is set.
    curl_slist* connect = connectTo.empty() ? nullptr : curl_slist_append(nullptr, connectTo.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    // The size is given explicitly so the body need not end at a null byte and may be empty.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // NOSIGNAL keeps curl's timeouts from using signals, which the threaded tests need.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    reply.code = curl_easy_perform(curl);
    // The status stays 0 when no response came, as with a dropped or stalled exchange.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(list);
    curl_slist_free_all(connect);
    curl_easy_cleanup(curl);
    return reply;
}

std::string loginBody(const std::string& user, const std::string& password)
{
    return Json{{"service", "sah.Device.Information"},
                {"method", "createContext"},
                {"parameters", {{"applicationName", "webui"}, {"username", user}, {"password", password}}}}
        .dump();
}

std::string callBody(const std::string& service, const std::string& method, const Json& params)
{
    return Json{{"service", service}, {"method", method}, {"parameters", params}}.dump();
}

// The body of a refused login or of a call without a valid session: a null status and one error 13
// naming the service.
Json permissionDenied(const std::string& info)
{
    return Json{{"status", nullptr},
                {"errors", Json::array({{{"error", 13}, {"description", "Permission denied"}, {"info", info}}})}};
}

// The body of an unknown service, method or object: a null status and one error 196618 naming it.
Json notFound(const std::string& info)
{
    return Json{{"status", nullptr},
                {"errors",
                 Json::array({{{"error", 196618}, {"description", "Object or parameter not found"}, {"info", info}}})}};
}

// Each test gets its own router, started with kPassword in SetUp; context and sessid are filled by
// openSession.
class TestRouterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(router.start()); }

    std::string url() const { return router.baseUrl() + "ws"; }

    // A login is a post with the X-Sah-Login authorization and the content type given, ws-4 by
    // default.
    Reply login(const std::string& password = kPassword, const std::string& contentType = kWs4)
    {
        return post(url(), loginBody("admin", password),
                    {"Authorization: X-Sah-Login", "Content-Type: " + contentType});
    }

    // Logs in and keeps the session for call().
    void openSession()
    {
        // The context comes from data.contextID and sessid is the Set-Cookie value up to its first
        // ';', the piece the router stores.
        const Reply reply = login();
        ASSERT_EQ(reply.code, CURLE_OK);
        context = reply.json()["data"]["contextID"].get<std::string>();
        for (const std::string& cookie : reply.setCookies) {
            if (cookie.find("/sessid=") != std::string::npos) {
                sessid = cookie.substr(0, cookie.find(';'));
            }
        }
        ASSERT_FALSE(sessid.empty());
    }

    // These are the headers sessionValid checks; the Cookie header adds a second piece, so the
    // router has to find the session piece among several.
    std::vector<std::string> sessionHeaders() const
    {
        return {"Authorization: X-Sah " + context, "X-Context: " + context,
                "Cookie: " + sessid + "; sah/contextId=" + context, std::string("Content-Type: ") + kWs1};
    }

    Reply callRaw(const std::string& service, const std::string& method, const Json& params = Json::object(),
                  long timeoutMs = 10000)
    {
        return post(url(), callBody(service, method, params), sessionHeaders(), timeoutMs);
    }

    // The "result" member of a well-formed reply.
    Json call(const std::string& service, const std::string& method, const Json& params = Json::object())
    {
        // EXPECT rather than ASSERT lets a test go on; a reply without "result" gives null, so
        // later checks fail on that value.
        const Reply reply = callRaw(service, method, params);
        EXPECT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        const Json json = reply.json();
        EXPECT_TRUE(json.is_object() && json.contains("result")) << reply.body;
        return json.is_object() && json.contains("result") ? json["result"] : Json();
    }

    // The names of the devices an expression gives, in the order the router lists them.
    std::vector<std::string> deviceNames(const std::string& expression)
    {
        std::vector<std::string> names;
        const Json result = call("Devices", "get", {{"expression", expression}});
        for (const Json& record : result["status"]) {
            names.push_back(record["Name"].get<std::string>());
        }
        return names;
    }

    // The router is a member, so it is built before SetUp starts it and destroyed after every
    // test.
    TestRouter router{kPassword};
    std::string context;
    std::string sessid;
};

// ---- Login ----

TEST_F(TestRouterTest, LoginAcceptedGivesContextAndSessionCookieAsARouterDoes)
{
    // A login is accepted with either content type, and its reply has no "result" wrapper
    // whichever was sent.
    for (const char* contentType : {kWs4, kWs1}) {
        SCOPED_TRACE(contentType);
        const Reply reply = login(kPassword, contentType);
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        const Json json = reply.json();
        ASSERT_TRUE(json.is_object()) << reply.body;
        EXPECT_EQ(json["status"], 0);
        EXPECT_FALSE(json.contains("result"));
        EXPECT_FALSE(json["data"]["contextID"].get<std::string>().empty());
        EXPECT_EQ(json["data"]["username"], "admin");
        EXPECT_EQ(json["data"]["groups"], "http,admin");

        // The session cookie comes in its own header, after the language one.
        ASSERT_EQ(reply.setCookies.size(), 2u);
        // Both cookies start with eight hex digits and a slash, the router's cookie prefix.
        EXPECT_TRUE(std::regex_match(reply.setCookies[0], std::regex("[0-9a-f]{8}/accept-language=[^;]+;.*")))
            << reply.setCookies[0];
        EXPECT_TRUE(std::regex_match(
            reply.setCookies[1], std::regex("[0-9a-f]{8}/sessid=[A-Za-z0-9+/=]+; path=/; SameSite=Strict; HttpOnly")))
            << reply.setCookies[1];
    }
    // Each login is its own session.
    EXPECT_EQ(router.sessionCount(), 2);
    // loginCount counts every login call the router received.
    EXPECT_EQ(router.loginCount(), 2);
}

TEST_F(TestRouterTest, LoginRefusedAnswersStatusNullAndPermissionDenied)
{
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"wrong password", loginBody("admin", "wrong")},
        {"empty password", loginBody("admin", "")},
        {"other user", loginBody("root", kPassword)},
        {"no parameters", R"({"service":"sah.Device.Information","method":"createContext"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = post(url(), c.body, {"Authorization: X-Sah-Login", std::string("Content-Type: ") + kWs4});
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.json(), permissionDenied("sah.Device.Information"));
        EXPECT_TRUE(reply.setCookies.empty());
    }
    // No refused login opens a session.
    EXPECT_EQ(router.sessionCount(), 0);

    // A changed password is the one checked from then on.
    router.setPassword("nouveau");
    // The old password is refused once the new one is set, and no restart is needed.
    EXPECT_EQ(login().json(), permissionDenied("sah.Device.Information"));
    EXPECT_EQ(login("nouveau").json()["status"], 0);
}

TEST_F(TestRouterTest, LockedLoginAnswers401WithWaittimeAndNoStatus)
{
    // While locked, every login is refused before its body is looked at, the right password
    // included.
    router.setLoginLocked(true);
    const Reply locked = login();
    ASSERT_EQ(locked.code, CURLE_OK);
    EXPECT_EQ(locked.status, 401);
    const Json json = locked.json();
    ASSERT_TRUE(json.is_object()) << locked.body;
    // Unlike a refusal, the lock-out has no status member and its one error has no error code,
    // only a description and a waittime.
    EXPECT_FALSE(json.contains("status"));
    ASSERT_EQ(json["errors"].size(), 1u);
    const Json& entry = json["errors"][0];
    EXPECT_FALSE(entry.contains("error"));
    EXPECT_TRUE(entry["description"].is_string());
    ASSERT_TRUE(entry["waittime"].is_number_integer());
    EXPECT_GT(entry["waittime"].get<int>(), 0);
    EXPECT_TRUE(locked.setCookies.empty());

    // Unlocking lets the next correct login through at once.
    router.setLoginLocked(false);
    EXPECT_EQ(login().json()["status"], 0);
}

// ---- Sessions ----

TEST_F(TestRouterTest, CallsWithoutTheWholeSessionGetPermissionDenied)
{
    openSession();
    const std::string service = "DeviceInfo";
    const std::string ct = std::string("Content-Type: ") + kWs1;
    // Each case leaves out or spoils exactly one of the three checks sessionValid makes.
    const struct {
        const char* name;
        std::vector<std::string> headers;
    } cases[] = {
        {"no session headers", {ct}},
        {"no X-Context", {"Authorization: X-Sah " + context, "Cookie: " + sessid, ct}},
        {"no Authorization", {"X-Context: " + context, "Cookie: " + sessid, ct}},
        {"Authorization of another context",
         {"Authorization: X-Sah x" + context, "X-Context: " + context, "Cookie: " + sessid, ct}},
        {"no cookie", {"Authorization: X-Sah " + context, "X-Context: " + context, ct}},
        {"cookie without the session piece",
         {"Authorization: X-Sah " + context, "X-Context: " + context, "Cookie: ; sah/contextId=" + context, ct}},
        {"unknown context", {"Authorization: X-Sah abc", "X-Context: abc", "Cookie: " + sessid, ct}},
        {"login authorization on a call", {"Authorization: X-Sah-Login", ct}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = post(url(), callBody(service, "get", Json::object()), c.headers);
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        // A call is refused under "result", with the service as info, whatever header is missing.
        EXPECT_EQ(reply.json(), Json({{"result", permissionDenied(service)}}));
    }
    // The session piece alone, as the client sends it with an empty cookie, is enough.
    EXPECT_EQ(call("DeviceInfo", "get")["status"]["ProductClass"], "Livebox 7");
    // A Cookie header holding only the session cookie is accepted as well.
    EXPECT_EQ(post(url(), callBody(service, "get", Json::object()),
                   {"Authorization: X-Sah " + context, "X-Context: " + context, "Cookie: " + sessid, ct})
                  .json()["result"]["status"]["ProductClass"],
              "Livebox 7");
}

TEST_F(TestRouterTest, DroppedSessionsAnswerPermissionDeniedUntilTheNextLogin)
{
    openSession();
    ASSERT_TRUE(call("NMC.Wifi", "get")["status"].is_object());
    // dropSessions forgets every context, so the old headers no longer match.
    router.dropSessions();
    EXPECT_EQ(router.sessionCount(), 0);
    // call still returns the "result" member, which is now the refusal.
    EXPECT_EQ(call("NMC.Wifi", "get"), permissionDenied("NMC.Wifi"));
    // A new login gives a new context that is accepted again.
    openSession();
    EXPECT_EQ(call("NMC.Wifi", "get")["status"]["Enable"], true);
}

// ---- Services ----

// Every call the client makes, with the members the client and the main window read.
TEST_F(TestRouterTest, EveryServiceAnswersWithTheShapeTheClientReads)
{
    openSession();
    const struct {
        const char* service;
        const char* method;
        Json params;
        // A JSON pointer such as "/status/134/ShutdownReason" also walks object members whose
        // names are numbers.
        const char* pointer; // inside "result"
        // Parsed non-negative integers are stored as number_unsigned, which is why counters and
        // brightness are expected as that kind.
        Json::value_t kind;
    } cases[] = {
        {"DeviceInfo", "get", Json::object(), "/status/ProductClass", Json::value_t::string},
        {"DeviceInfo", "get", Json::object(), "/status/UpTime", Json::value_t::number_unsigned},
        {"DeviceInfo", "get", Json::object(), "/status/UpgradeOccurred", Json::value_t::boolean},
        {"DeviceInfo.MemoryStatus", "get", Json::object(), "/status/Free", Json::value_t::number_unsigned},
        {"UPnP-IGD", "get", Json::object(), "/status/WANAccessProvider", Json::value_t::string},
        {"NMC", "getWANStatus", Json::object(), "/data/WanState", Json::value_t::string},
        {"NMC", "getWANStatus", Json::object(), "/status", Json::value_t::boolean},
        {"NMC.Reboot", "get", Json::object(), "/status/BootCounter", Json::value_t::number_unsigned},
        {"NMC.Reboot.Reboot", "get", Json::object(), "/status/134/ShutdownReason", Json::value_t::string},
        {"NMC.Reboot.Reboot", "get", Json::object(), "/status/133/ShutdownReason", Json::value_t::string},
        {"Firewall", "getFirewallLevel", Json::object(), "/status", Json::value_t::string},
        {"NMC.Wifi", "get", Json::object(), "/status/Enable", Json::value_t::boolean},
        {"NMC.Guest", "get", Json::object(), "/status/Enable", Json::value_t::boolean},
        {"NMC.NetworkConfig", "get", Json::object(), "/status/ConfigDate", Json::value_t::string},
        {"PowerManagement", "getProfiles", {{"profile", "WiFi"}}, "/status/WiFi/Activate", Json::value_t::boolean},
        {"Screen", "getShowWifiPassword", Json::object(), "/status", Json::value_t::boolean},
        {"LEDs.LED.Orange", "get", Json::object(), "/status/Brightness", Json::value_t::number_unsigned},
        {"LEDs.LED.White", "get", Json::object(), "/status/Brightness", Json::value_t::number_unsigned},
        {"VoiceService.VoiceApplication", "getCallList", Json::object(), "/status", Json::value_t::array},
        {"Devices", "get", {{"expression", "physical and !self and !voice"}}, "/status/0/Key", Json::value_t::string},
        {"Devices", "get", {{"expression", "usb"}}, "/status/1/Active", Json::value_t::boolean},
        {"NeMo.Intf.lan",
         "getMIBs",
         {{"mibs", "wlanradio wlanvap"}},
         "/status/wlanradio/rad6g0/OperatingFrequencyBand",
         Json::value_t::string},
        {"NeMo.Intf.lan",
         "getMIBs",
         {{"mibs", "wlanradio wlanvap"}},
         "/status/wlanvap/vap5g0priv0/Security/KeyPassPhrase",
         Json::value_t::string},
        {"NeMo.Intf.lan",
         "getMIBs",
         {{"mibs", "eth"}},
         "/status/eth/ETH4/CurrentBitRate",
         Json::value_t::number_integer},
        {"NeMo.Intf.guest",
         "getMIBs",
         {{"mibs", "wlanvap"}},
         "/status/wlanvap/vap2g0guest0/VAPStatus",
         Json::value_t::string},
        {"DHCPv4.Server", "getDHCPServerPool", Json::object(), "/status/default/LeaseTime",
         Json::value_t::number_unsigned},
        {"Scheduler",
         "getSchedule",
         {{"type", "ToD"}, {"ID", "D8:8C:79:44:B0:5A"}},
         "/data/scheduleInfo/override",
         Json::value_t::string},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.service) + "/" + c.method + " " + c.pointer);
        const Json result = call(c.service, c.method, c.params);
        EXPECT_FALSE(result.contains("errors")) << result.dump();
        const Json::json_pointer pointer(c.pointer);
        // Only the first 400 characters are printed, as some replies hold whole device lists.
        ASSERT_TRUE(result.contains(pointer)) << result.dump().substr(0, 400);
        EXPECT_EQ(result[pointer].type(), c.kind) << result[pointer].dump();
    }
    // getMIBs answers only the MIBs asked for.
    EXPECT_FALSE(call("NeMo.Intf.lan", "getMIBs", {{"mibs", "eth"}})["status"].contains("wlanradio"));
    EXPECT_FALSE(call("NeMo.Intf.lan", "getMIBs", {{"mibs", "wlanradio wlanvap"}})["status"].contains("eth"));
    // A ws-4 call is answered without the "result" wrapper.
    std::vector<std::string> headers = sessionHeaders();
    // The last session header is the Content-Type; only that is changed to ws-4.
    headers.back() = std::string("Content-Type: ") + kWs4;
    EXPECT_EQ(post(url(), callBody("Firewall", "getFirewallLevel", Json::object()), headers).json(),
              Json({{"status", "Medium"}}));
}

TEST_F(TestRouterTest, DeviceListsHoldWhatTheirExpressionAsks)
{
    openSession();
    const auto clients = call("Devices", "get", {{"expression", "physical and !self and !voice"}})["status"];
    // The default state has at least twelve clients, so each flag below has a record to set it.
    ASSERT_GE(clients.size(), 12u);
    std::set<std::string> keys;
    std::set<std::string> bands;
    bool blocked = false, inactive = false, neverSeen = false, nullBand = false, accent = false, apostrophe = false;
    for (const Json& record : clients) {
        // The tags are padded with spaces so that " self " matches a whole tag and never part of a
        // longer one.
        const std::string tags = " " + record["Tags"].get<std::string>() + " ";
        EXPECT_EQ(tags.find(" self "), std::string::npos);
        EXPECT_EQ(tags.find(" voice "), std::string::npos);
        EXPECT_NE(tags.find(" physical "), std::string::npos);
        keys.insert(record["Key"].get<std::string>());
        if (record["OperatingFrequencyBand"].is_string()) {
            bands.insert(record["OperatingFrequencyBand"].get<std::string>());
        }
        // Wired clients are expected to carry a null band, not a missing or empty one.
        nullBand = nullBand || (tags.find(" eth ") != std::string::npos && record["OperatingFrequencyBand"].is_null());
        blocked = blocked || tags.find(" wan-blocked ") != std::string::npos;
        inactive = inactive || !record["Active"].get<bool>();
        // A device never seen carries the never date instead of being left out.
        neverSeen = neverSeen || record["LastConnection"] == "0001-01-01T00:00:00Z";
        const std::string name = record["Name"].get<std::string>();
        accent = accent || name.find("é") != std::string::npos;
        apostrophe = apostrophe || name.find("\u2019") != std::string::npos;
    }
    EXPECT_EQ(keys.size(), clients.size()) << "keys must be unique";
    // Across the wireless clients the bands are exactly the three, none missing and no other.
    EXPECT_EQ(bands, (std::set<std::string>{"2.4GHz", "5GHz", "6GHz"}));
    // Each case the client must show appears in at least one record of the default list.
    EXPECT_TRUE(blocked && inactive && neverSeen && nullBand && accent && apostrophe);

    const std::vector<std::string> usb = deviceNames("usb");
    // The usb expression gives the host before the port, in the order the state holds them.
    EXPECT_EQ(usb, (std::vector<std::string>{"USBHost", "Port1"}));
    // Grouping and "||" follow the usual precedence.
    EXPECT_EQ(deviceNames("usb and !port"), std::vector<std::string>{"USBHost"});
    EXPECT_EQ(deviceNames("(voice || hgw) && !dect").size(), 2u); // LIVEBOX and FXS1
    // A name that is not UTF-8 goes out as the bytes it is, the rest of the list intact.
    router.editState([](Json& state) { state["devices"][0]["Name"] = std::string("Time\xF0\x44n\"e") + "\x01"; });
    const Reply raw = callRaw("Devices", "get", {{"expression", "physical and !self and !voice"}});
    // The quote and the 0x01 byte come out escaped, while the other bytes of the name come out
    // unchanged.
    EXPECT_NE(raw.body.find("\"Name\":\"Time\xF0\x44n\\\"e\\u0001\""), std::string::npos) << raw.body.substr(0, 300);
    // The records after the edited one still come out whole.
    EXPECT_NE(raw.body.find("Console de Léa"), std::string::npos);

    // An expression the router cannot read is an error, not an empty list.
    EXPECT_TRUE(call("Devices", "get", {{"expression", "lan and .Active==True"}}).contains("errors"));
    EXPECT_TRUE(call("Devices", "get", {{"expression", "lan and"}}).contains("errors"));
}

TEST_F(TestRouterTest, UnknownServicesAndMethodsAreNotFound)
{
    openSession();
    const struct {
        const char* service;
        const char* method;
        const char* info;
    } cases[] = {
        {"TopologyDiagnostics", "buildTopology", "TopologyDiagnostics"},
        {"NMC.Wifi", "explode", "NMC.Wifi"},
        {"LEDs.LED.Blue", "get", "LEDs.LED.Blue"},
        {"Devices.Device.00:00:00:00:00:00", "setName", "Devices.Device.00:00:00:00:00:00"},
        {"NeMo.Intf.veip0", "getMIBs", "NeMo.Intf.veip0"},
        // Known objects of the services that take every method through one handler.
        {"LEDs.LED.Orange", "explode", "LEDs.LED.Orange"},
        {"NeMo.Intf.lan", "explode", "NeMo.Intf.lan"},
        {"Devices.Device.5C:E9:1E:82:0D:77", "explode", "Devices.Device.5C:E9:1E:82:0D:77"},
        {"Devices", "explode", "Devices"},
        {"Scheduler", "explode", "Scheduler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        // Every case is not found, with the whole service, family member included, as info.
        EXPECT_EQ(call(c.service, c.method), notFound(c.info));
    }
    // A router without the guest interface, as a Livebox 3.
    router.editState([](Json& state) { state["nemo"].erase("guest"); });
    EXPECT_EQ(call("NeMo.Intf.guest", "getMIBs", {{"mibs", "wlanvap"}}), notFound("NeMo.Intf.guest"));
    // removeService hides every method of one service, and only it, even one given a reply before.
    router.setRawReply("PowerManagement", "getProfiles", 200, R"({"result":{"status":{}}})");
    router.removeService("PowerManagement");
    EXPECT_EQ(call("PowerManagement", "getProfiles", {{"profile", "WiFi"}}), notFound("PowerManagement"));
    // A service not removed still answers as before.
    EXPECT_FALSE(call("Screen", "getShowWifiPassword").contains("errors"));
    // Without a session the router says so before it looks for the service.
    router.dropSessions();
    // Without a session a removed service is refused, not reported as not found.
    EXPECT_EQ(call("PowerManagement", "getProfiles"), permissionDenied("PowerManagement"));
}

// ---- Commands change the state ----

TEST_F(TestRouterTest, SwitchesAndLightsReadBackWhatWasSet)
{
    openSession();
    // Status is sent too, though wifiSet would take it from Enable.
    call("NMC.Wifi", "set", {{"Enable", false}, {"Status", false}});
    EXPECT_EQ(call("NMC.Wifi", "get")["status"]["Enable"], false);
    const Json radios = call("NeMo.Intf.lan", "getMIBs", {{"mibs", "wlanradio"}})["status"]["wlanradio"];
    // The default lan interface has three radios, and each is turned down by the switch.
    ASSERT_EQ(radios.size(), 3u);
    for (const auto& item : radios.items()) {
        EXPECT_EQ(item.value()["RadioStatus"], "Down") << item.key();
    }

    call("NMC.Guest", "set", {{"Enable", true}});
    EXPECT_EQ(call("NMC.Guest", "get")["status"]["Enable"], true);
    const Json guests = call("NeMo.Intf.guest", "getMIBs", {{"mibs", "wlanvap"}})["status"]["wlanvap"];
    // Turning the guest network on brings its 5 GHz access point up as well.
    EXPECT_EQ(guests["vap5g0guest0"]["VAPStatus"], "Up");

    call("WiFiScheduler", "enableSchedule", {{"enable", true}});
    // enableSchedule writes Activate into the WiFi power profile, which getProfiles answers.
    EXPECT_EQ(call("PowerManagement", "getProfiles", {{"profile", "WiFi"}})["status"]["WiFi"]["Activate"], true);

    call("NMC.NetworkConfig", "enableNetworkBR", {{"state", false}});
    // enableNetworkBR takes its boolean as "state", not "Enable".
    EXPECT_EQ(call("NMC.NetworkConfig", "get")["status"]["Enable"], false);

    call("Screen", "setShowWifiPassword", {{"Enable", false}});
    EXPECT_EQ(call("Screen", "getShowWifiPassword")["status"], false);

    EXPECT_EQ(call("LEDs.LED.White", "set", {{"Brightness", 128}})["status"], true);
    EXPECT_EQ(call("LEDs.LED.White", "get")["status"]["Brightness"], 128);
    // Setting one light leaves the other at its default of 180.
    EXPECT_EQ(call("LEDs.LED.Orange", "get")["status"]["Brightness"], 180);

    // A setter without its argument changes nothing.
    EXPECT_TRUE(call("NMC.Wifi", "set", Json::object()).contains("errors"));
    // The state is read straight from the router, with no call, to show it is unchanged.
    EXPECT_EQ(router.state()["wifi"]["Enable"], false);
}

TEST_F(TestRouterTest, DeviceCommandsRenameForgetAndSchedule)
{
    openSession();
    const std::string key = "5C:E9:1E:82:0D:77";
    // The name has characters outside ASCII, which must survive the set and the list.
    EXPECT_EQ(call("Devices.Device." + key, "setName", {{"name", "Tablette d’Aïcha"}})["status"], true);
    const auto names = deviceNames("physical and !self and !voice");
    EXPECT_NE(std::find(names.begin(), names.end(), "Tablette d’Aïcha"), names.end());

    EXPECT_EQ(call("Devices", "destroyDevice", {{"key", key}})["status"], true);
    // After the destroy the same expression lists one client fewer.
    EXPECT_EQ(deviceNames("physical and !self and !voice").size(), names.size() - 1);
    // A second destroy of the same key finds nothing and answers status false, not an error.
    EXPECT_EQ(call("Devices", "destroyDevice", {{"key", key}})["status"], false);

    // Block a device without a schedule: none, then the one added, then overridden.
    const Json getParams = {{"type", "ToD"}, {"ID", "F0:18:98:5A:C4:31"}};
    // A device without a schedule gets status false and no data.
    EXPECT_EQ(call("Scheduler", "getSchedule", getParams), Json({{"status", false}}));
    const Json info = {{"ID", "F0:18:98:5A:C4:31"}, {"base", "Weekly"}, {"def", "Enable"},
                       {"schedule", Json::array()}, {"enable", true},   {"override", "Disable"}};
    EXPECT_EQ(call("Scheduler", "addSchedule", {{"type", "ToD"}, {"info", info}})["status"], true);
    Json got = call("Scheduler", "getSchedule", getParams);
    EXPECT_EQ(got["status"], true);
    // The entry is read back exactly as sent, every member included.
    EXPECT_EQ(got["data"]["scheduleInfo"], info);
    const Json overrideParams = {{"type", "ToD"}, {"ID", "F0:18:98:5A:C4:31"}, {"override", "Enable"}};
    EXPECT_EQ(call("Scheduler", "overrideSchedule", overrideParams)["status"], true);
    // Only the override member of the stored entry changes.
    EXPECT_EQ(router.state()["schedules"]["ToD"]["F0:18:98:5A:C4:31"]["override"], "Enable");
    // Blocking is only in the schedule: the stored tags stay as they were.
    const Json devices = router.state()["devices"];
    const auto device = std::find_if(devices.begin(), devices.end(),
                                     [](const Json& record) { return record["Key"] == "F0:18:98:5A:C4:31"; });
    ASSERT_NE(device, devices.end());
    EXPECT_EQ((*device)["Tags"].get<std::string>().find("wan-blocked"), std::string::npos);
    const Json nobody = {{"type", "ToD"}, {"ID", "nobody"}, {"override", "Enable"}};
    // An override of an unknown ID answers status false and adds nothing.
    EXPECT_EQ(call("Scheduler", "overrideSchedule", nobody)["status"], false);
}

TEST_F(TestRouterTest, MaintenanceCommandsLeaveTheirTrace)
{
    openSession();
    const std::string before = call("NMC.NetworkConfig", "get")["status"]["ConfigDate"];
    call("NMC.NetworkConfig", "launchNetworkBackup", {{"delay", true}});
    const std::string after = call("NMC.NetworkConfig", "get")["status"]["ConfigDate"];
    // The dates are ISO texts of the same layout, so comparing them as strings orders them in
    // time.
    EXPECT_GT(after, before);
    EXPECT_TRUE(std::regex_match(after, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << after;

    call("NMC.NetworkConfig", "launchNetworkRestore");
    // A restore only raises the flag that DeviceInfo get reports.
    EXPECT_EQ(call("DeviceInfo", "get")["status"]["RestoreOccurred"], true);

    // A reboot closes the newest record with the reason sent, opens the next and drops the sessions.
    EXPECT_EQ(call("NMC", "reboot", {{"reason", "GUI_Reboot"}})["status"], true);
    // The reboot ends the caller's session too, so the next call is refused.
    EXPECT_EQ(router.sessionCount(), 0);
    EXPECT_EQ(call("NMC.Reboot.Reboot", "get"), permissionDenied("NMC.Reboot.Reboot"));
    openSession();
    const Json records = call("NMC.Reboot.Reboot", "get")["status"];
    // The reboot opened record 135 and closed 134 with the reason sent.
    ASSERT_TRUE(records.contains("135"));
    EXPECT_EQ(records["134"]["ShutdownReason"], "GUI_Reboot");
    EXPECT_EQ(records["135"]["ShutdownReason"], "");
    EXPECT_EQ(records["135"]["ShutdownDate"], "0001-01-01T00:00:00Z");
    // BootCounter is the number of the record just opened.
    EXPECT_EQ(call("NMC.Reboot", "get")["status"]["BootCounter"], 135);

    // A factory reset puts the settings back and drops the sessions too.
    call("Screen", "setShowWifiPassword", {{"Enable", false}});
    call("NMC", "reset");
    EXPECT_EQ(router.sessionCount(), 0);
    EXPECT_EQ(router.state()["showWifiPassword"], true);
    EXPECT_EQ(router.state()["deviceInfo"]["ResetOccurred"], true);
}

// ---- Record ----

TEST_F(TestRouterTest, RecordsEveryRequestWithHeadersAndBody)
{
    openSession();
    // Zeta comes before Alpha on purpose: the recorded parameters must keep the order sent, not
    // sort their names.
    const std::string body =
        R"({"service":"LEDs.LED.White","method":"set","parameters":{"Brightness":128,"Zeta":1,"Alpha":2}})";
    post(url(), body, sessionHeaders());
    // A body that is not JSON is still recorded, with no service and null parameters.
    post(url(), "not json", sessionHeaders());

    const auto requests = router.requests();
    // The login of openSession is recorded too, so there are three requests.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].isLogin);
    // The header is asked for in lower case though sent as "Authorization", so header lookup
    // ignores case.
    EXPECT_EQ(requests[0].header("authorization"), "X-Sah-Login");
    EXPECT_EQ(requests[0].parameters["password"], kPassword);
    const auto& call = requests[1];
    EXPECT_FALSE(call.isLogin);
    EXPECT_EQ(call.httpMethod, "POST");
    EXPECT_EQ(call.path, "/ws");
    EXPECT_EQ(call.body, body);
    EXPECT_EQ(call.service, "LEDs.LED.White");
    EXPECT_EQ(call.method, "set");
    // The dump shows Zeta before Alpha, so the stored parameters keep the order of the body.
    EXPECT_EQ(call.parameters.dump(), R"({"Brightness":128,"Zeta":1,"Alpha":2})"); // order kept
    EXPECT_EQ(call.header("X-Context"), context);
    EXPECT_EQ(call.header("Cookie"), sessid + "; sah/contextId=" + context);
    EXPECT_EQ(call.header("Content-Type"), kWs1);
    EXPECT_EQ(requests[2].body, "not json");
    EXPECT_TRUE(requests[2].service.empty());
    EXPECT_TRUE(requests[2].parameters.is_null());

    // serviceCalls lists "service/method" only for calls that parsed; the login and the body that
    // is not JSON are left out.
    EXPECT_EQ(router.serviceCalls(), std::vector<std::string>{"LEDs.LED.White/set"});
    EXPECT_EQ(router.loginCount(), 1);
    // clearRequests empties the record of requests.
    router.clearRequests();
    EXPECT_TRUE(router.requests().empty());
}

TEST_F(TestRouterTest, ConcurrentClientsAreAllServedAndRecorded)
{
    openSession();
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // Six threads of ten calls each; brightness t * 10 + i gives every call a different value from
    // 0 to 59.
    for (int t = 0; t < 6; ++t) {
        // t is copied into each thread, while good and the fixture are shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const Reply reply = callRaw("LEDs.LED.Orange", "set", {{"Brightness", t * 10 + i}});
                if (reply.code == CURLE_OK && reply.json()["result"]["status"] == true) {
                    ++good;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Every call must succeed, none lost or refused under load.
    EXPECT_EQ(good.load(), 60);
    // Every call is recorded once.
    EXPECT_EQ(router.serviceCalls().size(), 60u);
}

// ---- Faults ----

TEST_F(TestRouterTest, ContentFaultsGiveTheirReply)
{
    openSession();
    const struct {
        Fault fault;
        long httpStatus;
        // A null body means the reply must be non-empty text that does not parse as JSON.
        const char* body; // nullptr: not JSON
    } cases[] = {
        {Fault::NotFound, 200,
         R"({"result":{"status":null,"errors":[{"error":196618,"description":"Object or parameter not found","info":"NMC.Wifi"}]}})"},
        {Fault::ErrorReply, 200,
         R"({"result":{"status":null,"errors":[{"error":1,"description":"Error","info":"NMC.Wifi"}]}})"},
        {Fault::Http500Json, 500,
         R"({"result":{"status":null,"errors":[{"error":1,"description":"Error","info":"NMC.Wifi"}]}})"},
        {Fault::EmptyBody, 200, ""},
        {Fault::NonJson, 200, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // The fault is set on NMC.Wifi get alone, and each case replaces the one before.
        router.setFault("NMC.Wifi", "get", c.fault);
        const Reply reply = callRaw("NMC.Wifi", "get");
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, c.httpStatus);
        if (c.body) {
            EXPECT_EQ(reply.body, c.body);
        } else {
            EXPECT_TRUE(reply.json().is_discarded()) << reply.body;
            EXPECT_FALSE(reply.body.empty());
        }
        // Other methods of the service are untouched.
        EXPECT_EQ(call("NMC.Wifi", "set", {{"Enable", true}})["status"], true);
    }
    // A service-wide fault, a raw reply, and clearing them.
    router.setFault("Screen", "", Fault::ErrorReply);
    EXPECT_TRUE(call("Screen", "setShowWifiPassword", {{"Enable", true}}).contains("errors"));
    // A raw reply sets both the HTTP status and the body sent, which need not be JSON.
    router.setRawReply("DeviceInfo", "get", 504, "Gateway Time-out");
    const Reply raw = callRaw("DeviceInfo", "get");
    EXPECT_EQ(raw.status, 504);
    EXPECT_EQ(raw.body, "Gateway Time-out");
    // Every service call but the login, each service's own setting first.
    router.setRawReply("*", "", 200, "[0,0]");
    EXPECT_EQ(callRaw("NMC.Guest", "get").body, "[0,0]");
    EXPECT_EQ(callRaw("DeviceInfo", "get").body, "Gateway Time-out");
    // The login is not answered by the "*" raw reply.
    EXPECT_EQ(login().json()["status"], 0);
    // clearFaults removes the faults and the raw replies together, so both calls answer from the
    // state again.
    router.clearFaults();
    EXPECT_EQ(call("NMC.Wifi", "get")["status"]["Enable"], true);
    EXPECT_EQ(call("DeviceInfo", "get")["status"]["ProductClass"], "Livebox 7");

    // The login can misbehave too.
    router.setFault("sah.Device.Information", "createContext", Fault::NonJson);
    EXPECT_TRUE(login().json().is_discarded());
}

TEST_F(TestRouterTest, TransportFaultsCutTheExchangeAsTheClientSeesIt)
{
    openSession();
    // Every stall in this test lasts three seconds unless the client gives up first.
    router.setStallSeconds(3);
    const struct {
        Fault fault;
        CURLcode expected;
        long timeoutMs;
    } cases[] = {
        {Fault::Drop, CURLE_GOT_NOTHING, 10000},
        {Fault::Truncated, CURLE_PARTIAL_FILE, 10000},
        {Fault::Stall, CURLE_OPERATION_TIMEDOUT, 1000}, // the client gives up first
        {Fault::Stall, CURLE_GOT_NOTHING, 10000},       // the router closes without a word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        router.setFault("DeviceInfo", "get", c.fault);
        const auto start = std::chrono::steady_clock::now();
        const Reply reply = callRaw("DeviceInfo", "get", Json::object(), c.timeoutMs);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(reply.code, c.expected) << curl_easy_strerror(reply.code);
        // A stall must hold the exchange for the shorter of the client's timeout and the router's
        // three seconds: at least 950 ms for a 1000 ms timeout and 2950 ms otherwise.
        if (c.fault == Fault::Stall) {
            EXPECT_GE(elapsed, std::chrono::milliseconds(std::min<long>(c.timeoutMs, 3000) - 50));
        }
        // The next call on a new connection is served normally.
        EXPECT_EQ(call("NMC.Wifi", "get")["status"]["Enable"], true);
    }
}

TEST_F(TestRouterTest, StallAfterLoginAnswersLoginsOnly)
{
    router.setStallSeconds(3);
    // With this flag set, every service call stalls but logins are still answered.
    router.setStallAfterLogin(true);
    openSession();
    // The client gives up after 500 ms, well before the three-second stall ends.
    EXPECT_EQ(callRaw("NMC.Wifi", "get", Json::object(), 500).code, CURLE_OPERATION_TIMEDOUT);
    // Without a session too, as the probe of a gateway is.
    EXPECT_EQ(
        post(url(), callBody("DeviceInfo", "get", Json::object()), {std::string("Content-Type: ") + kWs1}, 500).code,
        CURLE_OPERATION_TIMEDOUT);
    // Logins are still answered while service calls stall.
    EXPECT_EQ(login().json()["status"], 0);
    // The login of openSession and this one make two.
    EXPECT_EQ(router.loginCount(), 2);
    // Stalled calls are still recorded, the one without a session included.
    EXPECT_EQ(router.serviceCalls(), (std::vector<std::string>{"NMC.Wifi/get", "DeviceInfo/get"}));

    // clearFaults ends the stall after login as well.
    router.clearFaults();
    EXPECT_EQ(call("NMC.Wifi", "get")["status"]["Enable"], true);
}

// A slow call is carried out at once and answered as usual, only late: a client that
// stopped waiting finds it done; one that waits long enough gets the usual reply.
TEST_F(TestRouterTest, SlowCallsAreCarriedOutAtOnceAndAnsweredLate)
{
    constexpr int kSlowMs = 300;
    router.setSlowMilliseconds(kSlowMs);
    openSession();
    router.setFault("NMC.NetworkConfig", "enableNetworkBR", Fault::Slow);
    // The client gives up at 100 ms, before the 300 ms delay ends.
    EXPECT_EQ(callRaw("NMC.NetworkConfig", "enableNetworkBR", {{"state", false}}, 100).code, CURLE_OPERATION_TIMEDOUT);
    // The change is already made although the client never got the reply.
    EXPECT_EQ(router.state()["networkConfig"]["Enable"], false);

    const auto start = std::chrono::steady_clock::now();
    const Reply late = callRaw("NMC.NetworkConfig", "enableNetworkBR", {{"state", true}}, 10000);
    // The reply comes at least kSlowMs less 50 ms after the start, giving the timer some slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSlowMs - 50));
    ASSERT_EQ(late.code, CURLE_OK);
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(late.json()["result"]["status"], true) << late.body;
    // Other calls answer at once.
    EXPECT_EQ(call("NMC.Wifi", "get")["status"]["Enable"], true);

    // The login too, refused or accepted as usual.
    router.setFault("sah.Device.Information", "createContext", Fault::Slow);
    EXPECT_EQ(login(kPassword).json()["status"], 0);
    // A slow login is still refused when the password is wrong.
    EXPECT_EQ(login("wrong").json(), permissionDenied("sah.Device.Information"));
}

// Logins answered with a refusal, the lock-out included, are counted and logged apart.
TEST_F(TestRouterTest, RefusedLoginsAreCountedAndLogged)
{
    std::vector<std::string> log;
    std::mutex logging;
    // The log callback runs on the server's threads, so the test guards the vector with a mutex.
    router.setRequestLog([&](const std::string& line) {
        const std::lock_guard lock(logging);
        log.push_back(line);
    });
    // A short delay keeps the slow call from slowing the test.
    router.setSlowMilliseconds(100);
    login("wrong");
    openSession();
    router.setFault("NMC.Wifi", "get", Fault::Slow);
    call("NMC.Wifi", "get");
    router.setLoginLocked(true);
    // The lock-out is the second refused login, counted with the wrong password.
    login();
    router.setLoginLocked(false);
    router.setStallSeconds(1);
    router.setStallAfterLogin(true);
    // The call stalls for one second after login; the client gives up at 100 ms and the line is
    // written when the stall ends.
    callRaw("DeviceInfo", "get", Json::object(), 100);
    // Three logins in all: the wrong password, openSession and the locked one.
    EXPECT_EQ(router.loginCount(), 3);
    EXPECT_EQ(router.refusedLoginCount(), 2);
    // Every line is written once the server's threads have ended.
    router.stop();
    const std::lock_guard lock(logging);
    EXPECT_EQ(log, (std::vector<std::string>{"login refused", "login accepted", "NMC.Wifi/get (slow)",
                                             "login locked out", "DeviceInfo/get (stalled)"}));
    router.clearRequests();
    // clearRequests also sets the refused count back to zero.
    EXPECT_EQ(router.refusedLoginCount(), 0);
}

TEST_F(TestRouterTest, ManyHeaderLinesComeBetweenTheUsualOnesAndTheCookies)
{
    // The login gets 500 extra header lines.
    router.setExtraHeaderLines(500);
    router.setFault("sah.Device.Information", "createContext", Fault::ManyHeaderLines);
    const Reply login = this->login();
    ASSERT_EQ(login.code, CURLE_OK);
    // Three usual lines, the 500 extra ones and the two Set-Cookie lines, the status line and
    // closing blank line not counted.
    EXPECT_EQ(login.headerLines, 3U + 500U + 2U);
    // The cookies still arrive after all the extra lines.
    ASSERT_EQ(login.setCookies.size(), 2U);
    EXPECT_EQ(login.json()["status"], 0);

    openSession();
    router.setFault("NMC.Wifi", "get", Fault::ManyHeaderLines);
    // 74000 extra lines make a very large header block, and curl must still read the body after
    // it.
    router.setExtraHeaderLines(74000);
    const Reply reply = callRaw("NMC.Wifi", "get");
    ASSERT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(reply.status, 200);
    // A service call sends no cookies, so it has three usual lines and the extra ones.
    EXPECT_EQ(reply.headerLines, 3U + 74000U);
    EXPECT_EQ(reply.json()["result"]["status"]["Enable"], true);
}

TEST_F(TestRouterTest, StopEndsStalledExchangesAndIdleConnectionsQuickly)
{
    openSession();
    // A 60 s stall and a 30 s client timeout make sure only stop can end the exchange quickly.
    router.setStallSeconds(60);
    router.setFault("DeviceInfo", "get", Fault::Stall);
    std::thread stalled([&] { callRaw("DeviceInfo", "get", Json::object(), 30000); });
    // An idle keep-alive connection of another client.
    CURL* idle = curl_easy_init();
    std::string sink;
    const std::string body = callBody("NMC.Wifi", "get", Json::object());
    curl_easy_setopt(idle, CURLOPT_URL, url().c_str());
    curl_easy_setopt(idle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(idle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(idle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(idle, CURLOPT_NOSIGNAL, 1L);
    ASSERT_EQ(curl_easy_perform(idle), CURLE_OK);
    // The pause lets the server see the idle connection before stop is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const auto start = std::chrono::steady_clock::now();
    router.stop();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    stalled.join();
    curl_easy_cleanup(idle);
    // stop must end the stalled exchange and close the idle connection in under 1.5 s.
    EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
    // A stopped router reports port 0.
    EXPECT_EQ(router.port(), 0);
    // It can serve again afterwards.
    ASSERT_TRUE(router.start());
    router.clearFaults();
    // The restarted router still accepts the password it was built with.
    EXPECT_EQ(login().json()["status"], 0);

    // A stop right after a start does not hang.
    const auto cycles = std::chrono::steady_clock::now();
    // Twenty stop and start cycles in under five seconds show that a stop right after a start does
    // not wait for a timeout.
    for (int i = 0; i < 20; ++i) {
        router.stop();
        ASSERT_TRUE(router.start());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - cycles, std::chrono::seconds(5));
}

TEST_F(TestRouterTest, AnsweresUnderAnotherAddressThroughConnectTo)
{
    // What the gateway-fallback tests do: a private address mapped onto loopback.
    const std::string mapping = "192.168.1.1:80:127.0.0.1:" + std::to_string(router.port());
    const Reply reply = post("http://192.168.1.1/ws", loginBody("admin", kPassword),
                             {"Authorization: X-Sah-Login", std::string("Content-Type: ") + kWs4}, 10000, mapping);
    ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
    EXPECT_EQ(reply.json()["status"], 0);
}

TEST_F(TestRouterTest, DefaultStateFillsEveryTab)
{
    const Json state = TestRouter::defaultState();
    // A new router starts with exactly the default state.
    EXPECT_EQ(router.state(), state);
    // The last-restart label reads a shutdown reason from the record before the newest.
    EXPECT_EQ(state["rebootRecords"]["133"]["ShutdownReason"], "Upgrade");
    // Four reboot records, so the newest and the one before it both exist.
    EXPECT_EQ(state["rebootRecords"].size(), 4u);
    const Json& eth = state["nemo"]["lan"]["eth"];
    EXPECT_EQ(eth.size(), 5u);
    // ETH2 reports -1, a rate that is negative.
    EXPECT_EQ(eth["ETH2"]["CurrentBitRate"], -1);
    EXPECT_EQ(state["nemo"]["lan"]["wlanradio"].size(), 3u);
    for (const char* radio : {"2g0", "5g0", "6g0"}) {
        EXPECT_TRUE(state["nemo"]["lan"]["wlanvap"].contains(std::string("vap") + radio + "priv0")) << radio;
    }
    EXPECT_EQ(state["nemo"]["guest"]["wlanvap"].size(), 2u);
    // LeaseTime must be an integer, signed or unsigned.
    EXPECT_TRUE(state["dhcpPools"]["default"]["LeaseTime"].is_number_integer());
}

// ---- The executable ----

TEST(TestRouterExecutable, PrintsItsAddressServesAndStopsOnSigterm)
{
    // A raw reply read from a file, for every service call.
    const std::string replyFile = testing::TempDir() + "testrouter-raw-reply.json";
    // The raw reply file is written before the executable starts, since it is read at start-up.
    std::FILE* file = std::fopen(replyFile.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[\"raw\"]", file);
    std::fclose(file);

    // out[0] is read by the test and out[1] becomes the child's standard output.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's standard output goes into the pipe, and both pipe ends are then closed in
        // the child.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // Port 0 lets the executable pick a free port, which it prints as its address; "*" answers
        // every service call with the file's contents.
        execl(KESTRANE_TESTROUTER_EXE, KESTRANE_TESTROUTER_EXE, "--port", "0", "--password", "exe-pass", "--raw-reply",
              "*", replyFile.c_str(), static_cast<char*>(nullptr));
        // Exit code 127 tells the parent that exec failed.
        _exit(127);
    }
    // The parent closes its copy of the write end, so fgets sees end of file if the child exits
    // without printing.
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[256] = {};
    // Only the first line is read: the address followed by a newline.
    const bool gotLine = std::fgets(line, sizeof line, stream) != nullptr;
    std::fclose(stream);

    std::smatch match;
    const std::string address = line;
    const bool matched = std::regex_match(address, match, std::regex(R"((http://127\.0\.0\.1:(\d+)/)\n)"));
    // The calls are made only when the address was read, while the checks below still report a
    // missing line.
    if (gotLine && matched) {
        const Reply reply = post(match[1].str() + "ws", loginBody("admin", "exe-pass"),
                                 {"Authorization: X-Sah-Login", std::string("Content-Type: ") + kWs4});
        EXPECT_EQ(reply.json()["status"], 0) << reply.body;
        // The call carries no session headers, yet the "*" raw reply still answers it.
        const Reply call = post(match[1].str() + "ws", callBody("DeviceInfo", "get", Json::object()),
                                {std::string("Content-Type: ") + kWs1});
        EXPECT_EQ(call.body, "[\"raw\"]");
    }
    // SIGTERM must make the executable end with exit code 0.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(gotLine);
    EXPECT_TRUE(matched) << address;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // A wrong argument is refused with a usage text.
    const pid_t bad = fork();
    if (bad == 0) {
        // stderr is sent to /dev/null so the usage text does not fill the test output.
        freopen("/dev/null", "w", stderr);
        execl(KESTRANE_TESTROUTER_EXE, KESTRANE_TESTROUTER_EXE, "--port", "seventy", static_cast<char*>(nullptr));
        _exit(127);
    }
    waitpid(bad, &status, 0);
    // A port that is not a number ends with exit code 2.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    // So is a reply file that cannot be read.
    const pid_t missing = fork();
    if (missing == 0) {
        freopen("/dev/null", "w", stderr);
        execl(KESTRANE_TESTROUTER_EXE, KESTRANE_TESTROUTER_EXE, "--raw-reply", "*", "/nonexistent/reply.json",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    waitpid(missing, &status, 0);
    // A raw reply file that cannot be read ends with exit code 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::remove(replyFile.c_str());
}

} // namespace
