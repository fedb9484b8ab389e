// The update check: the maker's version file against the running version.

#include "Desktop.h"
#include "Extras.h"
#include "HttpClient.h"
#include "KestraneConfig.h"

#include <QStringList>

#include <cstddef>
#include <limits>

namespace Extras {

namespace {

// The default time-out; SetUpdateTimeoutMs overrides it and Reset restores it.
constexpr long kUpdateTimeoutMs = 15000;
// The version file is one short line; anything longer is not a version file.
constexpr std::size_t kVersionFileMaxBytes = 64 * 1024;
// Appended to the update server's address by PageUnder to form UpdateFileUrl().
constexpr auto kVersionFilePath = "/auto-update/kestrane/version.txt";
constexpr auto kDownloadPagePath = "/kestrane/";

// Settings shared by UpdateFileUrl, CheckUpdate and the Testing setters; an empty transport makes
// CheckUpdate call Http::perform.
struct CheckState {
    QString server = QStringLiteral(KESTRANE_UPDATE_SERVER);
    long timeoutMs = kUpdateTimeoutMs;
    std::function<Http::Result(const Http::Request&)> transport;
};

// A function-local static, so it is built on first use by either a check or a test setter.
CheckState& state()
{
    static CheckState s;
    return s;
}

// Accepts only nonempty runs of the digits 0 to 9: "12" passes, while "", "+1" and "1a" fail.
bool isPlainNumber(const QString& part)
{
    if (part.isEmpty()) {
        return false;
    }
    for (const QChar c : part) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// The number a version part holds: optional sign and leading digits after the
// white space is removed, 0 when there are none; saturates at the 64-bit limits.
qint64 partValue(const QString& text)
{
    const QString part = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // Allows one leading sign; a "+" is simply skipped.
    if (i < part.size() && (part[i] == u'-' || part[i] == u'+')) {
        negative = part[i] == u'-';
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
        const int digit = part[i].unicode() - u'0';
        // Checks before multiplying whether value * 10 + digit would pass the maximum; if so, it
        // clamps to the maximum and skips the remaining digits, so a 20-digit part gives the
        // maximum (or its negative).
        if (value > (kMax - digit) / 10) {
            value = kMax;
            for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {}
            break;
        }
        value = value * 10 + digit;
    }
    // Anything after the digits is ignored: " 7beta" gives 7, "x" gives 0 and "-3" gives -3.
    return negative ? -value : value;
}

// Writes the dialog's headline into message and returns its explanation; four transport codes get
// fixed French texts, and any other shows "Erreur <code>" with the transport's own message.
QString networkExplanation(long code, const QString& transportMessage, QString& message)
{
    switch (code) {
    case Http::kTimedOut:
        message = QStringLiteral("Délai d'attente dépassé");
        return QStringLiteral("Le serveur met trop de temps à répondre. Réessayez dans quelques instants.");
    case Http::kCannotFindHost:
        message = QStringLiteral("Serveur de mise à jour introuvable");
        return QStringLiteral("Le nom du serveur n'a pas pu être résolu. Vérifiez votre connexion Internet ou "
                              "réessayez ultérieurement.");
    case Http::kCannotConnectToHost:
        message = QStringLiteral("Connexion au serveur impossible");
        return QStringLiteral("Le serveur de mise à jour ne répond pas. Réessayez ultérieurement.");
    case Http::kNotConnectedToInternet:
        message = QStringLiteral("Connexion Internet requise");
        return QStringLiteral("Impossible de vérifier les mises à jour : aucune connexion Internet détectée.\n\n"
                              "Vérifiez votre connexion filaire ou Wi-Fi.");
    default:
        message = u"Erreur " + QString::number(code);
        return transportMessage;
    }
}

void showNewerVersionDialog(const QString& serverVersion, const QString& currentVersion)
{
    Desktop::MessageDialog dialog;
    dialog.icon = Desktop::Icon::None;
    dialog.message = u"Une version plus récente (" + serverVersion + u") est disponible.";
    dialog.explanation = u"Vous utilisez actuellement la version " + currentVersion + u'.';
    dialog.actionCaption = QStringLiteral("Télécharger");
    dialog.cancelCaption = QStringLiteral("Annuler");
    // Only the action button opens the download page; cancelling does nothing more.
    if (Desktop::showMessageDialog(dialog) == Desktop::Button::Action) {
        Desktop::openUrl(DownloadPageUrl());
    }
}

} // namespace

QString CurrentVersionText()
{
    // Built from the major, minor and bug numbers set at build time, joined by dots.
    return QString::number(KESTRANE_VERSION_MAJOR) + u'.' + QString::number(KESTRANE_VERSION_MINOR) + u'.'
           + QString::number(KESTRANE_VERSION_BUG);
}

QUrl UpdateFileUrl()
{
    return PageUnder(state().server, QLatin1String(kVersionFilePath));
}

QUrl DownloadPageUrl()
{
    return PageUnder(QStringLiteral(KESTRANE_WEBSITE), QLatin1String(kDownloadPagePath));
}

QUrl WebSiteUrl()
{
    // Unlike DownloadPageUrl, this uses the site address as written, without PageUnder's slash
    // handling.
    return QUrl(QStringLiteral(KESTRANE_WEBSITE));
}

bool IsValidVersionFormat(const QString& text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() < 2 || parts.size() > 3) {
        return false;
    }
    for (const QString& part : parts) {
        // Plain decimal digits only: no sign, so no part can be below zero.
        if (!isPlainNumber(part.trimmed())) {
            return false;
        }
    }
    return true;
}

// Compares part by part as numbers and returns 1, -1 or 0; a missing part counts as 0, so "1.2"
// equals "1.2.0", and "1.10" is greater than "1.9".
qint64 CompareVersions(const QString& a, const QString& b)
{
    const QStringList partsA = a.split(u'.');
    const QStringList partsB = b.split(u'.');
    const qsizetype n = std::max(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < partsA.size() ? partValue(partsA[i]) : 0;
        const qint64 y = i < partsB.size() ? partValue(partsB[i]) : 0;
        if (x > y) {
            return 1;
        }
        if (x < y) {
            return -1;
        }
    }
    return 0;
}

bool CheckUpdate(UpdateError& error)
{
    // Cleared first so that a reused UpdateError never carries an earlier failure; false together
    // with kind None means up to date.
    error = {};
    const QString current = CurrentVersionText();

    Http::Request request;
    request.method = "GET";
    // The fully encoded form, so the transport receives a percent-encoded address.
    request.url = UpdateFileUrl().toString(QUrl::FullyEncoded).toStdString();
    request.headers = {
        QString(u"User-Agent: Kestrane/" + current + u" (Auto-Update)").toStdString(),
        "Cache-Control: no-cache",
    };
    request.timeoutMs = state().timeoutMs;
    // A moved file is followed, as the desktop platforms' URL loading does, up to
    // Http::kMaxRedirects times: a redirect loop ends there.
    request.followRedirects = true;
    request.maxBodyBytes = kVersionFileMaxBytes;
    // Nothing secret goes out: users behind a proxy reach the server through it.
    request.useEnvironmentProxy = true;

    // A transport set by the tests replaces the real HTTP call.
    const Http::Result reply = state().transport ? state().transport(request) : Http::perform(request);
    const bool tooLarge = reply.error == Http::kReplyTooLarge;
    // The status first: an error page may well hold something that looks like a
    // version, or be longer than a version file (its status came before it).
    const bool statusKnown = reply.ok() || (tooLarge && reply.status != 0);
    // Checked before the size and body: a 404 page is reported as "HTTP 404" even if it was cut
    // off, while a status of 0 on an oversized reply means no status was received.
    if (statusKnown && reply.status != 200) {
        error.kind = UpdateError::Kind::General;
        error.message =
            u"Erreur serveur (HTTP " + QString::number(reply.status) + u") lors de la vérification de mise à jour.";
        return false;
    }
    // Over 64 KiB with a 200 status or no known status.
    if (tooLarge) {
        // Not a version file; its content is too long to repeat in a dialog.
        error.kind = UpdateError::Kind::General;
        error.message = QStringLiteral("Format de version invalide reçu du serveur (…).");
        return false;
    }
    // Any other transport failure keeps its number and message for networkExplanation.
    if (!reply.ok()) {
        error.kind = UpdateError::Kind::Network;
        error.code = reply.error;
        error.message = QString::fromStdString(reply.errorMessage);
        return false;
    }
    // Trimmed so that a trailing newline in the file does not fail the format check.
    const QString serverVersion = QString::fromStdString(reply.body).trimmed();
    if (serverVersion.isEmpty()) {
        error.kind = UpdateError::Kind::General;
        error.message = QStringLiteral("Réponse vide du serveur.");
        return false;
    }
    if (!IsValidVersionFormat(serverVersion)) {
        error.kind = UpdateError::Kind::General;
        error.message = u"Format de version invalide reçu du serveur (" + serverVersion + u").";
        return false;
    }
    // An equal or older server version returns false with no error, which MenuCheckUpdate reports
    // as up to date.
    if (CompareVersions(serverVersion, current) <= 0) {
        return false;
    }
    // Returns true once the offer has closed, whether or not the user chose to download.
    showNewerVersionDialog(serverVersion, current);
    return true;
}

void ShowUpdateErrorDialog(const UpdateError& error)
{
    Desktop::MessageDialog dialog;
    dialog.icon = Desktop::Icon::Caution;
    if (error.kind == UpdateError::Kind::Network) {
        // networkExplanation fills dialog.message through its out parameter and returns the
        // explanation.
        dialog.explanation = networkExplanation(error.code, error.message, dialog.message);
    } else {
        dialog.message = QStringLiteral("Erreur lors de la vérification");
        dialog.explanation = error.message;
    }
    Desktop::showMessageDialog(dialog);
}

bool MenuCheckUpdate()
{
    UpdateError error;
    const bool offered = CheckUpdate(error);
    // An error takes precedence; when a newer version was found, CheckUpdate has already shown its
    // own dialog, so nothing more appears.
    if (error.kind != UpdateError::Kind::None) {
        ShowUpdateErrorDialog(error);
    } else if (!offered) {
        Desktop::MessageDialog dialog;
        dialog.icon = Desktop::Icon::Note;
        dialog.title = QStringLiteral("Votre logiciel est à jour");
        dialog.message = QStringLiteral("Vous utilisez la dernière version disponible.");
        Desktop::showMessageDialog(dialog);
    }
    // Returns true in every case, once any dialog has closed.
    return true;
}

namespace Testing {

void SetUpdateServer(const QString& server)
{
    state().server = server;
}

void SetUpdateTimeoutMs(long timeoutMs)
{
    state().timeoutMs = timeoutMs;
}

void SetUpdateTransport(std::function<Http::Result(const Http::Request&)> transport)
{
    // An empty function brings back Http::perform through the test in CheckUpdate.
    state().transport = std::move(transport);
}

void Reset()
{
    // Assigning a fresh CheckState re-reads the build setting's server, restores 15 s and clears
    // the transport.
    state() = CheckState{};
}

} // namespace Testing

} // namespace Extras
