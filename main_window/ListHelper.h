#pragma once

// The lists of the main window: header texts, column widths written as one text,
// and the rows of an information list (label and value, section rows, blank rows).

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

namespace ListHelper {

// The role under which a cell holds its whole text where it shows it cut
// (ShownText): the dialogs and the export use the text as the router sent it.
inline constexpr int kWholeTextRole = Qt::UserRole + 64;
// A cell's whole text: the one kept under kWholeTextRole, else the text it shows.
QString WholeText(const QTreeWidgetItem* item, int column);

// Column widths in pixels from a text of comma-separated entries, for a list
// `available` pixels wide: "40%" a share of that width, "160" pixels, "*" what is
// left once the other entries are served (shared equally between several "*").
// An entry that reads as none of these leaves its column at -1 (untouched).
QList<int> ColumnWidths(const QString& widths, int available);

// Sets the widths and keeps them: they are computed again whenever the list's
// viewport changes size. The user cannot resize the columns.
void SetColumnWidths(QTreeWidget* list, const QString& widths);
// Per-column minimums for the widths of SetColumnWidths (until the next call of
// it): a column never gets less, and "*" takes what the others leave.
void SetMinimumColumnWidths(QTreeWidget* list, const QList<int>& minimums);
// The width text last given to SetColumnWidths (empty when none).
QString ColumnWidthsText(const QTreeWidget* list);

void SetHeaders(QTreeWidget* list, const QStringList& headers);

// Empties an information list and sets its headers "Propriété" / "Valeur" and widths.
void ResetInfoList(QTreeWidget* list, const QString& widths);

// Appends a row of cells at the end of the list, each cut as ShownText::Cut does;
// a cut cell keeps its whole text as its tooltip and under kWholeTextRole.
QTreeWidgetItem* AddRow(QTreeWidget* list, const QStringList& cells);
// Information list rows: label and value; "── title ──" section; both cells empty.
QTreeWidgetItem* AddRow(QTreeWidget* list, const QString& label, const QString& value);
QTreeWidgetItem* AddSection(QTreeWidget* list, const QString& title);
QTreeWidgetItem* AddBlank(QTreeWidget* list);

// The section row's first cell for a title.
QString SectionLabel(const QString& title);

// An information list shows at most this many blocks of a source that repeats (Wi-Fi
// radios, guest access points, USB entries): a router has a handful, while a reply
// of a few megabytes can name millions, each a few rows of up to a thousand
// characters. Past it, the list says so in a row of its own and the rest is skipped.
inline constexpr int kMaxBlocks = 100;
// kMaxBlocks, unless a test lowered it.
int MaxBlocks();
// The row that ends a source cut at MaxBlocks: "Liste incomplète" and what was left out.
QTreeWidgetItem* AddCutRow(QTreeWidget* list, const QString& explanation);

namespace Testing {
// Lowers MaxBlocks, so that a test reaches it with a small reply; 0 puts it back.
void SetMaxBlocks(int blocks);
} // namespace Testing

} // namespace ListHelper
