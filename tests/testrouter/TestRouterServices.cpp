/*
 * Fakes the services a test router answers once a session is valid, all of them reading or
 * changing the one JSON state held by Impl, so a read after a command sees what the command wrote.
 * call looks a service and method up in three tables in turn: plain reads of one state member, one
 * handler per method, then one handler per service or service family, and answers not found when
 * none knows it. reboot is the step shared by the reboot and reset commands: it closes the newest
 * reboot record, opens the next, bumps the counters and ends every session. objectAt first
 * replaces a member that is not an object with an empty one, so commands never index into a
 * string, number or null.
 */
#include "TestRouterInternal.h"

#include <string_view>

namespace kestrane::test {

void TestRouter::Impl::reboot(const std::string& reason)
{
    // Records are keyed by boot number written in decimal; an absent or ill-typed member starts
    // again as an empty object.
    Json& records = state["rebootRecords"];
    if (!records.is_object()) {
        records = Json::object();
    }
    // With the default records the newest is 134, so record "134" gets its shutdown date and
    // reason and "135" is opened; a negative result skips the closing step and the new key is
    // newest + 1.
    const long newest = newestRecord(records);
    const std::string now = nowIso();
    // A newest key that is not an object is left as it is rather than closed.
    if (newest >= 0 && records[std::to_string(newest)].is_object()) {
        records[std::to_string(newest)]["ShutdownDate"] = now;
        records[std::to_string(newest)]["ShutdownReason"] = reason;
    }
    // The new record never has a shutdown yet: kNever as its date and an empty reason, which is
    // what the tests read back for "135".
    records[std::to_string(newest + 1)] = rebootRecord(now.c_str(), "NMC", kNever, "");
    Json& info = state["rebootInfo"];
    if (info.is_object()) {
        // BootCounter follows the key just opened, so after one reboot from the default state it
        // reads 135.
        info["BootCounter"] = newest + 1;
        // RebootSinceLastUpgrade and NumberOfReboots are raised only when they already hold
        // integers; otherwise they are left untouched and not created.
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
    // Every client must log in again after this; a call with an old context then gets permission
    // denied.
    sessions.clear();
}

namespace {

// A member of the state that commands write into, made an empty object when it is not one.
Json& objectAt(Json& state, const char* name)
{
    // operator[] adds the member when it is absent, so the caller always gets a reference into the
    // state.
    Json& value = state[name];
    if (!value.is_object()) {
        value = Json::object();
    }
    return value;
}

// The error code and description are the same for every missing or ill-typed mandatory argument;
// only info names which one.
Json missingArgument(const std::string& name)
{
    return failure(196640, "Missing mandatory argument", name);
}

// Sets "Enable" of a state member from a boolean parameter.
Json setEnable(Json& state, const Json& params, const char* name, const char* key)
{
    // When boolParam gives no value the state is not touched and the reply names the parameter
    // key, not the state member.
    if (const auto on = boolParam(params, key)) {
        objectAt(state, name)["Enable"] = *on;
        return status(true);
    }
    return missingArgument(key);
}

} // namespace

// One service call with a valid session: the reply's content ("status", "data", "errors").
// A service's fake is found in one of the three tables below; a call none of them knows
// is "not found", with the service as "info".
Content TestRouter::Impl::call(const std::string& service, const std::string& method, const Json& params)
{
    using Key = std::pair<std::string_view, std::string_view>;
    using MethodHandler = Content (Impl::*)(const Json& params);
    using ServiceHandler = Content (Impl::*)(const Call& call);

    // Calls that answer one member of the state as it stands.
    static const std::map<Key, const char*> reads = {
        {{"DeviceInfo", "get"}, "deviceInfo"},
        {{"DeviceInfo.MemoryStatus", "get"}, "memory"},
        {{"UPnP-IGD", "get"}, "upnp"},
        {{"Firewall", "getFirewallLevel"}, "firewallLevel"},
        {{"NMC.Reboot", "get"}, "rebootInfo"},
        {{"NMC.Reboot.Reboot", "get"}, "rebootRecords"},
        {{"NMC.Wifi", "get"}, "wifi"},
        {{"NMC.Guest", "get"}, "guest"},
        {{"NMC.NetworkConfig", "get"}, "networkConfig"},
        {{"Screen", "getShowWifiPassword"}, "showWifiPassword"},
        {{"VoiceService.VoiceApplication", "getCallList"}, "callList"},
        {{"DHCPv4.Server", "getDHCPServerPool"}, "dhcpPools"},
    };
    // The other calls of these services, one handler each.
    static const std::map<Key, MethodHandler> methods = {
        {{"NMC", "getWANStatus"}, &Impl::nmcWanStatus},
        {{"NMC", "reboot"}, &Impl::nmcReboot},
        {{"NMC", "reset"}, &Impl::nmcReset},
        {{"NMC.Wifi", "set"}, &Impl::wifiSet},
        {{"NMC.Guest", "set"}, &Impl::guestSet},
        {{"NMC.NetworkConfig", "enableNetworkBR"}, &Impl::networkConfigEnable},
        {{"NMC.NetworkConfig", "launchNetworkBackup"}, &Impl::networkConfigBackup},
        {{"NMC.NetworkConfig", "launchNetworkRestore"}, &Impl::networkConfigRestore},
        {{"Screen", "setShowWifiPassword"}, &Impl::showWifiPasswordSet},
        {{"PowerManagement", "getProfiles"}, &Impl::powerProfilesGet},
        {{"WiFiScheduler", "enableSchedule"}, &Impl::wifiScheduleEnable},
        {{"VoiceService.VoiceApplication", "ring"}, &Impl::voiceRing},
    };
    // Services whose one handler takes every method: it looks at the object named and
    // its part of the state first, whatever the method, and answers "not found" itself.
    // A name ending in '.' is a family: the rest of the service names the object.
    static const std::pair<std::string_view, ServiceHandler> services[] = {
        {"Devices", &Impl::devices},               // get, destroyDevice
        {"Devices.Device.", &Impl::devicesDevice}, // <Key>: get, setName
        {"LEDs.LED.", &Impl::led},                 // <name>: get, set
        {"NeMo.Intf.", &Impl::nemoIntf},           // <intf>: getMIBs
        {"Scheduler", &Impl::scheduler},           // getSchedule, overrideSchedule, addSchedule
    };

    // The tables are searched in this order, so a pair listed in reads never reaches a handler
    // even if a handler knows it.
    const Key key{service, method};
    // state[...] adds a null member when the state lacks it, so a read of a missing member answers
    // null rather than not found.
    if (const auto read = reads.find(key); read != reads.end()) {
        return statusOf(state[read->second]);
    }
    if (const auto handler = methods.find(key); handler != methods.end()) {
        return (this->*handler->second)(params);
    }
    for (const auto& [name, handler] : services) {
        // A family matches by prefix and hands over the rest: "LEDs.LED.Orange" gives the led
        // handler name "Orange". A plain entry must match whole, so "Devices.Device.X" skips
        // "Devices" and is caught by "Devices.Device.".
        if (name.ends_with('.') ? service.starts_with(name) : service == name) {
            // For a plain entry the name is the empty rest of the service.
            return (this->*handler)(Call{service, method, params, service.substr(name.size())});
        }
    }
    // Only the service goes into info, whatever the method was.
    return notFound(service);
}

// ---- NMC ----

Content TestRouter::Impl::nmcWanStatus(const Json&)
{
    // Unlike the reads, the WAN state goes under "data" next to a status of true, which is where
    // the shape test reads WanState.
    return Content("{\"status\":true,\"data\":" + serialize(state["wan"]) + "}");
}

Content TestRouter::Impl::nmcReboot(const Json& params)
{
    // An absent or empty reason is recorded as GUI_Reboot.
    const std::string reason = stringParam(params, "reason");
    reboot(reason.empty() ? "GUI_Reboot" : reason);
    return status(true);
}

Content TestRouter::Impl::nmcReset(const Json&)
{
    // Only the settings listed come back from a fresh default state; devices, reboot records,
    // counters and the WAN stay as they are.
    Json fresh = TestRouter::defaultState();
    for (const char* name :
         {"wifi", "guest", "networkConfig", "showWifiPassword", "powerProfiles", "leds", "nemo", "schedules"}) {
        state[name] = fresh[name];
    }
    // The flag is set before the reboot, which leaves it alone and then resets UpTime and adds one
    // reboot on deviceInfo.
    objectAt(state, "deviceInfo")["ResetOccurred"] = true;
    reboot("FactoryReset");
    return status(true);
}

Content TestRouter::Impl::wifiSet(const Json& params)
{
    // Enable is required; Status is optional and takes Enable's value when absent, so
    // {"Enable":false} stores Status false too.
    const auto on = boolParam(params, "Enable");
    if (!on) {
        return missingArgument("Enable");
    }
    Json& wifi = objectAt(state, "wifi");
    wifi["Enable"] = *on;
    wifi["Status"] = boolParam(params, "Status").value_or(*on);
    // The radios of the lan interface follow the switch so getMIBs agrees with wifi; a state
    // without that interface changes only wifi.
    if (state["nemo"].is_object() && state["nemo"].contains("lan")) {
        setRadiosUp(state["nemo"]["lan"], *on);
    }
    return status(true);
}

Content TestRouter::Impl::guestSet(const Json& params)
{
    // setEnable writes Enable or gives the missing-argument reply; the second boolParam repeats
    // the check so the string Status and the guest radios change only when Enable was given.
    Json reply = setEnable(state, params, "guest", "Enable");
    if (const auto on = boolParam(params, "Enable")) {
        state["guest"]["Status"] = *on ? "Enabled" : "Disabled";
        if (state["nemo"].is_object() && state["nemo"].contains("guest")) {
            setRadiosUp(state["nemo"]["guest"], *on);
        }
    }
    return reply;
}

Content TestRouter::Impl::networkConfigEnable(const Json& params)
{
    // This command names its boolean "state", and both the error and the check use that key.
    Json reply = setEnable(state, params, "networkConfig", "state");
    if (const auto on = boolParam(params, "state")) {
        state["networkConfig"]["Status"] = *on ? "Enabled" : "Disabled";
    }
    return reply;
}

Content TestRouter::Impl::networkConfigBackup(const Json&)
{
    // Only the date changes, and the parameters (such as delay) are ignored.
    objectAt(state, "networkConfig")["ConfigDate"] = nowIso();
    return status(true);
}

Content TestRouter::Impl::networkConfigRestore(const Json&)
{
    // A restore only leaves this flag, which DeviceInfo get reports.
    objectAt(state, "deviceInfo")["RestoreOccurred"] = true;
    return status(true);
}

// ---- Screen, PowerManagement, WiFiScheduler, VoiceService ----

Content TestRouter::Impl::showWifiPasswordSet(const Json& params)
{
    if (const auto on = boolParam(params, "Enable")) {
        // The member holds a bare boolean, which Screen getShowWifiPassword answers as the whole
        // status.
        state["showWifiPassword"] = *on;
        return status(true);
    }
    return missingArgument("Enable");
}

Content TestRouter::Impl::powerProfilesGet(const Json& params)
{
    const Json& profiles = state["powerProfiles"];
    const std::string profile = stringParam(params, "profile");
    // Without a profile every profile is answered; with one, the reply is a one-member object such
    // as {"WiFi":{...}}.
    if (profile.empty()) {
        return statusOf(profiles);
    }
    // An unknown profile is not found with the profile name as info, not the service.
    if (!profiles.is_object() || !profiles.contains(profile)) {
        return notFound(profile);
    }
    return status(Json{{profile, profiles[profile]}});
}

Content TestRouter::Impl::wifiScheduleEnable(const Json& params)
{
    if (const auto on = boolParam(params, "enable")) {
        // Both levels are made objects when needed, so the first enableSchedule on an empty state
        // still stores Activate.
        Json& profiles = objectAt(state, "powerProfiles");
        if (!profiles["WiFi"].is_object()) {
            profiles["WiFi"] = Json::object();
        }
        profiles["WiFi"]["Activate"] = *on;
        return status(true);
    }
    return missingArgument("enable");
}

Content TestRouter::Impl::voiceRing(const Json&)
{
    // The ring is accepted whatever its parameters and changes nothing.
    return status(true);
}

// ---- LEDs.LED.<name>, NeMo.Intf.<intf> ----

Content TestRouter::Impl::led(const Call& call)
{
    // leds is made an object first, so contains and [] below only ever see an object.
    Json& leds = objectAt(state, "leds");
    // An unknown light or one that is not an object is not found, with the whole service, such as
    // "LEDs.LED.Blue", as info.
    if (!leds.contains(call.name) || !leds[call.name].is_object()) {
        return notFound(call.service);
    }
    Json& light = leds[call.name];
    if (call.method == "get") {
        return statusOf(light);
    }
    if (call.method == "set") {
        // Brightness must be a JSON integer; a string or a missing value gives the
        // missing-argument reply and the light keeps its value.
        const Json* brightness = member(call.params, "Brightness");
        if (!brightness || !brightness->is_number_integer()) {
            return missingArgument("Brightness");
        }
        light["Brightness"] = *brightness;
        return status(true);
    }
    // Any other method of a known light is not found too.
    return notFound(call.service);
}

Content TestRouter::Impl::nemoIntf(const Call& call)
{
    const Json& nemo = state["nemo"];
    // Every method but getMIBs is not found, even on a known interface, and so is an interface
    // that is absent or not an object.
    if (!nemo.is_object() || !nemo.contains(call.name) || !nemo[call.name].is_object() || call.method != "getMIBs") {
        return notFound(call.service);
    }
    const Json& mibs = nemo[call.name];
    // Without mibs the whole interface is answered; with "wlanradio wlanvap" only those members,
    // and names the interface lacks are skipped without error.
    const std::string asked = stringParam(call.params, "mibs");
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

// ---- Devices, Devices.Device.<Key> ----

Content TestRouter::Impl::devices(const Call& call)
{
    // A devices member that is not an array is replaced by an empty one, so get answers an empty
    // list instead of failing.
    Json& devices = state["devices"];
    if (!devices.is_array()) {
        devices = Json::array();
    }
    if (call.method == "get") {
        return devicesGet(devices, call.params);
    }
    if (call.method == "destroyDevice") {
        const std::string key = stringParam(call.params, "key");
        const auto it = std::find_if(devices.begin(), devices.end(), [&](const Json& record) {
            // Each record's Key is compared with the key given through AsciiCase::Equals.
            return AsciiCase::Equals(stringParam(record, "Key"), key);
        });
        // An empty key or no match answers status false, not an error, which is what a second
        // destroy of the same key gets.
        if (key.empty() || it == devices.end()) {
            return status(false);
        }
        devices.erase(it);
        return status(true);
    }
    return notFound(call.service);
}

// The records an expression asks for, or a list for each of an object of expressions.
Content TestRouter::Impl::devicesGet(const Json& devices, const Json& params)
{
    // An absent or null expression answers the whole list.
    const Json* expression = member(params, "expression");
    if (!expression || expression->is_null()) {
        return statusOf(devices);
    }
    if (expression->is_string()) {
        const std::string text = expression->get<std::string>();
        // A string expression's whole reply body is kept in deviceLists under its text, so a
        // repeated expression is answered without filtering again.
        auto cached = deviceLists.find(text);
        if (cached == deviceLists.end()) {
            auto list = filterDevices(devices, text);
            // filterDevices gives no value for an expression it cannot read, and that answers an
            // error instead of an empty list.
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
            // A value that is not a string is filtered as the empty expression.
            const std::string text = item.value().is_string() ? item.value().get<std::string>() : "";
            auto list = filterDevices(devices, text);
            if (!list) {
                return failure(196610, "Invalid expression", text);
            }
            // lists holds only "{" until the first item, so the comma goes before every item but
            // the first: {"a":"usb","b":"lan"} gives {"status":{"a":[...],"b":[...]}}.
            lists += (lists.size() > 1 ? "," : "") + serialize(Json(item.key())) + ":" + *list;
        }
        return Content("{\"status\":" + lists + "}}");
    }
    // A number, boolean or array expression is refused with the parameter name as info.
    return failure(196610, "Invalid expression", "expression");
}

Content TestRouter::Impl::devicesDevice(const Call& call)
{
    Json& devices = state["devices"];
    // Unlike devices, this handler leaves a non-array member as it is and answers not found.
    if (!devices.is_array()) {
        return notFound(call.service);
    }
    const auto record = std::find_if(devices.begin(), devices.end(), [&](const Json& record) {
        return AsciiCase::Equals(stringParam(record, "Key"), call.name);
    });
    if (record == devices.end()) {
        return notFound(call.service);
    }
    if (call.method == "get") {
        return statusOf(*record);
    }
    if (call.method == "setName") {
        // The new name must be a JSON string; it replaces Name of the first record whose Key
        // matches.
        const Json* name = member(call.params, "name");
        if (!name || !name->is_string()) {
            return missingArgument("name");
        }
        (*record)["Name"] = *name;
        return status(true);
    }
    return notFound(call.service);
}

// ---- Scheduler ----

Content TestRouter::Impl::scheduler(const Call& call)
{
    // type is read once for the three methods; schedules is made an object so contains below only
    // ever sees an object.
    const std::string type = stringParam(call.params, "type");
    Json& schedules = objectAt(state, "schedules");
    if (call.method == "getSchedule" || call.method == "overrideSchedule") {
        const std::string id = stringParam(call.params, "ID");
        // A missing type is reported before a missing ID.
        if (type.empty() || id.empty()) {
            return missingArgument(type.empty() ? "type" : "ID");
        }
        const bool exists = schedules.contains(type) && schedules[type].is_object() && schedules[type].contains(id);
        if (!exists) {
            // An unknown type or ID answers status false, not an error, for both getSchedule and
            // overrideSchedule.
            return status(false);
        }
        Json& info = schedules[type][id];
        if (call.method == "getSchedule") {
            // The entry is answered under data.scheduleInfo, next to a status of true.
            return Content("{\"status\":true,\"data\":{\"scheduleInfo\":" + serialize(info) + "}}");
        }
        // Any non-empty override text is stored as given.
        const std::string mode = stringParam(call.params, "override");
        if (mode.empty()) {
            return missingArgument("override");
        }
        info["override"] = mode;
        return status(true);
    }
    if (call.method == "addSchedule") {
        const Json* info = member(call.params, "info");
        // Without info the ID is empty, so the is_object test is reached only when info is set.
        const std::string id = info ? stringParam(*info, "ID") : std::string();
        if (type.empty() || id.empty() || !info->is_object()) {
            // A missing ID or an info that is not an object are both reported as a missing info.
            return missingArgument(type.empty() ? "type" : "info");
        }
        // The first schedule of a type creates that type's object.
        if (!schedules[type].is_object()) {
            schedules[type] = Json::object();
        }
        // An entry with the same ID is replaced whole by the info sent.
        schedules[type][id] = *info;
        return status(true);
    }
    return notFound(call.service);
}

} // namespace kestrane::test
