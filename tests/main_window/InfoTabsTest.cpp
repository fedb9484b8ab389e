// The Infos Livebox, Infos Wi-Fi and Infos LAN lists against the test router.

#include "InfoLists.h"
#include "ListHelper.h"
#include "TabsRouterFixture.h"

#include <QCheckBox>

#include <cctype>

using InfoTabs = TabsRouterTest;
using kestrane::test::TestRouter;

namespace {

// Masked passwords show one of these per character, not per byte: "Élève-été-çà" has 12 characters
// and shows as 12 bullets.
const QString kBullet(QChar(0x2022));

} // namespace

// ---- Infos Livebox -----------------------------------------------------------

TEST_F(InfoTabs, LiveboxRequestsGoOutInOrder)
{
    Window1& w = window();
    InfoLists::FillLiveboxInfo(w.lstLiveboxInfo);
    const std::vector<std::string> expected{
        "DeviceInfo/get",
        "UPnP-IGD/get",
        "NMC.Reboot/get",
        "Firewall/getFirewallLevel",
        "NMC/getWANStatus",
        "VoiceService.VoiceApplication/getCallList",
        "DeviceInfo.MemoryStatus/get",
        "Devices/get",
    };
    // The fill asks these eight services, each once, in this order.
    EXPECT_EQ(router.serviceCalls(), expected);
}

TEST_F(InfoTabs, LiveboxFullRouter)
{
    Window1& w = window(); // filled at opening
    EXPECT_EQ(Rows(w.lstLiveboxInfo), Texts({
                                          "Fabricant|Sagemcom",
                                          "Nom du modèle|Residential Livebox (GPON, WAN Ethernet)",
                                          "Numéro du modèle|4+",
                                          "Nom Familier|Orange Livebox",
                                          "Modèle|Livebox 7",
                                          "Référence Fabricant|SagemcomFast5694_OFR",
                                          "Numéro de série|AN2240312345678",
                                          "Version matérielle|SG_LB7_4.0.0",
                                          "Version logicielle|SG70-fr-G07.R02.C02_18",
                                          "Version de secours|SG70-fr-G07.R01.C01_06",
                                          "Version Firmware Orange|sbl-G7.R2.C2-fr",
                                          "Adresse MAC|A0:1B:29:6C:3E:10",
                                          "Adresse IP publique|203.0.113.47",
                                          "Pays|fr",
                                          "État (statut)|Up",
                                          "Temps d'activité|14 jours, 12 minutes",
                                          "Nombre de redémarrages|11",
                                          "Nombre total de redémarrages|134",
                                          "Mise à jour effectuée|Non",
                                          "Restauration effectuée|Non",
                                          "Reset effectué|Non",
                                          "Niveau du firewall|Moyen",
                                          "État Internet|Connecté",
                                          "Téléphonie|Disponible",
                                          "Mémoire totale|1996 Mo",
                                          "Mémoire libre|1140 Mo",
                                          "Contrôleur USB|Actif",
                                          "Port USB 1|Inactif",
                                      }));
    EXPECT_EQ(Headers(w.lstLiveboxInfo), Texts({"Propriété", "Valeur"}));
    // "40%,60%" of the list's visible width.
    const int width = w.lstLiveboxInfo->viewport()->width();
    // Integer percentages of the viewport width, rounded down: a 500-pixel viewport gives 200 and
    // 300.
    EXPECT_EQ(w.lstLiveboxInfo->columnWidth(0), width * 40 / 100);
    EXPECT_EQ(w.lstLiveboxInfo->columnWidth(1), width * 60 / 100);
}

