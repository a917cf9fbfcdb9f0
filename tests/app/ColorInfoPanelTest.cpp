// The colour info panel: the texts and groups it shows for a reading, that
// it writes nothing while the reading stays the same, and where its poll
// reads: the meter under the pointer, else the active editable view; and
// that it reads after the pointer moves, with no timer running.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/SAppOptions.h"
#include "bmpfont/CPaletteArray.h"
#include "editing/tools/CColorInfoPalette.h"
#include "editing/tools/CSelectColorView.h"
#include "editing/tools/EditingPanels.h"
#include "editing/tools/PaletteMenus.h"
#include "editing/tools/PanelLinks.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace {

class FakeMeter : public CColorMeterMixIn
{
public:
    int Measure(SColorReading& r) override
    {
        ++calls;
        r = reading;
        return 1;
    }
    SColorReading reading;
    int calls = 0;
};

class InfoEditView : public CEditableZoomView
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

bool Hidden(CDialog& d, UINT id)
{
    CWnd* w = d.CWnd::GetDlgItem(int(id));
    return !w || !w->GetSafeHwnd() || w->GetSafeHwnd()->isHidden();
}

struct Panel
{
    Panel()
    {
        TestApp();
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 200, 200), nullptr, 0);
        info.reset(static_cast<CColorInfoPalette*>(CreateEditingPanel(kEditingPanelColorInfo, &host)));
    }
    CWnd host;
    std::unique_ptr<CColorInfoPalette> info;
};

// The pointer moves over the window, as the window system reports it, and
// the program handles it until its loop waits.
void MovePointerOver(CWnd& wnd, POINT client)
{
    POINT screen = client;
    wnd.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    const QPointF local(client.x, client.y), global(screen.x, screen.y);
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wnd.GetSafeHwnd(), &move);
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

SColorReading Reading(uint32_t color, int32_t hasAlpha, int32_t showsRGB)
{
    SColorReading r;
    r.color = color;
    r.hideMask = 0;
    r.x = 12;
    r.y = -3;
    r.width = 40;
    r.height = 7;
    r.hasAlpha = hasAlpha;
    r.showsRGB = showsRGB;
    return r;
}

} // namespace

TEST(ColorInfoPanel, ShowsColourPositionAndSize)
{
    Panel p;
    ASSERT_NE(p.info, nullptr);
    CColorInfoPalette& d = *p.info;
    FakeMeter meter;
    meter.reading = Reading(0x80FF4010u, 1, 1);
    d.PollMeter(&meter);
    EXPECT_EQ(meter.calls, 1);
    EXPECT_EQ(d.GetDlgItemText(kInfoRedId), "255");
    EXPECT_EQ(d.GetDlgItemText(kInfoGreenId), "64");
    EXPECT_EQ(d.GetDlgItemText(kInfoBlueId), "16");
    EXPECT_EQ(d.GetDlgItemText(kInfoAlphaId), "128");
    EXPECT_EQ(d.GetDlgItemText(kInfoXId), "12");
    EXPECT_EQ(d.GetDlgItemText(kInfoYId), "-3");
    EXPECT_EQ(d.GetDlgItemText(kInfoWidthId), "40");
    EXPECT_EQ(d.GetDlgItemText(kInfoHeightId), "7");
    EXPECT_FALSE(Hidden(d, kInfoAlphaId));
    EXPECT_TRUE(Hidden(d, kInfoDarknessId));
    EXPECT_FALSE(Hidden(d, kInfoRedId));

    // Without alpha: the darkness of the colour over white, in percent.
    meter.reading = Reading(0xFF000000u, 0, 1);
    d.PollMeter(&meter);
    EXPECT_EQ(d.GetDlgItemText(kInfoDarknessId), "100%");
    EXPECT_TRUE(Hidden(d, kInfoAlphaId));
    EXPECT_FALSE(Hidden(d, kInfoDarknessId));
    meter.reading = Reading(0x00000000u, 0, 1); // transparent: white
    d.PollMeter(&meter);
    EXPECT_EQ(d.GetDlgItemText(kInfoDarknessId), "0%");

    // Fully transparent with alpha shown: no red, green and blue.
    meter.reading = Reading(0x00FF4010u, 1, 1);
    d.PollMeter(&meter);
    EXPECT_EQ(d.GetDlgItemText(kInfoRedId), "");
    EXPECT_EQ(d.GetDlgItemText(kInfoAlphaId), "0");

    // A 1-bit meter shows no colour values; hidden positions.
    meter.reading = Reading(0xFF000000u, 0, 0);
    meter.reading.hideMask = kReadingHideY | kReadingHideHeight;
    d.PollMeter(&meter);
    EXPECT_TRUE(Hidden(d, kInfoRedId));
    EXPECT_TRUE(Hidden(d, kInfoYId));
    EXPECT_TRUE(Hidden(d, kInfoHeightId));
    EXPECT_FALSE(Hidden(d, kInfoXId));
    EXPECT_FALSE(Hidden(d, kInfoWidthId));
}

