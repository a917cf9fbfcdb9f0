// The project window and its list: rows of a real project, expanding and
// collapsing, the embedded mark, drags between rows, the frame's command
// forwarding, locking and closing, and the application's project commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "bmpfont/CBmpFont.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CProjectConverter.h"
#include "tests/app/AppTestSupport.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "ui/windows/CFamilyDocFrame.h"
#include "ui/windows/CFamilyListView.h"
#include "app/application/WindowFactories.h"

namespace fs = std::filesystem;

namespace
{
// The two masks share no bits, so kAlt | kCtrl is 0x0800 | 0x1100 = 0x1900 and either key can
// still be tested alone. They go to SetModifierOverride and GetDropMode in place of the real
// keyboard.
constexpr uint16_t kAlt = 0x0800, kCtrl = 0x1100;

// The close prompt answered from a setting; message boxes recorded.
class PromptServices : public RecordingServices
{
public:
    // Records the call before answering, so a test can tell that a question was asked even when
    // the answer leaves everything as it was.
    int RunSaveCloseDialog(int kind, const std::string& name) override
    {
        prompts.push_back(name);
        lastKind = kind;
        return answer;
    }
    // Cancel is the default: a test that closes a changed document without choosing an answer
    // keeps that document. kIdOk lets the document go without writing its file, as
    // ClosingAsksToSave checks.
    int answer = kIdCancel;
    // -1 stands for no question asked yet.
    int lastKind = -1;
    std::vector<std::string> prompts;
};

// Delivers what is already queued and does not wait: processEvents returns when nothing is
// pending, so a timer that is not yet due does not fire here.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Each test runs against a started application whose main window is not shown. The application is
// given the address of the services member in SetUp, and TearDown stops it while that member still
// exists. Documents made by a test are closed by TearDown, so tests need not delete them.
class ProjectWindow : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but gtest still calls TearDown.
        ASSERT_TRUE(StartApp({.showWindow = false, .services = &services, .appFontDocServices = true}));
    }
    // The order matters: first the static hooks, then the open documents, then the windows'
    // pending events, and the application last, because closing documents still needs it.
    void TearDown() override
    {
        // The override and the drop handler are static, so they outlive the lists of this test.
        // Left set, they would reach the next test, and a handler would refer to locals that are
        // gone.
        CFamilyListView::SetModifierOverride(-1);
        CFamilyListView::SetDropHandler(nullptr);
        // Close what the tests left open, without questions.
        services.answer = kIdOk;
        // A reference, not a copy: the loop ends because each closed document leaves this very
        // array. An answer that kept a document would make it run forever, which is why the answer
        // is set to kIdOk first.
        TArray<LDocument*>& docs = LDocument::AllDocuments();
        while (docs.GetCount() > 0)
        {
            // TArray counts from 1, so with three documents open the last one is docs[3]. Taking
            // the last each time leaves the places of the others alone.
            LDocument* d = docs[docs.GetCount()];
            d->AskSaveChanges(true, kSaveCloseProject);
        }
        // Lets the closed windows finish their queued work while the application is still there.
        Pump();
        StopApp();
    }

    // A native project at Fonts.fnp in the test folder.
    CFamilyDocument* NewProject(const std::string& name = "Fonts.fnp")
    {
        // The new document enters LDocument::AllDocuments, through which TearDown finds and closes
        // it. Nothing is written to disk yet; the file appears only with a save.
        return new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / name, kTypeProject);
    }
    // A one-glyph font of the family, size and depth, added to the project.
    SProjectPosition AddFont(CFamilyDocument& doc, const std::string& family, int32_t styleFlags, int16_t size,
                             int16_t depth, bool gray, CFontHandler** made = nullptr)
    {
        // release() gives up the unique pointer's ownership, so from here on the handler is
        // responsible for the font.
        CFontHandler* h = CFontHandler::CreateForFont(OneGlyphFont(family).release(), false);
        h->SetSizeInfo(size, depth, gray);
        // Tests that must recognise the same handler after a move or a link ask for its address
        // here.
        if (made)
            *made = h;
        // The family name and the style flags decide where the font lands: flags 0 put it under
        // Plain, flags 1 under Bold. A second font with the same name joins the existing family
        // instead of making another.
        SFontNamingInfo naming;
        naming.FAMILY_NAME = family;
        CStyleInfo style;
        style.MAC_FONT_STYLE = styleFlags;
        return doc.GetStorage().AddFont(naming, style, h, false, false);
    }
    static CFamilyDocFrame* FrameOf(CFamilyDocument* doc)
    {
        // The dynamic cast checks the real type of the window, so the result is null both for a
        // document without a window and for one whose window is of another class.
        return dynamic_cast<CFamilyDocFrame*>(static_cast<CWnd*>(doc->GetDocumentWindow()));
    }
    // Turns the visible rows into text, indented by two spaces for each level below the family. A
    // font row has kind 3 and gets (3 - 1) * 2 = 4 spaces. Kinds must start at 1, since a kind of
    // 0 would wrap to a huge length.
    static std::vector<std::string> Rows(CFamilyListView& list)
    {
        std::vector<std::string> rows;
        for (int r = 0; r < list.GetItemCount(); ++r)
            rows.push_back(std::string(size_t(list.GetRowKind(r) - 1) * 2, ' ') + list.GetRowText(r));
        return rows;
    }
    // Packs a point 5 pixels below the top of the row, so it lies inside the row wherever that row
    // currently stands. The x value picks the part of the row: expand box, text or column 1.
    static LPARAM RowPoint(CFamilyListView& list, int row, int x)
    {
        CRect r;
        list.GetItemRect(row, &r);
        return CListCtrl::PointParam(x, r.top + 5);
    }
    // The messages go straight to the list and are handled before SendMessage returns, so the rows
    // can be checked at once without pumping events.
    static void Click(CFamilyListView& list, int row, int x, WPARAM flags = 0)
    {
        list.SendMessage(CListCtrl::kLButtonDown, flags, RowPoint(list, row, x));
        list.SendMessage(CListCtrl::kLButtonUp, flags, RowPoint(list, row, x));
    }
    // Sends the sequence Windows produces: down, up, double-click, up. The list therefore sees a
    // full single click first, and that click must not have an effect of its own that undoes the
    // double-click.
    static void DoubleClick(CFamilyListView& list, int row, int x)
    {
        Click(list, row, x);
        list.SendMessage(CListCtrl::kLButtonDblClk, 0, RowPoint(list, row, x));
        list.SendMessage(CListCtrl::kLButtonUp, 0, RowPoint(list, row, x));
    }

    StBuiltInCodePages pages;
    PromptServices services;
};
} // namespace

