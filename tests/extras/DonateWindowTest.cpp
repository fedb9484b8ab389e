// The donation window and the donation command.

#include "Desktop.h"
#include "DonateButton.h"
#include "Extras.h"
#include "KestraneConfig.h"
#include "TextWrap.h"
#include "Wnd_DonateUser.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Desktop::Testing::Record;

// Expected address, kept in its percent-encoded form. The tests compare it byte for byte with both
// `MailtoAddress()` and the URL opened by a press, so any change in how the builder encodes a
// character breaks both checks.
const QString kMailto = QStringLiteral(
    "mailto:" KESTRANE_CONTACT_EMAIL "?subject=Don%20Kestrane"
    "&body=Voici%20les%20informations%20dont%20nous%20avons%20besoin%20pour%20vous%20remercier%20de%20votre%20"
    "soutien%20%C3%A0%20Kestrane.%0A%0AVotre%20nom%20%3A%20%0AVotre%20pr%C3%A9nom%20%3A%20%0A"
    "Votre%20adresse%20email%20%3A%20%0A%0AVos%20remarques%20au%20besoin%20%3A%20");

// Keeps only the URL-opening records, in the order they were recorded. Tests compare whole
// vectors, so both the count and the order of opens matter.
std::vector<QString> openedUrls()
{
    std::vector<QString> urls;
    for (const Record& r : Desktop::Testing::records()) {
        if (r.kind == Record::Kind::OpenUrl) {
            urls.push_back(r.text);
        }
    }
    return urls;
}

// Expected target of the second button: the configured base address with a fixed path suffix and
// query appended.
QString payPalMe()
{
    return QStringLiteral(KESTRANE_PAYPALME_URL "/10?country.x=FR&locale.x=fr_FR");
}

// Counts only visible top-level donation windows. A window that has been closed but not yet
// destroyed therefore counts as 0.
int openDonateWindows()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        count += qobject_cast<Wnd_DonateUser*>(w) != nullptr && w->isVisible() ? 1 : 0;
    }
    return count;
}

// Each test gets a freshly shown window. `SetUp` finds the three controls by object name, and its
// `ASSERT` ends the test before any null control is dereferenced.
class DonateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<Wnd_DonateUser>();
        window->show();
        // Sizes, child geometry and `grab()` are only meaningful once the window is actually
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        paypal = window->findChild<DonateButton*>(QStringLiteral("Canvas_PayPal"));
        paypalMe = window->findChild<DonateButton*>(QStringLiteral("Canvas_PayPalMe"));
        wero = window->findChild<QWidget*>(QStringLiteral("Canvas_Wero"));
        ASSERT_TRUE(paypal && paypalMe && wero);
    }

    // The window owns its children, so the three raw pointers below do not own anything and stay
    // valid only while this window lives.
    std::unique_ptr<Wnd_DonateUser> window;
    DonateButton* paypal = nullptr;
    DonateButton* paypalMe = nullptr;
    QWidget* wero = nullptr;
};

TEST_F(DonateWindow, SettingsAndLayout)
{
    EXPECT_EQ(window->windowTitle().toStdString(), "Soutenir Kestrane");
    EXPECT_EQ(window->size(), QSize(475, 540));
    EXPECT_EQ(window->minimumSize(), QSize(475, 540)) << "not resizable";
    EXPECT_EQ(window->maximumSize(), QSize(475, 540)) << "not resizable";
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->windowType(), Qt::Tool);
    // Neither minimize nor maximize may appear, while the close button must.
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(paypal->size(), QSize(380, 40));
    EXPECT_EQ(paypalMe->size(), QSize(380, 40));
    EXPECT_EQ(paypalMe->x(), paypal->x()) << "left-aligned together";
    // `QRect::bottom()` is `top + height - 1`, so `GE` lets the second button start on the first
    // button's last row or anywhere below it.
    EXPECT_GE(paypalMe->y(), paypal->geometry().bottom());
    EXPECT_EQ(paypal->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(paypalMe->focusPolicy(), Qt::NoFocus);

    EXPECT_EQ(wero->size(), QSize(190, 245));
    // Centring is checked with integer division. With a window width of 475 the centre is 237, so
    // the 190-wide picture must sit at x = 142 (142 + 95 = 237).
    EXPECT_EQ(wero->x() + wero->width() / 2, window->width() / 2) << "centred";
    EXPECT_GE(wero->y(), paypalMe->geometry().bottom());
    EXPECT_EQ(wero->focusPolicy(), Qt::NoFocus);

    // Returns a marker instead of crashing when a label is missing, so the mismatch shows up in
    // the failure message. The text is compared with the `TextWrap` joiners removed.
    const auto label = [this](const char* name) {
        const auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? TextWrap::withoutJoiners(l->text()).toStdString() : std::string("<missing>");
    };
    EXPECT_EQ(label("Label1"), "Vous pouvez aussi nous faire un virement Wero en scannant le QR code ci-dessus.");
    EXPECT_EQ(label("Label3"), "Après votre virement, cliquez sur le logo Wero pour nous envoyer un e-mail.");
    EXPECT_EQ(label("Label4"), "⎋ ESC.");
    const auto* label1 = window->findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* label3 = window->findChild<QLabel*>(QStringLiteral("Label3"));
    ASSERT_TRUE(label1 && label3);
    EXPECT_GE(label1->y(), wero->geometry().bottom());
    EXPECT_GE(label3->y(), label1->geometry().bottom());
    // A fixed width together with word wrap is what makes the long sentences break onto several
    // lines.
    EXPECT_EQ(label1->width(), 435);
    EXPECT_TRUE(label1->wordWrap());
    EXPECT_EQ(label1->textInteractionFlags(), Qt::NoTextInteraction);
}

