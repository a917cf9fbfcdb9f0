// The project tree beyond the file: references on handlers held by the items
// of a project document, clearing, walking, counting, flags, naming, free
// font IDs and the records of the font-items stream.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CUnicodeMap.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/LListener.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CBDFConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/FormatRegistration.h"
#include "sfnt/TTReference.h"
#include "FontDocTestSupport.h"

namespace fs = std::filesystem;

namespace
{

// AddFont finds a family by its name: a second call with the same name lands in the existing
// family, even when the ID differs.
SFontNamingInfo Naming(const std::string& name, int32_t fondId)
{
    SFontNamingInfo n;
    n.FAMILY_NAME = name;
    n.macFamilyId = fondId;
    return n;
}

// The flags are the Mac style bits, 1 for bold and 2 for italic, so 3 is bold italic. AddFont and
// AddStyle reuse a style of the family that has the same flags.
CStyleInfo Style(int32_t flags)
{
    CStyleInfo s;
    s.MAC_FONT_STYLE = static_cast<int16_t>(flags);
    return s;
}

class PrChCounter : public LListener
{
public:
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // The message carries a number in the pointer itself, not an address, so it is converted
        // through intptr_t and must not be dereferenced.
        if (message == kMsgProjectChanged)
            params.push_back(static_cast<int>(reinterpret_cast<intptr_t>(parameter)));
    }
    std::vector<int> params;
};

// Records every visit; answers true to the visits of the listed handlers.
class RecordingVisitor : public CProjectVisitor
{
public:
    RecordingVisitor(bool empties, bool marks) : mEmpties(empties), mMarks(marks) {}
    bool WantsEmptyContainers() override { return mEmpties; }
    bool MarksVisitedItems() override { return mMarks; }
    // True is returned for every visit, so a walk with marking on marks each item it comes to. The
    // handler is null when the visit is for an empty container.
    bool Visit(const SProjectPosition& p, CFontHandler* handler) override
    {
        visits.push_back({p, handler});
        return true;
    }
    struct Seen
    {
        // A copy, because the walk passes its position by reference and may change it afterwards.
        SProjectPosition position;
        CFontHandler* handler;
    };
    std::vector<Seen> visits;

private:
    bool mEmpties, mMarks;
};

// The tests share a temporary folder, a manager with the font converters and a table that handlers
// enter on creation. Most handlers only describe a font and have no file behind them, so a test
// that needs glyphs writes a BDF file first or hands over a font in memory. Positions are family,
// style and item, each counted from 1, with 0 for the whole level.
class ProjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFontConverters(mManager);
        CFontHandler::SetFontManager(&mManager);
        mDir = fs::temp_directory_path() / ("pm_projectmodel_" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        // Same order as in any teardown of this kind: the table goes first, while the manager
        // pointer and the folder are still valid.
        mTable.reset();
        CFontHandler::SetFontManager(nullptr);
        // Deleting the contents needs write and search rights on the folder, so they are given
        // back first in case a test took them away.
        fs::permissions(mDir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(mDir);
    }

    // Makes an unloaded handler whose file does not exist, so any attempt to load it fails. The
    // running number keeps the paths distinct, which matters where handlers are looked up by file.
    CFontHandler* Handler(int16_t size, int16_t depth, int32_t fontId, int32_t kind = 0)
    {
        const fs::path path = mDir / ("f" + std::to_string(mNext++) + ".bdf");
        return new CFontHandler(path.filename().string(), SFontLocation(path, 0, fontId, kind), kTypeBDF, size,
                                depth, false, nullptr);
    }
    // The project file itself is not created; the document only gets its path and type.
    std::unique_ptr<CFamilyDocument> Document(const std::string& name)
    {
        return std::make_unique<CFamilyDocument>(&mManager, mDir / name, kTypeProject);
    }

    StBuiltInCodePages mPages;
    CStorageManager mManager;
    std::unique_ptr<CFontHandlersTable> mTable = std::make_unique<CFontHandlersTable>();
    fs::path mDir;
    int mNext = 0;
};

// Builds a one-bit font with one glyph for each pair of Unicode value and glyph name. The glyphs
// share the same tiny bitmap, since the tests look at names and encodings and not at pixels.
std::unique_ptr<CBmpFont> SmallFont(const std::vector<std::pair<uint16_t, const char*>>& glyphs)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = "Small";
    for (const auto& [unicode, name] : glyphs)
    {
        auto* g = new CGlyph();
        g->SetBBox(3, 3, 3, 0);
        g->SetDepth(1);
        g->GetBitmap()[0] = 0xA0;
        g->SetNameWithUnicodes(name);
        g->AddUnicode(unicode);
        font->AppendGlyph(g);
    }
    return font;
}

} // namespace

