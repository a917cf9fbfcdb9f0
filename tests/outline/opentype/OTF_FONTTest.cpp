// The sfnt container: directory reading, the file writer checked by outside
// tools, and the removal of embedded bitmap tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "OpenTypeTestSupport.h"
#include "outline/opentype/OTF_FONT.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// Header and directory of a file whose tables are the given (tag, offset, length).
struct Entry
{
    // Four bytes are copied from here with no look at a terminator, so a short name needs its
    // trailing spaces, as in "CFF ".
    const char* tag;
    uint32_t offset;
    uint32_t length;
};

// The table count in the header is taken as given and need not match the entries, so a test can
// make the two disagree: Directory(4, one entry, 0) gives 28 bytes whose header claims four
// tables. fileSize is only a lower limit, since the buffer grows to hold the header and 16 bytes
// an entry.
std::vector<uint8_t> Directory(uint16_t numTables, const std::vector<Entry>& entries, size_t fileSize)
{
    std::vector<uint8_t> b(std::max<size_t>(fileSize, 12 + 16 * entries.size()), 0);
    b[0] = 0;
    b[1] = 1;
    b[4] = uint8_t(numTables >> 8);
    b[5] = uint8_t(numTables);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(&b[12 + 16 * i], entries[i].tag, 4);
        // Bytes 4 to 7 of the record, the checksum, stay zero, and the cases below that expect
        // code 0 read all the same.
        Put32(b, 12 + 16 * i + 8, entries[i].offset);
        Put32(b, 12 + 16 * i + 12, entries[i].length);
    }
    return b;
}

// The code OTF_FONT::ReadDirectory throws, 0 when it reads.
int32_t ReadCode(const std::vector<uint8_t>& bytes, int32_t* count = nullptr)
{
    // Declared before the font, so it is destroyed after it and font.source stays valid for the
    // font's whole life.
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_FONT font;
    font.source = &stream;
    try {
        const int32_t n = font.ReadDirectory();
        if (count)
            *count = n;
        return 0;
    } catch (const OT_EXCEPTION& e) {
        return e.code;
    }
}

// The font needs its source set and its directory read before this call. A force of 1 gives the
// 'OTTO' signature whatever the tables are.
std::vector<uint8_t> WriteAll(OTF_FONT& font, int32_t force = 0)
{
    TTF_FILE_RAM out(4096);
    font.output = &out;
    font.WriteFont(force);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.Size());
}

// A finished font with a head table sums to 0xB1B0AFBA, because the adjustment field in head is
// chosen to make up the difference. One changed byte anywhere shows in this sum.
uint32_t WholeFileSum(const std::vector<uint8_t>& b) { return SfntCheckSum(b.data(), b.size()); }

// The tags come in directory order, duplicates included, so a caller can check both the order and
// the count.
std::vector<std::string> TablesOf(const std::vector<uint8_t>& b)
{
    std::vector<std::string> tags;
    const uint16_t n = uint16_t((b[4] << 8) | b[5]);
    for (uint16_t i = 0; i < n; ++i)
        tags.emplace_back(reinterpret_cast<const char*>(&b[12 + 16 * size_t(i)]), 4);
    return tags;
}

// Renames a directory entry's tag in place (checksums do not cover tags).
void Retag(std::vector<uint8_t>& b, const char* from, const char* to)
{
    // A renamed entry keeps its place, so the directory need not be in tag order afterwards.
    const uint16_t n = uint16_t((b[4] << 8) | b[5]);
    for (uint16_t i = 0; i < n; ++i)
        if (std::memcmp(&b[12 + 16 * size_t(i)], from, 4) == 0)
            std::memcpy(&b[12 + 16 * size_t(i)], to, 4);
}

// On failure the exit code and the tool's own messages become the result. That text cannot equal
// an expected success message, so the failed comparison prints the reason.
std::string ToolOutput(const std::string& command)
{
    std::string out;
    const int rc = RunCommand(command + " 2>&1", &out);
    return rc == 0 ? out : "failed (" + std::to_string(rc) + "): " + out;
}

} // namespace