TEST_F(InfoTabs, LiveboxEveryRowAndFormatter)
{
    Window1& w = window();
    // Values of the wrong type lose their row, as ResetOccurred given as text does; UpTime 172860
    // seconds is 2 days (172800) plus 60 seconds, shown as "2 jours, 1 minute" with the singular.
    replyStatus("DeviceInfo", "get", R"({
        "Manufacturer": "Sagemcom", "ModelName": "SG_LB6", "ProductClass": "Livebox 6",
        "SerialNumber": "AN2209", "HardwareVersion": "SG_LB6_1.0", "SoftwareVersion": "SG6-1.2.3",
        "RescueVersion": "SG6-1.0.0", "AdditionalSoftwareVersion": "g6-f-sip-fr", "BaseMAC": "AA:BB:CC:00:11:22",
        "ExternalIPAddress": "203.0.113.7", "Country": "fr", "DeviceStatus": "Up", "UpTime": 172860,
        "NumberOfReboots": 12, "UpgradeOccurred": false, "RestoreOccurred": true, "ResetOccurred": "yes"})");
    // A null WANAccessProvider leaves out its row; the numeric ModelNumber shows as "6".
    replyStatus("UPnP-IGD", "get", R"({"ModelName": "Livebox", "ModelNumber": 6, "WANAccessProvider": null})");
    // The boot counter is read from text as well, giving the total of 41.
    replyStatus("NMC.Reboot", "get", R"({"BootCounter": "41"})");
    // The level "medium" shows as "Moyen".
    replyStatus("Firewall", "getFirewallLevel", R"("medium")");
    // WanState is matched without regard to case: "UP" shows as connected.
    replyData("NMC", "getWANStatus", R"({"WanState": "UP"})");
    replyStatus("VoiceService.VoiceApplication", "getCallList", "[]");
    // A total of 1023 shows as "0 Mo", scaled down and rounded toward zero; Free given as text has
    // no row.
    replyStatus("DeviceInfo.MemoryStatus", "get", R"({"Total": 1023, "Free": "12"})");
    // Names match without regard to case, so USBHost and usbhost each give a controller row; Port2
    // without Active and Port3 with "yes" show as unknown; an entry with no name, null and a bare
    // string add nothing.
    replyStatus("Devices", "get", R"([
        {"Name": "USBHost", "Active": true}, {"Name": "usbhost", "Active": false}, {"Name": "Port2"},
        {"Name": "port2", "Active": true}, {"Name": "Hub", "Active": true}, {"Name": "MyPort", "Active": true},
        {"Active": true}, null, "text", {"Name": "Port3", "Active": "yes"}])");

    const QStringList expected = Texts({
        "Fabricant|Sagemcom",
        "Nom du modèle|Livebox",
        "Numéro du modèle|6",
        "Modèle|Livebox 6",
        "Référence Fabricant|SG_LB6",
        "Numéro de série|AN2209",
        "Version matérielle|SG_LB6_1.0",
        "Version logicielle|SG6-1.2.3",
        "Version de secours|SG6-1.0.0",
        "Version Firmware Orange|g6-f-sip-fr",
        "Adresse MAC|AA:BB:CC:00:11:22",
        "Adresse IP publique|203.0.113.7",
        "Pays|fr",
        "État (statut)|Up",
        "Temps d'activité|2 jours, 1 minute",
        "Nombre de redémarrages|12",
        "Nombre total de redémarrages|41",
        "Mise à jour effectuée|Non",
        "Restauration effectuée|Oui",
        "Niveau du firewall|Moyen",
        "État Internet|Connecté",
        "Téléphonie|Disponible",
        "Mémoire totale|0 Mo",
        "Contrôleur USB|Actif",
        "Contrôleur USB|Inactif",
        "Port USB 2|Inconnu",
        "Port USB 2|Actif",
        "Hub|Actif",
        "MyPort|Actif",
        "Port USB 3|Inconnu",
    });
    InfoLists::FillLiveboxInfo(w.lstLiveboxInfo);
    EXPECT_EQ(Rows(w.lstLiveboxInfo), expected);
    EXPECT_EQ(Headers(w.lstLiveboxInfo), Texts({"Propriété", "Valeur"}));
    EXPECT_EQ(ListHelper::ColumnWidthsText(w.lstLiveboxInfo), QStringLiteral("40%,60%"));

    // A second fill replaces the rows, never adds to them.
    InfoLists::FillLiveboxInfo(w.lstLiveboxInfo);
    EXPECT_EQ(Rows(w.lstLiveboxInfo), expected);
}

// Each case swaps one service's reply and checks only the rows with its label: an unknown level
// shows as sent, an empty level and a WAN reply without data give no row, "down" and empty states
// show as disconnected, and a call-list error as unavailable.
TEST_F(InfoTabs, LiveboxFirewallAndInternetRows)
{
    const struct {
        const char* name;
        const char* service;
        const char* method;
        const char* body;
        const char* label;
        const char* row; // nullptr: no row with that label
    } cases[] = {
        {"unknown level", "Firewall", "getFirewallLevel", R"({"result":{"status":"Strict"}})", "Niveau du firewall",
         "Niveau du firewall|Strict"},
        {"empty level", "Firewall", "getFirewallLevel", R"({"result":{"status":""}})", "Niveau du firewall", nullptr},
        {"wan down", "NMC", "getWANStatus", R"({"result":{"status":true,"data":{"WanState":"down"}}})", "État Internet",
         "État Internet|Déconnecté"},
        {"wan empty", "NMC", "getWANStatus", R"({"result":{"status":true,"data":{"WanState":""}}})", "État Internet",
         "État Internet|Déconnecté"},
        {"wan without data", "NMC", "getWANStatus", R"({"result":{"status":{"WanState":"up"}}})", "État Internet",
         nullptr},
        {"no telephony", "VoiceService.VoiceApplication", "getCallList",
         R"({"result":{"status":null,"errors":[{"error":196618,"description":"Object or parameter not found"}]}})",
         "Téléphonie", "Téléphonie|Non disponible"},
    };
    Window1& w = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearFaults();
        // Each body comes back with HTTP status 200, so the fill sees a normal answer whose
        // content alone differs.
        router.setRawReply(c.service, c.method, 200, c.body);
        InfoLists::FillLiveboxInfo(w.lstLiveboxInfo);
        // The '|' keeps a label from matching a longer one that starts the same way, as "État"
        // would match "État (statut)".
        const QString label = QString::fromUtf8(c.label) + QLatin1Char('|');
        QStringList matching;
        for (const QString& row : Rows(w.lstLiveboxInfo)) {
            if (row.startsWith(label)) {
                matching << row;
            }
        }
        // At most the one expected row; none when the case has no row.
        EXPECT_EQ(matching, c.row ? Texts({c.row}) : QStringList());
    }
}

