// The operations on link glyph handles: Unicode values, keyed values,
// components, nodes, images, names, glyph lists and the engine record, each
// family as a table of cases with the inputs they refuse; then every glyph of
// DejaVu Sans, served by a fake editor, through its record and back.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"
#include "tests/common/FakeKeroviaEditor.h"
#include "tests/common/FakeKeroviaFonts.h"

namespace
{
using Bytes = std::vector<uint8_t>;
using Op = std::function<int(KVLinkGlyph*)>;

// Owns one link glyph handle for the length of a scope: the constructor makes it and the
// destructor frees it, so a test that leaves early through a failed ASSERT still releases it. Keep
// it where it is made, since a copy would hand the same pointer to KVLinkFreeGlyph a second time.
struct Handle
{
    KVLinkGlyph* h = nullptr;
    // The ASSERT macros leave through a return statement that a constructor cannot have, so a
    // failed allocation is reported with EXPECT.
    Handle() { EXPECT_EQ(0, KVLinkNewGlyph(&h)); }
    ~Handle() { KVLinkFreeGlyph(h); }
    // Reaches the engine glyph behind the handle, for state that these tests read or set directly,
    // such as the key lists, the hinting bytes or the node count.
    GLYPH& g() { return *h->glyph; }
};

// Reads the list in one call with room for the most values a glyph holds, so a short buffer cannot
// be the cause of a failure. The unsigned 16-bit values are widened to int32_t to compare directly
// with the case tables.
std::vector<int32_t> UnicodesOf(KVLinkGlyph* h)
{
    uint16_t count = 0;
    uint16_t values[GLYPH::kMaxUnicodes] = {};
    EXPECT_EQ(0, KVLinkGetUnicodeList(h, GLYPH::kMaxUnicodes, &count, values));
    return std::vector<int32_t>(values, values + count);
}

// ASSERT needs a function returning void, and it ends this helper alone: the calling test goes on,
// and its later comparison of the list shows the failed set-up.
void SetUnicodes(KVLinkGlyph* h, const std::vector<int32_t>& values)
{
    ASSERT_EQ(0, KVLinkSetUnicodeList(h, static_cast<int32_t>(values.size()), values.data()));
}

using Pairs = std::vector<std::pair<int32_t, int16_t>>;

// Asks for the count and then for each entry by its position. The count starts at -1, so a count
// call that writes nothing gives an empty result instead of a loop over a random number.
Pairs KeyedOf(KVLinkGlyph* h)
{
    int32_t n = -1;
    EXPECT_EQ(0, KVLinkGetKeyedValueCount(h, &n));
    Pairs out;
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t key = 0;
        int16_t value = 0;
        EXPECT_EQ(0, KVLinkGetKeyedValue(h, i, &key, &value)) << i;
        out.emplace_back(key, value);
    }
    return out;
}

// Expects a glyph without entries. Each position then equals the count so far, which
// KVLinkSetKeyedValue takes as appending, and the pairs end up in the given order; on a filled
// glyph the first entries would be replaced instead.
void SetKeyed(KVLinkGlyph* h, const Pairs& pairs)
{
    for (size_t i = 0; i < pairs.size(); ++i)
        ASSERT_EQ(0, KVLinkSetKeyedValue(h, static_cast<int32_t>(i), pairs[i].first, pairs[i].second));
}

// A component in a form that can be compared and listed in a table. The scales are compared
// exactly, which the tables can afford because 0.5, 1 and 2 have exact float values; the font test
// thereby also demands that scales come through a record unchanged.
struct Placed
{
    int32_t glyph;
    int16_t dx, dy;
    float sx, sy;
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> ComponentsOf(KVLinkGlyph* h)
{
    int32_t n = -1;
    EXPECT_EQ(0, KVLinkGetComponentCount(h, &n));
    std::vector<Placed> out;
    for (int32_t i = 0; i < n; ++i)
    {
        KVComponentRecord c;
        EXPECT_EQ(0, KVLinkGetComponent(h, i, &c));
        out.push_back({c.glyph, c.dx, c.dy, c.sx, c.sy});
    }
    return out;
}

// Takes its bound from the engine glyph's own node count and reads each node through the link, so
// the two have to agree on how many nodes there are.
std::vector<KVNodeRecord> NodesOf(KVLinkGlyph* h)
{
    std::vector<KVNodeRecord> out;
    for (int32_t i = 0; i < h->glyph->count; ++i)
    {
        KVNodeRecord n;
        // KVLinkGetNode leaves the kind alone for a node it has no name for, so the preset -1
        // makes such a node visible instead of leaving an uninitialised value.
        n.kind = -1;
        EXPECT_EQ(0, KVLinkGetNode(h, i, &n)) << i;
        out.push_back(n);
    }
    return out;
}

// Asks for the size first and then writes into a buffer of exactly that size.
// MalformedRecordsAreRefusedAndLeaveTheGlyph relies on the same pair of calls and shows that a
// buffer one byte smaller is refused.
Bytes RecordOf(KVLinkGlyph* h)
{
    int32_t size = 0;
    EXPECT_EQ(0, KVLinkGlyphRecordSize(h, &size));
    Bytes out(static_cast<size_t>(size));
    EXPECT_EQ(0, KVLinkWriteGlyphRecord(h, out.data(), size));
    return out;
}
} // namespace

