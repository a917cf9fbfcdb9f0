// The hinting of the older outline file kind (Type 1 values, stem hints by
// number into shared lists, replacement lists, images, second layers) and
// the zone and stem probes of ZNB files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Adds the value's bytes as they lie in memory, so the byte order is the machine's own: on a
// little-endian machine an int16_t of 700 becomes 0xBC 0x02.
template <typename T>
void Append(Bytes& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(reinterpret_cast<const uint8_t*>(&value)[i]);
}

// T sets the width of each number, so callers name it: left to deduction, {2, 1} would be ints and
// give eight bytes on common platforms, where int16_t gives four.
template <typename T>
Bytes Of(std::initializer_list<T> values)
{
    Bytes out;
    for (T v : values)
        Append(out, v);
    return out;
}

// Gives five bytes: x, y and the flag, which is 16 on the first node of each list below and 0 on
// the others.
Bytes OldNode(int16_t x, int16_t y, uint8_t flag)
{
    Bytes out = Of<int16_t>({x, y});
    out.push_back(flag);
    return out;
}

void Put(ZNBWriter& w, uint16_t key, const Bytes& b) { w.WriteRecord(key, b.data(), static_cast<int64_t>(b.size())); }

// The parts of an older-kind file a case may change.
struct OLDFILE
{
    // Numbers into the shared horizontal list count from 1, so {2, 1} takes its second stem first.
    Bytes stemNumbers = Of<int16_t>({2, 1});
    // Pairs of a code and a value. The test expects code 0 to be read as kind 255, 4096 as kind 1
    // and 4352 as kind 2.
    Bytes replacement = Of<int16_t>({0, 0, 4096, 1, 4352, 2});
    Bytes image;
    // Puts the shared stem lists before the glyph that refers to them instead of after it.
    bool listsFirst = false;
};

Bytes OlderFile(const OLDFILE& f)
{
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    // Byte 8 is the size of the header, 44; resize fills the rest with zeros.
    Bytes header = {0xFF, 'N', 'V', 'S', '\n', '\r', 1, 0, 44};
    header.resize(44, 0);
    EXPECT_TRUE(w.WriteBytes(header.data(), 44));
    w.WriteRecord(1, nullptr, 0);
    w.WriteRecord(4, nullptr, 0);
    // Type 1 values of master 0.
    w.WriteRecord(258, nullptr, 0);
    Put(w, 1100, Of<int16_t>({-15, 0, 700, 715}));
    Put(w, 1101, Of<int16_t>({-250, -240}));
    Put(w, 1104, Of<float>({0.0396f}));
    w.WriteShortRecord(1105, 9);
    w.WriteShortRecord(1106, 2);
    // Fractions are read as whole numbers, rounded to the nearest: 67.6 becomes 68 and 88.4 in the
    // next record 88.
    Put(w, 1107, Of<float>({67.6f}));
    Put(w, 1108, Of<float>({88.4f}));
    Put(w, 1109, Of<float>({67.6f, 72.0f}));
    Put(w, 1110, Of<float>({88.0f}));
    w.WriteShortRecord(1111, 1);
    w.WriteRecord(514, nullptr, 0);
    // A stem is a position and a width: horizontal stem 1 is (100, 50) and stem 2 is (600, 70),
    // vertical stem 1 is (40, 80).
    const auto lists = [&] {
        w.WriteRecord(260, nullptr, 0);
        Put(w, 1282, Of<int16_t>({100, 50, 600, 70}));
        Put(w, 1283, Of<int16_t>({40, 80}));
        w.WriteRecord(516, nullptr, 0);
    };
    if (f.listsFirst)
        lists();
    w.WriteRecord(259, nullptr, 0);
    w.WriteRecord(1230, nullptr, 0);
    w.WriteShortRecord(1200, 65);
    w.WriteStringRecord(1232, "A");
    Bytes nodes;
    for (const Bytes& n : {OldNode(0, 0, 16), OldNode(100, 0, 0), OldNode(100, 700, 0), OldNode(0, 700, 0)})
        nodes.insert(nodes.end(), n.begin(), n.end());
    Put(w, 1201, nodes);
    Bytes layer;
    for (const Bytes& n : {OldNode(10, 10, 16), OldNode(90, 10, 0)})
        layer.insert(layer.end(), n.begin(), n.end());
    Put(w, 1202, layer);
    Put(w, 1203, Of<int16_t>({700, -20}));
    Put(w, 1206, Of<int16_t>({0, 100}));
    Put(w, 1208, f.stemNumbers);
    // The offset of the horizontal stems comes after the numbers it applies to, so it cannot be
    // added while 1208 is being read: stem 2 at 600 ends up at 605, stem 1 at 105.
    w.WriteShortRecord(1212, 5);
    Put(w, 1209, Of<int16_t>({1}));
    w.WriteShortRecord(1216, 520);
    // An empty image means no 1223 record at all, not an empty one.
    if (!f.image.empty())
        Put(w, 1223, f.image);
    Put(w, 1290, f.replacement);
    w.WriteRecord(1231, nullptr, 0);
    w.WriteRecord(515, nullptr, 0);
    // In this order the glyph's numbers precede the lists, so they can be looked up only once the
    // lists have been read.
    if (!f.listsFirst)
        lists();
    w.WriteRecord(5, nullptr, 0);
    w.WriteRecord(2, nullptr, 0);
    return Bytes(ram.GetBuffer(), ram.GetBuffer() + ram.Size());
}