// A reply that can't be read at all gives the single error row; a router error, or a status that
// is missing, null or not an object, gives an empty list; the headers stay in every case.
TEST_F(InfoTabs, LiveboxWithoutDeviceInformation)
{
    const struct {
        const char* name;
        Fault fault; // None: raw body below
        const char* body;
        QStringList rows;
    } cases[] = {
        {"connection dropped", Fault::Drop, nullptr, Texts({"Erreur|Impossible de récupérer les informations."})},
        {"unreadable reply", Fault::NonJson, nullptr, Texts({"Erreur|Impossible de récupérer les informations."})},
        {"router error", Fault::NotFound, nullptr, {}},
        {"no status", Fault::None, R"({"result":{}})", {}},
        {"status null", Fault::None, R"({"result":{"status":null}})", {}},
        {"status not an object", Fault::None, R"({"result":{"status":"Sagemcom"}})", {}},
        {"result not an object", Fault::None, R"({"result":[1,2]})", {}},
    };
    Window1& w = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearFaults();
        // Clears the request log so the call check below sees only this fill.
        router.clearRequests();
        if (c.fault != Fault::None) {
            router.setFault("DeviceInfo", "get", c.fault);
        } else {
            router.setRawReply("DeviceInfo", "get", 200, c.body);
        }
        InfoLists::FillLiveboxInfo(w.lstLiveboxInfo);
        EXPECT_EQ(Rows(w.lstLiveboxInfo), c.rows);
        EXPECT_EQ(Headers(w.lstLiveboxInfo), Texts({"Propriété", "Valeur"}));
        // Nothing else is asked once the device information is missing.
        EXPECT_EQ(router.serviceCalls(), std::vector<std::string>{"DeviceInfo/get"});
    }
}

// A number read as text shows in decimal: an integer in the digits the router wrote,
// whatever its size; a fraction or an exponent as the shortest text that reads back
// as the very number the router wrote, in plain digits between 1e-5 and 1e15.
TEST_F(InfoTabs, NumbersShowAsTheRouterWroteThem)
{
    // "1E5" shows as "100000.0", keeping a fraction part since it was not written as an integer;
    // "-0" as an integer drops its sign while "-0.0" keeps it; "1e-400" underflows to 0.0;
    // "0.001e311" is 1e308 and fits, while "0.01e311" is 1e309, too large for a double, so the
    // whole reply is unreadable.
    const struct {
        const char* number; // as the router writes it
        const char* shown;  // nullptr: the reply is unreadable
    } cases[] = {
        {"12", "12"},
        {"-7", "-7"},
        {"100000.0", "100000.0"},
        {"1E5", "100000.0"},
        {"0.0001", "0.0001"},
        {"2.75", "2.75"},
        {"0.1", "0.1"},
        {"907.86666176031372", "907.8666617603137"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"1e-5", "0.00001"},
        {"9.99e-6", "9.99e-06"},
        {"999999999999999.9", "999999999999999.9"},
        {"1e15", "1e+15"},
        {"1e20", "1e+20"},
        {"18446744073709551616", "18446744073709551616"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"1000000000000000000000000000000", "1000000000000000000000000000000"},
        {"1e30", "1e+30"},
        {"-0", "0"},
        {"-0.0", "-0.0"},
        {"0e400", "0.0"},
        {"-0.000e99999", "-0.0"},
        {"1e-400", "0.0"},
        {"4.9e-324", "5e-324"},
        {"1e400", nullptr},
        {"-1.8e308", nullptr},
        {"0.001e311", "1e+308"},
        {"0.01e311", nullptr},
    };
    Window1& w = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        replyStatus("DeviceInfo", "get",
                    std::string(R"({"Manufacturer":"Sagemcom","NumberOfReboots":)") + c.number + "}");
        InfoLists::FillLiveboxInfo(w.lstLiveboxInfo);
        const QStringList rows = Rows(w.lstLiveboxInfo);
        // An unreadable number makes the whole device reply unreadable, giving the same single
        // error row as a dropped connection.
        if (c.shown == nullptr) {
            EXPECT_EQ(rows, Texts({"Erreur|Impossible de récupérer les informations."}));
        } else {
            // filter keeps every row containing the label, so exactly one such row is required.
            EXPECT_EQ(rows.filter(QStringLiteral("Nombre de redémarrages|")),
                      QStringList{QStringLiteral("Nombre de redémarrages|") + QString::fromUtf8(c.shown)});
        }
    }
}

