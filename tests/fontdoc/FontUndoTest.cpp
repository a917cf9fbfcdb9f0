// Font undo records on real fonts: each record's undo gives back the state
// before the change and its redo the state after it, again and again; glyph
// sets come back at their old numbers; the document hears what changed.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <functional>
#include <new>
#include <utility>

#include "bmpfont/CFontDimensions.h"
#include "core/CCmdUI.h"
#include "core/Errors.h"
#include "fontdoc/CFontUndo.h"

using namespace fontdoctest;

namespace
{
// Changes the font the way a command would: a record made by `record`
// (before or after `change`, as the record wants), then undo and redo twice.
struct RecordCase
{
    const char* name;
    // Returns a new record that the caller puts into a unique_ptr, so a lambda here must not hand
    // out a record owned elsewhere.
    std::function<TOperation<CBmpFont>*(CBmpFont&)> record;
    std::function<void(CBmpFont&)> change;
    // True for a record that describes a change already made, such as inserted or renumbered
    // glyphs; false for one that has to see the font before the change.
    bool recordAfterChange = false;
};

// Compares the bytes of the whole font, so a record that restores its own part but disturbs
// another fails too. The two kerning pairs are set before the first snapshot, so that the changes
// have pairs to overwrite or remove.
void ExpectSwaps(const RecordCase& c, int32_t glyphs = 6)
{
    SCOPED_TRACE(c.name);
    std::unique_ptr<CBmpFont> font(MakeFont(glyphs));
    font->GetGlyphs().SetKerning(0, 1, -2);
    font->GetGlyphs().SetKerning(4, 2, 3);
    // Declared after the font, so it is destroyed first; the record was built on a pointer to that
    // font.
    std::unique_ptr<TOperation<CBmpFont>> op;
    const std::string before = FontBytes(*font);
    if (!c.recordAfterChange)
        op.reset(c.record(*font));
    c.change(*font);
    if (c.recordAfterChange)
        op.reset(c.record(*font));
    const std::string after = FontBytes(*font);
    // With equal snapshots the checks below would pass even for a record that does nothing.
    ASSERT_NE(before, after) << "the change changes nothing";
    // The second round starts from what Redo left behind. A record that gave up its stored state
    // in the first swap would pass round 0 and fail round 1.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE(op->Undo());
        EXPECT_TRUE(before == FontBytes(*font)) << "undo, round " << round;
        EXPECT_TRUE(op->Redo());
        EXPECT_TRUE(after == FontBytes(*font)) << "redo, round " << round;
    }
}

void Rename(CBmpFont& font, int32_t glyph, const char* name)
{
    font.GetGlyph(glyph)->SetName(name);
}

// Gives the glyph a new box, depth and bitmap. The bytes count up from value and wrap at 256, so
// value 77 gives 77, 78, 79 and so on. The size is asked after the box and depth are set, so the
// fill covers the new bitmap and not the old one.
void Scribble(CBmpFont& font, int32_t glyph, uint8_t value)
{
    CGlyph* g = font.GetGlyph(glyph);
    g->SetBBox(8, 3, 3, 1);
    g->SetDepth(1);
    for (uint32_t i = 0; i < g->GetBitmapSize(); ++i)
        g->GetBitmap()[i] = static_cast<uint8_t>(value + i);
}

// The size is the glyph count of the font the set is meant for; the glyph numbers must lie below
// it.
BitSet SetOf(std::initializer_list<int32_t> glyphs, int32_t size)
{
    BitSet set(size);
    for (int32_t g : glyphs)
        set.SetBit(g);
    return set;
}

// Keeps the order and the repeats as given, which the removal and renumbering tests rely on.
GlyphIndexesArray ListOf(std::initializer_list<int32_t> glyphs)
{
    GlyphIndexesArray list;
    for (int32_t g : glyphs)
        list.Add(g);
    return list;
}

// Must be called before the glyphs are changed, since it records them and finishes at once. The
// caller owns the record.
CGlyphsImageOperation* ImageRecord(CBmpFont& font, std::initializer_list<int32_t> glyphs)
{
    auto* op = new CGlyphsImageOperation(&font);
    for (int32_t g : glyphs)
        op->RecordGlyph(g);
    op->Finish();
    return op;
}
} // namespace

// Fonts without documents; naming records need the code pages.
class FontUndoRecords : public ::testing::Test
{
protected:
    // GoogleTest builds the fixture anew for each test, so the pages are there before a test body
    // makes its first font.
    StBuiltInCodePages mPages;
};

