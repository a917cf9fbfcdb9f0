/*
 * Checks the record that holds a glyph's anchors, ligature carets and extra values: looking
 * anchors up by name, spacing carets, writing and reading the record as bytes, and reducing
 * several masters to one. The record goes out as three separate payloads, by Write, WritePositions
 * and WriteFlags, and the matching readers must run in that same order on one stream. Read builds
 * the anchors, while the other two readers only fill in anchors that exist already. The last test
 * hangs the record on a GLYPH and follows it through calls that make new masters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"

namespace {

// Stores the point twice, in x and y and as the position of master 0, so both views agree; a test
// that needs a second master adds positions[1] itself.
ANCHOR Named(const char* name, int16_t x, int16_t y)
{
    ANCHOR a;
    a.SetName(name);
    a.x.value = x;
    a.y.value = y;
    a.positions[0] = LPOINT{x, y};
    return a;
}

std::vector<uint8_t> Bytes(const BYTESTREAM& s) { return std::vector<uint8_t>(s.start, s.start + s.Tell()); }

} // namespace

TEST(GLYPHANCHORS, FindAnchorStripsTrailingDigits)
{
    GLYPHANCHORS g;
    g.anchors.push_back(Named("", 0, 0));
    g.anchors.push_back(Named("top10", 1, 1));
    g.anchors.push_back(Named("12", 2, 2));
    g.anchors.push_back(Named("top", 3, 3));
    // Stripping applies to the stored names and not to the one asked for: "top" with strip finds
    // "top10" at index 1 before the exact "top" at 3, while "top10" with strip finds nothing. A
    // name made of digits alone stays whole, so "12" still matches with strip and an empty name
    // does not.
    struct Case { const char* name; int32_t strip; int32_t index; } cases[] = {
        {"top", 1, 1}, {"top", 0, 3}, {"top10", 0, 1}, {"top10", 1, -1},
        {"12", 1, 2}, {"", 1, -1}, {"", 0, 0}, {"bottom", 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.FindAnchor(c.name, c.strip), c.index) << c.name << " " << c.strip;
    // Names are kept to 63 characters and compared over as many.
    ANCHOR longName;
    longName.SetName(std::string(80, 'a').c_str());
    EXPECT_EQ(std::string(longName.name).size(), 63u);
}

TEST(GLYPHANCHORS, LigatureCarets)
{
    GLYPHANCHORS g;
    // A count of n gives n - 1 carets, here at steps of 900 / 3 = 300.
    g.SetCaretCount(3, 900);
    ASSERT_EQ(g.CaretCount(), 2);
    EXPECT_EQ(g.carets[0].value, 300);
    EXPECT_EQ(g.carets[1].value, 600);
    EXPECT_EQ(g.carets[1].id, -1);
    g.SetCaretCount(3, 900); // already n - 1 carets
    EXPECT_EQ(g.CaretCount(), 2);
    // Lowering the count cuts carets off the end and leaves the first at 300 rather than spacing
    // them anew.
    g.SetCaretCount(2, 900);
    ASSERT_EQ(g.CaretCount(), 1);
    EXPECT_EQ(g.carets[0].value, 300);
    // Kept carets do not move: (900 - 300) / 3 = 200, which puts the new ones at 500 and 700.
    g.SetCaretCount(4, 900); // the rest from 300 split in three
    ASSERT_EQ(g.CaretCount(), 3);
    EXPECT_EQ(g.carets[1].value, 500);
    EXPECT_EQ(g.carets[2].value, 700);
    g.SetCaretCount(0, 900);
    EXPECT_EQ(g.CaretCount(), 0);
}

TEST(GLYPHANCHORS, PayloadsRoundTrip)
{
    GLYPHANCHORS empty;
    BYTESTREAM e;
    e.Allocate(16);
    e.growable = 1;
    empty.Write(e);
    EXPECT_EQ(Bytes(e), (std::vector<uint8_t>{139, 139, 139, 139})); // class, 0, 0, 0

    GLYPHANCHORS g;
    g.glyphClass = 2;
    g.anchors.push_back(Named("top", 250, 700));
    g.anchors.push_back(Named("bottom", -20, 3000));
    g.anchors[0].x.id = 4;
    g.anchors[0].positions[1] = LPOINT{260, 720};
    // 100000 here and 70000 below do not fit in 16 bits, and 65535 in values must not come back as
    // -1.
    g.anchors[1].positions[1] = LPOINT{-30, 100000};
    g.anchors[1].enabled = 0;
    g.anchors[1].extra = 70000;
    g.SetCaretCount(2, 800);
    g.values = {1, 65535};

    BYTESTREAM s;
    s.Allocate(16);
    s.growable = 1;
    g.Write(s);
    g.WritePositions(s, 2);
    g.WriteFlags(s);
    // The payloads carry no padding between them, so Remaining() at 0 after the three reads shows
    // that each reader took exactly what its writer put out.
    BYTESTREAM r;
    r.Attach(s.start, s.Tell());
    GLYPHANCHORS h;
    ASSERT_EQ(h.Read(r), 1);
    EXPECT_EQ(h.anchors[1].positions[0].y, 3000); // master 0 from the coordinates
    ASSERT_EQ(h.ReadPositions(r), 1);
    ASSERT_EQ(h.ReadFlags(r), 1);
    EXPECT_EQ(r.Remaining(), 0);
    EXPECT_EQ(h.glyphClass, 2);
    ASSERT_EQ(h.AnchorCount(), 2);
    EXPECT_STREQ(h.anchors[1].name, "bottom");
    EXPECT_EQ(h.anchors[0].x.id, 4);
    EXPECT_EQ(h.anchors[0].positions[1].y, 720);
    EXPECT_EQ(h.anchors[1].positions[1].y, 100000);
    EXPECT_EQ(h.anchors[1].enabled, 0);
    EXPECT_EQ(h.anchors[1].extra, 70000);
    ASSERT_EQ(h.CaretCount(), 1);
    EXPECT_EQ(h.carets[0].value, 400);
    EXPECT_EQ(h.values, (std::vector<uint16_t>{1, 65535}));
}

TEST(GLYPHANCHORS, ReadersRefuseWhatTheDataCannotHold)
{
    // Flags for three anchors when there are two: the third pair is dropped.
    GLYPHANCHORS g;
    g.anchors.push_back(Named("a", 0, 0));
    g.anchors.push_back(Named("b", 0, 0));
    // A byte from 32 to 246 stands for itself less 139, so this is a count of 3 and the pairs (0,
    // 1), (1, 2) and (1, 11), each an enabled mark and an extra value.
    const uint8_t flags[] = {142, 139, 140, 140, 141, 140, 150};
    BYTESTREAM f;
    f.Attach(flags, sizeof flags);
    ASSERT_EQ(g.ReadFlags(f), 1);
    EXPECT_EQ(g.AnchorCount(), 2);
    EXPECT_EQ(g.anchors[0].enabled, 0);
    EXPECT_EQ(g.anchors[1].extra, 2);

    // Counts beyond the bytes left, negative counts, cut data.
    const std::vector<std::vector<uint8_t>> bad = {
        {139, 255, 0x7F, 0xFF, 0xFF, 0xFF, 139},
        {139, 138},
        {139, 140, 142, 't', 'o', 'p', 139, 139},
        {139, 139, 255, 0x40, 0, 0, 0},
    };
    // In order: an anchor count of 2147483647, a count of -1, one anchor "top" whose data stops
    // after two numbers, and a caret count of 0x40000000.
    for (const auto& b : bad) {
        BYTESTREAM s;
        s.Attach(b.data(), static_cast<int32_t>(b.size()));
        GLYPHANCHORS h;
        // An anchor from before the read shows that a refused Read empties the record instead of
        // leaving old content behind.
        h.anchors.push_back(Named("old", 1, 1));
        EXPECT_EQ(h.Read(s), 0);
        EXPECT_EQ(h.AnchorCount(), 0);
    }
    const uint8_t positions[] = {255, 0x40, 0, 0, 0, 139, 139, 139};
    BYTESTREAM p;
    p.Attach(positions, sizeof positions);
    // The first number is 0x40000000 with three bytes left. Unlike Read, a refused ReadPositions
    // leaves the anchors in place.
    EXPECT_EQ(g.ReadPositions(p), 0);
    EXPECT_EQ(g.AnchorCount(), 2);
}

TEST(GLYPHANCHORS, SelectMasterAndGlyphMasters)
{
    GLYPHANCHORS g;
    g.anchors.push_back(Named("top", 100, 200));
    g.anchors[0].positions[1] = LPOINT{201, 300};
    MMWEIGHTS w;
    w.Init(2);
    w.SetEqual();
    // Index -1 with weights blends the masters: (100 + 201) / 2 = 150.5 and (200 + 300) / 2 = 250.
    // An index of 0 or more picks that master, and -1 without weights gives the first.
    GLYPHANCHORS mid(g, -1, &w, 2);
    EXPECT_EQ(mid.anchors[0].x.value, 150); // 150.5: halves down, as blends round
    EXPECT_EQ(mid.anchors[0].positions[0].y, 250);
    GLYPHANCHORS second(g, 1, nullptr, 2);
    EXPECT_EQ(second.anchors[0].x.value, 201);
    GLYPHANCHORS current(g, -1, nullptr, 2);
    EXPECT_EQ(current.anchors[0].positions[0].x, 100);

    // The glyph owns its record; new masters carry the anchors along.
    GLYPH glyph(2);
    glyph.anchors = new GLYPHANCHORS(g);
    // Two masters become four, the new pair repeating the old, so position 3 equals position 1.
    // The caller owns the returned glyph.
    std::unique_ptr<GLYPH> four(glyph.AddAxisMasters());
    ASSERT_NE(four, nullptr);
    ASSERT_NE(four->anchors, nullptr);
    EXPECT_EQ(four->anchors->anchors[0].positions[3].x, 201);
    const int32_t pairs[1][2] = {{0, 1}};
    std::unique_ptr<GLYPH> one(glyph.InterpolateMasterPairs(1, pairs, 0.5));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->anchors->anchors[0].positions[0].y, 250);
}
