#include "TestRouter.h"

#include "AsciiCase.h"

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
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace kestrane::test {

namespace {

using Json = TestRouter::Json;

constexpr const char* kLoginService = "sah.Device.Information";
constexpr const char* kLoginMethod = "createContext";
constexpr const char* kUser = "admin";
constexpr const char* kWs1 = "application/x-sah-ws-1-call+json";
constexpr const char* kWs4 = "application/x-sah-ws-4-call+json; charset=UTF-8";
constexpr const char* kNever = "0001-01-01T00:00:00Z";
constexpr int kLockSeconds = 60;

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

std::string nowIso()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

Json error(long code, const std::string& description, const std::string& info)
{
    return Json{{"error", code}, {"description", description}, {"info", info}};
}

// A failed call's content: "status" null and one error.
Json failure(long code, const std::string& description, const std::string& info)
{
    return Json{{"status", nullptr}, {"errors", Json::array({error(code, description, info)})}};
}

Json notFound(const std::string& info)
{
    return failure(196618, "Object or parameter not found", info);
}

Json permissionDenied(const std::string& service)
{
    return failure(13, "Permission denied", service);
}

Json status(Json value)
{
    return Json{{"status", std::move(value)}};
}

const Json* member(const Json& object, const char* name)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::string stringParam(const Json& params, const char* name)
{
    const Json* value = member(params, name);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::optional<bool> boolParam(const Json& params, const char* name)
{
    const Json* value = member(params, name);
    if (value && value->is_boolean()) {
        return value->get<bool>();
    }
    return std::nullopt;
}

// JSON text of a string, its bytes as they are: some routers send names that
// are not valid UTF-8, and tests put such names in the state.
std::string rawString(const std::string& text)
{
    try {
        return Json(text).dump();
    } catch (const Json::type_error&) {
        std::string out = "\"";
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
        return out + "\"";
    }
}

std::string rawDump(const Json& value)
{
    if (value.is_string()) {
        return rawString(value.get_ref<const std::string&>());
    }
    if (value.is_array()) {
        std::string out = "[";
        for (const Json& element : value) {
            out += (out.size() > 1 ? "," : "") + rawDump(element);
        }
        return out + "]";
    }
    if (value.is_object()) {
        std::string out = "{";
        for (const auto& item : value.items()) {
            out += (out.size() > 1 ? "," : "") + rawString(item.key()) + ":" + rawDump(item.value());
        }
        return out + "}";
    }
    return value.dump();
}

// Compact JSON text; strings that are not valid UTF-8 go out byte for byte.
std::string serialize(const Json& value)
{
    try {
        return value.dump();
    } catch (const Json::type_error&) {
        return rawDump(value);
    }
}

// A reply's content ("status", "data", "errors"), as JSON text: large members
// of the state are serialized where they stand instead of being copied first.
struct Content {
    Content(const Json& json) : text(serialize(json)) {}
    explicit Content(std::string serialized) : text(std::move(serialized)) {}
    std::string text;
};

Content statusOf(const Json& value)
{
    return Content("{\"status\":" + serialize(value) + "}");
}

// ---- Device filter expressions: words of "Tags" joined by and/or/not ----

class TagExpression {
public:
    explicit TagExpression(const std::string& text) { tokenize(text); }

    // Whether the record's tags satisfy the expression; nullopt when it does not parse.
    std::optional<bool> matches(const std::vector<std::string>& tags)
    {
        tags_ = &tags;
        pos_ = 0;
        ok_ = true;
        const bool result = parseOr();
        if (!ok_ || pos_ != tokens_.size()) {
            return std::nullopt;
        }
        return result;
    }

private:
    void tokenize(const std::string& text)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '(' || c == ')' || c == '!') {
                tokens_.emplace_back(1, c);
                ++i;
            } else if ((c == '&' || c == '|') && i + 1 < text.size() && text[i + 1] == c) {
                tokens_.push_back(c == '&' ? "and" : "or");
                i += 2;
            } else {
                std::string word;
                while (i < text.size() && !std::strchr(" \t()!&|", text[i])) {
                    word += text[i++];
                }
                if (word.empty()) {   // a lone '&' or '|'
                    tokens_.push_back("?");
                    ++i;
                } else {
                    tokens_.push_back(word == "not" ? "!" : word);
                }
            }
        }
    }

    bool parseOr()
    {
        bool value = parseAnd();
        while (ok_ && pos_ < tokens_.size() && tokens_[pos_] == "or") {
            ++pos_;
            value = parseAnd() || value;
        }
        return value;
    }

    bool parseAnd()
    {
        bool value = parseNot();
        while (ok_ && pos_ < tokens_.size() && tokens_[pos_] == "and") {
            ++pos_;
            value = parseNot() && value;
        }
        return value;
    }

    bool parseNot()
    {
        if (pos_ >= tokens_.size()) {
            ok_ = false;
            return false;
        }
        const std::string token = tokens_[pos_++];
        if (token == "!") {
            return !parseNot();
        }
        if (token == "(") {
            const bool value = parseOr();
            if (pos_ >= tokens_.size() || tokens_[pos_] != ")") {
                ok_ = false;
                return false;
            }
            ++pos_;
            return value;
        }
        // Only plain tag words are known here (no ".Member==value" tests).
        if (token == ")" || token == "and" || token == "or" || token == "?" || token.front() == '.'
            || token.find('=') != std::string::npos) {
            ok_ = false;
            return false;
        }
        return std::find(tags_->begin(), tags_->end(), token) != tags_->end();
    }

    std::vector<std::string> tokens_;
    const std::vector<std::string>* tags_ = nullptr;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The JSON text of the records whose tags satisfy the expression; nullopt when it does not parse.
std::optional<std::string> filterDevices(const Json& devices, const std::string& expression)
{
    TagExpression parsed(expression);
    if (!parsed.matches({})) {
        return std::nullopt;
    }
    std::string text = "[";
    for (const Json& record : devices) {
        const Json* tags = member(record, "Tags");
        const auto words = splitWords(tags && tags->is_string() ? tags->get<std::string>() : std::string());
        const auto match = parsed.matches(words);
        if (!match) {
            return std::nullopt;
        }
        if (*match) {
            text += (text.size() > 1 ? "," : "") + serialize(record);
        }
    }
    return text + "]";
}

// ---- Sockets: httplib gives a handler no access to its connection ----

std::optional<sockaddr_in> socketAddress(int fd, bool peer)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0
        || address.ss_family != AF_INET) {
        return std::nullopt;
    }
    sockaddr_in in{};
    std::memcpy(&in, &address, sizeof in);
    return in;
}

// Descriptors of the accepted connections on our port (peerPort 0: every one).
std::vector<int> connectionSockets(int localPort, int peerPort)
{
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/fd", error)) {
        int fd = -1;
        const std::string name = entry.path().filename().string();
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) {
            continue;
        }
        const auto local = socketAddress(fd, false);
        if (!local || ntohs(local->sin_port) != localPort) {
            continue;
        }
        const auto remote = socketAddress(fd, true);   // the listening socket has no peer
        if (remote && (peerPort == 0 || ntohs(remote->sin_port) == peerPort)) {
            found.push_back(fd);
        }
    }
    return found;
}

// Writes what it can of the text to a connection the client may already have
// left, without the SIGPIPE that would end the test process.
void sendQuietly(int fd, const std::string& text)
{
#ifdef MSG_NOSIGNAL
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
#else
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
    ::send(fd, text.data(), text.size(), 0);
#endif
}

// ---- The default router ----

