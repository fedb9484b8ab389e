// The about box.

#include "Desktop.h"
#include "Extras.h"

namespace Extras {

// Builds a note dialog whose message is the application name followed by CurrentVersionText(), for
// example "1.1.0", above a fixed French description.
void ShowAboutDialog()
{
    Desktop::MessageDialog dialog;
    dialog.icon = Desktop::Icon::Note;
    dialog.title = QStringLiteral("À propos de Kestrane");
    dialog.message = u"Kestrane " + CurrentVersionText();
    dialog.explanation =
        QStringLiteral("Application de contrôle pour les routeurs Orange Livebox 4, 5, 6, 7, W7 et S.\n\n"
                       "Permet la gestion du Wi-Fi, des sauvegardes, de la luminosité des LED, "
                       "du DECT et des actions système de votre Livebox.");
    dialog.actionCaption = QStringLiteral("Visiter le site");
    dialog.cancelCaption = QStringLiteral("OK");
    // OK is the default button, so pressing Return closes the box without opening the site.
    dialog.cancelIsDefault = true;
    // Only the action button opens WebSiteUrl(); any other result just closes the dialog.
    if (Desktop::showMessageDialog(dialog) == Desktop::Button::Action) {
        Desktop::openUrl(WebSiteUrl());
    }
}

// Returns true once the dialog has closed, whatever the user chose.
bool MenuAbout()
{
    ShowAboutDialog();
    return true;
}

} // namespace Extras
