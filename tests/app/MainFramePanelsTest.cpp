// The Brushes and Tool Options panels as the running program shows them:
// opened from the View menu over a glyph window, with their controls and
// pictures, and a diameter typed into the Brushes panel that the line tool
// then draws with.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QToolBar>

#include "app/CTTFrame.h"
#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "editing/tools/CBrushesPanel.h"
#include "editing/tools/CDlgToolOptions.h"
#include "editing/tools/CStEditTool.h"
#include "editing/zoom/CZoomScroller.h"
#include "editing/zoom/CZoomView.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CGlyphDocFrame.h"
#include "fontviews/CGlyphDocView.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ShownPictures.h"

namespace {

// One control of a panel: shown, with its picture (0: none) and tooltip.
struct SShownControl
{
    UINT id;
    UINT picture;
    const char* tooltip;
};

class MainFramePanels : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgram));
        frame = OpenGlyphWindow();
        ASSERT_NE(frame, nullptr);
        if (frame->SubWindow())
            frame->SubWindow()->resize(420, 320);
        Settle();
    }
    void TearDown() override { StopApp(); }

    // A tool of the Tools bar, as the user clicks it.
    void ChooseTool(UINT id)
    {
        Settle();
        QToolBar* bar = main->GetToolBar(ID_VIEW_TOOLS);
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions())
            if (a->data().toUInt() == id) {
                ASSERT_TRUE(a->isEnabled()) << "tool " << id;
                a->trigger();
                PumpAppEvents();
                return;
            }
        FAIL() << "no tool button " << id;
    }

    // What is wrong with the panel's controls (empty when nothing).
    static std::string CheckControls(CDialog* panel, const std::vector<SShownControl>& controls)
    {
        std::string faults;
        for (const SShownControl& c : controls) {
            QWidget* w = panel->GetDlgItem(int(c.id)) ? panel->GetDlgItem(int(c.id))->GetSafeHwnd() : nullptr;
            const std::string at = std::to_string(c.id) + ": ";
            if (!w || !w->isVisible()) {
                faults += at + "not shown\n";
                continue;
            }
            if (c.picture)
                if (const std::string fault = ShowsPicture(w, c.picture); !fault.empty())
                    faults += at + fault + "\n";
            if (c.tooltip && w->toolTip() != QString::fromUtf8(c.tooltip))
                faults += at + "tooltip \"" + w->toolTip().toStdString() + "\"\n";
        }
        return faults;
    }

    CGlyphDocFrame* frame = nullptr;
};

// The controls of the collapsed Brushes panel and those the Expand button shows.
const std::vector<SShownControl> kBrushesControls = {
    {IDC_BRUSH_CHART, 0, nullptr},      {IDC_BRUSH_ADD, 360, "Add"},
    {IDC_BRUSH_REMOVE, 362, "Remove"}, {IDC_BRUSH_ACCEPT, 809, "Accept Changes"},
    {IDC_BRUSH_LABEL, 0, nullptr},      {IDC_BRUSH_EXPAND, 604, "Expand"},
    {IDC_BRUSH_SEPARATOR, 0, nullptr},
};
const std::vector<SShownControl> kBrushParameters = {
    {IDC_BRUSH_DIAMETER, 0, nullptr},  {IDC_BRUSH_DIAMETER_SLIDER, 0, nullptr}, {IDC_BRUSH_ANGLE, 0, nullptr},
    {IDC_BRUSH_ROUNDNESS, 0, nullptr}, {IDC_BRUSH_SAMPLE, 0, nullptr},          {IDC_BRUSH_HARDNESS, 0, nullptr},
    {IDC_BRUSH_HARDNESS_SLIDER, 0, nullptr}, {IDC_BRUSH_RUNNING_SAMPLE, 0, nullptr},
    {IDC_BRUSH_EXPAND, 605, "Expand"},
};

} // namespace

