/*
 * Builds the JSON tree a test router starts from. It covers device identity, WAN link, reboot
 * history, Wi-Fi and guest settings, DHCP pools, per-interface radio, access point and Ethernet
 * data, call history, schedules and a list of known devices. Builders in the anonymous namespace
 * produce the repeated record shapes, and defaultState places their output under fixed top-level
 * keys. Wired device records are made by the wireless builder and then trimmed, so a common field
 * added to wifiDevice also reaches wired devices unless ethDevice removes it. The detail helpers
 * work on such trees later: they shape a reboot entry, find the highest numeric record key and set
 * every radio and access point status at once.
 */
#include "TestRouterInternal.h"

namespace kestrane::test {

namespace {

// ---- The default router ----

Json wifiDevice(const char* key, const char* name, const char* type, bool active, const char* band, const char* vap,
                const char* ip, const char* firstSeen, const char* lastConnection, int index,
                const char* extraTags = "")
{
    // A space is added only when extraTags is non-empty. For example, "mdns apple" ends the tags
    // with "events mdns apple", while the default "" leaves "events" last with no trailing space.
    std::string tags = std::string("lan edev mac physical wifi flowstats ipv4 ipv6 dhcp ssw_sta events")
                       + (*extraTags ? " " : "") + extraTags;
    // Layer2Interface comes from the fourth character of vap: "vap2g0priv0" gives "2" and so
    // "wl0", while "vap5g0priv0" gives "wl1". substr throws std::out_of_range if vap is shorter
    // than three characters. SignalStrength is -56 for active devices and 0 otherwise. Index is
    // stored as a string.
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
    // An empty ip leaves IPv4Address as an empty array. Otherwise its single entry's Status
    // follows Active, so an inactive device shows "not reachable".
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

Json ethDevice(const char* key, const char* name, const char* type, bool active, const char* port, const char* ip,
               const char* firstSeen, const char* lastConnection, int index)
{
    // The band is empty and the vap is "vap0", so the wireless builder's substr call gets a long
    // enough string. The Layer2Interface it computes is overwritten two lines below.
    Json record = wifiDevice(key, name, type, active, "", "vap0", ip, firstSeen, lastConnection, index);
    // Tags are replaced as a whole, so wired devices carry no extra tags and no "wifi" word for
    // the tag filter to match.
    record["Tags"] = "lan edev mac physical eth flowstats ipv4 ipv6 dhcp events";
    record["Layer2Interface"] = port;
    record["InterfaceName"] = port;
    // These keys describe a wireless link only. erase on a key that is absent does nothing.
    record.erase("SignalStrength");
    record.erase("SecurityModeEnabled");
    record.erase("OperatingStandard");
    record["OperatingFrequencyBand"] = nullptr; // wired devices carry null here
    return record;
}

// Array order is the order consumers see. It does not follow the Index strings. Records written
// out by hand, for the gateway itself, the voice ports and the USB entries, have no IP or
// interface fields.
Json defaultDevices()
{
    Json devices = Json::array();
    devices.push_back(wifiDevice("3C:22:FB:41:7A:02", "iPhone d’Élodie", "Mobile iOS", true, "5GHz", "vap5g0priv0",
                                 "192.168.1.21", "2024-03-02T18:20:11Z", "2024-12-14T16:16:57Z", 5, "mdns apple"));
    // The gateway's own record. Its Key equals BaseMAC in deviceInfo.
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
    devices.push_back(ethDevice("E8:AD:A6:10:22:9C", "Décodeur TV UHD", "Set-top Box", true, "ETH1", "192.168.1.20",
                                "2024-01-15T09:20:03Z", "2024-12-14T16:21:52Z", 7));
    devices.push_back(wifiDevice("F0:18:98:5A:C4:31", "MacBook Pro de Théo", "Computer", true, "6GHz", "vap6g0priv0",
                                 "192.168.1.22", "2024-06-11T20:02:45Z", "2024-12-14T17:02:10Z", 12, "mdns apple"));
    // Inactive device: SignalStrength comes out 0 and its IPv4Address entry is "not reachable".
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
    // The extra tag "wan-blocked" is appended to the standard tags. This Key also keys an entry
    // under schedules.ToD.
    devices.push_back(wifiDevice("D8:8C:79:44:B0:5A", "Console de Léa", "Game Console", true, "5GHz", "vap5g0priv0",
                                 "192.168.1.46", "2024-07-14T09:45:11Z", "2024-12-14T17:10:03Z", 27, "wan-blocked"));
    // USB host entry: it has a BusName and no IP fields, and LastChanged is kNever.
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
        // It is built with its IP first so that wifiDevice fills IPv4Address. Blanking IPAddress
        // afterwards leaves that entry in place, which would not happen if "" were passed as ip.
        Json thermostat = wifiDevice("70:EE:50:3A:9F:12", "Thermostat Netatmo", "HomePlug", true, "2.4GHz",
                                     "vap2g0priv0", "192.168.1.33", "2024-09-01T07:30:00Z", "2024-12-14T17:11:40Z", 30);
        thermostat["IPAddress"] = ""; // the address is only in IPv4Address
        devices.push_back(thermostat);
    }
    // An empty ip means this record gets no IPv4Address entry. Its LastConnection is kNever.
    devices.push_back(ethDevice("00:1E:C9:5B:77:0E", "Ancien PC (bureau)", "Computer", false, "ETH4", "",
                                "2024-01-15T09:40:12Z", kNever, 33));
    // The extra words are appended after the standard wireless tags.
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
    // Inactive device whose Key also has a ToD schedule entry, with override "Enable".
    devices.push_back(wifiDevice("22:6F:1B:90:4C:D3", "Tablette [Enfants]", "Tablet iOS", false, "5GHz", "vap5g0priv0",
                                 "192.168.1.47", "2024-08-19T16:05:44Z", "2024-12-13T20:30:00Z", 39));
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
    // The DeviceType strings are taken as given. Tag filtering works only on Tags, not on
    // DeviceType.
    devices.push_back(wifiDevice("CC:50:E3:7D:18:2A", "Ampoule connectée", "Airbox", true, "2.4GHz", "vap2g0priv0",
                                 "192.168.1.52", "2024-10-21T11:02:15Z", "2024-12-14T16:58:12Z", 42));
    // This device sits on the guest VAP "vap5g0guest0". Its address lies in the guest DHCP pool's
    // range, not the default pool's.
    devices.push_back(wifiDevice("6A:0B:3C:D4:E5:F6", "Invité – Pixel 8", "Mobile Android", true, "5GHz",
                                 "vap5g0guest0", "192.168.144.12", "2024-12-14T15:02:09Z", "2024-12-14T17:05:31Z", 45));
    return devices;
}

// channel is stored twice: as a number in Channel and as a string in ChannelsInUse. width fills
// both the current and the maximum bandwidth, and active becomes ActiveAssociatedDevices.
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

// mac is used for both MACAddress and BSSID, up picks VAPStatus "Up" or "Down", and active fills
// both association counts. passPhrase lands in Security.KeyPassPhrase.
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

// A negative bitRate marks a port with no link, which zeroes LastChangeTime and LastChange. For
// example, ETH2 with -1 gets 0 and 0, while a linked port gets the fixed nonzero pair.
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

// server fills IPRouters, Server and DNSServers, and leaseTime fills both LeaseTime and
// MaxLeaseTime. name is compared through std::string so that text is compared, not pointers.
// "default" gets DomainName "home", and any other pool uses its own name, so "guest" gets "guest".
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

} // namespace

namespace detail {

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
    // Starts at -1 so that a non-object, an empty object or one without numeric keys all return
    // -1.
    long newest = -1;
    if (!records.is_object()) {
        return newest;
    }
    for (const auto& item : records.items()) {
        long n = -1;
        const std::string& key = item.key();
        // from_chars succeeds when the key begins with digits, even if other characters follow, so
        // "12x" counts as 12. Negative keys never beat the -1 start. For keys "131" to "134" the
        // result is 134.
        if (std::from_chars(key.data(), key.data() + key.size(), n).ec == std::errc() && n > newest) {
            newest = n;
        }
    }
    return newest;
}

// Takes one interface level, such as state["nemo"]["lan"]. Missing or non-object
// "wlanradio"/"wlanvap" members are skipped, so the "guest" level, which has only wlanvap, also
// works.
void setRadiosUp(Json& interfaceMibs, bool up)
{
    for (const char* mib : {"wlanradio", "wlanvap"}) {
        if (interfaceMibs.is_object() && interfaceMibs.contains(mib) && interfaceMibs[mib].is_object()) {
            for (auto& item : interfaceMibs[mib].items()) {
                if (item.value().is_object()) {
                    // mib is a const char*, so it is compared through std::string. Radios get
                    // RadioStatus and VAPs get VAPStatus. operator[] creates the key if an entry
                    // lacks it. Non-object entries are left unchanged.
                    item.value()[mib == std::string("wlanradio") ? "RadioStatus" : "VAPStatus"] = up ? "Up" : "Down";
                }
            }
        }
    }
}

} // namespace detail

