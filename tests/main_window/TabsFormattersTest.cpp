// Formatters, derivations and helpers of the information tabs and the devices
// list, as tables: no router and no window needed.

#include "JsonRead.h"
#include "ListHelper.h"
#include "NetworkInterfaces.h"
#include "ScopedTimeZone.h"
#include "TabsTesting.h"

#include <QApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <memory>
#include <vector>

using Json = Window1::Json;
using W = Window1Testing;

TEST(InfoFormatters, UpTimeInDaysHoursAndMinutes)
{
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "0 minutes"},
        {59, "0 minutes"},
        {60, "1 minute"},
        {119, "1 minute"},
        {120, "2 minutes"},
        {3600, "1 heure"},
        {3660, "1 heure, 1 minute"},
        {86399, "23 heures, 59 minutes"},
        {86400, "1 jour"},
        {86460, "1 jour, 1 minute"},
        {86400 + 3600 + 61, "1 jour, 1 heure, 1 minute"},
        {2 * 86400 + 60, "2 jours, 1 minute"},
        {2 * 86400 + 7 * 3600 + 33 * 60, "2 jours, 7 heures, 33 minutes"},
        {2 * 3600, "2 heures"},
        {-120, "-2 minutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(W::FormatUpTime(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(InfoFormatters, MemoryInWholeMegabytes)
{
    EXPECT_EQ(W::FormatMemoire(0), QStringLiteral("0 Mo"));
    EXPECT_EQ(W::FormatMemoire(1023), QStringLiteral("0 Mo"));
    EXPECT_EQ(W::FormatMemoire(1024), QStringLiteral("1 Mo"));
    EXPECT_EQ(W::FormatMemoire(256 * 1024 + 1023), QStringLiteral("256 Mo"));
    EXPECT_EQ(W::FormatMemoire(-2048), QStringLiteral("-2 Mo"));
}

TEST(InfoFormatters, FirewallLevelNamesIgnoreCase)
{
    const struct {
        const char* level;
        const char* text;
    } cases[] = {
        {"Low", "Faible"},          {"medium", "Moyen"},  {"HIGH", "Élevé"},
        {"Custom", "Personnalisé"}, {"Strict", "Strict"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(W::TraduireFirewallLevel(QString::fromUtf8(c.level)), QString::fromUtf8(c.text));
    }
}

TEST(InfoFormatters, WifiStandardLabels)
{
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"b", "Wi-Fi 1 (b)"},   {"a", "Wi-Fi 2/3 (a)"},
        {"G", "Wi-Fi 2/3 (G)"}, {"n", "Wi-Fi 4 (n)"},
        {"AC", "Wi-Fi 5 (ac)"}, {"AX", "Wi-Fi 6 (ax)"},
        {"be", "Wi-Fi 7 (be)"}, {"bgn", "bgn"},
        {"anacax", "anacax"},   {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(W::TraduireStandard(QString::fromUtf8(c.code)), QString::fromUtf8(c.text));
    }
}

TEST(InfoFormatters, PasswordMaskCountsCharactersNotBytes)
{
    const QString bullet(QChar(0x2022));
    EXPECT_EQ(W::MasquerMotDePasse(QString()), QString());
    EXPECT_EQ(W::MasquerMotDePasse(QStringLiteral("abc")), bullet.repeated(3));
    // Twelve characters, four of them accented (precomposed).
    EXPECT_EQ(W::MasquerMotDePasse(QStringLiteral("Élève-été-çà")), bullet.repeated(12));
    // An accent written as a combining mark, and a character outside the BMP, are one character each.
    EXPECT_EQ(W::MasquerMotDePasse(QStringLiteral("e\u0301t\U0001F600")), bullet.repeated(3));
}

TEST(InfoFormatters, LeaseTime)
{
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "0 minute"},
        {59, "0 minute"},
        {60, "1 minute"},
        {120, "2 minutes"},
        {3599, "59 minutes"},
        {3600, "1 heure"},
        {5400, "1 heure"},
        {7199, "1 heure"},
        {7200, "2 heures"},
        {86399, "23 heures"},
        {86400, "24 heures (1 jour)"},
        {129600, "24 heures (1 jour)"},
        {2 * 86400 - 1, "24 heures (1 jour)"},
        {2 * 86400, "2 jours"},
        {7 * 86400, "7 jours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(W::FormatLeaseTime(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(WifiPairing, PrivateAccessPointOfARadio)
{
    const Json accessPoints = boost::json::parse(R"({
        "vap2g0priv0": {"SSID": "two"},
        "vap2g0guest0": {"SSID": "guest"},
        "vap5g0priv": {"SSID": "five-no-digit"},
        "vap6g0priv0": null,
        "vap6g0priv": {"SSID": "never-taken-when-the-full-key-is-there"},
        "vappriv0": {"SSID": "short"},
        "vapwifi0_quanpriv0": {"SSID": "weird"},
        "vap7g0priv0": "not an object"
    })");
    const struct {
        const char* radio;
        const char* ssid; // nullptr: no access point
    } cases[] = {
        {"rad2g0", "two"},
        {"rad5g0", "five-no-digit"}, // W7 / S naming, without the final digit
        {"rad6g0", nullptr},         // the full key holds null: nothing, no second guess
        {"abc", "short"},
        {"ab", "short"},
        {"", "short"},
        {"wifi0_bcm", nullptr},
        {"RAD2G0", nullptr},        // keys are not matched by case
        {"rad7g0", nullptr},        // a member of the wrong kind counts as none
        {"radwifi0_quan", "weird"}, // the first three characters go, whatever they are
        {"ràd2g0", "two"},          // characters, not bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        const Json* found = W::TrouverVAPPourRadio(&accessPoints, QString::fromUtf8(c.radio));
        if (c.ssid == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->as_object().at("SSID").as_string(), c.ssid);
        }
    }
    EXPECT_EQ(W::TrouverVAPPourRadio(nullptr, QStringLiteral("rad2g0")), nullptr);
    const Json notAnObject = boost::json::array({1});
    EXPECT_EQ(W::TrouverVAPPourRadio(&notAnObject, QStringLiteral("rad2g0")), nullptr);
}

