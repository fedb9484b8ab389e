#pragma once

// Reaches Window1's private fills, formatters and device flows for the tests of
// the information tabs, the devices list and the export; the list's rows and
// cells (DeviceList) and the dates (DateText) are reached directly. Each test
// file that includes this is its own executable.

#include "QStringPrinter.h"
#include "Window1.h"

#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <initializer_list>

struct Window1Testing {
    using Json = Window1::Json;

    // Formatters.
    static QString FormatUpTime(qint64 seconds) { return Window1::FormatUpTime(seconds); }
    static QString FormatMemoire(qint64 kilobytes) { return Window1::FormatMemoire(kilobytes); }
    static QString TraduireFirewallLevel(const QString& level) { return Window1::TraduireFirewallLevel(level); }
    static QString TraduireStandard(const QString& code) { return Window1::TraduireStandard(code); }
    static QString MasquerMotDePasse(const QString& password) { return Window1::MasquerMotDePasse(password); }
    static QString FormatLeaseTime(qint64 seconds) { return Window1::FormatLeaseTime(seconds); }
    static const Json* TrouverVAPPourRadio(const Json* accessPoints, const QString& radioName)
    {
        return Window1::TrouverVAPPourRadio(accessPoints, radioName);
    }

    // Fills and flows.
    static void FillLiveboxInfo(Window1& w) { w.FillLiveboxInfo(); }
    static void FillWifiInfo(Window1& w) { w.FillWifiInfo(); }
    static void FillLANInfo(Window1& w) { w.FillLANInfo(); }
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
