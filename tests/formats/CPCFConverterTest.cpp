// The PCF converter: identification, the font it builds, every table form,
// and hostile tables.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "formats/CPCFConverter.h"
#include "formats/PCFFile.h"
#include "tests/formats/PCFBuilder.h"
#include "tests/formats/XFormatsTestSupport.h"
#include "tests/common/ReferenceCounts.h"

using namespace pcftest;

namespace
{

// The bytes go through a temporary file, so the tests use the same path as a user's import. A test
// that wants the reason for a refusal or the error log passes its own converter, since the local
// one is gone on return. The result is null when the file is refused.
std::unique_ptr<CBmpFont> ReadBytes(const std::vector<uint8_t>& bytes, CPCFConverter* converterOut = nullptr)
{
    TempDir tmp;
    std::filesystem::path p = tmp.path / "font.pcf";
    {
        // The inner block closes the stream, which writes out its buffer, before the converter
        // opens the file.
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    CPCFConverter own;
    CPCFConverter& converter = converterOut ? *converterOut : own;
    // ImportPath hands over a raw pointer that the caller owns, so it is wrapped at once.
    return std::unique_ptr<CBmpFont>(converter.ImportPath(p));
}

bool Pixel(const CGlyph& g, int x, int y)
{
    // One bit per pixel, with the leftmost in the high bit: x = 9 is byte 1, mask 0x40. The glyph
    // must have a bitmap, and x and y must lie inside it.
    return (g.GetBitmap()[static_cast<size_t>(y) * g.GetRowBytes() + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) !=
           0;
}

// The glyph shows exactly the rows of its description.
void ExpectGlyph(const CGlyph& g, const PCFGlyphSpec& s, const std::string& where)
{
    // The sizes are required, not just expected, because the loop below indexes the rows of the
    // description with the sizes of the glyph. A failure here leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(g.GetWidth(), s.rsb - s.lsb) << where;
    ASSERT_EQ(g.GetHeight(), s.ascent + s.descent) << where;
    EXPECT_EQ(g.GetXOffset(), s.lsb) << where;
    // The y offset is the bottom edge of the box, so a descent of 1 gives -1.
    EXPECT_EQ(g.GetYOffset(), -s.descent) << where;
    EXPECT_EQ(g.GetAdvance(), s.width) << where;
    for (int y = 0; y < g.GetHeight(); ++y)
        for (int x = 0; x < g.GetWidth(); ++x)
            EXPECT_EQ(Pixel(g, x, y), s.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                << where << " at " << x << "," << y;
}

} // namespace

TEST(CPCFConverter, IdentifiesByMagic)
{
    struct Case
    {
        // The magic alone decides: four bytes are enough, three are too few, and the same four in
        // reverse order do not count.
        std::vector<uint8_t> bytes;
        bool expected;
    } cases[] = {
        {{0x01, 0x66, 0x63, 0x70, 0, 0, 0, 0}, true},
        {{0x01, 0x66, 0x63, 0x70}, true},
        {{0x01, 0x66, 0x63}, false},
        {{'S', 'T', 'A', 'R', 'T', 'F', 'O', 'N', 'T', ' ', '2', '.', '1'}, false},
        {{0x70, 0x63, 0x66, 0x01, 0, 0, 0, 0}, false},
        {{}, false},
    };
    TempDir tmp;
    for (const Case& c : cases)
    {
        // One path serves all cases, as opening it for output drops the bytes of the case before.
        std::filesystem::path p = tmp.path / "x.pcf";
        {
            std::ofstream out(p, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        CPCFConverter converter;
        EXPECT_EQ(converter.RecognizeFile(p), c.expected) << c.bytes.size();
    }
}

TEST(CPCFConverter, BuildsGlyphsPropertiesAndMetrics)
{
    PCFSpec spec;
    // The quotes in the family name check that the text of a property comes through unchanged.
    spec.stringProperties = {{"CHARSET_REGISTRY", "NO-SUCH-REGISTRY"}, {"FAMILY_NAME", "Tiny \"Q\""}};
    std::unique_ptr<CBmpFont> font = ReadBytes(BuildPCF(spec));
    // The font is required here because everything after it reads through the pointer.
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetGlyphCount(), 2);
    EXPECT_EQ(font->GetDepth(), 1);
    ExpectGlyph(*font->GetGlyph(0), spec.glyphs[0], "A");
    ExpectGlyph(*font->GetGlyph(1), spec.glyphs[1], "B");
    EXPECT_STREQ(font->GetGlyph(0)->GetRawName(), "A");
    EXPECT_EQ(font->GetGlyph(0)->GetFirstUnicode(), 'A');
    EXPECT_EQ(font->GetGlyph(1)->GetFirstUnicode(), 'B');
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Tiny \"Q\"");
    // The test does not set these values. They come from what BuildPCF writes for a default
    // PCFSpec, so a change to its defaults has to be followed here.
    EXPECT_EQ(font->GetNaming().DEFAULT_CHAR, 'A');
    EXPECT_EQ(font->GetDimensions().POINT_SIZE, 130u);
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 3);
    EXPECT_EQ(font->GetDimensions().FONT_DESCENT, 1);
}

// A set the program does not know: a two-byte code is kept as the glyph's
// code, not taken for a Unicode value; the glyph's standard name gives its
// value, and a glyph without one has none.
TEST(CPCFConverter, TwoByteCodesOfAnUnknownSetAreKept)
{
    // The two names are the two outcomes: "B" is a standard glyph name and yields a value,
    // "glyph1" is not and yields none.
    for (const char* name : {"B", "glyph1"})
    {
        PCFSpec spec;
        spec.stringProperties = {{"CHARSET_REGISTRY", "NO-SUCH-REGISTRY"}};
        // One row (first byte 1) and two columns, 0x41 and 0x42, make a table of two entries.
        spec.min1 = 1;
        spec.max1 = 1;
        spec.min2 = 0x41;
        spec.max2 = 0x42;
        // Code 0x0141 leads to glyph 1, and 0xFFFF says that 0x0142 has no glyph. Nothing leads to
        // glyph 0, which is why it has no code further down.
        spec.encoding = {1, 0xFFFF};
        spec.glyphs[1].name = name;
        CPCFConverter converter;
        std::unique_ptr<CBmpFont> font = ReadBytes(BuildPCF(spec), &converter);
        ASSERT_TRUE(font);
        // First byte 1 and second byte 0x41 make 1 * 256 + 0x41 = 0x0141.
        EXPECT_EQ(font->GetGlyph(1)->GetCode(), 0x0141);
        if (std::string(name) == "B")
            EXPECT_EQ(font->GetGlyph(1)->GetFirstUnicode(), 'B');
        else
            EXPECT_FALSE(font->GetGlyph(1)->HasUnicode());
        EXPECT_FALSE(font->GetGlyph(0)->HasUnicode()); // no code
        ASSERT_TRUE(converter.GetErrorLog());
        // The message names the set as registry, hyphen, encoding. The test gives only a registry,
        // so the name ends with the hyphen.
        EXPECT_NE(converter.GetErrorLog()->GetText().find("\"NO-SUCH-REGISTRY-\""), std::string::npos);
    }
}

TEST(CPCFConverter, EveryTableFormReadsTheSameGlyphs)
{
    // The unit is never wider than the row padding, which leaves 1 + 2 + 3 + 3 = 9 pairs of pad
    // and unit. With two byte orders, two bit orders and two forms of metrics that makes 72 files.
    for (int big = 0; big < 2; ++big)
        for (int msb = 0; msb < 2; ++msb)
            for (uint32_t pad = 0; pad < 4; ++pad)
                for (uint32_t unit = 0; unit <= std::min<uint32_t>(pad, 2); ++unit)
                    for (int compressed = 0; compressed < 2; ++compressed)
                    {
                        // A new description for each form, so that only the layout differs and the
                        // glyphs are the defaults.
                        PCFSpec spec;
                        spec.bigEndian = big;
                        spec.msbBitFirst = msb;
                        spec.padIndex = pad;
                        spec.unitIndex = unit;
                        spec.compressedMetrics = compressed;
                        // The label names the combination, since a failing pixel would not
                        // otherwise show which of the files it came from.
                        std::string where = "big " + std::to_string(big) + " msb " + std::to_string(msb) + " pad " +
                                            std::to_string(pad) + " unit " + std::to_string(unit) + " compressed " +
                                            std::to_string(compressed);
                        std::unique_ptr<CBmpFont> font = ReadBytes(BuildPCF(spec));
                        ASSERT_TRUE(font) << where;
                        ASSERT_EQ(font->GetGlyphCount(), 2) << where;
                        // Each form is compared with the description and not with another form, so
                        // an error shared by all of them would still show.
                        ExpectGlyph(*font->GetGlyph(0), spec.glyphs[0], where);
                        ExpectGlyph(*font->GetGlyph(1), spec.glyphs[1], where);
                    }
}

TEST(CPCFConverter, EmptyGlyphKeepsItsAdvance)
{
    PCFSpec spec;
    // The values are left edge, right edge, advance, ascent, descent, rows and name. The box is 0
    // x 0 and only the advance of 5 is left.
    spec.glyphs[0] = {0, 0, 5, 0, 0, {}, "space"};
    std::unique_ptr<CBmpFont> font = ReadBytes(BuildPCF(spec));
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->GetGlyph(0)->HasBitmap());
    EXPECT_EQ(font->GetGlyph(0)->GetAdvance(), 5);
    EXPECT_STREQ(font->GetGlyph(0)->GetRawName(), "space");
}

TEST(CPCFConverter, MissingGlyphNamesTableIsRefused)
{
    PCFSpec spec;
    spec.withGlyphNames = false;
    // The converter is kept by the test because the reason is read from it after the import has
    // returned null.
    CPCFConverter converter;
    EXPECT_FALSE(ReadBytes(BuildPCF(spec), &converter));
    EXPECT_EQ(converter.GetLastReadError(), "no glyph names table");
}

TEST(CPCFConverter, AcceleratorsOfTheOlderTableAreRead)
{
    PCFSpec spec;
    spec.bdfAccelerators = false;
    // The default ascent is 3, so 9 can only come from the accelerator table written in this file.
    spec.fontAscent = 9;
    std::unique_ptr<CBmpFont> font = ReadBytes(BuildPCF(spec));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 9);
}

