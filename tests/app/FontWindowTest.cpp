// The font window: its three panes and two bars at stored sizes, dragging
// the bars, collapsing and restoring the upper panes, hiding and showing the
// glyph pane, the sizes kept for the next window, the window kind, command
// forwarding to the document, locking and closing with the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/CCmdUI.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CZoomScroller.h"
#include "editing/zoom/CZoomView.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontIndex.h"
#include "formats/CBDFConverter.h"
#include "metrics/CDlgFontSampleBottom.h"
#include "metrics/CFontSampleViewMM.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"
#include "platform/GDI.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/windows/CFontCellChart.h"
#include "metrics/CFontDocFrame.h"
#include "ui/windows/CFontDocView.h"
#include "ui/windows/CFontViewLink.h"
#include "fontviews/CGlyphDocFrame.h"
#include "fontviews/CGlyphDocView.h"
#include "ui/windows/UiMessages.h"
#include "app/application/WindowFactories.h"

namespace
{
constexpr int kBar = CSmartSplitterBar::kBarSize;

void Pump()
{
    for (int i = 0; i < 3; ++i)
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The application's window maker behind the font document's request.
// The close prompt answered from a setting and counted.
class PromptServices : public RecordingServices
{
public:
    int RunSaveCloseDialog(int, const std::string&) override
    {
        ++prompts;
        return answer;
    }
    int answer = kIdCancel;
    int prompts = 0;
};

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class FontWindow : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp({.services = &prompts}));
        t.App().m_windowFactories.font = [this](CFontDocument* document) -> CMDIChildWnd* {
            return MakeFontWindow(t.App(), document);
        };
    }
    void TearDown() override
    {
        prompts.answer = kIdOk; // close what is left without saving
        StopApp();
    }

    // Stored pane sizes for the next window (upper height, glyph pane width).
    void StoreSizes(int height, int width)
    {
        t.App().WriteProfileInt(CFontDocFrame::kSizesSection, CFontDocFrame::kTopHeightValue, height);
        t.App().WriteProfileInt(CFontDocFrame::kSizesSection, CFontDocFrame::kGlyphWidthValue, width);
    }
    int StoredHeight()
    {
        return t.App().GetProfileInt(CFontDocFrame::kSizesSection, CFontDocFrame::kTopHeightValue, -1);
    }
    int StoredWidth()
    {
        return t.App().GetProfileInt(CFontDocFrame::kSizesSection, CFontDocFrame::kGlyphWidthValue, -1);
    }

    // A font document on the 4x6 BDF font, with its window sized.
    CFontDocFrame* Open(int width = 700, int height = 520)
    {
        frame = OpenFontFile();
        if (frame && width > 0)
            frame->SubWindow()->resize(width, height);
        Pump();
        return frame;
    }
    CRect Client() { return frame->GetClientRect(); }
    CRect InFrame(CWnd* w)
    {
        CRect r = w->GetWindowRect();
        frame->ScreenToClient(&r);
        return r;
    }
    static void ExpectRect(const CRect& r, int x, int y, int cx, int cy, const char* what)
    {
        EXPECT_EQ(x, r.left) << what;
        EXPECT_EQ(y, r.top) << what;
        EXPECT_EQ(cx, r.Width()) << what;
        EXPECT_EQ(cy, r.Height()) << what;
    }
    // The whole layout for an upper height H and a glyph pane width W.
    void ExpectLayout(int h, int w)
    {
        const CRect c = Client();
        const int cx = c.Width(), cy = c.Height();
        ExpectRect(InFrame(frame->GetSampleView()), 0, 0, cx - w, h, "sample view");
        ExpectRect(InFrame(&frame->GetVerticalBar()), cx - w, 0, kBar, h, "vertical bar");
        ExpectRect(InFrame(frame->GetGlyphScroller()), cx - w + kBar, 0, w - kBar, h, "glyph pane");
        ExpectRect(InFrame(&frame->GetHorizontalBar()), 0, h, cx, kBar, "horizontal bar");
        ExpectRect(InFrame(frame->GetChartView()), 0, h + kBar, cx, cy - h - kBar, "chart view");
        EXPECT_TRUE(frame->GetHorizontalBar().IsWindowVisible());
        EXPECT_TRUE(frame->GetVerticalBar().IsWindowVisible());
        EXPECT_FALSE(frame->IsTopCollapsed());
        EXPECT_FALSE(frame->IsGlyphPaneHidden());
    }
    // Drags a bar from its client point (0, 0) by dx, dy.
    static void Drag(CWnd& bar, int dx, int dy)
    {
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(uint16_t(dx / 2), uint16_t(dy / 2)));
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(uint16_t(dx), uint16_t(dy)));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(uint16_t(dx), uint16_t(dy)));
    }
    CFontCellChart* Chart() { return frame->GetChartView()->GetFontView()->GetChart(); }
    bool FrameAlive(QPointer<QWidget>& sub) { return !sub.isNull(); }
    bool Command(UINT id) { return t.App().m_pMainFrame->OnCmdMsg(id, CN_COMMAND, nullptr); }
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        ui.Enable(true);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui;
    }

    PromptServices prompts;
    CFontDocFrame* frame = nullptr;
};

