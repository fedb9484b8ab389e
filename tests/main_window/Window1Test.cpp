// The main window against the test router: construction and layout, the
// opening sequence, tab change, refresh, the mask box, quitting, and the
// Actions tab's switches, sliders and ring button.

#include "DateText.h"
#include "SwitchControl.h"
#include "TextWrap.h"
#include "WindowFixture.h"
#include "WndRenommer.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTcpServer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <set>

// Gives these tests write access to the window's private mUpdatingUI flag.
// NothingIsSentWhileTheWindowSetsItsControls sets it to check that the window sends nothing while
// it fills its own controls.
struct Window1Testing {
    static void setUpdatingUI(Window1& window, bool on) { window.mUpdatingUI = on; }
};

namespace {

using Json = kestrane::test::TestRouter::Json;

// Every control of the Actions tab that a missing service may disable.
const std::vector<const char*> kProbedControls = {
    "swAutoBackup", "btnForceBackup",     "btnForceRestore", "swWifiScheduler", "popRingtone",
    "btnRing",      "swShowWifiPassword", "sldLedOrange",    "sldLedWhite",
};

// Finds a widget by object name anywhere under the window. When none exists it records a non-fatal
// failure naming it and returns null, so callers still check the result.
QWidget* child(Window1* window, const char* name)
{
    auto* widget = window->findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The names of the probed controls that are disabled now, as a set, so that a whole expected set
// can be compared in one check.
std::set<std::string> disabledProbedControls(Window1* window)
{
    std::set<std::string> disabled;
    for (const char* name : kProbedControls) {
        if (QWidget* widget = child(window, name); widget != nullptr && !widget->isEnabled()) {
            disabled.insert(name);
        }
    }
    return disabled;
}

class Window1Test : public WindowFixture {};

// ---- Construction and layout --------------------------------------------------

TEST_F(Window1Test, ControlsCarryTheirNamesAndTexts)
{
    router.removeService("LEDs.LED.Orange"); // the value labels keep their "0"
    Window1* window = open();
    EXPECT_EQ(Window1::instance(), window);

    // Object names paired with the text each control is expected to show, read below according to
    // the widget's kind.
    const std::vector<std::pair<const char*, QString>> texts = {
        {"Label1", QStringLiteral("Activer le WiFi")},
        {"Label2", QStringLiteral("Activer le WiFi Invité")},
        {"Label5", QStringLiteral("Activer le planificateur Wi-Fi")},
        {"lblplanificateurwifi",
         QStringLiteral("Le planificateur doit être configuré depuis l\u2019interface Web de la Livebox.")},
        {"Label4", QStringLiteral("Activer la sauvegarde automatique")},
        {"btnForceBackup", QStringLiteral("Forcer la sauvegarde")},
        {"btnForceRestore", QStringLiteral("Forcer la restauration")},
        {"Label3", QStringLiteral("Afficher le mot de passe Wi-Fi sur l'\u00e9cran")},
        {"Label7", QStringLiteral("LED Orange :")},
        {"Label8", QStringLiteral("LED Blanche :")},
        {"lblValueLedOrange", QStringLiteral("0")},
        {"lblValueLedWhite", QStringLiteral("0")},
        {"Label6", QStringLiteral("Téléphone :")},
        {"btnRing", QStringLiteral("Test sonnerie")},
        {"btnReboot", QStringLiteral("Redémarrer la Livebox...")},
        {"btnReset", QStringLiteral("Réinitialiser la Livebox...")},
        {"lblAideAppareils", QStringLiteral("Clic droit (ou Ctrl-clic) sur un appareil pour le renommer, "
                                            "l\u2019oublier ou bloquer son accès à Internet.")},
        {"btnExporter", QStringLiteral("Exporter...")},
        {"chkMasquerPasswords", QStringLiteral("Masquer les mots de passe")},
        {"btnRafraichir", QStringLiteral("Rafraîchir")},
        {"Button1", QStringLiteral("Quitter")},
        {"grpWifi", QStringLiteral("Wi-Fi")},
        {"grpSauvegarde", QStringLiteral("Sauvegarde")},
        {"grpAffichage", QStringLiteral("Affichage")},
        {"grpSysteme", QStringLiteral("Système")},
    };
    // A label is compared after TextWrap::withoutJoiners, a button by its text and a group box by
    // its title. A widget of any other kind yields an empty text and fails the check.
    for (const auto& [name, text] : texts) {
        QWidget* widget = child(window, name);
        ASSERT_NE(widget, nullptr);
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            shown = TextWrap::withoutJoiners(label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            shown = button->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            shown = group->title();
        }
        EXPECT_EQ(shown, text) << name;
    }

    // The five switches use the Mini size and carry no text of their own. Their captions are the
    // separate labels listed above.
    for (const char* name : {"swWifi", "swGuestWifi", "swWifiScheduler", "swAutoBackup", "swShowWifiPassword"}) {
        auto* sw = qobject_cast<SwitchControl*>(child(window, name));
        ASSERT_NE(sw, nullptr) << name;
        EXPECT_EQ(sw->controlSize(), SwitchControl::ControlSize::Mini) << name;
        EXPECT_TRUE(sw->text().isEmpty()) << name;
    }
    // The small notes: 11/13 of the application font, grey 121,121,121, and plain text, so
    // router-supplied text is never read as markup.
    for (const char* name : {"lblplanificateurwifi", "lblDerniereSauvegarde", "lblDernierRedemarrage"}) {
        auto* label = qobject_cast<QLabel*>(child(window, name));
        ASSERT_NE(label, nullptr);
        // 11 points beside a 13-point interface font, as macOS sizes its small labels.
        EXPECT_NEAR(label->font().pointSizeF(), QApplication::font().pointSizeF() * 11 / 13, 0.01) << name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(121, 121, 121)) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    // An ordinary caption is not grey, so the grey above belongs to the notes alone.
    EXPECT_NE(window->Label1->palette().color(QPalette::WindowText), QColor(121, 121, 121));

    // Both light sliders run from 0 to 254 and move 20 per page step. Tracking is off, so their
    // value changes only when the thumb is let go, which the slider test relies on.
    for (QSlider* slider : {window->sldLedOrange, window->sldLedWhite}) {
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 254);
        EXPECT_EQ(slider->pageStep(), 20);
        EXPECT_FALSE(slider->hasTracking());
    }

    // Five tabs in this order. The Window1::Tab constants used in the other tests index them.
    ASSERT_EQ(window->TabPanel1->count(), 5);
    const QStringList tabs = {QStringLiteral("Actions"), QStringLiteral("Infos Livebox"), QStringLiteral("Infos Wi-Fi"),
                              QStringLiteral("Infos LAN"), QStringLiteral("Appareils")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(window->TabPanel1->tabText(i), tabs[i]);
    }
    // Each information list sits in its own tab. The quit button lies outside the tab panel, so it
    // stays visible on every tab.
    EXPECT_TRUE(window->TabPanel1->widget(1)->isAncestorOf(window->lstLiveboxInfo));
    EXPECT_TRUE(window->TabPanel1->widget(2)->isAncestorOf(window->lstWifiInfo));
    EXPECT_TRUE(window->TabPanel1->widget(3)->isAncestorOf(window->lstLANInfo));
    EXPECT_TRUE(window->TabPanel1->widget(4)->isAncestorOf(window->lstAppareils));
    EXPECT_TRUE(window->TabPanel1->widget(4)->isAncestorOf(window->lblAideAppareils));
    EXPECT_FALSE(window->TabPanel1->isAncestorOf(window->Button1));

    // The window opens on the Actions tab at 750 by 510. The mask box starts ticked but hidden,
    // because it shows only on the Wi-Fi tab.
    EXPECT_EQ(window->TabPanel1->currentIndex(), Window1::TabActions);
    EXPECT_EQ(window->size(), QSize(750, 510));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->chkMasquerPasswords->isChecked());
    EXPECT_FALSE(window->chkMasquerPasswords->isVisible());
}

