// Mask operations against set operations on a plain grid, coverage rows and
// mask frames with their stream form.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapMaskFrame.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

// Walks the half-open bounds in the pixmap's own coordinates, not offsets from its corner, so
// masks with different origins can be compared as plain sets. An empty pixmap gives an empty set.
Cells InkOf(const CPixMap& m)
{
    Cells s;
    if (m.IsEmpty())
        return s;
    for (int32_t y = m.Bounds().top; y < m.Bounds().bottom; ++y)
        for (int32_t x = m.Bounds().left; x < m.Bounds().right; ++x)
            if (m.GetPixel(x, y))
                s.insert({x, y});
    return s;
}

// One step of a linear congruential generator modulo 2^32, with the state kept by the caller so
// that successive masks differ while each run repeats. The low eight bits are dropped because they
// cycle quickly: with an odd factor and an odd increment the lowest bit just alternates.
uint32_t Next(uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// A random 1-bit mask somewhere in -10..30.
void RandomMask(CPixMap& m, uint32_t& seed, Cells& cells)
{
    // The corner falls in -10..9 and the sides in 1..20, so the rectangle has at least one pixel
    // and its exclusive right and bottom reach 29 at most.
    const int32_t l = int32_t(Next(seed) % 20) - 10, t = int32_t(Next(seed) % 20) - 10;
    const int32_t w = 1 + int32_t(Next(seed) % 20), h = 1 + int32_t(Next(seed) % 20);
    m.Clear();
    m.Init(PixRect{l, t, l + w, t + h}, 1, 0, nullptr, nullptr, false);
    cells.clear();
    for (int32_t y = t; y < t + h; ++y)
        for (int32_t x = l; x < l + w; ++x)
            if (Next(seed) % 3 == 0) {
                // Pixel and cell are set together, which makes the grid an exact record of the
                // mask before the operation under test changes it.
                m.SetPixel(x, y, 1);
                cells.insert({x, y});
            }
}

// Smallest half-open rectangle around the cells: the far sides are the largest coordinate plus
// one. Cells (2,2) and (3,4) give {2, 2, 4, 5}.
PixRect BoundsOf(const Cells& c)
{
    if (c.empty())
        return PixRect{};
    // Starts inverted so that the first cell replaces all four sides. 1 << 30 lies beyond the
    // coordinates used here and can still be negated within an int.
    PixRect r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (auto [x, y] : c) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
    }
    return r;
}

} // namespace

TEST(Masks, CombinationsMatchSetOperations)
{
    uint32_t seed = 42;
    // The seed runs on through the rounds, so each one gets fresh masks; 60 rounds over three
    // operations give 20 of each.
    for (int round = 0; round < 60; ++round) {
        CPixMap a, b;
        Cells ca, cb;
        RandomMask(a, seed, ca);
        RandomMask(b, seed, cb);
        const int op = round % 3;
        Cells expected;
        if (op == 0) {
            a.AddMask(b);
            // The expected sets are built from ca and cb, which were recorded before the call, so
            // it does not matter that the operation has already overwritten a.
            expected = ca;
            expected.insert(cb.begin(), cb.end());
        } else if (op == 1) {
            a.SubtractMask(b);
            for (auto c : ca)
                if (!cb.count(c))
                    expected.insert(c);
        } else {
            a.IntersectMask(b);
            for (auto c : ca)
                if (cb.count(c))
                    expected.insert(c);
        }
        EXPECT_EQ(InkOf(a), expected) << "round " << round << " op " << op;
        // Subtract and intersect keep the mask trimmed to its ink.
        if (op != 0 && !expected.empty()) {
            EXPECT_EQ(a.Bounds(), BoundsOf(expected)) << "round " << round;
        }
        // With no ink left there is no rectangle to compare, and the result must be an empty
        // pixmap rather than a blank one that still has bounds.
        if (op != 0 && expected.empty()) {
            EXPECT_TRUE(a.IsEmpty()) << "round " << round;
        }
    }
}

