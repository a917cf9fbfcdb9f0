// The font view's cell edits on an X11 misc font (95 glyphs, space ..
// asciitilde): Delete by cells, and dropping dragged glyph cells to move,
// copy, reorder or insert glyphs; each with one undo record.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CFontView.h"
#include "tests/ui/FontCellChartTestSupport.h"
#include "ui/windows/UiMessages.h"

namespace
{
using chart_test::DocServices;
using chart_test::FakeScreen;

// Each Open imports this file again, so edits in one chart do not reach the other. The counts in
// the tests, such as 95, 93 and 97, depend on its glyphs.
const std::filesystem::path kMisc = std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf";

// A font document with its chart view.
struct Chart
{
    // The document is released through CloseDocument, not by a smart pointer, unlike the parent
    // window and the view.
    CFontDocument* document = nullptr;
    std::unique_ptr<CWnd> parent;
    std::unique_ptr<CFontView> view;

    // Imports the font, wraps it in a document and attaches a view. It returns void because the
    // ASSERT macros need that. The mode decides what a cell stands for: a glyph number, a code
    // point or a glyph name.
    void Open(int32_t mode)
    {
        CBDFConverter converter;
        CBmpFont* font = converter.ImportPath(kMisc);
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        document = CFontDocument::Create(*handler);
        ASSERT_NE(document, nullptr);
        document->SetArrangementMode(mode);
        parent = std::make_unique<CWnd>();
        ASSERT_TRUE(parent->Create("", "", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        view = std::make_unique<CFontView>();
        ASSERT_TRUE(view->Create("", CRect(0, 0, 160, 160), parent.get(),
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 59648));
        view->SetDocument(document);
        view->SetLayoutWidth(160);
        view->SetCellSize(0);
    }
    // The view goes first, then its parent window, and the document last, because the view refers
    // to it. Clearing the pointers makes a second call harmless: several tests close a chart
    // themselves and TearDown closes it again.
    void Close()
    {
        view.reset();
        parent.reset();
        if (document)
            document->CloseDocument();
        document = nullptr;
    }
    CBmpFont& Font() { return *document->GetFont(); }
    CFontIndex& Index() { return document->GetIndex(); }
    // Gives a negative number when no glyph has the name. Glyph numbers shift when an earlier
    // glyph is deleted or inserted, so look the name up again after an edit.
    int32_t Glyph(const char* name) { return Font().FindGlyphByName(name, false).glyph; }
    std::string NameOf(int32_t glyph) { return Font().GetGlyph(glyph)->GetName(); }
    // Gives the first cell that shows the glyph; in code-page order a glyph with two code points
    // has a second one.
    int32_t CellOf(const char* name) { return Index().FindGlyph(Glyph(name)); }
    // Names identify the glyphs when their numbers change, so comparing these lists shows the
    // order. The count must not exceed the number of glyphs.
    std::vector<std::string> FirstNames(int32_t n)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < n; ++i)
            names.push_back(NameOf(i));
        return names;
    }
    // Selects the cells and makes them the block of the next drop.
    void Drag(const std::vector<int32_t>& cells)
    {
        // A selection left from an earlier step would otherwise join the block.
        Index().ClearSelection();
        for (int32_t cell : cells)
            Index().SelectCell(cell, true);
        // The block is built from the selection, so it follows cell order, not the order of the
        // list passed in.
        view->PrepareDragList(CPoint(0, 0));
    }
    bool Undo() { return document->GetUndoList().Undo(); }
};

// Swaps the application-wide options, editing hooks, document services and drag platform for test
// ones and puts them back or clears them afterwards. Tests use mChart, and mOther as well when the
// glyphs come from a second document.
class FontViewCellEditTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        if (!SAppOptions::Current())
            mOwnOptions = std::make_unique<SAppOptions>();
        // A full copy, taken before the defaults are set, so that TearDown can write back what was
        // there, including options a test changes such as KeepReplaced.
        mSavedOptions = std::make_unique<SAppOptions>(*SAppOptions::Current());
        SAppOptions::Current()->SetDefaults();
        mSavedHooks = CFontDocument::EditingHooks();
        // Only the beep is replaced, with a counter; the other hooks go on working as they were.
        SFontEditingHooks hooks = mSavedHooks;
        hooks.beep = [this] { ++mBeeps; };
        CFontDocument::SetEditingHooks(hooks);
        // Services and screen are members of this fixture, so both pointers have to be cleared
        // before it is destroyed.
        SetFontDocServices(&mServices);
        CDragPlatform::Set(&mScreen);
    }
    // The charts are closed first, while the services, screen and hooks they were opened with are
    // still installed. Only then are the globals reset.
    void TearDown() override
    {
        mOther.Close();
        mChart.Close();
        CDragPlatform::Set(nullptr);
        SetFontDocServices(nullptr);
        CFontDocument::SetEditingHooks(mSavedHooks);
        *SAppOptions::Current() = *mSavedOptions;
    }
    SAppOptions& Opt() { return *SAppOptions::Current(); }
    // The drop of the dragged block of source at cell d of target.
    void Drop(Chart& source, Chart& target, int32_t d, bool alt = false, bool ctrl = false)
    {
        // Names the source window before the drop. The pointer is converted to CWnd* first because
        // an LPARAM carries no type: the receiver can only turn it back into the same pointer
        // type.
        target.view->SendMessage(WM_DRAG_END, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(source.view.get())));
        // Alt and Ctrl are passed as arguments, so the result does not depend on the keyboard
        // state.
        target.view->DropGlyphCells(d, alt, ctrl);
    }
    // A code-page cell that shows no glyph (the font has ASCII only).
    int32_t EmptyCodeCell(Chart& chart, int32_t after = -1)
    {
        // Searches behind the given cell, so the default of -1 starts at cell 0. A cell qualifies
        // if it has no glyph, has a code other than 0xFFFF and passes CheckGlyphNumber. The result
        // is -1 if there is none, which callers check.
        CFontIndex& index = chart.Index();
        for (int32_t cell = after + 1; cell < index.GetCount(); ++cell)
            if (index.GetEntry(cell).glyph < 0 && index.GetCellCode(cell) != 0xFFFF &&
                index.CheckGlyphNumber(cell) >= 0)
                return cell;
        return -1;
    }

    // Stays null when the process already had options.
    std::unique_ptr<SAppOptions> mOwnOptions;
    std::unique_ptr<SAppOptions> mSavedOptions;
    SFontEditingHooks mSavedHooks;
    int mBeeps = 0;
    DocServices mServices;
    FakeScreen mScreen;
    // Declared after the services and the screen, so the charts are destroyed before them.
    Chart mChart;
    Chart mOther;
};

} // namespace

