// Router address kept in the settings store.

#include "Settings.h"

#include "ModuleLivebox.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace ML = ModuleLivebox;

// The address is expected at the default before any load, and loading must leave it there, so the
// store is expected to hold no usable address when this test starts.
TEST(RouterAddress, StartsAtTheDefaultAddress)
{
    EXPECT_EQ(ML::CurrentURL(), "http://livebox.home/");
    ML::LoadURLFromPrefs();
    EXPECT_EQ(ML::CurrentURL(), "http://livebox.home/");
}

TEST(RouterAddress, SaveNormalisesAndStores)
{
    ML::SaveURLToPrefs(" 192.168.1.1 ");
    EXPECT_EQ(ML::CurrentURL(), "http://192.168.1.1/");
    EXPECT_EQ(Settings::readString(Settings::kLiveboxURL), "http://192.168.1.1/");

    // The store is on disk at once, for any other reader.
    QSettings file(QDir(TestEnvironment::settingsDirectory()).filePath(QStringLiteral("Kestrane.ini")),
                   QSettings::IniFormat);
    // Reads the INI file through a separate QSettings object, not through Settings, so the check
    // passes only if the value has reached the file itself.
    EXPECT_EQ(file.value(QStringLiteral("LiveboxURL")).toString(), QStringLiteral("http://192.168.1.1/"));

    // Text that is only whitespace is ignored: neither the current address nor the stored one
    // changes.
    ML::SaveURLToPrefs(" \t\n");
    EXPECT_EQ(ML::CurrentURL(), "http://192.168.1.1/");
    EXPECT_EQ(Settings::readString(Settings::kLiveboxURL), "http://192.168.1.1/");
}

TEST(RouterAddress, LoadCleansTheStoredValueOrFallsBack)
{
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"livebox", "http://livebox/"},
        {"https://192.168.1.1/", "https://192.168.1.1/"},
        {"  \t ", "http://livebox.home/"},
        {"", "http://livebox.home/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ML::SetURLInMemory("10.0.0.1");
        Settings::writeString(Settings::kLiveboxURL, c.stored);
        ML::LoadURLFromPrefs();
        EXPECT_EQ(ML::CurrentURL(), c.expected);
    }
}

TEST(RouterAddress, SetInMemoryDoesNotOutliveARestart)
{
    ML::SaveURLToPrefs("192.168.1.1");
    ML::SetURLInMemory("10.0.0.138");
    EXPECT_EQ(ML::CurrentURL(), "http://10.0.0.138/");
    ML::SetURLInMemory("   ");
    EXPECT_EQ(ML::CurrentURL(), "http://10.0.0.138/");

    // Reset loses the in-memory address. Loading then brings back only what was saved.
    ML::Testing::Reset(); // a new run
    ML::LoadURLFromPrefs();
    EXPECT_EQ(ML::CurrentURL(), "http://192.168.1.1/");
}

TEST(SettingsStore, ReadsWritesAndRemovesTexts)
{
    EXPECT_EQ(Settings::readString("Missing"), "");
    // Commas, a semicolon, an equals sign, a space and non-ASCII bytes must come back exactly as
    // written.
    Settings::writeString(Settings::kLiveboxPassword, "a,b; c=d \xC3\xA9");
    EXPECT_EQ(Settings::readString(Settings::kLiveboxPassword), "a,b; c=d \xC3\xA9");
    Settings::remove(Settings::kLiveboxPassword);
    EXPECT_EQ(Settings::readString(Settings::kLiveboxPassword), "");
}

