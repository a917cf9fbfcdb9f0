// Staged glyphs of a ZNB file (raw main-font glyphs and second-font glyphs),
// the default glyph's name and the glyph values block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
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
using Record = std::pair<uint16_t, Bytes>;

Bytes Contents(TTF_FILE_RAM& ram) { return Bytes(ram.GetBuffer(), ram.GetBuffer() + ram.Size()); }

// Appends the low bytes of v, lowest first, and drops the rest. A negative value cast to 16 bits
// keeps its two's complement form: -30 becomes E2 FF.
void Put(Bytes& b, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies the bit pattern of the double instead of converting its value, so the 8 bytes hold it
// exactly: 1.0 becomes six zero bytes, then F0 3F.
void PutDouble(Bytes& b, double d)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    Put(b, bits, 8);
}

// Writes each value in the same width, so records of mixed widths are joined from several calls
// with Concat. With a width of 2, a key and a length together make a short record header.
Bytes Le(std::initializer_list<int32_t> values, int bytes)
{
    Bytes b;
    for (int32_t v : values)
        Put(b, static_cast<uint32_t>(v), bytes);
    return b;
}

// One component of a one-master glyph, 2 + 2 + 8 + 8 + 4 = 24 bytes. The offsets and scales come
// first and the slot of the glyph it refers to comes last.
Bytes Component(int16_t dx, int16_t dy, double sx, double sy, int32_t glyph)
{
    Bytes b;
    Put(b, static_cast<uint16_t>(dx), 2);
    Put(b, static_cast<uint16_t>(dy), 2);
    PutDouble(b, sx);
    PutDouble(b, sy);
    Put(b, static_cast<uint32_t>(glyph), 4);
    return b;
}

