// The palette panel and its view, following the editable view of an active
// glyph window: the palette pixmap of each kind of image, the controls, the
// choice of a palette, the swatch grid of the table mode, picks that go to
// the view, and the view as a colour meter.
#include <gtest/gtest.h>

#include <memory>

#include <QWidget>
#include <vector>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/SAppOptions.h"
#include "bmpfont/CPaletteArray.h"
#include "editing/tools/CPalettePanel.h"
#include "editing/tools/EditingPanels.h"
#include "editing/tools/PaletteMenus.h"
#include "editing/tools/PanelLinks.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CBevelButton.h"

namespace {

LPARAM At(int x, int y) { return MAKELPARAM(uint64_t(uint16_t(x)), uint64_t(uint16_t(y))); }

// Hidden on its own account (whatever its parents are).
bool Hidden(CWnd* w) { return w && w->GetSafeHwnd() && w->GetSafeHwnd()->isHidden(); }

class PanelEditView : public CEditableZoomView
{
public:
    void FillNewImage(const PixRect&) override {}
};

class GlyphWindow : public CMDIChildWnd
{
public:
    LRESULT Kind(WPARAM, LPARAM) { return kWndKindGlyph; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(GlyphWindow, CMDIChildWnd)
ON_MESSAGE(kMsgWindowKind, Kind)
END_MESSAGE_MAP()

// A started application with a glyph window holding an editable view, and
// a palette panel in a window of its own.
struct Fixture
{
    Fixture()
    {
        started = t.Start();
        InstallDrawResources(nullptr);
        CEditableZoomView::ResetProgramState();
        palettes.LoadPalettes("");
        SetAppPalettes(&palettes);
        SAppOptions::Current()->Palette = 1;
        glyph.Create(t.App().m_pMainFrame, "glyph");
        view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &glyph, 3);
        view.InitView();
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
        host.ShowWindow(SW_SHOW);
    }
    ~Fixture()
    {
        panel.reset();
        view.ReleaseImage();
        view.DestroyWindow();
        glyph.DestroyWindow();
        SetAppPalettes(nullptr);
        CEditableZoomView::ResetProgramState();
    }
    void Attach(int depth, PixColorTable* table = nullptr)
    {
        view.SetImage(new CPixMap(PixRect{0, 0, 8, 8}, depth, table, 0, nullptr, false), 0, 0, 1, 1);
    }
    CPalettePanel& Panel()
    {
        if (!panel) {
            panel.reset(static_cast<CPalettePanel*>(CreateEditingPanel(kEditingPanelPalette, &host)));
            panel->ShowWindow(SW_SHOW);
        }
        return *panel;
    }
    void Size(int cx, int cy)
    {
        Panel().LayoutControls(cx, cy);
    }

    TestPixmarque t;
    bool started = false;
    CPaletteArray palettes;
    GlyphWindow glyph;
    PanelEditView view;
    CWnd host;
    std::unique_ptr<CPalettePanel> panel;
};

} // namespace

TEST(PalettePanel, FindsTheActiveEditView)
{
    Fixture f;
    ASSERT_TRUE(f.started);
    EXPECT_EQ(FindActiveEditView(), &f.view);
    EXPECT_EQ(CreateEditingPanel(7, nullptr), nullptr);
}

TEST(PalettePanel, DirectColourImageShowsBandsOfThePalette)
{
    Fixture f;
    f.Attach(32);
    CPalettePanel& p = f.Panel();
    f.Size(200, 150);
    CCmdPaletteView* v = p.GetView();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsAttached());
    EXPECT_EQ(v->GetAttachedImage(), f.view.GetImage());
    ASSERT_NE(v->GetPalettePixMap(), nullptr);
    const CRect pal = v->GetPaletteRect(), bar = v->GetBarRect();
    const CRect client = v->GetClientRect();
    EXPECT_EQ(bar.Height(), kPaletteBarHeight);
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(pal.bottom, bar.top - 1);
    EXPECT_EQ(v->GetPalettePixMap()->Width(), pal.Width());
    EXPECT_EQ(v->GetPalettePixMap()->Height(), pal.Height());
    // Default: the left column is black throughout; a column in the red part
    // runs from black through red to white.
    const CPixMap& pm = *v->GetPalettePixMap();
    const int h = pal.Height();
    const int redColumn = pal.left + pal.Width() * 6 / 7 - 2;
    EXPECT_EQ(pm.GetPixelColor(redColumn, 0), 0xFF000000u);
    const uint32_t middle = pm.GetPixelColor(redColumn, h / 2);
    EXPECT_GE((middle >> 16) & 0xFF, 200u);
    EXPECT_LE((middle >> 8) & 0xFF, 60u);
    const uint32_t last = pm.GetPixelColor(redColumn, h - 1);
    EXPECT_GE(last & 0xFF, 220u);
    // Controls: no table button for direct colour, the palette menu and name.
    ASSERT_NE(p.GetMenuButton(), nullptr);
    EXPECT_EQ(p.GetMenuButton()->GetMenuItemCount(), 4);
    EXPECT_EQ(p.GetMenuButton()->GetMenuItems()[0].flags & CBevelButton::MF_CHECKED, CBevelButton::MF_CHECKED);
    EXPECT_EQ(p.GetDlgItemText(kPaletteNameId), "Default");
    EXPECT_TRUE(Hidden(p.GetTableButton()));
    EXPECT_FALSE(Hidden(p.GetMenuButton()));
    EXPECT_EQ(v->GetColor(), f.view.GetCurrentColor());
}