TEST_F(FontUndoRecords, WholeFontStatesSwap)
{
    // The metric records are told the shift itself, so their numbers must match those given to
    // ShiftMetric. The other records take the font alone.
    const RecordCase cases[] = {
        {"font metric", [](CBmpFont& f) { return new CChangeFontMetricsOperation(&f, 1, 2); },
         [](CBmpFont& f) { f.ShiftMetric(1, 2); }},
        {"glyph offsets metric", [](CBmpFont& f) { return new CChangeFontMetricsOperation(&f, 0, -1); },
         [](CBmpFont& f) { f.ShiftMetric(0, -1); }},
        {"encoding", [](CBmpFont& f) { return new CFontEncodingOperation(&f); },
         [](CBmpFont& f) {
             Rename(f, 0, "alpha");
             f.GetGlyph(3)->AddUnicode(0x263A);
             f.GetGlyph(1)->ClearUnicodes();
         }},
        {"full font", [](CBmpFont& f) { return new CFullFontOperation(&f); },
         [](CBmpFont& f) {
             // Touches the naming, the glyph count (6 to 7), a bitmap and the kerning, all of
             // which one record has to bring back.
             f.GetNaming().FAMILY_NAME = "Other";
             f.AppendGlyph(new CGlyph("extra"));
             Scribble(f, 2, 9);
             f.GetGlyphs().SetKerning(1, 3, 5);
         }},
        {"glyph data", [](CBmpFont& f) { return new CFontTransformOperation(&f); },
         [](CBmpFont& f) {
             Scribble(f, 0, 1);
             Scribble(f, 5, 77);
         }},
        {"size and resolution", [](CBmpFont& f) { return new CChangePPMOperation(&f); },
         [](CBmpFont& f) {
             f.GetDimensions().SetPixelSize(24, 0);
             Scribble(f, 1, 3);
             // Overwrites the pair that ExpectSwaps set to -2, so undo has to restore a value and
             // not just remove a pair.
             f.GetGlyphs().SetKerning(0, 1, -6);
         }},
        {"metrics", [](CBmpFont& f) { return new CFullMetricsOperation(&f); },
         [](CBmpFont& f) {
             f.GetGlyph(2)->SetAdvance(f, 11);
             f.GetGlyphs().RemoveKerningPair(4, 2);
         }},
        {"kerning", [](CBmpFont& f) { return new CFullKerningOperation(&f); },
         [](CBmpFont& f) {
             // One pair comes and one goes, so the number of pairs stays at two; a record has to
             // restore the pairs themselves, not their count.
             f.GetGlyphs().SetKerning(3, 3, 1);
             f.GetGlyphs().RemoveKerningPair(0, 1);
         }},
    };
    for (const RecordCase& c : cases)
        ExpectSwaps(c);
}

TEST_F(FontUndoRecords, ListedGlyphRecordsSwapOnlyTheirGlyphs)
{
    // Each change touches just the glyphs its record lists. The glyph block list runs 5 before 1,
    // so that record cannot count on ascending numbers.
    const RecordCase cases[] = {
        {"images", [](CBmpFont& f) { return ImageRecord(f, {1, 4}); },
         [](CBmpFont& f) {
             Scribble(f, 1, 20);
             Scribble(f, 4, 40);
         }},
        {"one glyph", [](CBmpFont& f) {
             // Both calls name glyph 2, the one changed below, and Finish comes before the change.
             auto* op = new COneGlyphChangeOperation(&f);
             op->SetGlyphNumber(2);
             op->RecordGlyph(2);
             op->Finish();
             return op;
         },
         [](CBmpFont& f) {
             Rename(f, 2, "changed");
             f.GetGlyph(2)->AddUnicode(0x2022);
             Scribble(f, 2, 5);
         }},
        {"glyph info", [](CBmpFont& f) { return new CGlyphsInfoOperation(&f, SetOf({0, 3}, 6)); },
         [](CBmpFont& f) {
             Rename(f, 0, "zero");
             f.GetGlyph(3)->ClearUnicodes();
         }},
        {"glyph blocks", [](CBmpFont& f) { return new CBlockGlyphsTransformOperation(&f, ListOf({5, 1}), 7); },
         [](CBmpFont& f) {
             Rename(f, 5, "five");
             Scribble(f, 1, 8);
             f.GetGlyph(1)->SetAdvance(f, 13);
         }},
    };
    for (const RecordCase& c : cases)
        ExpectSwaps(c);
}

