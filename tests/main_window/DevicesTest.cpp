// The devices list, its context menu, the rename, forget, block and unblock
// flows, and the rename dialog, against the test router.

#include "CaptureRouter.h"
#include "Desktop.h"
#include "DeviceList.h"
#include "DeviceRow.h"
#include "ListHelper.h"
#include "TabsRouterFixture.h"
#include "WndRenommer.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using kestrane::test::TestRouter;
using Record = Desktop::Testing::Record;

namespace {

// The default router's clients: active ones first, each group in the router's order.
const QStringList kDefaultRows = Texts({
    "iPhone d’Élodie|Connecté|Wi-Fi 5 GHz|192.168.1.21|3C:22:FB:41:7A:02|14/12/2024 à 17:16",
    "Décodeur TV UHD|Connecté|Ethernet|192.168.1.20|E8:AD:A6:10:22:9C|14/12/2024 à 17:21",
    "MacBook Pro de Théo|Connecté|Wi-Fi 6 GHz|192.168.1.22|F0:18:98:5A:C4:31|14/12/2024 à 18:02",
    "NAS Synology|Connecté|Ethernet|192.168.1.10|00:11:32:AB:CD:01|14/12/2024 à 17:46",
    "Imprimante HP OfficeJet|Connecté|Wi-Fi 2,4 GHz|192.168.1.40|A4:5E:60:D2:19:8B|14/12/2024 à 16:59",
    "Console de Léa|Bloqué|Wi-Fi 5 GHz|192.168.1.46|D8:8C:79:44:B0:5A|14/12/2024 à 18:10",
    "Thermostat Netatmo|Connecté|Wi-Fi 2,4 GHz|192.168.1.33|70:EE:50:3A:9F:12|14/12/2024 à 18:11",
    "Répéteur Wi-Fi 6|Connecté|Wi-Fi 5 GHz|192.168.1.3|A0:1B:29:6C:3E:55|14/12/2024 à 18:12",
    "Ampoule connectée|Connecté|Wi-Fi 2,4 GHz|192.168.1.52|CC:50:E3:7D:18:2A|14/12/2024 à 17:58",
    "Invité – Pixel 8|Connecté|Wi-Fi 5 GHz|192.168.144.12|6A:0B:3C:D4:E5:F6|14/12/2024 à 18:05",
    "Galaxy Tab A|Déconnecté|Wi-Fi 2,4 GHz|192.168.1.34|5C:E9:1E:82:0D:77|03/11/2024 à 20:27",
    "PS5 du salon|Déconnecté|Ethernet|192.168.1.45|70:66:55:0F:A1:E4|08/12/2024 à 23:14",
    "Ancien PC (bureau)|Déconnecté|Ethernet||00:1E:C9:5B:77:0E|",
    "Tablette [Enfants]|Déconnecté|Wi-Fi 5 GHz|192.168.1.47|22:6F:1B:90:4C:D3|13/12/2024 à 21:30",
});

// Each test starts on the devices tab of a window filled from the default test router. `list`
// points at its tree widget.
class Devices : public TabsRouterTest {
protected:
    void SetUp() override
    {
        TabsRouterTest::SetUp();
        Window1& w = window();
        // The devices page is made current, so the list is the page the clicks and row rectangles
        // below aim at.
        w.TabPanel1->setCurrentIndex(Window1::TabAppareils);
        list = w.lstAppareils;
    }

    // A linear search on the text of column 0, giving -1 when no row matches. A name longer than
    // the cell shows is found only by its cut text.
    int RowOf(const QString& name) const
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == name) {
                return i;
            }
        }
        return -1;
    }

    QTreeWidgetItem* Select(const QString& name)
    {
        // Qt's topLevelItem gives null for -1, so an unknown name clears the current item instead
        // of selecting another row.
        QTreeWidgetItem* item = list->topLevelItem(RowOf(name));
        list->setCurrentItem(item);
        return item;
    }

    // The centre of the row's rectangle, in viewport coordinates, which is where the viewport
    // events below are aimed.
    QPoint PointOf(int row) const { return list->visualItemRect(list->topLevelItem(row)).center(); }

    // Opens the context menu with a right-click (or a Ctrl-click) at `position`, hands
    // it to `act` (which may choose an item; by default the menu is dismissed) and returns
    // its items as "caption|tag|on/off", "-" for a separator; empty when no menu opened.
    QStringList OpenMenu(const QPoint& position, const std::function<void(QMenu*)>& act = {}, bool ctrlClick = false)
    {
        // The opening action is handed to MenuOpenedBy as a lambda, which captures `position` and
        // `ctrlClick` by reference.
        return MenuOpenedBy(
            [&] {
                if (ctrlClick) {
                    // The Ctrl-click path is used only by the test that is compiled outside macOS.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, position);
                } else {
                    // What a right-click delivers to the list.
                    QContextMenuEvent event(QContextMenuEvent::Mouse, position,
                                            list->viewport()->mapToGlobal(position));
                    QApplication::sendEvent(list->viewport(), &event);
                }
            },
            act);
    }

    // The same for a menu opened by `open`; `shownAt` gets where it opened, on the screen.
    QStringList MenuOpenedBy(const std::function<void()>& open, const std::function<void(QMenu*)>& act = {},
                             QPoint* shownAt = nullptr)
    {
        // Filled by the timer lambda while `open` runs. It stays empty when no visible menu is
        // found.
        QStringList items;
        // The zero timer is queued before `open`. While a menu is shown in its own event loop, the
        // timer fires inside that loop. When no menu opens, processEvents below runs it, and it
        // finds nothing.
        QTimer::singleShot(0, list, [&] {
            // The menu is found by its object name among the list's children.
            auto* menu = list->findChild<QMenu*>(QStringLiteral("mnuAppareil"));
            // An absent or hidden menu leaves `items` empty, which is how callers tell that no
            // menu opened.
            if (menu == nullptr || !menu->isVisible()) {
                return;
            }
            if (shownAt != nullptr) {
                *shownAt = menu->pos();
            }
            for (const QAction* action : menu->actions()) {
                // Each item becomes caption|data|on or off; for example "Oublier…|oublier|off" is
                // a forget item that is disabled for this device.
                items << (action->isSeparator()
                              ? QStringLiteral("-")
                              : action->text() + u'|' + action->data().toString() + u'|'
                                    + (action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")));
            }
            if (act) {
                act(menu);
            } else {
                // Closing the menu ends its loop, so `open` can return.
                menu->close();
            }
        });
        open();
        QApplication::processEvents(); // the check above, when no menu opened
        return items;
    }

    // Picks an item the way a keyboard user does: it makes the action active, then presses Return.
    // An unknown caption fails the test and closes the menu so the test does not hang.
    static void Choose(QMenu* menu, const QString& caption)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == caption) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << caption.toStdString();
        menu->close();
    }

    // Runs `act` on the rename dialog once it is open.
    static void WhenRenameDialogOpens(const std::function<void(WndRenommer*)>& act)
    {
        // The timer has no context object and runs once the dialog's own event loop is turning. It
        // looks for a visible rename dialog among the top-level widgets, acts on the first one,
        // and otherwise reports that none opened.
        QTimer::singleShot(0, [act] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<WndRenommer*>(widget); dialog != nullptr && dialog->isVisible()) {
                    act(dialog);
                    return;
                }
            }
            ADD_FAILURE() << "the rename dialog did not open";
        });
    }

    // The text is replaced whole, then Valider is clicked as a mouse user would.
    static void TypeNameAndConfirm(WndRenommer* dialog, const QString& name)
    {
        dialog->txtNom->setText(name);
        QTest::mouseClick(dialog->btnValider, Qt::LeftButton);
    }

    // Only message boxes are kept, leaving out confirmation dialogs, since the failure tests count
    // error boxes alone.
    std::vector<Record> MessageBoxes() const
    {
        std::vector<Record> boxes;
        for (const Record& record : Desktop::Testing::records()) {
            if (record.kind == Record::Kind::MessageBox) {
                boxes.push_back(record);
            }
        }
        return boxes;
    }

    // Held by every test, so the date cells read in Paris, as the texts in kDefaultRows expect.
    ParisTime paris;
    QTreeWidget* list = nullptr;
};

