// The drawn donation button: press tracking, font fitting and its colours.

#include "DonateButton.h"

#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

// The fit checks below subtract kH from the width, leaving the caption and card kW − kH = 340
// pixels.
constexpr int kW = 380;
constexpr int kH = 40;
// The outlined style takes its ring colour and its inside from this palette entry, so these two
// select the light or dark look.
const QColor kLightWindow(0xEC, 0xEC, 0xEC);
const QColor kDarkWindow(0x1E, 0x1E, 0x1E);

// A button of the donation window's size inside a larger host, so that
// positions just outside the button are still inside the window.
class ButtonHost {
public:
    // The host is 40 pixels larger each way and the button sits at (20, 20), so points from −20 to
    // width + 19 in button coordinates still lie in the window, which the drag-out and edge cases
    // rely on.
    explicit ButtonHost(int style, const QString& caption = QStringLiteral("Faire un don avec PayPal ou CB"),
                        const QColor& window = kLightWindow, int width = kW)
    {
        // The palette goes on the host before the button is made, so the button inherits the
        // window colour from its parent.
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, window);
        host.setPalette(palette);
        host.resize(width + 40, kH + 40);
        button = new DonateButton(&host);
        button->setGeometry(20, 20, width, kH);
        button->setCaption(caption);
        button->setStyle(style);
        host.show();
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a
        // constructor; without exposure, the grabs and mouse events would hit a widget not yet
        // shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Grabs the button alone, so pixel coordinates are the button's own; RGB32 drops alpha so the
    // colours compared are opaque.
    QImage image() const { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget host;
    DonateButton* button = nullptr;
};

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Equal within a rounding step of the blending.
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.name().toStdString() << " instead of "
                                         << expected.name().toStdString();
}

QColor blend(const QColor& under, const QColor& over, int alpha)
{
    // Rounds to nearest: at alpha 35, a light window channel 0xEC under an outline channel 0x40
    // gives (236·220 + 64·35 + 127) / 255 = 212.
    const auto mix = [alpha](int u, int o) { return (u * (255 - alpha) + o * alpha + 127) / 255; };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

// ---- Press, drag and release -------------------------------------------------

struct Step {
    enum Kind { Press, Move, Release } kind;
    QPoint at;         // in the button's coordinates
    bool drawnPressed; // the button's state after the step
};

// pressedSignals is how many Pressed signals the whole sequence must raise.
struct TrackingCase {
    const char* name;
    std::vector<Step> steps;
    int pressedSignals;
};

void PrintTo(const TrackingCase& c, std::ostream* os)
{
    *os << c.name;
}

class DonateButtonTracking : public ::testing::TestWithParam<TrackingCase> {};

TEST_P(DonateButtonTracking, RaisesPressedOnlyOnAReleaseInside)
{
    ButtonHost h(0);
    QSignalSpy pressed(h.button, &DonateButton::Pressed);
    EXPECT_FALSE(h.button->IsPressing());
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        const auto signalsBefore = pressed.count();
        switch (step.kind) {
        case Step::Press:
            QTest::mousePress(h.button, Qt::LeftButton, {}, step.at);
            break;
        case Step::Move:
            QTest::mouseMove(h.button, step.at);
            break;
        case Step::Release:
            QTest::mouseRelease(h.button, Qt::LeftButton, {}, step.at);
            break;
        }
        EXPECT_EQ(h.button->IsPressing(), step.drawnPressed) << "after step " << i;
        // A press or a move must never raise Pressed; a release may, and the total is checked
        // after the loop.
        if (step.kind != Step::Release) {
            EXPECT_EQ(pressed.count(), signalsBefore) << "only a release raises Pressed";
        }
    }
    EXPECT_EQ(pressed.count(), GetParam().pressedSignals);
}