TEST_F(DonateWindow, OpeningSetsCaptionsAndStyles)
{
    // `Style` is the only value that tells the two buttons apart apart from their captions: 0 for
    // the first, 1 for the second.
    EXPECT_EQ(paypal->Caption().toStdString(), "Faire un don avec PayPal ou CB");
    EXPECT_EQ(paypal->Style(), 0);
    EXPECT_EQ(paypalMe->Caption().toStdString(), "Faire un don avec PayPal.Me");
    EXPECT_EQ(paypalMe->Style(), 1);
}

// The captions are sized in pixels, as the buttons are: both fit at the same
// size, whatever the screen's resolution.
TEST_F(DonateWindow, BothCaptionsAtTheSameSize)
{
    // Both captions must settle on the same fitted size, 15, even though their texts differ in
    // length.
    EXPECT_EQ(paypal->FittedFontSize(), 15);
    EXPECT_EQ(paypalMe->FittedFontSize(), 15);
}

TEST_F(DonateWindow, ControlsHaveAccessibleRolesAndNames)
{
    // Each row gives the expected accessibility role and name. The picture is a `Client`, not a
    // `Button`.
    const struct {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {paypal, QAccessible::Button, "Faire un don avec PayPal ou CB"},
        {paypalMe, QAccessible::Button, "Faire un don avec PayPal.Me"},
        {wero, QAccessible::Client, "QR code Wero"},
    };
    for (const auto& c : cases) {
        // Adds the control's object name to any failure reported inside this loop iteration.
        SCOPED_TRACE(c.control->objectName().toStdString());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.control);
        // `ASSERT` here ends the whole test at the first control that has no accessible interface.
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), c.role);
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name);
    }
}

TEST_F(DonateWindow, PictureIsTheWeroResource)
{
    // The resource must load and have exactly the widget's size for the pixel comparison below to
    // mean anything.
    const QImage resource(QStringLiteral(":/Wero"));
    ASSERT_FALSE(resource.isNull());
    EXPECT_EQ(resource.size(), QSize(190, 245));
    // Both images are converted to RGB32 so that a difference in format or alpha does not fail an
    // otherwise identical picture.
    const QImage drawn = wero->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(drawn, resource.convertToFormat(QImage::Format_RGB32)) << "drawn from its top-left corner, unscaled";
}

