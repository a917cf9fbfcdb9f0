// The fonts of xfonts-base, turned into BDF by pcf2bdf, read by our BDF
// reader and compared with FreeType's reading of the PCF originals; then
// written by our BDF writer, compiled by bdftopcf and compared again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "core/CStorageManager.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/CompressedFontFile.h"
#include "formats/FormatRegistration.h"
#include "FormatsTestUtil.h"
#include "XFormatsTestSupport.h"

namespace
{
const fs::path kMisc = "/usr/share/fonts/X11/misc";

struct SFontCheck
{
    std::string failure;
};

// Compares our font with FreeType's reading, glyph by glyph in file order.
// FreeType's PCF driver puts the default glyph in front, at index 0.
std::string CompareWithFreeType(const CBmpFont& font, const SFreeTypeFont& ft, bool unicodeCharmap)
{
    if (font.GetGlyphCount() + 1 != ft.numGlyphs)
        return "glyph count " + std::to_string(font.GetGlyphCount()) + " vs " + std::to_string(ft.numGlyphs - 1);
    for (int i = 0; i < font.GetGlyphCount(); ++i)
    {
        SInk ours = InkOf(*font.GetGlyph(i));
        if (!(ours == ft.glyphs[static_cast<size_t>(i) + 1]))
            return "glyph " + std::to_string(i) + ": ours " + Describe(ours) + " / FreeType " +
                   Describe(ft.glyphs[static_cast<size_t>(i) + 1]);
    }
    if (unicodeCharmap)
        for (auto& [code, gi] : ft.charmap)
        {
            if (code >= 0xFFFF)
                continue;
            const CGlyph* g = font.GetGlyph(static_cast<int32_t>(gi) - 1);
            if (!g || g->FindUnicode(static_cast<uint16_t>(code)) < 0)
                return "code " + std::to_string(code) + " not on glyph " + std::to_string(gi);
        }
    return std::string();
}

bool IsUnicodeFont(const CBmpFont& font)
{
    const CFormatSpecificInfo& f = font.GetFormat();
    return f.CHARSET_REGISTRY == "ISO10646" || (f.CHARSET_REGISTRY == "ISO8859" && f.CHARSET_ENCODING == "1");
}

std::string CompareFreeType(const SFreeTypeFont& a, const SFreeTypeFont& b, bool unicode)
{
    if (a.numGlyphs != b.numGlyphs)
        return "glyph count " + std::to_string(a.numGlyphs) + " vs " + std::to_string(b.numGlyphs);
    for (size_t i = 0; i < a.glyphs.size(); ++i)
        if (!(a.glyphs[i] == b.glyphs[i]))
            return "glyph " + std::to_string(i) + ": " + Describe(a.glyphs[i]) + " / " + Describe(b.glyphs[i]);
    if (unicode && a.charmap != b.charmap)
        return "charmaps differ";
    return std::string();
}

// pcf2bdf makes the BDF; FreeType's reading of that file is the reference
// for ours, for FreeType's reading of what we write, and for bdftopcf's
// compilation of what we write.
std::string CheckOneFont(const fs::path& pcfgz, const fs::path& scratch, bool viaWriter)
{
    const std::string stem = pcfgz.stem().stem().string();
    const fs::path pcf = scratch / (stem + ".pcf");
    const fs::path bdf = scratch / (stem + ".bdf");
    const fs::path ours = scratch / (stem + ".ours.bdf");
    const fs::path compiled = scratch / (stem + ".ours.pcf");
    struct Cleanup
    {
        std::vector<fs::path> files;
        ~Cleanup()
        {
            std::error_code ec;
            for (auto& f : files)
                fs::remove(f, ec);
        }
    } cleanup{{pcf, bdf, ours, compiled}};
    if (!RunCommand("zcat '" + pcfgz.string() + "' > '" + pcf.string() + "' && pcf2bdf -o '" + bdf.string() + "' '" +
                    pcf.string() + "'"))
        return "pcf2bdf failed";
    SFreeTypeFont reference;
    if (!LoadWithFreeType(bdf, reference))
        return "FreeType cannot open the BDF";
    CBDFConverter converter;
    CRecordingServices messages;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(bdf));
    if (!font)
        return "our reader refused it: " + (messages.messages.empty() ? std::string() : messages.messages.back());
    const bool unicode = IsUnicodeFont(*font);
    std::string failure = CompareWithFreeType(*font, reference, unicode);
    if (!failure.empty() || !viaWriter)
        return failure;
    if (converter.ExportFont(ours, *font) != 0)
        return "our writer failed";
    SFreeTypeFont again;
    if (!LoadWithFreeType(ours, again))
        return "FreeType cannot open our BDF";
    failure = CompareFreeType(reference, again, unicode);
    if (!failure.empty())
        return "written: " + failure;
    if (!RunCommand("bdftopcf -o '" + compiled.string() + "' '" + ours.string() + "'"))
        return "bdftopcf refused our file";
    SFreeTypeFont compiledFont;
    if (!LoadWithFreeType(compiled, compiledFont))
        return "FreeType cannot open bdftopcf's output";
    failure = CompareFreeType(reference, compiledFont, unicode);
    return failure.empty() ? failure : "compiled: " + failure;
}

