// The glyph record's small parts: the triple block, the metrics copy with the
// TrueType metrics block, scaled keyed values, codes from the name, the
// selection, the instance cache and the cached box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/TTGLYPHDATA.h"

namespace {

// Set gets only a pointer, so for the move and line nodes used here row must hold one point for
// each master of g.
void AddNode(GLYPH& g, uint8_t kind, std::vector<SPOINT> row)
{
    NODEBUF n;
    n.Set(g.masters, kind, row.data());
    g.AppendNode(n.bytes);
}

} // namespace

TEST(GlyphRecordParts, TripleBlockRoundTripsAndRefusesCutBlocks)
{
    GLYPH g(1);
    // 70000 and -70000 do not fit in 16 bits and the last triple holds both ends of int32_t, so a
    // narrower field or a lost sign in the block would break the comparison.
    const std::vector<GLYPH::TRIPLE> list = {{1, -2, 3}, {70000, -70000, 0}, {INT32_MAX, INT32_MIN, 108}};
    g.WriteTripleBlock(list);
    // The triples live in slot 1 of storedBlocks; writing them must leave slot 0 alone.
    EXPECT_FALSE(g.storedBlocks[1].empty());
    EXPECT_TRUE(g.storedBlocks[0].empty());
    std::vector<GLYPH::TRIPLE> back;
    ASSERT_TRUE(g.ReadTripleBlock(back));
    EXPECT_EQ(back, list);
    // A copy carries the block.
    GLYPH copy(&g);
    ASSERT_TRUE(copy.ReadTripleBlock(back));
    EXPECT_EQ(back, list);
    // Every cut of the block is refused and gives no list.
    const std::vector<uint8_t> whole = g.storedBlocks[1];
    // The loop starts at 1 because a block cut to nothing is a valid empty list, as the end of
    // this test shows. On the first pass back still holds the three triples read before, so the
    // empty check proves that a failed read clears it.
    for (size_t n = 1; n < whole.size(); ++n) {
        g.storedBlocks[1].assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(g.ReadTripleBlock(back)) << n;
        EXPECT_TRUE(back.empty());
    }
    // An empty list leaves the block empty.
    g.WriteTripleBlock({});
    EXPECT_TRUE(g.storedBlocks[1].empty());
    EXPECT_TRUE(g.ReadTripleBlock(back));
    EXPECT_TRUE(back.empty());
}

TEST(GlyphRecordParts, CopyMetricsTakesAdvancesAndTheTrueTypeMetricsBlock)
{
    GLYPH source(2), target(2), other(1);
    source.advances[0] = {500, 1000};
    source.advances[1] = {700, 1000};
    source.ttData = new TTGLYPHDATA();
    source.ttData->metricsSize = 3;
    source.ttData->metrics = static_cast<uint8_t*>(std::malloc(3));
    std::memcpy(source.ttData->metrics, "\x01\x02\x03", 3);
    // Differs from the source's height of 1000, so that copying the whole advance instead of x
    // alone would be noticed.
    target.advances[1].y = 900;
    target.CopyMetricsFrom(&source);
    EXPECT_EQ(target.advances[0].x, 500);
    EXPECT_EQ(target.advances[1].x, 700);
    EXPECT_EQ(target.advances[1].y, 900); // only the widths
    ASSERT_NE(target.ttData, nullptr);
    ASSERT_EQ(target.ttData->metricsSize, 3);
    EXPECT_EQ(std::memcmp(target.ttData->metrics, "\x01\x02\x03", 3), 0);
    // A source without a block takes the target's away.
    GLYPH plain(2);
    // plain has two masters like target, so the copy does take place: the widths become 0 and the
    // metrics block goes, while the ttData object itself stays.
    target.CopyMetricsFrom(&plain);
    EXPECT_EQ(target.ttData->metricsSize, 0);
    EXPECT_EQ(target.ttData->metrics, nullptr);
    EXPECT_EQ(target.advances[0].x, 0);
    // Other masters, or none: nothing.
    other.advances[0].x = 11;
    // other has one master and source has two, so the width of 11 must survive this call as well
    // as the null one.
    other.CopyMetricsFrom(&source);
    other.CopyMetricsFrom(nullptr);
    EXPECT_EQ(other.advances[0].x, 11);
}

