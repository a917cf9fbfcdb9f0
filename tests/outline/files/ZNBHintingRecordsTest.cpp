// The font's TrueType values, zone deltas, character-map entries, note texts
// and stored blocks, and the guide names of the font and its glyphs, as ZNB
// records: their bytes, their order and their way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/HINTDATA.h"
#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out before ram and its buffer go away. The check is an EXPECT because a gtest
// ASSERT needs a function that returns void.
Bytes Write(FONT* font)
{
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    EXPECT_EQ(w.WriteFont(font, nullptr), 1);
    return Bytes(ram.GetBuffer(), ram.GetBuffer() + ram.Size());
}

// Hands the font to out even when the read fails, so that a partly built one is freed as well. raw
// starts as null: if the reader sets nothing, out ends up empty and loses the font it held before.
int32_t Read(const Bytes& b, std::unique_ptr<FONT>& out)
{
    TTF_FILE_RAM in(b.data(), static_cast<int64_t>(b.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    const int32_t ok = reader.ReadFont(raw, nullptr, 0);
    out.reset(raw);
    return ok;
}

// The records after the header: key and payload, in file order.
struct Record
{
    uint16_t key;
    Bytes payload;
};

std::vector<Record> Records(const Bytes& b)
{
    std::vector<Record> out;
    // The first record follows the 44-byte header: a two-byte key, then a two-byte length, low
    // byte first. 0xF6 0x04 0x02 0x00 is key 1270 with two bytes of payload.
    size_t p = 44;
    while (p + 4 <= b.size()) {
        uint16_t key = static_cast<uint16_t>(b[p] | (b[p + 1] << 8));
        uint32_t n = static_cast<uint32_t>(b[p + 2] | (b[p + 3] << 8));
        p += 4;
        // The top bit of the key marks a long record, where two more bytes hold the upper half of
        // the length: 70000 is stored as 0x1170 and then 1. The bit is cleared so that callers can
        // look for the plain key.
        if ((key & 0x8000) != 0) {
            key &= 0x7FFF;
            n |= static_cast<uint32_t>(b[p] | (b[p + 1] << 8)) << 16;
            p += 2;
        }
        EXPECT_LE(p + n, b.size());
        out.push_back({key, Bytes(b.begin() + static_cast<std::ptrdiff_t>(p),
                                  b.begin() + static_cast<std::ptrdiff_t>(std::min(p + n, b.size())))});
        p += n;
    }
    // The walk must land exactly on the end: one to three bytes left over, or a length running
    // past the file, show up here.
    EXPECT_EQ(p, b.size());
    return out;
}

std::vector<uint16_t> Keys(const std::vector<Record>& records)
{
    std::vector<uint16_t> keys;
    for (const Record& r : records)
        keys.push_back(r.key);
    return keys;
}

// A font with one glyph and every one of these records' values set.
std::unique_ptr<FONT> MakeFont()
{
    auto font = std::make_unique<FONT>(1);
    font->info.fontName = "Grid-Regular";
    font->classes = {"_A: A"};
    TTINFO& tt = font->tt;
    tt.smallVertical = 9;
    tt.ascender = 750;
    tt.descender = -250;
    tt.smallValues = {68, 48, 0, 255};
    tt.typoAscender = 800;
    tt.typoDescender = -200;
    tt.topZones.push_back(ZONE{700, 15, "cap"});
    tt.bottomZones.push_back(ZONE{0, 15, "base"});
    // With one top and one bottom zone the valid zone numbers are 0 and 1. The ppem 200 is past
    // 107, the largest value of the one-byte form, so it covers the two-byte form.
    tt.zoneDeltas = {ZONEDELTA{0, 12, 8}, ZONEDELTA{1, 200, -8}};
    // Only kind and name are set here; the value 0, platform 3, encoding 1 and format 4 in the
    // expected bytes are what a new CMAPENTRY holds.
    CMAPENTRY named;
    named.kind = 1;
    named.encodingName = "cp1252";
    CMAPENTRY mac;
    mac.value = -4096; // 0xF000
    mac.platformId = 1;
    mac.encodingId = 0;
    mac.languageId = 1033;
    mac.format = 6;
    tt.cmapEntries = {named, mac};
    font->notes = {"<grid_step=\"125\"/>", "second"};
    // The empty middle block gets no record, yet must come back in second place: the place follows
    // from the key (2016, 2024, 2026), not from counting records.
    font->storedBlocks = {Bytes{1, 2, 3}, Bytes{}, Bytes{0xFF}};
    font->guides = std::make_unique<HINTDATA>(1);
    font->guides->horizontal = {ITEM4A{500, 0}, ITEM4A{-120, 0}};
    font->guides->vertical = {ITEM4A{300, 0}};
    GUIDENAME base;
    std::strcpy(base.name, "base");
    base.value = 7;
    // The first argument is the direction, 1 for horizontal and 2 for vertical; the second is the
    // guide's index from 0. So this names the guide at -120, which the record calls guide 2.
    font->guides->SetName(1, 1, base);

    auto* g = new GLYPH(1);
    g->SetName("A", 0);
    g->advances[0].x = 600;
    g->guides = new HINTDATA(1);
    g->guides->vertical = {ITEM4A{40, 0}};
    GUIDENAME stem;
    std::strcpy(stem.name, "stem");
    font->glyphs = {g};
    g->guides->SetName(2, 0, stem);
    return font;
}

// Gives the first record of that key, or null. The pointer goes into the caller's vector, which
// must outlive it and stay unchanged.
const Record* Find(const std::vector<Record>& records, uint16_t key)
{
    for (const Record& r : records)
        if (r.key == key)
            return &r;
    return nullptr;
}

} // namespace

TEST(ZNBHintingRecords, EachRecordHasTheHandCheckedBytes)
{
    auto font = MakeFont();
    const std::vector<Record> records = Records(Write(font.get()));
    struct Case
    {
        uint16_t key;
        Bytes payload;
    };
    // The packed records use the number form of Type 1 charstrings: a byte from 32 to 246 means
    // itself less 139, so 0x8D is 2 and 0x83 is -8; 0xF7 0x5C is 0 * 256 + 92 + 108 = 200; 0xFF
    // starts a four-byte number, high byte first. The first seven cases are plain 16-bit numbers,
    // low byte first: 0xEE 0x02 is 750.
    const Case cases[] = {
        {1270, {9, 0}},                   // small vertical value
        {1278, {0xEE, 0x02}},             // ascender 750
        {1279, {0x06, 0xFF}},             // descender -250
        {1272, {68, 0}},                  // the four small values
        {1274, {48, 0}},
        {1275, {0, 0}},
        {1604, {255, 0}},
        // Zone deltas: count 2; (0, 12, 8); (1, 200, -8), 200 in two bytes.
        {1273, {0x8D, 0x8B, 0x97, 0x93, 0x8C, 0xF7, 0x5C, 0x83}},
        // Character-map entries: count 2; value, platform, encoding and
        // format as unsigned 16-bit values, the kind and the name; the
        // language is not kept.
        {1141, {0x8D, 0x8B, 0x8E, 0x8C, 0x8F, 0x8C, 0x91, 'c', 'p', '1', '2', '5', '2',
                0xFF, 0x00, 0x00, 0xF0, 0x00, 0x8C, 0x8B, 0x91, 0x8B, 0x8B}},
        {2025, {'<', 'g', 'r', 'i', 'd', '_', 's', 't', 'e', 'p', '=', '"', '1', '2', '5', '"', '/', '>'}},
        {2033, {'s', 'e', 'c', 'o', 'n', 'd'}},
        {2016, {1, 2, 3}},
        {2026, {0xFF}},
        // Font guide names: horizontal guide 2 ("base", 7), end; no vertical.
        {1296, {0x8D, 0x92, 0x8F, 'b', 'a', 's', 'e', 0x8B, 0x8B}},
        // The glyph's: no horizontal; vertical guide 1 ("stem", unset -1).
        {2031, {0x8B, 0x8C, 0x8A, 0x8F, 's', 't', 'e', 'm', 0x8B}},
    };
    for (const Case& c : cases) {
        const Record* r = Find(records, c.key);
        ASSERT_NE(r, nullptr) << c.key;
        EXPECT_EQ(r->payload, c.payload) << c.key;
    }
    EXPECT_EQ(Find(records, 2024), nullptr) << "an empty block is left out";
    font->storedBlocks[1] = {8, 7};
    // The records need a named vector because second points into it, and second - 1 and second + 1
    // are its neighbours in file order.
    const std::vector<Record> withSecond = Records(Write(font.get()));
    const Record* second = Find(withSecond, 2024);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->payload, (Bytes{8, 7}));
    EXPECT_EQ((second - 1)->key, 2016);
    EXPECT_EQ((second + 1)->key, 2026);
}

