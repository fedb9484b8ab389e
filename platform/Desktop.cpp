/*
 * Implements the Desktop seam over Qt's message boxes, file dialog, URL opening and event loop.
 * One shared TestState, once enabled, turns each of these calls into a Record and takes answers
 * from queues front first instead of showing anything. Every dialog is shown under a
 * NormalPointer, which marks UserWait and empties Qt's override-cursor stack, then rebuilds it in
 * the same order when it goes. Message texts too tall for the screen go whole into the detailed
 * text, and every label is shown as plain text. BusyCursor and NormalPointer push and pop that one
 * override-cursor stack.
 */
#include "Desktop.h"

#include "UserWait.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace Desktop {

namespace {

// Answer queues, the log of shown calls and an optional hook; test() builds it as a function-local
// static on first use.
struct TestState {
    bool enabled = false;
    std::vector<Button> buttons;
    std::vector<QString> fileNames;
    std::vector<Testing::Record> records;
    std::function<void(const Testing::Record&)> onShow;
};

TestState& test()
{
    static TestState state;
    return state;
}

QMessageBox::Icon toQtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Note:
        return QMessageBox::Information;
    case Icon::Caution:
        return QMessageBox::Warning;
    case Icon::Stop:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        return QMessageBox::NoIcon;
    }
    // Reached only if icon holds a value outside the enum's named members.
    return QMessageBox::NoIcon;
}

// Messages carry router and server data (device names, a version file's
// content): they are shown as given, never read as HTML. Qt 6.4 applies the
// box's text format to its main text only, so every label is set.
void showAsPlainText(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
}

// A text that would make the box taller than the screen (a server's whole web
// page in an error) goes whole into the box's detailed text, which Qt shows in
// a small scrolling field; the box itself keeps the text's beginning. Without
// this the box grows past the screen and hides its buttons.
bool isTooTall(const QString& text)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || text.isEmpty()) {
        return false;
    }
    const QRect area = screen->availableGeometry();
    // QMessageBox wraps its text at half the screen's width, 500 pixels at most.
    const int width = std::min(area.width() / 2, 500);
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    // The 2^20-pixel-tall rectangle leaves the height unbounded, so the result is the full height
    // of the wrapped text.
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    // Example: with 1080 available pixels, text needing more than 360 pixels counts as too tall.
    return needed.height() > area.height() / 3;
}

QString beginningOf(const QString& text)
{
    constexpr qsizetype kLength = 200;
    // Keeps the first line only, cut to 200 characters: "Erreur 502\n<html>..." becomes "Erreur
    // 502 …".
    QString head = text.section(u'\n', 0, 0).left(kLength);
    return head.trimmed() + QStringLiteral(" …");
}

void fitToScreen(QMessageBox& box)
{
    // The explanation is checked first, and only one of the two texts is ever shortened.
    if (isTooTall(box.informativeText())) {
        // The full text is copied into the detailed text before the short version replaces it.
        box.setDetailedText(box.informativeText());
        box.setInformativeText(beginningOf(box.informativeText()));
    } else if (isTooTall(box.text())) {
        box.setDetailedText(box.text());
        box.setText(beginningOf(box.text()));
    }
}

void record(Testing::Record r)
{
    // The hook runs before the record is stored, so records() seen from inside the hook does not
    // contain it yet.
    if (test().onShow) {
        test().onShow(r);
    }
    test().records.push_back(std::move(r));
}

} // namespace