// A packed one-master node: kind, flag byte, points.
Bytes PackedNode(uint8_t kind, std::initializer_list<SPOINT> points)
{
    Bytes b{kind, 0};
    // Each point adds 4 bytes to the 2 in front, so a move or a line takes 6 bytes and a curve
    // with three points takes 14.
    for (SPOINT p : points) {
        Put(b, static_cast<uint16_t>(p.x), 2);
        Put(b, static_cast<uint16_t>(p.y), 2);
    }
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Runs the producer on a fresh stream and copies out just the bytes up to the write position,
// giving the payload of an encoded record without a file around it.
Bytes Encoded(const std::function<void(BYTESTREAM&)>& produce)
{
    BYTESTREAM s;
    s.InitAlloc(4096);
    produce(s);
    return Bytes(s.start, s.start + s.Tell());
}

// A file with one plain glyph "base" in slot 0, then the records.
Bytes FileWith(const std::vector<Record>& records, const std::function<void(ZNBWriter&)>& more = nullptr)
{
    FONT font(1);
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    EXPECT_TRUE(w.WriteFileHeader());
    EXPECT_TRUE(w.WriteRecord(1, nullptr, 0));
    EXPECT_TRUE(w.WriteRecord(4, nullptr, 0));
    EXPECT_EQ(w.WriteMasters(&font), 1);
    // The base glyph takes slot 0, so a glyph described by the records lands in slot 1, and
    // component references to glyph 0 have a target.
    GLYPH base(1);
    base.SetName("base", 0);
    // The encoder is shared by all encoded records of the writer. It is rewound before a glyph is
    // written so that the record holds this glyph alone.
    w.Encoder().Rewind();
    base.Write(w.Encoder());
    EXPECT_TRUE(w.WriteEncodedRecord(2001));
    for (const Record& r : records)
        EXPECT_TRUE(w.WriteRecord(r.first, r.second.data(), static_cast<int64_t>(r.second.size())));
    // The callback writes through the same writer, after the records and still before the closing
    // records 5 and 2.
    if (more)
        more(w);
    EXPECT_TRUE(w.WriteRecord(5, nullptr, 0));
    EXPECT_TRUE(w.WriteRecord(2, nullptr, 0));
    return Contents(ram);
}

// Reads a file into fonts owned by the caller and returns the reader's result, 1 or 0 in these
// tests. Without a second pointer the reader is given null for the second font.
int32_t Read(const Bytes& b, std::unique_ptr<FONT>& font, std::unique_ptr<FONT>* second = nullptr)
{
    TTF_FILE_RAM in(b.data(), static_cast<int64_t>(b.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    FONT* rawSecond = nullptr;
    const int32_t ok = reader.ReadFont(raw, second != nullptr ? &rawSecond : nullptr, 0);
    // Ownership is taken before the result is looked at, so a font left behind by a failed read is
    // freed too. A font from an earlier call is deleted here.
    font.reset(raw);
    if (second != nullptr)
        second->reset(rawSecond);
    return ok;
}

// The records of a raw glyph with every part, before its closing 1231.
std::vector<Record> RawGlyph()
{
    // The three nodes take 6 + 6 + 14 = 26 bytes, and their number must agree with the 3 in record
    // 1249.
    const Bytes nodes = Concat({PackedNode(NODE_MOVE, {{10, 0}}), PackedNode(NODE_LINE, {{300, 700}}),
                                PackedNode(NODE_CURVE, {{590, 0}, {400, 500}, {500, 200}})});
    // The order matters: AWriterOfRawGlyphsStagesThemAsRead expects the writer to produce these
    // records in the same sequence. Stems in 1242 and 1243 are pairs of 16-bit values, guides in
    // 1244 and 1245 are single ones, and an item of 1520 is a 2-byte kind with a 4-byte value, so
    // its two items take 12 bytes.
    return {
        {1236, {}},
        {1235, Le({1}, 2)},
        {1249, Le({3}, 2)},
        {1248, Le({640, -30}, 2)},
        {1238, nodes},
        {1242, Le({0, 20, 680, 21}, 2)},
        {1243, Le({100, 80}, 2)},
        {1520, Concat({Le({1}, 2), Le({-70000}, 4), Le({255}, 2), Le({2}, 4)})},
        {1244, Le({250, -12}, 2)},
        {1245, Le({333}, 2)},
        {1232, Bytes{'r', 'a', 'w'}},
        {1251, Concat({Component(-5, 7, 0.5, 2.0, 0), Component(40, 0, 1.0, 1.0, 0)})},
    };
}

TEST(ZNBStagedGlyph, ARawGlyphKeepsEveryPart)
{
    std::vector<Record> records = RawGlyph();
    records.push_back({1231, {}});
    std::unique_ptr<FONT> font;
    ASSERT_EQ(Read(FileWith(records), font), 1);
    ASSERT_EQ(font->GetGlyphCount(), 2);
    const GLYPH* g = font->GetGlyph(1);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "raw");
    EXPECT_EQ(g->advances[0].x, 640);
    EXPECT_EQ(g->advances[0].y, -30);
    ASSERT_EQ(g->count, 3);
    // The first byte of a packed node is its kind, as PackedNode wrote it.
    EXPECT_EQ(g->GetNode(0)[0], NODE_MOVE);
    EXPECT_EQ(g->GetNode(2)[0], NODE_CURVE);
    EXPECT_EQ(Node::GetPoint(g->GetNode(1), 1, 0, 0).y, 700);
    // Point index 2 is the last of the curve's three points, (500, 200).
    EXPECT_EQ(Node::GetPoint(g->GetNode(2), 1, 2, 0).x, 500);

    ASSERT_NE(g->hints, nullptr);
    // Record 1242 fills the horizontal stems and 1243 the vertical ones; the second pair of 1242
    // is 680, 21.
    ASSERT_EQ(g->hints->horizontal.size(), 2u);
    EXPECT_EQ(g->hints->horizontal[1].a, 680);
    EXPECT_EQ(g->hints->horizontal[1].b, 21);
    ASSERT_EQ(g->hints->vertical.size(), 1u);
    EXPECT_EQ(g->hints->vertical[0].b, 80);
    ASSERT_EQ(g->hints->replacement.size(), 2u);
    EXPECT_EQ(g->hints->replacement[0].kind, 1);
    // -70000 lies outside the 16-bit range, so this fails if the value is read with fewer than its
    // 4 bytes.
    EXPECT_EQ(g->hints->replacement[0].value, -70000);
    EXPECT_EQ(g->hints->replacement[1].kind, 255);

    ASSERT_NE(g->guides, nullptr);
    // Each 16-bit value of record 1244 becomes a horizontal guide of its own, so 250, -12 gives
    // two guides, while record 1245 gives one vertical guide.
    ASSERT_EQ(g->guides->horizontal.size(), 2u);
    EXPECT_EQ(g->guides->horizontal[1].a, -12);
    ASSERT_EQ(g->guides->vertical.size(), 1u);
    EXPECT_EQ(g->guides->vertical[0].a, 333);

    ASSERT_NE(g->components, nullptr);
    ASSERT_EQ(g->components->size(), 2u);
    const COMPONENT& c = g->components->front();
    EXPECT_EQ(c.glyph, 0);
    ASSERT_EQ(c.masters.size(), 1u);
    EXPECT_EQ(c.masters[0].dx, -5);
    EXPECT_EQ(c.masters[0].dy, 7);
    // Exact comparison is fine here, since 0.5 and 2.0 have exact binary forms and the record
    // carries all 8 bytes of each.
    EXPECT_EQ(c.masters[0].sx, 0.5);
    EXPECT_EQ(c.masters[0].sy, 2.0);
}

// A writer whose glyphs are not encoded stages each glyph raw: the glyph read
// from the hand-made records is written back as the same records, and the
// file reads back with the same glyph.
TEST(ZNBStagedGlyph, AWriterOfRawGlyphsStagesThemAsRead)
{
    std::vector<Record> records = RawGlyph();
    records.push_back({1231, {}});
    std::unique_ptr<FONT> font;
    ASSERT_EQ(Read(FileWith(records), font), 1);
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    // Must be set before WriteFont. With the writer's default the main font's glyphs go out as
    // encoded 2001 records instead.
    w.encodedGlyphs = false;
    ASSERT_EQ(w.WriteFont(font.get(), nullptr), 1);
    const Bytes file = Contents(ram);
    Bytes expected;
    for (const Record& r : records) {
        // All payloads here are far below 65536 bytes, so each record has the short header: a
        // 2-byte key and a 2-byte length.
        const Bytes header = Le({r.first, static_cast<int32_t>(r.second.size())}, 2);
        expected.insert(expected.end(), header.begin(), header.end());
        expected.insert(expected.end(), r.second.begin(), r.second.end());
    }
    // Searches for the whole run of records from 1236 to 1231, so a changed order, an extra record
    // in between or a different length makes it fail.
    EXPECT_NE(std::search(file.begin(), file.end(), expected.begin(), expected.end()), file.end());
    std::unique_ptr<FONT> back;
    ASSERT_EQ(Read(file, back), 1);
    ASSERT_EQ(back->GetGlyphCount(), 2);
    EXPECT_STREQ(back->GetGlyph(0)->name, "base");
    // Writing the font that was read back must give the same file byte for byte, which also covers
    // the parts outside the raw glyph.
    TTF_FILE_RAM again(4096);
    ZNBWriter w2(&again);
    w2.encodedGlyphs = false;
    ASSERT_EQ(w2.WriteFont(back.get(), nullptr), 1);
    EXPECT_EQ(Contents(again), file);
}

TEST(ZNBStagedGlyph, OlderAndEncodedPartsOfAStagedGlyph)
{
    // The hints and guides are built as objects and stored with their own Write, so records 2003
    // and 2004 carry the encoded form rather than the raw items of RawGlyph.
    GLYPHHINTS hints(1);
    hints.horizontal.push_back(ITEM4A{-15, 30});
    hints.replacement.push_back(ITEM6A{2, 1});
    HINTDATA guides(1);
    guides.vertical.push_back(ITEM4A{77, 3});
    const std::vector<Record> records = {
        {1236, {}},
        {1235, Le({1}, 2)},
        {1237, Le({512}, 2)},
        {2003, Encoded([&](BYTESTREAM& s) { hints.Write(s); })},
        {2004, Encoded([&](BYTESTREAM& s) { guides.Write(s); })},
        {2007, Bytes{1, 2, 3}}, // skipped
        {1232, Bytes{'o'}},
        {1231, {}},
    };
    std::unique_ptr<FONT> font;
    ASSERT_EQ(Read(FileWith(records), font), 1);
    ASSERT_EQ(font->GetGlyphCount(), 2);
    const GLYPH* g = font->GetGlyph(1);
    // Record 1237 gives the horizontal advance alone, one 16-bit value per master, where 1248
    // gives an x and a y.
    EXPECT_EQ(g->advances[0].x, 512);
    ASSERT_NE(g->hints, nullptr);
    ASSERT_EQ(g->hints->horizontal.size(), 1u);
    EXPECT_EQ(g->hints->horizontal[0].a, -15);
    ASSERT_EQ(g->hints->replacement.size(), 1u);
    ASSERT_NE(g->guides, nullptr);
    ASSERT_EQ(g->guides->vertical.size(), 1u);
    EXPECT_EQ(g->guides->vertical[0].a, 77);
    // The second value of a guide survives in the encoded form; the raw records 1244 and 1245 have
    // room for the position only.
    EXPECT_EQ(g->guides->vertical[0].b, 3);
}

TEST(ZNBStagedGlyph, DamagedStagedRecordsFailTheRead)
{
    // One change to the records of RawGlyph and the result expected from the read. Key 0 changes
    // nothing, which proves that the undamaged glyph reads.
    struct Case
    {
        const char* what;
        uint16_t key;  // the record replaced, or added before 1231
        Bytes payload;
        int32_t result;
    };
    // Most payloads break an item size: 4 bytes for a stem, 6 for a replacement item, 2 for a
    // guide, 24 for a component. Three advance values do not make the one x, y pair of a single
    // master. Names are tried on both sides of the 40-byte limit. The byte 139 + 5 encodes the
    // number 5, and nothing follows it.
    const Case cases[] = {
        {"as written", 0, {}, 1},
        {"two masters", 1235, Le({2}, 2), 0},
        {"more nodes declared than held", 1249, Le({4}, 2), 0},
        {"a node of unknown kind", 1238, PackedNode(0x31, {{1, 1}}), 0},
        {"a node cut by the end", 1238, Bytes{NODE_LINE, 0, 1, 0, 2}, 0},
        {"advances of another size", 1248, Le({1, 2, 3}, 2), 0},
        {"stems of 3 bytes", 1242, Bytes{1, 2, 3}, 0},
        {"replacement items of 5 bytes", 1520, Bytes{1, 2, 3, 4, 5}, 0},
        {"guides of an odd size", 1245, Bytes{1, 2, 3}, 0},
        {"components of 23 bytes", 1251, Bytes(23, 0), 0},
        {"a 41-byte name", 1232, Bytes(41, 'n'), 0},
        {"a 40-byte name", 1232, Bytes(40, 'n'), 1},
        {"widths of 3 bytes", 1237, Bytes{1, 2, 3}, 0},
        {"encoded hints cut short", 2003, Bytes{139 + 5}, 0},
    };
    for (const Case& c : cases) {
        // Starts from a fresh copy for each case, so damage does not carry over to the next one.
        std::vector<Record> records = RawGlyph();
        bool replaced = false;
        for (Record& r : records)
            if (r.first == c.key) {
                r.second = c.payload;
                replaced = true;
            }
        // Keys that RawGlyph does not use, 1237 and 2003, are added at its end. Key 0 must not
        // become a record.
        if (!replaced && c.key != 0)
            records.push_back({c.key, c.payload});
        // The closing record comes last, so an added record still belongs to the glyph.
        records.push_back({1231, {}});
        std::unique_ptr<FONT> font;
        EXPECT_EQ(Read(FileWith(records), font), c.result) << c.what;
    }
    // A staged glyph must open with its masters, its node count or its nodes.
    std::unique_ptr<FONT> font;
    EXPECT_EQ(Read(FileWith({{1236, {}}, {1232, Bytes{'a'}}, {1231, {}}}), font), 0);
    // Nor may it run into the end of the font.
    EXPECT_EQ(Read(FileWith({{1236, {}}, {1235, Le({1}, 2)}}), font), 0);
}

TEST(ZNBStagedGlyph, ASecondFontCompositeKeepsItsComponents)
{
    FONT font(1);
    FONT second(1);
    auto* base = new GLYPH(1);
    base->SetName("b", 0);
    auto* composite = new GLYPH(1);
    composite->SetName("bb", 0);
    composite->advances[0].x = 900;
    composite->components = new std::vector<COMPONENT>(2);
    // Reset(1) has to give one master with no offset and scales of 1, because the first item of
    // the expected record is built from those values.
    for (COMPONENT& c : *composite->components)
        c.Reset(1);
    (*composite->components)[0].glyph = 0;
    (*composite->components)[1] = COMPONENT{0, {COMPONENTMASTER{450, -3, 1.25, 0.75}}};
    second.glyphs = {base, composite};

    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    ASSERT_EQ(w.WriteFont(&font, &second), 1);
    const Bytes file = Contents(ram);
    // The components record follows the name, 24 bytes an item.
    const Bytes record = Concat({Le({1251, 48}, 2), Component(0, 0, 1.0, 1.0, 0), Component(450, -3, 1.25, 0.75, 0),
                                 Le({1231, 0}, 2)});
    const Bytes name = Concat({Le({1232, 2}, 2), Bytes{'b', 'b'}});
    const Bytes expected = Concat({name, record});
    EXPECT_NE(std::search(file.begin(), file.end(), expected.begin(), expected.end()), file.end());

    std::unique_ptr<FONT> back, backSecond;
    ASSERT_EQ(Read(file, back, &backSecond), 1);
    ASSERT_NE(backSecond, nullptr);
    ASSERT_EQ(backSecond->GetGlyphCount(), 2);
    // A glyph without components reads back with a null pointer, not an empty vector.
    EXPECT_EQ(backSecond->GetGlyph(0)->components, nullptr);
    const GLYPH* g = backSecond->GetGlyph(1);
    ASSERT_NE(g->components, nullptr);
    ASSERT_EQ(g->components->size(), 2u);
    const COMPONENTMASTER& m = (*g->components)[1].masters.at(0);
    EXPECT_EQ((*g->components)[1].glyph, 0);
    EXPECT_EQ(m.dx, 450);
    EXPECT_EQ(m.dy, -3);
    EXPECT_EQ(m.sx, 1.25);
    EXPECT_EQ(m.sy, 0.75);
    EXPECT_EQ(g->advances[0].x, 900);
}

TEST(ZNBStagedGlyph, DefaultGlyphNameGoesBeforeTheGlyphs)
{
    FONT font(1);
    font.defaultGlyphName = ".notdef";
    auto* g = new GLYPH(1);
    g->SetName("a", 0);
    font.glyphs = {g};
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    ASSERT_EQ(w.WriteFont(&font, nullptr), 1);
    const Bytes file = Contents(ram);
    // Ends with the bare key 2001 of the first glyph, which pins the name directly before the
    // glyphs without depending on the length of the encoded glyph.
    const Bytes record = Concat({Le({1066, 7}, 2), Bytes{'.', 'n', 'o', 't', 'd', 'e', 'f'}, Le({2001}, 2)});
    EXPECT_NE(std::search(file.begin(), file.end(), record.begin(), record.end()), file.end());
    std::unique_ptr<FONT> back;
    ASSERT_EQ(Read(file, back), 1);
    EXPECT_EQ(back->defaultGlyphName, ".notdef");

    font.defaultGlyphName.clear();
    TTF_FILE_RAM plain(4096);
    ZNBWriter w2(&plain);
    ASSERT_EQ(w2.WriteFont(&font, nullptr), 1);
    // An empty name leaves out the whole record, its 4-byte header and 7 characters, rather than
    // writing one of length 0.
    EXPECT_EQ(Contents(plain).size() + 4 + 7, file.size());
}

TEST(ZNBStagedGlyph, GlyphValuesBlockAddsKeyedValues)
{
    FONT font(1);
    auto* a = new GLYPH(1);
    a->SetName("a", 0);
    a->SetKeyedValue(1, -40, 0, false, nullptr);
    a->SetKeyedValue(7, 25, 0, false, nullptr);
    auto* v = new GLYPH(1);
    v->SetName("v", 0);
    // Slot 1 is null and v has no values. Neither may add a record to the block or stop the
    // writing.
    font.glyphs = {a, nullptr, v};

    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    ASSERT_EQ(w.WriteGlyphValues(&font), 1);
    // Each record declares 4 bytes and carries 4 + 4 + 2 per master.
    const Bytes expected = Concat({Le({272, 0}, 2), Le({1410, 4}, 2), Le({0, 1}, 4), Le({-40}, 2), Le({1410, 4}, 2),
                                   Le({0, 7}, 4), Le({25}, 2), Le({528, 0}, 2)});
    EXPECT_EQ(Contents(ram), expected);

    // Read back into glyphs without values, before and after the glyphs.
    for (const bool before : {true, false}) {
        const Bytes& block = expected;
        auto glyphs = [](ZNBWriter& writer) {
            for (const char* name : {"a", "v"}) {
                GLYPH g(1);
                g.SetName(name, 0);
                writer.Encoder().Rewind();
                g.Write(writer.Encoder());
                EXPECT_TRUE(writer.WriteEncodedRecord(2001));
            }
        };
        // FileWith has already written "base", so the block stands either between "base" and "a"
        // or after "v".
        const Bytes file = FileWith({}, [&](ZNBWriter& writer) {
            if (before)
            {
                EXPECT_TRUE(writer.WriteBytes(block.data(), static_cast<int64_t>(block.size())));
            }
            glyphs(writer);
            if (!before)
            {
                EXPECT_TRUE(writer.WriteBytes(block.data(), static_cast<int64_t>(block.size())));
            }
        });
        std::unique_ptr<FONT> back;
        ASSERT_EQ(Read(file, back), 1) << before;
        // Slot 0 is the file's "base" glyph; the values name slot 0.
        const GLYPH* g = back->GetGlyph(0);
        // FindKeyedValue returns an index, negative when the key is absent, so it is checked
        // before the index is used for reading.
        ASSERT_GE(g->FindKeyedValue(1), 0) << before;
        EXPECT_EQ(g->GetKeyedValue(g->FindKeyedValue(1), 0, nullptr), -40);
        EXPECT_EQ(g->GetKeyedValue(g->FindKeyedValue(7), 0, nullptr), 25);
        EXPECT_LT(back->GetGlyph(1)->FindKeyedValue(1), 0);
    }
    // A record whose values run past the end fails the read.
    Bytes cut = FileWith({});
    // The two closing records are empty and take 4 bytes each.
    cut.resize(cut.size() - 8); // without the closing 5 and 2
    // Opens the block and gives slot 0 and key 1, but stops before the 2-byte value.
    const Bytes tail = Concat({Le({272, 0}, 2), Le({1410, 4}, 2), Le({0, 1}, 4)});
    cut.insert(cut.end(), tail.begin(), tail.end());
    std::unique_ptr<FONT> back;
    EXPECT_EQ(Read(cut, back), 0);
    cut.insert(cut.end(), {0x10, 0x00}); // the value completes the record
    // Closes the values block, the font and the file with three empty records, so the same bytes
    // that failed before now read whole.
    const Bytes end = Le({528, 0, 5, 0, 2, 0}, 2);
    cut.insert(cut.end(), end.begin(), end.end());
    ASSERT_EQ(Read(cut, back), 1);
    EXPECT_EQ(back->GetGlyph(0)->GetKeyedValue(back->GetGlyph(0)->FindKeyedValue(1), 0, nullptr), 16);
}

// The fuzz seed of these records is a whole file that reads back.
TEST(ZNBStagedGlyph, TheSeedFileReadsWhole)
{
    // The path starts at PM_SOURCE_DIR, so the test does not depend on the working directory.
    // Changing the seed file means changing the expectations below.
    std::ifstream in(std::filesystem::path(PM_SOURCE_DIR) / "fuzz/corpus/outline_znb/staged-raw-glyphs-values.znb",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<FONT> font, second;
    ASSERT_EQ(Read(b, font, &second), 1);
    EXPECT_EQ(font->defaultGlyphName, "base");
    ASSERT_EQ(font->GetGlyphCount(), 2);
    EXPECT_EQ(font->GetGlyph(0)->count, 3);
    ASSERT_NE(font->GetGlyph(1)->components, nullptr);
    EXPECT_EQ(font->GetGlyph(1)->components->size(), 2u);
    const GLYPH* g = font->GetGlyph(0);
    EXPECT_EQ(g->GetKeyedValue(g->FindKeyedValue(1), 0, nullptr), -40);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetGlyphCount(), 1);
    EXPECT_NE(second->GetGlyph(0)->components, nullptr);
}

} // namespace