TEST_F(FontViewCellEditTest, DeletingCellsRemovesTheirGlyphsWithOneUndo)
{
    mChart.Open(kArrangeGlyphIndex);
    const std::vector<std::string> before = mChart.FirstNames(5);
    const int32_t undo = mChart.document->GetUndoList().GetCount();
    mChart.Index().SelectCell(1, true);
    mChart.Index().SelectCell(3, true);
    // Goes through the command route, as the menu would, instead of calling the delete method
    // directly.
    ASSERT_TRUE(mChart.view->OnCmdMsg(CFontView::ID_EDIT_CLEAR, CN_COMMAND, nullptr));
    EXPECT_EQ(mChart.Font().GetGlyphCount(), 93);
    // Removing glyphs 1 and 3 moves 2 to number 1 and 4 to number 2, and leaves 95 - 2 = 93
    // glyphs.
    EXPECT_EQ(mChart.FirstNames(3), (std::vector<std::string>{before[0], before[2], before[4]}));
    EXPECT_EQ(mChart.Index().GetCount(), 93) << "cells rebuilt";
    EXPECT_TRUE(mChart.Index().GetSelection().IsEmpty());
    // Two deleted glyphs still make a single undo record.
    EXPECT_EQ(mChart.document->GetUndoList().GetCount(), undo + 1);

    ASSERT_TRUE(mChart.Undo());
    EXPECT_EQ(mChart.Font().GetGlyphCount(), 95);
    EXPECT_EQ(mChart.FirstNames(5), before);
}

