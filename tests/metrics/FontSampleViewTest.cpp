// The sample view of the metrics window: text forms, modes, zoom, layout,
// painting of a real font, scrolling, the document's broadcasts and the
// metric hot lines; the container with its bottom bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"
#include "metrics/PreviewExportHooks.h"
#include "pixmap/PixMapPNG.h"
#include "core/CStorageManager.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "tests/common/RunCommand.h"
#include "metrics/CFontSampleView.h"
#include "metrics/CFontSampleViewHotLines.h"
#include "metrics/CFontSampleViewMM.h"
#include "pixmap/CPixMap.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/metrics/SampleDocumentSupport.h"
#include "tests/metrics/SampleViewFixture.h"
#include "ui/canvas/CDrawResources.h"
#include "tests/common/ReferenceCounts.h"

using namespace metricstest;

namespace
{
TEST_F(SampleViewTest, ZoomCodesConvertBothWays)
{
    Open(MakeFont(3));
    struct Case
    {
        int code, factor, view12;
    };
    const Case cases[] = {{1, -5, 2}, {2, -4, 3}, {3, -3, 4}, {4, -2, 6}, {5, 1, 12},
                          {6, 2, 24}, {7, 3, 36}, {9, 5, 60}, {10, 6, 72}};
    for (const Case& c : cases)
    {
        mView->SetZoom(c.code, false);
        EXPECT_EQ(mView->ZoomFactor(), c.factor) << c.code;
        EXPECT_EQ(mView->ToView(12), c.view12) << c.code;
        EXPECT_EQ(mView->ToFont(c.factor < 0 ? 2 : 24), c.factor < 0 ? 2 * -c.factor : 24 / c.factor);
        EXPECT_EQ(CFontSampleView::LastZoom(), c.code);
    }
}

TEST_F(SampleViewTest, LayoutMetricsLinesAndSize)
{
    Open(MakeFont(3));
    mView->SetTextFromString("AB");
    EXPECT_EQ(mView->GetAscentOffset(), 12); // 10 + 5 / 2
    EXPECT_EQ(mView->GetLineHeight(), 18);   // 12 + 2 + 3 + 1
    EXPECT_EQ(mView->GetMargin(), 20);
    const auto& items = mView->GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].x, 20);
    EXPECT_EQ(items[1].x, 32);
    EXPECT_EQ(items[0].baseline, 32);
    EXPECT_EQ(items[0].cell.left, 20);
    EXPECT_EQ(items[0].cell.right, 33);
    EXPECT_EQ(items[0].cell.top, 20);
    EXPECT_EQ(items[0].cell.bottom, 38);
    const SIZE one = mView->GetContentSize();
    EXPECT_EQ(one.cx, 44);
    EXPECT_EQ(one.cy, 32 + 3 + 5);
    // A final line break adds one line.
    mView->SetTextFromString("AB\\n");
    EXPECT_EQ(mView->GetContentSize().cy, one.cy + 18);
    // Zoomed out: a 12-pixel advance is 2 view pixels.
    mView->SetZoom(1, true);
    EXPECT_EQ(mView->GetMargin(), 100);
    EXPECT_EQ(mView->GetItems()[1].cell.left - mView->GetItems()[0].cell.left, 2);
    // Empty sample: nothing to show.
    mView->ClearText(true);
    EXPECT_EQ(mView->GetContentSize().cx, 0);
    EXPECT_EQ(mView->GetContentSize().cy, 0);
}

TEST_F(SampleViewTest, KerningMovesPenOutsideMetricsMode)
{
    CBmpFont* font = MakeFont(3);
    Open(font);
    mDocument->SetKerningPair(0, 1, -3, false);
    mView->SetTextFromString("AB");
    EXPECT_EQ(mView->GetItems()[1].x, 29);
    EXPECT_EQ(mView->GetItems()[1].kerning, -3);
    mView->SetMode(kSampleModeMetrics, false, true);
    EXPECT_EQ(mView->GetItems()[1].x, 32);
    EXPECT_EQ(mView->GetItems()[1].kerning, -3);
}

TEST_F(SampleViewTest, WrappingPutsAWideGlyphOnALineOfItsOwn)
{
    Open(MakeFont(3), 50, 200);
    mView->m_wrapping = true;
    mView->SetTextFromString("ABA");
    const auto& items = mView->GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].line, 0);
    EXPECT_EQ(items[1].line, 1);
    EXPECT_EQ(items[2].line, 2);
    EXPECT_EQ(items[1].x, 20);
}

