// The font document's editing services on a real small font: the change,
// its undo and redo through the document's list, the broadcasts and the
// modified flag.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include "core/CCmdUI.h"
#include "fontdoc/CFontDocumentEditing.h"

using namespace fontdoctest;

namespace
{
// Stands in for the chart on both sides of the link: a test sets what it answers (selection,
// current entry), and it records what the document asks it to do (cells selected, current cells,
// repaints).
class FakeChart : public CFontChartLink
{
public:
    bool GetSelectedCells(BitSet& set) override
    {
        // The caller's set is overwritten even when nothing is selected, so a false result comes
        // with an empty set, not with old bits.
        set = selection;
        return !selection.IsEmpty();
    }
    GlyphIndexEx GetChartEntry() override { return current; }
    void SelectCell(int32_t cell) override { selected.push_back(cell); }
    void SetCurrentCell(int32_t cell) override { currentCells.push_back(cell); }
    void RepaintSelectedCells() override { ++repaints; }

    BitSet selection;
    GlyphIndexEx current;
    std::vector<int32_t> selected, currentCells;
    int repaints = 0;
};

// One call of the editGlyph hook. The hook fills it by position, so the order of the fields must
// stay glyph, code, newWindow.
struct EditedGlyph
{
    int32_t glyph, code;
    bool newWindow;
};

// Opens a copy of a BDF file as a document and replaces the user-facing parts (glyph editor, Shift
// key, beep, kerning dialog) by hooks that read and write the members below. Tests set a member,
// call the document and look at what was recorded.
class EditingFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        SFontEditingHooks hooks;
        // The hooks capture this fixture by pointer, so they may not outlive it. TearDown replaces
        // them for that reason.
        hooks.editGlyph = [this](CFontDocument&, int32_t glyph, int32_t code, bool newWindow) {
            edited.push_back({glyph, code, newWindow});
        };
        hooks.isShiftDown = [this] { return shift; };
        hooks.beep = [this] { ++beeps; };
        hooks.generateEmptyGlyphFirst = [this] { return emptyFirst; };
        hooks.runRemoveKerningDialog = [this](SRemoveKerningChoice& c) {
            // Noted before the cancel test, so a test can check what the dialog was offered even
            // when it is cancelled.
            offeredPair = c.pairEnabled;
            // A negative choice plays the user who cancels. The choice record is then left as the
            // document filled it.
            if (removeChoice < 0)
                return false;
            c.choice = removeChoice;
            c.threshold = threshold;
            c.pairLimit = pairLimit;
            return true;
        };
        // The hooks belong to the class, not to one document, so they are set before the file is
        // opened and stay in force until they are replaced.
        CFontDocument::SetEditingHooks(hooks);
        doc = OpenFile(CopyBdf());
        // A failed assertion here leaves SetUp and skips the test body, but TearDown still runs.
        // That is why TearDown tests doc for null.
        ASSERT_NE(nullptr, doc);
        font = doc->GetFont();
        doc->SetChart(&chart);
        doc->AttachListener(&listener);
    }
    void TearDown() override
    {
        if (doc)
        {
            // The listener and the chart are members of the fixture. They are taken off the
            // document before the base class tears down, so nothing is sent to them after that.
            doc->DetachListener(&listener);
            doc->SetChart(nullptr);
        }
        // Empty hooks drop the lambdas that point at this fixture, which is about to be destroyed.
        CFontDocument::SetEditingHooks({});
        DocumentFixture::TearDown();
    }
    // Undo and Redo go through the command ids, as a menu would, and not straight to the undo
    // list. Asserting the result also checks that the document took the command.
    bool Undo() { return doc->ExecuteCommand(kCmdEditUndo, 0); }
    bool Redo() { return doc->ExecuteCommand(kCmdEditRedo, 0); }

    CFontDocument* doc = nullptr;
    CBmpFont* font = nullptr;
    FakeChart chart;
    RecordingListener listener;
    std::vector<EditedGlyph> edited;
    bool shift = false, emptyFirst = false;
    int beeps = 0;
    // Answers for the kerning dialog. In the tests below choice 1 removes the neighbouring pairs
    // of the text, 4 goes by the threshold, 5 removes everything and -1 cancels.
    int removeChoice = -1, threshold = 10, pairLimit = 1000;
    bool offeredPair = false;
};

} // namespace

