#pragma once

// Serves real routers' recorded replies from the test router. The recordings
// hold a reply's "result" member only (replayed inside {"result": …}) and carry
// the same redacted text for every key and address: each device gets its own
// key and addresses here, shaped as a router gives them.

#include "TestRouter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <map>
#include <string>

namespace kestrane::test {

inline TestRouter::Json ReadCapture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return TestRouter::Json();
    }
    const QByteArray bytes = file.readAll();
    return TestRouter::Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

// Gives each device record a distinct MAC key and, where the router had one, a
// distinct LAN address: the widest forms a real network shows.
inline void GiveDevicesTheirAddresses(TestRouter::Json& devices)
{
    int index = 0;
    for (auto& device : devices) {
        if (!device.is_object()) {
            continue;
        }
        ++index;
        char mac[18];
        std::snprintf(mac, sizeof mac, "D8:0D:17:%02X:%02X:%02X", (index * 37 + 0xB0) & 0xFF,
                      (index * 91 + 0xD0) & 0xFF, index & 0xFF);
        const std::string address = "192.168.144." + std::to_string(100 + index % 155);
        device["Key"] = mac;
        if (device.contains("PhysAddress")) {
            device["PhysAddress"] = mac;
        }
        if (device.contains("IPAddress") && device["IPAddress"].is_string()
            && !device["IPAddress"].get<std::string>().empty()) {
            device["IPAddress"] = address;
        }
        if (device.contains("IPv4Address") && device["IPv4Address"].is_array()) {
            for (auto& entry : device["IPv4Address"]) {
                if (entry.is_object() && entry.contains("Address")) {
                    entry["Address"] = address;
                }
            }
        }
    }
}

// Every recorded reply of one router in `folder` (files "<service>__<method>.json",
// optionally "__<parameters>"): plain calls become fixed replies, the device list
// becomes the router's devices (Devices/get still filters them by tag), and
// the last restart is a power cut, the longest reason the window shows.
inline bool ServeCapture(TestRouter& router, const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        return false;
    }
    std::map<std::string, QString> mibs; // service → best getMIBs recording
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QStringList parts = info.completeBaseName().split(QStringLiteral("__"));
        if (parts.size() < 2 || parts.contains(QStringLiteral("error"))) {
            continue;
        }
        const std::string service = parts.at(0).toStdString();
        const std::string method = parts.at(1).toStdString();
        if (service == "Devices") {
            if (parts.value(2) == QLatin1String("noparams-all")) {
                TestRouter::Json devices = ReadCapture(info.filePath()).value("status", TestRouter::Json::array());
                GiveDevicesTheirAddresses(devices);
                router.editState([&devices](TestRouter::Json& state) { state["devices"] = devices; });
            }
            continue;
        }
        if (method == "getMIBs") {
            // Every MIB when recorded, else the ones asked for.
            if (!mibs.count(service) || parts.value(2) == QLatin1String("allmibs")) {
                mibs[service] = info.filePath();
            }
            continue;
        }
        if (parts.size() == 2) {
            const TestRouter::Json result = ReadCapture(info.filePath());
            router.setRawReply(service, method, 200, TestRouter::Json{{"result", result}}.dump());
        }
    }
    for (const auto& [service, path] : mibs) {
        router.setRawReply(service, "getMIBs", 200, TestRouter::Json{{"result", ReadCapture(path)}}.dump());
    }
    router.editState([](TestRouter::Json& state) {
        state["rebootRecords"] = {{"1",
                                   {{"BootDate", "2024-12-14T16:13:56Z"},
                                    {"BootReason", "Unsupported chipset"},
                                    {"ShutdownDate", "0001-01-01T00:00:00Z"},
                                    {"ShutdownReason", ""}}}};
    });
    return true;
}

} // namespace kestrane::test
