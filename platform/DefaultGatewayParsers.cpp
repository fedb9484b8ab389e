#include "DefaultGateway.h"

#include <QString>
#include <QStringList>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>
#include <system_error>

namespace Platform {

namespace {

constexpr unsigned kRouteGateway = 0x0002; // RTF_GATEWAY

// The kernel's fields are at most eight hexadecimal digits, without prefix or sign.
bool parseHex(std::string_view text, std::uint32_t& value)
{
    if (text.size() > 8) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    return error == std::errc() && stop == end;
}

// The kernel prints the address's in-memory 32-bit value as a host-order number: its bytes in
// memory are the address's bytes in network order, whatever the machine's byte order.
std::string dottedAddress(std::uint32_t value)
{
    std::array<unsigned char, 4> bytes{};
    std::memcpy(bytes.data(), &value, bytes.size());
    return std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' + std::to_string(bytes[2]) + '.'
           + std::to_string(bytes[3]);
}

} // namespace

std::vector<std::string> ParseProcNetRoute(const std::string& text)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
    std::vector<std::string> gateways;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) {
            continue;
        }
        std::uint32_t destinationValue = 0;
        std::uint32_t gatewayValue = 0;
        std::uint32_t flagsValue = 0;
        std::uint32_t maskValue = 0;
        if (!parseHex(destination, destinationValue) || !parseHex(gateway, gatewayValue) || !parseHex(flags, flagsValue)
            || !parseHex(mask, maskValue)) {
            continue; // the header line, or a line we cannot read
        }
        if (destinationValue != 0 || maskValue != 0 || (flagsValue & kRouteGateway) == 0) {
            continue;
        }
        gateways.push_back(dottedAddress(gatewayValue));
    }
    return gateways;
}

std::vector<std::string> ParseRouteGetDefault(int exitCode, const std::string& output)
{
    std::vector<std::string> gateways;
    if (exitCode != 0) {
        return gateways;
    }
    QString text = QString::fromUtf8(output.data(), static_cast<qsizetype>(output.size()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QLatin1String prefix("gateway:");
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive)) {
            gateways.push_back(trimmed.mid(prefix.size()).trimmed().toStdString());
        }
    }
    return gateways;
}

} // namespace Platform
