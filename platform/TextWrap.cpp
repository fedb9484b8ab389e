/*
 * Inserts invisible word joiners inside words so that wrapped labels break only at whitespace, and
 * strips them again where the written text is needed.
 */
#include "TextWrap.h"

#include <QLabel>

#include <algorithm>

namespace TextWrap {

namespace {

void appendJoined(QString& out, QStringView word)
{
    // A word made only of letters gets no joiner. Any other character, such as a hyphen, joins
    // every gap in the word, so "e-mail" gets five.
    const bool lettersOnly = std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
    for (qsizetype i = 0; i < word.size(); ++i) {
        // Never between the two halves of a surrogate pair.
        if (i > 0 && !lettersOnly && !word.at(i).isLowSurrogate()) {
            out += kWordJoiner;
        }
        out += word.at(i);
    }
}

} // namespace

QString keepWordsWhole(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    // Running on to i == size flushes the last word. Consecutive spaces give empty words, which
    // add nothing.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i).isSpace()) {
            appendJoined(out, QStringView(text).mid(start, i - start));
            if (i < text.size()) {
                out += text.at(i);
            }
            start = i + 1;
        }
    }
    return out;
}

QString withoutJoiners(QString text)
{
    return text.remove(QChar(kWordJoiner));
}

void setWrappedText(QLabel* label, const QString& text)
{
    label->setWordWrap(true);
    label->setText(keepWordsWhole(text));
    label->setAccessibleName(text);
}

} // namespace TextWrap