// Wraps a JSON array as a Devices/get reply: "[]" becomes {"result":{"status":[]}}.
std::string ReplyWithDevices(const char* records)
{
    return std::string(R"({"result":{"status":)") + records + "}}";
}

} // namespace

// ---- The list ----------------------------------------------------------------------

TEST_F(Devices, FullRouterActiveFirstWithTheirRecords)
{
    // The default router's rows come in order: active devices first, then inactive ones, each
    // group in router order.
    EXPECT_EQ(Rows(list), kDefaultRows);
    EXPECT_EQ(Headers(list), Texts({"Nom", "État", "Connexion", "Adresse IP", "Adresse MAC", "Dernière connexion"}));
    // Five fixed widths and a last column that takes the rest of the viewport.
    EXPECT_EQ(ListHelper::ColumnWidthsText(list), QStringLiteral("160,80,95,100,125,*"));
    // The opening widths at least (wider where a text needs it); the last column takes the rest.
    const QList<int> fixed{160, 80, 95, 100, 125};
    // `others` adds up the first five widths. A text may widen these, but never below their
    // opening values.
    int others = 0;
    for (int column = 0; column < fixed.size(); ++column) {
        EXPECT_GE(list->columnWidth(column), fixed.at(column)) << column;
        others += list->columnWidth(column);
    }
    EXPECT_EQ(list->columnWidth(0), 160);
    // With the first five columns summing to 600 in a 700-pixel viewport, the last column gets
    // 100. It is never given less than 0.
    EXPECT_EQ(list->columnWidth(5), qMax(0, list->viewport()->width() - others));

    // Each row carries the router's record as read: the members the list shows or acts on.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // Every row item is a DeviceRow carrying the record it was built from.
        const DeviceRow* row = DeviceRow::From(list->topLevelItem(i));
        ASSERT_NE(row, nullptr);
        // The MAC cell is the record's "Key" member, shown as read.
        EXPECT_EQ(QString::fromStdString(std::string(row->Record().as_object().at("Key").as_string())), row->text(4));
        EXPECT_TRUE(row->Record().as_object().contains("Tags"));
        // "PhysAddress" is dropped from the kept record, since the list neither shows it nor acts
        // on it.
        EXPECT_FALSE(row->Record().as_object().contains("PhysAddress"));
    }

    // A refresh reads the device list and nothing else, and gives the same rows.
    Window1Testing::FillDevices(window());
    // A refresh makes exactly one call, and the expression sent decides which devices the router
    // returns.
    EXPECT_EQ(router.serviceCalls(), std::vector<std::string>{"Devices/get"});
    EXPECT_EQ(router.requests().back().parameters, TestRouter::Json({{"expression", "physical and !self and !voice"}}));
    EXPECT_EQ(Rows(list), kDefaultRows);
    // A successful refresh shows no message of any kind.
    EXPECT_TRUE(Desktop::Testing::records().empty());
}

TEST_F(Devices, RecordsOfEveryShape)
{
    // The null entry and the string are skipped. Active rows come first (B, then C), followed by
    // inactive rows in router order. The text "true" does not count as active. C has no Key, so
    // its MAC cell is empty, and its IPv6 address falls back to the first IPv4 entry. D's year-1
    // date gives an empty cell.
    router.setRawReply("Devices", "get", 200, ReplyWithDevices(R"([
        {"Name": "A", "Active": false, "Key": "k-a"},
        {"Name": "B", "Active": true, "Key": "k-b", "Tags": "eth wifi", "OperatingFrequencyBand": "5GHz"},
        null,
        "not a record",
        {"Name": "C", "Active": true, "Tags": "WAN-BLOCKED", "IPAddress": "fe80::1",
         "IPv4Address": [{"Address": "192.168.1.20"}]},
        {"Name": "D", "Tags": "wifi", "LastConnection": "0001-01-01T00:00:00Z"},
        {"Active": "true", "Tags": "eth", "OperatingFrequencyBand": null, "LastConnection": "2024-07-01T22:30:00Z"}])"));
    Window1Testing::FillDevices(window());
    EXPECT_EQ(Rows(list), Texts({
                              "B|Connecté|Wi-Fi 5 GHz||k-b|",
                              "C|Bloqué||192.168.1.20||",
                              "A|Déconnecté|||k-a|",
                              "D|Déconnecté|Wi-Fi|||",
                              "|Déconnecté|Ethernet|||02/07/2024 à 00:30",
                          }));
    EXPECT_TRUE(Desktop::Testing::records().empty());

    // An empty list is a list: rows go, headers stay, nothing is reported.
    router.setRawReply("Devices", "get", 200, ReplyWithDevices("[]"));
    Window1Testing::FillDevices(window());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // The header row stays filled even with no rows left.
    EXPECT_EQ(Headers(list).first(), QStringLiteral("Nom"));
    EXPECT_TRUE(Desktop::Testing::records().empty());
}

// A cell shows at most a thousand characters of a router text, "…" at the end,
// and the whole text as its tooltip.
TEST_F(Devices, LongTextsAreCutInTheirCells)
{
    // The name is 5000 characters, the key exactly 1000, and the address 11 + 2000 = 2011
    // characters.
    const std::string name(5000, 'n');
    const std::string key(1000, 'k');
    router.setRawReply("Devices", "get", 200,
                       ReplyWithDevices(("[{\"Name\":\"" + name + "\",\"Key\":\"" + key
                                         + "\",\"Active\":true,"
                                           "\"IPAddress\":\"192.168.1.2"
                                         + std::string(2000, '0') + "\"}]")
                                            .c_str()));
    Window1Testing::FillDevices(window());
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    const QString ellipsis(QChar(0x2026));
    // 999 characters plus the ellipsis make 1000, the most a cell shows.
    EXPECT_EQ(row->text(0), QString(999, u'n') + ellipsis);
    EXPECT_TRUE(row->data(0, Qt::ToolTipRole).toString() == QString::fromStdString(name));
    EXPECT_EQ(row->text(1), QStringLiteral("Connecté"));
    // A text that fits gets no tooltip at all.
    EXPECT_FALSE(row->data(1, Qt::ToolTipRole).isValid());
    EXPECT_EQ(row->text(3), QString(QStringLiteral("192.168.1.2") + QString(2000, u'0')).left(999) + ellipsis);
    EXPECT_TRUE(row->data(3, Qt::ToolTipRole).toString() == QStringLiteral("192.168.1.2") + QString(2000, u'0'));
    // A text of exactly 1000 characters fits and is shown whole, so cutting only starts above that
    // length.
    EXPECT_EQ(row->text(4), QString(1000, u'k'));
    EXPECT_FALSE(row->data(4, Qt::ToolTipRole).isValid());
    // The record keeps what the router sent.
    EXPECT_EQ(DeviceRow::From(list->topLevelItem(0))->Record().as_object().at("Name").as_string(), name);
}