// Hostile tables: each is refused with a reason or bounded, never read past.
TEST(CPCFConverter, HostileTablesAreBounded)
{
    {
        // An encoding index that names no metric is ignored.
        PCFSpec spec;
        // The first code points at metric 7 of a font with two glyphs. Only that entry is dropped,
        // and the second still reaches B.
        spec.encoding = {7, 1};
        std::unique_ptr<CBmpFont> font = ReadBytes(BuildPCF(spec));
        ASSERT_TRUE(font);
        EXPECT_FALSE(font->GetGlyph(0)->HasUnicode());
        EXPECT_EQ(font->GetGlyph(1)->GetFirstUnicode(), 'B');
    }
    {
        // A maximum second byte below the minimum is refused.
        PCFSpec spec;
        // The number of columns is max2 - min2 + 1, which is 0 here. The range has to be checked
        // before it is used as a size.
        spec.min2 = 'B';
        spec.max2 = 'A';
        CPCFConverter converter;
        EXPECT_FALSE(ReadBytes(BuildPCF(spec), &converter));
        EXPECT_EQ(converter.GetLastReadError(), "invalid encoding ranges");
    }
    {
        // A negative ascent + descent gives an empty glyph.
        PCFSpec spec;
        // The height is -3 + 1 = -2. Used as an unsigned size it would be huge, so the glyph has
        // to become empty before any size is worked out.
        spec.glyphs[0] = {0, 3, 4, -3, 1, {}, "neg"};
        std::unique_ptr<CBmpFont> font = ReadBytes(BuildPCF(spec));
        ASSERT_TRUE(font);
        EXPECT_FALSE(font->GetGlyph(0)->HasBitmap());
        // The glyph after the bad one still has its own picture, so one bad metric does not shift
        // the others.
        ExpectGlyph(*font->GetGlyph(1), spec.glyphs[1], "B");
    }
    {
        // Pool offsets outside their pools give no name.
        PCFSpec spec;
        // The first offset is near the top of the signed 32-bit range, where adding a length could
        // overflow. The second is negative if taken as signed. A bounds check has to withstand
        // both.
        spec.propertyNameOffsetOverride = 0x7FFFFFF0;
        spec.glyphNameOffsetOverride = 0xFFFFFF00;
        std::unique_ptr<CBmpFont> font = ReadBytes(BuildPCF(spec));
        ASSERT_TRUE(font);
        EXPECT_FALSE(font->GetGlyph(0)->HasName());
        // The override damages one name only, and the other glyph's name is still found.
        EXPECT_STREQ(font->GetGlyph(1)->GetRawName(), "B");
    }
}