TEST(OTF_FONT, DirectoryBounds)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t code;
    };
    // All 256 entries name the same first four bytes of the file: overlapping tables are accepted,
    // and 256 is the highest count that reads.
    std::vector<Entry> many(256, Entry{"abcd", 0, 4});
    // Offset and length are each held against the file size, but their sum is not: 60 + 60 in 100
    // bytes reads. For head the units per em, two bytes at offset 18, must be reachable. A length
    // of 18 is therefore too short and 20 is enough, while a head at 50 in a 64-byte file would
    // have them at 68, which gives the other code.
    std::vector<Case> cases = {
        {"no tables", Directory(0, {}, 64), kOTErrDirectory},
        {"257 tables", Directory(257, std::vector<Entry>(257, Entry{"abcd", 0, 4}), 0), kOTErrDirectory},
        {"256 tables", Directory(256, many, 0), 0},
        {"offset beyond the file", Directory(1, {{"abcd", 200, 4}}, 100), kOTErrDirectory},
        {"length beyond the file", Directory(1, {{"abcd", 0, 200}}, 100), kOTErrDirectory},
        {"offset + length beyond the file", Directory(1, {{"abcd", 60, 60}}, 100), 0},
        {"directory cut short", [] {
             std::vector<uint8_t> d = Directory(4, {{"abcd", 0, 4}}, 0);
             d.resize(30);
             return d;
         }(), kOTErrDirectory},
        {"head without its units per em", Directory(1, {{"head", 12, 18}}, 64), kOTErrDirectory},
        {"head ending after its units per em", Directory(1, {{"head", 12, 20}}, 64), 0},
        {"head past the end", Directory(1, {{"head", 50, 54}}, 64), kOTErrPastEnd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadCode(c.bytes), c.code) << c.what;
    OTF_FONT noSource;
    EXPECT_THROW(noSource.ReadDirectory(), OT_EXCEPTION);
    OTF_FONT noOutput;
    // Caught by hand because the code is checked too, not just the type; a normal return has to be
    // reported as a failure explicitly.
    try {
        noOutput.WriteFont(0);
        ADD_FAILURE() << "no output stream accepted";
    } catch (const OT_EXCEPTION& e) {
        EXPECT_EQ(e.code, kOTErrNoOutput);
    }
}

TEST(OTF_FONT, FindsTheFirstOfTwoEntries)
{
    // The lengths differ, 4 and 8, so the length read back tells which of the two entries was
    // found.
    std::vector<uint8_t> b = Directory(2, {{"abcd", 0, 4}, {"abcd", 4, 8}}, 64);
    TTF_FILE_RAM stream(static_cast<const void*>(b.data()), int64_t(b.size()));
    OTF_FONT font;
    font.source = &stream;
    ASSERT_EQ(font.ReadDirectory(), 2);
    EXPECT_EQ(font.FindTable(Tag4("abcd")), 0);
    EXPECT_EQ(font.GetTable(Tag4("abcd"))->length, 4u);
    EXPECT_EQ(font.FindTable(MakeTag("abc")), -1); // "abc" is not "abc "
    EXPECT_EQ(TagToString(Tag4("cvt ")), "cvt ");
    // The comparison takes the name as it stands, without padding it: the trailing space has to be
    // there to match.
    EXPECT_EQ(TagEquals(Tag4("cvt "), "cvt "), 1);
    EXPECT_EQ(TagEquals(Tag4("cvt "), "cvt"), 0);
}

