#include "MachineId.h"

#include <QFile>

namespace Platform {

// The systemd machine id, or D-Bus's copy of it on systems without systemd.
bool ReadMachineId(std::string& id, std::string& error)
{
    id.clear();
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.exists()) {
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            error = std::string(path) + " : " + file.errorString().toStdString();
            return false;
        }
        const QByteArray content = file.readAll().trimmed();
        if (!content.isEmpty()) {
            id = content.toStdString();
            return true;
        }
        // An empty file (an image not yet booted): try the next place.
    }
    return true;
}

} // namespace Platform
