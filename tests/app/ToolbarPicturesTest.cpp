// Every button of every toolbar and tool palette shows a picture at 1x and
// 2x, in the main window and with a font, a glyph and an image window open;
// the tooltips keep the string table's texts; tools show their own cursors.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app/CommandPictures.h"
#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "app/application/WindowFactories.h"
#include "core/LDocument.h"
#include "fontdoc/CFontDocument.h"
#include "metrics/CFontDocFrame.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// The toolbar buttons whose picture lacks a size (or is missing), as
// "bar: id" texts.
std::set<std::string> ButtonsWithoutPictures(QMainWindow* window)
{
    std::set<std::string> missing;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            const QIcon icon = a->icon();
            const QList<QSize> sizes = icon.availableSizes();
            if (icon.isNull() || !sizes.contains(QSize(16, 16)) || !sizes.contains(QSize(32, 32)))
                missing.insert(bar->objectName().toStdString() + ": " + std::to_string(a->data().toUInt()));
        }
    return missing;
}

int ToolBarCount(QMainWindow* window) { return int(window->findChildren<QToolBar*>().size()); }

TEST(ToolbarPictures, EveryButtonShowsAPictureInEveryWindow)
{
    RunningApp app;
    ASSERT_TRUE(app.StartApp(kAsTheProgramHidden));
    TestPixmarque& t = app.t;
    CMainFrame* main = app.main;
    QMainWindow* window = main->MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_GE(ToolBarCount(window), 4);
    EXPECT_EQ(ButtonsWithoutPictures(window), std::set<std::string>{});

    const std::filesystem::path data(PM_TEST_DATA);
    ASSERT_NE(t.App().OpenDocumentFile((data / "formats" / "sfnt" / "misc4x6.bdf").string()), 0);
    CFontDocFrame* fontFrame = nullptr;
    for (CMDIChildWnd* child : main->MDIChildren())
        if (auto* f = dynamic_cast<CFontDocFrame*>(child))
            fontFrame = f;
    ASSERT_NE(fontFrame, nullptr);
    EXPECT_EQ(ButtonsWithoutPictures(window), std::set<std::string>{});
    fontFrame->GetDocument()->EditGlyph(0, -1, false);
    EXPECT_EQ(ButtonsWithoutPictures(window), std::set<std::string>{});
    ASSERT_NE(t.App().OpenDocumentFile((data / "imageimport" / "rgb24.png").string()), 0);
    EXPECT_EQ(ButtonsWithoutPictures(window), std::set<std::string>{});

    main->SendMessage(WM_COMMAND, ID_FILE_CLOSE_ALL, 0);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), 0);
}

// Buttons without a menu item keep the string table's tooltip; the others
// the menu's text.
TEST(ToolbarPictures, TooltipsKeepTheStringTableTexts)
{
    TestApp();
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    QMainWindow* window = t.App().m_pMainFrame->MainWindow();
    ASSERT_NE(window, nullptr);
    struct Case
    {
        UINT id;
        const char* tip;
    };
    const Case cases[] = {{3305, "Pencil"}, {1438, "Magic Wand"}, {3348, "Eyedropper"},
                          {3347, "Metrics tool"}, {3365, "Cell Knife"}, {40501, "Flip Horizontal"}};
    for (const Case& c : cases) {
        bool found = false;
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->data().toUInt() == c.id) {
                    found = true;
                    EXPECT_EQ(a->toolTip().toStdString(), c.tip) << c.id;
                }
        EXPECT_TRUE(found) << c.id;
    }
}

// The drawing tools point with their own pictures; a cursor id without one
// has none.
TEST(ToolbarPictures, ToolCursorsHaveTheirPicturesAndHotSpots)
{
    TestApp();
    struct Case
    {
        int id;
        int hotX, hotY;
    };
    for (const Case& c : {Case{158, 5, 27}, Case{384, 3, 28}, Case{171, 26, 27}, Case{161, 5, 27},
                          Case{151, 13, 13}, Case{148, 13, 13}}) {
        QImage image;
        int x = -1, y = -1;
        ASSERT_TRUE(ToolCursorPicture(c.id, image, x, y)) << c.id;
        EXPECT_EQ(image.size(), QSize(32, 32)) << c.id;
        EXPECT_EQ(x, c.hotX);
        EXPECT_EQ(y, c.hotY);
        // The hot spot lies on the picture's ink or next to it.
        int ink = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                ink += qAlpha(image.pixel(std::clamp(x + dx, 0, 31), std::clamp(y + dy, 0, 31))) > 0;
        EXPECT_GT(ink, 0) << c.id;
    }
    QImage none;
    int x = 0, y = 0;
    EXPECT_FALSE(ToolCursorPicture(168, none, x, y));
}

// The font window's bottom bar draws its two cell-size buttons with the
// program's bitmaps 304 (smaller) and 667 (larger).
TEST(ToolbarPictures, CellSizeButtonsHaveTheirBitmaps)
{
    TestApp();
    for (int32_t id : {304, 667}) {
        HBITMAP bitmap = LoadProgramBitmap(id);
        ASSERT_NE(bitmap, nullptr) << id;
        BITMAP record{};
        EXPECT_GT(GetObject(bitmap, sizeof record, &record), 0);
        EXPECT_EQ(record.bmWidth, 9);
        DeleteObject(bitmap);
    }
}
} // namespace
