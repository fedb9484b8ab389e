#pragma once

// The donation window: two payment buttons, the Wero QR code, and a pre-filled
// e-mail to the maker when the picture is pressed.

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QUrl>

class DonateButton;
class QLabel;

class Wnd_DonateUser final : public QDialog {
    Q_OBJECT

public:
    explicit Wnd_DonateUser(QWidget* parent = nullptr);
    // Shows the window modally, with the normal pointer even in the middle of busy work.
    int exec() override;

    // The addresses the window opens.
    static QString MailtoAddress();
    static QUrl PayPalUrl();
    static QUrl PayPalMeUrl();

    // The handlers, named after their control and event.
    void Event_Opening();
    void Canvas_PayPal_Pressed();
    void Canvas_PayPalMe_Pressed();
    void Canvas_Wero_MouseEnter();
    void Canvas_Wero_MouseExit();
    void Canvas_Wero_MouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Q_DISABLE_COPY_MOVE(Wnd_DonateUser)

    DonateButton* Canvas_PayPal = nullptr;
    DonateButton* Canvas_PayPalMe = nullptr;
    QWidget* Canvas_Wero = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPixmap mWero;
};
