// The metric lines of the glyph view dragged with the Metrics tool: each
// drag changes the glyph's or the font's metric with one undo record in the
// view, Shift snaps a line to the ink, Ctrl applies a glyph metric to every
// glyph; on a glyph of an X11 misc font.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CChangeMetricsOperation.h"
#include "fontviews/CCurrGlyphView.h"
#include "fontviews/CGlyphMetricsTool.h"
#include "fontviews/CZoomViewHotLine.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
class NoWindow : public CFontDocumentWindow
{
public:
    void SetTitle(const std::string&) override {}
    void BringToFront() override { ++raised; }
    int raised = 0;
};

class DocServices : public CFontDocServices
{
public:
    bool CreateFontWindow(CFontDocument& document) override
    {
        document.SetWindow(&window);
        return true;
    }
    NoWindow window;
};

// A glyph view that paints its back buffer.
class PaintedGlyphView : public CCurrGlyphView
{
public:
    void OnPaint()
    {
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        canvas.BeginOffscreen();
        PaintView(canvas);
        canvas.FlushOffscreen(1);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedGlyphView, CCurrGlyphView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class MetricLinesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        if (!SAppOptions::Current())
            mOwnOptions = std::make_unique<SAppOptions>();
        mSavedOptions = std::make_unique<SAppOptions>(*SAppOptions::Current());
        SAppOptions::Current()->SetDefaults();
        SetFontDocServices(&mServices);
        CBDFConverter converter;
        CBmpFont* font =
            converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf");
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        mHost.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
        mHost.ShowWindow(SW_SHOW);
        mView = std::make_unique<PaintedGlyphView>();
        mView->CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &mHost, 3);
        mView->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 200));
        mView->SetDocument(mDocument);
        mView->SetZoomCode(8);
        mView->SetShowGrid(false);
        mView->SetGlyph(GlyphNamed("A"), 0x41, true);
        ASSERT_NE(mView->GetImage(), nullptr);
        mView->SelectTool(kGlyphMetricsToolId);
        ASSERT_NE(mView->GetCurrentTool(), nullptr);
    }
    void TearDown() override
    {
        mView.reset();
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
        SetFontDocServices(nullptr);
        *SAppOptions::Current() = *mSavedOptions;
    }

    CBmpFont& Font() { return *mDocument->GetFont(); }
    int32_t GlyphNamed(const char* name) { return Font().FindGlyphByName(name, false).glyph; }
    bool Command(UINT id) { return mView->OnCmdMsg(id, CN_COMMAND, nullptr); }
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        mView->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui;
    }

    // Drags from one client point to another with the mouse flags.
    void Drag(CPoint from, CPoint to, UINT keys)
    {
        mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
        mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(to.x, to.y));
        mView->SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(to.x, to.y));
    }
    // The client point of a vertical line at image x (a row's middle at
    // image y), or of a horizontal line at image y.
    CPoint VerticalLineAt(int32_t x, int32_t y)
    {
        const PixPoint v = mView->ImageToViewPoint(PixPoint{x, y});
        return CPoint(v.x, v.y + 4);
    }
    CPoint HorizontalLineAt(int32_t y, int32_t x)
    {
        const PixPoint v = mView->ImageToViewPoint(PixPoint{x, y});
        return CPoint(v.x + 4, v.y);
    }
    int32_t ViewUndoCount() { return mView->GetUndoList()->GetCount(); }
    int32_t DocUndoCount() { return mDocument->GetUndoList().GetCount(); }
    CGlyph& GlyphA() { return *Font().GetGlyph(GlyphNamed("A")); }

    SAppOptions& Opt() { return *SAppOptions::Current(); }
    std::unique_ptr<SAppOptions> mOwnOptions;
    std::unique_ptr<SAppOptions> mSavedOptions;
    DocServices mServices;
    CFontDocument* mDocument = nullptr;
    CWnd mHost;
    std::unique_ptr<PaintedGlyphView> mView;
};

} // namespace