TEST(ColorInfoPanel, AnUnchangedReadingWritesNothing)
{
    Panel p;
    CColorInfoPalette& d = *p.info;
    FakeMeter meter;
    meter.reading = Reading(0xFF102030u, 1, 1);
    d.PollMeter(&meter);
    const int writes = d.GetTextWrites();
    EXPECT_GT(writes, 0);
    for (int i = 0; i < 5; ++i)
        d.PollMeter(&meter);
    EXPECT_EQ(d.GetTextWrites(), writes);
    // Only the number that changed is written again.
    meter.reading.x = 13;
    d.PollMeter(&meter);
    EXPECT_EQ(d.GetTextWrites(), writes + 1);
    EXPECT_EQ(d.GetDlgItemText(kInfoXId), "13");
    // An image position that the panel does not show still counts as a new
    // reading but writes no text.
    meter.reading.imageX = 99;
    d.PollMeter(&meter);
    EXPECT_EQ(d.GetTextWrites(), writes + 1);
    EXPECT_EQ(d.GetLastReading().imageX, 99);
}

TEST(ColorInfoPanel, DisabledWithoutAnActiveEditView)
{
    Panel p;
    EXPECT_EQ(FindActiveEditView(), nullptr);
    p.info->UpdateFromActiveView();
    EXPECT_FALSE(p.info->IsWindowEnabled());
    // A poll that finds nothing keeps the texts.
    FakeMeter meter;
    meter.reading = Reading(0xFF102030u, 1, 1);
    p.info->PollMeter(&meter);
    p.info->Poll();
    EXPECT_EQ(p.info->GetDlgItemText(kInfoRedId), "16");
}

TEST(ColorInfoPanel, PollsTheStripUnderThePointerElseTheActiveView)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start(true));
    InstallDrawResources(nullptr);
    CEditableZoomView::ResetProgramState();
    CPaletteArray palettes;
    palettes.LoadPalettes("");
    SetAppPalettes(&palettes);
    SAppOptions::Current()->Palette = 3;
    {
        GlyphWindow glyph;
        ASSERT_TRUE(glyph.Create(t.App().m_pMainFrame, "glyph"));
        InfoEditView view;
        view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 30, 100, 130), &glyph, 3);
        view.InitView();
        view.SetImage(new CPixMap(PixRect{0, 0, 8, 8}, 32, nullptr, 0, nullptr, false), 0, 0, 1, 1);
        view.SetCurrentColor(0xFF0000FFu, true);
        CColorWnd strip;
        strip.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 24), &glyph, kColorStripId);
        strip.SetImage(view.GetImage());
        strip.SetColor(0xFF00FF00u);
        glyph.ShowWindow(SW_SHOW);

        Panel p;
        p.info->ShowWindow(SW_SHOW);
        ASSERT_TRUE(p.info->IsWindowVisible());
        p.info->UpdateFromActiveView();
        EXPECT_TRUE(p.info->IsWindowEnabled());
        // Shown and left alone, the panel runs nothing on a clock.
        EXPECT_EQ(p.info->RunningTimerCount(), 0);
        // The pointer moves over the strip's palette (grey ramp, black at the right).
        MovePointerOver(strip, POINT{298, 20});
        ASSERT_EQ(FindColorMeterUnderCursor(), &strip);
        SColorReading fromStrip;
        EXPECT_EQ(strip.Measure(fromStrip), 1);
        EXPECT_TRUE(p.info->GetLastReading() == fromStrip);
        EXPECT_LE(p.info->GetLastReading().color & 0xFF, 2u); // near the black end
        EXPECT_EQ(p.info->GetLastReading().hideMask, -1);
        // Elsewhere: the active view's reading.
        MovePointerOver(view, POINT{5, 5});
        EXPECT_EQ(FindColorMeterUnderCursor(), nullptr);
        EXPECT_EQ(p.info->RunningTimerCount(), 0);
        SColorReading expected;
        view.Measure(expected);
        EXPECT_TRUE(p.info->GetLastReading() == expected);
        strip.SetImage(nullptr);
        view.ReleaseImage();
        view.DestroyWindow();
        glyph.DestroyWindow();
    }
    SetAppPalettes(nullptr);
    CEditableZoomView::ResetProgramState();
}
