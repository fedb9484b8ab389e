#include "DialogSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace DialogSupport {

void centreOnMainScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace DialogSupport
