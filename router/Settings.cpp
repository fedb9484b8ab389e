#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Settings {

namespace {

// Empty: the user's own store. Otherwise the folder of an INI file used instead.
QString& testDirectory()
{
    static QString directory;
    return directory;
}

constexpr const char* kOrganization = "Kestrane";

// The folder of the store's file when it is the application's own (not a folder
// shared with other applications, such as macOS's Preferences); empty otherwise.
QString ownFolder(const QString& file)
{
    if (!testDirectory().isEmpty()) {
        return testDirectory();
    }
    const QDir folder = QFileInfo(file).absoluteDir();
    return folder.dirName() == QLatin1String(kOrganization) ? folder.path() : QString();
}

// The store holds the protected password: only its owner may read it, whatever
// rights an older version or the umask left. Called before a write, so that the
// folder is closed before the file is created, and after it, for a new file.
void restrictToOwner(const QString& file, bool createFolder = true)
{
    const QString folder = ownFolder(file);
    if (!folder.isEmpty()) {
        if (createFolder) {
            QDir().mkpath(folder);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (QFileInfo::exists(file)) {
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A session may never write: the rights are closed when the process first reads
// the store too, creating nothing.
void restrictToOwnerOnFirstRead(const QString& file)
{
    static QString done;
    if (file != done) {
        done = file;
        restrictToOwner(file, false);
    }
}

} // namespace

std::unique_ptr<QSettings> open()
{
    const QString& directory = testDirectory();
    if (!directory.isEmpty()) {
        return std::make_unique<QSettings>(QDir(directory).filePath(QStringLiteral("Kestrane.ini")),
                                           QSettings::IniFormat);
    }
    QString organization = QLatin1String(kOrganization);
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
    restrictToOwnerOnFirstRead(store->fileName());
    return store->value(QLatin1String(key)).toString().toStdString();
}

void writeString(const char* key, const std::string& value)
{
    const auto store = open();
    const QString file = store->fileName();
    restrictToOwner(file);
    store->setValue(QLatin1String(key), QString::fromStdString(value));
    store->sync();
    restrictToOwner(file);
}

void remove(const char* key)
{
    // No sync here: the store writes the removal out when it is dropped.
    auto store = open();
    const QString file = store->fileName();
    restrictToOwner(file);
    store->remove(QLatin1String(key));
    store.reset();
    restrictToOwner(file);
}

namespace Testing {

void SetDirectory(const QString& dir)
{
    testDirectory() = dir;
}

} // namespace Testing

} // namespace Settings