Json wifiDevice(const char* key, const char* name, const char* type, bool active, const char* band,
                const char* vap, const char* ip, const char* firstSeen, const char* lastConnection,
                int index, const char* extraTags = "")
{
    std::string tags = std::string("lan edev mac physical wifi flowstats ipv4 ipv6 dhcp ssw_sta events")
        + (*extraTags ? " " : "") + extraTags;
    Json record = {
        {"Key", key},
        {"DiscoverySource", "dhcp"},
        {"Name", name},
        {"DeviceType", type},
        {"Active", active},
        {"Tags", tags},
        {"FirstSeen", firstSeen},
        {"LastConnection", lastConnection},
        {"LastChanged", lastConnection},
        {"Master", ""},
        {"IPAddress", ip},
        {"IPAddressSource", "DHCP"},
        {"PhysAddress", key},
        {"Layer2Interface", std::string(vap).substr(3, 1) == "2" ? "wl0" : "wl1"},
        {"InterfaceName", vap},
        {"SignalStrength", active ? -56 : 0},
        {"SecurityModeEnabled", "WPA2-Personal"},
        {"OperatingStandard", "ax"},
        {"OperatingFrequencyBand", band},
        {"Index", std::to_string(index)},
        {"Names", Json::array({{{"Name", name}, {"Source", "webui"}, {"Suffix", ""}, {"Id", "webui"}}})},
        {"IPv4Address", Json::array()},
        {"IPv6Address", Json::array()},
    };
    if (*ip) {
        record["IPv4Address"].push_back({{"Address", ip},
                                         {"Status", active ? "reachable" : "not reachable"},
                                         {"Scope", "global"},
                                         {"AddressSource", "DHCP"},
                                         {"Reserved", false},
                                         {"Id", "1"}});
    }
    return record;
}

Json ethDevice(const char* key, const char* name, const char* type, bool active, const char* port,
               const char* ip, const char* firstSeen, const char* lastConnection, int index)
{
    Json record = wifiDevice(key, name, type, active, "", "vap0", ip, firstSeen, lastConnection, index);
    record["Tags"] = "lan edev mac physical eth flowstats ipv4 ipv6 dhcp events";
    record["Layer2Interface"] = port;
    record["InterfaceName"] = port;
    record.erase("SignalStrength");
    record.erase("SecurityModeEnabled");
    record.erase("OperatingStandard");
    record["OperatingFrequencyBand"] = nullptr;   // wired devices carry null here
    return record;
}

Json defaultDevices()
{
    Json devices = Json::array();
    devices.push_back(wifiDevice("3C:22:FB:41:7A:02", "iPhone d’Élodie", "Mobile iOS", true, "5GHz", "vap5g0priv0",
                                 "192.168.1.21", "2024-03-02T18:20:11Z", "2024-12-14T16:16:57Z", 5, "mdns apple"));
    devices.push_back({
        {"Key", "A0:1B:29:6C:3E:10"},
        {"DiscoverySource", "selfhgw"},
        {"Name", "LIVEBOX"},
        {"DeviceType", "SAH HGW"},
        {"Active", true},
        {"Tags", "self physical hgw wan sswLocal ipv4 ipv6 events gpon"},
        {"FirstSeen", "2024-01-15T09:12:40Z"},
        {"LastConnection", "2024-12-01T08:41:02Z"},
        {"LastChanged", "2024-12-01T08:41:02Z"},
        {"Master", ""},
        {"Index", "2"},
    });
    devices.push_back(ethDevice("E8:AD:A6:10:22:9C", "Décodeur TV UHD", "Set-top Box", true, "ETH1",
                                "192.168.1.20", "2024-01-15T09:20:03Z", "2024-12-14T16:21:52Z", 7));
    devices.push_back(wifiDevice("F0:18:98:5A:C4:31", "MacBook Pro de Théo", "Computer", true, "6GHz", "vap6g0priv0",
                                 "192.168.1.22", "2024-06-11T20:02:45Z", "2024-12-14T17:02:10Z", 12, "mdns apple"));
    devices.push_back(wifiDevice("5C:E9:1E:82:0D:77", "Galaxy Tab A", "Tablet Android", false, "2.4GHz", "vap2g0priv0",
                                 "192.168.1.34", "2024-02-20T14:44:00Z", "2024-11-03T19:27:36Z", 15));
    devices.push_back(ethDevice("00:11:32:AB:CD:01", "NAS Synology", "Nas", true, "ETH3", "192.168.1.10",
                                "2024-01-15T09:31:19Z", "2024-12-14T16:46:12Z", 18));
    devices.push_back({
        {"Key", "9C:3D:CF:00:00:01"},
        {"DiscoverySource", "voice"},
        {"Name", "DECT"},
        {"DeviceType", "Phone"},
        {"Active", true},
        {"Tags", "voice interface dect physical"},
        {"FirstSeen", "2024-01-15T09:12:41Z"},
        {"LastConnection", "2024-12-01T08:41:05Z"},
        {"LastChanged", "2024-12-01T08:41:05Z"},
        {"Master", ""},
        {"Index", "3"},
    });
    devices.push_back(wifiDevice("A4:5E:60:D2:19:8B", "Imprimante HP OfficeJet", "Printer", true, "2.4GHz",
                                 "vap2g0priv0", "192.168.1.40", "2024-04-08T10:00:32Z", "2024-12-14T15:59:30Z", 21));
    devices.push_back(ethDevice("70:66:55:0F:A1:E4", "PS5 du salon", "Game Console", false, "ETH2", "192.168.1.45",
                                "2024-05-25T12:31:08Z", "2024-12-08T22:14:50Z", 24));
    devices.push_back(wifiDevice("D8:8C:79:44:B0:5A", "Console de Léa", "Game Console", true, "5GHz", "vap5g0priv0",
                                 "192.168.1.46", "2024-07-14T09:45:11Z", "2024-12-14T17:10:03Z", 27, "wan-blocked"));
    devices.push_back({
        {"Key", "B0:4E:26:11:22:33"},
        {"DiscoverySource", "selfusb"},
        {"Name", "USBHost"},
        {"DeviceType", ""},
        {"Active", true},
        {"Tags", "self usb interface sysbus"},
        {"FirstSeen", "2024-11-30T17:05:55Z"},
        {"LastConnection", "2024-11-30T17:05:55Z"},
        {"LastChanged", kNever},
        {"Master", ""},
        {"BusName", "sysbus"},
        {"Index", "351"},
    });
    {
        Json thermostat = wifiDevice("70:EE:50:3A:9F:12", "Thermostat Netatmo", "HomePlug", true, "2.4GHz",
                                     "vap2g0priv0", "192.168.1.33", "2024-09-01T07:30:00Z", "2024-12-14T17:11:40Z", 30);
        thermostat["IPAddress"] = "";   // the address is only in IPv4Address
        devices.push_back(thermostat);
    }
    devices.push_back(ethDevice("00:1E:C9:5B:77:0E", "Ancien PC (bureau)", "Computer", false, "ETH4", "",
                                "2024-01-15T09:40:12Z", kNever, 33));
    devices.push_back(wifiDevice("A0:1B:29:6C:3E:55", "Répéteur Wi-Fi 6", "SAH AP", true, "5GHz", "vap5g0priv0",
                                 "192.168.1.3", "2024-02-02T11:11:11Z", "2024-12-14T17:12:00Z", 36,
                                 "ssw hnid orange manageable"));
    devices.push_back({
        {"Key", "B0:4E:26:11:22:34"},
        {"DiscoverySource", "selfusb"},
        {"Name", "Port1"},
        {"DeviceType", ""},
        {"Active", false},
        {"Tags", "self usb port interface sysbus"},
        {"FirstSeen", "2024-11-30T17:05:55Z"},
        {"LastConnection", "2024-11-30T17:05:55Z"},
        {"LastChanged", kNever},
        {"Master", ""},
        {"BusName", "sysbus"},
        {"Port", 0},
        {"USBHost", "sysbus.USBHosts.Host.1"},
        {"Index", "366"},
    });
    devices.push_back(wifiDevice("22:6F:1B:90:4C:D3", "Tablette [Enfants]", "Tablet iOS", false, "5GHz",
                                 "vap5g0priv0", "192.168.1.47", "2024-08-19T16:05:44Z", "2024-12-13T20:30:00Z", 39));
    devices.push_back({
        {"Key", "9C:3D:CF:00:00:02"},
        {"DiscoverySource", "voice"},
        {"Name", "FXS1"},
        {"DeviceType", "Phone"},
        {"Active", true},
        {"Tags", "voice handset physical"},
        {"FirstSeen", "2024-01-15T09:12:41Z"},
        {"LastConnection", "2024-12-01T08:41:05Z"},
        {"LastChanged", "2024-12-01T08:41:05Z"},
        {"Master", ""},
        {"Index", "4"},
    });
    devices.push_back(wifiDevice("CC:50:E3:7D:18:2A", "Ampoule connectée", "Airbox", true, "2.4GHz", "vap2g0priv0",
                                 "192.168.1.52", "2024-10-21T11:02:15Z", "2024-12-14T16:58:12Z", 42));
    devices.push_back(wifiDevice("6A:0B:3C:D4:E5:F6", "Invité – Pixel 8", "Mobile Android", true, "5GHz",
                                 "vap5g0guest0", "192.168.144.12", "2024-12-14T15:02:09Z", "2024-12-14T17:05:31Z", 45));
    return devices;
}

