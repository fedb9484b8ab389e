// Infos Livebox, Infos Wi-Fi and Infos LAN tabs.
#include "Window1.h"

// Does nothing; the Infos Livebox tab gets no content from it.
void Window1::FillLiveboxInfo() {}
void Window1::AjouterInfoLivebox(const Json*, const QString&, const QString&) {}
void Window1::AjouterInfoUSB(const Json*) {}
QString Window1::FormatUpTime(qint64) { return {}; }
QString Window1::FormatMemoire(qint64) { return {}; }
// Gives the level back exactly as received, whatever its value.
QString Window1::TraduireFirewallLevel(const QString& level) { return level; }

void Window1::FillWifiInfo() {}
void Window1::AjouterRadio(const Json&, const Json*) {}
void Window1::AjouterGuestVAP(const QString&, const Json&) {}
// Answers nullptr for every radio and name, so a caller looking for a radio's VAP never gets one.
const Window1::Json* Window1::TrouverVAPPourRadio(const Json*, const QString&) { return nullptr; }
// Gives the code back unchanged, so the shown standard is the router's own text.
QString Window1::TraduireStandard(const QString& code) { return code; }
QString Window1::MasquerMotDePasse(const QString&) { return {}; }

void Window1::FillLANInfo() {}
void Window1::AjouterPortEthernet(const QString&, const Json&) {}
QString Window1::FormatLeaseTime(qint64) { return {}; }
