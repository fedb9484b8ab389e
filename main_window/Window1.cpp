// Main window: construction and layout, the opening sequence, the tab change
// and the bottom bar.
#include "Window1.h"

#include "Desktop.h"
#include "InfoLists.h"
#include "KestraneConfig.h"
#include "ShownText.h"
#include "SwitchControl.h"
#include "TextWrap.h"
#include "WindowLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The one main window. It is created by instance() and cleared by destroyInstance(), or by the
// destructor when the window is deleted another way.
Window1* gInstance = nullptr;

// Geometry of the window when it opens. The group boxes share their tab's width
// at its top; these sizes are minimums, each box and the window grow when their
// content needs more room (a larger system font, a long reason).
constexpr int kOpeningWidth = 750;
constexpr int kOpeningHeight = 510;
// Used for the margin around the central layout and around each list page, for the top of the
// actions page, and for the gap between the action groups.
constexpr int kMargin = 10;
constexpr QSize kGroupSize(350, 180);
// The groups' distance to the tab's sides: with the window's margin and the tab's
// 2 px frame, 20 px to the window's sides, so that two groups and the gap between
// them fill the opening width (20 + 350 + 10 + 350 + 20 = 750).
constexpr int kGroupsSide = 8;

// Returns the widget, so that a new control is created and named in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* newLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = named(new QLabel(text, parent), name);
    // Router dates and reasons are shown as received, never read as HTML.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No text interaction: the label cannot be selected or take keyboard focus.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The grey information labels.
QLabel* newGreyLabel(const QString& text, const char* name, QWidget* parent)
{
    QLabel* label = newLabel(text, name, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(121, 121, 121));
    label->setPalette(palette);
    // Long dates and reasons wrap rather than being cut at the group's edge.
    label->setWordWrap(true);
    return label;
}

// Screen readers name a control after its label, without the label's colon.
void linkLabel(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    // Example: "LED Orange :" gives the accessible name "LED Orange", with the colon chopped and
    // the space before it trimmed.
    QString name = TextWrap::withoutJoiners(label->text());
    if (name.endsWith(u':')) {
        name.chop(1);
    }
    control->setAccessibleName(name.trimmed());
}

QPushButton* newButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = named(new QPushButton(caption, parent), name);
    // With autoDefault off, focusing the button does not make it the button that Enter presses.
    button->setAutoDefault(false);
    return button;
}

QGroupBox* newGroup(const QString& title, const char* name, QWidget* parent)
{
    auto* group = named(new QGroupBox(title, parent), name);
    group->setMinimumSize(kGroupSize);
    return group;
}

QSlider* newLightSlider(const char* name, QWidget* parent)
{
    auto* slider = named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(0, 254);
    slider->setSingleStep(1);
    // A click in the groove or Page Up/Down moves the value by 20.
    slider->setPageStep(20);
    slider->setValue(0);
    slider->setTickPosition(QSlider::NoTicks);
    // The value is sent to the router once, when the thumb is let go.
    slider->setTracking(false);
    return slider;
}

// Read-only list, one selectable row, no sorting, no column resizing or moving,
// no drag and drop.
void setUpList(QTreeWidget* list, int columns, Qt::ScrollBarPolicy horizontal)
{
    list->setColumnCount(columns);
    // Qt would number the columns "1", "2"…: the headers stay empty until a fill names them.
    list->setHeaderLabels(QStringList(columns, QString()));
    list->setHeaderHidden(false);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // With uniform row heights, the view does not measure each row, which keeps long lists cheap
    // to lay out.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->setDragEnabled(false);
    list->setAcceptDrops(false);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(horizontal);
    list->setFrameShape(QFrame::StyledPanel);
    QHeaderView* header = list->header();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    // Fixed sections: column widths come only from ListHelper::SetColumnWidths.
    header->setSectionResizeMode(QHeaderView::Fixed);
}

} // namespace

Window1* Window1::instance()
{
    if (gInstance == nullptr) {
        gInstance = new Window1;
        // The instance is reachable before it fills itself, so that anything the
        // opening sequence calls finds this same window.
        gInstance->Event_Opening();
        // The window is shown only after the opening sequence has filled its tabs.
        gInstance->show();
    }
    return gInstance;
}

void Window1::destroyInstance()
{
    // delete on a null pointer does nothing, so this can run when no window exists; a later
    // instance() builds a new one.
    delete gInstance;
    gInstance = nullptr;
}

