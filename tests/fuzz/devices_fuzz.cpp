// A "Devices" / "get" reply, shown in the devices list of the main window
// (offscreen, without a router).

#include "FuzzSupport.h"
#include "TabsTesting.h"

#include <QApplication>
#include <QTreeWidget>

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

    const ModuleLivebox::Reply reply = ModuleLivebox::ParseReply(FuzzSupport::Text(data, size));
    const auto* devices = reply ? ReplyRead::Path(&*reply, {"result", "status"}) : nullptr;
    if (devices == nullptr || !devices->is_array()) {
        return 0;
    }
    Window1Testing::FillDevicesList(&list, *devices); // a copy: the rows keep their own list
    // One row per record that is an object, the others skipped.
    int records = 0;
    for (const auto& device : devices->get_array()) {
        records += device.is_object() ? 1 : 0;
    }
    FUZZ_CHECK(list.topLevelItemCount() == records);
    FUZZ_CHECK(list.columnCount() == 6);
    return 0;
}