// Runs each case on a fresh handle: fill the list, apply one operation, then compare its answer,
// the list left behind, the count and the position of each value. The part after the table covers
// short buffers and null arguments.
TEST(KVLinkGlyph, UnicodeOperations)
{
    // The control case: it shows that setting the list and reading it back change nothing by
    // themselves.
    const Op noop = [](KVLinkGlyph*) { return 0; };
    struct Case
    {
        const char* name;
        std::vector<int32_t> before;
        Op op;
        int code;
        // The list expected after the operation. For a refused one it equals the starting list,
        // because a refusal must not leave a half-made change.
        std::vector<int32_t> after;
    } cases[] = {
        {"a list keeps each value once", {}, [](KVLinkGlyph* h) {
             // 0x41 comes twice and the second is dropped, while the first keeps its place: three
             // values in, {0x41, 0x42} out, and still the answer 0.
             const int32_t v[3] = {0x41, 0x42, 0x41};
             return KVLinkSetUnicodeList(h, 3, v);
         }, 0, {0x41, 0x42}},
        {"a list replaces the values", {0x61}, [](KVLinkGlyph* h) {
             const int32_t v[1] = {0x62};
             return KVLinkSetUnicodeList(h, 1, v);
         }, 0, {0x62}},
        {"more values than a glyph holds", {0x61}, [](KVLinkGlyph* h) {
             // One value over the limit. The values run 0x100, 0x101 and so on without repeats, so
             // dropping duplicates cannot bring the list back under the limit, and the list has to
             // be refused whole instead of being cut.
             std::vector<int32_t> v(GLYPH::kMaxUnicodes + 1);
             for (size_t i = 0; i < v.size(); ++i)
                 v[i] = 0x100 + int32_t(i);
             return KVLinkSetUnicodeList(h, int32_t(v.size()), v.data());
         }, kKVNotResponding, {0x61}},
        {"a negative count", {0x61}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeList(h, -1, nullptr); },
         kKVNotResponding, {0x61}},
        {"values missing", {0x61}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeList(h, 2, nullptr); },
         kKVNotResponding, {0x61}},
        {"an empty list clears", {0x61, 0x62}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeList(h, 0, nullptr); },
         0, {}},
        {"entry 1 of a list", {0x41, 0x42}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeAt(h, 1, 0x43); }, 0,
         {0x41, 0x43}},
        {"an entry past the list", {0x41, 0x42}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeAt(h, 2, 0x43); },
         kKVNotResponding, {0x41, 0x42}},
        {"a negative entry", {0x41, 0x42}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeAt(h, -1, 0x43); },
         kKVNotResponding, {0x41, 0x42}},
        {"the single value is entry 0", {0x41}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeAt(h, 0, 0x44); }, 0,
         {0x44}},
        {"a single value has no entry 1", {0x41}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeAt(h, 1, 0x44); },
         kKVNotResponding, {0x41}},
        {"-1 is no value", {0x41}, [](KVLinkGlyph* h) { return KVLinkSetUnicodeAt(h, 0, -1); }, kKVNotResponding,
         {0x41}},
        {"adding", {0x41}, [](KVLinkGlyph* h) { return KVLinkAddUnicode(h, 0xC1); }, 0, {0x41, 0xC1}},
        {"removing by value", {0x41, 0x42, 0x43}, [](KVLinkGlyph* h) { return KVLinkRemoveUnicode(h, 0x42); }, 0,
         {0x41, 0x43}},
        {"removing the last but one", {0x41, 0x42}, [](KVLinkGlyph* h) { return KVLinkRemoveUnicode(h, 0x41); },
         0, {0x42}},
        {"removing an absent value", {0x41}, [](KVLinkGlyph* h) { return KVLinkRemoveUnicode(h, 0x50); },
         kKVNotResponding, {0x41}},
        {"removing from none", {}, [](KVLinkGlyph* h) { return KVLinkRemoveUnicode(h, 0); }, kKVNotResponding, {}},
        {"clearing", {0x41, 0x42}, KVLinkClearUnicodes, 0, {}},
        {"copying a list over a value", {0x41}, [](KVLinkGlyph* h) {
             // The source is freed before the list is read back, so the copy has to hold its own
             // values and may not point into the source.
             KVLinkGlyph* source = nullptr;
             KVLinkNewGlyph(&source);
             const int32_t v[3] = {0x61, 0x62, 0x63};
             KVLinkSetUnicodeList(source, 3, v);
             const int code = KVLinkCopyUnicodes(h, source);
             KVLinkFreeGlyph(source);
             return code;
         }, 0, {0x61, 0x62, 0x63}},
        {"copying from no glyph", {0x41}, [](KVLinkGlyph* h) { return KVLinkCopyUnicodes(h, nullptr); },
         kKVNotResponding, {0x41}},
        {"nothing done", {0x41, 0x42}, noop, 0, {0x41, 0x42}},
    };
    for (const Case& c : cases)
    {
        Handle h;
        SetUnicodes(h.h, c.before);
        EXPECT_EQ(c.code, c.op(h.h)) << c.name;
        EXPECT_EQ(c.after, UnicodesOf(h.h)) << c.name;
        // Preset to a count that no case ends with, so a call that answers 0 without writing the
        // count is noticed.
        uint16_t count = 99;
        ASSERT_EQ(0, KVLinkGetUnicodeCount(h.h, &count));
        EXPECT_EQ(c.after.size(), count) << c.name;
        // Each value is found where the list holds it.
        for (size_t i = 0; i < c.after.size(); ++i)
        {
            // -5 is neither a position nor the -1 that stands for not found, so an output left
            // unwritten shows up.
            int16_t at = -5;
            ASSERT_EQ(0, KVLinkFindUnicode(h.h, c.after[i], &at));
            EXPECT_EQ(int16_t(i), at) << c.name;
        }
        // No case holds 0x7777. A value that is not found is still a successful call: the answer
        // is 0 and the position is -1.
        int16_t at = 0;
        ASSERT_EQ(0, KVLinkFindUnicode(h.h, 0x7777, &at));
        EXPECT_EQ(-1, at);
    }

    Handle h;
    SetUnicodes(h.h, {0x41, 0x42});
    uint16_t count = 0, values[1] = {};
    EXPECT_EQ(kKVNoMemory, KVLinkGetUnicodeList(h.h, 1, &count, values)) << "two values, room for one";
    // The refused call still reports how many values there are, so a caller can make room for two
    // and ask again.
    EXPECT_EQ(2, count);
    EXPECT_EQ(kKVNotResponding, KVLinkGetUnicodeList(h.h, 2, &count, nullptr));
    EXPECT_EQ(kKVNotResponding, KVLinkGetUnicodeList(nullptr, 2, &count, values));
    int16_t at = 0;
    EXPECT_EQ(kKVNotResponding, KVLinkFindUnicode(h.h, 0x41, nullptr));
    EXPECT_EQ(kKVNotResponding, KVLinkFindUnicode(nullptr, 0x41, &at));
    EXPECT_EQ(kKVNotResponding, KVLinkClearUnicodes(nullptr));
}

