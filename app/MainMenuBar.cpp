/*
 * Builds the application's single menu bar on demand and keeps it behind a guarded static pointer,
 * so destroyInstance can delete it and a later instance() call builds a fresh one. The constructor
 * fills File, Edit, Window and Help in that order through small helpers that create each menu and
 * item as a child carrying an object name, which is how StartUp finds the application items to
 * bind. Edit items have no target of their own: when triggered, each acts on the line edit that
 * has the focus and does nothing otherwise.
 */
#include "MainMenuBar.h"

#include "Desktop.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace {

// Function-local static, made on first use; the QPointer becomes null once the bar is deleted, and
// instance() relies on that to rebuild it.
QPointer<MainMenuBar>& theInstance()
{
    static QPointer<MainMenuBar> bar;
    return bar;
}

QMenu* newMenu(QMenuBar* bar, const char* name, const QString& text)
{
    // Parented to the bar, so deleting the bar frees its menus and, through them, their actions.
    auto* menu = new QMenu(text, bar);
    menu->setObjectName(QLatin1String(name));
    bar->addMenu(menu);
    return menu;
}

QAction* newItem(QMenu* menu, const char* name, const QString& text, QAction::MenuRole role)
{
    auto* action = new QAction(text, menu);
    action->setObjectName(QLatin1String(name));
    action->setMenuRole(role);
    menu->addAction(action);
    return action;
}

void newSeparator(QMenu* menu, const char* name)
{
    // NoRole keeps the separator from being moved by the macOS menu merging; the name lets it be
    // found like the items.
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QLatin1String(name));
    separator->setMenuRole(QAction::NoRole);
}

// The platform's keys for a standard command; Cmd+key on macOS, Ctrl+key
// elsewhere when the platform's key scheme has none for it.
void setStandardShortcut(QAction* action, QKeySequence::StandardKey key, Qt::Key fallback)
{
    // An empty list means the platform has no binding for this command; only then is the
    // Ctrl+fallback sequence used, and setShortcuts replaces any earlier shortcuts on the action.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) {
        keys.append(QKeySequence(Qt::CTRL | fallback));
    }
    action->setShortcuts(keys);
}

// The Edit commands act on the text field that has the keyboard focus.
void onFocusedField(QAction* action, void (*command)(QLineEdit*))
{
    // The action is the connection's context object, so the connection ends with the action; the
    // focus is read when triggered, and a focused widget that is not a QLineEdit, or none, makes
    // the command do nothing.
    QObject::connect(action, &QAction::triggered, action, [command] {
        if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            command(field);
        }
    });
}

} // namespace

MainMenuBar* MainMenuBar::instance()
{
    QPointer<MainMenuBar>& bar = theInstance();
    // Null both before the first call and after destroyInstance, so a call after destruction
    // builds a new bar.
    if (bar.isNull()) {
        bar = new MainMenuBar;
    }
    return bar.data();
}

void MainMenuBar::destroyInstance()
{
    // Deleting a null pointer does nothing, so a call before instance() or a second call has no
    // effect.
    delete theInstance().data();
}

MainMenuBar::MainMenuBar()
    : QMenuBar(nullptr)
{
    setObjectName(QStringLiteral("MainMenuBar"));
    // Menus appear in call order: File, Edit, Window, Help.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

MainMenuBar::~MainMenuBar() = default;

void MainMenuBar::Untitled0()
{
    QMenu* menu = newMenu(this, "FileMenu", QStringLiteral("&File"));

    // The platform's quit; on macOS it moves to the application menu.
    QAction* quit = newItem(menu, "FileQuit", QStringLiteral("&Quit"), QAction::QuitRole);
    setStandardShortcut(quit, QKeySequence::Quit, Qt::Key_Q);
    connect(quit, &QAction::triggered, this, [] { Desktop::quit(0); });

    // The three items go to the application menu on macOS. Not AboutRole:
    // macOS would then show its own "About Kestrane" in place of this text.
    newItem(menu, "mnuAbout", QStringLiteral("À propos de Kestrane"), QAction::ApplicationSpecificRole);
    newSeparator(menu, "UntitledSeparator");
    // No handlers are connected here; StartUp binds these items to App by these object names.
    newItem(menu, "mnuCheckUpdate", QStringLiteral("Rechercher une mise à jour..."), QAction::ApplicationSpecificRole);
    newItem(menu, "mnuDonate", QStringLiteral("Faire un don..."), QAction::ApplicationSpecificRole);
}

void MainMenuBar::Untitled1()
{
    QMenu* menu = newMenu(this, "EditMenu", QStringLiteral("&Edit"));

    // NoRole keeps the Edit items in the Edit menu on macOS.
    QAction* undo = newItem(menu, "EditUndo", QStringLiteral("&Undo"), QAction::NoRole);
    setStandardShortcut(undo, QKeySequence::Undo, Qt::Key_Z);
    onFocusedField(undo, [](QLineEdit* field) {
        // Commands that change the text are skipped on read-only fields, while copy and select all
        // below still work there.
        if (!field->isReadOnly()) {
            field->undo();
        }
    });

    newSeparator(menu, "EditSeparator1");

    QAction* cut = newItem(menu, "EditCut", QStringLiteral("Cu&t"), QAction::NoRole);
    setStandardShortcut(cut, QKeySequence::Cut, Qt::Key_X);
    onFocusedField(cut, [](QLineEdit* field) {
        if (!field->isReadOnly()) {
            field->cut();
        }
    });

    QAction* copy = newItem(menu, "EditCopy", QStringLiteral("&Copy"), QAction::NoRole);
    setStandardShortcut(copy, QKeySequence::Copy, Qt::Key_C);
    onFocusedField(copy, [](QLineEdit* field) { field->copy(); });

    QAction* paste = newItem(menu, "EditPaste", QStringLiteral("&Paste"), QAction::NoRole);
    setStandardShortcut(paste, QKeySequence::Paste, Qt::Key_V);
    onFocusedField(paste, [](QLineEdit* field) {
        if (!field->isReadOnly()) {
            field->paste();
        }
    });

    // No shortcut is set for Delete, so the key keeps its usual behaviour inside the field.
    QAction* clear = newItem(menu, "EditClear", QStringLiteral("&Delete"), QAction::NoRole);
    // Deletes the selection only, as the standard Delete command does.
    onFocusedField(clear, [](QLineEdit* field) {
        // Without a selection del() would remove the character after the cursor; this check stops
        // that.
        if (!field->isReadOnly() && field->hasSelectedText()) {
            field->del();
        }
    });

    newSeparator(menu, "EditSeparator2");

    QAction* selectAll = newItem(menu, "EditSelectAll", QStringLiteral("Select &All"), QAction::NoRole);
    setStandardShortcut(selectAll, QKeySequence::SelectAll, Qt::Key_A);
    onFocusedField(selectAll, [](QLineEdit* field) { field->selectAll(); });
}

void MainMenuBar::Untitled2()
{
    // Window and Help start empty; nothing in this file adds items to them.
    newMenu(this, "WindowMenu", QStringLiteral("Window"));
}

void MainMenuBar::Untitled3()
{
    newMenu(this, "HelpMenu", QStringLiteral("&Help"));
}