TEST_F(MetricLinesTest, DraggingTheAdvanceLineWidensTheGlyphWithOneViewUndo)
{
    const PixPoint o = mView->GetGlyphOrigin();
    const int32_t advance = GlyphA().GetAdvance();
    const int32_t others = Font().GetGlyph(GlyphNamed("B"))->GetAdvance();
    const int32_t viewUndo = ViewUndoCount(), docUndo = DocUndoCount();
    const CPoint from = VerticalLineAt(mView->GetAdvancePosition(), o.y - 3);
    Drag(from, CPoint(from.x + 16, from.y), 0);
    EXPECT_EQ(GlyphA().GetAdvance(), advance + 2);
    EXPECT_EQ(Font().GetGlyph(GlyphNamed("B"))->GetAdvance(), others) << "only the shown glyph";
    EXPECT_EQ(mView->GetAdvancePosition(), o.x + advance + 2);
    EXPECT_EQ(ViewUndoCount(), viewUndo + 1);
    EXPECT_EQ(DocUndoCount(), docUndo + 1);

    ASSERT_TRUE(mView->GetUndoList()->Undo());
    EXPECT_EQ(GlyphA().GetAdvance(), advance);
    EXPECT_EQ(mView->GetAdvancePosition(), o.x + advance);
    ASSERT_TRUE(mView->GetUndoList()->Redo());
    EXPECT_EQ(GlyphA().GetAdvance(), advance + 2);
}

TEST_F(MetricLinesTest, CtrlDragOfTheAdvanceLineWidensEveryGlyph)
{
    const PixPoint o = mView->GetGlyphOrigin();
    const int32_t b = GlyphNamed("B"), z = GlyphNamed("z");
    const int32_t advanceA = GlyphA().GetAdvance(), advanceB = Font().GetGlyph(b)->GetAdvance(),
                  advanceZ = Font().GetGlyph(z)->GetAdvance();
    const int32_t viewUndo = ViewUndoCount(), docUndo = DocUndoCount();
    const CPoint from = VerticalLineAt(mView->GetAdvancePosition(), o.y - 3);
    Drag(from, CPoint(from.x + 16, from.y), MK_CONTROL);
    EXPECT_EQ(GlyphA().GetAdvance(), advanceA + 2);
    EXPECT_EQ(Font().GetGlyph(b)->GetAdvance(), advanceB + 2);
    EXPECT_EQ(Font().GetGlyph(z)->GetAdvance(), advanceZ + 2);
    EXPECT_EQ(mView->GetAdvancePosition(), o.x + advanceA + 2) << "the view follows";
    EXPECT_EQ(ViewUndoCount(), viewUndo + 1);
    EXPECT_EQ(DocUndoCount(), docUndo + 1);
    EXPECT_EQ(mView->GetGlyphNumber(), GlyphNamed("A")) << "still the same glyph, not reloaded";

    // Undo gives every glyph its width back and the view its line.
    ASSERT_TRUE(mView->GetUndoList()->Undo());
    EXPECT_EQ(Font().GetGlyph(b)->GetAdvance(), advanceB);
    EXPECT_EQ(GlyphA().GetAdvance(), advanceA);
    EXPECT_EQ(mView->GetAdvancePosition(), o.x + advanceA);
    // A later store of the glyph keeps the restored width.
    mView->StoreGlyph();
    EXPECT_EQ(GlyphA().GetAdvance(), advanceA);
}

TEST_F(MetricLinesTest, FontWideLinesChangeTheFontWithOrWithoutCtrl)
{
    const PixPoint o = mView->GetGlyphOrigin();
    CFontDimensions& d = Font().GetDimensions();
    struct Case
    {
        const char* what;
        int32_t CFontDimensions::*field;
        int32_t y;    // the line's image y
        int32_t move; // image pixels, down positive
        UINT keys;
        int32_t change;
    };
    // Lines on one place: the later one is grabbed (caps height over the
    // ascender at first), so the caps height moves away first.
    const Case cases[] = {
        {"caps height up", &CFontDimensions::CAP_HEIGHT, o.y - 5, -2, 0, +2},
        {"ascender up", &CFontDimensions::FONT_ASCENT, o.y - 5, -1, 0, +1},
        {"ascender up with Ctrl", &CFontDimensions::FONT_ASCENT, o.y - 6, -1, MK_CONTROL, +1},
        {"descender down", &CFontDimensions::FONT_DESCENT, o.y + 1, 2, 0, +2},
        {"x-height up", &CFontDimensions::X_HEIGHT, o.y - 4, -2, 0, +2},
    };
    for (const Case& c : cases) {
        const int32_t before = d.*c.field;
        const int32_t viewUndo = ViewUndoCount();
        // Right of the glyph's advance, clear of the vertical lines.
        const CPoint from = HorizontalLineAt(c.y, mView->GetAdvancePosition() + 2);
        Drag(from, CPoint(from.x, from.y + 8 * c.move), c.keys);
        EXPECT_EQ(d.*c.field, before + c.change) << c.what;
        EXPECT_EQ(ViewUndoCount(), viewUndo + 1) << c.what;
    }
    // Undo in the view, last first, restores the font's values.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(mView->GetUndoList()->Undo());
    EXPECT_EQ(d.FONT_ASCENT, 5);
    EXPECT_EQ(d.FONT_DESCENT, 1);
    EXPECT_EQ(d.CAP_HEIGHT, 5);
    EXPECT_EQ(d.X_HEIGHT, 4);
}