// Returns a freshly built tree on every call, so changes made to one returned state never reach
// the next one.
Json TestRouter::defaultState()
{
    Json state;
    // BaseMAC matches the Key of the gateway's own record in devices.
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
    // BootCounter equals the newest key in rebootRecords (134), which newestRecord reports for
    // this tree.
    state["rebootInfo"] = {{"BootCounter", 134}, {"WatchdogRebootCounter", 3}, {"RebootSinceLastUpgrade", 1}};
    // Keys are numeric strings so that newestRecord can order them. The current boot, 134, has a
    // kNever shutdown date and an empty reason.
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
    // The guest network is disabled, which matches the guest VAPs below being built with up =
    // false.
    state["guest"] = {
        {"Enable", false},        {"WifiGuestKeyConfig", true},          {"Status", "Disabled"},
        {"ActivationTimeout", 0}, {"StartTime", "2024-12-02T13:29:36Z"}, {"ValidTime", "9999-12-31T23:59:59Z"},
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
    // callId values are strings that count up from "1" in list order.
    Json calls = Json::array();
    calls.push_back({{"remoteNumber", "0612345678"},
                     {"remoteName", ""},
                     {"terminal", "HANDSET1"},
                     {"startTime", "2024-12-14T10:21:07Z"},
                     {"duration", 184},
                     {"callType", "succeeded"},
                     {"callOrigin", "remote"},
                     {"callDestination", "local"},
                     {"trunkLineNumber", "+33299123456"},
                     {"viewed", true},
                     {"callId", "1"}});
    calls.push_back({{"remoteNumber", "0299887766"},
                     {"remoteName", ""},
                     {"terminal", "HANDSET1"},
                     {"startTime", "2024-12-14T12:03:44Z"},
                     {"duration", 0},
                     {"callType", "missed"},
                     {"callOrigin", "remote"},
                     {"callDestination", "local"},
                     {"trunkLineNumber", "+33299123456"},
                     {"viewed", false},
                     {"callId", "2"}});
    state["callList"] = calls;
    // The guest pool's server and range match the subnet of the guest device's address. Its lease
    // time is much shorter than the default pool's.
    state["dhcpPools"] = {
        {"default", dhcpPool("default", "bridge", "192.168.1.1", "192.168.1.10", "192.168.1.150", 86400, 14)},
        {"guest", dhcpPool("guest", "brguest", "192.168.144.1", "192.168.144.2", "192.168.144.254", 600, 1)},
    };
    // "lan" holds the radios, the private VAPs and the Ethernet ports, and "guest" holds only the
    // two guest VAPs. VAP and port names match the InterfaceName values of the devices. ETH2 and
    // ETH4, built with -1 (no link), are the ports of the two inactive wired devices.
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
    // ToD entries are keyed by device Key, and each repeats the key in ID. Only the second entry
    // has a schedule slot and override "Enable".
    state["schedules"] = {
        {"ToD",
         {{"D8:8C:79:44:B0:5A",
           {{"ID", "D8:8C:79:44:B0:5A"},
            {"base", "Weekly"},
            {"def", "Enable"},
            {"schedule", Json::array()},
            {"enable", true},
            {"override", "Disable"}}},
          {"22:6F:1B:90:4C:D3",
           {{"ID", "22:6F:1B:90:4C:D3"},
            {"base", "Weekly"},
            {"def", "Enable"},
            {"schedule", Json::array({{{"begin", 79200}, {"end", 111600}, {"state", "Disable"}}})},
            {"enable", true},
            {"override", "Enable"}}}}},
    };
    return state;
}

} // namespace kestrane::test