TEST_F(FontViewCellEditTest, DeletingOneOfTwoCodePointCellsKeepsTheGlyph)
{
    mChart.Open(kArrangeCodePage);
    // Give "A" a second code point, from a cell the font does not fill.
    const int32_t spare = EmptyCodeCell(mChart);
    ASSERT_GE(spare, 0);
    const uint16_t second = mChart.Index().GetCellCode(spare);
    const int32_t a = mChart.Glyph("A");
    // Changes the glyph directly, past the document, so the index has to be refreshed before a
    // cell shows the new code point.
    mChart.Font().GetGlyph(a)->AddUnicode(second);
    mChart.document->RefreshGlyphIndex(true, true);
    const int32_t first = mChart.Index().FindGlyph(a);
    // Continues the search behind the first cell and so finds the second cell of the same glyph.
    const int32_t other = mChart.Index().FindGlyphFrom(a, first);
    ASSERT_GE(first, 0);
    ASSERT_GE(other, 0);

    // One of the two cells: only its code point goes.
    mChart.Index().SelectCell(other, true);
    mChart.view->DeleteSelectedCells();
    ASSERT_EQ(mChart.Font().GetGlyphCount(), 95);
    CGlyph* glyph = mChart.Font().GetGlyph(a);
    ASSERT_EQ(glyph->GetUnicodeCount(), 1);
    EXPECT_EQ(glyph->GetName(), "A");
    const uint16_t kept = glyph->GetUnicodeAt(0);
    // Which code point remains depends on whether the spare cell lies before or after the cell of
    // 0x41, so both are accepted.
    EXPECT_TRUE(kept == 0x41 || kept == second);
    EXPECT_EQ(mChart.Index().GetEntry(other).glyph, -1);
    ASSERT_TRUE(mChart.Undo());
    EXPECT_EQ(mChart.Font().GetGlyph(a)->GetUnicodeCount(), 2);

    // Both cells: the glyph goes.
    mChart.document->RefreshGlyphIndex(true, true);
    // Both cells are looked up again after the undo and the refresh. With both selected no code
    // point would remain, so the glyph itself is deleted.
    mChart.Index().SelectCell(mChart.Index().FindGlyph(a), true);
    mChart.Index().SelectCell(mChart.Index().FindGlyphFrom(a, mChart.Index().FindGlyph(a)), true);
    mChart.view->DeleteSelectedCells();
    EXPECT_EQ(mChart.Font().GetGlyphCount(), 94);
    EXPECT_LT(mChart.Glyph("A"), 0);
}

TEST_F(FontViewCellEditTest, ReorderingInGlyphIndexOrderMovesTheBlock)
{
    mChart.Open(kArrangeGlyphIndex);
    const std::vector<std::string> before = mChart.FirstNames(6);
    const int32_t undo = mChart.document->GetUndoList().GetCount();
    // Moving cells 2 and 3 to position 0 turns the order 0 1 2 3 4 5 into 2 3 0 1 4 5. The
    // selection follows the block to cells 0 and 1.
    mChart.Drag({2, 3});
    Drop(mChart, mChart, 0);
    EXPECT_EQ(mChart.FirstNames(6),
              (std::vector<std::string>{before[2], before[3], before[0], before[1], before[4], before[5]}));
    EXPECT_TRUE(mChart.Index().IsSelected(0));
    EXPECT_TRUE(mChart.Index().IsSelected(1));
    EXPECT_FALSE(mChart.Index().IsSelected(2));
    EXPECT_EQ(mChart.document->GetUndoList().GetCount(), undo + 1);

    // Behind the glyphs left the block goes to the end.
    mChart.Drag({0});
    // The cells run from 0 to 94, so 95 is the position behind the last one. The moved glyph is
    // the original number 2, which the first drop had brought to cell 0, and it ends as number 94.
    Drop(mChart, mChart, 95);
    EXPECT_EQ(mChart.NameOf(94), before[2]);

    // Two drops made two records, so two undos are needed to get back to the first order.
    ASSERT_TRUE(mChart.Undo());
    ASSERT_TRUE(mChart.Undo());
    EXPECT_EQ(mChart.FirstNames(6), before);
}