TEST_F(ProjectWindow, DocumentGetsAHiddenFrameWithItsList)
{
    CFamilyDocument* doc = NewProject();
    CFamilyDocFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDocument(), doc);
    ASSERT_NE(frame->GetListView(), nullptr);
    EXPECT_EQ(frame->GetListView()->GetStorage(), &doc->GetStorage());
    EXPECT_EQ(frame->GetListView()->GetDlgCtrlID(), CFamilyListView::kControlId);
    // Making a document creates its frame but does not show it. Showing is a separate step, done
    // by the open and new project commands.
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetWindowText(), "Project: Fonts.fnp");
    EXPECT_EQ(frame->GetListView()->SendMessage(WM_GET_WINDOW_KIND, 0, 0), 5002);
    // With no fonts the status leaves out the font part; compare "Families: 2, fonts: 3" in the
    // next test.
    EXPECT_EQ(frame->GetListView()->GetStatusText(), "Families: 0");
}

TEST_F(ProjectWindow, RowsOfAProjectAndTheFirstExpansion)
{
    CFamilyDocument* doc = NewProject();
    // The fonts are added out of order on purpose: Beta before Alpha, and 12 pixels before 9. The
    // expected rows are sorted, so the order of adding must not show.
    AddFont(*doc, "Beta", 0, 10, 1, false);
    // Depth 4 with the gray flag gives the suffix "16 Grays", from 2 to the power of 4. The
    // one-bit fonts show their size alone.
    AddFont(*doc, "Alpha", 1, 12, 4, true);
    AddFont(*doc, "Alpha", 1, 9, 1, false);
    doc->MarkChanged(true);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    // The first build opens the first family with fonts, and in it the first
    // style with fonts, and shows their rows at once; later builds keep them.
    const std::vector<std::string> opened{"Alpha", "  Plain", "  Bold", "    9 Pixels", "    12 Pixels, 16 Grays",
                                          "  Italic", "  Bold Italic", "Beta"};
    EXPECT_EQ(Rows(list), opened);
    EXPECT_EQ(list.GetStatusText(), "Families: 2, fonts: 3");
    EXPECT_EQ(FrameOf(doc)->GetWindowText(), "Project: Fonts.fnp*");
    // A second build must leave the rows as they are. The automatic opening belongs to the first
    // build only, or a family closed by the user would open again on each refresh.
    list.Rebuild();
    EXPECT_EQ(Rows(list), opened);
    EXPECT_EQ(list.GetRowIcon(0), CFamilyListView::kImgFamily);
    EXPECT_EQ(list.GetRowIcon(1), CFamilyListView::kImgStyleRegular + 14); // no fonts
    EXPECT_EQ(list.GetRowIcon(2), CFamilyListView::kImgStyleBold);
    EXPECT_EQ(list.GetRowIcon(3), CFamilyListView::kImgOneBit);
    EXPECT_EQ(list.GetRowIcon(4), CFamilyListView::kImgGrays);
    bool bold, italic, grayed;
    // The three flags are output parameters, uninitialised until this call fills them.
    list.GetRowFontStyle(1, bold, italic, grayed);
    EXPECT_TRUE(grayed);
    list.GetRowFontStyle(2, bold, italic, grayed);
    EXPECT_TRUE(bold);
    EXPECT_FALSE(grayed);
    EXPECT_EQ(CFamilyListView::GetRowIndent(list.GetRowKind(4)), 64);
}