// A router text far longer than a list can show is cut, "…" at its end, as a value
// and as a label: Qt lays a cell's text out whole, at some 36 bytes a character.
// The export writes it whole.
TEST_F(InfoTabs, LongTextsAreCutWhereTheyShow)
{
    // Cells show at most 1000 UTF-16 units: 998 'a' plus "bb" fits; one more keeps 999 and adds
    // "…". The emoji takes two units, so cutting at 999 would split it, and the cut falls back to
    // 998 plus "…".
    const QString a(998, u'a');
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"as long as a cell shows", a + QStringLiteral("bb"), a + QStringLiteral("bb")},
        {"one character more", a + QStringLiteral("bbb"), a + QStringLiteral("b") + ellipsis},
        {"a character that would be cut in two", a + QStringLiteral("\U0001F600b"), a + ellipsis},
        {"millions of characters", QString(3'000'000, u'x'), QString(999, u'x') + ellipsis},
    };
    Window1& w = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The UTF-8 text goes into the JSON unescaped, which these letters and the emoji allow.
        const std::string text = c.text.toStdString();
        replyStatus("DeviceInfo", "get", R"({"Manufacturer":")" + text + R"("})");
        replyStatus("Devices", "get", R"([{"Name":")" + text + R"(","Active":true}])");
        InfoLists::FillLiveboxInfo(w.lstLiveboxInfo);
        const QStringList rows = Rows(w.lstLiveboxInfo);
        EXPECT_TRUE(rows.contains(QStringLiteral("Fabricant|") + c.shown));
        // The same text as a device name becomes a label and is cut the same way.
        EXPECT_TRUE(rows.contains(c.shown + QStringLiteral("|Actif")));
        // Whole as the tooltip of a cut cell, and in the export.
        const QTreeWidgetItem* manufacturer =
            w.lstLiveboxInfo->findItems(QStringLiteral("Fabricant"), Qt::MatchExactly).value(0);
        ASSERT_NE(manufacturer, nullptr);
        // The tooltip is set only on a cut cell, and then holds the whole text.
        EXPECT_TRUE(manufacturer->data(1, Qt::ToolTipRole).toString() == (c.shown == c.text ? QString() : c.text));
        EXPECT_TRUE(Window1Testing::GenererExport(w).contains(QStringLiteral("\nFabricant = ") + c.text + u'\n'));
    }
}

// Every other service fails, so the rows come from the device information and the call list alone;
// the call-list error still gives its row.
TEST_F(InfoTabs, LiveboxOnlyManufacturerWhenEverythingElseFails)
{
    Window1& w = window();
    replyStatus("DeviceInfo", "get", R"({"Manufacturer": "Sagemcom"})");
    for (const char* service : {"UPnP-IGD", "NMC.Reboot", "Firewall", "NMC", "DeviceInfo.MemoryStatus", "Devices"}) {
        router.setFault(service, "", Fault::Drop);
    }
    router.setFault("VoiceService.VoiceApplication", "getCallList", Fault::NotFound);
    InfoLists::FillLiveboxInfo(w.lstLiveboxInfo);
    EXPECT_EQ(Rows(w.lstLiveboxInfo), Texts({"Fabricant|Sagemcom", "Téléphonie|Non disponible"}));
}

// ---- Infos Wi-Fi ---------------------------------------------------------------