TEST_F(FontWindow, ThreePanesAndTwoBarsAtTheStoredSizes)
{
    const struct
    {
        int height, width;
    } cases[] = {{100, 200}, {150, 90}, {300, 320}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
        StoreSizes(c.height, c.width);
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(frame->GetSampleView()->GetDlgCtrlID(), 59649);
        EXPECT_EQ(frame->GetGlyphScroller()->GetDlgCtrlID(), 59650);
        EXPECT_EQ(frame->GetChartView()->GetDlgCtrlID(), 59651);
        ExpectLayout(c.height, c.width);
        // A resize keeps the pane sizes.
        frame->SubWindow()->resize(760, 560);
        Pump();
        ExpectLayout(c.height, c.width);
        doc->CloseDocument();
        Pump();
    }
}

TEST_F(FontWindow, DocumentWindowKindsAndTheGlyphPaneWithoutKeyLock)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(frame->SendMessage(WM_GET_WINDOW_KIND), 5006);
    EXPECT_EQ(frame->GetChartView()->SendMessage(WM_GET_WINDOW_KIND), 5001);
    ASSERT_NE(frame->GetGlyphView(), nullptr);
    EXPECT_EQ(frame->GetGlyphView()->GetParent(), frame->GetGlyphScroller());
    // The document and its panes know each other.
    EXPECT_EQ(frame->GetDocument(), doc);
    EXPECT_EQ(Chart()->GetDocument(), doc);
    EXPECT_EQ(static_cast<CFontSubView*>(frame->GetGlyphView())->GetDocument(), doc);
    EXPECT_EQ(static_cast<CFontSubView*>(frame->GetSampleView()->GetView())->GetDocument(), doc);
    EXPECT_EQ(Chart()->GetCellCount(), doc->GetIndex().GetCount());
    EXPECT_GT(Chart()->GetCellCount(), 0);
    EXPECT_EQ(frame->GetSampleView()->m_fontWindow, 1);
    EXPECT_EQ(frame->GetSampleView()->m_pOwnerFrame, frame);
    // The font window's glyph pane has no keyboard lock button.
    CDlgViewBottom* bottom = frame->GetGlyphScroller()->GetBottomPanel();
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(bottom->GetKeyLockButton(), nullptr);
    EXPECT_EQ(bottom->GetKeyLockButton()->GetWindowRect().Width(), 0);
    // The title comes from the document.
    doc->UpdateTitle();
    EXPECT_EQ(frame->GetWindowText().rfind("Font: ", 0), 0u) << frame->GetWindowText();
}

