#include "ReplyRead.h"

#include "AsciiCase.h"

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value_stack.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace ReplyRead {

namespace {

// Starts the text a long integer is kept as; no string read holds the byte.
constexpr std::string_view kLongIntegerMark = "\xFF";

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

// The shortest text that reads back as the number: plain decimal digits where
// they stay short, with ".0" on a whole number, and the exponent form ("1e+20",
// "1.5e-07") for the very large and very small.
std::string doubleText(double number)
{
    const double magnitude = std::fabs(number);
    const bool plain = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
    // Plain digits of a number below 1e15 and at least 1e-5 take at most 17 digits,
    // a sign, a point and five zeros.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number,
                                            plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find_first_of(".en") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Whether a JSON number that a double cannot hold is too large for it (rather
// than too close to zero): its first significant digit stands at a positive
// power of ten.
bool beyondDouble(std::string_view number)
{
    const auto digit = [&](std::size_t i) { return i < number.size() && number[i] >= '0' && number[i] <= '9'; };
    std::size_t i = number.starts_with('-') ? 1 : 0;
    const std::size_t whole = i;
    while (digit(i)) {
        ++i;
    }
    std::optional<long long> power;
    for (std::size_t k = whole; k < i && !power; ++k) {
        if (number[k] != '0') {
            power = static_cast<long long>(i - 1 - k);
        }
    }
    if (i < number.size() && number[i] == '.') {
        const std::size_t fraction = ++i;
        while (digit(i)) {
            if (!power && number[i] != '0') {
                power = -static_cast<long long>(i - fraction + 1);
            }
            ++i;
        }
    }
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) {
            ++i;
        }
        // Far past any double's range, and far from overflowing.
        constexpr long long kFar = 1'000'000'000'000;
        while (digit(i)) {
            exponent = std::min(exponent * 10 + (number[i] - '0'), kFar);
            ++i;
        }
        exponent = negative ? -exponent : exponent;
    }
    return power && *power + exponent > 0;
}

// Where a complete UTF-8 sequence starting at `at` ends, as a length: 0 when the
// byte there begins none, -1 when the text ends before the sequence does.
inline int utf8Sequence(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong form
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (at + static_cast<std::size_t>(k) >= text.size()) {
            return -1;
        }
        const unsigned char next = byte(at + static_cast<std::size_t>(k));
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

// The text of a string or key as it comes, in parts, with each byte that does not
// begin a valid UTF-8 sequence replaced by U+FFFD, as QString::fromUtf8 does. A
// sequence split between two parts is joined first.
class Utf8Repair {
public:
    // The part repaired, valid until the next call; `last`: the text ends with it.
    std::string_view repair(std::string_view part, bool last)
    {
        if (mPending.empty() && isValidUtf8(part)) {
            return part;
        }
        std::string_view text = part;
        if (!mPending.empty()) {
            mPending.append(part);
            text = mPending;
        }
        // Room for the worst, three bytes for each one read: the pages of a long
        // text that are never written are never taken.
        if (mRoom < 3 * text.size()) {
            mRoom = 3 * text.size();
            mOut = std::make_unique_for_overwrite<char[]>(mRoom);
        }
        constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
        char* out = mOut.get();
        std::size_t run = 0; // the start of the valid bytes not yet copied
        std::size_t at = 0;
        std::size_t end = text.size(); // the rest waits for the next part
        while (at < text.size()) {
            const int length = utf8Sequence(text, at);
            if (length > 0) {
                at += static_cast<std::size_t>(length);
                continue;
            }
            if (length < 0 && !last) {
                end = at;
                break;
            }
            out = std::copy(text.data() + run, text.data() + at, out);
            out = std::copy(kReplacement.begin(), kReplacement.end(), out);
            run = ++at;
        }
        out = std::copy(text.data() + run, text.data() + end, out);
        mPending = std::string(text.substr(end));
        return {mOut.get(), static_cast<std::size_t>(out - mOut.get())};
    }

private:
    std::string mPending; // the start of a sequence that the previous part cut
    std::unique_ptr<char[]> mOut;
    std::size_t mRoom = 0;
};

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

namespace {

// The limits on a parsed reply; only tests change them.
std::size_t gMaxValues = kMaxValues;
std::size_t gMaxParsedBytes = kMaxParsedBytes;

// Builds the value as the library's own parser does, leaving out the members of
// list records that are not asked for: their values are read (and checked) but
// never stored. What is stored is counted as it comes, against the limits.
class Builder {
public:
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    Builder(boost::json::storage_ptr storage, const ListMembers* kept)
        : mKept(kept),
          mStack(boost::json::storage_ptr(), mStackBuffer, sizeof mStackBuffer)
    {
        mStack.reset(std::move(storage));
    }

    Json release() { return mStack.release(); }
    // Whether the reply passed a limit (and reading it again would too).
    bool refused() const { return mRefused; }

    bool on_document_begin(boost::json::error_code&) { return true; }
    bool on_document_end(boost::json::error_code&) { return true; }

    bool on_object_begin(boost::json::error_code& ec) { return begin(true, ec); }
    bool on_object_end(std::size_t, boost::json::error_code&)
    {
        if (skipping()) {
            closeSkipped();
        } else {
            mStack.push_object(close());
        }
        return true;
    }
    bool on_array_begin(boost::json::error_code& ec) { return begin(false, ec); }
    bool on_array_end(std::size_t, boost::json::error_code&)
    {
        if (skipping()) {
            closeSkipped();
        } else {
            mStack.push_array(close());
        }
        return true;
    }

    bool on_key_part(boost::json::string_view part, std::size_t, boost::json::error_code&)
    {
        if (!skipping()) {
            mKey.append(mUtf8.repair({part.data(), part.size()}, false));
        }
        return true;
    }
    bool on_key(boost::json::string_view last, std::size_t, boost::json::error_code& ec)
    {
        if (skipping()) {
            return true;
        }
        std::string_view key = mUtf8.repair({last.data(), last.size()}, true);
        if (!mKey.empty()) {
            mKey.append(key);
            key = mKey;
        }
        Frame& frame = mFrames.back();
        frame.keyOnPath = frame.pathStep >= 0 && key == mKept->path[static_cast<std::size_t>(frame.pathStep)];
        if (frame.members != nullptr
            && std::find(frame.members->begin(), frame.members->end(), key) == frame.members->end()) {
            // The member's value, whatever it is, is read without being stored.
            mSkipping = true;
        } else {
            // A member's entry in its object holds more than a lone value: its key and an index.
            if (!count(0, kMemberBytes + key.size(), ec)) {
                return false;
            }
            mStack.push_key({key.data(), key.size()});
        }
        mKey.clear();
        return true;
    }

    bool on_string_part(boost::json::string_view part, std::size_t, boost::json::error_code& ec)
    {
        if (!skipping()) {
            const std::string_view repaired = mUtf8.repair({part.data(), part.size()}, false);
            mStack.push_chars({repaired.data(), repaired.size()});
            return count(0, repaired.size(), ec);
        }
        return true;
    }
    bool on_string(boost::json::string_view last, std::size_t, boost::json::error_code& ec)
    {
        if (skipping()) {
            return scalar(ec, 0, [] {});
        }
        const std::string_view repaired = mUtf8.repair({last.data(), last.size()}, true);
        return scalar(ec, repaired.size(), [&] { mStack.push_string({repaired.data(), repaired.size()}); });
    }
    bool on_number_part(boost::json::string_view part, boost::json::error_code&)
    {
        mNumber.append(part.data(), part.size());
        return true;
    }
    bool on_int64(std::int64_t number, boost::json::string_view, boost::json::error_code& ec)
    {
        mNumber.clear();
        return scalar(ec, 0, [&] { mStack.push_int64(number); });
    }
    bool on_uint64(std::uint64_t number, boost::json::string_view, boost::json::error_code& ec)
    {
        mNumber.clear();
        return scalar(ec, 0, [&] { mStack.push_uint64(number); });
    }
    bool on_double(double, boost::json::string_view last, boost::json::error_code& ec)
    {
        // The library's own conversion misses the last digit of some long numbers,
        // and makes 1e400 infinite and 0e400 NaN: the text is read again here.
        std::string_view text(last.data(), last.size());
        if (!mNumber.empty()) {
            mNumber.append(text);
            text = mNumber;
        }
        if (text.find_first_of(".eE") == std::string_view::npos) {
            // An integer past 64 bits: a double would lose its digits.
            const bool done = scalar(ec, kLongIntegerMark.size() + text.size(), [&] {
                mStack.push_chars({kLongIntegerMark.data(), kLongIntegerMark.size()});
                mStack.push_string({text.data(), text.size()});
            });
            mNumber.clear();
            return done;
        }
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        const bool tooLarge = error == std::errc::result_out_of_range && beyondDouble(text);
        if (error == std::errc::result_out_of_range && !tooLarge) {
            number = text.starts_with('-') ? -0.0 : 0.0; // closer to zero than any double
        }
        mNumber.clear();
        if (tooLarge || (error != std::errc() && error != std::errc::result_out_of_range)
            || end != text.data() + text.size()) {
            ec = boost::json::error::exponent_overflow;
            return false;
        }
        return scalar(ec, 0, [&] { mStack.push_double(number); });
    }
    bool on_bool(bool value, boost::json::error_code& ec)
    {
        return scalar(ec, 0, [&] { mStack.push_bool(value); });
    }
    bool on_null(boost::json::error_code& ec)
    {
        return scalar(ec, 0, [&] { mStack.push_null(); });
    }
    bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

private:
    // What the parsed form takes beyond a value's own place: an object's member
    // entry and index, an object's or array's table header.
    static constexpr std::size_t kMemberBytes = sizeof(boost::json::key_value_pair) - sizeof(Json) + 8;
    static constexpr std::size_t kTableBytes = 24;

    struct Frame {
        std::size_t count = 0;  // values stored in it so far
        int pathStep = -1;      // an object on the way to the list: the index of the key that leads on
        bool keyOnPath = false; // its current key is that one
        bool list = false;      // the array of records
        // An object: the only members it keeps (nullptr: all).
        const std::span<const std::string_view>* members = nullptr;
        // An array held by a record: what its objects keep (nullptr: all).
        const std::span<const std::string_view>* elements = nullptr;
    };

    bool skipping() const { return mSkipping; }

    // Counts `values` new values and `bytes` of memory the parsed form takes beyond
    // their places; false, with the reply refused, past a limit.
    bool count(std::size_t values, std::size_t bytes, boost::json::error_code& ec)
    {
        mValues += values;
        mBytes += values * sizeof(Json) + bytes;
        const bool listFull =
            values > 0 && !mFrames.empty() && mFrames.back().list && mFrames.back().count >= mKept->maxRecords;
        if (mValues > mMaxValues || mBytes > mMaxParsedBytes || listFull) {
            mRefused = true;
            ec = boost::json::error::input_error;
            return false;
        }
        return true;
    }

    // A value stored in the open container (or as the whole document).
    void stored()
    {
        if (!mFrames.empty()) {
            ++mFrames.back().count;
        }
    }

    template <typename Push>
    bool scalar(boost::json::error_code& ec, std::size_t bytes, Push&& push)
    {
        if (mSkipping) {
            // A scalar member value ends the skipped member; inside a skipped container it is just read.
            mSkipping = mSkipDepth > 0;
            return true;
        }
        if (!count(1, bytes, ec)) {
            return false;
        }
        push();
        stored();
        return true;
    }

    bool begin(bool object, boost::json::error_code& ec)
    {
        if (skipping()) {
            ++mSkipDepth;
            return true;
        }
        if (!count(1, kTableBytes, ec)) {
            return false;
        }
        open(object);
        return true;
    }

    void open(bool object)
    {
        Frame frame;
        if (mKept != nullptr) {
            const std::size_t steps = mKept->path.size();
            std::size_t step = 0;
            bool onPath = false;
            if (mFrames.empty()) {
                onPath = true; // the root
            } else if (const Frame& parent = mFrames.back(); parent.keyOnPath) {
                onPath = true;
                step = static_cast<std::size_t>(parent.pathStep) + 1;
            } else if (parent.list) {
                frame.members = (object && !mKept->members.empty()) ? &mKept->members : nullptr;
            } else if (parent.members == &mKept->members && !object && !mKept->elementMembers.empty()) {
                frame.elements = &mKept->elementMembers;
            } else if (parent.elements != nullptr && object) {
                frame.members = parent.elements;
            }
            if (onPath) {
                if (step == steps) {
                    frame.list = !object;
                } else if (object) {
                    frame.pathStep = static_cast<int>(step);
                }
            }
        }
        mFrames.push_back(frame);
    }

    std::size_t close()
    {
        const std::size_t count = mFrames.back().count;
        mFrames.pop_back();
        stored();
        return count;
    }

    void closeSkipped()
    {
        --mSkipDepth;
        mSkipping = mSkipDepth > 0;
    }

    const ListMembers* mKept;
    const std::size_t mMaxValues = gMaxValues;
    const std::size_t mMaxParsedBytes = gMaxParsedBytes;
    // The values waiting for their container, in place until they outgrow it.
    unsigned char mStackBuffer[4096];
    boost::json::value_stack mStack;
    QVarLengthArray<Frame, 32> mFrames;
    std::string mKey;           // the parts of a key split by the input
    std::string mNumber;        // the parts of a number split by the input
    Utf8Repair mUtf8;           // of the string or key being read
    bool mSkipping = false;     // inside a member that is not kept
    std::size_t mSkipDepth = 0; // containers open inside it
    std::size_t mValues = 0;    // values stored so far
    std::size_t mBytes = 0;     // memory they take, about
    bool mRefused = false;
};

} // namespace

std::string_view SkipByteOrderMark(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

Reply Parse(std::string_view text, const ListMembers* kept)
{
    // Bytes that are not UTF-8 (some routers send device names so) are repaired
    // as they are read. Escaped lone surrogates fail the parse: one bad name must
    // not make the whole reply unreadable, so they are repaired and the text read again.
    bool refused = false;
    const auto attempt = [kept, &refused](std::string_view json) {
        Reply reply;
        // Room for the whole value at once; pages never written are never taken.
        reply.mArena = std::make_unique<boost::json::monotonic_resource>(std::max<std::size_t>(json.size(), 1024));
        boost::json::parse_options options;
        options.max_depth = kMaxDepth;
        options.allow_invalid_utf8 = true;
        boost::json::basic_parser<Builder> parser(options, boost::json::storage_ptr(reply.mArena.get()), kept);
        boost::json::error_code error;
        const std::size_t read = parser.write_some(false, json.data(), json.size(), error);
        if (!error && read == json.size() && parser.done()) {
            reply.mValue.emplace(parser.handler().release());
        } else {
            refused = parser.handler().refused();
            reply.mArena.reset();
        }
        return reply;
    };
    Reply reply = attempt(text);
    if (reply || refused) {
        return reply;
    }
    const std::optional<std::string> surrogates = RepairLoneSurrogates(text);
    if (!surrogates) {
        return reply;
    }
    return attempt(*surrogates);
}

Reply::Reply(const Reply& other)
{
    if (other.mValue) {
        mValue.emplace(*other.mValue, boost::json::storage_ptr());
    }
}

Reply& Reply::operator=(const Reply& other)
{
    if (this != &other) {
        Reply copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Reply::Reply(Reply&& other) noexcept
    : mArena(std::move(other.mArena))
{
    if (other.mValue) {
        // A moved value keeps its storage: nothing is copied.
        mValue.emplace(std::move(*other.mValue));
        other.mValue.reset();
    }
}

Reply& Reply::operator=(Reply&& other) noexcept
{
    if (this != &other) {
        // Moving a value into one of another storage would copy it: the old value
        // goes first, then its arena, and the new one is moved in whole.
        mValue.reset();
        mArena = std::move(other.mArena);
        if (other.mValue) {
            mValue.emplace(std::move(*other.mValue));
            other.mValue.reset();
        }
    }
    return *this;
}

void Reply::narrowTo(Json& part)
{
    Json kept(std::move(part));
    mValue.reset();
    mValue.emplace(std::move(kept));
}

namespace {

// Calls visit(value) for every value inside `root`, depth first, without recursion.
template <typename Value, typename Visit>
void forEachValue(Value& root, Visit&& visit)
{
    std::vector<Value*> pending{&root};
    while (!pending.empty()) {
        Value* value = pending.back();
        pending.pop_back();
        visit(*value);
        if (value->is_object()) {
            for (auto& member : value->get_object()) {
                pending.push_back(&member.value());
            }
        } else if (value->is_array()) {
            for (auto& element : value->get_array()) {
                pending.push_back(&element);
            }
        }
    }
}

bool isNonFinite(const Json& value)
{
    return value.is_double() && !std::isfinite(value.get_double());
}

// The library writes a long integer's text as a string, mark and quotes
// included: each is put back as the bare number. A key is never one.
std::string withLongIntegersBare(const std::string& text)
{
    std::string bare;
    bare.reserve(text.size());
    std::size_t copied = 0;
    const std::string opening = '"' + std::string(kLongIntegerMark);
    for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
        // A string's opening quote, never an escaped one inside a string.
        if (at > 0 && std::string_view("[{,:").find(text[at - 1]) == std::string_view::npos) {
            continue;
        }
        std::size_t end = at + opening.size();
        if (end < text.size() && text[end] == '-') {
            ++end;
        }
        const std::size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        if (end == digits || end >= text.size() || text[end] != '"'
            || (end + 1 < text.size() && text[end + 1] == ':')) {
            continue;
        }
        bare.append(text, copied, at - copied);
        bare.append(text, at + opening.size(), end - at - opening.size());
        copied = end + 1;
        at = end;
    }
    bare.append(text, copied);
    return bare;
}

} // namespace

std::string Serialize(const Json& value)
{
    bool nonFinite = false;
    bool longInteger = false;
    forEachValue(value, [&](const Json& part) {
        nonFinite = nonFinite || isNonFinite(part);
        longInteger = longInteger || LongIntegerDigits(part).has_value();
    });
    std::string text;
    if (nonFinite) {
        // The library would write NaN or Infinity, which no JSON reader takes.
        Json copy(value);
        forEachValue(copy, [](Json& part) {
            if (isNonFinite(part)) {
                part = nullptr;
            }
        });
        text = boost::json::serialize(copy);
    } else {
        text = boost::json::serialize(value);
    }
    if (longInteger) {
        text = withLongIntegersBare(text);
    }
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

std::optional<std::string_view> LongIntegerDigits(const Json& value)
{
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string_view text = value.get_string();
    if (!text.starts_with(kLongIntegerMark)) {
        return std::nullopt;
    }
    return text.substr(kLongIntegerMark.size());
}

std::optional<std::string> Text(const Json* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    switch (value->kind()) {
    case boost::json::kind::string:
        if (const auto digits = LongIntegerDigits(*value)) {
            return std::string(*digits);
        }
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

namespace Testing {

void SetLimits(std::size_t maxValues, std::size_t maxParsedBytes)
{
    gMaxValues = maxValues;
    gMaxParsedBytes = maxParsedBytes;
}

} // namespace Testing

} // namespace ReplyRead
