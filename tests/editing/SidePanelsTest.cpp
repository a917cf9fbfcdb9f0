// The side panels around a zoom view: the zoom buttons acting through the
// scroller, the zoom menu reaching the scroller through the view, the scroll
// bars scrolling by whole zoomed pixels, the panels' own layouts with and
// without rulers, and an editable view finding its colour well and keyboard
// lock and leaving its pointer with the scroller.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>

#include <memory>

#include "app/SAppOptions.h"
#include "editing/tools/CSelectColorView.h"
#include "editing/view/CEditableZoomView.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CDlgViewLeft.h"
#include "editing/zoom/CDlgViewRight.h"
#include "editing/zoom/CDlgViewTop.h"
#include "editing/zoom/CRuler.h"
#include "editing/zoom/CZoomScroller.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "platform/CScrollBar.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// Builds a real scroller with its four panels and a hosted view in a host window, operates the
// controls by messages or through their Qt widgets, and checks the scroller's and view's state.
// Commands from the panels may be posted rather than run at once, so the tests pump the event
// queue between an action and its check. Panels holds the windows for one test and tears them down
// in order. The layout tests compare child rectangles in the coordinates of their panel.
void Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The casts to 16 bits keep a negative coordinate from spilling into the other half of the packed
// value.
LPARAM At(int x, int y) { return MAKELPARAM(uint64_t(uint16_t(x)), uint64_t(uint16_t(y))); }

class PanelTestView : public CZoomView
{
public:
    void FillNewImage(const PixRect&) override {}
};

class PanelEditView : public CEditableZoomView
{
public:
    void FillNewImage(const PixRect&) override {}
    void SelectTool(int32_t) override {}
    // Reached through the message map on WM_DESTROY, so the view's own cleanup runs while its
    // window still exists.
    void OnDestroy() { OnDestroyView(); }
    DECLARE_MESSAGE_MAP()
};

// Naming the base class here passes messages without an entry on to CEditableZoomView.
BEGIN_MESSAGE_MAP(PanelEditView, CEditableZoomView)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

struct Panels
{
    // A scroller whose view gets a client area of 200 x 150.
    Panels(bool rulers, CZoomView* hosted = nullptr)
    {
        TestApp();
        InstallDrawResources(nullptr);
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 600, 600), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        scroller = std::make_unique<CZoomScroller>();
        // Adds the panels' room to the 200 x 150 view: 16 for each scroll bar, 18 for the colour
        // well, and with rulers 18 more on the left and at the top. That makes 234 x 202 with
        // rulers and 216 x 184 without.
        const int w = 200 + 16 + (rulers ? 18 : 0), h = 150 + 16 + (rulers ? 36 : 18);
        scroller->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &host, 7);
        view = hosted ? hosted : new PanelTestView;
        // The view is attached before it gets its image. Neither the view nor the image is deleted
        // by Panels after being handed over.
        result = scroller->AttachView(view, rulers ? 1 : 0);
        auto* image = new CPixMap(PixRect{0, 0, 100, 100}, 32, nullptr, 0, nullptr, false);
        image->EraseToWhite();
        view->SetImage(image, 0, 0, 1, 1);
    }
    // The window goes before its object, and the final pump delivers what the teardown posted
    // while the host still exists.
    ~Panels()
    {
        if (scroller->IsWindow())
            scroller->DestroyWindow();
        scroller.reset();
        Pump();
    }

    // Window rectangles are in screen coordinates; converting them to the parent's client area
    // makes them independent of where the host stands.
    CRect RectIn(CWnd* child, CWnd* parent)
    {
        CRect r = child->GetWindowRect();
        parent->ScreenToClient(&r);
        return r;
    }

    CDlgViewBottom* Bottom() { return scroller->GetBottomPanel(); }

    // Declared first, so it is built before the windows and destroyed after them.
    SAppOptions options;
    CWnd host;
    std::unique_ptr<CZoomScroller> scroller;
    CZoomView* view = nullptr;
    int result = 0;
};

} // namespace

TEST(SidePanels, ZoomButtonsZoomThroughTheScroller)
{
    Panels p(true);
    ASSERT_EQ(p.result, 0);
    p.scroller->SetZoom(2, nullptr);
    CCheckButton* zoomIn = p.Bottom()->GetZoomInButton();
    ASSERT_NE(zoomIn, nullptr);
    zoomIn->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    zoomIn->SendMessage(WM_LBUTTONUP, 0, At(3, 3));
    Pump();
    EXPECT_EQ(p.scroller->GetZoom(), 3);
    // The click hands the focus to the view instead of leaving it on the button.
    EXPECT_EQ(CWnd::GetFocus(), p.view);
    // A double click is a second click.
    zoomIn->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(3, 3));
    zoomIn->SendMessage(WM_LBUTTONUP, 0, At(3, 3));
    Pump();
    EXPECT_EQ(p.scroller->GetZoom(), 4);
    CCheckButton* zoomOut = p.Bottom()->GetZoomOutButton();
    ASSERT_NE(zoomOut, nullptr);
    zoomOut->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    zoomOut->SendMessage(WM_LBUTTONUP, 0, At(3, 3));
    Pump();
    EXPECT_EQ(p.scroller->GetZoom(), 3);
    // The buttons show a picture.
    EXPECT_TRUE(zoomIn->HasImage());
    EXPECT_TRUE(zoomOut->HasImage());
}

