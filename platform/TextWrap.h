#pragma once

// Wrapped labels break lines only between words: Qt's line breaking would also
// split an address after "://" or "/" and a word at its hyphen ("e-" / "mail").

#include <QString>

class QLabel;

namespace TextWrap {

// U+2060 WORD JOINER: invisible, it forbids a line break where it stands.
inline constexpr char16_t kWordJoiner = u'\u2060';

// The text with a word joiner between the characters of each word that holds
// something other than letters (an address, a hyphenated word).
QString keepWordsWhole(const QString& text);

// The text as written, without the joiners.
QString withoutJoiners(QString text);

// Sets a wrapped label's text so; screen readers get the text as written.
void setWrappedText(QLabel* label, const QString& text);

} // namespace TextWrap