TEST_F(FontViewCellEditTest, MovingInACodePageRelabelsTheGlyph)
{
    // One combination of KeepReplaced and Ctrl with the expected fate of both glyphs. "A" is
    // dropped on the cell of "B" each time.
    struct Case
    {
        const char* what;
        int32_t keepReplaced;
        bool ctrl;
        bool targetKept;   // the glyph of the target cell stays in the font
        bool sourceKeeps;  // the moved glyph keeps its old code point
    };
    const Case cases[] = {
        {"move, replaced glyph deleted", 0, false, false, false},
        {"move, replaced glyph kept", 1, false, true, false},
        {"copy with Ctrl", 0, true, true, true},
        {"copy with Ctrl, replaced glyph kept", 1, true, true, true},
    };
    for (const Case& c : cases) {
        // Each case opens a fresh document and closes it at the end, so no case builds on the
        // edits of another.
        mChart.Open(kArrangeCodePage);
        Opt().KeepReplaced = c.keepReplaced;
        const int32_t from = mChart.CellOf("A"), to = mChart.CellOf("B");
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        mChart.Drag({from});
        Drop(mChart, mChart, to, false, c.ctrl);
        const int32_t a = mChart.Glyph("A");
        ASSERT_GE(a, 0) << c.what;
        CGlyph* glyph = mChart.Font().GetGlyph(a);
        // After a move "A" has only the target's code point, 0x42. After a copy it has 0x41 and
        // 0x42.
        EXPECT_EQ(glyph->GetUnicodeCount(), c.sourceKeeps ? 2 : 1) << c.what;
        // Without "KeepReplaced" a copy leaves B its code point too.
        if (!c.ctrl) {
            EXPECT_EQ(mChart.Index().GetEntry(to).glyph, a) << c.what;
        }
        const int32_t b = mChart.Glyph("B");
        EXPECT_EQ(b >= 0, c.targetKept) << c.what;
        // Only a plain move without KeepReplaced deletes "B", which leaves 94 glyphs. The font
        // never gains one, since a copy within a chart adds a code point and not a glyph.
        EXPECT_EQ(mChart.Font().GetGlyphCount(), c.targetKept ? 95 : 94) << c.what;
        // With KeepReplaced the glyph "B" stays in the font but without a code point, so only its
        // name still finds it.
        if (b >= 0 && c.keepReplaced) {
            EXPECT_EQ(mChart.Font().GetGlyph(b)->GetUnicodeCount(), 0) << c.what << ": B lost its code point";
        }
        EXPECT_TRUE(mChart.Index().IsSelected(to)) << c.what;
        // One undo restores the font.
        ASSERT_TRUE(mChart.Undo());
        EXPECT_EQ(mChart.Font().GetGlyphCount(), 95) << c.what;
        EXPECT_EQ(mChart.Font().GetGlyph(mChart.Glyph("A"))->GetUnicodeCount(), 1) << c.what;
        EXPECT_EQ(mChart.Font().GetGlyph(mChart.Glyph("B"))->GetUnicodeAt(0), 0x42) << c.what;
        mChart.Close();
    }
}

TEST_F(FontViewCellEditTest, DropOnItselfOnlySelectsAndSortedOrderOnlyBeeps)
{
    mChart.Open(kArrangeCodePage);
    const int32_t cell = mChart.CellOf("C");
    const int32_t undo = mChart.document->GetUndoList().GetCount();
    mChart.Drag({cell});
    // Cleared after the block was prepared, so a selected cell at the end can come only from the
    // drop.
    mChart.Index().ClearSelection();
    Drop(mChart, mChart, cell);
    EXPECT_EQ(mChart.document->GetUndoList().GetCount(), undo);
    EXPECT_TRUE(mChart.Index().IsSelected(cell));
    mChart.Close();

    // Sorted order offers no free positions, so the drop leaves the glyphs alone and makes no undo
    // record. The document is new, so its list is expected to be empty.
    mChart.Open(kArrangeSorted);
    const std::vector<std::string> before = mChart.FirstNames(4);
    mChart.Drag({1});
    Drop(mChart, mChart, 3);
    EXPECT_EQ(mBeeps, 1);
    EXPECT_EQ(mChart.FirstNames(4), before);
    EXPECT_EQ(mChart.document->GetUndoList().GetCount(), 0);
}