TEST_F(SampleViewTest, StoredLinesAndGlyphIdentifierText)
{
    Open(MakeFont(4));
    // Unknown characters are skipped; backslash-n breaks the line.
    mView->SetTextFromString("AzB\\nC");
    EXPECT_EQ(Glyphs(), "0,1,|2,");
    mView->SampleLines() = {"CA", "B\\n\\nA"};
    mView->SetTextFromLine(1);
    EXPECT_EQ(Glyphs(), "1,||0,");
    mView->SetTextFromLine(7); // no such line: unchanged
    EXPECT_EQ(Glyphs(), "1,||0,");

    mView->ClearText(false);
    mView->AppendGlyph(2, false);
    mView->AppendGlyph(3, false); // "a.b", no code point
    mView->AppendLineBreak();
    mView->AppendGlyph(0, true);
    std::string text;
    mView->GetGlyphNameText(text);
    EXPECT_EQ(text, "\\U0043\\Na%2Eb\\n\\U0041");
    EXPECT_EQ(mView->GetTextBox(), "C/a.b \nA");

    mView->SetGlyphNameText("junk" + text + "\\U0100\\Nnothing\\Q\\n", false);
    EXPECT_EQ(Glyphs(), "2,3,|0,|");
}

TEST_F(SampleViewTest, FollowsGlyphInsertionsDeletionsAndClosing)
{
    Open(MakeFont(5));
    mView->SetTextFromString("ACD");
    EXPECT_EQ(Glyphs(), "0,2,3,");
    mView->OnGlyphInserted(1);
    EXPECT_EQ(Glyphs(), "0,3,4,");
    mView->OnGlyphDeleted(3);
    EXPECT_EQ(Glyphs(), "0,3,");
    GlyphIndexesArray list;
    list.Add(0);
    list.Add(1);
    mView->OnGlyphsDeleted(list);
    EXPECT_EQ(Glyphs(), "1,");
    GlyphIndexesArray map;
    for (int32_t i : {4, 0, 1, 2, 3})
        map.Add(i);
    mView->OnGlyphsRenumbered(map);
    EXPECT_EQ(Glyphs(), "0,");
    mView->OnFontClosing();
    EXPECT_EQ(Glyphs(), "");
    EXPECT_EQ(mView->GetCaret(), -1);
}

TEST_F(SampleViewTest, ModesHotLinesAndTableMode)
{
    Open(MakeFont(3));
    mView->m_showMetrics = true;
    mView->m_showBaselines = true;
    mView->SetMode(kSampleModePreview, false, true);
    EXPECT_EQ(mView->HotLines().GetCount(), 0);
    mView->SetMode(kSampleModeMetrics, false, true);
    ASSERT_EQ(mView->HotLines().GetCount(), 2);
    EXPECT_EQ(mView->HotLines().GetGroup(1)->GetCount(), 4);
    EXPECT_EQ(mView->HotLines().GetGroup(2)->GetCount(), 1);
    EXPECT_EQ(mView->GetTableMode(), kSampleModeMetrics);
    mView->SetMode(kSampleModePreview, false, true);
    EXPECT_EQ(mView->GetTableMode(), kSampleModeMetrics);
    mView->SetMode(kSampleModeKerning, false, true);
    EXPECT_EQ(mView->GetTableMode(), kSampleModeKerning);
    mView->OnCommand(ID_SAMPLE_METRICS); // metrics off, baseline on
    ASSERT_EQ(mView->HotLines().GetCount(), 1);
    EXPECT_NE(dynamic_cast<CFSHL_GlyphMetricsGroup*>(mView->HotLines().GetGroup(1)), nullptr);
    mView->OnCommand(ID_SAMPLE_MODE_PREVIEW + 1);
    EXPECT_EQ(mView->GetMode(), kSampleModeText);
}