TEST(Masks, RectanglesPolygonsAndCopies)
{
    CPixMap m;
    // On a default-constructed pixmap this creates a 1-bit mask. The sides are 3 and 4, hence the
    // 12 pixels counted below.
    m.SetMaskRect(PixRect{2, 3, 5, 7});
    EXPECT_EQ(m.Depth(), 1);
    EXPECT_EQ(InkOf(m).size(), 12u);
    // A single pixel outside the mask stretches the bounds to cover both parts. The gap stays
    // blank, so the count goes from 12 to 13 and not to the full 6 x 8 area.
    m.AddInkRect(PixRect{-1, -1, 0, 0});
    EXPECT_EQ(m.Bounds(), (PixRect{-1, -1, 5, 7}));
    EXPECT_EQ(InkOf(m).size(), 13u);
    m.EraseRect(PixRect{-5, -5, 50, 50});
    EXPECT_TRUE(m.IsEmpty());

    // An 8-bit alpha mask keeps its depth and takes level 255.
    CAlphaChannel alpha(PixRect{0, 0, 4, 4}, 0, nullptr, false, false);
    alpha.SetMaskRect(PixRect{1, 1, 3, 3});
    EXPECT_EQ(alpha.Depth(), 8);
    EXPECT_EQ(alpha.Bounds(), (PixRect{1, 1, 3, 3})); // the mask becomes the rectangle
    EXPECT_EQ(alpha.GetPixel(1, 1), 255u);
    EXPECT_EQ(alpha.GetPixel(2, 2), 255u);

    // A triangle: the polygon fill is the one of the drawing primitives.
    const PixPoint tri[3] = {{0, 0}, {8, 0}, {0, 8}};
    CPixMap poly;
    poly.SetMaskPolygon(PixRect{0, 0, 8, 8}, tri, 3);
    EXPECT_TRUE(poly.GetPixel(1, 1));
    EXPECT_FALSE(poly.GetPixel(7, 7));

    // From a 1-bit pixmap: a plain copy, not trimmed; from 32 bits: trimmed.
    CPixMap one(PixRect{0, 0, 6, 6}, 1, nullptr, 0, nullptr, false);
    one.SetPixel(2, 2, 1);
    CPixMap m1;
    // One pixel of the source is set, yet the copy keeps the whole 6 x 6 bounds.
    m1.SetMaskFrom(one);
    EXPECT_EQ(m1.Bounds(), (PixRect{0, 0, 6, 6}));
    CPixMap deep(PixRect{0, 0, 6, 6}, 32, nullptr, 0, nullptr, false);
    deep.SetPixel(2, 2, 0x80FF0000);
    // An alpha of 1 already counts as ink. Both pixels therefore enter the mask, and the trimmed
    // bounds run from (2,2) to just past (3,4).
    deep.SetPixel(3, 4, 0x01000000);
    CPixMap m2;
    m2.SetMaskFrom(deep);
    EXPECT_EQ(m2.Bounds(), (PixRect{2, 2, 4, 5}));
    EXPECT_EQ(InkOf(m2).size(), 2u);

    // No overlap: the intersection is empty.
    CPixMap x, y;
    x.SetMaskRect(PixRect{0, 0, 2, 2});
    y.SetMaskRect(PixRect{5, 5, 7, 7});
    x.IntersectMask(y);
    EXPECT_TRUE(x.IsEmpty());
}