namespace {

// Radios show in reply order, each with its private access point: values of the wrong kind drop
// their row (SSIDAdvertisementEnabled as text, WPS null, MACFiltering as text), a channel given as
// text still shows, a radio with no band gets an empty title and unknown state, and null or
// non-object radios add nothing. The guest access point in this reply is never shown.
const char* kRadios = R"({
  "wlanradio": {
    "rad2g0": {"OperatingFrequencyBand": "2.4GHz", "RadioStatus": "UP", "Channel": 6,
               "CurrentOperatingChannelBandwidth": "20MHz", "OperatingStandards": "G",
               "ActiveAssociatedDevices": 3, "MaxAssociatedDevices": 32},
    "rad5g0": {"OperatingFrequencyBand": "5GHz", "RadioStatus": "Down", "Channel": "36",
               "OperatingStandards": "bgn", "ActiveAssociatedDevices": 1},
    "rad6g0": {"OperatingStandards": ""},
    "rad7g0": null,
    "rad8g0": "not an object"
  },
  "wlanvap": {
    "vap2g0priv0": {"MACAddress": "AA:00:00:00:00:01", "SSID": "Maison", "SSIDAdvertisementEnabled": true,
                    "Security": {"ModeEnabled": "WPA2-Personal", "KeyPassPhrase": "Élève-été-çà"},
                    "WPS": {"Enable": false, "ConfigMethodsEnabled": "PushButton"}, "MACFiltering": {"Mode": "Off"}},
    "vap2g0guest0": {"SSID": "never shown"},
    "vap5g0priv": {"SSID": "Maison-5", "SSIDAdvertisementEnabled": "true", "Security": {"ModeEnabled": "WPA3"},
                   "WPS": null, "MACFiltering": "Off"}
  }
})";

// Guests show in reply order: the band comes from the key in any case, "?" when there is none;
// "up" and "Up" show as on, "Disabled" as off, no status as unknown; the count row needs
// ActiveAssociatedDeviceNumberOfEntries with the maximum; an empty password shows empty even when
// masked; a null entry adds nothing.
const char* kGuests = R"({
  "wlanvap": {
    "vap5g0guest0": {"VAPStatus": "up", "SSID": "Invités", "Security": {"KeyPassPhrase": ""},
                     "ActiveAssociatedDeviceNumberOfEntries": 0, "MaxAssociatedDevices": 8},
    "VAP2G0GUEST0": {"VAPStatus": "Disabled", "ActiveAssociatedDevices": 2, "MaxAssociatedDevices": 8},
    "vapXguest": {},
    "vap2g5g": {"VAPStatus": "Up"},
    "skipped": null
  }
})";

// Rows of kGuests, the same masked or not since its one password is empty.
QStringList GuestRows()
{
    return Texts({
        "── Wi-Fi Invité 5 GHz ──|",
        "État|Activé",
        "SSID|Invités",
        "Mot de passe|",
        "Appareils connectés|0 / 8",
        "|",
        "── Wi-Fi Invité 2.4 GHz ──|",
        "État|Désactivé",
        "|",
        "── Wi-Fi Invité ? ──|",
        "État|Inconnu",
        "|",
        "── Wi-Fi Invité 2.4 GHz ──|",
        "État|Activé",
        "|",
    });
}

// Rows of kRadios with the given password text, bullets or the plain key, so one list serves both
// states of the box.
QStringList RadioRows(const QString& password)
{
    QStringList rows = Texts({
        "── Bande 2.4GHz ──|",
        "État|Activée",
        "Canal|6",
        "Largeur de bande|20MHz",
        "Standard|Wi-Fi 2/3 (G)",
        "Adresse MAC|AA:00:00:00:00:01",
        "SSID|Maison",
        "Diffusion SSID|Oui",
        "Mode de sécurité|WPA2-Personal",
    });
    rows << QStringLiteral("Mot de passe|") + password;
    rows << Texts({
        "WPS activé|Non",
        "Méthodes WPS|PushButton",
        "Filtrage MAC|Off",
        "Appareils connectés|3 / 32",
        "|",
        // Paired although its key lacks the final digit (Livebox W7 and S).
        "── Bande 5GHz ──|",
        "État|Désactivée",
        "Canal|36",
        "Standard|bgn",
        "SSID|Maison-5",
        "Mode de sécurité|WPA3",
        "|",
        "── Bande  ──|",
        "État|Inconnu",
        "Standard|",
        "|",
    });
    return rows;
}

} // namespace

