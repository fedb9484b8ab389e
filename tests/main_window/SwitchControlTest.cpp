// The on/off switch: Action for the user's flips only, never for setState().

#include "SwitchControl.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

TEST(SwitchControlTest, UserFlipsEmitActionAndCodeDoesNot)
{
    SwitchControl sw;
    sw.show();
    QSignalSpy action(&sw, &SwitchControl::Action);
    EXPECT_FALSE(sw.state());
    EXPECT_TRUE(sw.isCheckable());

    // A mouse click and a Space key press each flip the state and emit Action once.
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(sw.state());
    EXPECT_EQ(action.count(), 1);

    QTest::keyClick(&sw, Qt::Key_Space);
    EXPECT_FALSE(sw.state());
    EXPECT_EQ(action.count(), 2);

    // Repeating setState(true), then setting false, changes the state without emitting: the count
    // stays at 2.
    sw.setState(true);
    sw.setState(true);
    sw.setState(false);
    EXPECT_FALSE(sw.state());
    EXPECT_EQ(action.count(), 2);

    // A disabled switch ignores the user.
    sw.setEnabled(false);
    // While disabled, a click changes neither the state nor the count.
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_FALSE(sw.state());
    EXPECT_EQ(action.count(), 2);
}

TEST(SwitchControlTest, MiniIsTheSmallestSize)
{
    SwitchControl sw;
    const QSize regular = sw.sizeHint();
    sw.setControlSize(SwitchControl::ControlSize::Small);
    const QSize small = sw.sizeHint();
    sw.setControlSize(SwitchControl::ControlSize::Mini);
    EXPECT_EQ(sw.controlSize(), SwitchControl::ControlSize::Mini);
    // Width must shrink from regular to Small to Mini; height is compared only between Mini and
    // regular.
    EXPECT_LT(sw.sizeHint().width(), small.width());
    EXPECT_LT(small.width(), regular.width());
    EXPECT_LT(sw.sizeHint().height(), regular.height());
    EXPECT_GT(sw.sizeHint().width(), sw.sizeHint().height()); // a track wider than tall
}

TEST(SwitchControlTest, PaintsTheOnAndOffPositionsDifferently)
{
    SwitchControl sw;
    sw.resize(sw.sizeHint());
    const QImage off = sw.grab().toImage();
    sw.setState(true);
    const QImage on = sw.grab().toImage();
    EXPECT_NE(off, on);
    sw.setEnabled(false);
    // The disabled on state must paint differently from the enabled one.
    EXPECT_NE(sw.grab().toImage(), on);
}

} // namespace