// A text cut to show is cut in its cell only: every place that reads a row's cell
// back takes the whole text, as the router sent it or as the user renamed it.
TEST_F(Devices, CutTextsAreReadBackWhole)
{
    // 11 characters of prefix plus 1491 give a 1502-character name, long enough to be cut.
    const QString name = QStringLiteral("Téléviseur ") + QString(1491, u'n');
    const QString address = QStringLiteral("192.168.1.2") + QString(1200, u'0');
    ASSERT_EQ(name.size(), 1502);
    // Each case refills the list from the same reply, selects the single row, and clears both
    // dialog records and router requests, so every check sees only its own flow.
    const auto fill = [&] {
        router.setRawReply(
            "Devices", "get", 200,
            ReplyWithDevices((R"([{"Name":")" + name.toStdString() + R"(","Key":"E8:AD:A6:10:22:9C","Active":false,)"
                              + R"("Tags":"lan","IPAddress":")" + address.toStdString() + R"("}])")
                                 .c_str()));
        Window1Testing::FillDevices(window());
        list->setCurrentItem(list->topLevelItem(0));
        Desktop::Testing::reset();
        router.clearRequests();
    };
    // What the name cell shows: the first 999 characters and the ellipsis.
    const QString cutName = name.left(999) + QChar(0x2026);
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    } cases[] = {
        {"the rename field, and the name sent after Home and X",
         [&] {
             // Home followed by X prepends a letter to the whole name held in the field, not to
             // the cut text. The result is "X" plus 1502 characters.
             WhenRenameDialogOpens([&](WndRenommer* dialog) {
                 EXPECT_TRUE(dialog->txtNom->text() == name);
                 QTest::keyClick(dialog->txtNom, Qt::Key_Home);
                 QTest::keyClicks(dialog->txtNom, QStringLiteral("X"));
                 QTest::mouseClick(dialog->btnValider, Qt::LeftButton);
             });
             window().RenommerAppareil();
         },
         [&] {
             // The rename call is addressed to the device's key and carries the 1503-character
             // name.
             ASSERT_EQ(router.serviceCalls(), std::vector<std::string>{"Devices.Device.E8:AD:A6:10:22:9C/setName"});
             EXPECT_EQ(router.requests().back().parameters,
                       TestRouter::Json({{"name", QString(QStringLiteral("X") + name).toStdString()}}));
             // The new name is cut where it shows, and kept whole for the next flow.
             const auto* row = DeviceRow::From(list->topLevelItem(0));
             // The renamed text is cut again: "X" plus 998 characters of the name plus the
             // ellipsis is 1000.
             EXPECT_TRUE(row->text(0) == QStringLiteral("X") + name.left(998) + QChar(0x2026));
             EXPECT_TRUE(row->data(0, Qt::ToolTipRole).toString() == QStringLiteral("X") + name);
             // Every dialog or box shown during the rename counts as a failure here.
             for (const Record& record : Desktop::Testing::records()) {
                 ADD_FAILURE() << "shown: " << record.text.toStdString();
             }
             Desktop::Testing::reset();
             // The forget confirmation quotes the renamed name whole, read back from the row.
             Window1Testing::OublierAppareil(window());
             ASSERT_EQ(Desktop::Testing::records().size(), 1u);
             EXPECT_TRUE(Desktop::Testing::records().front().dialog.message
                         == QStringLiteral("Oublier l'appareil « X") + name + QStringLiteral(" » ?"));
         }},
        {"the forget confirmation", [&] { Window1Testing::OublierAppareil(window()); },
         [&] {
             ASSERT_EQ(Desktop::Testing::records().size(), 1u);
             EXPECT_TRUE(Desktop::Testing::records().front().dialog.message
                         == QStringLiteral("Oublier l'appareil « ") + name + QStringLiteral(" » ?"));
         }},
        {"the block confirmation", [&] { Window1Testing::BloquerAppareil(window()); },
         [&] {
             ASSERT_EQ(Desktop::Testing::records().size(), 1u);
             EXPECT_TRUE(Desktop::Testing::records().front().dialog.message
                         == QStringLiteral("Bloquer l'accès Internet de « ") + name + QStringLiteral(" » ?"));
         }},
        {"the export", [] {},
         [&] {
             // Each export line reads "name = state | address | MAC", with the name and address
             // whole.
             const QStringList lines = Window1Testing::GenererExport(window()).split(u'\n');
             EXPECT_TRUE(lines.contains(name + QStringLiteral(" = Déconnecté | ") + address
                                        + QStringLiteral(" | E8:AD:A6:10:22:9C")));
         }},
        {"a rename that changes only the letter case of the whole name sends nothing",
         [&] {
             // Upper-casing the whole name changes only the letter case, so nothing is sent.
             WhenRenameDialogOpens([&](WndRenommer* dialog) { TypeNameAndConfirm(dialog, name.toUpper()); });
             window().RenommerAppareil();
         },
         [&] { EXPECT_TRUE(router.serviceCalls().empty()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        // Confirms that the row really shows a cut name before each flow reads it back.
        ASSERT_TRUE(list->topLevelItem(0)->text(0) == cutName);
        c.act();
        c.check();
    }
}

// Each failure leaves the rows and column widths from the opening fill in place and shows a single
// box built from the last error.
TEST_F(Devices, FailedRefreshKeepsEverything)
{
    // More records than the list may hold rows (each an empty object).
    std::string tooMany = "[{}";
    for (std::size_t i = 0; i < ModuleLivebox::kMaxDevices; ++i) {
        tooMany += ",{}";
    }
    tooMany += ']';
    const struct {
        const char* name;
        Fault fault;
        std::string body;
        const char* lastError;
    } cases[] = {
        {"connection dropped", Fault::Drop, "", "appel API échoué : la connexion réseau a été interrompue."},
        {"unreadable reply", Fault::NonJson, "",
         "appel API échoué : l'appareil à cette adresse ne répond pas comme une Livebox."},
        {"more devices than rows", Fault::None, ReplyWithDevices(tooMany.c_str()),
         "appel API échoué : l'appareil à cette adresse ne répond pas comme une Livebox."},
        {"no device array", Fault::None, R"({"result":{"status":{"Name":"x"}}})",
         "la liste des appareils est momentanément indisponible."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop::Testing::reset();
        // Clears the previous case's fault, so a raw reply case is not shadowed by an earlier Drop
        // or NonJson.
        router.clearFaults();
        if (c.fault != Fault::None) {
            router.setFault("Devices", "get", c.fault);
        } else {
            router.setRawReply("Devices", "get", 200, c.body);
        }
        Window1Testing::FillDevices(window());
        // Read after the fill, because the box text is built from this same message.
        const QString lastError = QString::fromStdString(ModuleLivebox::LastError());
        EXPECT_EQ(lastError, QString::fromUtf8(c.lastError));
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The box adds a lead-in and a retry hint around the last error.
        EXPECT_EQ(boxes.front().text, QStringLiteral("Impossible de rafraîchir la liste : ") + lastError
                                          + QStringLiteral("\n\nRéessayez dans quelques secondes."));
        EXPECT_EQ(Rows(list), kDefaultRows);
        EXPECT_EQ(ListHelper::ColumnWidthsText(list), QStringLiteral("160,80,95,100,125,*"));
    }
}

// A record nested far beyond what any router sends makes the whole reply unreadable:
// the user gets the usual refresh failure, and the window neither copies nor walks it.
TEST_F(Devices, DeeplyNestedRecord)
{
    // A depth of 10 still reads normally: no box appears and the rows stay as they were.
    router.setDeepDeviceRecord(10);
    Window1Testing::FillDevices(window());
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(Rows(list), kDefaultRows);

    // Recreating the window makes its opening fill meet the deep record, so there are no earlier
    // rows to keep.
    router.setDeepDeviceRecord(100000);
    Window1::destroyInstance();
    Window1* w = Window1::instance();
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text,
              QStringLiteral("Impossible de rafraîchir la liste : appel API échoué : l'appareil à cette adresse ne "
                             "répond pas comme une Livebox.\n\nRéessayez dans quelques secondes."));
    // The list is empty, because a failed opening fill has nothing to fall back on.
    EXPECT_EQ(w->lstAppareils->topLevelItemCount(), 0);
}

// When the opening fill fails, the six headers stay blank. They are set only once a fill succeeds.
TEST_F(Devices, FirstFillFailingLeavesBlankHeaders)
{
    Window1::destroyInstance();
    router.setFault("Devices", "get", Fault::Drop);
    Window1* w = Window1::instance();
    EXPECT_EQ(w->lstAppareils->topLevelItemCount(), 0);
    EXPECT_EQ(Headers(w->lstAppareils), QStringList(6, QString()));
    EXPECT_EQ(MessageBoxes().size(), 1u);

    router.clearFaults();
    Window1Testing::FillDevices(*w);
    EXPECT_EQ(Headers(w->lstAppareils).first(), QStringLiteral("Nom"));
    // Once the fault is cleared, a refresh gives the default router's whole list.
    EXPECT_EQ(w->lstAppareils->topLevelItemCount(), kDefaultRows.size());
}

// ---- Context menu ---------------------------------------------------------------------

TEST_F(Devices, MenuItemsFollowTheDevice)
{
    // This machine is the MacBook (by its MAC address) and, in a second round, the blocked console.
    Platform::Testing::SetNetworkInterfaces([] {
        // The dashed lower-case MAC matches the key F0:18:98:5A:C4:31 of the 6 GHz laptop row.
        return QList<Platform::NetworkInterface>{{QStringLiteral("10.0.0.5"), QStringLiteral("f0-18-98-5a-c4-31")}};
    });
    const struct {
        const char* device;
        QStringList items;
    } cases[] = {
        {"iPhone d’Élodie",
         Texts({"Renommer…|renommer|on", "Oublier…|oublier|off", "-", "Bloquer l'accès Internet…|bloquer|on"})},
        {"Galaxy Tab A",
         Texts({"Renommer…|renommer|on", "Oublier…|oublier|on", "-", "Bloquer l'accès Internet…|bloquer|on"})},
        {"MacBook Pro de Théo",
         Texts({"Renommer…|renommer|on", "Oublier…|oublier|off", "-", "Bloquer l'accès Internet…|bloquer|off"})},
        {"Console de Léa",
         Texts({"Renommer…|renommer|on", "Oublier…|oublier|off", "-", "Débloquer l'accès Internet|bloquer|on"})},
    };
    // Forget is enabled only for the disconnected tablet: every connected or blocked device has it
    // off. Block is off for this machine. A blocked row offers Débloquer in place of Bloquer, with
    // the same "bloquer" tag.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(OpenMenu(PointOf(RowOf(QString::fromUtf8(c.device)))), c.items);
    }

    // The blocked console as this machine may still be unblocked.
    Platform::Testing::SetNetworkInterfaces([] {
        // Now this machine matches the blocked console by its address alone, with no MAC.
        return QList<Platform::NetworkInterface>{{QStringLiteral("192.168.1.46"), QString()}};
    });
    // Unblocking this machine stays allowed, unlike blocking it.
    EXPECT_EQ(OpenMenu(PointOf(RowOf(QStringLiteral("Console de Léa")))).last(),
              QStringLiteral("Débloquer l'accès Internet|bloquer|on"));
}

TEST_F(Devices, MenuSelectsTheRowUnderTheClickAndNothingBelowTheRows)
{
    router.setRawReply("Devices", "get", 200, ReplyWithDevices(R"([{"Name": "A", "Active": true},
                                                                      {"Name": "B", "Active": false}])"));
    Window1Testing::FillDevices(window());
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Row 0 is current before the right-click on row 1.
    list->setCurrentItem(list->topLevelItem(0));

    // Dismissing the menu leaves the right-clicked row selected.
    EXPECT_FALSE(OpenMenu(PointOf(1)).isEmpty());
    EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(1)});

    // Two pixels above the bottom of the viewport, below both rows, where itemAt finds no row.
    const QPoint below(PointOf(1).x(), list->viewport()->height() - 2);
    ASSERT_EQ(list->itemAt(below), nullptr);
    // Below the rows no menu opens and the selection stays on row 1.
    EXPECT_TRUE(OpenMenu(below).isEmpty());
    EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(1)});

    // A real right click there: the list's own press handling must not clear it either.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, below);
    // No popup is left open after the real click.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(1)});
}

