#pragma once

// Router time stamps (UTC) as local date texts: "dd/MM/yyyy à HH:mm:ss".

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <string_view>

namespace DateText {

// The length of a local date text, "dd/MM/yyyy à HH:mm:ss".
inline constexpr qsizetype kTextLength = 21;

// UTC to local offsets kept for one pass over many dates: the system's
// conversion reads the time-zone settings again at every call.
class LocalOffsets {
public:
    int offsetAt(const QDateTime& utc);
    int offsetAt(qint64 utcSeconds);

private:
    QHash<qint64, int> mByDay;
};

// The local text of a time stamp's first 19 characters (whatever follows the
// seconds is ignored: UTC always); the time stamp unchanged when they are no date.
QString FormatDateISO(const QString& timestamp, LocalOffsets* offsets = nullptr);
// The same text as FormatDateISO(timestamp, &offsets), written without building
// dates or texts; false (nothing meant) for any timestamp but a valid one whose
// first 19 characters are ASCII and whose local year has four digits.
bool FormatDateISO(std::string_view timestamp, LocalOffsets& offsets, std::array<QChar, kTextLength>& text);

} // namespace DateText
