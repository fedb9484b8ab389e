// The main window filled from real routers' replies, at the default font and a
// larger one: every text of the Actions tab and every fitted column of the
// devices list is shown whole, and the Actions tab follows the window's width.

#include "CaptureRouter.h"
#include "DeviceRow.h"
#include "TabsRouterFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include <string>

namespace {

struct Case {
    const char* name;   // test name suffix
    const char* folder; // recording folder
    int pointSize;      // application font, 0 for Qt's default
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class Layout : public TabsRouterTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        mFont = QApplication::font();
        if (GetParam().pointSize > 0) {
            QFont font = mFont;
            font.setPointSize(GetParam().pointSize);
            QApplication::setFont(font);
        }
        TabsRouterTest::SetUp();
        ASSERT_TRUE(kestrane::test::ServeCapture(router, QStringLiteral(KESTRANE_CAPTURES_DIR "/")
                                                             + QLatin1String(GetParam().folder)))
            << "recordings missing: " << KESTRANE_CAPTURES_DIR;
    }

    void TearDown() override
    {
        TabsRouterTest::TearDown();
        QApplication::setFont(mFont);
    }

    // Brings a tab forward and lets its layouts run.
    void show(int tab)
    {
        window().TabPanel1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }

    ParisTime paris;

private:
    QFont mFont;
};

// Where a widget's rectangle is cut by any of its parents up to `top`.
bool ShownWhole(const QWidget* widget, const QWidget* top)
{
    const QRect own(widget->mapTo(top, QPoint()), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (!QRect(parent->mapTo(top, QPoint()), parent->size()).contains(own)) {
            return false;
        }
        if (parent == top) {
            break;
        }
    }
    return true;
}

TEST_P(Layout, EveryTextShownWhole)
{
    Window1& w = window();
    show(Window1::TabActions);
    QWidget* page = w.TabPanel1->widget(0);

    // The router's values are in the labels.
    EXPECT_TRUE(w.lblDerniereSauvegarde->text().startsWith(QStringLiteral("Dernière sauvegarde : ")));
    EXPECT_TRUE(
        w.lblDernierRedemarrage->text().endsWith(QStringLiteral("\nRaison : coupure de courant ou interrupteur")));

    // Small labels keep macOS's 11 on 13 to the interface font.
    const qreal interface = QApplication::font().pointSizeF();
    for (QLabel* label : {w.lblplanificateurwifi, w.lblDerniereSauvegarde, w.lblDernierRedemarrage}) {
        EXPECT_NEAR(label->font().pointSizeF(), interface * 11 / 13, 0.01) << label->objectName().toStdString();
    }
    for (const QGroupBox* group : {w.grpWifi, w.grpSauvegarde, w.grpAffichage, w.grpSysteme}) {
        EXPECT_GE(group->width(), 350) << group->objectName().toStdString();
        EXPECT_GE(group->height(), 180) << group->objectName().toStdString();
    }

    for (const QLabel* label : page->findChildren<QLabel*>()) {
        const std::string name = label->objectName().toStdString();
        if (label->wordWrap()) {
            // The longest word fits the width, all lines fit the height.
            EXPECT_LE(label->minimumSizeHint().width(), label->width()) << name;
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        } else {
            EXPECT_LE(label->sizeHint().width(), label->width()) << name;
            EXPECT_LE(label->sizeHint().height(), label->height()) << name;
        }
        EXPECT_TRUE(ShownWhole(label, page)) << name;
    }
    // A date is never parted from its time.
    const QString restart = w.lblDernierRedemarrage->text();
    const QFontMetrics small(w.lblDernierRedemarrage->font());
    EXPECT_LE(small.horizontalAdvance(restart.section(u'\n', 0, 0)), w.lblDernierRedemarrage->width());

    // The devices list: every fitted column holds its widest cell.
    show(Window1::TabAppareils);
    QTreeWidget* list = w.lstAppareils;
    ASSERT_GT(list->topLevelItemCount(), 0);
    const QList<int> opening{160, 80, 95, 100, 125};
    for (int column = 0; column < opening.size(); ++column) {
        EXPECT_GE(list->columnWidth(column), opening.at(column)) << column;
    }
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QFontMetrics metrics = list->fontMetrics();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        for (int column = 1; column < list->columnCount(); ++column) {
            EXPECT_LE(metrics.horizontalAdvance(row->text(column)) + margins, list->columnWidth(column))
                << row->text(column).toStdString() << " in column " << column;
        }
        // A name too long for its column shows its ends, and whole as the tooltip.
        EXPECT_EQ(row->data(0, Qt::ToolTipRole).toString(), row->text(0));
    }
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    // Columns wider than the list scroll sideways.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), qMax(0, list->header()->length() - list->viewport()->width()));
}

