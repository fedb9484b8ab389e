#pragma once

// Router texts as the window shows them. Qt lays a text out whole to measure or
// draw it, at some 36 bytes a character: a text of millions of characters from a
// broken router would take gigabytes in a list cell or a label, where no more than
// a line of it can show. A longer text is cut, "…" at its end.

#include <QChar>
#include <QString>
#include <QStringView>

namespace ShownText {

// Characters (UTF-16 units) shown at most, the "…" included.
inline constexpr qsizetype kMaxLength = 1000;

// How much of `text` is kept before the "…": its whole size when it is short
// enough. A character is never cut in half.
inline qsizetype KeptLength(QStringView text)
{
    if (text.size() <= kMaxLength) {
        return text.size();
    }
    const qsizetype kept = kMaxLength - 1;
    return text.at(kept - 1).isHighSurrogate() ? kept - 1 : kept;
}

inline QString Cut(QString text)
{
    const qsizetype kept = KeptLength(text);
    if (kept < text.size()) {
        text.truncate(kept);
        text += QChar(0x2026);
    }
    return text;
}

} // namespace ShownText
