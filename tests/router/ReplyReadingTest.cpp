// Pure functions of the router client: addresses, cookies, reply judging,
// error texts and reboot labels.

#include "HttpClient.h"
#include "ModuleLivebox.h"
#include "ReplyLimits.h"
#include "ReplyRead.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <cerrno>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ML = ModuleLivebox;
using Json = ML::Json;

namespace {

// Turns a JSON literal into an ML::Reply through boost::json::parse, which throws on malformed
// text instead of giving an empty reply, so it suits only the well-formed literals of the cases.
ML::Reply json(const char* text)
{
    return boost::json::parse(text);
}

} // namespace

TEST(CleanURL, NormalisesTypedAndStoredAddresses)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", ""},
        {" \t\r\n  ", ""},
        {"192.168.1.1", "http://192.168.1.1/"},
        {"http://192.168.1.1/", "http://192.168.1.1/"},
        {"HTTPS://Livebox.Home", "HTTPS://Livebox.Home/"},
        {"hTtP://livebox", "hTtP://livebox/"},
        {"  livebox.home/admin  ", "http://livebox.home/admin/"},
        {"http://host:8080/path/", "http://host:8080/path/"},
        {"http://192.168.\n1.1", "http://192.168.1.1/"},
        {"192.168\r\n.1.1\t", "http://192.168.1.1/"},
        {"my box", "http://my box/"},
        {"ftp://x", "http://ftp://x/"},
        {"\n", ""},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE attaches this row's input to any failure in the iteration, so a failing row
        // is named while the loop goes on with the rest.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ML::CleanURL(c.input), c.expected);
    }
}

