#include "MachineId.h"

#include <QFile>

namespace Platform {

bool ReadMachineIdFromFiles(const std::vector<std::string>& paths, std::string& id, std::string& error)
{
    id.clear();
    for (const std::string& path : paths) {
        QFile file(QString::fromStdString(path));
        if (!file.exists()) {
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            error = path + " : " + file.errorString().toStdString();
            return false;
        }
        const QByteArray content = file.readAll().trimmed();
        if (file.error() != QFileDevice::NoError) {
            error = path + " : " + file.errorString().toStdString();
            return false;
        }
        if (!content.isEmpty()) {
            id = content.toStdString();
            return true;
        }
        // An empty file (an image not booted yet): try the next place.
    }
    return true;
}

// The systemd machine id, or D-Bus's copy of it on systems without systemd.
bool ReadMachineId(std::string& id, std::string& error)
{
    return ReadMachineIdFromFiles({"/etc/machine-id", "/var/lib/dbus/machine-id"}, id, error);
}

} // namespace Platform
