// Where document windows open: staggered, sized to the frame's window area,
// and kept at that size when the area cascades them.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include "platform/CFrameWnd.h"

namespace
{
QApplication& Application()
{
    static int argc = 1;
    static char arg0[] = "test_platform";
    static char* argv[] = {arg0, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
} // namespace

TEST(ChildPlacement, StaggeredByCaptionAndSizedToTheArea)
{
    // Caption 22 and border 4 make steps of 25; an area 600 high holds 8.
    const struct
    {
        QSize area;
        int siblings;
        QRect expected;
    } cases[] = {
        {{800, 600}, 0, {0, 0, 600, 400}},
        {{800, 600}, 1, {25, 25, 600, 400}},
        {{800, 600}, 8, {200, 200, 600, 400}},
        {{800, 600}, 9, {0, 0, 600, 400}}, // the ninth starts over at the corner
        {{300, 60}, 0, {0, 0, 300, 60}},   // too low for a step: the whole area
        {{0, 0}, 3, {0, 0, 1, 1}},         // an area not laid out yet
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMDIChildWnd::DefaultChildRect(c.area, c.siblings, 4, 22), c.expected)
            << c.area.width() << "x" << c.area.height() << " after " << c.siblings;
}

TEST(ChildPlacement, NewChildIsUsableAndCascadeKeepsItSo)
{
    Application();
    CMDIFrameWnd frame;
    ASSERT_TRUE(frame.Create("Frame"));
    frame.MainWindow()->resize(900, 700);
    frame.ShowWindow(SW_SHOWNORMAL);
    QApplication::processEvents();
    const QSize area = frame.MDIClient()->viewport()->size();
    ASSERT_GT(area.height(), 300);

    CMDIChildWnd first, second;
    ASSERT_TRUE(first.Create(&frame, "First"));
    ASSERT_TRUE(second.Create(&frame, "Second"));
    QApplication::processEvents();
    for (CMDIChildWnd* child : {&first, &second}) {
        // More than a title bar: at least half the area each way.
        EXPECT_GE(child->SubWindow()->height(), area.height() / 2);
        EXPECT_GE(child->SubWindow()->width(), area.width() / 2);
    }
    EXPECT_GT(second.SubWindow()->y(), first.SubWindow()->y());

    const QSize before = first.SubWindow()->size();
    frame.MDIClient()->cascadeSubWindows();
    QApplication::processEvents();
    EXPECT_GE(first.SubWindow()->height(), before.height() - 2);
    EXPECT_GE(second.SubWindow()->height(), area.height() / 2);

    first.SubWindow()->showMaximized();
    first.SubWindow()->showNormal();
    QApplication::processEvents();
    EXPECT_GE(first.SubWindow()->height(), area.height() / 2);
    first.DestroyWindow();
    second.DestroyWindow();
    frame.DestroyWindow();
}
