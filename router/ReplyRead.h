#pragma once

// Reading router replies without throwing. Routers differ in what they send: a
// member that is missing, JSON null or of another kind than the one read counts
// as absent; numbers are read as text. The one place that knows the JSON library.

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ReplyRead {

// Objects keep their members in the order received (it decides what is shown
// and sent) and find them by hash.
using Json = boost::json::value;

// Deepest nesting of arrays and objects a reply may have; real replies stay
// under ten levels, and nothing walks a reply recursively beyond this.
inline constexpr std::size_t kMaxDepth = 256;

// The byte cap of a reply bounds the wire, these its parsed form: a reply whose
// values would take more memory than kMaxParsedBytes, or number more than
// kMaxValues, is refused as unreadable while it is read. Real replies hold a
// value every 30 bytes or so and a few thousand values at most (the largest seen,
// a list of 70 devices, 7 800; a list of 10 000 devices of the test router holds
// 350 000, of which 110 000 are kept when only the members shown are read). A
// value takes 24 bytes in the parsed form, `[0,0,…]` 12 times its text.
inline constexpr std::size_t kMaxParsedBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxValues = std::size_t{2} << 20;

// A list reply read for what is shown of it: the array at `path` from the root
// object holds records (objects), of which only the members named in `members`
// are kept (all of them when it is empty); the objects in arrays those members
// hold (a record's addresses) keep only `elementMembers`, unless it is empty. The
// rest of the reply is kept whole. Big lists take that much less memory and time.
// A list longer than `maxRecords` makes the reply unreadable.
struct ListMembers {
    std::span<const std::string_view> path;
    std::span<const std::string_view> members;
    std::span<const std::string_view> elementMembers;
    std::size_t maxRecords = kMaxValues;
};

// A parsed reply, or nothing: optional's interface over a value whose parts all
// live in one arena owned with it. Parts are never freed one by one; the arena
// goes in one piece with the Reply. A copy is a deep one, on the ordinary heap.
// A Json copied out of a parsed reply shares its arena: keep the Reply alive as
// long as the copy, or copy into another value.
class Reply {
public:
    Reply() = default;
    Reply(std::nullopt_t) {}
    // A value built by the caller, on the ordinary heap (moved when it is there).
    template <typename Value>
    requires std::is_constructible_v<Json, Value&&, boost::json::storage_ptr> Reply(Value&& value)
    {
        mValue.emplace(std::forward<Value>(value), boost::json::storage_ptr());
    }
    Reply(const Reply& other);
    Reply& operator=(const Reply& other);
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&& other) noexcept;
    ~Reply() = default;

    explicit operator bool() const noexcept { return mValue.has_value(); }
    bool has_value() const noexcept { return mValue.has_value(); }
    Json& operator*() { return *mValue; }
    const Json& operator*() const { return *mValue; }
    Json* operator->() { return &*mValue; }
    const Json* operator->() const { return &*mValue; }

    // Keeps `part`, a value inside this reply, as the whole reply; the rest is dropped.
    void narrowTo(Json& part);

    friend bool operator==(const Reply& reply, const Json& value) { return reply && *reply == value; }
    friend bool operator==(const Reply& a, const Reply& b) { return a.mValue == b.mValue; }

private:
    friend Reply Parse(std::string_view text, const ListMembers* kept);

    // Declared first: the value goes before its arena.
    std::unique_ptr<boost::json::monotonic_resource> mArena;
    std::optional<Json> mValue;
};

// A JSON text as a value: nothing when it is not JSON, nests deeper than
// kMaxDepth, passes the limits above or holds a number with a fraction or an
// exponent too large for a double. Bytes that are not UTF-8 and escaped lone
// surrogates become U+FFFD. Numbers are read as their text says, rounded
// correctly; an integer past 64 bits keeps its own characters (LongIntegerDigits).
// With `kept`, the records of the list it names keep only the members it names.
Reply Parse(std::string_view text, const ListMembers* kept = nullptr);
// The text without the UTF-8 byte-order mark it may start with.
std::string_view SkipByteOrderMark(std::string_view text);
// The compact text of a value, members in their order; invalid UTF-8 in its
// strings comes out as U+FFFD, and a number that is not finite (which JSON
// cannot hold) as null.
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

// The characters of an integer that no 64-bit integer holds, as the reply wrote
// them; nothing for any other value. Such an integer is kept as a string made of a
// byte that no text read holds (invalid UTF-8 is repaired) and its characters:
// Text gives them, Integer nothing, Serialize the bare number.
std::optional<std::string_view> LongIntegerDigits(const Json& value);

// A string as sent, a number in decimal; nothing for any other kind. A fraction
// is the shortest text that reads back as the same number, in plain decimal from
// 1e-5 to below 1e15 ("100000.0", "0.0001", "2.75"), in exponent form beyond; an
// integer, whatever its size, in the digits the reply wrote.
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

namespace Testing {
// Replaces kMaxValues and kMaxParsedBytes for the replies read from now on, so that
// a test reaches them with small inputs; SetLimits(kMaxValues, kMaxParsedBytes)
// puts them back.
void SetLimits(std::size_t maxValues, std::size_t maxParsedBytes);
} // namespace Testing

} // namespace ReplyRead