TEST_F(FontViewCellEditTest, GlyphsFromAnotherChartAreInsertedOrCopied)
{
    // Glyph-index order: inserted at the drop cell, in source order.
    mChart.Open(kArrangeGlyphIndex);
    mOther.Open(kArrangeGlyphIndex);
    const std::string first = mChart.NameOf(1);
    // The cells are given as B, A, yet the glyphs must arrive as A, B, since cell order counts.
    // Both go in at cell 1, and the old glyph 1 moves to 3.
    mOther.Drag({mOther.CellOf("B"), mOther.CellOf("A")});
    Drop(mOther, mChart, 1);
    ASSERT_EQ(mChart.Font().GetGlyphCount(), 97);
    EXPECT_EQ(mChart.NameOf(1), "A");
    EXPECT_EQ(mChart.NameOf(2), "B");
    EXPECT_EQ(mChart.NameOf(3), first);
    EXPECT_EQ(mOther.Font().GetGlyphCount(), 95) << "the source is unchanged";
    // The copy has the source's pixels and metrics.
    const CGlyph* copy = mChart.Font().GetGlyph(1);
    const CGlyph* original = mOther.Font().GetGlyph(mOther.Glyph("A"));
    EXPECT_EQ(copy->GetAdvance(), original->GetAdvance());
    // The sizes must match before the pixels are compared, because the comparison takes its length
    // from the copy and reads as much from the original.
    ASSERT_EQ(copy->GetBitmapSize(), original->GetBitmapSize());
    EXPECT_TRUE(std::equal(copy->GetBitmap(), copy->GetBitmap() + copy->GetBitmapSize(), original->GetBitmap()));
    // A single undo removes both inserted glyphs.
    ASSERT_TRUE(mChart.Undo());
    EXPECT_EQ(mChart.Font().GetGlyphCount(), 95);
    EXPECT_EQ(mChart.NameOf(1), first);
    mChart.Close();
    mOther.Close();

    // Code-page order: new glyphs that take the target cells' code points.
    mChart.Open(kArrangeCodePage);
    mOther.Open(kArrangeCodePage);
    const int32_t target = EmptyCodeCell(mChart);
    ASSERT_GE(target, 0);
    const uint16_t code = mChart.Index().GetCellCode(target);
    mOther.Drag({mOther.CellOf("A")});
    Drop(mOther, mChart, target);
    ASSERT_EQ(mChart.Font().GetGlyphCount(), 96);
    // Found through its cell and not by name, because the font now has two glyphs called "A".
    const int32_t added = mChart.Index().GetEntry(target).glyph;
    ASSERT_GE(added, 0);
    CGlyph* glyph = mChart.Font().GetGlyph(added);
    EXPECT_EQ(glyph->GetName(), "A");
    ASSERT_EQ(glyph->GetUnicodeCount(), 1);
    // The new glyph takes the code of the cell it was dropped on, not the 0x41 it had in the
    // source.
    EXPECT_EQ(glyph->GetUnicodeAt(0), code);
    ASSERT_TRUE(mChart.Undo());
    EXPECT_EQ(mChart.Font().GetGlyphCount(), 95);
}

TEST_F(FontViewCellEditTest, MovingInANameTableRenamesTheGlyph)
{
    // Runs once with the replaced glyph deleted and once with it kept.
    for (int32_t keep : {0, 1}) {
        mChart.Open(kArrangeEncoding);
        Opt().KeepReplaced = keep;
        const int32_t from = mChart.CellOf("A"), to = mChart.CellOf("B");
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        ASSERT_EQ(mChart.Index().GetCellName(to), "B");
        // The numbers are taken before the drop, because afterwards the name "B" belongs to the
        // moved glyph and no glyph is called "A".
        const int32_t a = mChart.Glyph("A");
        const int32_t b = mChart.Glyph("B");
        mChart.Drag({from});
        Drop(mChart, mChart, to);
        // The moved glyph is now "B"; the old "B" is gone or nameless.
        // "A" comes before "B": its number stays when "B" is deleted.
        EXPECT_EQ(mChart.NameOf(a), "B") << keep;
        EXPECT_LT(mChart.Glyph("A"), 0) << keep;
        EXPECT_EQ(mChart.Font().GetGlyphCount(), keep ? 95 : 94) << keep;
        if (keep) {
            // The kept glyph gives up its name, so no two glyphs are called "B"; it can be reached
            // only by its number.
            EXPECT_EQ(mChart.Font().GetGlyph(b)->GetRawName(), nullptr) << "the replaced glyph lost its name";
        }
        ASSERT_TRUE(mChart.Undo());
        // The undo restores both names at their old numbers, whether the replaced glyph was
        // deleted or only lost its name.
        EXPECT_EQ(mChart.NameOf(a), "A");
        EXPECT_EQ(mChart.NameOf(b), "B");
        mChart.Close();
    }
}

TEST_F(FontViewCellEditTest, SeparatedCellsAreAskedForAtTheSource)
{
    // The image-import view places its cells itself when asked.
    class Source : public CWnd
    {
    public:
        // Records the request and answers 1, so the view leaves the placing to the source. Other
        // messages take the normal path.
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_DRAG_INFO) {
                code = wParam;
                target = lParam;
                return 1;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
        WPARAM code = 0;
        LPARAM target = 0;
    };
    mChart.Open(kArrangeCodePage);
    Source source;
    ASSERT_TRUE(source.Create("", "", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    // Makes this window the source of the drag, so that the drop that follows has someone to ask.
    mChart.view->SendMessage(WM_DRAG_END, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(&source)));
    mChart.view->SendMessage(WM_DRAG_DROP, kDragKindCells, 0);
    EXPECT_EQ(source.code, WPARAM(1010));
    // The request carries the asking view in lParam, which tells the source where the cells are to
    // go.
    EXPECT_EQ(source.target, reinterpret_cast<LPARAM>(static_cast<CWnd*>(mChart.view.get())));
    // The view itself must not have inserted anything.
    EXPECT_EQ(mChart.Font().GetGlyphCount(), 95);
}
