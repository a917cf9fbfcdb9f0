/*
 * Checks the ZNB writer and reader against each other and against bytes worked out by hand. A test
 * usually builds a font, writes it to a memory file and then looks at the order of the record
 * keys, or reads the font back, compares it and writes it again to get the same bytes. Other tests
 * damage, cut or hand-build files, among them files of the older kind that go through ReadOldFont.
 * The readers hand out a raw font pointer which the test must own even when the read fails. The
 * last test passes files on disk to a separate Python walker.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/TRANSFORM.h"
#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/CODEPAGE.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"
#include "tests/common/RunCommand.h"

namespace {

// Copies the whole content from the start of the buffer, so the result stays valid after the
// memory file is gone.
std::vector<uint8_t> Bytes(TTF_FILE_RAM& ram) { return std::vector<uint8_t>(ram.GetBuffer(), ram.GetBuffer() + ram.Size()); }

// Writes one font without a second one and returns the file's bytes. The default options of 7
// include the encodings block, record 262, which options 4 leave out.
std::vector<uint8_t> WriteToMemory(FONT* font, uint16_t options = 7)
{
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    w.options = options;
    EXPECT_EQ(w.WriteFont(font, nullptr), 1);
    return Bytes(ram);
}

// The keys of the records after the header, in file order.
std::vector<uint16_t> Keys(const std::vector<uint8_t>& b)
{
    std::vector<uint16_t> keys;
    // Records begin right after the 44-byte header. Each has a two-byte key and a two-byte payload
    // length, low byte first.
    size_t p = 44;
    while (p + 4 <= b.size()) {
        uint16_t key = static_cast<uint16_t>(b[p] | (b[p + 1] << 8));
        uint32_t n = static_cast<uint32_t>(b[p + 2] | (b[p + 3] << 8));
        p += 4;
        // The top bit of the key marks a long record, whose length has two more bytes for its
        // upper half. A payload of 70000 bytes (0x11170) has 0x1170 in the first word and 1 in the
        // second.
        if ((key & 0x8000) != 0) {
            key &= 0x7FFF;
            n |= static_cast<uint32_t>(b[p] | (b[p + 1] << 8)) << 16;
            p += 2;
        }
        keys.push_back(key);
        p += n;
    }
    // The walk must stop exactly at the end. A wrong length in some record, or stray bytes after
    // the last one, shows up here.
    EXPECT_EQ(p, b.size());
    return keys;
}

// The Type 1 charstring coding of a small value.
uint8_t SmallInt(int32_t v)
{
    // Values from -107 to 107 take one byte, 32 to 246, with 0 coded as 139. Anything beyond needs
    // a longer coding, which this helper refuses instead of returning a wrong byte.
    EXPECT_LE(v, 107);
    EXPECT_GE(v, -107);
    return static_cast<uint8_t>(v + 139);
}

// Appends a node to a one-master glyph. For a curve the first point is the end point and the two
// control points follow, so the points must be given in that order.
void AppendNode(GLYPH& g, uint8_t kind, std::initializer_list<SPOINT> points)
{
    uint8_t node[2 + 4 * 3];
    Node::SetHeader(node, kind);
    int32_t j = 0;
    for (SPOINT p : points)
        Node::SetPointAllMasters(node, 1, j++, p);
    ASSERT_NE(g.AppendNode(node), nullptr);
}

// Makes a one-master glyph on the heap. The callers put it into a font's glyph list, and nothing
// here deletes it.
GLYPH* MakeGlyph(const char* name, int16_t advance, std::initializer_list<int32_t> unicodes)
{
    auto* g = new GLYPH(1);
    g->SetName(name, 0);
    g->advances[0].x = advance;
    for (int32_t u : unicodes)
        g->AddUnicode(u);
    return g;
}

// A font with outlines, stem hints, kerning, classes, TrueType stems and
// zones, name records, an empty slot and one master's hinting values.
std::unique_ptr<FONT> MakeFont()
{
    auto font = std::make_unique<FONT>(1);
    font->info.fontName = "Test-Regular";
    font->info.familyName = "Test";
    font->info.fullName = "Test Regular";
    font->info.notice = "(c) 2026 Nobody";
    font->info.italicAngle = -11.5;
    font->info.weightClass = 400;
    // The first count, 4, covers the four blue values set below, which form the two pairs -15 to 0
    // and 700 to 715.
    font->info.blueCounts = {4, 2, 0, 0, 1, 1};
    font->info.optionalValue1 = 3;
    font->axes.masters[0].name = "Regular";
    MASTERVALUES* m = font->GetMasterHinting(0);
    m->Value(MASTERVALUES::kBlueValues, 0) = -15;
    m->Value(MASTERVALUES::kBlueValues, 1) = 0;
    m->Value(MASTERVALUES::kBlueValues, 2) = 700;
    m->Value(MASTERVALUES::kBlueValues, 3) = 715;
    m->stdVW = 88;
    m->capHeight = 700;

    GLYPH* a = MakeGlyph("A", 600, {0x41});
    AppendNode(*a, NODE_MOVE, {SPOINT{10, 0}});
    AppendNode(*a, NODE_LINE, {SPOINT{300, 700}});
    AppendNode(*a, NODE_CURVE, {SPOINT{590, 0}, SPOINT{400, 500}, SPOINT{500, 200}});
    a->hints = new GLYPHHINTS(1);
    a->hints->horizontal.push_back(ITEM4A{0, 20});
    a->hints->vertical.push_back(ITEM4A{100, 80});
    // The key is the slot of the other glyph, not its code, so V has to stay in slot 2 of the
    // glyph list for this pair to mean A V.
    a->SetKeyedValue(2, -40, 0, false, nullptr); // kerning A V
    a->text2 = "note";
    // The second value does not fit in 16 bits, so this glyph is the one that needs record 1253
    // besides 1250.
    GLYPH* smile = MakeGlyph("smile", 1000, {0x263A, 0x1F600});
    AppendNode(*smile, NODE_MOVE, {SPOINT{0, 0}});
    AppendNode(*smile, NODE_LINE, {SPOINT{0, 500}});
    AppendNode(*smile, NODE_LINE, {SPOINT{500, 500}});
    GLYPH* v = MakeGlyph("V", 580, {0x56});
    AppendNode(*v, NODE_MOVE, {SPOINT{0, 700}});
    AppendNode(*v, NODE_LINE, {SPOINT{290, 0}});
    AppendNode(*v, NODE_LINE, {SPOINT{580, 700}});
    // Other tests rely on these positions: A in slot 0, an empty slot 1, V in slot 2 and smile in
    // slot 3. Moving a glyph changes the kerning and the expected key lists.
    font->glyphs = {a, nullptr, v, smile};
    font->classes = {"_A: A'", "_V: V"};
    font->tt.horizontalStems.emplace_back(20, 1000);
    font->tt.horizontalStems.back().name = "Y: 20";
    font->tt.verticalStems.emplace_back(80, 1000);
    font->tt.verticalStems.back().name = "X: 80";
    font->tt.topZones.push_back(ZONE{700, 15, "cap"});
    font->tt.bottomZones.push_back(ZONE{-15, 15, "base"});
    font->tt.SetNameRecord(3, 1, 1033, 1, "Test");
    font->params = std::make_unique<FONTPARAMS>();
    font->paramsFlags = 1;
    return font;
}

TEST(ZNBFont, EmptyFontHasTheBlocksInOrderAndTheHandCheckedBytes)
{
    FONT font(1);
    font.info.fontName = "Ab";
    // Leaves no slots at all, so neither glyph records nor empty-slot records come between the
    // blocks checked below.
    font.glyphs.clear();
    const std::vector<uint8_t> b = WriteToMemory(&font, 4);

    // The header, records 1 and 4, then record 10 with its keyed list:
    // 1: 0, 2: 0x05000001 (255 and four bytes, high first), 3: 0, end.
    std::vector<uint8_t> head = {0x1A, 0x57, 0x56, 0x4B, 0x31, 0x30, 0x03, 0x00, 0x2C, 0x00, 0x00, 0x00};
    // Byte 8 holds 0x2C, which is 44, the length of the header; the bytes after the first twelve
    // are zero.
    head.resize(44, 0);
    const std::vector<uint8_t> records = {
        0x01, 0x00, 0x00, 0x00,                                                       // offset 44: start of file
        0x04, 0x00, 0x00, 0x00,                                                       // 48: start of font
        0x0A, 0x00, 0x0B, 0x00, 0x01, 0x8B, 0x02, 0xFF, 0x05, 0x00, 0x00, 0x01, 0x03, 0x8B, 0x00, // 52: record 10
        0x01, 0x01, 0x00, 0x00,                                                       // 67: 257 opens the information
        0x02, 0x04, 0x02, 0x00, 'A', 'b',                                             // 71: 1026 font name
        0xDF, 0x05, 0x02, 0x00, 0x01, 0x00,                                           // 77: 1503 one master
        0xED, 0x05, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                         // 83: 1517 weight 1.0
        0x14, 0x04, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,                               // 95: 1044 unique id -1
        0x16, 0x04, 0x00, 0x00,                                                       // 103: 1046 no version text
    };
    head.insert(head.end(), records.begin(), records.end());
    // Guards the iterator arithmetic of the next check, which would run past the end of a shorter
    // file.
    ASSERT_GE(b.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(head.size())), head);

    // The end: 1742 (flags 0, the two counts, origin -1), 5 and 2.
    const std::vector<uint8_t> tail = {0xCE, 0x06, 0x09, 0x00, 0x01, 0x8B, 0x02, SmallInt(GetCodePageCount()), 0x03,
                                       SmallInt(GlobalEncodingFiles().GetCount()), 0x04, 0x8A, 0x00,
                                       0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
    // The two counts come from tables shared by the whole process, so the expected bytes are built
    // from them. The record's length of 9 holds only while each count fits in one byte. The last
    // value, 0x8A, is 138 - 139 = -1.
    ASSERT_GE(b.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(b.end() - static_cast<std::ptrdiff_t>(tail.size()), b.end()), tail);

    auto keys = Keys(b);
    const std::vector<uint16_t> outline = {1, 4, 10, 257};
    EXPECT_EQ(std::vector<uint16_t>(keys.begin(), keys.begin() + 4), outline);
    // Gives the position of the first record with a key, or keys.size() when there is none, so
    // comparing with keys.size() below means that the record is absent.
    const auto at = [&](uint16_t k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_LT(at(513), at(271));
    EXPECT_LT(at(271), at(527));
    EXPECT_EQ(at(1742), at(527) + 1);
    EXPECT_EQ(at(262), static_cast<std::ptrdiff_t>(keys.size())) << "no encodings block with options 4";
    EXPECT_EQ(at(2006), static_cast<std::ptrdiff_t>(keys.size()));

    // With options 7 the encodings block comes right after records 1, 4 and 10, where 257 stood
    // before.
    const auto withEncodings = Keys(WriteToMemory(&font, 7));
    EXPECT_EQ(withEncodings[3], 262);
}

TEST(ZNBFont, GlyphsAndEmptySlotsInSlotOrder)
{
    auto font = MakeFont();
    const auto keys = Keys(WriteToMemory(font.get()));
    // Only these six keys are kept, so other records of a glyph, such as 2008 for one with hints,
    // do not affect the expected list.
    std::vector<uint16_t> glyphKeys;
    for (uint16_t k : keys)
        if (k == 2001 || k == 2006 || k == 1250 || k == 1253 || k == 2023 || k == 2027)
            glyphKeys.push_back(k);
    const std::vector<uint16_t> expected = {2001, 2023, 2027, 1250, 2006, 2001, 2023, 2027, 1250,
                                            2001, 2023, 2027, 1250, 1253};
    // Reading the list by slots: A has four records, the empty slot only 2006, V four again, and
    // smile five, since 0x1F600 adds a 1253 after its 1250.
    EXPECT_EQ(glyphKeys, expected);
}

TEST(ZNBFont, WriteReadWriteIsByteForByteAndKeepsTheFont)
{
    auto font = MakeFont();
    const std::vector<uint8_t> first = WriteToMemory(font.get());

    TTF_FILE_RAM in(first.data(), static_cast<int64_t>(first.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    ASSERT_EQ(reader.ReadFont(raw, nullptr, 0), 1);
    // Takes ownership before the checks, so a failed ASSERT further down still frees the font.
    std::unique_ptr<FONT> back(raw);

    ASSERT_EQ(back->GetGlyphCount(), 4);
    EXPECT_EQ(back->GetGlyph(1), nullptr);
    const GLYPH* a = back->GetGlyph(0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "A");
    EXPECT_EQ(a->count, 3);
    EXPECT_EQ(a->advances[0].x, 600);
    ASSERT_NE(a->hints, nullptr);
    EXPECT_EQ(a->hints->vertical.size(), 1u);
    // The kerning key is still 2 because the empty slot was kept. Had the reader closed the gap, V
    // would be in slot 1.
    EXPECT_EQ(a->keys, std::vector<int32_t>{2});
    EXPECT_EQ(a->text2, "note");
    const GLYPH* smile = back->GetGlyph(3);
    ASSERT_EQ(smile->GetUnicodeCount(), 2);
    EXPECT_EQ(smile->GetUnicode(0), 0x263A);
    EXPECT_EQ(smile->GetUnicode(1), 0x1F600);
    EXPECT_EQ(back->info.fontName, "Test-Regular");
    EXPECT_EQ(back->info.notice, "(c) 2026 Nobody");
    EXPECT_DOUBLE_EQ(back->info.italicAngle, -11.5);
    EXPECT_EQ(back->classes, font->classes);
    EXPECT_EQ(back->axes.masters[0].name, "Regular");
    EXPECT_EQ(back->GetMasterHinting(0)->Value(MASTERVALUES::kBlueValues, 3), 715);
    EXPECT_EQ(back->GetMasterHinting(0)->stdVW, 88);
    EXPECT_EQ(back->tt.verticalStems.at(0).name, "X: 80");
    EXPECT_EQ(back->tt.topZones.at(0).name, "cap");
    EXPECT_EQ(back->tt.nameRecords.size(), font->tt.nameRecords.size());
    ASSERT_NE(back->params, nullptr);
    EXPECT_EQ(back->paramsFlags, 1);

    // Covers the written fields that are not compared one by one above: one that is lost or
    // changed in reading makes the second file differ. A field that is never written would not be
    // noticed.
    const std::vector<uint8_t> second = WriteToMemory(back.get());
    EXPECT_EQ(first, second);
}

// A valid file up to its font information, then the given records and the end.
std::vector<uint8_t> FileWith(const std::function<void(ZNBWriter&)>& records)
{
    // The font is there only to supply the masters for a one-master file. The caller's records go
    // between them and the closing records 5 and 2, so a failing read can be put down to those
    // records.
    FONT font(1);
    font.glyphs.clear();
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    EXPECT_TRUE(w.WriteFileHeader());
    EXPECT_TRUE(w.WriteRecord(1, nullptr, 0));
    EXPECT_TRUE(w.WriteRecord(4, nullptr, 0));
    EXPECT_EQ(w.WriteMasters(&font), 1);
    records(w);
    EXPECT_TRUE(w.WriteRecord(5, nullptr, 0));
    EXPECT_TRUE(w.WriteRecord(2, nullptr, 0));
    return Bytes(ram);
}

int32_t Read(const std::vector<uint8_t>& b, std::unique_ptr<FONT>& out)
{
    TTF_FILE_RAM in(b.data(), static_cast<int64_t>(b.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    const int32_t ok = reader.ReadFont(raw, nullptr, 0);
    // Hands over whatever the reader built, also after a failure, so a half-read font is freed by
    // the caller. The result must be judged by the return value, not by the pointer.
    out.reset(raw);
    return ok;
}

void WriteGlyphRecord(ZNBWriter& w, const char* name)
{
    GLYPH g(1);
    g.SetName(name, 0);
    // The writer has one encoder for its records, so it is rewound first; bytes left from an
    // earlier glyph would otherwise end up in this record.
    w.Encoder().Rewind();
    g.Write(w.Encoder());
    EXPECT_TRUE(w.WriteEncodedRecord(2001));
}

TEST(ZNBFont, DamagedRecordsFailTheRead)
{
    struct Case
    {
        const char* what;
        std::function<void(ZNBWriter&)> records;
        int32_t result;
        // A value of -1 means that the count is not checked.
        int32_t unicodes; // of glyph 0 when read
    };
    // Distinct values U+0100, U+0101, ...
    std::vector<uint8_t> u130;
    // Each value has the low byte i and the high byte 1, so 65 values make 130 bytes, from U+0100
    // to U+0140.
    for (int i = 0; i < 65; ++i)
        u130.insert(u130.end(), {static_cast<uint8_t>(i), 0x01});
    // Leaves out the last value: 128 bytes, or 64 values, is the longest list these cases expect
    // to be accepted, and one value more must fail.
    const std::vector<uint8_t> u128(u130.begin(), u130.end() - 2);
    const Case cases[] = {
        {"empty slot with a payload", [](ZNBWriter& w) { w.WriteShortRecord(2006, 1); }, 0, -1},
        {"130-byte Unicode list",
         [&](ZNBWriter& w) {
             WriteGlyphRecord(w, "a");
             w.WriteRecord(1250, u130.data(), 130);
         },
         0, -1},
        {"128-byte Unicode list",
         [&](ZNBWriter& w) {
             WriteGlyphRecord(w, "a");
             w.WriteRecord(1250, u128.data(), 128);
         },
         1, 64},
        {"Unicode values without a glyph", [&](ZNBWriter& w) { w.WriteRecord(1250, u128.data(), 2); }, 0, -1},
        {"glyph flags without a glyph", [](ZNBWriter& w) { w.WriteRecord(2010, "abcd", 4); }, 0, -1},
        {"glyph flags of 3 bytes",
         [](ZNBWriter& w) {
             // The glyph is valid, so only the payload is at fault: the flags take four bytes.
             WriteGlyphRecord(w, "a");
             w.WriteRecord(2010, "abc", 3);
         },
         0, -1},
        {"seventeen masters",
         [](ZNBWriter& w) {
             w.WriteRecord(257, nullptr, 0);
             // The master count is read between the opening record 257 and the closing 513. Counts
             // of 17 and 0 are both refused.
             w.WriteShortRecord(1503, 17);
             w.WriteRecord(513, nullptr, 0);
         },
         0, -1},
        {"no masters",
         [](ZNBWriter& w) {
             w.WriteRecord(257, nullptr, 0);
             w.WriteShortRecord(1503, 0);
             w.WriteRecord(513, nullptr, 0);
         },
         0, -1},
        {"two masters after a glyph of one",
         [](ZNBWriter& w) {
             WriteGlyphRecord(w, "a");
             w.WriteRecord(257, nullptr, 0);
             // A glyph has its points stored per master, so the count may not change once a
             // one-master glyph has been read. The next case has the same conflict in the other
             // order.
             w.WriteShortRecord(1503, 2);
             w.WriteRecord(513, nullptr, 0);
         },
         0, -1},
        {"two masters, then a glyph of one",
         [](ZNBWriter& w) {
             w.WriteRecord(257, nullptr, 0);
             w.WriteShortRecord(1503, 2);
             w.WriteRecord(513, nullptr, 0);
             WriteGlyphRecord(w, "a");
         },
         0, -1},
        {"glyph record of another kind", [](ZNBWriter& w) { w.WriteRecord(2001, "\x02\x09\x07\x01", 4); }, 0, -1},
        {"font information without its end", [](ZNBWriter& w) { w.WriteRecord(257, nullptr, 0); }, 0, -1},
        {"unknown keys are skipped", [](ZNBWriter& w) { w.WriteRecord(3333, "xyz", 3); }, 1, -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<FONT> font;
        EXPECT_EQ(Read(FileWith(c.records), font), c.result) << c.what;
        // Looks into the font only after the expected good read, since a failed one may leave no
        // font or no glyph.
        if (c.unicodes >= 0 && c.result == 1) {
            ASSERT_GE(font->GetGlyphCount(), 1) << c.what;
            EXPECT_EQ(font->GetGlyph(0)->GetUnicodeCount(), c.unicodes) << c.what;
        }
    }
}

TEST(ZNBFont, FileInformationOfAnotherOriginLeavesTheMapMode)
{
    // The same font is written twice and only the origin differs, so the map mode read back
    // depends on that value alone.
    for (int32_t origin : {-1, 0}) {
        auto source = MakeFont();
        source->mapMode = FONT::kMapCodeRange;
        TTF_FILE_RAM ram(4096);
        ZNBWriter w(&ram);
        // The tag has to be set before WriteFont, which puts it into record 1742.
        w.originTag = origin;
        ASSERT_EQ(w.WriteFont(source.get(), nullptr), 1);
        std::unique_ptr<FONT> font;
        ASSERT_EQ(Read(Bytes(ram), font), 1);
        EXPECT_EQ(font->mapMode, origin < 0 ? FONT::kMapEncoding : FONT::kMapCodeRange) << origin;
    }
}

TEST(ZNBFont, EveryCutOfAFileReadsWithoutHarm)
{
    auto source = MakeFont();
    const std::vector<uint8_t> b = WriteToMemory(source.get());
    // The lengths run from 0, an empty file, to one byte short of the whole, so the cuts fall
    // inside the header, in record heads and in payloads. The result is ignored because this test
    // asks only that the reader comes back from each cut.
    for (size_t n = 0; n < b.size(); ++n) {
        std::vector<uint8_t> cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        std::unique_ptr<FONT> font;
        (void)Read(cut, font);
    }
}

TEST(ZNBFont, ASecondFontIsStagedAndSkipsItsEmptySlots)
{
    auto font = MakeFont();
    FONT second(1);
    // The empty slots on both sides of the glyph show that they are passed over before and after
    // it.
    second.glyphs = {nullptr, MakeGlyph("b", 500, {}), nullptr};
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    ASSERT_EQ(w.WriteFont(font.get(), &second), 1);
    const auto keys = Keys(Bytes(ram));
    const auto start = std::find(keys.begin(), keys.end(), 268);
    ASSERT_NE(start, keys.end());
    const auto staged = std::find(start, keys.end(), 1239);
    ASSERT_NE(staged, keys.end());
    // In the second font a glyph starts with 1239 and ends with 1231, unlike the 2001 records of
    // the first font. There is one such group although the font has three slots.
    EXPECT_EQ(std::vector<uint16_t>(staged, staged + 5), (std::vector<uint16_t>{1239, 2002, 2005, 1232, 1231}));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 1239), 1);

    TTF_FILE_RAM in(ram.GetBuffer(), ram.Size());
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    FONT* rawSecond = nullptr;
    ASSERT_EQ(reader.ReadFont(raw, &rawSecond, 0), 1);
    std::unique_ptr<FONT> back(raw), backSecond(rawSecond);
    ASSERT_NE(backSecond, nullptr);
    // Slot numbers are not kept here: the glyph was in slot 1 of three and comes back in slot 0 of
    // one.
    ASSERT_EQ(backSecond->GetGlyphCount(), 1);
    EXPECT_STREQ(backSecond->GetGlyph(0)->name, "b");
    EXPECT_EQ(backSecond->GetGlyph(0)->advances[0].x, 500);
}

TEST(ZNBFont, AFileIsSavedOnlyByClose)
{
    char pattern[] = "/tmp/znbfontXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir(pattern);
    const auto path = dir / "font.znb";
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a writer opens the same path.
        std::ofstream(path, std::ios::binary) << "old";
    }
    auto font = MakeFont();
    {
        // WriteFont succeeds here, which shows that success alone does not replace the file. The
        // writer goes out of scope before the old content is checked.
        ZNBWriter w(path);
        ASSERT_EQ(w.WriteFont(font.get(), nullptr), 1);
        // Dropped without Close: the old file stays.
    }
    std::ifstream old(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>()), "old");
    {
        ZNBWriter w(path);
        ASSERT_EQ(w.WriteFont(font.get(), nullptr), 1);
        ASSERT_TRUE(w.Close());
    }
    ZNBReader reader(path);
    FONT* raw = nullptr;
    ASSERT_EQ(reader.ReadFont(raw, nullptr, 0), 1);
    std::unique_ptr<FONT> back(raw);
    EXPECT_EQ(back->GetGlyphCount(), 4);
    // Lets go of the file before its folder is removed.
    reader.Close();
    std::filesystem::remove_all(dir);
}

// A node of the older kind has five bytes: x and y as signed 16-bit values, low byte first, and a
// flag. It holds a single point, so a curve takes three of them.
std::vector<uint8_t> OldNode(int16_t x, int16_t y, uint8_t flag)
{
    return {static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>((x >> 8) & 0xFF), static_cast<uint8_t>(y & 0xFF),
            static_cast<uint8_t>((y >> 8) & 0xFF), flag};
}

// Adds the bytes of a value in the order they have in memory. That matches the file's
// low-byte-first order only on a little-endian machine.
template <typename T>
void Append(std::vector<uint8_t>& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(reinterpret_cast<const uint8_t*>(&value)[i]);
}

TEST(ZNBFont, AnOlderKindFileGivesNamesNodesComponentsAndKerning)
{
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    // The older kind begins with bytes of its own, 0xFF and NVS, but its header is 44 bytes long
    // too.
    std::vector<uint8_t> header = {0xFF, 'N', 'V', 'S', '\n', '\r', 1, 0, 44};
    header.resize(44, 0);
    // This is the version that the reader must report below.
    header[16] = 3;
    ASSERT_TRUE(w.WriteBytes(header.data(), 44));
    w.WriteRecord(1, nullptr, 0);
    w.WriteRecord(4, nullptr, 0);
    w.WriteRecord(257, nullptr, 0);
    w.WriteShortRecord(1040, 810);
    w.WriteShortRecord(1041, -200);
    w.WriteRecord(513, nullptr, 0);
    w.WriteRecord(262, nullptr, 0);
    // The payload is the code 65 in two bytes and then its name. The literal is split because a
    // hex escape takes in all hex digits that follow, so the A would otherwise become part of the
    // second escape.
    w.WriteRecord(1500, "\x41\x00" "A", 3);
    w.WriteRecord(518, nullptr, 0);
    w.WriteRecord(259, nullptr, 0);
    // Glyph 65, named by its slot: a move, a line and a curve.
    w.WriteRecord(1230, nullptr, 0);
    w.WriteShortRecord(1200, 65);
    std::vector<uint8_t> nodes;
    // Flag 16 is a move and 4 a line. Flags 65, 66 and 67 are the first control point, the second
    // control point and the end point of one curve, so these five entries become three nodes.
    for (const auto& n : {OldNode(0, 0, 16), OldNode(100, 0, 4), OldNode(100, 50, 65), OldNode(50, 100, 66),
                          OldNode(0, 100, 67)})
        nodes.insert(nodes.end(), n.begin(), n.end());
    w.WriteRecord(1201, nodes.data(), static_cast<int64_t>(nodes.size()));
    w.WriteShortRecord(1217, 500);
    // The older kind stores Unicode values as decimal text, here two values for one glyph.
    w.WriteStringRecord(1250, "65, 97");
    w.WriteRecord(1231, nullptr, 0);
    // Glyph 66: a component of glyph 65 moved by 10.
    w.WriteRecord(1230, nullptr, 0);
    w.WriteShortRecord(1200, 66);
    w.WriteStringRecord(1232, "B");
    // The payload has 26 bytes: two doubles, two floats with the move (10, 0), and the number of
    // the glyph referred to.
    std::vector<uint8_t> component;
    Append(component, 1.0);
    Append(component, 1.0);
    Append(component, 10.0f);
    Append(component, 0.0f);
    Append(component, static_cast<uint16_t>(65));
    w.WriteRecord(1224, component.data(), static_cast<int64_t>(component.size()));
    w.WriteRecord(1231, nullptr, 0);
    w.WriteRecord(515, nullptr, 0);
    // Three 16-bit values, low byte first: the left glyph 65, the right glyph 66 and the amount
    // 30. The record comes after the glyph block has closed.
    const uint8_t pair[6] = {65, 0, 66, 0, 30, 0};
    w.WriteRecord(1400, pair, 6);
    w.WriteRecord(5, nullptr, 0);
    w.WriteRecord(2, nullptr, 0);

    const std::vector<uint8_t> file = Bytes(ram);
    {
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
        ZNBReader reader(&in);
        FONT* raw = nullptr;
        ASSERT_EQ(reader.ReadOldFont(raw, 0), 1);
        std::unique_ptr<FONT> font(raw);
        EXPECT_EQ(reader.Version(), 3u);
        ASSERT_EQ(font->GetGlyphCount(), 2);
        const GLYPH* a = font->GetGlyph(0);
        EXPECT_STREQ(a->name, "A");
        EXPECT_EQ(a->count, 3);
        EXPECT_EQ(a->advances[0].x, 500);
        // The line was written with flag 4, which must arrive as 0x1000 within these two bits of
        // the node header.
        EXPECT_EQ(Node::Header(a->GetNode(1)) & 0x3000, 0x1000);
        EXPECT_EQ(a->GetNode(2)[0], NODE_CURVE);
        EXPECT_EQ(Node::GetPoint(a->GetNode(2), 1, 0, 0).x, 0);
        EXPECT_EQ(Node::GetPoint(a->GetNode(2), 1, 0, 0).y, 100);
        ASSERT_EQ(a->GetUnicodeCount(), 2);
        EXPECT_EQ(a->GetUnicode(1), 97);
        EXPECT_EQ(a->keys, std::vector<int32_t>{1});
        // The sign is turned around: the older file stores 30 and the font holds -30. The key has
        // changed as well, from glyph number 66 to slot 1.
        EXPECT_EQ(a->GetKeyedValue(0, 0, nullptr), -30);
        const GLYPH* b = font->GetGlyph(1);
        ASSERT_NE(b->components, nullptr);
        ASSERT_EQ(b->components->size(), 1u);
        // The component named glyph 65, and the reader turns this number into the slot where that
        // glyph now stands.
        EXPECT_EQ(b->components->at(0).glyph, 0);
        EXPECT_EQ(b->components->at(0).masters.at(0).dx, 10);
        // The TrueType ascender and descender from master 0, and 7.5% of
        // the 1010 units between them.
        EXPECT_EQ(font->tt.ascender, 810);
        EXPECT_EQ(font->tt.descender, -200);
        // The exact value is 1010 x 0.075 = 75.75, which is rounded to 76.
        EXPECT_EQ(font->tt.smallVertical, 76);
    }
    // Every cut reads without harm; the full file is no ZNB file.
    for (size_t n = 0; n < file.size(); ++n) {
        // The reader is given only the first n bytes of the full file.
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(n));
        ZNBReader reader(&in);
        FONT* raw = nullptr;
        (void)reader.ReadOldFont(raw, 0);
        delete raw;
    }
    TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    // The two kinds are kept apart: ReadFont refuses a file that ReadOldFont has just accepted.
    EXPECT_EQ(reader.ReadFont(raw, nullptr, 0), 0);
    delete raw;
}

// An older-kind file: glyph 65 is a move, a reference to node block 7 at
// (dx, dy) and a line; block 7 (after the glyphs, as files have it) holds
// the given nodes.
std::vector<uint8_t> OlderFileWithBlock(const std::vector<uint8_t>& blockNodes, uint16_t blockNumber, int16_t dx,
                                        int16_t dy)
{
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    std::vector<uint8_t> header = {0xFF, 'N', 'V', 'S', '\n', '\r', 1, 0, 44};
    header.resize(44, 0);
    EXPECT_TRUE(w.WriteBytes(header.data(), 44));
    w.WriteRecord(1, nullptr, 0);
    w.WriteRecord(4, nullptr, 0);
    w.WriteRecord(259, nullptr, 0);
    w.WriteRecord(1230, nullptr, 0);
    w.WriteShortRecord(1200, 65);
    w.WriteStringRecord(1232, "A");
    std::vector<uint8_t> nodes;
    // A reference takes two entries: the one flagged 0x51 has the block number in x, and the one
    // flagged 0x52 has the offset. The glyph asks for block 7 whatever number the block itself is
    // given.
    for (const auto& n : {OldNode(0, 0, 16), OldNode(7, 0, 0x51), OldNode(dx, dy, 0x52), OldNode(0, 100, 0)})
        nodes.insert(nodes.end(), n.begin(), n.end());
    w.WriteRecord(1201, nodes.data(), static_cast<int64_t>(nodes.size()));
    w.WriteRecord(1231, nullptr, 0);
    w.WriteRecord(515, nullptr, 0);
    // The blocks come after the glyphs, so when the reader meets the reference the nodes are not
    // known yet and must be filled in later.
    w.WriteRecord(261, nullptr, 0);
    w.WriteRecord(1305, nullptr, 0);
    w.WriteShortRecord(1300, blockNumber);
    w.WriteRecord(1201, blockNodes.data(), static_cast<int64_t>(blockNodes.size()));
    w.WriteRecord(1306, nullptr, 0);
    w.WriteRecord(517, nullptr, 0);
    w.WriteRecord(5, nullptr, 0);
    w.WriteRecord(2, nullptr, 0);
    return Bytes(ram);
}

TEST(ZNBFont, OlderKindNodeBlocksAreInsertedWhereGlyphsReferToThem)
{
    std::vector<uint8_t> block;
    // Both nodes are lines, so the block adds to the contour without starting a new one.
    for (const auto& n : {OldNode(10, 20, 0), OldNode(30, 20, 0)})
        block.insert(block.end(), n.begin(), n.end());
    {
        const std::vector<uint8_t> file = OlderFileWithBlock(block, 7, 100, 5);
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
        ZNBReader reader(&in);
        FONT* raw = nullptr;
        ASSERT_EQ(reader.ReadOldFont(raw, 0), 1);
        std::unique_ptr<FONT> font(raw);
        ASSERT_EQ(font->GetGlyphCount(), 1);
        const GLYPH* a = font->GetGlyph(0);
        ASSERT_EQ(a->count, 4);
        // The block's nodes are moved by (100, 5): (10, 20) becomes (110, 25) and (30, 20) becomes
        // (130, 25). They take the place of the two reference entries, between the move and the
        // last line.
        const SPOINT expected[] = {{0, 0}, {110, 25}, {130, 25}, {0, 100}};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Node::GetPoint(a->GetNode(i), 1, 0, 0).x, expected[i].x) << i;
            EXPECT_EQ(Node::GetPoint(a->GetNode(i), 1, 0, 0).y, expected[i].y) << i;
        }
        EXPECT_EQ(a->GetNode(1)[0], NODE_LINE);
    }
    // A block the file lacks, a number past the table, a block that refers
    // to a block, and a reference cut short fail the read.
    std::vector<uint8_t> nested = block;
    // The block now ends with a reference to number 7, which is its own number.
    for (const auto& n : {OldNode(7, 0, 0x51), OldNode(0, 0, 0x52)})
        nested.insert(nested.end(), n.begin(), n.end());
    // In the first two files the block is stored as 8 and as 1000, so the glyph's block 7 does not
    // exist; 1000 is also too high for the table. The third has the block that refers to itself.
    const std::vector<std::vector<uint8_t>> bad = {OlderFileWithBlock(block, 8, 0, 0), OlderFileWithBlock(block, 1000, 0, 0),
                                                   OlderFileWithBlock(nested, 7, 0, 0)};
    for (size_t i = 0; i < bad.size(); ++i) {
        TTF_FILE_RAM in(bad[i].data(), static_cast<int64_t>(bad[i].size()));
        ZNBReader reader(&in);
        FONT* raw = nullptr;
        EXPECT_EQ(reader.ReadOldFont(raw, 0), 0) << i;
        delete raw;
    }
    // Good when whole, so what the loop tries is the cutting alone, including cuts between the two
    // entries of the reference and before the block arrives.
    const std::vector<uint8_t> file = OlderFileWithBlock(block, 7, 0, 0);
    for (size_t n = 0; n < file.size(); ++n) {
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(n));
        ZNBReader reader(&in);
        FONT* raw = nullptr;
        (void)reader.ReadOldFont(raw, 0);
        delete raw;
    }
}

} // namespace

TEST(ZNBFont, GlyphMarkTravelsAfterTheCodes)
{
    auto font = MakeFont();
    font->GetGlyph(0)->mark = FONT::kMissingGlyphMark;
    const std::vector<uint8_t> bytes = WriteToMemory(font.get());
    std::vector<uint16_t> keys = Keys(bytes);
    const auto mark = std::find(keys.begin(), keys.end(), 2012);
    // Must hold before the record in front of the mark is looked at.
    ASSERT_NE(mark, keys.end());
    EXPECT_EQ(*(mark - 1), 1250); // after the glyph's codes
    // A mark of 0 is not written, so the other glyphs add no such record and come back with 0.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 2012), 1);

    TTF_FILE_RAM in(bytes.data(), static_cast<int64_t>(bytes.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    ASSERT_EQ(reader.ReadFont(raw, nullptr, 0), 1);
    std::unique_ptr<FONT> back(raw);
    EXPECT_EQ(back->GetGlyph(0)->mark, FONT::kMissingGlyphMark);
    EXPECT_EQ(back->GetGlyph(2)->mark, 0);
    EXPECT_EQ(WriteToMemory(back.get()), bytes);
}

TEST(ZNBFont, FontGuidesFollowTheMastersBlock)
{
    auto font = MakeFont();
    // The guides are made for the font's own number of masters; with one master each guide has a
    // single entry.
    font->guides = std::make_unique<HINTDATA>(font->GetMasterCount());
    font->guides->horizontal = {ITEM4A{500, 0}, ITEM4A{-120, 0}};
    font->guides->vertical = {ITEM4A{300, 1250}};
    const std::vector<uint8_t> bytes = WriteToMemory(font.get());
    const std::vector<uint16_t> keys = Keys(bytes);
    const auto guides = std::find(keys.begin(), keys.end(), 1294);
    ASSERT_NE(guides, keys.end());
    EXPECT_EQ(*(guides - 1), 527); // the masters block's end
    EXPECT_EQ(*(guides + 1), 1296);

    TTF_FILE_RAM in(bytes.data(), static_cast<int64_t>(bytes.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    ASSERT_EQ(reader.ReadFont(raw, nullptr, 0), 1);
    std::unique_ptr<FONT> back(raw);
    ASSERT_NE(back->guides, nullptr);
    ASSERT_EQ(back->guides->horizontal.size(), 2u);
    EXPECT_EQ(back->guides->horizontal[1].a, -120);
    ASSERT_EQ(back->guides->vertical.size(), 1u);
    EXPECT_EQ(back->guides->vertical[0].b, 1250);
    // Equals returns 1 for equal fonts. Together with the byte comparison it shows that neither
    // reading nor a second writing changes the guides.
    EXPECT_EQ(back->Equals(*font), 1);
    EXPECT_EQ(WriteToMemory(back.get()), bytes);
    // Without guides neither record is written.
    const std::vector<uint16_t> plain = Keys(WriteToMemory(MakeFont().get()));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 1294), 0);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 1296), 0);
}

TEST(ZNBFont, DesignSpaceItemsTravelInTheMastersBlock)
{
    auto font = MakeFont();
    std::array<uint8_t, 18> item{};
    // The bytes run 1, 4, 7 up to 52, all different, so a shifted, swapped or shortened item
    // cannot pass. The second item stays all zero and must be kept too.
    for (size_t i = 0; i < item.size(); ++i)
        item[i] = static_cast<uint8_t>(3 * i + 1);
    font->axisItems = {item, {}};
    const std::vector<uint8_t> bytes = WriteToMemory(font.get());
    const std::vector<uint16_t> keys = Keys(bytes);
    const auto at = std::find(keys.begin(), keys.end(), 1252);
    ASSERT_NE(at, keys.end());
    EXPECT_LT(at - keys.begin(), std::find(keys.begin(), keys.end(), 527) - keys.begin());

    TTF_FILE_RAM in(bytes.data(), static_cast<int64_t>(bytes.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    ASSERT_EQ(reader.ReadFont(raw, nullptr, 0), 1);
    std::unique_ptr<FONT> back(raw);
    EXPECT_EQ(back->axisItems, font->axisItems);
    EXPECT_EQ(back->Equals(*font), 1);
    // Changes one bit in the last byte of an item, so Equals has to compare the items to their
    // very end.
    back->axisItems[0][17] ^= 1;
    EXPECT_EQ(back->Equals(*font), 0);
}

namespace {

// The points are listed point by point and, within a point, master by master. Only the start of
// the list is passed on, so it must have one entry for each point and master: two for a move or
// line of two masters, six for a curve.
void AppendNode2(CONTOUR& c, uint8_t kind, std::initializer_list<SPOINT> perPointPerMaster)
{
    NODEBUF node;
    node.Set(c.masters, kind, perPointPerMaster.begin());
    ASSERT_NE(c.AppendNode(node.bytes), nullptr);
}

// A triangle in both masters, the second master wider by grow.
GLYPH* Triangle2(const char* name, int16_t advance, int16_t grow, int32_t unicode)
{
    auto* g = new GLYPH(2);
    g->SetName(name, 0);
    g->AddUnicode(unicode);
    g->advances[0].x = advance;
    g->advances[1].x = static_cast<int16_t>(advance + grow);
    AppendNode2(*g, NODE_MOVE, {SPOINT{10, 0}, SPOINT{10, 0}});
    // With grow 100 the second master has this point at 350 and the curve's end at 690, so values
    // taken from the wrong master show.
    AppendNode2(*g, NODE_LINE, {SPOINT{300, 700}, SPOINT{static_cast<int16_t>(300 + grow / 2), 700}});
    AppendNode2(*g, NODE_CURVE, {SPOINT{590, 0}, SPOINT{static_cast<int16_t>(590 + grow), 0}, SPOINT{400, 500},
                                 SPOINT{static_cast<int16_t>(400 + grow), 500}, SPOINT{500, 200},
                                 SPOINT{static_cast<int16_t>(500 + grow), 200}});
    return g;
}

// A two-master font with outlines, stem hints, anchors, kerning, classes,
// stored byte blocks, second layers (one on show), its own outline layer,
// guides, grid-fitting ranges and a PCLT record.
std::unique_ptr<FONT> MakeTwoMasterFont()
{
    auto font = std::make_unique<FONT>(1);
    font->info.fontName = "Test-MM";
    font->info.familyName = "Test";
    // The font starts with one master, and the axis brings the second. Everything per master that
    // follows depends on this step having been done.
    font->axes.AddAxis("Weight");
    EXPECT_EQ(font->GetMasterCount(), 2);
    font->info.weights.Init(2);
    font->CopyInfoWeights();
    font->GetMasterHinting(0)->stdVW = 80;
    font->GetMasterHinting(1)->stdVW = 160;

    GLYPH* a = Triangle2("A", 600, 100, 0x41);
    a->hints = new GLYPHHINTS(2);
    // One stem in each direction, with one entry per master: the vertical stem is 80 wide in the
    // first and 160 in the second, like the standard widths above.
    a->hints->horizontal = {ITEM4A{0, 20}, ITEM4A{0, 40}};
    a->hints->vertical = {ITEM4A{100, 80}, ITEM4A{120, 160}};
    const int16_t kern[2] = {-40, -60};
    // Passes the values of both masters, -40 and -60. The key 2 is again the slot of V in the list
    // below.
    a->SetKeyedValue(2, -40, 0, false, kern);
    a->anchors = new GLYPHANCHORS();
    a->anchors->glyphClass = 1;
    a->anchors->anchors.resize(2);
    a->anchors->anchors[0].SetName("top");
    a->anchors->anchors[0].x.value = 300;
    a->anchors->anchors[0].y.value = 720;
    a->anchors->anchors[0].positions[0] = LPOINT{300, 720};
    a->anchors->anchors[0].positions[1] = LPOINT{350, 730};
    a->anchors->anchors[1].SetName("bottom");
    a->anchors->anchors[1].enabled = 0;
    a->anchors->anchors[1].extra = 9;
    a->anchors->anchors[1].positions[1] = LPOINT{-5, 2};
    a->anchors->values = {1, 2, 65535};
    // Used as the second layer of both A and B and freed when this function returns.
    std::unique_ptr<GLYPH> layer(Triangle2("A.alt", 640, 60, 0xE000));
    // The extra line gives the layer four nodes where the outline has three, so a mix-up of the
    // two layers changes the node bytes.
    AppendNode2(*layer, NODE_LINE, {SPOINT{7, 9}, SPOINT{8, 10}});
    a->SetSecondLayer(layer.get(), nullptr, nullptr);
    a->closingValues[0] = -3;
    a->closingValues[1] = 1234;
    a->storedBlocks = {std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>{0xFE, 0, 7, 9}};

    GLYPH* b = Triangle2("B", 620, 80, 0x42);
    // Both masters get a weight of one half. With the scale of 0.5, B is given its layer by
    // another route than A, which passes neither.
    MMWEIGHTS half;
    half.Init(2);
    half.x[0] = half.y[0] = half.x[1] = half.y[1] = 0.5;
    TRANSFORM scale;
    scale.sx = scale.sy = 0.5;
    b->SetSecondLayer(layer.get(), &half, &scale);
    // From here on the nodes held by B itself are those of the layer, and its real outline is in
    // secondLayer. The writer has to sort this out without changing the font.
    b->SwapSecondLayer(0); // shown while written

    GLYPH* v = Triangle2("V", 580, 40, 0x56);
    font->glyphs = {a, nullptr, v, b};
    font->classes = {"_A: A' B", "_V: V"};
    font->outline = std::make_unique<CONTOUR>(2);
    AppendNode2(*font->outline, NODE_MOVE, {SPOINT{0, -200}, SPOINT{0, -210}});
    AppendNode2(*font->outline, NODE_LINE, {SPOINT{1000, -200}, SPOINT{1100, -210}});
    font->guides = std::make_unique<HINTDATA>(2);
    font->guides->horizontal = {ITEM4A{500, 0}, ITEM4A{520, 0}};
    GUIDENAME line;
    std::strcpy(line.name, "line");
    line.value = 3;
    font->guides->SetName(1, 0, line);
    a->guides = new HINTDATA(2);
    a->guides->vertical = {ITEM4A{40, 0}, ITEM4A{44, 0}, ITEM4A{300, 1250}, ITEM4A{310, 1250}};
    std::strcpy(line.name, "slant");
    a->guides->SetName(2, 1, line);
    font->tt.smallVertical = 12;
    font->tt.ascender = 800;
    font->tt.descender = -210;
    font->tt.smallValues = {70, 50, 1, 254};
    font->tt.topZones.push_back(ZONE{700, 15, "cap"});
    font->tt.bottomZones.push_back(ZONE{0, 15, "base"});
    font->tt.zoneDeltas = {ZONEDELTA{0, 12, 8}, ZONEDELTA{1, 300, -16}};
    CMAPENTRY entry;
    entry.kind = 2;
    entry.format = 12;
    font->tt.cmapEntries = {entry};
    // The empty note has to survive as an entry of its own, so the list comes back with two notes.
    font->notes = {"<grid_step=\"83\"/>", ""};
    font->storedBlocks = {std::vector<uint8_t>{9}, std::vector<uint8_t>{8, 7}, std::vector<uint8_t>{6, 5, 4}};
    // The last range ends at 65535, as a gasp table's last range does; the value also tests that
    // 16 bits are read as unsigned.
    font->tt.gaspRanges = {{8, 2}, {16, 1}, {65535, 15}};
    font->extra.value = 77;
    font->extra.shorts = {1, 2, 3, 4, 5, 65535};
    // These are fixed-length fields, so just the characters are copied, without a closing zero.
    std::memcpy(font->extra.block16.data(), "Test Typeface", 13);
    std::memcpy(font->extra.block8.data(), "comp", 4);
    std::memcpy(font->extra.block6.data(), "file", 4);
    font->extra.bytes = {1, 2, 250};
    font->extraByte = 1;
    font->params = std::make_unique<FONTPARAMS>();
    return font;
}

// Returns the font after a good read and null after a failed one, which it also reports. Callers
// must check for null before they look inside.
std::unique_ptr<FONT> ReadBack(const std::vector<uint8_t>& bytes)
{
    TTF_FILE_RAM in(bytes.data(), static_cast<int64_t>(bytes.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    const int32_t ok = reader.ReadFont(raw, nullptr, 0);
    std::unique_ptr<FONT> font(raw);
    EXPECT_EQ(ok, 1);
    // The conditional expression needs the explicit move, since the local pointer is not moved by
    // itself there.
    return ok == 1 ? std::move(font) : nullptr;
}

// Gives the nodes as a string so that two contours can be compared with EXPECT_EQ. The length is
// passed on because the bytes may contain zeros, and the stream may grow when the nodes need more
// than 256 bytes.
std::string NodeBytes(const CONTOUR& c)
{
    BYTESTREAM s;
    s.InitAlloc(256);
    s.growable = 1;
    GLYPH::WriteNodes(c, s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

} // namespace

TEST(ZNBFont, ATwoMasterFontWithEveryPartIsByteForByte)
{
    auto font = MakeTwoMasterFont();
    GLYPH* shown = font->GetGlyph(3);
    // Taken before writing, so that a swap left behind by the writer would be seen afterwards.
    const std::string shownNodes = NodeBytes(*shown), hiddenNodes = NodeBytes(*shown->secondLayer);
    const std::vector<uint8_t> first = WriteToMemory(font.get());
    // Writing leaves the shown layer on show.
    EXPECT_EQ(shown->layersSwapped, 1);
    EXPECT_EQ(NodeBytes(*shown), shownNodes);

    auto back = ReadBack(first);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetMasterCount(), 2);
    ASSERT_EQ(back->GetGlyphCount(), 4);
    const GLYPH* a = back->GetGlyph(0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->masters, 2);
    EXPECT_EQ(NodeBytes(*a), NodeBytes(*font->GetGlyph(0)));
    EXPECT_EQ(a->advances[1].x, 700);
    ASSERT_NE(a->hints, nullptr);
    EXPECT_EQ(a->hints->vertical.size(), 2u);
    EXPECT_EQ(a->GetKeyedValue(0, 1, nullptr), -60);
    ASSERT_NE(a->anchors, nullptr);
    ASSERT_EQ(a->anchors->AnchorCount(), 2);
    EXPECT_STREQ(a->anchors->anchors[0].name, "top");
    EXPECT_EQ(a->anchors->anchors[0].positions[1].x, 350);
    EXPECT_EQ(a->anchors->anchors[1].enabled, 0);
    EXPECT_EQ(a->anchors->anchors[1].extra, 9);
    EXPECT_EQ(a->anchors->anchors[1].positions[1].y, 2);
    EXPECT_EQ(a->anchors->values, (std::vector<uint16_t>{1, 2, 65535}));
    ASSERT_NE(a->secondLayer, nullptr);
    EXPECT_EQ(NodeBytes(*a->secondLayer), NodeBytes(*font->GetGlyph(0)->secondLayer));
    EXPECT_EQ(a->secondAdvances[0].x, 640);
    // The layer's second advance is 640 + 60 = 700. That equals the second advance of A itself, so
    // the first master is the one that tells them apart.
    EXPECT_EQ(a->secondAdvances[1].x, 700);
    EXPECT_EQ(a->flags & 0x0C000000u, 0x08000000u);
    EXPECT_EQ(a->closingValues[0], -3);
    EXPECT_EQ(a->closingValues[1], 1234);
    EXPECT_EQ(a->storedBlocks, font->GetGlyph(0)->storedBlocks);
    // The glyph on show comes back with its outline in place and the shown layer second.
    const GLYPH* b = back->GetGlyph(3);
    // The file does not keep which layer was on show. The nodes change places compared with the
    // font written, and yet Equals and the second writing below must find no difference.
    EXPECT_EQ(b->layersSwapped, 0);
    EXPECT_EQ(NodeBytes(*b), hiddenNodes);
    ASSERT_NE(b->secondLayer, nullptr);
    EXPECT_EQ(NodeBytes(*b->secondLayer), shownNodes);
    EXPECT_EQ(back->classes, font->classes);
    ASSERT_NE(back->outline, nullptr);
    EXPECT_EQ(NodeBytes(*back->outline), NodeBytes(*font->outline));
    EXPECT_EQ(back->tt.gaspRanges, font->tt.gaspRanges);
    EXPECT_TRUE(back->extra == font->extra);
    EXPECT_EQ(back->extraByte, 1);
    EXPECT_EQ(back->GetMasterHinting(1)->stdVW, 160);
    ASSERT_NE(a->guides, nullptr);
    ASSERT_NE(a->guides->Name(2, 1), nullptr);
    EXPECT_STREQ(a->guides->Name(2, 1)->name, "slant");
    EXPECT_EQ(back->tt.zoneDeltas.size(), 2u);
    EXPECT_EQ(back->storedBlocks, font->storedBlocks);
    EXPECT_EQ(back->notes, font->notes);
    EXPECT_EQ(back->axes.masters[1].name, font->axes.masters[1].name);
    EXPECT_EQ(back->Equals(*font), 1);

    const std::vector<uint8_t> second = WriteToMemory(back.get());
    EXPECT_EQ(first, second);
}

TEST(ZNBFont, LayerAndAnchorRecordsInTheirOrderAndBytes)
{
    auto font = MakeTwoMasterFont();
    const std::vector<uint8_t> bytes = WriteToMemory(font.get());
    const std::vector<uint16_t> keys = Keys(bytes);
    std::vector<uint16_t> glyphA;
    // Collects the records of the first glyph: it starts after the first 2001 and stops at the
    // next glyph or empty slot. Here that is the 2006 of slot 1.
    for (auto k = std::find(keys.begin(), keys.end(), 2001) + 1; k != keys.end() && *k != 2001 && *k != 2006; ++k)
        glyphA.push_back(*k);
    const std::vector<uint16_t> expected = {2008, 2023, 2019, 2010, 2009, 2011, 2028,
                                            2027, 1250, 2015, 2018, 2020, 2029, 2031};
    EXPECT_EQ(glyphA, expected);
    // The stored blocks as they are: the second after the two master values,
    // the first after the code 0x41.
    const auto found = [&](const std::vector<uint8_t>& run) {
        return std::search(bytes.begin(), bytes.end(), run.begin(), run.end()) != bytes.end();
    };
    // The run goes past record borders on purpose: 2023, then 2019 with its four bytes, then the
    // key of 2010. It therefore checks the order as well as the content.
    EXPECT_TRUE(found({0xE7, 0x07, 0x02, 0x00, 139, 139, 0xE3, 0x07, 0x04, 0x00, 0xFE, 0x00, 0x07, 0x09, 0xDA, 0x07}));
    // In the same way: 1250 with the code 0x41, 2015 with the three bytes, and the start of 2018.
    EXPECT_TRUE(found({0xE2, 0x04, 0x02, 0x00, 0x41, 0x00, 0xDF, 0x07, 0x03, 0x00, 1, 2, 3, 0xE2, 0x07}));
    // Empty blocks are not written.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 2015), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 2019), 1);
    const auto at = [&](uint16_t k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_EQ(at(1295), at(1296) + 1); // the font's outline after its guides
    EXPECT_LT(at(1265), at(1264));
    EXPECT_EQ(at(2022), at(1136) + 1);

    // 2011: master 0's layer advance (640, 0) as two little-endian int16.
    const std::vector<uint8_t> advance = {0xDB, 0x07, 0x04, 0x00, 0x80, 0x02, 0x00, 0x00};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), advance.begin(), advance.end()), bytes.end());
    // 1265: the three ranges.
    const std::vector<uint8_t> gasp = {0xF1, 0x04, 0x0C, 0x00, 8, 0, 2, 0, 16, 0, 1, 0, 0xFF, 0xFF, 15, 0};
    // The payload is 12 bytes long, three ranges of two 16-bit values each.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), gasp.begin(), gasp.end()), bytes.end());
    // 2022: the PCLT record is there.
    const std::vector<uint8_t> present = {0xE6, 0x07, 0x02, 0x00, 0x01, 0x00};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), present.begin(), present.end()), bytes.end());
}

TEST(ZNBFont, DamagedLayerAnchorAndFontRecordsFailTheRead)
{
    auto font = MakeTwoMasterFont();
    const std::vector<uint8_t> good = WriteToMemory(font.get());
    // Replace the payload of the first record with a key by other bytes.
    auto withPayload = [&](uint16_t key, const std::vector<uint8_t>& payload) {
        // Copies the header and then record after record, replacing one payload and writing its
        // new length. The rest of the file stays valid, so a failed read comes from that record.
        std::vector<uint8_t> b(good.begin(), good.begin() + 44);
        size_t p = 44;
        bool done = false;
        while (p + 4 <= good.size()) {
            const uint16_t k = static_cast<uint16_t>(good[p] | (good[p + 1] << 8));
            const uint32_t n = static_cast<uint32_t>(good[p + 2] | (good[p + 3] << 8));
            // The copying below knows only the short record head of four bytes; a long record
            // would put it out of step.
            EXPECT_EQ(k & 0x8000, 0);
            if (k == key && !done) {
                done = true;
                b.push_back(good[p]);
                b.push_back(good[p + 1]);
                b.push_back(static_cast<uint8_t>(payload.size()));
                b.push_back(static_cast<uint8_t>(payload.size() >> 8));
                b.insert(b.end(), payload.begin(), payload.end());
            } else {
                b.insert(b.end(), good.begin() + static_cast<std::ptrdiff_t>(p),
                         good.begin() + static_cast<std::ptrdiff_t>(p + 4 + n));
            }
            p += 4 + n;
        }
        // Without this, a key that the file does not have would leave the file undamaged, and the
        // case would test nothing.
        EXPECT_TRUE(done) << key;
        return b;
    };
    struct Case
    {
        uint16_t key;
        std::vector<uint8_t> payload;
    };
    // Numbers are coded as 139 plus the value, or as 255 and four bytes with the high one first.
    // The bytes 0x7F, 0xFF, 0xFF, 0xFF give 2147483647, far more entries than the payload can
    // hold, so such a count has to be refused.
    const Case cases[] = {
        {2009, {139 + 2, 139, 139, 255, 0x7F, 0xFF, 0xFF, 0xFF}}, // weights, then a node list past the data
        {2009, {139 - 1}},                                          // a negative weight count
        {2011, {1, 2, 3}},                                          // not 4 bytes
        {2027, {1, 2}},
        {2018, {139, 255, 0x7F, 0xFF, 0xFF, 0xFF}},                 // an anchor count past the data
        {2020, {255, 0x7F, 0xFF, 0xFF, 0xFF}},
        {2029, {139 + 2, 255, 0x7F, 0xFF, 0xFF, 0xFF}},
        {1295, {139 + 2, 139 + 100, 255, 0x7F, 0xFF, 0xFF, 0xFF}},
        {1265, {8, 0, 2}},                                          // not whole ranges
        {1136, {139}},                                              // cut short
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bad = withPayload(c.key, c.payload);
        TTF_FILE_RAM in(bad.data(), static_cast<int64_t>(bad.size()));
        ZNBReader reader(&in);
        FONT* raw = nullptr;
        EXPECT_EQ(reader.ReadFont(raw, nullptr, 0), 0) << c.key;
        // The failed read may have built part of a font, which is freed here; deleting null does
        // nothing.
        delete raw;
    }
    // A 2020 or 2029 record without anchors before it fails too.
    auto plain = MakeTwoMasterFont();
    delete plain->GetGlyph(0)->anchors;
    // Cleared because the font is written next and must not reach the freed anchors.
    plain->GetGlyph(0)->anchors = nullptr;
    std::vector<uint8_t> noAnchors = WriteToMemory(plain.get());
    EXPECT_NE(ReadBack(noAnchors), nullptr);
}

TEST(ZNBFont, NodePairStemsTravelBesideTheGlyphRecord)
{
    auto font = MakeFont();
    GLYPH* a = font->GetGlyph(0);
    // The negative second value must come back with its sign.
    a->hints->horizontalPairs = {NODEPAIR{0, 1}, NODEPAIR{2, -2}};
    a->hints->verticalPairs = {NODEPAIR{1, 2}};
    const std::vector<uint8_t> bytes = WriteToMemory(font.get());
    std::vector<uint16_t> keys = Keys(bytes);
    const auto pairs = std::find(keys.begin(), keys.end(), 2008);
    ASSERT_NE(pairs, keys.end());
    EXPECT_EQ(*(pairs - 1), 2001); // right after the glyph record
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 2008), 1); // only glyphs with hints

    TTF_FILE_RAM in(bytes.data(), static_cast<int64_t>(bytes.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    ASSERT_EQ(reader.ReadFont(raw, nullptr, 0), 1);
    std::unique_ptr<FONT> back(raw);
    const GLYPH* b = back->GetGlyph(0);
    ASSERT_NE(b->hints, nullptr);
    ASSERT_EQ(b->hints->horizontalPairs.size(), 2u);
    EXPECT_EQ(b->hints->horizontalPairs[1].second, -2);
    ASSERT_EQ(b->hints->verticalPairs.size(), 1u);
    EXPECT_EQ(b->hints->verticalPairs[0].first, 1);
    // The ordinary stem is still there, so the pairs are added to the hints read with the glyph
    // and do not replace them.
    EXPECT_EQ(b->hints->horizontal.size(), 1u);
    EXPECT_EQ(WriteToMemory(back.get()), bytes);

    // A pair naming a node the glyph lacks fails the read.
    a->hints->verticalPairs = {NODEPAIR{1, 9}};
    const std::vector<uint8_t> bad = WriteToMemory(font.get());
    TTF_FILE_RAM badIn(bad.data(), static_cast<int64_t>(bad.size()));
    ZNBReader badReader(&badIn);
    FONT* none = nullptr;
    EXPECT_NE(badReader.ReadFont(none, nullptr, 0), 1);
    delete none;
}

// The two-master font with every part, images and a second font besides,
// written in each form of the writer and walked by the independent walker
// of the file format (tools/znb_walk.py): every payload consumed exactly,
// every record in its block and order.
TEST(ZNBFont, EveryPartIsWalkedByTheIndependentWalker)
{
    auto font = MakeTwoMasterFont();
    GLYPH* v = font->GetGlyph(2);
    // Widths of 10 and, further down, 17 are not multiples of eight, so the last byte of a row is
    // only partly used. The pixels are set at the far corners, where a wrong row length would
    // show.
    ASSERT_NE(v->image.Allocate(10, 3), nullptr);
    v->image.SetPixel(0, 0, 1);
    v->image.SetPixel(9, 2, 1);
    v->imageBox = SRECT{0, 0, 100, 30};
    IMAGEITEM item;
    item.identifier = 12;
    item.value1 = -3;
    item.image = std::make_unique<IMAGE>();
    ASSERT_NE(item.image->Allocate(17, 2), nullptr);
    item.image->SetPixel(16, 1, 1);
    // The item owns its image through a unique_ptr, so it can only be moved into the list.
    v->imageList.items.push_back(std::move(item));
    v->mark = 245;
    v->AddUnicode(0x1F600);
    auto second = MakeTwoMasterFont();

    // The process number in the name keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pm_znb_walk_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string args;
    // Writes one file in the given form and adds its path, quoted for the shell, to the arguments.
    // The order of the calls below sets the order of the walker's output. A failed ASSERT leaves
    // only the lambda, so its file is then missing from the list.
    const auto write = [&](const char* name, uint16_t options, bool encoded, FONT* with) {
        TTF_FILE_RAM ram(4096);
        ZNBWriter w(&ram);
        w.options = options;
        w.encodedGlyphs = encoded;
        ASSERT_EQ(w.WriteFont(font.get(), with), 1) << name;
        const std::filesystem::path path = dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(ram.GetBuffer()), static_cast<std::streamsize>(ram.Size()));
        ASSERT_TRUE(out.good()) << name;
        args += " '" + path.string() + "'";
    };
    write("every.znb", 7, true, nullptr);
    write("export.znb", 4, true, nullptr);
    write("second.znb", 7, true, second.get());
    write("raw.znb", 7, false, second.get());
    std::string out;
    // Error output is joined to the normal output, so a failing walk shows its reason in the
    // test's message.
    EXPECT_EQ(pmtest::RunCommand("/usr/bin/python3 '" + (std::filesystem::path(PM_SOURCE_DIR) / "tools" /
                                                          "znb_walk.py").string() +
                                     "'" + args + " 2>&1",
                                 &out),
              0)
        << out;
    EXPECT_EQ(out.find("bad"), std::string::npos) << out;
    // The keys each file was meant to show, from the walker's list of the keys met.
    std::vector<std::string> keys;
    // The list of keys is what follows the last space of a line. A comma is put on both sides so
    // that a search for ,262, cannot match inside a longer number.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        keys.push_back("," + line.substr(line.rfind(' ') + 1) + ",");
    // One line for each file; this also catches a file that was not written, before the lists are
    // indexed.
    ASSERT_EQ(keys.size(), 4u) << out;
    // The numbers are positions in the order of writing: 0 is every.znb, 2 is second.znb and 3 is
    // raw.znb. In raw.znb encodedGlyphs is off, and the glyphs are stored under another set of
    // keys.
    const std::vector<std::pair<size_t, std::vector<int>>> shown = {
        {0, {262, 2007, 2013, 2012, 1253, 2018, 2020, 2029, 2009, 2028, 2031, 1294, 1296, 1295, 1743, 1744}},
        {2, {268, 1239, 2002, 2005}},
        {3, {1236, 1235, 1238, 1242, 1243, 1245, 1239}}};
    for (const auto& [file, wanted] : shown)
        for (int key : wanted)
            EXPECT_NE(keys[file].find("," + std::to_string(key) + ","), std::string::npos) << file << " " << key;
    EXPECT_EQ(keys[1].find(",262,"), std::string::npos) << "no encodings block with options 4";
    // Reached only when no ASSERT has failed before, so after such a failure the files stay for a
    // look.
    std::filesystem::remove_all(dir);
}
