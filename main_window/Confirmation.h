#pragma once

// The main window's confirmations: a message dialog whose cancel button reads "Annuler".

#include "Desktop.h"

#include <QString>

namespace Confirmation {

inline Desktop::Button Ask(Desktop::Icon icon, const QString& message, const QString& explanation,
                           const QString& action, const QString& alternate = QString())
{
    Desktop::MessageDialog dialog;
    dialog.icon = icon;
    dialog.message = message;
    dialog.explanation = explanation;
    dialog.actionCaption = action;
    dialog.alternateCaption = alternate;
    dialog.cancelCaption = QStringLiteral("Annuler");
    return Desktop::showMessageDialog(dialog);
}

} // namespace Confirmation
