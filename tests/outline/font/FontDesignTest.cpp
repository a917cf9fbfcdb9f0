// Design space, font-creation parameters and stamps, TrueType information
// copies, stored tables, stem thresholds and zone deltas.
#include <gtest/gtest.h>

#include "outline/engine/BYTESTREAM.h"
#include "outline/font/CODEPAGE.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

// The calls on space build on one another, so their order matters: the master counts and the names
// "Wt0 " and "Wt1 " hold just for the axes added up to that point.
TEST(MMAXES, AxesMastersAndMaps)
{
    MMAXIS axis;
    axis.Init("Weight");
    EXPECT_EQ(axis.tag, "Wt");
    axis.Init("Contrast");
    EXPECT_EQ(axis.tag, "Co");

    MMAXES space;
    EXPECT_EQ(space.masterCount, 1);
    EXPECT_EQ(space.masters[0].name, "Untitled");
    space.AddAxis("weight");
    EXPECT_EQ(space.masterCount, 2);
    EXPECT_EQ(space.masters[0].name, "Wt0 ");
    EXPECT_EQ(space.masters[1].name, "Wt1 ");
    // The first axis starts out mapping design 0..1000 to 0..1, so 500 gives 0.5. The mapping goes
    // on past its last point instead of clamping: 1500 gives 1.5.
    EXPECT_DOUBLE_EQ(space.DesignToNormal(0, 500), 0.5);
    EXPECT_DOUBLE_EQ(space.DesignToNormal(0, 1500), 1.5);
    // 0.4996 is 499.6 on the design scale, and the expected 0.5 is the whole unit 500, so this
    // path rounds where DesignToNormal does not.
    EXPECT_DOUBLE_EQ(space.MapAxisValue(0, 0.4996), 0.5);
    space.AddAxis("width");
    EXPECT_EQ(space.masterCount, 4);
    space.AddAxis("a");
    space.AddAxis("b");
    EXPECT_EQ(space.masterCount, 16);
    // Four axes with 16 masters are the limit: a fifth AddAxis returns 4 and leaves the master
    // count alone.
    EXPECT_EQ(space.AddAxis("e"), 4);
    EXPECT_EQ(space.masterCount, 16);

    // Design coordinates to weights and back.
    MMAXES two;
    two.AddAxis("weight");
    two.AddAxis("width");
    // A point is a pair of design and normal coordinate, so this ends the weight axis at design
    // 1000 and normal 1.
    two.points[0][1] = {1000.0, 1.0};
    MMWEIGHTS w;
    // The four masters share the weight of one position, so the weights must add up to 1 whatever
    // the design coordinates are.
    two.GetMasterWeights({250, 750, 0, 0}, w);
    double sum = 0;
    for (int m = 0; m < 4; ++m)
        sum += w.x[m];
    EXPECT_NEAR(sum, 1.0, 1e-12);
    std::array<double, 4> design{};
    two.WeightsToDesign(w, design);
    EXPECT_NEAR(design[0], 250, 1e-9);
    EXPECT_NEAR(design[1], 750, 1e-9);
    // The name is built from the weights alone, so it needs the same way back to 250 and 750 as
    // WeightsToDesign. The lower-case axis tags follow the values, and the last argument separates
    // the pieces.
    EXPECT_EQ(two.MakeInstanceFileName("Sans", w, "-"), "Sans_250-wt-750-wd");
}

TEST(MMAXES, DegenerateMapsDoNotDivideByZero)
{
    // Interpolation divides by the distance between two points. Each setup below makes that
    // distance zero for one of the three mappings, and the result must still be a finite number.
    MMAXES space;
    space.AddAxis("weight");
    space.points[0][1] = {0.0, 1.0}; // both points at design 0
    EXPECT_TRUE(std::isfinite(space.DesignToNormal(0, 500)));
    space.points[0][1] = {1000.0, 0.0}; // both at normal 0
    EXPECT_TRUE(std::isfinite(space.NormalToDesign(0, 0.5)));
    space.axes[0].map = {{0, 0}, {0, 1000}};
    EXPECT_TRUE(std::isfinite(space.MapAxisValue(0, 0.5)));
    space.axes[0].map.clear();
    // With no map entries the result is 0, not the value passed in.
    EXPECT_DOUBLE_EQ(space.MapAxisValue(0, 0.5), 0.0);
}