TEST_F(FontWindow, BarsPaintJoinedWhereTheyMeet)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    CWnd& bar = frame->GetHorizontalBar();
    bar.Invalidate(TRUE);
    bar.UpdateWindow();
    const QImage& image = bar.GetSurface();
    const CRect vertical = InFrame(&frame->GetVerticalBar());
    const int joint = vertical.left + kBar / 2; // the vertical bar ends on the top edge here
    EXPECT_EQ(image.pixel(10, 0), Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(image.pixel(joint, 0), Rgb(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(image.pixel(10, kBar - 1), Rgb(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(image.pixel(10, kBar / 2), Rgb(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(FontWindow, DraggingTheBarsResizesThePanesAndKeepsTheOtherSize)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    Drag(frame->GetHorizontalBar(), 0, 30);
    ExpectLayout(150, 200);
    Drag(frame->GetVerticalBar(), -40, 0);
    ExpectLayout(150, 240);
    // Moving the other bar or resizing never eats into the glyph pane.
    Drag(frame->GetHorizontalBar(), 0, -20);
    Drag(frame->GetHorizontalBar(), 0, 10);
    ExpectLayout(140, 240);
    frame->SubWindow()->resize(720, 540);
    Pump();
    ExpectLayout(140, 240);
    EXPECT_EQ(StoredHeight(), 140);
    EXPECT_EQ(StoredWidth(), 240);
    // The chart keeps its bar's margin: the horizontal bar stops 50 pixels
    // above the chart view's bottom.
    const int cy = Client().Height();
    Drag(frame->GetHorizontalBar(), 0, cy);
    EXPECT_EQ(InFrame(&frame->GetHorizontalBar()).top, cy - CFontDocFrame::kBarMargin);
}

TEST_F(FontWindow, PaneSizesComeBackInTheNextWindow)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    Drag(frame->GetHorizontalBar(), 0, 45);
    Drag(frame->GetVerticalBar(), -35, 0);
    const CRect sample = InFrame(frame->GetSampleView());
    const CRect glyph = InFrame(frame->GetGlyphScroller());
    const CRect chart = InFrame(frame->GetChartView());
    const CRect client = Client();
    doc->CloseDocument();
    Pump();
    // The closing frame wrote its sizes.
    EXPECT_EQ(StoredHeight(), 165);
    EXPECT_EQ(StoredWidth(), 235);
    ASSERT_NE(Open(0, 0), nullptr);
    // Same placement, same client size, same panes.
    EXPECT_EQ(Client(), client);
    EXPECT_EQ(InFrame(frame->GetSampleView()), sample);
    EXPECT_EQ(InFrame(frame->GetGlyphScroller()), glyph);
    EXPECT_EQ(InFrame(frame->GetChartView()), chart);
}

TEST_F(FontWindow, DraggingTheTopBarUpCollapsesAndTheGripRestores)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    CFontDocView* chartView = frame->GetChartView();
    Drag(frame->GetHorizontalBar(), 0, -100); // 20 pixels high: too small
    EXPECT_TRUE(frame->IsTopCollapsed());
    EXPECT_FALSE(frame->GetHorizontalBar().IsWindowVisible());
    EXPECT_FALSE(frame->GetVerticalBar().IsWindowVisible());
    EXPECT_TRUE(chartView->IsGripShown());
    EXPECT_EQ(InFrame(chartView), Client());
    EXPECT_EQ(doc->GetActiveSubView(), static_cast<CFontSelectionSource*>(Chart()));
    // The grip is painted above the right bar.
    chartView->Invalidate(TRUE);
    chartView->UpdateWindow();
    const CRect grip = chartView->GetGripRect();
    ASSERT_FALSE(grip.IsRectEmpty());
    EXPECT_EQ(chartView->GetSurface().pixel(grip.left + 1, grip.top + 1), Rgb(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(chartView->GetSurface().pixel(grip.left + 1, grip.top), Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));

    // Restoring closer than 5 pixels to the top does nothing.
    frame->ShowTopPanes(4);
    EXPECT_TRUE(frame->IsTopCollapsed());
    // A double click on the grip brings the panes back at a third of the
    // height (nothing was remembered), with the glyph pane as it was.
    const CPoint middle = grip.CenterPoint();
    chartView->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    EXPECT_FALSE(frame->IsTopCollapsed());
    EXPECT_FALSE(chartView->IsGripShown());
    ExpectLayout(Client().Height() / 3, 200);
}

// An empty cell opened with a double click shows a new glyph in a glyph
// window, but the font is unchanged: when nothing was drawn, the glyph goes
// with the last view the user sees it in, and closing the font asks
// nothing. A pixel drawn makes the glyph the font's.
TEST_F(FontWindow, AnEmptyCellOpenedLeavesTheFontUnchanged)
{
    const struct
    {
        const char* what;
        int topHeight;  // 0: the upper panes collapsed
        bool draw;
    } cases[] = {
        {"looked at, panes collapsed", 0, false},
        {"looked at beside the glyph pane", 120, false},
        {"drawn into", 120, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoreSizes(c.topHeight, 200);
        // A font of a file, opened as the user opens it.
        const std::filesystem::path file = t.Folder().Path() / "empty-cell.bdf";
        std::filesystem::copy_file(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf", file,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(t.App().OpenPath(file.string()), 1);
        Pump();
        doc = dynamic_cast<CFontDocument*>(FindDocumentByPath(file));
        ASSERT_NE(doc, nullptr);
        frame = dynamic_cast<CFontDocFrame*>(static_cast<CWnd*>(doc->GetDocumentWindow()));
        ASSERT_NE(frame, nullptr);
        frame->SubWindow()->resize(700, 520);
        Pump();
        ASSERT_FALSE(doc->IsModified());
        ASSERT_EQ(frame->IsTopCollapsed(), c.topHeight == 0);
        CBmpFont* font = doc->GetFont();
        const int32_t glyphs = font->GetGlyphCount();
        int32_t empty = -1, full = -1;
        for (int32_t cell = 0; cell < doc->GetIndex().GetCount(); ++cell)
            (doc->GetIndex().GetEntry(cell).glyph < 0 ? empty : full) = cell;
        ASSERT_GE(empty, 0);
        ASSERT_GE(full, 0);
        auto click = [&](int32_t cell, UINT message) {
            const CPoint at = Chart()->CellRect(cell).CenterPoint();
            Chart()->SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
        };
        click(empty, WM_LBUTTONDOWN);
        click(empty, WM_LBUTTONUP);
        click(empty, WM_LBUTTONDBLCLK);
        Pump();
        CGlyphDocFrame* glyphFrame = nullptr;
        for (CMDIChildWnd* child : t.App().m_pMainFrame->MDIChildren())
            if (auto* g = dynamic_cast<CGlyphDocFrame*>(child))
                glyphFrame = g;
        ASSERT_NE(glyphFrame, nullptr) << "the glyph window opened";
        EXPECT_EQ(glyphFrame->GetCurrentGlyph().glyph, glyphs);
        EXPECT_EQ(font->GetGlyphCount(), glyphs + 1);
        EXPECT_FALSE(doc->IsModified());
        if (c.draw)
        {
            CGlyphDocView* view = glyphFrame->GetDocView();
            ASSERT_TRUE(glyphFrame->OnCommand(3305)); // the pencil
            ClickGlyphPixel(*view, 1, -2, 2);
            EXPECT_TRUE(doc->IsModified());
        }
        glyphFrame->SendMessage(WM_CLOSE);
        Pump();
        // The chart goes on to a glyph of the font.
        click(full, WM_LBUTTONDOWN);
        click(full, WM_LBUTTONUP);
        Pump();
        EXPECT_EQ(font->GetGlyphCount(), c.draw ? glyphs + 1 : glyphs);
        EXPECT_EQ(doc->IsModified(), c.draw);
        EXPECT_EQ(doc->GetUndoList().CanUndo(), c.draw);
        // Closing the font asks only about a drawn glyph.
        frame->MDIActivate();
        const int asked = prompts.prompts;
        prompts.answer = kIdOk;
        EXPECT_TRUE(Command(CFontDocFrame::kCmdClose));
        Pump();
        EXPECT_EQ(prompts.prompts - asked, c.draw ? 1 : 0);
        EXPECT_EQ(LDocument::AllDocuments().GetCount(), 0);
        doc = nullptr;
        frame = nullptr;
        // The file is as it was.
        std::ifstream saved(file, std::ios::binary),
            fixture(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf", std::ios::binary);
        EXPECT_TRUE(
            std::equal(std::istreambuf_iterator<char>(saved), {}, std::istreambuf_iterator<char>(fixture), {}));
    }
}

TEST_F(FontWindow, TopToggleRemembersTheHeight)
{
    StoreSizes(140, 200);
    ASSERT_NE(Open(), nullptr);
    frame->ToggleTopPanes();
    EXPECT_TRUE(frame->IsTopCollapsed());
    EXPECT_EQ(InFrame(frame->GetChartView()), Client());
    EXPECT_EQ(StoredHeight(), 0);
    // The horizontal bar's double click is the same toggle.
    frame->GetHorizontalBar().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    ExpectLayout(140, 200);
    frame->GetHorizontalBar().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_TRUE(frame->IsTopCollapsed());
    // Dragging the grip down restores the panes down to the pointer.
    CFontDocView* chartView = frame->GetChartView();
    const int x = Client().Width() - GetSystemMetrics(SM_CYVSCROLL) / 2;
    chartView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 2));
    chartView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 90));
    chartView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 180));
    ExpectLayout(180, 200);
}

TEST_F(FontWindow, GlyphPaneHidesWhenDraggedNarrowAndComesBack)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    const int cx = Client().Width();
    CDlgFontSampleBottom* sampleBar = frame->GetSampleView()->GetBottomBar();
    EXPECT_EQ(sampleBar->GetPaneButtonImage(), kGlyphPaneShownImage);
    Drag(frame->GetVerticalBar(), 180, 0); // 14 pixels left: too narrow
    EXPECT_TRUE(frame->IsGlyphPaneHidden());
    EXPECT_FALSE(frame->GetVerticalBar().IsWindowVisible());
    EXPECT_EQ(InFrame(frame->GetGlyphScroller()).Width(), 0);
    ExpectRect(InFrame(frame->GetSampleView()), 0, 0, cx, 120, "sample view");
    EXPECT_TRUE(frame->GetSampleView()->m_glyphPaneHidden);
    EXPECT_EQ(sampleBar->GetPaneButtonImage(), kGlyphPaneHiddenImage);
    EXPECT_FALSE(sampleBar->IsTableChecked());
    EXPECT_EQ(StoredWidth(), 0);

    // Showing it at or beyond the right edge does nothing.
    frame->ShowGlyphPane(cx);
    EXPECT_TRUE(frame->IsGlyphPaneHidden());
    // The toggle gives it a third of the width (nothing was remembered).
    frame->ToggleGlyphPane();
    ExpectLayout(120, cx / 3);
    EXPECT_EQ(sampleBar->GetPaneButtonImage(), kGlyphPaneShownImage);
    EXPECT_FALSE(frame->GetSampleView()->m_glyphPaneHidden);
}

TEST_F(FontWindow, GlyphToggleRemembersTheWidth)
{
    StoreSizes(120, 150);
    ASSERT_NE(Open(), nullptr);
    // The sample view's pane button is the toggle.
    frame->GetSampleView()->m_onTogglePane();
    EXPECT_TRUE(frame->IsGlyphPaneHidden());
    ExpectRect(InFrame(frame->GetSampleView()), 0, 0, Client().Width(), 120, "sample view");
    // The vertical bar's double click is the same toggle.
    frame->GetVerticalBar().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_FALSE(frame->IsGlyphPaneHidden());
    ExpectLayout(120, 150);
    frame->ToggleGlyphPane();
    frame->ToggleGlyphPane();
    ExpectLayout(120, 150);
}

TEST_F(FontWindow, WithoutStoredSizesTheChartFillsTheWindow)
{
    StoreSizes(0, 0);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(frame->IsTopCollapsed());
    EXPECT_EQ(InFrame(frame->GetChartView()), Client());
    EXPECT_TRUE(frame->GetChartView()->IsGripShown());
    // The first restore gives the top a third of the height; the glyph pane
    // of no width then hides, and its toggle gives it a third of the width.
    frame->ToggleTopPanes();
    const CRect c = Client();
    EXPECT_FALSE(frame->IsTopCollapsed());
    EXPECT_TRUE(frame->IsGlyphPaneHidden());
    ExpectRect(InFrame(frame->GetSampleView()), 0, 0, c.Width(), c.Height() / 3, "sample view");
    ExpectRect(InFrame(frame->GetChartView()), 0, c.Height() / 3 + kBar, c.Width(), c.Height() - c.Height() / 3 - kBar,
               "chart view");
    frame->ToggleGlyphPane();
    ExpectLayout(c.Height() / 3, c.Width() / 3);
}

TEST_F(FontWindow, ForwardedCommandsReachTheDocument)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    CGlyph* glyph = doc->GetFont()->GetGlyph(0);
    ASSERT_NE(glyph, nullptr);
    const int advance = glyph->GetAdvance();
    EXPECT_FALSE(Update(57643).IsEnabled());
    doc->SetGlyphMetrics(0, glyph->GetXOffset(), glyph->GetYOffset(), advance + 3, glyph->GetScalableWidth(), true);
    ASSERT_EQ(doc->GetFont()->GetGlyph(0)->GetAdvance(), advance + 3);
    EXPECT_TRUE(Update(57643).IsEnabled());
    // Undo through the main frame's routing: the active font window hands it
    // to its document.
    EXPECT_TRUE(Command(57643));
    EXPECT_EQ(doc->GetFont()->GetGlyph(0)->GetAdvance(), advance);
    EXPECT_FALSE(Update(57643).IsEnabled());
    EXPECT_TRUE(Update(57644).IsEnabled());
    EXPECT_TRUE(frame->OnCmdMsg(57644, CN_COMMAND, nullptr));
    EXPECT_EQ(doc->GetFont()->GetGlyph(0)->GetAdvance(), advance + 3);
    // A busy document disables its commands.
    doc->SetBusy(true);
    EXPECT_FALSE(Update(57643).IsEnabled());
    EXPECT_FALSE(Update(40501).IsEnabled());
    doc->SetBusy(false);
    // Open Project Window is the document's; a command no one runs goes on
    // along the routing.
    EXPECT_TRUE(frame->OnCmdMsg(33080, CN_COMMAND, nullptr));
    EXPECT_FALSE(frame->OnCmdMsg(41000, CN_COMMAND, nullptr));
}

