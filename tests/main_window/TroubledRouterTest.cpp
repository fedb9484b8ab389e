// Every user action against a router that is slow on one call, that stalls once
// logged in, or that refuses the password: the requests it sends and what it shows.
// A slow or stalled router costs an action one time-out until the user is asked
// something, and one more after each question at most; a refused password one
// login per action.

#include "SwitchControl.h"
#include "TabsRouterFixture.h"
#include "WndRenommer.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

namespace {

using Desktop::Button;
using Record = Desktop::Testing::Record;

// The short time-out the flows run with. It is set only after the window has opened, and kSlowMs
// is well above it, so a slow call always times out.
constexpr long kTimeoutMs = 300;
constexpr int kSlowMs = 1000; // well after the client has stopped waiting
// The last-error texts the module reports for a time-out and for a refused password. The expected
// messages below embed them as they are.
const QString kTimedOut = QStringLiteral("appel API échoué : la Livebox ne répond pas (délai dépassé).");
const QString kRefused = QStringLiteral("Mot de passe refusé par la Livebox");
// The row selectDevice looks for in the first column of the devices list. The confirm questions of
// ForgetDevice and BlockDevice quote this name.
const char* const kDevice = "Décodeur TV UHD";

// The three troubles run one after another for each flow, each on a freshly opened window.
enum class Trouble { SlowCall, Stalled, PasswordRefused };

// Label for SCOPED_TRACE. The final empty return is reached only for a value outside the three
// enumerators.
const char* nameOf(Trouble trouble)
{
    switch (trouble) {
    case Trouble::SlowCall:
        return "router slow on one call";
    case Trouble::Stalled:
        return "router stalled";
    case Trouble::PasswordRefused:
        return "password refused";
    }
    return "";
}

// The message the devices tab is expected to show when its Devices/get read fails, with the
// module's last error inside it.
QString devicesNotRefreshed(const QString& lastError)
{
    return QStringLiteral("Impossible de rafraîchir la liste : ") + lastError
           + QStringLiteral("\n\nRéessayez dans quelques secondes.");
}

// The form expected of an action's error box: its sentence, a blank line, then the module's last
// error.
QString withError(const char* sentence, const QString& lastError)
{
    return QString::fromUtf8(sentence) + QStringLiteral("\n\n") + lastError;
}

// What an action sends and shows against one kind of trouble.
struct Outcome {
    std::vector<std::string> calls; // service calls, in order
    // The texts messagesShown is expected to return for the action, in order.
    QStringList shown;
    // Optional extra check on the window after the action; it is skipped when left empty.
    std::function<void(Window1&)> check = {};
};

// One user action, the test parameter. It names the call to slow down and the dialog answers, and
// holds what is expected under each of the three troubles.
struct Flow {
    const char* name;
    const char* slowService; // the call that answers late in the SlowCall case
    const char* slowMethod;
    std::vector<Button> answers; // to the dialogs, in order
    // Performs the action on the open window. Only Export uses the path it is given.
    std::function<void(Window1&, const QString& exportPath)> act;
    Outcome slow;
    Outcome stalled;
    Outcome refused; // with one login, refused
};

// Lets googletest print a Flow by its name in failure messages instead of dumping its bytes.
void PrintTo(const Flow& flow, std::ostream* out)
{
    *out << flow.name;
}

// The device actions work on the current item, so this makes the kDevice row current. If no row
// matches, it records a failure but lets the test go on.
void selectDevice(Window1& w)
{
    for (int i = 0; i < w.lstAppareils->topLevelItemCount(); ++i) {
        if (w.lstAppareils->topLevelItem(i)->text(0) == QString::fromUtf8(kDevice)) {
            w.lstAppareils->setCurrentItem(w.lstAppareils->topLevelItem(i));
            return;
        }
    }
    ADD_FAILURE() << "no device " << kDevice;
}

// A left mouse click, sent through QTest so the widget's click signals fire as they would for the
// user.
void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Joins two call lists. It takes the first by value, so the caller's list is left untouched.
std::vector<std::string> plus(std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The Actions tab's calls up to the first one of service/method.
std::vector<std::string> refreshCallsUpTo(const std::string& call)
{
    std::vector<std::string> calls;
    // Walks the full refresh sequence with lights and keeps each call up to and including the
    // first one equal to call. If call never appears, the whole sequence is returned.
    for (const std::string& each : refreshCalls(true)) {
        calls.push_back(each);
        if (each == call) {
            break;
        }
    }
    return calls;
}

// One row for each action. The three outcomes of each row differ in how far the calls get: a slow
// call times out only on itself, while a stall or a refused login stops at the first call made
// after the trouble starts.
const Flow kFlows[] = {
    {"Opening",
     "NMC.Wifi",
     "get",
     {},
     [](Window1&, const QString&) {
         // Opening recreates the window, so the whole opening sequence runs under the short
         // time-out. With only NMC.Wifi/get slow, the model was read and the title names it. Under
         // a stall only DeviceInfo/get goes out, and with a refused password the title has no
         // model.
         Window1::destroyInstance();
         Window1::instance();
     },
     {plus({"DeviceInfo/get"}, refreshCallsUpTo("NMC.Wifi/get")),
      {devicesNotRefreshed(kTimedOut)},
      [](Window1&) { EXPECT_EQ(Window1::instance()->windowTitle(), QStringLiteral("Kestrane v1.1 — Livebox 7")); }},
     {{"DeviceInfo/get"}, {devicesNotRefreshed(kTimedOut)}},
     {{"DeviceInfo/get"},
      {devicesNotRefreshed(kRefused)},
      [](Window1&) { EXPECT_EQ(Window1::instance()->windowTitle(), QStringLiteral("Kestrane v1.1")); }}},
    {"RefreshActionsTab",
     "NMC.Guest",
     "get",
     {},
     [](Window1& w, const QString&) {
         // Index 0 is the Actions tab, so the refresh re-reads the switches. With only
         // NMC.Guest/get slow, every call up to it goes out. Under a stall or a refused login,
         // only the first call, NMC.NetworkConfig/get, is sent, and the automatic-backup switch
         // ends disabled.
         w.TabPanel1->setCurrentIndex(0);
         click(w.btnRafraichir);
     },
     {refreshCallsUpTo("NMC.Guest/get"),
      {},
      [](Window1& w) {
          // The Wi-Fi switch shows what the router answered. The guest switch, whose read timed
          // out, is expected to be off.
          EXPECT_TRUE(w.swWifi->state());
          EXPECT_FALSE(w.swGuestWifi->state());
      }},
     {{"NMC.NetworkConfig/get"}, {}, [](Window1& w) { EXPECT_FALSE(w.swAutoBackup->isEnabled()); }},
     {{"NMC.NetworkConfig/get"}, {}, [](Window1& w) { EXPECT_FALSE(w.swAutoBackup->isEnabled()); }}},
    {"RefreshDevicesTab",
     "Devices",
     "get",
     {},
     [](Window1& w, const QString&) {
         // Index 4 is the devices tab, whose refresh is a single Devices/get. Each trouble makes
         // it fail, and the message carries that trouble's error.
         w.TabPanel1->setCurrentIndex(4);
         click(w.btnRafraichir);
     },
     {{"Devices/get"}, {devicesNotRefreshed(kTimedOut)}},
     {{"Devices/get"}, {devicesNotRefreshed(kTimedOut)}},
     {{"Devices/get"}, {devicesNotRefreshed(kRefused)}}},
    // The notice stands between the command and the switches' refresh: a backup
    // that took long leaves the switches read again.
    {"ForcedBackup",
     "NMC.NetworkConfig",
     "launchNetworkBackup",
     {Button::Action, Button::Action},
     [](Window1& w, const QString&) { click(w.btnForceBackup); },
     {plus({"NMC.NetworkConfig/launchNetworkBackup"}, refreshCalls(true)),
      {QStringLiteral("Lancer une sauvegarde de la configuration ?"), QStringLiteral("Sauvegarde lancée")},
      [](Window1& w) {
          // The slow backup command times out, but "Sauvegarde lancée" is still shown, and the
          // whole refresh that follows it gets through. The backup controls therefore end enabled,
          // and the date label is filled.
          EXPECT_TRUE(w.swAutoBackup->isEnabled());
          EXPECT_TRUE(w.btnForceBackup->isEnabled());
          EXPECT_TRUE(w.swWifi->state());
          EXPECT_TRUE(w.lblDerniereSauvegarde->text().startsWith(QStringLiteral("Dernière sauvegarde : ")));
      }},
     {{"NMC.NetworkConfig/launchNetworkBackup", "NMC.NetworkConfig/get"},
      {QStringLiteral("Lancer une sauvegarde de la configuration ?"), QStringLiteral("Sauvegarde lancée")},
      [](Window1& w) {
          // Under a stall, the refresh after the notice stops at its first call, so the backup
          // controls end disabled.
          EXPECT_FALSE(w.swAutoBackup->isEnabled());
          EXPECT_FALSE(w.btnForceBackup->isEnabled());
      }},
     {{"NMC.NetworkConfig/launchNetworkBackup"},
      {QStringLiteral("Lancer une sauvegarde de la configuration ?"), QStringLiteral("Sauvegarde lancée")}}},
    {"ForcedRestore",
     "NMC.NetworkConfig",
     "launchNetworkRestore",
     {Button::Action, Button::Action, Button::Action},
     [](Window1& w, const QString&) { click(w.btnForceRestore); },
     {{"NMC.NetworkConfig/launchNetworkRestore"},
      {QStringLiteral("Restaurer la configuration depuis les serveurs Orange ?"),
       QStringLiteral("Dernière confirmation"), QStringLiteral("Restauration en cours"), QStringLiteral("(quit)")}},
     {{"NMC.NetworkConfig/launchNetworkRestore"},
      {QStringLiteral("Restaurer la configuration depuis les serveurs Orange ?"),
       QStringLiteral("Dernière confirmation"), QStringLiteral("Restauration en cours"), QStringLiteral("(quit)")}},
     {{"NMC.NetworkConfig/launchNetworkRestore"},
      {QStringLiteral("Restaurer la configuration depuis les serveurs Orange ?"),
       QStringLiteral("Dernière confirmation"),
       withError("Impossible d'envoyer la commande de restauration à la Livebox.", kRefused)}}},
    {"Reboot",
     "NMC",
     "reboot",
     {Button::Action, Button::Action},
     [](Window1& w, const QString&) { click(w.btnReboot); },
     {{"NMC/reboot"},
      {QStringLiteral("Redémarrer la Livebox ?"), QStringLiteral("Redémarrage en cours"), QStringLiteral("(quit)")}},
     {{"NMC/reboot"},
      {QStringLiteral("Redémarrer la Livebox ?"), QStringLiteral("Redémarrage en cours"), QStringLiteral("(quit)")}},
     {{"NMC/reboot"},
      {QStringLiteral("Redémarrer la Livebox ?"),
       withError("Impossible d'envoyer la commande de redémarrage à la Livebox.", kRefused)}}},
    // The last confirmation stands between the automatic-backup probe and the
    // reset: the reset goes out once the user has confirmed.
    {"FactoryReset",
     "NMC.OrangeServices",
     "getBackupEnable",
     {Button::Action, Button::Action, Button::Action},
     [](Window1& w, const QString&) { click(w.btnReset); },
     {{"NMC.OrangeServices/getBackupEnable", "NMC/reset"},
      {QStringLiteral("Réinitialiser la Livebox aux paramètres d'usine ?"), QStringLiteral("Dernière confirmation"),
       QStringLiteral("Réinitialisation en cours"), QStringLiteral("(quit)")}},
     {{"NMC.OrangeServices/getBackupEnable", "NMC/reset"},
      {QStringLiteral("Réinitialiser la Livebox aux paramètres d'usine ?"), QStringLiteral("Dernière confirmation"),
       QStringLiteral("Réinitialisation en cours"), QStringLiteral("(quit)")}},
     {{"NMC.OrangeServices/getBackupEnable"},
      {QStringLiteral("Réinitialiser la Livebox aux paramètres d'usine ?"), QStringLiteral("Dernière confirmation"),
       withError("Impossible d'envoyer la commande de réinitialisation à la Livebox.", kRefused)}}},
    {"RenameDevice",
     "Devices.Device.E8:AD:A6:10:22:9C",
     "setName",
     {},
     [](Window1& w, const QString&) {
         // The zero-delay timer is armed before RenommerAppareil, so that it fires from the events
         // handled while the rename dialog is open. It fills in the first visible WndRenommer and
         // validates it. In every trouble setName fails, and the stalled case also reports a
         // time-out.
         selectDevice(w);
         QTimer::singleShot(0, [] {
             for (QWidget* widget : QApplication::topLevelWidgets()) {
                 if (auto* dialog = qobject_cast<WndRenommer*>(widget); dialog != nullptr && dialog->isVisible()) {
                     dialog->txtNom->setText(QStringLiteral("Télé"));
                     click(dialog->btnValider);
                     return;
                 }
             }
             // Reached when no rename dialog was visible once the timer fired.
             ADD_FAILURE() << "the rename dialog did not open";
         });
         w.RenommerAppareil();
     },
     {{"Devices.Device.E8:AD:A6:10:22:9C/setName"}, {withError("Impossible de renommer l'appareil.", kTimedOut)}},
     {{"Devices.Device.E8:AD:A6:10:22:9C/setName"}, {withError("Impossible de renommer l'appareil.", kTimedOut)}},
     {{"Devices.Device.E8:AD:A6:10:22:9C/setName"}, {withError("Impossible de renommer l'appareil.", kRefused)}}},
    {"ForgetDevice",
     "Devices",
     "destroyDevice",
     {Button::Action},
     [](Window1& w, const QString&) {
         // The one queued answer confirms the question naming kDevice. destroyDevice then fails,
         // and the error box carries the trouble's error.
         selectDevice(w);
         Window1Testing::OublierAppareil(w);
     },
     {{"Devices/destroyDevice"},
      {QStringLiteral("Oublier l'appareil « Décodeur TV UHD » ?"),
       withError("Impossible d'oublier l'appareil.", kTimedOut)}},
     {{"Devices/destroyDevice"},
      {QStringLiteral("Oublier l'appareil « Décodeur TV UHD » ?"),
       withError("Impossible d'oublier l'appareil.", kTimedOut)}},
     {{"Devices/destroyDevice"},
      {QStringLiteral("Oublier l'appareil « Décodeur TV UHD » ?"),
       withError("Impossible d'oublier l'appareil.", kRefused)}}},
    {"BlockDevice",
     "Scheduler",
     "getSchedule",
     {Button::Action},
     [](Window1& w, const QString&) {
         // After confirmation, Scheduler/getSchedule is the only call expected. Its failure stops
         // the block before any change is sent and gives the access-change error.
         selectDevice(w);
         Window1Testing::BloquerAppareil(w);
     },
     {{"Scheduler/getSchedule"},
      {QStringLiteral("Bloquer l'accès Internet de « Décodeur TV UHD » ?"),
       withError("Impossible de modifier l'accès Internet de l'appareil.", kTimedOut)}},
     {{"Scheduler/getSchedule"},
      {QStringLiteral("Bloquer l'accès Internet de « Décodeur TV UHD » ?"),
       withError("Impossible de modifier l'accès Internet de l'appareil.", kTimedOut)}},
     {{"Scheduler/getSchedule"},
      {QStringLiteral("Bloquer l'accès Internet de « Décodeur TV UHD » ?"),
       withError("Impossible de modifier l'accès Internet de l'appareil.", kRefused)}}},
    // The save dialog stands between the two readings of the model.
    {"Export",
     "DeviceInfo",
     "get",
     {},
     [](Window1& w, const QString& path) {
         // The queued path stands in for the user's choice in the save dialog. In the slow and
         // stalled cases the model is read before and after the dialog, and both reads fail. With
         // a refused password only the first read goes out. The export is still written and
         // reported.
         Desktop::Testing::queueSaveFileName(path);
         Window1Testing::btnExporter_Pressed(w);
     },
     {{"DeviceInfo/get", "DeviceInfo/get"}, {QStringLiteral("(save dialog)"), QStringLiteral("Export réussi")}},
     {{"DeviceInfo/get", "DeviceInfo/get"}, {QStringLiteral("(save dialog)"), QStringLiteral("Export réussi")}},
     {{"DeviceInfo/get"}, {QStringLiteral("(save dialog)"), QStringLiteral("Export réussi")}}},
};

// Parameterised by Flow. The router's delays are set once here, and each trouble is switched on
// inside the test.
class TroubledRouter : public TabsRouterTest, public ::testing::WithParamInterface<Flow> {
protected:
    void SetUp() override
    {
        TabsRouterTest::SetUp();
        // A fatal failure in the base setup leaves no router to configure.
        if (HasFatalFailure()) {
            return;
        }
        // Slow replies come kSlowMs after the request, long after the client gave up at
        // kTimeoutMs.
        router.setSlowMilliseconds(kSlowMs);
        // Stalled exchanges free the router's threads soon after the client has left.
        router.setStallSeconds(1);
    }
};

// For each trouble the test reopens a window on the default state with the normal time-out and
// checks that all 14 devices are listed. It then shortens the time-out, sets the trouble, clears
// requests and dialogs, runs the action, and compares the calls, the logins and the messages.
TEST_P(TroubledRouter, RequestsSentAndOutcomeShown)
{
    const Flow& flow = GetParam();
    // Kept so that each case can put the router's password back after the refused case changed it.
    const std::string password = router.password();
    // The export file is written inside this folder, which QTemporaryDir deletes when the test
    // ends.
    const QTemporaryDir folder;
    for (const Trouble trouble : {Trouble::SlowCall, Trouble::Stalled, Trouble::PasswordRefused}) {
        SCOPED_TRACE(nameOf(trouble));
        // A window opened while the router answered, with its usual data (a slow
        // command of the case before was carried out).
        Window1::destroyInstance();
        // Undoes every trouble left by the previous case: faults, state changes, and the password
        // set to "changed".
        router.clearFaults();
        router.setState(kestrane::test::TestRouter::defaultState());
        router.setPassword(password);
        ModuleLivebox::SetPasswordInMemory(password);
        // Opened with the usual time-out, so that a loaded machine cannot make its
        // ordinary exchanges time out; the flow has the short one.
        ModuleLivebox::Testing::SetTimeoutMs(ModuleLivebox::kTimeoutMs);
        // Without a connection the window would open with nothing, and nothing below could be
        // compared.
        ASSERT_TRUE(ModuleLivebox::Connect());
        Window1& w = *Window1::instance();
        // The default state lists 14 devices; this also makes sure kDevice can be selected.
        ASSERT_EQ(w.lstAppareils->topLevelItemCount(), 14);
        // The time-out is shortened only now, so that the opening cannot time out on a loaded
        // machine.
        ModuleLivebox::Testing::SetTimeoutMs(kTimeoutMs);

        const Outcome* expected = nullptr;
        switch (trouble) {
        case Trouble::SlowCall:
            router.setFault(flow.slowService, flow.slowMethod, Fault::Slow);
            expected = &flow.slow;
            break;
        case Trouble::Stalled:
            router.setStallAfterLogin(true);
            expected = &flow.stalled;
            break;
        case Trouble::PasswordRefused:
            // Changing the password and dropping the sessions forces the client to log in again on
            // its next call, and that login is refused.
            router.setPassword("changed");
            router.dropSessions();
            expected = &flow.refused;
            break;
        }
        // Forgets the opening's calls, so only the action's calls are compared.
        router.clearRequests();
        Desktop::Testing::reset();
        // The dialogs take these answers in order.
        for (const Button answer : flow.answers) {
            Desktop::Testing::queueButton(answer);
        }
        const QString exportPath = folder.filePath(QStringLiteral("export.txt"));
        flow.act(w, exportPath);

        EXPECT_EQ(router.serviceCalls(), expected->calls);
        // The session from the opening is reused, so only the refused case logs in, once, and that
        // login is the one refused.
        const int logins = trouble == Trouble::PasswordRefused ? 1 : 0;
        EXPECT_EQ(router.loginCount(), logins);
        EXPECT_EQ(router.refusedLoginCount(), logins);
        EXPECT_EQ(messagesShown(), expected->shown);
        if (expected->check) {
            // The window is fetched again because Opening destroys and recreates it, which leaves
            // w dangling.
            expected->check(*Window1::instance());
        }
        // Only Export writes the file. In every trouble the model read failed, so the model line
        // is empty.
        if (std::string(flow.name) == "Export") {
            QFile file(exportPath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("\n# Modèle : \n")));
        }
    }
}

// Each instance is named after its flow, so a failing action shows up by name.
INSTANTIATE_TEST_SUITE_P(Flows, TroubledRouter, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

} // namespace
