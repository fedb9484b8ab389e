#pragma once

// This machine's network interfaces, as the devices list needs them to recognise
// the computer it runs on: one IP address text and one MAC address text each.

#include <QList>
#include <QString>

#include <functional>

namespace Platform {

struct NetworkInterface {
    QString ipAddress;  // one address of the interface (IPv4 preferred), may be empty
    QString macAddress; // hardware address as Qt writes it (AA:BB:CC:DD:EE:FF), may be empty
};

// The interfaces in the operating system's order.
QList<NetworkInterface> NetworkInterfaces();

namespace Testing {
// Replaces the machine's interfaces by the list the function returns; an empty
// function goes back to the machine's own.
void SetNetworkInterfaces(std::function<QList<NetworkInterface>()> source);
} // namespace Testing

} // namespace Platform
