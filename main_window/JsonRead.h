#pragma once

// Reading router replies for the main window's lists: the router client's
// readers (ReplyRead.h), with texts and numbers as Qt types. A member that is
// missing, JSON null or of another kind than the one read counts as absent, so
// that the row showing it is simply left out.

#include "ModuleLivebox.h"
#include "ReplyRead.h"
#include "ShownText.h"

#include <QString>

#include <optional>
#include <string_view>
#include <type_traits>

namespace JsonRead {

using Json = ModuleLivebox::Json;

using ReplyRead::AsObject;
using ReplyRead::Member;
using ReplyRead::Object;
using ReplyRead::ObjectPath;

// The member found ignoring letter case when the exact key is absent.
inline const Json* MemberIgnoringCase(const Json* object, const QString& key)
{
    return ReplyRead::MemberIgnoringCase(object, key.toStdString());
}

// A string as sent, a number in decimal; nothing for any other kind.
inline std::optional<QString> Text(const Json* value)
{
    if (value != nullptr && value->is_string() && !ReplyRead::LongIntegerDigits(*value)) {
        const std::string_view text = value->get_string();
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    const auto text = ReplyRead::Text(value);
    return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}
// Text as a list cell shows it (ShownText): a string converted only as far as it shows.
inline std::optional<ShownText::Kept> ShownKept(const Json* value)
{
    if (value != nullptr && value->is_string()) {
        return ShownText::KeptFromUtf8(value->get_string());
    }
    const auto text = ReplyRead::Text(value);
    return text ? std::optional<ShownText::Kept>(ShownText::KeptFromUtf8(*text)) : std::nullopt;
}
inline std::optional<QString> Shown(const Json* value)
{
    if (value != nullptr && value->is_string()) {
        return ShownText::FromUtf8(value->get_string());
    }
    const auto text = ReplyRead::Text(value);
    return text ? std::optional<QString>(ShownText::FromUtf8(*text)) : std::nullopt;
}
// A signed 64-bit integer (a fraction truncated toward zero); a string counts as absent.
inline std::optional<qint64> Integer(const Json* value)
{
    return ReplyRead::Integer(value);
}
using ReplyRead::Boolean;

// The elements of an array, in order; `array` must be one.
inline const boost::json::array& Elements(const Json& array)
{
    return array.get_array();
}
// Calls visit(key, value) for each member of an object in its order; `object` must be one.
// A visit that returns a bool stops the walk by returning false.
template <typename Visit>
void ForEachMember(const Json& object, Visit&& visit)
{
    for (const auto& member : object.get_object()) {
        const std::string_view key = member.key();
        QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        if constexpr (std::is_same_v<decltype(visit(name, member.value())), bool>) {
            if (!visit(name, member.value())) {
                return;
            }
        } else {
            visit(name, member.value());
        }
    }
}
// The member under `key` of an object, JSON null included; nullptr when absent.
inline const Json* MemberOrNull(const Json& object, std::string_view key)
{
    return object.get_object().if_contains(key);
}
// Sets a text member of an object, added last when new; `object` must be one.
inline void SetText(Json& object, std::string_view key, const QString& text)
{
    object.get_object()[key] = text.toStdString();
}

// Member readers built on the above.
inline std::optional<QString> Text(const Json* object, const char* key)
{
    return Text(Member(object, key));
}
inline std::optional<qint64> Integer(const Json* object, const char* key)
{
    return Integer(Member(object, key));
}
inline std::optional<bool> Boolean(const Json* object, const char* key)
{
    return Boolean(Member(object, key));
}
inline std::optional<QString> Shown(const Json* object, const char* key)
{
    return Shown(Member(object, key));
}

} // namespace JsonRead
