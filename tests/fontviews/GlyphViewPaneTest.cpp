// The glyph preview pane: its zoom arithmetic, the glyph drawn into its back
// buffer, the marker dragged and reset with the parent told, and the shown
// glyph following the document's renumbering, insertion and deletion.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CGlyphViewPane.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
class NoWindow : public CFontDocumentWindow
{
public:
    void SetTitle(const std::string&) override {}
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

// Records the marker values posted to it.
class MarkerParent : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kMsgMarkerMoved)
            values.push_back(int32_t(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int32_t> values;
};

// Rows of glyph "A" of misc4x6.bdf (BBX 4 6 0 -1), top row first.
const char* const kGlyphA[] = {".X..", "X.X.", "XXX.", "X.X.", "X.X.", "...."};

void Pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

std::filesystem::path FontPath() { return std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"; }

class GlyphViewPaneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        SetFontDocServices(&mServices);
        mParent.CreateEx(0, "", "", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0);
        mPane.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &mParent, 1368);
    }
    void TearDown() override
    {
        mPane.SetDocument(nullptr);
        if (mPane.IsWindow())
            mPane.DestroyWindow();
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
        mOwnFont.reset();
        SetFontDocServices(nullptr);
        Pump();
    }
    CFontDocument& Document()
    {
        if (!mDocument)
        {
            CBDFConverter converter;
            CBmpFont* font = converter.ImportPath(FontPath());
            EXPECT_NE(font, nullptr);
            CFontHandler* handler = CFontHandler::CreateForFont(font, false);
            mDocument = CFontDocument::Create(*handler);
        }
        return *mDocument;
    }
    CBmpFont& OwnFont()
    {
        if (!mOwnFont)
        {
            CBDFConverter converter;
            mOwnFont.reset(converter.ImportPath(FontPath()));
        }
        return *mOwnFont;
    }
    // Paints the pane into its back buffer now.
    void Paint()
    {
        mPane.Invalidate();
        mPane.UpdateWindow();
    }
    CPoint MarkerPoint() const
    {
        const int32_t at = mPane.MarkerPosition();
        return mPane.IsMarkerHorizontal() ? CPoint(50, at) : CPoint(at, 50);
    }

    DocServices mServices;
    CFontDocument* mDocument = nullptr;
    std::unique_ptr<CBmpFont> mOwnFont;
    MarkerParent mParent;
    CGlyphViewPane mPane;
};
} // namespace

TEST(GlyphViewPaneZoom, FitsCellsAndConvertsBothWays)
{
    struct Fit
    {
        int32_t cellW, cellH, w, h;
        int16_t zoom;
    } fits[] = {
        {10, 10, 100, 100, 10}, // enlarged by the smaller factor
        {10, 20, 100, 100, 5},
        {10, 10, 15, 15, 1},    // fits as it is
        {10, 10, 5, 5, -2},     // halved
        {30, 30, 10, 10, -3},   // a third
        {100, 100, 10, 10, -3}, // never reduced below the limit
        {0, 0, 10, 10, 10},     // an empty cell counts as one pixel
    };
    for (const Fit& f : fits)
        EXPECT_EQ(CGlyphViewPane::FitZoom(f.cellW, f.cellH, f.w, f.h, 3), f.zoom)
            << f.cellW << "x" << f.cellH << " in " << f.w << "x" << f.h;

    struct Scale
    {
        int32_t distance;
        int16_t zoom;
        int32_t value;
    } scales[] = {{9, 4, 2}, {9, -2, 18}, {-9, 4, -2}, {9, 1, 9}, {7, 2, 3}, {0, 3, 0}};
    for (const Scale& s : scales)
        EXPECT_EQ(CGlyphViewPane::ScaleToGlyph(s.distance, s.zoom), s.value) << s.distance << " at " << s.zoom;
    EXPECT_EQ(CGlyphViewPane::ScaleToView(3, 4), 12);
    EXPECT_EQ(CGlyphViewPane::ScaleToView(18, -2), 9);
    EXPECT_EQ(CGlyphViewPane::ScaleToView(5, 1), 5);
}