// Opening a font into its window builds the index once: the chart's rebuild
// on the open broadcast takes the cells just built. A later change that
// needs new cells builds them again.
TEST_F(FontWindow, OpeningBuildsTheIndexOnce)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(doc->GetIndex().GetBuildCount(), 1);
    EXPECT_EQ(Chart()->GetCellCount(), doc->GetIndex().GetCount());
    EXPECT_GT(Chart()->GetCellCount(), 0);
    doc->RefreshGlyphIndex(false, true);
    EXPECT_EQ(doc->GetIndex().GetBuildCount(), 2);
}

// Width 8, 16, 24 and 32: the chart then shows exactly that many cells per
// row; a width the main window's child area cannot hold is grey, a frame
// that would run past the area's right edge moves left, a maximized one is
// restored first, and no check mark is ever set.
TEST_F(FontWindow, WindowWidthCommandsGiveTheChartThatManyColumns)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(400, 500), nullptr);
    QMdiSubWindow* sub = frame->SubWindow();
    const QSize area = t.App().m_pMainFrame->MDIClient()->viewport()->size();
    CFontCellChart* chart = Chart();
    const int cell = chart->GetCellWidth();
    ASSERT_GT(cell, 0);
    for (UINT id = 33002; id <= 33005; ++id)
    {
        const int columns = 8 * int(id - 33001);
        CCmdUI ui(id);
        ui.SetCheck(1);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        EXPECT_EQ(ui.GetCheck(), 0) << id;
        EXPECT_EQ(ui.IsEnabled(), columns * cell < area.width()) << id;
        if (!ui.IsEnabled())
            continue;
        sub->move(area.width() - 50, 10);
        const int height = sub->height();
        ASSERT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr)) << id;
        Pump();
        EXPECT_EQ(chart->GetClientRect().Width() / cell, columns) << id;
        EXPECT_EQ(chart->GetClientRect().Width() % cell, 0) << id;
        EXPECT_EQ(sub->height(), height) << id;
        EXPECT_EQ(sub->y(), 10) << id;
        EXPECT_EQ(sub->geometry().right() + 1, std::max(area.width(), sub->width())) << id;
    }
    // A maximized window is restored and then sized.
    sub->move(0, 0);
    sub->showMaximized();
    Pump();
    ASSERT_TRUE(Update(33002).IsEnabled());
    ASSERT_TRUE(frame->OnCmdMsg(33002, CN_COMMAND, nullptr));
    Pump();
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(chart->GetClientRect().Width(), 8 * cell);
    // Cells wider than an eighth of the area: no width fits.
    chart->SetCellSize(area.width() / 8 + 1, chart->GetCellHeight());
    for (UINT id = 33002; id <= 33005; ++id)
        EXPECT_FALSE(Update(id).IsEnabled()) << id;
}