TEST(Masks, CoverageRows)
{
    // Four-bit levels are widened to 0..255 with both ends kept: 0 gives 0 and 15 gives 255. The
    // steps between are not a plain multiplication by 17, since level 1 gives 31.
    CPixMap m(PixRect{0, 0, 4, 2}, 4, nullptr, 0, nullptr, false);
    m.SetAlphaFlags(true);
    m.SetPixel(0, 0, 1);
    m.SetPixel(1, 0, 15);
    uint8_t out[6];
    EXPECT_TRUE(m.ReadCoverageRow(0, 0, 4, out, false));
    EXPECT_EQ(out[0], 31);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 0);
    // The last argument inverts the coverage: 31 becomes 255 - 31 = 224, and blank pixels become
    // 255.
    m.ReadCoverageRow(0, 0, 4, out, true);
    EXPECT_EQ(out[0], 224);
    EXPECT_EQ(out[2], 255);
    // Row 5 lies below the two-row mask. The call reports false but still fills the buffer with
    // blank coverage, which is 0, or 255 when inverted, so a caller may use the row without
    // testing the result.
    EXPECT_FALSE(m.ReadCoverageRow(0, 5, 6, out, false));
    EXPECT_EQ(out[5], 0);
    m.ReadCoverageRow(0, 5, 6, out, true);
    EXPECT_EQ(out[5], 255);
    CPixMap b(PixRect{0, 0, 9, 1}, 1, nullptr, 0, nullptr, false);
    b.SetPixel(8, 0, 1);
    // Reads columns 6..9 of a mask nine pixels wide. out[2] is column 8, the set pixel, and out[3]
    // is already past the right edge and reads as 0; a partial overlap still returns true.
    EXPECT_TRUE(b.ReadCoverageRow(6, 0, 4, out, false));
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 0);
}