TEST_F(FontUndoRecords, GlyphSetRecordsPutGlyphsBackAtTheirNumbers)
{
    // The renumbering table 5, 3, 4, 0, 1, 2 is a single cycle (0, 5, 2, 4, 1, 3 and back to 0)
    // and so not its own inverse. A record that applied it the same way for undo and redo would
    // fail.
    const RecordCase cases[] = {
        {"removed, not adjacent",
         [](CBmpFont& f) { return new CRemoveGlyphsOperation(&f, ListOf({4, 1, 4, 9})); }, [](CBmpFont&) {}},
        {"added", [](CBmpFont& f) { return new CAddNewGlyphsOperation(&f); },
         [](CBmpFont& f) {
             f.AppendGlyph(new CGlyph("n1"));
             f.AppendGlyph(new CGlyph("n2"));
         }},
        {"inserted", [](CBmpFont& f) { return new CInsertGlyphsOperation(&f, 1, 2); },
         [](CBmpFont& f) {
             // The record is told position 1 and count 2, which must match these two calls. The
             // old glyphs 1 to 5 move to 3 to 7, and undo has to bring them back down.
             f.InsertGlyph(1, new CGlyph("i1"));
             f.InsertGlyph(2, new CGlyph("i2"));
         },
         true},
        {"renumbered",
         [](CBmpFont& f) { return new CRemapGlyphsOperation(&f, ListOf({5, 3, 4, 0, 1, 2})); },
         [](CBmpFont& f) { f.ReorderGlyphs(ListOf({5, 3, 4, 0, 1, 2})); }, true},
        {"changed, removed and appended",
         [](CBmpFont& f) { return new CChangeOrRemoveGlyphsOperation(&f, SetOf({0, 4}, 6), SetOf({2, 3}, 6)); },
         [](CBmpFont& f) {
             // Glyph 4 is changed before the deletion, while it still has that number; once 2 and
             // 3 are gone it is glyph 2. The count goes from 6 to 4, then to 5 with the appended
             // glyph.
             Rename(f, 0, "moved");
             Scribble(f, 4, 90);
             f.DeleteGlyphs(ListOf({2, 3}));
             f.AppendGlyph(new CGlyph("copied"));
         }},
    };
    for (const RecordCase& c : cases)
    {
        // The removal record takes its glyphs out itself.
        if (std::string(c.name).find("removed, not") == 0)
        {
            SCOPED_TRACE(c.name);
            std::unique_ptr<CBmpFont> font(MakeFont(6));
            // The first pair joins the two glyphs that are removed. The second joins two that
            // stay, but its glyph 5 moves to number 3, so undo has to bring back the one pair and
            // the old numbers of the other.
            font->GetGlyphs().SetKerning(1, 4, -2);
            font->GetGlyphs().SetKerning(0, 5, 3);
            // Taken before the record is built, because building it already removes the glyphs.
            const std::string before = FontBytes(*font);
            std::unique_ptr<TOperation<CBmpFont>> op(c.record(*font));
            // Of the list 4, 1, 4, 9 the second 4 is a repeat and 9 lies past the last glyph, 5.
            // Two glyphs go, 6 - 2 = 4, which leaves g0, g2, g3 and g5 at numbers 0 to 3.
            ASSERT_EQ(4, font->GetGlyphCount());
            EXPECT_EQ("g2", font->GetGlyph(1)->GetName());
            EXPECT_EQ("g5", font->GetGlyph(3)->GetName());
            const std::string after = FontBytes(*font);
            for (int round = 0; round < 2; ++round)
            {
                EXPECT_TRUE(op->Undo());
                // Every glyph at its old number, with the kerning of the removed ones.
                EXPECT_TRUE(before == FontBytes(*font)) << round;
                EXPECT_EQ(-2, font->GetKerning(1, 4));
                EXPECT_TRUE(op->Redo());
                EXPECT_TRUE(after == FontBytes(*font)) << round;
            }
            continue;
        }
        ExpectSwaps(c);
    }
}

TEST_F(FontUndoRecords, InsertRedoneWithoutUndoThrows)
{
    std::unique_ptr<CBmpFont> font(MakeFont(3));
    CInsertGlyphsOperation op(font.get(), 0, 1);
    // EXPECT_THROW would check the type alone; the catch lets the error value be compared as well.
    try
    {
        op.Redo();
        FAIL() << "no exception";
    }
    catch (int32_t error)
    {
        EXPECT_EQ(kErrNilPointer, error);
    }
}

