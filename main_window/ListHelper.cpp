/*
 * Builds and fills the main window's tree-widget lists. Column widths are given as one text such
 * as "40%,160,*". ColumnWidths turns that text into pixels for a given width. A ColumnWidthKeeper,
 * created once per list as its child, remembers the text and the minimums and applies them again
 * on every viewport resize. SetColumnWidths must come before SetMinimumColumnWidths, which does
 * nothing on a list without a keeper. Minimums are dropped by the next SetColumnWidths. The row
 * helpers cut each cell for display and keep the whole text under kWholeTextRole, which WholeText
 * reads back.
 */
#include "ListHelper.h"

#include "ShownText.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace ListHelper {

namespace {

// Lives as a child of the list: holds its width text and applies it again when
// the viewport is resized, so percentages and "*" follow the window.
class ColumnWidthKeeper final : public QObject {
    Q_OBJECT

public:
    explicit ColumnWidthKeeper(QTreeWidget* list)
        : QObject(list),
          mList(list)
    {
        // The filter sits on the viewport because the widths are computed from the viewport's
        // width, which leaves out the list's frame and a vertical scroll bar.
        list->viewport()->installEventFilter(this);
    }

    void setWidths(const QString& widths)
    {
        mWidths = widths;
        // New widths clear the minimums, so SetMinimumColumnWidths has to be called again after
        // each SetColumnWidths.
        mMinimums.clear();
        apply(false);
    }

    void setMinimums(const QList<int>& minimums)
    {
        mMinimums = minimums;
        apply(false);
    }

    const QString& widths() const { return mWidths; }

    // After a resize only the columns that follow the width ("*", "%") change,
    // so that a column the user widened keeps its width.
    void apply(bool resized)
    {
        // The QPointer turns null once the list is destroyed; nothing is applied then.
        if (mList.isNull()) {
            return;
        }
        const int available = mList->viewport()->width();
        QList<int> columns = ColumnWidths(mWidths, available);
        const QStringList entries = mWidths.split(QLatin1Char(','));
        // `entries` and `columns` have the same size, because ColumnWidths makes one result per
        // entry, so `at(column)` stays in range.
        const auto isStar = [&entries](int column) { return entries.at(column).trimmed() == QLatin1String("*"); };
        const auto minimum = [this](int column) { return column < mMinimums.size() ? mMinimums.at(column) : 0; };
        // Columns grown to their content leave that much less to "*".
        int grown = 0;
        // Example: widths "100,*" in 500 px with a minimum of 150 on column 0. Column 0 grows to
        // 150 and grown is 50. The second ColumnWidths call gets 450 px and gives "*" 450 − 100 =
        // 350. The columns end at 150 and 350, still filling 500.
        for (int column = 0; column < columns.size(); ++column) {
            if (!isStar(column) && columns.at(column) >= 0 && minimum(column) > columns.at(column)) {
                grown += minimum(column) - columns.at(column);
                columns[column] = minimum(column);
            }
        }
        const QList<int> rest = grown > 0 ? ColumnWidths(mWidths, available - grown) : columns;
        // Entries beyond the list's column count are ignored.
        for (int column = 0; column < columns.size() && column < mList->columnCount(); ++column) {
            if (isStar(column)) {
                columns[column] = qMax(rest.at(column), minimum(column));
            } else if (resized && !entries.at(column).trimmed().endsWith(QLatin1Char('%'))) {
                continue;
            }
            // -1 marks an unreadable entry: that column keeps whatever width it has.
            if (columns.at(column) >= 0) {
                mList->setColumnWidth(column, columns.at(column));
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !mList.isNull() && watched == mList->viewport()) {
            apply(true);
        }
        // Returning false lets the viewport still receive its own resize event.
        return false;
    }

private:
    QPointer<QTreeWidget> mList;
    QString mWidths;
    QList<int> mMinimums;
};

ColumnWidthKeeper* keeperOf(const QTreeWidget* list)
{
    // Only a direct child is looked for. SetColumnWidths creates at most one keeper per list.
    return list->findChild<ColumnWidthKeeper*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

QList<int> ColumnWidths(const QString& widths, int available)
{
    const QStringList entries = widths.split(QLatin1Char(','));
    // Every column starts at -1, which is what an unreadable or negative entry keeps.
    QList<int> result(entries.size(), -1);
    available = qMax(0, available);
    int used = 0;
    int stars = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const QString entry = entries.at(i).trimmed();
        bool ok = false;
        if (entry == QLatin1String("*")) {
            ++stars;
            continue;
        }
        if (entry.endsWith(QLatin1Char('%'))) {
            const double percent = entry.chopped(1).trimmed().toDouble(&ok);
            if (ok && percent >= 0) {
                // Truncated toward zero: 33.3% of 500 px gives 166.
                result[i] = static_cast<int>(available * percent / 100.0);
            }
        } else {
            const int pixels = entry.toInt(&ok);
            if (ok && pixels >= 0) {
                result[i] = pixels;
            }
        }
        // Only positive widths are counted as used, so a -1 column takes nothing from "*".
        if (result.at(i) > 0) {
            used += result.at(i);
        }
    }
    if (stars > 0) {
        // Entries that add up past the available width leave 0 for "*", never a negative width.
        const int rest = qMax(0, available - used);
        int remaining = rest;
        int starsLeft = stars;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).trimmed() == QLatin1String("*")) {
                // The rest is handed out one star at a time, so the shares add up exactly to it.
                // Example: 100 px over three stars gives 33, 33 and 34.
                const int share = remaining / starsLeft;
                result[i] = share;
                remaining -= share;
                --starsLeft;
            }
        }
    }
    return result;
}