Button showMessageDialog(const MessageDialog& dialog)
{
    const NormalPointer pointer;
    if (test().enabled) {
        record({Testing::Record::Kind::MessageDialog, dialog, {}, 0, {}});
        // An empty queue answers Cancel, as if the user had closed the dialog.
        if (test().buttons.empty()) {
            return Button::Cancel;
        }
        const Button answer = test().buttons.front();
        test().buttons.erase(test().buttons.begin());
        return answer;
    }

    QMessageBox box;
    box.setIcon(toQtIcon(dialog.icon));
    if (!dialog.title.isEmpty()) {
        box.setWindowTitle(dialog.title);
    }
    box.setText(dialog.message);
    box.setInformativeText(dialog.explanation);
    fitToScreen(box);
    showAsPlainText(box);
    QPushButton* action = box.addButton(dialog.actionCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    QPushButton* alternate = nullptr;
    if (!dialog.alternateCaption.isEmpty()) {
        alternate = box.addButton(dialog.alternateCaption, QMessageBox::DestructiveRole);
    }
    if (!dialog.cancelCaption.isEmpty()) {
        cancel = box.addButton(dialog.cancelCaption, QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    } else {
        // Without a cancel button, Escape clicks the action button, which then returns Action.
        box.setEscapeButton(action);
    }
    // cancelIsDefault takes effect only when a cancel button exists.
    box.setDefaultButton(dialog.cancelIsDefault && cancel ? cancel : action);
    box.exec();

    const auto* clicked = box.clickedButton();
    if (clicked == action) {
        return Button::Action;
    }
    if (alternate != nullptr && clicked == alternate) {
        return Button::Alternate;
    }
    // The cancel button, or no clicked button at all, gives Cancel.
    return Button::Cancel;
}

void showMessageBox(const QString& text)
{
    const NormalPointer pointer;
    if (test().enabled) {
        record({Testing::Record::Kind::MessageBox, {}, text, 0, {}});
        return;
    }
    QMessageBox box;
    box.setText(text);
    fitToScreen(box);
    showAsPlainText(box);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString getSaveFileName(const QString& title, const QString& prompt, const QString& directory,
                        const QString& suggestedName)
{
    const NormalPointer pointer;
    if (test().enabled) {
        // The text field packs title, prompt and suggested name on three lines for tests to check.
        record({Testing::Record::Kind::SaveFile, {}, title + u'\n' + prompt + u'\n' + suggestedName, 0, directory});
        if (test().fileNames.empty()) {
            return {};
        }
        const QString path = test().fileNames.front();
        test().fileNames.erase(test().fileNames.begin());
        return path;
    }
    QFileDialog dialog(nullptr, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::FileName, prompt);
    // A folder that does not exist yet (no Documents folder) leaves the home folder.
    dialog.setDirectory(QDir(directory).exists() ? directory : QDir::homePath());
    dialog.selectFile(suggestedName);
    // Cancelling, or accepting with no selected file, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void openUrl(const QUrl& url)
{
    if (test().enabled) {
        record({Testing::Record::Kind::OpenUrl, {}, url.toString(QUrl::FullyEncoded), 0, {}});
        return;
    }
    QDesktopServices::openUrl(url);
}

QList<QKeySequence> contextMenuKeys()
{
    QList<QKeySequence> keys{QKeySequence(Qt::SHIFT | Qt::Key_F10)};
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("windows")) {
        keys << QKeySequence(Qt::Key_Menu);
    }
    return keys;
}

void quit(int exitCode)
{
    if (test().enabled) {
        record({Testing::Record::Kind::Quit, {}, {}, exitCode, {}});
        return;
    }
    // Only asks the event loop to end, so the caller goes on and returns normally.
    QCoreApplication::exit(exitCode);
}

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

NormalPointer::NormalPointer()
{
    UserWait::Mark();
    // Pops every override cursor, storing each from the innermost outward, so the pointer is
    // normal however many BusyCursors are alive.
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        mLifted.push_back(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
}

NormalPointer::~NormalPointer()
{
    // Reapplying in reverse pushes the outermost first, which rebuilds the stack as it was.
    for (auto cursor = mLifted.rbegin(); cursor != mLifted.rend(); ++cursor) {
        QGuiApplication::setOverrideCursor(*cursor);
    }
    UserWait::Mark();
}

namespace Testing {

void enable()
{
    test().enabled = true;
}

void disable()
{
    test().enabled = false;
}

void reset()
{
    test().buttons.clear();
    test().fileNames.clear();
    test().records.clear();
    // The enabled flag is left as it was; only queues, records and the hook are cleared.
    test().onShow = nullptr;
}

void queueButton(Button button)
{
    test().buttons.push_back(button);
}

void queueSaveFileName(const QString& path)
{
    test().fileNames.push_back(path);
}

void setOnShow(std::function<void(const Record&)> hook)
{
    test().onShow = std::move(hook);
}

const std::vector<Record>& records()
{
    return test().records;
}

} // namespace Testing

} // namespace Desktop
