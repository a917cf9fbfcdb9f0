// The toolbars follow the update handlers as the menus do: with nothing open
// the buttons of commands no window can run are disabled, and a disabled
// button is drawn clearly grey.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QToolBar>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "tests/app/AppTestSupport.h"

namespace
{
// The darkest grey level of a picture drawn on a light toolbar (grey 240).
int Darkest(const QImage& image)
{
    int darkest = 255;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
        {
            const QRgb p = argb.pixel(x, y);
            darkest = std::min(darkest, (qGray(p) * qAlpha(p) + 240 * (255 - qAlpha(p))) / 255);
        }
    return darkest;
}
} // namespace

TEST(ToolbarState, WithNothingOpenTheButtonsFollowTheMenus)
{
    RunningApp app;
    ASSERT_TRUE(app.StartApp(kAsTheProgram));
    CMainFrame* frame = app.main;
    frame->UpdateCmdUI();
    const UINT grey[] = {ID_FILE_SAVE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_UNDO,
                         ID_EDIT_REDO, 40501, 40502, 40506, 40507};
    int checked = 0;
    for (QToolBar* bar : frame->ToolBars())
        for (QAction* action : bar->actions())
        {
            const UINT id = action->data().toUInt();
            if (action->isSeparator() || id == 0)
                continue;
            // The button's state is the menu item's.
            if (QAction* menu = frame->FindAction(id); menu && menu != action) {
                EXPECT_EQ(action->isEnabled(), menu->isEnabled()) << id;
            }
            if (std::find(std::begin(grey), std::end(grey), id) == std::end(grey))
                continue;
            ++checked;
            EXPECT_FALSE(action->isEnabled()) << id;
            // Drawn grey: the disabled picture is much lighter than the
            // enabled one (the style's own greying of the theme's dark
            // pictures left them looking enabled).
            const QIcon icon = action->icon();
            ASSERT_FALSE(icon.isNull()) << id;
            const QImage on = icon.pixmap(16, 16, QIcon::Normal).toImage();
            const QImage off = icon.pixmap(16, 16, QIcon::Disabled).toImage();
            EXPECT_GE(Darkest(off), Darkest(on) + 120) << id;
        }
    EXPECT_EQ(checked, int(std::size(grey)));
}
