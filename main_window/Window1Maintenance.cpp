// Maintenance buttons of the Actions tab: backup and restore through the
// operator's servers, reboot and factory reset. Restore, reboot and reset cut
// the router connection for minutes, so the application ends after them, once
// their command has gone out.
#include "Confirmation.h"
#include "Desktop.h"
#include "Window1.h"

namespace {

using Confirmation::Ask;
using Desktop::Button;
using Desktop::Icon;

// A blank line put between the paragraphs of a dialog's text.
const QString kParagraph = QStringLiteral("\n\n");

// A one-button information dialog whose answer is dropped: the user can only dismiss it.
void tell(const QString& message, const QString& explanation)
{
    Desktop::MessageDialog dialog;
    dialog.icon = Icon::Note;
    dialog.message = message;
    dialog.explanation = explanation;
    dialog.actionCaption = QStringLiteral("OK");
    Desktop::showMessageDialog(dialog);
}

// The command never reached the router (no session, nothing written): say so and
// keep the application, which still has its connection to offer.
void tellNotSent(const QString& sentence)
{
    Desktop::MessageDialog dialog;
    dialog.icon = Icon::Stop;
    // The router module's last error comes after a blank line, so the user sees why nothing was
    // sent.
    dialog.message = sentence + kParagraph + QString::fromStdString(ModuleLivebox::LastError());
    dialog.actionCaption = QStringLiteral("OK");
    Desktop::showMessageDialog(dialog);
}

} // namespace

void Window1::btnForceBackup_Pressed()
{
    // The action object lives until the handler returns, across every dialog and router call
    // below.
    const ModuleLivebox::Action action;
    // Any answer but the action button, such as Cancel, Escape or closing, leaves before anything
    // goes to the router.
    if (Ask(Icon::Question, QStringLiteral("Lancer une sauvegarde de la configuration ?"),
            QStringLiteral("La configuration actuelle de la Livebox (WiFi, redirections de ports, baux DHCP, etc.) "
                           "sera envoyée aux serveurs Orange."),
            QStringLiteral("Sauvegarder"))
        != Button::Action) {
        return;
    }

    // ForceBackup's result is not examined: the message below shows whatever it returned.
    Desktop::whileBusy([] { return ModuleLivebox::ForceBackup(); });

    tell(QStringLiteral("Sauvegarde lancée"),
         QStringLiteral("La sauvegarde a été déclenchée. Elle se termine généralement en quelques secondes.")
             + kParagraph
             + QStringLiteral("Vous pourrez vérifier la date de sauvegarde sous le commutateur "
                              "\"Sauvegarde automatique\"."));

    // The new backup date shows once the router has read it again.
    Desktop::whileBusy([this] { RefreshAllSwitches(); });
}

void Window1::btnForceRestore_Pressed()
{
    // Held for the whole handler, through both confirmations and the restore call.
    const ModuleLivebox::Action action;
    if (Ask(Icon::Caution, QStringLiteral("Restaurer la configuration depuis les serveurs Orange ?"),
            QStringLiteral("Les paramètres actuels de la Livebox seront remplacés par ceux de la dernière sauvegarde "
                           "disponible sur les serveurs Orange.")
                + kParagraph + QStringLiteral("La Livebox va redémarrer automatiquement."),
            QStringLiteral("Restaurer"))
        != Button::Action) {
        return;
    }
    // A second refusal point: restore goes ahead only after two action answers in a row.
    if (Ask(Icon::Caution, QStringLiteral("Dernière confirmation"),
            QStringLiteral("Internet sera indisponible pendant plusieurs minutes.") + kParagraph
                + QStringLiteral(
                    "L'application sera fermée car la connexion ne sera plus utilisable pendant ce délai."),
            QStringLiteral("Confirmer"))
        != Button::Action) {
        return;
    }

    // whileBusy drops the busy cursor before returning ForceRestore's result, so the message that
    // follows shows with the normal pointer.
    if (!Desktop::whileBusy([] { return ModuleLivebox::ForceRestore(); })) {
        tellNotSent(QStringLiteral("Impossible d'envoyer la commande de restauration à la Livebox."));
        // The application stays open here, since the router never got the command and the
        // connection still works.
        return;
    }

    tell(QStringLiteral("Restauration en cours"),
         QStringLiteral("La Livebox restaure sa configuration et va redémarrer. "
                        "Cette opération peut prendre plusieurs minutes."));
    // The modal message has been dismissed before this, so the user reads it before the event loop
    // ends; in test mode quit only records.
    Desktop::quit(0);
}