Json radio(const char* band, int channel, const char* width, const char* supported, int active,
           const char* possibleChannels)
{
    return {
        {"RadioStatus", "Up"},
        {"LastStatusChangeTimeStamp", "2024-12-01T08:42:28Z"},
        {"VendorName", "_bcm"},
        {"MaxBitRate", 2402},
        {"AP_Mode", true},
        {"SupportedFrequencyBands", band},
        {"OperatingFrequencyBand", band},
        {"CurrentOperatingChannelBandwidth", width},
        {"MaxChannelBandwidth", width},
        {"SupportedStandards", supported},
        {"OperatingStandards", "ax"},
        {"PossibleChannels", possibleChannels},
        {"ChannelsInUse", std::to_string(channel)},
        {"Channel", channel},
        {"AutoChannelSupported", true},
        {"AutoChannelEnable", true},
        {"OperatingChannelBandwidth", "Auto"},
        {"TransmitPower", -1},
        {"RegulatoryDomain", "FR"},
        {"MaxAssociatedDevices", 64},
        {"ActiveAssociatedDevices", active},
        {"Noise", -94},
    };
}

Json accessPoint(const char* mac, const char* ssid, const char* passPhrase, bool up, bool wps, int active)
{
    return {
        {"VAPStatus", up ? "Up" : "Down"},
        {"LastStatusChangeTimeStamp", "2024-12-01T08:42:49Z"},
        {"MACAddress", mac},
        {"BSSID", mac},
        {"SSID", ssid},
        {"SSIDAdvertisementEnabled", true},
        {"WMMEnable", true},
        {"BridgeInterface", "bridge"},
        {"MaxAssociatedDevices", 64},
        {"AssociatedDeviceNumberOfEntries", active},
        {"ActiveAssociatedDeviceNumberOfEntries", active},
        {"Security",
         {{"ModesSupported", "None,WPA2-Personal,WPA3-Personal,WPA2-WPA3-Personal"},
          {"ModeEnabled", "WPA2-Personal"},
          {"WEPKey", ""},
          {"PreSharedKey", ""},
          {"KeyPassPhrase", passPhrase},
          {"RekeyingInterval", 0},
          {"MFPConfig", "Optional"}}},
        {"WPS",
         {{"Enable", wps},
          {"ConfigMethodsSupported", "Ethernet,Label,Display,PushButton,Keypad,PIN"},
          {"ConfigMethodsEnabled", "PushButton,Label,Ethernet"},
          {"Configured", true},
          {"PairingInProgress", false}}},
        {"MACFiltering", {{"Mode", "Off"}, {"TempBlacklistEnable", true}, {"Entry", Json::object()}}},
    };
}

Json ethPort(int bitRate, int maxBitRate, const char* duplex)
{
    return {
        {"LastChangeTime", bitRate < 0 ? 0 : 1158424},
        {"LastChange", bitRate < 0 ? 0 : 51948},
        {"CurrentBitRate", bitRate},
        {"MaxBitRateSupported", maxBitRate},
        {"MaxBitRateEnabled", -1},
        {"CurrentDuplexMode", duplex},
        {"DuplexModeEnabled", "Auto"},
        {"PowerSavingSupported", false},
        {"PowerSavingEnabled", false},
    };
}

Json dhcpPool(const char* name, const char* interfaceName, const char* server, const char* minAddress,
              const char* maxAddress, int leaseTime, int leases)
{
    return {
        {"Enable", true},
        {"Authoritative", true},
        {"Name", name},
        {"Status", "Enabled"},
        {"Allocation", "dynamic"},
        {"Interface", interfaceName},
        {"MinAddress", minAddress},
        {"MaxAddress", maxAddress},
        {"SubnetMask", "255.255.255.0"},
        {"IPRouters", server},
        {"Server", server},
        {"MinLeaseTime", 0},
        {"LeaseTime", leaseTime},
        {"MaxLeaseTime", leaseTime},
        {"DNSServers", server},
        {"NTPServers", ""},
        {"DomainName", name == std::string("default") ? "home" : name},
        {"LeaseNumberOfEntries", leases},
    };
}

Json rebootRecord(const char* bootDate, const char* bootReason, const char* shutdownDate, const char* shutdownReason)
{
    return {{"BootDate", bootDate},
            {"BootReason", bootReason},
            {"ShutdownDate", shutdownDate},
            {"ShutdownReason", shutdownReason}};
}

// The largest record number among the keys (-1 when none is a number).
long newestRecord(const Json& records)
{
    long newest = -1;
    if (!records.is_object()) {
        return newest;
    }
    for (const auto& item : records.items()) {
        long n = -1;
        const std::string& key = item.key();
        if (std::from_chars(key.data(), key.data() + key.size(), n).ec == std::errc() && n > newest) {
            newest = n;
        }
    }
    return newest;
}

void setRadiosUp(Json& interfaceMibs, bool up)
{
    for (const char* mib : {"wlanradio", "wlanvap"}) {
        if (interfaceMibs.is_object() && interfaceMibs.contains(mib) && interfaceMibs[mib].is_object()) {
            for (auto& item : interfaceMibs[mib].items()) {
                if (item.value().is_object()) {
                    item.value()[mib == std::string("wlanradio") ? "RadioStatus" : "VAPStatus"] = up ? "Up" : "Down";
                }
            }
        }
    }
}

} // namespace

