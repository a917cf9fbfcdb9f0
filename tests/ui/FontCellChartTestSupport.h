#pragma once
// Set-up of the font cell chart tests: a font document on a small font of
// its own (cells in glyph order), a chart window with its scroll bar on a
// parent window, a pretend screen for the drag protocol, and a clock for the
// type-ahead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontIndex.h"
#include "platform/CScrollBar.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/windows/CFontCellChart.h"

namespace chart_test
{
// A colour per glyph number (never white or black), and grey for no glyph.
inline COLORREF GlyphColour(int32_t glyph)
{
    if (glyph < 0)
        return RGB(0x80, 0x80, 0x80);
    return RGB(0x10 + (glyph * 37) % 200, 0x20 + (glyph * 11) % 200, 0x30 + (glyph * 5) % 200);
}
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The chart as the font view uses it: the current glyph is the current
// cell's, a changed glyph repaints its cells, a renumbering repaints all.
// Cells are painted in a colour of their glyph when asked.
class TestChart : public CFontCellChart
{
public:
    GlyphIndexEx GetCurrentEntry() override { return GetIndexEntry(m_currentCell); }
    void DrawCell(CDrawCanvas& canvas, const RECT& rect, int32_t cell, bool isCurrent, bool isSelected,
                  intptr_t context) override
    {
        drawn.push_back(cell);
        if (!glyphColours || isSelected)
            return CFontCellChart::DrawCell(canvas, rect, cell, isCurrent, isSelected, context);
        canvas.FillSolidRect(rect, GlyphColour(NameNumber(cell)));
    }
    // N of the name "gN" of the cell's glyph; -1 when the cell has none.
    int32_t NameNumber(int32_t cell)
    {
        const int32_t glyph = GetIndexEntry(cell).glyph;
        CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
        CGlyph* g = font && glyph >= 0 ? font->GetGlyph(glyph) : nullptr;
        const std::string name = g ? g->GetName() : std::string();
        return name.size() > 1 ? std::stoi(name.substr(1)) : -1;
    }
    void OnGlyphChanged(int32_t glyph, int32_t) override
    {
        changed.push_back(glyph);
        if (!m_pIndex)
            return;
        for (int32_t cell = m_pIndex->FindGlyph(glyph); cell >= 0; cell = m_pIndex->FindGlyphFrom(glyph, cell))
            InvalidateCell(cell);
    }
    void OnGlyphsRenumbered(const GlyphIndexesArray&) override
    {
        ++renumbered;
        Invalidate(TRUE);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK)
            posted.push_back({message, wParam, lParam});
        return CFontCellChart::WindowProc(message, wParam, lParam);
    }
    void SetCellCountForTest(int32_t n) { SetCellCount(n, true, true); }

    struct SPosted
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    bool glyphColours = false;
    std::vector<int32_t> drawn;
    std::vector<int32_t> changed;
    std::vector<SPosted> posted;
    int renumbered = 0;
};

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

// Windows on a pretend screen: each window's client origin is its place
// in the parent; the cursor is wherever the test puts it.
class FakeScreen : public CDragPlatform
{
public:
    CWnd* WindowFromPoint(CPoint screen) override
    {
        for (CWnd* w : windows)
        {
            const CPoint p = ScreenToClient(w, screen);
            if (w->GetClientRect().PtInRect(p))
                return w;
        }
        return nullptr;
    }
    CPoint ClientToScreen(CWnd* window, CPoint client) override
    {
        window->ClientToScreen(&client);
        return client;
    }
    CPoint ScreenToClient(CWnd* window, CPoint screen) override
    {
        window->ScreenToClient(&screen);
        return screen;
    }
    CPoint GetCursorPos() override { return cursor; }
    void SetCapture(CWnd*) override {}
    void ReleaseCapture(CWnd*) override {}
    void SetCursor(CWnd*, int) override {}

    std::vector<CWnd*> windows;
    CPoint cursor;
};

inline uint32_t gClock = 100000;
inline uint32_t TestClock() { return gClock; }

// A font of n glyphs "g0".."g<n-1>" with code points 'A' + i.
inline CBmpFont* MakeFont(int32_t n)
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = "Chart";
    font->GetDimensions().SetPixelSize(12, 0);
    font->GetDimensions().SetAscentDescent(10, 2, 3);
    for (int32_t i = 0; i < n; ++i)
    {
        const std::string name = "g" + std::to_string(i);
        auto* g = new CGlyph(name.c_str());
        g->SetBBox(8, 2, 8, 0);
        g->SetDepth(1);
        g->AddUnicode(static_cast<uint16_t>(0x41 + i));
        g->SetAdvance(*font, 8);
        font->AppendGlyph(g);
    }
    return font;
}