// Each button opens its page once per click and leaves the window open.
TEST_F(DonateWindow, ButtonsOpenTheirPages)
{
    // Two clicks near the centre of a 380×40 button and one at its corner (5,5) must each count,
    // producing three opens in click order.
    QTest::mouseClick(paypal, Qt::LeftButton, {}, {190, 20});
    QTest::mouseClick(paypalMe, Qt::LeftButton, {}, {190, 20});
    QTest::mouseClick(paypal, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(openedUrls(), (std::vector<QString>{QStringLiteral(KESTRANE_PAYPAL_DONATE_URL), payPalMe(),
                                                  QStringLiteral(KESTRANE_PAYPAL_DONATE_URL)}));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(DonateWindow, ReleaseOutsideOpensNothing)
{
    QTest::mousePress(paypalMe, Qt::LeftButton, {}, {190, 20});
    // The release at y = 60 lies outside the 40-pixel-high button, so the press is dropped and
    // nothing opens.
    QTest::mouseRelease(paypalMe, Qt::LeftButton, {}, {190, 60});
    EXPECT_TRUE(openedUrls().empty());
}

TEST_F(DonateWindow, PictureSetsTheWindowCursor)
{
    // The enter event goes straight to the picture, yet the cursor is checked on the window. The
    // leave event must restore the arrow cursor.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(wero, &enter);
    EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(wero, &leave);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

// The press alone opens the e-mail, percent-encoded from UTF-8, byte for byte.
TEST_F(DonateWindow, PressOnPictureOpensThePrefilledEmail)
{
    // The static builder is checked first, so a mismatch points at the address itself rather than
    // at the mouse handling.
    EXPECT_EQ(Wnd_DonateUser::MailtoAddress().toStdString(), kMailto.toStdString());

    // (95,120) is roughly the centre of the 190×245 picture.
    QTest::mousePress(wero, Qt::LeftButton, {}, {95, 120});
    ASSERT_EQ(openedUrls().size(), 1U) << "opened on the press, before the release";
    EXPECT_EQ(openedUrls()[0].toStdString(), kMailto.toStdString());
    QTest::mouseRelease(wero, Qt::LeftButton, {}, {95, 120});
    EXPECT_EQ(openedUrls().size(), 1U) << "the release adds nothing";
    EXPECT_TRUE(window->isVisible());

    // What the mail program receives decodes back to the texts.
    const QUrl url(openedUrls()[0]);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path().toStdString(), KESTRANE_CONTACT_EMAIL);
    // The body is the text after `&body=`; its percent-escapes are decoded from the raw bytes.
    const QString body = QUrl::fromPercentEncoding(kMailto.section(u"&body="_qs, 1).toLatin1());
    EXPECT_TRUE(body.startsWith(u"Voici les informations"));
    EXPECT_TRUE(body.endsWith(u"Vos remarques au besoin : "));
    // Six line breaks are expected in the decoded body.
    EXPECT_EQ(body.count(u'\n'), 6);
}

// ---- The donation command -------------------------------------------------------

// Runs the command; `during` runs once the window is up, then the window is closed by Escape.
void runDonateCommand(const std::function<void(Wnd_DonateUser*)>& during)
{
    // `ran` stays false if the modal window never appears, so the check after the command fails.
    bool ran = false;
    // A zero-delay timer fires only once the event loop runs, that is, after `MenuDonate` has
    // started waiting on its window.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Wnd_DonateUser*>(QApplication::activeModalWidget());
        EXPECT_NE(window, nullptr) << "the donation window is the modal window";
        if (window == nullptr) {
            return;
        }
        during(window);
        ran = true;
        // The command does not return until this Escape closes the window.
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << "Escape closes the window";
    });
    // Never leave a test hanging on a window that stayed open.
    QTimer guard;
    // If Escape fails, this 10-second guard rejects whatever modal dialog is active. Being a
    // local, it cannot fire after this function returns.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            w->reject();
        }
    });
    guard.start(10000);
    // The command blocks here for as long as the window is open.
    EXPECT_TRUE(Extras::MenuDonate());
    EXPECT_TRUE(ran);
}

TEST(DonateCommand, OneModalWindowAtATimeFreshEachTime)
{
    // First run: the command is chosen again while the window is open, then the first button is
    // left pressed as the window closes.
    runDonateCommand([](Wnd_DonateUser* window) {
        EXPECT_TRUE(window->isModal());
        EXPECT_EQ(window->parentWidget(), nullptr);
        EXPECT_EQ(openDonateWindows(), 1);
        // Chosen again while it is open: the open window is used, no second one.
        EXPECT_TRUE(Extras::MenuDonate());
        EXPECT_EQ(openDonateWindows(), 1);
        // Left pressed when the window closes.
        QTest::mousePress(window->findChild<DonateButton*>(QStringLiteral("Canvas_PayPal")), Qt::LeftButton, {},
                          {190, 20});
    });
    // Counted right after the command returns, so the window must already be hidden by then.
    EXPECT_EQ(openDonateWindows(), 0) << "the command returns once the window has closed";

    // Second run: the buttons must not carry the earlier press over, and only a complete click
    // opens a page.
    runDonateCommand([](Wnd_DonateUser* window) {
        const auto* paypal = window->findChild<DonateButton*>(QStringLiteral("Canvas_PayPal"));
        const auto* paypalMe = window->findChild<DonateButton*>(QStringLiteral("Canvas_PayPalMe"));
        ASSERT_TRUE(paypal && paypalMe);
        EXPECT_FALSE(paypal->IsPressing()) << "opens again in its initial state";
        EXPECT_FALSE(paypalMe->IsPressing());
        QTest::mouseClick(window->findChild<DonateButton*>(QStringLiteral("Canvas_PayPalMe")), Qt::LeftButton, {},
                          {190, 20});
        EXPECT_TRUE(window->isVisible());
    });
    // The only URL is the second run's, so the press left dangling in the first run opened
    // nothing.
    EXPECT_EQ(openedUrls(), std::vector<QString>{payPalMe()});
}

} // namespace
