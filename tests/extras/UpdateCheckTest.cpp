// The update command against a version server on loopback, and its dialogs.

#include "Desktop.h"
#include "Extras.h"
#include "HttpClient.h"
#include "KestraneConfig.h"
#include "NetworkAvailability.h"
#include "RawHttpServer.h"
#include "ScopedEnvironment.h"
#include "VersionServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Desktop::Testing::Record;

// Must match the header value the update code sends, including the current version `1.1.0` that
// `CurrentVersionText()` returns.
const std::string kUserAgent = "Kestrane/1.1.0 (Auto-Update)";

// Mirrors the captions of `Desktop::MessageDialog`. An empty string stands for a caption the
// dialog must leave empty.
struct ExpectedDialog {
    Desktop::Icon icon;
    std::string title;
    std::string message;
    std::string explanation;
    std::string action;
    std::string cancel;
};

// Up to date: a note icon, a title, and a single `OK` button.
ExpectedDialog upToDate()
{
    return {Desktop::Icon::Note,
            "Votre logiciel est à jour",
            "Vous utilisez la dernière version disponible.",
            "",
            "OK",
            ""};
}

// Newer version: no icon and no title. The message carries the server's trimmed version, the
// explanation carries the current one, and there are two buttons.
ExpectedDialog newer(const std::string& shown)
{
    return {Desktop::Icon::None,
            "",
            "Une version plus récente (" + shown + ") est disponible.",
            "Vous utilisez actuellement la version 1.1.0.",
            "Télécharger",
            "Annuler"};
}

// Any failure uses the caution icon and a fixed message; only the explanation varies.
ExpectedDialog failure(const std::string& explanation)
{
    return {Desktop::Icon::Caution, "", "Erreur lors de la vérification", explanation, "OK", ""};
}

// An `ASSERT` failure here returns only from this helper, not from the calling test. No expected
// dialog ever has an alternate button or defaults to cancel.
void expectDialog(const Record& record, const ExpectedDialog& expected)
{
    ASSERT_EQ(record.kind, Record::Kind::MessageDialog);
    const Desktop::MessageDialog& d = record.dialog;
    EXPECT_EQ(d.icon, expected.icon);
    EXPECT_EQ(d.title.toStdString(), expected.title);
    EXPECT_EQ(d.message.toStdString(), expected.message);
    EXPECT_EQ(d.explanation.toStdString(), expected.explanation);
    EXPECT_EQ(d.actionCaption.toStdString(), expected.action);
    EXPECT_EQ(d.cancelCaption.toStdString(), expected.cancel);
    EXPECT_TRUE(d.alternateCaption.isEmpty());
    EXPECT_FALSE(d.cancelIsDefault);
}

class UpdateCheck : public ::testing::Test {
protected:
    // The loopback server exists before `SetUp` runs. Its address replaces the build setting until
    // `TearDown` resets the overrides for later tests.
    void SetUp() override
    {
        ASSERT_GT(server.port(), 0);
        Extras::Testing::SetUpdateServer(QString::fromStdString(server.address()));
    }
    void TearDown() override { Extras::Testing::Reset(); }

    // Every request asked for the version file with both headers, once each.
    void expectRequests(size_t count)
    {
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), count);
        for (const auto& request : requests) {
            // Every request must target the fixed path `/auto-update/kestrane/version.txt`.
            EXPECT_EQ(request.path, "/auto-update/kestrane/version.txt");
            EXPECT_EQ(request.headers.count("User-Agent"), 1U);
            // The `User-Agent` header must equal `kUserAgent`.
            EXPECT_EQ(request.header("User-Agent"), kUserAgent);
            EXPECT_EQ(request.headers.count("Cache-Control"), 1U);
            // The `Cache-Control` header must be `no-cache`.
            EXPECT_EQ(request.header("Cache-Control"), "no-cache");
        }
    }

    // Serves the answer chosen by each test and records every request it receives.
    VersionServer server;
};