Json TestRouter::defaultState()
{
    Json state;
    state["deviceInfo"] = {
        {"Manufacturer", "Sagemcom"},
        {"ManufacturerOUI", "581DD8"},
        {"ModelName", "SagemcomFast5694_OFR"},
        {"Description", "SagemcomFast5694_OFR Sagemcom fr"},
        {"ProductClass", "Livebox 7"},
        {"SerialNumber", "AN2240312345678"},
        {"HardwareVersion", "SG_LB7_4.0.0"},
        {"SoftwareVersion", "SG70-fr-G07.R02.C02_18"},
        {"RescueVersion", "SG70-fr-G07.R01.C01_06"},
        {"ModemFirmwareVersion", ""},
        {"EnabledOptions", ""},
        {"AdditionalHardwareVersion", ""},
        {"AdditionalSoftwareVersion", "sbl-G7.R2.C2-fr"},
        {"SpecVersion", "1.1"},
        {"ProvisioningCode", "HASH.3222.2806"},
        {"UpTime", 1210370},
        {"FirstUseDate", kNever},
        {"DeviceLog", ""},
        {"VendorConfigFileNumberOfEntries", 1},
        {"ManufacturerURL", "http://www.sagemcom.com/"},
        {"Country", "fr"},
        {"ExternalIPAddress", "203.0.113.47"},
        {"DeviceStatus", "Up"},
        {"NumberOfReboots", 11},
        {"UpgradeOccurred", false},
        {"ResetOccurred", false},
        {"RestoreOccurred", false},
        {"StandbyOccurred", false},
        {"X_SOFTATHOME-COM_AdditionalSoftwareVersions", ""},
        {"BaseMAC", "A0:1B:29:6C:3E:10"},
    };
    state["memory"] = {{"Total", 2044072}, {"Free", 1168036}};
    state["upnp"] = {
        {"Enable", true},
        {"WANAccessProvider", "Orange Livebox"},
        {"ModelNumber", "4+"},
        {"ModelName", "Residential Livebox (GPON, WAN Ethernet)"},
        {"FriendlyName", "Orange Livebox"},
        {"AlwaysStartIgdDaemon", false},
        {"TR064ServiceURL", ""},
    };
    state["wan"] = {
        {"WanState", "up"},
        {"LinkType", "gpon"},
        {"LinkState", "up"},
        {"GponState", "O5_Operation"},
        {"MACAddress", "A0:1B:29:6C:3E:11"},
        {"Protocol", "dhcp"},
        {"ConnectionState", "Bound"},
        {"LastConnectionError", "None"},
        {"IPAddress", "203.0.113.47"},
        {"RemoteGateway", "203.0.113.1"},
        {"DNSServers", "80.10.246.132,81.253.149.2"},
        {"IPv6Address", "2001:db8:4f2a:1c00::1"},
        {"IPv6DelegatedPrefix", "2001:db8:4f2a:1c00::/56"},
        {"ConnectionStateIPv6", "Bound"},
        {"LastConnectionErrorIPv6", ""},
        {"RemoteGatewayIPv6", "fe80::ba0:bab"},
    };
    state["rebootInfo"] = {{"BootCounter", 134}, {"WatchdogRebootCounter", 3}, {"RebootSinceLastUpgrade", 1}};
    state["rebootRecords"] = {
        {"131", rebootRecord("2024-09-02T07:12:44Z", "Unsupported chipset", "2024-10-18T02:03:10Z", "Upgrade")},
        {"132", rebootRecord("2024-10-18T02:05:31Z", "NMC", "2024-11-21T19:44:02Z", "GUI_Reboot")},
        {"133", rebootRecord("2024-11-21T19:45:30Z", "NMC", "2024-12-01T08:39:58Z", "Upgrade")},
        {"134", rebootRecord("2024-12-01T08:41:02Z", "NMC", kNever, "")},
    };
    state["firewallLevel"] = "Medium";
    state["wifi"] = {
        {"RegulatoryAuthorization6GHz", true},
        {"EnableTarget", "Radio"},
        {"Enable", true},
        {"TempEnable", true},
        {"Status", true},
        {"ReadOnlyStatus", true},
        {"PairingStatus", "Idle"},
        {"Scheduler", false},
        {"SchedulingOverride", false},
        {"SchedulingEnabled", false},
        {"ConfigurationMode", true},
        {"WPSMode", "Enrollee"},
        {"CurrentState", "NoBackhaul"},
        {"PINCode", ""},
        {"AllowButtonDisable", false},
    };
    state["guest"] = {
        {"Enable", false},
        {"WifiGuestKeyConfig", true},
        {"Status", "Disabled"},
        {"ActivationTimeout", 0},
        {"StartTime", "2024-12-02T13:29:36Z"},
        {"ValidTime", "9999-12-31T23:59:59Z"},
    };
    state["networkConfig"] = {{"Enable", true}, {"ConfigDate", "2024-12-14T17:55:54Z"}, {"Status", "Enabled"}};
    state["showWifiPassword"] = true;
    state["powerProfiles"] = {
        {"WiFi", {{"Activate", false}, {"Name", "WiFi"}, {"Schedule", Json::array()}}},
    };
    state["leds"] = {
        {"Orange", {{"Name", "Orange"}, {"Color", "Orange"}, {"State", "Solid"}, {"Brightness", 180}}},
        {"White", {{"Name", "White"}, {"Color", "White"}, {"State", "Solid"}, {"Brightness", 40}}},
    };
    Json calls = Json::array();
    calls.push_back({{"remoteNumber", "0612345678"}, {"remoteName", ""}, {"terminal", "HANDSET1"},
                     {"startTime", "2024-12-14T10:21:07Z"}, {"duration", 184}, {"callType", "succeeded"},
                     {"callOrigin", "remote"}, {"callDestination", "local"}, {"trunkLineNumber", "+33299123456"},
                     {"viewed", true}, {"callId", "1"}});
    calls.push_back({{"remoteNumber", "0299887766"}, {"remoteName", ""}, {"terminal", "HANDSET1"},
                     {"startTime", "2024-12-14T12:03:44Z"}, {"duration", 0}, {"callType", "missed"},
                     {"callOrigin", "remote"}, {"callDestination", "local"}, {"trunkLineNumber", "+33299123456"},
                     {"viewed", false}, {"callId", "2"}});
    state["callList"] = calls;
    state["dhcpPools"] = {
        {"default", dhcpPool("default", "bridge", "192.168.1.1", "192.168.1.10", "192.168.1.150", 86400, 14)},
        {"guest", dhcpPool("guest", "brguest", "192.168.144.1", "192.168.144.2", "192.168.144.254", 600, 1)},
    };
    state["nemo"] = {
        {"lan",
         {{"wlanradio",
           {{"rad2g0", radio("2.4GHz", 11, "20MHz", "b,g,n,bg,gn,bgn,ax", 4, "1,2,3,4,5,6,7,8,9,10,11,12,13")},
            {"rad5g0", radio("5GHz", 100, "160MHz", "a,n,an,ac,ax", 3,
                             "36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140")},
            {"rad6g0", radio("6GHz", 5, "160MHz", "ax", 1, "1,5,9,13,17,21,25,29,33,37,41,45,49,53,57,61")}}},
          {"wlanvap",
           {{"vap2g0priv0", accessPoint("A0:1B:29:6C:3E:14", "Livebox-3E10", "Fr3sQu3-Pl@ge-2024", true, true, 4)},
            {"vap5g0priv0", accessPoint("A0:1B:29:6C:3E:15", "Livebox-3E10", "Fr3sQu3-Pl@ge-2024", true, true, 3)},
            {"vap6g0priv0", accessPoint("A0:1B:29:6C:3E:16", "Livebox-3E10", "Fr3sQu3-Pl@ge-2024", true, false, 1)}}},
          {"eth",
           {{"ETH0", ethPort(100, 10000, "Full")},
            {"ETH1", ethPort(1000, 1000, "Full")},
            {"ETH2", ethPort(-1, 1000, "None")},
            {"ETH3", ethPort(100, 1000, "Full")},
            {"ETH4", ethPort(-1, 1000, "None")}}}}},
        {"guest",
         {{"wlanvap",
           {{"vap2g0guest0", accessPoint("A2:1B:29:6C:3E:14", "Livebox-Invités", "Café-Crème-42", false, false, 0)},
            {"vap5g0guest0", accessPoint("A2:1B:29:6C:3E:15", "Livebox-Invités", "Café-Crème-42", false, false, 0)}}}}},
    };
    state["devices"] = defaultDevices();
    state["schedules"] = {
        {"ToD",
         {{"D8:8C:79:44:B0:5A",
           {{"ID", "D8:8C:79:44:B0:5A"}, {"base", "Weekly"}, {"def", "Enable"}, {"schedule", Json::array()},
            {"enable", true}, {"override", "Disable"}}},
          {"22:6F:1B:90:4C:D3",
           {{"ID", "22:6F:1B:90:4C:D3"}, {"base", "Weekly"}, {"def", "Enable"},
            {"schedule", Json::array({{{"begin", 79200}, {"end", 111600}, {"state", "Disable"}}})},
            {"enable", true}, {"override", "Enable"}}}}},
    };
    return state;
}