TEST(FONTPARAMS, TaggedStream)
{
    FONTPARAMS a;
    a.Set(2, 77);
    // Fractional parameters are kept as integers in units of 1/10000: 1.25 is stored as 12500,
    // which is what Get(12) returns after reading.
    a.SetFloat(12, 1.25);
    BYTESTREAM out;
    out.InitAlloc(16);
    out.growable = 1;
    ASSERT_EQ(a.Write(out), 1);
    BYTESTREAM in;
    // The reader works directly on the bytes that out holds, so it is detached once the reading is
    // done and out remains their owner.
    in.Attach(out.start, out.Tell());
    FONTPARAMS b;
    EXPECT_EQ(b.Read(in), 1);
    in.Detach();
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.Get(12), 12500);
    // Parameters 13 and 20 were not set in a, so these are the defaults a new FONTPARAMS starts
    // with.
    EXPECT_EQ(b.Get(13), 20000);
    EXPECT_EQ(b.Get(20), 65287);

    // The byte 100 ends the list. A stream holding nothing else is a valid one and leaves the
    // defaults in place.
    const uint8_t onlyEnd[] = {100};
    BYTESTREAM e;
    e.Attach(onlyEnd, 1);
    FONTPARAMS c;
    EXPECT_EQ(c.Read(e), 1);
    e.Detach();
    EXPECT_TRUE(c == FONTPARAMS());

    // An entry is a tag byte followed by an integer. Tag 7 is taken, the unknown tag 60 stops the
    // reading, and so the 9 stored for tag 8 is not reached: parameter 8 keeps its default 20.
    // Read still returns 1, although no end tag was met.
    BYTESTREAM odd;
    odd.InitAlloc(8);
    odd.growable = 1;
    odd.PutByte(7);
    odd.PutInt(5);
    odd.PutByte(60);
    odd.PutInt(9);
    odd.PutByte(8);
    odd.PutInt(9);
    BYTESTREAM oddIn;
    oddIn.Attach(odd.start, odd.Tell());
    FONTPARAMS d;
    EXPECT_EQ(d.Read(oddIn), 1);
    oddIn.Detach();
    EXPECT_EQ(d.Get(7), 5);
    EXPECT_EQ(d.Get(8), 20);
    d.Set(13, 3);
    // The integer 3 read as a fraction is 3 / 10000.
    EXPECT_DOUBLE_EQ(d.GetFloat(13), 0.0003);
}

TEST(FILESTAMP, CurrentUntilTheListsChange)
{
    FONT font(0);
    // Both low bits of the mode are set, and the two flag queries below must each report one of
    // them.
    font.codePageMode = 3;
    FILESTAMP stamp;
    stamp.Capture(font, 5);
    EXPECT_EQ(stamp.FlagBit0(), 1);
    EXPECT_EQ(stamp.FlagBit1(), 1);
    EXPECT_EQ(stamp.IsCurrent(), 1);
    BYTESTREAM out;
    out.InitAlloc(8);
    out.growable = 1;
    stamp.Write(out);
    BYTESTREAM in;
    in.Attach(out.start, out.Tell());
    FILESTAMP back;
    back.Read(in);
    in.Detach();
    EXPECT_EQ(back.extra, 5);
    EXPECT_EQ(back.codePages, GetCodePageCount());
    // A stamp is current while its counts match the lists in use, so a code page count that is off
    // by one is enough to make it stale.
    back.codePages += 1;
    EXPECT_EQ(back.IsCurrent(), 0);

    FONTEXTRA x;
    // The values sit where a wrong width or sign would show: a negative number, 65535 among the
    // shorts and a byte at the far end of block6.
    x.value = -7;
    x.shorts = {1, 2, 3, 65535, 5, 6};
    x.block6[5] = 0xAB;
    x.bytes = {9, 8, 7};
    BYTESTREAM xo;
    xo.InitAlloc(8);
    xo.growable = 1;
    x.Write(xo);
    BYTESTREAM xi;
    xi.Attach(xo.start, xo.Tell());
    FONTEXTRA y;
    EXPECT_EQ(y.Read(xi), 1);
    xi.Detach();
    EXPECT_TRUE(x == y);
}

TEST(TTINFO, CopyGroupsAndNameRecords)
{
    TTINFO a;
    a.SetDefaults(1000);
    a.SetNameRecord(3, 1, 1033, 1, "Family");
    // The same four ids find the record already there. Its text is replaced, 5 characters for
    // "Other" against 6 for "Family", and no second record is added.
    EXPECT_EQ(a.SetNameRecord(3, 1, 1033, 1, "Other"), 0);
    ASSERT_EQ(a.nameRecords.size(), 1u);
    EXPECT_EQ(a.nameRecords[0].text.size(), 5u);
    TTINFO b;
    // A mask of 0 copies none of the groups checked here: 2048 is the value b was created with.
    b.CopyFrom(a, 0);
    EXPECT_TRUE(b.nameRecords.empty());
    EXPECT_EQ(b.unitsPerEm, 2048);
    b.CopyFrom(a, 0x100);
    EXPECT_EQ(b.unitsPerEm, 1000);
    EXPECT_EQ(b.os2[0], 1433); // the sizes stay those for 2048 units
    // Bit 0x04 brings the name records and 0x100 the units per em, so a caller has to ask for the
    // names separately.
    b.CopyFrom(a, 0x104);
    EXPECT_EQ(b.nameRecords.size(), 1u);
}

