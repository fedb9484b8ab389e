// A "Devices" / "get" reply, read as the devices call reads it (only the members
// the list shows) and shown in the devices list of the main window (offscreen,
// without a router).

#include "DateText.h"
#include "DeviceList.h"
#include "DeviceRow.h"
#include "FuzzSupport.h"

#include <QApplication>
#include <QTreeWidget>

#include <utility>
#include <vector>

namespace {

// Created once and kept to the end of the process: Qt's objects must not be
// destroyed after main has returned.
QTreeWidget& DevicesList()
{
    static QTreeWidget* list = [] {
        static int argc = 1;
        static char name[] = "devices_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication* application = new QApplication(argc, argv);
        static_cast<void>(application);
        return new QTreeWidget;
    }();
    return *list;
}

} // namespace

// Fontconfig keeps a cache that it never frees; reported at exit, it is not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Isolate();
    QTreeWidget& list = DevicesList();
    const std::string body = FuzzSupport::Text(data, size);

    ModuleLivebox::Reply devices = ModuleLivebox::ParseDevicesReply(body);
    if (!devices) {
        return 0;
    }
    FUZZ_CHECK(devices->is_array() && devices->get_array().size() <= ModuleLivebox::kMaxDevices);
    // One row per record that is an object, the active ones first, the others skipped.
    std::vector<std::size_t> order;
    for (const bool active : {true, false}) {
        const auto& records = devices->get_array();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].is_object()
                && ReplyRead::Boolean(ReplyRead::Member(&records[i], "Active")).value_or(false) == active) {
                order.push_back(i);
            }
        }
    }
    DeviceList::Fill(&list, std::move(devices));
    FUZZ_CHECK(list.topLevelItemCount() == static_cast<int>(order.size()));
    FUZZ_CHECK(list.columnCount() == 6);

    // The members left out change nothing that is shown: each row's cells are those
    // of the whole record, read from the same reply with every member.
    const ModuleLivebox::Reply whole = ModuleLivebox::ParseReply(body);
    const FuzzSupport::Json* records = whole ? ReplyRead::Path(&*whole, {"result", "status"}) : nullptr;
    if (records == nullptr) {
        return 0; // past a limit that the trimmed list stays within
    }
    FUZZ_CHECK(records->is_array());
    DateText::LocalOffsets offsets;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const auto& record = records->get_array().at(order[static_cast<std::size_t>(row)]);
        const DeviceRow::Cells cells = DeviceList::DeviceCells(record, &offsets);
        for (int column = 0; column < DeviceRow::kColumns; ++column) {
            FUZZ_CHECK(list.topLevelItem(row)->text(column) == cells.cell(column));
        }
    }
    return 0;
}