// ---- Request ----

std::string TestRouter::Request::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (AsciiCase::Equals(key, name)) {
            return value;
        }
    }
    return {};
}

// ---- Implementation ----

struct TestRouter::Impl {
    struct Misbehaviour {
        Fault fault = Fault::None;
        bool raw = false;
        int httpStatus = 200;
        std::string body;
    };

    struct Reply {
        int httpStatus = 200;
        std::string contentType;
        std::string body;
        std::vector<std::string> cookies;
        Fault transport = Fault::None;   // Stall, Drop or Truncated: handled by the caller
    };

    mutable std::mutex mutex;
    std::condition_variable wake;   // ends stalls early when the router stops
    bool stopping = false;

    std::string password;
    bool locked = false;
    std::chrono::steady_clock::time_point lockedSince;
    Json state = TestRouter::defaultState();
    std::vector<Request> requests;
    std::map<std::string, std::string> sessions;   // context id → "name=value" of the sessid cookie
    std::map<std::pair<std::string, std::string>, Misbehaviour> faults;
    int stallSeconds = 12;
    std::atomic<std::uint64_t> streamed{0};
    std::mt19937_64 random{std::random_device{}()};
    std::string cookiePrefix;   // the 8 hex digits of this router's cookie names
    std::map<std::string, std::string> deviceLists;   // Devices/get content by expression, until the state changes
    std::string fixedContextId;   // setSessionValues
    std::string fixedSessid;
    Reply notARouter{0, {}, {}, {}, Fault::None};   // setNotARouter: answers everything unless its status is 0

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    std::string randomBase64(std::size_t bytes)
    {
        std::vector<unsigned char> raw(bytes);
        for (auto& byte : raw) {
            byte = static_cast<unsigned char>(random() & 0xFF);
        }
        std::string text(4 * ((bytes + 2) / 3) + 1, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), raw.data(),
                                           static_cast<int>(raw.size()));
        text.resize(static_cast<std::size_t>(length));
        return text;
    }

    std::optional<Misbehaviour> misbehaviour(const std::string& service, const std::string& method) const
    {
        for (const auto& key : {std::pair{service, method}, std::pair{service, std::string()}}) {
            const auto it = faults.find(key);
            if (it != faults.end()) {
                return it->second;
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

    Reply handle(const httplib::Request& httpRequest);
    Reply login(const Request& request, bool bodyIsJson);
    Content call(const std::string& service, const std::string& method, const Json& params);
    bool sessionValid(const Request& request) const;
    void reboot(const std::string& reason);
};

namespace {

std::string faultBody(TestRouter::Fault fault, const std::string& service, bool wrapped)
{
    Json content;
    switch (fault) {
    case TestRouter::Fault::NotFound:
        content = notFound(service);
        break;
    case TestRouter::Fault::ErrorReply:
    case TestRouter::Fault::Http500Json:
        content = failure(1, "Error", service);
        break;
    default:
        return {};
    }
    return (wrapped ? Json{{"result", content}} : content).dump();
}

} // namespace

TestRouter::Impl::Reply TestRouter::Impl::handle(const httplib::Request& httpRequest)
{
    Request request;
    request.httpMethod = httpRequest.method;
    request.path = httpRequest.path;
    for (const auto& [name, value] : httpRequest.headers) {
        request.headers.emplace_back(name, value);
    }
    request.body = httpRequest.body;
    request.peerPort = httpRequest.remote_port;
    Json body = Json::parse(request.body, nullptr, false);
    const bool bodyIsJson = !body.is_discarded() && body.is_object();
    if (bodyIsJson) {
        request.service = stringParam(body, "service");
        request.method = stringParam(body, "method");
        if (const Json* params = member(body, "parameters")) {
            request.parameters = *params;
        }
    }
    request.isLogin = request.service == kLoginService && request.method == kLoginMethod;

    std::lock_guard lock(mutex);
    requests.push_back(request);
    if (notARouter.httpStatus != 0) {
        return notARouter;
    }

    const bool ws4 = request.header("Content-Type").find("ws-4") != std::string::npos;
    const bool wrapped = !request.isLogin && !ws4;
    Reply reply;
    reply.contentType = wrapped ? kWs1 : kWs4;

    const auto bad = misbehaviour(request.service, request.method);
    if (bad) {
        if (bad->raw) {
            reply.httpStatus = bad->httpStatus;
            reply.body = bad->body;
            return reply;
        }
        switch (bad->fault) {
        case Fault::Http500Json:
            reply.httpStatus = 500;
            reply.body = faultBody(bad->fault, request.service, wrapped);
            return reply;
        case Fault::EmptyBody:
            return reply;
        case Fault::NonJson:
            reply.contentType = "text/html";
            reply.body = "<html><head><title>Erreur</title></head><body>Service indisponible</body></html>";
            return reply;
        case Fault::Stall:
        case Fault::Drop:
        case Fault::EndlessBody:
        case Fault::HugeBody:
            reply.transport = bad->fault;
            return reply;
        default:
            break;   // the others come after the session check; Truncated cuts the usual reply
        }
    }
    const bool truncated = bad && bad->fault == Fault::Truncated;

    if (request.isLogin && request.header("Authorization") == "X-Sah-Login") {
        if (bad && (bad->fault == Fault::NotFound || bad->fault == Fault::ErrorReply)) {
            reply.body = faultBody(bad->fault, request.service, false);
            return reply;
        }
        Reply accepted = login(request, bodyIsJson);
        if (truncated) {
            accepted.transport = Fault::Truncated;
        }
        return accepted;
    }

    std::string content;
    if (!sessionValid(request)) {
        content = serialize(permissionDenied(request.service));
    } else if (bad && (bad->fault == Fault::NotFound || bad->fault == Fault::ErrorReply)) {
        content = faultBody(bad->fault, request.service, false);
    } else if (!bodyIsJson || request.service.empty()) {
        content = serialize(failure(196610, "Invalid request", ""));
    } else {
        // Only the methods named get… leave the state as it is.
        if (request.method.rfind("get", 0) != 0) {
            deviceLists.clear();
        }
        content = call(request.service, request.method, request.parameters).text;
    }
    if (wrapped) {
        reply.body.reserve(content.size() + 11);
        reply.body.append("{\"result\":").append(content).append("}");
    } else {
        reply.body = std::move(content);
    }
    if (truncated) {
        reply.transport = Fault::Truncated;
    }
    return reply;
}

TestRouter::Impl::Reply TestRouter::Impl::login(const Request& request, bool bodyIsJson)
{
    Reply reply;
    reply.contentType = kWs4;
    if (locked) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now()
                                                                               - lockedSince).count();
        const long wait = std::max<long>(1, kLockSeconds - static_cast<long>(elapsed));
        reply.httpStatus = 401;
        reply.body = Json{{"errors", Json::array({{{"description", "Too many failed login attempts"},
                                                   {"waittime", wait}}})}}
                         .dump();
        return reply;
    }
    const Json& params = request.parameters;
    if (!bodyIsJson || stringParam(params, "username") != kUser || stringParam(params, "password") != password
        || !member(params, "password")) {
        reply.body = failure(13, "Permission denied", kLoginService).dump();
        return reply;
    }
    const std::string context = fixedContextId.empty() ? randomBase64(24) : fixedContextId;
    const std::string sessid = cookiePrefix + "/sessid=" + (fixedSessid.empty() ? randomBase64(18) : fixedSessid);
    sessions[context] = sessid;
    reply.cookies.push_back(cookiePrefix + "/accept-language=fr-FR,fr; path=/; SameSite=Strict");
    reply.cookies.push_back(sessid + "; path=/; SameSite=Strict; HttpOnly");
    reply.body = Json{{"status", 0},
                      {"data", {{"contextID", context}, {"username", kUser}, {"groups", "http,admin"}}}}
                     .dump();
    return reply;
}

