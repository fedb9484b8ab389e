// The four maintenance buttons of the Actions tab: their dialogs, the commands
// they send, in which order, and when the application ends.

#include "Delivery.h"
#include "WindowFixture.h"

#include <QPushButton>
#include <QtTest/QTest>

namespace {

using Desktop::Button;
using Desktop::Icon;
using Desktop::MessageDialog;
using Json = kestrane::test::TestRouter::Json;
using kestrane::test::Delivery;

// Builds the expected dialog. Title and cancelIsDefault are left at their defaults because
// expectSameDialog checks them against fixed values, not against this object. Cancel and alternate
// default to empty strings, so a dialog built with only an action caption (the "OK" notices) also
// asserts that it has no other button.
MessageDialog dialog(Icon icon, const QString& message, const QString& explanation, const QString& action,
                     const QString& cancel = QString(), const QString& alternate = QString())
{
    MessageDialog d;
    d.icon = icon;
    d.message = message;
    d.explanation = explanation;
    d.actionCaption = action;
    d.cancelCaption = cancel;
    d.alternateCaption = alternate;
    return d;
}

const QString kCancel = QStringLiteral("Annuler");

// Each expected text is compared in full by expectSameDialog, and
// EveryDialogAndCommandOfTheFourFlows lists these constants in the order each flow shows them.
const MessageDialog kBackupAsk =
    dialog(Icon::Question, QStringLiteral("Lancer une sauvegarde de la configuration ?"),
           QStringLiteral("La configuration actuelle de la Livebox (WiFi, redirections de ports, baux DHCP, etc.) sera "
                          "envoyée aux serveurs Orange."),
           QStringLiteral("Sauvegarder"), kCancel);
// The closing notices use Icon::Note and a single "OK" button. Each flow's last queued answer is
// the press that closes one of them.
const MessageDialog kBackupDone = dialog(
    Icon::Note, QStringLiteral("Sauvegarde lancée"),
    QStringLiteral("La sauvegarde a été déclenchée. Elle se termine généralement en quelques secondes.\n\n"
                   "Vous pourrez vérifier la date de sauvegarde sous le commutateur \"Sauvegarde automatique\"."),
    QStringLiteral("OK"));
const MessageDialog kRestoreAsk =
    dialog(Icon::Caution, QStringLiteral("Restaurer la configuration depuis les serveurs Orange ?"),
           QStringLiteral("Les paramètres actuels de la Livebox seront remplacés par ceux de la dernière sauvegarde "
                          "disponible sur les serveurs Orange.\n\nLa Livebox va redémarrer automatiquement."),
           QStringLiteral("Restaurer"), kCancel);
// This message is the same as kResetLast's. The event strings built by press therefore cannot tell
// the two apart; only the button pressed and the dialog list checked in
// EveryDialogAndCommandOfTheFourFlows do.
const MessageDialog kRestoreLast =
    dialog(Icon::Caution, QStringLiteral("Dernière confirmation"),
           QStringLiteral("Internet sera indisponible pendant plusieurs minutes.\n\n"
                          "L'application sera fermée car la connexion ne sera plus utilisable pendant ce délai."),
           QStringLiteral("Confirmer"), kCancel);
const MessageDialog kRestoreDone = dialog(
    Icon::Note, QStringLiteral("Restauration en cours"),
    QStringLiteral("La Livebox restaure sa configuration et va redémarrer. Cette opération peut prendre plusieurs "
                   "minutes."),
    QStringLiteral("OK"));
const MessageDialog kRebootAsk = dialog(
    Icon::Question, QStringLiteral("Redémarrer la Livebox ?"),
    QStringLiteral("Vos paramètres ne seront pas affectés, mais Internet sera indisponible pendant 1 à 2 minutes.\n\n"
                   "L'application sera fermée car la connexion ne sera plus utilisable pendant ce délai."),
    QStringLiteral("Redémarrer"), kCancel);
const MessageDialog kRebootDone = dialog(
    Icon::Note, QStringLiteral("Redémarrage en cours"),
    QStringLiteral("La Livebox redémarre. Cette opération peut prendre quelques minutes."), QStringLiteral("OK"));
const MessageDialog kResetAsk = dialog(
    Icon::Caution, QStringLiteral("Réinitialiser la Livebox aux paramètres d'usine ?"),
    QStringLiteral("Cette opération est irréversible et effacera tous vos réglages : WiFi, redirections de ports, "
                   "baux DHCP, mot de passe administrateur, etc."),
    QStringLiteral("Réinitialiser"), kCancel);
// This is the only dialog with an alternate caption. In kFlowCases, Action here leads to
// enableNetworkBR before the last confirmation, Alternate goes straight to it, and Cancel ends the
// flow.
const MessageDialog kResetBackupQuestion = dialog(
    Icon::Question, QStringLiteral("La sauvegarde automatique est activée."),
    QStringLiteral("Après la réinitialisation, votre configuration actuelle sera automatiquement restaurée depuis "
                   "les serveurs Orange.\n\nSouhaitez-vous désactiver cette sauvegarde automatique avant de "
                   "réinitialiser ?"),
    QStringLiteral("Désactiver et réinitialiser"), kCancel, QStringLiteral("Conserver et réinitialiser"));
const MessageDialog kResetLast =
    dialog(Icon::Caution, QStringLiteral("Dernière confirmation"),
           QStringLiteral("La Livebox va redémarrer et perdre tous ses paramètres. L'application sera fermée car la "
                          "connexion ne sera plus utilisable pendant plusieurs minutes."),
           QStringLiteral("Confirmer"), kCancel);
const MessageDialog kResetDone =
    dialog(Icon::Note, QStringLiteral("Réinitialisation en cours"),
           QStringLiteral("La Livebox est en train de revenir à ses paramètres d'usine. Cette opération peut prendre "
                          "quelques minutes."),
           QStringLiteral("OK"));

// The SCOPED_TRACE carries the expected message, so a failing field names the dialog it belongs to
// when several are checked in a loop.
void expectSameDialog(const MessageDialog& shown, const MessageDialog& expected)
{
    SCOPED_TRACE(expected.message.toStdString());
    EXPECT_EQ(shown.icon, expected.icon);
    EXPECT_TRUE(shown.title.isEmpty());
    EXPECT_EQ(shown.message, expected.message);
    EXPECT_EQ(shown.explanation, expected.explanation);
    EXPECT_EQ(shown.actionCaption, expected.actionCaption);
    EXPECT_EQ(shown.cancelCaption, expected.cancelCaption);
    EXPECT_EQ(shown.alternateCaption, expected.alternateCaption);
    EXPECT_FALSE(shown.cancelIsDefault);
}

// What the router knows of the automatic backup before a flow.
enum class Backup { On, Off, NoOrangeServices };

// A flow test calls prepare before press, because press opens the window and so must find the
// router state already set.
class MaintenanceFixture : public WindowFixture {
protected:
    void prepare(Backup backup)
    {
        // networkConfig.Enable is true only for Backup::On. For Off and NoOrangeServices the reset
        // flow either reads false through NMC.NetworkConfig/get or never reads it, and in both
        // cases skips the backup question.
        router.editState([&](Json& state) { state["networkConfig"]["Enable"] = backup == Backup::On; });
        if (backup == Backup::NoOrangeServices) {
            // Without this service, the getBackupEnable probe is still sent (kProbe appears in
            // ResetWithoutBackupService), but the flow then goes straight to the last
            // confirmation, with no kBackupState call.
            router.removeService("NMC.OrangeServices");
        } else {
            // Off and On both answer true here. What separates them is only the Enable value set
            // above, read later through kBackupState.
            replyStatus("NMC.OrangeServices", "getBackupEnable", true);
        }
    }

