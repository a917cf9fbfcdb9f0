/*
 * Saves fonts as .pqb, reads them back and compares the two, then checks the raw bytes and the
 * refusal of damaged files. Most tests get both the font and its file from RoundTrip; Records
 * splits that file into tag and payload so a test can count, reorder or add to them. The damage
 * test edits a good file in place and expects no font. Record framing and number encoding are also
 * tested alone on a memory stream, and a disabled test writes seed files. Each test that writes
 * scratch files uses a folder of its own and removes it at its end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/LHandleStream.h"
#include "formats/CBDFConverter.h"
#include "formats/CPQBConverter.h"
#include "FormatsTestUtil.h"
#include "RichFont.h"

namespace
{
// Answers null when the import gives no font, so callers check the result before they compare. A
// failed export is only noted by EXPECT, since ASSERT cannot be used in a function that returns a
// value; the import is still tried. The raw file is copied to bytes before the import.
std::unique_ptr<CBmpFont> RoundTrip(CBmpFont& font, const fs::path& dir, const char* name, std::string* bytes = nullptr)
{
    CPQBConverter converter;
    const fs::path path = dir / name;
    EXPECT_EQ(converter.ExportFont(path, font), 0) << converter.GetLastExportError();
    if (bytes)
        *bytes = ReadFileBytes(path);
    return std::unique_ptr<CBmpFont>(converter.ImportPath(path));
}

// The records of a file: tag and payload.
std::vector<std::pair<uint16_t, std::string>> Records(const std::string& file)
{
    std::vector<std::pair<uint16_t, std::string>> out;
    // Records start after the 44-byte header that the exporter writes. This is fixed here, so a
    // file with a longer header cannot be split by this function.
    size_t p = 44;
    while (p + 4 <= file.size())
    {
        // Numbers are little-endian. The low 15 bits are the tag; the top bit says that a 32-bit
        // length follows instead of a 16-bit one.
        uint16_t word = static_cast<uint8_t>(file[p]) | (static_cast<uint8_t>(file[p + 1]) << 8);
        uint32_t length;
        p += 2;
        if (word & 0x8000)
        {
            length = 0;
            // Goes from the highest byte down, so the bytes 70 11 01 00 give 0x00011170, which is
            // 70000.
            for (int i = 3; i >= 0; --i)
                length = (length << 8) | static_cast<uint8_t>(file[p + i]);
            p += 4;
        }
        else
        {
            length = static_cast<uint8_t>(file[p]) | (static_cast<uint8_t>(file[p + 1]) << 8);
            p += 2;
        }
        out.push_back({static_cast<uint16_t>(word & 0x7FFF), file.substr(p, length)});
        p += length;
    }
    return out;
}

int CountTag(const std::vector<std::pair<uint16_t, std::string>>& records, uint16_t tag)
{
    int n = 0;
    for (auto& r : records)
        n += r.first == tag;
    return n;
}
} // namespace

TEST(CPQBConverter, RichFontOfEveryDepthSurvivesFieldForField)
{
    const fs::path dir = ScratchDir("pqb_rich");
    for (uint32_t depth : {1u, 2u, 4u, 8u, 16u, 32u})
        for (bool custom : {false, true})
        {
            // Custom fonts are tried at depths 2, 4 and 8 only, which makes nine round trips with
            // the six plain ones.
            if (custom && (depth == 1 || depth > 8))
                continue;
            std::unique_ptr<CBmpFont> font = MakeRichFont(depth, custom);
            std::unique_ptr<CBmpFont> back = RoundTrip(*font, dir, "rich.pqb");
            ASSERT_TRUE(back) << depth;
            EXPECT_EQ(CompareFonts(*font, *back, true), "") << "depth " << depth << " custom " << custom;
        }
    fs::remove_all(dir);
}

TEST(CPQBConverter, HeaderAndBitmapModes)
{
    const fs::path dir = ScratchDir("pqb_modes");
    // 200 one-bit glyphs of 10 bytes share one packed block.
    CBmpFont small;
    small.SetDepth(1);
    for (int i = 0; i < 200; ++i)
    {
        auto* g = new CGlyph();
        g->SetBBox(8, 10, 8, 0);
        g->SetDepth(1);
        // The start value moves with the glyph, so neighbouring glyphs differ and a wrong offset
        // into the shared block shows up. The largest value is 199 + 9 = 208, which still fits a
        // byte.
        for (int r = 0; r < 10; ++r)
            g->GetBitmap()[r * g->GetRowBytes()] = static_cast<uint8_t>(i + r);
        small.AppendGlyph(g);
    }
    std::string bytes;
    std::unique_ptr<CBmpFont> back = RoundTrip(small, dir, "small.pqb", &bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(CompareFonts(small, *back, true), "");
    // The explicit size 12 keeps the zero bytes in the expected text. The last four bytes are the
    // header length, 0x2C = 44, where Records starts.
    EXPECT_EQ(bytes.substr(0, 12), std::string("DPQB\x02\x01\x03\x00\x2C\x00\x00\x00", 12));
    auto records = Records(bytes);
    // One 4020 record for each glyph, but a single 4030 for all 200, is what shows that the
    // bitmaps are shared.
    EXPECT_EQ(CountTag(records, 4020), 200);
    EXPECT_EQ(CountTag(records, 4030), 1);
    EXPECT_EQ(CountTag(records, 3001), 1);

    // A checkerboard does not pack smaller: one unpacked record.
    CBmpFont board;
    board.SetDepth(8);
    auto* g = new CGlyph();
    g->SetBBox(64, 64, 64, 0);
    g->SetDepth(8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            g->GetBitmap()[y * g->GetRowBytes() + x] = static_cast<uint8_t>((x + y) % 2 ? 0x55 : 0xAA);
    board.AppendGlyph(g);
    back = RoundTrip(board, dir, "board.pqb", &bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(CompareFonts(board, *back, true), "");
    records = Records(bytes);
    EXPECT_EQ(CountTag(records, 4010), 1);
    EXPECT_EQ(CountTag(records, 4000), 0);

    // No glyphs: no glyph-list records, and an empty font back.
    CBmpFont empty;
    empty.SetDepth(1);
    back = RoundTrip(empty, dir, "empty.pqb", &bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 0);
    records = Records(bytes);
    for (uint16_t tag : {2000, 3000, 3001, 2001})
        EXPECT_EQ(CountTag(records, tag), 0) << tag;
    fs::remove_all(dir);
}

TEST(CPQBConverter, ReaderAcceptsLongerHeadersAndUnknownTags)
{
    const fs::path dir = ScratchDir("pqb_lenient");
    std::unique_ptr<CBmpFont> font = MakeRichFont(4, false);
    std::string bytes;
    RoundTrip(*font, dir, "rich.pqb", &bytes);
    // Header length 60, with 16 bytes of padding; an unknown record inside a glyph.
    std::string edited = bytes.substr(0, 8) + std::string("\x3C\x00\x00\x00", 4) + bytes.substr(12, 32) +
                         std::string(16, '\x7F');
    // The filler makes the test strict: a reader that still started at byte 44 would take 7F 7F 7F
    // 7F as a record with tag and length 0x7F7F.
    auto records = Records(bytes);
    bool injected = false;
    for (auto& [tag, payload] : records)
    {
        // Writes the short form only, so a payload must stay below 65536 bytes. Tag 7777 is 0x1E61
        // and its text has 15 bytes, which gives 61 1E 0F 00 before the text.
        auto frame = [](uint16_t t, const std::string& p) {
            std::string f;
            f += static_cast<char>(t & 0xFF);
            f += static_cast<char>(t >> 8);
            f += static_cast<char>(p.size() & 0xFF);
            f += static_cast<char>(p.size() >> 8);
            return f + p;
        };
        edited += frame(tag, payload);
        if (tag == 3100 && !injected)
        {
            injected = true;
            edited += frame(7777, "unknown payload");
        }
    }
    const fs::path path = dir / "edited.pqb";
    WriteFileBytes(path, edited);
    CPQBConverter converter;
    std::unique_ptr<CBmpFont> back(converter.ImportPath(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(CompareFonts(*font, *back, true), "");
    fs::remove_all(dir);
}

TEST(CPQBConverter, DamagedFilesGiveNoFontAndTheMessage)
{
    const fs::path dir = ScratchDir("pqb_damaged");
    std::unique_ptr<CBmpFont> font = MakeRichFont(8, true);
    std::string good;
    RoundTrip(*font, dir, "good.pqb", &good);
    // Finds the offset of the first record with this tag, so the payload starts at the result + 4.
    // It steps by 16-bit lengths and so relies on short records up to the tag. The edits below
    // need each tag they ask for to be in the rich font.
    auto at = [&](uint16_t tag) {
        size_t p = 44;
        while (p + 4 <= good.size())
        {
            uint16_t word = static_cast<uint8_t>(good[p]) | (static_cast<uint8_t>(good[p + 1]) << 8);
            uint32_t len = static_cast<uint8_t>(good[p + 2]) | (static_cast<uint8_t>(good[p + 3]) << 8);
            if ((word & 0x7FFF) == tag)
                return p;
            p += 4 + len;
        }
        return std::string::npos;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong magic", "XPQB" + good.substr(4)});
    // Keeps the 4-byte record header and five bytes of payload.
    cases.push_back({"cut in a bitmap", good.substr(0, at(4000) + 9)});
    cases.push_back({"cut in a record", good.substr(0, good.size() - 3)});
    {
        std::string b = good;
        size_t p = at(2000);
        // The little-endian count becomes 0x7FFFFFFF, the largest positive 32-bit value; the
        // reader has to refuse it and not try to make that many glyphs.
        b[p + 4] = b[p + 5] = b[p + 6] = '\xFF';
        b[p + 7] = '\x7F';
        cases.push_back({"huge glyph count", b});
    }
    {
        std::string b = good;
        size_t p = at(4000);
        b[p + 4] = 1; // method byte
        cases.push_back({"unknown packing", b});
    }
    {
        std::string b = good;
        size_t p = at(3000);
        // The low byte of the index becomes 64, so this case holds only while the rich font has a
        // shorter glyph list.
        b[p + 4] = '\x40';
        cases.push_back({"glyph index beyond the list", b});
    }
    {
        std::string b = good;
        size_t p = at(2000);
        b.insert(p, std::string("\x64\x00\x00\x00", 4)); // a second 100 inside the font
        cases.push_back({"font begin in a font", b});
    }
    {
        std::string b = good;
        size_t p = at(1000);
        // Only the length changes, not the payload, so every later record would also be read from
        // the wrong place if the reader went on.
        b[p + 2] = 3; // a byte record of length 3
        cases.push_back({"byte record of the wrong length", b});
    }
    {
        std::string b = good;
        size_t p = at(1005);
        // Takes out the whole record, header and payload, so the records around it stay well
        // framed and only their order is wrong. Only the low length byte is used, so the payload
        // must be under 256 bytes.
        b.erase(p, 4 + static_cast<uint8_t>(b[p + 2]));
        cases.push_back({"glyph bitmap before the bounding box", b});
    }
    // One converter reads all the cases, so a failed import must leave nothing behind that changes
    // the next one.
    CPQBConverter converter;
    for (const Case& c : cases)
    {
        const fs::path path = dir / "bad.pqb";
        WriteFileBytes(path, c.bytes);
        // Made anew for each case, so the list compared below holds the messages of this import
        // alone.
        CRecordingServices services;
        std::unique_ptr<CBmpFont> back(converter.ImportPath(path));
        EXPECT_FALSE(back) << c.what;
        // For a wrong magic only the missing font is checked, not the messages.
        if (std::string(c.what) != "wrong magic")
        {
            EXPECT_EQ(services.messages, std::vector<std::string>{"An error occured while loading .pqb-font"}) << c.what;
        }
    }
    fs::remove_all(dir);
}

TEST(CPQBConverter, RecordFramesAndNumbers)
{
    LHandleStream stream;
    WriteLongRecord(stream, 1400, 12);
    // 70000 is more than a 16-bit length can hold, so this record needs the long form, while the
    // one before it uses four bytes of payload.
    std::vector<uint8_t> big(70000, 1);
    WriteDataRecord(stream, 4010, big.data(), static_cast<uint32_t>(big.size()));
    stream.SetPosition(0);
    uint16_t tag;
    uint32_t length;
    ReadRecordHeader(stream, tag, length);
    EXPECT_EQ(tag, 1400);
    EXPECT_EQ(length, 4u);
    int32_t v;
    // Has to consume exactly the four payload bytes, or the next header is read from the wrong
    // place.
    ReadLongValue(stream, length, v);
    EXPECT_EQ(v, 12);
    ReadRecordHeader(stream, tag, length);
    EXPECT_EQ(tag, 4010);
    EXPECT_EQ(length, 70000u);
    // Number encoding: one, two and five bytes, both signs.
    const std::pair<int32_t, std::vector<uint8_t>> numbers[] = {
        {0, {139}}, {107, {246}}, {-107, {32}}, {108, {247, 0}}, {-108, {251, 0}}, {1131, {250, 255}},
        {-1131, {254, 255}}, {1132, {255, 0, 0, 4, 108}}, {-1132, {255, 0xFF, 0xFF, 0xFB, 0x94}}};
    // From -107 to 107 the byte is value + 139. Up to 1131 either way, 108 is taken off the
    // magnitude and the rest split: 1131 leaves 1023 = 3 * 256 + 255, so 247 + 3 and 255;
    // negatives start at 251. Beyond that, 255 leads four bytes, highest first, unlike the
    // little-endian records.
    for (auto& [value, expected] : numbers)
    {
        std::vector<uint8_t> out;
        PutPQBNumber(out, value);
        EXPECT_EQ(out, expected) << value;
    }
}

// Writes the seed files of the fuzz targets (run by hand with --gtest_also_run_disabled_tests).
TEST(CPQBConverter, DISABLED_WriteFuzzSeeds)
{
    const fs::path pqb = fs::path(PM_SOURCE_DIR) / "fuzz/corpus/formats_pqb";
    const fs::path bdf = fs::path(PM_SOURCE_DIR) / "fuzz/corpus/formats_bdf";
    CPQBConverter native;
    CBDFConverter text;
    for (uint32_t depth : {1u, 8u, 32u})
    {
        // Only the seed of depth 8 is a custom font. Both formats get the same font, so their
        // seeds match.
        std::unique_ptr<CBmpFont> font = MakeRichFont(depth, depth == 8, depth);
        ASSERT_EQ(native.ExportFont(pqb / ("rich" + std::to_string(depth) + ".pqb"), *font), 0);
        ASSERT_EQ(text.ExportFont(bdf / ("rich" + std::to_string(depth) + ".bdf"), *font), 0);
    }
    CBmpFont small;
    small.SetDepth(1);
    for (int i = 0; i < 30; ++i)
    {
        auto* g = new CGlyph();
        g->SetBBox(5, 7, 6, 0);
        g->SetDepth(1);
        // Times 8 puts i into the top five bits, the glyph's five pixels, so the 30 glyphs all
        // differ in their first row.
        g->GetBitmap()[0] = static_cast<uint8_t>(i * 8);
        g->AddUnicode(static_cast<uint32_t>(0x30 + i));
        small.AppendGlyph(g);
    }
    ASSERT_EQ(native.ExportFont(pqb / "shared.pqb", small), 0);
}