TEST_F(FontUndoRecords, RemapRefusesATableThatIsNoPermutation)
{
    std::unique_ptr<CBmpFont> font(MakeFont(3));
    // The table names 0 twice and 2 not at all, so applying it would lose a glyph. Building the
    // record accepts it; Undo is the call that throws, and it must do so before it touches the
    // font.
    CRemapGlyphsOperation op(font.get(), ListOf({0, 0, 1}));
    const std::string before = FontBytes(*font);
    EXPECT_THROW(op.Undo(), int32_t);
    EXPECT_TRUE(before == FontBytes(*font));
}

TEST_F(FontUndoRecords, ImportUndoesImagesAndAppendedGlyphs)
{
    std::unique_ptr<CBmpFont> font(MakeFont(4));
    const std::string before = FontBytes(*font);
    // One record for both halves of an import, made before either change: an image record for
    // glyphs that are overwritten and an add record for glyphs that are appended.
    CGlyphsImportOperation op(font.get());
    op.GetImageRecord().RecordGlyph(2);
    op.GetImageRecord().Finish();
    Scribble(*font, 2, 50);
    font->AppendGlyph(new CGlyph("pasted"));
    // The add record is finished after the append, the image record before the overwrite: one has
    // to cover the new glyphs, the other to hold the old images.
    op.GetAddRecord().Finish();
    const std::string after = FontBytes(*font);
    EXPECT_TRUE(op.Undo());
    EXPECT_TRUE(before == FontBytes(*font));
    EXPECT_TRUE(op.Redo());
    EXPECT_TRUE(after == FontBytes(*font));
}

TEST_F(FontUndoRecords, LargeSelectionsTravelInChunks)
{
    // 40 glyphs of 64 x 64 pixels at 8 bits: several chunks of 64 KB.
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(8);
    // A fixed seed makes every run use the same bytes.
    uint32_t seed = 12345;
    // Fills the bitmap with pseudo-random noise, so that data put back at the wrong place would
    // show. The seed is captured by reference and runs on from call to call, so the second pass
    // over the glyphs writes other bytes than the first.
    auto fill = [&](CGlyph& g) {
        for (uint32_t i = 0; i < g.GetBitmapSize(); ++i)
        {
            seed = seed * 1103515245u + 12345u;
            g.GetBitmap()[i] = static_cast<uint8_t>(seed >> 16);
        }
    };
    for (int i = 0; i < 40; ++i)
    {
        auto* g = new CGlyph(("big" + std::to_string(i)).c_str());
        // At one byte a pixel a glyph has 64 * 64 = 4096 bytes, so 16 glyphs fill 64 KB and all 40
        // come to 163840 bytes, two and a half times that.
        g->SetBBox(64, 64, 64, 0);
        g->SetDepth(8);
        fill(*g);
        font->AppendGlyph(g);
    }
    const std::string before = FontBytes(*font);
    std::unique_ptr<CGlyphsImageOperation> op(new CGlyphsImageOperation(font.get()));
    for (int i = 0; i < 40; ++i)
        op->RecordGlyph(i);
    op->Finish();
    for (int i = 0; i < 40; ++i)
        fill(*font->GetGlyph(i));
    const std::string after = FontBytes(*font);
    EXPECT_TRUE(op->Undo());
    EXPECT_TRUE(before == FontBytes(*font));
    EXPECT_TRUE(op->Redo());
    EXPECT_TRUE(after == FontBytes(*font));
}

// ---------------------------------------------------------------- with a document

TEST_F(DocumentFixture, RestoringFewGlyphsNamesThemAndManyMeansAll)
{
    CFontDocument* doc = OpenNew(MakeFont(10));
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    RecordingListener listener;
    doc->AttachListener(&listener);
    // Nothing is changed between recording and undoing, as the test is about the messages. Undo is
    // called on the record itself and not through the document's list, yet the document still
    // hears of it.
    std::unique_ptr<CGlyphsImageOperation> few(ImageRecord(font, {2, 7}));
    few->Undo();
    std::vector<int32_t> glyphs;
    for (const Heard& h : listener.heard)
        if (h.code == kMsgGlyphChanged)
            glyphs.push_back(h.glyph);
    EXPECT_EQ((std::vector<int32_t>{2, 7}), glyphs);

    // Without this the messages of the first undo would be counted with those of the second.
    listener.heard.clear();
    std::unique_ptr<CGlyphsImageOperation> many(ImageRecord(font, {0, 1, 2, 3, 4}));
    many->Undo();
    ASSERT_EQ(1, listener.Count(kMsgGlyphChanged));
    // Five of the ten glyphs are reported by one message with glyph -1, where two were named one
    // by one.
    EXPECT_EQ(-1, listener.heard.back().glyph);
    EXPECT_TRUE(doc->IsModified());
    // The listener is a local and the document is still open, so it has to be detached before it
    // goes out of scope.
    doc->DetachListener(&listener);
}

