#pragma once

// Modal message dialogs, the save-file dialog, opening an address and quitting,
// behind one seam: tests answer them without a person and record what was shown.

#include <QCursor>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

namespace Desktop {

enum class Icon { Note, Caution, Stop, Question, None }; // None: the dialog's default, no icon
enum class Button { Action, Cancel, Alternate };

// A message dialog: message -> text, explanation -> informative text. The action
// button is always shown and is the default unless cancelIsDefault is set.
struct MessageDialog {
    Icon icon = Icon::Note;
    QString title;
    QString message;
    QString explanation;
    QString actionCaption = QStringLiteral("OK");
    QString cancelCaption;    // empty: no cancel button
    QString alternateCaption; // empty: no alternate button
    bool cancelIsDefault = false;
};

// Every dialog below shows the normal pointer, even when it comes in the middle of
// busy work (NormalPointer).

// Shows the dialog modally, without a parent, and returns the button pressed
// (Escape and closing count as Cancel).
Button showMessageDialog(const MessageDialog& dialog);

// The simple message box: one text, one button that dismisses it.
void showMessageBox(const QString& text);

// Save-file dialog opened in directory with the suggested name; returns the
// chosen path, or empty text when cancelled.
QString getSaveFileName(const QString& title, const QString& prompt, const QString& directory,
                        const QString& suggestedName);

// Opens an address in the default browser or mail program.
void openUrl(const QUrl& url);

// Ends the application's event loop with the exit code.
void quit(int exitCode);

// The keys with which a list's context menu opens from the keyboard that the
// windowing system does not already turn into a context-menu request: Shift+F10,
// and the Menu key but on X11 and Windows, which send the request themselves.
QList<QKeySequence> contextMenuKeys();

// Shows the busy cursor for as long as it lives, over every window of the
// application: router calls block the interface, sometimes for many seconds.
class BusyCursor final {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Lifts the busy cursor for as long as it lives: a dialog shown in the middle of
// busy work waits for the user, not for the work. The cursors it lifted come back
// when it goes, for the work that goes on after the dialog. Every modal window
// of the application is shown under one, which also marks the wait's start and
// end (UserWait): a router that timed out before the dialog is tried again after it.
class NormalPointer final {
public:
    NormalPointer();
    ~NormalPointer();
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;

private:
    std::vector<QCursor> mLifted; // the innermost first
};

// Runs a blocking call under the busy cursor and gives its result back; the
// cursor is back before any message about the result shows.
template <typename Call>
auto whileBusy(Call&& call)
{
    const BusyCursor busy;
    return call();
}

namespace Testing {

// What a dialog call recorded while the test mode was on.
struct Record {
    enum class Kind { MessageDialog, MessageBox, SaveFile, OpenUrl, Quit } kind;
    MessageDialog dialog; // MessageDialog
    QString text;         // MessageBox text; SaveFile: "title\nprompt\nsuggested"; OpenUrl: the address
    int exitCode = 0;     // Quit
    QString directory;    // SaveFile: the folder the dialog opens in
};

// Test mode: nothing is shown, nothing is opened, quitting only records.
// Answers are taken from the queues in order; an empty queue answers Cancel
// (message dialogs) or an empty path (save dialog).
void enable();
void disable();
void reset(); // clears the queues and the records
void queueButton(Button button);
void queueSaveFileName(const QString& path);
// Runs just before a message dialog or box would be shown (for checks made "during" a dialog).
void setOnShow(std::function<void(const Record&)> hook);
const std::vector<Record>& records();

} // namespace Testing

} // namespace Desktop
