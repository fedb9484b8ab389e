/*
 * Reads members and scalar values out of a parsed JSON reply, each reader giving nullptr or an
 * empty optional when the value is missing, JSON null or of another kind. Member is the base
 * lookup. MemberIgnoringCase, Object and ObjectPath build on it, so a failure at any step of a
 * path carries through as nullptr. Text, Integer and Boolean then turn the value found into Qt
 * types, returning nothing on a mismatch.
 */
#include "JsonRead.h"

#include <cmath>
#include <limits>

namespace JsonRead {

const Json* Member(const Json* object, const char* key)
{
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    const auto found = object->find(key);
    // A member that holds JSON null counts as absent, the same as one that is not found.
    if (found == object->end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const Json* MemberIgnoringCase(const Json* object, const QString& key)
{
    // The exact key is tried first, so an object holding both "Name" and "name" answers "name"
    // with its exact match.
    if (const Json* exact = Member(object, key.toUtf8().constData())) {
        return exact;
    }
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    // A linear walk in the object's own order; the first key equal to `key` ignoring case wins.
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (QString::fromStdString(it.key()).compare(key, Qt::CaseInsensitive) == 0) {
            // A case-insensitive match holding null ends the search with nullptr, even when a
            // later key would also match.
            return it->is_null() ? nullptr : &*it;
        }
    }
    return nullptr;
}

const Json* AsObject(const Json* value)
{
    return (value != nullptr && value->is_object()) ? value : nullptr;
}

const Json* Object(const Json* object, const char* key)
{
    return AsObject(Member(object, key));
}

const Json* ObjectPath(const Json* root, std::initializer_list<const char*> path)
{
    // A root that is not an object leaves current null, and Object(nullptr, …) keeps it null for
    // every remaining key. An empty path gives back the root itself when it is an object.
    const Json* current = AsObject(root);
    for (const char* key : path) {
        current = Object(current, key);
    }
    return current;
}

std::optional<QString> Text(const Json* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    switch (value->type()) {
    case Json::value_t::string:
        return QString::fromStdString(value->get_ref<const std::string&>());
    case Json::value_t::number_integer:
        return QString::number(value->get<qint64>());
    case Json::value_t::number_unsigned:
        // Read as unsigned so that values above the signed range keep their digits.
        return QString::number(value->get<quint64>());
    case Json::value_t::number_float:
        // A float is written as its JSON text, e.g. 1.5 gives "1.5".
        return QString::fromStdString(value->dump());
    default:
        return std::nullopt;
    }
}

std::optional<qint64> Integer(const Json* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    switch (value->type()) {
    case Json::value_t::number_integer:
        return value->get<qint64>();
    case Json::value_t::number_unsigned: {
        const quint64 number = value->get<quint64>();
        // Example: 18446744073709551615 exceeds 9223372036854775807 and is absent rather than
        // wrapping to a negative number.
        if (number > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    case Json::value_t::number_float: {
        // Truncation toward zero: 2.9 gives 2 and -2.9 gives -2.
        const double number = std::trunc(value->get<double>());
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> Boolean(const Json* value)
{
    // Only JSON true or false count; 0, 1 and the string "true" are absent.
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

} // namespace JsonRead
