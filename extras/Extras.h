#pragma once

// The three application-menu commands and the update check behind them.

#include <QString>
#include <QtGlobal>

namespace Extras {

// Bodies of the menu handlers bound to "mnuAbout", "mnuCheckUpdate" and "mnuDonate".
bool MenuAbout();
bool MenuCheckUpdate();
bool MenuDonate();

// Why an update check failed.
struct UpdateError {
    enum class Kind { None, Network, General } kind = Kind::None;
    long code = 0;    // Network: the transport error number (-1001, -1003, -1004, -1009, …)
    QString message;  // Network: the transport's message; General: the French text shown
};

// True when the server offers a newer version (the offer has been shown);
// false when it does not, or when the check failed (error.kind says so).
bool CheckUpdate(UpdateError& error);
bool IsValidVersionFormat(const QString& text);
qint64 CompareVersions(const QString& a, const QString& b);
void ShowAboutDialog();

} // namespace Extras