// From the keyboard, the menu opens at the selected row, on the platform's keys
// and on the keyboard requests the windowing system makes of its own.
TEST_F(Devices, KeyboardOpensTheMenuAtTheSelectedRow)
{
    Window1& w = window();
    // The window is shown so that keyboard focus and screen positions are real.
    w.show();
    // The keys work where the list has the keyboard; a closed menu gives it back
    // through the window manager, which runs no test.
    const auto focusList = [&] {
        // Activates the window before focusing the list, since a key reaches the list only once it
        // holds focus in the active window.
        QApplication::setActiveWindow(&w);
        list->setFocus();
    };
    const QStringList galaxy =
        Texts({"Renommer…|renommer|on", "Oublier…|oublier|on", "-", "Bloquer l'accès Internet…|bloquer|on"});
    const struct {
        const char* name;
        std::function<void()> press;
        bool opens;
    } cases[] = {
        {"Menu key", [this] { QTest::keyClick(list, Qt::Key_Menu); }, true},
        {"Shift+F10", [this] { QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier); }, true},
        {"a keyboard request of the windowing system",
         [this] {
             // The request points at the list's origin. The test expects the menu at the selected
             // row instead.
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
             QApplication::sendEvent(list, &event);
         },
         true},
        {"F10 alone", [this] { QTest::keyClick(list, Qt::Key_F10); }, false},
        {"Ctrl+F10", [this] { QTest::keyClick(list, Qt::Key_F10, Qt::ControlModifier); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focusList();
        // The row is reselected for each case, in case a previous menu changed the current item.
        QTreeWidgetItem* row = Select(QStringLiteral("Galaxy Tab A"));
        QPoint shownAt;
        const QStringList items = MenuOpenedBy(c.press, {}, &shownAt);
        if (!c.opens) {
            EXPECT_TRUE(items.isEmpty());
            continue;
        }
        EXPECT_EQ(items, galaxy);
        // The row's rectangle mapped to the screen; the menu's top-left corner must fall inside
        // it.
        const QRect rowOnScreen(list->viewport()->mapToGlobal(list->visualItemRect(row).topLeft()),
                                list->visualItemRect(row).size());
        EXPECT_TRUE(rowOnScreen.contains(shownAt)) << shownAt.x() << "," << shownAt.y();
        // Opening from the keyboard leaves the current row where it was.
        EXPECT_EQ(list->currentItem(), row);
    }

    // No selected row: no menu.
    focusList();
    // With no current item and no selection, no menu opens.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    EXPECT_TRUE(MenuOpenedBy([this] { QTest::keyClick(list, Qt::Key_Menu); }).isEmpty());

    // The chosen item acts on the selected row.
    focusList();
    Select(QStringLiteral("Galaxy Tab A"));
    // Cancel is queued for the forget confirmation, so only the dialog is recorded and nothing is
    // sent.
    Desktop::Testing::queueButton(Desktop::Button::Cancel);
    MenuOpenedBy([this] { QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier); },
                 [](QMenu* menu) { Choose(menu, QStringLiteral("Oublier…")); });
    ASSERT_EQ(Desktop::Testing::records().size(), 1u);
    EXPECT_EQ(Desktop::Testing::records().front().dialog.message,
              QStringLiteral("Oublier l'appareil « Galaxy Tab A » ?"));
}

#ifndef Q_OS_MACOS
// On rows below, Ctrl with a left click opens the same menu. This test is compiled outside macOS
// only.
TEST_F(Devices, CtrlClickOpensTheMenu)
{
    const QStringList items = OpenMenu(PointOf(RowOf(QStringLiteral("PS5 du salon"))), {}, true);
    // The second item is the forget item, enabled here because this row is disconnected.
    EXPECT_EQ(items.value(1), QStringLiteral("Oublier…|oublier|on"));
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("PS5 du salon"));
}
#endif