TEST(CPCFConverter, CountsBeyondTheirTablesAreRefused)
{
    std::vector<uint8_t> good = BuildPCF(PCFSpec());
    // Find a table by type in the table of contents and patch the word after its format.
    auto tableOffset = [&](uint32_t type) {
        // The file is tiny, so the low byte of the table count is enough here, as are three bytes
        // of an offset below.
        uint32_t n = good[4];
        for (uint32_t i = 0; i < n; ++i)
        {
            // The table of contents starts after 8 bytes of magic and count. An entry is 16 bytes:
            // type, format, size and offset, 4 bytes each, low byte first. Only the type's low
            // byte is compared, which is enough for the four types looked for.
            const uint8_t* e = good.data() + 8 + 16 * i;
            if (e[0] == type)
                return static_cast<size_t>(e[12] | (e[13] << 8) | (e[14] << 16));
        }
        return size_t(0);
    };
    struct Case
    {
        // Each table has its own check and its own message, so comparing the text proves that the
        // intended check refused the file and not a later one.
        uint32_t type;
        const char* error;
    } cases[] = {
        {kPcfMetrics, "metric count exceeds the table"},
        {kPcfProperties, "property count exceeds the table"},
        {kPcfBitmaps, "bitmap count differs from the metric count"},
        {kPcfGlyphNames, "glyph name count differs from the metric count"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        // A table begins with its 4-byte format, and the count comes after it.
        size_t at = tableOffset(c.type) + 4;
        // Four equal bytes read as 0x7F7F7F7F in either byte order, so the patch does not depend
        // on the order the table uses. The value is also positive as a signed number.
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = 0x7F;
        SPCFFont font;
        std::string error;
        EXPECT_FALSE(ParsePCF(bytes.data(), bytes.size(), font, error)) << c.type;
        EXPECT_EQ(error, c.error);
    }
    // A table count beyond the file.
    std::vector<uint8_t> bytes = good;
    // Byte 7 is the top byte of the table count, which becomes more than 0x40000000. Times 16
    // bytes per entry, that wraps around in 32 bits, so a check done in 32 bits could let it pass.
    bytes[7] = 0x40;
    SPCFFont font;
    std::string error;
    EXPECT_FALSE(ParsePCF(bytes.data(), bytes.size(), font, error));
}

TEST(CPCFConverter, EveryTruncationIsRefusedCleanly)
{
    std::vector<uint8_t> good = BuildPCF(PCFSpec());
    SPCFFont font;
    std::string error;
    // The whole file must parse first, otherwise the refusals below would prove nothing about the
    // cut.
    ASSERT_TRUE(ParsePCF(good.data(), good.size(), font, error));
    for (size_t n = 0; n < good.size(); ++n)
    {
        // Each prefix is copied into a vector of its own, so a read past the end leaves the
        // allocation, where a memory checker can see it, and does not land in the rest of the good
        // file.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ParsePCF(cut.data(), cut.size(), font, error)) << n;
    }
}

TEST(CPCFConverter, ReadsAnInstalledFont)
{
    std::filesystem::path src = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
    // A missing font or tool fails the test and does not skip it, so a machine without them cannot
    // report success.
    if (!std::filesystem::exists(src) || !HaveTool("gzip"))
        GTEST_FAIL() << "xfonts-base missing";
    TempDir tmp;
    std::filesystem::path pcf = tmp.path / "6x13.pcf";
    ASSERT_TRUE(RunTool("gzip -dc " + Quote(src) + " > " + Quote(pcf)));
    CPCFConverter converter;
    ASSERT_TRUE(converter.RecognizeFile(pcf));
    std::unique_ptr<CBmpFont> font(converter.ImportPath(pcf));
    ASSERT_TRUE(font);
    // The expected count is taken from the font file itself by a separate helper, so it follows
    // the font that is installed.
    EXPECT_EQ(font->GetGlyphCount(), pmtest::PcfGlyphCount(src));
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Fixed");
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 11);
    EXPECT_EQ(font->GetDimensions().FONT_DESCENT, 2);
    // The size as pcf2bdf gives it on its SIZE line: PCF has none.
    std::filesystem::path bdf = tmp.path / "6x13.bdf";
    // A separate tool converts the same file, so the expected size does not come from the code
    // under test.
    ASSERT_TRUE(RunTool("pcf2bdf -o " + Quote(bdf) + " " + Quote(pcf)));
    std::ifstream in(bdf);
    std::string key;
    // If no SIZE line is found, the stream has already failed and these stay -1, so the
    // comparisons below fail.
    int points = -1, resX = -1, resY = -1;
    // Only the first word of each line is looked at, and the rest of the line is passed over.
    while (in >> key && key != "SIZE")
        in.ignore(1 << 20, '\n');
    in >> points >> resX >> resY;
    EXPECT_EQ(font->GetDimensions().pointSize, points);
    EXPECT_EQ(int(font->GetDimensions().RESOLUTION_Y), resY);
    // The pixel size is ascent plus descent, 11 + 2.
    EXPECT_EQ(font->GetDimensions().GetPixelSize(false), 13);
    GlyphIndexEx a = font->FindByUnicode('A');
    ASSERT_GE(a.glyph, 0);
    EXPECT_STREQ(font->GetGlyph(a.glyph)->GetRawName(), "A");
    EXPECT_EQ(font->GetGlyph(a.glyph)->GetAdvance(), 6);
}