TEST_F(ProjectModelTest, DocumentItemsCarryTheOwnerAndHoldOneReferenceEach)
{
    auto doc = Document("a.fnp");
    CProjectStorage& storage = doc->GetStorage();
    CFontHandler* h = Handler(12, 1, 128);
    const SProjectPosition p1 = storage.AddFont(Naming("A", 1000), Style(0), h, false, false);
    // Other style flags open a second style, so the one handler now sits at {1,1,1} and {1,2,1}
    // and the document holds two references on it.
    const SProjectPosition p2 = storage.AddFont(Naming("A", 1000), Style(1), h, true, false);
    EXPECT_EQ(storage.GetFamily(1)->GetOwner(), doc.get());
    EXPECT_EQ(storage.GetStyle(1, 2)->GetOwner(), doc.get());
    EXPECT_EQ(storage.GetItem(p2)->GetOwner(), doc.get());
    EXPECT_EQ(h->GetProjectRefCount(doc.get()), 2);
    EXPECT_EQ(h->GetCurrentProject(), doc.get());

    // The same handler again in the same style: no new item, no new reference.
    EXPECT_EQ(storage.GetStyle(1, 1)->AddFont(h, false), p1.item);
    EXPECT_EQ(storage.GetStyle(1, 1)->GetCount(), 1);
    EXPECT_EQ(h->GetProjectRefCount(doc.get()), 2);

    int32_t shared = -1, at = -1;
    // The first result counts the other items that hold the handler, leaving out the one asked
    // about: from p1 that is p2 alone, hence 1. After p2 is removed it drops to 0.
    storage.IsHandlerShared(h, p1, shared, at);
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(at, 1);
    storage.IsHandlerShared(h, p2, shared, at);
    EXPECT_EQ(at, 0);

    // Removing one item leaves the project listed; both, then purging,
    // deletes the handler that no document holds.
    storage.MarkAt(p2);
    EXPECT_TRUE(storage.RemoveMarked());
    EXPECT_EQ(h->GetProjectRefCount(doc.get()), 1);
    storage.IsHandlerShared(h, p1, shared, at);
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(at, 0);
    // This drops whatever items hold the handler and tells whether there were any, so the second
    // call returns false.
    EXPECT_TRUE(storage.RemoveFontHandler(h));
    EXPECT_FALSE(storage.RemoveFontHandler(h));
    // Zero means that the project is still listed with no references left; a project that is not
    // listed gives -1. The handler lives on in this state until it is purged.
    EXPECT_EQ(h->GetProjectRefCount(doc.get()), 0);
    ASSERT_TRUE(mTable->Contains(h));
    EXPECT_TRUE(h->PurgeProjects());
    // PurgeProjects has deleted the handler, so h is used here only as an address to look up and
    // must not be dereferenced.
    EXPECT_FALSE(mTable->Contains(h));
    EXPECT_EQ(storage.CountFonts(false), 0);
    EXPECT_EQ(storage.GetFamily(1)->GetCount(), 2); // empty styles stay
}

TEST_F(ProjectModelTest, ItemsOfAHandlerDeletedElsewhereLeaveItAlone)
{
    auto doc = Document("a.fnp");
    CFontHandler* h = Handler(12, 1, 128);
    doc->GetStorage().AddFont(Naming("A", 1000), Style(0), h, false, false);
    delete h; // the table forgets it; the item must not reach it any more
    doc->GetStorage().MarkAt({1, 1, 1});
    // The item itself is still removed, hence true, although there is no handler left to give a
    // reference back to.
    EXPECT_TRUE(doc->GetStorage().RemoveMarked());
}

TEST_F(ProjectModelTest, ClearDeletesTheHandlersOfATemporaryStorageOnly)
{
    {
        CProjectStorage temporary("", kTypeProject);
        temporary.AddFont(Naming("A", 1000), Style(0), Handler(12, 1, 128), false, false);
        temporary.AddFont(Naming("A", 1000), Style(1), Handler(14, 1, 129), false, false);
        ASSERT_EQ(mTable->GetCount(), 2);
        // With no owning document and no project listing these handlers, the storage is their only
        // holder and Clear deletes them from the table as well.
        temporary.Clear();
        EXPECT_EQ(mTable->GetCount(), 0);
        EXPECT_EQ(temporary.GetCount(), 0);
    }
    auto doc1 = Document("one.fnp");
    auto doc2 = Document("two.fnp");
    CFontHandler* shared = Handler(12, 1, 128);
    CFontHandler* own = Handler(14, 1, 129);
    doc1->GetStorage().AddFont(Naming("A", 1000), Style(0), shared, false, false);
    doc1->GetStorage().AddFont(Naming("A", 1000), Style(0), own, false, false);
    doc2->GetStorage().AddFont(Naming("B", 1001), Style(0), shared, false, false);
    // The two handlers differ only in that one is used by a second project, which decides whether
    // Clear may delete it.
    doc1->GetStorage().Clear();
    EXPECT_EQ(doc1->GetStorage().GetCount(), 0);
    // The shared handler only forgot the first project; the other had no
    // project and no document left and went.
    ASSERT_TRUE(mTable->Contains(shared));
    // The answer is -1 and not 0: Clear takes the project off the handler's list altogether, where
    // removing single items would leave it listed with no references.
    EXPECT_EQ(shared->GetProjectRefCount(doc1.get()), -1);
    EXPECT_EQ(shared->GetProjectRefCount(doc2.get()), 1);
    EXPECT_EQ(shared->GetCurrentProject(), doc2.get());
    EXPECT_FALSE(mTable->Contains(own));
    // Closing the last project that lists the shared handler deletes it too, which leaves the
    // table empty.
    doc2.reset();
    EXPECT_EQ(mTable->GetCount(), 0);

    // A temporary storage never deletes a handler that a project lists.
    auto doc3 = Document("three.fnp");
    CFontHandler* listed = Handler(12, 1, 128);
    doc3->GetStorage().AddFont(Naming("A", 1000), Style(0), listed, false, false);
    {
        CProjectStorage temporary("", kTypeProject);
        temporary.AddFont(Naming("A", 1000), Style(0), listed, false, false);
    }
    // The temporary storage has gone out of scope by now, and its item with it, but the handler is
    // still listed by doc3.
    ASSERT_TRUE(mTable->Contains(listed));
    EXPECT_EQ(doc3->GetStorage().GetFontHandler({1, 1, 1}), listed);
}

