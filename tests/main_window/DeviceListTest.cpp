// The devices list's derivations: each cell's text from a device record, the
// tags, the rows' cells and this machine among the devices, as tables; no router
// and no window needed.

#include "DeviceList.h"

#include "DateText.h"
#include "DeviceRow.h"
#include "NetworkInterfaces.h"
#include "QStringPrinter.h"
#include "ScopedTimeZone.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <memory>
#include <string>
#include <vector>

using Json = DeviceList::Json;

// DeviceHasTag treats "Tags" as space-separated words and compares each whole word without regard
// to case: "wifi6" and "xwifi" contain the letters but are no match, and a missing member and an
// empty text both give false.
TEST(DeviceDerivations, TagsAreWholeWordsInAnyCase)
{
    // A null pointer means the record gets no "Tags" member at all, which is a different case from
    // an empty text.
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
        // A fresh object for each case, so a "Tags" member set by one case cannot reach the next.
        Json device = boost::json::object();
        if (c.tags != nullptr) {
            device.as_object()["Tags"] = c.tags;
        }
        EXPECT_EQ(DeviceList::DeviceHasTag(device, QString::fromUtf8(c.word)), c.found);
    }
}

// The cases pin down the rules. The state is "Bloqué" when the wan-blocked tag is present in any
// case; otherwise it is "Connecté" only for a boolean true "Active", so the text "yes" and null
// both give "Déconnecté". For the connection, a wifi tag wins over eth ("eth wifi" gives Wi-Fi).
// "2.4GHz" is written "2,4 GHz". A null band leaves plain "Wi-Fi". Without eth or wifi the cell is
// empty.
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
        // Each literal is parsed into the same Json type the list receives from the router.
        const Json device = boost::json::parse(c.record);
        EXPECT_EQ(DeviceList::DeviceEtat(device), QString::fromUtf8(c.etat));
        EXPECT_EQ(DeviceList::DeviceConnexion(device), QString::fromUtf8(c.connexion));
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
        EXPECT_EQ(DeviceList::DeviceIP(boost::json::parse(c.record)), QString::fromUtf8(c.ip));
    }
}

// The cell drops the seconds: 12:34:56Z in May is UTC+2 and gives 14:34. 0001-01-01 and an empty
// or missing member give an empty cell. An unreadable date is shown as the router sent it.
TEST(DeviceDerivations, LastConnectionInLocalTimeWithoutSeconds)
{
    // Held for the whole test, so every conversion below is read in Paris, as the expected texts
    // assume.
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
        EXPECT_EQ(DeviceList::DeviceDerniereConnexion(device), QString::fromUtf8(c.text));
    }
}

// A fill writes its dates from offsets kept for the whole list, without building
// dates: the texts are those of the system's conversion of each date on its own,
// across summer-time changes, at the calendar's edges and for malformed dates.
TEST(DeviceDerivations, FillDatesMatchTheSystemConversion)
{
    // Held for the whole test, so both paths convert in the same zone.
    const ParisTime paris;

    // The malformed and edge stamps only need both paths to agree, whether that means converting
    // them or giving them back unchanged.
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
    // Every 4 hours, 1 minute and 7 seconds over three years (every hour of the day comes
    // round), and each second around the changes.
    const QDateTime first(QDate(2023, 1, 1), QTime(0, 0), QTimeZone::utc());
    // 14467 seconds is 4 h 1 min 7 s (14400 + 60 + 7). Because that step does not divide a day,
    // the time of day drifts from one stamp to the next. Over three years that makes about 6,500
    // stamps.
    for (qint64 at = first.toSecsSinceEpoch(); at < first.addYears(3).toSecsSinceEpoch(); at += 14467) {
        stamps.push_back(QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc()).toString(Qt::ISODate));
    }
    // Each change is at 01:00 UTC. Seven seconds on each side of the change and of the hour after
    // it give 14 stamps per change, including the local hour that repeats in October.
    for (const char* change : {"2024-03-31T01:00:00Z", "2024-10-27T01:00:00Z", "2025-03-30T01:00:00Z"}) {
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(change), Qt::ISODate);
        for (int second = -3; second <= 3; ++second) {
            stamps.push_back(at.addSecs(second).toString(Qt::ISODate));
            // The second stamp falls in the hour just after the change, where a cached offset
            // would show whether it was switched at the right second.
            stamps.push_back(at.addSecs(second + 3600).toString(Qt::ISODate));
        }
    }

    // One LocalOffsets serves every stamp, as one serves a whole fill. Offsets kept from earlier
    // stamps must stay right when later stamps jump across changes and back.
    DateText::LocalOffsets offsets;
    for (const QString& stamp : stamps) {
        Json device = boost::json::object();
        device.as_object()["LastConnection"] = stamp.toStdString();
        // Column 5 is the last-connection cell. The fill's text is compared with the standalone
        // conversion of the same record.
        ASSERT_EQ(DeviceList::DeviceCells(device, &offsets).cell(5).toString(),
                  DeviceList::DeviceDerniereConnexion(device))
            << stamp.toStdString();
    }
}