TEST(MaskFrame, EdgesOfSmallMasks)
{
    using E = MaskFrameEdge;
    CPixMap one(PixRect{0, 0, 3, 3}, 1, nullptr, 0, nullptr, false);
    one.SetPixel(0, 0, 1);
    CPixMapMaskFrame f;
    EXPECT_EQ(f.Build(one), 2);
    EXPECT_EQ(f.Horizontal(), (std::vector<E>{{0, 0, 1}, {1, 0, 1}}));
    EXPECT_EQ(f.Vertical(), (std::vector<E>{{0, 0, 1}, {1, 0, 1}}));
    // The indexes have one slot per grid line, so three pixels need four slots. A slot holds the
    // position of the line's edge in the list, or -1 where the line has none.
    EXPECT_EQ(f.RowIndex(), (std::vector<int32_t>{0, 1, -1, -1}));
    EXPECT_EQ(f.ColumnIndex(), (std::vector<int32_t>{0, 1, -1, -1}));

    CPixMap block(PixRect{0, 0, 2, 2}, 1, nullptr, 0, nullptr, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            block.SetPixel(x, y, 1);
    f.Build(block);
    EXPECT_EQ(f.Horizontal(), (std::vector<E>{{0, 0, 2}, {2, 0, 2}}));
    EXPECT_EQ(f.Vertical(), (std::vector<E>{{0, 0, 2}, {2, 0, 2}}));

    CPixMap diag(PixRect{0, 0, 2, 2}, 1, nullptr, 0, nullptr, false);
    diag.SetPixel(0, 0, 1);
    diag.SetPixel(1, 1, 1);
    f.Build(diag);
    EXPECT_EQ(f.Horizontal(), (std::vector<E>{{0, 0, 1}, {1, 0, 2}, {2, 1, 2}}));
    EXPECT_EQ(f.Vertical(), (std::vector<E>{{0, 0, 1}, {1, 0, 2}, {2, 1, 2}}));

    CPixMap empty(PixRect{0, 0, 4, 4}, 1, nullptr, 0, nullptr, false);
    // The frame is reused here, so Build has to drop the edges of the previous mask. Blank bounds
    // of 4 x 4 count as no edges.
    EXPECT_EQ(f.Build(empty), 0);
    EXPECT_TRUE(f.Horizontal().empty());
}

TEST(MaskFrame, EdgesSumToTheBoundaryOfRandomMasks)
{
    // Every boundary unit segment of a random mask appears in exactly one edge.
    uint32_t seed = 9;
    for (int round = 0; round < 20; ++round) {
        CPixMap m;
        Cells cells;
        RandomMask(m, seed, cells);
        CPixMapMaskFrame f;
        f.Build(m);
        // Edges are measured from the mask's top left corner while the cells hold absolute
        // coordinates, so the corner is subtracted from every expected unit.
        const int32_t l = m.Bounds().left, t = m.Bounds().top;
        std::set<std::pair<int, int>> hUnits, vUnits;
        for (auto [x, y] : cells) {
            // A side belongs to the boundary when the neighbour across it has no ink, which
            // includes neighbours outside the bounds. The units are keyed by grid line first, then
            // by position along it, to match fixed and start..end.
            if (!cells.count({x, y - 1}))
                hUnits.insert({y - t, x - l});
            if (!cells.count({x, y + 1}))
                hUnits.insert({y + 1 - t, x - l});
            if (!cells.count({x - 1, y}))
                vUnits.insert({x - l, y - t});
            if (!cells.count({x + 1, y}))
                vUnits.insert({x + 1 - l, y - t});
        }
        std::set<std::pair<int, int>> gotH, gotV;
        // insert reports false for a unit that is already present, so overlapping edges fail here;
        // comparing the finished sets would not show them.
        for (const MaskFrameEdge& e : f.Horizontal())
            for (int p = e.start; p < e.end; ++p)
                EXPECT_TRUE(gotH.insert({e.fixed, p}).second);
        for (const MaskFrameEdge& e : f.Vertical())
            for (int p = e.start; p < e.end; ++p)
                EXPECT_TRUE(gotV.insert({e.fixed, p}).second);
        EXPECT_EQ(gotH, hUnits) << "round " << round;
        EXPECT_EQ(gotV, vUnits) << "round " << round;
    }
}

TEST(MaskFrame, StreamFormRoundTripsAndSwapsOnlyCounts)
{
    CPixMap m(PixRect{0, 0, 5, 4}, 1, nullptr, 0, nullptr, false);
    m.SetPixel(1, 1, 1);
    m.SetPixel(2, 1, 1);
    m.SetPixel(3, 3, 1);
    CPixMapMaskFrame f;
    f.Build(m);
    for (bool swap : {false, true}) {
        LHandleStream s;
        s.SetSwapBytes(swap);
        ASSERT_EQ(f.WriteToStream(s), 0);
        std::vector<uint8_t> bytes(static_cast<size_t>(s.GetLength()));
        s.SetPosition(0);
        int32_t n = static_cast<int32_t>(bytes.size());
        s.GetBytes(bytes.data(), n);
        const size_t V = f.Vertical().size();
        // The stream starts with the number of vertical edges, 4 here, as a four-byte value. Its
        // low byte comes first without swapping and last with it.
        EXPECT_EQ(bytes[swap ? 3 : 0], V);
        // The first edge's column (16 bits) is little-endian on either stream.
        EXPECT_EQ(bytes[4], uint8_t(f.Vertical()[0].fixed));
        EXPECT_EQ(bytes[5], 0);
        s.SetPosition(0);
        CPixMapMaskFrame g;
        // Reads from the same stream object, so the swap setting used for writing also applies to
        // the counts read back.
        g.ReadFromStream(s);
        EXPECT_EQ(g.Vertical(), f.Vertical());
        EXPECT_EQ(g.Horizontal(), f.Horizontal());
        EXPECT_EQ(g.RowIndex(), f.RowIndex());
        EXPECT_EQ(g.ColumnIndex(), f.ColumnIndex());
    }
    // Hostile forms: a negative count, an index past the edges, a short stream.
    const std::vector<std::vector<uint8_t>> bad = {
        {0xFF, 0xFF, 0xFF, 0xFF},
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0x10, 0, 0, 0, 1, 2},
    };
    // A count of four 0xFF bytes is -1, and 0x10 announces 16 edges with two bytes following. The
    // thrown type must be exactly int16_t, as a handler for it does not catch an int.
    for (const auto& b : bad) {
        LHandleStream s;
        int32_t n = static_cast<int32_t>(b.size());
        s.PutBytes(b.data(), n);
        s.SetPosition(0);
        CPixMapMaskFrame g;
        EXPECT_THROW(g.ReadFromStream(s), int16_t);
    }
}