bool TestRouter::Impl::sessionValid(const Request& request) const
{
    const std::string context = request.header("X-Context");
    const auto it = sessions.find(context);
    if (context.empty() || it == sessions.end() || request.header("Authorization") != "X-Sah " + context) {
        return false;
    }
    std::string cookies = request.header("Cookie");
    std::size_t start = 0;
    while (start <= cookies.size()) {
        const auto end = std::min(cookies.find(';', start), cookies.size());
        if (trim(cookies.substr(start, end - start)) == it->second) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

void TestRouter::Impl::reboot(const std::string& reason)
{
    Json& records = state["rebootRecords"];
    if (!records.is_object()) {
        records = Json::object();
    }
    const long newest = newestRecord(records);
    const std::string now = nowIso();
    if (newest >= 0 && records[std::to_string(newest)].is_object()) {
        records[std::to_string(newest)]["ShutdownDate"] = now;
        records[std::to_string(newest)]["ShutdownReason"] = reason;
    }
    records[std::to_string(newest + 1)] = rebootRecord(now.c_str(), "NMC", kNever, "");
    Json& info = state["rebootInfo"];
    if (info.is_object()) {
        info["BootCounter"] = newest + 1;
        if (info.contains("RebootSinceLastUpgrade") && info["RebootSinceLastUpgrade"].is_number_integer()) {
            info["RebootSinceLastUpgrade"] = info["RebootSinceLastUpgrade"].get<long>() + 1;
        }
    }
    Json& device = state["deviceInfo"];
    if (device.is_object()) {
        device["UpTime"] = 0;
        if (device.contains("NumberOfReboots") && device["NumberOfReboots"].is_number_integer()) {
            device["NumberOfReboots"] = device["NumberOfReboots"].get<long>() + 1;
        }
    }
    sessions.clear();
}

// One service call with a valid session: the reply's content ("status", "data", "errors").
Content TestRouter::Impl::call(const std::string& service, const std::string& method, const Json& params)
{
    const auto objectAt = [this](const char* name) -> Json& {
        Json& value = state[name];
        if (!value.is_object()) {
            value = Json::object();
        }
        return value;
    };
    const auto setEnable = [&](const char* name, const char* key) -> Json {
        if (const auto on = boolParam(params, key)) {
            objectAt(name)["Enable"] = *on;
            return status(true);
        }
        return failure(196640, "Missing mandatory argument", key);
    };

    if (service == "DeviceInfo" && method == "get") {
        return statusOf(state["deviceInfo"]);
    }
    if (service == "DeviceInfo.MemoryStatus" && method == "get") {
        return statusOf(state["memory"]);
    }
    if (service == "UPnP-IGD" && method == "get") {
        return statusOf(state["upnp"]);
    }
    if (service == "Firewall" && method == "getFirewallLevel") {
        return statusOf(state["firewallLevel"]);
    }
    if (service == "NMC") {
        if (method == "getWANStatus") {
            return Content("{\"status\":true,\"data\":" + serialize(state["wan"]) + "}");
        }
        if (method == "reboot") {
            const std::string reason = stringParam(params, "reason");
            reboot(reason.empty() ? "GUI_Reboot" : reason);
            return status(true);
        }
        if (method == "reset") {
            Json fresh = TestRouter::defaultState();
            for (const char* name : {"wifi", "guest", "networkConfig", "showWifiPassword", "powerProfiles", "leds",
                                     "nemo", "schedules"}) {
                state[name] = fresh[name];
            }
            objectAt("deviceInfo")["ResetOccurred"] = true;
            reboot("FactoryReset");
            return status(true);
        }
    }
    if (service == "NMC.Reboot" && method == "get") {
        return statusOf(state["rebootInfo"]);
    }
    if (service == "NMC.Reboot.Reboot" && method == "get") {
        return statusOf(state["rebootRecords"]);
    }
    if (service == "NMC.Wifi") {
        if (method == "get") {
            return statusOf(state["wifi"]);
        }
        if (method == "set") {
            const auto on = boolParam(params, "Enable");
            if (!on) {
                return failure(196640, "Missing mandatory argument", "Enable");
            }
            Json& wifi = objectAt("wifi");
            wifi["Enable"] = *on;
            wifi["Status"] = boolParam(params, "Status").value_or(*on);
            if (state["nemo"].is_object() && state["nemo"].contains("lan")) {
                setRadiosUp(state["nemo"]["lan"], *on);
            }
            return status(true);
        }
    }
    if (service == "NMC.Guest") {
        if (method == "get") {
            return statusOf(state["guest"]);
        }
        if (method == "set") {
            Json reply = setEnable("guest", "Enable");
            if (const auto on = boolParam(params, "Enable")) {
                state["guest"]["Status"] = *on ? "Enabled" : "Disabled";
                if (state["nemo"].is_object() && state["nemo"].contains("guest")) {
                    setRadiosUp(state["nemo"]["guest"], *on);
                }
            }
            return reply;
        }
    }
    if (service == "NMC.NetworkConfig") {
        if (method == "get") {
            return statusOf(state["networkConfig"]);
        }
        if (method == "enableNetworkBR") {
            Json reply = setEnable("networkConfig", "state");
            if (const auto on = boolParam(params, "state")) {
                state["networkConfig"]["Status"] = *on ? "Enabled" : "Disabled";
            }
            return reply;
        }
        if (method == "launchNetworkBackup") {
            objectAt("networkConfig")["ConfigDate"] = nowIso();
            return status(true);
        }
        if (method == "launchNetworkRestore") {
            objectAt("deviceInfo")["RestoreOccurred"] = true;
            return status(true);
        }
    }
    if (service == "Screen") {
        if (method == "getShowWifiPassword") {
            return statusOf(state["showWifiPassword"]);
        }
        if (method == "setShowWifiPassword") {
            if (const auto on = boolParam(params, "Enable")) {
                state["showWifiPassword"] = *on;
                return status(true);
            }
            return failure(196640, "Missing mandatory argument", "Enable");
        }
    }
    if (service == "PowerManagement" && method == "getProfiles") {
        const Json& profiles = state["powerProfiles"];
        const std::string profile = stringParam(params, "profile");
        if (profile.empty()) {
            return statusOf(profiles);
        }
        if (!profiles.is_object() || !profiles.contains(profile)) {
            return notFound(profile);
        }
        return status(Json{{profile, profiles[profile]}});
    }
    if (service == "WiFiScheduler" && method == "enableSchedule") {
        if (const auto on = boolParam(params, "enable")) {
            Json& profiles = objectAt("powerProfiles");
            if (!profiles["WiFi"].is_object()) {
                profiles["WiFi"] = Json::object();
            }
            profiles["WiFi"]["Activate"] = *on;
            return status(true);
        }
        return failure(196640, "Missing mandatory argument", "enable");
    }
    if (service.rfind("LEDs.LED.", 0) == 0) {
        const std::string name = service.substr(9);
        Json& leds = objectAt("leds");
        if (leds.contains(name) && leds[name].is_object()) {
            if (method == "get") {
                return statusOf(leds[name]);
            }
            if (method == "set") {
                const Json* brightness = member(params, "Brightness");
                if (!brightness || !brightness->is_number_integer()) {
                    return failure(196640, "Missing mandatory argument", "Brightness");
                }
                leds[name]["Brightness"] = *brightness;
                return status(true);
            }
        }
        return notFound(service);
    }
    if (service == "VoiceService.VoiceApplication") {
        if (method == "getCallList") {
            return statusOf(state["callList"]);
        }
        if (method == "ring") {
            return status(true);
        }
    }
    if (service == "DHCPv4.Server" && method == "getDHCPServerPool") {
        return statusOf(state["dhcpPools"]);
    }
    if (service.rfind("NeMo.Intf.", 0) == 0) {
        const std::string intf = service.substr(10);
        const Json& nemo = state["nemo"];
        if (!nemo.is_object() || !nemo.contains(intf) || !nemo[intf].is_object()) {
            return notFound(service);
        }
        if (method != "getMIBs") {
            return notFound(service);
        }
        const Json& mibs = nemo[intf];
        const std::string asked = stringParam(params, "mibs");
        if (asked.empty()) {
            return statusOf(mibs);
        }
        Json result = Json::object();
        for (const std::string& name : splitWords(asked)) {
            if (mibs.contains(name)) {
                result[name] = mibs[name];
            }
        }
        return status(result);
    }
    if (service == "Devices") {
        Json& devices = state["devices"];
        if (!devices.is_array()) {
            devices = Json::array();
        }
        if (method == "get") {
            const Json* expression = member(params, "expression");
            if (!expression || expression->is_null()) {
                return statusOf(devices);
            }
            if (expression->is_string()) {
                const std::string text = expression->get<std::string>();
                auto cached = deviceLists.find(text);
                if (cached == deviceLists.end()) {
                    auto list = filterDevices(devices, text);
                    if (!list) {
                        return failure(196610, "Invalid expression", text);
                    }
                    cached = deviceLists.emplace(text, "{\"status\":" + *list + "}").first;
                }
                return Content(cached->second);
            }
            if (expression->is_object()) {
                std::string lists = "{";
                for (const auto& item : expression->items()) {
                    const std::string text = item.value().is_string() ? item.value().get<std::string>() : "";
                    auto list = filterDevices(devices, text);
                    if (!list) {
                        return failure(196610, "Invalid expression", text);
                    }
                    lists += (lists.size() > 1 ? "," : "") + serialize(Json(item.key())) + ":" + *list;
                }
                return Content("{\"status\":" + lists + "}}");
            }
            return failure(196610, "Invalid expression", "expression");
        }
        if (method == "destroyDevice") {
            const std::string key = stringParam(params, "key");
            const auto it = std::find_if(devices.begin(), devices.end(), [&](const Json& record) {
                return AsciiCase::Equals(stringParam(record, "Key"), key);
            });
            if (key.empty() || it == devices.end()) {
                return status(false);
            }
            devices.erase(it);
            return status(true);
        }
    }
    if (service.rfind("Devices.Device.", 0) == 0) {
        const std::string key = service.substr(15);
        Json& devices = state["devices"];
        if (devices.is_array()) {
            for (Json& record : devices) {
                if (!AsciiCase::Equals(stringParam(record, "Key"), key)) {
                    continue;
                }
                if (method == "get") {
                    return statusOf(record);
                }
                if (method == "setName") {
                    const Json* name = member(params, "name");
                    if (!name || !name->is_string()) {
                        return failure(196640, "Missing mandatory argument", "name");
                    }
                    record["Name"] = *name;
                    return status(true);
                }
                break;
            }
        }
        return notFound(service);
    }
    if (service == "Scheduler") {
        const std::string type = stringParam(params, "type");
        Json& schedules = objectAt("schedules");
        if (method == "getSchedule" || method == "overrideSchedule") {
            const std::string id = stringParam(params, "ID");
            if (type.empty() || id.empty()) {
                return failure(196640, "Missing mandatory argument", type.empty() ? "type" : "ID");
            }
            const bool exists = schedules.contains(type) && schedules[type].is_object() && schedules[type].contains(id);
            if (!exists) {
                return status(false);
            }
            Json& info = schedules[type][id];
            if (method == "getSchedule") {
                return Content("{\"status\":true,\"data\":{\"scheduleInfo\":" + serialize(info) + "}}");
            }
            const std::string mode = stringParam(params, "override");
            if (mode.empty()) {
                return failure(196640, "Missing mandatory argument", "override");
            }
            info["override"] = mode;
            return status(true);
        }
        if (method == "addSchedule") {
            const Json* info = member(params, "info");
            const std::string id = info ? stringParam(*info, "ID") : std::string();
            if (type.empty() || id.empty() || !info->is_object()) {
                return failure(196640, "Missing mandatory argument", type.empty() ? "type" : "info");
            }
            if (!schedules[type].is_object()) {
                schedules[type] = Json::object();
            }
            schedules[type][id] = *info;
            return status(true);
        }
    }
    return notFound(service);
}

// ---- Public interface ----

TestRouter::TestRouter(std::string password)
    : d(std::make_unique<Impl>())
{
    d->password = std::move(password);
    char prefix[9];
    std::snprintf(prefix, sizeof prefix, "%08x", static_cast<unsigned>(d->random() & 0xFFFFFFFFu));
    d->cookiePrefix = prefix;
}

TestRouter::~TestRouter()
{
    stop();
}

bool TestRouter::start(int port)
{
    if (d->server) {
        return false;
    }
    {
        std::lock_guard lock(d->mutex);
        d->stopping = false;
    }
    auto server = std::make_unique<httplib::Server>();
    Impl* impl = d.get();
    const auto serve = [impl](const httplib::Request& request, httplib::Response& response) {
        Impl::Reply reply = impl->handle(request);
        switch (reply.transport) {
        case Fault::Stall: {
            std::unique_lock lock(impl->mutex);
            impl->wake.wait_for(lock, std::chrono::seconds(impl->stallSeconds), [impl] { return impl->stopping; });
            [[fallthrough]];
        }
        case Fault::Drop:
            for (const int fd : connectionSockets(impl->port, request.remote_port)) {
                ::shutdown(fd, SHUT_RDWR);
            }
            return;
        case Fault::EndlessBody:
        case Fault::HugeBody: {
            // The same block again and again, until the length or the client runs out.
            auto block = std::make_shared<const std::string>(std::string(64 * 1024, ' '));
            const auto provide = [impl, block](size_t length, httplib::DataSink& sink) {
                {
                    std::lock_guard lock(impl->mutex);
                    if (impl->stopping) {
                        return false;
                    }
                }
                const size_t piece = std::min(length, block->size());
                impl->streamed += piece;
                return sink.write(block->data(), piece);
            };
            if (reply.transport == Fault::EndlessBody) {
                response.set_chunked_content_provider(
                    reply.contentType, [provide](size_t, httplib::DataSink& sink) { return provide(SIZE_MAX, sink); });
            } else {
                response.set_content_provider(kHugeBodyBytes, reply.contentType,
                                              [provide](size_t, size_t length, httplib::DataSink& sink) {
                                                  return provide(length, sink);
                                              });
            }
            return;
        }
        case Fault::Truncated:
            for (const int fd : connectionSockets(impl->port, request.remote_port)) {
                const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType
                    + "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n"
                    + reply.body.substr(0, reply.body.size() / 2);
                sendQuietly(fd, head);
                ::shutdown(fd, SHUT_RDWR);
            }
            return;
        default:
            break;
        }
        response.status = reply.httpStatus;
        for (const std::string& cookie : reply.cookies) {
            response.headers.emplace("Set-Cookie", cookie);
        }
        // Device lists run to megabytes: hand the text over rather than copy it.
        response.body = std::move(reply.body);
        response.set_header("Content-Type", reply.contentType);
    };
    server->Post("/ws", serve);
    // Any other request is the web server's 404, unless this is no router at all.
    const auto other = [impl, serve](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(impl->mutex);
            if (impl->notARouter.httpStatus == 0) {
                response.status = 404;
                return;
            }
        }
        serve(request, response);
    };
    server->Get(".*", other);
    server->Post(".*", other);
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 404) {
            response.set_content("<html><body>Not Found</body></html>", "text/html");
        }
    });
    // Idle keep-alive connections would hold stop() for this long.
    server->set_keep_alive_timeout(1);
    // Routers keep one connection for as many calls as come (httplib's default is 5).
    server->set_keep_alive_max_count(100000);

    int bound = -1;
    if (port == 0) {
        bound = server->bind_to_any_port("127.0.0.1");
    } else if (server->bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    if (bound <= 0) {
        return false;
    }
    d->port = bound;
    d->server = std::move(server);
    d->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // httplib's stop() does nothing until the server runs: wait for it, so that
    // a stop() right after start() cannot leave the listening thread behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!d->server->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return d->server->is_running();
}

