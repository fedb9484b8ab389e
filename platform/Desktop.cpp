#include "Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace Desktop {

namespace {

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

void record(Testing::Record r)
{
    if (test().onShow) {
        test().onShow(r);
    }
    test().records.push_back(std::move(r));
}

} // namespace

Button showMessageDialog(const MessageDialog& dialog)
{
    if (test().enabled) {
        record({Testing::Record::Kind::MessageDialog, dialog, {}, 0});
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
        box.setEscapeButton(action);
    }
    box.setDefaultButton(dialog.cancelIsDefault && cancel ? cancel : action);
    box.exec();

    const auto* clicked = box.clickedButton();
    if (clicked == action) {
        return Button::Action;
    }
    if (alternate != nullptr && clicked == alternate) {
        return Button::Alternate;
    }
    return Button::Cancel;
}

void showMessageBox(const QString& text)
{
    if (test().enabled) {
        record({Testing::Record::Kind::MessageBox, {}, text, 0});
        return;
    }
    QMessageBox box;
    box.setText(text);
    showAsPlainText(box);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString getSaveFileName(const QString& title, const QString& prompt, const QString& suggestedName)
{
    if (test().enabled) {
        record({Testing::Record::Kind::SaveFile, {}, title + u'\n' + prompt + u'\n' + suggestedName, 0});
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
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void openUrl(const QUrl& url)
{
    if (test().enabled) {
        record({Testing::Record::Kind::OpenUrl, {}, url.toString(QUrl::FullyEncoded), 0});
        return;
    }
    QDesktopServices::openUrl(url);
}

void quit(int exitCode)
{
    if (test().enabled) {
        record({Testing::Record::Kind::Quit, {}, {}, exitCode});
        return;
    }
    QCoreApplication::exit(exitCode);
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
