// The lists of the Infos Livebox, Infos Wi-Fi and Infos LAN tabs.
#include "InfoLists.h"

#include "JsonRead.h"
#include "ListHelper.h"

#include <QTextBoundaryFinder>
#include <QTreeWidget>

using namespace JsonRead;

namespace InfoLists {

namespace {

QString OuiNon(bool value)
{
    return value ? QStringLiteral("Oui") : QStringLiteral("Non");
}

// The router's "result" → member object of a reply, when there is one.
const Json* ResultObject(const ModuleLivebox::Reply& reply, const char* member)
{
    // An empty reply, such as from a failed request, gives nullptr without any lookup.
    return reply ? ObjectPath(&*reply, {"result", member}) : nullptr;
}

// The text without its first `count` characters (code points, not UTF-16 units).
QString WithoutFirstCharacters(const QString& text, int count)
{
    int position = 0;
    // Steps over a high surrogate and its partner as one character. For example, "abcde" with
    // count 3 gives "de", and a count past the end gives an empty text.
    for (int dropped = 0; dropped < count && position < text.size(); ++dropped) {
        position += (text.at(position).isHighSurrogate() && position + 1 < text.size()) ? 2 : 1;
    }
    return text.mid(position);
}

} // namespace

// ---- Infos Livebox -----------------------------------------------------------

namespace {

void AjouterInfoLivebox(QTreeWidget* list, const Json* object, const QString& key, const QString& label)
{
    // A key whose value Shown does not give adds no row.
    if (const auto value = Shown(object, key.toUtf8().constData())) {
        ListHelper::AddRow(list, label, *value);
    }
}

void AjouterInfoUSB(QTreeWidget* list, const Json* entry)
{
    // An entry without a shown Name adds no row, which the USB loop's row count relies on.
    const auto name = Shown(AsObject(entry), "Name");
    if (!name) {
        return;
    }
    QString label = *name;
    // "usbhost" in any case becomes "Contrôleur USB". "Port2" becomes "Port USB 2", because mid(4)
    // drops the four letters of "Port".
    if (name->compare(QLatin1String("USBHost"), Qt::CaseInsensitive) == 0) {
        label = QStringLiteral("Contrôleur USB");
    } else if (name->startsWith(QLatin1String("Port"), Qt::CaseInsensitive)) {
        label = QStringLiteral("Port USB ") + name->mid(4);
    }
    // A missing "Active" value, or one Boolean does not read, leaves "Inconnu".
    QString value = QStringLiteral("Inconnu");
    if (const auto active = Boolean(entry, "Active")) {
        value = *active ? QStringLiteral("Actif") : QStringLiteral("Inactif");
    }
    ListHelper::AddRow(list, label, value);
}

} // namespace

void FillLiveboxInfo(QTreeWidget* list)
{
    ListHelper::ResetInfoList(list, QStringLiteral("40%,60%"));

    // Each reply lives only while it is read: a broken router's can take hundreds of megabytes.
    ModuleLivebox::Reply deviceReply = ModuleLivebox::GetDeviceInfo();
    // With no device reply, the list holds only this error row and no other request is made.
    if (!deviceReply) {
        ListHelper::AddRow(list, QStringLiteral("Erreur"), QStringLiteral("Impossible de récupérer les informations."));
        return;
    }
    const Json* device = ObjectPath(&*deviceReply, {"result", "status"});
    // A reply without result.status leaves the list empty and skips every later request. A missing
    // later reply drops only its own rows.
    if (device == nullptr) {
        return;
    }

    AjouterInfoLivebox(list, device, QStringLiteral("Manufacturer"), QStringLiteral("Fabricant"));

    // The reply lives only in this if statement, so it is freed right after its three rows, which
    // sit between Fabricant and Modèle.
    if (const ModuleLivebox::Reply upnpReply = ModuleLivebox::GetUPnPInfo();
        const Json* upnp = ResultObject(upnpReply, "status")) {
        AjouterInfoLivebox(list, upnp, QStringLiteral("ModelName"), QStringLiteral("Nom du modèle"));
        AjouterInfoLivebox(list, upnp, QStringLiteral("ModelNumber"), QStringLiteral("Numéro du modèle"));
        AjouterInfoLivebox(list, upnp, QStringLiteral("WANAccessProvider"), QStringLiteral("Nom Familier"));
    }

    AjouterInfoLivebox(list, device, QStringLiteral("ProductClass"), QStringLiteral("Modèle"));
    AjouterInfoLivebox(list, device, QStringLiteral("ModelName"), QStringLiteral("Référence Fabricant"));
    AjouterInfoLivebox(list, device, QStringLiteral("SerialNumber"), QStringLiteral("Numéro de série"));
    AjouterInfoLivebox(list, device, QStringLiteral("HardwareVersion"), QStringLiteral("Version matérielle"));
    AjouterInfoLivebox(list, device, QStringLiteral("SoftwareVersion"), QStringLiteral("Version logicielle"));
    AjouterInfoLivebox(list, device, QStringLiteral("RescueVersion"), QStringLiteral("Version de secours"));
    AjouterInfoLivebox(list, device, QStringLiteral("AdditionalSoftwareVersion"),
                       QStringLiteral("Version Firmware Orange"));
    AjouterInfoLivebox(list, device, QStringLiteral("BaseMAC"), QStringLiteral("Adresse MAC"));
    AjouterInfoLivebox(list, device, QStringLiteral("ExternalIPAddress"), QStringLiteral("Adresse IP publique"));
    AjouterInfoLivebox(list, device, QStringLiteral("Country"), QStringLiteral("Pays"));
    AjouterInfoLivebox(list, device, QStringLiteral("DeviceStatus"), QStringLiteral("État (statut)"));
    // UpTime is counted in seconds and shown through FormatUpTime rather than as a raw number.
    if (const auto upTime = Integer(device, "UpTime")) {
        ListHelper::AddRow(list, QStringLiteral("Temps d'activité"), FormatUpTime(*upTime));
    }
    AjouterInfoLivebox(list, device, QStringLiteral("NumberOfReboots"), QStringLiteral("Nombre de redémarrages"));

    if (const ModuleLivebox::Reply rebootReply = ModuleLivebox::GetRebootInfo();
        const Json* reboot = ResultObject(rebootReply, "status")) {
        AjouterInfoLivebox(list, reboot, QStringLiteral("BootCounter"), QStringLiteral("Nombre total de redémarrages"));
    }

    // Each flag is shown as Oui or Non. A flag that is missing, or not read as a boolean, adds no
    // row. The labels are UTF-8 literals, hence fromUtf8.
    const struct {
        const char* key;
        const char* label;
    } occurred[] = {
        {"UpgradeOccurred", "Mise à jour effectuée"},
        {"RestoreOccurred", "Restauration effectuée"},
        {"ResetOccurred", "Reset effectué"},
    };
    for (const auto& row : occurred) {
        if (const auto value = Boolean(device, row.key)) {
            ListHelper::AddRow(list, QString::fromUtf8(row.label), OuiNon(*value));
        }
    }
    // The device object is read no further.
    deviceReply = ModuleLivebox::Reply();

    // `device` points into the released reply, so it must not be read from here on. An empty
    // firewall level adds no row.
    const QString firewallLevel = ShownText::FromUtf8(ModuleLivebox::GetFirewallLevel());
    if (!firewallLevel.isEmpty()) {
        ListHelper::AddRow(list, QStringLiteral("Niveau du firewall"), TraduireFirewallLevel(firewallLevel));
    }

    if (const ModuleLivebox::Reply wanReply = ModuleLivebox::GetWANStatus();
        const auto wanState = Shown(ResultObject(wanReply, "data"), "WanState")) {
        // "up" in any letter case shows Connecté, and any other state Déconnecté.
        const bool up = wanState->compare(QLatin1String("up"), Qt::CaseInsensitive) == 0;
        ListHelper::AddRow(list, QStringLiteral("État Internet"),
                           up ? QStringLiteral("Connecté") : QStringLiteral("Déconnecté"));
    }

    // Always adds a row, since it depends on whether the API exists rather than on a reply.
    const bool telephony = ModuleLivebox::APIExists("VoiceService.VoiceApplication", "getCallList");
    ListHelper::AddRow(list, QStringLiteral("Téléphonie"),
                       telephony ? QStringLiteral("Disponible") : QStringLiteral("Non disponible"));

    if (const ModuleLivebox::Reply memoryReply = ModuleLivebox::GetMemoryStatus();
        const Json* memory = ResultObject(memoryReply, "status")) {
        // Total and Free each get their own row only when present.
        if (const auto total = Integer(memory, "Total")) {
            ListHelper::AddRow(list, QStringLiteral("Mémoire totale"), FormatMemoire(*total));
        }
        if (const auto free = Integer(memory, "Free")) {
            ListHelper::AddRow(list, QStringLiteral("Mémoire libre"), FormatMemoire(*free));
        }
    }

    const ModuleLivebox::Reply usbReply = ModuleLivebox::GetUSBInfo();
    const Json* usbResult = usbReply ? ObjectPath(&*usbReply, {"result"}) : nullptr;
    // The result object is kept so that the status array is looked up under it. A status that is
    // not an array shows no USB rows.
    if (const Json* usb = Member(usbResult, "status"); usb != nullptr && usb->is_array()) {
        int shown = 0;
        for (const Json& entry : Elements(*usb)) {
            // Once MaxBlocks rows are shown, the next entry that would add a row brings the notice
            // instead and ends the loop. Unnamed entries are skipped. A list with exactly
            // MaxBlocks named entries therefore gets no notice.
            if (shown == ListHelper::MaxBlocks()) {
                if (Shown(AsObject(&entry), "Name")) {
                    ListHelper::AddCutRow(
                        list, QStringLiteral("Seules les %1 premières entrées USB sont affichées.").arg(shown));
                    break;
                }
                continue;
            }
            // `shown` counts rows actually added, by the growth of the top-level items, so entries
            // that AjouterInfoUSB skips do not use up the cap.
            const int rows = list->topLevelItemCount();
            AjouterInfoUSB(list, &entry);
            shown += list->topLevelItemCount() - rows;
        }
    }
}

QString FormatUpTime(qint64 seconds)
{
    // For example, 90061 s is 1 day with 3661 s left, which is 1 hour and 1 minute: "1 jour, 1
    // heure, 1 minute". Leftover seconds are dropped.
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    const qint64 hours = rest / 3600;
    const qint64 minutes = (rest % 3600) / 60;

    QStringList parts;
    if (days > 0) {
        parts << (days == 1 ? QStringLiteral("1 jour") : QString::number(days) + QStringLiteral(" jours"));
    }
    if (hours > 0) {
        parts << (hours == 1 ? QStringLiteral("1 heure") : QString::number(hours) + QStringLiteral(" heures"));
    }
    // The minutes are shown when non-zero or when nothing else is. So 30 s gives "0 minutes", and
    // 3600 s gives just "1 heure".
    if (minutes > 0 || parts.isEmpty()) {
        parts << (minutes == 1 ? QStringLiteral("1 minute") : QString::number(minutes) + QStringLiteral(" minutes"));
    }
    return parts.join(QStringLiteral(", "));
}

QString FormatMemoire(qint64 kilobytes)
{
    // Integer division truncates: 1500 gives "1 Mo" and 1023 gives "0 Mo".
    return QString::number(kilobytes / 1024) + QStringLiteral(" Mo");
}

QString TraduireFirewallLevel(const QString& level)
{
    static const struct {
        const char* level;
        const char* name;
    } names[] = {
        {"Low", "Faible"},
        {"Medium", "Moyen"},
        {"High", "Élevé"},
        {"Custom", "Personnalisé"},
    };
    // The match is case-insensitive, so "high" gives "Élevé". A level not in the table is returned
    // as the router sent it.
    for (const auto& entry : names) {
        if (level.compare(QLatin1String(entry.level), Qt::CaseInsensitive) == 0) {
            return QString::fromUtf8(entry.name);
        }
    }
    return level;
}

// ---- Infos Wi-Fi ---------------------------------------------------------------

namespace {

// The access point's rows, shared by a radio's private access point and a guest access point.
void AjouterPointAcces(QTreeWidget* list, const Json& accessPoint, bool masquer)
{
    // Each row is added only when its value is present, always in this order, for both private and
    // guest access points.
    if (const auto mac = Shown(&accessPoint, "MACAddress")) {
        ListHelper::AddRow(list, QStringLiteral("Adresse MAC"), *mac);
    }
    if (const auto ssid = Shown(&accessPoint, "SSID")) {
        ListHelper::AddRow(list, QStringLiteral("SSID"), *ssid);
    }
    if (const auto broadcast = Boolean(&accessPoint, "SSIDAdvertisementEnabled")) {
        ListHelper::AddRow(list, QStringLiteral("Diffusion SSID"), OuiNon(*broadcast));
    }
    const Json* security = Object(&accessPoint, "Security");
    if (const auto mode = Shown(security, "ModeEnabled")) {
        ListHelper::AddRow(list, QStringLiteral("Mode de sécurité"), *mode);
    }
    // Masked as far as it shows: a bullet per character of the kept part.
    if (const auto password = ShownKept(Member(security, "KeyPassPhrase"))) {
        // ShownKept yields the kept text and whether it was cut. A cut password gets an ellipsis
        // after its bullets or its kept text, so the bullets count only the kept part.
        QString shown = masquer ? MasquerMotDePasse(password->text) : password->text;
        if (password->cut) {
            shown += QChar(0x2026);
        }
        ListHelper::AddRow(list, QStringLiteral("Mot de passe"), shown);
    }
    const Json* wps = Object(&accessPoint, "WPS");
    if (const auto enabled = Boolean(wps, "Enable")) {
        ListHelper::AddRow(list, QStringLiteral("WPS activé"), OuiNon(*enabled));
    }
    if (const auto methods = Shown(wps, "ConfigMethodsEnabled")) {
        ListHelper::AddRow(list, QStringLiteral("Méthodes WPS"), *methods);
    }
    if (const auto filtering = Shown(Object(&accessPoint, "MACFiltering"), "Mode")) {
        ListHelper::AddRow(list, QStringLiteral("Filtrage MAC"), *filtering);
    }
}

void AjouterRadio(QTreeWidget* list, const Json& radio, const Json* accessPoint, bool masquer)
{
    // Without a band, the title is just "Bande ".
    ListHelper::AddSection(list,
                           QStringLiteral("Bande ") + Shown(&radio, "OperatingFrequencyBand").value_or(QString()));

    QString etat = QStringLiteral("Inconnu");
    // "Up" in any case gives Activée, any other status gives Désactivée, and no status leaves
    // Inconnu.
    if (const auto status = Shown(&radio, "RadioStatus")) {
        etat = status->compare(QLatin1String("Up"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Activée")
                                                                              : QStringLiteral("Désactivée");
    }
    ListHelper::AddRow(list, QStringLiteral("État"), etat);

    if (const auto channel = Shown(&radio, "Channel")) {
        ListHelper::AddRow(list, QStringLiteral("Canal"), *channel);
    }
    if (const auto bandwidth = Shown(&radio, "CurrentOperatingChannelBandwidth")) {
        ListHelper::AddRow(list, QStringLiteral("Largeur de bande"), *bandwidth);
    }
    if (const auto standards = Shown(&radio, "OperatingStandards")) {
        ListHelper::AddRow(list, QStringLiteral("Standard"), TraduireStandard(*standards));
    }
    // The private access point's rows follow the radio's own rows, and only when the lookup found
    // an object.
    if (const Json* privateAccessPoint = AsObject(accessPoint)) {
        AjouterPointAcces(list, *privateAccessPoint, masquer);
    }
    const auto active = Shown(&radio, "ActiveAssociatedDevices");
    const auto maximum = Shown(&radio, "MaxAssociatedDevices");
    // Both counts are needed for the row: for example "3" and "32" give "3 / 32".
    if (active && maximum) {
        ListHelper::AddRow(list, QStringLiteral("Appareils connectés"), *active + QStringLiteral(" / ") + *maximum);
    }
    // The blank row separates one radio's block from the next.
    ListHelper::AddBlank(list);
}

void AjouterGuestVAP(QTreeWidget* list, const QString& name, const Json& accessPoint, bool masquer)
{
    QString band = QStringLiteral("?");
    // The band is guessed from the access point's name, trying "2g", "5g" and "6g" in that order.
    // A name holding both "2g" and "5g" is therefore shown as 2.4 GHz, and a name holding none as
    // "?".
    if (name.contains(QLatin1String("2g"), Qt::CaseInsensitive)) {
        band = QStringLiteral("2.4 GHz");
    } else if (name.contains(QLatin1String("5g"), Qt::CaseInsensitive)) {
        band = QStringLiteral("5 GHz");
    } else if (name.contains(QLatin1String("6g"), Qt::CaseInsensitive)) {
        band = QStringLiteral("6 GHz");
    }
    ListHelper::AddSection(list, QStringLiteral("Wi-Fi Invité ") + band);

    QString etat = QStringLiteral("Inconnu");
    if (const auto status = Shown(&accessPoint, "VAPStatus")) {
        etat = status->compare(QLatin1String("Up"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Activé")
                                                                              : QStringLiteral("Désactivé");
    }
    ListHelper::AddRow(list, QStringLiteral("État"), etat);

    AjouterPointAcces(list, accessPoint, masquer);

    // Guest access points report their active count under a different key from the radio's.
    const auto active = Shown(&accessPoint, "ActiveAssociatedDeviceNumberOfEntries");
    const auto maximum = Shown(&accessPoint, "MaxAssociatedDevices");
    if (active && maximum) {
        ListHelper::AddRow(list, QStringLiteral("Appareils connectés"), *active + QStringLiteral(" / ") + *maximum);
    }
    ListHelper::AddBlank(list);
}

} // namespace

void FillWifiInfo(QTreeWidget* list, bool masquer)
{
    ListHelper::ResetInfoList(list, QStringLiteral("50%,50%"));

    if (const ModuleLivebox::Reply radiosReply = ModuleLivebox::GetWifiRadios();
        const Json* radios = Object(ResultObject(radiosReply, "status"), "wlanradio")) {
        // This may be null when the reply has no wlanvap object. TrouverVAPPourRadio then gives
        // nullptr, and radios show without access point rows.
        const Json* accessPoints = Object(ResultObject(radiosReply, "status"), "wlanvap");
        int shown = 0;
        // Returning false stops the walk. Members that are not objects are skipped without
        // counting toward the cap.
        ForEachMember(*radios, [&](const QString& name, const Json& radio) {
            if (!radio.is_object()) {
                return true;
            }
            // After MaxBlocks radios, the next object member brings the notice and a blank row
            // instead of its block, and the walk ends.
            if (shown == ListHelper::MaxBlocks()) {
                ListHelper::AddCutRow(list,
                                      QStringLiteral("Seules les %1 premières radios sont affichées.").arg(shown));
                ListHelper::AddBlank(list);
                return false;
            }
            AjouterRadio(list, radio, TrouverVAPPourRadio(accessPoints, name), masquer);
            ++shown;
            return true;
        });
    }

    // A separate request, whose blocks follow all the radios under their own cap.
    const ModuleLivebox::Reply guestReply = ModuleLivebox::GetGuestVAPs();
    if (const Json* guests = Object(ResultObject(guestReply, "status"), "wlanvap")) {
        int shown = 0;
        ForEachMember(*guests, [&](const QString& name, const Json& accessPoint) {
            if (!accessPoint.is_object()) {
                return true;
            }
            if (shown == ListHelper::MaxBlocks()) {
                ListHelper::AddCutRow(
                    list, QStringLiteral("Seuls les %1 premiers points d’accès invités sont affichés.").arg(shown));
                ListHelper::AddBlank(list);
                return false;
            }
            AjouterGuestVAP(list, name, accessPoint, masquer);
            ++shown;
            return true;
        });
    }
}

const Json* TrouverVAPPourRadio(const Json* accessPoints, const QString& radioName)
{
    if (AsObject(accessPoints) == nullptr) {
        return nullptr;
    }
    // For a radio name "abc1", dropping three characters leaves "1", so the key is "vap1priv0",
    // with "vap1priv" as the fallback.
    const QString key = QStringLiteral("vap") + WithoutFirstCharacters(radioName, 3) + QStringLiteral("priv0");
    // An exact member that is not an object gives nullptr, without trying the fallback key.
    if (const Json* exact = MemberOrNull(*accessPoints, key.toStdString())) {
        return AsObject(exact);
    }
    // The Livebox W7 and S name their private access points without the final digit.
    return AsObject(Member(accessPoints, key.chopped(1).toUtf8().constData()));
}

QString TraduireStandard(const QString& code)
{
    const auto is = [&code](const char* candidate) {
        return code.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0;
    };
    if (is("b")) {
        return QStringLiteral("Wi-Fi 1 (b)");
    }
    // The whole code must match in any case: "A" gives "Wi-Fi 2/3 (A)" keeping the code as sent,
    // while a combined code such as "bgn" is returned unchanged.
    if (is("a") || is("g")) {
        return QStringLiteral("Wi-Fi 2/3 (") + code + QStringLiteral(")");
    }
    if (is("n")) {
        return QStringLiteral("Wi-Fi 4 (n)");
    }
    if (is("ac")) {
        return QStringLiteral("Wi-Fi 5 (ac)");
    }
    if (is("ax")) {
        return QStringLiteral("Wi-Fi 6 (ax)");
    }
    if (is("be")) {
        return QStringLiteral("Wi-Fi 7 (be)");
    }
    return code;
}

QString MasquerMotDePasse(const QString& password)
{
    // One bullet per character as the user sees it, whether an accent is
    // precomposed or combined, or the character lies outside the BMP.
    qsizetype characters = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, password);
    // Each step moves to the end of the next grapheme, and the end of the text gives -1. An empty
    // password therefore gives an empty mask, and "e" followed by a combining accent gives one
    // bullet.
    while (finder.toNextBoundary() > 0) {
        ++characters;
    }
    return QString(characters, QChar(0x2022));
}

// ---- Infos LAN -------------------------------------------------------------------

namespace {

void AjouterPortEthernet(QTreeWidget* list, const QString& key, const Json& port)
{
    // Only a negative CurrentBitRate marks the port unlinked, which drops its speed and duplex
    // rows.
    const qint64 rate = Integer(&port, "CurrentBitRate").value_or(0);
    const bool linked = rate >= 0;

    // The port's header row has an empty value, and its detail rows are indented with two spaces
    // beneath it.
    ListHelper::AddRow(list, QStringLiteral("Port ") + key, QString());
    ListHelper::AddRow(list, QStringLiteral("  État"),
                       linked ? QStringLiteral("Connecté") : QStringLiteral("Déconnecté"));
    if (linked) {
        ListHelper::AddRow(list, QStringLiteral("  Vitesse"), QString::number(rate) + QStringLiteral(" Mbps"));
        if (const auto duplex = Shown(&port, "CurrentDuplexMode")) {
            // "None" in any case is shown as a dash, and any other mode as sent.
            const bool none = duplex->compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
            ListHelper::AddRow(list, QStringLiteral("  Mode duplex"), none ? QStringLiteral("—") : *duplex);
        }
    }
    if (const auto maximum = Integer(&port, "MaxBitRateSupported")) {
        ListHelper::AddRow(list, QStringLiteral("  Capacité max."),
                           QString::number(*maximum) + QStringLiteral(" Mbps"));
    }
    ListHelper::AddBlank(list);
}

} // namespace

void FillLANInfo(QTreeWidget* list)
{
    ListHelper::ResetInfoList(list, QStringLiteral("50%,50%"));

    // The DHCP section appears only when status holds a "default" object. Its rows follow the
    // table's order, and missing values are skipped.
    if (const ModuleLivebox::Reply dhcpReply = ModuleLivebox::GetDHCPConfig();
        const Json* pool = Object(ResultObject(dhcpReply, "status"), "default")) {
        ListHelper::AddSection(list, QStringLiteral("Configuration DHCP"));
        const struct {
            const char* key;
            const char* label;
        } rows[] = {
            {"Server", "Adresse IP de la Livebox"}, {"SubnetMask", "Masque de sous-réseau"},
            {"MinAddress", "Plage DHCP (début)"},   {"MaxAddress", "Plage DHCP (fin)"},
            {"DNSServers", "Serveurs DNS"},         {"DomainName", "Nom de domaine"},
        };
        for (const auto& row : rows) {
            if (const auto value = Shown(pool, row.key)) {
                ListHelper::AddRow(list, QString::fromUtf8(row.label), *value);
            }
        }
        // LeaseTime is in seconds, shown through FormatLeaseTime.
        if (const auto lease = Integer(pool, "LeaseTime")) {
            ListHelper::AddRow(list, QStringLiteral("Durée du bail DHCP"), FormatLeaseTime(*lease));
        }
        ListHelper::AddBlank(list);
    }

    const ModuleLivebox::Reply portsReply = ModuleLivebox::GetEthernetPorts();
    if (const Json* ports = Object(ResultObject(portsReply, "status"), "eth")) {
        ListHelper::AddSection(list, QStringLiteral("Ports Ethernet"));
        ListHelper::AddBlank(list);
        // Only these five ports are looked for, and absent or non-object ones are skipped. The
        // label always uses the upper-case key, whatever case the router used.
        for (const char* key : {"ETH0", "ETH1", "ETH2", "ETH3", "ETH4"}) {
            // The Livebox 5 writes its port names in lower case.
            if (const Json* port = AsObject(MemberIgnoringCase(ports, QLatin1String(key)))) {
                AjouterPortEthernet(list, QLatin1String(key), *port);
            }
        }
    }
}

QString FormatLeaseTime(qint64 seconds)
{
    // Whole days only: 86400 to 172799 s gives "24 heures (1 jour)", and 200000 s gives "2 jours".
    if (seconds >= 86400) {
        const qint64 days = seconds / 86400;
        return days == 1 ? QStringLiteral("24 heures (1 jour)") : QString::number(days) + QStringLiteral(" jours");
    }
    // For example, 5400 s gives "1 heure" and 7200 s gives "2 heures".
    if (seconds >= 3600) {
        const qint64 hours = seconds / 3600;
        return QString::number(hours) + (hours > 1 ? QStringLiteral(" heures") : QStringLiteral(" heure"));
    }
    // Below an hour, leftover seconds are dropped: 59 s gives "0 minute", as only counts above 1
    // take the plural.
    const qint64 minutes = seconds / 60;
    return QString::number(minutes) + (minutes > 1 ? QStringLiteral(" minutes") : QStringLiteral(" minute"));
}

} // namespace InfoLists
