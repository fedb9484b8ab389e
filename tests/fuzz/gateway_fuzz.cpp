// The operating systems' routing outputs: /proc/net/route (Linux) and
// "route -n get default" (macOS); both parsers build on every system.

#include "DefaultGateway.h"
#include "FuzzSupport.h"

#include <QHostAddress>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = FuzzSupport::Text(data, size);

    for (const std::string& gateway : Platform::ParseProcNetRoute(text)) {
        // Always four octets in dotted form, whatever the file held.
        QHostAddress address;
        FUZZ_CHECK(address.setAddress(QString::fromStdString(gateway)));
        FUZZ_CHECK(address.protocol() == QAbstractSocket::IPv4Protocol);
        FUZZ_CHECK(address.toString().toStdString() == gateway);
    }
    for (const std::string& gateway : Platform::ParseRouteGetDefault(0, text)) {
        FUZZ_CHECK(gateway.find('\n') == std::string::npos && gateway.find('\r') == std::string::npos);
    }
    FUZZ_CHECK(Platform::ParseRouteGetDefault(1, text).empty());
    return 0;
}
