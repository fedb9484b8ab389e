/*
 * Draws a pill-shaped push button by hand, in one of two looks chosen by mStyle: a gold fill with
 * a small card glyph when mStyle is 0, or an outline whose colour follows the palette otherwise.
 * The caption is the QAbstractButton text, and QAbstractButton's press tracking drives isDown(),
 * which paintEvent reads to darken the fill or tint the outline. Its clicked signal is forwarded
 * as Pressed. On each paint, FittedFontSize shrinks the bold caption from 15 px towards 10 px
 * until icon, gap and text fit between the rounded ends, and the whole group is centred; sizeHint
 * measures at 15 px and a fixed 40 px height.
 */
#include "DonateButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr QColor kFill(0xD5, 0xA6, 0x37);
constexpr QColor kFillPressed(0xB8, 0x8E, 0x2A);
constexpr QColor kFilledText(0x00, 0x00, 0x3C);
constexpr QColor kOutlineLight(0x40, 0x45, 0x68);
constexpr QColor kOutlineDark(0xC8, 0xCC, 0xE8);
constexpr int kPressedTintAlpha = 35;
constexpr int kLargestSize = 15;
constexpr int kSmallestSize = 10;
constexpr int kHeight = 40;

// Rounds halves upwards: 0.45 * 40 = 18.0 gives 18, 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(qreal value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Corner arcs are given as the arc's width and height; Qt takes radii.
void fillRoundedRect(QPainter& p, const QRectF& rect, qreal arcWidth, qreal arcHeight, const QColor& color)
{
    // Empty or inverted rectangles draw nothing, for example the inner shapes when the height is
    // under 4.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Halving turns the arc size into Qt's radius; passing h for both arcs gives a radius of h/2,
    // so the ends are full semicircles.
    p.drawRoundedRect(rect, arcWidth / 2, arcHeight / 2, Qt::AbsoluteSize);
}

} // namespace

DonateButton::DonateButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A fixed vertical policy keeps the 40 px height from sizeHint while the width may stretch.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Mouse only: the window's controls are reached with the mouse.
    setFocusPolicy(Qt::NoFocus);
    // QAbstractButton tracks the press: down while over the button, clicked on a release inside.
    connect(this, &QAbstractButton::clicked, this, &DonateButton::Pressed);
}

void DonateButton::setCaption(const QString& caption)
{
    setText(caption); // repaints and updates the geometry when it changes
}

void DonateButton::setStyle(int style)
{
    // Repaints only on a real change; every nonzero value selects the outlined look.
    if (style != mStyle) {
        mStyle = style;
        update();
    }
}

int DonateButton::iconWidth() const
{
    // The icon is 45% of the current height in the filled style, so 40 px gives 18 px; the
    // outlined style has no icon.
    return mStyle == 0 ? roundHalfUp(0.45 * height()) : 0;
}

int DonateButton::gap() const
{
    return mStyle == 0 ? 10 : 0;
}

QFont DonateButton::captionFont(int pixelSize) const
{
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    return f;
}

int DonateButton::FittedFontSize() const
{
    // Half the height stays free at each end of the pill.
    const qreal room = width() - height();
    const int extra = iconWidth() + gap();
    int size = kLargestSize;
    // Steps down one pixel at a time and stops at 10 even if the caption still overflows; for
    // example, at 200×40 the room is 160 and the extra is 28, so the text must measure at most 132
    // px.
    while (QFontMetricsF(captionFont(size), this).horizontalAdvance(text()) + extra > room && size > kSmallestSize) {
        size -= 1;
    }
    return size;
}

// Uses the light outline when the window colour's lightness is below 0.5 and the dark one
// otherwise; the palette is read on each call.
QColor DonateButton::OutlineColor() const
{
    // The dark appearance shows as a dark window background.
    return palette().color(QPalette::Window).lightnessF() < 0.5 ? kOutlineDark : kOutlineLight;
}

QSize DonateButton::sizeHint() const
{
    const QFontMetricsF metrics(captionFont(kLargestSize), this);
    // Uses the fixed 40 px height rather than the current one, so the hint does not depend on the
    // size it proposes: 18 + 10 = 28 in the filled style.
    const int iconAndGap = mStyle == 0 ? roundHalfUp(0.45 * kHeight) + 10 : 0;
    // The caption at 15 px, rounded up, plus icon and gap, plus 40 for the two half-height ends;
    // the result is never narrower than 80.
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + iconAndGap + kHeight;
    return {std::max(width, 2 * kHeight), kHeight};
}

QSize DonateButton::minimumSizeHint() const
{
    // A 40×40 circle; there the font drops to 10 px and the caption may overflow.
    return {kHeight, kHeight};
}

void DonateButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();

    QColor textColor;
    QColor fill;
    if (mStyle != 0) {
        const QColor outline = OutlineColor();
        // Paints the full pill in the outline colour, then covers all but a 2 px ring with the
        // window colour.
        fillRoundedRect(p, QRectF(0, 0, w, h), h, h, outline);
        const QRectF inner(2, 2, w - 4, h - 4);
        fillRoundedRect(p, inner, h - 4, h - 4, palette().color(QPalette::Window));
        if (isDown()) {
            QColor tint = outline;
            tint.setAlpha(kPressedTintAlpha);
            fillRoundedRect(p, inner, h - 4, h - 4, tint);
        }
        textColor = outline;
    } else {
        fill = isDown() ? kFillPressed : kFill;
        fillRoundedRect(p, QRectF(0, 0, w, h), h, h, fill);
        textColor = kFilledText;
    }
    const int icon = iconWidth();
    const int spacing = gap();

    const QFont f = captionFont(FittedFontSize());
    const QFontMetricsF metrics(f, this);
    const QString caption = text();
    const qreal captionWidth = metrics.horizontalAdvance(caption);
    // The left edge of the centred icon, gap and caption; it goes negative when the caption
    // overflows even at 10 px.
    const qreal x0 = (w - (icon + spacing + captionWidth)) / 2;

    if (icon > 0) {
        // The card glyph is 72% as tall as it is wide (18 px gives 13): a frame in the text
        // colour, an inner area in the fill colour, and a stripe from 28% to 46% of its height.
        const int iconHeight = roundHalfUp(0.72 * icon);
        const qreal y0 = (h - iconHeight) / 2;
        fillRoundedRect(p, QRectF(x0, y0, icon, iconHeight), 5, 5, textColor);
        fillRoundedRect(p, QRectF(x0 + 2, y0 + 2, icon - 4, iconHeight - 4), 3, 3, fill);
        p.fillRect(QRectF(x0, y0 + 0.28 * iconHeight, icon, 0.18 * iconHeight), textColor);
    }

    p.setFont(f);
    p.setPen(textColor);
    // Centres the font's full line height vertically: the ascent plus half of the leftover height.
    const qreal baseline = metrics.ascent() + (h - metrics.height()) / 2;
    p.drawText(QPointF(x0 + icon + spacing, baseline), caption);
}
