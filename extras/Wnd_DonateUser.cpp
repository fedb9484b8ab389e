/*
 * Builds the donation dialog: a fixed-size, modal tool window whose children are placed at fixed
 * pixel positions, with two donation buttons, a QR picture and text labels. Each button's Pressed
 * signal reaches a handler that opens a web page through Desktop::openUrl. The picture is a bare
 * widget that the dialog drives through its own eventFilter: it paints the pixmap, sets the
 * pointing-hand cursor while the pointer is over it, and opens a pre-filled e-mail on a left
 * press. The constructor ends by calling Event_Opening for the button captions, and exec keeps the
 * normal pointer for as long as the window is open.
 */
#include "Wnd_DonateUser.h"

#include "Desktop.h"
#include "DonateButton.h"
#include "Extras.h"
#include "KestraneConfig.h"
#include "TextWrap.h"
#include "WindowLayout.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

// The resources are compiled into a static library: register them before use.
static void initKestraneResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

constexpr int kWidth = 475;
constexpr int kHeight = 540;
constexpr int kMargin = 20;
constexpr int kButtonWidth = 380;
constexpr int kButtonHeight = 40;
constexpr int kWeroWidth = 190;
constexpr int kWeroHeight = 245;

} // namespace

Wnd_DonateUser::Wnd_DonateUser(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    // Must run before the ":/Wero" pixmap is loaded further down.
    initKestraneResources();
    setObjectName(QStringLiteral("Wnd_DonateUser"));
    setWindowTitle(QStringLiteral("Soutenir Kestrane"));
    setFixedSize(kWidth, kHeight);
    setModal(true);

    // Centres both buttons: (475 - 380) / 2 = 47.
    const int buttonLeft = (kWidth - kButtonWidth) / 2;
    Canvas_PayPal = new DonateButton(this);
    Canvas_PayPal->setObjectName(QStringLiteral("Canvas_PayPal"));
    Canvas_PayPal->setGeometry(buttonLeft, kMargin, kButtonWidth, kButtonHeight);
    Canvas_PayPal->setFocusPolicy(Qt::NoFocus);

    Canvas_PayPalMe = new DonateButton(this);
    Canvas_PayPalMe->setObjectName(QStringLiteral("Canvas_PayPalMe"));
    // Placed 12 pixels under the first button: 20 + 40 + 12 = 72, so it ends at 112.
    Canvas_PayPalMe->setGeometry(buttonLeft, kMargin + kButtonHeight + 12, kButtonWidth, kButtonHeight);
    Canvas_PayPalMe->setFocusPolicy(Qt::NoFocus);

    mWero = QPixmap(QStringLiteral(":/Wero"));
    Canvas_Wero = new QWidget(this);
    Canvas_Wero->setObjectName(QStringLiteral("Canvas_Wero"));
    // Centred at (475 - 190) / 2 = 142, starting 20 pixels under the second button and ending at
    // 132 + 245 = 377, just above Label1 at 389.
    Canvas_Wero->setGeometry((kWidth - kWeroWidth) / 2, 132, kWeroWidth, kWeroHeight);
    Canvas_Wero->setFocusPolicy(Qt::NoFocus);
    Canvas_Wero->setAccessibleName(QStringLiteral("QR code Wero"));
    Canvas_Wero->setAccessibleDescription(QStringLiteral("Cliquez pour nous envoyer un e-mail après votre virement."));
    // The widget draws nothing itself; painting, the cursor and clicks all come from this dialog's
    // eventFilter.
    Canvas_Wero->installEventFilter(this);

    const int labelWidth = kWidth - 2 * kMargin;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TextWrap::setWrappedText(
        Label1, QStringLiteral("Vous pouvez aussi nous faire un virement Wero en scannant le QR code ci-dessus."));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::NoTextInteraction);
    Label1->setGeometry(kMargin, 389, labelWidth, 40);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    TextWrap::setWrappedText(
        Label3, QStringLiteral("Après votre virement, cliquez sur le logo Wero pour nous envoyer un e-mail."));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setTextInteractionFlags(Qt::NoTextInteraction);
    Label3->setGeometry(kMargin, 433, labelWidth, 56);

    Label4 = new QLabel(QStringLiteral("⎋ ESC."), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setTextInteractionFlags(Qt::NoTextInteraction);
    // Bottom-left corner: 540 - 20 - 20 = 500.
    Label4->setGeometry(kMargin, kHeight - kMargin - 20, 48, 20);

    // Plain text, so no label string is ever read as rich text.
    for (QLabel* label : {Label1, Label3, Label4}) {
        label->setTextFormat(Qt::PlainText);
    }

    connect(Canvas_PayPal, &DonateButton::Pressed, this, &Wnd_DonateUser::Canvas_PayPal_Pressed);
    connect(Canvas_PayPalMe, &DonateButton::Pressed, this, &Wnd_DonateUser::Canvas_PayPalMe_Pressed);

    WindowLayout::centreOnMainScreen(this);

    // Runs once the buttons exist, since it sets their captions and styles.
    Event_Opening();
}

