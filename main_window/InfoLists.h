#pragma once

// The lists of the Infos Livebox, Infos Wi-Fi and Infos LAN tabs: each fill asks
// the router for what its list shows, one reply at a time, and writes the rows;
// the formatters make the texts of their values.

#include "ModuleLivebox.h"

#include <QString>

class QTreeWidget;

namespace InfoLists {

using Json = ModuleLivebox::Json;

// The Infos Livebox list: the device's facts, then the optional services'.
void FillLiveboxInfo(QTreeWidget* list);
// The Infos Wi-Fi list: the radios with their private access points, then the
// guest access points; passwords as bullets when `masquer` is set.
void FillWifiInfo(QTreeWidget* list, bool masquer);
// The Infos LAN list: the DHCP settings, then the Ethernet ports.
void FillLANInfo(QTreeWidget* list);

QString FormatUpTime(qint64 seconds);
QString FormatMemoire(qint64 kilobytes);
QString TraduireFirewallLevel(const QString& level);
QString TraduireStandard(const QString& code);
// One bullet per character as the user sees it.
QString MasquerMotDePasse(const QString& password);
QString FormatLeaseTime(qint64 seconds);
// The private access point of a radio among the router's access points, if any.
const Json* TrouverVAPPourRadio(const Json* accessPoints, const QString& radioName);

} // namespace InfoLists