TEST_F(InfoTabs, WifiRadiosInReplyOrderThenGuests)
{
    Window1& w = window();
    replyStatus("NeMo.Intf.lan", "getMIBs", kRadios);
    replyStatus("NeMo.Intf.guest", "getMIBs", kGuests);

    // The box is checked when the window opens, so passwords start masked.
    ASSERT_TRUE(w.chkMasquerPasswords->isChecked());
    InfoLists::FillWifiInfo(w.lstWifiInfo, w.chkMasquerPasswords->isChecked());
    EXPECT_EQ(Rows(w.lstWifiInfo), RadioRows(kBullet.repeated(12)) + GuestRows());
    EXPECT_EQ(Headers(w.lstWifiInfo), Texts({"Propriété", "Valeur"}));
    EXPECT_EQ(ListHelper::ColumnWidthsText(w.lstWifiInfo), QStringLiteral("50%,50%"));
    EXPECT_EQ(router.serviceCalls(), (std::vector<std::string>{"NeMo.Intf.lan/getMIBs", "NeMo.Intf.guest/getMIBs"}));

    // Clearing the box refills the list with the passwords as the router sent them.
    router.clearRequests();
    w.chkMasquerPasswords->setChecked(false);
    EXPECT_EQ(Rows(w.lstWifiInfo), RadioRows(QStringLiteral("Élève-été-çà")) + GuestRows());
    // The two requests show the refill asks the router again rather than reusing the earlier
    // replies.
    EXPECT_EQ(router.serviceCalls(), (std::vector<std::string>{"NeMo.Intf.lan/getMIBs", "NeMo.Intf.guest/getMIBs"}));
}

namespace {

// One block of the default router: a radio with its private access point, or a guest access point.
QStringList DefaultBlock(const QString& title, const QString& etat, const QStringList& radioRows, const QString& mac,
                         const QString& ssid, const QString& password, const QString& wps, const QString& count)
{
    // Guest blocks pass no radio rows, going straight from the state to the MAC address.
    QStringList rows{title + QStringLiteral("|"), QStringLiteral("État|") + etat};
    rows << radioRows;
    rows << QStringLiteral("Adresse MAC|") + mac << QStringLiteral("SSID|") + ssid
         << QStringLiteral("Diffusion SSID|Oui") << QStringLiteral("Mode de sécurité|WPA2-Personal")
         << QStringLiteral("Mot de passe|") + password << QStringLiteral("WPS activé|") + wps
         << QStringLiteral("Méthodes WPS|PushButton,Label,Ethernet") << QStringLiteral("Filtrage MAC|Off")
         << QStringLiteral("Appareils connectés|") + count << QStringLiteral("|");
    return rows;
}

QStringList DefaultWifiRows(bool masked)
{
    // 18 and 13 bullets: one per character of the private and guest keys.
    const QString privateKey = masked ? kBullet.repeated(18) : QStringLiteral("Fr3sQu3-Pl@ge-2024");
    const QString guestKey = masked ? kBullet.repeated(13) : QStringLiteral("Café-Crème-42");
    const auto radio = [](const char* channel, const char* width) {
        return QStringList{QStringLiteral("Canal|") + QLatin1String(channel),
                           QStringLiteral("Largeur de bande|") + QLatin1String(width),
                           QStringLiteral("Standard|Wi-Fi 6 (ax)")};
    };
    return DefaultBlock(QStringLiteral("── Bande 2.4GHz ──"), QStringLiteral("Activée"), radio("11", "20MHz"),
                        QStringLiteral("A0:1B:29:6C:3E:14"), QStringLiteral("Livebox-3E10"), privateKey,
                        QStringLiteral("Oui"), QStringLiteral("4 / 64"))
           + DefaultBlock(QStringLiteral("── Bande 5GHz ──"), QStringLiteral("Activée"), radio("100", "160MHz"),
                          QStringLiteral("A0:1B:29:6C:3E:15"), QStringLiteral("Livebox-3E10"), privateKey,
                          QStringLiteral("Oui"), QStringLiteral("3 / 64"))
           + DefaultBlock(QStringLiteral("── Bande 6GHz ──"), QStringLiteral("Activée"), radio("5", "160MHz"),
                          QStringLiteral("A0:1B:29:6C:3E:16"), QStringLiteral("Livebox-3E10"), privateKey,
                          QStringLiteral("Non"), QStringLiteral("1 / 64"))
           + DefaultBlock(QStringLiteral("── Wi-Fi Invité 2.4 GHz ──"), QStringLiteral("Désactivé"), {},
                          QStringLiteral("A2:1B:29:6C:3E:14"), QStringLiteral("Livebox-Invités"), guestKey,
                          QStringLiteral("Non"), QStringLiteral("0 / 64"))
           + DefaultBlock(QStringLiteral("── Wi-Fi Invité 5 GHz ──"), QStringLiteral("Désactivé"), {},
                          QStringLiteral("A2:1B:29:6C:3E:15"), QStringLiteral("Livebox-Invités"), guestKey,
                          QStringLiteral("Non"), QStringLiteral("0 / 64"));
}

} // namespace

