// Formatters and derivations of the information tabs, the lists' helpers and the
// reply readers, as tables: no router and no window needed.

#include "InfoLists.h"
#include "JsonRead.h"
#include "ListHelper.h"
#include "TabsTesting.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <vector>

using Json = Window1::Json;
namespace W = InfoLists;

// The table pins FormatUpTime: seconds are cut down to whole minutes, parts that come to zero are
// left out, a zero total still reads "0 minutes", each unit takes its plural only above one, and a
// negative total keeps its sign on the minutes. Worked case: 2*86400+7*3600+33*60 = 199980 seconds
// gives 2 days, 7 hours and 33 minutes, and 86400+3600+61 drops its last second.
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
        // Prints the seconds of the current row with any failure, so the failing row of the table
        // can be told apart.
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(W::FormatUpTime(c.seconds), QString::fromUtf8(c.text));
    }
}

// FormatMemoire takes kilobytes and shows whole megabytes cut toward zero: 1023 gives 0, and
// 256*1024+1023 = 263167 gives 256, because the extra 1023 never makes a full 1024. A negative
// value keeps its sign (-2048 gives -2).
TEST(InfoFormatters, MemoryInWholeMegabytes)
{
    EXPECT_EQ(W::FormatMemoire(0), QStringLiteral("0 Mo"));
    EXPECT_EQ(W::FormatMemoire(1023), QStringLiteral("0 Mo"));
    EXPECT_EQ(W::FormatMemoire(1024), QStringLiteral("1 Mo"));
    EXPECT_EQ(W::FormatMemoire(256 * 1024 + 1023), QStringLiteral("256 Mo"));
    EXPECT_EQ(W::FormatMemoire(-2048), QStringLiteral("-2 Mo"));
}

// Level names are matched whatever their case. A name the function does not know, such as
// "Strict", comes back unchanged, and an empty name gives an empty text.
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

// Codes are matched whatever their case. In the cases, "G" keeps its capital inside the brackets
// while "AC" and "AX" come back in lower case. A combined code such as "bgn" or "anacax" matches
// no standard and is returned as given.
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
    // U+2022 is the bullet that every masked character becomes.
    const QString bullet(QChar(0x2022));
    EXPECT_EQ(W::MasquerMotDePasse(QString()), QString());
    EXPECT_EQ(W::MasquerMotDePasse(QStringLiteral("abc")), bullet.repeated(3));
    // Twelve characters, four of them accented (precomposed).
    EXPECT_EQ(W::MasquerMotDePasse(QStringLiteral("Élève-été-çà")), bullet.repeated(12));
    // An accent written as a combining mark, and a character outside the BMP, are one character each.
    EXPECT_EQ(W::MasquerMotDePasse(QStringLiteral("e\u0301t\U0001F600")), bullet.repeated(3));
}

// FormatLeaseTime has four ranges. Below an hour it gives whole minutes, with "minute" singular
// for 0 and 1. Up to a day it gives whole hours cut down, so 5400 and 7199 both give "1 heure".
// From one day to just under two it always gives "24 heures (1 jour)", as 129600 (a day and a
// half) shows. From two days on it gives whole days.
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

// The cases show how TrouverVAPPourRadio looks up a key. It drops the first three characters of
// the radio name, then tries "vap" + rest + "priv0", and tries "vap" + rest + "priv" only when
// that first key is absent. For "rad5g0", vap5g0priv0 is missing, so vap5g0priv is found. A name
// of three characters or fewer leaves nothing and lands on "vappriv0". "vap2g0guest0" is never
// picked.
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
        // Returns a pointer into accessPoints, or null when the key it settles on is missing,
        // holds null or holds something other than an object.
        const Json* found = W::TrouverVAPPourRadio(&accessPoints, QString::fromUtf8(c.radio));
        if (c.ssid == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            // ASSERT stops this row before a null result is dereferenced.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->as_object().at("SSID").as_string(), c.ssid);
        }
    }
    // A missing container, and one that is an array instead of an object, both give null instead
    // of a lookup.
    EXPECT_EQ(W::TrouverVAPPourRadio(nullptr, QStringLiteral("rad2g0")), nullptr);
    const Json notAnObject = boost::json::array({1});
    EXPECT_EQ(W::TrouverVAPPourRadio(&notAnObject, QStringLiteral("rad2g0")), nullptr);
}

// ---- Helpers -------------------------------------------------------------------

TEST(ListHelper, ColumnWidthTexts)
{
    // ColumnWidths reads comma-separated entries with surrounding spaces ignored. "N%" is that
    // share of the available width cut down, so 50% of 501 is 250 and the odd pixel is lost. A
    // plain number is fixed pixels. Each "*" shares what is left, and the remainder goes to the
    // last star: "*,100,*" at 301 leaves 201, giving 100 and 101. What is left is clamped at 0:
    // 500-560 gives 0 instead of -60. An entry that is not a number gives -1.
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
        // The trace shows the width text and the available width together, such as "40%,60% @700".
        SCOPED_TRACE(std::string(c.widths) + " @" + std::to_string(c.available));
        EXPECT_EQ(ListHelper::ColumnWidths(QString::fromUtf8(c.widths), c.available), c.columns);
    }
}

// Percentage widths must be worked out again from the viewport, not from the outer size, each time
// the list is resized.
TEST(ListHelper, WidthsFollowTheListSize)
{
    QTreeWidget list;
    ListHelper::SetHeaders(&list, {QStringLiteral("A"), QStringLiteral("B")});
    ListHelper::SetColumnWidths(&list, QStringLiteral("40%,60%"));
    list.resize(400, 200);
    // The list is shown so that its viewport has its real width before the first reading;
    // percentages follow the viewport, not the 400 pixels passed to resize.
    list.show();
    const int first = list.viewport()->width();
    EXPECT_EQ(list.columnWidth(0), first * 40 / 100);

    list.resize(800, 200);
    // Delivers the pending resize, so the widths are worked out again before they are read.
    QApplication::processEvents();
    const int second = list.viewport()->width();
    // Without a change of viewport width, the checks below could pass on widths that were never
    // worked out again.
    ASSERT_NE(first, second);
    EXPECT_EQ(list.columnWidth(0), second * 40 / 100);
    EXPECT_EQ(list.columnWidth(1), second * 60 / 100);
    // The text read back is the percentages as given, not the pixel widths now set.
    EXPECT_EQ(ListHelper::ColumnWidthsText(&list), QStringLiteral("40%,60%"));
}

TEST(JsonRead, KindsThatDoNotFitCountAsAbsent)
{
    // "u" is the largest unsigned 64-bit value, so boost::json stores it as unsigned; it does not
    // fit in a signed 64-bit integer.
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
    // The path reaches "k", which holds a number, so there is no object at its end.
    EXPECT_EQ(JsonRead::ObjectPath(&object, {"o", "k"}), nullptr);
    EXPECT_EQ(JsonRead::Member(&object, "n"), nullptr);
}
