// The one menu bar: its menus and items, the application items bound by name,
// the quit item and the Edit commands on the focused text field.

#include "App.h"
#include "AppTestSupport.h"
#include "Desktop.h"
#include "Extras.h"
#include "HttpClient.h"
#include "MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Desktop::Testing::Record;

// One expected menu entry; an empty text stands for a separator.
struct Item {
    const char* name;
    QString text; // empty for a separator
    QKeySequence shortcut;
    QAction::MenuRole role;
};

struct Menu {
    const char* name;
    QString title;
    std::vector<Item> items;
};

// The bar must show these four menus in this order; Window and Help must have no items.
std::vector<Menu> expectedMenus()
{
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    return {
        {"FileMenu",
         QStringLiteral("&File"),
         {
             {"FileQuit", QStringLiteral("&Quit"), ctrl(Qt::Key_Q), QAction::QuitRole},
             // AboutRole would make macOS replace the text by its own "About Kestrane".
             {"mnuAbout", QStringLiteral("À propos de Kestrane"), {}, QAction::ApplicationSpecificRole},
             {"UntitledSeparator", {}, {}, QAction::NoRole},
             {"mnuCheckUpdate", QStringLiteral("Rechercher une mise à jour..."), {}, QAction::ApplicationSpecificRole},
             {"mnuDonate", QStringLiteral("Faire un don..."), {}, QAction::ApplicationSpecificRole},
         }},
        {"EditMenu",
         QStringLiteral("&Edit"),
         {
             {"EditUndo", QStringLiteral("&Undo"), ctrl(Qt::Key_Z), QAction::NoRole},
             {"EditSeparator1", {}, {}, QAction::NoRole},
             {"EditCut", QStringLiteral("Cu&t"), ctrl(Qt::Key_X), QAction::NoRole},
             {"EditCopy", QStringLiteral("&Copy"), ctrl(Qt::Key_C), QAction::NoRole},
             {"EditPaste", QStringLiteral("&Paste"), ctrl(Qt::Key_V), QAction::NoRole},
             {"EditClear", QStringLiteral("&Delete"), {}, QAction::NoRole},
             {"EditSeparator2", {}, {}, QAction::NoRole},
             {"EditSelectAll", QStringLiteral("Select &All"), ctrl(Qt::Key_A), QAction::NoRole},
         }},
        {"WindowMenu", QStringLiteral("Window"), {}},
        {"HelpMenu", QStringLiteral("&Help"), {}},
    };
}

QAction* item(const char* name)
{
    auto* action = MainMenuBar::instance()->findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

TEST(MainMenuBar, HasEveryMenuAndItemInOrderWithTextsAndShortcuts)
{
    const QList<QAction*> menus = MainMenuBar::instance()->actions();
    const std::vector<Menu> expected = expectedMenus();
    // Checking the count first keeps the indexing below inside the list.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));

    for (size_t m = 0; m < expected.size(); ++m) {
        SCOPED_TRACE(expected[m].name);
        QMenu* menu = menus[static_cast<qsizetype>(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QLatin1String(expected[m].name));
        EXPECT_EQ(menu->title(), expected[m].title);
        // Only the items carry shortcuts, never the menu's own action.
        EXPECT_TRUE(menus[static_cast<qsizetype>(m)]->shortcut().isEmpty());

        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[m].items.size()));
        for (size_t i = 0; i < expected[m].items.size(); ++i) {
            const Item& want = expected[m].items[i];
            const QAction* got = items[static_cast<qsizetype>(i)];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got->objectName(), QLatin1String(want.name));
            // An item is a separator exactly when its expected text is empty.
            EXPECT_EQ(got->isSeparator(), want.text.isEmpty());
            if (!want.text.isEmpty()) {
                EXPECT_EQ(got->text(), want.text);
            }
            EXPECT_EQ(got->shortcut(), want.shortcut);
            EXPECT_EQ(got->menuRole(), want.role);
            EXPECT_TRUE(got->isEnabled());
            EXPECT_TRUE(got->isVisible());
        }
    }
}

TEST(MainMenuBar, IsOneInstanceBuiltOnce)
{
    MainMenuBar* first = MainMenuBar::instance();
    MainMenuBar* second = MainMenuBar::instance();
    EXPECT_EQ(first, second);
    // Four menus and a single mnuAbout after repeated instance() calls show that the bar's content
    // was added only once.
    EXPECT_EQ(first->actions().size(), 4);
    EXPECT_EQ(first->findChildren<QAction*>(QStringLiteral("mnuAbout")).size(), 1);
}

