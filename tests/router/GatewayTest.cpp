// Default gateway discovery: both platforms' parsers and the private-address filter.

#include "DefaultGateway.h"
#include "ModuleLivebox.h"

#include <gtest/gtest.h>

using Gateways = std::vector<std::string>;

TEST(ParseProcNetRoute, ListsDefaultRoutesGatewaysInTableOrder)
{
    const std::string table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        // A default route without the gateway flag (a point-to-point link).
        "tun0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n"
        // A host route towards a gateway is not a default route.
        "eth0\t0A00000A\t0100000A\t0007\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n"
        "eth0\t00000000\t FE01A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth1\t00000000\t0100000A\t0003\t0\t0\t200\t00000000\t0\t0\t0\n";
    EXPECT_EQ(Platform::ParseProcNetRoute(table), (Gateways{"192.168.1.1", "192.168.1.254", "10.0.0.1"}));
    EXPECT_EQ(Platform::ParseProcNetRoute(""), Gateways{});
    EXPECT_EQ(Platform::ParseProcNetRoute("Iface\tDestination\tGateway\n"), Gateways{});
}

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