TEST_F(SampleViewTest, DraggingTheAscenderLineChangesTheFontWithUndo)
{
    Open(MakeFont(3));
    mView->m_showMetrics = true;
    mView->SetTextFromString("AB");
    mView->SetCaret(0);
    mView->SetMode(kSampleModeMetrics, false, true);
    // Ascender at baseline 32 - 10 = 22 view pixels.
    CHotLine* ascender = mView->HotLines().GetGroup(1)->GetLine(1);
    int32_t thickness = 0;
    EXPECT_EQ(ascender->GetViewPosition(thickness), 22);
    auto lparam = [](int x, int y) { return LPARAM(MAKELONG(x, y)); };
    // The line is taken at its legend.
    RECT legend;
    ascender->GetLegendRect(mView->GetClientRect(), legend);
    const int x = (legend.left + legend.right) / 2, y = (legend.top + legend.bottom) / 2;
    mDocument->SetModified(false);
    // A press and release without movement changes nothing.
    mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lparam(x, y));
    mView->SendMessage(WM_LBUTTONUP, 0, lparam(x, y));
    EXPECT_EQ(Font()->GetDimensions().FONT_ASCENT, 10);
    EXPECT_FALSE(mDocument->IsModified());
    mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lparam(x, y));
    mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, lparam(x, y - 3));
    mView->SendMessage(WM_LBUTTONUP, 0, lparam(x, y - 3));
    EXPECT_EQ(Font()->GetDimensions().FONT_ASCENT, 13);
    EXPECT_TRUE(mDocument->IsModified());
    // The line follows the font on the next layout.
    EXPECT_EQ(ascender->GetViewPosition(thickness), 22);
    // One drag is one undo step: undo gives the old ascent back, redo the new.
    ASSERT_TRUE(mDocument->GetUndoList().CanUndo());
    EXPECT_TRUE(mDocument->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(Font()->GetDimensions().FONT_ASCENT, 10);
    EXPECT_FALSE(mDocument->GetUndoList().CanUndo());
    EXPECT_TRUE(mDocument->ExecuteCommand(kCmdEditRedo, 0));
    EXPECT_EQ(Font()->GetDimensions().FONT_ASCENT, 13);
}

TEST_F(SampleViewTest, ScrollByKeepsEvenPositionsWithinLimits)
{
    Open(MakeFont(3), 60, 40);
    mView->SetTextFromString("ABCABCABC\\nA\\nB\\nC");
    ASSERT_GT(mView->GetContentSize().cx, 60);
    EXPECT_TRUE(mView->ScrollBy(1, 0, true));
    EXPECT_EQ(mView->GetScroll().x, 2);
    EXPECT_TRUE(mView->ScrollBy(-3, 0, true));
    EXPECT_EQ(mView->GetScroll().x, 0);
    EXPECT_FALSE(mView->ScrollBy(-2, 0, true));
    mView->ScrollBy(100000, 100000, true);
    const CRect client = mView->GetClientRect();
    EXPECT_EQ(mView->GetScroll().x, mView->GetContentSize().cx - client.Width());
    EXPECT_EQ(mView->GetScroll().y, mView->GetContentSize().cy + 10 - client.Height());
    mView->SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(mView->GetScroll().y, 0);
    EXPECT_EQ(mView->FontToView(20, 0), 20 - mView->GetScroll().x);
}