void TestRouter::stop()
{
    if (!d->server) {
        return;
    }
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();   // stalled exchanges end now
    d->server->stop();
    // Workers wait up to the keep-alive time-out on idle connections before the
    // pool can be joined; shutting those connections down ends the wait at once.
    // (A descriptor closed and reused by another thread between the look-up and
    // the shutdown would be hit instead: the window is a few instructions wide.)
    for (const int fd : connectionSockets(d->port, 0)) {
        ::shutdown(fd, SHUT_RDWR);
    }
    if (d->thread.joinable()) {
        d->thread.join();
    }
    d->server.reset();
    d->port = 0;
}

int TestRouter::port() const
{
    return d->port;
}

std::string TestRouter::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(d->port) + "/";
}

std::vector<TestRouter::Request> TestRouter::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

std::vector<std::string> TestRouter::serviceCalls() const
{
    std::lock_guard lock(d->mutex);
    std::vector<std::string> calls;
    for (const Request& request : d->requests) {
        if (!request.isLogin && !request.service.empty()) {
            calls.push_back(request.service + "/" + request.method);
        }
    }
    return calls;
}

int TestRouter::loginCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(std::count_if(d->requests.begin(), d->requests.end(),
                                          [](const Request& request) { return request.isLogin; }));
}

void TestRouter::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

