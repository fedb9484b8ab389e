#pragma once

// An on/off switch: a checkable button painted as a sliding switch.
// Action is emitted only when the user flips it (mouse or keyboard);
// setState() from code changes the position silently, so code that mirrors
// the router's state never sends that state back.

#include <QAbstractButton>

class SwitchControl final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SwitchControl)

public:
    enum class ControlSize { Regular, Small, Mini };

    explicit SwitchControl(QWidget* parent = nullptr);
    ~SwitchControl() override;

    bool state() const { return isChecked(); }
    void setState(bool on);

    ControlSize controlSize() const { return mControlSize; }
    void setControlSize(ControlSize size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user flipped the switch; state() already holds the new position.
    void Action();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ControlSize mControlSize = ControlSize::Regular;
};