TEST_F(Devices, ChosenItemRunsItsFlowOnceTheMenuHasClosed)
{
    const int row = RowOf(QStringLiteral("Galaxy Tab A"));
    bool menuOpenDuringFlow = true;
    // Runs when the confirmation is shown, and notes whether the context menu was still visible at
    // that moment.
    Desktop::Testing::setOnShow([&](const Record&) {
        const auto* menu = list->findChild<QMenu*>(QStringLiteral("mnuAppareil"));
        menuOpenDuringFlow = menu != nullptr && menu->isVisible();
    });
    // The flow starts only after the menu has closed, so the hook sees it hidden.
    OpenMenu(PointOf(row), [](QMenu* menu) { Choose(menu, QStringLiteral("Oublier…")); });
    Desktop::Testing::setOnShow({});
    ASSERT_EQ(Desktop::Testing::records().size(), 1u);
    EXPECT_EQ(Desktop::Testing::records().front().dialog.message,
              QStringLiteral("Oublier l'appareil « Galaxy Tab A » ?"));
    EXPECT_FALSE(menuOpenDuringFlow);
    // No answer is queued, so the confirmation is answered with Cancel.
    EXPECT_TRUE(router.serviceCalls().empty()); // cancelled
}

// Items are told apart by their tag, with letter case ignored: "OUBLIER" and "Bloquer" start their
// flows, while an unknown or empty tag does nothing.
TEST_F(Devices, ItemTagsCompareIgnoringCase)
{
    Select(QStringLiteral("Galaxy Tab A"));
    const struct {
        const char* tag;
        const char* message; // nullptr: nothing happens
    } cases[] = {
        {"OUBLIER", "Oublier l'appareil « Galaxy Tab A » ?"},
        {"Bloquer", "Bloquer l'accès Internet de « Galaxy Tab A » ?"},
        {"supprimer", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Clears the records so each case counts only its own dialog.
        Desktop::Testing::reset();
        Window1Testing::ContextualMenuItemSelected(window(), QString::fromUtf8(c.tag));
        if (c.message == nullptr) {
            EXPECT_TRUE(Desktop::Testing::records().empty());
        } else {
            ASSERT_EQ(Desktop::Testing::records().size(), 1u);
            EXPECT_EQ(Desktop::Testing::records().front().dialog.message, QString::fromUtf8(c.message));
        }
    }
    // Every confirmation above was cancelled, since no answer was queued.
    EXPECT_TRUE(router.serviceCalls().empty());
}

// ---- Rename ------------------------------------------------------------------------------

TEST_F(Devices, RenameEditsTheFirstCellOnly)
{
    // The row index is taken before the rename, to check that the row keeps its place.
    const int row = RowOf(QStringLiteral("Décodeur TV UHD"));
    Select(QStringLiteral("Décodeur TV UHD"));
    const QString before = Rows(list).at(row);

    WhenRenameDialogOpens([](WndRenommer* dialog) {
        EXPECT_EQ(dialog->txtNom->text(), QStringLiteral("Décodeur TV UHD"));
        // The surrounding spaces are trimmed: "  Télé du salon  " is sent as "Télé du salon".
        TypeNameAndConfirm(dialog, QStringLiteral("  Télé du salon  "));
    });
    window().RenommerAppareil();

    EXPECT_EQ(router.serviceCalls(), std::vector<std::string>{"Devices.Device.E8:AD:A6:10:22:9C/setName"});
    EXPECT_EQ(router.requests().back().parameters, TestRouter::Json({{"name", "Télé du salon"}}));
    // Only the name changes; the row's other cells match the text from before.
    QString expected = before;
    expected.replace(QStringLiteral("Décodeur TV UHD"), QStringLiteral("Télé du salon"));
    EXPECT_EQ(Rows(list).at(row), expected);
    // The record keeps the router's name; the row keeps its place.
    EXPECT_EQ(DeviceRow::From(list->topLevelItem(row))->Record().as_object().at("Name").as_string(), "Décodeur TV UHD");
    // A successful rename shows no dialog.
    EXPECT_TRUE(Desktop::Testing::records().empty());

    // A later forget names the device as the cell now shows it.
    Window1Testing::OublierAppareil(window());
    ASSERT_EQ(Desktop::Testing::records().size(), 1u);
    EXPECT_EQ(Desktop::Testing::records().front().dialog.message,
              QStringLiteral("Oublier l'appareil « Télé du salon » ?"));
}

TEST_F(Devices, RenameThatChangesNothingSendsNothing)
{
    const struct {
        const char* name;
        std::function<void(WndRenommer*)> act;
    } cases[] = {
        {"same name in other case", [](WndRenommer* d) { TypeNameAndConfirm(d, QStringLiteral("décodeur tv uhd")); }},
        {"cancel", [](WndRenommer* d) { QTest::mouseClick(d->btnAnnuler, Qt::LeftButton); }},
        {"escape", [](WndRenommer* d) { QTest::keyClick(d->txtNom, Qt::Key_Escape); }},
    };
    Select(QStringLiteral("Décodeur TV UHD"));
    // The same row stays selected in every case, and each case checks that nothing is sent and the
    // cell is unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WhenRenameDialogOpens(c.act);
        window().RenommerAppareil();
        EXPECT_TRUE(router.serviceCalls().empty());
        EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("Décodeur TV UHD"));
        EXPECT_TRUE(Desktop::Testing::records().empty());
    }
}

TEST_F(Devices, RenameFailureShowsTheLastError)
{
    // The fault is set on the per-device service path, so only this device's rename fails.
    router.setFault("Devices.Device.E8:AD:A6:10:22:9C", "setName", Fault::Drop);
    Select(QStringLiteral("Décodeur TV UHD"));
    WhenRenameDialogOpens([](WndRenommer* d) { TypeNameAndConfirm(d, QStringLiteral("Télé")); });
    window().RenommerAppareil();

    const QString lastError = QString::fromStdString(ModuleLivebox::LastError());
    EXPECT_FALSE(lastError.isEmpty());
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box joins a fixed lead-in and the last error with a blank line.
    EXPECT_EQ(boxes.front().text, QStringLiteral("Impossible de renommer l'appareil.\n\n") + lastError);
    // After a failure the cell keeps the old name.
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("Décodeur TV UHD"));
}

// ---- Forget ------------------------------------------------------------------------------

TEST_F(Devices, ForgetRemovesTheRow)
{
    // The index is taken before forgetting, so the same position can be removed from the expected
    // rows.
    const int galaxy = RowOf(QStringLiteral("Galaxy Tab A"));
    Select(QStringLiteral("Galaxy Tab A"));
    // Action confirms the forget.
    Desktop::Testing::queueButton(Desktop::Button::Action);
    Window1Testing::OublierAppareil(window());

    ASSERT_EQ(Desktop::Testing::records().size(), 1u);
    const Desktop::MessageDialog& dialog = Desktop::Testing::records().front().dialog;
    // The dialog's icon, texts and captions are checked, and it has no third button.
    EXPECT_EQ(dialog.icon, Desktop::Icon::Caution);
    EXPECT_EQ(dialog.message, QStringLiteral("Oublier l'appareil « Galaxy Tab A » ?"));
    EXPECT_EQ(dialog.explanation,
              QStringLiteral("Il sera retiré de la liste de la Livebox, avec le nom que vous lui avez éventuellement "
                             "donné.\n\nS'il se reconnecte plus tard, il réapparaîtra comme un nouvel appareil."));
    EXPECT_EQ(dialog.actionCaption, QStringLiteral("Oublier"));
    EXPECT_EQ(dialog.cancelCaption, QStringLiteral("Annuler"));
    EXPECT_TRUE(dialog.alternateCaption.isEmpty());

    EXPECT_EQ(router.serviceCalls(), std::vector<std::string>{"Devices/destroyDevice"});
    // The forget call sends the device's key, not its name.
    EXPECT_EQ(router.requests().back().parameters, TestRouter::Json({{"key", "5C:E9:1E:82:0D:77"}}));
    QStringList expected = kDefaultRows;
    // Only the forgotten row goes; the others keep their order.
    expected.removeAt(galaxy);
    EXPECT_EQ(Rows(list), expected);
}

