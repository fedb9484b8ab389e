#include "NetworkInterfaces.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace Platform {

namespace {

std::function<QList<NetworkInterface>()>& source()
{
    static std::function<QList<NetworkInterface>()> replacement;
    return replacement;
}

// Routers report devices by IPv4 address, so an interface's IPv4 address is the
// one worth comparing; an interface without one offers its first address.
QString chosenAddress(const QNetworkInterface& interface)
{
    const QList<QNetworkAddressEntry> entries = interface.addressEntries();
    for (const QNetworkAddressEntry& entry : entries) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            return entry.ip().toString();
        }
    }
    return entries.isEmpty() ? QString() : entries.first().ip().toString();
}

} // namespace

QList<NetworkInterface> NetworkInterfaces()
{
    if (source()) {
        return source()();
    }
    QList<NetworkInterface> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        result.append({chosenAddress(interface), interface.hardwareAddress()});
    }
    return result;
}

namespace Testing {

void SetNetworkInterfaces(std::function<QList<NetworkInterface>()> replacement)
{
    source() = std::move(replacement);
}

} // namespace Testing

} // namespace Platform