class MenuHandlers : public ::testing::Test {
protected:
    // The update server and transport set by a case are reset after it, so they do not reach other
    // cases.
    void TearDown() override { Extras::Testing::Reset(); }
};

// Each application item runs its own handler: the three are told apart by
// what their commands show.
TEST_F(MenuHandlers, ApplicationItemsRunTheirHandlersThroughTheirNames)
{
    // With test mode on, About only records its dialog, and the title tells which handler ran.
    item("mnuAbout")->trigger();
    ASSERT_EQ(Desktop::Testing::records().size(), 1u);
    EXPECT_EQ(Desktop::Testing::records()[0].dialog.title, QStringLiteral("À propos de Kestrane"));

    std::vector<std::string> asked;
    Extras::Testing::SetUpdateServer(QStringLiteral("http://127.0.0.1:9"));
    // The transport is replaced, so no request leaves the process. Answering status 200 with the
    // running version leads to the "up to date" dialog.
    Extras::Testing::SetUpdateTransport([&asked](const Http::Request& request) {
        asked.push_back(request.url);
        Http::Result result;
        result.status = 200;
        result.body = KESTRANE_VERSION;
        return result;
    });
    item("mnuCheckUpdate")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(Desktop::Testing::records().size(), 2u);
    EXPECT_EQ(Desktop::Testing::records()[1].dialog.title, QStringLiteral("Votre logiciel est à jour"));

    AppTest::ModalDriver driver;
    // The donate window is a real modal dialog, not a record. A QDialog step matches it through
    // its subclass, and seen() names its class.
    driver.then<QDialog>([](QDialog* dialog) { dialog->reject(); });
    item("mnuDonate")->trigger();
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(driver.seen(), QStringList{QStringLiteral("Wnd_DonateUser")});
    // Still two records, so the donate item showed no recorded dialog.
    EXPECT_EQ(Desktop::Testing::records().size(), 2u);
}

TEST(MainMenuBar, QuitItemEndsTheApplicationAndOtherItemsHaveNoHandlerOfOurs)
{
    // In test mode Quit is recorded with its exit code instead of ending the test process.
    item("FileQuit")->trigger();
    ASSERT_EQ(Desktop::Testing::records().size(), 1u);
    EXPECT_EQ(Desktop::Testing::records()[0].kind, Record::Kind::Quit);
    EXPECT_EQ(Desktop::Testing::records()[0].exitCode, 0);

    // No text field has the focus: the Edit commands do nothing.
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}) {
        item(name)->trigger();
    }
    // Still one record: the Edit commands recorded nothing either.
    EXPECT_EQ(Desktop::Testing::records().size(), 1u);
}

TEST(MainMenuBar, EditItemsActOnTheFocusedTextField)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(QStringLiteral("autre"), &window);
    auto* field = new QLineEdit(QStringLiteral("livebox"), &window);
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Focus arrives only once the window is active, which may take event processing, hence the
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));

    item("EditSelectAll")->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("livebox"));
    item("EditCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("livebox"));

    // Selects four characters from index 0, "live", so cutting leaves "box".
    field->setSelection(0, 4); // "live"
    item("EditCut")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("box"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("live"));

    // With the cursor at the end (3), pasting "live" gives "boxlive", and Undo takes back only
    // that paste.
    field->setCursorPosition(3);
    item("EditPaste")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("boxlive"));
    item("EditUndo")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("box"));

    // Delete removes the selection only.
    field->setCursorPosition(0);
    item("EditClear")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("box"));
    // Selecting one character from index 1, the "o", makes Delete give "bx".
    field->setSelection(1, 1);
    item("EditClear")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("bx"));

    // The unfocused field was never touched.
    EXPECT_EQ(other->text(), QStringLiteral("autre"));
}

TEST(MainMenuBar, EditItemsLeaveAMaskedOrReadOnlyFieldAlone)
{
    QWidget window;
    auto* field = new QLineEdit(QStringLiteral("secret"), &window);
    field->setEchoMode(QLineEdit::Password);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));

    QApplication::clipboard()->setText(QStringLiteral("avant"));
    item("EditSelectAll")->trigger();
    item("EditCopy")->trigger();
    // Copy in a masked field leaves the clipboard as it was, so its hidden text cannot be read
    // back.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("avant"));

    field->setEchoMode(QLineEdit::Normal);
    field->setReadOnly(true);
    item("EditSelectAll")->trigger();
    item("EditCut")->trigger();
    item("EditPaste")->trigger();
    item("EditClear")->trigger();
    // Select-all is allowed on a read-only field, but cut, paste and delete leave its text as it
    // was.
    EXPECT_EQ(field->text(), QStringLiteral("secret"));
}

} // namespace