TEST_F(InfoTabs, WifiFullRouter)
{
    Window1& w = window(); // filled at opening, passwords masked
    EXPECT_EQ(Rows(w.lstWifiInfo), DefaultWifiRows(true));
    w.chkMasquerPasswords->setChecked(false);
    EXPECT_EQ(Rows(w.lstWifiInfo), DefaultWifiRows(false));
}

// Whatever goes wrong with the radio query, the guest query still gives its blocks.
TEST_F(InfoTabs, WifiWithoutRadiosStillShowsGuests)
{
    const struct {
        const char* name;
        Fault fault;
        const char* body;
    } cases[] = {
        {"connection dropped", Fault::Drop, nullptr},
        {"unreadable reply", Fault::EmptyBody, nullptr},
        {"router error", Fault::ErrorReply, nullptr},
        {"no result", Fault::None, R"({"status": true})"},
        {"status null", Fault::None, R"({"result":{"status":null}})"},
        {"radios null", Fault::None, R"({"result":{"status":{"wlanradio":null}}})"},
        {"radios not an object", Fault::None, R"({"result":{"status":{"wlanradio":"rad2g0"}}})"},
        {"reply not an object", Fault::None, R"([1, 2])"},
    };
    Window1& w = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearFaults();
        replyStatus("NeMo.Intf.guest", "getMIBs", kGuests);
        if (c.fault != Fault::None) {
            router.setFault("NeMo.Intf.lan", "getMIBs", c.fault);
        } else {
            router.setRawReply("NeMo.Intf.lan", "getMIBs", 200, c.body);
        }
        InfoLists::FillWifiInfo(w.lstWifiInfo, w.chkMasquerPasswords->isChecked());
        EXPECT_EQ(Rows(w.lstWifiInfo), GuestRows());
    }

    // Neither query with data: the headers alone.
    router.clearFaults();
    router.setFault("NeMo.Intf.lan", "getMIBs", Fault::NotFound);
    router.setFault("NeMo.Intf.guest", "getMIBs", Fault::NotFound);
    InfoLists::FillWifiInfo(w.lstWifiInfo, w.chkMasquerPasswords->isChecked());
    // With neither reply the list is empty, but its headers remain.
    EXPECT_EQ(Rows(w.lstWifiInfo), QStringList());
    EXPECT_EQ(Headers(w.lstWifiInfo), Texts({"Propriété", "Valeur"}));
}

// ---- Infos LAN -------------------------------------------------------------------

namespace {

// Only the "default" pool is shown; the guest pool adds no rows.
const char* kPool = R"({"default": {"Server": "192.168.1.1", "SubnetMask": "255.255.255.0",
    "MinAddress": "192.168.1.10", "MaxAddress": "192.168.1.150", "DNSServers": "192.168.1.1",
    "DomainName": "home", "LeaseTime": 129600}, "guest": {"Server": "192.168.144.1"}})";

// ETH0 null, ETH2 of the wrong kind, eth3 in lower case (Livebox 5), ETH5 never shown.
const char* kPorts = R"({"eth": {
    "ETH0": null,
    "ETH1": {"CurrentBitRate": -1, "CurrentDuplexMode": "Full", "MaxBitRateSupported": 1000},
    "ETH2": "down",
    "eth3": {"CurrentBitRate": 1000, "CurrentDuplexMode": "none", "MaxBitRateSupported": 2500},
    "ETH4": {"CurrentDuplexMode": "Full"},
    "ETH5": {"CurrentBitRate": 100}}})";

QStringList PoolRows()
{
    return Texts({
        "── Configuration DHCP ──|",
        "Adresse IP de la Livebox|192.168.1.1",
        "Masque de sous-réseau|255.255.255.0",
        "Plage DHCP (début)|192.168.1.10",
        "Plage DHCP (fin)|192.168.1.150",
        "Serveurs DNS|192.168.1.1",
        "Nom de domaine|home",
        "Durée du bail DHCP|24 heures (1 jour)",
        "|",
    });
}

// Port names show in upper case; ETH1 with a bit rate of -1 shows as disconnected with only its
// maximum, a duplex mode of "none" as "—", and ETH4 with no bit rate as connected at 0 Mbps
// without a maximum; each block follows an empty row.
QStringList PortRows()
{
    return Texts({
        "── Ports Ethernet ──|",
        "|",
        "Port ETH1|",
        "  État|Déconnecté",
        "  Capacité max.|1000 Mbps",
        "|",
        "Port ETH3|",
        "  État|Connecté",
        "  Vitesse|1000 Mbps",
        "  Mode duplex|—",
        "  Capacité max.|2500 Mbps",
        "|",
        "Port ETH4|",
        "  État|Connecté",
        "  Vitesse|0 Mbps",
        "  Mode duplex|Full",
        "|",
    });
}

} // namespace