TEST_F(Devices, ForgetCancelledOrFailing)
{
    Select(QStringLiteral("Galaxy Tab A"));
    Window1Testing::OublierAppareil(window()); // empty queue: Cancel
    EXPECT_TRUE(router.serviceCalls().empty());
    EXPECT_EQ(Rows(list), kDefaultRows);

    // This time the confirmation is accepted and the call itself fails.
    router.setFault("Devices", "destroyDevice", Fault::Drop);
    Desktop::Testing::reset();
    Desktop::Testing::queueButton(Desktop::Button::Action);
    Window1Testing::OublierAppareil(window());
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QStringLiteral("Impossible d'oublier l'appareil.\n\n")
                                      + QString::fromStdString(ModuleLivebox::LastError()));
    EXPECT_FALSE(ModuleLivebox::LastError().empty());
    // A failed forget keeps every row.
    EXPECT_EQ(Rows(list), kDefaultRows);
}

// ---- Block and unblock -------------------------------------------------------------------

TEST_F(Devices, BlockAfterConfirmation)
{
    // The row's tags are read before blocking, so the text appended to them can be checked.
    const int row = RowOf(QStringLiteral("Décodeur TV UHD"));
    Select(QStringLiteral("Décodeur TV UHD"));
    const std::string tagsBefore(DeviceRow::From(list->topLevelItem(row))->Record().as_object().at("Tags").as_string());

    Desktop::Testing::queueButton(Desktop::Button::Action);
    Window1Testing::BloquerAppareil(window());

    ASSERT_EQ(Desktop::Testing::records().size(), 1u);
    const Desktop::MessageDialog& dialog = Desktop::Testing::records().front().dialog;
    EXPECT_EQ(dialog.icon, Desktop::Icon::Caution);
    EXPECT_EQ(dialog.message, QStringLiteral("Bloquer l'accès Internet de « Décodeur TV UHD » ?"));
    EXPECT_EQ(dialog.explanation,
              QStringLiteral("L'appareil ne pourra plus accéder à Internet, mais restera joignable sur votre réseau "
                             "local.\n\nVous pourrez le débloquer à tout moment depuis ce même menu."));
    EXPECT_EQ(dialog.actionCaption, QStringLiteral("Bloquer"));
    EXPECT_EQ(dialog.cancelCaption, QStringLiteral("Annuler"));

    // The schedule is read first; since this device has none, one is added.
    EXPECT_EQ(router.serviceCalls(), (std::vector<std::string>{"Scheduler/getSchedule", "Scheduler/addSchedule"}));
    // Blocking appends " wan-blocked" to the record's tags, and the state cell becomes "Bloqué".
    EXPECT_EQ(DeviceRow::From(list->topLevelItem(row))->Record().as_object().at("Tags").as_string(),
              tagsBefore + " wan-blocked");
    QString expected = kDefaultRows.at(row);
    expected.replace(QStringLiteral("|Connecté|"), QStringLiteral("|Bloqué|"));
    EXPECT_EQ(Rows(list).at(row), expected);
    // The next menu on this row offers the opposite.
    EXPECT_EQ(OpenMenu(PointOf(row)).last(), QStringLiteral("Débloquer l'accès Internet|bloquer|on"));

    // Cancelled: nothing is sent.
    router.clearRequests();
    Select(QStringLiteral("NAS Synology"));
    // No answer is queued, so the confirmation is cancelled and the row stays connected.
    Window1Testing::BloquerAppareil(window());
    EXPECT_TRUE(router.serviceCalls().empty());
    EXPECT_EQ(list->currentItem()->text(1), QStringLiteral("Connecté"));
}

TEST_F(Devices, UnblockWithoutConfirmation)
{
    const int row = RowOf(QStringLiteral("Console de Léa"));
    Select(QStringLiteral("Console de Léa"));
    // Unblocking needs no confirmation, so no answer is queued and no dialog is recorded.
    Window1Testing::BloquerAppareil(window());

    EXPECT_TRUE(Desktop::Testing::records().empty());
    // The blocked console already has a schedule, so it is overridden with "Enable" instead of
    // having one added.
    EXPECT_EQ(router.serviceCalls(), (std::vector<std::string>{"Scheduler/getSchedule", "Scheduler/overrideSchedule"}));
    EXPECT_EQ(router.requests().back().parameters.value("override", ""), "Enable");
    // Only the wan-blocked word is removed; the other tags stay in order.
    EXPECT_EQ(DeviceRow::From(list->topLevelItem(row))->Record().as_object().at("Tags").as_string(),
              "lan edev mac physical wifi flowstats ipv4 ipv6 dhcp ssw_sta events");
    // The state cell goes back to "Connecté" because the record is active.
    EXPECT_EQ(list->topLevelItem(row)->text(1), QStringLiteral("Connecté"));
}

TEST_F(Devices, TagsEditedAfterBlockOrUnblock)
{
    // Keys without a schedule: unblocking asks once and counts as done; blocking adds one.
    router.setRawReply("Devices", "get", 200, ReplyWithDevices(R"([
        {"Name": "alone", "Key": "k1", "Active": true, "Tags": "wan-blocked"},
        {"Name": "middle", "Key": "k2", "Active": false, "Tags": "lan wan-blocked wifi"},
        {"Name": "capitals", "Key": "k3", "Active": false, "Tags": "WAN-BLOCKED eth Wan-Blocked"},
        {"Name": "untagged", "Key": "k4", "Active": true},
        {"Name": "null tags", "Key": "k5", "Active": false, "Tags": null}])"));
    Window1Testing::FillDevices(window());

    // Unblocking removes every wan-blocked word in any case and leaves no stray spaces, so
    // "WAN-BLOCKED eth Wan-Blocked" becomes "eth". Blocking a record with no tags or null tags
    // gives " wan-blocked", with the space in front.
    const struct {
        const char* name;
        const char* tags;
        const char* etat;
    } cases[] = {
        {"alone", "", "Connecté"},
        {"middle", "lan wifi", "Déconnecté"},
        {"capitals", "eth", "Déconnecté"},
        {"untagged", " wan-blocked", "Bloqué"},
        {"null tags", " wan-blocked", "Bloqué"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* item = Select(QString::fromUtf8(c.name));
        Desktop::Testing::queueButton(Desktop::Button::Action); // used by a block only
        Window1Testing::BloquerAppareil(window());
        // The tags must be a string after every action, even where they started as null or absent.
        const DeviceRow* row = DeviceRow::From(item);
        ASSERT_TRUE(row->Record().as_object().at("Tags").is_string());
        EXPECT_EQ(row->Record().as_object().at("Tags").as_string(), c.tags);
        // The state follows the new tags and "Active": an unblocked inactive record shows
        // "Déconnecté".
        EXPECT_EQ(item->text(1), QString::fromUtf8(c.etat));
    }
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Devices, BlockOrUnblockFailureChangesNothing)
{
    // One case per Scheduler method that can fail: an unblock overrides the schedule, a block adds
    // one.
    const struct {
        const char* device;
        const char* method;
    } cases[] = {
        {"Console de Léa", "overrideSchedule"}, // unblock of a device with a schedule
        {"Décodeur TV UHD", "addSchedule"},     // block of a device without one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Desktop::Testing::reset();
        router.clearFaults();
        router.setFault("Scheduler", c.method, Fault::Drop);
        QTreeWidgetItem* item = Select(QString::fromUtf8(c.device));
        // A copy taken before the action, so the record after a failure can be compared with it.
        const ModuleLivebox::Json record = DeviceRow::From(item)->Record();
        Desktop::Testing::queueButton(Desktop::Button::Action);
        Window1Testing::BloquerAppareil(window());

        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, QStringLiteral("Impossible de modifier l'accès Internet de l'appareil.\n\n")
                                          + QString::fromStdString(ModuleLivebox::LastError()));
        EXPECT_FALSE(ModuleLivebox::LastError().empty());
        // A failed call leaves the row's record exactly as it was.
        EXPECT_EQ(DeviceRow::From(item)->Record(), record);
        // The cells of every row also stay as in the default list.
        EXPECT_EQ(Rows(list), kDefaultRows);
    }
}