// A file on disk is read in the pieces its tables declare, a compressed one
// from its unpacked bytes: all give the same glyphs. The larger files are
// the plain one with bytes after its tables, which readers pass over, and
// with its tables moved beyond 3 GB (sparse files: holes, not bytes).
TEST(CPCFConverter, ALargeFileReadsAsItsCompressedCopy)
{
    std::filesystem::path src = "/usr/share/fonts/X11/misc/unifont.pcf.gz";
    if (!std::filesystem::exists(src) || !HaveTool("gzip"))
        GTEST_FAIL() << "xfonts-unifont or gzip missing";
    TempDir tmp;
    std::filesystem::path pcf = tmp.path / "unifont.pcf";
    ASSERT_TRUE(RunTool("gzip -dc " + Quote(src) + " > " + Quote(pcf)));
    // The sizes are checked because the test means something only if the files really are large.
    ASSERT_GT(std::filesystem::file_size(pcf), 1u << 20);
    std::filesystem::path huge = tmp.path / "unifont-padded.pcf";
    // 17000000 bytes of zeros are a little more than 16 MiB (16777216), so the padding alone takes
    // the file over the limit checked next.
    ASSERT_TRUE(RunTool("cat " + Quote(pcf) + " > " + Quote(huge) + " && head -c 17000000 /dev/zero >> " + Quote(huge)));
    ASSERT_GT(std::filesystem::file_size(huge), 16u << 20);
    const std::filesystem::path moved = tmp.path / "unifont-moved.pcf";
    {
        std::ifstream in(pcf, std::ios::binary);
        const std::string font{std::istreambuf_iterator<char>(in), {}};
        // Each char goes through uint8_t first, or bytes from 0x80 up would be extended with their
        // sign. The top byte is widened to 32 bits unsigned before it is shifted by 24.
        const auto le32 = [&](const std::string& b, size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
                                         (static_cast<uint8_t>(b[at + 2]) << 16) |
                                         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24));
        };
        // 3 GiB is 0xC0000000: beyond a signed 32-bit offset but still within the unsigned 32-bit
        // field of the table of contents, with room left for the font's own offsets.
        const uint64_t shift = uint64_t{3} << 30;
        // The header and the table of contents stay at the start of the file. This copy gets the
        // new offsets while the tables are written to their new places.
        std::string head = font.substr(0, 8 + 16 * le32(font, 4));
        std::ofstream out(moved, std::ios::binary);
        for (uint32_t i = 0; i < le32(font, 4); ++i)
        {
            const size_t entry = 8 + 16 * i;
            const uint32_t size = le32(font, entry + 8), offset = le32(font, entry + 12);
            const uint64_t at = offset + shift;
            for (size_t k = 0; k < 4; ++k)
                head[entry + 12 + k] = static_cast<char>((at >> (8 * k)) & 0xFF);
            // Seeking past the end and writing there leaves a hole, so the file takes little room
            // on disk in spite of its length.
            out.seekp(static_cast<std::streamoff>(at));
            out.write(font.data() + offset, size);
        }
        // The head goes in last, when all its offsets have been changed.
        out.seekp(0);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    ASSERT_GT(std::filesystem::file_size(moved), uint64_t{3} << 30);
    CPCFConverter packedReader;
    // The compressed file is imported directly and serves as the reference for the three plain
    // ones.
    std::unique_ptr<CBmpFont> packed(packedReader.ImportPath(src));
    ASSERT_TRUE(packed);
    ASSERT_EQ(packed->GetGlyphCount(), pmtest::PcfGlyphCount(src));
    for (const std::filesystem::path& file : {pcf, huge, moved})
    {
        SCOPED_TRACE(file.filename().string());
        CPCFConverter plainReader;
        std::unique_ptr<CBmpFont> plain(plainReader.ImportPath(file));
        ASSERT_TRUE(plain) << plainReader.GetLastReadError();
        ASSERT_EQ(plain->GetGlyphCount(), packed->GetGlyphCount());
        // Every differing glyph is counted but only the first four are reported by index, so a
        // broken reader does not flood the output.
        int32_t differing = 0;
        for (int32_t i = 0; i < plain->GetGlyphCount(); ++i)
        {
            const CGlyph& a = *plain->GetGlyph(i);
            const CGlyph& b = *packed->GetGlyph(i);
            // The order of the conditions matters: row bytes, height and the presence of a bitmap
            // are known to be equal before memcmp runs, so one length is right for both. A missing
            // name counts as an empty one.
            const bool same = std::string(a.GetRawName() ? a.GetRawName() : "") ==
                                  std::string(b.GetRawName() ? b.GetRawName() : "") &&
                              a.GetUnicodes().Equals(b.GetUnicodes()) && a.GetCode() == b.GetCode() &&
                              a.GetAdvance() == b.GetAdvance() && a.GetWidth() == b.GetWidth() &&
                              a.GetHeight() == b.GetHeight() && a.GetXOffset() == b.GetXOffset() &&
                              a.GetYOffset() == b.GetYOffset() && a.GetRowBytes() == b.GetRowBytes() &&
                              a.HasBitmap() == b.HasBitmap() &&
                              (!a.HasBitmap() || std::memcmp(a.GetBitmap(), b.GetBitmap(),
                                                             static_cast<size_t>(a.GetRowBytes()) * a.GetHeight()) == 0);
            if (!same && ++differing < 5)
                ADD_FAILURE() << "glyph " << i << " differs";
        }
        EXPECT_EQ(differing, 0);
    }
}