TEST_F(ProjectModelTest, WalkVisitsLastToFirstAndEmptyContainersWhenAsked)
{
    CProjectStorage storage("", kTypeProject);
    {
        RecordingVisitor empties(true, false);
        storage.Walk({}, empties);
        ASSERT_EQ(empties.visits.size(), 1u);
        // An empty storage counts as an empty container itself and is reported once, at the
        // position of the whole tree.
        EXPECT_EQ(empties.visits[0].position, (SProjectPosition{0, 0, 0}));
        RecordingVisitor plain(false, false);
        storage.Walk({}, plain);
        EXPECT_TRUE(plain.visits.empty());
    }
    CFontHandler* a = Handler(12, 1, 128);
    CFontHandler* b = Handler(14, 1, 129);
    CFontHandler* c = Handler(16, 1, 130);
    storage.AddFamily(Naming("Empty", 1002)); // family 2 after "Busy"
    // Families are kept in name order, so "Busy" goes in before "Empty" and takes index 1.
    storage.AddFont(Naming("Busy", 1001), Style(0), a, false, false);
    storage.AddFont(Naming("Busy", 1001), Style(0), b, false, false);
    storage.AddStyle(1, Style(2)); // style 2: empty
    // Styles stay in the order they were added and are not sorted by flags, so this one becomes
    // style 3, after the empty one.
    storage.AddFont(Naming("Busy", 1001), Style(1), c, false, false);
    ASSERT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "Busy");
    storage.MarkAt({1, 1, 1}); // a is skipped

    RecordingVisitor empties(true, false);
    storage.Walk({}, empties);
    using P = SProjectPosition;
    // Families, styles and items each run backwards. Removing an entry once it has been visited
    // therefore cannot shift the positions still to come. Style 1 gives only b, because a is
    // marked.
    const std::vector<std::pair<P, CFontHandler*>> expected = {
        {P{2, 0, 0}, nullptr}, {P{1, 3, 1}, c}, {P{1, 2, 0}, nullptr}, {P{1, 1, 2}, b}};
    ASSERT_EQ(empties.visits.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(empties.visits[i].position, expected[i].first) << i;
        EXPECT_EQ(empties.visits[i].handler, expected[i].second) << i;
    }
    // A family without fonts is visited once, as the family.
    RecordingVisitor family(true, false);
    storage.Walk({2, 0, 0}, family);
    ASSERT_EQ(family.visits.size(), 1u);
    EXPECT_EQ(family.visits[0].position, (P{2, 0, 0}));
    EXPECT_EQ(family.visits[0].handler, nullptr);

    // A marking walk marks what it visits; marked items are not visited again.
    RecordingVisitor marking(false, true);
    storage.Walk({1, 0, 0}, marking);
    // Only b and c are new to this walk; a was marked by hand before.
    EXPECT_EQ(marking.visits.size(), 2u);
    RecordingVisitor again(false, false);
    storage.Walk({}, again);
    EXPECT_TRUE(again.visits.empty());
    EXPECT_TRUE(storage.RemoveMarked());
    // The hand-made mark and the two from the walk cover all three items, so nothing is left after
    // RemoveMarked.
    EXPECT_EQ(storage.CountFonts(false), 0);
    // Family 3 does not exist, and {1,1,1} names an item that has just been removed.
    EXPECT_THROW(storage.Walk({3, 0, 0}, again), int32_t);
    EXPECT_THROW(storage.Walk({1, 1, 1}, again), int32_t);
}