TEST_F(DocumentFixture, UndoOfAddedGlyphsSendsFontClosingFirst)
{
    CFontDocument* doc = OpenNew(MakeFont(3));
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    auto* op = new CAddNewGlyphsOperation(&font);
    font.AppendGlyph(new CGlyph("new"));
    // Finished after the append, so that the record covers the new glyph; the document's list then
    // takes the record over.
    op->Finish();
    doc->AddUndoOperation(op);
    // Attached after the append, so that what it hears comes from the undo alone.
    RecordingListener listener;
    doc->AttachListener(&listener);
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(3, font.GetGlyphCount());
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(kMsgFontClosing, listener.heard.front().code);
    EXPECT_EQ(kMsgGlyphDeleted, listener.heard[1].code);
    // The font had glyphs 0 to 2, so the appended one is number 3.
    EXPECT_EQ(3, listener.heard[1].glyph);
    // Then the font-information and all-glyphs notifications.
    EXPECT_EQ(kMsgFontInfoChanged, listener.heard[2].code);
    EXPECT_EQ(kMsgGlyphChanged, listener.heard[3].code);
    EXPECT_EQ(-1, listener.heard[3].glyph);
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditRedo, 0));
    ASSERT_EQ(4, font.GetGlyphCount());
    EXPECT_EQ("new", font.GetGlyph(3)->GetName());
    doc->DetachListener(&listener);
}

TEST_F(DocumentFixture, UndoableGlyphRemovalThroughTheDocument)
{
    CFontDocument* doc = OpenNew(MakeFont(6));
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    const std::string before = FontBytes(font);
    // Cleared so that the check below shows the removal itself marks the document as modified.
    doc->SetModified(false);
    doc->RemoveGlyphsUndoable(ListOf({0, 3, 5}));
    EXPECT_EQ(3, font.GetGlyphCount());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_TRUE(before == FontBytes(font));
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditRedo, 0));
    EXPECT_EQ(3, font.GetGlyphCount());
    // Removing 0, 3 and 5 leaves g1, g2 and g4, so g1 is now glyph 0.
    EXPECT_EQ("g1", font.GetGlyph(0)->GetName());
}

TEST_F(DocumentFixture, KerningRecordsReplayThroughTheDocument)
{
    CFontDocument* doc = OpenNew(MakeFont(4));
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    // Four calls make four undo steps. Pair (0,1) goes from none to -2 to -5 to none, and pair
    // (0,2) from none to 4 to none, the last call removing both in one step.
    doc->SetKerningPair(0, 1, -2, true);
    doc->SetKerningPair(0, 2, 4, true);
    doc->SetKerningPair(0, 1, -5, true);
    doc->SetKerningPair(0, -1, 0, true); // every pair of glyph 0
    EXPECT_EQ(0, font.GetGlyphs().GetKerningList().GetCount(true));
    RecordingListener listener;
    doc->AttachListener(&listener);
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(-5, font.GetKerning(0, 1));
    EXPECT_EQ(4, font.GetKerning(0, 2));
    // One undo brings back both pairs of glyph 0, with a message for each.
    EXPECT_EQ(2, listener.Count(kMsgKernPairAdded));
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(-2, font.GetKerning(0, 1));
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    // Asks for the pair and not its value: undoing a new pair has to take it out of the list, not
    // leave it there with kerning 0.
    EXPECT_FALSE(font.GetGlyphs().GetKerningList().HasPair(0, 2));
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_FALSE(font.GetGlyphs().GetKerningList().HasPair(0, 1));
    // Replays all four steps up to the removal. The undo after it must give -5 again, which shows
    // that the records still work after a full trip down and back.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(doc->ExecuteCommand(kCmdEditRedo, 0));
    EXPECT_EQ(0, font.GetGlyphs().GetKerningList().GetCount(true));
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(-5, font.GetKerning(0, 1));
    doc->DetachListener(&listener);
}