// A bitmap of the older kind: kind 0, the box (-5, 0) to (95, 20), 10 x 2 pixels, the first row's leftmost and
// ninth pixels set, the second row's second.
Bytes OldImage(uint16_t rowBytes, size_t rows)
{
    // The height is written as 2 whatever rows says, so OldImage(2, 1) lacks a row, and a rowBytes
    // of 1 has room for only 8 of the 10 pixels.
    Bytes b = Of<int16_t>({0, -5, 0, 95, 20, 10, 2, static_cast<int16_t>(rowBytes)});
    for (size_t r = 0; r < rows; ++r) {
        Bytes row(rowBytes, 0);
        // The leftmost pixel is the top bit of its byte: 0x80 sets pixel 0, 0x40 pixel 1, and 0x80
        // in the second byte pixel 8. rowBytes must be at least 1.
        row[0] = r == 0 ? 0x80 : 0x40;
        if (r == 0 && rowBytes > 1)
            row[1] = 0x80;
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// out takes over whatever font the reader made, after a failed read too, and frees the one it
// held.
int32_t ReadOld(const Bytes& file, std::unique_ptr<FONT>& out)
{
    TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    const int32_t ok = reader.ReadOldFont(raw, 0);
    out.reset(raw);
    return ok;
}

} // namespace

TEST(ZNBOldHinting, TypeOneValuesStemsReplacementImageAndLayerAreRead)
{
    // Both orders of glyph and stem lists must give the same values.
    for (const bool listsFirst : {false, true}) {
        OLDFILE f;
        f.listsFirst = listsFirst;
        f.image = OldImage(2, 2);
        std::unique_ptr<FONT> font;
        ASSERT_EQ(ReadOld(OlderFile(f), font), 1) << listsFirst;
        const MASTERVALUES* m0 = font->GetMasterHinting(0);
        ASSERT_NE(m0, nullptr);
        EXPECT_EQ(font->info.blueCounts[MASTERVALUES::kBlueValues], 4);
        EXPECT_EQ(m0->Value(MASTERVALUES::kBlueValues, 2), 700);
        EXPECT_EQ(font->info.blueCounts[MASTERVALUES::kOtherBlues], 2);
        EXPECT_EQ(m0->Value(MASTERVALUES::kOtherBlues, 0), -250);
        EXPECT_NEAR(m0->blueScale, 0.0396, 1e-6);
        EXPECT_EQ(m0->blueShift, 9);
        EXPECT_EQ(m0->blueFuzz, 2);
        EXPECT_EQ(m0->forceBold, 1);
        EXPECT_EQ(m0->stdHW, 68);
        EXPECT_EQ(m0->stdVW, 88);
        EXPECT_EQ(font->info.blueCounts[MASTERVALUES::kStemSnapH], 2);
        EXPECT_EQ(m0->Value(MASTERVALUES::kStemSnapH, 1), 72);
        // Each snap is a TrueType stem as well.
        ASSERT_EQ(font->tt.horizontalStems.size(), 2u);
        EXPECT_EQ(font->tt.horizontalStems[0].name, "Y: 68");
        EXPECT_EQ(font->tt.horizontalStems[1].width, 72);
        ASSERT_EQ(font->tt.verticalStems.size(), 1u);
        EXPECT_EQ(font->tt.verticalStems[0].name, "X: 88");

        ASSERT_EQ(font->GetGlyphCount(), 1);
        const GLYPH* a = font->GetGlyph(0);
        EXPECT_EQ(a->count, 4);
        EXPECT_EQ(a->advances[0].x, 520);
        ASSERT_NE(a->secondLayer, nullptr);
        EXPECT_EQ(a->secondLayer->count, 2);
        ASSERT_NE(a->guides, nullptr);
        ASSERT_EQ(a->guides->horizontal.size(), 2u);
        EXPECT_EQ(a->guides->horizontal[1].a, -20);
        ASSERT_NE(a->hints, nullptr);
        // Items 2 and 1 of the horizontal list moved by 5; item 1 of the
        // vertical list after the glyph's own vertical stem.
        ASSERT_EQ(a->hints->horizontal.size(), 2u);
        EXPECT_EQ(a->hints->horizontal[0].a, 605);
        EXPECT_EQ(a->hints->horizontal[0].b, 70);
        EXPECT_EQ(a->hints->horizontal[1].a, 105);
        ASSERT_EQ(a->hints->vertical.size(), 2u);
        EXPECT_EQ(a->hints->vertical[0].b, 100);
        // No offset is written for the vertical stems, so this one stays at 40.
        EXPECT_EQ(a->hints->vertical[1].a, 40);
        ASSERT_EQ(a->hints->replacement.size(), 3u);
        EXPECT_EQ(a->hints->replacement[0].kind, 255);
        EXPECT_EQ(a->hints->replacement[1].kind, 1);
        EXPECT_EQ(a->hints->replacement[2].kind, 2);
        EXPECT_EQ(a->hints->replacement[2].value, 2);
        ASSERT_EQ(a->image.width, 10);
        ASSERT_EQ(a->image.height, 2);
        EXPECT_EQ(a->image.GetPixel(0, 0), 1);
        EXPECT_EQ(a->image.GetPixel(8, 0), 1);
        EXPECT_EQ(a->image.GetPixel(1, 0), 0);
        EXPECT_EQ(a->image.GetPixel(1, 1), 1);
        EXPECT_EQ(a->imageBox.xMin, -5);
        EXPECT_EQ(a->imageBox.xMax, 95);
        EXPECT_EQ(a->imageBox.yMax, 20);
    }
}

TEST(ZNBOldHinting, DamagedHintRecordsFailTheRead)
{
    // Each change touches one field of a file that otherwise reads, so the failure comes from that
    // field. The list has two stems counted from 1, so 0 and 3 are both outside it; {1, 0, 2} is
    // one whole number and a lone byte; 7 is none of the codes 0, 4096 and 4352 that the default
    // list uses.
    const std::vector<std::pair<const char*, std::function<void(OLDFILE&)>>> cases = {
        {"stem number 0", [](OLDFILE& f) { f.stemNumbers = Of<int16_t>({0}); }},
        {"stem number past the list", [](OLDFILE& f) { f.stemNumbers = Of<int16_t>({3}); }},
        {"odd stem numbers", [](OLDFILE& f) { f.stemNumbers = {1, 0, 2}; }},
        {"replacement of another kind", [](OLDFILE& f) { f.replacement = Of<int16_t>({7, 0}); }},
        {"image rows short", [](OLDFILE& f) { f.image = OldImage(2, 1); }},
        {"image rows narrower than the width", [](OLDFILE& f) { f.image = OldImage(1, 2); }},
    };
    for (const auto& [what, change] : cases) {
        OLDFILE f;
        change(f);
        std::unique_ptr<FONT> font;
        EXPECT_EQ(ReadOld(OlderFile(f), font), 0) << what;
    }
    // An image of another kind is left out.
    OLDFILE f;
    // Two bytes holding kind 3 and nothing else: the read must succeed although no box or rows
    // follow.
    f.image = Of<int16_t>({3});
    std::unique_ptr<FONT> font;
    ASSERT_EQ(ReadOld(OlderFile(f), font), 1);
    EXPECT_EQ(font->GetGlyph(0)->image.width, 0);
    // Every cut reads without harm.
    f.image = OldImage(2, 2);
    // The image is back in place, so some of the cuts fall inside it as well.
    const Bytes file = OlderFile(f);
    for (size_t n = 0; n < file.size(); ++n) {
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(n));
        ZNBReader reader(&in);
        // Starts as null so that the delete below is valid whether or not the reader began a font;
        // the result itself is ignored.
        FONT* raw = nullptr;
        (void)reader.ReadOldFont(raw, 0);
        delete raw;
    }
}