TEST_F(ProjectModelTest, CountsFlagsAndChecksPerLevel)
{
    CProjectStorage storage("", kTypeProject);
    CFontHandler* plain = Handler(12, 1, 128);
    CFontHandler* deep = Handler(12, 4, 129);
    CFontHandler* outline = Handler(0, 1, 130, kLocationOutlineSfnt);
    storage.AddFont(Naming("A", 1000), Style(0), plain, false, false);
    storage.AddFont(Naming("A", 1000), Style(1), deep, true, false);
    storage.AddFont(Naming("A", 1000), Style(1), outline, false, false);
    storage.AddFont(Naming("B", 1001), Style(0), plain, false, false);
    storage.AddFamily(Naming("C", 1002));

    // A handler counts once per item that holds it: plain is in family A and in family B, which
    // gives 3 + 1.
    EXPECT_EQ(storage.CountFonts(false), 4);
    EXPECT_EQ(storage.CountFonts(true), 3);
    // Positions that do not exist, such as style 3 of family 1 or family 4, count as 0 here and do
    // not throw, unlike GetItem and its relatives.
    struct
    {
        SProjectPosition at;
        int32_t count;
    } counts[] = {{{0, 0, 0}, 4}, {{1, 0, 0}, 3}, {{1, 2, 0}, 2}, {{1, 3, 0}, 0}, {{3, 0, 0}, 0}, {{4, 0, 0}, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(storage.CountFontsAt(c.at), c.count) << c.at.family << "," << c.at.style;
    EXPECT_EQ(storage.GetFamily(1)->CountFonts(0, true), 2);

    // One embedded item is enough to make its style, its family and the whole storage count as
    // embedded. Style 2 of family 1 is mixed: item 1 is not embedded, item 2 is. An empty family
    // is not embedded.
    struct
    {
        SProjectPosition at;
        bool embedded;
    } embedded[] = {{{0, 0, 0}, true}, {{1, 0, 0}, true}, {{1, 1, 0}, false}, {{1, 2, 1}, false},
                    {{1, 2, 2}, true}, {{2, 0, 0}, false}, {{3, 0, 0}, false}};
    for (const auto& e : embedded)
        EXPECT_EQ(storage.IsEmbedded(e.at), e.embedded) << e.at.family << "," << e.at.style << "," << e.at.item;
    // The outline font (size 0) before the deeper embedded one.
    EXPECT_EQ(storage.GetFontHandler({1, 2, 1}), outline);

    // Starting from 7 shows that the results are overwritten and not added to: the embedded count
    // ends as 1, not 8.
    int32_t emb = 7, notEmb = 7, passed = 7;
    EXPECT_EQ(storage.CountFontsDetailed(emb, notEmb, passed), 4);
    EXPECT_EQ(emb, 1);
    EXPECT_EQ(notEmb, 3);
    // Items without a check result do not count as passed.
    EXPECT_EQ(passed, 0);

    // Setting the flag on a family reaches every item below it and stops there, so family 2 keeps
    // its own state.
    storage.SetEmbedded({1, 0, 0}, true);
    EXPECT_TRUE(storage.IsEmbedded({1, 1, 1}));
    EXPECT_FALSE(storage.IsEmbedded({2, 0, 0}));
    storage.SetEmbedded({0, 0, 0}, false);
    EXPECT_FALSE(storage.IsEmbedded({0, 0, 0}));

    // Checks: strict wants a passing result everywhere; lenient only minds failures.
    EXPECT_FALSE(storage.AllPassed(true));
    EXPECT_TRUE(storage.AllPassed(false));
    EXPECT_TRUE(storage.HasMultiBitFonts());
    // An item's result has three states: not set, passed and failed. One failure is enough to make
    // the lenient check false as well.
    storage.GetItem({1, 2, 2})->SetCheckResult(false);
    EXPECT_FALSE(storage.AllPassed(false));
    EXPECT_FALSE(storage.HasMultiBitFonts()); // the deep font failed its check
    // This replaces the failure too, so the four-bit font counts again.
    storage.SetCheckResults(true);
    EXPECT_TRUE(storage.AllPassed(true));
    EXPECT_TRUE(storage.HasMultiBitFonts());
    EXPECT_EQ(storage.CountFontsDetailed(emb, notEmb, passed), 4);
    EXPECT_EQ(passed, 4);
    EXPECT_EQ(storage.GetStyle(1, 2)->CountFonts(false, true), 2);
    storage.ClearCheckResults();
    // Clearing brings back the state without results, which the strict check refuses just as it
    // did at the start.
    EXPECT_FALSE(storage.AllPassed(true));

    std::vector<SHandlerRec> handlers;
    storage.CollectHandlers(handlers, false);
    EXPECT_EQ(handlers.size(), 3u); // plain twice with the same flag: once
    handlers.clear();
    storage.CollectHandlers(handlers, true);
    EXPECT_EQ(handlers.size(), 2u);
    std::vector<SSourceFont> sources;
    storage.CollectSourcesOf(plain, sources);
    ASSERT_EQ(sources.size(), 2u);
    // The naming is a pointer to the family's own record and not a copy, so the entry is good only
    // as long as that family exists.
    EXPECT_EQ(sources[1].naming, &storage.GetFamily(2)->GetNaming());
    EXPECT_TRUE(storage.ContainsFile(plain->GetLocation().path));
    EXPECT_FALSE(storage.ContainsFile(mDir / "elsewhere.bdf"));
    EXPECT_FALSE(storage.IsSingleFamilyStyle());
    // Indexes move up after each removal: once A is gone, B is 1 and C is 2, so the next call
    // removes C. Only B with its one style is left, and a further removal of family 2 has nothing
    // to hit.
    storage.RemoveFamily(1);
    storage.RemoveFamily(2);
    EXPECT_TRUE(storage.IsSingleFamilyStyle());
    EXPECT_THROW(storage.RemoveFamily(2), int32_t);
}

TEST_F(ProjectModelTest, BadIndexesThrowAssert)
{
    CProjectStorage storage("", kTypeProject);
    storage.AddFont(Naming("A", 1000), Style(0), Handler(12, 1, 128), false, false);
    // The only item is {1,1,1}. The entries put one index at a time just below or just above its
    // range, and the last one tries a negative family.
    const SProjectPosition bad[] = {{0, 1, 1}, {2, 1, 1}, {1, 0, 1}, {1, 2, 1}, {1, 1, 0}, {1, 1, 2}, {-1, 1, 1}};
    for (const SProjectPosition& p : bad)
    {
        // Failed assertions are thrown as int32_t, while read errors are thrown as int16_t. A
        // handler for one type does not catch the other, so the type is part of what is tested.
        EXPECT_THROW(storage.GetItem(p), int32_t) << p.family << p.style << p.item;
        EXPECT_THROW(storage.GetFontHandler(p), int32_t);
        EXPECT_THROW(storage.GetSourceFont(p), int32_t);
    }
    // Item 0 is fine for a call that adds an item; the error is the style, since the family has
    // only one.
    SProjectPosition missingStyle{1, 2, 0};
    EXPECT_THROW(storage.AddItemByReference(missingStyle, Handler(12, 1, 129), false), int32_t);
    SProjectPosition noHandler{1, 1, 0};
    EXPECT_THROW(storage.AddItemByReference(noHandler, nullptr, false), int32_t);
    // Comment and property lines also count from 1. Both lists are empty here, and 0 would not be
    // an index even in a full one.
    EXPECT_THROW(storage.GetCommentLine(1), int32_t);
    EXPECT_THROW(storage.GetPropertyLine(0), int32_t);
    EXPECT_THROW(storage.SetStyleExpanded(1, 2, 1), int32_t);
}

TEST_F(ProjectModelTest, ExpandTouchesNonEmptyStylesOnly)
{
    CProjectStorage storage("", kTypeProject);
    storage.AddFont(Naming("A", 1000), Style(1), Handler(12, 1, 128), false, false);
    storage.AddFont(Naming("B", 1001), Style(0), Handler(12, 1, 129), false, false);
    // Only the missing ones of the four standard styles are added, so each family ends up with
    // four and no flags occur twice.
    storage.AddStandardStyles();
    ASSERT_EQ(storage.GetFamily(1)->GetCount(), 4);
    // Standard styles are appended in order after the existing one.
    const int32_t flags[] = {1, 0, 2, 3};
    for (int32_t s = 1; s <= 4; ++s)
        EXPECT_EQ(storage.GetStyle(1, s)->GetFlags(), flags[s - 1]);
    EXPECT_EQ(storage.GetStyle(1, 4)->GetName(), "Bold Italic");

    storage.Expand({0, 0, 0});
    for (int32_t f = 1; f <= 2; ++f)
    {
        // Expanding the whole tree opens styles but leaves the families' own setting at 0.
        EXPECT_EQ(storage.GetFamily(f)->expanded, 0);
        for (int32_t s = 1; s <= 4; ++s)
            EXPECT_EQ(storage.GetStyle(f, s)->expanded, storage.GetStyle(f, s)->GetCount() > 0 ? 1 : 0);
    }
    // The value is stored as given and not reduced to 0 or 1, and an empty style takes it too.
    storage.SetStyleExpanded(1, 3, 5);
    EXPECT_EQ(storage.GetStyle(1, 3)->expanded, 5);
}

TEST_F(ProjectModelTest, NamingKeepsTheStyleFlagsAndMarksTheDocument)
{
    auto doc = Document("n.fnp");
    PrChCounter listener;
    doc->AttachListener(&listener);
    CProjectStorage& storage = doc->GetStorage();
    storage.AddFont(Naming("A", 1000), Style(1), Handler(12, 1, 128), false, false);
    // Adding the font must not count towards what follows, so both the modified flag and the
    // recorded messages are reset.
    doc->SetModified(false);
    listener.params.clear();

    SFontNamingInfo naming = Naming("A", 1000);
    naming.COPYRIGHT = "(c) someone";
    // The record asks for bold italic while the style is bold. Only the other fields may be taken
    // over: the flags stay 1, because they identify the style within its family.
    CStyleInfo record = Style(3);
    record.WEIGHT_NAME = "Heavy";
    storage.SetNamingAndStyle({1, 1, 0}, naming, record);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().COPYRIGHT, "(c) someone");
    EXPECT_EQ(storage.GetStyle(1, 1)->GetRecord().WEIGHT_NAME, "Heavy");
    EXPECT_EQ(storage.GetStyle(1, 1)->GetFlags(), 1);
    // One call that changes both the naming and the style sends a single message.
    EXPECT_EQ(listener.params, std::vector<int>{1});
    EXPECT_TRUE(doc->IsModified());

    SFontNamingInfo outNaming;
    CStyleInfo outRecord;
    storage.GetNamingAndStyle({1, 1, 0}, outNaming, outRecord);
    EXPECT_EQ(outNaming.COPYRIGHT, "(c) someone");
    EXPECT_EQ(outRecord.MAC_FONT_STYLE, 1);

    // Replacing naming through AddFont keeps the family's identity.
    SFontNamingInfo other = Naming("A", 4242);
    other.FOUNDRY = "Foundry";
    // The last argument asks for the family's naming to be replaced by the one passed in.
    storage.AddFont(other, Style(1), Handler(14, 1, 129), false, true);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FOUNDRY, "Foundry");
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().macFamilyId, 1000);
    // The listener was declared after the document and is destroyed before it, so the document
    // must forget it first.
    doc->DetachListener(&listener);
}

