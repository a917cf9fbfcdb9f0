// Moving a glyph and point operations on one master.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"

namespace {

void AddPoint(GLYPH& g, uint8_t kind, std::vector<std::pair<int, int>> perMaster)
{
    NODEBUF b;
    std::vector<SPOINT> pts;
    for (auto [x, y] : perMaster)
        pts.push_back(SPOINT::Make(x, y));
    b.Set(g.masters, kind, pts.data());
    g.AppendNode(b.bytes);
}

SPOINT At(const GLYPH& g, int node, int master) { return Node::GetPoint(g.GetNode(node), g.masters, 0, master); }

} // namespace

TEST(GlyphGeometry, ShiftMovesEveryPartAndCompensatesComposites)
{
    auto base = std::make_unique<GLYPH>(2);
    AddPoint(*base, NODE_MOVE, {{10, 20}, {30, 40}});
    AddPoint(*base, NODE_LINE, {{100, 20}, {130, 40}});
    base->hints = new GLYPHHINTS(2);
    base->hints->horizontal = {{100, 50}, {110, 60}};
    base->hints->vertical = {{7, 30}, {9, 31}};
    base->guides = new HINTDATA(2);
    base->guides->horizontal = {{500, 0}, {510, 2000}};
    base->guides->vertical = {{300, 5000}, {320, 0}};
    base->imageBox = SRECT{0, 0, 10, 10};
    auto composite = std::make_unique<GLYPH>(2);
    COMPONENT c;
    c.Reset(2);
    c.glyph = 0;
    c.masters[0].dx = 3;
    composite->components = new std::vector<COMPONENT>{c};
    std::vector<GLYPH*> glyphs = {base.get(), composite.get()};
    const GLYPHLIST list(glyphs);
    std::vector<int32_t> changed;

    base->Shift(-1, 0, 0, 0, &list, &changed); // nothing at all
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(composite->changed, 0);

    base->Shift(-1, 10, 5, 0, &list, &changed);
    EXPECT_EQ(At(*base, 0, 0).x, 20);
    EXPECT_EQ(At(*base, 0, 1).y, 45);
    EXPECT_EQ(base->accumulatedShift.x, 10);
    EXPECT_EQ(base->hints->horizontal[1].a, 115);
    EXPECT_EQ(base->hints->vertical[0].a, 17);
    EXPECT_EQ(base->guides->horizontal[0].a, 505);
    // A sloped horizontal guide moves back by round(dx * slope / 10000): 10 * 2000 / 10000 = 2.
    EXPECT_EQ(base->guides->horizontal[1].a, 515 - 2);
    // A sloped vertical guide: 310 - round(5 * 5000 / 10000) = 310 - 2 (2.5 halves down).
    EXPECT_EQ(base->guides->vertical[0].a, 310 - 2);
    EXPECT_EQ(base->imageBox.xMin, 10);
    // The composite's component moves back in x only and the composite is marked.
    EXPECT_EQ((*composite->components)[0].masters[0].dx, 3 - 10);
    EXPECT_EQ((*composite->components)[0].masters[0].dy, 0);
    EXPECT_EQ(composite->changed, 1);
    EXPECT_EQ(changed, std::vector<int32_t>{1});

    // One master only, and flag 2 leaves the composites alone.
    base->Shift(1, -30, 0, 2, &list, &changed);
    EXPECT_EQ(At(*base, 0, 0).x, 20);
    EXPECT_EQ(At(*base, 0, 1).x, 10);
    EXPECT_EQ((*composite->components)[0].masters[1].dx, -10);

    // An empty image box stays where it is.
    GLYPH empty(1);
    empty.Shift(-1, 5, 5, 0, nullptr, nullptr);
    EXPECT_EQ(empty.imageBox.xMin, 32767);
}

TEST(GlyphGeometry, TransformTouchesOnlyItsMaster)
{
    GLYPH g(2);
    AddPoint(g, NODE_MOVE, {{100, 200}, {100, 200}});
    g.hints = new GLYPHHINTS(2);
    g.hints->horizontal = {{100, 50}, {100, 50}, {300, -21}, {300, -21}};
    g.advances[0].x = g.advances[1].x = 600;
    g.keys = {4};
    g.keyedValues = new std::vector<int16_t>{-50, -50};
    g.hintingBytes = static_cast<uint8_t*>(std::malloc(4));
    g.hintingSize = 4;
    // Scale master 1 by 2 about the origin, with stems and metrics.
    g.ScaleMaster(1, 2.0, 2.0, SPOINT{0, 0}, 0x01 | 0x02);
    EXPECT_EQ(At(g, 0, 0).x, 100);
    EXPECT_EQ(At(g, 0, 1).x, 200);
    EXPECT_EQ(At(g, 0, 1).y, 400);
    EXPECT_EQ(g.hints->horizontal[1].a, 200);
    EXPECT_EQ(g.hints->horizontal[1].b, 100);
    EXPECT_EQ(g.hints->horizontal[0].a, 100); // master 0 untouched
    // A ghost stem keeps its width.
    EXPECT_EQ(g.hints->horizontal[3].a, 600);
    EXPECT_EQ(g.hints->horizontal[3].b, -21);
    EXPECT_EQ(g.advances[1].x, 1200);
    EXPECT_EQ(g.advances[0].x, 600);
    EXPECT_EQ((*g.keyedValues)[1], -100);
    EXPECT_EQ((*g.keyedValues)[0], -50);
    // The hinting no longer fits: dropped.
    EXPECT_EQ(g.hintingBytes, nullptr);
    // Scaling about a centre keeps the origin: the glyph moves back.
    GLYPH h(1);
    AddPoint(h, NODE_MOVE, {{100, 100}});
    h.advances[0].x = 500;
    h.ScaleMaster(0, 2.0, 2.0, SPOINT{200, 200}, 0x02); // centre (100, 100)
    EXPECT_EQ(At(h, 0, 0).x, 100 + 100);
    EXPECT_EQ(h.advances[0].x, 1000);
}

TEST(GlyphGeometry, AnchorsAndCaretsFollowShiftsAndMetricTransforms)
{
    GLYPH g(2);
    AddPoint(g, NODE_MOVE, {{100, 100}, {200, 100}});
    g.advances[0].x = 500;
    g.anchors = new GLYPHANCHORS();
    g.anchors->anchors.emplace_back();
    ANCHOR& a = g.anchors->anchors[0];
    a.positions[0] = LPOINT{250, 700};
    a.positions[1] = LPOINT{300, 720};
    g.anchors->SetCaretCount(2, 500);
    g.Shift(1, 10, -5, 2, nullptr, nullptr);
    EXPECT_EQ(a.positions[0].x, 250); // master 0 untouched
    EXPECT_EQ(a.positions[1].x, 310);
    EXPECT_EQ(a.positions[1].y, 715);
    EXPECT_EQ(g.anchors->carets[0].value, 260);
    // Doubling master 0 about (100, 0) with the metrics keeps the origin: the
    // anchor lands where the outline's points do.
    g.ScaleMaster(0, 2, 2, SPOINT{200, 0}, 0x02);
    EXPECT_EQ(At(g, 0, 0).x, 200);
    EXPECT_EQ(a.positions[0].x, 500);
    EXPECT_EQ(a.positions[0].y, 1400);
    EXPECT_EQ(a.x.value, 500);
    EXPECT_EQ(g.advances[0].x, 1000);
}