TEST_F(ProjectWindow, ClicksExpandAndCollapse)
{
    CFamilyDocument* doc = NewProject();
    AddFont(*doc, "Alpha", 0, 12, 1, false);
    AddFont(*doc, "Gamma", 0, 12, 1, false);
    doc->MarkChanged(true);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    list.Rebuild();
    ASSERT_EQ(Rows(list).size(), 7u); // Alpha with its 4 styles and 1 font, Gamma
    // A click on the expand box of Alpha collapses it; a click further right does nothing.
    Click(list, 0, 40);
    EXPECT_EQ(Rows(list).size(), 7u);
    Click(list, 0, 8);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Alpha", "Gamma"}));
    // Double-click on a family row opens it again.
    DoubleClick(list, 1, 100);
    // With Alpha closed, row 1 is Gamma. Opening it adds its four styles: 2 + 4 = 6. Its Plain
    // style stays closed, because only the first build opens a style by itself.
    EXPECT_EQ(Rows(list).size(), 6u);
    EXPECT_EQ(list.GetRowText(2), "Plain");
    EXPECT_EQ(list.GetRowKind(2), CFamilyListView::kRowStyle);
    // Ctrl+Right opens every family and its styles; Ctrl+Left closes them all.
    CFamilyListView::SetModifierOverride(kCtrl);
    // 0x27 is the right arrow key and 0x25 the left one. The Ctrl state comes from the override,
    // not from the message, and holds for both key presses.
    list.SendMessage(CListCtrl::kKeyDown, 0x27, 0);
    // Two families, each with its own row, four styles and one font: 2 * 6 = 12.
    EXPECT_EQ(Rows(list).size(), 12u);
    list.SendMessage(CListCtrl::kKeyDown, 0x25, 0);
    EXPECT_EQ(Rows(list).size(), 2u);
}

TEST_F(ProjectWindow, EmbeddedColumnTogglesTheRowAndModifies)
{
    CFamilyDocument* doc = NewProject();
    AddFont(*doc, "Alpha", 0, 12, 1, false);
    AddFont(*doc, "Alpha", 1, 12, 1, false);
    // Clears the flag so that the IsModified check further down can only be satisfied by the
    // embedded mark.
    doc->SetModified(false);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    list.Rebuild();
    // The first build opened the family: close it again.
    doc->GetStorage().GetFamily(1)->expanded = 0;
    // The expanded field was written directly in the storage, so the list needs a rebuild before
    // its rows follow.
    list.Rebuild();
    ASSERT_EQ(Rows(list).size(), 1u);
    ASSERT_EQ(list.GetRowKind(0), CFamilyListView::kRowFamily);
    DoubleClick(list, 0, 210); // column 1
    // A position is family, style and font, each counted from 1; a 0 means the whole level above.
    // So {1, 0, 0} is all of Alpha, and {1, 2, 1} is the first font of its Bold style.
    const SProjectPosition f{1, 0, 0};
    // DoubleClick also sends a single click at the same place. The mark must change once for the
    // whole gesture, or two toggles would cancel out and this would be false.
    EXPECT_TRUE(doc->GetStorage().IsEmbedded(f));
    // Marking the family reaches the fonts in both of its styles.
    EXPECT_TRUE(doc->GetStorage().IsEmbedded(SProjectPosition{1, 1, 1}));
    EXPECT_TRUE(doc->GetStorage().IsEmbedded(SProjectPosition{1, 2, 1}));
    EXPECT_TRUE(doc->IsModified());
    // The family row stays collapsed (column 1 does not expand).
    EXPECT_EQ(Rows(list).size(), 1u);
    DoubleClick(list, 0, 210);
    EXPECT_FALSE(doc->GetStorage().IsEmbedded(f));
}

TEST_F(ProjectWindow, SelectionWalkAndSuspension)
{
    CFamilyDocument* doc = NewProject();
    AddFont(*doc, "Alpha", 0, 12, 1, false);
    AddFont(*doc, "Beta", 0, 12, 1, false);
    doc->MarkChanged(true);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    list.Rebuild();
    list.SelectItem(SProjectPosition{1, 1, 1});
    Click(list, list.GetItemCount() - 1, 40, 0x0008); // Ctrl+click adds Beta
    SProjectPosition p;
    int row = -1;
    // The walk follows row order and keeps its place in the row variable, so the same variable has
    // to be handed on to GetNextSelected.
    ASSERT_TRUE(list.GetFirstSelected(p, row));
    EXPECT_EQ(p, (SProjectPosition{1, 1, 1}));
    ASSERT_TRUE(list.GetNextSelected(p, row));
    EXPECT_EQ(p, (SProjectPosition{2, 0, 0}));
    EXPECT_FALSE(list.GetNextSelected(p, row));
    EXPECT_TRUE(list.HasSelection());
    EXPECT_TRUE(list.AnySelectedNotEmbedded());
    EXPECT_FALSE(list.AnySelectedEmbedded());
    // While suspended the list reports no selection although its rows were selected a moment ago.
    // A rebuild ends the suspension.
    list.SetSuspended(true);
    EXPECT_FALSE(list.HasSelection());
    EXPECT_FALSE(list.GetFirstSelected(p, row));
    list.Rebuild();
    EXPECT_FALSE(list.IsSuspended());
}