bool ToolsPresent() { return HaveTool("pcf2bdf") && HaveTool("bdftopcf") && fs::exists(kMisc); }
} // namespace

TEST(XFonts, RepresentativeFontsReadAndWriteLikeFreeType)
{
    if (!ToolsPresent())
        FAIL() << "pcf2bdf, bdftopcf or xfonts-base missing";
    const fs::path scratch = ScratchDir("xfonts_subset");
    // Cell and proportional, Unicode and 8-bit sets, bold and oblique, big and small.
    for (const char* name : {"6x13.pcf.gz", "9x15B.pcf.gz", "7x13O.pcf.gz", "6x13-ISO8859-1.pcf.gz", "10x20-KOI8-R.pcf.gz",
                             "clR6x10.pcf.gz", "12x13ja.pcf.gz", "cursor.pcf.gz", "nil2.pcf.gz", "arabic24.pcf.gz"})
    {
        const fs::path p = kMisc / name;
        if (!fs::exists(p))
            continue;
        EXPECT_EQ(CheckOneFont(p, scratch, true), "") << name;
    }
    fs::remove_all(scratch);
}

TEST(XFonts, EveryFontReadsLikeFreeType)
{
    if (!ToolsPresent())
        FAIL() << "pcf2bdf, bdftopcf or xfonts-base missing";
    const fs::path scratch = ScratchDir("xfonts_all");
    int checked = 0;
    // The huge Unicode fonts are the benchmark's; fonts of other packages are sampled.
    const std::vector<fs::path> fonts = pcftest::InstalledFonts({kMisc}, {"xfonts-base"}, 20, [](const fs::path& p) {
        return p.string().ends_with(".pcf.gz") && fs::file_size(p) <= 200000;
    });
    for (const fs::path& p : fonts)
    {
        // Every font is read; every tenth goes through our writer and bdftopcf too.
        EXPECT_EQ(CheckOneFont(p, scratch, checked % 10 == 0), "") << p.filename();
        ++checked;
    }
    EXPECT_GT(checked, 100);
    fs::remove_all(scratch);
}

// The installed fonts open as they are installed, gzip-compressed, through
// the converter's own file reading, with the glyphs FreeType reads from the
// same compressed files.
TEST(XFonts, EveryInstalledCompressedFontOpensAsFreeTypeReadsIt)
{
    ASSERT_TRUE(fs::exists(kMisc)) << "xfonts-base is needed";
    // Fonts of other packages are sampled.
    const std::vector<fs::path> fonts = pcftest::InstalledFonts(
        {kMisc}, {"xfonts-base", "xfonts-unifont"}, 8, [](const fs::path& p) { return p.string().ends_with(".pcf.gz"); });
    // At least: other packages add fonts to the folder on other machines.
    ASSERT_GT(fonts.size(), 100u);
    CStorageManager manager;
    RegisterFontConverters(manager);
    // The Open dialog offers the compressed names.
    std::string filter;
    manager.BuildOpenFilter(filter);
    EXPECT_NE(std::string::npos, filter.find("|*.pcf;*.pcf.gz|"));
    EXPECT_NE(std::string::npos, filter.find("|*.bdf;*.bdf.gz|"));
    EXPECT_NE(std::string::npos, filter.find(";*.pcf.gz;"));
    for (const fs::path& p : fonts)
    {
        // Probing finds the format inside the compressed file.
        CDocumentStorage* found = manager.FindStorageForFile(p);
        ASSERT_NE(nullptr, found) << p.filename();
        ASSERT_EQ(kTypePCF, found->GetTypeCode()) << p.filename();
        SFreeTypeFont reference;
        ASSERT_TRUE(LoadWithFreeType(p, reference)) << p.filename();
        std::unique_ptr<CBmpFont> font(static_cast<CPCFConverter*>(found)->ImportPath(p));
        ASSERT_TRUE(font) << p.filename();
        EXPECT_EQ(CompareWithFreeType(*font, reference, IsUnicodeFont(*font)), "") << p.filename();
    }
}

