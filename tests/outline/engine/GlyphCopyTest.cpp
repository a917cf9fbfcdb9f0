// Glyph copying: whole copies equal the source in every written byte, part
// transfers take the selected parts and leave the rest, and one-master
// instances take each value from the chosen master or the blend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/TTGLYPHDATA.h"
#include "tests/outline/engine/OutlineTestSupport.h"

using namespace outlinetest;

namespace {

// Builds glyphs with known parts, copies them whole, by part flag or down to one master, and
// checks the result as byte strings or single fields. Small writers turn a glyph, or one part of
// it, into a string; a test takes the string before a copy and compares after it, so both a part
// that was missed and one changed by mistake show up. Most tests copy from one rich two-master
// glyph whose numbers differ between masters, so that a value taken from the wrong master is seen.
// The expected numbers further down are worked out from that glyph, and changing it means changing
// them.
std::string Record(const GLYPH& g)
{
    BYTESTREAM s;
    s.InitAlloc(1024);
    s.growable = 1;
    g.Write(s);
    // Pointer and length are both given because the record holds binary data: built from the
    // pointer alone, the string would end at the first zero byte.
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

// The glyph-set entry: the record with node pairs, second layer, codes,
// notes, anchors, image, flags, image list and hinting bytes.
std::string Entry(const GLYPH& g)
{
    GLYPHSET set;
    // The set's slot owns what it points to, but g belongs to the caller and is only lent here.
    // The release after the write must be reached before set goes out of scope, or the caller's
    // glyph would be destroyed with it.
    set.glyphs.emplace_back(const_cast<GLYPH*>(&g));
    // One value beside the one glyph, so that index 0 exists in both lists when entry 0 is
    // written.
    set.values.push_back(0);
    BYTESTREAM s;
    s.InitAlloc(4096);
    s.growable = 1;
    set.WriteEntry(s, 0);
    (void)set.glyphs[0].release();
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

// Writes the outline alone, so that a check on nodes does not depend on names, metrics or hints.
// The tests use it on a glyph and on its second layer.
std::string Nodes(const CONTOUR& c)
{
    BYTESTREAM s;
    s.InitAlloc(1024);
    s.growable = 1;
    GLYPH::WriteNodes(c, s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

// pts lists point by point, and within a point master by master. A line in two masters takes 2
// pairs, a curve 6: its end, then its first and second control. Set receives only a pointer, so
// the count has to fit the node kind and g.masters.
void Add(CONTOUR& g, uint16_t kind, std::vector<std::pair<int, int>> pts)
{
    NODEBUF b;
    std::vector<SPOINT> p;
    for (auto [x, y] : pts)
        p.push_back(SPOINT::Make(x, y));
    b.Set(g.masters, kind, p.data());
    g.AppendNode(b.bytes);
}

// A two-master glyph with every part this engine keeps, each master's
// values different: a box whose master 1 is wider and taller.
std::unique_ptr<GLYPH> RichGlyph()
{
    auto g = std::make_unique<GLYPH>(2);
    Add(*g, NODE_MOVE, {{100, 0}, {120, 0}});
    Add(*g, NODE_LINE, {{500, 0}, {700, 0}});
    // End point (500, 700) and (600, 900), first control (500, 300) and (700, 400), second control
    // (500, 600) and (700, 800), for master 0 and master 1 in turn.
    Add(*g, NODE_CURVE, {{500, 700}, {600, 900}, {500, 300}, {700, 400}, {500, 600}, {700, 800}});
    Add(*g, NODE_LINE, {{100, 700}, {120, 900}});
    g->SetName("Rich.alternate.name", 0); // longer than the inline buffer
    g->AddUnicode(0x52);
    g->AddUnicode(0xE052);
    // With the outline's x range these give equal sidebearings on both sides: 100 and 600 - 500 =
    // 100 in master 0, 120 and 820 - 700 = 120 in master 1. The sidebearing test counts on these
    // numbers.
    g->advances[0] = GLYPHADVANCE{600, 0};
    g->advances[1] = GLYPHADVANCE{820, 10};
    // 3 and 9 blend to 7.5 at weights 0.25 and 0.75, which lets the blend test see how a half is
    // rounded.
    g->masterValues[0] = 3;
    g->masterValues[1] = 9;
    g->hints = new GLYPHHINTS(2);
    // Two entries make one stem, the first for master 0 and the second for master 1. The vertical
    // stem and the guide below are laid out the same way.
    g->hints->horizontal = {{0, 700}, {0, 900}};
    g->hints->vertical = {{100, 50}, {120, 70}};
    // A pair names nodes by index, not by coordinate, so it has no value per master and a
    // one-master instance keeps it as one pair.
    g->hints->verticalPairs = {NODEPAIR{1, 2}};
    g->hints->replacement = {{1, 0}, {255, 3}};
    g->guides = new HINTDATA(2);
    g->guides->horizontal = {{250, 0}, {270, 5}};
    auto components = new std::vector<COMPONENT>(1);
    (*components)[0].glyph = 3;
    (*components)[0].masters = {{10, 20, 1.0, 1.0}, {30, 60, 0.5, 2.0}};
    g->components = components;
    g->keys = {4, 8};
    // Grouped by key, then by master: key 4 has -20 and -40, key 8 has 15 and 45. An instance of
    // master 1 must therefore pick the second and fourth values.
    g->keyedValues = new std::vector<int16_t>{-20, -40, 15, 45};
    g->anchors = new GLYPHANCHORS();
    g->anchors->glyphClass = 1;
    g->anchors->anchors.emplace_back();
    g->anchors->anchors[0].SetName("top");
    g->anchors->anchors[0].positions[0] = LPOINT{300, 750};
    g->anchors->anchors[0].positions[1] = LPOINT{410, 950};
    g->image.Allocate(9, 5);
    g->image.SetPixel(3, 2, 1);
    g->imageBox = SRECT{0, 0, 9, 5};
    IMAGEITEM item;
    item.identifier = 7;
    item.image = std::make_unique<IMAGE>();
    item.image->Allocate(4, 4);
    g->imageList.items.push_back(std::move(item));
    g->ttData = new TTGLYPHDATA();
    g->ttData->advanceWidth = 600;
    g->hintingBytes = static_cast<uint8_t*>(std::malloc(3));
    std::memcpy(g->hintingBytes, "\x01\x02\x03", 3);
    // The length is kept apart from the buffer, so the two are set together wherever these tests
    // fill in hinting bytes.
    g->hintingSize = 3;
    GLYPH layer(2);
    Add(layer, NODE_MOVE, {{0, 0}, {5, 5}});
    Add(layer, NODE_LINE, {{50, 0}, {55, 5}});
    layer.advances[1] = GLYPHADVANCE{77, 0};
    // layer is a local that ends with this function, while the tests read the second layer long
    // afterwards, so the glyph has to hold nodes of its own. The 77 set above comes back as
    // secondAdvances[1].
    g->SetSecondLayer(&layer, nullptr, nullptr);
    g->text2 = "two";
    g->text3 = "three";
    g->storedBlocks = {std::vector<uint8_t>{1, 2}, std::vector<uint8_t>{3, 4, 5}};
    // Set with an or, so that flags the glyph already carries stay.
    g->flags |= 0x00010000;
    g->changed = 1;
    g->word = 12;
    g->closingValues[0] = 5;
    g->closingValues[1] = -6;
    g->accumulatedShift = SPOINT{4, 5};
    return g;
}

} // namespace

TEST(GlyphCopy, AssignAndTheCopyConstructorEqualTheSourceInEveryPart)
{
    const auto source = RichGlyph();
    // Both strings are taken before the first copy, so they also serve later to show that work on
    // a copy did not reach the source.
    const std::string record = Record(*source), entry = Entry(*source);
    // Into glyphs of one, two and three masters, with parts of their own.
    for (int32_t masters : {1, 2, 3}) {
        GLYPH g(masters);
        // The vector is built as a count and a value: one (9, 9) for each master, as Add needs for
        // a node with a single point.
        Add(g, NODE_MOVE, std::vector<std::pair<int, int>>(static_cast<size_t>(masters), {9, 9}));
        g.hints = new GLYPHHINTS(masters);
        // Hints, a name and a selection that the source does not share: whatever Assign failed to
        // replace would make the bytes differ.
        g.hints->horizontalPairs = {NODEPAIR{0, 0}};
        g.SetName("old", 0);
        g.selectedNode = 0;
        g.Assign(*source);
        EXPECT_EQ(Record(g), record) << masters;
        EXPECT_EQ(Entry(g), entry) << masters;
        EXPECT_EQ(g.masterValues[1], 9);
        EXPECT_EQ(g.accumulatedShift.x, 4);
        EXPECT_EQ(g.layersSwapped, 0);
        EXPECT_EQ(g.storedBlocks, source->storedBlocks);
    }
    GLYPH copy(source.get());
    EXPECT_EQ(Entry(copy), entry);
    EXPECT_EQ(copy.storedBlocks, source->storedBlocks);
    // The copy owns its parts: changing it leaves the source as it was.
    copy.hints->vertical[0].a = 1;
    copy.anchors->anchors[0].positions[0].x = 1;
    // The arguments after the node are the master count, the point and the master, so this moves
    // the start point in master 0 only. Had the copy shared its node buffer, hints or anchors, the
    // source's entry below would change.
    Node::SetPoint(copy.GetNode(0), 2, 0, 0, SPOINT{1, 1});
    EXPECT_EQ(Entry(*source), entry);
    // Assigning a plain glyph drops every part.
    GLYPH plain(1);
    Add(plain, NODE_MOVE, {{1, 2}});
    copy.Assign(plain);
    // This also takes the copy from two masters down to one, so the arrays kept per master have to
    // shrink along with the parts that go.
    EXPECT_EQ(Entry(copy), Entry(plain));
    EXPECT_EQ(copy.hints, nullptr);
    EXPECT_EQ(copy.secondLayer, nullptr);
    EXPECT_TRUE(copy.storedBlocks[0].empty() && copy.storedBlocks[1].empty());
}

TEST(GlyphCopy, AssignSizesTheMasterArrays)
{
    GLYPH three(3);
    for (int k = 0; k < 3; ++k)
        three.advances[k].x = static_cast<int16_t>(100 * (k + 1));
    GLYPH one(1);
    one.Assign(three);
    ASSERT_EQ(one.masters, 3);
    // A one-master glyph keeps its advance in the inline slot, while three need storage elsewhere.
    // If the pointer stayed on the slot, advances[2] would read past it.
    EXPECT_NE(one.advances, &one.inlineAdvance);
    EXPECT_EQ(one.advances[2].x, 300);
    GLYPH back(1);
    back.advances[0].x = 42;
    three.Assign(back);
    EXPECT_EQ(three.masters, 1);
    // On the way back to one master the pointer must return to the slot, and the value 42 must
    // arrive there after the switch.
    EXPECT_EQ(three.advances, &three.inlineAdvance);
    EXPECT_EQ(three.advances[0].x, 42);
    // An out-of-range selected node is cleared, one in range kept.
    GLYPH s(1);
    Add(s, NODE_MOVE, {{0, 0}});
    Add(s, NODE_LINE, {{10, 0}});
    s.selectedNode = 1;
    s.selectedPart = 2;
    // back has no nodes, so index 1 means nothing after the copy. The selected part is reset along
    // with the node it belonged to.
    s.Assign(back);
    EXPECT_EQ(s.selectedNode, -1);
    EXPECT_EQ(s.selectedPart, 0);
}

TEST(GlyphCopy, CopyPartsTakesTheSelectedPartsOnly)
{
    const auto source = RichGlyph();
    auto fresh = [] {
        // Two masters like the source, since CopyParts does nothing when the counts differ, as the
        // last case of this test checks. The values differ from the source's, so a part left alone
        // can be told from a part copied.
        auto g = std::make_unique<GLYPH>(2);
        Add(*g, NODE_MOVE, {{0, 0}, {0, 0}});
        Add(*g, NODE_LINE, {{50, 50}, {60, 60}});
        g->SetName("target", 0);
        g->advances[0].x = 111;
        g->advances[1].x = 222;
        g->hints = new GLYPHHINTS(2);
        g->hints->horizontal = {{1, 2}, {3, 4}};
        g->hintingBytes = static_cast<uint8_t*>(std::malloc(1));
        g->hintingBytes[0] = 9;
        g->hintingSize = 1;
        return g;
    };
    {
        // The outline: nodes and components; the hinting bytes go, stems stay.
        auto g = fresh();
        // The stems are written out before the call and again after it. Equal strings show that
        // replacing the outline left them alone, although the hinting bytes went.
        const std::string hints = [&] {
            BYTESTREAM s;
            s.InitAlloc(64);
            s.growable = 1;
            g->hints->Write(s);
            return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
        }();
        // The index and the two lists matter for adding a component. The other part flags are
        // tested with -1 and null lists.
        g->CopyParts(source.get(), GLYPH::kCopyOutline, -1, nullptr, nullptr, 0, 0);
        EXPECT_EQ(Nodes(*g), Nodes(*source));
        ASSERT_NE(g->components, nullptr);
        EXPECT_EQ((*g->components)[0].masters[1].dy, 60);
        EXPECT_EQ(g->hintingBytes, nullptr);
        EXPECT_STREQ(g->name, "target");
        EXPECT_EQ(g->advances[1].x, 222);
        BYTESTREAM s;
        s.InitAlloc(64);
        s.growable = 1;
        g->hints->Write(s);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell())), hints);
        EXPECT_EQ(g->guides, nullptr);
        EXPECT_EQ(g->secondLayer, nullptr);
    }
    {
        // 0x2000 keeps the hinting bytes.
        auto g = fresh();
        g->CopyParts(source.get(), GLYPH::kCopyOutline | GLYPH::kCopyOutlineKeepHinting, -1, nullptr, nullptr,
                     0, 0);
        ASSERT_NE(g->hintingBytes, nullptr);
        EXPECT_EQ(g->hintingBytes[0], 9);
    }
    {
        // Second layer, guides, image, image list and word; nothing else.
        auto g = fresh();
        const std::string nodes = Nodes(*g);
        g->CopyParts(source.get(),
                     GLYPH::kCopySecondLayer | GLYPH::kCopyGuides | GLYPH::kCopyImage |
                         GLYPH::kCopyImageList | GLYPH::kCopyWord,
                     -1, nullptr, nullptr, 0, 0);
        EXPECT_EQ(Nodes(*g), nodes);
        ASSERT_NE(g->secondLayer, nullptr);
        EXPECT_EQ(Nodes(*g->secondLayer), Nodes(*source->secondLayer));
        EXPECT_EQ(g->secondAdvances[1].x, 77);
        ASSERT_NE(g->guides, nullptr);
        EXPECT_TRUE(g->guides->IsEqual(*source->guides));
        EXPECT_EQ(g->image.width, 9);
        EXPECT_EQ(g->imageList.Count(), 1);
        EXPECT_EQ(g->word, 12);
        EXPECT_EQ(g->advances[0].x, 111);
        EXPECT_EQ(g->components, nullptr);
    }
    {
        // Advances last: 0x8 with 0x4 ends with the source's.
        auto g = fresh();
        // The order of the two steps shows in the result: this outline ends at 50 in master 0, so
        // matching the source's right sidebearing of 100 would leave an advance of 150, not 600.
        g->CopyParts(source.get(), GLYPH::kCopyMetrics | GLYPH::kCopyRightSidebearing, -1, nullptr, nullptr,
                     0, 0);
        EXPECT_EQ(g->advances[0].x, 600);
        EXPECT_EQ(g->advances[1].x, 820);
        EXPECT_EQ(g->masterValues[1], 9);
    }
    {
        // Another masters count or no source: nothing.
        auto g = fresh();
        const std::string before = Entry(*g);
        GLYPH one(1);
        Add(one, NODE_MOVE, {{7, 7}});
        // All sixteen low flag bits are asked for at once, so if the check on the master count
        // were missed, the change would be likely to show in the entry.
        g->CopyParts(&one, 0xFFFF, -1, nullptr, nullptr, 0, 0);
        g->CopyParts(nullptr, 0xFFFF, -1, nullptr, nullptr, 0, 0);
        EXPECT_EQ(Entry(*g), before);
    }
}

TEST(GlyphCopy, CopyPartsMatchesSidebearingsPerMaster)
{
    const auto source = RichGlyph(); // left 100 / 120, right 100 / 120
    auto g = std::make_unique<GLYPH>(2);
    Add(*g, NODE_MOVE, {{30, 0}, {40, 0}});
    Add(*g, NODE_LINE, {{230, 0}, {340, 0}});
    Add(*g, NODE_LINE, {{230, 500}, {340, 500}});
    g->advances[0].x = 300;
    g->advances[1].x = 400;
    g->CopyParts(source.get(), GLYPH::kCopyLeftSidebearing | GLYPH::kCopyRightSidebearing, -1, nullptr,
                 nullptr, 0, 0);
    // Master 0: shifted by 70, right sidebearing 100; master 1: by 80, right 120.
    EXPECT_EQ(Node::GetPoint(g->GetNode(0), 2, 0, 0).x, 100);
    EXPECT_EQ(Node::GetPoint(g->GetNode(0), 2, 0, 1).x, 120);
    // Left sidebearing, outline width and right sidebearing: 100 + (230 - 30) + 100 = 400, and for
    // master 1 120 + (340 - 40) + 120 = 540. The old advances of 300 and 400 have no part in it.
    EXPECT_EQ(g->advances[0].x, 100 + 200 + 100);
    EXPECT_EQ(g->advances[1].x, 120 + 300 + 120);
    // An empty glyph has no sidebearings to match and stays as it is.
    GLYPH empty(2);
    empty.advances[0].x = 50;
    empty.CopyParts(source.get(), GLYPH::kCopyLeftSidebearing | GLYPH::kCopyRightSidebearing, -1, nullptr,
                    nullptr, 0, 0);
    EXPECT_EQ(empty.advances[0].x, 50);
    EXPECT_EQ(empty.accumulatedShift.x, 0);
}

TEST(GlyphCopy, CopyPartsOnSwappedLayersWorksOnTheRealOutline)
{
    const auto source = RichGlyph();
    auto g = std::make_unique<GLYPH>(2);
    Add(*g, NODE_MOVE, {{1, 1}, {2, 2}});
    GLYPH layer(2);
    Add(layer, NODE_MOVE, {{3, 3}, {4, 4}});
    Add(layer, NODE_LINE, {{5, 5}, {6, 6}});
    g->SetSecondLayer(&layer, nullptr, nullptr);
    g->SwapSecondLayer(0);
    ASSERT_EQ(g->layersSwapped, 1);
    // Taken after the swap, so it holds the two nodes of layer. The one-node outline that g
    // started with now sits in secondLayer, and that is where the copy has to go.
    const std::string shown = Nodes(*g);
    g->CopyParts(source.get(), GLYPH::kCopyOutline, -1, nullptr, nullptr, 0, 0);
    EXPECT_EQ(g->layersSwapped, 1);
    EXPECT_EQ(Nodes(*g), shown);                       // the layer on show is untouched
    EXPECT_EQ(Nodes(*g->secondLayer), Nodes(*source)); // the real outline took the copy
}

TEST(GlyphCopy, CopyPartsAddsAComponentOnlyWithinOneList)
{
    auto base = std::make_unique<GLYPH>(1);
    Add(*base, NODE_MOVE, {{0, 0}});
    Add(*base, NODE_LINE, {{10, 0}});
    auto g = std::make_unique<GLYPH>(1);
    std::vector<GLYPH*> list{base.get(), g.get()}, other{base.get(), g.get()};
    const GLYPHLIST a(list), b(other);
    // a and b hold the same glyphs in the same order, yet the call adds nothing: equal contents do
    // not make them one list. A component stores an index, which has meaning only in the list it
    // came from.
    g->CopyParts(base.get(), GLYPH::kCopyAsComponent, 0, &a, &b, 0, 0);
    EXPECT_EQ(g->components, nullptr);
    g->CopyParts(base.get(), GLYPH::kCopyAsComponent, 0, &a, &a, 0, 0);
    ASSERT_NE(g->components, nullptr);
    // The index passed to CopyParts, which is the place of base in the list, becomes the
    // component's glyph.
    EXPECT_EQ((*g->components)[0].glyph, 0);
}

TEST(GlyphCopy, InstancesTakeEachValueFromTheirMasterOrTheBlend)
{
    const auto source = RichGlyph();
    // An index of zero or more picks that master and needs no weights; the blend further down
    // passes -1 with weights instead.
    GLYPH second(source.get(), 1, nullptr);
    ASSERT_EQ(second.masters, 1);
    EXPECT_EQ(second.advances[0].x, 820);
    EXPECT_EQ(second.advances[0].y, 10);
    EXPECT_EQ(second.masterValues[0], 9);
    // The instance has one master, so its nodes are read with a count of 1 and master 0, while the
    // value is the source's master 1: its first control, (700, 400).
    EXPECT_EQ(Node::GetPoint(second.GetNode(2), 1, 1, 0).x, 700);
    EXPECT_EQ(Node::GetPoint(second.GetNode(2), 1, 1, 0).y, 400);
    ASSERT_NE(second.hints, nullptr);
    EXPECT_EQ(second.hints->vertical[0].a, 120);
    EXPECT_EQ(second.hints->vertical[0].b, 70);
    EXPECT_EQ(second.hints->verticalPairs.size(), 1u);
    EXPECT_EQ(second.guides->horizontal[0].a, 270);
    EXPECT_EQ((*second.components)[0].masters[0].dy, 60);
    EXPECT_EQ((*second.components)[0].masters[0].sy, 2.0);
    EXPECT_EQ((*second.keyedValues)[0], -40);
    // Two keys with one value each are left of the four numbers, so the value of key 8 moves from
    // index 3 to index 1.
    EXPECT_EQ((*second.keyedValues)[1], 45);
    EXPECT_EQ(second.anchors->anchors[0].positions[0].x, 410);
    EXPECT_STREQ(second.name, "Rich.alternate.name");
    EXPECT_EQ(second.GetUnicodeCount(), 2);
    EXPECT_EQ(second.text3, "three");
    EXPECT_EQ(second.storedBlocks, source->storedBlocks);
    EXPECT_EQ(second.image.width, 0); // not taken from a multiple-master source
    EXPECT_EQ(second.ttData, nullptr);
    EXPECT_EQ(second.hintingSize, 3);
    ASSERT_NE(second.secondLayer, nullptr);
    EXPECT_EQ(Node::GetPoint(second.secondLayer->GetNode(1), 1, 0, 0).x, 55);

    MMWEIGHTS w;
    w.Init(2);
    // Weights are set for x and for y, and each pair adds up to 1. With 0.25 and 0.75 a blended
    // value lies nearer master 1, so swapped weights would give other numbers.
    w.x[0] = w.y[0] = 0.25;
    w.x[1] = w.y[1] = 0.75;
    GLYPH blend(source.get(), -1, &w);
    // Each value blended from both masters: 0.25 a + 0.75 b, halves down.
    EXPECT_EQ(blend.advances[0].x, 765);
    // 0.25 * 500 + 0.75 * 700 = 125 + 525 = 650. The advance above is worked out in the same way:
    // 150 + 615 = 765.
    EXPECT_EQ(Node::GetPoint(blend.GetNode(1), 1, 0, 0).x, 650);
    EXPECT_EQ(Node::GetPoint(blend.GetNode(2), 1, 0, 0).y, 850);
    EXPECT_EQ(blend.hints->vertical[0].a, 115);
    EXPECT_EQ(blend.hints->vertical[0].b, 65);
    EXPECT_EQ(blend.masterValues[0], 7); // 7.5: halves go down
    EXPECT_EQ((*blend.components)[0].masters[0].dx, 25);
    EXPECT_DOUBLE_EQ((*blend.components)[0].masters[0].sx, 0.625);
    // 0.25 * 15 + 0.75 * 45 = 37.5, which goes down to 37, as 7.5 went down to 7.
    EXPECT_EQ((*blend.keyedValues)[1], 37);
}

namespace {

// Each part of a glyph as bytes, by name.
std::map<std::string, std::string> Parts(const GLYPH& g)
{
    std::map<std::string, std::string> out;
    // Runs the given writer on a new stream and returns what it wrote. A writer that puts nothing
    // gives an empty string, so a missing part still has an entry that can be compared.
    auto bytes = [](auto write) {
        BYTESTREAM s;
        s.InitAlloc(256);
        s.growable = 1;
        write(s);
        return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
    };
    out["nodes"] = Nodes(g);
    out["components"] = bytes([&](BYTESTREAM& s) {
        if (g.components != nullptr)
            for (const COMPONENT& c : *g.components) {
                s.PutInt(c.glyph);
                for (const COMPONENTMASTER& m : c.masters) {
                    s.PutInt(m.dx);
                    s.PutInt(m.dy);
                }
            }
    });
    out["stems"] = bytes([&](BYTESTREAM& s) {
        // Node pairs are written with the stems under one name, so a change in either shows here.
        if (g.hints != nullptr) {
            g.hints->Write(s);
            g.hints->WriteNodePairs(s);
        }
    });
    out["guides"] = bytes([&](BYTESTREAM& s) {
        if (g.guides != nullptr)
            g.guides->Write(s);
    });
    out["second layer"] = bytes([&](BYTESTREAM& s) { g.WriteSecondLayerPart(s); });
    out["image"] = bytes([&](BYTESTREAM& s) { g.WriteImage(s); });
    out["image list"] = bytes([&](BYTESTREAM& s) { g.imageList.Write(s); });
    // Advances and master values share a name because the metrics flag takes both.
    out["metrics"] = bytes([&](BYTESTREAM& s) {
        for (int32_t k = 0; k < g.masters; ++k) {
            s.PutInt(g.advances[k].x);
            s.PutInt(g.advances[k].y);
            s.PutInt(g.masterValues[k]);
        }
    });
    out["word"] = std::to_string(g.word);
    // A null name is written as an empty one, since a std::string must not be built from a null
    // pointer. No case in the table below lists this part, so it has to stay the target's own.
    out["identity"] = std::string(g.name != nullptr ? g.name : "") + "|" + g.text2 + "|" + g.text3 + "|" +
                      std::to_string(g.GetUnicodeCount()) + "|" + std::to_string(g.flags);
    // Only the length is written, as a decimal number, which is why the test below expects the
    // text 0 when the bytes are dropped.
    out["hinting bytes"] = std::to_string(g.hintingSize);
    for (size_t i = 0; i < g.storedBlocks.size(); ++i)
        out["block " + std::to_string(i)] = std::string(g.storedBlocks[i].begin(), g.storedBlocks[i].end());
    return out;
}

} // namespace

TEST(GlyphCopy, EachPartFlagTakesItsPartsAndLeavesTheRest)
{
    const auto source = RichGlyph();
    const auto from = Parts(*source);
    struct Case
    {
        uint32_t flags;
        // Names as Parts spells them. A part not listed must keep the bytes it had before the
        // call, so a misspelt name makes the case fail.
        std::vector<std::string> taken;
    };
    const Case cases[] = {
        {GLYPH::kCopyOutline, {"nodes", "components"}},
        {GLYPH::kCopySecondLayer, {"second layer"}},
        {GLYPH::kCopyGuides, {"guides"}},
        {GLYPH::kCopySecondBlock, {"block 1"}},
        {GLYPH::kCopyImage, {"image"}},
        {GLYPH::kCopyImageList, {"image list"}},
        {GLYPH::kCopyWord, {"word"}},
        {GLYPH::kCopyMetrics, {"metrics"}},
        {GLYPH::kCopyOutline | GLYPH::kCopyGuides | GLYPH::kCopyMetrics,
         {"nodes", "components", "guides", "metrics"}},
    };
    for (const Case& c : cases) {
        GLYPH g(2);
        Add(g, NODE_MOVE, {{0, 0}, {0, 0}});
        Add(g, NODE_LINE, {{50, 50}, {60, 60}});
        g.SetName("target", 0);
        g.text2 = "mine";
        g.advances[1].x = 222;
        g.hints = new GLYPHHINTS(2);
        g.hints->horizontal = {{1, 2}, {3, 4}};
        g.guides = new HINTDATA(2);
        g.guides->vertical = {{9, 0}, {9, 0}};
        g.image.Allocate(3, 3);
        g.imageBox = SRECT{0, 0, 3, 3};
        g.word = 99;
        g.storedBlocks = {std::vector<uint8_t>{9}, std::vector<uint8_t>{8}};
        g.hintingBytes = static_cast<uint8_t*>(std::malloc(1));
        g.hintingBytes[0] = 1;
        g.hintingSize = 1;
        // Taken once the target is filled in completely; anything set after this line would count
        // as a change made by CopyParts.
        const auto before = Parts(g);
        g.CopyParts(source.get(), c.flags, -1, nullptr, nullptr, 0, 0);
        const auto after = Parts(g);
        // Goes through all the parts, not just those listed, so a flag that takes too much fails
        // as surely as one that takes too little. A part added to Parts is checked in each case
        // without further work.
        for (const auto& [part, bytes] : after) {
            const bool taken = std::find(c.taken.begin(), c.taken.end(), part) != c.taken.end();
            if (part == "hinting bytes" && (c.flags & GLYPH::kCopyOutline) != 0)
                EXPECT_EQ(bytes, "0"); // a new outline drops them
            else if (taken)
                EXPECT_EQ(bytes, from.at(part)) << std::hex << c.flags << ": " << part;
            else
                EXPECT_EQ(bytes, before.at(part)) << std::hex << c.flags << ": " << part;
        }
    }
}

namespace {

// A picture of bytes that are easy to tell apart.
void SetPreview(GLYPH& g, int32_t size, uint8_t first)
{
    g.preview.size = size;
    g.preview.planes = 1;
    g.preview.width = 12;
    g.preview.height = 3;
    g.preview.rowBytes = 2;
    g.preview.box = LRECT::FromCoords(0, -1, 11, 1);
    // Six bytes: one plane of 3 rows with 2 bytes to the row. The last is derived from first, so
    // 0xA0 ends in 0xA5, and the cast is needed because the sum is an int, which braces would
    // refuse to narrow.
    g.preview.bits = {first, 1, 2, 3, 4, uint8_t(first + 5)};
}

} // namespace

TEST(GlyphCopy, MarksAndPreviewTravelWithWholeCopiesAndGoWithTheGlyph)
{
    auto source = std::make_unique<GLYPH>(2);
    Add(*source, NODE_MOVE, {{10, 0}, {12, 0}});
    Add(*source, NODE_LINE, {{40, 30}, {44, 36}});
    // Node 1 in master 1, the point (44, 36), so that a mark which ignored its master would give
    // (40, 30) instead.
    source->marks.Add(std::make_unique<NODEMARK>(1, 1));
    SetPreview(*source, 24, 0xA0);

    // The copy constructor and Assign: a picture and marks of the copy's own.
    GLYPH copy(source.get());
    GLYPH assigned(2);
    SetPreview(assigned, 8, 0x10); // replaced, not leaked
    assigned.Assign(*source);
    for (GLYPH* g : {&copy, &assigned}) {
        EXPECT_EQ(g->preview.size, 24);
        EXPECT_EQ(g->preview.bits, source->preview.bits);
        // Equal bytes at different addresses: the picture was copied, not shared. The marks are
        // checked by address in the same way.
        EXPECT_NE(g->preview.bits.data(), source->preview.bits.data());
        ASSERT_EQ(g->marks.Count(), 1);
        EXPECT_NE(&g->marks.At(0), &source->marks.At(0));
    }
    // The source gone, the copies still hold theirs (a shared block would be freed here).
    source.reset();
    EXPECT_EQ(copy.preview.bits[5], 0xA5);
    // Update finds the mark's node in the glyph it is given, and Point then returns the place
    // found, so the update has to come first. The source is gone by now, which leaves only the
    // copy's own nodes to read.
    ASSERT_TRUE(copy.marks.At(0).Update(copy));
    EXPECT_EQ(copy.marks.At(0).Point().x, 44);
    EXPECT_EQ(copy.marks.At(0).Point().y, 36);

    // A source without them leaves none behind in the target: no stale picture.
    GLYPH plain(2);
    assigned.Assign(plain);
    EXPECT_TRUE(assigned.preview.IsEmpty());
    // The box is emptied as well as the bits; an old box would still describe a picture that is no
    // longer there.
    EXPECT_TRUE(assigned.preview.box.IsEmpty());
    EXPECT_TRUE(assigned.marks.IsEmpty());

    // A one-master instance does not take them: they describe the masters.
    GLYPH instance(&copy, 0, nullptr);
    EXPECT_TRUE(instance.preview.IsEmpty());
    EXPECT_TRUE(instance.marks.IsEmpty());

    // Clear frees them.
    copy.Clear();
    EXPECT_TRUE(copy.preview.IsEmpty());
    EXPECT_EQ(copy.preview.size, 0);
    EXPECT_TRUE(copy.marks.IsEmpty());
}

TEST(GlyphCopy, NodeMarksFollowTheirNodeAndLapseWithIt)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {{10, 20}});
    Add(g, NODE_LINE, {{40, 30}});
    struct Case
    {
        int32_t node;
        int32_t master;
        bool applies;
        int16_t x, y;
    };
    // With two nodes and one master, nodes 0 and 1 apply. Node 2 is one past the end, -1 lies
    // before the start, and master 1 does not exist. The coordinates of the cases that do not
    // apply are placeholders and are not compared.
    const Case cases[] = {{0, 0, true, 10, 20}, {1, 0, true, 40, 30}, {2, 0, false, 0, 0},
                          {-1, 0, false, 0, 0}, {1, 1, false, 0, 0}};
    for (const Case& c : cases) {
        NODEMARK mark(c.node, c.master);
        EXPECT_EQ(mark.Update(g), c.applies) << c.node << " " << c.master;
        if (c.applies) {
            EXPECT_EQ(mark.Point().x, c.x);
            EXPECT_EQ(mark.Point().y, c.y);
        }
    }
    // A mark whose node goes lapses at its next update.
    NODEMARK mark(1, 0);
    // The mark has to apply once first; otherwise the refusal after Clear would not show that
    // losing the node was the cause.
    ASSERT_TRUE(mark.Update(g));
    g.Clear();
    EXPECT_FALSE(mark.Update(g));
}
