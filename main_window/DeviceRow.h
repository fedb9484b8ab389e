#pragma once

// A row of the devices list: its six cells and the device record it was built
// from. The device actions read the record and edit its "Tags" in place. The
// record stays inside the parsed list, which the rows share: nothing is copied.

#include "ModuleLivebox.h"

#include <QString>
#include <QStringView>
#include <QTreeWidgetItem>

#include <array>
#include <memory>

class DeviceRow final : public QTreeWidgetItem {
public:
    // Tells a device row from the list's other items, which are plain
    // (QTreeWidgetItem::Type): any value from UserType up, Qt's first free one,
    // would do.
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    static constexpr int kColumns = 6;

    // The six cells written one after the other in one text, cell i ending at ends[i]:
    // a row costs one allocation for its texts, where a plain item takes a dozen.
    // A cell too long to show holds its text cut, and the whole text is kept beside
    // it: only a row that has such a cell pays for the place.
    struct Cells {
        QString text;
        std::array<qsizetype, kColumns> ends{};
        // The whole texts of the cells that are cut (null for the others).
        std::unique_ptr<std::array<QString, kColumns>> whole;

        QStringView cell(int column) const
        {
            const qsizetype begin = column == 0 ? 0 : ends[column - 1];
            return QStringView(text).mid(begin, ends[column] - begin);
        }
        // Keeps `text` as the whole text of a cell that shows it cut.
        void keepWhole(int column, QString text)
        {
            if (!whole) {
                whole = std::make_unique<std::array<QString, kColumns>>();
            }
            (*whole)[column] = std::move(text);
        }
    };

    // `record` lies inside `list`.
    DeviceRow(Cells cells, std::shared_ptr<ModuleLivebox::Reply> list, ModuleLivebox::Json& record);

    // The cells' texts, cut to show; the whole name as the tooltip of its cell, which
    // the list may elide, and any other cut cell's whole text as its tooltip;
    // every cell's whole text under ListHelper::kWholeTextRole.
    QVariant data(int column, int role) const override;
    // A new text for a cell (setText) goes into the row's own text, cut to show.
    void setData(int column, int role, const QVariant& value) override;

    // A cell's text as the router sent it or the user gave it, never cut.
    QString WholeText(int column) const;

    ModuleLivebox::Json& Record() { return *mRecord; }
    const ModuleLivebox::Json& Record() const { return *mRecord; }

    // The row's record when the item is a device row, else nullptr.
    static DeviceRow* From(QTreeWidgetItem* item)
    {
        return (item != nullptr && item->type() == Type) ? static_cast<DeviceRow*>(item) : nullptr;
    }

private:
    Cells mCells;
    std::shared_ptr<ModuleLivebox::Reply> mList;
    ModuleLivebox::Json* mRecord;
};
