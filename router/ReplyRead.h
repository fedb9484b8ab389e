#pragma once

// Reading router replies without throwing. Routers differ in what they send: a
// member that is missing, JSON null or of another kind than the one read counts
// as absent; numbers are read as text. The one place that knows the JSON library.

#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace ReplyRead {

// Objects keep their members in the order received (it decides what is shown
// and sent) and find them by hash.
using Json = boost::json::value;

// Deepest nesting of arrays and objects a reply may have; real replies stay
// under ten levels, and nothing walks a reply recursively beyond this.
inline constexpr std::size_t kMaxDepth = 256;

// A JSON text as a value: nothing when it is not JSON or nests deeper than
// kMaxDepth. Bytes that are not UTF-8 and escaped lone surrogates become U+FFFD.
// The value owns one arena for the whole reply, freed in one go.
std::optional<Json> Parse(std::string_view text);
// The compact text of a value, members in their order; invalid UTF-8 in its
// strings comes out as U+FFFD.
std::string Serialize(const Json& value);

// The member of `object` under `key`: nullptr when `object` is null or no object,
// lacks the member, or the member holds JSON null.
const Json* Member(const Json* object, std::string_view key);
// The same, found ignoring ASCII letter case when the exact key is absent.
const Json* MemberIgnoringCase(const Json* object, std::string_view key);
// Follows members from `root`; every step but the last must be an object.
// The last member is returned whatever its kind (nullptr when absent or null).
const Json* Path(const Json* root, std::initializer_list<std::string_view> path);
// `value` itself when it is an object, else nullptr.
const Json* AsObject(const Json* value);
// The member when it is an object, else nullptr.
const Json* Object(const Json* object, std::string_view key);
// Follows object members from `root`; nullptr when a step is not an object.
const Json* ObjectPath(const Json* root, std::initializer_list<std::string_view> path);

// A string as sent, a number in decimal; nothing for any other kind.
std::optional<std::string> Text(const Json* value);
// A signed 64-bit integer: an integral number or a fraction truncated toward zero;
// nothing when out of range or of another kind.
std::optional<std::int64_t> Integer(const Json* value);
// The same, and also from a string of decimal digits (some routers send numbers so).
std::optional<std::int64_t> IntegerOrDigits(const Json* value);
// JSON true or false only.
std::optional<bool> Boolean(const Json* value);

// The text with each escaped lone surrogate (an escape of U+D800 to U+DFFF that is
// not half of a pair) turned into an escaped U+FFFD; nothing when there is none.
std::optional<std::string> RepairLoneSurrogates(std::string_view text);

// A whole decimal number (optional sign, digits only), nothing otherwise.
std::optional<std::int64_t> ParseInteger(std::string_view text);

} // namespace ReplyRead