void Window1::btnReboot_Pressed()
{
    // Held for the whole handler, through the confirmation and the reboot call.
    const ModuleLivebox::Action action;
    if (Ask(Icon::Question, QStringLiteral("Redémarrer la Livebox ?"),
            QStringLiteral("Vos paramètres ne seront pas affectés, mais Internet sera indisponible pendant "
                           "1 à 2 minutes.")
                + kParagraph
                + QStringLiteral(
                    "L'application sera fermée car la connexion ne sera plus utilisable pendant ce délai."),
            QStringLiteral("Redémarrer"))
        != Button::Action) {
        return;
    }

    // A false result from Reboot keeps the application running and explains why.
    if (!Desktop::whileBusy([] { return ModuleLivebox::Reboot(); })) {
        tellNotSent(QStringLiteral("Impossible d'envoyer la commande de redémarrage à la Livebox."));
        return;
    }

    tell(QStringLiteral("Redémarrage en cours"),
         QStringLiteral("La Livebox redémarre. Cette opération peut prendre quelques minutes."));
    Desktop::quit(0);
}

void Window1::btnReset_Pressed()
{
    // Held for the whole handler, through every dialog and router call below.
    const ModuleLivebox::Action action;
    if (Ask(Icon::Caution, QStringLiteral("Réinitialiser la Livebox aux paramètres d'usine ?"),
            QStringLiteral("Cette opération est irréversible et effacera tous vos réglages : WiFi, redirections de "
                           "ports, baux DHCP, mot de passe administrateur, etc."),
            QStringLiteral("Réinitialiser"))
        != Button::Action) {
        return;
    }

    // With the automatic backup on, the router would put the current settings
    // back after the reset: offer to turn it off first.
    if (ModuleLivebox::APIExists("NMC.OrangeServices", "getBackupEnable") && ModuleLivebox::GetAutoBackupState()) {
        // Three outcomes: Action turns the automatic backup off first, Cancel stops everything,
        // and any other answer keeps the backup and goes on to the reset.
        const Button choice =
            Ask(Icon::Question, QStringLiteral("La sauvegarde automatique est activée."),
                QStringLiteral("Après la réinitialisation, votre configuration actuelle sera automatiquement "
                               "restaurée depuis les serveurs Orange.")
                    + kParagraph
                    + QStringLiteral("Souhaitez-vous désactiver cette sauvegarde automatique avant de réinitialiser ?"),
                QStringLiteral("Désactiver et réinitialiser"), QStringLiteral("Conserver et réinitialiser"));
        if (choice == Button::Cancel) {
            return;
        }
        if (choice == Button::Action) {
            // SetAutoBackup's result is not checked; the final confirmation follows either way.
            Desktop::whileBusy([] { return ModuleLivebox::SetAutoBackup(false); });
        }
    }

    // Asked even after the backup question, so a reset always needs this last action answer.
    if (Ask(Icon::Caution, QStringLiteral("Dernière confirmation"),
            QStringLiteral("La Livebox va redémarrer et perdre tous ses paramètres. L'application sera fermée car la "
                           "connexion ne sera plus utilisable pendant plusieurs minutes."),
            QStringLiteral("Confirmer"))
        != Button::Action) {
        return;
    }

    // Only a false result from Reset keeps the application open.
    if (!Desktop::whileBusy([] { return ModuleLivebox::Reset(); })) {
        tellNotSent(QStringLiteral("Impossible d'envoyer la commande de réinitialisation à la Livebox."));
        return;
    }

    tell(QStringLiteral("Réinitialisation en cours"),
         QStringLiteral("La Livebox est en train de revenir à ses paramètres d'usine. "
                        "Cette opération peut prendre quelques minutes."));
    // Reached only once Reset has reported success and the message has been dismissed.
    Desktop::quit(0);
}