TEST_F(DocumentFixture, UndoLevelsLimitTheDocumentsList)
{
    // The limit is static and so shared by the documents; it is put back at the end so that other
    // tests keep theirs.
    const int32_t saved = CFontDocument::UndoList::GetUndoLevels();
    CFontDocument::UndoList::SetUndoLevels(2);
    CFontDocument* doc = OpenNew(MakeFont(3));
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    const std::string first = FontBytes(font);
    // Three records with a limit of two: the oldest is dropped, so after two undos the font still
    // carries one shift, undo is grey and the font differs from its first state.
    for (int32_t step = 0; step < 3; ++step)
    {
        doc->AddUndoOperation(new CChangeFontMetricsOperation(&font, 1, 1));
        font.ShiftMetric(1, 1);
    }
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    CCmdUI undo(kCmdEditUndo);
    doc->UpdateCommandUI(undo);
    EXPECT_FALSE(undo.IsEnabled());
    EXPECT_FALSE(first == FontBytes(font));
    // A new change drops the redo tail.
    doc->AddUndoOperation(new CChangeFontMetricsOperation(&font, 2, 1));
    font.ShiftMetric(2, 1);
    // The two undone steps could have been redone until the new record was added.
    CCmdUI redo(kCmdEditRedo);
    doc->UpdateCommandUI(redo);
    EXPECT_FALSE(redo.IsEnabled());
    CFontDocument::UndoList::SetUndoLevels(saved);
}

namespace
{
// An undo record whose undo cannot act: it throws what it is given, or
// answers false.
class FailingUndo : public TOperation<CBmpFont>
{
public:
    // Redo is not overridden, since a record whose undo fails does not get as far as a redo in
    // this test.
    FailingUndo(CBmpFont* font, std::function<bool()> undo) : TOperation<CBmpFont>(font), mUndo(std::move(undo)) {}
    bool Undo() override { return mUndo(); }

private:
    std::function<bool()> mUndo;
};
} // namespace

TEST_F(DocumentFixture, AnUndoThatFailsSaysSoOnceAndKeepsTheListWhereItWas)
{
    struct Case
    {
        const char* name;
        std::function<bool()> undo;
        const char* reason; // in the message, or null
    };
    // The first two lambdas spell out their return type because a body that just throws would be
    // deduced as void, which a function returning bool cannot hold. The number is thrown as
    // int16_t, and a catch clause does not convert between integer types, so a handler for int32_t
    // alone would miss it.
    const Case cases[] = {
        {"a read error", [] () -> bool { throw int16_t(-19); }, "error -19"},
        {"no memory", [] () -> bool { throw std::bad_alloc(); }, "not enough memory"},
        {"a refusal", [] { return false; }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFontDocument* doc = OpenNew(MakeFont(3));
        ASSERT_NE(nullptr, doc);
        CBmpFont& font = *doc->GetFont();
        // An ordinary record lies below the failing one. If the failure were skipped over, this
        // shift would be undone and the font bytes would differ.
        doc->AddUndoOperation(new CChangeFontMetricsOperation(&font, 1, 1));
        font.ShiftMetric(1, 1);
        doc->AddUndoOperation(new FailingUndo(&font, c.undo));
        // Cleared after both records are added, so that a failed undo that marks the document as
        // modified would be noticed.
        doc->SetModified(false);
        const std::string before = FontBytes(font);
        const int32_t counter = doc->GetUndoList().GetChangeCounter();
        mApp.messages.clear();

        EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
        ASSERT_EQ(1u, mApp.messages.size());
        EXPECT_NE(std::string::npos, mApp.messages[0].find("could not be undone")) << mApp.messages[0];
        if (c.reason)
        {
            EXPECT_NE(std::string::npos, mApp.messages[0].find(c.reason)) << mApp.messages[0];
        }
        // Position 2 means that both records still count as done, with the failing one next to be
        // undone.
        EXPECT_EQ(2, doc->GetUndoList().GetPosition());
        EXPECT_EQ(counter, doc->GetUndoList().GetChangeCounter());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(before == FontBytes(font));
        // Undo stays offered, and a second try says so again.
        CCmdUI undo(kCmdEditUndo);
        doc->UpdateCommandUI(undo);
        EXPECT_TRUE(undo.IsEnabled());
        EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
        EXPECT_EQ(2u, mApp.messages.size());
        EXPECT_EQ(2, doc->GetUndoList().GetPosition());
        doc->CloseDocument();
    }
}