int Wnd_DonateUser::exec()
{
    // Lives until the modal loop returns, covering the whole time the window is shown.
    const Desktop::NormalPointer pointer;
    return QDialog::exec();
}

QString Wnd_DonateUser::MailtoAddress()
{
    const QString subject = QStringLiteral("Don Kestrane");
    // The name and address lines are left blank for the sender to fill in.
    const QString body = QStringLiteral(
        "Voici les informations dont nous avons besoin pour vous remercier de votre soutien à Kestrane.\n\n"
        "Votre nom : \n"
        "Votre prénom : \n"
        "Votre adresse email : \n\n"
        "Vos remarques au besoin : ");
    // Everything but the unreserved characters is percent-encoded, from UTF-8.
    return u"mailto:" + QStringLiteral(KESTRANE_CONTACT_EMAIL) + u"?subject="
           + QString::fromLatin1(QUrl::toPercentEncoding(subject)) + u"&body="
           + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

QUrl Wnd_DonateUser::PayPalUrl()
{
    return QUrl(QStringLiteral(KESTRANE_PAYPAL_DONATE_URL));
}

QUrl Wnd_DonateUser::PayPalMeUrl()
{
    // 10 euros preset, France, French.
    QUrl page = Extras::PageUnder(QStringLiteral(KESTRANE_PAYPALME_URL), QStringLiteral("/10"));
    // Replaces whatever query the page already had with the country and locale.
    page.setQuery(QStringLiteral("country.x=FR&locale.x=fr_FR"));
    return page;
}

void Wnd_DonateUser::Event_Opening()
{
    Canvas_PayPal->setCaption(QStringLiteral("Faire un don avec PayPal ou CB"));
    Canvas_PayPal->setStyle(0);
    Canvas_PayPalMe->setCaption(QStringLiteral("Faire un don avec PayPal.Me"));
    Canvas_PayPalMe->setStyle(1);
}

void Wnd_DonateUser::Canvas_PayPal_Pressed()
{
    Desktop::openUrl(PayPalUrl());
}

void Wnd_DonateUser::Canvas_PayPalMe_Pressed()
{
    Desktop::openUrl(PayPalMeUrl());
}

void Wnd_DonateUser::Canvas_Wero_MouseEnter()
{
    // The cursor is set on the dialog, and the picture's Leave event puts the arrow back.
    setCursor(Qt::PointingHandCursor);
}

void Wnd_DonateUser::Canvas_Wero_MouseExit()
{
    setCursor(Qt::ArrowCursor);
}

void Wnd_DonateUser::Canvas_Wero_MouseDown()
{
    // Strict parsing of the percent-encoded mailto text built by MailtoAddress.
    Desktop::openUrl(QUrl(MailtoAddress(), QUrl::StrictMode));
}

bool Wnd_DonateUser::eventFilter(QObject* watched, QEvent* event)
{
    // Only the picture is handled here; every other watched object goes to the base class.
    if (watched != Canvas_Wero) {
        return QDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter p(Canvas_Wero);
        p.drawPixmap(0, 0, mWero);
        // Returning true means the bare widget never handles the paint itself.
        return true;
    }
    case QEvent::Enter:
        Canvas_Wero_MouseEnter();
        return true;
    case QEvent::Leave:
        Canvas_Wero_MouseExit();
        return true;
    case QEvent::MouseButtonPress:
        // Only a left press opens the e-mail; other buttons return false and reach the widget as
        // usual.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Canvas_Wero_MouseDown();
            return true;
        }
        return false;
    default:
        // Any other event of the picture takes the base class's handling.
        return QDialog::eventFilter(watched, event);
    }
}