TEST_F(ProjectWindow, DraggingAFamilyWithItsFontsDragsTheFamilyOnly)
{
    CFamilyDocument* doc = NewProject();
    AddFont(*doc, "Alpha", 0, 12, 1, false);
    AddFont(*doc, "Beta", 0, 12, 1, false);
    doc->MarkChanged(true);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    list.Rebuild();
    // Alpha, Regular, 12 Pixels, Bold, Italic, Bold Italic, Beta.
    ASSERT_EQ(list.GetRowKind(2), CFamilyListView::kRowFont);
    list.SelectItem(SProjectPosition{1, 0, 0});
    // Selects the font row as well, although its family is already selected. Dragging both as
    // separate items would name the same font twice.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<SProjectItemRequest> got;
    CProjectStorage* source = nullptr;
    // The handler takes the place of the real drop, so the project stays unchanged and only the
    // requests are recorded. The vector is copied because the test looks at it after the call. The
    // captured locals end with the test body, and TearDown then removes the handler.
    CFamilyListView::SetDropHandler([&](CProjectStorage& s, const std::vector<SProjectItemRequest>& r) {
        source = &s;
        got = r;
    });
    // Press on Alpha, move past the threshold (begin-drag), move again (the drag starts).
    list.SendMessage(CListCtrl::kLButtonDown, 0, RowPoint(list, 0, 40));
    // 0x0001 in the message flags says that the left button is held during the move.
    list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 60));
    EXPECT_FALSE(list.IsDragging());
    list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 61));
    ASSERT_TRUE(list.IsDragging());
    EXPECT_TRUE(list.TargetAccepts()); // the list accepts its own rows
    // Only the family is left in the drag list, with style 0 for the whole family, and the font it
    // covers has lost its selection.
    ASSERT_EQ(CFamilyListView::DragList().size(), 1u);
    EXPECT_EQ(CFamilyListView::DragList()[0].family, 1);
    EXPECT_EQ(CFamilyListView::DragList()[0].style, 0);
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), 0u);
    // Over the font row of Beta's... the drop mark goes to the style above a font row.
    CPoint over{40, 2 * CFamilyListView::kRowHeight + 5};
    // The message carries the address of a local point, which works because SendMessage returns
    // only after it is handled. The point lies 5 pixels into row 2, the font row, so the mark goes
    // to row 1, Plain.
    list.SendMessage(WM_DRAG_MOVE, 0, reinterpret_cast<LPARAM>(&over));
    EXPECT_EQ(list.GetDropRow(), 1);
    // Drop on it: one request, move within the project to Alpha's regular style.
    EXPECT_EQ(list.SendMessage(WM_DRAG_DROP, kDragKindProjectRows, 0), 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(source, &doc->GetStorage());
    EXPECT_EQ(got[0].target, &doc->GetStorage());
    EXPECT_EQ(got[0].family, 1);
    EXPECT_EQ(got[0].mode, 0);
    EXPECT_EQ(got[0].targetFamily, 1);
    EXPECT_EQ(got[0].targetStyle, 1);
    EXPECT_EQ(list.GetDropRow(), -1);
    // The drop message was sent by hand and not through a button release, so the source list has
    // to be told separately that the drag is over.
    list.CancelDrag();
    EXPECT_FALSE(list.IsDragging());
}

// A drag of rows ends where the button is let go: a release past the
// threshold, after a move that only reached it, drops as the same drag with
// moves all the way does.
TEST_F(ProjectWindow, ARowDragDropsWhereTheButtonIsLetGo)
{
    // Answers every lookup of the window under the cursor with one chosen list, so the drag does
    // not depend on real screen positions or on the window being shown.
    class COverList : public CDragPlatform
    {
    public:
        CWnd* list = nullptr;
        CWnd* WindowFromPoint(CPoint) override { return list; }
    } screen;
    CDragPlatform::Set(&screen);
    // 0: moves all the way; 1: one move past the threshold, the release at the end.
    auto drag = [&](int gesture) {
        // Both documents stay open until TearDown, so each gesture gets its own file: Fonts0.fnp
        // and Fonts1.fnp.
        CFamilyDocument* doc = NewProject("Fonts" + std::to_string(gesture) + ".fnp");
        AddFont(*doc, "Alpha", 0, 12, 1, false);
        AddFont(*doc, "Beta", 0, 12, 1, false);
        doc->MarkChanged(true);
        CFamilyView& list = *FrameOf(doc)->GetListView();
        list.Rebuild();
        screen.list = &list;
        list.SelectItem(SProjectPosition{1, 0, 0});
        std::string got;
        // Writes each request out as text, so that the two gestures can be compared as a whole
        // with one string comparison.
        CFamilyListView::SetDropHandler([&](CProjectStorage&, const std::vector<SProjectItemRequest>& r) {
            for (const SProjectItemRequest& q : r)
                got += std::to_string(q.family) + " to " + std::to_string(q.targetFamily) + "/" +
                       std::to_string(q.targetStyle) + " mode " + std::to_string(q.mode) + "; ";
        });
        const int last = list.GetItemCount() - 1;
        list.SendMessage(CListCtrl::kLButtonDown, 0, RowPoint(list, 0, 40));
        list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 60));
        if (gesture == 0)
        {
            list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 61));
            list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, last, 40));
        }
        // For gesture 1 this is the first message after the one that reached the threshold, so the
        // release itself has to start the drag, find the target and drop.
        list.SendMessage(CListCtrl::kLButtonUp, 0, RowPoint(list, last, 40));
        EXPECT_FALSE(list.IsDragging());
        // The handler writes to a local string of this lambda and must be gone before that string
        // is.
        CFamilyListView::SetDropHandler(nullptr);
        return got;
    };
    const std::string all = drag(0);
    // Without this check two drags that both dropped nothing would compare equal and pass.
    EXPECT_NE(all, "");
    EXPECT_EQ(drag(1), all);
    // The platform object is a local, so it has to be unset before the test returns.
    CDragPlatform::Set(nullptr);
}