TEST_F(FontWindow, TheActiveSubViewSeesCommandsFirst)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    CFontCellChart* chart = Chart();
    doc->SetActiveSubView(chart);
    ASSERT_EQ(chart->GetSelectedCount(), 1);
    EXPECT_TRUE(frame->OnCmdMsg(57642, CN_COMMAND, nullptr)); // Select All: the chart's own command
    EXPECT_EQ(chart->GetSelectedCount(), chart->GetCellCount());
    // Without an active sub-view the frame's routing does not know it.
    doc->SetActiveSubView(nullptr);
    EXPECT_FALSE(frame->OnCmdMsg(57642, CN_COMMAND, nullptr));
}

TEST_F(FontWindow, ClosingAsksTheDocumentAndFollowsIt)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    QPointer<QWidget> sub = frame->SubWindow();
    CGlyph* glyph = doc->GetFont()->GetGlyph(0);
    doc->SetGlyphMetrics(0, glyph->GetXOffset(), glyph->GetYOffset(), glyph->GetAdvance() + 1,
                         glyph->GetScalableWidth(), true);
    ASSERT_TRUE(doc->IsModified());

    // Cancel in the prompt keeps the window and the document.
    prompts.answer = kIdCancel;
    frame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(prompts.prompts, 1);
    ASSERT_TRUE(FrameAlive(sub));
    EXPECT_EQ(frame->GetDocument(), doc);

    // While a modal operation runs the window ignores closing.
    frame->SendMessage(WM_LOCK_WINDOWS, 1, 0);
    EXPECT_TRUE(frame->IsBusy());
    EXPECT_FALSE(frame->IsWindowEnabled());
    EXPECT_FALSE(frame->GetChartView()->IsWindowEnabled());
    EXPECT_FALSE(frame->GetSampleView()->IsWindowEnabled());
    EXPECT_FALSE(frame->GetGlyphScroller()->IsWindowEnabled());
    frame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(prompts.prompts, 1);
    ASSERT_TRUE(FrameAlive(sub));
    frame->SendMessage(WM_LOCK_WINDOWS, 0, 0);
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_TRUE(frame->GetChartView()->IsWindowEnabled());

    // "No" closes the document, and the window follows it.
    prompts.answer = kIdOk;
    EXPECT_TRUE(Command(CFontDocFrame::kCmdClose));
    Pump();
    EXPECT_EQ(prompts.prompts, 2);
    EXPECT_FALSE(FrameAlive(sub));
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), 0);
    EXPECT_TRUE(t.App().m_pMainFrame->MDIChildren().empty());
}

