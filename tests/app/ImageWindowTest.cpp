// The image window: made by its factory with title, scroller, view and side
// panels; the window kind; the document's save commands; the image commands
// posted to the view and their update through it; Save Copy As never
// available; closing asks the document, and a document that goes closes its
// window.
#include <gtest/gtest.h>

#include "fontdoc/ActionDialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/application/CMainFrame.h"
#include "core/CCmdUI.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/tools/CStEditTool.h"
#include "editing/zoom/CDlgViewTop.h"
#include "imageimport/CShapesList.h"
#include "tests/app/ImageDocumentTestSupport.h"
#include "tests/editing/TransparencyViewCheck.h"

namespace {

// A command item that records what its update handler did.
class RecordingCmdUI : public CCmdUI
{
public:
    explicit RecordingCmdUI(UINT id) : CCmdUI(id) {}
    void Enable(bool on = true) override { enabled = on ? 1 : 0; }
    void SetCheck(int check = 1) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

struct ImageWindow : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        document = new CImgImportDocument(MakeTestImage(30, 20), nullptr, 1, nullptr, 0);
        frame = dynamic_cast<CImageDocFrame*>(document->GetFrameWindow());
        ASSERT_NE(frame, nullptr);
        guard = frame->GetSafeHwnd();
    }
    ImageDocEnv env;
    CImgImportDocument* document = nullptr;
    CImageDocFrame* frame = nullptr;
    QPointer<QWidget> guard;
};

TEST_F(ImageWindow, OpensWithTitleScrollerViewAndPanels)
{
    EXPECT_EQ(frame->GetWindowText(), "Image: Untitled");
    CZoomScroller* scroller = frame->GetScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->IsWindow());
    CImageDocView* view = frame->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, document->GetView());
    EXPECT_EQ(view->GetScroller(), scroller);
    EXPECT_EQ(view->GetOwnerFrame(), frame);
    EXPECT_TRUE(view->IsWindow());
    // The view took the scroller's side panels.
    EXPECT_NE(view->GetTopPanel(), nullptr);
    EXPECT_NE(view->GetBottomPanel(), nullptr);
    EXPECT_EQ(view->GetBottomPanel(), scroller->GetBottomPanel());
    // Frame and view answer the image window's kind.
    EXPECT_EQ(frame->SendMessage(WM_GET_WINDOW_KIND, 0, 0), 5004);
    EXPECT_EQ(view->SendMessage(WM_GET_WINDOW_KIND, 0, 0), 5004);
    EXPECT_EQ(static_cast<CWnd*>(document->GetDocumentWindow()), static_cast<CWnd*>(frame));
    // The scroller fills the frame's client area.
    const CRect client = frame->GetClientRect();
    EXPECT_EQ(scroller->GetWindowRect().Width(), client.Width());
    EXPECT_EQ(scroller->GetWindowRect().Height(), client.Height());
}

TEST_F(ImageWindow, ViewCommandsArePostedAndUpdatedByTheView)
{
    CImgImportView* view = document->GetView();
    view->AddCellFromRect(PixRect{0, 0, 5, 5}, false, false);
    view->AddCellFromRect(PixRect{10, 0, 15, 5}, false, false);
    view->GetShapesList().SetCellSelected(1, true);
    view->GetShapesList().SetCellSelected(2, true);
    // Merge is enabled by the view while cells are selected.
    RecordingCmdUI merge(kCmdMergeCells);
    EXPECT_TRUE(frame->OnCmdMsg(kCmdMergeCells, CN_UPDATE_COMMAND_UI, &merge));
    EXPECT_EQ(merge.enabled, 1);
    // The command reaches the view only after the event loop runs.
    EXPECT_TRUE(frame->OnCmdMsg(kCmdMergeCells, CN_COMMAND, nullptr));
    EXPECT_EQ(view->GetShapesList().GetCount(), 2);
    PumpEvents();
    EXPECT_EQ(view->GetShapesList().GetCount(), 1);
    // The layer switches are checked by the view.
    RecordingCmdUI cells(kCmdShowCells);
    EXPECT_TRUE(frame->OnCmdMsg(kCmdShowCells, CN_UPDATE_COMMAND_UI, &cells));
    EXPECT_EQ(cells.enabled, 1);
    EXPECT_EQ(cells.checked, view->GetShowCells() ? 1 : 0);
}