TEST_F(MetricLinesTest, OriginLinesMoveTheGlyphOriginNotItsPixels)
{
    const PixPoint o = mView->GetGlyphOrigin();
    CGlyph& a = GlyphA();
    const int32_t x0 = a.GetXOffset(), y0 = a.GetYOffset(), advance = a.GetAdvance();

    // The horizontal origin one pixel right: the ink starts one pixel
    // earlier relative to it and the advance (its end fixed) shrinks.
    const CPoint left = VerticalLineAt(o.x, o.y - 3);
    Drag(left, CPoint(left.x + 8, left.y), 0);
    EXPECT_EQ(mView->GetGlyphOrigin().x, o.x + 1);
    EXPECT_EQ(GlyphA().GetXOffset(), x0 - 1);
    EXPECT_EQ(GlyphA().GetAdvance(), advance - 1);

    // The baseline one pixel down: the ink sits one pixel higher.
    const CPoint base = HorizontalLineAt(o.y, mView->GetAdvancePosition() + 2);
    Drag(base, CPoint(base.x, base.y + 8), 0);
    EXPECT_EQ(mView->GetGlyphOrigin().y, o.y + 1);
    EXPECT_EQ(GlyphA().GetYOffset(), y0 + 1);
    // The pixels of the image did not move.
    EXPECT_EQ(mView->GetImage()->GetPixel(o.x + 1, o.y - 5), 1u);

    ASSERT_TRUE(mView->GetUndoList()->Undo());
    ASSERT_TRUE(mView->GetUndoList()->Undo());
    EXPECT_EQ(mView->GetGlyphOrigin().x, o.x);
    EXPECT_EQ(mView->GetGlyphOrigin().y, o.y);
    EXPECT_EQ(GlyphA().GetXOffset(), x0);
    EXPECT_EQ(GlyphA().GetYOffset(), y0);
    EXPECT_EQ(GlyphA().GetAdvance(), advance);
}

TEST_F(MetricLinesTest, ReleasingWhereItStartedRecordsNothing)
{
    const PixPoint o = mView->GetGlyphOrigin();
    const int32_t viewUndo = ViewUndoCount(), docUndo = DocUndoCount();
    const CPoint from = VerticalLineAt(mView->GetAdvancePosition(), o.y - 3);
    Drag(from, CPoint(from.x + 2, from.y), 0); // less than half a zoomed pixel
    EXPECT_EQ(ViewUndoCount(), viewUndo);
    EXPECT_EQ(DocUndoCount(), docUndo);
    EXPECT_EQ(GlyphA().GetAdvance(), 4);
}

TEST_F(MetricLinesTest, ShiftClickSnapsTheDescenderToTheInk)
{
    // "A" has ink in rows origin - 5 .. origin - 1; the descender is at
    // origin + 1, so it moves up by 1 to the ink's bottom edge.
    const PixPoint o = mView->GetGlyphOrigin();
    CFontDimensions& d = Font().GetDimensions();
    ASSERT_EQ(d.FONT_DESCENT, 1);
    const int32_t viewUndo = ViewUndoCount();
    const CPoint at = HorizontalLineAt(o.y + 1, mView->GetAdvancePosition() + 2);
    mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(d.FONT_DESCENT, 0) << "changed on the press";
    EXPECT_EQ(ViewUndoCount(), viewUndo + 1);
    mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(at.x, at.y + 40));
    mView->SendMessage(WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(at.x, at.y + 40));
    EXPECT_EQ(d.FONT_DESCENT, 0) << "no drag after a snap";
    EXPECT_EQ(ViewUndoCount(), viewUndo + 1);
}