// The button covers x 0..kW−1 and y 0..kH−1: a release at x = kW, y = kH or x = −1 lies just
// outside and raises nothing, while (0, 0) is inside; moving out draws the button released and
// moving back in draws it pressed again.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DonateButtonTracking,
    ::testing::Values(
        TrackingCase{"ClickInside", {{Step::Press, {100, 20}, true}, {Step::Release, {100, 20}, false}}, 1},
        TrackingCase{"DragOutAndBack",
                     {{Step::Press, {100, 20}, true},
                      {Step::Move, {100, -5}, false},
                      {Step::Move, {200, 30}, true},
                      {Step::Release, {200, 30}, false}},
                     1},
        TrackingCase{
            "DragOutReleaseOutside",
            {{Step::Press, {100, 20}, true}, {Step::Move, {kW + 10, 20}, false}, {Step::Release, {kW + 10, 20}, false}},
            0},
        TrackingCase{"ReleaseOnRightEdge", {{Step::Press, {100, 20}, true}, {Step::Release, {kW, 20}, false}}, 0},
        TrackingCase{"ReleaseOnBottomEdge", {{Step::Press, {100, 20}, true}, {Step::Release, {100, kH}, false}}, 0},
        TrackingCase{"DragOntoRightEdge",
                     {{Step::Press, {100, 20}, true},
                      {Step::Move, {kW, 20}, false},
                      {Step::Move, {kW - 1, 20}, true},
                      {Step::Release, {kW - 1, kH - 1}, false}},
                     1},
        TrackingCase{"ReleaseOnTopLeftCorner", {{Step::Press, {100, 20}, true}, {Step::Release, {0, 0}, false}}, 1},
        TrackingCase{"ReleaseLeftOfButton", {{Step::Press, {100, 20}, true}, {Step::Release, {-1, 20}, false}}, 0},
        TrackingCase{"TwoClicks",
                     {{Step::Press, {5, 5}, true},
                      {Step::Release, {5, 5}, false},
                      {Step::Press, {300, 35}, true},
                      {Step::Release, {300, 35}, false}},
                     2}),
    [](const auto& info) { return std::string(info.param.name); });

// A right click neither draws the pressed state nor raises Pressed.
TEST(DonateButton, OtherButtonsDoNothing)
{
    ButtonHost h(0);
    QSignalSpy pressed(h.button, &DonateButton::Pressed);
    QTest::mouseClick(h.button, Qt::RightButton, {}, {100, 20});
    EXPECT_FALSE(h.button->IsPressing());
    EXPECT_EQ(pressed.count(), 0);
}

TEST(DonateButton, PointingFingerAndNoFocusByDefault)
{
    DonateButton button;
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button.Caption().isEmpty());
    EXPECT_EQ(button.Style(), 0);
    EXPECT_FALSE(button.IsPressing());
}

// ---- Font fitting -------------------------------------------------------------

// Sizes are pixels, as the button fits its caption in pixels.
QFont boldAt(const QFont& base, int size)
{
    QFont f = base;
    f.setBold(true);
    f.setPixelSize(size);
    return f;
}

qreal captionWidth(const DonateButton& b, int size)
{
    // The caption's width at one bold pixel size, from the button's own font, for building widths
    // that fit at exactly one size.
    return QFontMetricsF(boldAt(b.font(), size), &b).horizontalAdvance(b.Caption());
}

TEST(DonateButtonFont, ShortCaptionAt15)
{
    ButtonHost h(0, QStringLiteral("Don"));
    // A three-letter caption fits easily, and the button settles on 15.
    EXPECT_EQ(h.button->FittedFontSize(), 15);
}

// A button made just wide enough for the caption at 12 points: 14 and 13 do not fit.
TEST(DonateButtonFont, LongCaptionAtTheFirstSizeThatFits)
{
    for (const int style : {0, 1}) {
        DonateButton probe;
        probe.setCaption(QStringLiteral("Faire un don avec PayPal ou CB"));
        // Style 0 draws the card, 18 pixels plus a 10-pixel gap; style 1 adds nothing, so its
        // width is the caption's alone.
        const int extra = style == 0 ? 18 + 10 : 0; // card icon and gap at 40 pixels high
        // The caption at 12, rounded up, plus the card and kH: a caption 250.3 pixels wide in
        // style 0 gives 251 + 28 + 40 = 319.
        const int width = static_cast<int>(std::ceil(captionWidth(probe, 12))) + extra + kH;
        // Guards the premise: if 13 fitted as well, the expected 12 would be wrong rather than the
        // button.
        ASSERT_GT(captionWidth(probe, 13) + extra, width - kH) << "the font must grow with its size";

        ButtonHost h(style, probe.Caption(), kLightWindow, width);
        EXPECT_EQ(h.button->FittedFontSize(), 12) << "style " << style;
    }
}