TEST_F(ImageWindow, SaveCommandsGoToTheDocumentAndSaveCopyAsIsNeverAvailable)
{
    RecordingCmdUI copy(CImageDocFrame::kCmdSaveCopyAs);
    frame->OnCmdMsg(CImageDocFrame::kCmdSaveCopyAs, CN_UPDATE_COMMAND_UI, &copy);
    EXPECT_EQ(copy.enabled, 0);
    RecordingCmdUI revert(kCmdFileRevert);
    EXPECT_TRUE(frame->OnCmdMsg(kCmdFileRevert, CN_UPDATE_COMMAND_UI, &revert));
    EXPECT_EQ(revert.enabled, 0); // no file
    RecordingCmdUI save(kCmdFileSave);
    EXPECT_TRUE(frame->OnCmdMsg(kCmdFileSave, CN_UPDATE_COMMAND_UI, &save));
    EXPECT_EQ(save.enabled, 1);
    // Save As through the frame runs the document's dialog.
    int runs = 0;
    SetSaveDialogRunner([&](const SSaveDialogRequest&, std::filesystem::path&) {
        ++runs;
        return false;
    });
    EXPECT_TRUE(frame->OnCmdMsg(kCmdFileSaveAs, CN_COMMAND, nullptr));
    EXPECT_EQ(runs, 1);
}

TEST_F(ImageWindow, CancelInTheSavePromptKeepsWindowAndDocument)
{
    document->SetModified(true);
    EXPECT_EQ(frame->GetWindowText(), "Image: Untitled*");
    env.services.saveCloseAnswer = kIdCancel;
    frame->SendMessage(WM_CLOSE, 0, 0);
    PumpEvents();
    ASSERT_TRUE(guard);
    EXPECT_EQ(frame->GetImageDocument(), document);
    // No closes the window and the document goes.
    env.services.saveCloseAnswer = kIdOk;
    const int32_t before = LDocument::AllDocuments().GetCount();
    frame->SendMessage(WM_CLOSE, 0, 0);
    PumpEvents();
    EXPECT_FALSE(guard);
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before - 1);
}

TEST_F(ImageWindow, LockedWindowIgnoresClose)
{
    frame->SendMessage(WM_LOCK_WINDOWS, 1, 0);
    EXPECT_FALSE(frame->IsWindowEnabled());
    frame->SendMessage(WM_CLOSE, 0, 0);
    PumpEvents();
    EXPECT_TRUE(guard);
    frame->SendMessage(WM_LOCK_WINDOWS, 0, 0);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

TEST_F(ImageWindow, ClosingTheDocumentClosesTheWindow)
{
    // Close All asks every document; an unmodified one goes without a question.
    EXPECT_TRUE(document->AskSaveChanges(false, 0));
    PumpEvents();
    EXPECT_FALSE(guard);
}

} // namespace

namespace {
// The frame's shortcut of a letter, or null.
QAction* ShortcutOf(CWnd* frame, char letter)
{
    for (QAction* action : frame->GetSafeHwnd()->actions())
        if (action->shortcut() == QKeySequence(QString(QChar(letter))))
            return action;
    return nullptr;
}
} // namespace

TEST_F(ImageWindow, ToolLettersOfTheImageWindowSelectTools)
{
    std::string letters;
    for (const CFontSubWindow::SToolKey* k = CImageDocFrame::ToolKeys(); k->key; ++k)
        letters += k->key;
    EXPECT_EQ(letters, "SAWPBEFLGROTIZMCUK");
    // Every letter has its shortcut on the frame; B gives the brush.
    for (const CFontSubWindow::SToolKey* k = CImageDocFrame::ToolKeys(); k->key; ++k)
        EXPECT_NE(ShortcutOf(frame, k->key), nullptr) << k->key;
    QAction* brush = ShortcutOf(frame, 'B');
    ASSERT_NE(brush, nullptr);
    brush->trigger();
    QApplication::processEvents();
    ASSERT_NE(frame->GetView()->GetCurrentTool(), nullptr);
    EXPECT_EQ(frame->GetView()->GetCurrentTool()->GetToolId(), 3306);
}

namespace
{
QAction* CommandIn(QMenu* menu, UINT id)
{
    for (QAction* a : menu->actions())
    {
        if (a->menu())
        {
            if (QAction* found = CommandIn(a->menu(), id))
                return found;
        }
        else if (!a->isSeparator() && a->data().toUInt() == id)
            return a;
    }
    return nullptr;
}

QMenu* ShownMenuWith(UINT id)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible() && CommandIn(menu, id))
            return menu;
    return nullptr;
}
} // namespace

