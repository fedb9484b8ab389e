// A router reply body: parsed, then every value read with the reply readers and
// the reply through the router client's own interpretations.

#include "FuzzSupport.h"

#include <algorithm>
#include <cctype>

using FuzzSupport::Json;

namespace {

// Uppercases byte by byte through unsigned char, so that bytes above 127 reach std::toupper as
// valid values; it lets the checks below ignore the case of a key or a marker.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Visited for every value of the reply by ForEachValue; checks that the readers agree with one
// another and with the value's own kind.
void ReadValue(const Json& value)
{
    const auto text = ReplyRead::Text(&value);
    const auto integer = ReplyRead::Integer(&value);
    const auto orDigits = ReplyRead::IntegerOrDigits(&value);
    const auto boolean = ReplyRead::Boolean(&value);
    // Whatever Integer reads, IntegerOrDigits must read the same; a value read as a boolean must
    // read as neither text nor integer.
    FUZZ_CHECK(!integer || orDigits == integer);
    FUZZ_CHECK(!boolean || (!text && !integer));
    if (text) {
        // The result is dropped: the parse must only get through any text without crashing.
        static_cast<void>(ReplyRead::ParseInteger(*text));
    }
    FUZZ_CHECK((ReplyRead::AsObject(&value) != nullptr) == value.is_object());
    if (!value.is_object()) {
        return;
    }
    for (const auto& entry : value.get_object()) {
        const std::string_view key = entry.key();
        const Json& member = entry.value();
        // A member is found under its own key unless it holds null.
        const Json* found = ReplyRead::Member(&value, key);
        FUZZ_CHECK(found == (member.is_null() ? nullptr : &member));
        // Looking up a key that ignores case must still find that exact member, unless the member
        // holds null and Member found nothing.
        FUZZ_CHECK(ReplyRead::MemberIgnoringCase(&value, key) == found || found == nullptr);
        // The uppercased key is only exercised; which member it matches is not checked.
        static_cast<void>(ReplyRead::MemberIgnoringCase(&value, Upper(std::string(key))));
        // A one-step path reads the same as Member, and Object the same as AsObject of what Member
        // found.
        FUZZ_CHECK(ReplyRead::Path(&value, {key}) == found);
        FUZZ_CHECK(ReplyRead::Object(&value, key) == ReplyRead::AsObject(found));
        static_cast<void>(ReplyRead::ObjectPath(&value, {key, "status"}));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Isolate();
    const std::string body = FuzzSupport::Text(data, size);

    // Texts taken from headers and fields, read on their own.
    const std::string sessid = ModuleLivebox::ExtractSessid(body);
    // A non-empty session identifier must come from text holding the marker, in any case of
    // letters.
    FUZZ_CHECK(sessid.empty() || Upper(sessid).find("SESSID=") != std::string::npos);
    const auto [shutdownReason, bootReason] = FuzzSupport::SplitAtFirstLine(body);
    // The label is never empty, however the body splits: "a\nb" gives "a" and "b", and a body
    // without a line feed gives itself and "".
    FUZZ_CHECK(!ModuleLivebox::RebootReasonLabel(shutdownReason, bootReason).empty());

    const ModuleLivebox::Reply reply = ModuleLivebox::ParseReply(body);
    const std::string_view text = ReplyRead::SkipByteOrderMark(body);
    // Blank means nothing but spaces, tabs, CR and LF after any byte order mark; an empty body is
    // blank too.
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (blank) {
        FUZZ_CHECK(reply && reply->is_object());
    }
    static_cast<void>(ModuleLivebox::ReplyIsSuccess(reply));
    std::string bootDate;
    std::string reason;
    // A successful read of the last reboot always names a reason.
    if (ModuleLivebox::ReadLastReboot(reply, bootDate, reason)) {
        FUZZ_CHECK(!reason.empty());
    }
    if (!reply) {
        return 0;
    }
    // The paths the client reads: the call envelope and the login reply.
    static_cast<void>(ReplyRead::Text(ReplyRead::Path(&*reply, {"data", "contextID"})));
    static_cast<void>(ReplyRead::IntegerOrDigits(ReplyRead::Path(&*reply, {"result", "status"})));
    static_cast<void>(ReplyRead::ObjectPath(&*reply, {"result", "data"}));
    FuzzSupport::ForEachValue(*reply, ReadValue);

    // Read for a list, the same reply without the records' other members.
    static constexpr std::string_view kPath[] = {"result", "status"};
    static constexpr std::string_view kMembers[] = {"Key", "Name", "Tags"};
    static constexpr std::string_view kElementMembers[] = {"Address"};
    static constexpr ReplyRead::ListMembers kKept{kPath, kMembers, kElementMembers};
    // Copies only the members whose key is among the names, in their order in the object.
    const auto only = [](const boost::json::object& object, std::span<const std::string_view> names) {
        boost::json::object kept;
        for (const auto& member : object) {
            if (std::find(names.begin(), names.end(), member.key()) != names.end()) {
                kept.emplace(member.key(), member.value());
            }
        }
        return kept;
    };
    // The trimmed parse must fail exactly for a blank body, where the full parse gives an object.
    const ReplyRead::Reply list = ReplyRead::Parse(text, &kKept);
    FUZZ_CHECK(list.has_value() == !blank);
    if (list) {
        // The expected list is the full parse trimmed by hand: the records' members, then the
        // object elements of their array members.
        Json expected = *reply;
        // Path returns a const pointer, but the copy itself is not const, so its records are
        // changed in place.
        if (Json* records = const_cast<Json*>(ReplyRead::Path(&expected, {"result", "status"}));
            records != nullptr && records->is_array()) {
            for (Json& record : records->get_array()) {
                if (record.is_object()) {
                    boost::json::object kept = only(record.get_object(), kMembers);
                    for (auto& member : kept) {
                        if (member.value().is_array()) {
                            for (Json& element : member.value().get_array()) {
                                if (element.is_object()) {
                                    element = only(element.get_object(), kElementMembers);
                                }
                            }
                        }
                    }
                    // Records that are not objects, and a status that is not an array, stay as
                    // parsed.
                    record = std::move(kept);
                }
            }
        }
        FUZZ_CHECK(ReplyRead::Serialize(*list) == ReplyRead::Serialize(expected));
    }
    return 0;
}