TEST_F(GlyphViewPaneTest, PaintsTheGlyphsPixelsAroundTheDrawingOrigin)
{
    CBmpFont& font = OwnFont();
    const int32_t a = font.FindGlyphByName("A", false).glyph;
    ASSERT_GE(a, 0);
    mPane.SetGlyph(a, 0x41, &font);
    EXPECT_EQ(mPane.GetFont(), &font); // no document: the given font stays
    Paint();
    const int16_t zoom = mPane.GetZoom();
    ASSERT_GE(zoom, 2);
    const CPoint origin = mPane.GetDrawingOrigin();
    const QImage& surface = mPane.GetSurface();
    // Glyph row r lies 5 - r pixels above the baseline (yOffset -1, height 6).
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t x = 0; x < 4; ++x)
        {
            const int32_t px = origin.x + x * zoom + zoom / 2;
            const int32_t py = origin.y + (row - 5) * zoom + zoom / 2;
            const uint32_t expected = kGlyphA[row][x] == 'X' ? 0x000000u : 0xFFFFFFu;
            EXPECT_EQ(surface.pixel(px, py) & 0xFFFFFF, expected) << "row " << row << " x " << x;
        }
    // The marker is a red line across the glyph area.
    mPane.SetMarker(-2, 0, 1);
    Paint();
    const int32_t y = mPane.GetDrawingOrigin().y + -2 * zoom;
    EXPECT_EQ(mPane.GetSurface().pixel(5, y) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(mPane.GetSurface().pixel(90, y) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(GlyphViewPaneTest, DraggingTheMarkerConvertsByTheZoomAndTellsTheParent)
{
    CBmpFont& font = OwnFont();
    mPane.SetGlyph(font.FindGlyphByName("A", false).glyph, 0, &font);
    mPane.SetMarker(0, 3, 0);
    Paint();
    // At zoom 4 a point 9 pixels right of the origin is value 2.
    mPane.SetDrawingGeometry(20, 60, 4);
    mPane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(MarkerPoint().x + 2, 50));
    EXPECT_TRUE(mPane.IsDraggingMarker());
    mPane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(29, 50));
    EXPECT_EQ(mPane.GetMarkerValue(), 2);
    // At zoom -2 the same point is value 18.
    mPane.SetDrawingGeometry(20, 60, -2);
    mPane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(29, 50));
    EXPECT_EQ(mPane.GetMarkerValue(), 18);
    mPane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(29, 50));
    EXPECT_FALSE(mPane.IsDraggingMarker());
    Pump();
    // Each change and the end of the drag are posted.
    EXPECT_EQ(mParent.values, (std::vector<int32_t>{2, 18, 18}));
    // A move without a drag changes nothing.
    mPane.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 50));
    EXPECT_EQ(mPane.GetMarkerValue(), 18);
}

TEST_F(GlyphViewPaneTest, CtrlClickOnTheMarkerRestoresTheDefaultOnce)
{
    CBmpFont& font = OwnFont();
    mPane.SetGlyph(font.FindGlyphByName("A", false).glyph, 0, &font);
    mPane.SetMarker(5, 2, 1);
    Paint();
    // A click away from the marker does nothing.
    const CPoint on = MarkerPoint();
    mPane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(on.x, on.y + 3));
    mPane.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(on.x, on.y + 3));
    Pump();
    EXPECT_EQ(mPane.GetMarkerValue(), 5);
    EXPECT_TRUE(mParent.values.empty());

    mPane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(on.x, on.y + 1));
    EXPECT_FALSE(mPane.IsDraggingMarker());
    mPane.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(on.x, on.y + 1));
    Pump();
    EXPECT_EQ(mPane.GetMarkerValue(), 2);
    EXPECT_EQ(mParent.values, (std::vector<int32_t>{2}));

    mPane.ClearMarker();
    EXPECT_FALSE(mPane.IsMarkerEnabled());
    EXPECT_EQ(mPane.GetMarkerValue(), 0);
    EXPECT_EQ(mPane.GetMarkerDefault(), 0);
}

TEST_F(GlyphViewPaneTest, WithADocumentItsFontIsUsedAndTheGlyphFollowsTheDocument)
{
    CFontDocument& document = Document();
    mPane.SetDocument(&document);
    mPane.SetGlyph(5, 7, &OwnFont());
    EXPECT_EQ(mPane.GetFont(), document.GetFont());
    EXPECT_EQ(mPane.GetCurrentEntry().glyph, 5);
    EXPECT_EQ(mPane.GetCurrentEntry().slot, 7);

    // Deleting glyphs 1 and 4 leaves the pane on the same glyph, now 3.
    GlyphIndexesArray deleted;
    deleted.Add(1);
    deleted.Add(4);
    document.SendToListeners(kMsgGlyphsDeleted, &deleted);
    EXPECT_EQ(mPane.GetGlyph(), 3);
    // Insertion at or below moves it up.
    int32_t inserted = 3;
    document.SendToListeners(kMsgGlyphInserted, &inserted);
    EXPECT_EQ(mPane.GetGlyph(), 4);
    inserted = 9;
    document.SendToListeners(kMsgGlyphInserted, &inserted);
    EXPECT_EQ(mPane.GetGlyph(), 4);
    // A lower glyph deleted lowers it; its own deletion clears it.
    int32_t gone = 0;
    document.SendToListeners(kMsgGlyphDeleted, &gone);
    EXPECT_EQ(mPane.GetGlyph(), 3);
    gone = 3;
    document.SendToListeners(kMsgGlyphDeleted, &gone);
    EXPECT_EQ(mPane.GetGlyph(), -1);
    EXPECT_EQ(mPane.GetCode(), 0);

    // Renumbering takes the glyph's new number; a list with it clears it.
    mPane.SetGlyph(2, 9, nullptr);
    GlyphIndexesArray table;
    for (int32_t n : {4, 5, 0, 1})
        table.Add(n);
    document.SendToListeners(kMsgGlyphsRenumbered, &table);
    EXPECT_EQ(mPane.GetGlyph(), 0);
    EXPECT_EQ(mPane.GetCode(), 0);
    GlyphIndexesArray withIt;
    withIt.Add(0);
    document.SendToListeners(kMsgGlyphsDeleted, &withIt);
    EXPECT_EQ(mPane.GetGlyph(), -1);

    mPane.SetGlyph(6, 1, nullptr);
    document.SendToListeners(kMsgFontClosing, nullptr);
    EXPECT_EQ(mPane.GetGlyph(), -1);
    EXPECT_EQ(mPane.GetFont(), document.GetFont());
}