// What a screen reader announces for each control that has no text of its own.
TEST_F(Window1Test, ControlsHaveAccessibleNames)
{
    Window1* window = open();
    // A rename dialog is built directly, only to reach its name field.
    WndRenommer rename;
    const struct {
        QWidget* control;
        const char* name;
    } cases[] = {
        {child(window, "swWifi"), "Activer le WiFi"},
        {child(window, "swGuestWifi"), "Activer le WiFi Invité"},
        {child(window, "swWifiScheduler"), "Activer le planificateur Wi-Fi"},
        {child(window, "swAutoBackup"), "Activer la sauvegarde automatique"},
        {child(window, "swShowWifiPassword"), "Afficher le mot de passe Wi-Fi sur l'écran"},
        {child(window, "sldLedOrange"), "LED Orange"},
        {child(window, "sldLedWhite"), "LED Blanche"},
        {child(window, "popRingtone"), "Téléphone"},
        {rename.findChild<QWidget*>(QStringLiteral("txtNom")), "Nouveau nom de l’appareil"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.name;
        SCOPED_TRACE(c.control->objectName().toStdString());
        // A null interface would mean there is nothing for a screen reader to query.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(c.control->accessibleName().toStdString(), c.name);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        // Qt gives a menu's value as its name on Linux; readers take the label by relation.
        const bool nameIsTheValue = qobject_cast<QComboBox*>(c.control) != nullptr;
#else
        // On other platforms the announced name must also equal the expected name.
        const bool nameIsTheValue = false;
#endif
        if (!nameIsTheValue) {
            EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name);
        }
        // Labelled by its label (the label is its buddy).
        bool labelled = false;
        for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
            const auto* label = qobject_cast<QLabel*>(other->object());
            labelled = labelled || (label != nullptr && label->buddy() == c.control);
        }
        EXPECT_TRUE(labelled);
    }
}