TEST_F(EditingFixture, BusyFlag)
{
    // One SetBusy is matched by one ClearBusy. Nested calls are not covered here.
    EXPECT_FALSE(doc->IsBusy());
    doc->SetBusy();
    EXPECT_TRUE(doc->IsBusy());
    doc->ClearBusy();
    EXPECT_FALSE(doc->IsBusy());
}

TEST_F(EditingFixture, CreateGlyphAtMakesAnUntitledGlyphOpensItAndOneUndoRemovesIt)
{
    // A snapshot of the glyph data, compared again after the undo, so that any byte left behind by
    // the new glyph would show.
    const std::string before = GlyphBytes(*font);
    const int32_t count = font->GetGlyphCount();
    const int32_t number = doc->CreateGlyphAt(-1, true);
    // Glyph numbers start at 0 and a new glyph goes to the end, so its number is the old glyph
    // count.
    ASSERT_EQ(count, number);
    ASSERT_EQ(count + 1, font->GetGlyphCount());
    const CGlyph* glyph = font->GetGlyph(number);
    EXPECT_EQ("Untitled", glyph->GetName());
    const CFontDimensions& d = font->GetDimensions();
    // The average width is kept in tenths of a pixel: an average of 60 gives a glyph 6 pixels
    // wide.
    EXPECT_EQ(font->GetAverageWidth() / 10, glyph->GetWidth());
    // The box runs from the descent line to the ascent line. With ascent 11 and descent 2 the
    // height is 13 and the bottom lies at -2, so the top is at 11.
    EXPECT_EQ(d.FONT_ASCENT + d.FONT_DESCENT, glyph->GetHeight());
    EXPECT_EQ(-d.FONT_DESCENT, glyph->GetYOffset());
    EXPECT_EQ(glyph->GetWidth(), glyph->GetAdvance());
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(1u, edited.size());
    EXPECT_EQ(number, edited[0].glyph);
    EXPECT_TRUE(edited[0].newWindow);
    ASSERT_FALSE(chart.selected.empty());
    // The chart is told a cell number, not a glyph number. The two differ in most arrangements,
    // hence the lookup through the index.
    EXPECT_EQ(doc->GetIndex().FindGlyph(number), chart.selected.back());

    // Making, naming and sizing the glyph must be a single step: one undo brings back both the
    // count and the bytes.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(count, font->GetGlyphCount());
    EXPECT_EQ(before, GlyphBytes(*font));
    ASSERT_TRUE(Redo());
    EXPECT_EQ(count + 1, font->GetGlyphCount());
}