TEST_F(SampleViewTest, PaintsARealFontsGlyphs)
{
    OpenMisc6x10(200, 60);
    mView->m_background = RGB(255, 255, 255);
    mView->SetTextFromString("H");
    ASSERT_EQ(mView->GetItems().size(), 1u);
    for (int zoom : {5, 7})
    {
        mView->SetZoom(zoom, true);
        mView->Invalidate(TRUE);
        mView->UpdateWindow();
        const QImage& s = mView->GetSurface();
        const SSampleItem& item = mView->GetItems()[0];
        CGlyph* g = Font()->GetGlyph(item.glyph);
        CPixMap pm;
        g->GetPixMap(pm, false);
        Font()->SetupPixMap(pm);
        const int f = mView->ZoomFactor();
        int black = 0;
        for (int32_t y = pm.Bounds().top; y < pm.Bounds().bottom; ++y)
            for (int32_t x = pm.Bounds().left; x < pm.Bounds().right; ++x)
            {
                const bool ink = pm.GetPixel(x, y) != pm.WhiteValue();
                const int vx = mView->ToView(item.x + x) + f / 2, vy = mView->ToView(item.baseline + y) + f / 2;
                EXPECT_EQ(s.pixel(vx, vy) & 0xFFFFFF, ink ? 0u : 0xFFFFFFu) << x << "," << y << " zoom " << zoom;
                black += ink;
            }
        EXPECT_GT(black, 5);
        EXPECT_EQ(s.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    }
}

// Without stored values the view shows side bearings and the underline and
// does not wrap; the side bearings are marked under the baseline from the
// origin to the ink and from the ink to the advance, in every mode but Preview.
TEST_F(SampleViewTest, SideBearingsAreShownByDefaultAndMarked)
{
    OpenMisc6x10(200, 60);
    CFontSampleView fresh;
    EXPECT_TRUE(fresh.m_showSidebearings);
    EXPECT_TRUE(fresh.m_showUnderline);
    EXPECT_FALSE(fresh.m_wrapping);
    mView->LoadSettings();
    EXPECT_TRUE(mView->m_showSidebearings);
    EXPECT_TRUE(mView->m_showUnderline);
    EXPECT_FALSE(mView->m_wrapping);

    mView->m_background = RGB(255, 255, 255);
    mView->SetTextFromString("H");
    mView->SetZoom(7, true);
    ASSERT_EQ(mView->GetItems().size(), 1u);
    const COLORREF mark = CFontSampleView::kSidebearingColour;
    const QRgb markRgb = qRgb(GetRValue(mark), GetGValue(mark), GetBValue(mark)) & 0xFFFFFF;
    auto marked = [&](int mode, bool show) {
        mView->SetMode(mode, false, false);
        mView->m_showSidebearings = show;
        mView->Invalidate(TRUE);
        mView->UpdateWindow();
        const QImage& s = mView->GetSurface();
        const SSampleItem& item = mView->GetItems()[0];
        const int y = mView->FontToView(item.baseline, 1);
        int count = 0, expected = 0;
        const int from = mView->FontToView(item.x, 0), to = mView->FontToView(item.x + item.advance, 0);
        for (int x = from; x < to; ++x) {
            const bool side = x < item.ink.left || x >= item.ink.right;
            expected += side;
            if ((s.pixel(x, y) & 0xFFFFFF) == markRgb) {
                ++count;
                EXPECT_TRUE(side) << "mark over the ink at " << x;
            }
        }
        EXPECT_GT(expected, 0);
        return std::make_pair(count, expected);
    };
    auto shown = marked(kSampleModeText, true);
    EXPECT_EQ(shown.first, shown.second);
    shown = marked(kSampleModeMetrics, true);
    EXPECT_EQ(shown.first, shown.second);
    EXPECT_EQ(marked(kSampleModeText, false).first, 0);
    EXPECT_EQ(marked(kSampleModePreview, true).first, 0);
}

// An xfonts-base font read from its installed PCF file: pen positions,
// advances, baselines and ink boxes of a two-line sample equal those computed
// from pcf2bdf's BDF of the same file, read by a parser of this test.
struct SBdfChar
{
    int32_t dwidth = 0, w = 0, h = 0, xoff = 0, yoff = 0;
};
struct SBdfFont
{
    int32_t ascent = 0, descent = 0;
    std::map<int32_t, SBdfChar> chars;
};

SBdfFont ParseBdf(const std::string& text)
{
    SBdfFont font;
    std::istringstream in(text);
    std::string line;
    int32_t encoding = -1;
    SBdfChar current;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "FONT_ASCENT")
            words >> font.ascent;
        else if (key == "FONT_DESCENT")
            words >> font.descent;
        else if (key == "STARTCHAR")
            current = SBdfChar{}, encoding = -1;
        else if (key == "ENCODING")
            words >> encoding;
        else if (key == "DWIDTH")
            words >> current.dwidth;
        else if (key == "BBX")
            words >> current.w >> current.h >> current.xoff >> current.yoff;
        else if (key == "ENDCHAR" && encoding >= 0)
            font.chars[encoding] = current;
    }
    return font;
}

