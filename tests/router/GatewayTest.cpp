// Default gateway discovery: both platforms' parsers and the private-address filter.

#include "DefaultGateway.h"
#include "ModuleLivebox.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

using Gateways = std::vector<std::string>;

namespace {

// An address as this machine's kernel prints it: the in-memory value of its network-order bytes.
std::string kernelHex(std::array<unsigned char, 4> address)
{
    // Copies the four bytes as they lie in memory and prints that value as eight upper-case hex
    // digits, so {192, 168, 1, 254} gives "FE01A8C0" on a little-endian machine and "C0A801FE" on
    // a big-endian one; the ninth char holds the terminator.
    std::uint32_t value = 0;
    std::memcpy(&value, address.data(), sizeof value);
    std::array<char, 9> text{};
    std::snprintf(text.data(), text.size(), "%08X", value);
    return text.data();
}

std::string routeLine(const std::string& destination, const std::string& gateway, const std::string& flags,
                      const std::string& mask)
{
    // Builds one eleven-column line in the order of the table header, with zero counters, metric
    // 100 and three zero trailing columns, so each case varies only the four fields the parser
    // judges.
    return "eth0\t" + destination + '\t' + gateway + '\t' + flags + "\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}

} // namespace

// Sample lines as an x86 kernel writes them (little-endian values).
TEST(ParseProcNetRoute, ListsDefaultRoutesGatewaysInTableOrder)
{
    // The hex fields below are fixed text holding little-endian values, and on another byte order
    // they would read as other addresses, so the test is skipped rather than failed.
    if constexpr (std::endian::native != std::endian::little) {
        GTEST_SKIP() << "the sample lines are a little-endian kernel's";
    }
    // Only three of the six route lines count. The connected route has a non-zero destination, the
    // tun0 line lacks the gateway flag, and the host route has a non-zero destination and a full
    // mask. The fifth line's gateway field starts with a blank, which the expectation shows is
    // tolerated.
    const std::string table = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                              "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
                              "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                              // A default route without the gateway flag (a point-to-point link).
                              "tun0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n"
                              // A host route towards a gateway is not a default route.
                              "eth0\t0A00000A\t0100000A\t0007\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n"
                              "eth0\t00000000\t FE01A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                              "eth1\t00000000\t0100000A\t0003\t0\t0\t200\t00000000\t0\t0\t0\n";
    // Table order is kept, not metric order: the metric-600 route comes before the metric-100 one.
    // Empty input and a lone header give no gateway rather than an error.
    EXPECT_EQ(Platform::ParseProcNetRoute(table), (Gateways{"192.168.1.1", "192.168.1.254", "10.0.0.1"}));
    EXPECT_EQ(Platform::ParseProcNetRoute(""), Gateways{});
    EXPECT_EQ(Platform::ParseProcNetRoute("Iface\tDestination\tGateway\n"), Gateways{});
}

// One line each, written in this machine's byte order: what is read, and what is skipped.
TEST(ParseProcNetRoute, ReadsEachLineInTheMachinesByteOrder)
{
    const std::string any = "00000000";
    const std::string gateway = kernelHex({192, 168, 1, 254});
    // Lower-case digits and a seven-digit field are read, the latter as if zero-padded. Each of
    // these drops the line: nine digits, a 0x prefix, a sign, a non-hex digit, a line cut after
    // the flags column, a missing gateway flag, a non-zero destination or a non-zero mask.
    // Fixed-text fields expect the reversed address on a big-endian machine.
    const struct {
        const char* name;
        std::string line;
        Gateways expected;
    } cases[] = {
        {"default route", routeLine(any, gateway, "0003", any), {"192.168.1.254"}},
        {"first octet above 127", routeLine(any, kernelHex({250, 1, 2, 3}), "0003", any), {"250.1.2.3"}},
        {"lower-case digits",
         routeLine(any, "0101a8c0", "0003", any),
         {std::endian::native == std::endian::little ? "192.168.1.1" : "1.1.168.192"}},
        {"short field",
         routeLine(any, "101A8C0", "0003", any),
         {std::endian::native == std::endian::little ? "192.168.1.1" : "1.1.168.192"}},
        {"no gateway flag", routeLine(any, gateway, "0001", any), {}},
        {"not a default route", routeLine(kernelHex({10, 0, 0, 0}), gateway, "0003", any), {}},
        {"mask not empty", routeLine(any, gateway, "0003", kernelHex({255, 0, 0, 0})), {}},
        {"nine digits", routeLine(any, "0" + gateway, "0003", any), {}},
        {"hexadecimal prefix", routeLine(any, "0x" + gateway.substr(2), "0003", any), {}},
        {"sign", routeLine(any, "+" + gateway.substr(1), "0003", any), {}},
        {"not hexadecimal", routeLine(any, "C0A8010G", "0003", any), {}},
        {"missing columns", "eth0\t00000000\t" + gateway + "\t0003\n", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::ParseProcNetRoute(c.line), c.expected) << c.name;
    }
}

// The parser takes the exit code with the text and keeps the value of each line whose first word,
// after leading blanks, is "gateway:" in any letter case, with trailing blanks trimmed. CR LF and
// a bare CR both end a line, a non-zero exit code discards everything, and "gateway" inside a line
// does not count.
TEST(ParseRouteGetDefault, ReadsEveryGatewayLine)
{
    const std::string output = "   route to: default\n"
                               "destination: default\n"
                               "       mask: default\n"
                               "    gateway: 192.168.1.1\n"
                               "  interface: en0\n"
                               "      flags: <UP,GATEWAY,DONE,STATIC,PRCLONING>\n";
    const struct {
        const char* name;
        int exitCode;
        std::string output;
        Gateways expected;
    } cases[] = {
        {"usual output", 0, output, {"192.168.1.1"}},
        {"capital letter", 0, "Gateway:   10.0.0.138  \n", {"10.0.0.138"}},
        {"two lines in order", 0, "gateway: 203.0.113.7\r\ngateway: 172.16.0.1\r\n", {"203.0.113.7", "172.16.0.1"}},
        {"old Mac line ends", 0, "mask: default\rgateway: 192.168.0.254\r", {"192.168.0.254"}},
        {"failed command", 1, output, {}},
        {"no default route", 0, "route: writing to routing socket: not in table\n", {}},
        {"word inside a line", 0, "  interface gateway: 192.168.1.1\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Platform::ParseRouteGetDefault(c.exitCode, c.output), c.expected);
    }
}

// With the candidate source replaced through the testing hook, the first candidate that is both a
// well-formed address and a private one wins. Public addresses, text that is no address and
// loopback are passed over, and the result is empty when nothing qualifies.
TEST(GetDefaultGateway, TakesTheFirstPrivateCandidate)
{
    const struct {
        Gateways candidates;
        const char* expected;
    } cases[] = {
        {{"192.168.1.1"}, "192.168.1.1"},
        {{"203.0.113.1", "not an address", "10.1.2.3", "192.168.1.1"}, "10.1.2.3"},
        {{"8.8.8.8", "127.0.0.1"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        ModuleLivebox::Testing::SetGatewayCandidates([&] { return c.candidates; });
        EXPECT_EQ(ModuleLivebox::GetDefaultGateway(), c.expected);
    }
}
