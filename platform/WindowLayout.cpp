/*
 * Places windows on the main screen and builds the shared Annuler/Valider button row.
 */
#include "WindowLayout.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace WindowLayout {

void centreOnMainScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window's size, without its frame. With no primary screen, the window is not
        // moved.
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

ValidationRow makeValidationRow(QWidget* dialog, QWidget* leading)
{
    ValidationRow row;
    row.btnAnnuler = new QPushButton(QStringLiteral("Annuler"), dialog);
    row.btnAnnuler->setObjectName(QStringLiteral("btnAnnuler"));
    // Without autoDefault, giving Annuler the focus does not make it the button that Return
    // presses.
    row.btnAnnuler->setAutoDefault(false);

    row.btnValider = new QPushButton(QStringLiteral("Valider"), dialog);
    row.btnValider->setObjectName(QStringLiteral("btnValider"));
    row.btnValider->setDefault(true);

    // The layout has no parent, so the caller must add it to the dialog's layout.
    row.layout = new QHBoxLayout;
    if (leading != nullptr) {
        row.layout->addWidget(leading);
    }
    row.layout->addStretch();
    row.layout->addWidget(row.btnAnnuler);
    row.layout->addWidget(row.btnValider);
    return row;
}

} // namespace WindowLayout
