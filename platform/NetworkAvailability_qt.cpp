#include "NetworkAvailability.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace Platform {

namespace {

std::function<bool()>& replacement()
{
    static std::function<bool()> answer;
    return answer;
}

// An IPv6 link-local address is there as soon as a link is up; it reaches no
// router address nor any name server, so it does not make a network usable.
bool usableAddress(const QNetworkAddressEntry& entry)
{
    const QHostAddress ip = entry.ip();
    return !ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal();
}

} // namespace

bool HasUsableNetwork()
{
    if (replacement()) {
        return replacement()();
    }
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (usableAddress(entry)) {
                return true;
            }
        }
    }
    return false;
}

namespace Testing {

void SetUsableNetwork(std::function<bool()> answer)
{
    replacement() = std::move(answer);
}

} // namespace Testing

} // namespace Platform