TEST_F(ProjectWindow, DragTicksReachTheTargetThroughTheListsTimer)
{
    CFamilyDocument* doc = NewProject();
    AddFont(*doc, "Alpha", 0, 12, 1, false);
    doc->MarkChanged(true);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    list.Rebuild();
    // A window that takes every drag and counts its ticks, under the cursor wherever it is.
    class CTickTarget : public CWnd
    {
    public:
        int ticks = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            // Accepting each query makes this window the drag target, which is the condition for
            // getting ticks.
            if (message == WM_DRAG_QUERY)
                return DRAG_ACCEPT;
            if (message == WM_DRAG_TICK)
                ++ticks;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } target;
    target.Attach(new QWidget);
    class COverTarget : public CDragPlatform
    {
    public:
        CWnd* target = nullptr;
        CWnd* WindowFromPoint(CPoint) override { return target; }
    } screen;
    screen.target = &target;
    CDragPlatform::Set(&screen);
    list.SendMessage(CListCtrl::kLButtonDown, 0, RowPoint(list, 0, 40));
    list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 60));
    list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 61));
    ASSERT_TRUE(list.IsDragging());
    // The move before this one started the drag; this further move is made with the drag already
    // running, so the target is looked up under the cursor.
    list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 62));
    ASSERT_EQ(list.GetDragTarget(), &target);
    // The timer messages are sent by hand, so the test neither waits nor depends on the timer's
    // period. Each one must give exactly one tick.
    list.SendMessage(WM_TIMER, kDragTimerId, 0);
    list.SendMessage(WM_TIMER, kDragTimerId, 0);
    EXPECT_EQ(target.ticks, 2);
    // Cancel first, while the target and the platform object still exist, because the list still
    // holds the address of the target.
    list.CancelDrag();
    CDragPlatform::Set(nullptr);
}

TEST_F(ProjectWindow, DropModesAndCursorsFollowTheKeys)
{
    CFamilyDocument* native = NewProject();
    AddFont(*native, "Alpha", 0, 12, 1, false);
    native->MarkChanged(true);
    CFamilyDocument* other = NewProject("Other.fnp");
    other->MarkChanged(true);
    CFamilyView& list = *FrameOf(native)->GetListView();
    CFamilyView& target = *FrameOf(other)->GetListView();
    list.SelectItem(SProjectPosition{1, 0, 0});
    list.SendMessage(CListCtrl::kLButtonDown, 0, RowPoint(list, 0, 40));
    list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 60));
    list.SendMessage(CListCtrl::kMouseMove, 0x0001, RowPoint(list, 0, 61));
    ASSERT_TRUE(list.IsDragging());
    // Within one native project: move, copy with Alt, link with Alt and Ctrl.
    EXPECT_EQ(list.GetDropMode(0), 0);
    EXPECT_EQ(list.GetDropMode(kAlt), 1);
    EXPECT_EQ(list.GetDropMode(kAlt | kCtrl), 2);
    // Onto another native project: copy unless Alt and Ctrl ask for a link.
    EXPECT_EQ(target.GetDropMode(0), 1);
    EXPECT_EQ(target.GetDropMode(kAlt | kCtrl), 2);
    // The cursor of a list target follows the keys without a move.
    CFamilyListView::SetModifierOverride(kAlt);
    // 0x12 is the Alt key. The message only prompts the list to look again; which keys count as
    // held comes from the override.
    list.SendMessage(CListCtrl::kKeyDown, 0x12, 0);
    EXPECT_EQ(list.GetShownCursor(), kCursorDragCopy);
    CFamilyListView::SetModifierOverride(kAlt | kCtrl);
    list.SendMessage(0x0104, 0x12, 0); // WM_SYSKEYDOWN
    EXPECT_EQ(list.GetShownCursor(), kCursorDragLink);
    CFamilyListView::SetModifierOverride(0);
    list.SendMessage(CListCtrl::kKeyUp, 0x12, 0);
    EXPECT_EQ(list.GetShownCursor(), kCursorDragAccept);
    list.SetDragCursor(0);
    EXPECT_EQ(list.GetShownCursor(), kCursorDragRefuse);
    // Only project rows are accepted; an outside drag is reported to the query.
    EXPECT_EQ(target.SendMessage(WM_DRAG_QUERY, 1002, 0), 0);
    EXPECT_EQ(target.SendMessage(WM_DRAG_QUERY, 100, reinterpret_cast<LPARAM>(&list)), DRAG_ACCEPT);
    // The refused query above went to the target list only, so that list reports the outside drag
    // while the source list, which got no such query, answers 0.
    EXPECT_EQ(target.SendMessage(WM_WINDOW_QUERY, 1002, 0), 1);
    EXPECT_EQ(list.SendMessage(WM_WINDOW_QUERY, 1002, 0), 0);
    list.CancelDrag();
}

