// Appareils tab: the devices list and the device actions.
#include "Window1.h"

void Window1::FillDevices() {}
bool Window1::DeviceHasTag(const Json&, const QString&) { return false; }
QString Window1::DeviceEtat(const Json&) { return {}; }
QString Window1::DeviceConnexion(const Json&) { return {}; }
QString Window1::DeviceIP(const Json&) { return {}; }
QString Window1::DeviceDerniereConnexion(const Json&) { return {}; }
bool Window1::EstCeMac(const Json&) { return false; }
void Window1::lstAppareils_ConstructContextualMenu(const QPoint&) {}
void Window1::lstAppareils_ContextualMenuItemSelected(const QString&) {}
void Window1::RenommerAppareil() {}
void Window1::OublierAppareil() {}
void Window1::BloquerAppareil() {}