TEST(SidePanels, FitToWindowReachesTheScrollerThroughTheView)
{
    Panels p(false);
    // Leaves fit mode and fixes the zoom at 1, so that entering fit mode below is a visible
    // change.
    p.scroller->OnZoomMenuCommand(51447 + 10); // 100%
    ASSERT_FALSE(p.scroller->IsFitMode());
    ASSERT_EQ(p.scroller->GetZoom(), 1);
    // The zoom button's menu sends its choice to the panel.
    p.Bottom()->SendMessage(WM_COMMAND, 51447, 0);
    EXPECT_EQ(p.scroller->GetZoom(), 1); // posted, not yet there
    Pump();
    EXPECT_TRUE(p.scroller->IsFitMode());
    // The smaller ratio is 1.5, and the zoom takes only its whole part.
    EXPECT_EQ(p.scroller->GetZoom(), 1); // min(150 / 100, 200 / 100)
    p.Bottom()->SendMessage(WM_COMMAND, 51447 + 11, 0); // 2x
    Pump();
    EXPECT_EQ(p.scroller->GetZoom(), 2);
    EXPECT_FALSE(p.scroller->IsFitMode());
    CZoomMenuButton* button = p.Bottom()->GetZoomButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetWindowText(), "2x");
}

TEST(SidePanels, DraggingTheScrollBarScrollsByWholeZoomedPixels)
{
    Panels p(true);
    p.scroller->OnZoomMenuCommand(51447 + 13); // 4x
    ASSERT_EQ(p.scroller->GetZoom(), 4);
    // Brings the view to x = 0, so the positions below start from a known place.
    p.view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    CScrollBar* bar = p.Bottom()->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    QScrollBar* q = bar->Bar();
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->isEnabled());
    // Qt reports slider moves as dragging only while the slider is down.
    q->setSliderDown(true);
    q->setSliderPosition(7);
    Pump();
    // Positions are rounded down to a multiple of the zoom: at 4x, 7 becomes 4 and 30 becomes 28.
    EXPECT_EQ(p.view->GetScrollPos().x, 4);
    q->setSliderPosition(30);
    Pump();
    EXPECT_EQ(p.view->GetScrollPos().x, 28);
    q->setSliderDown(false);
    Pump();
    EXPECT_EQ(p.view->GetScrollPos().x, 28);
    // After the release the bar itself rests at the rounded position, not at the 30 it was dragged
    // to.
    EXPECT_EQ(bar->GetScrollPos(), 28);
    // The vertical bar of the right panel does the same for y.
    CScrollBar* vbar = p.scroller->GetRightPanel()->GetScrollBar();
    ASSERT_NE(vbar, nullptr);
    vbar->Bar()->setSliderDown(true);
    vbar->Bar()->setSliderPosition(13);
    vbar->Bar()->setSliderDown(false);
    Pump();
    EXPECT_EQ(p.view->GetScrollPos().y, 12);
}

TEST(SidePanels, LayoutWithRulers)
{
    Panels p(true);
    CDlgViewTop* top = p.scroller->GetTopPanel();
    const int width = p.scroller->GetClientRect().Width();
    ASSERT_NE(top->GetColorWell(), nullptr);
    EXPECT_EQ(p.RectIn(top->GetColorWell(), top), CRect(0, 0, width, 18));
    ASSERT_NE(top->GetRuler(), nullptr);
    // The ruler starts 18 to the right, above the view's left edge, which leaves the corner over
    // the left ruler free.
    EXPECT_EQ(p.RectIn(top->GetRuler(), top), CRect(18, 18, width, 36));
    EXPECT_EQ(top->GetClientRect().Height(), 36);
    CDlgViewLeft* left = p.scroller->GetLeftPanel();
    ASSERT_NE(left->GetRuler(), nullptr);
    // The left ruler is as high as the view, 150, so its marks line up with the image rows.
    EXPECT_EQ(p.RectIn(left->GetRuler(), left), CRect(0, 0, 18, 150));
    // The view finds the controls of its panels.
    EXPECT_EQ(p.view->GetHorzRuler(), top->GetRuler());
    EXPECT_EQ(p.view->GetVertRuler(), left->GetRuler());
    EXPECT_EQ(p.view->GetColorWell(), top->GetColorWell());
    EXPECT_EQ(p.view->GetZoomButton(), p.Bottom()->GetZoomButton());
    EXPECT_EQ(p.view->GetKeyLockButton(), p.Bottom()->GetKeyLockButton());
    // The vertical bar comes first in GetScrollBars; swapping the arguments would still compile.
    CScrollBar *vertical = nullptr, *horizontal = nullptr;
    p.view->GetScrollBars(vertical, horizontal);
    EXPECT_EQ(vertical, p.scroller->GetRightPanel()->GetScrollBar());
    EXPECT_EQ(horizontal, p.Bottom()->GetScrollBar());
    // The vertical bar fills its panel.
    CDlgViewRight* right = p.scroller->GetRightPanel();
    EXPECT_EQ(p.RectIn(vertical, right), right->GetClientRect());
}