// A glyph made only to open an empty cell leaves the font unchanged until
// something is done to it: it goes again with the last glyph view that
// shows it, with no undo step and no changed mark; a change keeps it.
TEST_F(EditingFixture, AGlyphMadeToOpenAnEmptyCellGoesWhenLeftUntouched)
{
    // A glyph view that shows a glyph answers the document's question.
    struct GlyphView : LListener
    {
        // -1 equals no glyph number, so the view shows nothing until a case sets it.
        int32_t shown = -1;
        void ListenToMessage(int32_t message, void* parameter) override
        {
            // The view only ever raises the answer to true. It never writes false, since that
            // would wipe out the yes of another listener asked before it.
            if (message == kMsgGlyphShownQuery && static_cast<SGlyphShownQuery*>(parameter)->glyph == shown)
                static_cast<SGlyphShownQuery*>(parameter)->shown = true;
        }
    };
    // One row for each way of leaving the glyph. It stays when it was drawn into or when the
    // document was saved while it existed, and goes in the other rows.
    const struct
    {
        const char* what;
        int32_t undoLevels;
        bool edit;         // a pixel drawn into the new glyph
        bool otherView;    // a second view shows it when the first leaves
        bool save;         // saved before it is left
        bool stays;
    } cases[] = {
        {"looked at", 101, false, false, false, false},
        {"looked at, no undo", 0, false, false, false, false},
        {"drawn into", 101, true, false, false, true},
        {"shown by another view", 101, false, true, false, false},
        {"saved while shown", 101, false, false, true, true},
    };
    // The limit is static and so shared by every list of this type. It is read here and put back
    // after the loop, or later tests would run with the last row's limit.
    const int32_t levels = TOperationList<CBmpFont>::GetUndoLevels();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TOperationList<CBmpFont>::SetUndoLevels(c.undoLevels);
        doc->SetModified(false);
        // Snapshot, count and undo position are taken anew for each row, because the rows share
        // one document and its undo list.
        const std::string before = GlyphBytes(*font);
        const int32_t count = font->GetGlyphCount();
        const int32_t position = doc->GetUndoList().GetPosition();
        GlyphView other;
        doc->AttachListener(&other);
        // The third argument makes the glyph provisional: it is in the font and has a number, but
        // the document does not count as changed.
        const int32_t number = doc->CreateGlyphAt(-1, true, true);
        ASSERT_EQ(count, number);
        EXPECT_FALSE(doc->IsModified());
        if (c.edit)
        {
            // An edit is played by its two marks on the document, the saved undo state and the
            // modified flag. No pixel has to change for the glyph to be kept.
            doc->SaveGlyphUndo(number);
            doc->SetModified(true);
        }
        // Clearing the flag is what a save does to the document. The flag is already false in this
        // row, so the call itself must make the glyph stay, not a change of the flag.
        if (c.save)
            doc->SetModified(false);
        if (c.otherView)
        {
            // The first release finds the second view still showing the glyph and keeps it. Once
            // that view shows -1, the next release is free to remove it.
            other.shown = number;
            doc->ReleaseGlyph(number);
            EXPECT_EQ(count + 1, font->GetGlyphCount()) << "kept while another view shows it";
            other.shown = -1;
        }
        doc->ReleaseGlyph(number);
        // The view is a local of this loop pass, so it has to be detached before the pass ends.
        doc->DetachListener(&other);
        EXPECT_EQ(c.stays ? count + 1 : count, font->GetGlyphCount());
        // Only the drawn row leaves the document modified. Making a glyph and letting it go again
        // must not ask the user to save.
        EXPECT_EQ(c.edit, doc->IsModified());
        if (!c.stays)
        {
            EXPECT_EQ(before, GlyphBytes(*font));
            // (A limit of 0 let the earlier steps go with the glyph's.)
            EXPECT_EQ(c.undoLevels == 0 ? 0 : position, doc->GetUndoList().GetPosition());
        }
        // Once kept, leaving it again does nothing.
        doc->ReleaseGlyph(number);
        // In the rows where the glyph has gone, its number is now one past the end, so this also
        // checks that releasing a vanished glyph removes no other.
        EXPECT_EQ(c.stays ? count + 1 : count, font->GetGlyphCount());
        if (c.stays)
        {
            // A glyph that stayed is deleted, so the next row starts with the same number of
            // glyphs as this one.
            GlyphIndexesArray last;
            last.Add(number);
            doc->DeleteGlyphs(last);
        }
    }
    TOperationList<CBmpFont>::SetUndoLevels(levels);
    // Made by command, a glyph is the font's at once.
    doc->SetModified(false);
    const int32_t count = font->GetGlyphCount();
    // Without the third argument the glyph is not provisional, so the release below finds nothing
    // to take back.
    const int32_t number = doc->CreateGlyphAt(-1, true);
    EXPECT_TRUE(doc->IsModified());
    doc->ReleaseGlyph(number);
    EXPECT_EQ(count + 1, font->GetGlyphCount());
}

// "Undo levels: 0" keeps no step: a change leaves nothing to undo.
TEST_F(EditingFixture, UndoLevelsZeroKeepNoStep)
{
    // The limit is shared by all lists of this type, so it is saved here and restored in the last
    // line. The checks between them are EXPECTs, which carry on after a failure and so reach that
    // line.
    const int32_t levels = TOperationList<CBmpFont>::GetUndoLevels();
    TOperationList<CBmpFont>::SetUndoLevels(0);
    CGlyph* g = font->GetGlyph(2);
    // Only the advance differs from the present values. Adding 3 makes sure that there is a real
    // change to record.
    doc->SetGlyphMetrics(2, g->GetXOffset(), g->GetYOffset(), g->GetAdvance() + 3, g->GetScalableWidth(), true);
    EXPECT_TRUE(doc->IsModified());
    CCmdUI ui(kCmdEditUndo);
    // The item starts enabled, so a disabled item afterwards shows that the document turned it off
    // and did not just leave it alone.
    ui.Enable(true);
    doc->UpdateCommandUI(ui);
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    EXPECT_EQ(0, doc->GetUndoList().GetCount());
    TOperationList<CBmpFont>::SetUndoLevels(levels);
}