// Entries are addressed by position, not by key: setting a position below the count replaces,
// setting one at or past it appends, and removing needs a position that exists. Keys may repeat,
// as copying a glyph's own entries shows.
TEST(KVLinkGlyph, KeyedValueOperations)
{
    // Positions 0 and 1 hold the keys 5 and 9, so an operation that took a key for a position
    // would give a different list.
    const Pairs two = {{5, -50}, {9, 42}};
    struct Case
    {
        const char* name;
        Pairs before;
        Op op;
        int code;
        Pairs after;
    } cases[] = {
        {"replacing entry 0", two, [](KVLinkGlyph* h) { return KVLinkSetKeyedValue(h, 0, 7, 10); }, 0,
         {{7, 10}, {9, 42}}},
        {"appending at the count", two, [](KVLinkGlyph* h) { return KVLinkSetKeyedValue(h, 2, 3, -1); }, 0,
         {{5, -50}, {9, 42}, {3, -1}}},
        {"appending past the end", two, [](KVLinkGlyph* h) { return KVLinkSetKeyedValue(h, 40, 3, -1); }, 0,
         {{5, -50}, {9, 42}, {3, -1}}},
        {"the first entry of a glyph without any", {}, [](KVLinkGlyph* h) { return KVLinkSetKeyedValue(h, 0, 3, 4); },
         0, {{3, 4}}},
        {"a negative entry", two, [](KVLinkGlyph* h) { return KVLinkSetKeyedValue(h, -1, 3, 4); }, kKVNotResponding,
         two},
        {"removing entry 0", two, [](KVLinkGlyph* h) { return KVLinkRemoveKeyedValue(h, 0); }, 0, {{9, 42}}},
        {"removing the last entry", two, [](KVLinkGlyph* h) { return KVLinkRemoveKeyedValue(h, 1); }, 0, {{5, -50}}},
        {"removing past the end", two, [](KVLinkGlyph* h) { return KVLinkRemoveKeyedValue(h, 2); }, kKVNotResponding,
         two},
        {"removing a negative entry", two, [](KVLinkGlyph* h) { return KVLinkRemoveKeyedValue(h, -1); },
         kKVNotResponding, two},
        {"removing from none", {}, [](KVLinkGlyph* h) { return KVLinkRemoveKeyedValue(h, 0); }, kKVNotResponding, {}},
        {"copying appends the source's", {{5, -50}}, [](KVLinkGlyph* h) {
             // Two entries go behind the one the target has, giving keys 5, 1, 2 in that order.
             // The source is gone before the result is read, so the entries must have been copied.
             KVLinkGlyph* source = nullptr;
             KVLinkNewGlyph(&source);
             KVLinkSetKeyedValue(source, 0, 1, 11);
             KVLinkSetKeyedValue(source, 1, 2, 22);
             const int code = KVLinkCopyKeyedValues(h, source);
             KVLinkFreeGlyph(source);
             return code;
         }, 0, {{5, -50}, {1, 11}, {2, 22}}},
        {"copying a glyph's own", two, [](KVLinkGlyph* h) { return KVLinkCopyKeyedValues(h, h); }, 0,
         {{5, -50}, {9, 42}, {5, -50}, {9, 42}}},
        {"copying none", two, [](KVLinkGlyph* h) {
             // A source without entries is no error: the answer is 0 and the target keeps its two.
             // A missing source, in the next case, is refused.
             KVLinkGlyph* source = nullptr;
             KVLinkNewGlyph(&source);
             const int code = KVLinkCopyKeyedValues(h, source);
             KVLinkFreeGlyph(source);
             return code;
         }, 0, two},
        {"copying from no glyph", two, [](KVLinkGlyph* h) { return KVLinkCopyKeyedValues(h, nullptr); },
         kKVNotResponding, two},
    };
    for (const Case& c : cases)
    {
        Handle h;
        SetKeyed(h.h, c.before);
        EXPECT_EQ(c.code, c.op(h.h)) << c.name;
        EXPECT_EQ(c.after, KeyedOf(h.h)) << c.name;
        // Both lists stay in step: one value per key and master.
        if (h.g().keyedValues)
            EXPECT_EQ(h.g().keys.size(), h.g().keyedValues->size()) << c.name;
        else
            EXPECT_TRUE(h.g().keys.empty()) << c.name;
        // Compares the key at the found position, not the position itself. After a glyph is copied
        // onto itself, key 5 stands at 0 and at 2, and finding it for the later entry may rightly
        // give the earlier position.
        for (size_t i = 0; i < c.after.size(); ++i)
        {
            int32_t at = -5;
            ASSERT_EQ(0, KVLinkFindKeyedValue(h.h, c.after[i].first, &at));
            EXPECT_EQ(c.after[i].first, c.after[static_cast<size_t>(at)].first) << c.name;
        }
    }

    // Removing the only entry clears both lists.
    Handle one;
    SetKeyed(one.h, {{5, -50}});
    ASSERT_EQ(0, KVLinkRemoveKeyedValue(one.h, 0));
    // The pointer itself goes back to null instead of pointing at an empty vector, so a null
    // pointer and an empty key list go together.
    EXPECT_EQ(nullptr, one.g().keyedValues);
    EXPECT_TRUE(one.g().keys.empty());
    int32_t at = 0;
    ASSERT_EQ(0, KVLinkFindKeyedValue(one.h, 5, &at));
    EXPECT_EQ(-1, at);

    // A glyph of two masters gets a value for each; the one-master source's
    // values go into both.
    KVLinkGlyph two_masters{new GLYPH(2), -1, {}};
    // One value is given and each of the two masters receives it.
    ASSERT_EQ(0, KVLinkSetKeyedValue(&two_masters, 0, 4, 30));
    Handle source;
    SetKeyed(source.h, {{6, -7}});
    ASSERT_EQ(0, KVLinkCopyKeyedValues(&two_masters, source.h));
    ASSERT_NE(nullptr, two_masters.glyph->keyedValues);
    // The values lie flat, grouped by entry: the value of an entry for a master is at entry times
    // masters plus master. Entry 1 for master 1 is therefore at 1 * 2 + 1 = 3, which holds -7.
    EXPECT_EQ((std::vector<int16_t>{30, 30, -7, -7}), *two_masters.glyph->keyedValues);
    EXPECT_EQ(-7, two_masters.glyph->GetKeyedValue(1, 1, nullptr));
    // This handle lives on the stack around a glyph made with new, so the glyph alone is deleted.
    delete two_masters.glyph;
}