TEST(IsPrivateIPv4, AcceptsOnlyTheThreePrivateRanges)
{
    const struct {
        const char* address;
        bool expected;
    } cases[] = {
        {"192.168.1.1", true}, {"10.0.0.1", true},       {"10.255.255.255", true},
        {"172.16.0.1", true},  {"172.31.255.255", true}, {"010.0.0.1", true},
        {"172.15.0.1", false}, {"172.32.0.1", false},    {"192.169.0.1", false},
        {"10.0.0.256", false}, {"10.0.0", false},        {"10.0.0.1.1", false},
        {"10..0.1", false},    {"10.0.0.", false},       {".10.0.0.1", false},
        {"10.0.0.a", false},   {"10.0.0.1a", false},     {"", false},
        {"127.0.0.1", false},  {"169.254.1.1", false},   {"100.64.0.1", false},
        {"8.8.8.8", false},    {"-10.0.0.1", false},     {"10.0.0.99999999999", false},
        {" 10.0.0.1", false},  {"192.168.1.1 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ML::IsPrivateIPv4(c.address), c.expected);
    }
}

// The header is cut at semicolons and each piece is trimmed. The result is the first piece whose
// cookie name is a sessid one, in any case, with its attributes left out; it need not come first
// in the header. A second sessid piece is ignored, and a header without one gives an empty string.
TEST(ExtractSessid, KeepsTheSessionPieceWithoutAttributes)
{
    const struct {
        const char* header;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"9C2F1A3B/sessid=kQ3+a/Z9=; path=/; SameSite=Strict; HttpOnly", "9C2F1A3B/sessid=kQ3+a/Z9="},
        {"path=/; 0A1B2C3D/SessID=abc ; HttpOnly", "0A1B2C3D/SessID=abc"},
        {"0A1B2C3D/accept-language=fr; path=/", ""},
        {"  a/sessid=1  ;", "a/sessid=1"},
        {"a/sessid=1; b/sessid=2", "a/sessid=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(ML::ExtractSessid(c.header), c.expected);
    }
}

// Success needs a result object whose status is present, not null and not false. Any other kind
// counts, including 0, a string, {} and []. An errors member fails the reply even when it is empty
// and status is true.
TEST(ReplyIsSuccess, JudgesTheRouterReplyEnvelope)
{
    const struct {
        const char* reply; // nullptr: no reply at all
        bool expected;
    } cases[] = {
        {nullptr, false},
        {R"({})", false},
        {R"({"result":{}})", false},
        {R"({"result":{"status":0}})", true},
        {R"({"result":{"status":true}})", true},
        {R"({"result":{"status":false}})", false},
        {R"({"result":{"status":"rule-1"}})", true},
        {R"({"result":{"status":{}}})", true},
        {R"({"result":{"status":[]}})", true},
        {R"({"result":{"status":true,"errors":[]}})", false},
        {R"({"result":{"status":null,"errors":[{"error":13,"description":"Permission denied"}]}})", false},
        // JSON null counts as missing: no status, no success.
        {R"({"result":{"status":null}})", false},
        {R"({"result":null})", false},
        {R"({"result":5})", false},
        {R"([1,2])", false},
        {R"("text")", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "no reply");
        // Both branches of the conditional become ML::Reply, so a missing reply reaches
        // ReplyIsSuccess as an empty Reply rather than as a parsed JSON null.
        EXPECT_EQ(ML::ReplyIsSuccess(c.reply ? json(c.reply) : std::nullopt), c.expected);
    }
}

TEST(ParseReply, ReadsBodiesAsRoutersSendThem)
{
    // A body that is empty or only whitespace reads as an empty object, not as a failure. HTML, an
    // unclosed object and text after the value give an empty Reply.
    EXPECT_EQ(ML::ParseReply(""), Json(boost::json::object()));
    EXPECT_EQ(ML::ParseReply(" \r\n\t "), Json(boost::json::object()));
    EXPECT_FALSE(ML::ParseReply("<html><body>502</body></html>"));
    EXPECT_FALSE(ML::ParseReply(R"({"result":{})"));
    EXPECT_FALSE(ML::ParseReply(R"({"a":1} trailing)"));

    // Members keep the router's order, duplicates keep the first place and the last value.
    const auto ordered = ML::ParseReply(R"({"z":1,"a":{"y":2,"b":3},"m":4,"z":5})");
    ASSERT_TRUE(ordered);
    // Serialize writes compact text in the kept order. "z" holds its first slot but carries 5, its
    // last value.
    EXPECT_EQ(ReplyRead::Serialize(*ordered), R"({"z":5,"a":{"y":2,"b":3},"m":4})");

    const auto truncated = ML::ParseReply("{\"Name\":\"ab\xE2\x82\"}");
    ASSERT_TRUE(truncated);
    // The name ends in a cut multi-byte sequence, so it is repaired to U+FFFD rather than the
    // whole reply being refused. Only the prefix is checked here; the exact repair is pinned by
    // the Qt comparison below.
    EXPECT_TRUE(std::string_view(truncated->as_object().at("Name").as_string()).starts_with("ab\xEF\xBF\xBD"));
}

std::string Nested(std::size_t depth)
{
    // Nested(2) is "[[]]": depth arrays, each inside the one before.
    return std::string(depth, '[') + std::string(depth, ']');
}

// Bodies a broken or hostile router could send: each is read in bounded time and
// stack, with what cannot be text repaired and what is too deep refused whole.
TEST(ParseReply, HostileBodies)
{
    // The 100,000 levels sit inside the second record of an otherwise shallow list, so the depth
    // limit must hold in the middle of a list and not only at the top of the body.
    const std::string deepRecord = R"({"result":{"status":[{"Key":"A"},{"Key":"B","X":)" + Nested(100000) + "}]}}";
    const struct {
        const char* name;
        std::string body;
        std::optional<std::string> expected; // compact text read back; nothing when unreadable
    } cases[] = {
        {"nesting at the cap", Nested(ReplyRead::kMaxDepth), Nested(ReplyRead::kMaxDepth)},
        {"nesting one level deeper", Nested(ReplyRead::kMaxDepth + 1), std::nullopt},
        {"one record nested 100,000 levels deep", deepRecord, std::nullopt},
        {"lone high surrogate", R"({"n":"a\ud800b"})",
         "{\"n\":\"a\xEF\xBF\xBD"
         "b\"}"},
        {"lone low surrogate", R"({"n":"a\uDC00b"})",
         "{\"n\":\"a\xEF\xBF\xBD"
         "b\"}"},
        {"high surrogate at the end", R"({"n":"ab\uD83D"})", "{\"n\":\"ab\xEF\xBF\xBD\"}"},
        {"high surrogate before a pair", R"({"n":"\ud800\ud83d\ude00"})", "{\"n\":\"\xEF\xBF\xBD\xF0\x9F\x98\x80\"}"},
        {"lone surrogate in a key", R"({"\udfff":1})", "{\"\xEF\xBF\xBD\":1}"},
        {"valid pair", R"({"n":"\uD83D\uDE00"})", "{\"n\":\"\xF0\x9F\x98\x80\"}"},
        {"escaped backslash before u", R"({"n":"\\ud800"})", R"({"n":"\\ud800"})"},
        {"invalid bytes", "{\"Name\":\"T\xE9l\xE9phone\",\"B\":\"Caf\xC3\xA9\"}",
         "{\"Name\":\"T\xEF\xBF\xBDl\xEF\xBF\xBDphone\",\"B\":\"Caf\xC3\xA9\"}"},
        {"empty", "", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ML::Reply reply = ML::ParseReply(c.body);
        // Presence is asserted before the text is compared so that an empty reply is never
        // dereferenced. ASSERT leaves the whole test, so later rows are skipped after such a
        // failure.
        ASSERT_EQ(reply.has_value(), c.expected.has_value());
        if (reply) {
            EXPECT_EQ(ReplyRead::Serialize(*reply), *c.expected);
        }
    }
}

// A list read for what is shown of it: only its records lose members.
TEST(ParseReply, ListRecordsKeepOnlyTheNamedMembers)
{
    static constexpr std::string_view kPath[] = {"result", "status"};
    static constexpr std::string_view kMembers[] = {"Key", "Sub"};
    static constexpr std::string_view kElementMembers[] = {"Address"};
    // Records of the array at result.status keep only Key and Sub. Objects lying directly in an
    // array held by a kept member keep only Address. A kept member that is an object, or an array
    // nested one level further, is kept whole: Sub's [{"Drop":3}] and Key's {"x":[{"Drop":4}]}
    // survive.
    static constexpr ReplyRead::ListMembers kKept{kPath, kMembers, kElementMembers};
    // One level past the cap, placed in a dropped member, shows that leaving a member out does not
    // spare it the depth check.
    const std::string deep = Nested(ReplyRead::kMaxDepth + 1);
    const struct {
        const char* name;
        std::string body;
        std::optional<std::string> expected;
    } cases[] = {
        {"members of every kind left out, the kept ones in their order",
         R"({"result":{"status":[{"S":"a\"\u00e9\ud83d\ude00","Key":"k","N":-1.5e3,"O":{"Key":[1,{"x":null}]},)"
         R"("A":[[],{}],"T":true,"Z":null,"Sub":{"Drop":1,"Key":2}}]}})",
         R"({"result":{"status":[{"Key":"k","Sub":{"Drop":1,"Key":2}}]}})"},
        {"the rest of the reply kept whole",
         R"({"Key":0,"result":{"errors":[{"Drop":1}],"status":[{"Drop":1},7,[{"Drop":2}],"s"],"data":{"Drop":3}}})",
         R"({"Key":0,"result":{"errors":[{"Drop":1}],"status":[{},7,[{"Drop":2}],"s"],"data":{"Drop":3}}})"},
        {"the objects in a kept member's arrays keep their own members",
         R"({"result":{"status":[{"Sub":[{"Address":"a","Drop":1},2,{"Drop":{"Address":0}},[{"Drop":3}]],)"
         R"("Key":{"x":[{"Drop":4}]}}]}})",
         R"({"result":{"status":[{"Sub":[{"Address":"a"},2,{},[{"Drop":3}]],"Key":{"x":[{"Drop":4}]}}]}})"},
        {"a duplicate member keeps its last value", R"({"result":{"status":[{"Key":1,"X":0,"Key":2}]}})",
         R"({"result":{"status":[{"Key":2}]}})"},
        {"no list where the path leads elsewhere", R"({"status":[{"Drop":1}],"result":{"status":{"Drop":2}}})",
         R"({"status":[{"Drop":1}],"result":{"status":{"Drop":2}}})"},
        {"a left-out member still counts for the depth", R"({"result":{"status":[{"Key":1,"Drop":)" + deep + "}]}}",
         std::nullopt},
        {"invalid bytes in a left-out member", "{\"result\":{\"status\":[{\"Drop\":\"\xE9\",\"Key\":\"\xE9\"}]}}",
         "{\"result\":{\"status\":[{\"Key\":\"\xEF\xBF\xBD\"}]}}"},
        {"not JSON", R"({"result":{"status":[{"Drop":}]}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filtering happens during the read. Elements of the list that are not objects (7, "s", an
        // inner array) pass unchanged, a record with no kept member becomes {}, and a path that
        // ends on an object, or a "status" not under "result", filters nothing.
        const ReplyRead::Reply reply = ReplyRead::Parse(c.body, &kKept);
        ASSERT_EQ(reply.has_value(), c.expected.has_value());
        if (reply) {
            EXPECT_EQ(ReplyRead::Serialize(*reply), *c.expected);
        }
    }
}

// Bytes that are not UTF-8 become U+FFFD exactly as QString::fromUtf8 makes them,
// also where the reader hands a string over in parts (after escapes) that cut a
// sequence in two.
TEST(ParseReply, InvalidUtf8IsRepairedAsQtRepairsIt)
{
    // Bytes that make valid, invalid, overlong, cut and surrogate sequences.
    const std::string_view pieces[] = {"a",        "\\n",          "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                       "\xC3",     "\xE2\x82",     "\xF0\x9F", "\x80",         "\xBF",
                                       "\xFF",     "\xC0\xAF",     "\xE0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                       "\xEF\xBF", "\xEF\xBF\xBF", "\xF5",     "\xE0\xA0",     "\xF8\x88"};
    // A fixed seed makes the 300 rounds the same on each run, so the round number from
    // SCOPED_TRACE reproduces a failure. Each round draws up to 3,999 pieces.
    std::mt19937 random(20240517);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string escaped; // as the router writes it
        std::string raw;     // the string's bytes
        const int count = static_cast<int>(random() % 4000);
        for (int i = 0; i < count; ++i) {
            const std::string_view piece = pieces[random() % std::size(pieces)];
            escaped += piece;
            // "\\n" is the two-character JSON escape in the body, and raw gets the newline byte it
            // stands for. The escape splits the string on the reader's side, so a cut sequence can
            // end just before it.
            raw += piece == "\\n" ? std::string_view("\n") : piece;
        }
        // Qt repairs raw behind a leading "x", and mid(1) removes that one byte again, leaving
        // Qt's repair of raw alone as the expected text.
        const QByteArray expected = QString::fromUtf8(QByteArray("x") + QByteArray::fromStdString(raw)).toUtf8().mid(1);
        // As a value, and as a key.
        const ML::Reply value = ML::ParseReply("[\"" + escaped + "\"]");
        ASSERT_TRUE(value);
        EXPECT_EQ(std::string_view(value->as_array().at(0).as_string()), expected.toStdString());
        const ML::Reply key = ML::ParseReply("{\"" + escaped + "\":0}");
        ASSERT_TRUE(key);
        EXPECT_EQ(std::string_view(key->as_object().begin()->key()), expected.toStdString());
    }
}

// The parsed form is bounded while it is read: a reply past a limit is unreadable
// at once, one at the limit is read whole.
TEST(ParseReply, RepliesPastTheLimitsAreUnreadable)
{
    // Builds a JSON array of count copies of element: list(3, "0") is "[0,0,0]", and a count of 0
    // gives "[]".
    const auto list = [](std::size_t count, std::string_view element) {
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i) {
            text.append(i == 0 ? "" : ",").append(element);
        }
        return text + "]";
    };
    struct Case {
        const char* name;
        std::string body;
        std::size_t size; // 0: unreadable
    };
    const auto check = [](const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const ML::Reply reply = ML::ParseReply(c.body);
            ASSERT_EQ(reply.has_value(), c.size > 0);
            if (reply) {
                EXPECT_EQ(reply->as_array().size(), c.size);
            }
        }
    };
    {
        // Limits small enough to reach quickly; the real ones are checked below.
        constexpr std::size_t kValues = 1000;
        constexpr std::size_t kBytes = std::size_t{1} << 20;
        // ReplyLimits lowers the limits for this block and puts kMaxValues and kMaxParsedBytes
        // back when the block closes, so the checks after it run under the real limits.
        const ReplyLimits limits(kValues, kBytes);
        // The array counts as a value too.
        const std::size_t elements = kValues - 1;
        // A value takes 24 bytes, a string its bytes too: U+FFFD takes 3 for each bad one.
        const std::string overBudget = "\"" + std::string(kBytes / 3 + 1, '\xFF') + "\"";
        // With elements = 999, the array plus 999 numbers makes 1,000 values, which is read, while
        // 1,000 numbers make 1,001, which is refused. An object with one member costs two values:
        // 1 + 499 + 499 = 999 is read, but 1 + 500 + 500 = 1,001 is not. The over-budget string
        // has 349,526 bad bytes, repaired to 1,048,578 bytes, past the 1,048,576-byte budget.
        check({
            {"numbers up to the count of values", list(elements, "0"), elements},
            {"one number more", list(elements + 1, "0"), 0},
            {"empty objects up to the count", list(elements, "{}"), elements},
            {"one object more", list(elements + 1, "{}"), 0},
            {"members count as values", "[" + list(elements / 2, "{\"k\":0}").substr(1), elements / 2},
            {"one member more", "[" + list(elements / 2 + 1, "{\"k\":0}").substr(1), 0},
            {"a string whose repair passes the budget", overBudget, 0},
        });
        // Within the budget, the same string is read.
        const ML::Reply repaired = ML::ParseReply("\"" + std::string(kBytes / 4, '\xFF') + "\"");
        ASSERT_TRUE(repaired);
        // kBytes / 4 is 262,144 bad bytes, repaired to 786,432 bytes, which stays under the budget
        // with the value's own share.
        EXPECT_EQ(repaired->as_string().size(), kBytes / 4 * 3);
    }
    // The real count of values is reached, with its cheapest values.
    const std::size_t elements = ReplyRead::kMaxValues - 1;
    // This runs under the real limits, ReplyLimits having ended, with kMaxValues - 1 numbers plus
    // the array itself.
    check({{"numbers up to the real count of values", list(elements, "0"), elements}});

    // A list read for what is shown of it holds at most its count of records; what the
    // records hold does not count for that.
    static constexpr std::string_view kPath[] = {"status"};
    static constexpr std::string_view kMembers[] = {"Key"};
    // The fourth field caps the list at three records. Values inside a record do not count, but
    // any element of the list does: "[0,"a",[],{}]" has four and is refused.
    static constexpr ReplyRead::ListMembers kKept{kPath, kMembers, {}, 3};
    const struct {
        const char* records;
        bool read;
    } lists[] = {
        {R"([{"Key":[1,2,3,4,5]},{},{"Drop":[1,2,3,4]}])", true},
        {R"([{},{},{},{}])", false},
        {R"([0,"a",[],{}])", false},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.records);
        EXPECT_EQ(ReplyRead::Parse(std::string(R"({"status":)") + c.records + "}", &kKept).has_value(), c.read);
    }
    // Without members named, the records keep them all and only their count is bounded.
    static constexpr ReplyRead::ListMembers kCounted{kPath, {}, {}, 2};
    const std::string two = R"({"status":[{"Key":1,"Drop":[{"A":1,"B":2}]},{}]})";
    const ReplyRead::Reply counted = ReplyRead::Parse(two, &kCounted);
    ASSERT_TRUE(counted);
    // With no members named, two full records read back unchanged, while a third record refuses
    // the reply.
    EXPECT_EQ(ReplyRead::Serialize(*counted), two);
    EXPECT_FALSE(ReplyRead::Parse(R"({"status":[{},{},{}]})", &kCounted));
}

