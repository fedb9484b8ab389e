// What the information lists make of replies shaped to become many rows or long
// texts: each source that repeats shows at most ListHelper::MaxBlocks() blocks and
// then a row that says the list was cut; a text costs what its cell shows. The
// bound is lowered here so that small replies reach it.

#include "ListHelper.h"
#include "ShownText.h"
#include "TabsRouterFixture.h"

#include <QCheckBox>

#include <array>
#include <string>
#include <vector>

using kestrane::test::TestRouter;

namespace {

constexpr int kBlocks = 3;
const QString kEllipsis(QChar(0x2026));
const QString kBullet(QChar(0x2022));

class ListBounds : public TabsRouterTest {
protected:
    void SetUp() override
    {
        TabsRouterTest::SetUp();
        ListHelper::Testing::SetMaxBlocks(kBlocks);
    }
    void TearDown() override
    {
        ListHelper::Testing::SetMaxBlocks(0);
        TabsRouterTest::TearDown();
    }

    // Radios whose names, without their first three characters, all give "X".
    static std::string RadiosSharingOneAccessPoint(int radios, const std::string& accessPoint)
    {
        std::string members;
        for (int i = 0; i < radios; ++i) {
            members += (i == 0 ? "" : ",") + std::string(R"(")") + static_cast<char>('A' + i / 26)
                       + static_cast<char>('a' + i % 26) + R"(!X":{})";
        }
        return R"({"wlanradio":{)" + members + R"(},"wlanvap":{"vapXpriv0":)" + accessPoint + "}}";
    }

    // An access point whose eight rows all show, every text `text`.
    static std::string AccessPoint(const std::string& text)
    {
        const std::string t = '"' + text + '"';
        return R"({"MACAddress":)" + t + R"(,"SSID":)" + t + R"(,"SSIDAdvertisementEnabled":true,)"
               + R"("Security":{"ModeEnabled":)" + t + R"(,"KeyPassPhrase":)" + t + "},"
               + R"("WPS":{"Enable":true,"ConfigMethodsEnabled":)" + t + R"(},"MACFiltering":{"Mode":)" + t + "}}";
    }

    static std::string Repeated(int count, const std::string& element, const std::string& separator = ",")
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += (i == 0 ? "" : separator) + element;
        }
        return text;
    }

    static std::string GuestAccessPoints(int count, const std::string& value)
    {
        std::string members;
        for (int i = 0; i < count; ++i) {
            members += (i == 0 ? "" : ",") + std::string(R"("vap5g)") + static_cast<char>('a' + i / 26)
                       + static_cast<char>('a' + i % 26) + R"(guest0":)" + value;
        }
        return R"({"wlanvap":{)" + members + "}}";
    }
};

int CountStartingWith(const QStringList& rows, const QString& start)
{
    int count = 0;
    for (const QString& row : rows) {
        count += row.startsWith(start) ? 1 : 0;
    }
    return count;
}

} // namespace

