// Export of the four lists to a text file.
#include "Window1.h"

void Window1::btnExporter_Pressed() {}
QString Window1::GenererExport() { return {}; }
void Window1::AjouterContenuListBox(const QTreeWidget*, QStringList&) {}
void Window1::AjouterAppareils(QStringList&) {}
