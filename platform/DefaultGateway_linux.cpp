/*
 * Reads all of /proc/net/route into ParseProcNetRoute; an unopenable file gives no candidates.
 */
#include "DefaultGateway.h"

#include <fstream>
#include <sstream>

namespace Platform {

std::vector<std::string> DefaultGatewayCandidates()
{
    std::ifstream file("/proc/net/route");
    if (!file) {
        return {};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseProcNetRoute(text.str());
}

} // namespace Platform