// Each case starts from the same two components and applies one operation; a refused one must
// leave both as they were. The rest follows what setting a component does to the glyph's hinting
// and to the outline drawn from it.
TEST(KVLinkGlyph, ComponentOperations)
{
    // The second component has four different numbers for its offsets and scales, so exchanging x
    // and y in either pair would show.
    const std::vector<Placed> two = {{1, 0, 0, 1.0f, 1.0f}, {2, 250, 800, 2.0f, 0.5f}};
    struct Case
    {
        const char* name;
        Op op;
        int code;
        std::vector<Placed> after;
    } cases[] = {
        {"replacing entry 1", [](KVLinkGlyph* h) { return KVLinkSetComponent(h, 1, 3, KVPackPoint(-20, -300), 1, 1); },
         0, {{1, 0, 0, 1.0f, 1.0f}, {3, -20, -300, 1.0f, 1.0f}}},
        {"appending at the count", [](KVLinkGlyph* h) { return KVLinkSetComponent(h, 2, 4, KVPackPoint(5, 6), 1, 1); },
         0, {{1, 0, 0, 1.0f, 1.0f}, {2, 250, 800, 2.0f, 0.5f}, {4, 5, 6, 1.0f, 1.0f}}},
        {"a negative entry", [](KVLinkGlyph* h) { return KVLinkSetComponent(h, -1, 4, 0, 1, 1); }, kKVNotResponding,
         two},
        {"removing entry 0", [](KVLinkGlyph* h) { return KVLinkRemoveComponent(h, 0); }, 0,
         {{2, 250, 800, 2.0f, 0.5f}}},
        {"removing past the end", [](KVLinkGlyph* h) { return KVLinkRemoveComponent(h, 2); }, kKVNotResponding, two},
        {"removing a negative entry", [](KVLinkGlyph* h) { return KVLinkRemoveComponent(h, -1); }, kKVNotResponding,
         two},
        {"reading past the end", [](KVLinkGlyph* h) {
             KVComponentRecord c;
             return KVLinkGetComponent(h, 2, &c);
         }, kKVNotResponding, two},
        {"reading without a record", [](KVLinkGlyph* h) { return KVLinkGetComponent(h, 0, nullptr); },
         kKVNotResponding, two},
    };
    for (const Case& c : cases)
    {
        Handle h;
        // Positions 0 and 1 each equal the count at that moment, so both calls append and build
        // the list named two above.
        ASSERT_EQ(0, KVLinkSetComponent(h.h, 0, 1, 0, 1, 1));
        ASSERT_EQ(0, KVLinkSetComponent(h.h, 1, 2, KVPackPoint(250, 800), 2, 0.5f));
        EXPECT_EQ(c.code, c.op(h.h)) << c.name;
        EXPECT_EQ(c.after, ComponentsOf(h.h)) << c.name;
    }

    // Setting a component drops the hinting made for the old outline.
    Handle h;
    // The block comes from malloc and passes to the glyph: the component call below has to leave
    // the pointer null, and the test does not free the block itself.
    h.g().hintingBytes = static_cast<uint8_t*>(std::malloc(4));
    h.g().hintingSize = 4;
    ASSERT_EQ(0, KVLinkSetComponent(h.h, 0, 0, KVPackPoint(100, 50), 2, 1));
    EXPECT_EQ(nullptr, h.g().hintingBytes);
    // Removing the only component leaves none.
    ASSERT_EQ(0, KVLinkRemoveComponent(h.h, 0));
    // As with the keyed values, removing the last entry puts the pointer back to null instead of
    // leaving an empty vector.
    EXPECT_EQ(nullptr, h.g().components);

    // A component set through a handle places its glyph: a 50-unit square
    // at (100, 50), twice as wide.
    std::vector<GLYPH*> glyphs;
    KVLinkGlyph* square = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyph(&square));
    KVLinkAddMoveNode(square, KVPackPoint(0, 0));
    KVLinkAddLineNode(square, KVPackPoint(50, 0));
    KVLinkAddLineNode(square, KVPackPoint(50, 50));
    KVLinkAddLineNode(square, KVPackPoint(0, 50));
    KVLinkGlyph* composite = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyph(&composite));
    ASSERT_EQ(0, KVLinkSetComponent(composite, 0, 0, KVPackPoint(100, 50), 2, 1));
    // A component names its glyph by index in this array, so the square has to stand at 0. The
    // array borrows both pointers; the handles still own the glyphs and free them below.
    glyphs = {square->glyph, composite->glyph};
    COutlineContour contour;
    ASSERT_EQ(0, KVLinkArrayGlyphToContour(glyphs, 1, 1000, contour));
    PixRect b{};
    contour.GetBounds(b);
    EXPECT_EQ(4, contour.GetPointCount());
    // Points are scaled first and moved afterwards: x goes from 0 to 0 * 2 + 100 = 100 and from 50
    // to 50 * 2 + 100 = 200, while y is only moved, from 0..50 to 50..100. Scaling the offset as
    // well would put the left edge at 200.
    EXPECT_EQ(100, b.left);
    EXPECT_EQ(200, b.right);
    EXPECT_EQ(50, b.top);
    EXPECT_EQ(100, b.bottom);
    KVLinkFreeGlyph(square);
    KVLinkFreeGlyph(composite);
}

