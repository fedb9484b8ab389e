#pragma once

// The three application-menu commands and the update check behind them.

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>

namespace Http {
struct Request;
struct Result;
} // namespace Http

namespace Extras {

// Bodies of the menu handlers bound to "mnuAbout", "mnuCheckUpdate" and "mnuDonate".
bool MenuAbout();
bool MenuCheckUpdate();
bool MenuDonate();

// Why an update check failed.
struct UpdateError {
    enum class Kind { None, Network, General } kind = Kind::None;
    long code = 0;   // Network: the transport error number (-1001, -1003, -1004, -1009, …)
    QString message; // Network: the transport's message; General: the French text shown
};

// True when the server offers a newer version (the offer has been shown);
// false when it does not, or when the check failed (error.kind says so).
bool CheckUpdate(UpdateError& error);
bool IsValidVersionFormat(const QString& text);
qint64 CompareVersions(const QString& a, const QString& b);
void ShowAboutDialog();

// Used inside the module; public so that they can be tested on their own.
QString CurrentVersionText(); // "1.1.0": major.minor.bug of the version data
QUrl UpdateFileUrl();         // <update server>/auto-update/kestrane/version.txt
QUrl DownloadPageUrl();       // <web site>/kestrane/
QUrl WebSiteUrl();            // the about box's link
// The page at path ("/…") under a build setting's address, written with or without its final "/".
QUrl PageUnder(const QString& address, const QString& path);
// The dialog of a failed check (network error by number, or the check's own text).
void ShowUpdateErrorDialog(const UpdateError& error);

namespace Testing {

// The update check's server in place of the build setting ("http://127.0.0.1:N").
void SetUpdateServer(const QString& server);
// The check's time-out in place of 15 s.
void SetUpdateTimeoutMs(long timeoutMs);
// Replaces the HTTP transport of the check; an empty function restores libcurl.
void SetUpdateTransport(std::function<Http::Result(const Http::Request&)> transport);
// Back to the build settings, 15 s and the real transport.
void Reset();

} // namespace Testing

} // namespace Extras