// A reply owns the memory of its values: what is copied or moved out stays readable.
TEST(ParseReply, RepliesOwnTheirValues)
{
    // These are declared outside the block so they outlive the reply they are taken from.
    ML::Reply copy;
    ML::Reply moved;
    ML::Reply narrowed;
    {
        ML::Reply reply = ML::ParseReply(R"({"result":{"status":[{"Name":"une chaîne assez longue"}]}})");
        ASSERT_TRUE(reply);
        copy = reply;
        narrowed = ML::ParseReply(ReplyRead::Serialize(*reply));
        // narrowTo makes the reply hold only the status array within its own tree; the check after
        // the block shows it stays readable once the source reply is gone.
        narrowed.narrowTo(narrowed->as_object()["result"].as_object()["status"]);
        // The move comes last so that the copy and the narrowed reply are both taken from an
        // intact reply.
        moved = std::move(reply);
    }
    EXPECT_EQ(ReplyRead::Serialize(*copy), R"({"result":{"status":[{"Name":"une chaîne assez longue"}]}})");
    EXPECT_EQ(*copy, *moved);
    EXPECT_EQ(ReplyRead::Serialize(*narrowed), R"([{"Name":"une chaîne assez longue"}])");
    copy = moved;
    moved = ML::Reply();
    // An empty Reply tests false, while the copy taken from moved still reads its one record after
    // moved was emptied.
    EXPECT_FALSE(moved);
    EXPECT_EQ(copy->as_object().at("result").as_object().at("status").as_array().size(), 1u);
}