TEST_F(EditingFixture, GenerateEmptyGlyphFirstLeavesTheGlyphUnopened)
{
    emptyFirst = true;
    const int32_t count = font->GetGlyphCount();
    // -1 here means that no glyph was opened, not that none was made: the count still rises by
    // one, and the chart still selects the new cell.
    EXPECT_EQ(-1, doc->CreateGlyphAt(-1, false));
    EXPECT_EQ(count + 1, font->GetGlyphCount());
    EXPECT_TRUE(edited.empty());
    EXPECT_FALSE(chart.selected.empty());
}

TEST_F(EditingFixture, CreateGlyphsMakesSeveralGlyphsInOneUndoStep)
{
    const int32_t count = font->GetGlyphCount();
    const int32_t position = doc->GetUndoList().GetPosition();
    // Slots outside the cell list count as empty cells.
    const int32_t first = doc->CreateGlyphs({-1, -1, -1});
    EXPECT_EQ(count, first);
    EXPECT_EQ(count + 3, font->GetGlyphCount());
    EXPECT_EQ(position + 1, doc->GetUndoList().GetPosition());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(count, font->GetGlyphCount());
}

TEST_F(EditingFixture, CreateGlyphsInSelectionOfFullCellsOnlyBeeps)
{
    const int32_t count = font->GetGlyphCount();
    // The bits stand for cells, so the set is sized to the index's cell count before any bit is
    // set.
    chart.selection.Resize(doc->GetIndex().GetCount());
    chart.selection.SetBit(doc->GetIndex().FindGlyph(1));
    chart.selection.SetBit(doc->GetIndex().FindGlyph(2));
    doc->CreateGlyphsInSelection();
    // Both selected cells hold glyphs, so there is nothing to fill: one beep for the whole call,
    // no glyph and no modified mark.
    EXPECT_EQ(1, beeps);
    EXPECT_EQ(count, font->GetGlyphCount());
    EXPECT_FALSE(doc->IsModified());

    // Nothing selected: one untitled glyph becomes the current cell.
    chart.selection.ClearAll();
    doc->CreateGlyphsInSelection();
    EXPECT_EQ(count + 1, font->GetGlyphCount());
    // This path reports through SetCurrentCell and not through SelectCell. The new glyph's number
    // is the old count, which the index turns into its cell.
    ASSERT_EQ(1u, chart.currentCells.size());
    EXPECT_EQ(doc->GetIndex().FindGlyph(count), chart.currentCells[0]);
}

TEST_F(EditingFixture, ActionSelectionReportsWhetherACellHoldsAGlyph)
{
    chart.selection.Resize(doc->GetIndex().GetCount());
    const int32_t cell = doc->GetIndex().FindGlyph(3);
    // FindGlyph gives -1 for a glyph without a cell, which must not reach SetBit.
    ASSERT_GE(cell, 0);
    chart.selection.SetBit(cell);
    BitSet set;
    bool any = false;
    EXPECT_TRUE(doc->GetActionSelection(set, any));
    EXPECT_TRUE(any);
    EXPECT_TRUE(set.TestBit(cell));
    // The active sub-view answers instead of the chart.
    FakeChart view;
    doc->SetActiveSubView(&view);
    // The sub-view's empty selection is the answer, although the chart still has a bit set. There
    // is no falling back to the chart.
    EXPECT_FALSE(doc->GetActionSelection(set, any));
    EXPECT_FALSE(any);
    // The view is a local, so the document must let go of it before the test returns.
    doc->SetActiveSubView(nullptr);
}