TEST(DonateButtonFont, NeverBelow10)
{
    // Sixty W cannot fit in 340 pixels at any size, so fitting must stop at its floor of 10.
    ButtonHost h(0, QString(60, u'W'));
    EXPECT_EQ(h.button->FittedFontSize(), 10);
    // Shows the floor was reached because the caption overflows, not because it fits at 10; 28 is
    // style 0's card and gap.
    EXPECT_GT(captionWidth(*h.button, 10) + 28, kW - kH) << "the caption does not fit even at 10";
}

// ---- Colours ------------------------------------------------------------------

const QColor kGold(0xD5, 0xA6, 0x37);
const QColor kGoldPressed(0xB8, 0x8E, 0x2A);
const QColor kNavy(0x00, 0x00, 0x3C);
const QColor kOutlineLight(0x40, 0x45, 0x68);
const QColor kOutlineDark(0xC8, 0xCC, 0xE8);

// Inside the pill, in the free half-height at its left end: fill or inside colour.
constexpr int kFreeX = 12;
// kMidY = 20, the pill's horizontal centre line, where its ends are widest.
constexpr int kMidY = kH / 2;

struct FilledCase {
    const char* name;
    QColor window;
};

void PrintTo(const FilledCase& c, std::ostream* os)
{
    *os << c.name;
}

class DonateButtonFilled : public ::testing::TestWithParam<FilledCase> {};

// The same look in the light and the dark appearance.
TEST_P(DonateButtonFilled, GoldPillWithCardIcon)
{
    ButtonHost h(0, QString(), GetParam().window);
    // Empty caption: the card (18 × 13) and its gap are centred, so the card spans x 176..194.
    const int cardLeft = (kW - 28) / 2;
    // The first pass is unpressed, the second follows a press kept down until the end, so the same
    // pixels are checked in both fills.
    for (const bool pressing : {false, true}) {
        if (pressing) {
            QTest::mousePress(h.button, Qt::LeftButton, {}, {100, 20});
        }
        const QImage image = h.image();
        const QColor fill = pressing ? kGoldPressed : kGold;
        EXPECT_TRUE(near(at(image, kFreeX, kMidY), fill)) << "pressed " << pressing;
        EXPECT_TRUE(near(at(image, kW - kFreeX, kMidY), fill));
        EXPECT_TRUE(near(at(image, cardLeft - 2, kMidY), fill)) << "left of the card";
        // The card: frame and stripe in navy, the inside in the current fill.
        EXPECT_TRUE(near(at(image, cardLeft + 9, 18), kNavy)) << "stripe";
        // x = cardLeft is the card's left frame column; y = 22 is below the stripe row at 18.
        EXPECT_TRUE(near(at(image, cardLeft, 22), kNavy)) << "left frame";
        // The card's inside is not painted over, so it shows the current fill, pressed or not.
        EXPECT_TRUE(near(at(image, cardLeft + 9, 22), fill)) << "inside of the card";
        EXPECT_TRUE(near(at(image, cardLeft + 20, kMidY), fill)) << "the gap after the card";
    }
    // The release is inside the button, so the fill returns to plain gold.
    QTest::mouseRelease(h.button, Qt::LeftButton, {}, {100, 20});
    EXPECT_TRUE(near(at(h.image(), kFreeX, kMidY), kGold)) << "released again";
}

