#include "DefaultGateway.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <sstream>

namespace Platform {

namespace {

constexpr unsigned kRouteGateway = 0x0002; // RTF_GATEWAY

bool parseHex(const std::string& text, std::uint32_t& value)
{
    if (text.empty() || text.size() > 8) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value * 16 + digit;
    }
    return true;
}

} // namespace

std::vector<std::string> ParseProcNetRoute(const std::string& text)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
    // Addresses are the kernel's 32-bit values printed in hexadecimal on a
    // little-endian machine, so the last two digits are the first octet.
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
        if (!parseHex(destination, destinationValue) || !parseHex(gateway, gatewayValue) ||
            !parseHex(flags, flagsValue) || !parseHex(mask, maskValue)) {
            continue; // the header line, or a line we cannot read
        }
        if (destinationValue != 0 || maskValue != 0 || (flagsValue & kRouteGateway) == 0) {
            continue;
        }
        gateways.push_back(std::to_string(gatewayValue & 0xFF) + '.' + std::to_string((gatewayValue >> 8) & 0xFF) +
                           '.' + std::to_string((gatewayValue >> 16) & 0xFF) + '.' +
                           std::to_string((gatewayValue >> 24) & 0xFF));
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