TestRouter::Json TestRouter::state() const
{
    std::lock_guard lock(d->mutex);
    return d->state;
}

void TestRouter::setState(Json state)
{
    std::lock_guard lock(d->mutex);
    d->state = std::move(state);
    d->deviceLists.clear();
}

void TestRouter::editState(const std::function<void(Json&)>& edit)
{
    std::lock_guard lock(d->mutex);
    d->deviceLists.clear();
    edit(d->state);
}

void TestRouter::setPassword(std::string password)
{
    std::lock_guard lock(d->mutex);
    d->password = std::move(password);
}

std::string TestRouter::password() const
{
    std::lock_guard lock(d->mutex);
    return d->password;
}

void TestRouter::setLoginLocked(bool locked)
{
    std::lock_guard lock(d->mutex);
    d->locked = locked;
    d->lockedSince = std::chrono::steady_clock::now();
}

void TestRouter::dropSessions()
{
    std::lock_guard lock(d->mutex);
    d->sessions.clear();
}

int TestRouter::sessionCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->sessions.size());
}

void TestRouter::setFault(const std::string& service, const std::string& method, Fault fault)
{
    std::lock_guard lock(d->mutex);
    d->setMisbehaviour(service, method, Impl::Misbehaviour{fault, false, 200, {}});
}

void TestRouter::removeService(const std::string& service)
{
    setFault(service, "", Fault::NotFound);
}

void TestRouter::setRawReply(const std::string& service, const std::string& method, int httpStatus, std::string body)
{
    std::lock_guard lock(d->mutex);
    d->setMisbehaviour(service, method, Impl::Misbehaviour{Fault::None, true, httpStatus, std::move(body)});
}

void TestRouter::setDeepDeviceRecord(std::size_t depth)
{
    // Written as text: the nesting is far deeper than a JSON library should build.
    const std::string marker = "\"(deep)\"";
    Json devices = state()["devices"];
    const std::string list = filterDevices(devices, "physical and !self and !voice").value_or("[]");
    Json records = Json::parse(list);
    if (!records.empty()) {
        records[0]["Deep"] = "(deep)";
    }
    std::string text = records.dump();
    if (const auto at = text.find(marker); at != std::string::npos) {
        text.replace(at, marker.size(), std::string(depth, '[') + std::string(depth, ']'));
    }
    setRawReply("Devices", "get", 200, "{\"result\":{\"status\":" + text + "}}");
}

void TestRouter::setStallSeconds(int seconds)
{
    std::lock_guard lock(d->mutex);
    d->stallSeconds = seconds;
}

std::uint64_t TestRouter::streamedBytes() const
{
    return d->streamed;
}

void TestRouter::clearFaults()
{
    std::lock_guard lock(d->mutex);
    d->faults.clear();
}

void TestRouter::setSessionValues(std::string contextId, std::string sessid)
{
    std::lock_guard lock(d->mutex);
    d->fixedContextId = std::move(contextId);
    d->fixedSessid = std::move(sessid);
}

void TestRouter::setNotARouter(int httpStatus, std::string contentType, std::string body)
{
    std::lock_guard lock(d->mutex);
    d->notARouter = Impl::Reply{httpStatus, std::move(contentType), std::move(body), {}, Fault::None};
}

bool TestRouter::passwordReceived() const
{
    std::lock_guard lock(d->mutex);
    return !d->password.empty() && std::any_of(d->requests.begin(), d->requests.end(), [&](const Request& request) {
        return request.body.find(d->password) != std::string::npos;
    });
}

} // namespace kestrane::test