TEST_F(ProjectModelTest, UniqueFondIdsStayInTheirScript)
{
    CProjectStorage storage("", kTypeProject);
    // Mac family IDs from 0x4000 upwards belong to scripts in blocks of 512, the first block being
    // script 1. This ID is 16389 and lies in that block; IDs below 0x4000 are script 0.
    const int32_t japanese = 0x4000 + 5; // script 1, Japanese
    storage.AddFamily(Naming("A", 1000));
    storage.AddFamily(Naming("B", 1000));
    storage.AddFamily(Naming("C", 1001));
    storage.AddFamily(Naming("J1", japanese));
    storage.AddFamily(Naming("J2", japanese));
    storage.AssignUniqueFondIds();
    std::vector<int32_t> ids;
    for (int32_t f = 1; f <= storage.GetCount(); ++f)
        ids.push_back(static_cast<uint16_t>(storage.GetFamily(f)->GetNaming().macFamilyId));
    // The first family with an ID keeps it and a later one with the same ID has to move. B gives
    // way to A, but it cannot take 1001 either, which C already has.
    EXPECT_EQ(ids[0], 1000);
    EXPECT_EQ(ids[2], 1001);
    EXPECT_EQ(ids[3], japanese);
    std::vector<int32_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // On a sorted list std::unique returns the end only if no two neighbours are equal.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "ids must differ";
    // The replacement IDs must stay in the range of the old ones: B in script 0, J2 in script 1.
    // Otherwise the new number would change the script of the font.
    EXPECT_EQ(ScriptFromFondId(ids[1]), 0);
    EXPECT_EQ(ScriptFromFondId(ids[4]), ScriptFromFondId(japanese));
}

TEST_F(ProjectModelTest, PropertyKeysAreWholeWords)
{
    CProjectStorage storage("", kTypeProject);
    const std::string longKey(2048, 'K');
    const char* lines[] = {"FOUNDRY_URL https://a", "FOUNDRY one", "FOUNDRY two", "COMMENT a", "COMMENT b",
                           "COMMENTS x", "COMMENTS y", "COPYRIGHT\tc1", "COPYRIGHT c2"};
    for (const char* line : lines)
        storage.SetPropertyLine(line);
    // Keys longer than 2048 bytes compare on their first 2048.
    storage.SetPropertyLine(longKey + "A 1");
    // The two long keys differ only in byte 2049, so this line replaces the one before it and does
    // not become an eighth.
    storage.SetPropertyLine(longKey + "B 2");
    EXPECT_EQ(storage.GetPropertyLines(),
              (std::vector<std::string>{"FOUNDRY_URL https://a", "FOUNDRY two", "COMMENT a", "COMMENT b",
                                        "COMMENTS y", "COPYRIGHT c2", longKey + "B 2"}));
    // A key finds the line of that whole key word, never one it begins.
    EXPECT_EQ(storage.FindPropertyLine("FOUNDRY"), 2);
    EXPECT_EQ(storage.FindPropertyLine("FOUNDRY_URL"), 1);
    // 0 means not found, since lines count from 1.
    EXPECT_EQ(storage.FindPropertyLine("FOUND"), 0);
    // With several COMMENT lines the first one is found.
    EXPECT_EQ(storage.FindPropertyLine("COMMENT"), 3);
    EXPECT_EQ(storage.FindPropertyLine("COMMENTS"), 5);
    EXPECT_EQ(storage.FindPropertyLine("COPYRIGHT"), 6);
    EXPECT_EQ(storage.FindPropertyLine(longKey + "B"), 7);
    EXPECT_EQ(storage.FindPropertyLine(longKey + "A"), 7); // past 2048 bytes keys are one
    EXPECT_EQ(storage.FindPropertyLine(""), 0);
    EXPECT_EQ(storage.GetPropertyLine(2), "FOUNDRY two");
    storage.RemoveAllProperties();
    EXPECT_EQ(storage.FindPropertyLine("FOUNDRY"), 0);
    storage.AddCommentLine("first");
    // Comment lines are a list of their own and keep duplicates.
    storage.AddCommentLine("first");
    EXPECT_EQ(storage.GetCommentLine(2), "first");
    storage.RemoveAllComments();
    EXPECT_TRUE(storage.GetCommentLines().empty());
}