TEST_F(SampleViewTest, LayoutOfAnXFontMatchesItsBdfFromPcf2bdf)
{
    const std::filesystem::path pcf = "/usr/share/fonts/X11/misc/9x15-ISO8859-1.pcf.gz";
    ASSERT_TRUE(std::filesystem::exists(pcf)) << "xfonts-base is missing";
    TempFolder scratch;
    const std::filesystem::path bdf = scratch.Path() / "font.bdf";
    ASSERT_EQ(pmtest::RunCommand("zcat '" + pcf.string() + "' > '" + (scratch.Path() / "font.pcf").string() +
                                 "' && pcf2bdf -o '" + bdf.string() + "' '" + (scratch.Path() / "font.pcf").string() +
                                 "'"),
              0)
        << "pcf2bdf failed";
    std::ifstream file(bdf, std::ios::binary);
    const SBdfFont reference =
        ParseBdf(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    ASSERT_EQ(int(reference.chars.size()), pmtest::BdfCharsCount(bdf));
    CPCFConverter converter;
    Open(converter.ImportPath(pcf), 900, 200);
    ASSERT_NE(Font(), nullptr);
    const std::string text = "Wij fox, \xC3\xA6 jumps!";
    std::vector<int32_t> codes;
    for (char ch : std::string("Wij fox, # jumps!"))
        codes.push_back(ch == '#' ? 0xE6 : ch);
    for (int zoom : {5, 7, 3})
    {
        mView->SetZoom(zoom, false);
        mView->SetTextFromString(text + "\\n" + text);
        const std::vector<SSampleItem>& items = mView->GetItems();
        ASSERT_EQ(items.size(), 2 * 17u + 1);
        const int32_t leading = Font()->GetDimensions().LEADING;
        const int32_t margin = mView->ToFont(20);
        const int32_t lineHeight = reference.ascent + reference.descent + leading;
        int32_t pen = margin, line = 0, k = 0, n = 0;
        for (const SSampleItem& item : items)
        {
            const int32_t baseline = margin + reference.ascent + leading / 2 + line * lineHeight;
            if (item.glyph < 0)
            {
                pen = margin;
                ++line;
                continue;
            }
            const int32_t code = codes[size_t(n++ % codes.size())];
            ASSERT_TRUE(reference.chars.count(code)) << code;
            const SBdfChar& c = reference.chars.at(code);
            EXPECT_EQ(item.x, pen) << k;
            EXPECT_EQ(item.baseline, baseline) << k;
            EXPECT_EQ(item.advance, c.dwidth) << k;
            EXPECT_EQ(item.cell.left, mView->ToView(pen)) << k;
            if (zoom >= 5 && c.w > 0 && c.h > 0)
            {
                EXPECT_EQ(item.ink.left, mView->ToView(pen + c.xoff)) << k;
                EXPECT_EQ(item.ink.right, mView->ToView(pen + c.xoff + c.w)) << k;
                EXPECT_EQ(item.ink.bottom, mView->ToView(baseline - c.yoff)) << k;
                EXPECT_EQ(item.ink.top, mView->ToView(baseline - c.yoff - c.h)) << k;
            }
            pen += c.dwidth;
            ++k;
        }
    }
}

// Drags from a view point by dx (view pixels), in steps, with the buttons given.
void Drag(CWnd& view, int x, int y, int dx, UINT buttons = MK_LBUTTON)
{
    view.SendMessage(WM_LBUTTONDOWN, buttons, MAKELPARAM(x, y));
    view.SendMessage(WM_MOUSEMOVE, buttons, MAKELPARAM(x + dx / 2, y));
    view.SendMessage(WM_MOUSEMOVE, buttons, MAKELPARAM(x + dx, y));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y));
}