// After each write, the file must be readable and writable by its owner only, and the folder must
// also have the owner's execute right. This is checked on a fresh file and on one whose rights
// were widened first.
TEST(SettingsStore, FileAndFolderAreTheOwnersOnly)
{
    const QString folder = TestEnvironment::settingsDirectory();
    const QString file = QDir(folder).filePath(QStringLiteral("Kestrane.ini"));
    const auto fileOnly = QFile::ReadOwner | QFile::WriteOwner;
    const auto folderOnly = fileOnly | QFile::ExeOwner;
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const auto wideFile = fileOnly | QFile::ReadGroup | QFile::ReadOther;
    const auto wideFolder = folderOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

    const struct {
        const char* name;
        std::function<void()> write;
        bool createsFile;
    } writes[] = {
        {"address", [] { ML::SaveURLToPrefs("192.168.1.1"); }, true},
        {"password", [] { ML::SavePasswordToPrefs("secret"); }, true},
        {"removal", [] { ML::ClearStoredPassword(); }, false},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        for (const bool wideBefore : {false, true}) {
            SCOPED_TRACE(wideBefore ? "after wider rights" : "fresh");
            // Removing a value creates no file, so it is checked only where a file already exists
            // with wider rights.
            if (!wideBefore && !w.createsFile) {
                continue;
            }
            if (wideBefore) {
                // As an older version left it.
                Settings::writeString(Settings::kLiveboxPassword, "stored");
                // Widening group and other rights before the write checks that the write narrows
                // existing rights, not just that new files are created narrow.
                ASSERT_TRUE(QFile::setPermissions(file, wideFile));
                ASSERT_TRUE(QFile::setPermissions(folder, wideFolder));
            } else {
                QFile::remove(file);
            }
            w.write();
            ASSERT_TRUE(QFile::exists(file));
            // Masking with fileOnly | others ignores unrelated flag bits, and requires exactly the
            // owner's read and write.
            EXPECT_EQ(QFile::permissions(file) & (fileOnly | others), fileOnly);
            EXPECT_EQ(QFile::permissions(folder) & (folderOnly | others), folderOnly);
        }
    }
}

// A store left readable by an older version is closed when the process first reads
// it, though the session may never write; a read creates nothing.
TEST(SettingsStore, FirstReadMakesAnOlderStoreTheOwnersOnlyWithoutWriting)
{
    const auto fileOnly = QFile::ReadOwner | QFile::WriteOwner;
    const auto folderOnly = fileOnly | QFile::ExeOwner;
    const auto everyone = folderOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                          | QFile::WriteOther | QFile::ExeOther;
    const struct {
        const char* name;
        std::function<void()> read;
    } readers[] = {
        {"address", [] { ML::LoadURLFromPrefs(); }},
        {"password", [] { ML::LoadPasswordFromPrefs(); }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        // Each reader gets its own temporary folder, so the read below is the first one of that
        // store in this process.
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Kestrane"));
        const QString file = QDir(folder).filePath(QStringLiteral("Kestrane.ini"));
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            // The inner scope destroys `older` before the permissions are set, so the value is
            // written to the file by then.
            QSettings older(file, QSettings::IniFormat);
            older.setValue(QStringLiteral("LiveboxURL"), QStringLiteral("http://192.168.1.1/"));
        }
        ASSERT_TRUE(QFile::setPermissions(file, fileOnly | QFile::ReadGroup | QFile::ReadOther));
        ASSERT_TRUE(QFile::setPermissions(folder, folderOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                      | QFile::ExeOther));
        // The modification time must be unchanged after the read, showing the rights were narrowed
        // without rewriting the file.
        const QDateTime written = QFileInfo(file).lastModified();
        Settings::Testing::SetDirectory(folder);

        r.read();
        EXPECT_EQ(QFile::permissions(file) & everyone, fileOnly);
        EXPECT_EQ(QFile::permissions(folder) & everyone, folderOnly);
        EXPECT_EQ(QFileInfo(file).lastModified(), written);
        // The folder still holds only the INI file, so the read left no other file behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Kestrane.ini")});
    }

    // Loading from a folder that does not exist must not create it.
    QTemporaryDir root;
    const QString absent = root.filePath(QStringLiteral("Kestrane"));
    Settings::Testing::SetDirectory(absent);
    ML::LoadURLFromPrefs();
    EXPECT_FALSE(QFileInfo::exists(absent));
    // Points the store back at the test environment's directory for the tests that follow.
    Settings::Testing::SetDirectory(TestEnvironment::settingsDirectory());
}