namespace
{

// A file source that counts the bytes asked of it.
class CCountingSource : public CPCFFileSource
{
public:
    const uint8_t* Get(uint64_t offset, size_t n) override
    {
        // Requests are added up before they are served, so one that fails counts too, and bytes
        // asked for twice count twice.
        asked += n;
        return CPCFFileSource::Get(offset, n);
    }
    uint64_t asked = 0;
};

} // namespace

// Files padded with zeros to gigabytes: the reader asks only for the bytes
// the tables need (a few KB of a 4 GB file), reads the font as the font
// itself wherever its tables lie, and refuses tables that declare gigabytes
// before reading them, saying why.
TEST(CPCFConverter, PaddedFilesCostWhatTheirTablesNeed)
{
    const std::filesystem::path src = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
    ASSERT_TRUE(std::filesystem::exists(src)) << "xfonts-base";
    const std::vector<uint8_t> bytes = Gunzip(src);
    TempDir tmp;
    // The helper writes the files that kPaddedPcfs describes. Each entry holds a file name,
    // whether the file can be read and the reason expected if not.
    ASSERT_TRUE(WritePaddedPcfs(std::string(bytes.begin(), bytes.end()), tmp.path));
    CPCFConverter plainReader;
    const std::filesystem::path plain = tmp.path / "6x13.pcf";
    WriteAll(plain, bytes);
    // The unpadded font is the reference for the glyphs, and its size is the measure for the bytes
    // asked for.
    std::unique_ptr<CBmpFont> original(plainReader.ImportPath(plain));
    ASSERT_TRUE(original);
    for (const SPaddedPcf& padded : kPaddedPcfs)
    {
        SCOPED_TRACE(padded.name);
        const std::filesystem::path file = tmp.path / padded.name;
        ASSERT_GT(std::filesystem::file_size(file), uint64_t{2} << 30);
        // The tables are first parsed directly, because the counting source can only be put in at
        // this level. The import further down builds its own reader.
        CCountingSource source;
        ASSERT_TRUE(source.Open(file));
        CPCFTables tables;
        std::string error;
        bool tooLarge = false;
        EXPECT_EQ(tables.Parse(source, error, &tooLarge), padded.read) << error;
        EXPECT_EQ(error, padded.refusal);
        // The flag sets a refusal for size apart from other errors. In this set each refused file
        // is refused for that.
        EXPECT_EQ(tooLarge, !padded.read);
        // The bound depends on the font and not on the length of the file, so a reader that
        // fetched the padding would go far beyond it. It holds for the refused files too.
        EXPECT_LE(source.asked, 2 * bytes.size());

        // As a user opens it: the same glyphs, or the reason.
        CPCFConverter reader;
        // A reason is taken before the import and dropped, so that the one taken afterwards
        // belongs to this file.
        reader.TakeFailureReason();
        std::unique_ptr<CBmpFont> font(reader.ImportPath(file));
        EXPECT_EQ(reader.TakeFailureReason(), padded.refusal);
        ASSERT_EQ(font != nullptr, padded.read);
        // For a refused file the matching reason was the whole test, and there are no glyphs to
        // compare.
        if (!font)
            continue;
        ASSERT_EQ(font->GetGlyphCount(), original->GetGlyphCount());
        // A sample of every 37th glyph is enough to notice tables read from the wrong place and
        // keeps the loop short.
        for (int32_t i = 0; i < font->GetGlyphCount(); i += 37)
        {
            const CGlyph& a = *font->GetGlyph(i);
            const CGlyph& b = *original->GetGlyph(i);
            EXPECT_TRUE(a.GetUnicodes().Equals(b.GetUnicodes()) && a.GetCode() == b.GetCode() &&
                        a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
                        (!a.HasBitmap() || std::memcmp(a.GetBitmap(), b.GetBitmap(),
                                                       static_cast<size_t>(a.GetRowBytes()) * a.GetHeight()) == 0))
                << "glyph " << i;
        }
    }
}
