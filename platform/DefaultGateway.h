#pragma once

// The default route's gateway, as the operating system's routing table gives it.

#include <string>
#include <vector>

namespace Platform {

// Gateways of the default routes, in the routing table's order (dotted text).
std::vector<std::string> DefaultGatewayCandidates();

// Parsers of the two platforms' outputs, plain functions so they can be tested anywhere.
// Linux: the text of /proc/net/route.
std::vector<std::string> ParseProcNetRoute(const std::string& text);
// macOS: exit code and output of "/sbin/route -n get default".
std::vector<std::string> ParseRouteGetDefault(int exitCode, const std::string& output);

} // namespace Platform
