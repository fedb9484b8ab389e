#include "Settings.h"

#include <QCoreApplication>
#include <QDir>

namespace Settings {

namespace {

// Empty: the user's own store. Otherwise the folder of an INI file used instead.
QString& testDirectory()
{
    static QString directory;
    return directory;
}

} // namespace

std::unique_ptr<QSettings> open()
{
    const QString& directory = testDirectory();
    if (!directory.isEmpty()) {
        return std::make_unique<QSettings>(QDir(directory).filePath(QStringLiteral("Kestrane.ini")),
                                           QSettings::IniFormat);
    }
    QString organization = QStringLiteral("Kestrane");
#ifdef Q_OS_DARWIN
    // The bundle's user-defaults domain, which Qt derives from the organisation's domain there.
    if (!QCoreApplication::organizationDomain().isEmpty()) {
        organization = QCoreApplication::organizationDomain();
    }
#endif
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization,
                                       QStringLiteral("Kestrane"));
}

std::string readString(const char* key)
{
    const auto store = open();
    return store->value(QLatin1String(key)).toString().toStdString();
}

void writeString(const char* key, const std::string& value)
{
    const auto store = open();
    store->setValue(QLatin1String(key), QString::fromStdString(value));
    store->sync();
}

void remove(const char* key)
{
    // No sync here: the store writes the removal out when it is dropped.
    const auto store = open();
    store->remove(QLatin1String(key));
}

namespace Testing {

void SetDirectory(const QString& dir)
{
    testDirectory() = dir;
}

} // namespace Testing

} // namespace Settings
