#pragma once

// Reading router replies without throwing. Routers differ in what they send: a
// member that is missing, JSON null or of another kind than the one read counts
// as absent; numbers are read as text.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace ReplyRead {

using Json = nlohmann::ordered_json;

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

// A whole decimal number (optional sign, digits only), nothing otherwise.
std::optional<std::int64_t> ParseInteger(std::string_view text);

} // namespace ReplyRead