TEST_F(SampleViewTest, DraggingAdvanceSideBearingAndKerningIsOneUndoStepEach)
{
    OpenMisc6x10(400, 120);
    mView->SetZoom(7, false); // three view pixels a font pixel
    mView->SetTextFromString("AB");
    const int32_t a = mView->GetItems()[0].glyph, b = mView->GetItems()[1].glyph;
    CGlyph* glyphB = Font()->GetGlyph(b);
    const std::string before = FontBytes(*Font());
    const int32_t advance = glyphB->GetAdvance(), left = glyphB->GetXOffset(), bottom = glyphB->GetYOffset();
    const int32_t kerning = Font()->GetKerning(a, b);
    auto undoRestores = [&](const char* what) {
        ASSERT_TRUE(mDocument->GetUndoList().CanUndo()) << what;
        EXPECT_TRUE(mDocument->ExecuteCommand(kCmdEditUndo, 0)) << what;
        EXPECT_FALSE(mDocument->GetUndoList().CanUndo()) << what;
        EXPECT_TRUE(FontBytes(*Font()) == before) << what;
        mDocument->GetUndoList().Clear();
    };
    auto caret = [&](POINT& point) {
        RECT r;
        int32_t value = 0;
        EXPECT_TRUE(mView->GetCaretRect(r, point, value));
        return CRect(r);
    };

    // Metrics mode, B current: its right edge 4 font pixels to the right.
    mView->SetMode(kSampleModeMetrics, false, true);
    mView->SetCurrentItem(1);
    POINT base;
    CRect r = caret(base);
    EXPECT_EQ(mView->GetCaretLine(), 0);
    Drag(*mView, r.right, base.y, 12);
    EXPECT_EQ(glyphB->GetAdvance(), advance + 4);
    EXPECT_EQ(glyphB->GetXOffset(), left);
    undoRestores("advance");

    // The release counts where the last motion fell short of it.
    r = caret(base);
    mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right, base.y));
    mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 6, base.y));
    mView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.right + 12, base.y));
    EXPECT_EQ(glyphB->GetAdvance(), advance + 4);
    undoRestores("advance to the release");

    // Its left edge 2 to the right: the left side bearing and the advance 2 less.
    r = caret(base);
    Drag(*mView, r.left, base.y, 6);
    EXPECT_EQ(glyphB->GetXOffset(), left - 2);
    EXPECT_EQ(glyphB->GetAdvance(), advance - 2);
    EXPECT_EQ(glyphB->GetYOffset(), bottom);
    undoRestores("left side bearing");

    // A click on the current glyph changes nothing.
    r = caret(base);
    Drag(*mView, (r.left + r.right) / 2, base.y - 3, 2);
    EXPECT_FALSE(mDocument->GetUndoList().CanUndo());
    EXPECT_TRUE(FontBytes(*Font()) == before);

    // Kerning mode: the pair (A, B) 3 font pixels tighter.
    mView->SetMode(kSampleModeKerning, false, true);
    r = caret(base);
    Drag(*mView, int(mView->GetItems()[1].cell.left), base.y, -9);
    EXPECT_EQ(Font()->GetKerning(a, b), kerning - 3);
    undoRestores("kerning");
    EXPECT_EQ(Font()->GetKerning(a, b), kerning);

    // The first glyph of a line has no pair to drag.
    mView->SetCurrentItem(0);
    Drag(*mView, int(mView->GetItems()[0].cell.left), base.y, -9);
    EXPECT_FALSE(mDocument->GetUndoList().CanUndo());

    // Ctrl+arrow steps (by 5 with Shift): the kerning and the advance, one
    // undo step each; a plain arrow moves the current item.
    SendKey(*mView, Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(mView->CurrentItem(), 1);
    EXPECT_FALSE(mDocument->GetUndoList().CanUndo());
    SendKey(*mView, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Font()->GetKerning(a, b), kerning - 5);
    undoRestores("kerning step");
    mView->SetMode(kSampleModeMetrics, false, true);
    SendKey(*mView, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(glyphB->GetAdvance(), advance + 1);
    undoRestores("advance step");
}

// The exported preview: a PNG that pngcheck accepts, 30 pixels larger than
// the laid-out text, equal pixel for pixel to the view's own rendering of the
// same text at 100 %.
TEST_F(SampleViewTest, ThePreviewExportIsTheViewsRenderingAsAPng)
{
    OpenMisc6x10(400, 160);
    // The PNG writer stands in for the application's picture writers.
    constexpr uint32_t kPNG = 1;
    const SPreviewExportHooks saved = PreviewExportHooks();
    PreviewExportHooks().save = [](const std::filesystem::path& path, uint32_t type, const CPixMap& picture) {
        return type == kPNG ? SavePixMapAsPNGFile(picture, path) : int16_t(-1);
    };
    mView->m_background = RGB(250, 245, 200);
    mView->m_showUnderline = false;
    mView->SetMode(kSampleModePreview, false, false);
    mView->SetZoom(7, false);
    mView->SetTextFromString("Hello, you\\nAVA jumps");
    TempFolder scratch;
    const std::filesystem::path png = scratch.Path() / "preview.png";
    const bool exported = mView->ExportPreview(png, kPNG);
    PreviewExportHooks() = saved;
    ASSERT_TRUE(exported);
    EXPECT_EQ(mView->GetZoom(), 7);
    std::string output;
    EXPECT_EQ(pmtest::RunCommand("pngcheck '" + png.string() + "' 2>&1", &output), 0) << output;
    QImage written(QString::fromStdString(png.string()));
    ASSERT_FALSE(written.isNull());
    // The size: the text at 100 % and a 30-pixel border.
    mView->SetZoom(5, true);
    const SIZE size = mView->GetContentSize();
    ASSERT_GT(size.cx, 0);
    EXPECT_EQ(written.width(), size.cx + 30);
    EXPECT_EQ(written.height(), size.cy + 30);
    // The view painted offscreen at 100 %, unscrolled.
    mView->Invalidate(TRUE);
    mView->UpdateWindow();
    const QImage& shown = mView->GetSurface();
    ASSERT_GE(shown.width(), written.width());
    ASSERT_GE(shown.height(), written.height());
    int differences = 0, ink = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
        {
            const QRgb a = written.pixel(x, y) & 0xFFFFFF, b = shown.pixel(x, y) & 0xFFFFFF;
            differences += a != b;
            ink += a == 0;
        }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(ink, 40);
}

TEST(SampleViewContainer, PlacesHeaderViewAndBarAndUpdatesThePaneButton)
{
    TestApp();
    LoadTestCatalogues();
    InstallDrawResources(nullptr);
    CWnd parent;
    ASSERT_TRUE(parent.Create("", "", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CFontSampleViewMM mm;
    mm.m_fontWindow = 1;
    ASSERT_TRUE(mm.Create(WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 7));
    EXPECT_EQ(mm.GetBottomBar()->m_fontWindow, 1);
    mm.GetView()->m_showHeader = true;
    mm.Layout(300, 200);
    EXPECT_EQ(mm.GetHeader()->GetClientRect().Height(), kSampleHeaderHeight);
    EXPECT_EQ(mm.GetView()->GetClientRect().Height(), 200 - kSampleHeaderHeight - kSampleBottomHeight);
    mm.m_glyphPaneHidden = true;
    mm.Refresh();
    EXPECT_EQ(mm.GetBottomBar()->GetClientRect().Width(), 300 - kSampleBottomGripRoom);
    // The font window's bar has no table button; the owner tells whether
    // its pane shows.
    EXPECT_FALSE(mm.GetBottomBar()->GetTableButton().IsWindowVisible());
    bool shown = false;
    mm.m_paneShown = [&] { return shown; };
    mm.GetBottomBar()->UpdateTableButton();
    EXPECT_EQ(mm.GetBottomBar()->GetPaneButtonImage(), 366);
    EXPECT_FALSE(mm.GetBottomBar()->IsTableChecked());
    shown = true;
    mm.GetBottomBar()->UpdateTableButton();
    EXPECT_EQ(mm.GetBottomBar()->GetPaneButtonImage(), 364);
    EXPECT_TRUE(mm.GetBottomBar()->IsTableChecked());
    int toggled = 0;
    mm.m_onTogglePane = [&] { ++toggled; };
    mm.GetBottomBar()->OnCommand(ID_SAMPLE_TABLE);
    EXPECT_EQ(toggled, 1);
}
} // namespace

// Typing in Text mode: characters insert their glyphs at the caret, CR a
// line break; one the font lacks changes nothing; Backspace at the start and
// Delete at the end change nothing.
TEST_F(SampleViewTest, TypingInsertsAndDeletesAtTheCaret)
{
    Open(MakeFont(4));
    mView->ClearText(false);
    auto type = [&](UINT c) { mView->SendMessage(WM_CHAR, c, 1); };
    auto key = [&](UINT vk) { mView->SendMessage(WM_KEYDOWN, vk, 1); };
    type('A');
    EXPECT_EQ(Glyphs(), "0,");
    EXPECT_EQ(mView->GetCaret(), 1);
    type('B');
    type('\r');
    type('C');
    EXPECT_EQ(Glyphs(), "0,1,|2,");
    EXPECT_EQ(mView->GetCaret(), 4);
    // 'Z' has no glyph in this font.
    type('Z');
    EXPECT_EQ(Glyphs(), "0,1,|2,");
    key(VK_DELETE);
    EXPECT_EQ(Glyphs(), "0,1,|2,");
    key(VK_BACK);
    key(VK_BACK);
    EXPECT_EQ(Glyphs(), "0,1,");
    mView->SetCaret(0);
    key(VK_BACK);
    EXPECT_EQ(Glyphs(), "0,1,");
    key(VK_DELETE);
    EXPECT_EQ(Glyphs(), "1,");
    EXPECT_EQ(mView->GetCaret(), 0);
    type('C');
    EXPECT_EQ(Glyphs(), "2,1,");
    // Outside Text mode a character inserts nothing: it finds the glyph for
    // the current item.
    mView->SetMode(kSampleModeMetrics, false, false);
    type('A');
    EXPECT_EQ(Glyphs(), "2,0,");
}

// The current item's feedback: its edges in purple in Metrics mode (moving
// with a drag of the advance before the release), its left edge in Kerning
// mode, nothing in Text mode.
TEST_F(SampleViewTest, TheCurrentItemsEdgesAreShownAndFollowTheDrag)
{
    OpenMisc6x10(300, 120);
    mView->SetZoom(7, false);
    mView->SetTextFromString("AB");
    const QRgb purple = qRgb(102, 0, 153);
    mView->SetMode(kSampleModeMetrics, false, true);
    mView->SetCurrentItem(1);
    RECT r;
    POINT base;
    int32_t value = 0;
    ASSERT_TRUE(mView->GetCaretRect(r, base, value));
    EXPECT_EQ(value, Font()->GetGlyph(mView->GetItems()[1].glyph)->GetAdvance());
    const int y = (r.top + base.y) / 2;
    EXPECT_EQ(PaintedPixel(r.left, y), purple & 0xFFFFFFu);
    EXPECT_EQ(PaintedPixel(r.right, y), purple & 0xFFFFFFu);
    // Pressed on the right edge and moved 6 view pixels (2 font pixels): the
    // line is drawn at the new edge before the release.
    mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right, base.y));
    mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 3, base.y));
    mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 6, base.y));
    EXPECT_EQ(PaintedPixel(r.right + 6, y), purple & 0xFFFFFFu);
    mView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.right + 6, base.y));
    mDocument->ExecuteCommand(kCmdEditUndo, 0);
    // Kerning mode: the left edge; Text mode: no feedback.
    mView->SetMode(kSampleModeKerning, false, true);
    mView->SetCurrentItem(1);
    ASSERT_TRUE(mView->GetCaretRect(r, base, value));
    EXPECT_EQ(PaintedPixel(r.left, (r.top + base.y) / 2), purple & 0xFFFFFFu);
    mView->SetMode(kSampleModeText, false, true);
    const QImage& s = mView->GetSurface();
    mView->Invalidate(TRUE);
    mView->UpdateWindow();
    for (int yy = 0; yy < s.height(); ++yy)
        for (int xx = 0; xx < s.width(); ++xx)
            ASSERT_NE(s.pixel(xx, yy) & 0xFFFFFFu, purple & 0xFFFFFFu) << xx << "," << yy;
}

