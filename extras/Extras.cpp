// The donation command: one donation window at a time, modal.

#include "Extras.h"

#include "Wnd_DonateUser.h"

#include <QPointer>

namespace Extras {

namespace {

QPointer<Wnd_DonateUser>& openDonateWindow()
{
    static QPointer<Wnd_DonateUser> window;
    return window;
}

} // namespace

QUrl PageUnder(const QString& address, const QString& path)
{
    QUrl page = QUrl(address).adjusted(QUrl::StripTrailingSlash);
    // The one trailing slash Qt keeps is the root's.
    page.setPath((page.path() == u"/" ? QString() : page.path()) + path);
    return page;
}

bool MenuDonate()
{
    if (Wnd_DonateUser* open = openDonateWindow()) {
        open->raise();
        open->activateWindow();
        return true;
    }
    // A fresh window each time, so that it opens in its initial state.
    Wnd_DonateUser window;
    openDonateWindow() = &window;
    window.exec();
    return true;
}

} // namespace Extras
