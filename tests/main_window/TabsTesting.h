#pragma once

// Reaches Window1's private device flows and export for the tests of the
// devices list and the export; the information lists (InfoLists), the devices
// list's rows and cells (DeviceList) and the dates (DateText) are reached
// directly. Each test file that includes this is its own executable.

#include "QStringPrinter.h"
#include "Window1.h"

#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <initializer_list>

struct Window1Testing {
    // The devices list's flows and the export.
    static void FillDevices(Window1& w) { w.FillDevices(); }
    static void ContextualMenuItemSelected(Window1& w, const QString& tag)
    {
        w.lstAppareils_ContextualMenuItemSelected(tag);
    }
    static void OublierAppareil(Window1& w) { w.OublierAppareil(); }
    static void BloquerAppareil(Window1& w) { w.BloquerAppareil(); }
    static void btnExporter_Pressed(Window1& w) { w.btnExporter_Pressed(); }
    static QString GenererExport(Window1& w) { return w.GenererExport(); }
};

// The rows of a list as "label|value" texts (all cells joined by "|").
inline QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column) {
            cells << list->topLevelItem(i)->text(column);
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// UTF-8 literals as a list of texts.
inline QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

inline QStringList Headers(const QTreeWidget* list)
{
    QStringList headers;
    for (int column = 0; column < list->columnCount(); ++column) {
        headers << list->headerItem()->text(column);
    }
    return headers;
}