TEST_F(EditingFixture, CreateGlyphsInSelectionFillsTheEmptySelectedCells)
{
    CFontIndex& index = doc->GetIndex();
    std::vector<int32_t> empty;
    // Takes the first three cells without a glyph. Which cells these are depends on the
    // arrangement the document opens with, so the search does not assume any numbers.
    for (int32_t cell = 0; cell < index.GetCount() && empty.size() < 3; ++cell)
        if (index.GetEntry(cell).glyph < 0)
            empty.push_back(cell);
    ASSERT_EQ(empty.size(), 3u) << "no empty cells in this arrangement";
    chart.selection.Resize(index.GetCount());
    for (int32_t cell : empty)
        chart.selection.SetBit(cell);
    // A full cell is mixed in. It must be passed over without a beep, so exactly three glyphs are
    // added.
    chart.selection.SetBit(index.FindGlyph(1));
    const int32_t count = font->GetGlyphCount();
    const int32_t position = doc->GetUndoList().GetPosition();
    doc->CreateGlyphsInSelection();
    EXPECT_EQ(count + 3, font->GetGlyphCount());
    EXPECT_EQ(position + 1, doc->GetUndoList().GetPosition());
    EXPECT_EQ(0, beeps);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(count, font->GetGlyphCount());
}

TEST_F(EditingFixture, SuccessiveEditsOfOneGlyphAreOneUndoStep)
{
    const std::string before = GlyphBytes(*font);
    auto edit = [&](int32_t g, uint8_t value) {
        // The state is saved before the write, since the undo step has to hold the old bitmap.
        doc->SaveGlyphUndo(g);
        font->GetGlyph(g)->GetBitmap()[0] = value;
    };
    edit(5, 0x11);
    edit(5, 0x22);
    // The second edit of glyph 5 joins the step of the first, so one undo goes back past both 0x22
    // and 0x11.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(before, GlyphBytes(*font));

    // An edit of another glyph in between ends the joining. Editing 5, 6, 5 makes three steps, and
    // the first undo takes glyph 5 from 0x22 back to 0x11.
    edit(5, 0x11);
    edit(6, 0x33);
    edit(5, 0x22);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(0x11, font->GetGlyph(5)->GetBitmap()[0]);
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(before, GlyphBytes(*font));
}

TEST_F(EditingFixture, DeleteGlyphsIsUndoable)
{
    const std::string before = GlyphBytes(*font);
    const int32_t count = font->GetGlyphCount();
    GlyphIndexesArray list;
    list.Add(3);
    list.Add(7);
    doc->DeleteGlyphs(list);
    EXPECT_EQ(count - 2, font->GetGlyphCount());
    // Two glyphs go in one call, yet there is one message, one repaint and one undo step for the
    // whole list.
    EXPECT_EQ(1, listener.Count(kMsgGlyphsDeleted));
    EXPECT_EQ(1, chart.repaints);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(before, GlyphBytes(*font));
}

TEST_F(EditingFixture, GlyphMetricsMoveTheBitmapAndSetTheWidths)
{
    const std::string before = GlyphBytes(*font);
    CGlyph* g = font->GetGlyph(10);
    const int32_t bottom = g->GetYOffset();
    // Only the horizontal offset, the advance and the scalable width change. The bottom is passed
    // in unchanged and must come out unchanged.
    doc->SetGlyphMetrics(10, g->GetXOffset() + 2, bottom, 9, 700, true);
    EXPECT_EQ(9, g->GetAdvance());
    EXPECT_EQ(700, g->GetScalableWidth());
    EXPECT_EQ(bottom, g->GetYOffset());
    EXPECT_TRUE(doc->IsModified());
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(kMsgGlyphChanged, listener.heard.back().code);
    EXPECT_EQ(10, listener.heard.back().glyph);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(before, GlyphBytes(*font));

    // Valid numbers run from 0 to the count less one. The numbers just outside on either side must
    // be ignored without touching memory.
    doc->SetGlyphMetrics(-1, 0, 0, 0, 0, true);
    doc->SetGlyphMetrics(font->GetGlyphCount(), 0, 0, 0, 0, true);
}