TEST_F(ProjectModelTest, FreeFontIdFailsWhenEveryNumberIsTaken)
{
    // Handlers outside any table and without converters: the test owns them.
    mTable.reset();
    // This manager has no converters registered. It has to outlive the handlers, which are
    // declared after it and so destroyed before it.
    CStorageManager empty;
    CFontHandler::SetFontManager(&empty);
    // Declared outside the block of the storage, so that the handlers are still there while the
    // items that point to them are destroyed.
    std::vector<std::unique_ptr<CFontHandler>> handlers;
    {
        CProjectStorage storage("", kTypeProject);
        storage.AddFamily(Naming("A", 1000));
        // These are 65408 numbers, all that a member may get. Each style takes 256 of them: ID 128
        // has flags 0, ID 384 has flags 1, and the last one, 65535, has flags 255.
        for (int32_t id = 128; id <= 65535; ++id)
        {
            handlers.push_back(std::make_unique<CFontHandler>("", SFontLocation("", 0, id, 0), kTypeBDF, 12, 1,
                                                              false, nullptr));
            const int32_t s = storage.AddStyle(1, Style((id - 128) / 256));
            storage.GetStyle(1, s)->AddFont(handlers.back().get(), false);
        }
        EXPECT_THROW(storage.FreeFontId(), int32_t);
        // Any item would do; the one in the middle shows that the search does not just look at the
        // ends of the range.
        storage.MarkAt({1, 100, 7});
        // The number has to be read before RemoveMarked, because afterwards this position holds
        // another handler.
        const int32_t freed = storage.GetFontHandler({1, 100, 7})->GetLocation().fontId;
        storage.RemoveMarked();
        // Exactly one number is free now, so there is only one right answer.
        EXPECT_EQ(storage.FreeFontId(), freed);
    }
}

TEST_F(ProjectModelTest, ItemRecordsRoundTripAndShortStreamsFail)
{
    CProjectStorage storage("", kTypeProject);
    SFontNamingInfo naming = Naming("Round", 1234);
    naming.COPYRIGHT = "copy";
    naming.VENDOR = "vend";
    CStyleInfo record = Style(3);
    record.WEIGHT_NAME = "Bold";
    record.SLANT = 2;
    storage.AddFont(naming, record, Handler(12, 1, 128), true, false);
    CFamily* family = storage.GetFamily(1);
    CStyle* style = family->GetStyle(1);
    CProjectItem* item = style->GetItem(1);

    LHandleStream stream;
    // The three records follow each other without anything in between, so they must be read back
    // in the same order.
    family->WriteNaming(stream);
    style->WriteStyleRecord(stream);
    item->WriteEmbedded(stream);
    const int32_t length = stream.GetLength();

    // Into fresh records, whole.
    CProjectStorage other("", kTypeProject);
    // Every value differs from the one in the stream, so a field that is not read shows up.
    other.AddFont(Naming("Other", 1), Style(0), Handler(12, 1, 129), false, false);
    CFamily* f2 = other.GetFamily(1);
    CStyle* s2 = f2->GetStyle(1);
    CProjectItem* i2 = s2->GetItem(1);
    // Writing left the position at the end of the stream.
    stream.SetPosition(0);
    f2->ReadNaming(stream);
    s2->ReadStyleRecord(stream);
    i2->ReadEmbedded(stream);
    // The readers must take exactly as many bytes as were written, or the records after them in a
    // longer stream would be read from the wrong place.
    EXPECT_EQ(stream.GetPosition(), length);
    EXPECT_EQ(f2->GetNaming().FAMILY_NAME, "Round");
    EXPECT_EQ(f2->GetNaming().COPYRIGHT, "copy");
    EXPECT_EQ(f2->GetNaming().macFamilyId, 1234);
    EXPECT_EQ(s2->GetRecord().WEIGHT_NAME, "Bold");
    EXPECT_EQ(s2->GetRecord().SLANT, 2);
    // Reading a record does replace the style flags, here 0 by 3, whereas SetNamingAndStyle keeps
    // them.
    EXPECT_EQ(s2->GetFlags(), 3);
    EXPECT_TRUE(i2->IsEmbedded());

    // Every shorter stream fails with the read error and changes nothing.
    LHandleStream whole;
    family->WriteNaming(whole);
    style->WriteStyleRecord(whole);
    item->WriteEmbedded(whole);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    whole.SetPosition(0);
    whole.ReadBlock(bytes.data(), length);
    // The cuts run from an empty stream to one that lacks just the last byte; the full length is
    // left out because it would succeed.
    for (int32_t cut = 0; cut < length; ++cut)
    {
        CProjectStorage target("", kTypeProject);
        target.AddFont(Naming("Keep", 7), Style(0), Handler(12, 1, 130), false, false);
        CFamily* f = target.GetFamily(1);
        CStyle* s = f->GetStyle(1);
        CProjectItem* i = s->GetItem(1);
        LHandleStream shortStream;
        shortStream.WriteBlock(bytes.data(), cut);
        shortStream.SetPosition(0);
        // Only int16_t is caught, so an error of another type fails the test and does not pass for
        // a read error.
        try
        {
            f->ReadNaming(shortStream);
            s->ReadStyleRecord(shortStream);
            i->ReadEmbedded(shortStream);
            ADD_FAILURE() << "no error at " << cut;
        }
        catch (int16_t e)
        {
            EXPECT_EQ(e, kErrRead) << cut;
        }
        // Each record is either wholly read or untouched.
        const bool namingRead = f->GetNaming().FAMILY_NAME == "Round";
        EXPECT_TRUE(namingRead || (f->GetNaming().FAMILY_NAME == "Keep" && f->GetNaming().macFamilyId == 7)) << cut;
        // Naming is read first. If it failed, the style record was never tried and the style must
        // still have its old flags.
        if (!namingRead)
        {
            EXPECT_EQ(s->GetFlags(), 0) << cut;
        }
        // The embedded record is the last of the three, so every cut falls before its end and the
        // item must keep false each time.
        EXPECT_FALSE(i->IsEmbedded()) << cut;
    }
}