// A fixed-pitch font stays so while its advances agree: moving a glyph's
// bitmap keeps the mark, a changed advance makes the font proportional, its
// undo makes it fixed again.
TEST_F(SampleViewTest, AChangedAdvanceEndsTheFixedPitch)
{
    CBmpFont* font = MakeFont(3);
    font->GetStyle().SetSpacing(true, true);
    Open(font);
    mView->SetTextFromString("AB");
    mView->SetMode(kSampleModeMetrics, false, true);
    mView->SetCurrentItem(0);
    CGlyph* a = Font()->GetGlyph(0);
    mDocument->SetGlyphMetrics(0, a->GetXOffset() + 1, a->GetYOffset(), a->GetAdvance(), a->GetScalableWidth(), true);
    EXPECT_TRUE(Font()->GetStyle().IsFixedPitch());
    EXPECT_EQ(Font()->GetStyle().SPACING, 32);
    mView->NudgeCurrent(1);
    EXPECT_EQ(Font()->GetGlyph(0)->GetAdvance(), 13);
    EXPECT_FALSE(Font()->GetStyle().IsFixedPitch());
    EXPECT_EQ(Font()->GetStyle().SPACING, 8);
    // Undone, the advances agree again and the mark is back.
    mDocument->ExecuteCommand(kCmdEditUndo, 0);
    EXPECT_EQ(Font()->GetGlyph(0)->GetAdvance(), 12);
    EXPECT_EQ(Font()->GetStyle().SPACING, 32);
}

