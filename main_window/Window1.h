#pragma once

// The main window: a tab panel (Actions, Infos Livebox, Infos Wi-Fi, Infos LAN,
// Appareils) above a bottom bar. One instance, reached through instance().

#include "ModuleLivebox.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class SwitchControl;

class Window1 final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Window1)

public:
    using Json = ModuleLivebox::Json;

    // The tabs, in the panel's order.
    enum Tab { TabActions, TabInfosLivebox, TabInfosWifi, TabInfosLAN, TabAppareils };

    // Creates the window on first use: its controls with their opening
    // settings, then the opening sequence that fills it; then shows it.
    static Window1* instance();
    // Destroys the instance if any (tests start each case with a fresh window).
    static void destroyInstance();

    void RefreshAllSwitches();
    void RenommerAppareil();

    // ---- Controls (object names are the same) ----
    QTabWidget* TabPanel1 = nullptr;

    QGroupBox* grpWifi = nullptr;
    QGroupBox* grpSauvegarde = nullptr;
    QGroupBox* grpAffichage = nullptr;
    QGroupBox* grpSysteme = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    SwitchControl* swWifi = nullptr;
    SwitchControl* swGuestWifi = nullptr;
    SwitchControl* swWifiScheduler = nullptr;
    SwitchControl* swAutoBackup = nullptr;
    SwitchControl* swShowWifiPassword = nullptr;
    QLabel* lblplanificateurwifi = nullptr;
    QLabel* lblDerniereSauvegarde = nullptr;
    QPushButton* btnForceBackup = nullptr;
    QPushButton* btnForceRestore = nullptr;
    QSlider* sldLedOrange = nullptr;
    QLabel* lblValueLedOrange = nullptr;
    QSlider* sldLedWhite = nullptr;
    QLabel* lblValueLedWhite = nullptr;
    QComboBox* popRingtone = nullptr;
    QPushButton* btnRing = nullptr;
    QPushButton* btnReboot = nullptr;
    QLabel* lblDernierRedemarrage = nullptr;
    QPushButton* btnReset = nullptr;

    QTreeWidget* lstLiveboxInfo = nullptr;
    QTreeWidget* lstWifiInfo = nullptr;
    QTreeWidget* lstLANInfo = nullptr;
    QTreeWidget* lstAppareils = nullptr;
    QLabel* lblAideAppareils = nullptr;

    QPushButton* btnExporter = nullptr;
    QCheckBox* chkMasquerPasswords = nullptr;
    QPushButton* btnRafraichir = nullptr;
    QPushButton* Button1 = nullptr;

private:
    Window1();
    ~Window1() override;

    friend struct Window1Testing; // tests reach the private flows

    // ---- Window (opening, tabs, bottom bar) ----
    QWidget* BuildActionsTab();
    QWidget* BuildListTab(QTreeWidget*& list, const char* name);
    QWidget* BuildDevicesTab();
    QWidget* BuildBottomBar();
    void Event_Opening();
    void TabPanel1_PanelChanged(int index);
    void btnRafraichir_Pressed();
    void chkMasquerPasswords_ValueChanged();
    void Button1_Pressed();

    // ---- Actions tab ----
    bool mUpdatingUI = false;
    // Makes the window at least as large as its content needs: the router's
    // dates and reasons may take more lines than the labels had.
    void growToContent();
    void swWifi_Opening();
    void swGuestWifi_Opening();
    void swWifiScheduler_Opening();
    void swAutoBackup_Opening();
    void swShowWifiPassword_Opening();
    void lblplanificateurwifi_Opening();
    void lblDerniereSauvegarde_Opening();
    void lblDernierRedemarrage_Opening();
    void swWifi_Action();
    void swGuestWifi_Action();
    void swWifiScheduler_Action();
    void swAutoBackup_Action();
    void swShowWifiPassword_Action();
    void sldLedOrange_ValueChanged();
    void sldLedWhite_ValueChanged();
    void btnRing_Pressed();

    // ---- Maintenance ----
    void btnForceBackup_Pressed();
    void btnForceRestore_Pressed();
    void btnReboot_Pressed();
    void btnReset_Pressed();

    // ---- Infos Wi-Fi ----
    // Fills the list with the passwords masked unless the box is cleared.
    void FillWifiInfo();

    // ---- Devices ----
    // Wires the context menu on the first call, asks the router for its devices and
    // hands them to the list (DeviceList); a failure is told in a box, the list kept.
    void FillDevices();
    void lstAppareils_ConstructContextualMenu(const QPoint& position);
    void lstAppareils_ContextualMenuItemSelected(const QString& tag);
    void OublierAppareil();
    void BloquerAppareil();

    // ---- Export ----
    void btnExporter_Pressed();
    QString GenererExport();
    void AjouterContenuListBox(const QTreeWidget* list, QStringList& lines);
    void AjouterAppareils(QStringList& lines);
};
