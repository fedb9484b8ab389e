// A router that stops answering once logged in costs each user action one
// time-out: the opening, a refresh, a switch, a device action, a maintenance
// command or the export send nothing after their first time-out until they ask
// the user something, show what failed calls show, and the next action tries the
// router again.

#include "InfoLists.h"
#include "SwitchControl.h"
#include "TabsRouterFixture.h"
#include "Timed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <chrono>
#include <functional>

namespace {

using Record = Desktop::Testing::Record;

constexpr long kTimeoutMs = 300;
constexpr auto kTimeout = std::chrono::milliseconds(kTimeoutMs);
const QString kCallTimedOut = QStringLiteral("appel API échoué : la Livebox ne répond pas (délai dépassé).");

// What the user sees of the window, but for its title.
struct Shown {
    QStringList controls; // name, enabled, and the state or text of each control the router sets
    QStringList lists[4]; // rows of the router, Wi-Fi, LAN and devices lists
    QStringList messages; // texts of the message boxes and dialogs, in order

    bool operator==(const Shown& other) const
    {
        return controls == other.controls && lists[0] == other.lists[0] && lists[1] == other.lists[1]
               && lists[2] == other.lists[2] && lists[3] == other.lists[3] && messages == other.messages;
    }
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << shown.controls.join(QLatin1Char(' ')).toStdString() << "\n"
         << shown.messages.join(QLatin1String(" / ")).toStdString();
    for (const QStringList& rows : shown.lists) {
        *out << "\n" << rows.join(QLatin1String(" / ")).toStdString();
    }
}

Shown shownBy(Window1& w)
{
    Shown shown;
    const auto on = [](const QWidget* widget) {
        return widget->isEnabled() ? QStringLiteral("+") : QStringLiteral("-");
    };
    for (SwitchControl* sw : {w.swWifi, w.swGuestWifi, w.swWifiScheduler, w.swAutoBackup, w.swShowWifiPassword}) {
        shown.controls << sw->objectName() + on(sw) + (sw->state() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    for (QSlider* slider : {w.sldLedOrange, w.sldLedWhite}) {
        shown.controls << slider->objectName() + on(slider) + QString::number(slider->value());
    }
    for (QWidget* control : {static_cast<QWidget*>(w.btnForceBackup), static_cast<QWidget*>(w.btnForceRestore),
                             static_cast<QWidget*>(w.popRingtone), static_cast<QWidget*>(w.btnRing)}) {
        shown.controls << control->objectName() + on(control);
    }
    for (QLabel* label : {w.lblValueLedOrange, w.lblValueLedWhite, w.lblDerniereSauvegarde, w.lblDernierRedemarrage}) {
        shown.controls << label->objectName() + QLatin1Char('=') + label->text();
    }
    const QTreeWidget* lists[] = {w.lstLiveboxInfo, w.lstWifiInfo, w.lstLANInfo, w.lstAppareils};
    for (int i = 0; i < 4; ++i) {
        shown.lists[i] = Headers(lists[i]) + Rows(lists[i]);
    }
    shown.messages = messagesShown();
    return shown;
}

class ActionTimeOut : public TabsRouterTest {
protected:
    void SetUp() override
    {
        TabsRouterTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Stalled exchanges free the router's threads soon after the client has left.
        router.setStallSeconds(1);
    }

    // The router stops answering once logged in; only then is the time-out short,
    // so that no exchange but the stalled ones can hit it on a loaded machine.
    void stall()
    {
        ModuleLivebox::Testing::SetTimeoutMs(kTimeoutMs);
        router.setStallAfterLogin(true);
    }

    void recover()
    {
        router.clearFaults();
        ModuleLivebox::Testing::SetTimeoutMs(ModuleLivebox::kTimeoutMs);
    }

    void select(Window1& w, const QString& device)
    {
        for (int i = 0; i < w.lstAppareils->topLevelItemCount(); ++i) {
            if (w.lstAppareils->topLevelItem(i)->text(0) == device) {
                w.lstAppareils->setCurrentItem(w.lstAppareils->topLevelItem(i));
                return;
            }
        }
        ADD_FAILURE() << "no device " << device.toStdString();
    }
};

// The opening against a router that accepts the login and then answers nothing: one
// time-out, then the window exactly as every call failing on its own would leave it.
TEST_F(ActionTimeOut, OpeningWaitsForOneTimeOutAndShowsWhatFailedCallsShow)
{
    // The opening's login is made now, so that it does not run under the short time-out.
    ASSERT_TRUE(ModuleLivebox::Connect());
    stall();
    const ModuleLivebox::Testing::Exchanges start = ModuleLivebox::Testing::ExchangesMade();
    Window1* w = open();
    EXPECT_EQ(router.loginCount(), 1);
    // One exchange went out and timed out; the opening's other calls were held back.
    EXPECT_EQ(ModuleLivebox::Testing::ExchangesMade().sent, start.sent + 1);
    EXPECT_EQ(ModuleLivebox::Testing::ExchangesMade().timedOut, start.timedOut + 1);
    EXPECT_EQ(router.serviceCalls(), Calls{"DeviceInfo/get"});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrane v1.1"));
    const Shown fast = shownBy(*w);
    EXPECT_EQ(fast.messages, QStringList{QStringLiteral("Impossible de rafraîchir la liste : ") + kCallTimedOut
                                         + QStringLiteral("\n\nRéessayez dans quelques secondes.")});

    // The same fills, each call outside any action, waiting for its own time-out.
    Desktop::Testing::reset();
    router.clearRequests();
    const ModuleLivebox::Testing::Exchanges before = ModuleLivebox::Testing::ExchangesMade();
    const auto each = timed([&] {
        w->RefreshAllSwitches();
        InfoLists::FillLiveboxInfo(w->lstLiveboxInfo);
        InfoLists::FillWifiInfo(w->lstWifiInfo, w->chkMasquerPasswords->isChecked());
        InfoLists::FillLANInfo(w->lstLANInfo);
        Window1Testing::FillDevices(*w);
    });
    const auto calls = static_cast<long>(router.serviceCalls().size());
    EXPECT_GE(calls, 20);
    EXPECT_EQ(shownBy(*w), fast);
    EXPECT_GE(each, calls * (kTimeout - std::chrono::milliseconds(20)));
    EXPECT_EQ(ModuleLivebox::Testing::ExchangesMade().timedOut, before.timedOut + calls);

    // The next action tries the router again.
    recover();
    router.clearRequests();
    Desktop::Testing::reset();
    w->TabPanel1->setCurrentIndex(Window1::TabAppareils);
    QTest::mouseClick(w->btnRafraichir, Qt::LeftButton);
    EXPECT_EQ(router.serviceCalls(), Calls{"Devices/get"});
    EXPECT_EQ(w->lstAppareils->topLevelItemCount(), 14);
    EXPECT_TRUE(Desktop::Testing::records().empty());
}

// Each action against a router that stopped answering after the window opened sends
// its calls up to the first that times out, and nothing after it until a question
// to the user (a confirmation, a notice, the save dialog); done again, it tries the
// router again the same way.
TEST_F(ActionTimeOut, EachActionStopsAtItsFirstTimeOutAndTheNextOneTriesAgain)
{
    const QTemporaryDir folder;
    const QString exportPath = folder.filePath(QStringLiteral("export.txt"));
    const auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); };
    const struct {
        const char* name;
        std::function<void(Window1&)> act;
        Calls sent;
        QStringList shown;
        std::function<void(Window1&)> check;
    } cases[] = {
        {"refresh of the Actions tab",
         [&](Window1& w) {
             w.TabPanel1->setCurrentIndex(Window1::TabActions);
             click(w.btnRafraichir);
         },
         {"NMC.NetworkConfig/get"},
         {},
         [](Window1& w) {
             EXPECT_FALSE(w.swAutoBackup->isEnabled());
             EXPECT_FALSE(w.swAutoBackup->state());
             EXPECT_FALSE(w.swWifi->state());
             EXPECT_FALSE(w.sldLedOrange->isEnabled());
             EXPECT_EQ(w.lblDerniereSauvegarde->text(), QString());
             EXPECT_EQ(w.lblDernierRedemarrage->text(), QString());
         }},
        {"refresh of the router tab",
         [&](Window1& w) {
             w.TabPanel1->setCurrentIndex(Window1::TabInfosLivebox);
             click(w.btnRafraichir);
         },
         {"DeviceInfo/get"},
         {},
         {}},
        {"refresh of the devices tab",
         [&](Window1& w) {
             w.TabPanel1->setCurrentIndex(Window1::TabAppareils);
             click(w.btnRafraichir);
         },
         {"Devices/get"},
         {QStringLiteral("Impossible de rafraîchir la liste : ") + kCallTimedOut
          + QStringLiteral("\n\nRéessayez dans quelques secondes.")},
         [](Window1& w) { EXPECT_EQ(w.lstAppareils->topLevelItemCount(), 14); }},
        {"mask box",
         [&](Window1& w) {
             w.TabPanel1->setCurrentIndex(Window1::TabInfosWifi);
             click(w.chkMasquerPasswords);
         },
         {"NeMo.Intf.lan/getMIBs"},
         {},
         {}},
        {"switch", [&](Window1& w) { click(w.swWifi); }, {"NMC.Wifi/set"}, {}, {}},
        {"block a device",
         [&](Window1& w) {
             select(w, QStringLiteral("Décodeur TV UHD"));
             Desktop::Testing::queueButton(Desktop::Button::Action);
             Window1Testing::BloquerAppareil(w);
         },
         {"Scheduler/getSchedule"},
         {QStringLiteral("Bloquer l'accès Internet de « Décodeur TV UHD » ?"),
          QStringLiteral("Impossible de modifier l'accès Internet de l'appareil.\n\n") + kCallTimedOut},
         {}},
        {"forced backup",
         [&](Window1& w) {
             // As a refresh leaves it while the router answers.
             w.btnForceBackup->setEnabled(true);
             Desktop::Testing::queueButton(Desktop::Button::Action);
             Desktop::Testing::queueButton(Desktop::Button::Action);
             click(w.btnForceBackup);
         },
         {"NMC.NetworkConfig/launchNetworkBackup", "NMC.NetworkConfig/get"},
         {QStringLiteral("Lancer une sauvegarde de la configuration ?"), QStringLiteral("Sauvegarde lancée")},
         [](Window1& w) { EXPECT_FALSE(w.swAutoBackup->isEnabled()); }},
        {"factory reset",
         [&](Window1& w) {
             Desktop::Testing::queueButton(Desktop::Button::Action);
             Desktop::Testing::queueButton(Desktop::Button::Action);
             click(w.btnReset);
         },
         {"NMC.OrangeServices/getBackupEnable", "NMC/reset"},
         {QStringLiteral("Réinitialiser la Livebox aux paramètres d'usine ?"), QStringLiteral("Dernière confirmation"),
          QStringLiteral("Réinitialisation en cours"), QStringLiteral("(quit)")},
         {}},
        {"export",
         [&](Window1& w) {
             Desktop::Testing::queueSaveFileName(exportPath);
             Window1Testing::btnExporter_Pressed(w);
         },
         {"DeviceInfo/get", "DeviceInfo/get"},
         {QStringLiteral("(save dialog)"), QStringLiteral("Export réussi")},
         [&](Window1&) {
             QFile file(exportPath);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("\n# Modèle : \n")));
         }},
    };
    Window1& w = window();
    stall();
    for (const auto& c : cases) {
        for (const char* round : {"first", "again"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + round);
            router.clearRequests();
            Desktop::Testing::reset();
            c.act(w);
            EXPECT_EQ(router.serviceCalls(), c.sent);
            EXPECT_EQ(router.loginCount(), 0);
            EXPECT_EQ(messagesShown(), c.shown);
            if (c.check) {
                c.check(w);
            }
        }
    }
}

} // namespace
