#include "ReplyRead.h"

#include "AsciiCase.h"

#include <QByteArrayView>
#include <QString>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <charconv>
#include <cmath>
#include <limits>

namespace ReplyRead {

namespace {

bool isValidUtf8(std::string_view text)
{
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

// Each byte that is not part of valid UTF-8 becomes U+FFFD.
std::string repairedUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8().toStdString();
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code unit of a backslash-u escape starting at `at`, or -1.
int escapedUnit(std::string_view text, std::size_t at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return -1;
    }
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

// The number format of the previous JSON library, kept for the texts shown:
// the shortest form that reads back, with ".0" on a whole number.
std::string doubleText(double number)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace

std::optional<std::string> RepairLoneSurrogates(std::string_view text)
{
    if (text.find("\\ud") == std::string_view::npos && text.find("\\uD") == std::string_view::npos) {
        return std::nullopt;
    }
    std::string repaired;
    bool changed = false;
    bool inString = false;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            inString = !inString;
            continue;
        }
        if (!inString || c != '\\') {
            continue;
        }
        const int unit = escapedUnit(text, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            ++i; // the escaped character, whatever it is
            continue;
        }
        if (unit <= 0xDBFF) {
            const int next = escapedUnit(text, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 11; // a valid pair
                continue;
            }
        }
        repaired.append(text.substr(copied, i - copied));
        repaired += "\\ufffd";
        copied = i + 6;
        changed = true;
        i += 5;
    }
    if (!changed) {
        return std::nullopt;
    }
    repaired.append(text.substr(copied));
    return repaired;
}

std::optional<Json> Parse(std::string_view text)
{
    // Some routers send device names that are not UTF-8: one bad name must
    // not make the whole reply unreadable.
    std::string utf8;
    if (!isValidUtf8(text)) {
        utf8 = repairedUtf8(text);
        text = utf8;
    }
    const std::optional<std::string> surrogates = RepairLoneSurrogates(text);
    if (surrogates) {
        text = *surrogates;
    }
    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    boost::json::error_code error;
    // One arena per reply: parsing allocates in large blocks, and the memory goes
    // back in one piece when the last value sharing it is gone.
    Json value =
        boost::json::parse(text, error, boost::json::make_shared_resource<boost::json::monotonic_resource>(), options);
    if (error) {
        return std::nullopt;
    }
    return value;
}

std::string Serialize(const Json& value)
{
    std::string text = boost::json::serialize(value);
    return isValidUtf8(text) ? text : repairedUtf8(text);
}

const Json* Member(const Json* object, std::string_view key)
{
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    const Json* found = object->get_object().if_contains(key);
    return (found == nullptr || found->is_null()) ? nullptr : found;
}

const Json* MemberIgnoringCase(const Json* object, std::string_view key)
{
    if (const Json* exact = Member(object, key)) {
        return exact;
    }
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    for (const auto& member : object->get_object()) {
        if (AsciiCase::Equals(member.key(), key)) {
            return member.value().is_null() ? nullptr : &member.value();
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
    switch (value->kind()) {
    case boost::json::kind::string:
        return std::string(value->get_string());
    case boost::json::kind::int64:
        return std::to_string(value->get_int64());
    case boost::json::kind::uint64:
        return std::to_string(value->get_uint64());
    case boost::json::kind::double_:
        return doubleText(value->get_double());
    default:
        return std::nullopt;
    }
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
    switch (value->kind()) {
    case boost::json::kind::int64:
        return value->get_int64();
    case boost::json::kind::uint64: {
        const auto number = value->get_uint64();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    case boost::json::kind::double_: {
        const double number = std::trunc(value->get_double());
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
        return ParseInteger(value->get_string());
    }
    return Integer(value);
}

std::optional<bool> Boolean(const Json* value)
{
    if (value == nullptr || !value->is_bool()) {
        return std::nullopt;
    }
    return value->get_bool();
}

} // namespace ReplyRead