TEST_F(MainFramePanels, BrushesPanelFromViewShowsItsChartButtonsAndParameters)
{
    Choose(ID_BRUSHES_PANEL);
    CTTFrame* brushes = main->GetPanelFrame(CMainFrame::kBrushes);
    ASSERT_NE(brushes, nullptr);
    ASSERT_TRUE(brushes->IsWindowVisible());
    EXPECT_EQ(brushes->GetWindowText(), "Brushes");
    auto* panel = dynamic_cast<CBrushesPanel*>(brushes->m_panel);
    ASSERT_NE(panel, nullptr);
    // The frame holds the panel's whole template: 145 by 103 dialog units collapsed.
    int width = 145, height = 103;
    CDialog::DialogUnitsToPixels(width, height);
    const CRect client = panel->GetClientRect();
    EXPECT_GE(client.Width(), width);
    EXPECT_GE(client.Height(), height);
    EXPECT_EQ(CheckControls(panel, kBrushesControls), "");

    const int frameHeight = brushes->GetSafeHwnd()->height();
    auto* expand = qobject_cast<QAbstractButton*>(panel->GetDlgItem(IDC_BRUSH_EXPAND)->GetSafeHwnd());
    ASSERT_NE(expand, nullptr);
    expand->click();
    PumpAppEvents();
    EXPECT_TRUE(panel->IsExpanded());
    EXPECT_EQ(brushes->GetSafeHwnd()->height(), frameHeight + panel->GetExpandHeight());
    EXPECT_GT(panel->GetExpandHeight(), 0);
    EXPECT_EQ(CheckControls(panel, kBrushParameters), "");

    // Choosing the View item again hides the panel and unchecks the item.
    Choose(ID_BRUSHES_PANEL);
    EXPECT_FALSE(brushes->IsWindowVisible());
    EXPECT_EQ(main->GetPanelState(CMainFrame::kBrushes), 0);
}

TEST_F(MainFramePanels, ToolOptionsPanelShowsEachToolsButtonsWithTheirPictures)
{
    Choose(ID_TOOLOPTIONS_PANEL);
    CTTFrame* options = main->GetPanelFrame(CMainFrame::kToolOptions);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->IsWindowVisible());
    auto* panel = dynamic_cast<CDlgToolOptions*>(options->m_panel);
    ASSERT_NE(panel, nullptr);
    const std::vector<SShownControl> drawModes = {{IDC_TOOL_TRANSPARENT, 781, "Transparent"},
                                                  {IDC_TOOL_OPAQUE, 780, "Opaque"}};
    const struct
    {
        UINT tool;
        const char* title;
        std::vector<SShownControl> shown;
    } cases[] = {
        {3309, "Line tool", {{IDC_TOOL_TABLET, 818, "Tablet Options"}}},
        {1438,
         "Magic Wand tool",
         {{IDC_SELECT_NEW, 810, "New selection"},
          {IDC_SELECT_ADD, 811, "Add to selection"},
          {IDC_SELECT_SUBTRACT, 813, "Subtract from selection"},
          {IDC_SELECT_INTERSECT, 812, "Intersect with selection"},
          {IDC_TOOL_TOLERANCE_LABEL, 0, nullptr},
          {IDC_TOOL_TOLERANCE, 0, nullptr},
          {IDC_TOOL_TOLERANCE_SPIN, 0, nullptr}}},
        {1435,
         "Zoom tool",
         {{IDC_TOOL_ZOOM_IN, 814, "Zoom In"},
          {IDC_TOOL_ZOOM_OUT, 815, "Zoom Out"},
          {IDC_TOOL_FIT_WINDOW, 816, "Fit to Window"},
          {IDC_TOOL_ACTUAL_PIXELS, 817, "Actual Pixels"}}},
        {3305, "Pencil tool", {{IDC_TOOL_ANTIALIASED, 0, nullptr}}},
        {3311, "Rectangle tool", {{IDC_TOOL_FILL_INTERIOR, 0, nullptr}}},
    };
    for (const auto& c : cases) {
        ChooseTool(c.tool);
        EXPECT_EQ(options->GetWindowText(), c.title);
        EXPECT_EQ(CheckControls(panel, drawModes), "") << c.title;
        EXPECT_EQ(CheckControls(panel, c.shown), "") << c.title;
    }

    // The Tablet button shows its text beside its picture: dark text pixels
    // right of where the picture ends, inside the button's edges.
    ChooseTool(3309);
    QWidget* tablet = panel->GetDlgItem(IDC_TOOL_TABLET)->GetSafeHwnd();
    const QImage shown = tablet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int pictureRight = 4 + ProgramPicture(818).width();
    int textPixels = 0;
    for (int y = 3; y < shown.height() - 3; ++y)
        for (int x = pictureRight + 2; x < shown.width() - 3; ++x)
            textPixels += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(textPixels, 20) << "no \"Tablet\" beside the picture";
}