TEST_F(ProjectModelTest, StyleGlyphDataLoadsFontsOnlyForTheQuestion)
{
    const fs::path bdf = mDir / "glyphs.bdf";
    CBDFConverter writer;
    auto font = SmallFont({{0x41, "A"}, {0x42, "B"}, {0x3B1, "alpha"}});
    // The glyph questions need a file that can really be loaded, since the handler below starts
    // without its font.
    ASSERT_EQ(writer.ExportFont(bdf, *font), 0);
    CProjectStorage storage("", kTypeProject);
    CFontHandler* h = new CFontHandler("g", SFontLocation(bdf, 0, 128, 0), kTypeBDF, 12, 1, false, nullptr);
    storage.AddFont(Naming("G", 1000), Style(0), h, false, false);
    // An outline item whose file does not exist. The questions below still succeed, so they must
    // come from the bitmap font alone.
    storage.AddFont(Naming("G", 1000), Style(0), Handler(14, 1, 129, kLocationOutlineSfnt), false, false);
    ASSERT_FALSE(h->IsLoaded());

    CUnicodeMap set;
    storage.GetEncodedUnicodes({1, 0, 0}, set); // a family position: nothing
    EXPECT_FALSE(set.Test(0x41));
    storage.GetEncodedUnicodes({1, 1, 0}, set);
    EXPECT_TRUE(set.Test(0x41));
    EXPECT_TRUE(set.Test(0x3B1));
    EXPECT_FALSE(set.Test(0x43));
    // The font was loaded to answer and released again, so asking costs no lasting memory.
    EXPECT_FALSE(h->IsLoaded());
    std::vector<int32_t> counts(64, 0);
    storage.CountUnicodeRanges({1, 1, 0}, counts.data(), 64);
    EXPECT_FALSE(h->IsLoaded());
    // A and B in Basic Latin (OS/2 bit 0), alpha in Greek (bit 7).
    int32_t latin = -1, greek = -1;
    // The counts are indexed by the entry's place in the range table and not by its OS/2 bit, so
    // the places are looked up here. Several entries can share a bit, which is why only the first
    // match is kept. The table ends with a null entry.
    for (int32_t k = 0; const TTUnicodeRangeEntry* e = GetUnicodeRangeEntry(k); ++k)
    {
        if (e->bit == 0 && latin < 0)
            latin = k;
        if (e->bit == 7 && greek < 0)
            greek = k;
    }
    ASSERT_GE(latin, 0);
    ASSERT_GE(greek, 0);
    // The place is used as an index into the 64 counts, so it has to be checked first.
    ASSERT_LT(greek, 64);
    EXPECT_EQ(counts[static_cast<size_t>(latin)], 2);
    EXPECT_EQ(counts[static_cast<size_t>(greek)], 1);

    CSortedGlyphDataArray named;
    // Unlike the two questions above, this one does not load fonts itself and throws if the bitmap
    // font is not in memory.
    EXPECT_THROW(storage.GetStyle(1, 1)->CollectNamedGlyphs(named), int32_t);
    ASSERT_TRUE(h->Load(false));
    storage.GetStyle(1, 1)->CollectNamedGlyphs(named);
    // The outline item in the same style is still not loaded, and that does not make the call
    // fail.
    EXPECT_EQ(named.GetCount(), 3);
}

namespace
{
// A font document that closes, refuses to close or saves on request.
class FakeFontDocument : public LDocument
{
public:
    FakeFontDocument(CFontHandler* handler, bool refuse) : mHandler(handler), mRefuse(refuse)
    {
        // The handler keeps a plain pointer to this document. It must be cleared before the
        // document is destroyed, either by closing or with SetDocument(nullptr).
        handler->SetDocument(this);
    }
    // When it agrees to close, it tells the handler, which drops its link to the document. When it
    // refuses, nothing changes and the handler still has its document.
    bool AskSaveChanges(bool, int) override
    {
        ++asked;
        if (mRefuse)
            return false;
        mHandler->OnDocumentClosed(this);
        return true;
    }
    void Save() override
    {
        ++saves;
        // Without this the document would stay modified and be saved again on the next request.
        SetModifiedFlag(false);
    }
    void Touch() { SetModifiedFlag(true); }
    int asked = 0, saves = 0;

private:
    CFontHandler* mHandler;
    bool mRefuse;
};
} // namespace

TEST_F(ProjectModelTest, FontDocumentsCloseSaveAndRelease)
{
    auto doc = Document("d.fnp");
    CProjectStorage& storage = doc->GetStorage();
    auto font = SmallFont({{0x41, "A"}});
    CBDFConverter writer;
    ASSERT_EQ(writer.ExportFont(mDir / "c.bdf", *font), 0); // the saved state of the closing document
    CFontHandler* closing = new CFontHandler(font.release(), SFontLocation(mDir / "c.bdf", 0, 128, 0), kTypeBDF);
    // This handler and the next have no font in memory, only the description of one.
    CFontHandler* refusing = Handler(14, 1, 129);
    CFontHandler* plain = Handler(16, 1, 130);
    storage.AddFont(Naming("A", 1000), Style(0), closing, false, false);
    storage.AddFont(Naming("A", 1000), Style(0), refusing, false, false);
    storage.AddFont(Naming("B", 1001), Style(0), plain, false, false);
    FakeFontDocument closes(closing, false);
    FakeFontDocument refuses(refusing, true);
    // Only this document has changes, so it is the one that SaveFontDocuments has to save.
    refuses.Touch();

    storage.SaveFontDocuments();
    EXPECT_EQ(closes.saves, 0); // not modified
    EXPECT_EQ(refuses.saves, 1);

    // The first document closes, the second stays open: false, and the
    // handler of the closed one is still there for the project.
    EXPECT_FALSE(storage.CloseFontDocuments());
    EXPECT_EQ(closes.asked, 1);
    EXPECT_EQ(refuses.asked, 1);
    ASSERT_TRUE(mTable->Contains(closing));
    EXPECT_FALSE(closing->HasDocument());
    // Closing the document also releases its font, although the project keeps the handler.
    EXPECT_FALSE(closing->IsLoaded());
    // The document will not close by itself, so it is detached by hand. This lets the next
    // CloseFontDocuments succeed, and it is needed anyway because the fake is destroyed before the
    // project.
    refusing->SetDocument(nullptr);
    EXPECT_TRUE(storage.CloseFontDocuments());

    // Releasing: only a document's storage releases its fonts.
    ASSERT_TRUE(closing->Load(false));
    {
        CProjectStorage temporary("", kTypeProject);
        temporary.AddFont(Naming("A", 1000), Style(0), closing, false, false);
        EXPECT_EQ(temporary.ReleaseAllFonts(false), 0);
        EXPECT_TRUE(closing->IsLoaded());
        // An empty position stands for the whole storage, so every item is marked.
        temporary.MarkAt({});
        temporary.RemoveMarked(); // the temporary storage must not delete it
    }
    EXPECT_EQ(storage.ReleaseAllFonts(false), 2);
    EXPECT_FALSE(closing->IsLoaded());
}

