// The second outline layer: setting it from a glyph of the same or other
// masters (blended, scaled), swapping it in and out, comparing it with the
// outline, carrying it through copies, glyph-set entries and undo snapshots;
// and the flagged-data query.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/TRANSFORM.h"
#include "outline/engine/UNDOHISTORY.h"
#include "tests/outline/engine/OutlineTestSupport.h"

using namespace outlinetest;

namespace {

// Set reads its points straight from the list, so the list must hold one point for each master of
// the contour, in master order, for a kind with one point.
void AppendMasters(CONTOUR& c, uint8_t kind, std::initializer_list<SPOINT> perMaster)
{
    NODEBUF node;
    node.Set(c.masters, kind, perMaster.begin());
    c.AppendNode(node.bytes);
}

// A triangle in every master, master k moved by 100 k.
std::unique_ptr<GLYPH> Triangle(int32_t masters, int16_t advance)
{
    auto g = std::make_unique<GLYPH>(masters);
    auto at = [&](int16_t x, int16_t y) {
        std::vector<SPOINT> p;
        for (int32_t k = 0; k < masters; ++k)
            p.push_back(SPOINT{static_cast<int16_t>(x + 100 * k), static_cast<int16_t>(y + 100 * k)});
        return p;
    };
    for (auto [kind, x, y] : {std::tuple{NODE_MOVE, 0, 0}, {NODE_LINE, 400, 0}, {NODE_LINE, 200, 600}}) {
        const auto p = at(static_cast<int16_t>(x), static_cast<int16_t>(y));
        NODEBUF node;
        node.Set(masters, kind, p.data());
        g->AppendNode(node.bytes);
    }
    // The advances shift by 100 per master just as the points do, so 500 becomes 500, 600 and so
    // on.
    for (int32_t k = 0; k < masters; ++k)
        g->advances[k] = GLYPHADVANCE{static_cast<int16_t>(advance + 100 * k), 0};
    return g;
}

// Turns a contour into its written bytes so that two outlines can be compared with a plain ==.
std::string Nodes(const CONTOUR& c)
{
    BYTESTREAM s;
    s.InitAlloc(256);
    // 256 bytes is just the starting size; the stream may grow for longer outlines.
    s.growable = 1;
    GLYPH::WriteNodes(c, s);
    // The length is passed explicitly because the bytes may contain zeros, which would end a C
    // string early.
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

} // namespace

TEST(GlyphLayers, SameMastersAreCopiedNodeForNodeAndCompared)
{
    auto g = Triangle(2, 500);
    auto source = Triangle(2, 700);
    // Moves the third node in master 1 alone, from (300, 700) to (250, 650), so the layer differs
    // from the outline by more than a shift and a copy taken from master 0 would show.
    Node::SetPoint(source->GetNode(2), 2, 0, 1, SPOINT{250, 650});
    g->SetSecondLayer(source.get(), nullptr, nullptr);
    ASSERT_NE(g->secondLayer, nullptr);
    EXPECT_EQ(Nodes(*g->secondLayer), Nodes(*source));
    EXPECT_EQ(g->secondAdvances[0].x, 700);
    EXPECT_EQ(g->secondAdvances[1].x, 800);
    // Of the two bits, 0x08000000 says that the layer was compared and 0x04000000 that its nodes
    // are compatible with the outline's. Both are set here, since both contours are a move and two
    // lines.
    EXPECT_EQ(g->flags & 0x0C000000u, 0x0C000000u);
    EXPECT_EQ(g->HasParts(0x80), 1);

    // A layer of another structure is compared but not compatible.
    auto other = Triangle(2, 700);
    // A fourth node breaks the match in structure, so the compatible bit has to go while the
    // compared bit remains.
    AppendMasters(*other, NODE_LINE, {SPOINT{10, 10}, SPOINT{20, 20}});
    g->SetSecondLayer(other.get(), nullptr, nullptr);
    EXPECT_EQ(g->flags & 0x0C000000u, 0x08000000u);
    // A null source removes the layer and must clear both bits as well.
    g->SetSecondLayer(nullptr, nullptr, nullptr);
    EXPECT_EQ(g->secondLayer, nullptr);
    EXPECT_EQ(g->flags & 0x0C000000u, 0u);
    EXPECT_EQ(g->HasParts(0x80), 0);
}

TEST(GlyphLayers, OtherMastersAreBlendedAtTheWeightsAndScaled)
{
    // One master against two rules out a node-for-node copy; the source has to be reduced to one
    // master.
    auto g = Triangle(1, 500);
    auto source = Triangle(2, 600); // master 1: +100 everywhere, advance 700
    MMWEIGHTS w;
    w.Init(2);
    w.x[0] = w.y[0] = 0.5;
    w.x[1] = w.y[1] = 0.5;
    TRANSFORM half;
    half.sx = half.sy = 1000.0 / 2048.0;
    g->SetSecondLayer(source.get(), &w, &half);
    ASSERT_NE(g->secondLayer, nullptr);
    ASSERT_EQ(g->secondLayer->masters, 1);
    ASSERT_EQ(g->secondLayer->count, 3);
    // (400 + 50) · 1000 / 2048 = 219.7; (200 + 50, 600 + 50) → (122, 317).
    EXPECT_EQ(Node::GetPoint(g->secondLayer->GetNode(1), 1, 0, 0).x, 220);
    EXPECT_EQ(Node::GetPoint(g->secondLayer->GetNode(2), 1, 0, 0).x, 122);
    EXPECT_EQ(Node::GetPoint(g->secondLayer->GetNode(2), 1, 0, 0).y, 317);
    // The advance takes the same path as the points: blended first, (600 + 700) / 2 = 650, then
    // scaled and rounded.
    EXPECT_EQ(g->secondAdvances[0].x, 317); // 650 · 1000 / 2048
    // The glyph remembers the weights it was given. Their count is that of the source's masters,
    // not of its own single master.
    EXPECT_EQ(g->LayerWeights().count, 2);

    // Without weights a source of other masters gives its master 0.
    g->SetSecondLayer(source.get(), nullptr, nullptr);
    EXPECT_EQ(Node::GetPoint(g->secondLayer->GetNode(1), 1, 0, 0).x, 400);
    EXPECT_EQ(g->secondAdvances[0].x, 600);
}

TEST(GlyphLayers, LayerWeightsAreTheDefaultsUntilSetAndTravelWithCopies)
{
    auto g = Triangle(1, 500);
    // Default weights put everything on master 0, which is what a glyph reports before a layer has
    // been set with weights.
    const MMWEIGHTS defaults;
    EXPECT_TRUE(g->LayerWeights().IsEqual(defaults));
    EXPECT_EQ(g->LayerWeights().x[0], 1.0);
    auto source = Triangle(2, 600);
    MMWEIGHTS w;
    w.Init(2);
    // Uneven weights tell a carried copy apart from both the defaults and an equal split.
    w.x[0] = w.y[0] = 0.25;
    w.x[1] = w.y[1] = 0.75;
    g->SetSecondLayer(source.get(), &w, nullptr);
    EXPECT_TRUE(g->LayerWeights().IsEqual(w));
    // Copies, the record and the layer part carry them; a glyph without
    // weights hands on the defaults.
    std::unique_ptr<GLYPH> copy(CopyGlyph(*g));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->LayerWeights().IsEqual(w));
    GLYPH other(1);
    other.CopySecondLayerFrom(*g);
    EXPECT_TRUE(other.LayerWeights().IsEqual(w));
    const auto plain = Triangle(1, 500);
    // The source has no weights of its own, so the 0.25 and 0.75 taken over above must be replaced
    // by the defaults and not left in place.
    other.CopySecondLayerFrom(*plain);
    EXPECT_TRUE(other.LayerWeights().IsEqual(defaults));
    EXPECT_EQ(other.LayerWeights().y[0], 1.0);
}