// Adds one node of each kind and reads them back, then tries positions outside the list, a node of
// an unknown kind and a glyph with two masters.
TEST(KVLinkGlyph, NodesComeBackInTheirOrder)
{
    Handle h;
    ASSERT_EQ(0, KVLinkAddMoveNode(h.h, KVPackPoint(-10, 20)));
    ASSERT_EQ(0, KVLinkAddLineNode(h.h, KVPackPoint(300, -400)));
    ASSERT_EQ(0, KVLinkAddCurveNode(h.h, KVPackPoint(1, 2), KVPackPoint(3, 4), KVPackPoint(5, 6)));
    // The two ends of the 16-bit range, packed into one argument: each half must keep its sign and
    // must not spill into the other.
    ASSERT_EQ(0, KVLinkAddOffCurveNode(h.h, KVPackPoint(-32768, 32767)));
    ASSERT_EQ(4, h.g().count);
    const std::vector<KVNodeRecord> nodes = NodesOf(h.h);
    struct Expected
    {
        int32_t kind;
        // A record has room for the three points of a curve. Kinds with a single point fill the
        // first pair and leave the other four values zero.
        std::vector<int16_t> points;
    } expected[] = {
        {kKVNodeMove, {-10, 20, 0, 0, 0, 0}},
        {kKVNodeLine, {300, -400, 0, 0, 0, 0}},
        {kKVNodeCurve, {1, 2, 3, 4, 5, 6}},
        {kKVNodeOffCurve, {-32768, 32767, 0, 0, 0, 0}},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].kind, nodes[i].kind) << i;
        EXPECT_EQ(expected[i].points, std::vector<int16_t>(nodes[i].points, nodes[i].points + 6)) << i;
    }
    // The engine keeps a curve's end point first.
    const SPOINT end = Node::GetPoint(h.g().GetNode(2), 1, 0, 0);
    // The end point was passed third and also comes back third in the record, so the link changes
    // the order once when it stores a curve and once when it reads it.
    EXPECT_EQ(5, end.x);
    EXPECT_EQ(6, end.y);

    KVNodeRecord n;
    // 4 is the count and so the first position past the end. 1 << 30 would overflow a 32-bit
    // offset if it were multiplied by the node size before the range is tested.
    for (int32_t bad : {4, -1, 1 << 30})
        EXPECT_EQ(kKVNotResponding, KVLinkGetNode(h.h, bad, &n)) << bad;
    EXPECT_EQ(kKVNotResponding, KVLinkGetNode(h.h, 0, nullptr));
    EXPECT_EQ(kKVNotResponding, KVLinkGetNode(nullptr, 0, &n));
    // A node of a kind the link has no name for: points zeroed, kind kept.
    h.g().GetNode(1)[0] = 0x31;
    // Values the call would not produce by itself: afterwards the kind must still be 77, while the
    // six points must have turned from 9 to 0.
    n.kind = 77;
    std::fill(n.points, n.points + 6, int16_t(9));
    ASSERT_EQ(0, KVLinkGetNode(h.h, 1, &n));
    EXPECT_EQ(77, n.kind);
    EXPECT_EQ(std::vector<int16_t>(6, 0), std::vector<int16_t>(n.points, n.points + 6));
    // Nodes of these calls have one master.
    KVLinkGlyph two{new GLYPH(2), -1, {}};
    // The call takes a single point, which cannot say where the second master's point lies, so a
    // glyph of two masters is refused.
    EXPECT_EQ(kKVNotResponding, KVLinkAddLineNode(&two, 0));
    delete two.glyph;
}