TEST(OTF_FONT, HeaderFieldsAndDataOrder)
{
    // Tables of lengths 5, 8, ... with the data order head, OS/2, name, GSUB, CFF.
    const char* tags[] = {"CFF ", "name", "GSUB", "OS/2", "zzzz"};
    std::vector<Entry> entries;
    // The data starts right behind the directory, at 92. Steps of 8 put the tables at 92, 100,
    // 108, 116 and 124, and the file ends at 132.
    uint32_t at = 12 + 16 * 5;
    for (const char* t : tags) {
        entries.push_back({t, at, 5});
        at += 8;
    }
    std::vector<uint8_t> b = Directory(5, entries, at);
    // Each table is filled with a letter of its own, 'a' for CFF up to 'e' for zzzz, so that moved
    // data can be recognised.
    for (size_t i = 0; i < 5; ++i)
        std::memset(&b[entries[i].offset], int('a' + i), 5);
    TTF_FILE_RAM stream(static_cast<const void*>(b.data()), int64_t(b.size()));
    OTF_FONT font;
    font.source = &stream;
    ASSERT_EQ(font.ReadDirectory(), 5);
    std::vector<uint8_t> out = WriteAll(font);
    EXPECT_EQ(Get32(out, 0), 0x4F54544Fu); // a CFF table makes it 'OTTO'
    // For five tables the largest power of two that fits is 4, so the range is 4 * 16 = 64, the
    // selector is 2 (4 = 2^2) and the shift is 5 * 16 - 64 = 16.
    EXPECT_EQ(out[6] << 8 | out[7], 64);   // searchRange
    EXPECT_EQ(out[8] << 8 | out[9], 2);    // entrySelector
    EXPECT_EQ(out[10] << 8 | out[11], 16); // rangeShift
    // The directory is sorted by byte value, capitals before small letters, whatever order the
    // data takes. The indices into offsets below follow this list.
    EXPECT_EQ(TablesOf(out), (std::vector<std::string>{"CFF ", "GSUB", "OS/2", "name", "zzzz"}));
    // Data: OS/2, name, GSUB, then the unlisted ones; each 5 bytes padded to 8.
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 5; ++i)
        offsets.push_back(Get32(out, 12 + 16 * size_t(i) + 8));
    EXPECT_LT(offsets[2], offsets[3] + 1000u);
    EXPECT_LT(offsets[2 /*OS/2*/], offsets[3 /*name*/]);
    EXPECT_LT(offsets[3], offsets[1 /*GSUB*/]);
    EXPECT_LT(offsets[1], offsets[0 /*CFF */]);
    for (int i = 0; i < 5; ++i) {
        // The directory keeps the true length of 5; the padding shows only in the offsets and in
        // the file size.
        EXPECT_EQ(Get32(out, 12 + 16 * size_t(i) + 12), 5u);
        EXPECT_EQ(offsets[size_t(i)] % 4, 0u);
    }
    EXPECT_EQ(out.size() % 4, 0u);
    EXPECT_EQ(out[offsets[0]], 'a');     // CFF kept its bytes
    EXPECT_EQ(out[offsets[0] + 5], 0);   // and its padding is zero

    struct Shape
    {
        int tables;
        int selector, range, shift;
    };
    // The edges of the same sums: one table has no shift, 3 tables give 2 * 16 = 32 and 48 - 32 =
    // 16, and 16 tables, an exact power of two, leave 0.
    for (Shape s : {Shape{1, 0, 16, 0}, Shape{3, 1, 32, 16}, Shape{16, 4, 256, 0}}) {
        std::vector<Entry> e;
        std::vector<std::string> names;
        for (int i = 0; i < s.tables; ++i)
            names.push_back("t" + std::to_string(100 + i).substr(0, 3));
        // A second loop, because the entries hold pointers into the strings: adding to names can
        // move them, so all must be in place first.
        for (int i = 0; i < s.tables; ++i)
            e.push_back({names[size_t(i)].c_str(), 0, 4});
        std::vector<uint8_t> d = Directory(uint16_t(s.tables), e, 0);
        TTF_FILE_RAM st(static_cast<const void*>(d.data()), int64_t(d.size()));
        OTF_FONT f;
        f.source = &st;
        f.ReadDirectory();
        // None of these tables is a CFF, so only the force argument can account for the signature
        // checked next.
        std::vector<uint8_t> o = WriteAll(f, 1);
        EXPECT_EQ(Get32(o, 0), 0x4F54544Fu) << "forced";
        EXPECT_EQ(o[8] << 8 | o[9], s.selector) << s.tables;
        EXPECT_EQ(o[6] << 8 | o[7], s.range) << s.tables;
        EXPECT_EQ(o[10] << 8 | o[11], s.shift) << s.tables;
    }
}