// The four groups share the Actions tab's width in two even columns, with even
// margins on both sides, and the bottom buttons line up with the tab's frame:
// at the window's opening width, whatever the font, and once the user widens it.
TEST_P(Layout, ActionsTabFollowsTheWindowsWidth)
{
    Window1& w = window();
    show(Window1::TabActions);
    const QWidget* page = w.TabPanel1->widget(0);
    const auto inPage = [page](const QWidget* widget) { return QRect(widget->mapTo(page, QPoint()), widget->size()); };
    const auto inWindow = [&w](const QWidget* widget) { return QRect(widget->mapTo(&w, QPoint()), widget->size()); };
    const auto check = [&] {
        const QRect wifi = inPage(w.grpWifi);
        const QRect backup = inPage(w.grpSauvegarde);
        EXPECT_EQ(wifi.left(), page->width() - 1 - backup.right()) << "even margins on both sides";
        EXPECT_GT(wifi.left(), 0);
        EXPECT_LE(wifi.left(), 10);
        EXPECT_EQ(backup.left() - wifi.right() - 1, 10) << "the window's margin between the columns";
        EXPECT_LE(qAbs(wifi.width() - backup.width()), 1) << "two even columns";
        EXPECT_GE(wifi.width(), 350);
        EXPECT_EQ(inPage(w.grpAffichage).left(), wifi.left());
        EXPECT_EQ(inPage(w.grpAffichage).width(), wifi.width());
        EXPECT_EQ(inPage(w.grpSysteme).left(), backup.left());
        EXPECT_EQ(inPage(w.grpSysteme).width(), backup.width());
        EXPECT_EQ(wifi.top(), 10);

        const QRect tab = inWindow(w.TabPanel1);
        EXPECT_EQ(inWindow(w.btnExporter).left(), tab.left());
        EXPECT_EQ(inWindow(w.Button1).right(), tab.right());
        EXPECT_GT(inWindow(w.Button1).top(), tab.bottom());
        return wifi.width();
    };
    const int opening = check();
    w.resize(w.width() + 80, w.height());
    QCoreApplication::processEvents();
    SCOPED_TRACE("widened by 80 px");
    EXPECT_EQ(check(), opening + 40);
}

const Case kCases[] = {
    {"Livebox7", "LB7_hass-livebox", 0},          {"Livebox7_11pt", "LB7_hass-livebox", 11},
    {"LiveboxW7", "LBW7_hass-livebox", 0},        {"LiveboxW7_11pt", "LBW7_hass-livebox", 11},
    {"LiveboxS", "LBS-Nautilus_hass-livebox", 0}, {"LiveboxS_11pt", "LBS-Nautilus_hass-livebox", 11},
    {"Livebox5", "LB5_hass-livebox", 0},          {"Livebox5_11pt", "LB5_hass-livebox", 11},
};

INSTANTIATE_TEST_SUITE_P(Routers, Layout, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A list long enough for the vertical scroll bar brings no horizontal one: the
// last column gives up the bar's width. Only columns that pass the width scroll.
TEST_F(TabsRouterTest, SideScrollOnlyWhereAColumnPassesTheWidth)
{
    const auto devices = [](int count, const std::string& name) {
        std::string records;
        for (int i = 0; i < count; ++i) {
            records += (i == 0 ? "" : ",") + std::string(R"({"Key":"A4:5E:60:D2:19:)") + std::to_string(10 + i)
                       + R"(","Name":")" + name + std::to_string(i)
                       + R"(","Active":true,"Tags":"lan wifi","OperatingFrequencyBand":"2.4GHz",)"
                       + R"("IPAddress":"192.168.1.)" + std::to_string(100 + i)
                       + R"(","LastConnection":"2024-12-14T17:16:30Z"})";
        }
        return R"({"result":{"status":[)" + records + "]}}";
    };
    ParisTime paris;
    Window1& w = window();
    w.show();
    w.TabPanel1->setCurrentIndex(4);
    QTreeWidget* list = w.lstAppareils;
    const struct {
        const char* name;
        int rows;
        std::string address; // of the first record, which may pass the width
        bool sideScroll;
    } cases[] = {
        {"a few rows", 3, "", false},
        {"forty rows", 40, "", false},
        {"forty rows, one address wider than the list", 40, "192.168.1." + std::string(400, '1'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body = devices(c.rows, "Appareil ");
        if (!c.address.empty()) {
            body.replace(body.find("192.168.1.100"), 13, c.address);
        }
        router.setRawReply("Devices", "get", 200, body);
        Window1Testing::FillDevices(w);
        // The list lays its rows out, then its scroll bars, each on a later turn.
        QTest::qWait(50);
        ASSERT_EQ(list->topLevelItemCount(), c.rows);
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.rows == 40) << list->viewport()->height();
        EXPECT_EQ(list->horizontalScrollBar()->isVisible(), c.sideScroll)
            << "columns " << list->header()->length() << " px in a viewport of " << list->viewport()->width();
        EXPECT_EQ(list->header()->length() > list->viewport()->width(), c.sideScroll);
    }
}

// A column the user widened keeps its width when the window changes size; a
// refill sets the widths again.
TEST_F(TabsRouterTest, WidenedColumnKeptUntilRefill)
{
    Window1& w = window();
    w.TabPanel1->setCurrentIndex(Window1::TabAppareils);
    QCoreApplication::processEvents();
    QTreeWidget* list = w.lstAppareils;
    EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Interactive);
    list->setColumnWidth(0, 260);
    w.resize(w.width() + 80, w.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(list->columnWidth(0), 260);
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);

    Window1Testing::FillDevices(w);
    EXPECT_EQ(list->columnWidth(0), 160);
}

} // namespace

namespace {

// Pictures of every tab for a person to look at (not part of the run):
// KESTRANE_SCREENSHOTS=<folder> xvfb-run -a layout_test --gtest_also_run_disabled_tests
//   --gtest_filter='*Screenshots*' with QT_QPA_PLATFORM=xcb.
TEST_P(Layout, DISABLED_Screenshots)
{
    const QString folder = qEnvironmentVariable("KESTRANE_SCREENSHOTS", QStringLiteral("."));
    Window1& w = window();
    for (int tab = 0; tab < w.TabPanel1->count(); ++tab) {
        show(tab);
        const QString file = folder + QStringLiteral("/%1_tab%2.png").arg(QLatin1String(GetParam().name)).arg(tab);
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    }
}

} // namespace