// A row answers its texts from one buffer; a new text for one cell leaves the others as they were.
TEST(DeviceDerivations, RowCellsEditedOneByOne)
{
    // The row shares ownership of the parsed list, so the record reference below stays valid for
    // as long as the row lives.
    auto list = std::make_shared<ModuleLivebox::Reply>(
        boost::json::parse(R"([{"Name":"Télé","Active":true,"Tags":"eth","IPAddress":"192.168.1.5","Key":"AA:BB"}])"));
    // A reference into the array held by the shared list, not a copy.
    Json& record = (*list)->as_array().front();
    DateText::LocalOffsets offsets;
    // The row is built from its cell texts, the owning list and the record it stands for.
    DeviceRow row(DeviceList::DeviceCells(record, &offsets), list, record);
    const auto texts = [&row] {
        QStringList cells;
        for (int column = 0; column < DeviceRow::kColumns; ++column) {
            cells << row.text(column);
        }
        return cells;
    };
    // The sixth cell is empty because the record has no "LastConnection" member.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Télé"), QStringLiteral("Connecté"), QStringLiteral("Ethernet"),
                                    QStringLiteral("192.168.1.5"), QStringLiteral("AA:BB"), QString()}));
    EXPECT_EQ(row.data(0, Qt::ToolTipRole).toString(), QStringLiteral("Télé"));
    // The edits come out of column order and change lengths: column 2 grows, column 0 empties,
    // column 5 fills and column 1 shrinks. This shows that rewriting one cell inside the shared
    // buffer leaves the others intact.
    row.setText(2, QStringLiteral("une connexion plus longue"));
    row.setText(0, QString());
    row.setText(5, QStringLiteral("hier"));
    row.setText(1, QStringLiteral("B"));
    EXPECT_EQ(texts(), QStringList({QString(), QStringLiteral("B"), QStringLiteral("une connexion plus longue"),
                                    QStringLiteral("192.168.1.5"), QStringLiteral("AA:BB"), QStringLiteral("hier")}));
    // Other roles and columns are the item's own.
    row.setData(0, Qt::UserRole, 7);
    // The UserRole value is stored by the item itself, and setting it leaves the text of column 0
    // as the last setText made it.
    EXPECT_EQ(row.data(0, Qt::UserRole).toInt(), 7);
    EXPECT_EQ(row.text(0), QString());
}

// EstCeMac compares the record's "Key" with the interfaces' MAC addresses without regard to letter
// case or separator, so "aa-bb-cc-dd-ee-ff" matches "AA:BB:CC:DD:EE:FF". It also compares
// "IPAddress" with the interfaces' addresses.
TEST(DeviceDerivations, ThisMachineByIPOrMAC)
{
    // Stub interfaces: one with neither address nor MAC, the loopback, and one real-looking
    // interface.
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
        EXPECT_EQ(DeviceList::EstCeMac(boost::json::parse(c.record)), c.mac);
    }
    // An empty function replaces the stub, so these interfaces do not reach later tests.
    Platform::Testing::SetNetworkInterfaces({});
}