TEST_F(FontWindow, ADocumentThatClosesTakesItsWindow)
{
    StoreSizes(120, 200);
    ASSERT_NE(Open(), nullptr);
    QPointer<QWidget> sub = frame->SubWindow();
    doc->CloseDocument();
    doc = nullptr;
    Pump();
    EXPECT_FALSE(FrameAlive(sub));
    EXPECT_TRUE(t.App().m_pMainFrame->MDIChildren().empty());
    // The closing frame wrote its sizes and placement.
    EXPECT_EQ(StoredHeight(), 120);
    EXPECT_EQ(StoredWidth(), 200);
    std::vector<uint8_t> placement;
    EXPECT_TRUE(t.App().GetProfileBinary("WindowPos", CFontDocFrame::kPlacementName, placement));
}
} // namespace

// Copy and Cut of the font window need a glyph among the selected cells:
// empty cells put nothing on the clipboard.
TEST_F(FontWindow, CopyNeedsAGlyphAmongTheSelectedCells)
{
    ASSERT_NE(Open(), nullptr);
    doc->SetActiveSubView(Chart());
    CFontIndex& index = doc->GetIndex();
    int32_t empty = -1, glyph = -1;
    for (int32_t cell = 0; cell < index.GetCount(); ++cell)
    {
        if (index.GetEntry(cell).glyph < 0)
            empty = empty < 0 ? cell : empty;
        else
            glyph = glyph < 0 ? cell : glyph;
    }
    ASSERT_GE(empty, 0);
    ASSERT_GE(glyph, 0);
    auto state = [&](UINT id) {
        CCmdUI ui(id);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.IsEnabled();
    };
    Chart()->SelectRange(empty, empty);
    ASSERT_EQ(Chart()->GetSelectedCount(), 1);
    EXPECT_FALSE(state(57634));
    EXPECT_FALSE(state(57635));
    EXPECT_TRUE(state(57632)); // Delete still takes empty cells
    Chart()->SelectRange(glyph, glyph);
    EXPECT_TRUE(state(57634));
    EXPECT_TRUE(state(57635));
}