TEST(GlyphLayers, SwappingTwiceRestoresBothLayers)
{
    auto g = Triangle(1, 500);
    auto source = Triangle(1, 500);
    // The extra node gives the layer four nodes against three in the outline, so the two can be
    // told apart after a swap.
    AppendMasters(*source, NODE_LINE, {SPOINT{7, 9}});
    g->SetSecondLayer(source.get(), nullptr, nullptr);
    const std::string outline = Nodes(*g), layer = Nodes(*g->secondLayer);
    // The selection is an index into the nodes on show. After a swap it would point into another
    // outline, so the swap clears it to -1.
    g->selectedNode = 2;
    g->SwapSecondLayer(0);
    EXPECT_EQ(g->layersSwapped, 1);
    EXPECT_EQ(Nodes(*g), layer);
    EXPECT_EQ(Nodes(*g->secondLayer), outline);
    EXPECT_EQ(g->selectedNode, -1);
    // This part bit reports that the layers are currently swapped.
    EXPECT_EQ(g->HasParts(0x4000), 1);
    // With argument 0 the call toggles: the contours trade places again and the swapped mark
    // returns to 0.
    g->SwapSecondLayer(0);
    EXPECT_EQ(g->layersSwapped, 0);
    EXPECT_EQ(Nodes(*g), outline);
    EXPECT_EQ(Nodes(*g->secondLayer), layer);

    // Keep from the swapped state accepts what is shown.
    g->SwapSecondLayer(0);
    // With argument 1 in the swapped state the contours stay where they are and only the mark is
    // cleared. What was the layer is now the outline, and the former outline is the layer.
    g->SwapSecondLayer(1);
    EXPECT_EQ(g->layersSwapped, 0);
    EXPECT_EQ(Nodes(*g), layer);
    EXPECT_EQ(Nodes(*g->secondLayer), outline);

    // Without a layer the outline goes and comes back, leaving an empty layer.
    auto plain = Triangle(1, 500);
    const std::string before = Nodes(*plain);
    // With no layer to bring in, the outline moves into the second slot and the glyph shows zero
    // nodes.
    plain->SwapSecondLayer(0);
    EXPECT_EQ(plain->count, 0);
    plain->SwapSecondLayer(0);
    EXPECT_EQ(Nodes(*plain), before);
    // The second swap leaves an allocated contour with no nodes, so after a round trip a non-null
    // layer does not by itself mean there is something in it.
    ASSERT_NE(plain->secondLayer, nullptr);
    EXPECT_EQ(plain->secondLayer->count, 0);
}