class ChartFixture : public ::testing::Test
{
protected:
    static constexpr int kCell = 20;

    // The font model's catalogues (code pages, encodings, ranges, names) from
    // the repository's data folder, unless the program has them already.
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        mOldDefaults = GetFontIndexDefaults();
        SFontIndexDefaults defaults = mOldDefaults;
        defaults.mode = kArrangeGlyphIndex;
        SetFontIndexDefaults(defaults);
        SetFontDocServices(&mServices);
        CDragPlatform::Set(&mScreen);
        CFontCellChart::SetTickSource(&TestClock);
    }
    void TearDown() override
    {
        CloseChart();
        CFontCellChart::SetTickSource(nullptr);
        CDragPlatform::Set(nullptr);
        SetFontDocServices(nullptr);
        SetFontIndexDefaults(mOldDefaults);
    }

    // The chart, its windows and its document closed.
    void CloseChart()
    {
        mChart.reset();
        mBar.reset();
        mParent.reset();
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
    }

    // A document on a font of n glyphs; a chart of the given client size
    // (cells of 20 x 20) attached to it.
    void Open(int32_t glyphs, int width = 4 * kCell, int height = 3 * kCell)
    {
        OpenFont(MakeFont(glyphs), width, height);
    }
    void OpenFont(CBmpFont* font, int width = 4 * kCell, int height = 3 * kCell)
    {
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        mDocument->SetArrangementMode(kArrangeGlyphIndex);
        mParent = std::make_unique<CWnd>();
        ASSERT_TRUE(mParent->Create("", "", WS_VISIBLE, CRect(0, 0, width + 40, height + 40), nullptr, 0));
        mBar = std::make_unique<CScrollBar>();
        ASSERT_TRUE(mBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(width + 10, 0, width + 26, height),
                                 mParent.get(), 2));
        if (!mChart)
            mChart = std::make_unique<TestChart>();
        ASSERT_TRUE(mChart->Create("", CRect(0, 0, width, height), mParent.get(),
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 59648));
        mChart->SetScrollBar(mBar.get());
        mChart->SetCellSize(kCell, kCell);
        mChart->SetDocument(mDocument);
        mChart->LayoutCells();
        mScreen.windows = {mChart.get()};
    }
    void Resize(int width, int height) { mChart->MoveWindow(0, 0, width, height); }

    CFontIndex& Index() { return mDocument->GetIndex(); }
    TestChart& Chart() { return *mChart; }
    std::vector<int32_t> Selected()
    {
        std::vector<int32_t> cells;
        for (int32_t k = 0; k < mChart->GetCellCount(); ++k)
            if (mChart->IsCellSelected(k))
                cells.push_back(k);
        return cells;
    }
    static std::vector<int32_t> Range(int32_t first, int32_t last)
    {
        std::vector<int32_t> v;
        for (int32_t k = first; k <= last; ++k)
            v.push_back(k);
        return v;
    }
    // The centre of a cell in client coordinates.
    CPoint Centre(int32_t cell)
    {
        const CRect r = mChart->CellRect(cell);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static LPARAM At(CPoint p) { return MAKELPARAM(uint16_t(p.x), uint16_t(p.y)); }
    void Press(CPoint p, UINT flags = 0) { mChart->SendMessage(WM_LBUTTONDOWN, flags | MK_LBUTTON, At(p)); }
    void Move(CPoint p, UINT flags = MK_LBUTTON) { mChart->SendMessage(WM_MOUSEMOVE, flags, At(p)); }
    void Release(CPoint p, UINT flags = 0) { mChart->SendMessage(WM_LBUTTONUP, flags, At(p)); }
    void Click(int32_t cell, UINT flags = 0)
    {
        Press(Centre(cell), flags);
        Release(Centre(cell), flags);
    }
    // A key through the window layer (WM_KEYDOWN, then WM_CHAR for text).
    void Key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QApplication::sendEvent(mChart->GetSafeHwnd(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        QApplication::sendEvent(mChart->GetSafeHwnd(), &release);
    }
    void KeyPressOnly(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods);
        QApplication::sendEvent(mChart->GetSafeHwnd(), &press);
    }
    void KeyReleaseOnly(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods);
        QApplication::sendEvent(mChart->GetSafeHwnd(), &release);
    }
    // Paints what is pending and answers the chart's back buffer.
    const QImage& Paint()
    {
        mChart->UpdateWindow();
        return mChart->GetSurface();
    }

    DocServices mServices;
    FakeScreen mScreen;
    SFontIndexDefaults mOldDefaults;
    CFontDocument* mDocument = nullptr;
    std::unique_ptr<CWnd> mParent;
    std::unique_ptr<CScrollBar> mBar;
    std::unique_ptr<TestChart> mChart;
};
} // namespace chart_test
