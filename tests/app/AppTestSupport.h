#pragma once

// What the start-up and dialog tests share: a driver that answers the
// application's own modal dialogs, a loopback port that refuses connections,
// and short accessors for what the dialogs leave behind.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace AppTest {

// Plays steps on the modal dialogs as they come up, in order: each step waits
// until the active modal widget is of its type, then acts on it (typing,
// clicking). Steps may open further modal dialogs; the driver keeps playing in
// their event loops. A dialog that no step expects is a test failure and is
// rejected, so that no test can hang on it.
class ModalDriver final {
public:
    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    template <typename Dialog>
    ModalDriver& then(std::function<void(Dialog*)> step)
    {
        mSteps.push_back({&Dialog::staticMetaObject, [step](QWidget* widget) { step(static_cast<Dialog*>(widget)); }});
        return *this;
    }

    // Steps not played yet.
    int pending() const { return static_cast<int>(mSteps.size()); }
    // Class names of the dialogs the steps were played on, in order.
    const QStringList& seen() const { return mSeen; }

private:
    struct Step {
        const QMetaObject* type;
        std::function<void(QWidget*)> act;
    };
    void tick();

    std::deque<Step> mSteps;
    QStringList mSeen;
    std::unique_ptr<QObject> mContext;
};

// A loopback port bound but not listening: connections to it are refused at once,
// and no other process can take the port while the object lives.
class ClosedPort final {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    std::string url() const; // "http://127.0.0.1:<port>/"

private:
    int mSocket = -1;
    int mPort = 0;
};

// The named child, failing the test when it is missing or of another type.
template <typename T>
T* child(const QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no child " << name;
    return found;
}

// Types into the named field after emptying it, as a user would.
void typeInto(QWidget* dialog, const char* field, const QString& text);
// Clicks the named button with the mouse.
void click(QWidget* dialog, const char* button);
// Answers the password dialog as a user would: types the password, ticks
// "Mémoriser" when asked to, and clicks "Valider".
enum class Remember { No, Yes };
void submitPassword(QWidget* dialog, const QString& password, Remember remember = Remember::No);

// Object names of the widgets that take the keyboard focus by Tab, in the
// order Tab visits them, starting from the first one.
QStringList tabOrder(const QWidget* window);
// Whether the window sits in the middle of the main screen's free area.
bool isCentred(const QWidget* window);

// Texts of the simple message boxes shown so far.
QStringList messageBoxes();
std::string storedURL();
std::string storedPassword();

// The main window as the start-up leaves it, or null when it does not exist.
QWidget* mainWindow();
// Destroys the main window, keeping the one menu bar alive for the next case.
void closeMainWindow();

} // namespace AppTest
