#pragma once

// Router texts as the window shows them. Qt lays a text out whole to measure or
// draw it, at some 36 bytes a character: a text of millions of characters from a
// broken router would take gigabytes in a list cell or a label, where no more than
// a line of it can show. A longer text is cut, "…" at its end.

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <string_view>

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

// What Cut keeps of a text, without the "…", and whether anything was left out.
struct Kept {
    QString text;
    bool cut = false;
};

// What Cut keeps of a UTF-8 text, converting only a few bytes more than that: a
// text of megabytes costs what its line costs. A character takes at most three
// bytes per UTF-16 unit, so the units kept come whole out of this many bytes.
inline Kept KeptFromUtf8(std::string_view utf8)
{
    constexpr auto kEnoughBytes = static_cast<std::size_t>(4 * kMaxLength);
    const std::size_t converted = utf8.size() > kEnoughBytes ? kEnoughBytes : utf8.size();
    Kept kept{QString::fromUtf8(QByteArrayView(utf8.data(), static_cast<qsizetype>(converted))), false};
    const qsizetype length = KeptLength(kept.text);
    if (length < kept.text.size()) {
        kept.text.truncate(length);
        kept.cut = true;
    }
    return kept;
}

// Cut(QString::fromUtf8(utf8)), without converting what is cut away.
inline QString FromUtf8(std::string_view utf8)
{
    Kept kept = KeptFromUtf8(utf8);
    if (kept.cut) {
        kept.text += QChar(0x2026);
    }
    return kept.text;
}

} // namespace ShownText
