/*
 * Draws a checkable button as a rounded track with a round knob, in one of three fixed sizes.
 * paintEvent recomputes every coordinate from sizeHint() on each repaint. setControlSize makes
 * layouts ask for the size again and repaints the switch.
 */
#include "SwitchControl.h"

#include <QPainter>
#include <QPainterPath>

SwitchControl::SwitchControl(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(false);
    setFocusPolicy(Qt::StrongFocus);
    // A fixed policy, with minimumSizeHint equal to sizeHint, keeps the widget at exactly the
    // hinted size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // clicked() comes from a mouse click or the space bar, never from setChecked().
    connect(this, &QAbstractButton::clicked, this, &SwitchControl::Action);
}

SwitchControl::~SwitchControl() = default;

void SwitchControl::setState(bool on)
{
    setChecked(on);
}

void SwitchControl::setControlSize(ControlSize size)
{
    if (size == mControlSize) {
        return;
    }
    mControlSize = size;
    // updateGeometry makes layouts query the new hint; update repaints at the new size.
    updateGeometry();
    update();
}

QSize SwitchControl::sizeHint() const
{
    // Track sizes close to the desktop's native switches; a small margin
    // around the track leaves room for the focus ring.
    switch (mControlSize) {
    case ControlSize::Regular:
        return {42, 26};
    case ControlSize::Small:
        return {36, 22};
    case ControlSize::Mini:
        return {30, 19};
    }
    // Reached only by a value outside the three enumerators.
    return {42, 26};
}

QSize SwitchControl::minimumSizeHint() const
{
    return sizeHint();
}

void SwitchControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QSize hint = sizeHint();
    const qreal margin = 2.0;
    // For Regular, 42 x 26 gives a 38 x 22 track with radius 11, and a knob 19 across at x 3.5
    // when off and at x 19.5 when on.
    const qreal trackWidth = hint.width() - 2 * margin;
    const qreal trackHeight = hint.height() - 2 * margin;
    // Centred vertically, flush left when the layout gives more room.
    const QRectF track(margin, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    const qreal radius = trackHeight / 2.0;

    const QPalette& pal = palette();
    const bool on = isChecked();
    QColor trackColor =
        on ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Active, QPalette::Mid);
    // isDown holds while the button is pressed, so the track darkens during the press.
    if (isDown()) {
        trackColor = trackColor.darker(115);
    }

    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }

    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, trackColor);

    const qreal knobInset = 1.5;
    const qreal knobDiameter = trackHeight - 2 * knobInset;
    const qreal knobX = on ? track.right() - knobInset - knobDiameter : track.left() + knobInset;
    const QRectF knob(knobX, track.top() + knobInset, knobDiameter, knobDiameter);
    painter.setPen(QPen(pal.color(QPalette::Active, QPalette::Dark), 0.5));
    painter.setBrush(pal.color(QPalette::Active, QPalette::Base));
    painter.drawEllipse(knob);

    if (hasFocus()) {
        // The focus ring stays fully opaque even on a disabled switch. It lies one pixel outside
        // the track, within the 2-pixel margin.
        painter.setOpacity(1.0);
        QPen focusPen(pal.color(QPalette::Active, QPalette::Highlight), 1.5);
        painter.setPen(focusPen);
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = track.adjusted(-1.0, -1.0, 1.0, 1.0);
        painter.drawRoundedRect(ring, radius + 1.0, radius + 1.0);
    }
}
