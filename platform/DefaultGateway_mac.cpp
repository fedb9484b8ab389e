#include "DefaultGateway.h"

#include <QProcess>
#include <QStringList>

namespace Platform {

std::vector<std::string> DefaultGatewayCandidates()
{
    QProcess route;
    route.start(QStringLiteral("/sbin/route"),
                {QStringLiteral("-n"), QStringLiteral("get"), QStringLiteral("default")});
    // The command answers at once; like the rest of the login, this waits without a time-out.
    if (!route.waitForFinished(-1) || route.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return ParseRouteGetDefault(route.exitCode(), route.readAllStandardOutput().toStdString());
}

} // namespace Platform