    // Opens the window, presses the button with the queued answers and gives
    // back what happened, in order: "dialog: <message>", "call: <service/method>", "quit".
    std::vector<std::string> press(const char* buttonName, const std::vector<Button>& answers)
    {
        Window1* window = open();
        auto* button = window->findChild<QPushButton*>(QLatin1String(buttonName));
        // EXPECT rather than ASSERT, because this function returns a value; a missing button is
        // instead guarded at the click and yields an empty event list.
        EXPECT_NE(button, nullptr);
        EXPECT_TRUE(button != nullptr && button->isEnabled());
        // Clearing requests after open() keeps the window's opening calls out of serviceCalls, so
        // seen starts at zero on calls the click alone caused.
        router.clearRequests();
        Desktop::Testing::reset();
        // Answers are queued before the click and consumed one per dialog in order. For example,
        // {Action, Cancel} on btnForceRestore confirms the first dialog and cancels "Dernière
        // confirmation".
        for (const Button answer : answers) {
            Desktop::Testing::queueButton(answer);
        }

        std::vector<std::string> events;
        std::size_t seen = 0;
        // seen persists across invocations, so each recorded call is appended exactly once,
        // whether it is flushed by a dialog or by the final flush.
        const auto newCalls = [&] {
            const Calls calls = router.serviceCalls();
            for (; seen < calls.size(); ++seen) {
                events.push_back("call: " + calls[seen]);
            }
        };
        // Pending calls are flushed before each dialog or quit is logged, so a call made between
        // two dialogs lands between their entries, as kFlowCases expects.
        Desktop::Testing::setOnShow([&](const Desktop::Testing::Record& record) {
            newCalls();
            if (record.kind == Desktop::Testing::Record::Kind::Quit) {
                // A nonzero exit code gets its own text, so any expected list ending in "quit"
                // fails on it.
                events.push_back(record.exitCode == 0 ? "quit" : "quit with another code");
            } else {
                events.push_back("dialog: " + record.dialog.message.toStdString());
            }
        });
        if (button != nullptr) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // This catches calls made after the last dialog, such as the refresh that withRefresh
        // appends after "Sauvegarde lancée".
        newCalls();
        // The hook captures events and seen by reference. It is removed before they go out of
        // scope, so a later dialog cannot write through dangling references.
        Desktop::Testing::setOnShow(nullptr);
        return events;
    }
};

// ---- Every dialog, character for character, and the commands' parameters -------------

class MaintenanceTest : public MaintenanceFixture {};

TEST_F(MaintenanceTest, EveryDialogAndCommandOfTheFourFlows)
{
    struct Flow {
        const char* button;
        std::vector<Button> answers;
        std::vector<MessageDialog> dialogs;
        std::string command; // service/method
        std::string parameters;
    };
    const std::vector<Flow> flows = {
        {"btnForceBackup",
         {Button::Action, Button::Action},
         {kBackupAsk, kBackupDone},
         "NMC.NetworkConfig/launchNetworkBackup",
         R"({"delay":true})"},
        {"btnForceRestore",
         {Button::Action, Button::Action, Button::Action},
         {kRestoreAsk, kRestoreLast, kRestoreDone},
         "NMC.NetworkConfig/launchNetworkRestore",
         ""},
        {"btnReboot",
         {Button::Action, Button::Action},
         {kRebootAsk, kRebootDone},
         "NMC/reboot",
         R"({"reason":"GUI_Reboot"})"},
        {"btnReset",
         {Button::Action, Button::Action, Button::Action, Button::Action},
         {kResetAsk, kResetBackupQuestion, kResetLast, kResetDone},
         "NMC/reset",
         ""},
    };
    // Preparing Backup::On once makes the reset ask the backup question. Its Action answer picks
    // "Désactiver et réinitialiser", which the final checks rely on.
    prepare(Backup::On);
    for (const Flow& flow : flows) {
        SCOPED_TRACE(flow.button);
        press(flow.button, flow.answers);
        const auto shown = dialogs();
        // ASSERT so that the index loop below never reads past either vector.
        ASSERT_EQ(shown.size(), flow.dialogs.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            expectSameDialog(shown[i].dialog, flow.dialogs[i]);
        }
        // The command is split at the first '/': "NMC.NetworkConfig/launchNetworkBackup" gives
        // service "NMC.NetworkConfig" and method "launchNetworkBackup", and "NMC/reboot" gives
        // "NMC" and "reboot".
        const std::string service = flow.command.substr(0, flow.command.find('/'));
        const std::string method = flow.command.substr(flow.command.find('/') + 1);
        const auto sent = parametersOf(service, method);
        // Each command must have been sent exactly once in its flow.
        ASSERT_EQ(sent.size(), 1u);
        // An empty expectation (restore, reset) checks only the count, not the payload.
        if (!flow.parameters.empty()) {
            EXPECT_EQ(sent.front().dump(), flow.parameters);
        }
        // The window is destroyed so that the next flow's press opens a fresh one.
        Window1::destroyInstance();
    }
    // The reset's "Désactiver et réinitialiser" turned the automatic backup off first.
    const auto disable = parametersOf("NMC.NetworkConfig", "enableNetworkBR");
    // Exactly one enableNetworkBR across all four flows, since only the reset flow sends it.
    ASSERT_EQ(disable.size(), 1u);
    EXPECT_EQ(disable.front().dump(), R"({"state":false})");
}

// ---- Paths through the flows -------------------------------------------------------------

struct FlowCase {
    const char* name;
    const char* button;
    Backup backup;
    std::vector<Button> answers;
    std::vector<std::string> events;
};

// Lets gtest print a case by its name rather than as raw struct bytes.
void PrintTo(const FlowCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes the events by value and appends the calls of refreshCalls(true), in their order, each with
// the "call: " prefix press uses.
std::vector<std::string> withRefresh(std::vector<std::string> events)
{
    for (const std::string& call : refreshCalls(true)) {
        events.push_back("call: " + call);
    }
    return events;
}

// These are the calls the reset flow makes before its last confirmation, in this order: probe,
// then backup state, then (only when disabling) enableNetworkBR.
const std::string kProbe = "call: NMC.OrangeServices/getBackupEnable";
const std::string kBackupState = "call: NMC.NetworkConfig/get";
const std::string kDisableBackup = "call: NMC.NetworkConfig/enableNetworkBR";

// Each case lists the queued answers and the exact events. Cancelled paths show no calls and no
// quit, and the backup path never quits but refreshes instead.
const FlowCase kFlowCases[] = {
    {"BackupCancelled",
     "btnForceBackup",
     Backup::On,
     {Button::Cancel},
     {"dialog: Lancer une sauvegarde de la configuration ?"}},
    {"BackupThenRefresh",
     "btnForceBackup",
     Backup::On,
     {Button::Action, Button::Action},
     withRefresh({"dialog: Lancer une sauvegarde de la configuration ?", "call: NMC.NetworkConfig/launchNetworkBackup",
                  "dialog: Sauvegarde lancée"})},
    {"RestoreCancelledFirst",
     "btnForceRestore",
     Backup::On,
     {Button::Cancel},
     {"dialog: Restaurer la configuration depuis les serveurs Orange ?"}},
    {"RestoreCancelledLast",
     "btnForceRestore",
     Backup::On,
     {Button::Action, Button::Cancel},
     {"dialog: Restaurer la configuration depuis les serveurs Orange ?", "dialog: Dernière confirmation"}},
    {"RestoreThenQuit",
     "btnForceRestore",
     Backup::On,
     {Button::Action, Button::Action, Button::Action},
     {"dialog: Restaurer la configuration depuis les serveurs Orange ?", "dialog: Dernière confirmation",
      "call: NMC.NetworkConfig/launchNetworkRestore", "dialog: Restauration en cours", "quit"}},
    {"RebootCancelled", "btnReboot", Backup::On, {Button::Cancel}, {"dialog: Redémarrer la Livebox ?"}},
    {"RebootThenQuit",
     "btnReboot",
     Backup::On,
     {Button::Action, Button::Action},
     {"dialog: Redémarrer la Livebox ?", "call: NMC/reboot", "dialog: Redémarrage en cours", "quit"}},
    {"ResetCancelledFirst",
     "btnReset",
     Backup::On,
     {Button::Cancel},
     {"dialog: Réinitialiser la Livebox aux paramètres d'usine ?"}},
    {"ResetWithoutBackupService",
     "btnReset",
     Backup::NoOrangeServices,
     {Button::Action, Button::Action, Button::Action},
     {"dialog: Réinitialiser la Livebox aux paramètres d'usine ?", kProbe, "dialog: Dernière confirmation",
      "call: NMC/reset", "dialog: Réinitialisation en cours", "quit"}},
    {"ResetWithBackupOff",
     "btnReset",
     Backup::Off,
     {Button::Action, Button::Action, Button::Action},
     {"dialog: Réinitialiser la Livebox aux paramètres d'usine ?", kProbe, kBackupState,
      "dialog: Dernière confirmation", "call: NMC/reset", "dialog: Réinitialisation en cours", "quit"}},
    {"ResetWithBackupOffCancelledLast",
     "btnReset",
     Backup::Off,
     {Button::Action, Button::Cancel},
     {"dialog: Réinitialiser la Livebox aux paramètres d'usine ?", kProbe, kBackupState,
      "dialog: Dernière confirmation"}},
    {"ResetDisablingBackup",
     "btnReset",
     Backup::On,
     {Button::Action, Button::Action, Button::Action, Button::Action},
     {"dialog: Réinitialiser la Livebox aux paramètres d'usine ?", kProbe, kBackupState,
      "dialog: La sauvegarde automatique est activée.", kDisableBackup, "dialog: Dernière confirmation",
      "call: NMC/reset", "dialog: Réinitialisation en cours", "quit"}},
    {"ResetKeepingBackup",
     "btnReset",
     Backup::On,
     {Button::Action, Button::Alternate, Button::Action, Button::Action},
     {"dialog: Réinitialiser la Livebox aux paramètres d'usine ?", kProbe, kBackupState,
      "dialog: La sauvegarde automatique est activée.", "dialog: Dernière confirmation", "call: NMC/reset",
      "dialog: Réinitialisation en cours", "quit"}},
    {"ResetCancelledAtBackupQuestion",
     "btnReset",
     Backup::On,
     {Button::Action, Button::Cancel},
     {"dialog: Réinitialiser la Livebox aux paramètres d'usine ?", kProbe, kBackupState,
      "dialog: La sauvegarde automatique est activée."}},
    {"ResetDisablingBackupCancelledLast",
     "btnReset",
     Backup::On,
     {Button::Action, Button::Action, Button::Cancel},
     {"dialog: Réinitialiser la Livebox aux paramètres d'usine ?", kProbe, kBackupState,
      "dialog: La sauvegarde automatique est activée.", kDisableBackup, "dialog: Dernière confirmation"}},
};

class MaintenancePathTest : public MaintenanceFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(MaintenancePathTest, DialogsCommandsAndQuitInOrder)
{
    const FlowCase& c = GetParam();
    prepare(c.backup);
    EXPECT_EQ(press(c.button, c.answers), c.events);
}

// Test names come from FlowCase::name, so each name must be a unique valid identifier.
INSTANTIATE_TEST_SUITE_P(Flows, MaintenancePathTest, ::testing::ValuesIn(kFlowCases),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// ---- Restore, reboot and reset that may not reach the router -----------------------------------

// A router that reads the command and drops the connection (as a rebooting one
// does) has it: the notice and the end follow. A command that never left (no
// session, nothing written) is told as such and the application stays.
struct DeliveryCommand {
    const char* name;
    const char* button;
    // Every list ends with the OK of the closing notice. The reset list has no answer for the
    // backup question, because the delivery test runs without the backup service.
    std::vector<Button> answers; // up to the last confirmation, then the final dialog's OK
    std::string service;
    std::string method;
    MessageDialog notice;
    // This is the first paragraph of the Stop dialog. The failure reason is appended after a blank
    // line.
    QString notSent;
};

const DeliveryCommand kDeliveryCommands[] = {
    {"Restore",
     "btnForceRestore",
     {Button::Action, Button::Action, Button::Action},
     "NMC.NetworkConfig",
     "launchNetworkRestore",
     kRestoreDone,
     QStringLiteral("Impossible d'envoyer la commande de restauration à la Livebox.")},
    {"Reboot",
     "btnReboot",
     {Button::Action, Button::Action},
     "NMC",
     "reboot",
     kRebootDone,
     QStringLiteral("Impossible d'envoyer la commande de redémarrage à la Livebox.")},
    {"Reset",
     "btnReset",
     {Button::Action, Button::Action, Button::Action},
     "NMC",
     "reset",
     kResetDone,
     QStringLiteral("Impossible d'envoyer la commande de réinitialisation à la Livebox.")},
};

void PrintTo(const DeliveryCommand& command, std::ostream* out)
{
    *out << command.name;
}

// Combine yields every command with every delivery: three by three, nine tests.
class MaintenanceDeliveryTest : public MaintenanceFixture,
                                public ::testing::WithParamInterface<std::tuple<DeliveryCommand, Delivery>> {};

TEST_P(MaintenanceDeliveryTest, NoticeAndQuitOnlyOnceTheCommandWentOut)
{
    const auto& [command, delivery] = GetParam();
    // Without the backup service, the reset asks no backup question, so each command's answers are
    // its confirmations followed by one OK.
    prepare(Backup::NoOrangeServices);
    // The window is opened while the router still answers normally, before the fault below is set.
    open();
    QString lastError;
    switch (delivery) {
    case Delivery::DroppedAfterReading:
        // Drop makes the router read the command and then close the connection, so the command is
        // recorded although no reply comes back.
        router.setFault(command.service, command.method, kestrane::test::TestRouter::Fault::Drop);
        break;
    case Delivery::NothingListening:
        router.stop(); // the session stays, the connection is refused
        lastError = QStringLiteral("appel API échoué : impossible de se connecter à cette adresse.");
        break;
    case Delivery::PasswordRefused:
        // Dropping the session and changing the router's password makes the new login, and so the
        // command, fail before anything is sent.
        ModuleLivebox::Disconnect();
        router.setPassword("changed");
        lastError = QStringLiteral("Mot de passe refusé par la Livebox");
        break;
    case Delivery::Answered:
    case Delivery::SessionGoneAndRefused:
        // FAIL returns from the test at once, so these deliveries never reach press.
        FAIL() << "not a case of this table";
    }

    const std::vector<std::string> events = press(command.button, command.answers);
    const auto shown = dialogs();
    ASSERT_FALSE(shown.empty());
    // A dropped command counts as delivered: it is recorded once, its usual notice is the last
    // dialog, and quitting is the last event.
    if (delivery == Delivery::DroppedAfterReading) {
        EXPECT_EQ(parametersOf(command.service, command.method).size(), 1u);
        expectSameDialog(shown.back().dialog, command.notice);
        EXPECT_EQ(events.back(), "quit");
    } else {
        EXPECT_TRUE(parametersOf(command.service, command.method).empty());
        // For example, Reboot with NothingListening expects the message "Impossible d'envoyer la
        // commande de redémarrage à la Livebox.", a blank line, then the connection error, with an
        // empty explanation and only "OK".
        expectSameDialog(shown.back().dialog, dialog(Icon::Stop, command.notSent + QStringLiteral("\n\n") + lastError,
                                                     QString(), QStringLiteral("OK")));
        // A command that never left must not end the application.
        EXPECT_EQ(quitCount(), 0);
    }
}

// Names join the command name and the printed Delivery with "_".
INSTANTIATE_TEST_SUITE_P(Commands, MaintenanceDeliveryTest,
                         ::testing::Combine(::testing::ValuesIn(kDeliveryCommands),
                                            ::testing::Values(Delivery::DroppedAfterReading, Delivery::NothingListening,
                                                              Delivery::PasswordRefused)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + ::testing::PrintToString(std::get<1>(info.param));
                         });

} // namespace