// ---- Devices -------------------------------------------------------------------

TEST(DeviceDerivations, TagsAreWholeWordsInAnyCase)
{
    const struct {
        const char* tags; // nullptr: no "Tags" member
        const char* word;
        bool found;
    } cases[] = {
        {"eth wifi", "wifi", true},
        {"WIFI", "wifi", true},
        {"wifi6", "wifi", false},
        {"lan wan-blocked wifi", "wan-blocked", true},
        {"WAN-BLOCKED", "wan-blocked", true},
        {"wan-blocked2", "wan-blocked", false},
        {"", "wifi", false},
        {nullptr, "wifi", false},
        {"xwifi eth", "wifi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tags ? c.tags : "(none)") + " / " + c.word);
        Json device = boost::json::object();
        if (c.tags != nullptr) {
            device.as_object()["Tags"] = c.tags;
        }
        EXPECT_EQ(W::DeviceHasTag(device, QString::fromUtf8(c.word)), c.found);
    }
}

TEST(DeviceDerivations, StateAndConnection)
{
    const struct {
        const char* record;
        const char* etat;
        const char* connexion;
    } cases[] = {
        {R"({"Active": true, "Tags": "eth"})", "Connecté", "Ethernet"},
        {R"({"Active": false, "Tags": "eth wifi", "OperatingFrequencyBand": "5GHz"})", "Déconnecté", "Wi-Fi 5 GHz"},
        {R"({"Tags": "wifi", "OperatingFrequencyBand": "2.4GHz"})", "Déconnecté", "Wi-Fi 2,4 GHz"},
        {R"({"Active": true, "Tags": "WAN-BLOCKED wifi"})", "Bloqué", "Wi-Fi"},
        {R"({"Active": true, "Tags": "wifi", "OperatingFrequencyBand": null})", "Connecté", "Wi-Fi"},
        {R"({"Active": true, "Tags": "wan-blocked2 lan"})", "Connecté", ""},
        {R"({"Active": "yes", "Tags": "eth", "OperatingFrequencyBand": null})", "Déconnecté", "Ethernet"},
        {R"({"Active": null, "Tags": null})", "Déconnecté", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const Json device = boost::json::parse(c.record);
        EXPECT_EQ(W::DeviceEtat(device), QString::fromUtf8(c.etat));
        EXPECT_EQ(W::DeviceConnexion(device), QString::fromUtf8(c.connexion));
    }
}

TEST(DeviceDerivations, IPAddressFallsBackToFirstIPv4)
{
    const struct {
        const char* record;
        const char* ip;
    } cases[] = {
        {R"({"IPAddress": "192.168.1.10"})", "192.168.1.10"},
        {R"({"IPAddress": "fe80::1", "IPv4Address": [{"Address": "192.168.1.20"}, {"Address": "192.168.1.21"}]})",
         "192.168.1.20"},
        {R"({"IPAddress": "fe80::1", "IPv4Address": []})", ""},
        {R"({"IPAddress": "", "IPv4Address": [{"Family": "IPv4"}]})", ""},
        {R"({"IPv4Address": [{"Address": "10.0.0.2"}]})", "10.0.0.2"},
        {R"({"IPAddress": "fe80::1"})", ""},
        {R"({"IPAddress": null, "IPv4Address": null})", ""},
        {R"({"IPAddress": "fe80::1", "IPv4Address": "10.0.0.2"})", ""},
        {R"({"IPAddress": "fe80::1", "IPv4Address": ["10.0.0.2"]})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(W::DeviceIP(boost::json::parse(c.record)), QString::fromUtf8(c.ip));
    }
}

TEST(DeviceDerivations, LastConnectionInLocalTimeWithoutSeconds)
{
    const ParisTime paris;

    const struct {
        const char* value; // nullptr: no member
        const char* text;
    } cases[] = {
        {"2024-05-01T12:34:56Z", "01/05/2024 à 14:34"},
        {"2024-03-05T07:08:09Z", "05/03/2024 à 08:08"},
        {"2024-07-01T22:30:59.123Z", "02/07/2024 à 00:30"},
        {"0001-01-01T00:00:00Z", ""},
        {"", ""},
        {nullptr, ""},
        {"2024-13-05T07:08:09Z", "2024-13-05T07:08:09Z"}, // given back whole
        {"hier", "hier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        Json device = boost::json::object();
        if (c.value != nullptr) {
            device.as_object()["LastConnection"] = c.value;
        }
        EXPECT_EQ(W::DeviceDerniereConnexion(device), QString::fromUtf8(c.text));
    }
}

// A fill writes its dates from offsets kept for the whole list, without building
// dates: the texts are those of the system's conversion of each date on its own,
// across summer-time changes, at the calendar's edges and for malformed dates.
TEST(DeviceDerivations, FillDatesMatchTheSystemConversion)
{
    const ParisTime paris;

    std::vector<QString> stamps = {
        QStringLiteral("1000-01-01T00:30:00Z"),      QStringLiteral("0999-12-31T23:50:00Z"),
        QStringLiteral("9999-12-31T23:30:00Z"),      QStringLiteral("0002-01-01T00:00:00Z"),
        QStringLiteral("0000-06-01T00:00:00Z"),      QStringLiteral("2024-02-29T12:00:00Z"),
        QStringLiteral("2023-02-29T12:00:00Z"),      QStringLiteral("2024-03-05T07:08:60Z"),
        QStringLiteral("2024-03-05T24:00:00Z"),      QStringLiteral("2024-03-05 07:08:09"),
        QStringLiteral("2024/03/05T07:08:09+05:00"), QStringLiteral("2024-03-05T07:08:09.999999Z"),
        QStringLiteral("é024-03-05T07:08:09Z"),      QStringLiteral("2024-03-05Té7:08:09Z"),
        QStringLiteral("2024-03-05T07:0é:09Z"),      QStringLiteral("2024-03-05T07:08:0"),
        QStringLiteral("+024-03-05T07:08:09Z"),      QStringLiteral("2024-00-05T07:08:09Z"),
        QStringLiteral("2024-03-00T07:08:09Z"),      QStringLiteral("2024-03-05T07:08:09Zé"),
    };
    // Every 61 minutes and 7 seconds over three years, and each second around the changes.
    const QDateTime first(QDate(2023, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (qint64 at = first.toSecsSinceEpoch(); at < first.addYears(3).toSecsSinceEpoch(); at += 3667) {
        stamps.push_back(QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc()).toString(Qt::ISODate));
    }
    for (const char* change : {"2024-03-31T01:00:00Z", "2024-10-27T01:00:00Z", "2025-03-30T01:00:00Z"}) {
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(change), Qt::ISODate);
        for (int second = -3; second <= 3; ++second) {
            stamps.push_back(at.addSecs(second).toString(Qt::ISODate));
            stamps.push_back(at.addSecs(second + 3600).toString(Qt::ISODate));
        }
    }

    W::LocalOffsets offsets;
    for (const QString& stamp : stamps) {
        Json device = boost::json::object();
        device.as_object()["LastConnection"] = stamp.toStdString();
        ASSERT_EQ(W::DeviceCells(device, offsets).cell(5).toString(), W::DeviceDerniereConnexion(device))
            << stamp.toStdString();
    }
}

// A row answers its texts from one buffer; a new text for one cell leaves the others as they were.
TEST(DeviceDerivations, RowCellsEditedOneByOne)
{
    auto list = std::make_shared<ModuleLivebox::Reply>(
        boost::json::parse(R"([{"Name":"Télé","Active":true,"Tags":"eth","IPAddress":"192.168.1.5","Key":"AA:BB"}])"));
    Json& record = (*list)->as_array().front();
    W::LocalOffsets offsets;
    DeviceRow row(W::DeviceCells(record, offsets), list, record);
    const auto texts = [&row] {
        QStringList cells;
        for (int column = 0; column < DeviceRow::kColumns; ++column) {
            cells << row.text(column);
        }
        return cells;
    };
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Télé"), QStringLiteral("Connecté"), QStringLiteral("Ethernet"),
                                    QStringLiteral("192.168.1.5"), QStringLiteral("AA:BB"), QString()}));
    EXPECT_EQ(row.data(0, Qt::ToolTipRole).toString(), QStringLiteral("Télé"));
    row.setText(2, QStringLiteral("une connexion plus longue"));
    row.setText(0, QString());
    row.setText(5, QStringLiteral("hier"));
    row.setText(1, QStringLiteral("B"));
    EXPECT_EQ(texts(), QStringList({QString(), QStringLiteral("B"), QStringLiteral("une connexion plus longue"),
                                    QStringLiteral("192.168.1.5"), QStringLiteral("AA:BB"), QStringLiteral("hier")}));
    // Other roles and columns are the item's own.
    row.setData(0, Qt::UserRole, 7);
    EXPECT_EQ(row.data(0, Qt::UserRole).toInt(), 7);
    EXPECT_EQ(row.text(0), QString());
}

TEST(DeviceDerivations, ThisMachineByIPOrMAC)
{
    Platform::Testing::SetNetworkInterfaces([] {
        return QList<Platform::NetworkInterface>{
            {QString(), QString()},
            {QStringLiteral("127.0.0.1"), QStringLiteral("00:00:00:00:00:00")},
            {QStringLiteral("192.168.1.42"), QStringLiteral("AA:BB:CC:DD:EE:FF")},
        };
    });
    const struct {
        const char* record;
        bool mac;
    } cases[] = {
        {R"({"Key": "aa-bb-cc-dd-ee-ff", "IPAddress": "10.9.9.9"})", true},
        {R"({"Key": "AA:BB:CC:DD:EE:FF"})", true},
        {R"({"Key": "11:22:33:44:55:66", "IPAddress": "192.168.1.42"})", true},
        {R"({"Key": "11:22:33:44:55:66", "IPAddress": "192.168.1.43"})", false},
        // An empty address never matches, not even an interface without one.
        {R"({"Key": "", "IPAddress": ""})", false},
        {R"({})", false},
        // Only "IPAddress" counts, never the IPv4 list.
        {R"({"Key": "11:22:33:44:55:66", "IPAddress": "fe80::1", "IPv4Address": [{"Address": "192.168.1.42"}]})",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(W::EstCeMac(boost::json::parse(c.record)), c.mac);
    }
    Platform::Testing::SetNetworkInterfaces({});
}

// ---- Helpers -------------------------------------------------------------------

TEST(ListHelper, ColumnWidthTexts)
{
    const struct {
        const char* widths;
        int available;
        QList<int> columns;
    } cases[] = {
        {"40%,60%", 700, {280, 420}},
        {"50%,50%", 501, {250, 250}},
        {"160,80,95,100,125,*", 698, {160, 80, 95, 100, 125, 138}},
        {"160,80,95,100,125,*", 500, {160, 80, 95, 100, 125, 0}}, // "*" never goes negative
        {"*,100,*", 301, {100, 100, 101}},
        {" 40% , * ", 100, {40, 60}},
        {"abc,50", 200, {-1, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.widths) + " @" + std::to_string(c.available));
        EXPECT_EQ(ListHelper::ColumnWidths(QString::fromUtf8(c.widths), c.available), c.columns);
    }
}

TEST(ListHelper, WidthsFollowTheListSize)
{
    QTreeWidget list;
    ListHelper::SetHeaders(&list, {QStringLiteral("A"), QStringLiteral("B")});
    ListHelper::SetColumnWidths(&list, QStringLiteral("40%,60%"));
    list.resize(400, 200);
    list.show();
    const int first = list.viewport()->width();
    EXPECT_EQ(list.columnWidth(0), first * 40 / 100);

    list.resize(800, 200);
    QApplication::processEvents();
    const int second = list.viewport()->width();
    ASSERT_NE(first, second);
    EXPECT_EQ(list.columnWidth(0), second * 40 / 100);
    EXPECT_EQ(list.columnWidth(1), second * 60 / 100);
    EXPECT_EQ(ListHelper::ColumnWidthsText(&list), QStringLiteral("40%,60%"));
}

TEST(JsonRead, KindsThatDoNotFitCountAsAbsent)
{
    const Json object = boost::json::parse(R"({"s": "x", "i": -5, "u": 18446744073709551615, "f": 2.75, "b": true,
                                         "n": null, "a": [1], "o": {"k": 1}})");
    EXPECT_EQ(JsonRead::Text(&object, "s"), QStringLiteral("x"));
    EXPECT_EQ(JsonRead::Text(&object, "i"), QStringLiteral("-5"));
    EXPECT_EQ(JsonRead::Text(&object, "f"), QStringLiteral("2.75"));
    for (const char* key : {"b", "n", "a", "o", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(JsonRead::Text(&object, key).has_value());
    }
    EXPECT_EQ(JsonRead::Integer(&object, "i"), -5);
    EXPECT_EQ(JsonRead::Integer(&object, "f"), 2);
    EXPECT_FALSE(JsonRead::Integer(&object, "u").has_value()); // beyond 64-bit signed
    EXPECT_FALSE(JsonRead::Integer(&object, "s").has_value());
    EXPECT_EQ(JsonRead::Boolean(&object, "b"), true);
    EXPECT_FALSE(JsonRead::Boolean(&object, "i").has_value());
    EXPECT_EQ(JsonRead::Object(&object, "a"), nullptr);
    EXPECT_NE(JsonRead::ObjectPath(&object, {"o"}), nullptr);
    EXPECT_EQ(JsonRead::ObjectPath(&object, {"o", "k"}), nullptr);
    EXPECT_EQ(JsonRead::Member(&object, "n"), nullptr);
}