TEST_F(Devices, FlowsWithoutSelectionDoNothing)
{
    // Clearing the selection is enough to make every flow return before any dialog or call.
    list->clearSelection();
    Window1Testing::OublierAppareil(window());
    Window1Testing::BloquerAppareil(window());
    window().RenommerAppareil(); // would wait for the dialog if it opened one
    EXPECT_TRUE(router.serviceCalls().empty());
    EXPECT_TRUE(Desktop::Testing::records().empty());
}

// ---- Rename dialog -----------------------------------------------------------------------

TEST(RenameDialog, LayoutAndStartState)
{
    // A fixed-size dialog (minimum equals maximum) of 400 by 130 with no parent. Valider is the
    // default button. Valide starts false and NouveauNom starts empty.
    WndRenommer dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Renommer l’appareil"));
    EXPECT_EQ(dialog.size(), QSize(400, 130));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblInfo"))->text(),
              QStringLiteral("Nouveau nom de l’appareil :"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("btnValider"))->text(), QStringLiteral("Valider"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("btnAnnuler"))->text(), QStringLiteral("Annuler"));
    EXPECT_TRUE(dialog.btnValider->isDefault());
    EXPECT_NE(dialog.findChild<QLineEdit*>(QStringLiteral("txtNom")), nullptr);
    EXPECT_FALSE(dialog.Valide);
    EXPECT_TRUE(dialog.NouveauNom.isEmpty());
}

TEST(RenameDialog, ValiderFollowsTheTrimmedTextAndReturnConfirms)
{
    // Afficher runs the dialog until it closes. The zero timer acts while it is shown and records
    // each step.
    WndRenommer dialog;
    QStringList seen;
    QTimer::singleShot(0, [&] {
        // The start text is shown fully selected, so typing replaces it.
        seen << dialog.txtNom->text() << dialog.txtNom->selectedText();
        const auto enabled = [&] {
            return dialog.btnValider->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
        };
        seen << enabled();
        dialog.txtNom->clear();
        seen << enabled();
        // A text of spaces only counts as empty and keeps Valider disabled.
        QTest::keyClicks(dialog.txtNom, QStringLiteral("   "));
        seen << enabled();
        QTest::keyClick(dialog.txtNom, Qt::Key_Return); // disabled: nothing
        // The field now holds "   Tv ", which trims to "Tv", so Valider is enabled.
        QTest::keyClicks(dialog.txtNom, QStringLiteral("Tv "));
        seen << enabled();
        // Return triggers the default button and confirms.
        QTest::keyClick(dialog.txtNom, Qt::Key_Return);
    });
    dialog.Afficher(QStringLiteral("Télé"));
    // The six entries are the start text, the selection, then Valider's state after the start,
    // after clearing, after the spaces, and after "Tv".
    EXPECT_EQ(seen, Texts({"Télé", "Télé", "on", "off", "off", "on"}));
    EXPECT_TRUE(dialog.Valide);
    EXPECT_EQ(dialog.NouveauNom, QStringLiteral("Tv"));
}

// Each way of closing without Valider leaves Valide false and NouveauNom empty, even after the
// text was edited.
TEST(RenameDialog, ClosingWithoutValiderLeavesTheStartValues)
{
    const struct {
        const char* name;
        std::function<void(WndRenommer&)> close;
    } cases[] = {
        {"Annuler", [](WndRenommer& d) { QTest::mouseClick(d.btnAnnuler, Qt::LeftButton); }},
        {"Escape", [](WndRenommer& d) { QTest::keyClick(d.txtNom, Qt::Key_Escape); }},
        {"close button", [](WndRenommer& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WndRenommer dialog;
        QTimer::singleShot(0, [&] {
            // The field is edited first, so these results cannot come from an unchanged text.
            dialog.txtNom->setText(QStringLiteral("Autre nom"));
            c.close(dialog);
        });
        dialog.Afficher(QStringLiteral("tv"));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Valide);
        EXPECT_TRUE(dialog.NouveauNom.isEmpty());
    }
}

// An empty start name leaves Valider disabled from the moment the dialog shows.
TEST(RenameDialog, EmptyNameStartsWithValiderDisabled)
{
    WndRenommer dialog;
    bool enabled = true;
    QTimer::singleShot(0, [&] {
        enabled = dialog.btnValider->isEnabled();
        // Closing the dialog lets Afficher return.
        dialog.reject();
    });
    dialog.Afficher(QString());
    EXPECT_FALSE(enabled);
}

// ---- The members the list reads ----------------------------------------------------------

namespace {

// The devices call keeps only the members the list reads: the rows filled from
// what it keeps are the rows the router's whole records give, cell for cell, and
// the device actions find in a row's record what they would find in the whole one.
class DevicesFromWholeRecords : public TabsRouterTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Held by every case, so both lists write their dates in Paris.
    ParisTime paris;
};

// An empty parameter uses the default test router. Any other parameter is a folder of recordings
// that ServeCapture serves from it.
TEST_P(DevicesFromWholeRecords, EveryCellAsFromTheWholeRecord)
{
    if (*GetParam() != '\0') {
        ASSERT_TRUE(
            kestrane::test::ServeCapture(router, QStringLiteral(KESTRANE_CAPTURES_DIR "/") + QLatin1String(GetParam())))
            << "recordings missing: " << KESTRANE_CAPTURES_DIR;
    }
    // The full records, fetched with the same expression the list uses, for comparison with the
    // trimmed ones.
    ModuleLivebox::Reply whole =
        ModuleLivebox::CallAPI("Devices", "get", boost::json::object{{"expression", "physical and !self and !voice"}});
    ASSERT_TRUE(whole);
    ASSERT_TRUE(whole->at("result").at("status").is_array());
    // The status array, taken out of the reply so both lists are filled from the same shape.
    ModuleLivebox::Reply wholeList(whole->at("result").at("status"));
    // The records as the window's devices call keeps them.
    ModuleLivebox::Reply kept = ModuleLivebox::GetDevices();
    ASSERT_TRUE(kept);

    QTreeWidget fromKept;
    QTreeWidget fromWhole;
    // Both lists are filled by the same code; only the records differ.
    DeviceList::Fill(&fromKept, std::move(kept));
    DeviceList::Fill(&fromWhole, std::move(wholeList));
    ASSERT_GT(fromWhole.topLevelItemCount(), 0);
    // Every cell must agree, row by row.
    EXPECT_EQ(Rows(&fromKept), Rows(&fromWhole));

    // This machine is the first device by its address and the last by its MAC key.
    const auto record = [](QTreeWidget& list, int i) -> const DeviceList::Json& {
        return DeviceRow::From(list.topLevelItem(i))->Record();
    };
    const int last = fromWhole.topLevelItemCount() - 1;
    // This machine is stubbed with the first row's address and, on a separate interface, the last
    // row's MAC.
    const QString address = fromWhole.topLevelItem(0)->text(3);
    const QString mac = fromWhole.topLevelItem(last)->text(4);
    Platform::Testing::SetNetworkInterfaces([&] {
        return QList<Platform::NetworkInterface>{{address, QString()}, {QString(), mac}};
    });
    bool trimmed = false;
    // The kept list may hold fewer rows; the loop stops at the shorter of the two.
    for (int i = 0; i <= last && i < fromKept.topLevelItemCount(); ++i) {
        SCOPED_TRACE(fromWhole.topLevelItem(i)->text(0).toStdString());
        EXPECT_EQ(DeviceList::EstCeMac(record(fromKept, i)), DeviceList::EstCeMac(record(fromWhole, i)));
        // The block state read by the actions must agree as well.
        EXPECT_EQ(DeviceList::DeviceHasTag(record(fromKept, i), QStringLiteral("wan-blocked")),
                  DeviceList::DeviceHasTag(record(fromWhole, i), QStringLiteral("wan-blocked")));
        // Set to true as soon as any kept record has fewer members than the whole one.
        trimmed = trimmed || record(fromKept, i).as_object().size() < record(fromWhole, i).as_object().size();
    }
    // The first row matches by address only when it has one, since an empty address never matches.
    EXPECT_EQ(DeviceList::EstCeMac(record(fromKept, 0)), !address.isEmpty());
    EXPECT_TRUE(DeviceList::EstCeMac(record(fromKept, last)));
    // Fails if nothing was trimmed, in which case this comparison would show nothing.
    EXPECT_TRUE(trimmed) << "the router sent nothing the list leaves out";
}

INSTANTIATE_TEST_SUITE_P(Routers, DevicesFromWholeRecords,
                         ::testing::Values("", "LB7_hass-livebox", "LBW7_hass-livebox", "LBS-Nautilus_hass-livebox",
                                           "LB5_hass-livebox", "LB3_hass-livebox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The test name is the folder's part before the first underscore,
                             // with dashes removed: "LBS-Nautilus" gives "LBSNautilus". The empty
                             // parameter is named "TestRouter".
                             QString name = QString::fromUtf8(info.param).section(u'_', 0, 0).remove(u'-');
                             return name.isEmpty() ? std::string("TestRouter") : name.toStdString();
                         });

} // namespace