TEST_F(ProjectWindow, FrameForwardsDocumentCommands)
{
    CFamilyDocument* doc = NewProject();
    CFamilyDocFrame* frame = FrameOf(doc);
    // Save follows the modified flag of the document.
    CCmdUI save(57603);
    EXPECT_TRUE(frame->OnCmdMsg(57603, CN_UPDATE_COMMAND_UI, &save));
    const bool cleanEnabled = save.IsEnabled();
    doc->MarkChanged(true);
    // A fresh object, because a CCmdUI keeps the state that the earlier update left in it.
    CCmdUI save2(57603);
    frame->OnCmdMsg(57603, CN_UPDATE_COMMAND_UI, &save2);
    EXPECT_TRUE(save2.IsEnabled());
    // Fails only when Save is enabled on the unchanged document and the update never set its
    // state.
    EXPECT_FALSE(cleanEnabled && !save.EnableChanged());
    // Save runs in the document: the file is written and the title loses its star.
    EXPECT_TRUE(frame->OnCmdMsg(57603, CN_COMMAND, nullptr));
    EXPECT_TRUE(fs::exists(t.Folder().Path() / "Fonts.fnp"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->GetWindowText(), "Project: Fonts.fnp");
    // Commands outside the frame's list go on along the routing.
    EXPECT_FALSE(frame->OnCmdMsg(40501, CN_COMMAND, nullptr));
    // Close is always enabled.
    CCmdUI close(57602);
    EXPECT_TRUE(frame->OnCmdMsg(57602, CN_UPDATE_COMMAND_UI, &close));
    EXPECT_TRUE(close.IsEnabled());
}

TEST_F(ProjectWindow, LockedFrameIgnoresClosingAndIsDisabled)
{
    CFamilyDocument* doc = NewProject();
    doc->MarkChanged(true);
    CFamilyDocFrame* frame = FrameOf(doc);
    frame->ShowWindow(SW_SHOWNORMAL);
    // The main frame passes the lock on to its document frames.
    t.App().m_pMainFrame->SendMessage(WM_LOCK_WINDOWS, 1, 0);
    EXPECT_TRUE(frame->IsLocked());
    EXPECT_FALSE(frame->IsWindowEnabled());
    EXPECT_FALSE(frame->GetListView()->IsWindowEnabled());
    frame->SendMessage(WM_CLOSE, 0, 0);
    // The document is changed, so an unlocked frame would have asked. The empty list proves that
    // the close was ignored, since the default answer Cancel would have kept the frame as well.
    EXPECT_TRUE(services.prompts.empty());
    EXPECT_EQ(FrameOf(doc), frame);
    t.App().m_pMainFrame->SendMessage(WM_LOCK_WINDOWS, 0, 0);
    EXPECT_FALSE(frame->IsLocked());
    EXPECT_TRUE(frame->IsWindowEnabled());
}

TEST_F(ProjectWindow, ClosingAsksToSave)
{
    CFamilyDocument* doc = NewProject();
    doc->MarkChanged(true);
    CFamilyDocFrame* frame = FrameOf(doc);
    // Later checks compare with this count and so do not depend on how many documents are open.
    const int before = LDocument::AllDocuments().GetCount();
    // Cancel keeps the window and its document.
    services.answer = kIdCancel;
    frame->SendMessage(WM_CLOSE, 0, 0);
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0], "Fonts.fnp");
    EXPECT_EQ(services.lastKind, kSaveCloseProject);
    EXPECT_EQ(frame->GetDocument(), doc);
    EXPECT_TRUE(frame->IsWindow());
    // No: the document goes, then the window.
    services.answer = kIdOk;
    frame->SendMessage(WM_CLOSE, 0, 0);
    // The document is gone as soon as the message returns. The frame is not touched after this
    // point, because its window goes too.
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before - 1);
    EXPECT_FALSE(fs::exists(t.Folder().Path() / "Fonts.fnp"));
    Pump();
}

TEST_F(ProjectWindow, ClosingTheDocumentClosesTheWindow)
{
    CFamilyDocument* doc = NewProject();
    CFamilyDocFrame* frame = FrameOf(doc);
    ASSERT_TRUE(frame->IsWindow());
    // A QPointer turns null when its widget is deleted, so the widget can still be asked about
    // after the close, when the frame pointer may no longer be used.
    QPointer<QWidget> widget = frame->GetSafeHwnd();
    EXPECT_TRUE(doc->AskSaveChanges(true, kSaveCloseProject)); // unmodified: no question
    EXPECT_TRUE(services.prompts.empty());
    Pump();
    // Either outcome counts as closed: the widget is already deleted, or it is hidden and its
    // deletion comes later.
    EXPECT_TRUE(widget.isNull() || !widget->isVisible());
}

TEST_F(ProjectWindow, OpeningAProjectFileShowsItsWindow)
{
    CMainFrame* main = t.App().m_pMainFrame;
    ASSERT_NE(main, nullptr);
    const std::string fon = std::string(PM_TEST_DATA) + "/formats/fon/ff-5x7.fon";
    EXPECT_EQ(t.App().OpenPath(fon), 1);
    auto* doc = dynamic_cast<CFamilyDocument*>(FindDocumentByPath(fon));
    ASSERT_NE(doc, nullptr);
    CFamilyDocFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    // Uses isHidden and not isVisible: the main window is not shown in these tests, and a child of
    // a hidden window is never visible, even after it has been shown itself.
    EXPECT_TRUE(frame->SubWindow() && !frame->SubWindow()->isHidden());
    bool listed = false;
    for (CMDIChildWnd* child : main->MDIChildren())
        listed = listed || child == frame;
    EXPECT_TRUE(listed);
    EXPECT_EQ(frame->GetWindowText(), "Project: ff-5x7.fon");
    CFamilyView& list = *frame->GetListView();
    EXPECT_GE(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetRowKind(0), CFamilyListView::kRowFamily);
    // rfind with start 0 matches only at the beginning, so this tests the prefix and leaves the
    // number of fonts open.
    EXPECT_EQ(list.GetStatusText().rfind("Families: 1, fonts: ", 0), 0u);
}