void SetColumnWidths(QTreeWidget* list, const QString& widths)
{
    list->header()->setStretchLastSection(false);
    // With fixed sections and no stretched last section, the keeper's widths are the only ones the
    // header uses.
    list->header()->setSectionResizeMode(QHeaderView::Fixed);
    ColumnWidthKeeper* keeper = keeperOf(list);
    if (keeper == nullptr) {
        // The keeper is a child of the list, so it is deleted with the list and found again on
        // later calls.
        keeper = new ColumnWidthKeeper(list);
    }
    keeper->setWidths(widths);
}

void SetMinimumColumnWidths(QTreeWidget* list, const QList<int>& minimums)
{
    if (ColumnWidthKeeper* keeper = keeperOf(list)) {
        keeper->setMinimums(minimums);
    }
}

QString ColumnWidthsText(const QTreeWidget* list)
{
    const ColumnWidthKeeper* keeper = keeperOf(list);
    return keeper == nullptr ? QString() : keeper->widths();
}

void SetHeaders(QTreeWidget* list, const QStringList& headers)
{
    list->setColumnCount(headers.size());
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
}

void ResetInfoList(QTreeWidget* list, const QString& widths)
{
    // Rows are cleared before the headers and widths are set again, so a refill starts from an
    // empty list.
    list->clear();
    SetHeaders(list, {QStringLiteral("Propriété"), QStringLiteral("Valeur")});
    SetColumnWidths(list, widths);
}

QTreeWidgetItem* AddRow(QTreeWidget* list, const QStringList& cells)
{
    QStringList shown;
    shown.reserve(cells.size());
    for (const QString& cell : cells) {
        shown << ShownText::Cut(cell);
    }
    auto* item = new QTreeWidgetItem(shown);
    for (int column = 0; column < cells.size(); ++column) {
        // A size difference marks a cut cell: Cut shortens only a text longer than kMaxLength, and
        // the cut result is at most kMaxLength long.
        if (shown.at(column).size() != cells.at(column).size()) {
            // One text shared by both roles.
            item->setData(column, Qt::ToolTipRole, cells.at(column));
            item->setData(column, kWholeTextRole, cells.at(column));
        }
    }
    list->addTopLevelItem(item);
    return item;
}

QString WholeText(const QTreeWidgetItem* item, int column)
{
    const QVariant whole = item->data(column, kWholeTextRole);
    // An invalid variant means the cell was not cut, so the text it shows is already whole.
    return whole.isValid() ? whole.toString() : item->text(column);
}

QTreeWidgetItem* AddRow(QTreeWidget* list, const QString& label, const QString& value)
{
    return AddRow(list, QStringList{label, value});
}

QString SectionLabel(const QString& title)
{
    return QStringLiteral("── ") + title + QStringLiteral(" ──");
}

QTreeWidgetItem* AddSection(QTreeWidget* list, const QString& title)
{
    return AddRow(list, SectionLabel(title), QString());
}

QTreeWidgetItem* AddBlank(QTreeWidget* list)
{
    return AddRow(list, QString(), QString());
}

namespace {
// One value for every list; only Testing::SetMaxBlocks changes it.
int gMaxBlocks = kMaxBlocks;
} // namespace

int MaxBlocks()
{
    return gMaxBlocks;
}

QTreeWidgetItem* AddCutRow(QTreeWidget* list, const QString& explanation)
{
    return AddRow(list, QStringLiteral("Liste incomplète"), explanation);
}

void Testing::SetMaxBlocks(int blocks)
{
    // Zero or a negative count puts kMaxBlocks back.
    gMaxBlocks = blocks > 0 ? blocks : kMaxBlocks;
}

} // namespace ListHelper

#include "ListHelper.moc"