// Follows an image through the glyph and back, with its rows packed anew and bad descriptions
// refused, and then the rules for comparing and reading a name.
TEST(KVLinkGlyph, ImagesAndNames)
{
    Handle h;
    KVImageRecord got;
    // Set to something other than 0 beforehand, so that the zeroed record can be told from an
    // untouched one.
    got.width = 9;
    ASSERT_EQ(0, KVLinkGetGlyphImage(h.h, &got));
    EXPECT_EQ(0, got.width) << "no image: the record zeroed";
    EXPECT_EQ(nullptr, got.rows);

    // Three rows of 10 pixels, given with 3 bytes a row.
    const uint8_t rows[9] = {0xC0, 0x40, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xC0, 0xFF};
    KVImageRecord image;
    image.width = 10;
    image.height = 3;
    // Ten pixels need two bytes, so the third byte of each given row is filler. It is 0xFF in all
    // three rows, which makes it easy to spot if it were stored.
    image.rowBytes = 3;
    image.rows = rows;
    const int16_t box[4] = {-5, 0, 500, 300};
    std::copy(box, box + 4, image.box);
    ASSERT_EQ(0, KVLinkSetGlyphImage(h.h, &image));
    ASSERT_EQ(0, KVLinkGetGlyphImage(h.h, &got));
    EXPECT_EQ(10, got.width);
    EXPECT_EQ(3, got.height);
    EXPECT_EQ(2, got.rowBytes) << "rows padded to 16 bits";
    ASSERT_NE(nullptr, got.rows);
    // Each stored row is the first two bytes of a given one: C0 40, then 00 00, then FF C0.
    // Copying the nine bytes straight through would put the filler 0xFF third.
    EXPECT_EQ((std::vector<uint8_t>{0xC0, 0x40, 0x00, 0x00, 0xFF, 0xC0}), std::vector<uint8_t>(got.rows, got.rows + 6));
    EXPECT_EQ(std::vector<int16_t>(box, box + 4), std::vector<int16_t>(got.box, got.box + 4));

    // Each entry breaks one thing alone: a negative width, height or row size, or rows that are
    // missing although the size calls for them.
    struct BadImage
    {
        int16_t width, height, rowBytes;
        const uint8_t* rows;
    } bad[] = {{-1, 3, 2, rows}, {10, -3, 2, rows}, {10, 3, -2, rows}, {10, 3, 2, nullptr}};
    for (const BadImage& b : bad)
    {
        KVImageRecord r;
        r.width = b.width;
        r.height = b.height;
        r.rowBytes = b.rowBytes;
        r.rows = b.rows;
        EXPECT_EQ(kKVNotResponding, KVLinkSetGlyphImage(h.h, &r)) << b.width << " " << b.height << " " << b.rowBytes;
    }
    EXPECT_EQ(10, h.g().image.width) << "the image kept";
    EXPECT_EQ(kKVNotResponding, KVLinkGetGlyphImage(h.h, nullptr));

    // Names: compared whole, cut to the buffer and always terminated.
    ASSERT_EQ(0, KVLinkSetGlyphName(h.h, "Aacute.sc"));
    // A shorter name, a longer one, one in another case and an empty one all differ from the
    // stored name, so neither a prefix nor a match that ignores case counts as equal.
    struct NameCase
    {
        const char* text;
        int32_t equal;
    } names[] = {{"Aacute.sc", 1}, {"Aacute", 0}, {"Aacute.sc2", 0}, {"aacute.sc", 0}, {"", 0}};
    for (const NameCase& c : names)
    {
        int32_t out = -1;
        ASSERT_EQ(0, KVLinkCompareGlyphName(h.h, c.text, &out));
        EXPECT_EQ(c.equal, out) << c.text;
    }
    int32_t out = 0;
    EXPECT_EQ(kKVNotResponding, KVLinkCompareGlyphName(h.h, nullptr, &out));
    EXPECT_EQ(kKVNotResponding, KVLinkCompareGlyphName(h.h, "x", nullptr));
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The size counts the terminator: of seven bytes, six take "Aacute" and the last the zero. The
    // eighth byte must still be the 'x' it was filled with.
    ASSERT_EQ(0, KVLinkGetGlyphName(h.h, 7, buffer));
    EXPECT_STREQ("Aacute", buffer);
    EXPECT_EQ('x', buffer[7]);
    // With no bytes there is no room even for the terminator, so the call is refused.
    EXPECT_EQ(kKVNotResponding, KVLinkGetGlyphName(h.h, 0, buffer));
    Handle unnamed;
    ASSERT_EQ(0, KVLinkCompareGlyphName(unnamed.h, "", &out));
    // A glyph that was given no name counts as equal to the empty string.
    EXPECT_EQ(1, out);
}

namespace
{
// Callback for KVLinkForEachGlyph: notes each name in the vector passed as context, with an empty
// string for a glyph without one. It answers 7 once the second name seen is "stop", and 0
// otherwise.
int Collect(GLYPH* glyph, void* context)
{
    auto* seen = static_cast<std::vector<std::string>*>(context);
    seen->push_back(glyph->name ? glyph->name : "");
    return seen->size() == 2 && seen->back() == "stop" ? 7 : 0;
}
} // namespace