TEST(SidePanels, WithoutRulersTheTopPanelHoldsOnlyTheColourWell)
{
    Panels p(false);
    CDlgViewTop* top = p.scroller->GetTopPanel();
    EXPECT_EQ(top->GetClientRect().Height(), 18);
    EXPECT_EQ(top->GetRuler(), nullptr);
    ASSERT_NE(top->GetColorWell(), nullptr);
    EXPECT_EQ(p.RectIn(top->GetColorWell(), top).Height(), 18);
    CDlgViewLeft* left = p.scroller->GetLeftPanel();
    // The left panel still exists without rulers but takes no width.
    EXPECT_EQ(left->GetWindowRect().Width(), 0);
    EXPECT_EQ(left->GetRuler(), nullptr);
    EXPECT_EQ(p.view->GetHorzRuler(), nullptr);
    EXPECT_EQ(p.view->GetVertRuler(), nullptr);
}

TEST(SidePanels, BottomPanelSizesItsControls)
{
    Panels p(true);
    CDlgViewBottom* bottom = p.Bottom();
    const CRect client = bottom->GetClientRect();
    EXPECT_EQ(client.Height(), 16);
    CScrollBar* bar = bottom->GetScrollBar();
    const CRect barRect = p.RectIn(bar, bottom);
    // The corner below the vertical scroll bar stays free.
    EXPECT_EQ(barRect.right, client.right - 16);
    // The casts give the list one element type, which the braced loop needs.
    for (CWnd* control : {static_cast<CWnd*>(bottom->GetZoomButton()), static_cast<CWnd*>(bottom->GetZoomInButton()),
                          static_cast<CWnd*>(bottom->GetZoomOutButton()),
                          static_cast<CWnd*>(bottom->GetKeyLockButton()), static_cast<CWnd*>(bar)}) {
        const CRect r = p.RectIn(control, bottom);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.Height(), 16);
    }
    // Buttons left to right: zoom menu, zoom out, zoom in, keyboard lock, bar.
    const CRect menu = p.RectIn(bottom->GetZoomButton(), bottom);
    const CRect out = p.RectIn(bottom->GetZoomOutButton(), bottom);
    const CRect in = p.RectIn(bottom->GetZoomInButton(), bottom);
    const CRect lock = p.RectIn(bottom->GetKeyLockButton(), bottom);
    EXPECT_EQ(menu.left, 0);
    EXPECT_EQ(out.left, menu.right);
    EXPECT_EQ(in.left, out.right);
    EXPECT_EQ(lock.left, in.right);
    EXPECT_EQ(barRect.left, lock.right);
    // Without a keyboard lock the bar takes its room.
    bottom->HideKeyLockButton();
    EXPECT_TRUE(p.RectIn(bottom->GetKeyLockButton(), bottom).IsRectEmpty());
    const CRect wider = p.RectIn(bar, bottom);
    // The bar grows leftwards by exactly the width the lock had, measured before it was hidden;
    // its right end stays put.
    EXPECT_EQ(wider.left, barRect.left - lock.Width());
    EXPECT_EQ(wider.right, barRect.right);
}

TEST(SidePanels, EditableViewLinksItsPanelControlsAndPointer)
{
    // The application must exist before the view is constructed, and here that happens ahead of
    // the Panels constructor.
    TestApp();
    auto* edit = new PanelEditView;
    Panels p(true, edit);
    CDlgViewTop* top = p.scroller->GetTopPanel();
    EXPECT_EQ(edit->GetLinkedColorWell(), top->GetColorWell());
    EXPECT_EQ(edit->GetLinkedKeyLockButton(), p.Bottom()->GetKeyLockButton());
    EXPECT_TRUE(p.Bottom()->GetKeyLockButton()->HasImage());
    // The view's colour reaches the well.
    edit->SetCurrentColor(0xFF123456u, true);
    EXPECT_EQ(top->GetColorWell()->GetColor(), 0xFF123456u);
    // A move over the view leaves the pointer with the scroller; leaving the
    // rulers' markers takes it away again.
    p.scroller->OnZoomMenuCommand(51447 + 10); // 100%
    edit->SendMessage(WM_MOUSEMOVE, 0, At(60, 30));
    // The scroller keeps the pointer in zoomed coordinates, so the client position is converted
    // before comparing.
    const PixPoint zoomed = edit->ClientToZoomed(PixPoint{60, 30});
    EXPECT_EQ(p.scroller->GetPointer().x, zoomed.x);
    EXPECT_EQ(p.scroller->GetPointer().y, zoomed.y);
    p.scroller->ResetRulerMarkers();
    // Resetting the markers clears the pointer in both places, the scroller and the view.
    EXPECT_TRUE(IsNoPoint(p.scroller->GetPointer()));
    EXPECT_TRUE(IsNoPoint(edit->GetMeterPointer()));
}