Window1::Window1()
{
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Kestrane"));
    // Only these decorations: title, system menu, minimize, maximize and close.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(8);

    TabPanel1 = named(new QTabWidget(central), "TabPanel1");
    // Each tab is inserted at its Tab… constant. btnRafraichir_Pressed and the checkbox visibility
    // compare currentIndex against the same constants.
    TabPanel1->insertTab(TabActions, BuildActionsTab(), QStringLiteral("Actions"));
    TabPanel1->insertTab(TabInfosLivebox, BuildListTab(lstLiveboxInfo, "lstLiveboxInfo"),
                         QStringLiteral("Infos Livebox"));
    TabPanel1->insertTab(TabInfosWifi, BuildListTab(lstWifiInfo, "lstWifiInfo"), QStringLiteral("Infos Wi-Fi"));
    TabPanel1->insertTab(TabInfosLAN, BuildListTab(lstLANInfo, "lstLANInfo"), QStringLiteral("Infos LAN"));
    TabPanel1->insertTab(TabAppareils, BuildDevicesTab(), QStringLiteral("Appareils"));
    // The Actions tab is current before currentChanged is connected, so the slot does not run for
    // it; Event_Opening sets the checkbox's visibility instead.
    TabPanel1->setCurrentIndex(TabActions);
    layout->addWidget(TabPanel1, 1);
    // The bar stays at the bottom, as wide as the tab panel: it must never slide under it.
    layout->addWidget(BuildBottomBar(), 0, Qt::AlignBottom);
    setCentralWidget(central);

    // Connected only after BuildBottomBar has created chkMasquerPasswords, which the slot uses.
    connect(TabPanel1, &QTabWidget::currentChanged, this, &Window1::TabPanel1_PanelChanged);
    connect(btnExporter, &QPushButton::clicked, this, &Window1::btnExporter_Pressed);
    // Each toggle refills the Wi-Fi list, with passwords masked or shown.
    connect(chkMasquerPasswords, &QCheckBox::toggled, this, &Window1::chkMasquerPasswords_ValueChanged);
    connect(btnRafraichir, &QPushButton::clicked, this, &Window1::btnRafraichir_Pressed);
    connect(Button1, &QPushButton::clicked, this, &Window1::Button1_Pressed);

    connect(swWifi, &SwitchControl::Action, this, &Window1::swWifi_Action);
    connect(swGuestWifi, &SwitchControl::Action, this, &Window1::swGuestWifi_Action);
    connect(swWifiScheduler, &SwitchControl::Action, this, &Window1::swWifiScheduler_Action);
    connect(swAutoBackup, &SwitchControl::Action, this, &Window1::swAutoBackup_Action);
    connect(swShowWifiPassword, &SwitchControl::Action, this, &Window1::swShowWifiPassword_Action);
    // With tracking off, valueChanged fires when the thumb is released or on a keyboard step, not
    // during a drag.
    connect(sldLedOrange, &QSlider::valueChanged, this, &Window1::sldLedOrange_ValueChanged);
    connect(sldLedWhite, &QSlider::valueChanged, this, &Window1::sldLedWhite_ValueChanged);
    connect(btnRing, &QPushButton::clicked, this, &Window1::btnRing_Pressed);
    connect(btnForceBackup, &QPushButton::clicked, this, &Window1::btnForceBackup_Pressed);
    connect(btnForceRestore, &QPushButton::clicked, this, &Window1::btnForceRestore_Pressed);
    connect(btnReboot, &QPushButton::clicked, this, &Window1::btnReboot_Pressed);
    connect(btnReset, &QPushButton::clicked, this, &Window1::btnReset_Pressed);

    // Each control's own opening settings come before the window's opening sequence.
    swWifi_Opening();
    swGuestWifi_Opening();
    swWifiScheduler_Opening();
    swAutoBackup_Opening();
    swShowWifiPassword_Opening();
    lblplanificateurwifi_Opening();
    lblDerniereSauvegarde_Opening();
    lblDernierRedemarrage_Opening();

    // No minimum of our own: the layouts' minimum keeps every control whole.
    setMaximumSize(32000, 32000);
    // The opening size is only a start; the layouts' minimums can make the window larger.
    resize(kOpeningWidth, kOpeningHeight);
    // Centred after the resize, so the opening size is what gets centred.
    WindowLayout::centreOnMainScreen(this);
}

