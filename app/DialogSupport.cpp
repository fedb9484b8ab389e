#include "DialogSupport.h"

#include "ModuleLivebox.h"

#include <QCursor>
#include <QGuiApplication>

namespace DialogSupport {

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

bool Reconnect()
{
    ModuleLivebox::Disconnect();
    const BusyCursor busy;
    return ModuleLivebox::Connect();
}

} // namespace DialogSupport
