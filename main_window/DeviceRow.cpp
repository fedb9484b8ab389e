/*
 * Implements a device row's Qt roles over its packed Cells. data answers the display and edit
 * roles from the packed, possibly cut text, and the tooltip and whole-text roles from WholeText.
 * setData splices a new cell text into the packed text, cutting it through ShownText and keeping
 * the whole text beside it. Columns outside the six cells fall through to QTreeWidgetItem.
 */
#include "DeviceRow.h"

#include "ListHelper.h"
#include "ShownText.h"

#include <utility>

DeviceRow::DeviceRow(Cells cells, std::shared_ptr<ModuleLivebox::Reply> list, ModuleLivebox::Json& record)
    : QTreeWidgetItem(Type),
      mCells(std::move(cells)),
      mList(std::move(list)),
      mRecord(&record)
{}

QString DeviceRow::WholeText(int column) const
{
    if (column < 0 || column >= kColumns) {
        return QString();
    }
    // A null entry means the cell was never cut, so its packed text is already whole.
    if (mCells.whole && !(*mCells.whole)[column].isNull()) {
        return (*mCells.whole)[column];
    }
    return mCells.cell(column).toString();
}

QVariant DeviceRow::data(int column, int role) const
{
    if (column < 0 || column >= kColumns) {
        return QTreeWidgetItem::data(column, role);
    }
    const bool cut = mCells.whole && !(*mCells.whole)[column].isNull();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return mCells.cell(column).toString();
    }
    if (role == ListHelper::kWholeTextRole || (role == Qt::ToolTipRole && (column == 0 || cut))) {
        return WholeText(column);
    }
    return QTreeWidgetItem::data(column, role);
}

void DeviceRow::setData(int column, int role, const QVariant& value)
{
    // Every other role, and any column past the sixth, keeps QTreeWidgetItem's own storage.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || column < 0 || column >= kColumns) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    QString replacement = value.toString();
    if (ShownText::KeptLength(replacement) < replacement.size()) {
        const QString whole = replacement;
        replacement = ShownText::Cut(std::move(replacement));
        mCells.keepWhole(column, whole);
    } else if (mCells.whole) {
        (*mCells.whole)[column] = QString();
    }
    // With ends {3,8,…}, setting column 1 from "abcde" to "xy" gives begin 3, length 5 and change
    // -3. Ends 1 to 5 each drop by 3, so ends[1] becomes 5.
    const qsizetype begin = column == 0 ? 0 : mCells.ends[column - 1];
    const qsizetype length = mCells.ends[column] - begin;
    const qsizetype change = replacement.size() - length;
    mCells.text.replace(begin, length, replacement);
    for (int later = column; later < kColumns; ++later) {
        mCells.ends[later] += change;
    }
    emitDataChanged();
}