TEST_F(ProjectWindow, NewProjectCommandMakesAndSavesAProject)
{
    const fs::path chosen = t.Folder().Path() / "Made.fnp";
    // Stands in for the save dialog: it checks the title, fills in the path and returns true for a
    // confirmed choice. It captures locals by reference and is removed right after the command.
    SetSaveDialogRunner([&](const SSaveDialogRequest& request, fs::path& path) {
        EXPECT_EQ(request.title, "Save new project as: ");
        path = chosen;
        return true;
    });
    const int before = LDocument::AllDocuments().GetCount();
    EXPECT_TRUE(t.App().OnCmdMsg(32890, CN_COMMAND, nullptr));
    SetSaveDialogRunner(nullptr);
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
    // The array counts from 1, so the newest document is at before + 1.
    auto* doc = dynamic_cast<CFamilyDocument*>(LDocument::AllDocuments()[before + 1]);
    ASSERT_NE(doc, nullptr);
    // Unlike a project made directly by NewProject, the command writes its file at once.
    EXPECT_TRUE(fs::exists(chosen));
    CFamilyDocFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->SubWindow() && !frame->SubWindow()->isHidden());
    // Cancelled: nothing is made.
    EXPECT_TRUE(t.App().OnCmdMsg(32890, CN_COMMAND, nullptr));
    // The runner was removed above, so this second command gets no path. It still counts as
    // handled, but it adds no document.
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
}

TEST_F(ProjectWindow, RowsArePaintedByKindAndSelection)
{
    CFamilyDocument* doc = NewProject();
    AddFont(*doc, "Alpha", 0, 12, 1, false);
    AddFont(*doc, "Beta", 0, 12, 1, false);
    doc->MarkChanged(true);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    // At a width of 231 the last pixel column is x = 230, where the divider line is checked below.
    list.GetSafeHwnd()->resize(231, 200);
    list.Rebuild();
    // Alpha, Plain, 12 Pixels, Bold, Italic, Bold Italic, Beta.
    list.SelectItem(SProjectPosition{2, 0, 0});
    // Paints at once into the list's own surface, which is then read back, so nothing has to
    // appear on screen.
    list.SendMessage(WM_PAINT, 0, 0);
    const QImage& s = list.GetSurface();
    // Reads a pixel 2 pixels below the top of the row and masks off the alpha byte, leaving
    // 0xRRGGBB.
    auto at = [&](int row, int x) {
        CRect r;
        list.GetItemRect(row, &r);
        return s.pixel(x, r.top + 2) & 0xFFFFFF;
    };
    // A COLORREF holds red in its lowest byte and QImage holds blue there, so the channels have to
    // be swapped: 0x00C08040 becomes 0x4080C0.
    auto rgb = [](int index) {
        const COLORREF c = GetSysColor(index);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    };
    EXPECT_EQ(at(0, 202), rgb(COLOR_BTNFACE));
    EXPECT_EQ(at(1, 202), rgb(COLOR_SCROLLBAR));
    EXPECT_EQ(at(2, 202), rgb(COLOR_WINDOW));
    EXPECT_EQ(at(6, 202), rgb(COLOR_INACTIVECAPTION)); // selected, the list without focus
    // The column 1 divider line.
    EXPECT_EQ(at(0, 230), rgb(COLOR_GRAYTEXT));
}

// Drags a row of the source list and drops it on a row of the target list.
static void DragRow(CFamilyListView& from, int row, CFamilyListView& to, int dropRow)
{
    CRect r;
    from.GetItemRect(row, &r);
    // Selects the row first, because the drag takes what is selected.
    from.SelectItem(from.GetRowPosition(row));
    from.SendMessage(CListCtrl::kLButtonDown, 0, CListCtrl::PointParam(100, r.top + 5));
    from.SendMessage(CListCtrl::kMouseMove, 0x0001, CListCtrl::PointParam(120, r.top + 5));
    from.SendMessage(CListCtrl::kMouseMove, 0x0001, CListCtrl::PointParam(121, r.top + 5));
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(from.IsDragging());
    CRect d;
    to.GetItemRect(dropRow, &d);
    CPoint over{100, d.top + 5};
    // The query comes first and tells the target the kind of drag and its source list; the move
    // then sets the row, and the drop uses both.
    to.SendMessage(WM_DRAG_QUERY, kDragKindProjectRows, reinterpret_cast<LPARAM>(&from));
    to.SendMessage(WM_DRAG_MOVE, 0, reinterpret_cast<LPARAM>(&over));
    to.SendMessage(WM_DRAG_DROP, kDragKindProjectRows, 0);
    from.CancelDrag();
}