// The "Glyph Metrics" switch: on, the current item's edges with arrow marks
// at their feet; off, crosses on the baseline at the edges.
TEST_F(SampleViewTest, TheGlyphMetricsSwitchGivesArrowMarksOrCrosses)
{
    OpenMisc6x10(300, 120);
    mView->SetZoom(7, false);
    mView->SetTextFromString("AB");
    const uint32_t purple = qRgb(102, 0, 153) & 0xFFFFFFu;
    for (int mode : {kSampleModeMetrics, kSampleModeKerning})
    {
        SCOPED_TRACE(mode);
        mView->SetMode(mode, false, true);
        mView->SetCurrentItem(1);
        mView->m_showSidebearings = true;
        RECT r;
        POINT base;
        int32_t value = 0;
        ASSERT_TRUE(mView->GetCaretRect(r, base, value));
        const int32_t mid = (r.top + base.y) / 2;
        const int32_t foot = std::max(int32_t(r.bottom), int32_t(base.y) + 12) - 10;
        EXPECT_EQ(PaintedPixel(r.left, mid), purple);
        EXPECT_EQ(PaintedPixel(r.left + 3, foot), purple) << "arrow mark";
        EXPECT_NE(PaintedPixel(r.left + 6, base.y), purple);
        mView->ToggleOption(ID_SAMPLE_SIDEBEARINGS);
        EXPECT_FALSE(mView->m_showSidebearings);
        EXPECT_NE(PaintedPixel(r.left, mid), purple);
        EXPECT_NE(PaintedPixel(r.left + 3, foot), purple);
        EXPECT_EQ(PaintedPixel(r.left + 6, base.y), purple) << "cross";
        EXPECT_EQ(PaintedPixel(r.left, base.y - 6), purple) << "cross";
        if (mode == kSampleModeMetrics)
        {
            EXPECT_EQ(PaintedPixel(r.right - 6, base.y), purple) << "the right edge's cross";
        }
        mView->ToggleOption(ID_SAMPLE_SIDEBEARINGS);
    }
}