TEST_F(MainFramePanels, DiameterOneInTheBrushesPanelMakesTheLineToolDrawOnePixelWide)
{
    CBmpFont& font = *doc->GetFont();
    const int32_t a = font.FindGlyphByName("A", false).glyph;
    ASSERT_GE(a, 0);
    frame->ShowGlyph(a);
    CGlyphDocView* view = frame->GetDocView();
    ASSERT_NE(view, nullptr);
    view->GetScroller()->SetZoom(8, nullptr);
    Settle();
    // The glyph's ink over its cell and around it, in font pixels (y up).
    auto inked = [&] {
        std::set<std::pair<int32_t, int32_t>> ink;
        const CGlyph& glyph = *font.GetGlyph(a);
        for (int32_t y = -4; y < 12; ++y)
            for (int32_t x = -4; x < 10; ++x) {
                uint32_t maximum = 0;
                if (glyph.GetInkLevel(x - glyph.GetXOffset(), glyph.GetTop() - 1 - y, maximum) != 0)
                    ink.insert({x, y});
            }
        return ink;
    };
    std::set<std::pair<int32_t, int32_t>> expected = inked();
    ASSERT_FALSE(expected.empty());

    Choose(ID_BRUSHES_PANEL);
    auto* panel = dynamic_cast<CBrushesPanel*>(main->GetPanelFrame(CMainFrame::kBrushes)->m_panel);
    ASSERT_NE(panel, nullptr);
    qobject_cast<QAbstractButton*>(panel->GetDlgItem(IDC_BRUSH_EXPAND)->GetSafeHwnd())->click();
    PumpAppEvents();
    // The user types 1 over the diameter.
    auto* diameter = qobject_cast<QLineEdit*>(panel->GetDlgItem(IDC_BRUSH_DIAMETER)->GetSafeHwnd());
    ASSERT_NE(diameter, nullptr);
    ASSERT_TRUE(diameter->isVisible());
    diameter->setFocus();
    diameter->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QApplication::sendEvent(diameter, &press);
    PumpAppEvents();
    ASSERT_EQ(diameter->text(), QStringLiteral("1"));

    // A line along the glyph's empty bottom row (y -1), from its first to its last pixel.
    ChooseTool(3309);
    ASSERT_NE(view->GetCurrentTool(), nullptr);
    ASSERT_EQ(view->GetCurrentTool()->GetToolId(), 3309);
    const PixPoint o = view->GetGlyphOrigin();
    // The middle of font pixel (x, y) at 8 times: the origin's row is y -1.
    auto at = [&](int32_t x, int32_t y) {
        const PixPoint p = view->ImageToViewPoint(PixPoint{o.x + x, o.y - 1 - y});
        return MAKELPARAM(p.x + 4, p.y + 4);
    };
    view->SendMessage(WM_MOUSEMOVE, 0, at(0, -1));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(0, -1));
    for (int32_t x = 1; x <= 4; ++x)
        view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(x, -1));
    view->SendMessage(WM_LBUTTONUP, 0, at(4, -1));
    PumpAppEvents();
    view->SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    PumpAppEvents();

    // The row y -1 is inked from x 0 to 4, one pixel high; the rest is as it was.
    for (int32_t x = 0; x <= 4; ++x)
        expected.insert({x, -1});
    const std::set<std::pair<int32_t, int32_t>> after = inked();
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(doc->IsModified());
}