TEST(ZNBOldHinting, ProbesReadZonesAndStemsOfAWrittenFile)
{
    auto source = std::make_unique<FONT>(1);
    source->info.fontName = "Probe-Regular";
    source->info.unitsPerEm = 1000;
    source->tt.topZones = {ZONE{700, 15, "cap"}, ZONE{500, 12, "x"}};
    source->tt.bottomZones = {ZONE{0, 15, "base"}};
    STEM thin(60, 1000);
    thin.name = "thin";
    thin.flags = 3;
    STEM wide(90, 1000);
    wide.name = "wide";
    source->tt.horizontalStems = {thin};
    source->tt.verticalStems = {wide, thin};
    auto* g = new GLYPH(1);
    g->SetName("A", 0);
    source->glyphs = {g};
    TTF_FILE_RAM ram(4096);
    {
        ZNBWriter w(&ram);
        ASSERT_EQ(w.WriteFont(source.get(), nullptr), 1);
    }
    const Bytes file(ram.GetBuffer(), ram.GetBuffer() + ram.Size());
    {
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
        ZNBReader reader(&in);
        // Each probe gets a new FONT, so the empty list checked at its end shows what the probe
        // left alone: the file holds both zones and stems.
        FONT font(1);
        ASSERT_TRUE(reader.ReadZones(font));
        EXPECT_EQ(font.tt.unitsPerEm, 1000);
        ASSERT_EQ(font.tt.topZones.size(), 2u);
        EXPECT_EQ(font.tt.topZones[1].position, 500);
        EXPECT_EQ(font.tt.topZones[1].name, "x");
        ASSERT_EQ(font.tt.bottomZones.size(), 1u);
        EXPECT_EQ(font.tt.bottomZones[0].width, 15);
        EXPECT_TRUE(font.tt.horizontalStems.empty());
    }
    {
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
        ZNBReader reader(&in);
        FONT font(1);
        ASSERT_TRUE(reader.ReadTrueTypeStems(font));
        ASSERT_EQ(font.tt.horizontalStems.size(), 1u);
        EXPECT_EQ(font.tt.horizontalStems[0].Equals(thin), 1);
        ASSERT_EQ(font.tt.verticalStems.size(), 2u);
        EXPECT_EQ(font.tt.verticalStems[0].Equals(wide), 1);
        EXPECT_EQ(font.tt.verticalStems[1].name, "thin");
        EXPECT_TRUE(font.tt.topZones.empty());
    }
    // A file without a zones record: the zone probe finds none.
    TTF_FILE_RAM bare(4096);
    {
        // Three nested pairs of records, 1 and 2, 4 and 5, 257 and 513, around a single value, the
        // 1000 units per em of record 1135.
        ZNBWriter w(&bare);
        ASSERT_TRUE(w.WriteFileHeader());
        w.WriteRecord(1, nullptr, 0);
        w.WriteRecord(4, nullptr, 0);
        w.WriteRecord(257, nullptr, 0);
        w.WriteShortRecord(1135, 1000);
        w.WriteRecord(513, nullptr, 0);
        w.WriteRecord(5, nullptr, 0);
        w.WriteRecord(2, nullptr, 0);
    }
    const Bytes none(bare.GetBuffer(), bare.GetBuffer() + bare.Size());
    TTF_FILE_RAM in(none.data(), static_cast<int64_t>(none.size()));
    ZNBReader reader(&in);
    FONT font(1);
    // False means that no zones were found, not that nothing was read: the units per em must be
    // 1000 after it all the same.
    EXPECT_FALSE(reader.ReadZones(font));
    EXPECT_EQ(font.tt.unitsPerEm, 1000);
}