TEST(PalettePanel, OneBitImageHidesTheControlsAndHasNoBar)
{
    Fixture f;
    SAppOptions::Current()->Palette = 3;
    f.Attach(1);
    CPalettePanel& p = f.Panel();
    f.Size(200, 150);
    CCmdPaletteView* v = p.GetView();
    EXPECT_TRUE(v->IsOneBit());
    EXPECT_EQ(p.GetPaletteIndex(), 1);
    EXPECT_FALSE(v->IsTableMode());
    EXPECT_TRUE(v->GetBarRect().IsRectEmpty());
    ASSERT_NE(v->GetPalettePixMap(), nullptr);
    EXPECT_EQ(v->GetPalettePixMap()->Depth(), 1);
    EXPECT_EQ(v->GetPaletteRect().bottom, v->GetClientRect().bottom - 1);
    EXPECT_TRUE(Hidden(p.GetTableButton()));
    EXPECT_TRUE(Hidden(p.GetMenuButton()));
    // Without buttons the view takes the panel down to one pixel above the bottom.
    EXPECT_EQ(v->GetClientRect().Height(), 150 - 1 - 1);
}

TEST(PalettePanel, ChoosingAPalette)
{
    Fixture f;
    f.Attach(32);
    CPalettePanel& p = f.Panel();
    f.Size(200, 150);
    p.SendMessage(WM_COMMAND, 51483, 0);
    EXPECT_EQ(p.GetPaletteIndex(), 3);
    EXPECT_EQ(p.GetDlgItemText(kPaletteNameId), "Grayscale");
    const auto& items = p.GetMenuButton()->GetMenuItems();
    EXPECT_EQ(items[0].flags & CBevelButton::MF_CHECKED, 0u);
    EXPECT_EQ(items[2].flags & CBevelButton::MF_CHECKED, CBevelButton::MF_CHECKED);
    // Grayscale: every column of the middle band is grey.
    const CPixMap& pm = *p.GetView()->GetPalettePixMap();
    const uint32_t c = pm.GetPixelColor(pm.Bounds().left + 50, pm.Height() / 2);
    EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);
    // The program's setting is not changed, and a fifth palette does not exist.
    EXPECT_EQ(SAppOptions::Current()->Palette, 1);
    p.SendMessage(WM_COMMAND, 51485, 0);
    EXPECT_EQ(p.GetPaletteIndex(), 3);
    // The next update returns to the setting.
    p.UpdateForView();
    EXPECT_EQ(p.GetPaletteIndex(), 1);
    EXPECT_EQ(p.GetDlgItemText(kPaletteNameId), "Default");
}