// Every list is read-only with single selection and fixed column counts: two for the information
// lists, six for the devices list.
TEST_F(Window1Test, ListsAreReadOnlySingleSelectionWithSetColumns)
{
    Window1* window = open();
    const std::vector<std::pair<QTreeWidget*, int>> lists = {
        {window->lstLiveboxInfo, 2}, {window->lstWifiInfo, 2}, {window->lstLANInfo, 2}, {window->lstAppareils, 6}};
    for (const auto& [list, columns] : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_EQ(list->columnCount(), columns);
        EXPECT_FALSE(list->isHeaderHidden());
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(list->isSortingEnabled());
        EXPECT_EQ(list->dragDropMode(), QAbstractItemView::NoDragDrop);
        EXPECT_FALSE(list->header()->sectionsMovable());
        // Only the devices list lets the user widen a column its texts overflow.
        const auto resizing = list == window->lstAppareils ? QHeaderView::Interactive : QHeaderView::Fixed;
        for (int column = 0; column < columns; ++column) {
            EXPECT_EQ(list->header()->sectionResizeMode(column), resizing);
        }
        EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_NE(list->frameShape(), QFrame::NoFrame);
    }
    // The router-information list never scrolls sideways. The devices list does when the user
    // widens a column.
    EXPECT_EQ(window->lstLiveboxInfo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(window->lstAppareils->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// The tab panel and the lists follow the window; the Actions tab's groups grow
// only sideways, sharing the added width; the bottom bar follows the panel's width.
TEST_F(Window1Test, ResizingGrowsTheTabPanelAndWhatFollowsItsWidth)
{
    Window1* window = open();
    // The widget's rectangle in window coordinates, so that widgets in different parents can be
    // compared.
    const auto inWindow = [window](QWidget* widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    // A tab is laid out while it is shown.
    const auto shownIn = [&](int tab, QWidget* widget) {
        // The tab is restored afterwards, so each measurement starts from the same current tab.
        const int current = window->TabPanel1->currentIndex();
        window->TabPanel1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QRect shown = inWindow(widget);
        window->TabPanel1->setCurrentIndex(current);
        QCoreApplication::processEvents();
        return shown;
    };
    // Starting on the router-information tab lays out its list for direct reading. The Actions and
    // devices tabs are measured through shownIn.
    window->TabPanel1->setCurrentIndex(Window1::TabInfosLivebox);
    const QRect devices = shownIn(4, window->lstAppareils);
    const QRect wifi = shownIn(0, window->grpWifi);
    const QRect system = shownIn(0, window->grpSysteme);
    const QRect tabPanel = inWindow(window->TabPanel1);
    const QRect infoList = inWindow(window->lstLiveboxInfo);
    const QRect quit = inWindow(window->Button1);
    const QRect exporter = inWindow(window->btnExporter);

    // Adds 250 to the width and 190 to the height of the 750 by 510 window.
    window->resize(1000, 700);
    QCoreApplication::processEvents();

    EXPECT_EQ(inWindow(window->TabPanel1).topLeft(), tabPanel.topLeft());
    // The tab panel and its lists take all of the added width and height.
    EXPECT_EQ(inWindow(window->TabPanel1).size(), tabPanel.size() + QSize(250, 190));
    EXPECT_EQ(inWindow(window->lstLiveboxInfo).size(), infoList.size() + QSize(250, 190));
    EXPECT_EQ(shownIn(4, window->lstAppareils), devices.adjusted(0, 0, 250, 190));
    // The two groups share the added 250 equally. grpWifi widens by 125 to the right, while
    // grpSysteme moves 125 to the right and also widens by 125. Neither grows taller.
    EXPECT_EQ(shownIn(0, window->grpWifi), wifi.adjusted(0, 0, 125, 0));
    EXPECT_EQ(shownIn(0, window->grpSysteme), system.adjusted(125, 0, 250, 0));
    // The bottom bar stays below the tab panel and spans its width.
    EXPECT_EQ(inWindow(window->Button1), quit.translated(250, 190));
    // The export button keeps its left edge and only moves down with the panel.
    EXPECT_EQ(inWindow(window->btnExporter), exporter.translated(0, 190));
    EXPECT_GT(inWindow(window->Button1).top(), inWindow(window->TabPanel1).bottom());
}

// ---- Opening sequence -------------------------------------------------------------

TEST_F(Window1Test, TitleNamesTheModelWhenTheRouterGivesOne)
{
    // A 5000-character model must be cut to 999 characters plus "…" in the title.
    const std::string longModel(5000, 'M');
    struct Case {
        const char* name;
        const char* model; // nullptr: the router answers with an error
        QString title;
    };
    const std::vector<Case> cases = {
        {"model", "Livebox 6", QStringLiteral("Kestrane v1.1 \u2014 Livebox 6")},
        {"model far too long", longModel.c_str(),
         QStringLiteral("Kestrane v1.1 \u2014 ") + QString(999, u'M') + QChar(0x2026)},
        {"empty model", "", QStringLiteral("Kestrane v1.1")},
        {"error reply", nullptr, QStringLiteral("Kestrane v1.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears a fault left by an earlier case. The error-reply case relies on the fault alone
        // and leaves the state as it is.
        router.clearFaults();
        if (c.model != nullptr) {
            router.editState([&](Json& state) { state["deviceInfo"]["ProductClass"] = c.model; });
        } else {
            router.setFault("DeviceInfo", "get", kestrane::test::TestRouter::Fault::ErrorReply);
        }
        EXPECT_EQ(open()->windowTitle(), c.title);
        // Each case needs a new window, because the title is set from the model read at opening.
        Window1::destroyInstance();
    }
}

// The opening must read the model first, then make the whole switch refresh, then fill the three
// information tabs in order, and read the devices last.
TEST_F(Window1Test, OpeningReadsModelThenSwitchesThenFillsTheTabsInOrder)
{
    Window1* window = open();
    const Calls calls = router.serviceCalls();

    Calls expected = {"DeviceInfo/get"};
    const Calls refresh = refreshCalls(true);
    expected.insert(expected.end(), refresh.begin(), refresh.end());
    ASSERT_GE(calls.size(), expected.size());
    // Only the leading part of the calls is compared, since the tab fills that follow are checked
    // by order alone.
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);

    // Then the router tab, the Wi-Fi tab, the LAN tab and the devices list.
    const auto first = [&](const std::string& call) {
        // Index of the first matching call after the leading part, or calls.size() when there is
        // none.
        return std::find(calls.begin() + static_cast<long>(expected.size()), calls.end(), call) - calls.begin();
    };
    const auto size = static_cast<long>(calls.size());
    // An absent call yields size. The last comparison with size makes sure the LAN mark was found,
    // and the chain then requires the earlier marks to be present and in order.
    EXPECT_LT(first("NMC/getWANStatus"), first("NeMo.Intf.guest/getMIBs"));
    EXPECT_LT(first("NeMo.Intf.guest/getMIBs"), first("DHCPv4.Server/getDHCPServerPool"));
    EXPECT_LT(first("DHCPv4.Server/getDHCPServerPool"), size);
    EXPECT_EQ(calls.back(), "Devices/get");

    // The ringtone menu holds "1" to "7", with "1" selected.
    ASSERT_EQ(window->popRingtone->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(window->popRingtone->itemText(i), QString::number(i + 1));
    }
    EXPECT_EQ(window->popRingtone->currentText(), QStringLiteral("1"));
}

TEST_F(Window1Test, UnreachableRouterLeavesProbedControlsDisabledAndEverythingEmpty)
{
    // A loopback port nobody listens on: every connection is refused at once.
    quint16 closedPort = 0;
    {
        // The server listens on a free loopback port and closes when the block ends, leaving that
        // port unanswered.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    ModuleLivebox::SetURLInMemory("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    Window1* window = open();
    // Nothing reached the test router, because the module was pointed at the closed port.
    EXPECT_TRUE(router.requests().empty());

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrane v1.1"));
    // Every probed control ends disabled. The two Wi-Fi switches are not among them and stay
    // enabled, though off.
    EXPECT_EQ(disabledProbedControls(window), std::set<std::string>(kProbedControls.begin(), kProbedControls.end()));
    EXPECT_TRUE(window->swWifi->isEnabled());
    EXPECT_TRUE(window->swGuestWifi->isEnabled());
    for (SwitchControl* sw : {window->swWifi, window->swGuestWifi, window->swWifiScheduler, window->swAutoBackup,
                              window->swShowWifiPassword}) {
        EXPECT_FALSE(sw->state()) << sw->objectName().toStdString();
    }
    EXPECT_TRUE(window->lblDerniereSauvegarde->text().isEmpty());
    EXPECT_TRUE(window->lblDernierRedemarrage->text().isEmpty());
    EXPECT_EQ(window->sldLedOrange->value(), 0);
    EXPECT_EQ(window->lblValueLedWhite->text(), QStringLiteral("0"));
}

// ---- RefreshAllSwitches -----------------------------------------------------------

TEST_F(Window1Test, RefreshMakesSixteenCallsWithLightsAndFourteenWithout)
{
    // Lights go first: removing their service lasts for the rest of the test, so the order of the
    // loop matters.
    Window1* window = open();
    for (const bool lights : {true, false}) {
        SCOPED_TRACE(lights ? "lights" : "no lights");
        if (!lights) {
            router.removeService("LEDs.LED.Orange");
        }
        router.clearRequests();
        window->RefreshAllSwitches();
        EXPECT_EQ(router.serviceCalls(), refreshCalls(lights));
        // Without the light service two fewer calls are made, 14 instead of 16.
        EXPECT_EQ(router.serviceCalls().size(), lights ? 16u : 14u);
    }
}

TEST_F(Window1Test, MissingServiceDisablesExactlyItsControls)
{
    struct Case {
        const char* service;
        std::set<std::string> disabled;
    };
    // Each removed service disables exactly its own controls. The light service disables both
    // sliders.
    const std::vector<Case> cases = {
        {"", {}},
        {"PowerManagement", {"swWifiScheduler"}},
        {"LEDs.LED.Orange", {"sldLedOrange", "sldLedWhite"}},
        {"VoiceService.VoiceApplication", {"popRingtone", "btnRing"}},
        {"NMC.NetworkConfig", {"swAutoBackup", "btnForceBackup", "btnForceRestore"}},
        {"Screen", {"swShowWifiPassword"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        router.clearFaults();
        // An empty name is the baseline case, with nothing removed and nothing disabled.
        if (*c.service != '\0') {
            router.removeService(c.service);
        }
        Window1* window = open();
        EXPECT_EQ(disabledProbedControls(window), c.disabled);
        // A later pass on a router that has everything enables them again.
        router.clearFaults();
        window->RefreshAllSwitches();
        EXPECT_TRUE(disabledProbedControls(window).empty());
        // The next case must open on a router missing another service.
        Window1::destroyInstance();
    }
}

// The switches and sliders show the state set here, and filling them sends no setter to the
// router.
TEST_F(Window1Test, SwitchesShowTheRouterStateAndNothingIsSentBack)
{
    router.editState([](Json& state) {
        state["wifi"]["Enable"] = true;
        state["guest"]["Enable"] = false;
        state["networkConfig"]["Enable"] = true;
        state["powerProfiles"]["WiFi"]["Activate"] = true;
        state["showWifiPassword"] = true;
        state["leds"]["Orange"]["Brightness"] = 40;
        state["leds"]["White"]["Brightness"] = 220;
    });
    Window1* window = open();

    EXPECT_TRUE(window->swWifi->state());
    EXPECT_FALSE(window->swGuestWifi->state());
    EXPECT_TRUE(window->swAutoBackup->state());
    EXPECT_TRUE(window->swWifiScheduler->state());
    EXPECT_TRUE(window->swShowWifiPassword->state());
    EXPECT_EQ(window->sldLedOrange->value(), 40);
    EXPECT_EQ(window->lblValueLedOrange->text(), QStringLiteral("40"));
    EXPECT_EQ(window->sldLedWhite->value(), 220);
    EXPECT_EQ(window->lblValueLedWhite->text(), QStringLiteral("220"));

    // Values the window put into its own controls were not sent to the router.
    for (const std::string& call : router.serviceCalls()) {
        // The method is the text after the first '/': "NMC.Wifi/get" gives "get". rfind(...,0)==0
        // tests that it starts with "get".
        const std::string method = call.substr(call.find('/') + 1);
        EXPECT_TRUE(method.rfind("get", 0) == 0) << call;
    }
}

TEST_F(Window1Test, LightsKeepTheirValueWhenTheRouterGivesNone)
{
    // Sets both brightness values. A null orange value is erased, so the orange light then has no
    // Brightness member at all.
    const auto setLights = [this](const Json& orange, const Json& white) {
        router.editState([&](Json& state) {
            state["leds"]["Orange"]["Brightness"] = orange;
            state["leds"]["White"]["Brightness"] = white;
            if (orange.is_null()) {
                state["leds"]["Orange"].erase("Brightness");
            }
        });
    };
    setLights(50, 60);
    Window1* window = open();
    EXPECT_EQ(window->sldLedOrange->value(), 50);
    EXPECT_EQ(window->sldLedWhite->value(), 60);

    // Orange gives no brightness, white gives 100: only white moves.
    setLights(nullptr, 100);
    window->RefreshAllSwitches();
    EXPECT_EQ(window->sldLedOrange->value(), 50);
    EXPECT_EQ(window->lblValueLedOrange->text(), QStringLiteral("50"));
    EXPECT_EQ(window->sldLedWhite->value(), 100);
    EXPECT_EQ(window->lblValueLedWhite->text(), QStringLiteral("100"));

    // Without the light service neither light is read, both keep their place.
    router.removeService("LEDs.LED.Orange");
    window->RefreshAllSwitches();
    EXPECT_FALSE(window->sldLedOrange->isEnabled());
    EXPECT_EQ(window->sldLedOrange->value(), 50);
    EXPECT_EQ(window->sldLedWhite->value(), 100);
    EXPECT_EQ(window->lblValueLedWhite->text(), QStringLiteral("100"));

    // Above the slider's range: the thumb at the end, the label as reported.
    router.clearFaults();
    setLights(300, 100);
    window->RefreshAllSwitches();
    // 300 is above the slider's maximum, so the thumb stops at 254, while the label shows the 300
    // the router reported.
    EXPECT_EQ(window->sldLedOrange->value(), 254);
    EXPECT_EQ(window->lblValueLedOrange->text(), QStringLiteral("300"));
}

TEST_F(Window1Test, BackupAndRestartLabels)
{
    // Two restart records. The label is expected to take its date from record "4", the later boot,
    // and its reason from the ShutdownReason of record "3", where GUI_Reboot reads as "redémarrage
    // manuel".
    const Json records = {
        {"3", {{"BootDate", "2024-07-01T10:00:00Z"}, {"BootReason", "Reboot"}, {"ShutdownReason", "GUI_Reboot"}}},
        {"4", {{"BootDate", "2024-07-01T22:30:00Z"}, {"BootReason", "Unsupported chipset"}, {"ShutdownReason", ""}}},
    };
    const auto setBackupDate = [this](const char* date) {
        router.editState([&](Json& state) { state["networkConfig"]["ConfigDate"] = date; });
    };
    setBackupDate("2024-03-05T07:08:09Z");
    router.editState([&](Json& state) { state["rebootRecords"] = records; });
    Window1* window = open();

    // The date and its time are held together by non-breaking spaces.
    const auto onOneLine = [](const char* timestamp) {
        return DateText::FormatDateISO(QLatin1String(timestamp)).replace(u' ', QChar(0x00A0));
    };
    EXPECT_EQ(window->lblDerniereSauvegarde->text(),
              QStringLiteral("Dernière sauvegarde : ") + onOneLine("2024-03-05T07:08:09Z"));
    EXPECT_EQ(window->lblDernierRedemarrage->text(), QStringLiteral("Dernier redémarrage : ")
                                                         + onOneLine("2024-07-01T22:30:00Z")
                                                         + QStringLiteral("\nRaison : redémarrage manuel"));
    // The conversion must really change the text, or the checks above could pass on a date shown
    // unconverted.
    EXPECT_NE(DateText::FormatDateISO(QStringLiteral("2024-03-05T07:08:09Z")), QStringLiteral("2024-03-05T07:08:09Z"));

    // A date too short to convert is shown as received.
    setBackupDate("2024-03");
    window->RefreshAllSwitches();
    EXPECT_EQ(window->lblDerniereSauvegarde->text(), QStringLiteral("Dernière sauvegarde : 2024-03"));

    // A text far longer than a label shows is cut, "…" at its end; so is a reason.
    const std::string longText(100000, 'x');
    // 100000 characters must be cut to 999 plus "…", both in the backup label and in the restart
    // reason.
    const QString cut = QString(999, u'x') + QChar(0x2026);
    setBackupDate(longText.c_str());
    router.editState([&](Json& state) { state["rebootRecords"]["3"]["ShutdownReason"] = longText; });
    window->RefreshAllSwitches();
    EXPECT_EQ(window->lblDerniereSauvegarde->text(), QStringLiteral("Dernière sauvegarde : ") + cut);
    EXPECT_EQ(window->lblDernierRedemarrage->text(),
              QString(QStringLiteral("Dernier redémarrage : ") + onOneLine("2024-07-01T22:30:00Z")
                      + QStringLiteral("\nRaison : ") + cut));

    // No date and no restart record: both labels are emptied.
    setBackupDate("");
    // An empty object means no restart record, so the restart label is emptied as well.
    router.editState([](Json& state) { state["rebootRecords"] = Json::object(); });
    window->RefreshAllSwitches();
    EXPECT_TRUE(window->lblDerniereSauvegarde->text().isEmpty());
    EXPECT_TRUE(window->lblDernierRedemarrage->text().isEmpty());
}

// ---- What the user changes ----------------------------------------------------------

TEST_F(Window1Test, FlippingASwitchSendsItsSetterOnce)
{
    // Each switch is clicked twice. Each click must send its setter once, with every listed key
    // set to the switch's new state; the Wi-Fi switch sends both Enable and Status.
    struct Case {
        const char* name;
        std::string service;
        std::string method;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"swWifi", "NMC.Wifi", "set", {"Enable", "Status"}},
        {"swGuestWifi", "NMC.Guest", "set", {"Enable"}},
        {"swWifiScheduler", "WiFiScheduler", "enableSchedule", {"enable"}},
        {"swAutoBackup", "NMC.NetworkConfig", "enableNetworkBR", {"state"}},
        {"swShowWifiPassword", "Screen", "setShowWifiPassword", {"Enable"}},
    };
    Window1* window = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sw = qobject_cast<SwitchControl*>(child(window, c.name));
        ASSERT_NE(sw, nullptr);
        for (int flip = 0; flip < 2; ++flip) {
            router.clearRequests();
            // The expected value is the opposite of the state before the click, in both flips.
            const bool wanted = !sw->state();
            QTest::mouseClick(sw, Qt::LeftButton);
            EXPECT_EQ(sw->state(), wanted);
            ASSERT_EQ(router.serviceCalls(), Calls{c.service + "/" + c.method});
            Json parameters = Json::object();
            for (const std::string& key : c.keys) {
                parameters[key] = wanted;
            }
            // The parameters are compared as dumped text, so the order of the keys must match as
            // well.
            EXPECT_EQ(parametersOf(c.service, c.method).front().dump(), parameters.dump());
        }
    }
}

TEST_F(Window1Test, NothingIsSentWhileTheWindowSetsItsControls)
{
    Window1* window = open();
    router.clearRequests();
    // While the flag is on, changes to the slider and the switch send nothing, yet the value label
    // still follows the slider.
    Window1Testing::setUpdatingUI(*window, true);
    window->sldLedWhite->setValue(120);
    window->swWifi->click();
    Window1Testing::setUpdatingUI(*window, false);
    EXPECT_TRUE(router.serviceCalls().empty());
    EXPECT_EQ(window->lblValueLedWhite->text(), QStringLiteral("120"));
}

TEST_F(Window1Test, SliderSendsItsValueWhenTheThumbIsLetGo)
{
    Window1* window = open();
    router.clearRequests();

    QSlider* white = window->sldLedWhite;
    // Holding the thumb down stands in for a drag: the positions change but the value does not,
    // since tracking is off.
    white->setSliderDown(true);
    white->setSliderPosition(150);
    white->setSliderPosition(200);
    EXPECT_TRUE(router.serviceCalls().empty()) << "nothing is sent while the thumb moves";
    // Letting go sends a single set with the last position, 200; the 150 passed through is never
    // sent.
    white->setSliderDown(false);

    EXPECT_EQ(router.serviceCalls(), Calls{"LEDs.LED.White/set"});
    EXPECT_EQ(parametersOf("LEDs.LED.White", "set").front().dump(), R"({"Brightness":200})");
    EXPECT_EQ(window->lblValueLedWhite->text(), QStringLiteral("200"));

    // A page step from the keyboard moves the orange light by 20.
    router.clearRequests();
    const int before = window->sldLedOrange->value();
    // A key step is not a drag, so the value changes and is sent at once.
    QTest::keyClick(window->sldLedOrange, Qt::Key_PageUp);
    EXPECT_EQ(router.serviceCalls(), Calls{"LEDs.LED.Orange/set"});
    EXPECT_EQ(parametersOf("LEDs.LED.Orange", "set").front()["Brightness"], before + 20);
    EXPECT_EQ(window->lblValueLedOrange->text(), QString::number(before + 20));
}

TEST_F(Window1Test, RingButtonRingsTheSelectedTone)
{
    Window1* window = open();
    // Index 2 is the menu item "3", and the tone is sent as that text.
    window->popRingtone->setCurrentIndex(2);
    router.clearRequests();
    QTest::mouseClick(window->btnRing, Qt::LeftButton);
    EXPECT_EQ(router.serviceCalls(), Calls{"VoiceService.VoiceApplication/ring"});
    EXPECT_EQ(parametersOf("VoiceService.VoiceApplication", "ring").front().dump(), R"({"ringtone":"3"})");
}

// ---- Tabs, refresh, mask box, quit ----------------------------------------------------

TEST_F(Window1Test, MaskBoxShowsOnlyOnTheWifiTabAndKeepsItsTick)
{
    Window1* window = open();
    // The mask box is visible only when index 2, the Wi-Fi tab, is current.
    for (const int index : {2, 1, 2, 3, 4, 0}) {
        window->TabPanel1->setCurrentIndex(index);
        EXPECT_EQ(window->chkMasquerPasswords->isVisible(), index == 2) << index;
    }
    window->TabPanel1->setCurrentIndex(Window1::TabInfosWifi);
    // Unticking the box on the Wi-Fi tab lasts through leaving the tab and coming back.
    QTest::mouseClick(window->chkMasquerPasswords, Qt::LeftButton);
    window->TabPanel1->setCurrentIndex(Window1::TabActions);
    window->TabPanel1->setCurrentIndex(Window1::TabInfosWifi);
    EXPECT_FALSE(window->chkMasquerPasswords->isChecked());
}

TEST_F(Window1Test, TabChangeReadsNothingAndMaskBoxRefillsOnlyTheWifiList)
{
    Window1* window = open();
    router.clearRequests();
    // Changing tabs only shows lists already filled; it reads nothing from the router.
    for (const int index : {1, 2, 3, 4, 0, 2}) {
        window->TabPanel1->setCurrentIndex(index);
    }
    EXPECT_TRUE(router.serviceCalls().empty());

    // Toggling the mask box refills only the Wi-Fi list, whose calls are the two getMIBs reads.
    QTest::mouseClick(window->chkMasquerPasswords, Qt::LeftButton);
    const Calls calls = router.serviceCalls();
    EXPECT_FALSE(calls.empty());
    for (const std::string& call : calls) {
        EXPECT_TRUE(call == "NeMo.Intf.lan/getMIBs" || call == "NeMo.Intf.guest/getMIBs") << call;
    }
}

TEST_F(Window1Test, RefreshRefillsTheSelectedTabOnlyAndPutsTheArrowBack)
{
    Window1* window = open();
    // "5" is selected before the refresh. Afterwards the menu still holds seven items, and "5" is
    // still selected.
    window->popRingtone->setCurrentIndex(4);

    window->TabPanel1->setCurrentIndex(Window1::TabActions);
    router.clearRequests();
    QTest::mouseClick(window->btnRafraichir, Qt::LeftButton);
    EXPECT_EQ(router.serviceCalls(), refreshCalls(true));
    EXPECT_EQ(window->popRingtone->count(), 7);
    EXPECT_EQ(window->popRingtone->currentText(), QStringLiteral("5"));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    window->TabPanel1->setCurrentIndex(Window1::TabAppareils);
    router.clearRequests();
    QTest::mouseClick(window->btnRafraichir, Qt::LeftButton);
    EXPECT_EQ(router.serviceCalls(), Calls{"Devices/get"});

    // A call that only the fill of each information tab makes.
    const std::vector<std::string> marks = {"NMC/getWANStatus", "NeMo.Intf.guest/getMIBs",
                                            "DHCPv4.Server/getDHCPServerPool"};
    for (int index = 1; index <= 3; ++index) {
        window->TabPanel1->setCurrentIndex(index);
        router.clearRequests();
        QTest::mouseClick(window->btnRafraichir, Qt::LeftButton);
        const Calls calls = router.serviceCalls();
        for (int other = 1; other <= 3; ++other) {
            const bool made = std::find(calls.begin(), calls.end(), marks[other - 1]) != calls.end();
            EXPECT_EQ(made, other == index) << index << " " << marks[other - 1];
        }
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "NMC.Wifi/get"), calls.end()) << index;
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(Window1Test, RefreshShowsTheWaitCursorWhileItWorks)
{
    Window1* window = open();
    window->TabPanel1->setCurrentIndex(Window1::TabAppareils);
    // The devices tab reports a failed read in a message box, shown while the refresh runs.
    router.setFault("Devices", "get", kestrane::test::TestRouter::Fault::Drop);
    Qt::CursorShape during = Qt::ArrowCursor;
    Desktop::Testing::setOnShow([&](const Desktop::Testing::Record&) { during = window->cursor().shape(); });
    QTest::mouseClick(window->btnRafraichir, Qt::LeftButton);
    // Without a box shown, during would keep its initial arrow, and the check below would test
    // nothing.
    ASSERT_FALSE(Desktop::Testing::records().empty());
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

// The quit button asks the application to quit once, with code 0, and sends no request and opens
// no dialog.
TEST_F(Window1Test, QuitButtonEndsWithCodeZeroWithoutARouterCall)
{
    Window1* window = open();
    window->TabPanel1->setCurrentIndex(Window1::TabInfosLAN);
    router.clearRequests();
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(quitCount(), 1);
    EXPECT_TRUE(router.requests().empty());
    EXPECT_TRUE(dialogs().empty());
}

} // namespace