TEST(GlyphRecordParts, KeyedValuesScaledByTheView)
{
    GLYPH g(2);
    const int16_t row[2] = {-30, 50};
    // The row holds one value per master: -30 for master 0 and 50 for master 1.
    g.SetKeyedValue(7, -30, 0, false, row);
    MASTERVIEW view;
    view.master = 1;
    EXPECT_EQ(g.GetKeyedValueScaled(view, 7), 50);
    EXPECT_EQ(g.GetKeyedValueScaled(view, 8), GLYPH::kNoKeyedValue);
    TRANSFORM half;
    half.sx = 0.25;
    view.scaler = &half;
    view.master = 0;
    // -30 * 0.25 = -7.5 and, for master 1, 50 * 0.25 = 12.5. Together the two results rule out
    // cutting toward zero, which would give -7, and rounding halves away from zero, which would
    // give 13.
    EXPECT_EQ(g.GetKeyedValueScaled(view, 7), -8); // -7.5 rounds down
    view.master = 1;
    EXPECT_EQ(g.GetKeyedValueScaled(view, 7), 12); // 12.5 rounds down
    MMWEIGHTS w;
    w.Init(2);
    w.x[0] = w.x[1] = w.y[0] = w.y[1] = 0.5;
    view.scaler = nullptr;
    // Master -1 makes the weights count: 0.5 * -30 + 0.5 * 50 = 10. The scaler is cleared first so
    // that the factor 0.25 does not enter this result.
    view.master = -1;
    view.weights = &w;
    EXPECT_EQ(g.GetKeyedValueScaled(view, 7), 10);
}

namespace {

// Stands in for the name lookup: it refills out and returns the number of codes, which is 0 for
// every name but "A".
int32_t TwoCodesForA(const char* name, std::vector<int32_t>& out)
{
    out.clear();
    if (std::strcmp(name, "A") == 0)
        out = {0x41, 0x391};
    return static_cast<int32_t>(out.size());
}

} // namespace

TEST(GlyphRecordParts, UnicodesFromTheName)
{
    const GlyphNameUnicodesLookup saved = GlyphNameUnicodes;
    GlyphNameUnicodes = &TwoCodesForA;
    GLYPH g(1);
    // This code must be gone afterwards: the codes found for the name replace the old list and are
    // not added to it.
    g.AddUnicode(0x99);
    g.SetName("A", 0);
    g.SetUnicodesFromName();
    ASSERT_EQ(g.GetUnicodeCount(), 2);
    EXPECT_EQ(g.GetUnicode(0), 0x41);
    EXPECT_EQ(g.GetUnicode(1), 0x391);
    EXPECT_EQ(g.nameAgrees, 1);
    g.SetName("B", 0);
    g.SetUnicodesFromName();
    EXPECT_EQ(g.GetUnicodeCount(), 0);
    // Without a name the list is emptied too, so 0x42 does not survive.
    g.SetName(nullptr, 0);
    g.AddUnicode(0x42);
    g.SetUnicodesFromName();
    EXPECT_EQ(g.GetUnicodeCount(), 0);
    GlyphNameUnicodes = saved;
}

TEST(GlyphRecordParts, SelectionHelpers)
{
    GLYPH g(1);
    struct Case
    {
        int32_t item;
        int16_t kind;
        // Expected to be 1 for kinds 1, 17 and 18, and only with an item: {-1, 1} gives 0.
        int32_t node;
        // Either item -1 or kind 0 is enough to count as no selection, so {3, 0} and {-1, 1} both
        // give 1, while kinds 1 and 4 on item 3 give 0.
        int32_t noneOr17Or18;
    } cases[] = {{-1, 0, 0, 1}, {3, 0, 0, 1}, {3, 1, 1, 0}, {3, 17, 1, 1}, {3, 18, 1, 1}, {3, 4, 0, 0}, {-1, 1, 0, 1}};
    for (const Case& c : cases) {
        g.selectedItem = c.item;
        g.selectedKind = c.kind;
        EXPECT_EQ(g.HasSelectedNodeItem(), c.node) << c.item << " " << c.kind;
        EXPECT_EQ(g.SelectionIsNoneOr17Or18(), c.noneOr17Or18) << c.item << " " << c.kind;
    }
    g.selectedNode = 4;
    g.selectedPart = 2;
    EXPECT_EQ(g.ClearSelection(), 0);
    EXPECT_EQ(g.selectedNode, -1);
    EXPECT_EQ(g.selectedPart, 0);
    EXPECT_EQ(g.selectedItem, -1);
    EXPECT_EQ(g.selectedKind, 0);
    // Selecting an item: a node item keeps its point, others do not.
    EXPECT_EQ(g.SelectItem(nullptr, 0, 5, 2), 0);
    EXPECT_EQ(g.SelectItem(nullptr, 17, 5, 2), 1);
    EXPECT_EQ(g.selectedItem, 5);
    EXPECT_EQ(g.selectedPoint, 2);
    EXPECT_EQ(g.SelectItem(nullptr, 4, 1, 2), 1);
    EXPECT_EQ(g.selectedPoint, 0);
    // Kind 1 is a node kind, but with item -1 there is no node item, so the point passed as 2 is
    // stored as 0.
    EXPECT_EQ(g.SelectItem(nullptr, 1, -1, 2), 1);
    EXPECT_EQ(g.selectedPoint, 0);
    EXPECT_EQ(g.SelectItem(nullptr, 0, -1, 0), 1);
    EXPECT_EQ(g.selectedKind, 0);
    g.accumulatedShift = SPOINT{-2, 3};
    // x fills the low 16 bits and y the high ones: -2 is 0xFFFE and 3 is 0x0003. x must be masked
    // to 16 bits, or its sign would spill into y.
    EXPECT_EQ(g.GetAccumulatedShift(), 0x0003FFFEu);
}

