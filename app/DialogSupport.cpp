/*
 * Drops the current session, then logs in again while the busy cursor shows.
 */
#include "DialogSupport.h"

#include "ModuleLivebox.h"

#include <QCursor>
#include <QGuiApplication>

namespace DialogSupport {

bool Reconnect()
{
    ModuleLivebox::Disconnect();
    const BusyCursor busy;
    return ModuleLivebox::Connect();
}

} // namespace DialogSupport