TEST(PalettePanel, TableModeLaysOutSwatchesAndPicksOne)
{
    Fixture f;
    PixColorTable* table = NewColorTable(256);
    for (int i = 0; i < 256; ++i)
        SetColorTableEntryRGB(table, i, uint8_t(i), uint8_t(255 - i), 9);
    f.Attach(8, table);
    CPalettePanel& p = f.Panel();
    f.Size(202, 240);
    CCmdPaletteView* v = p.GetView();
    ASSERT_EQ(v->GetClientRect().Width(), 200);
    p.SendMessage(WM_COMMAND, kTableModeButtonId, 0);
    EXPECT_TRUE(v->IsTableMode());
    v->LayoutSwatches();
    EXPECT_EQ(v->GetColumns(), 16);
    EXPECT_EQ(v->GetSwatchCount(), 256);
    EXPECT_EQ(v->SwatchRect(17), CRect(4 + 12, 4 + 12, 17 + 12, 17 + 12));
    EXPECT_EQ(v->SwatchRect(255).top, 4 + 12 * 15);
    EXPECT_FALSE(p.GetMenuButton()->IsWindowEnabled());
    // A click on swatch 17 gives its colour, opaque, to the view.
    const CRect s = v->SwatchRect(17);
    v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(s.left + 5, s.top + 5));
    v->SendMessage(WM_LBUTTONUP, 0, At(s.left + 5, s.top + 5));
    EXPECT_EQ(v->GetColor(), 0xFF11EE09u);
    EXPECT_EQ(f.view.GetCurrentColor(), 0xFF11EE09u);
    // A release between swatches keeps the colour.
    v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
    v->SendMessage(WM_LBUTTONUP, 0, At(2, 2));
    EXPECT_EQ(v->GetColor(), 0xFF11EE09u);
    // Painted: the swatch's inside shows the entry, its frame is black.
    v->Invalidate(FALSE);
    v->UpdateWindow();
    const QRgb inside = v->GetSurface().pixel(s.left + 6, s.top + 6);
    EXPECT_EQ(inside & 0xFFFFFF, 0x11EE09u);
    EXPECT_EQ(v->GetSurface().pixel(s.left, s.top) & 0xFFFFFF, 0u);
    p.SendMessage(WM_COMMAND, kTableModeButtonId, 0);
    EXPECT_FALSE(v->IsTableMode());
    EXPECT_TRUE(p.GetMenuButton()->IsWindowEnabled());
    f.view.ReleaseImage();
    FreeColorTable(table);
}

TEST(PalettePanel, BarAndPalettePicksGoToTheView)
{
    Fixture f;
    SAppOptions::Current()->Palette = 3;
    f.Attach(32);
    CPalettePanel& p = f.Panel();
    f.Size(200, 150);
    CCmdPaletteView* v = p.GetView();
    const CRect bar = v->GetBarRect();
    f.view.SetCurrentColor(0xFF336699u, true);
    v->Retarget();
    EXPECT_EQ(v->GetColor(), 0xFF336699u);
    v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(bar.left, bar.top + 3));
    v->SendMessage(WM_LBUTTONUP, 0, At(bar.left, bar.top + 3));
    EXPECT_EQ(f.view.GetCurrentColor(), 0x00336699u);
    const int x = bar.left + bar.Width() / 2;
    v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, bar.top + 3));
    v->SendMessage(WM_LBUTTONUP, 0, At(x, bar.top + 3));
    EXPECT_EQ(f.view.GetCurrentColor() >> 24, (uint32_t(bar.Width() / 2) * ((1u << 24) / uint32_t(bar.Width()))) >> 16);
    // The palette's colour under the pointer, alpha kept.
    const CRect pal = v->GetPaletteRect();
    const uint32_t shown = v->GetPalettePixMap()->GetPixelColor(pal.left + 20, pal.top + pal.Height() / 2);
    v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pal.left + 20, pal.top + pal.Height() / 2));
    v->SendMessage(WM_LBUTTONUP, 0, At(pal.left + 20, pal.top + pal.Height() / 2));
    EXPECT_EQ(f.view.GetCurrentColor() & 0xFFFFFF, shown & 0xFFFFFF);
    EXPECT_EQ(f.view.GetCurrentColor() >> 24, (uint32_t(bar.Width() / 2) * ((1u << 24) / uint32_t(bar.Width()))) >> 16);
}

TEST(PalettePanel, ViewMeasuresWhatLiesUnderThePointer)
{
    Fixture f;
    f.Attach(32);
    CPalettePanel& p = f.Panel();
    f.Size(200, 150);
    f.host.ShowWindow(SW_SHOW);
    CCmdPaletteView* v = p.GetView();
    f.view.SetCurrentColor(0xFF102030u, true);
    v->Retarget();
    const CRect bar = v->GetBarRect();
    POINT pt{bar.left, bar.top + 2};
    v->ClientToScreen(&pt);
    ::SetCursorPos(pt.x, pt.y);
    SColorReading r;
    EXPECT_EQ(v->Measure(r), 1);
    EXPECT_EQ(r.color, 0x00102030u);
    EXPECT_EQ(r.hasAlpha, 1);
    EXPECT_EQ(r.showsRGB, 1);
    EXPECT_EQ(r.hideMask, -1);
    // A palette view that follows nothing has no reading.
    CCmdPaletteView lone;
    EXPECT_EQ(lone.Measure(r), 0);
}