// Each transport code has its French text. Code 0 means a device answered, but not as the router
// is expected to. Unknown codes fall back to a generic text that carries the number. On Apple
// builds the DNS and no-network texts name the machine differently.
TEST(NetworkErrorMessage, GivesTheFrenchTextOfEachFailure)
{
#ifdef __APPLE__
    const char* noDns = "nom d'hôte introuvable (ce Mac n'utilise peut-être pas le DNS de la Livebox).";
    const char* noNetwork = "ce Mac n'est connecté à aucun réseau.";
#else
    const char* noDns = "nom d'hôte introuvable (cet ordinateur n'utilise peut-être pas le DNS de la Livebox).";
    const char* noNetwork = "cet ordinateur n'est connecté à aucun réseau.";
#endif
    const struct {
        long code;
        const char* text;
    } cases[] = {
        {0, "l'appareil à cette adresse ne répond pas comme une Livebox."},
        {-1001, "la Livebox ne répond pas (délai dépassé)."},
        {-1003, noDns},
        {-1004, "impossible de se connecter à cette adresse."},
        {-1005, "la connexion réseau a été interrompue."},
        {-1009, noNetwork},
        {-1022, "adresse bloquée par la sécurité de macOS (connexion non chiffrée)."},
        {-20060, "erreur réseau (code -20060)."},
        {-1, "erreur réseau (code -1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ML::NetworkErrorMessage(c.code), c.text);
    }
}

// mapCurlError turns a curl code and the OS errno into Http's transport codes.
// CURLE_COULDNT_CONNECT is split by errno: ENETUNREACH means no network, while ECONNREFUSED and
// EHOSTUNREACH mean the host cannot be reached. Failures with no transport code get fixed negative
// codes such as -20060, which NetworkErrorMessage shows through its generic text.
TEST(NetworkErrorMessage, MapsLibcurlFailuresOntoTransportCodes)
{
    const struct {
        CURLcode curl;
        long osErrno;
        long expected;
    } cases[] = {
        {CURLE_OPERATION_TIMEDOUT, 0, Http::kTimedOut},
        {CURLE_COULDNT_RESOLVE_HOST, 0, Http::kCannotFindHost},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, Http::kCannotConnectToHost},
        {CURLE_COULDNT_CONNECT, EHOSTUNREACH, Http::kCannotConnectToHost},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, Http::kNotConnectedToInternet},
        {CURLE_GOT_NOTHING, 0, Http::kConnectionLost},
        {CURLE_RECV_ERROR, ECONNRESET, Http::kConnectionLost},
        {CURLE_SEND_ERROR, EPIPE, Http::kConnectionLost},
        {CURLE_PARTIAL_FILE, 0, Http::kConnectionLost},
        {CURLE_PEER_FAILED_VERIFICATION, 0, -20060},
        {CURLE_URL_MALFORMAT, 0, -20003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.curl));
        EXPECT_EQ(Http::mapCurlError(c.curl, c.osErrno), c.expected);
    }
}