Window1::~Window1()
{
    // The pointer is cleared only when it is this window. During destroyInstance it still points
    // here, so it is cleared here as well.
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

QWidget* Window1::BuildActionsTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageActions"));
    // The groups stay at the top of the tab and share its width in two even
    // columns; their minimum passes on to the window.
    auto* pageLayout = new QGridLayout(page);
    // No bottom margin: the empty stretching row below the groups takes the extra height instead.
    pageLayout->setContentsMargins(kGroupsSide, kMargin, kGroupsSide, 0);
    // Row 1 stays empty and takes all spare height, so the groups in row 0 keep their natural
    // height at the top.
    pageLayout->setRowStretch(1, 1);
    auto* groups = new QWidget(page);
    groups->setObjectName(QStringLiteral("actionsGroups"));
    auto* grid = new QGridLayout(groups);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kMargin);
    grid->setVerticalSpacing(kMargin);
    grid->setColumnStretch(0, 1);
    // Equal stretches give the two columns of groups the same width.
    grid->setColumnStretch(1, 1);

    // Column 0 (the labels) takes the spare width, which keeps each switch in column 1 against the
    // group's right edge.
    const auto rowsLayout = [](QGroupBox* group) {
        auto* rows = new QGridLayout(group);
        rows->setColumnStretch(0, 1);
        rows->setHorizontalSpacing(8);
        rows->setVerticalSpacing(6);
        return rows;
    };

    // Wi-Fi
    grpWifi = newGroup(QStringLiteral("Wi-Fi"), "grpWifi", groups);
    {
        QGridLayout* rows = rowsLayout(grpWifi);
        Label1 = newLabel(QStringLiteral("Activer le WiFi"), "Label1", grpWifi);
        swWifi = named(new SwitchControl(grpWifi), "swWifi");
        Label2 = newLabel(QStringLiteral("Activer le WiFi Invité"), "Label2", grpWifi);
        swGuestWifi = named(new SwitchControl(grpWifi), "swGuestWifi");
        Label5 = newLabel(QStringLiteral("Activer le planificateur Wi-Fi"), "Label5", grpWifi);
        swWifiScheduler = named(new SwitchControl(grpWifi), "swWifiScheduler");
        lblplanificateurwifi =
            newGreyLabel(QStringLiteral("Le planificateur doit être configuré depuis l’interface Web de la Livebox."),
                         "lblplanificateurwifi", grpWifi);
        rows->addWidget(Label1, 0, 0);
        rows->addWidget(swWifi, 0, 1, Qt::AlignRight);
        rows->addWidget(Label2, 1, 0);
        rows->addWidget(swGuestWifi, 1, 1, Qt::AlignRight);
        rows->addWidget(Label5, 2, 0);
        rows->addWidget(swWifiScheduler, 2, 1, Qt::AlignRight);
        rows->addWidget(lblplanificateurwifi, 3, 0, 1, 2);
        // The empty stretching row keeps the rows at the top when the group is stretched to its
        // row's height.
        rows->setRowStretch(4, 1);
    }

    // Sauvegarde
    grpSauvegarde = newGroup(QStringLiteral("Sauvegarde"), "grpSauvegarde", groups);
    {
        QGridLayout* rows = rowsLayout(grpSauvegarde);
        Label4 = newLabel(QStringLiteral("Activer la sauvegarde automatique"), "Label4", grpSauvegarde);
        swAutoBackup = named(new SwitchControl(grpSauvegarde), "swAutoBackup");
        lblDerniereSauvegarde = newGreyLabel(QString(), "lblDerniereSauvegarde", grpSauvegarde);
        btnForceBackup = newButton(QStringLiteral("Forcer la sauvegarde"), "btnForceBackup", grpSauvegarde);
        btnForceRestore = newButton(QStringLiteral("Forcer la restauration"), "btnForceRestore", grpSauvegarde);
        rows->addWidget(Label4, 0, 0);
        rows->addWidget(swAutoBackup, 0, 1, Qt::AlignRight);
        rows->addWidget(lblDerniereSauvegarde, 1, 0, 1, 2);
        rows->addWidget(btnForceBackup, 2, 0, 1, 2, Qt::AlignLeft);
        rows->addWidget(btnForceRestore, 3, 0, 1, 2, Qt::AlignLeft);
        rows->setRowStretch(4, 1);
    }

    // Affichage
    grpAffichage = newGroup(QStringLiteral("Affichage"), "grpAffichage", groups);
    {
        QGridLayout* rows = rowsLayout(grpAffichage);
        rows->setColumnStretch(0, 0);
        // Here the labels keep their natural width, and the sliders in column 1 take the spare
        // width.
        rows->setColumnStretch(1, 1);
        Label3 = newLabel(QString(), "Label3", grpAffichage);
        TextWrap::setWrappedText(Label3, QStringLiteral("Afficher le mot de passe Wi-Fi sur l'écran"));
        swShowWifiPassword = named(new SwitchControl(grpAffichage), "swShowWifiPassword");
        Label7 = newLabel(QStringLiteral("LED Orange :"), "Label7", grpAffichage);
        sldLedOrange = newLightSlider("sldLedOrange", grpAffichage);
        lblValueLedOrange = newLabel(QStringLiteral("0"), "lblValueLedOrange", grpAffichage);
        Label8 = newLabel(QStringLiteral("LED Blanche :"), "Label8", grpAffichage);
        sldLedWhite = newLightSlider("sldLedWhite", grpAffichage);
        lblValueLedWhite = newLabel(QStringLiteral("0"), "lblValueLedWhite", grpAffichage);
        // Room for "254" so that the sliders do not move as the value changes.
        const int valueWidth = lblValueLedOrange->fontMetrics().horizontalAdvance(QStringLiteral("0000"));
        lblValueLedOrange->setMinimumWidth(valueWidth);
        lblValueLedWhite->setMinimumWidth(valueWidth);
        // Label3 spans the label and slider columns, so its switch sits in column 2 above the
        // value labels.
        rows->addWidget(Label3, 0, 0, 1, 2);
        rows->addWidget(swShowWifiPassword, 0, 2, Qt::AlignRight);
        rows->addWidget(Label7, 1, 0);
        rows->addWidget(sldLedOrange, 1, 1);
        rows->addWidget(lblValueLedOrange, 1, 2);
        rows->addWidget(Label8, 2, 0);
        rows->addWidget(sldLedWhite, 2, 1);
        rows->addWidget(lblValueLedWhite, 2, 2);
        rows->setRowStretch(3, 1);
    }

    // Système
    grpSysteme = newGroup(QStringLiteral("Système"), "grpSysteme", groups);
    {
        QGridLayout* rows = rowsLayout(grpSysteme);
        rows->setColumnStretch(0, 0);
        // Column 3 is empty and stretches, so the combo and "Test sonnerie" keep their natural
        // widths; the rows below span all four columns.
        rows->setColumnStretch(3, 1);
        Label6 = newLabel(QStringLiteral("Téléphone :"), "Label6", grpSysteme);
        popRingtone = named(new QComboBox(grpSysteme), "popRingtone");
        popRingtone->setEditable(false);
        btnRing = newButton(QStringLiteral("Test sonnerie"), "btnRing", grpSysteme);
        btnReboot = newButton(QStringLiteral("Redémarrer la Livebox..."), "btnReboot", grpSysteme);
        lblDernierRedemarrage = newGreyLabel(QString(), "lblDernierRedemarrage", grpSysteme);
        btnReset = newButton(QStringLiteral("Réinitialiser la Livebox..."), "btnReset", grpSysteme);
        rows->addWidget(Label6, 0, 0);
        rows->addWidget(popRingtone, 0, 1);
        rows->addWidget(btnRing, 0, 2);
        rows->addWidget(btnReboot, 1, 0, 1, 4, Qt::AlignLeft);
        rows->addWidget(lblDernierRedemarrage, 2, 0, 1, 4);
        rows->addWidget(btnReset, 3, 0, 1, 4, Qt::AlignLeft);
        rows->setRowStretch(4, 1);
    }

    // Each label paired with the control it names; the grey labels name no control and are left
    // out.
    const std::pair<QLabel*, QWidget*> labelled[] = {
        {Label1, swWifi},       {Label2, swGuestWifi},        {Label5, swWifiScheduler},
        {Label4, swAutoBackup}, {Label3, swShowWifiPassword}, {Label7, sldLedOrange},
        {Label8, sldLedWhite},  {Label6, popRingtone},
    };
    for (const auto& [label, control] : labelled) {
        linkLabel(label, control);
    }

    // Two rows of two groups: Wi-Fi and Sauvegarde on top, Affichage and Système below.
    grid->addWidget(grpWifi, 0, 0);
    grid->addWidget(grpSauvegarde, 0, 1);
    grid->addWidget(grpAffichage, 1, 0);
    grid->addWidget(grpSysteme, 1, 1);
    pageLayout->addWidget(groups, 0, 0, Qt::AlignTop);
    return page;
}