TEST_F(ProjectWindow, DropMovesAFontWithinTheProject)
{
    CFamilyDocument* doc = NewProject();
    CFontHandler* moved = nullptr;
    AddFont(*doc, "Alpha", 0, 12, 1, false, &moved);
    AddFont(*doc, "Beta", 0, 10, 1, false);
    doc->MarkChanged(true);
    // Clears the flag set by the line above, so that the last check shows that the drop itself
    // marks the project as changed.
    doc->SetModified(false);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    // -1 stands for all families; their styles are opened too, so the font rows can be reached by
    // number.
    list.SetExpanded(-1, true);
    // Alpha, Plain, 12 Pixels, Bold, Italic, Bold Italic, Beta, Plain, 10 Pixels, ...
    ASSERT_EQ(list.GetRowText(2), "12 Pixels");
    ASSERT_EQ(list.GetRowText(7), "Plain");
    DragRow(list, 2, list, 8); // on Beta's font row: the style above takes it
    CProjectStorage& s = doc->GetStorage();
    EXPECT_EQ(s.CountFontsAt(SProjectPosition{1, 0, 0}), 0);
    // Beta now holds its own 10 pixel font and the 12 pixel font from Alpha.
    EXPECT_EQ(s.CountFontsAt(SProjectPosition{2, 0, 0}), 2);
    SProjectPosition found;
    // Finds the same handler object in its new place: a move carries the font over and does not
    // make a copy.
    ASSERT_TRUE(s.FindHandler(moved, found));
    EXPECT_EQ(found.family, 2);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ProjectWindow, AltCtrlDropBetweenNativeProjectsLinksTheFont)
{
    CFamilyDocument* first = NewProject();
    CFontHandler* shared = nullptr;
    AddFont(*first, "Alpha", 0, 12, 1, false, &shared);
    first->MarkChanged(true);
    CFamilyDocument* second = NewProject("Second.fnp");
    AddFont(*second, "Gamma", 0, 10, 1, false);
    second->MarkChanged(true);
    CFamilyView& from = *FrameOf(first)->GetListView();
    CFamilyView& to = *FrameOf(second)->GetListView();
    CFamilyListView::SetModifierOverride(kAlt | kCtrl);
    DragRow(from, 0, to, 0); // the Alpha family onto Gamma
    // The source keeps its font and the target goes from one to two, so nothing was moved.
    EXPECT_EQ(first->GetStorage().CountFonts(false), 1);
    EXPECT_EQ(second->GetStorage().CountFonts(false), 2);
    SProjectPosition found;
    // The second project holds the very same handler and not a copy of it, and counts as one user
    // of it.
    EXPECT_TRUE(second->GetStorage().FindHandler(shared, found));
    EXPECT_EQ(shared->GetProjectRefCount(second), 1);
    // The font went into Gamma, the family under the cursor; no Alpha family was added to the
    // second project.
    EXPECT_EQ(to.GetStatusText(), "Families: 1, fonts: 2");
}

namespace
{
// Records the font documents the project asks for.
class OpeningServices : public CFontDocServices
{
public:
    LDocument* CreateFontDocument(CFontHandler& handler) override
    {
        // Notes the handler and returns no document, so no font window opens. The list only refers
        // to the handlers and does not own them.
        opened.push_back(&handler);
        return nullptr;
    }
    std::vector<CFontHandler*> opened;
};
} // namespace

TEST_F(ProjectWindow, DoubleClickOnAFontRowOpensTheFont)
{
    CFamilyDocument* doc = NewProject();
    CFontHandler* handler = nullptr;
    AddFont(*doc, "Alpha", 0, 12, 1, false, &handler);
    doc->MarkChanged(true);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    list.Rebuild();
    ASSERT_EQ(list.GetRowKind(2), CFamilyListView::kRowFont);
    OpeningServices opening;
    CFontDocServices* before = &FontDocServices();
    SetFontDocServices(&opening);
    DoubleClick(list, 2, 100);
    // Puts the earlier services back before the local object goes out of scope; TearDown still
    // closes documents after this.
    SetFontDocServices(before == &opening ? nullptr : before);
    ASSERT_EQ(opening.opened.size(), 1u);
    EXPECT_EQ(opening.opened[0], handler);
    // The rows stay as they were.
    EXPECT_EQ(list.GetItemCount(), 6);
}

TEST_F(ProjectWindow, TheWheelScrollsLongLists)
{
    CFamilyDocument* doc = NewProject();
    for (const char* name : {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B1", "B2", "B3"})
        AddFont(*doc, name, 0, 12, 1, false);
    doc->MarkChanged(true);
    CFamilyView& list = *FrameOf(doc)->GetListView();
    // Leaves room for five rows, while the twelve opened families need 12 * 6 = 72.
    list.GetSafeHwnd()->resize(231, 5 * CFamilyListView::kRowHeight);
    list.SetExpanded(-1, true);
    ASSERT_GT(list.GetItemCount(), 20);
    EXPECT_EQ(list.GetTopIndex(), 0);
    // The wheel distance sits in the high word: -240 shifted by 16 gives 0xFF100000, whose high
    // half reads as -240 again. That is two notches of 120, and each scrolls three rows, so row 6
    // comes to the top.
    list.SendMessage(CListCtrl::kMouseWheel, WPARAM(uint32_t(-240) << 16), 0);
    EXPECT_EQ(list.GetTopIndex(), 6);
    // A hit test has to count from the scrolled position: 3 pixels below the top edge is now row
    // 6, not row 0.
    EXPECT_EQ(list.HitTest(CPoint(40, 3)), 6);
    // Ten notches up would be 30 rows, far more than the 6 scrolled so far, so the position must
    // stop at 0.
    list.SendMessage(CListCtrl::kMouseWheel, WPARAM(uint32_t(1200) << 16), 0);
    EXPECT_EQ(list.GetTopIndex(), 0);
}