// The shutdown reason decides first, in any case: Upgrade and GUI_Reboot get their labels, and any
// other non-empty reason is shown as written, even beside a known boot reason. Only with an empty
// shutdown reason does the boot reason "Unsupported chipset", in any case, give the power-cut
// label; everything else is unknown.
TEST(RebootReasonLabel, NamesWhyTheRouterRestarted)
{
    const struct {
        const char* shutdown;
        const char* boot;
        const char* label;
    } cases[] = {
        {"Upgrade", "NMC", "mise à jour logicielle"},
        {"upgrade", "", "mise à jour logicielle"},
        {"GUI_Reboot", "Unsupported chipset", "redémarrage manuel"},
        {"gui_reboot", "NMC", "redémarrage manuel"},
        {"TR069 reboot", "Unsupported chipset", "TR069 reboot"},
        {"", "Unsupported chipset", "coupure de courant ou interrupteur"},
        {"", "UNSUPPORTED CHIPSET", "coupure de courant ou interrupteur"},
        {"", "NMC", "raison inconnue"},
        {"", "", "raison inconnue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shutdown) + " / " + c.boot);
        EXPECT_EQ(ML::RebootReasonLabel(c.shutdown, c.boot), c.label);
    }
}

// A JSON null member, or a path stepping into a number, gives nullptr. Text gives an integer's
// digits but nothing for a boolean. Integer takes -2.9 as -2, toward zero, and refuses
// 18446744073709551615, which no int64 holds. IntegerOrDigits alone also accepts a digit string
// such as "42", but not "x".
TEST(ReplyRead, NullAndOtherKindsCountAsAbsent)
{
    const Json reply = boost::json::parse(R"({"result": {"status": {"n": null, "s": "42", "i": 7, "f": -2.9, "b": true,
                                                             "t": "x", "big": 18446744073709551615}}})");
    const Json* status = ReplyRead::ObjectPath(&reply, {"result", "status"});
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(ReplyRead::Path(&reply, {"result", "status", "n"}), nullptr);
    EXPECT_EQ(ReplyRead::Path(&reply, {"result", "status", "i", "deeper"}), nullptr);
    EXPECT_EQ(ReplyRead::Text(ReplyRead::Member(status, "i")), "7");
    EXPECT_EQ(ReplyRead::Text(ReplyRead::Member(status, "b")), std::nullopt);

    // Only the router client reads integers sent as digit strings.
    EXPECT_EQ(ReplyRead::Integer(ReplyRead::Member(status, "s")), std::nullopt);
    EXPECT_EQ(ReplyRead::IntegerOrDigits(ReplyRead::Member(status, "s")), 42);
    EXPECT_EQ(ReplyRead::IntegerOrDigits(ReplyRead::Member(status, "t")), std::nullopt);
    EXPECT_EQ(ReplyRead::Integer(ReplyRead::Member(status, "f")), -2);
    EXPECT_EQ(ReplyRead::Integer(ReplyRead::Member(status, "big")), std::nullopt);
    EXPECT_EQ(ReplyRead::Boolean(ReplyRead::Member(status, "b")), true);
    EXPECT_EQ(ReplyRead::Boolean(ReplyRead::Member(status, "i")), std::nullopt);
}