TEST(GlyphRecordParts, InstanceCacheHoldsTheSelectedMasterOrBlend)
{
    GLYPH g(2);
    AddNode(g, NODE_MOVE, {{0, 0}, {100, 0}});
    AddNode(g, NODE_LINE, {{200, 0}, {400, 0}});
    AddNode(g, NODE_LINE, {{200, 200}, {400, 300}});
    MASTERVIEW view;
    view.master = 1;
    g.BuildInstanceCache(view);
    ASSERT_NE(g.instanceCache, nullptr);
    EXPECT_EQ(g.instanceCache->masters, 1);
    ASSERT_EQ(g.instanceCache->count, 3);
    // Master 1's point of the last node; master 0 would give 200.
    EXPECT_EQ(Node::GetPoint(g.instanceCache->GetNode(2), 1, 0, 0).y, 300);
    MMWEIGHTS w;
    w.Init(2);
    w.x[0] = w.x[1] = w.y[0] = w.y[1] = 0.5;
    view.master = -1;
    view.weights = &w;
    g.BuildInstanceCache(view);
    // The blend is 0.5 * 200 + 0.5 * 400 = 300, which neither master has at this node. It also
    // shows that a second build replaces the cached master 1.
    EXPECT_EQ(Node::GetPoint(g.instanceCache->GetNode(1), 1, 0, 0).x, 300);
    // A copy does not share it; assigning drops the stale one.
    GLYPH copy(&g);
    EXPECT_EQ(copy.instanceCache, nullptr);
    g.Assign(copy);
    EXPECT_EQ(g.instanceCache, nullptr);
    // Assign has just dropped the cache, so it is built again to give FreeInstanceCache something
    // to release.
    g.BuildInstanceCache(view);
    g.FreeInstanceCache();
    EXPECT_EQ(g.instanceCache, nullptr);
}

TEST(GlyphRecordParts, CachedBoxTravelsWithCopiesAndResets)
{
    GLYPH g(1);
    g.scratch = {1, 2, 3};
    // The x values come in the wrong order on purpose: FromCoords sorts each axis, so 10 and 5
    // become xMin 5 and xMax 10.
    g.cachedBox = SRECT::FromCoords(10, 20, 5, 30);
    EXPECT_EQ(g.cachedBox.xMin, 5);
    EXPECT_EQ(g.cachedBox.yMin, 20);
    EXPECT_EQ(g.cachedBox.xMax, 10);
    EXPECT_EQ(g.cachedBox.yMax, 30);
    GLYPH copy(&g);
    EXPECT_EQ(copy.scratch, g.scratch);
    EXPECT_EQ(copy.cachedBox.xMax, 10);
    copy.ResetCachedBox();
    EXPECT_TRUE(copy.scratch.empty());
    EXPECT_TRUE(copy.cachedBox.IsEmpty());
    SRECT box = SRECT::FromCoords(0, 0, 1, 1);
    box.Include(SRECT::FromCoords(-5, 3, 2, 9));
    // XSpan packs xMin and xMax into the x and y of one point: min(0, -5) = -5 and max(1, 2) = 2.
    EXPECT_EQ(box.XSpan().x, -5);
    EXPECT_EQ(box.XSpan().y, 2);
    EXPECT_EQ(box.yMax, 9);
}