TEST(XFonts, DamagedOrOversizedCompressedFilesAreRefused)
{
    const fs::path scratch = ScratchDir("xfonts_gz");
    const fs::path source = kMisc / "6x13.pcf.gz";
    ASSERT_TRUE(fs::exists(source)) << "xfonts-base is needed";
    const std::string packed = ReadFileBytes(source);
    std::vector<uint8_t> out;
    std::string error;
    // Whole, cut short, corrupted, and bigger than the limit.
    EXPECT_TRUE(UnpackGzipData(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out, error));
    const size_t whole = out.size();
    EXPECT_GT(whole, packed.size());
    EXPECT_FALSE(UnpackGzipData(reinterpret_cast<const uint8_t*>(packed.data()), packed.size() / 2, out, error));
    EXPECT_TRUE(out.empty());
    std::string corrupt = packed;
    for (size_t i = 20; i < 60 && i < corrupt.size(); ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    EXPECT_FALSE(UnpackGzipData(reinterpret_cast<const uint8_t*>(corrupt.data()), corrupt.size(), out, error));
    EXPECT_FALSE(UnpackGzipData(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out, error, whole - 1));
    // A truncated compressed font gives no font, never a crash.
    WriteFileBytes(scratch / "cut.pcf.gz", packed.substr(0, packed.size() / 2));
    CPCFConverter converter;
    std::unique_ptr<CBmpFont> none(converter.ImportPath(scratch / "cut.pcf.gz"));
    EXPECT_FALSE(none);
    // A compressed BDF reads as the plain one.
    CBDFConverter bdf;
    const fs::path plain = fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf";
    ASSERT_TRUE(RunCommand("gzip -c -n '" + plain.string() + "' > '" + (scratch / "misc4x6.bdf.gz").string() + "'"));
    std::unique_ptr<CBmpFont> a(bdf.ImportPath(plain));
    std::unique_ptr<CBmpFont> b(bdf.ImportPath(scratch / "misc4x6.bdf.gz"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    ASSERT_EQ(a->GetGlyphCount(), b->GetGlyphCount());
    for (int32_t i = 0; i < a->GetGlyphCount(); ++i)
        EXPECT_EQ(Describe(InkOf(*a->GetGlyph(i))), Describe(InkOf(*b->GetGlyph(i))));
    fs::remove_all(scratch);
}

// Probing keeps the unpacked bytes of a compressed file for the reading that
// follows; a file replaced in between is read as it is now, and a failed
// read gives no font.
TEST(XFonts, CompressedFileReplacedAfterProbingIsReadAsItIsNow)
{
    const fs::path scratch = ScratchDir("xfonts_gz_replaced");
    const fs::path small = kMisc / "5x7.pcf.gz", large = kMisc / "6x13.pcf.gz";
    ASSERT_TRUE(fs::exists(small) && fs::exists(large)) << "xfonts-base is needed";
    const fs::path file = scratch / "font.pcf.gz";
    CStorageManager manager;
    RegisterFontConverters(manager);
    for (int round = 0; round < 2; ++round)
    {
        fs::copy_file(small, file, fs::copy_options::overwrite_existing);
        CDocumentStorage* found = manager.FindStorageForFile(file);
        ASSERT_NE(nullptr, found);
        ASSERT_EQ(kTypePCF, found->GetTypeCode());
        // Another font of another size takes the file's place.
        fs::copy_file(large, file, fs::copy_options::overwrite_existing);
        SFreeTypeFont reference;
        ASSERT_TRUE(LoadWithFreeType(file, reference));
        std::unique_ptr<CBmpFont> font(static_cast<CPCFConverter*>(found)->ImportPath(file));
        ASSERT_TRUE(font);
        EXPECT_EQ(CompareWithFreeType(*font, reference, IsUnicodeFont(*font)), "");
    }
    // Probed whole, then cut short: the cut file is refused.
    fs::copy_file(large, file, fs::copy_options::overwrite_existing);
    CDocumentStorage* found = manager.FindStorageForFile(file);
    ASSERT_NE(nullptr, found);
    const std::string packed = ReadFileBytes(large);
    WriteFileBytes(file, packed.substr(0, packed.size() / 2));
    std::unique_ptr<CBmpFont> none(static_cast<CPCFConverter*>(found)->ImportPath(file));
    EXPECT_FALSE(none);
    fs::remove_all(scratch);
}

// A compressed file that no converter takes leaves no unpacked copy behind;
// one that a converter takes keeps it for the read that follows.
TEST(XFonts, UnpackedBytesOfAFileNoConverterTakesAreLetGo)
{
    const fs::path scratch = ScratchDir("xfonts_gz_refused");
    const fs::path font = kMisc / "6x13.pcf.gz";
    ASSERT_TRUE(fs::exists(font)) << "xfonts-base is needed";
    const fs::path unknown = scratch / "notes.txt.gz";
    // Plain text: random bytes could begin as some format's header (a text
    // whose first byte is an AFP field marker, 'Z', is offered to that reader).
    ASSERT_TRUE(RunCommand("seq -f 'Line %g of the notes, not a font.' 1 10000 | gzip -c -n > '" +
                           unknown.string() + "'"))
        << "gzip is needed";
    CStorageManager manager;
    RegisterFontConverters(manager);
    struct SCase
    {
        fs::path file;
        bool taken;
    } cases[] = {{unknown, false}, {font, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file.string());
        std::string error;
        std::shared_ptr<const std::vector<uint8_t>> bytes = SharedUnpackedGzipFile(c.file, error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(manager.FindStorageForFile(c.file) != nullptr, c.taken);
        // Held here only, or by the cache as well.
        EXPECT_EQ(bytes.use_count(), c.taken ? 2 : 1);
    }
    ReleaseUnpackedGzipFiles();
    fs::remove_all(scratch);
}