TEST_F(EditingFixture, SetGlyphsMetricChangesOnlyWhatDiffers)
{
    const std::string before = GlyphBytes(*font);
    GlyphIndexesArray list;
    list.Add(20);
    list.Add(21);
    const int32_t advance = font->GetGlyph(20)->GetAdvance();
    // Already the value everywhere: nothing recorded, nothing sent.
    GlyphIndexesArray same;
    same.Add(20);
    const int32_t position = doc->GetUndoList().GetPosition();
    // The third argument picks the metric: 3 is the advance and 6 the right side bearing.
    doc->SetGlyphsMetric(same, advance, 3, true);
    EXPECT_EQ(position, doc->GetUndoList().GetPosition());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(listener.heard.empty());

    doc->SetGlyphsMetric(list, advance + 3, 3, true);
    EXPECT_EQ(advance + 3, font->GetGlyph(20)->GetAdvance());
    EXPECT_EQ(advance + 3, font->GetGlyph(21)->GetAdvance());
    ASSERT_EQ(kMsgGlyphChanged, listener.heard.back().code);
    // A message about several glyphs carries -1 as its glyph. A change to a single glyph names it,
    // as the 20 below shows.
    EXPECT_EQ(-1, listener.heard.back().glyph);
    EXPECT_TRUE(doc->IsModified());
    // Right side bearing.
    doc->SetGlyphsMetric(same, 1, 6, true);
    EXPECT_EQ(1, font->GetGlyph(20)->GetRightSideBearing());
    EXPECT_EQ(20, listener.heard.back().glyph);
    // Two undos are enough, since the first call changed nothing and recorded no step.
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(before, GlyphBytes(*font));
}

TEST_F(EditingFixture, WideAdvancesKeepTheLargestScalableWidth)
{
    // 30000 pixels at this size is far more than 32767 thousandths of an em.
    GlyphIndexesArray one;
    one.Add(20);
    // The scalable width is the advance in thousandths of an em. At 10 pixels to the em, 30000
    // pixels would be 3000000, so the value is held at 32767 and does not wrap round.
    doc->SetGlyphsMetric(one, 30000, 3, true);
    EXPECT_EQ(30000, font->GetGlyph(20)->GetAdvance());
    EXPECT_EQ(32767, font->GetGlyph(20)->GetScalableWidth());
    // A right side bearing that puts the advance past 16 bits keeps the largest.
    doc->SetGlyphsMetric(one, 32767, 6, true);
    // The advance is the left bearing plus the body width plus the right bearing. With 32767 for
    // the last alone the sum can pass the 16-bit limit, so both widths stop at 32767.
    EXPECT_EQ(32767, font->GetGlyph(20)->GetScalableWidth());
    EXPECT_EQ(32767, font->GetGlyph(20)->GetAdvance());
}

TEST_F(EditingFixture, KerningPairsAreSetRemovedAndUndone)
{
    const std::string before = GlyphBytes(*font);
    // Pairs are set as triples of left glyph, right glyph and value. The count passed is the
    // number of triples, not of integers.
    const int32_t one[] = {4, 5, -2};
    doc->SetKerningPairs(1, one, true);
    EXPECT_EQ(-2, font->GetKerning(4, 5));
    ASSERT_GE(listener.heard.size(), 2u);
    // Each call ends with two messages: first what happened to the pair, then the change of the
    // glyph on its left. The checks therefore count back from the end.
    const size_t n = listener.heard.size();
    EXPECT_EQ(kMsgKernPairAdded, listener.heard[n - 2].code);
    EXPECT_EQ(kMsgGlyphChanged, listener.heard[n - 1].code);
    EXPECT_EQ(4, listener.heard[n - 1].glyph);
    const int32_t again[] = {4, 5, -3};
    doc->SetKerningPairs(1, again, true);
    EXPECT_EQ(kMsgKernPairChanged, listener.heard[listener.heard.size() - 2].code);
    // Negative glyph numbers are ignored.
    const int32_t two[] = {-1, 5, 7, 6, 7, -4};
    // The first triple has -1 on the left and is skipped, while the second is still applied. The
    // message nevertheless carries -1, as for several glyphs.
    doc->SetKerningPairs(2, two, true);
    EXPECT_EQ(-4, font->GetKerning(6, 7));
    EXPECT_EQ(-1, listener.heard.back().glyph);

    const int32_t pairs[] = {4, 5};
    // Removal takes plain pairs of glyph numbers without a value, so two integers make one pair
    // here.
    doc->RemoveKerningPairs(1, pairs, true);
    EXPECT_EQ(0, font->GetKerning(4, 5));
    doc->RemoveGlyphKerning(6, true);
    EXPECT_EQ(0, font->GetKerning(6, 7));
    // Five calls changed the font: set, set again, set two, remove a pair and remove a glyph's
    // kerning. Each is a step of its own.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Undo());
    EXPECT_EQ(before, GlyphBytes(*font));
}