TEST(TTINFO, StemThresholdsAndZoneDeltas)
{
    TTINFO t;
    for (int16_t v : {20, 21, 40}) {
        STEM s;
        s.thresholds[0] = v;
        t.horizontalStems.push_back(s);
    }
    // Thresholds that nearly agree are pulled together: 21 becomes 20 like its neighbour, while 40
    // is too far away and stays.
    t.UnifyStemThresholds();
    EXPECT_EQ(t.horizontalStems[0].thresholds[0], 20);
    EXPECT_EQ(t.horizontalStems[1].thresholds[0], 20);
    EXPECT_EQ(t.horizontalStems[2].thresholds[0], 40);
    t.SetZoneDelta(3, 12, 8);
    EXPECT_EQ(t.FindZoneDelta(3, 12), 0);
    // A delta of 0 means no correction, so setting it removes the entry instead of storing a zero.
    t.SetZoneDelta(3, 12, 0);
    EXPECT_TRUE(t.zoneDeltas.empty());

    FONT font(0);
    // The count is in values, not zones: four values make the two zones (-15, 0) and (700, 715).
    font.info.blueCounts[0] = 4;
    const int32_t blues[] = {-15, 0, 700, 715};
    for (int i = 0; i < 4; ++i)
        font.masterValues[0].Value(MASTERVALUES::kBlueValues, i) = blues[i];
    font.ComputeZoneDeltas();
    // Zone 1 (700, 15): its top pixel edge differs from its bottom at some sizes.
    bool any = false;
    for (const ZONEDELTA& d : font.tt.zoneDeltas) {
        EXPECT_EQ(d.zone, 1);
        EXPECT_EQ(d.delta, 8);
        any = true;
    }
    // An empty list would pass the loop above without a single check, so this makes sure that
    // deltas were computed.
    EXPECT_TRUE(any);
}

TEST(FONT, StoredTables)
{
    FONT font(0);
    TABLEDATA cvt;
    cvt.tag = static_cast<int32_t>(0x63767420); // "cvt "
    TABLEDATA gpos;
    // The tag packs four ASCII letters with the first in the highest byte, here "GPOS".
    gpos.tag = static_cast<int32_t>(0x47504F53);
    font.tables = {cvt, gpos};
    // A name shorter than four letters matches the tag padded with a space.
    EXPECT_EQ(font.FindTableBlock("cvt"), 0);
    // With 1 the layout tables are counted but kept, and with 0 they are removed. The cvt table is
    // not a layout table and survives both calls.
    EXPECT_EQ(font.RemoveLayoutTables(1), 1);
    EXPECT_EQ(font.tables.size(), 2u);
    EXPECT_EQ(font.RemoveLayoutTables(0), 1);
    EXPECT_EQ(font.tables.size(), 1u);
    EXPECT_EQ(font.RemoveLayoutTables(0), 0);
}

TEST(FONT, PrepareForTrueType)
{
    StandardNames names;
    FONT font(0);
    font.mapMode = FONT::kMapGlyphOrder;
    font.MapGlyphOrder();
    font.info.fontName = "My Font Bold";
    GLYPH* a = MakeGlyph("A", {0x41});
    a->advances[0].x = 600; // not taken for an empty zero-width glyph
    font.glyphs.push_back(a);
    font.glyphs.push_back(MakeGlyph(".notdef"));
    GLYPH* space = MakeGlyph("space", {0x20});
    space->advances[0].x = 250;
    font.glyphs.push_back(space);
    // The glyphs were pushed straight into the list, so the map is built again before the
    // preparation relies on it.
    font.MapGlyphOrder();
    EXPECT_EQ(font.PrepareForTrueType(0x40), 1);
    EXPECT_EQ(font.info.fontName, "MyFontBold");
    std::vector<std::string> order;
    for (GLYPH* g : font.glyphs)
        order.push_back(g->name);
    // "A" was first in the list. The preparation moves .notdef to the front, creates .null and CR
    // behind it and puts space before the other glyphs.
    EXPECT_EQ(order, (std::vector<std::string>{".notdef", ".null", "CR", "space", "A"}));
    EXPECT_EQ(font.GetGlyph(1)->advances[0].x, 0);
    // CR takes the advance of the space, 250, while .null has no width.
    EXPECT_EQ(font.GetGlyph(2)->advances[0].x, 250);
    EXPECT_EQ(CheckFont(font), "");

    FONT symbol(0);
    // Charset 2 is the Windows symbol set, whose codes lie in the private range from 0xF000, so
    // the space that gets created is coded 0xF000 + 0x20.
    symbol.info.windowsCharset = 2;
    symbol.mapMode = FONT::kMapGlyphOrder;
    symbol.MapGlyphOrder();
    symbol.glyphs.push_back(MakeGlyph(".notdef"));
    symbol.glyphs.push_back(MakeGlyph("NUL"));
    symbol.MapGlyphOrder();
    symbol.PrepareForTrueType(0x08);
    int32_t i = -1;
    ASSERT_EQ(symbol.FindGlyph("space", i, 0), 1);
    EXPECT_EQ(symbol.GetGlyph(i)->GetUnicode(0), 0xF020);
    EXPECT_EQ(symbol.GetGlyph(i)->advances[0].x, 500);
    // "NUL" is accepted as the null glyph in second place and keeps its name.
    EXPECT_STREQ(symbol.GetGlyph(1)->name, "NUL");
}