TEST_F(ProjectModelTest, ApplyNamingReachesFontsWithDocuments)
{
    auto doc = Document("n.fnp");
    CProjectStorage& storage = doc->GetStorage();
    CFontHandler* open = new CFontHandler(SmallFont({{0x41, "A"}}).release(),
                                          SFontLocation(mDir / "o.bdf", 0, 128, 0), kTypeBDF);
    CFontHandler* closed = new CFontHandler(SmallFont({{0x41, "A"}}).release(),
                                            SFontLocation(mDir / "p.bdf", 0, 129, 0), kTypeBDF);
    storage.AddFont(Naming("Fam", 1000), Style(1), open, false, false);
    storage.AddFont(Naming("Fam", 1000), Style(1), closed, false, false);
    // This is the only difference between the two handlers: both have a loaded font, but just one
    // has a document.
    FakeFontDocument document(open, true);
    // Editing the project's records through these references does not touch the fonts; ApplyNaming
    // carries the values over.
    storage.GetFamily(1)->GetNaming().NOTICE = "from the project";
    storage.GetStyle(1, 1)->GetRecord().WEIGHT_NAME = "Black";
    storage.ApplyNaming({1, 0, 0});
    EXPECT_EQ(open->GetLoadedFont()->GetNaming().NOTICE, "from the project");
    EXPECT_EQ(open->GetLoadedFont()->GetStyle().WEIGHT_NAME, "Black");
    // The font was built with the name "Small", so the family name is applied as well.
    EXPECT_EQ(open->GetLoadedFont()->GetNaming().FAMILY_NAME, "Fam");
    EXPECT_NE(closed->GetLoadedFont()->GetNaming().NOTICE, "from the project");
    // The fake document is destroyed before the project, so the handler has to let go of it first.
    open->SetDocument(nullptr);
}

TEST_F(ProjectModelTest, SortRestoresTheOrderAfterChanges)
{
    CProjectStorage storage("", kTypeProject);
    CFontHandler* big = Handler(20, 1, 128);
    CFontHandler* small = Handler(10, 1, 129);
    storage.AddFont(Naming("b", 1000), Style(0), big, false, false);
    storage.AddFont(Naming("b", 1000), Style(0), small, false, false);
    storage.AddFamily(Naming("c", 1000));
    // Insertion sorts by size, so 10 comes before 20 although it was added second.
    ASSERT_EQ(storage.GetFontHandler({1, 1, 1}), small);
    // Changes leave entries where they are until sorted.
    storage.GetFamily(2)->GetNaming().FAMILY_NAME = "a";
    // The smaller font now becomes the larger one, 30 against 20, so the two have to change places
    // in the next sort.
    small->SetSizeInfo(30, 1, false);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "b");
    // Both levels are put in order: the renamed family moves from 2 to 1, and the other becomes
    // family 2 with its items at 20 and 30.
    storage.Sort();
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "a");
    EXPECT_EQ(storage.GetFontHandler({2, 1, 1}), big);
    EXPECT_EQ(storage.GetFontHandler({2, 1, 2}), small);
}

TEST_F(ProjectModelTest, FormatCapabilitiesFollowTheFileType)
{
    CProjectStorage storage(mDir / "p.fnp", kTypeProject);
    EXPECT_TRUE(storage.KeepsFontReferences());
    EXPECT_TRUE(storage.FontsStayInOwnFiles());
    EXPECT_TRUE(storage.SharesItemsInProject());
    EXPECT_NE(storage.GetFamilyConverter(kCanRead), nullptr);
    // The answers depend on the file type alone. Neither file exists, and changing the type is
    // enough to switch them all.
    storage.SetFile(mDir / "p.bdf", kTypeBDF); // a one-font format
    EXPECT_FALSE(storage.KeepsFontReferences());
    EXPECT_FALSE(storage.FontsStayInOwnFiles());
    EXPECT_FALSE(storage.SharesItemsInProject());
    EXPECT_EQ(storage.GetFamilyConverter(kCanRead), nullptr);
    EXPECT_EQ(storage.GetPath(), mDir / "p.bdf");
}

TEST_F(ProjectModelTest, DamagedItemRecordsNeverCrashTheReaders)
{
    SFontNamingInfo naming = Naming("Damaged", 1000);
    naming.COPYRIGHT = "c";
    CStyleInfo record = Style(1);
    record.FACE_NAME = "face";
    // The family and style have no owner, since reading and writing their records needs neither a
    // document nor a handler.
    CFamily family(nullptr, naming);
    CStyle style(nullptr, record);
    LHandleStream whole;
    family.WriteNaming(whole);
    style.WriteStyleRecord(whole);
    const int32_t length = whole.GetLength();
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    whole.SetPosition(0);
    whole.ReadBlock(bytes.data(), length);

    // Every byte in turn set to each of a few hostile values.
    for (int32_t at = 0; at < length; ++at)
        for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)})
        {
            // A fresh copy each time, so that exactly one byte is damaged in each pass.
            std::vector<uint8_t> damaged = bytes;
            damaged[static_cast<size_t>(at)] = value;
            LHandleStream stream;
            stream.WriteBlock(damaged.data(), length);
            stream.SetPosition(0);
            CFamily f(nullptr, Naming("Keep", 7));
            CStyle s(nullptr, 0);
            // A damaged byte may still give a readable record, for example inside a text, so
            // success is accepted too. The only other outcome allowed is the read error.
            try
            {
                f.ReadNaming(stream);
                s.ReadStyleRecord(stream);
            }
            catch (int16_t e)
            {
                EXPECT_EQ(e, kErrRead) << at;
            }
            // A damaged length must not carry the position past the end of the data.
            EXPECT_LE(stream.GetPosition(), length);
        }
}