TEST(GlyphLayers, SeparateAdvancesAreExchangedWhenSet)
{
    auto g = Triangle(1, 500);
    auto source = Triangle(1, 800);
    g->SetSecondLayer(source.get(), nullptr, nullptr);
    // While this is set, a swap exchanges the advances along with the nodes: 500 and 800 trade
    // places, and the second swap restores them.
    GLYPH::separateLayerAdvances = true;
    g->SwapSecondLayer(0);
    EXPECT_EQ(g->advances[0].x, 800);
    EXPECT_EQ(g->secondAdvances[0].x, 500);
    g->SwapSecondLayer(0);
    // The setting is static and would otherwise carry over into later tests.
    GLYPH::separateLayerAdvances = false;
    EXPECT_EQ(g->advances[0].x, 500);
}

TEST(GlyphLayers, CopiesStreamsAndSnapshotsKeepTheLayerAndTheMark)
{
    auto g = Triangle(2, 500);
    auto source = Triangle(2, 900);
    // Different points per master, some of them negative, show up a lost sign or a master copied
    // over another.
    AppendMasters(*source, NODE_LINE, {SPOINT{-5, 3}, SPOINT{6, -8}});
    g->SetSecondLayer(source.get(), nullptr, nullptr);
    // 245 is above the range of a signed byte; passing through one would turn it into -11.
    g->mark = 245;
    g->SetName("A", 0);
    const std::string layer = Nodes(*g->secondLayer);

    std::unique_ptr<GLYPH> copy(CopyGlyph(*g));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mark, 245);
    ASSERT_NE(copy->secondLayer, nullptr);
    EXPECT_EQ(Nodes(*copy->secondLayer), layer);
    EXPECT_EQ(copy->secondAdvances[1].x, 1000);

    GLYPHSET set;
    set.AddCopy(*g, 7);
    // The three integers travel in the stream beside the glyphs, and ReadPlain needs an array of
    // the same length to receive them.
    const int32_t values[3] = {1, 2, 3};
    const std::vector<uint8_t> plain = set.WritePlain(values);
    GLYPHSET back;
    int32_t read[3] = {};
    ASSERT_TRUE(back.ReadPlain(plain.data(), static_cast<int32_t>(plain.size()), read));
    ASSERT_EQ(back.Count(), 1);
    ASSERT_NE(back.glyphs[0]->secondLayer, nullptr);
    EXPECT_EQ(Nodes(*back.glyphs[0]->secondLayer), layer);
    EXPECT_EQ(back.glyphs[0]->secondAdvances[1].x, 1000);

    int32_t length = 0;
    // The snapshot is a block from the C heap that the caller must release with std::free; its
    // size comes back through length.
    uint8_t* snapshot = SnapshotGlyph(nullptr, length, g.get());
    ASSERT_NE(snapshot, nullptr);
    uint8_t change = 0;
    std::unique_ptr<GLYPH> restored(RestoreGlyphSnapshot(nullptr, snapshot, length, change));
    // The block is released before the checks, so the restored glyph must hold its own data and
    // not point into the snapshot.
    std::free(snapshot);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->mark, 245);
    ASSERT_NE(restored->secondLayer, nullptr);
    EXPECT_EQ(Nodes(*restored->secondLayer), layer);
}