// Pool block first, then ports.
TEST_F(InfoTabs, LanPoolThenPorts)
{
    Window1& w = window();
    replyStatus("DHCPv4.Server", "getDHCPServerPool", kPool);
    replyStatus("NeMo.Intf.lan", "getMIBs", kPorts);
    InfoLists::FillLANInfo(w.lstLANInfo);
    EXPECT_EQ(Rows(w.lstLANInfo), PoolRows() + PortRows());
    EXPECT_EQ(Headers(w.lstLANInfo), Texts({"Propriété", "Valeur"}));
    EXPECT_EQ(ListHelper::ColumnWidthsText(w.lstLANInfo), QStringLiteral("50%,50%"));

    // A second fill gives the same rows, not twice as many.
    InfoLists::FillLANInfo(w.lstLANInfo);
    EXPECT_EQ(Rows(w.lstLANInfo), PoolRows() + PortRows());
}

TEST_F(InfoTabs, LanFullRouterWhateverThePortNamesCase)
{
    // The full router's five ports, ETH0 to ETH4.
    const QStringList ports = Texts({
        "── Ports Ethernet ──|",
        "|",
        "Port ETH0|",
        "  État|Connecté",
        "  Vitesse|100 Mbps",
        "  Mode duplex|Full",
        "  Capacité max.|10000 Mbps",
        "|",
        "Port ETH1|",
        "  État|Connecté",
        "  Vitesse|1000 Mbps",
        "  Mode duplex|Full",
        "  Capacité max.|1000 Mbps",
        "|",
        "Port ETH2|",
        "  État|Déconnecté",
        "  Capacité max.|1000 Mbps",
        "|",
        "Port ETH3|",
        "  État|Connecté",
        "  Vitesse|100 Mbps",
        "  Mode duplex|Full",
        "  Capacité max.|1000 Mbps",
        "|",
        "Port ETH4|",
        "  État|Déconnecté",
        "  Capacité max.|1000 Mbps",
        "|",
    });
    // The test router's pool is the one PoolRows shows.
    const QStringList expected = PoolRows() + ports;
    Window1& w = window(); // filled at opening
    EXPECT_EQ(Rows(w.lstLANInfo), expected);

    // The Livebox 5 writes "eth0"…"eth4".
    router.editState([](TestRouter::Json& state) {
        // Every port key is lowercased into a new object, which then replaces the old one.
        TestRouter::Json lower = TestRouter::Json::object();
        for (auto& [key, port] : state["nemo"]["lan"]["eth"].items()) {
            std::string name = key;
            for (char& c : name) {
                // The cast to unsigned char keeps std::tolower defined for bytes above 127.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            lower[name] = port;
        }
        state["nemo"]["lan"]["eth"] = lower;
    });
    InfoLists::FillLANInfo(w.lstLANInfo);
    // Same rows: port names show in upper case whatever case the router used.
    EXPECT_EQ(Rows(w.lstLANInfo), expected);
}

// Each block stands alone: a failed request leaves out only its own block; an empty default pool
// still gives its title and closing row; a pool that is not an object, or a reply without eth,
// adds nothing.
TEST_F(InfoTabs, LanMissingBlocks)
{
    const struct {
        const char* name;
        const char* pool;  // nullptr: the request fails
        const char* ports; // nullptr: the request fails
        QStringList rows;
    } cases[] = {
        {"no pool", nullptr, kPorts, PortRows()},
        {"empty pool", R"({"default": {}})", nullptr, Texts({"── Configuration DHCP ──|", "|"})},
        {"pool of the wrong kind", R"({"default": [1]})", kPorts, PortRows()},
        {"neither", nullptr, nullptr, {}},
        {"no eth member", kPool, R"({"wlanvap": {}})", PoolRows()},
    };
    Window1& w = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearFaults();
        if (c.pool != nullptr) {
            replyStatus("DHCPv4.Server", "getDHCPServerPool", c.pool);
        } else {
            // The two requests fail in different ways: the pool connection drops, the port reply
            // is not JSON.
            router.setFault("DHCPv4.Server", "getDHCPServerPool", Fault::Drop);
        }
        if (c.ports != nullptr) {
            replyStatus("NeMo.Intf.lan", "getMIBs", c.ports);
        } else {
            router.setFault("NeMo.Intf.lan", "getMIBs", Fault::NonJson);
        }
        InfoLists::FillLANInfo(w.lstLANInfo);
        EXPECT_EQ(Rows(w.lstLANInfo), c.rows);
        EXPECT_EQ(Headers(w.lstLANInfo), Texts({"Propriété", "Valeur"}));
    }
}
