// Router time stamps as local date texts, read in Paris: no router and no
// window needed.

#include "DateText.h"

#include "QStringPrinter.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

class FormatDateISOTest : public ::testing::Test {
private:
    ParisTime mParis;
};

TEST_F(FormatDateISOTest, ConvertsUTCToParisTimeOrReturnsTheTextUnchanged)
{
    const std::vector<std::pair<QString, QString>> cases = {
        // winter (UTC+1), summer (UTC+2) and the next local day
        {QStringLiteral("2024-03-05T07:08:09Z"), QStringLiteral("05/03/2024 à 08:08:09")},
        {QStringLiteral("2024-07-01T22:30:00Z"), QStringLiteral("02/07/2024 à 00:30:00")},
        {QStringLiteral("2024-07-01T22:30:00.123Z"), QStringLiteral("02/07/2024 à 00:30:00")},
        {QStringLiteral("2024-07-01T22:30:00+02:00"), QStringLiteral("02/07/2024 à 00:30:00")},
        {QStringLiteral("2024/03/05 07:08:09"), QStringLiteral("05/03/2024 à 08:08:09")},
        {QStringLiteral("2023-12-31T23:59:59Z"), QStringLiteral("01/01/2024 à 00:59:59")},
        // summer time starts at 01:00 UTC on the last Sunday of March
        {QStringLiteral("2024-03-31T00:59:59Z"), QStringLiteral("31/03/2024 à 01:59:59")},
        {QStringLiteral("2024-03-31T01:00:00Z"), QStringLiteral("31/03/2024 à 03:00:00")},
        // unchanged
        {QString(), QString()},
        {QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05")},
        {QStringLiteral("2024-03-05T07:08:0"), QStringLiteral("2024-03-05T07:08:0")},
        {QStringLiteral("2024-13-05T07:08:09Z"), QStringLiteral("2024-13-05T07:08:09Z")},
        {QStringLiteral("2024-04-31T00:00:00Z"), QStringLiteral("2024-04-31T00:00:00Z")},
        {QStringLiteral("2024-03-05T25:08:09Z"), QStringLiteral("2024-03-05T25:08:09Z")},
        {QStringLiteral("abcd-03-05T07:08:09Z"), QStringLiteral("abcd-03-05T07:08:09Z")},
        {QStringLiteral("2024-03-05T07:0x:09Z"), QStringLiteral("2024-03-05T07:0x:09Z")},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(DateText::FormatDateISO(input), expected) << input.toStdString();
    }
    EXPECT_EQ(DateText::FormatDateISO(QStringLiteral("2024-03-05T07:08:09Z")).size(), 21);
    // The year has no leading zeros (the offset of so old a date is the zone's business).
    EXPECT_TRUE(DateText::FormatDateISO(QStringLiteral("0999-06-15T12:00:00Z")).startsWith(u"15/06/999 à "));
}

// The writer without dates gives the general text whole, seconds included (the
// devices list shows them without), from offsets kept across summer-time changes;
// it declines only what it does not mean to write.
TEST_F(FormatDateISOTest, WriterWithoutDatesGivesTheSameWholeText)
{
    const struct {
        const char* stamp;
        bool written;
    } cases[] = {
        {"2024-03-05T07:08:09Z", true},      {"2024-03-31T00:59:59Z", true},  {"2024-03-31T01:00:00Z", true},
        {"2024-10-27T00:59:59Z", true},      {"2024-10-27T01:00:00Z", true},  {"2024-07-01T22:30:59.123Z", true},
        {"2024/03/05 07:08:09+05:00", true}, {"9999-12-31T21:59:59Z", true},  {"1000-01-01T00:00:00Z", true},
        {"0999-12-31T22:00:00Z", false}, // a year of three digits
        {"9999-12-31T23:30:00Z", false}, // a year of five
        {"2024-03-05T07:08:0", false},       {"2024-02-30T07:08:09Z", false}, {"2024-03-05T07:08:60Z", false},
        {"2024-03-05T07:0é:09Z", false},
    };
    DateText::LocalOffsets offsets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        std::array<QChar, 21> text;
        ASSERT_EQ(DateText::FormatDateISO(std::string_view(c.stamp), offsets, text), c.written);
        if (c.written) {
            EXPECT_EQ(QString(text.data(), static_cast<qsizetype>(text.size())),
                      DateText::FormatDateISO(QString::fromUtf8(c.stamp)));
        }
    }
}

} // namespace