// A text converted only as far as it shows is the whole text cut: at every length
// around the cell's and the bytes converted, in every width of character, with
// bytes that are not UTF-8 and a byte order mark.
TEST(ShownTextFromUtf8, SameAsTheWholeTextCut)
{
    const struct {
        const char* name;
        std::string unit;
    } units[] = {
        {"ASCII", "a"},
        {"two bytes", "\xC3\xA9"},
        {"three bytes", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x98\x80"},
        {"not UTF-8", "\xFF"},
        {"a lead byte alone", "\xE2\x82"},
        {"mixed", "a\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC"},
    };
    for (const auto& u : units) {
        for (const std::string& start : {std::string(), std::string("\xEF\xBB\xBF"), std::string("b")}) {
            std::string text = start;
            while (text.size() < static_cast<std::size_t>(4 * ShownText::kMaxLength + 40)) {
                SCOPED_TRACE(std::string(u.name) + ", " + std::to_string(text.size()) + " bytes");
                const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
                ASSERT_EQ(ShownText::FromUtf8(text), ShownText::Cut(whole));
                const ShownText::Kept kept = ShownText::KeptFromUtf8(text);
                ASSERT_EQ(kept.cut, kept.text.size() < whole.size());
                text += u.unit;
            }
        }
    }
}

// One row per shape: the reply that amplifies, the list that shows it, the blocks
// shown, the rows in all, and the row that says the list was cut (none when the
// reply stays within the bound).
TEST_F(ListBounds, RepeatedSourcesStopAtTheBound)
{
    const std::string kNoRadios = R"({"wlanradio":{}})";
    const std::string kNoGuests = R"({"wlanvap":{}})";
    const QString kRadio = QStringLiteral("── Bande  ──|");
    const QString kGuest = QStringLiteral("── Wi-Fi Invité 5 GHz ──|");
    const QString kGuestsCut =
        QStringLiteral("Liste incomplète|Seuls les 3 premiers points d’accès invités sont affichés.");
    const struct {
        const char* name;
        std::vector<std::array<std::string, 3>> replies; // service, method, "status"
        QTreeWidget* Window1::*list;
        QString block; // the first cell of each block's first row
        int blocks;
        int rows;
        QString cut;
    } cases[] = {
        {"radios sharing one access point, past the bound",
         {{"NeMo.Intf.lan", "getMIBs", RadiosSharingOneAccessPoint(40, AccessPoint("a"))},
          {"NeMo.Intf.guest", "getMIBs", kNoGuests}},
         &Window1::lstWifiInfo,
         kRadio,
         kBlocks,
         kBlocks * 11 + 2,
         QStringLiteral("Liste incomplète|Seules les 3 premières radios sont affichées.")},
        {"radios at the bound",
         {{"NeMo.Intf.lan", "getMIBs", RadiosSharingOneAccessPoint(kBlocks, AccessPoint("a"))},
          {"NeMo.Intf.guest", "getMIBs", kNoGuests}},
         &Window1::lstWifiInfo,
         kRadio,
         kBlocks,
         kBlocks * 11,
         QString()},
        {"radios among members that are no radio",
         {{"NeMo.Intf.lan", "getMIBs", R"({"wlanradio":{"a":1,"b":null,"c":{},"d":[],"e":{},"f":"x","g":{}}})"},
          {"NeMo.Intf.guest", "getMIBs", kNoGuests}},
         &Window1::lstWifiInfo,
         kRadio,
         kBlocks,
         kBlocks * 3,
         QString()},
        {"empty guest access points",
         {{"NeMo.Intf.lan", "getMIBs", kNoRadios}, {"NeMo.Intf.guest", "getMIBs", GuestAccessPoints(50, "{}")}},
         &Window1::lstWifiInfo,
         kGuest,
         kBlocks,
         kBlocks * 3 + 2,
         kGuestsCut},
        {"full guest access points",
         {{"NeMo.Intf.lan", "getMIBs", kNoRadios},
          {"NeMo.Intf.guest", "getMIBs", GuestAccessPoints(kBlocks + 1, AccessPoint("b"))}},
         &Window1::lstWifiInfo,
         kGuest,
         kBlocks,
         kBlocks * 11 + 2,
         kGuestsCut},
        {"USB entries",
         {{"Devices", "get", "[" + Repeated(30, R"({"Name":"Port1","Active":true})") + "]"}},
         &Window1::lstLiveboxInfo,
         QStringLiteral("Port USB 1|"),
         kBlocks,
         -1,
         QStringLiteral("Liste incomplète|Seules les 3 premières entrées USB sont affichées.")},
        {"USB entries past the bound that give no row",
         {{"Devices", "get",
           "[" + Repeated(kBlocks, R"({"Name":"USBHost"})") + "," + Repeated(20, R"({"Active":true})") + "]"}},
         &Window1::lstLiveboxInfo,
         QStringLiteral("Contrôleur USB|"),
         kBlocks,
         -1,
         QString()},
        {"Ethernet ports under many names",
         {{"NeMo.Intf.lan", "getMIBs",
           R"({"eth":{"eth0":{"CurrentBitRate":-1},"ETH0":{"CurrentBitRate":-1},"Eth1":{"CurrentBitRate":-1},)"
           R"("eTh2":{"CurrentBitRate":-1},"ETH3":{"CurrentBitRate":-1},"eth4":{"CurrentBitRate":-1},)"
           R"("ETH5":{"CurrentBitRate":-1},"eth6":{"CurrentBitRate":-1}}})"},
          {"DHCPv4.Server", "getDHCPServerPool", "{}"}},
         &Window1::lstLANInfo,
         QStringLiteral("Port ETH"),
         5,
         2 + 5 * 3,
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [service, method, status] : c.replies) {
            replyStatus(service, method, status);
        }
        const QStringList rows = Rows(open()->*c.list);
        EXPECT_EQ(CountStartingWith(rows, c.block), c.blocks) << rows.join(u'\n').toStdString();
        if (c.rows >= 0) {
            EXPECT_EQ(rows.size(), c.rows) << rows.join(u'\n').toStdString();
        }
        EXPECT_EQ(rows.filter(QStringLiteral("Liste incomplète")).size(), c.cut.isEmpty() ? 0 : 1);
        if (!c.cut.isEmpty()) {
            // The cut row comes right after the last block shown.
            const qsizetype at = rows.indexOf(c.cut);
            ASSERT_GE(at, 0);
            EXPECT_EQ(CountStartingWith(rows.mid(at), c.block), 0);
        }
        Window1::destroyInstance();
        router.clearFaults();
    }
}

// The export writes what the lists show, the cut rows included, and so is as bounded.
TEST_F(ListBounds, ExportStopsWhereTheListsStop)
{
    replyStatus("NeMo.Intf.lan", "getMIBs", RadiosSharingOneAccessPoint(40, AccessPoint("a")));
    replyStatus("NeMo.Intf.guest", "getMIBs", GuestAccessPoints(40, "{}"));
    const QStringList lines = Window1Testing::GenererExport(*open()).split(u'\n');
    EXPECT_EQ(lines.filter(QStringLiteral("# Bande")).size(), kBlocks);
    EXPECT_EQ(lines.filter(QStringLiteral("# Wi-Fi Invité")).size(), kBlocks);
    EXPECT_TRUE(lines.contains(QStringLiteral("Liste incomplète = Seules les 3 premières radios sont affichées.")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Liste incomplète = Seuls les 3 premiers points d’accès invités sont affichés.")));
}

// Texts far longer than a cell are cut, and passwords masked, as far as they show:
// the kept part's characters, then "…".
TEST_F(ListBounds, SharedLongTextsShowTheirFirstLineInEveryBlock)
{
    const QString a(998, u'a');
    const struct {
        const char* name;
        QString text;
        QString shown;
        QString masked;
    } cases[] = {
        {"short", QStringLiteral("mot de passe"), QStringLiteral("mot de passe"), QString(12, kBullet.at(0))},
        {"as long as a cell shows", a + QStringLiteral("éé"), a + QStringLiteral("éé"), QString(1000, kBullet.at(0))},
        {"one character more", a + QStringLiteral("ééé"), a + QStringLiteral("é") + kEllipsis,
         QString(999, kBullet.at(0)) + kEllipsis},
        {"past the bytes converted", QString(20000, u'é'), QString(999, u'é') + kEllipsis,
         QString(999, kBullet.at(0)) + kEllipsis},
        {"a character that would be cut in two", a + QStringLiteral("\U0001F600b"), a + kEllipsis,
         QString(998, kBullet.at(0)) + kEllipsis},
        {"one character of thousands of marks", QStringLiteral("e") + QString(20000, QChar(0x0301)),
         QStringLiteral("e") + QString(998, QChar(0x0301)) + kEllipsis, kBullet + kEllipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyStatus("NeMo.Intf.lan", "getMIBs",
                    RadiosSharingOneAccessPoint(kBlocks, AccessPoint(c.text.toStdString())));
        replyStatus("NeMo.Intf.guest", "getMIBs", R"({"wlanvap":{}})");
        Window1& w = *open();
        for (const bool masked : {true, false}) {
            w.chkMasquerPasswords->setChecked(masked);
            const QStringList rows = Rows(w.lstWifiInfo);
            for (const char* label : {"Adresse MAC|", "SSID|", "Mode de sécurité|", "Méthodes WPS|", "Filtrage MAC|"}) {
                EXPECT_EQ(rows.count(QString::fromUtf8(label) + c.shown), kBlocks) << label;
            }
            EXPECT_EQ(rows.count(QStringLiteral("Mot de passe|") + (masked ? c.masked : c.shown)), kBlocks);
        }
        Window1::destroyInstance();
    }
}