// ---- What the server answers, and what the user sees -------------------------

enum class Outcome { UpToDate, Newer, Failure };

struct ServerCase {
    const char* name;
    int status;
    std::string body;
    Outcome outcome;
    // Holds the trimmed text the dialog quotes, not the raw body.
    std::string shown;   // Newer: the version between the brackets; Failure: the explanation
    // Used to push the reply's header section past the client's limit; 0 adds no extra lines.
    int headerLines = 0; // extra header lines of the reply
};

// Prints only the case name, so parameters with 64 KiB bodies do not flood the output.
void PrintTo(const ServerCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateCheckAnswer : public UpdateCheck, public ::testing::WithParamInterface<ServerCase> {};

// The same answer is served twice: once to `CheckUpdate` directly, then to the menu command that
// shows the dialog.
TEST_P(UpdateCheckAnswer, ShowsTheOutcome)
{
    const ServerCase& c = GetParam();
    server.reply(c.status, c.body, c.headerLines);

    Extras::UpdateError error;
    const bool offered = Extras::CheckUpdate(error);
    // `CheckUpdate` returns true only when a newer version was offered.
    EXPECT_EQ(offered, c.outcome == Outcome::Newer);
    if (c.outcome == Outcome::Failure) {
        EXPECT_EQ(error.kind, Extras::UpdateError::Kind::General);
        EXPECT_EQ(error.message.toStdString(), c.shown);
    } else {
        EXPECT_EQ(error.kind, Extras::UpdateError::Kind::None);
    }

    // Clears the records left by the direct call, so only the menu command's dialog is counted.
    Desktop::Testing::reset();
    EXPECT_TRUE(Extras::MenuCheckUpdate());
    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 1U) << "one dialog and nothing opened (the offer is cancelled)";
    switch (c.outcome) {
    case Outcome::UpToDate:
        expectDialog(records[0], upToDate());
        break;
    case Outcome::Newer:
        expectDialog(records[0], newer(c.shown));
        break;
    case Outcome::Failure:
        expectDialog(records[0], failure(c.shown));
        break;
    }
    // Two requests, one per call: the second call asks the server again rather than reusing the
    // first answer.
    expectRequests(2);
}

// Builds the expected message for a rejected version, quoting the text after trimming.
std::string invalid(const std::string& trimmed)
{
    return "Format de version invalide reçu du serveur (" + trimmed + ").";
}

// The body is trimmed at both ends before it is checked. For example, `"\t 1.1.10\r\n"` becomes
// `1.1.10`, which is newer than 1.1.0 because 10 > 0. `"1.1\n"` equals 1.1.0 because a missing
// part counts as 0. An inner line break is kept and makes the text invalid, a body of only blank
// lines counts as empty, and a 204 is a server error even though its body is empty.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateCheckAnswer,
    ::testing::Values(ServerCase{"Same", 200, "1.1.0", Outcome::UpToDate, ""},
                      ServerCase{"SameInTwoParts", 200, "1.1\n", Outcome::UpToDate, ""},
                      ServerCase{"Older", 200, "1.0.9", Outcome::UpToDate, ""},
                      ServerCase{"NewerMinor", 200, "1.2", Outcome::Newer, "1.2"},
                      ServerCase{"NewerWithLineBreak", 200, "1.1.1\n", Outcome::Newer, "1.1.1"},
                      ServerCase{"NewerWithCrLfAndTabs", 200, "\t 1.1.10\r\n", Outcome::Newer, "1.1.10"},
                      ServerCase{"InnerSpaceKept", 200, " 1 .2", Outcome::Newer, "1 .2"},
                      ServerCase{"OnePart", 200, "1", Outcome::Failure, invalid("1")},
                      ServerCase{"FourParts", 200, "1.2.3.4", Outcome::Failure, invalid("1.2.3.4")},
                      ServerCase{"Letter", 200, "1.a", Outcome::Failure, invalid("1.a")},
                      ServerCase{"EmptyInnerPart", 200, "1..2", Outcome::Failure, invalid("1..2")},
                      ServerCase{"LeadingDot", 200, "  .1\n", Outcome::Failure, invalid(".1")},
                      ServerCase{"Negative", 200, "-1.0", Outcome::Failure, invalid("-1.0")},
                      ServerCase{"SecondLine", 200, "1.2\n1.3\n", Outcome::Failure, invalid("1.2\n1.3")},
                      ServerCase{"Empty", 200, "", Outcome::Failure, "Réponse vide du serveur."},
                      ServerCase{"BlankLines", 200, "\n  \n\t\n", Outcome::Failure, "Réponse vide du serveur."},
                      ServerCase{"NoContent", 204, "", Outcome::Failure,
                                 "Erreur serveur (HTTP 204) lors de la vérification de mise à jour."}),
    [](const auto& info) { return std::string(info.param.name); });

