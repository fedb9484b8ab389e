#include "TestRouterInternal.h"

namespace kestrane::test {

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
            for (const char* name :
                 {"wifi", "guest", "networkConfig", "showWifiPassword", "powerProfiles", "leds", "nemo", "schedules"}) {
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

} // namespace kestrane::test
