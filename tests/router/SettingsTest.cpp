// Router address kept in the settings store.

#include "ModuleLivebox.h"
#include "Settings.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace ML = ModuleLivebox;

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
    EXPECT_EQ(file.value(QStringLiteral("LiveboxURL")).toString(), QStringLiteral("http://192.168.1.1/"));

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

    ML::Testing::Reset(); // a new run
    ML::LoadURLFromPrefs();
    EXPECT_EQ(ML::CurrentURL(), "http://192.168.1.1/");
}

TEST(SettingsStore, ReadsWritesAndRemovesTexts)
{
    EXPECT_EQ(Settings::readString("Missing"), "");
    Settings::writeString(Settings::kLiveboxPassword, "a,b; c=d \xC3\xA9");
    EXPECT_EQ(Settings::readString(Settings::kLiveboxPassword), "a,b; c=d \xC3\xA9");
    Settings::remove(Settings::kLiveboxPassword);
    EXPECT_EQ(Settings::readString(Settings::kLiveboxPassword), "");
}