// Shows who owns what: a list holds pointers to handles made elsewhere, clearing it forgets them,
// freeing its glyphs releases them, and deleting it releases the list itself. Deleting comes last.
TEST(KVLinkGlyph, GlyphLists)
{
    KVGlyphList* list = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyphList(&list));
    std::vector<KVLinkGlyph*> handles;
    // "stop" stands second, so a walk that obeys the callback does not reach "c".
    for (const char* name : {"a", "stop", "c"})
    {
        KVLinkGlyph* h = nullptr;
        ASSERT_EQ(0, KVLinkNewGlyph(&h));
        KVLinkSetGlyphName(h, name);
        ASSERT_EQ(0, KVLinkAppendGlyph(list, h));
        handles.push_back(h);
    }
    EXPECT_EQ(kKVNotResponding, KVLinkAppendGlyph(list, nullptr));
    std::vector<std::string> seen;
    EXPECT_EQ(7, KVLinkForEachGlyph(list, Collect, &seen)) << "the first non-zero answer";
    EXPECT_EQ((std::vector<std::string>{"a", "stop"}), seen);
    EXPECT_EQ(kKVNotResponding, KVLinkForEachGlyph(list, nullptr, &seen));
    // Clearing leaves the handles to their owner.
    ASSERT_EQ(0, KVLinkClearList(list));
    EXPECT_TRUE(list->items->empty());
    seen.clear();
    EXPECT_EQ(0, KVLinkForEachGlyph(list, Collect, &seen));
    EXPECT_TRUE(seen.empty());
    for (KVLinkGlyph* h : handles)
        ASSERT_EQ(0, KVLinkAppendGlyph(list, h));
    // Freeing frees every handle (the sanitizer sees a leak or a double free).
    ASSERT_EQ(0, KVLinkFreeGlyphList(list));
    // The list can still be read here, because the call above released its handles and emptied it
    // but kept the list until KVLinkDeleteList.
    EXPECT_TRUE(list->items->empty());
    ASSERT_EQ(0, KVLinkDeleteList(list));
    for (auto op : {KVLinkFreeGlyphList, KVLinkClearList, KVLinkDeleteList})
        EXPECT_EQ(kKVNotResponding, op(nullptr));
    EXPECT_EQ(kKVNotResponding, KVLinkNewGlyphList(nullptr));
}

// Makes one complete record and damages it in several ways. Each damaged one must be refused
// without touching the glyph it was read into; the whole one must then give back the name,
// advance, components and keyed values.
TEST(KVLinkGlyph, MalformedRecordsAreRefusedAndLeaveTheGlyph)
{
    // The glyph is given a name, nodes, an advance, a component and a keyed value, so the record
    // has several parts for the cuts to fall into.
    Handle source;
    KVLinkSetGlyphName(source.h, "A");
    KVLinkAddUnicode(source.h, 'A');
    KVLinkAddMoveNode(source.h, KVPackPoint(0, 0));
    KVLinkAddLineNode(source.h, KVPackPoint(600, 0));
    KVLinkAddLineNode(source.h, KVPackPoint(300, 700));
    KVLinkSetAdvance(source.h, 650);
    KVLinkSetComponent(source.h, 0, 3, KVPackPoint(10, 20), 1, 1);
    KVLinkSetKeyedValue(source.h, 0, 2, -40);
    const Bytes record = RecordOf(source.h);
    // Keeps the slices below, four bytes from the front and three from the back, within the
    // record.
    ASSERT_GT(record.size(), 8u);
    int32_t size = 0;
    ASSERT_EQ(0, KVLinkGlyphRecordSize(source.h, &size));
    Bytes small(static_cast<size_t>(size - 1));
    EXPECT_EQ(kKVNoMemory, KVLinkWriteGlyphRecord(source.h, small.data(), size - 1)) << "a buffer too small";
    EXPECT_EQ(kKVNotResponding, KVLinkWriteGlyphRecord(source.h, nullptr, size));

    struct Case
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no signature", Bytes{9, 9, 9, 9, 15}},
        {"cut after the signature", Bytes(record.begin(), record.begin() + 4)},
        {"cut short", Bytes(record.begin(), record.end() - 3)},
        {"without its end", Bytes(record.begin(), record.end() - 1)},
        {"an unknown part", [&] {
             // Replaces the last byte with a part numbered 200 and adds a 15 behind it, so the
             // record is not merely cut short.
             Bytes b(record.begin(), record.end() - 1);
             b.push_back(200);
             b.push_back(15);
             return b;
         }()},
    };
    for (const Case& c : cases)
    {
        // The glyph already has a name and a node. A reader that filled it in while parsing would
        // have lost them by the time it met the damage, so the result may be taken over only once
        // the whole record has been read.
        Handle h;
        KVLinkSetGlyphName(h.h, "kept");
        KVLinkAddMoveNode(h.h, KVPackPoint(1, 1));
        EXPECT_EQ(kKVNotResponding, KVLinkReadGlyphRecord(h.h, c.bytes.data(), int32_t(c.bytes.size()))) << c.name;
        EXPECT_STREQ("kept", h.g().name) << c.name;
        EXPECT_EQ(1, h.g().count) << c.name;
    }
    Handle h;
    EXPECT_EQ(kKVNotResponding, KVLinkReadGlyphRecord(h.h, record.data(), 0));
    EXPECT_EQ(kKVNotResponding, KVLinkReadGlyphRecord(h.h, nullptr, int32_t(record.size())));
    EXPECT_EQ(kKVNotResponding, KVLinkReadGlyphRecord(nullptr, record.data(), int32_t(record.size())));

    ASSERT_EQ(0, KVLinkReadGlyphRecord(h.h, record.data(), int32_t(record.size())));
    char name[8] = {};
    KVLinkGetGlyphName(h.h, 8, name);
    EXPECT_STREQ("A", name);
    int16_t advance = 0;
    KVLinkGetAdvance(h.h, &advance);
    EXPECT_EQ(650, advance);
    // Unicode values travel beside the engine record, not in it.
    EXPECT_EQ(ComponentsOf(source.h), ComponentsOf(h.h));
    EXPECT_EQ(KeyedOf(source.h), KeyedOf(h.h));
    // Writing the glyph again gives the same bytes, which compares the record's parts in one step.
    // The source also has the Unicode value 'A', which this glyph was not given, and the bytes are
    // equal all the same.
    EXPECT_EQ(record, RecordOf(h.h));
}