TEST(GlyphLayers, ADamagedLayerPartIsRefused)
{
    // The glyph reading the parts has two masters and starts without a layer, so a non-null layer
    // after a case could come only from the refused data.
    auto g = Triangle(2, 500);
    auto one = Triangle(1, 500);
    struct Case
    {
        const char* what;
        std::function<void(BYTESTREAM&)> write;
    };
    const std::vector<Case> cases = {
        {"another byte", [](BYTESTREAM& s) { s.PutByte(2); }},
        {"a negative weight count", [](BYTESTREAM& s) { s.PutByte(1); s.PutInt(-1); }},
        {"a layer of one master in a glyph of two",
         [&](BYTESTREAM& s) {
             // A part with a layer is a byte of 1, the weights, the nodes and then the advances.
             // Here the nodes are well formed, but their one master does not match the glyph's
             // two.
             s.PutByte(1);
             MMWEIGHTS w;
             w.Write(s);
             GLYPH::WriteNodes(*one, s);
             s.PutInt(0);
             s.PutInt(0);
         }},
        {"a node count past the data",
         [](BYTESTREAM& s) {
             s.PutByte(1);
             MMWEIGHTS w;
             w.Write(s);
             // No node bytes follow these three integers, so a reader that trusted the announced
             // count would run past the end.
             s.PutInt(2);
             s.PutInt(100);
             s.PutInt(5000);
         }},
        {"advances cut short",
         [&](BYTESTREAM& s) {
             s.PutByte(1);
             MMWEIGHTS w;
             w.Write(s);
             GLYPH::WriteNodes(*g, s);
             // The nodes are good, but one integer is too little for the advances of two masters.
             // The failure comes after the nodes were read, and the glyph must still end up
             // without a layer.
             s.PutInt(1);
         }},
    };
    for (const Case& c : cases) {
        BYTESTREAM s;
        s.InitAlloc(256);
        s.growable = 1;
        c.write(s);
        // The length has to be taken before Rewind, which moves the position back to the start.
        const int32_t n = s.Tell();
        s.Rewind();
        // Limits reading to what the case wrote. Otherwise the unused rest of the buffer would
        // count as data and the short cases would not end early.
        s.size = n;
        EXPECT_FALSE(g->ReadSecondLayerPart(s)) << c.what;
        EXPECT_EQ(g->secondLayer, nullptr) << c.what;
    }
}

TEST(GlyphLayers, FlaggedDataFollowsTheSteps)
{
    GLYPH plain(1);
    GLYPH swapped(1);
    swapped.layersSwapped = 1;
    GLYPH noted(1);
    noted.text2 = "note";
    GLYPH worded(1);
    worded.word = 3;
    GLYPH carets(1);
    carets.anchors = new GLYPHANCHORS();
    carets.anchors->SetCaretCount(2, 600);
    const int32_t one = 1, none = 0;
    // A null pointer means that a list is not supplied, a pointer to 0 that it holds nothing.
    // Under flag 0x40000 the first list answers to mask 2 and the second to mask 8.
    const GLYPH::FLAGGEDLISTS firstList{&one, nullptr}, secondList{nullptr, &one}, empty{&none, &none};
    struct Case
    {
        const GLYPH* g;
        uint32_t flags;
        const GLYPH::FLAGGEDLISTS* lists;
        // The mask picks the kinds of data asked about; the result is 1 when the glyph or the
        // flags supply one of them.
        uint32_t mask;
        int32_t expected;
    };
    // The first row sets every flag except four on a plain glyph and finds nothing. Flags 0x1000
    // and 0x200000 count by themselves under mask 1, while carets need both the 0x800000 flag and
    // anchors in the glyph.
    const Case cases[] = {
        {&plain, 0xFFFFFFFF & ~0x200000u & ~0x1000u & ~0x40000u & ~0x10000u, nullptr, 0xF, 0},
        {&swapped, 0, nullptr, 1, 1},
        {&swapped, 0, nullptr, 2, 0},
        {&plain, 0x1000, nullptr, 1, 1},
        {&plain, 0x1000, nullptr, 2, 0},
        {&noted, 0, nullptr, 2, 1},
        {&worded, 0, nullptr, 2, 1},
        {&plain, 0x200000, nullptr, 1, 1},
        {&plain, 0x40000, &firstList, 2, 1},
        {&plain, 0x40000, &empty, 3, 0},
        {&plain, 0x40000, &secondList, 8, 1},
        {&plain, 0x40000, &secondList, 1, 0},
        {&carets, 0x800000, nullptr, 4, 1},
        {&carets, 0, nullptr, 4, 0},
        {&plain, 0x800000, nullptr, 4, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The rows have no names, so the index identifies a failing one.
        EXPECT_EQ(c.g->HasFlaggedData(c.flags, c.lists, c.mask), c.expected) << "case " << i;
    }
}
