/*
 * Lets the tests build the application through its own start-up chain and drive it as a user
 * would. ModalDriver keeps re-arming a timer that looks at the active modal widget and plays the
 * next queued step on it. The timer keeps running inside nested dialog event loops, so a step may
 * open another dialog. ClosedPort reserves a loopback port that refuses connections. The remaining
 * helpers find named children and send them key or mouse events. They also read the focus chain,
 * the window position, the recorded message boxes, the stored settings and the main window.
 */
#include "AppTestSupport.h"

#include "App.h"
#include "Desktop.h"
#include "MainMenuBar.h"
#include "Settings.h"
#include "StartUp.h"
#include "TestEnvironment.h"
#include "Window1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// These tests need the application's own object: the start-up chain creates it,
// its menu bar and the menu handlers, before any test runs.
QApplication* makeApplication(int& argc, char** argv)
{
    return StartUp::_EarlyStartup(argc, argv);
}

// Keeping the result in a namespace-scope constant makes the registration run during static
// initialisation, before any test is started.
[[maybe_unused]] const bool kApplicationFactory = TestEnvironment::setApplicationFactory(&makeApplication);

} // namespace

namespace AppTest {

ModalDriver::ModalDriver()
    : mContext(std::make_unique<QObject>())
{
    // A zero delay makes the first tick run as soon as the event loop next spins, usually inside
    // the exec() of the dialog the test opens right after. The timers use mContext as their
    // context object, so destroying the driver cancels any pending tick.
    QTimer::singleShot(0, mContext.get(), [this] { tick(); });
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::tick()
{
    // Armed before acting: a step may block in a dialog's own event loop, and
    // the driver must keep playing there.
    QTimer::singleShot(1, mContext.get(), [this] { tick(); });

    // The timer fires every millisecond even when no dialog is up; those ticks do nothing.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    const QString name = QString::fromLatin1(modal->metaObject()->className());
    // QMetaObject::cast also accepts subclasses, so a step typed QDialog matches any dialog.
    if (mSteps.empty() || !mSteps.front().type->cast(modal)) {
        // The unexpected or surplus dialog is failed and closed, so that its exec() returns
        // instead of hanging the test.
        ADD_FAILURE() << "unexpected dialog " << name.toStdString() << " (expected "
                      << (mSteps.empty() ? "none" : mSteps.front().type->className()) << ")";
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        return;
    }
    // The step is taken off the queue before it acts, so a dialog it opens is matched against the
    // next step by the re-armed timer.
    Step step = std::move(mSteps.front());
    mSteps.pop_front();
    mSeen.append(name);
    step.act(modal);
}

ClosedPort::ClosedPort()
{
    // Binding to port 0 lets the system pick a free port, and getsockname writes it back into
    // address. There is no listen() call, so a connection attempt is refused. On any failure mPort
    // stays 0.
    mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (mSocket < 0 || ::bind(mSocket, generic, length) != 0 || ::getsockname(mSocket, generic, &length) != 0) {
        ADD_FAILURE() << "no loopback port could be reserved";
        return;
    }
    mPort = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    if (mSocket >= 0) {
        ::close(mSocket);
    }
}

std::string ClosedPort::url() const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + "/";
}

void typeInto(QWidget* dialog, const char* field, const QString& text)
{
    // Select-all followed by Backspace empties the field through key events rather than setText,
    // and the new text is then typed key by key.
    if (auto* edit = child<QLineEdit>(dialog, field)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
}

void click(QWidget* dialog, const char* button)
{
    if (auto* target = child<QAbstractButton>(dialog, button)) {
        // A check box stretched by its layout reacts only on its box and text.
        const bool box = qobject_cast<QCheckBox*>(target) != nullptr;
        // For example, a check box 300 by 20 is clicked at (8, 10), and a 12 by 20 one at (6, 10).
        // Other buttons are clicked in the middle.
        const QPoint where =
            box ? QPoint(std::min(8, target->width() / 2), target->height() / 2) : target->rect().center();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, where);
    }
}

void submitPassword(QWidget* dialog, const QString& password, Remember remember)
{
    typeInto(dialog, "txtPassword", password);
    if (remember == Remember::Yes) {
        click(dialog, "chkMemoriser");
    }
    click(dialog, "btnValider");
}

QStringList tabOrder(const QWidget* window)
{
    QStringList names;
    const QWidget* start = nullptr;
    // The walk stops either back at the window or at the first counted widget seen a second time,
    // so a cycle that never passes the window still ends. Disabled widgets are skipped.
    for (const QWidget* widget = window->nextInFocusChain(); widget != window && widget != start;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled()) {
            if (start == nullptr) {
                start = widget;
            }
            names.append(widget->objectName());
        }
    }
    return names;
}

bool isCentred(const QWidget* window)
{
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint centre = QRect(window->pos(), window->size()).center();
    // The tolerance allows rounding: a centre off by (1, 1) passes, one off by (3, 0) fails.
    return (centre - screenCentre).manhattanLength() <= 2;
}

QStringList messageBoxes()
{
    QStringList texts;
    // Reads what Desktop's test mode recorded, keeping only the simple message boxes.
    for (const auto& record : Desktop::Testing::records()) {
        if (record.kind == Desktop::Testing::Record::Kind::MessageBox) {
            texts.append(record.text);
        }
    }
    return texts;
}

std::string storedURL()
{
    return Settings::readString(Settings::kLiveboxURL);
}

std::string storedPassword()
{
    return Settings::readString(Settings::kLiveboxPassword);
}

QWidget* mainWindow()
{
    // The first top-level widget of type Window1 is returned.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<Window1*>(widget) != nullptr) {
            return widget;
        }
    }
    return nullptr;
}

void closeMainWindow()
{
    MainMenuBar* bar = MainMenuBar::instance();
    // Qt deletes a widget's children with it, so the shared bar is detached first and outlives the
    // window.
    if (bar->parent() != nullptr) {
        bar->setParent(nullptr);
    }
    Window1::destroyInstance();
}

} // namespace AppTest
