#include "ReplyRead.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ReplyRead {

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

const Json* Member(const Json* object, std::string_view key)
{
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    const auto found = object->find(key);
    if (found == object->end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const Json* MemberIgnoringCase(const Json* object, std::string_view key)
{
    if (const Json* exact = Member(object, key)) {
        return exact;
    }
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (equalsIgnoringAsciiCase(it.key(), key)) {
            return it->is_null() ? nullptr : &*it;
        }
    }
    return nullptr;
}

const Json* Path(const Json* root, std::initializer_list<std::string_view> path)
{
    const Json* current = root;
    for (const std::string_view key : path) {
        current = Member(current, key);
    }
    return current;
}

const Json* AsObject(const Json* value)
{
    return (value != nullptr && value->is_object()) ? value : nullptr;
}

const Json* Object(const Json* object, std::string_view key)
{
    return AsObject(Member(object, key));
}

const Json* ObjectPath(const Json* root, std::initializer_list<std::string_view> path)
{
    const Json* current = AsObject(root);
    for (const std::string_view key : path) {
        current = Object(current, key);
    }
    return current;
}

std::optional<std::string> Text(const Json* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get_ref<const std::string&>();
    }
    if (value->is_number()) {
        return value->dump();
    }
    return std::nullopt;
}

std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t number = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::int64_t> Integer(const Json* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    switch (value->type()) {
    case Json::value_t::number_integer:
        return value->get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    case Json::value_t::number_float: {
        const double number = std::trunc(value->get<double>());
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> IntegerOrDigits(const Json* value)
{
    if (value != nullptr && value->is_string()) {
        return ParseInteger(value->get_ref<const std::string&>());
    }
    return Integer(value);
}

std::optional<bool> Boolean(const Json* value)
{
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

} // namespace ReplyRead