TEST_F(ImageWindow, RightClickShowsTheImageMenuOrWithASelectionTheSelectionMenu)
{
    CImgImportView* view = document->GetView();
    frame->MDIActivate();
    PumpEvents();
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    PumpEvents();
    QMenu* image = ShownMenuWith(32974);
    ASSERT_NE(image, nullptr);
    for (UINT id : {57637u, 57642u, 32975u, 32976u, 32983u, 32984u, 32992u, 32993u, 32994u})
        EXPECT_NE(CommandIn(image, id), nullptr) << id;
    EXPECT_EQ(CommandIn(image, 32977), nullptr);
    // Image Size is enabled once its dialog is installed.
    EXPECT_EQ(CommandIn(image, 32992)->isEnabled(), HasActionDialog("CImageSizeDialog"));
    image->close();

    frame->OnCmdMsg(57642, CN_COMMAND, nullptr); // Select All
    PumpEvents();
    ASSERT_TRUE(view->HasSelection());
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    PumpEvents();
    QMenu* selection = ShownMenuWith(32977);
    ASSERT_NE(selection, nullptr);
    for (UINT id : {57635u, 57634u, 3405u, 3407u, 3409u, 32990u, 33050u})
        EXPECT_NE(CommandIn(selection, id), nullptr) << id;
    EXPECT_TRUE(CommandIn(selection, 3407)->isEnabled());
    selection->close();
}

// A 32-bit image with transparent pixels shows the chosen checkerboard (or
// colour) behind them, read from the painted view.
TEST(ImageWindowTransparency, CheckerboardShowsBehindTransparentPixels)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    auto* image = new CPixMap(PixRect{0, 0, 12, 8}, 32, nullptr, 0, nullptr, false);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x)
            image->SetPixel(x, y, x < 6 ? 0x00FFFFFFu : 0xFFFF0000u);
    auto* document = new CImgImportDocument(image, nullptr, 1, nullptr, 0);
    auto* frame = dynamic_cast<CImageDocFrame*>(document->GetFrameWindow());
    ASSERT_NE(frame, nullptr);
    frame->SubWindow()->resize(500, 400);
    CImageDocView* view = frame->GetView();
    ASSERT_NE(view, nullptr);
    view->GetScroller()->SetZoom(16, nullptr);
    using transparency_test::ColoursBehindTransparentPixels;
    const std::set<uint32_t> checker{0xC0C0C0u, 0xFFFFFFu};
    for (UINT grid : {kEditCmdTransparencySmallGrid, kEditCmdTransparencyMediumGrid, kEditCmdTransparencyLargeGrid}) {
        view->OnCmdMsg(grid, CN_COMMAND, nullptr);
        int blocks = 0;
        EXPECT_EQ(ColoursBehindTransparentPixels(*view, &blocks), checker) << grid;
        EXPECT_GT(blocks, 0);
    }
    // One 16 x 16 zoomed pixel holds squares of 2 pixels: grey and white
    // alternate along a row.
    view->OnCmdMsg(kEditCmdTransparencySmallGrid, CN_COMMAND, nullptr);
    ColoursBehindTransparentPixels(*view);
    const CRect r = view->ImageToViewRect(PixRect{1, 1, 2, 2});
    const QImage& s = view->GetSurface();
    const uint32_t a = s.pixel(r.left + 4, r.top + 4) & 0xFFFFFF, b = s.pixel(r.left + 6, r.top + 4) & 0xFFFFFF;
    EXPECT_NE(a, b);
    EXPECT_EQ(s.pixel(r.left + 8, r.top + 4) & 0xFFFFFF, a);
    // The opaque half keeps its colour.
    const CRect red = view->ImageToViewRect(PixRect{8, 3, 9, 4});
    EXPECT_EQ(s.pixel(red.left + 5, red.top + 5) & 0xFFFFFF, 0xFF0000u);
    // As a colour: the transparency colour alone.
    view->OnCmdMsg(kEditCmdTransparencyAsColor, CN_COMMAND, nullptr);
    const COLORREF c = view->GetTransparencyColor();
    EXPECT_EQ(ColoursBehindTransparentPixels(*view),
              (std::set<uint32_t>{uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c)}));
    (void)document; // closed with the environment
}
