#pragma once

// A row of the devices list: its six cells and the device record it was built
// from. The device actions read the record and edit its "Tags" in place. The
// record stays inside the parsed list, which the rows share: nothing is copied.

#include "ModuleLivebox.h"

#include <QStringList>
#include <QTreeWidgetItem>

#include <memory>
#include <utility>

class DeviceRow final : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    // `record` lies inside `list`.
    DeviceRow(const QStringList& cells, std::shared_ptr<ModuleLivebox::Reply> list, ModuleLivebox::Json& record)
        : QTreeWidgetItem(cells, Type),
          mList(std::move(list)),
          mRecord(&record)
    {}

    // The whole name as the tooltip of its cell, which the list may elide.
    QVariant data(int column, int role) const override
    {
        if (role == Qt::ToolTipRole && column == 0) {
            return text(0);
        }
        return QTreeWidgetItem::data(column, role);
    }

    ModuleLivebox::Json& Record() { return *mRecord; }
    const ModuleLivebox::Json& Record() const { return *mRecord; }

    // The row's record when the item is a device row, else nullptr.
    static DeviceRow* From(QTreeWidgetItem* item)
    {
        return (item != nullptr && item->type() == Type) ? static_cast<DeviceRow*>(item) : nullptr;
    }

private:
    std::shared_ptr<ModuleLivebox::Reply> mList;
    ModuleLivebox::Json* mRecord;
};