// The status decides first, also for a reply longer than a version file (which
// stops as it arrives): only a 200 past the size is an invalid version file. A
// header past its limit likewise.
std::string serverError(int status)
{
    // Expected explanation for any status other than 200, whatever the body contains.
    return "Erreur serveur (HTTP " + std::to_string(status) + ") lors de la vérification de mise à jour.";
}

// A valid version followed by 65,536 spaces, so only its size, more than 64 KiB, can make a 200
// reply fail.
const std::string kPastTheSize = "1.2" + std::string(64 * 1024, ' ');
// An oversized reply is not quoted; an ellipsis stands in its place.
const std::string kTooLong = "Format de version invalide reçu du serveur (…).";

// Pairs of cases differ in a single respect. With a 200, the same oversized body or 200-line
// header fails while a short body or a 90-line header succeeds. With 404 or 500, the status error
// wins over the size.
INSTANTIATE_TEST_SUITE_P(
    StatusBeforeSize, UpdateCheckAnswer,
    ::testing::Values(ServerCase{"Ok", 200, "1.2", Outcome::Newer, "1.2"},
                      ServerCase{"OkPastTheSize", 200, kPastTheSize, Outcome::Failure, kTooLong},
                      ServerCase{"NotFoundWithVersion", 404, "1.2", Outcome::Failure, serverError(404)},
                      ServerCase{"NotFoundPastTheSize", 404, kPastTheSize, Outcome::Failure, serverError(404)},
                      ServerCase{"ServerErrorWithVersion", 500, "9.9.9", Outcome::Failure, serverError(500)},
                      ServerCase{"ServerErrorPastTheSize", 500, kPastTheSize, Outcome::Failure, serverError(500)},
                      ServerCase{"OkHeaderOfManyLines", 200, "1.2", Outcome::Newer, "1.2", 90},
                      ServerCase{"OkHeaderPastItsLimit", 200, "1.2", Outcome::Failure, kTooLong, 200},
                      ServerCase{"NotFoundHeaderPastItsLimit", 404, "1.2", Outcome::Failure, serverError(404), 200}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The offer of a newer version -------------------------------------------

struct OfferCase {
    const char* name;
    // The button the queued user response presses in the offer dialog.
    Desktop::Button pressed;
    bool opensDownloadPage;
};

void PrintTo(const OfferCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateCheckOffer : public UpdateCheck, public ::testing::WithParamInterface<OfferCase> {};

// The queued button answers the offer dialog that `CheckUpdate` shows.
TEST_P(UpdateCheckOffer, OnlyDownloadOpensThePage)
{
    server.reply(200, "2.0\n");
    // Queues this case's button as the answer to the offer dialog.
    Desktop::Testing::queueButton(GetParam().pressed);

    Extras::UpdateError error;
    EXPECT_TRUE(Extras::CheckUpdate(error)) << "true whichever button was pressed";
    EXPECT_EQ(error.kind, Extras::UpdateError::Kind::None);

    const auto& records = Desktop::Testing::records();
    // The download page is opened only when Download is pressed, and only after the dialog.
    ASSERT_EQ(records.size(), GetParam().opensDownloadPage ? 2U : 1U);
    expectDialog(records[0], newer("2.0"));
    if (GetParam().opensDownloadPage) {
        EXPECT_EQ(records[1].kind, Record::Kind::OpenUrl);
        // The page address is the website setting with `/kestrane/` appended.
        EXPECT_EQ(records[1].text.toStdString(), std::string(KESTRANE_WEBSITE) + "/kestrane/");
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, UpdateCheckOffer,
                         ::testing::Values(OfferCase{"Download", Desktop::Button::Action, true},
                                           OfferCase{"Cancel", Desktop::Button::Cancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A moved version file is followed, with the same headers.
TEST_F(UpdateCheck, FollowsARedirect)
{
    // The first request is redirected and the second is answered, so the redirect is followed
    // exactly once.
    server.redirect();
    server.reply(200, "1.3\n");
    Extras::MenuCheckUpdate();

    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 1U);
    expectDialog(records[0], newer("1.3"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    // The follow-up request goes to the moved path and carries the same two headers again.
    EXPECT_EQ(requests[1].path, "/moved/version.txt");
    EXPECT_EQ(requests[1].header("User-Agent"), kUserAgent);
    EXPECT_EQ(requests[1].header("Cache-Control"), "no-cache");
}

// A redirect loop ends after five redirects followed: the sixth is not.
TEST_F(UpdateCheck, RedirectLoopEndsAfterFiveRedirects)
{
    // The loop server redirects every request to the next `/loop/N` path.
    server.redirectLoop();
    Extras::UpdateError error;
    EXPECT_FALSE(Extras::CheckUpdate(error));
    EXPECT_EQ(error.kind, Extras::UpdateError::Kind::Network);
    EXPECT_EQ(error.code, Http::kTooManyRedirects);
    const auto requests = server.requests();
    // Six requests: the original plus five redirects followed, the last of them to `/loop/5`. The
    // redirect answering that sixth request is not followed, which yields `kTooManyRedirects`.
    ASSERT_EQ(requests.size(), 6U);
    EXPECT_EQ(requests[0].path, "/auto-update/kestrane/version.txt");
    EXPECT_EQ(requests[5].path, "/loop/5");

    Desktop::Testing::reset();
    Extras::MenuCheckUpdate();
    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 1U);
    // Network errors without a dedicated dialog show the number in the message and the transport's
    // own text as the explanation.
    expectDialog(records[0], {Desktop::Icon::Caution, "", "Erreur -1007", error.message.toStdString(), "OK", ""});
    // Guards against the comparison above passing only because both explanations were empty.
    EXPECT_FALSE(error.message.isEmpty());
    // The menu command repeats the same six requests: 6 + 6 = 12.
    EXPECT_EQ(server.requests().size(), 12U);
}

// ---- Transport failures ------------------------------------------------------

TEST_F(UpdateCheck, SilentServerTimesOut)
{
    server.staySilent();
    // Replaces the timeout with 1 s so the test does not wait the 15 s the build setting gives.
    Extras::Testing::SetUpdateTimeoutMs(1000);

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Extras::MenuCheckUpdate());
    // The lower bound allows some timer slack. The upper bound shows the 1 s override took effect.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 8000);

    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 1U);
    expectDialog(records[0], {Desktop::Icon::Caution, "", "Délai d'attente dépassé",
                              "Le serveur met trop de temps à répondre. Réessayez dans quelques instants.", "OK", ""});
}

TEST_F(UpdateCheck, RefusedConnection)
{
    // A loopback port that nothing is listening on, so the connection is refused.
    const int port = VersionServer::closedPort();
    ASSERT_GT(port, 0);
    Extras::Testing::SetUpdateServer(u"http://127.0.0.1:" + QString::number(port));

    Extras::UpdateError error;
    EXPECT_FALSE(Extras::CheckUpdate(error));
    EXPECT_EQ(error.kind, Extras::UpdateError::Kind::Network);
    // A refused connection is reported as `kCannotConnectToHost`.
    EXPECT_EQ(error.code, Http::kCannotConnectToHost);

    Extras::MenuCheckUpdate();
    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 1U);
    expectDialog(records[0], {Desktop::Icon::Caution, "", "Connexion au serveur impossible",
                              "Le serveur de mise à jour ne répond pas. Réessayez ultérieurement.", "OK", ""});
}

TEST_F(UpdateCheck, RefusedConnectionWithoutAnyNetwork)
{
    // With no usable network reported, the same refused connection maps to
    // `kNotConnectedToInternet` and its own dialog.
    Platform::Testing::SetUsableNetwork([] { return false; });
    Extras::Testing::SetUpdateServer(u"http://127.0.0.1:" + QString::number(VersionServer::closedPort()));

    Extras::UpdateError error;
    EXPECT_FALSE(Extras::CheckUpdate(error));
    EXPECT_EQ(error.code, Http::kNotConnectedToInternet);

    Extras::MenuCheckUpdate();
    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 1U);
    expectDialog(records[0], {Desktop::Icon::Caution, "", "Connexion Internet requise",
                              "Impossible de vérifier les mises à jour : aucune connexion Internet détectée.\n\n"
                              "Vérifiez votre connexion filaire ou Wi-Fi.",
                              "OK", ""});
}

// Nothing secret goes to the update server: a proxy the user has set is used.
TEST_F(UpdateCheck, GoesThroughTheEnvironmentsProxy)
{
    // The proxy answers `9.9.9`, a newer version.
    kestrane::test::RawHttpServer proxy({{kestrane::test::RawHttpServer::reply("9.9.9")}});
    // The update server points at a closed port, so success can only come through the proxy.
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(VersionServer::closedPort());
    Extras::Testing::SetUpdateServer(QString::fromStdString(unreachable));
    // Both spellings of `no_proxy` are emptied so that loopback is not excluded from proxying.
    ScopedEnvironment environment({{"http_proxy", proxy.url()}, {"no_proxy", ""}, {"NO_PROXY", ""}});

    Extras::UpdateError error;
    EXPECT_TRUE(Extras::CheckUpdate(error));
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1U);
    // The request line carries the full target URL, which is the form a proxy receives.
    EXPECT_TRUE(requests[0].starts_with("GET " + unreachable + "/auto-update/kestrane/version.txt HTTP/1.1\r\n"))
        << requests[0];
}

// The request as the build settings make it: HTTPS, the fixed path, 15 s.
TEST(UpdateCheckRequest, UsesTheBuildSettings)
{
    std::vector<Http::Request> sent;
    // This replacement transport records each request it is given and answers 200 with the current
    // version.
    Extras::Testing::SetUpdateTransport([&sent](const Http::Request& request) {
        sent.push_back(request);
        Http::Result result;
        result.status = 200;
        result.body = "1.1.0";
        return result;
    });
    Extras::UpdateError error;
    // The version is equal, so nothing is offered and the result is false.
    EXPECT_FALSE(Extras::CheckUpdate(error));
    // No fixture exists here, so the overrides are reset by hand before the checks run.
    Extras::Testing::Reset();

    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].url, std::string(KESTRANE_UPDATE_SERVER) + "/auto-update/kestrane/version.txt");
    // `rfind` from position 0 acts as a starts-with test.
    EXPECT_EQ(sent[0].url.rfind("https://", 0), 0U);
    // Confirms the default timeout of 15000 ms.
    EXPECT_EQ(sent[0].timeoutMs, 15000);
    // Redirect following is turned on.
    EXPECT_TRUE(sent[0].followRedirects);
    // The request carries exactly these two headers, in this order.
    EXPECT_EQ(sent[0].headers,
              (std::vector<std::string>{"User-Agent: Kestrane/1.1.0 (Auto-Update)", "Cache-Control: no-cache"}));
    EXPECT_EQ(Extras::CurrentVersionText().toStdString(), "1.1.0");
}