INSTANTIATE_TEST_SUITE_P(Appearances, DonateButtonFilled,
                         ::testing::Values(FilledCase{"Light", kLightWindow}, FilledCase{"Dark", kDarkWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DonateButtonFilledCaption, DrawnInNavy)
{
    ButtonHost h(0);
    const QImage image = h.image();
    int navy = 0;
    // Counts pixels exactly equal to navy rather than near it, between the pill's ends and away
    // from its top and bottom edges, so that only solid strokes count.
    for (int x = 40 + 28; x < kW - 40; ++x) {
        for (int y = 8; y < kH - 8; ++y) {
            navy += at(image, x, y) == kNavy ? 1 : 0;
        }
    }
    EXPECT_GT(navy, 20);
}

struct OutlinedCase {
    const char* name;
    int style;
    QColor window;
    QColor outline;
};

void PrintTo(const OutlinedCase& c, std::ostream* os)
{
    *os << c.name;
}

class DonateButtonOutlined : public ::testing::TestWithParam<OutlinedCase> {};

TEST_P(DonateButtonOutlined, RingFollowsTheAppearance)
{
    const OutlinedCase& c = GetParam();
    // Styles 1, 2 and −1 are all checked to draw the outlined pill, in whichever appearance the
    // case gives.
    ButtonHost h(c.style, QStringLiteral("Faire un don avec PayPal.Me"), c.window);
    // The outline colour follows the window colour: light window, dark ring; dark window, light
    // ring.
    EXPECT_EQ(h.button->OutlineColor(), c.outline);

    QImage image = h.image();
    EXPECT_TRUE(near(at(image, kW / 2, 0), c.outline)) << "top of the ring";
    EXPECT_TRUE(near(at(image, kW / 2, kH - 1), c.outline)) << "bottom of the ring";
    // x = 1 lies within the 2-pixel ring at the pill's left end, on its centre line.
    EXPECT_TRUE(near(at(image, 1, kMidY), c.outline)) << "left end of the ring";
    EXPECT_TRUE(near(at(image, kFreeX, kMidY), c.window)) << "inside";
    // y = 3 lies past the ring's rows 0 and 1, with a row to spare for antialiasing.
    EXPECT_TRUE(near(at(image, kW / 2, 3), c.window)) << "just inside the 2-pixel ring";

    // Exact matches of the outline colour inside the pill can only come from strokes, since the
    // inside is the window colour.
    int caption = 0;
    for (int x = 40; x < kW - 40; ++x) {
        for (int y = 8; y < kH - 8; ++y) {
            caption += at(image, x, y) == c.outline ? 1 : 0;
        }
    }
    EXPECT_GT(caption, 20) << "caption drawn in the outline colour";

    QTest::mousePress(h.button, Qt::LeftButton, {}, {100, 20});
    image = h.image();
    // Pressed, the inside becomes the outline laid over the window at alpha 35; in the light case
    // that is (212, 213, 218) by blend.
    EXPECT_TRUE(near(at(image, kFreeX, kMidY), blend(c.window, c.outline, 35))) << "pressed tint";
    // The press tints only the inside; the ring keeps its colour.
    EXPECT_TRUE(near(at(image, kW / 2, 0), c.outline)) << "ring unchanged";

    QTest::mouseRelease(h.button, Qt::LeftButton, {}, {100, 20});
    EXPECT_TRUE(near(at(h.image(), kFreeX, kMidY), c.window)) << "released again";
}

// Style2 and StyleMinus1Dark show that styles other than 1 draw outlined too, in either
// appearance.
INSTANTIATE_TEST_SUITE_P(Styles, DonateButtonOutlined,
                         ::testing::Values(OutlinedCase{"Light", 1, kLightWindow, kOutlineLight},
                                           OutlinedCase{"Dark", 1, kDarkWindow, kOutlineDark},
                                           OutlinedCase{"Style2", 2, kLightWindow, kOutlineLight},
                                           OutlinedCase{"StyleMinus1Dark", -1, kDarkWindow, kOutlineDark}),
                         [](const auto& info) { return std::string(info.param.name); });

// Switching the appearance changes the outlined button at its next paint.
TEST(DonateButtonOutlinedAppearance, FollowsAPaletteChange)
{
    ButtonHost h(1, QStringLiteral("Faire un don avec PayPal.Me"), kLightWindow);
    EXPECT_TRUE(near(at(h.image(), kW / 2, 0), kOutlineLight));
    QPalette palette = h.host.palette();
    palette.setColor(QPalette::Window, kDarkWindow);
    // The host's new palette propagates to the button; grab paints it again, so no wait for an
    // update is needed.
    h.host.setPalette(palette);
    const QImage image = h.image();
    EXPECT_TRUE(near(at(image, kW / 2, 0), kOutlineDark));
    // The inside follows the new window colour too, not only the ring.
    EXPECT_TRUE(near(at(image, kFreeX, kMidY), kDarkWindow));
}

} // namespace