// The standard bitmap that Copy puts beside the glyphs holds the first
// glyph's pixels made opaque over white.
TEST_F(FontWindow, CopiedBitmapIsFlattenedOverWhite)
{
    ASSERT_NE(Open(), nullptr);
    doc->SetActiveSubView(Chart());
    CBmpFont& font = *doc->GetFont();
    const int32_t a = font.FindGlyphByName("A", false).glyph;
    ASSERT_GE(a, 0);
    font.SetDepth(32);
    const uint32_t colours[4] = {0x80000000u, 0x00FFFFFFu, 0xFF0000FFu, 0x40FF0000u};
    CPixMap pixels(PixRect{0, -2, 2, 0}, 32, nullptr, 0, nullptr, false);
    for (int32_t i = 0; i < 4; ++i)
        pixels.SetPixel(i % 2, -2 + i / 2, colours[i]);
    CGlyph* glyph = font.GetGlyph(a);
    glyph->SetDepth(32);
    glyph->SetBitmap(pixels);
    CFontIndex& index = doc->GetIndex();
    int32_t cell = 0;
    while (cell < index.GetCount() && index.GetEntry(cell).glyph != a)
        ++cell;
    ASSERT_LT(cell, index.GetCount());
    Chart()->SelectRange(cell, cell);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(frame->OnCmdMsg(57634, CN_COMMAND, nullptr));
    const QImage png = ClipboardImage();
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(png.size(), QSize(2, 2));
    for (int32_t i = 0; i < 4; ++i)
    {
        RGBAColor flat(colours[i]);
        flat.FlattenOverWhite();
        EXPECT_EQ(png.pixel(i % 2, i / 2), QRgb(flat.value)) << i;
    }
}