TEST_F(MetricLinesTest, LinesAreGrabbedOnlyWhileShownAndWithTheTool)
{
    const PixPoint o = mView->GetGlyphOrigin();
    const int32_t advance = GlyphA().GetAdvance();
    const CPoint from = VerticalLineAt(mView->GetAdvancePosition(), o.y - 3);

    // Glyph metrics hidden: the advance line does not react.
    ASSERT_TRUE(Command(kCmdShowGlyphMetrics));
    Drag(from, CPoint(from.x + 16, from.y), 0);
    EXPECT_EQ(GlyphA().GetAdvance(), advance);
    ASSERT_TRUE(Command(kCmdShowGlyphMetrics));

    // Without the metrics tool only the legend grabs a line.
    mView->SelectTool(kSelectToolId);
    mView->ReleaseTool();
    Drag(from, CPoint(from.x + 16, from.y), 0);
    EXPECT_EQ(GlyphA().GetAdvance(), advance);
    for (int32_t i = 1; i <= mView->GetHotLines().GetCount(); ++i)
        EXPECT_EQ(mView->GetHotLines().GetGroup(i)->m_tool, nullptr);
}

TEST_F(MetricLinesTest, LinesStandWhereTheMetricsAre)
{
    // Seven lines in three groups, in order; positions in image pixels.
    const PixPoint o = mView->GetGlyphOrigin();
    CHotLinesList& list = mView->GetHotLines();
    ASSERT_EQ(list.GetCount(), 3);
    struct Expect
    {
        int group, line;
        int32_t position;
        bool vertical;
        int16_t legend;
    };
    const Expect expected[] = {
        {1, 1, mView->GetAdvancePosition(), true, 5}, {1, 2, o.x, true, 4},     {2, 1, o.y, false, 6},
        {3, 1, o.y - 5, false, 1},                    {3, 2, o.y + 1, false, 2}, {3, 3, o.y - 5, false, 3},
        {3, 4, o.y - 4, false, 0},
    };
    for (const Expect& e : expected) {
        ASSERT_LE(e.line, list.GetGroup(e.group)->GetCount());
        CHotLine* line = list.GetGroup(e.group)->GetLine(e.line);
        EXPECT_EQ(line->GetValue(), e.position) << e.group << "." << e.line;
        EXPECT_EQ(line->IsVertical(), e.vertical) << e.group << "." << e.line;
        EXPECT_EQ(line->GetLegendIndex(), e.legend) << e.group << "." << e.line;
        int32_t flag = -1;
        EXPECT_EQ(line->QueryLineFlag(flag), 1);
        EXPECT_EQ(flag, e.vertical ? 1 : 0);
    }
}

TEST_F(MetricLinesTest, ADepthChangeReloadsTheGlyphAndDropsTheViewsUndo)
{
    const PixPoint o = mView->GetGlyphOrigin();
    const CPoint from = VerticalLineAt(mView->GetAdvancePosition(), o.y - 3);
    Drag(from, CPoint(from.x + 8, from.y), 0);
    ASSERT_EQ(ViewUndoCount(), 1);
    // A pixel changed in the view but not stored is dropped too.
    mView->GetImage()->SetPixel(o.x + 3, o.y - 5, 1);
    mView->SetImageDirty(1);
    mDocument->SendToListeners(kMsgDepthChanged, nullptr);
    EXPECT_EQ(ViewUndoCount(), 0);
    EXPECT_EQ(mView->GetGlyphNumber(), GlyphNamed("A"));
    EXPECT_EQ(mView->GetImage()->GetPixel(mView->GetGlyphOrigin().x + 3, mView->GetGlyphOrigin().y - 5), 0u);
    EXPECT_EQ(mView->GetAdvancePosition(), mView->GetGlyphOrigin().x + GlyphA().GetAdvance());
    EXPECT_EQ(GlyphA().GetAdvance(), 5) << "the stored drag stays";
}