TEST(OTF_FONT, RewrittenFontPassesOutsideTools)
{
    const std::filesystem::path dir = TempDir();
    struct Case
    {
        const char* what;
        std::filesystem::path font;
    };
    for (const Case& c : {Case{"DejaVu Sans", DejaVuSans()},
                          Case{"embedded bitmaps", std::filesystem::path(PM_TEST_DATA) / "sfnt" / "eb_formats.ttf"}}) {
        std::vector<uint8_t> in = ReadFile(c.font);
        ASSERT_FALSE(in.empty()) << c.what;
        TTF_FILE_RAM stream(static_cast<const void*>(in.data()), int64_t(in.size()));
        OTF_FONT font;
        font.source = &stream;
        font.ReadDirectory();
        std::vector<uint8_t> out = WriteAll(font);
        EXPECT_EQ(WholeFileSum(out), 0xB1B0AFBAu) << c.what;
        const std::filesystem::path written = dir / "rewritten.ttf";
        ASSERT_TRUE(WriteFile(written, out));
        EXPECT_EQ(ToolOutput("ots-sanitize " + Quote(written) + " " + Quote(dir / "sanitized.ttf")),
                  "File sanitized successfully!\n")
            << c.what;
        // Every table reads back with a valid checksum and the bytes it had.
        const std::string before = ToolOutput(std::string(kPython) + " " + ToolScript("sfnt_tables_check.py") + " " + Quote(c.font));
        const std::string after = ToolOutput(std::string(kPython) + " " + ToolScript("sfnt_tables_check.py") + " " + Quote(written));
        EXPECT_EQ(after, before) << c.what;
        // Guards the comparison above: if the script failed in the same way on both files, the two
        // failure texts would be equal. The 54 is the length of the head table.
        EXPECT_NE(after.find("head 54 "), std::string::npos) << after;
    }
    std::filesystem::remove_all(dir);
}

