#include "DateText.h"

#include <QTimeZone>

#include <chrono>
#include <optional>
#include <utility>

namespace DateText {

int LocalOffsets::offsetAt(const QDateTime& utc)
{
    return offsetAt(utc.toSecsSinceEpoch());
}

int LocalOffsets::offsetAt(qint64 seconds)
{
    const auto offsetOf = [](qint64 utc) {
        return QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc()).toLocalTime().offsetFromUtc();
    };
    // A day whose first and last seconds have the same offset has no change of
    // offset in between; a day with one is converted second by second.
    const qint64 day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    if (const auto found = mByDay.constFind(day); found != mByDay.constEnd()) {
        return found.value();
    }
    const int first = offsetOf(day * 86400);
    if (first != offsetOf(day * 86400 + 86399)) {
        return offsetOf(seconds);
    }
    mByDay.insert(day, first);
    return first;
}

namespace {

// The six numbers of a timestamp's first 19 characters, read by position (the
// separators between them are not looked at); nothing when one is not all digits.
char16_t CodeOf(QChar c)
{
    return c.unicode();
}
char16_t CodeOf(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Text>
std::optional<std::array<int, 6>> TimestampFields(Text timestamp)
{
    static constexpr std::array<std::pair<std::size_t, std::size_t>, 6> kFields{
        {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}};
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const auto [position, length] = kFields[i];
        for (std::size_t at = position; at < position + length; ++at) {
            const char16_t code = CodeOf(timestamp[static_cast<decltype(timestamp.size())>(at)]);
            if (code < u'0' || code > u'9') {
                return std::nullopt;
            }
            values[i] = values[i] * 10 + (code - u'0');
        }
    }
    return values;
}

} // namespace

QString FormatDateISO(const QString& timestamp, LocalOffsets* offsets)
{
    if (timestamp.size() < 19) {
        return timestamp;
    }

    const auto fields = TimestampFields(QStringView(timestamp));
    if (!fields) {
        return timestamp;
    }
    const auto [year, month, day, hour, minute, second] = *fields;

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) {
        return timestamp;
    }

    // Whatever follows the seconds (fraction, Z, an offset) is ignored: UTC always.
    const QDateTime utc(date, time, QTimeZone::utc());
    // Shifted by the offset, the UTC time shows the local time's fields.
    const QDateTime local = offsets != nullptr ? utc.addSecs(offsets->offsetAt(utc)) : utc.toLocalTime();
    if (local.date().year() >= 1000) {
        return local.toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm:ss"));
    }
    // "yyyy" pads with zeros; the year is written without them.
    return local.toString(QStringLiteral("dd/MM/")) + QString::number(local.date().year())
           + local.toString(QStringLiteral(" 'à' HH:mm:ss"));
}

bool FormatDateISO(std::string_view timestamp, LocalOffsets& offsets, std::array<QChar, kTextLength>& text)
{
    // Past the 19th character positions would differ from the text's; a non-ASCII
    // character before it goes the general way.
    if (timestamp.size() < 19) {
        return false;
    }
    for (std::size_t i = 0; i < 19; ++i) {
        if (static_cast<unsigned char>(timestamp[i]) >= 0x80) {
            return false;
        }
    }
    const auto fields = TimestampFields(timestamp);
    if (!fields) {
        return false;
    }
    const auto [year, month, day, hour, minute, second] = *fields;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    const qint64 utc = static_cast<qint64>(std::chrono::sys_days(date).time_since_epoch().count()) * 86400 + hour * 3600
                       + minute * 60 + second;
    const qint64 local = utc + offsets.offsetAt(utc);
    const qint64 localDays = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const qint64 secondOfDay = local - localDays * 86400;
    const std::chrono::year_month_day localDate{std::chrono::sys_days(std::chrono::days(localDays))};
    const int localYear = static_cast<int>(localDate.year());
    if (localYear < 1000 || localYear > 9999) {
        return false;
    }
    // dd/MM/yyyy à HH:mm:ss
    QChar* out = text.data();
    const auto two = [&out](int value) {
        *out++ = QChar(u'0' + value / 10);
        *out++ = QChar(u'0' + value % 10);
    };
    two(static_cast<int>(static_cast<unsigned>(localDate.day())));
    *out++ = u'/';
    two(static_cast<int>(static_cast<unsigned>(localDate.month())));
    *out++ = u'/';
    two(localYear / 100);
    two(localYear % 100);
    *out++ = u' ';
    *out++ = QChar(0x00E0);
    *out++ = u' ';
    two(static_cast<int>(secondOfDay / 3600));
    *out++ = u':';
    two(static_cast<int>(secondOfDay / 60 % 60));
    *out++ = u':';
    two(static_cast<int>(secondOfDay % 60));
    return true;
}

} // namespace DateText