// ---- The pointer over dialogs ------------------------------------------------------------

namespace {

// A dialog that comes while the window works (the devices list unreadable at the
// opening, a refused device action, a maintenance command) waits for the user:
// it shows the normal pointer, never the busy cursor.
class PointerOverDialogs;
// One flow, the function that runs it, and the number of message dialogs and boxes it should show.
struct PointerFlow {
    const char* name;
    void (*run)(PointerOverDialogs& test);
    std::size_t dialogs; // message dialogs and boxes shown
};

// Gives the flow's name in failure output.
void PrintTo(const PointerFlow& flow, std::ostream* out)
{
    *out << flow.name;
}

// The using-declarations make window() and router public, so the flow functions, which are not
// members, can reach them.
class PointerOverDialogs : public TabsRouterTest, public ::testing::WithParamInterface<PointerFlow> {
public:
    using TabsRouterTest::window;
    using WindowFixture::router;

    // Selects a row by its full name and fails the test when no row has it.
    void Select(const char* name)
    {
        QTreeWidget* list = window().lstAppareils;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == QString::fromUtf8(name)) {
                list->setCurrentItem(list->topLevelItem(i));
                return;
            }
        }
        ADD_FAILURE() << "no device " << name;
    }

    // Queues the dialog answers in order, then clicks the button that starts the flow.
    void Press(QPushButton* button, std::initializer_list<Desktop::Button> answers)
    {
        for (const Desktop::Button answer : answers) {
            Desktop::Testing::queueButton(answer);
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ParisTime paris;
};

// Each count is the number of dialogs the flow shows. A refused forget or block shows its
// confirmation and then the error box (2). A refused unblock shows only the error box (1). A reset
// here shows 4.
const PointerFlow kPointerFlows[] = {
    {"OpeningWithTheDevicesListUnreadable",
     [](PointerOverDialogs& t) {
         // The fault is set before the first call to window(), so the opening fill is the one that
         // fails.
         t.router.setFault("Devices", "get", TestRouter::Fault::Drop);
         t.window();
     },
     1},
    {"RefreshOfTheDevicesList",
     [](PointerOverDialogs& t) {
         t.window().TabPanel1->setCurrentIndex(Window1::TabAppareils);
         t.router.setFault("Devices", "get", TestRouter::Fault::Drop);
         QTest::mouseClick(t.window().btnRafraichir, Qt::LeftButton);
     },
     1},
    {"RenameRefused",
     [](PointerOverDialogs& t) {
         t.Select("Décodeur TV UHD");
         t.router.setFault("Devices.Device.E8:AD:A6:10:22:9C", "setName", TestRouter::Fault::Drop);
         // Confirms a new name in the rename dialog once it is open, so the refused rename shows
         // its error box.
         QTimer::singleShot(0, [] {
             for (QWidget* widget : QApplication::topLevelWidgets()) {
                 if (auto* dialog = qobject_cast<WndRenommer*>(widget); dialog != nullptr && dialog->isVisible()) {
                     dialog->txtNom->setText(QStringLiteral("Télé"));
                     QTest::mouseClick(dialog->btnValider, Qt::LeftButton);
                 }
             }
         });
         t.window().RenommerAppareil();
     },
     1},
    {"ForgetRefused",
     [](PointerOverDialogs& t) {
         t.Select("Galaxy Tab A");
         t.router.setFault("Devices", "destroyDevice", TestRouter::Fault::Drop);
         Desktop::Testing::queueButton(Desktop::Button::Action);
         Window1Testing::OublierAppareil(t.window());
     },
     2},
    {"BlockRefused",
     [](PointerOverDialogs& t) {
         t.Select("Décodeur TV UHD");
         t.router.setFault("Scheduler", "addSchedule", TestRouter::Fault::Drop);
         Desktop::Testing::queueButton(Desktop::Button::Action);
         Window1Testing::BloquerAppareil(t.window());
     },
     2},
    {"UnblockRefused",
     [](PointerOverDialogs& t) {
         t.Select("Console de Léa");
         t.router.setFault("Scheduler", "overrideSchedule", TestRouter::Fault::Drop);
         Window1Testing::BloquerAppareil(t.window());
     },
     1},
    {"ForcedBackup", [](PointerOverDialogs& t) { t.Press(t.window().btnForceBackup, {Desktop::Button::Action}); }, 2},
    {"RebootNotSent",
     [](PointerOverDialogs& t) {
         t.window();
         // Drops the session and changes the router's password, so the reboot flow ends in a
         // dialog with nothing sent.
         ModuleLivebox::Disconnect();
         t.router.setPassword("changed");
         t.Press(t.window().btnReboot, {Desktop::Button::Action});
     },
     2},
    {"ResetAfterTurningTheAutomaticBackupOff",
     [](PointerOverDialogs& t) {
         // Automatic backup is turned on in the state and in the reply, so the reset passes
         // through turning it off. That takes three Action answers.
         t.router.editState([](TestRouter::Json& state) { state["networkConfig"]["Enable"] = true; });
         t.router.setRawReply("NMC.OrangeServices", "getBackupEnable", 200, R"({"result":{"status":true}})");
         t.Press(t.window().btnReset, {Desktop::Button::Action, Desktop::Button::Action, Desktop::Button::Action});
     },
     4},
};

TEST_P(PointerOverDialogs, NormalPointerWhileADialogShows)
{
    // The cursor shape seen at each message dialog or box, in the order they show.
    std::vector<Qt::CursorShape> during;
    Desktop::Testing::setOnShow([&](const Record& record) {
        if (record.kind == Record::Kind::MessageDialog || record.kind == Record::Kind::MessageBox) {
            // With no override cursor set, the plain arrow is showing.
            const QCursor* cursor = QGuiApplication::overrideCursor();
            during.push_back(cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
        }
    });
    GetParam().run(*this);
    Desktop::Testing::setOnShow({});
    // Every dialog the flow shows must be seen with the arrow, and their count must match the
    // flow's.
    EXPECT_EQ(during, std::vector<Qt::CursorShape>(GetParam().dialogs, Qt::ArrowCursor));
    // After the flow, no override cursor may be left set.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is gone with the work";
}

INSTANTIATE_TEST_SUITE_P(Flows, PointerOverDialogs, ::testing::ValuesIn(kPointerFlows),
                         [](const ::testing::TestParamInfo<PointerFlow>& info) {
                             // Each instance is named after its flow.
                             return std::string(info.param.name);
                         });

} // namespace
