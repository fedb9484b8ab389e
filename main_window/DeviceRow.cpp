#include "DeviceRow.h"

#include <utility>

DeviceRow::DeviceRow(Cells cells, std::shared_ptr<ModuleLivebox::Reply> list, ModuleLivebox::Json& record)
    : QTreeWidgetItem(Type),
      mCells(std::move(cells)),
      mList(std::move(list)),
      mRecord(&record)
{}

QVariant DeviceRow::data(int column, int role) const
{
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole || (role == Qt::ToolTipRole && column == 0);
    if (text && column >= 0 && column < kColumns) {
        return mCells.cell(column).toString();
    }
    return QTreeWidgetItem::data(column, role);
}

void DeviceRow::setData(int column, int role, const QVariant& value)
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || column < 0 || column >= kColumns) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    const QString replacement = value.toString();
    const qsizetype begin = column == 0 ? 0 : mCells.ends[column - 1];
    const qsizetype length = mCells.ends[column] - begin;
    const qsizetype change = replacement.size() - length;
    mCells.text.replace(begin, length, replacement);
    for (int later = column; later < kColumns; ++later) {
        mCells.ends[later] += change;
    }
    emitDataChanged();
}
