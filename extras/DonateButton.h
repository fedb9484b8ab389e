#pragma once

// A custom-drawn pill-shaped push button: filled gold with a payment-card icon
// (Style 0) or outlined (any other Style). Raises Pressed when a press that
// began on it is released over it. Its caption is the button's text, which
// screen readers read as its name.

#include <QAbstractButton>
#include <QColor>
#include <QString>

class DonateButton final : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int Style READ Style WRITE setStyle)

public:
    explicit DonateButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    int Style() const { return mStyle; }
    void setStyle(int style);
    using QAbstractButton::setStyle; // the widget style (QStyle*) stays reachable

    // The caption's size in pixels for the current size: 15 when it fits, down to 10.
    // Pixels, as the button's own size is: the caption fits the pill whatever the
    // screen's resolution.
    int FittedFontSize() const;
    // Outline and caption colour of the outlined style for the current palette.
    QColor OutlineColor() const;
    bool IsPressing() const { return isDown(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Pressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Q_DISABLE_COPY_MOVE(DonateButton)

    int iconWidth() const;
    int gap() const;
    QFont captionFont(int pixelSize) const;

    int mStyle = 0;
};