TEST(OTF_FONT, StripsBitmapTables)
{
    const std::vector<uint8_t> bitmaps = ReadFile(std::filesystem::path(PM_TEST_DATA) / "sfnt" / "eb_formats.ttf");
    ASSERT_FALSE(bitmaps.empty());
    std::vector<uint8_t> apple = bitmaps; // Apple's names for the same tables, and no head
    Retag(apple, "EBLC", "bloc");
    Retag(apple, "EBDT", "bdat");
    Retag(apple, "head", "bhed");
    std::vector<uint8_t> both = bitmaps; // a head and a bhed
    // Only the tag matters here: the entry still points to the data of post.
    Retag(both, "post", "bhed");
    // The stripped font serves as input for the last case, which shows that a second pass finds
    // nothing to do.
    std::vector<uint8_t> none;
    {
        std::vector<uint8_t> out;
        ASSERT_TRUE(StripBitmapTables(bitmaps, out));
        none = out;
    }
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* in;
        bool stripped;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"OpenType strikes", &bitmaps, true, {"EBLC", "EBDT"}, {"head", "glyf", "cmap"}},
        {"Apple strikes keep the only header", &apple, true, {"bloc", "bdat"}, {"bhed", "glyf"}},
        {"bhed beside head goes", &both, true, {"bhed", "EBLC", "EBDT"}, {"head"}},
        {"nothing to strip", &none, false, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        ASSERT_EQ(StripBitmapTables(*c.in, out), c.stripped) << c.what;
        if (!c.stripped) {
            EXPECT_TRUE(out.empty()) << c.what;
            continue;
        }
        const std::vector<std::string> tags = TablesOf(out);
        for (const std::string& t : c.gone)
            EXPECT_EQ(std::count(tags.begin(), tags.end(), t), 0) << c.what << " " << t;
        for (const std::string& t : c.kept)
            EXPECT_EQ(std::count(tags.begin(), tags.end(), t), 1) << c.what << " " << t;
        // The count proves that nothing beyond the listed tables was lost.
        EXPECT_EQ(tags.size() + c.gone.size(), TablesOf(*c.in).size()) << c.what;
    }
    // The stripped OpenType font is whole.
    const std::filesystem::path dir = TempDir();
    ASSERT_TRUE(WriteFile(dir / "stripped.ttf", none));
    EXPECT_EQ(ToolOutput("ots-sanitize " + Quote(dir / "stripped.ttf") + " " + Quote(dir / "s2.ttf")),
              "File sanitized successfully!\n");
    EXPECT_EQ(WholeFileSum(none), 0xB1B0AFBAu);
    std::filesystem::remove_all(dir);

    // A table that runs past the end of the file leaves the bytes as they came.
    std::vector<uint8_t> damaged = bitmaps;
    const uint16_t n = uint16_t((damaged[4] << 8) | damaged[5]);
    for (uint16_t i = 0; i < n; ++i)
        if (std::memcmp(&damaged[12 + 16 * size_t(i)], "glyf", 4) == 0)
            Put32(damaged, 12 + 16 * size_t(i) + 12, uint32_t(damaged.size() - 8));
    // Filled beforehand, so that a refusal can be seen to leave the output untouched.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(StripBitmapTables(damaged, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    // Four bytes, less than the 12-byte header.
    const std::vector<uint8_t> tiny = {0, 1, 0, 0};
    EXPECT_FALSE(StripBitmapTables(tiny, out));
}

TEST(OTF_FONT, RewrittenCFF2FontIsOpenTypeForFreeTypeAndOts)
{
    const auto dir = TempDir();
    const auto source = dir / "cff2.otf";
    const auto rewritten = dir / "cff2-rewritten.otf";
    struct Case
    {
        const char* script;
        int32_t spaceAdvance; // at the default
    };
    // Both scripts write to the same path, so the second round replaces the files of the first.
    for (const Case& c : {Case{"make_cff2_variable_font.py", 270}, Case{"make_cff2_static_font.py", 260}}) {
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript(c.script) + " " + Quote(source)), 0) << c.script;
        const std::vector<uint8_t> bytes = ReadFile(source);
        ASSERT_FALSE(bytes.empty());
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_FONT font;
        font.source = &stream;
        ASSERT_GT(font.ReadDirectory(), 0);
        ASSERT_GE(font.FindTable(Tag4("CFF2")), 0);
        const std::vector<uint8_t> out = WriteAll(font);
        // CFF2 brings the 'OTTO' signature without force, as a CFF table does.
        EXPECT_EQ(Get32(out, 0), 0x4F54544Fu) << c.script;
        EXPECT_EQ(WholeFileSum(out), 0xB1B0AFBAu) << c.script;
        ASSERT_TRUE(WriteFile(rewritten, out));
        std::string report;
        EXPECT_EQ(RunCommand("ots-sanitize " + Quote(rewritten) + " 2>&1", &report), 0) << c.script << report;
        // FreeType opens it, draws a glyph of it and gives the space its advance.
        EXPECT_EQ(RunCommand(std::string(kPython) +
                             " -c 'import freetype,sys; f = freetype.Face(sys.argv[1]); "
                             "f.set_char_size(48 * 64); f.load_char(\"I\"); drawn = f.glyph.outline.n_points > 0; "
                             "f.load_char(\" \", freetype.FT_LOAD_NO_SCALE); "
                             "sys.exit(0 if drawn and f.glyph.advance.x == int(sys.argv[2]) else 1)' " +
                             Quote(rewritten) + " " + std::to_string(c.spaceAdvance)),
                  0)
            << c.script;
    }
    std::filesystem::remove_all(dir);
}