struct NetworkCase {
    const char* name;
    long code;
    std::string message;
    std::string explanation;
};

void PrintTo(const NetworkCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no server, since each case replaces the transport; `TearDown` removes that replacement
// afterwards.
class UpdateCheckNetworkError : public ::testing::TestWithParam<NetworkCase> {
protected:
    void TearDown() override { Extras::Testing::Reset(); }
};

TEST_P(UpdateCheckNetworkError, ShowsTheDialogOfItsNumber)
{
    const NetworkCase& c = GetParam();
    // `c` is captured by reference; the parameter lives for the whole test.
    Extras::Testing::SetUpdateTransport([&c](const Http::Request&) {
        Http::Result result;
        // Only the error fields are set: the code comes from the case and the message is a fixed
        // text.
        result.error = c.code;
        result.errorMessage = "transport says no";
        return result;
    });
    EXPECT_TRUE(Extras::MenuCheckUpdate());
    const auto& records = Desktop::Testing::records();
    ASSERT_EQ(records.size(), 1U);
    expectDialog(records[0], {Desktop::Icon::Caution, "", c.message, c.explanation, "OK", ""});
}

// Build settings may end with "/" or not: the page goes under the address either way.
TEST(PageUnder, PutsThePathUnderTheAddressWithOrWithoutItsFinalSlash)
{
    // Each address with its expected page. Trailing slashes collapse to one, and a base path is
    // kept.
    const struct {
        const char* address;
        const char* expected;
    } cases[] = {
        {"https://www.kestrane.example", "https://www.kestrane.example/kestrane/"},
        {"https://www.kestrane.example/", "https://www.kestrane.example/kestrane/"},
        {"https://www.kestrane.example//", "https://www.kestrane.example/kestrane/"},
        {"https://www.kestrane.example/base", "https://www.kestrane.example/base/kestrane/"},
        {"https://www.kestrane.example/base/", "https://www.kestrane.example/base/kestrane/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/kestrane/"},
    };
    for (const auto& c : cases) {
        // Appends `/kestrane/` to the address and checks the full URL; the address is printed on
        // failure.
        EXPECT_EQ(Extras::PageUnder(QString::fromLatin1(c.address), QStringLiteral("/kestrane/")).toString(),
                  QString::fromLatin1(c.expected))
            << c.address;
    }
}

// Four numbers have dedicated texts. Any other number, such as -1005 or -20060, gets a generic
// "Erreur <number>" message with the transport's text as the explanation.
INSTANTIATE_TEST_SUITE_P(
    Numbers, UpdateCheckNetworkError,
    ::testing::Values(NetworkCase{"TimedOut", -1001, "Délai d'attente dépassé",
                                  "Le serveur met trop de temps à répondre. Réessayez dans quelques instants."},
                      NetworkCase{
                          "HostNotFound", -1003, "Serveur de mise à jour introuvable",
                          "Le nom du serveur n'a pas pu être résolu. Vérifiez votre connexion Internet ou réessayez "
                          "ultérieurement."},
                      NetworkCase{"CannotConnect", -1004, "Connexion au serveur impossible",
                                  "Le serveur de mise à jour ne répond pas. Réessayez ultérieurement."},
                      NetworkCase{"NoInternet", -1009, "Connexion Internet requise",
                                  "Impossible de vérifier les mises à jour : aucune connexion Internet détectée.\n\n"
                                  "Vérifiez votre connexion filaire ou Wi-Fi."},
                      NetworkCase{"ConnectionLost", -1005, "Erreur -1005", "transport says no"},
                      NetworkCase{"OtherCurlError", -20060, "Erreur -20060", "transport says no"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
