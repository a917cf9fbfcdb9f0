// Files that hold several fonts (font sets, bitmap sfnts, Palm databases and
// projects) read from gzip-compressed copies as from the plain files: the
// format is recognised inside, the fonts are the same, the Open dialog offers
// the compressed names, and a damaged or oversized copy is refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/CStorageManager.h"
#include "formats/CBDFConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/CompressedFontFile.h"
#include "formats/FormatRegistration.h"
#include "FormatsTestUtil.h"

namespace
{
// Every font of the file, as lines "font n: glyph count, then each glyph's ink";
// empty when the file does not read.
using FontsOf = std::function<std::vector<std::string>(const fs::path&)>;

std::vector<std::string> Describe(const CBmpFont& font)
{
    std::vector<std::string> lines{"glyphs " + std::to_string(font.GetGlyphCount())};
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        lines.push_back(::Describe(InkOf(*font.GetGlyph(i))));
    return lines;
}

std::vector<std::string> FonFonts(const fs::path& path)
{
    CFONConverter converter;
    std::string name;
    std::vector<SFonFont> fonts;
    std::vector<std::string> out;
    if (converter.ReadFonts(path, name, fonts) != 0)
        return out;
    for (const SFonFont& f : fonts)
        if (f.font)
            for (const std::string& line : Describe(*f.font))
                out.push_back(line);
    return out;
}

std::vector<std::string> SfntFonts(const fs::path& path)
{
    STTFamily family;
    std::vector<std::string> out;
    if (CTTFConverter::ReadFamilyFile(path, family) != 0)
        return out;
    for (const auto& f : family.fonts)
        for (const std::string& line : Describe(*f))
            out.push_back(line);
    return out;
}

std::vector<std::string> PalmFonts(const fs::path& path)
{
    CNFNTPalmMultiConverter converter;
    std::string name;
    std::vector<SPalmFont> fonts;
    std::vector<std::string> out;
    if (converter.ReadFonts(path, name, fonts) != 0)
        return out;
    for (const SPalmFont& f : fonts)
        for (const std::string& line : Describe(*f.font))
            out.push_back(line);
    return out;
}

// A project holds no fonts of its own: its records, one line each.
std::vector<std::string> ProjectRecords(const fs::path& path)
{
    CProjectConverter converter;
    SProjectFileData data;
    std::vector<std::string> out;
    if (converter.ReadProject(path, data) != 0)
        return out;
    out.push_back("project " + data.project);
    for (const auto& family : data.families)
        for (const auto& style : family.styles)
            for (const auto& font : style.fonts)
                out.push_back(font.path.filename().string() + " " + std::to_string(font.size));
    return out;
}

struct SRow
{
    const char* format;
    const char* file; // the plain file's name in the scratch folder
    uint32_t type;
    FontsOf read;
};

const fs::path kData = fs::path(PM_TEST_DATA) / "formats";

// The plain files: fixtures, and a Palm database written from a BDF.
void MakePlainFiles(const fs::path& dir)
{
    fs::copy_file(kData / "fon" / "ff-5x7.fon", dir / "fonts.fon");
    fs::copy_file(kData / "sfnt" / "misc6x10-ms.ttf", dir / "fonts.ttf");
    fs::copy_file(kData / "project" / "small.fnp", dir / "fonts.fnp");
    std::unique_ptr<CBmpFont> font(CBDFConverter().ImportPath(kData / "sfnt" / "misc4x6.bdf"));
    ASSERT_TRUE(font);
    ASSERT_EQ(CNFNTPalmMultiConverter().WriteFonts(dir / "fonts.pdb", "Fonts", {font.get()}), 0);
}
} // namespace

TEST(CompressedFamilyFiles, ReadAsThePlainFiles)
{
    const SRow rows[] = {
        {"Windows font set", "fonts.fon", kTypeFON, FonFonts},
        {"bitmap sfnt", "fonts.ttf", kTypeSfnt, SfntFonts},
        {"Palm OS font database", "fonts.pdb", kTypePalmDB, PalmFonts},
        {"project", "fonts.fnp", kTypeProject, ProjectRecords},
    };
    const fs::path dir = ScratchDir("compressed_family");
    MakePlainFiles(dir);
    CStorageManager manager;
    RegisterFontConverters(manager);
    std::string filter;
    manager.BuildOpenFilter(filter);
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.format);
        const fs::path plain = dir / row.file;
        const fs::path packed = dir / (std::string("copy-") + row.file + ".gz");
        ASSERT_TRUE(RunCommand("gzip -c -n '" + plain.string() + "' > '" + packed.string() + "'"))
            << "gzip is needed";
        ASSERT_TRUE(IsGzipFile(packed));
        const std::string extension = plain.extension().string();
        EXPECT_NE(filter.find("*" + extension + ";*" + extension + ".gz"), std::string::npos) << filter;

        // Probing finds the format inside the compressed file.
        CDocumentStorage* found = manager.FindStorageForFile(packed);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetTypeCode(), row.type);
        const std::vector<std::string> expected = row.read(plain);
        ASSERT_GT(expected.size(), 1u);
        EXPECT_EQ(row.read(packed), expected);

        // Cut short, or with its data damaged: nothing is read, nothing crashes.
        const std::string bytes = ReadFileBytes(packed);
        WriteFileBytes(dir / "cut.gz", bytes.substr(0, bytes.size() / 2));
        EXPECT_TRUE(row.read(dir / "cut.gz").empty());
        std::string damaged = bytes;
        for (size_t i = 12; i < damaged.size() - 8; i += 7)
            damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        WriteFileBytes(dir / "damaged.gz", damaged);
        EXPECT_TRUE(row.read(dir / "damaged.gz").empty());
    }
    fs::remove_all(dir);
}

// The reading limit holds for the unpacked bytes: a small file that unpacks
// past the limit is refused, where the plain file of that size is refused too.
TEST(CompressedFamilyFiles, TheLimitCountsTheUnpackedBytes)
{
    const fs::path dir = ScratchDir("compressed_limit");
    WriteFileBytes(dir / "zeros", std::string(1 << 20, '\0'));
    ASSERT_TRUE(RunCommand("gzip -c -n '" + (dir / "zeros").string() + "' > '" + (dir / "zeros.gz").string() + "'"))
        << "gzip is needed";
    ASSERT_LT(fs::file_size(dir / "zeros.gz"), 1u << 14);
    std::string error;
    const std::shared_ptr<const std::vector<uint8_t>> out = ReadFontFileBytes(dir / "zeros.gz", error, 1 << 20);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 1u << 20);
    // Every reader of the file shares the one unpacked copy.
    EXPECT_EQ(ReadFontFileBytes(dir / "zeros.gz", error, 1 << 20), out);
    EXPECT_FALSE(ReadFontFileBytes(dir / "zeros.gz", error, (1 << 20) - 1));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(ReadFontFileBytes(dir / "zeros", error, 1 << 20));
    EXPECT_FALSE(ReadFontFileBytes(dir / "zeros", error, (1 << 20) - 1));
    fs::remove_all(dir);
}