QWidget* Window1::BuildListTab(QTreeWidget*& list, const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name) + QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    list = named(new QTreeWidget(page), name);
    // Two columns (property and value) with no horizontal scroll bar, so an information list is
    // fitted to the tab's width.
    setUpList(list, 2, Qt::ScrollBarAlwaysOff);
    layout->addWidget(list);
    return page;
}

QWidget* Window1::BuildDevicesTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageAppareils"));
    // The list follows the window, so that a narrow window scrolls the columns
    // sideways instead of cutting them off.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(6);
    lstAppareils = named(new QTreeWidget(page), "lstAppareils");
    // Six columns, scrolled sideways when the window is too narrow for them.
    setUpList(lstAppareils, 6, Qt::ScrollBarAsNeeded);
    // Long names lose their middle, which keeps both the brand and the number.
    lstAppareils->setTextElideMode(Qt::ElideMiddle);
    lblAideAppareils = newLabel(QStringLiteral("Clic droit (ou Ctrl-clic) sur un appareil pour le renommer, "
                                               "l’oublier ou bloquer son accès à Internet."),
                                "lblAideAppareils", page);
    // The list takes all the height; the help line stays under it.
    layout->addWidget(lstAppareils, 1);
    layout->addWidget(lblAideAppareils);
    return page;
}

