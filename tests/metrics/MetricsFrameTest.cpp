// The Metrics window's frame on its own (no font document): the table width
// stored by the last window, a hidden table kept hidden, a stored width too
// large for the window clamped so the sample keeps its least width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>

#include <memory>
#include <string>

#include <QFont>

#include "metrics/CFontSampleDocFrame.h"
#include "metrics/CFontSampleView.h"
#include "metrics/CFontSampleViewMM.h"
#include "metrics/CKerningViewMM.h"
#include "platform/CDC.h"
#include "platform/CFrameWnd.h"
#include "platform/CWinApp.h"
#include "platform/InstalledFonts.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
class MetricsFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        // The frame keeps the table width in the profile.
        if (!CWinApp::Current())
            mOwnApp = std::make_unique<CWinApp>("metrics-frame-test");
        AfxGetApp()->SetProfilePath(mFolder.Path() / "profile.txt");
        InstallDrawResources(nullptr);
        ASSERT_TRUE(mMain.Create("Main"));
        mMain.MainWindow()->resize(900, 700);
        mMain.ShowWindow(SW_SHOWNORMAL);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (mFrame && mFrame->IsWindow())
            mFrame->DestroyWindow();
        QApplication::processEvents();
        AfxGetApp()->WriteProfileInt("Temp", "FontSampleFrame_KerningWndW", 200);
        mOwnApp.reset();
    }
    // A Metrics frame opened after the last one stored the table width.
    CFontSampleDocFrame* Open(int storedWidth, int width = 500, int height = 300)
    {
        AfxGetApp()->WriteProfileInt("Temp", "FontSampleFrame_KerningWndW", storedWidth);
        mFrame = new CFontSampleDocFrame;
        if (!mFrame->Create(&mMain, "Metrics"))
            return nullptr;
        mFrame->SubWindow()->resize(width, height);
        QApplication::processEvents();
        return mFrame;
    }
    int StoredWidth() const { return int(AfxGetApp()->GetProfileInt("Temp", "FontSampleFrame_KerningWndW", -1)); }

    TempFolder mFolder;
    std::unique_ptr<CWinApp> mOwnApp;
    CMDIFrameWnd mMain;
    CFontSampleDocFrame* mFrame = nullptr;
};

TEST_F(MetricsFrameTest, AHiddenTableStaysHiddenAfterARestart)
{
    CFontSampleDocFrame* frame = Open(150);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetTable(), nullptr);
    EXPECT_FALSE(frame->IsTableHidden());
    EXPECT_EQ(frame->GetTable()->GetWindowRect().Width(), 150);
    // Hidden by the toggle, the window closes: width 0 is stored.
    frame->ToggleTable();
    EXPECT_TRUE(frame->IsTableHidden());
    frame->DestroyWindow();
    QApplication::processEvents();
    EXPECT_EQ(StoredWidth(), 0);
    // The next window opens with the table hidden: the sample fills the
    // window, the grip is drawn and the splitter is gone.
    frame = Open(StoredWidth());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsTableHidden());
    EXPECT_EQ(frame->GetContainer()->GetWindowRect().Width(), frame->GetClientRect().Width());
    EXPECT_TRUE(frame->GetContainer()->m_glyphPaneHidden);
    EXPECT_FALSE(frame->GetSplitter().IsWindowVisible());
    // The toggle shows it a third of the window wide.
    frame->ToggleTable();
    EXPECT_FALSE(frame->IsTableHidden());
    EXPECT_EQ(frame->GetTable()->GetWindowRect().Width(), frame->GetClientRect().Width() / 3);
}

// The table is set in its own small font.
TEST_F(MetricsFrameTest, TheTableHasItsFont)
{
    CFontSampleDocFrame* frame = Open(200);
    ASSERT_NE(frame, nullptr);
    CFont* font = frame->GetTable()->GetFont();
    ASSERT_NE(font, nullptr);
    LOGFONTA lf;
    ASSERT_NE(font->GetLogFont(&lf), 0);
    EXPECT_STREQ(lf.lfFaceName, "Microsoft Sans Serif");
    // 7 points at 96 pixels per inch.
    EXPECT_EQ(lf.lfHeight, -9);
    // Shown in the installed family that takes its place and passes the
    // check of installed faces.
    const QFont shown = frame->GetTable()->GetSafeHwnd()->font();
    EXPECT_EQ(shown.family().toStdString(), DrawableFamily("Microsoft Sans Serif"));
    EXPECT_FALSE(shown.family().isEmpty());
    EXPECT_EQ(shown.pixelSize(), 9);
}

// The sample view keeps its four division widths from one window to the
// next; one never stored starts at 100.
TEST_F(MetricsFrameTest, TheSampleViewKeepsItsDivisionWidths)
{
    AfxGetApp()->WriteProfileInt("MetricsWindow", "Win0HDivWidth0", 120);
    AfxGetApp()->WriteProfileInt("MetricsWindow", "Win0HDivWidth1", 80);
    AfxGetApp()->WriteProfileInt("MetricsWindow", "Win0HDivWidth2", 0);
    CFontSampleDocFrame* frame = Open(200);
    ASSERT_NE(frame, nullptr);
    CFontSampleView* view = frame->GetSampleView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_divWidths[0], 120);
    EXPECT_EQ(view->m_divWidths[1], 80);
    EXPECT_EQ(view->m_divWidths[2], 0);
    EXPECT_EQ(view->m_divWidths[3], 100);
    view->m_divWidths[1] = 95;
    frame->DestroyWindow();
    QApplication::processEvents();
    mFrame = nullptr;
    const int values[] = {120, 95, 0, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(AfxGetApp()->GetProfileInt("MetricsWindow", "Win0HDivWidth" + std::to_string(i), -1), values[i])
            << i;
}

TEST_F(MetricsFrameTest, AStoredWidthLargerThanTheWindowLeavesTheSampleItsWidth)
{
    CFontSampleDocFrame* frame = Open(700, 400, 300);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsTableHidden());
    const int client = frame->GetClientRect().Width();
    const int table = frame->GetTable()->GetWindowRect().Width();
    EXPECT_GE(frame->GetContainer()->GetWindowRect().Width(), 50);
    EXPECT_LE(table, client - 50);
    EXPECT_GT(table, 0);
    // A wider window gives the table more room again, up to its width.
    frame->SubWindow()->resize(880, 300);
    QApplication::processEvents();
    EXPECT_EQ(frame->GetTable()->GetWindowRect().Width(), 700);
}
} // namespace
