// Wrapped labels break only between words: an address or a hyphenated word
// never splits across two lines, whatever the label's width.

#include "TextWrap.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

const QString kAide =
    QStringLiteral("Si elle est momentanément indisponible, patientez puis réessayez. Sinon, essayez "
                   "l’une de ces adresses : http://livebox.home/, http://livebox/ ou http://192.168.1.1/");
const QString kDon = QStringLiteral("Après votre virement, cliquez sur le logo Wero pour nous envoyer un e-mail.");

// Where the lines of text start when laid out at width, as offsets into the text.
QList<qsizetype> lineStarts(const QString& text, qreal width)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    return starts;
}

// The lines that start right after something other than a space: a word split in two.
int splitWords(const QString& text)
{
    int splits = 0;
    for (int width = 40; width <= 500; width += 3) {
        for (const qsizetype start : lineStarts(text, width)) {
            splits += start > 0 && !text.at(start - 1).isSpace() ? 1 : 0;
        }
    }
    return splits;
}

TEST(TextWrap, AddressesAndHyphenatedWordsStayWhole)
{
    ASSERT_GT(splitWords(kAide), 0) << "Qt splits an address when nothing stops it";
    ASSERT_GT(splitWords(kDon), 0) << "Qt splits e-mail at its hyphen when nothing stops it";
    EXPECT_EQ(splitWords(TextWrap::keepWordsWhole(kAide)), 0);
    EXPECT_EQ(splitWords(TextWrap::keepWordsWhole(kDon)), 0);
}

TEST(TextWrap, ReadsExactlyAsWritten)
{
    for (const QString& text : {kAide, kDon, QStringLiteral("Wi-Fi 😀-x  deux  espaces\n")}) {
        const QString joined = TextWrap::keepWordsWhole(text);
        EXPECT_EQ(TextWrap::withoutJoiners(joined), text);
        EXPECT_NE(joined, text);
    }
    EXPECT_EQ(TextWrap::keepWordsWhole(QStringLiteral("patientez puis")), QStringLiteral("patientez puis"))
        << "words of letters only are left alone";
    // No joiner between the halves of a character outside the basic plane.
    EXPECT_EQ(TextWrap::keepWordsWhole(QStringLiteral("😀-")), QStringLiteral("😀\u2060-"));

    QLabel label;
    TextWrap::setWrappedText(&label, kDon);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(TextWrap::withoutJoiners(label.text()), kDon);
    EXPECT_EQ(label.accessibleName(), kDon) << "screen readers read the text as written";
}

} // namespace