QWidget* Window1::BuildBottomBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    btnExporter = newButton(QStringLiteral("Exporter..."), "btnExporter", bar);
    chkMasquerPasswords = named(new QCheckBox(QStringLiteral("Masquer les mots de passe"), bar), "chkMasquerPasswords");
    // Checked at start, so passwords are masked. The box is hidden until the Wi-Fi tab is current.
    chkMasquerPasswords->setChecked(true);
    chkMasquerPasswords->setVisible(false);
    btnRafraichir = newButton(QStringLiteral("Rafraîchir"), "btnRafraichir", bar);
    Button1 = newButton(QStringLiteral("Quitter"), "Button1", bar);
    layout->addWidget(btnExporter);
    layout->addWidget(chkMasquerPasswords);
    layout->addStretch(1);
    layout->addWidget(btnRafraichir);
    layout->addWidget(Button1);
    return bar;
}

void Window1::Event_Opening()
{
    // The first reading of the router, at launch.
    const Desktop::BusyCursor busy;
    const ModuleLivebox::Action action;
    const QString version = QString::number(KESTRANE_VERSION_MAJOR) + u'.' + QString::number(KESTRANE_VERSION_MINOR);
    // ShownText caps the model text, so a very long reply cannot make the title huge.
    const QString model = ShownText::FromUtf8(ModuleLivebox::GetLiveboxModel());
    QString title = QStringLiteral("Kestrane v") + version;
    // With no model, the title is just the name and version.
    if (!model.isEmpty()) {
        title += QStringLiteral(" — ") + model;
    }
    setWindowTitle(title);

    popRingtone->clear();
    // Seven entries, "1" to "7", with index 0 holding "1".
    for (int tone = 1; tone <= 7; ++tone) {
        popRingtone->addItem(QString::number(tone));
    }
    popRingtone->setCurrentIndex(0);

    // Switches first, then each list in tab order. Each fill asks the router for its own data.
    RefreshAllSwitches();

    InfoLists::FillLiveboxInfo(lstLiveboxInfo);
    FillWifiInfo();
    InfoLists::FillLANInfo(lstLANInfo);
    FillDevices();

    // Set here because the tab change slot did not run for the opening tab.
    chkMasquerPasswords->setVisible(TabPanel1->currentIndex() == TabInfosWifi);
}

void Window1::TabPanel1_PanelChanged(int index)
{
    chkMasquerPasswords->setVisible(index == TabInfosWifi);
}

void Window1::btnRafraichir_Pressed()
{
    const ModuleLivebox::Action action;
    const Desktop::BusyCursor busy;
    setCursor(Qt::WaitCursor);
    // The guard puts the arrow back on any way out of this method.
    const auto arrowAgain = qScopeGuard([this] { setCursor(Qt::ArrowCursor); });
    // Only the current tab's content is read again; the other tabs keep their last rows until they
    // are refreshed.
    switch (TabPanel1->currentIndex()) {
    case TabActions:
        RefreshAllSwitches();
        break;
    case TabInfosLivebox:
        InfoLists::FillLiveboxInfo(lstLiveboxInfo);
        break;
    case TabInfosWifi:
        FillWifiInfo();
        break;
    case TabInfosLAN:
        InfoLists::FillLANInfo(lstLANInfo);
        break;
    case TabAppareils:
        FillDevices();
        break;
    default:
        break;
    }
}

void Window1::chkMasquerPasswords_ValueChanged()
{
    const ModuleLivebox::Action action;
    // Switching the masking refills the whole list, asking the router again, rather than redrawing
    // the rows already there.
    FillWifiInfo();
}

void Window1::FillWifiInfo()
{
    // Masked unless the box exists and is cleared.
    InfoLists::FillWifiInfo(lstWifiInfo, chkMasquerPasswords == nullptr || chkMasquerPasswords->isChecked());
}

void Window1::Button1_Pressed()
{
    Desktop::quit(0);
}
