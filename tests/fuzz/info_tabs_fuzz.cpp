// The replies of the three information tabs (Infos Livebox, Infos Wi-Fi, Infos LAN),
// answered by a test router on loopback, and the tabs filled from them. The input
// holds one reply body per call, in the order the tabs ask, separated by form feeds
// (which JSON never holds outside a string); a missing body is the last one given.
// Whatever the replies, every list stays within its bounds, no cell is longer than
// a line shows, and a masked password shows nothing of itself.

#include "FuzzSupport.h"
#include "InfoLists.h"
#include "ListHelper.h"
#include "ShownText.h"
#include "TestRouter.h"

#include <QApplication>
#include <QTreeWidget>

#include <string>
#include <utility>
#include <vector>

namespace {

// Every call the three tabs make, in order.
const std::pair<const char*, const char*> kCalls[] = {
    {"DeviceInfo", "get"},
    {"UPnP-IGD", "get"},
    {"NMC.Reboot", "get"},
    {"Firewall", "getFirewallLevel"},
    {"NMC", "getWANStatus"},
    {"DeviceInfo.MemoryStatus", "get"},
    {"Devices", "get"},
    {"NeMo.Intf.lan", "getMIBs"},
    {"NeMo.Intf.guest", "getMIBs"},
    {"DHCPv4.Server", "getDHCPServerPool"},
};

// Small bounds, so that short inputs reach them.
constexpr int kBlocks = 4;

struct Setup {
    kestrane::test::TestRouter router;
    QTreeWidget list;
};

// Created once and kept to the end of the process: Qt's objects must not be
// destroyed after main has returned.
Setup& Started()
{
    static Setup* setup = [] {
        static int argc = 1;
        static char name[] = "info_tabs_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication* application = new QApplication(argc, argv);
        static_cast<void>(application);
        FuzzSupport::Isolate();
        ListHelper::Testing::SetMaxBlocks(kBlocks);
        auto* s = new Setup;
        if (!s->router.start()) {
            std::fprintf(stderr, "info_tabs_fuzz: the test router cannot listen on loopback\n");
            std::abort();
        }
        ModuleLivebox::SetURLInMemory(s->router.baseUrl());
        ModuleLivebox::SetPasswordInMemory(s->router.password());
        return s;
    }();
    return *setup;
}

std::vector<std::string> Bodies(const std::string& input)
{
    std::vector<std::string> bodies;
    std::size_t start = 0;
    while (bodies.size() < std::size(kCalls)) {
        const std::size_t end = input.find('\f', start);
        bodies.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    while (bodies.size() < std::size(kCalls)) {
        bodies.push_back(bodies.back());
    }
    return bodies;
}

void CheckCells(const QTreeWidget& list, bool masked)
{
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list.topLevelItem(row);
        for (int column = 0; column < list.columnCount(); ++column) {
            FUZZ_CHECK(item->text(column).size() <= ShownText::kMaxLength);
        }
        if (masked && item->text(0) == QStringLiteral("Mot de passe")) {
            for (const QChar c : item->text(1)) {
                FUZZ_CHECK(c == QChar(0x2022) || c == QChar(0x2026));
            }
        }
    }
}

} // namespace

// Fontconfig keeps a cache that it never frees; reported at exit, it is not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup& setup = Started();
    // The router's record of requests would grow with every input.
    setup.router.clearRequests();
    const std::vector<std::string> bodies = Bodies(FuzzSupport::Text(data, size));
    for (std::size_t i = 0; i < std::size(kCalls); ++i) {
        setup.router.setRawReply(kCalls[i].first, kCalls[i].second, 200, bodies[i]);
    }
    QTreeWidget& list = setup.list;

    InfoLists::FillLiveboxInfo(&list);
    // The router rows (27 at most), the USB rows and their cut row.
    FUZZ_CHECK(list.topLevelItemCount() <= 27 + kBlocks + 1);
    CheckCells(list, false);

    for (const bool masked : {true, false}) {
        InfoLists::FillWifiInfo(&list, masked);
        // Radio blocks of 15 rows and guest blocks of 12, each kind cut with two rows.
        FUZZ_CHECK(list.topLevelItemCount() <= kBlocks * 15 + 2 + kBlocks * 12 + 2);
        CheckCells(list, masked);
    }

    InfoLists::FillLANInfo(&list);
    // The pool's 9 rows, the ports' 2 and five ports of 6.
    FUZZ_CHECK(list.topLevelItemCount() <= 9 + 2 + 5 * 6);
    CheckCells(list, false);
    return 0;
}