// An integer no 64-bit integer holds keeps the characters the router wrote: they
// show as its text, it is no integer for the client, and it goes back as written.
TEST(ReplyRead, IntegersPast64BitsKeepTheirDigits)
{
    // "-1" followed by 99 sevens is a negative number of 100 digits, far past any 64-bit type.
    const std::string hundredDigits = "-1" + std::string(99, '7');
    const struct {
        std::string number;
        std::optional<std::int64_t> integer;
    } cases[] = {
        {"18446744073709551615", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775809", std::nullopt},
        {"1000000000000000000000000000000", std::nullopt},
        {hundredDigits, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string body = R"({"s":"a\"\u00ff1","n":)" + c.number + R"(,"k":[)" + c.number + "]}";
        const ML::Reply reply = ML::ParseReply(body);
        ASSERT_TRUE(reply);
        const Json* number = ReplyRead::Member(&*reply, "n");
        EXPECT_EQ(ReplyRead::Text(number), c.number);
        EXPECT_EQ(ReplyRead::Integer(number), c.integer);
        EXPECT_EQ(ReplyRead::IntegerOrDigits(number), c.integer);
        EXPECT_EQ(ReplyRead::Text(ReplyRead::Member(&*reply, "s")), "a\"\xC3\xBF"
                                                                    "1");
        // Serialize writes the digits back as the router sent them, escapes the quote again and
        // writes the decoded character as raw UTF-8.
        EXPECT_EQ(ReplyRead::Serialize(*reply), "{\"s\":\"a\\\"\xC3\xBF"
                                                "1\",\"n\":"
                                                    + c.number + ",\"k\":[" + c.number + "]}");
        // Read for a list, the same.
        static constexpr std::string_view kPath[] = {"k"};
        // A list read with no members named keeps such numbers as written too, giving the same
        // text as the plain read.
        static constexpr ReplyRead::ListMembers kKept{kPath, {}, {}};
        const ReplyRead::Reply list = ReplyRead::Parse(body, &kKept);
        ASSERT_TRUE(list);
        EXPECT_EQ(ReplyRead::Serialize(*list), ReplyRead::Serialize(*reply));
    }
}