// Every glyph of DejaVu Sans, fetched from a fake editor, survives its
// record: nodes, components and advance come back equal, and the handle
// gives the source font's Unicode values.
TEST(KVLinkGlyph, DejaVuSansGlyphsSurviveTheirRecords)
{
    // The test needs this font installed and fails with the package's name when it is missing,
    // instead of passing without having tried a glyph.
    const std::filesystem::path path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty()) << path << " missing (fonts-dejavu-core)";
    TTF_FILE_RAM stream(static_cast<const void*>(file.data()), int64_t(file.size()));
    OTF_READER reader;
    FONT source(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &source, 0), 0);
    FakeKeroviaFonts served;
    FakeKeroviaFont font;
    // The served font gets copies, so the imported glyphs stay untouched for the comparisons with
    // what comes back.
    for (int32_t i = 0; i < source.GetGlyphCount(); ++i)
        font.glyphs.emplace_back(CopyGlyph(*source.GetGlyph(i)));
    served.fonts.push_back(std::move(font));
    // The answers are made from served by reference, so it is declared first and outlives the
    // editor.
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });

    KVLinkHandle* link = nullptr;
    ASSERT_EQ(0, KVLinkOpen(0, nullptr, 0, &link));
    std::vector<GLYPH*> glyphs;
    ASSERT_EQ(0, KVLinkGetAllGlyphs(link, 0, glyphs, nullptr));
    // The glyphs in the array do not depend on the link, which is closed before they are read.
    KVLinkClose(link);
    ASSERT_EQ(size_t(source.GetGlyphCount()), glyphs.size());
    int32_t composites = 0, curves = 0;
    for (int32_t i = 0; i < int32_t(glyphs.size()); ++i)
    {
        KVLinkGlyph* got = nullptr;
        // The handle is freed at the end of each round and the array after the loop, so the handle
        // does not own the array's glyph.
        ASSERT_EQ(0, KVLinkGlyphFromArray(glyphs, i, &got)) << i;
        const Bytes record = RecordOf(got);
        KVLinkGlyph* back = nullptr;
        ASSERT_EQ(0, KVLinkNewGlyph(&back));
        ASSERT_EQ(0, KVLinkReadGlyphRecord(back, record.data(), int32_t(record.size()))) << i;
        const std::vector<KVNodeRecord> a = NodesOf(got), b = NodesOf(back);
        // Fatal on purpose: the loop below indexes both vectors by the length of the first.
        ASSERT_EQ(a.size(), b.size()) << i;
        for (size_t n = 0; n < a.size(); ++n)
        {
            EXPECT_EQ(a[n].kind, b[n].kind) << i << " " << n;
            // Compares all six values, including the unused ones of kinds with a single point,
            // which are zero on both sides.
            EXPECT_EQ(0, std::memcmp(a[n].points, b[n].points, sizeof a[n].points)) << i << " " << n;
            curves += a[n].kind == kKVNodeOffCurve;
        }
        // The nodes read through the handle are the source font's points.
        const GLYPH* original = source.GetGlyph(i);
        ASSERT_EQ(original->count, int32_t(a.size())) << i;
        EXPECT_EQ(ComponentsOf(got), ComponentsOf(back)) << i;
        composites += !ComponentsOf(got).empty();
        std::vector<int32_t> unicodes;
        for (int32_t u = 0; u < original->GetUnicodeCount(); ++u)
            unicodes.push_back(original->GetUnicode(u) & 0xFFFF); // the link's values are 16-bit
        EXPECT_EQ(unicodes, UnicodesOf(got)) << i;
        int16_t x = 0, y = 0;
        KVLinkGetAdvance(got, &x);
        KVLinkGetAdvance(back, &y);
        EXPECT_EQ(original->advances[0].x, x) << i;
        EXPECT_EQ(x, y) << i;
        KVLinkFreeGlyph(got);
        KVLinkFreeGlyph(back);
    }
    // These two minimums show that the loop met real components and curves; a font of plain
    // straight outlines would pass the comparisons above without testing either.
    EXPECT_GT(composites, 100) << "DejaVu Sans builds its accented letters from components";
    EXPECT_GT(curves, 1000) << "and its curves from quadratic off-curve points";
    KVLinkFreeGlyphArray(glyphs);
}