TEST_F(EditingFixture, SetFontMetricIsUndoable)
{
    const int32_t ascent = font->GetDimensions().FONT_ASCENT;
    doc->SetFontMetric(0, 2, true);
    const int32_t changed = font->GetDimensions().FONT_ASCENT;
    EXPECT_TRUE(doc->IsModified());
    // At least one change message is required. The test does not fix how many there are.
    EXPECT_GE(listener.Count(kMsgGlyphChanged), 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(ascent, font->GetDimensions().FONT_ASCENT);
    (void)changed;
}

TEST_F(EditingFixture, RemoveKerningChoices)
{
    // Three pairs in a chain: 1-2 at -5, 2-3 at -1 and 3-4 at -2. The text below is 1, 2, 3, so
    // the pair 3-4 lies outside it.
    const int32_t triples[] = {1, 2, -5, 2, 3, -1, 3, 4, -2};
    doc->SetKerningPairs(3, triples, false);
    doc->SetModified(false);
    // The snapshot is taken with the three pairs in place, so an undo has to give back the kerning
    // and not a bare font.
    const std::string kerned = GlyphBytes(*font);
    GlyphIndexesArray text;
    text.Add(1);
    text.Add(2);
    text.Add(3);

    // A threshold that removes nothing leaves the list and the flag alone.
    removeChoice = 4;
    // The sizes of the pairs are 5, 1 and 2. None is below 1, so this threshold removes none of
    // them.
    threshold = 1;
    const int32_t position = doc->GetUndoList().GetPosition();
    // The second argument is the position of the current pair in the text. -1 means that there is
    // none, and the dialog is then not offered the pair choice.
    doc->RemoveKerning(text, -1);
    EXPECT_FALSE(offeredPair);
    EXPECT_EQ(position, doc->GetUndoList().GetPosition());
    EXPECT_FALSE(doc->IsModified());

    // The neighbouring pairs of the string.
    removeChoice = 1;
    doc->RemoveKerning(text, 0);
    EXPECT_TRUE(offeredPair);
    EXPECT_EQ(0, font->GetKerning(1, 2));
    EXPECT_EQ(0, font->GetKerning(2, 3));
    // 3-4 survives because glyph 4 is not in the text. Only 1-2 and 2-3 are neighbours there.
    EXPECT_EQ(-2, font->GetKerning(3, 4));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(kerned, GlyphBytes(*font));

    // Everything.
    removeChoice = 5;
    doc->RemoveKerning(text, -1);
    EXPECT_EQ(0, font->GetKerning(3, 4));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(kerned, GlyphBytes(*font));

    // Shift with a current pair: the left glyph's pairs, no dialog.
    removeChoice = -1;
    shift = true;
    // Pair 1 of the text is 2-3, so the pairs with glyph 2 on the left go, and 1-2, where it
    // stands on the right, stays. The dialog hook would cancel here, so the removal shows that it
    // was not asked.
    doc->RemoveKerning(text, 1);
    EXPECT_EQ(0, font->GetKerning(2, 3));
    EXPECT_EQ(-5, font->GetKerning(1, 2));

    // Cancel does nothing.
    shift = false;
    const int32_t before = doc->GetUndoList().GetPosition();
    // The same call as above without Shift. The dialog now decides, and its cancel leaves no undo
    // step.
    doc->RemoveKerning(text, 1);
    EXPECT_EQ(before, doc->GetUndoList().GetPosition());
}

TEST_F(EditingFixture, FindGlyphByTextByCharacterOrName)
{
    const GlyphIndexEx a = doc->FindGlyphByText("A");
    // Asserted before the name is read, since a failed search gives -1, which is no glyph to look
    // up.
    ASSERT_GE(a.glyph, 0);
    EXPECT_EQ("A", font->GetGlyph(a.glyph)->GetName());
    const GlyphIndexEx named = doc->FindGlyphByText(font->GetGlyph(10)->GetName());
    EXPECT_EQ(10, named.glyph);
    // Text that fits neither a character nor a name gives -1, and so does empty text.
    EXPECT_EQ(-1, doc->FindGlyphByText("no such glyph").glyph);
    EXPECT_EQ(-1, doc->FindGlyphByText("").glyph);
}
