#pragma once

// A custom-drawn pill-shaped push button: filled gold with a payment-card icon
// (Style 0) or outlined (any other Style). Raises Pressed when a press that
// began on it is released over it.

#include <QColor>
#include <QString>
#include <QWidget>

class DonateButton final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int Style READ Style WRITE setStyle)

public:
    explicit DonateButton(QWidget* parent = nullptr);

    QString Caption() const { return mCaption; }
    void setCaption(const QString& caption);
    int Style() const { return mStyle; }
    void setStyle(int style);
    using QWidget::setStyle; // the widget style (QStyle*) stays reachable

    // The caption's point size for the current size: 15 when it fits, down to 10.
    qreal FittedFontSize() const;
    // Outline and caption colour of the outlined style for the current palette.
    QColor OutlineColor() const;
    bool IsPressing() const { return mPressing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Q_DISABLE_COPY_MOVE(DonateButton)

    bool isInside(const QPointF& position) const;
    void setPressing(bool pressing);
    int iconWidth() const;
    int gap() const;
    QFont captionFont(qreal pointSize) const;

    QString mCaption;
    int mStyle = 0;
    bool mPressing = false;
};