TEST(ZNBHintingRecords, RecordsStandInTheirPlaces)
{
    auto font = MakeFont();
    const std::vector<uint16_t> keys = Keys(Records(Write(font.get())));
    const auto begin = std::find(keys.begin(), keys.end(), 257), end = std::find(keys.begin(), keys.end(), 513);
    ASSERT_LT(begin, end);
    const std::vector<uint16_t> expected = {1264, 1271, 1270, 1278, 1279, 1268, 1269, 1524, 1255, 2021, 1272,
                                            1274, 1275, 1604, 2032, 1273, 1138, 1141, 1136, 2022, 2025, 2033,
                                            2030, 2016, 2026, 1277};
    // Only expected keys are collected, so other records may stand between them, while a missing,
    // repeated or misplaced one fails the test.
    std::vector<uint16_t> got;
    for (auto k = begin; k != end; ++k)
        if (std::find(expected.begin(), expected.end(), *k) != expected.end())
            got.push_back(*k);
    EXPECT_EQ(got, expected);
    const auto at = [&](uint16_t k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_EQ(at(1296), at(1294) + 1);
    EXPECT_GT(at(2031), at(2001));
    EXPECT_EQ(at(2031) + 1, at(1742)) << "the glyph's last part record";
}

TEST(ZNBHintingRecords, AFontWithAllOfThemIsByteForByte)
{
    auto font = MakeFont();
    const Bytes first = Write(font.get());
    std::unique_ptr<FONT> back;
    ASSERT_EQ(Read(first, back), 1);
    const TTINFO& tt = back->tt;
    EXPECT_EQ(tt.smallVertical, 9);
    EXPECT_EQ(tt.ascender, 750);
    EXPECT_EQ(tt.descender, -250);
    EXPECT_EQ(tt.smallValues, (std::array<int16_t, 4>{68, 48, 0, 255}));
    ASSERT_EQ(tt.zoneDeltas.size(), 2u);
    EXPECT_EQ(tt.zoneDeltas[1].ppem, 200);
    EXPECT_EQ(tt.zoneDeltas[1].delta, -8);
    ASSERT_EQ(tt.cmapEntries.size(), 2u);
    EXPECT_EQ(tt.cmapEntries[0].encodingName, "cp1252");
    EXPECT_EQ(tt.cmapEntries[0].kind, 1);
    EXPECT_EQ(tt.cmapEntries[1].value, -4096);
    EXPECT_EQ(tt.cmapEntries[1].format, 6);
    EXPECT_EQ(back->notes, font->notes);
    EXPECT_EQ(back->storedBlocks, font->storedBlocks);
    ASSERT_NE(back->guides, nullptr);
    ASSERT_NE(back->guides->Name(1, 1), nullptr);
    EXPECT_STREQ(back->guides->Name(1, 1)->name, "base");
    EXPECT_EQ(back->guides->Name(1, 1)->value, 7);
    EXPECT_EQ(back->guides->Name(1, 0), nullptr);
    const GLYPH* g = back->GetGlyph(0);
    ASSERT_NE(g->guides, nullptr);
    ASSERT_NE(g->guides->Name(2, 0), nullptr);
    EXPECT_STREQ(g->guides->Name(2, 0)->name, "stem");
    EXPECT_TRUE(g->guides->IsEqual(*font->GetGlyph(0)->guides));
    EXPECT_EQ(back->Equals(*font), 1);
    EXPECT_EQ(Write(back.get()), first);

    // Another note or block, or another guide name, is another font.
    back->notes[1] = "other";
    EXPECT_EQ(back->Equals(*font), 0);
    back->notes = font->notes;
    // A block with a single zero byte must differ from an empty one; clearing it afterwards makes
    // the blocks equal again, so the last check depends on the guide names alone.
    back->storedBlocks[1] = {0};
    EXPECT_EQ(back->Equals(*font), 0);
    back->storedBlocks[1].clear();
    back->guides->FreeNames();
    EXPECT_EQ(back->Equals(*font), 0);
}

namespace {

// The reverse of Records. Only the short form is written, so a payload must stay below 65536 bytes
// and a key must leave its top bit clear.
Bytes Join(const Bytes& file, const std::vector<Record>& records)
{
    Bytes b(file.begin(), file.begin() + 44);
    for (const Record& r : records) {
        b.insert(b.end(), {static_cast<uint8_t>(r.key), static_cast<uint8_t>(r.key >> 8),
                           static_cast<uint8_t>(r.payload.size()), static_cast<uint8_t>(r.payload.size() >> 8)});
        b.insert(b.end(), r.payload.begin(), r.payload.end());
    }
    return b;
}

// The written font with the payload of the first record of a key replaced.
Bytes WithPayload(const Bytes& good, uint16_t key, const Bytes& payload)
{
    // Join takes the length from the new payload, so the chain of records stays intact and only
    // the content of this one is damaged.
    std::vector<Record> records = Records(good);
    const auto r = std::find_if(records.begin(), records.end(), [&](const Record& x) { return x.key == key; });
    EXPECT_NE(r, records.end()) << key;
    if (r != records.end())
        r->payload = payload;
    return Join(good, records);
}

} // namespace

TEST(ZNBHintingRecords, DamagedRecordsFailTheRead)
{
    auto font = MakeFont();
    const Bytes good = Write(font.get());
    struct Case
    {
        const char* what;
        uint16_t key;
        Bytes payload;
    };
    // Decoded, the first count is 2147483647 with one byte behind it and the second is -1; the
    // third case has zone 0 and ppem 12 but no delta. 0x8E asks for guide 3 of the font's two
    // horizontal guides, 0x8D in the glyph's record for guide 2 of its one vertical guide.
    const Case cases[] = {
        {"delta count past the data", 1273, {255, 0x7F, 0xFF, 0xFF, 0xFF, 0x8B}},
        {"negative delta count", 1273, {0x8A}},
        {"delta cut short", 1273, {0x8C, 0x8B, 0x97}},
        {"entry count past the data", 1141, {255, 0x00, 0x10, 0x00, 0x00, 0x8B}},
        {"entry cut in its name", 1141, {0x8C, 0x8B, 0x8E, 0x8C, 0x8F, 0x8C, 0x91, 'c', 'p'}},
        {"font guide name beyond its guides", 1296, {0x8E, 0x92, 0x8B, 0x8B, 0x8B}},
        {"font guide names without their end", 1296, {0x8D, 0x92, 0x8B}},
        {"glyph guide name beyond its guides", 2031, {0x8B, 0x8D, 0x8A, 0x8B, 0x8B}},
        {"glyph guide names cut short", 2031, {0x8B, 0x8C, 0x8A, 0x8F, 's'}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<FONT> back;
        EXPECT_EQ(Read(WithPayload(good, c.key, c.payload), back), 0) << c.what;
    }

    // Names need the guides they name.
    auto bare = MakeFont();
    bare->guides.reset();
    // The glyph keeps its guides object, only emptied, because WithPayload below needs a 2031
    // record to replace.
    bare->GetGlyph(0)->guides->vertical.clear();
    bare->GetGlyph(0)->guides->FreeNames();
    Bytes names = Write(bare.get());
    const Bytes fontNames = {0x8D, 0x92, 0x8F, 'b', 'a', 's', 'e', 0x8B, 0x8B};
    // A well-formed record: no horizontal names, then vertical guide 1 with value -1 and an empty
    // name. It must fail because the glyph has no vertical guide now.
    names = WithPayload(names, 2031, {0x8B, 0x8C, 0x8A, 0x8B, 0x8B});
    std::unique_ptr<FONT> back;
    EXPECT_EQ(Read(names, back), 0) << "a glyph name of a guide the glyph lacks";
    // A plain pointer, so it is set to null after the delete; otherwise Write would follow it into
    // freed memory.
    delete bare->GetGlyph(0)->guides;
    bare->GetGlyph(0)->guides = nullptr;
    const Bytes noGuides = Write(bare.get());
    for (uint16_t key : {uint16_t{1296}, uint16_t{2031}}) {
        // Built anew for each key, so that a file holds one stray name record. It goes before
        // 1742, among the glyph's records, for the font's key 1296 too.
        std::vector<Record> records = Records(noGuides);
        const auto end = std::find_if(records.begin(), records.end(), [](const Record& r) { return r.key == 1742; });
        ASSERT_NE(end, records.end());
        records.insert(end, Record{key, fontNames});
        EXPECT_EQ(Read(Join(noGuides, records), back), 0) << key << " without guides";
    }
}

TEST(ZNBHintingRecords, ReadingBoundsNamesAndDropsStrayDeltas)
{
    auto font = MakeFont();
    // The delta of zone 2 stands in the middle, so dropping it must move the third one to index 1.
    font->tt.zoneDeltas = {ZONEDELTA{0, 12, 8}, ZONEDELTA{2, 12, 8}, ZONEDELTA{1, 9, -8}};
    font->tt.cmapEntries[0].encodingName = std::string(100, 'n');
    font->tt.topZones[0].name = std::string(100, 'z');
    const Bytes written = Write(font.get());
    const std::vector<Record> writtenRecords = Records(written);
    const Record* entries = Find(writtenRecords, 1141);
    ASSERT_NE(entries, nullptr);
    // Six one-byte numbers come first (count, value, platform, encoding, format, kind), so index 6
    // is the length of the first name.
    EXPECT_EQ(entries->payload[6], 139 + 63) << "a name is cut to 63 characters";
    // A name longer than its room on reading is cut as well: one entry
    // whose name has 108 characters (two bytes of length).
    Bytes longName = {0x8C, 0x8B, 0x8E, 0x8C, 0x8F, 0x8C, 0xF7, 0x00};
    longName.insert(longName.end(), 108, 'x');
    std::unique_ptr<FONT> back;
    ASSERT_EQ(Read(WithPayload(written, 1141, longName), back), 1);
    ASSERT_EQ(back->tt.cmapEntries.size(), 1u);
    EXPECT_EQ(back->tt.cmapEntries[0].encodingName, std::string(63, 'x'));

    ASSERT_EQ(Read(written, back), 1);
    EXPECT_EQ(back->tt.topZones[0].name, std::string(63, 'z'));
    // Two zones: the delta of zone 2 has no zone and is dropped.
    ASSERT_EQ(back->tt.zoneDeltas.size(), 2u);
    EXPECT_EQ(back->tt.zoneDeltas[1].zone, 1);
    EXPECT_EQ(back->tt.zoneDeltas[1].ppem, 9);

    // Without the ascender and descender records they come from the
    // typographic values.
    const Bytes b = Write(MakeFont().get());
    std::vector<Record> records = Records(b);
    // The typographic values 800 and -200 differ from the removed 750 and -250, so the result
    // shows which pair was used.
    std::erase_if(records, [](const Record& r) { return r.key == 1278 || r.key == 1279; });
    const Bytes plain = Join(b, records);
    ASSERT_EQ(Read(plain, back), 1);
    EXPECT_EQ(back->tt.ascender, 800);
    EXPECT_EQ(back->tt.descender, -200);
}
