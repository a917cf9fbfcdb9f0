// The PCF table parser against the X font tools: every variant bdftopcf can
// write reads to the glyphs of the BDF it came from, and every xfonts-base
// font agrees with pcf2bdf. Hostile tables are refused or bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "formats/PCFFile.h"
#include "tests/formats/XFormatsTestSupport.h"

using namespace pcftest;

namespace
{

const std::filesystem::path kMisc = "/usr/share/fonts/X11/misc";

std::vector<InkGlyph> InkOf(const SPCFFont& font, bool encodedOnly = false)
{
    std::vector<InkGlyph> out;
    for (size_t i = 0; i < font.metrics.size(); ++i)
    {
        const SPCFMetric& m = font.metrics[i];
        const SPCFGlyphImage& img = font.images[i];
        if (encodedOnly && m.code < 0)
            continue;
        InkGlyph g;
        g.name = font.names[i];
        g.code = m.code;
        g.advance = m.characterWidth;
        for (int32_t y = 0; y < img.height && !img.rows.empty(); ++y)
            for (int32_t x = 0; x < img.width; ++x)
                if (img.rows[static_cast<size_t>(y) * img.rowBytes + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8)))
                    g.AddInk(m.leftSideBearing + x, m.ascent - 1 - y);
        g.Finish();
        out.push_back(std::move(g));
    }
    return out;
}

// Compares the glyphs; answers an empty text when they agree.
std::string Compare(const std::vector<InkGlyph>& expected, const std::vector<InkGlyph>& actual)
{
    if (expected.size() != actual.size())
        return "glyph count " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const InkGlyph& e = expected[i];
        const InkGlyph& a = actual[i];
        if (e.name != a.name || e.code != a.code || e.advance != a.advance || e.ink != a.ink)
            return "glyph " + std::to_string(i) + " (" + e.name + ") differs";
    }
    return std::string();
}

// The glyphs in code order: PCF metrics need not be stored by code.
std::vector<InkGlyph> ByCode(std::vector<InkGlyph> glyphs)
{
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const InkGlyph& a, const InkGlyph& b) { return a.code < b.code; });
    return glyphs;
}

bool ParseFile(const std::filesystem::path& p, SPCFFont& font, std::string& error)
{
    std::vector<uint8_t> bytes = ReadAll(p);
    return ParsePCF(bytes.data(), bytes.size(), font, error);
}

bool ToolsPresent()
{
    return HaveTool("pcf2bdf") && HaveTool("bdftopcf") && HaveTool("gzip") && std::filesystem::exists(kMisc);
}

} // namespace

TEST(CPCFConverterTools, EveryBdftopcfVariantReadsLikeItsBdf)
{
    if (!ToolsPresent())
        FAIL() << "pcf2bdf, bdftopcf or xfonts-base missing";
    TempDir tmp;
    // Single- and two-byte encodings, proportional and cell fonts, a cursor font.
    const char* fonts[] = {"5x7.pcf.gz", "cursor.pcf.gz", "clR6x12.pcf.gz"};
    std::vector<std::string> variants;
    for (const char* p : {"-p1", "-p2", "-p4", "-p8"})
        for (const char* b : {"-m", "-l"})
            for (const char* y : {"-M", "-L"})
                for (const char* u : {"-u1", "-u2", "-u4"})
                    variants.push_back(std::string(p) + " " + b + " " + y + " " + u);
    for (const char* name : fonts)
    {
        std::filesystem::path src = kMisc / name;
        if (!std::filesystem::exists(src))
            continue;
        std::filesystem::path bdf = tmp.path / "src.bdf";
        ASSERT_TRUE(RunTool("pcf2bdf -o " + Quote(bdf) + " " + Quote(src)));
        // Every variant and pcf2bdf's reading of it, four at a time.
        std::string list;
        for (size_t i = 0; i < variants.size(); ++i)
            list += std::to_string(i) + " " + variants[i] + "\n";
        std::filesystem::path listFile = tmp.path / "variants.txt";
        {
            std::ofstream(listFile) << list;
        }
        std::string dir = Quote(tmp.path);
        ASSERT_TRUE(RunTool("cd " + dir + " && xargs -P 4 -L 1 sh -c 'bdftopcf $1 $2 $3 $4 -o v$0.pcf src.bdf && "
                            "pcf2bdf -o v$0.bdf v$0.pcf' < variants.txt"));
        std::vector<InkGlyph> expected = ParseBdfGlyphs(bdf);
        ASSERT_FALSE(expected.empty()) << name;
        // Most variants read back to the same text: each text is parsed once.
        std::map<std::vector<uint8_t>, std::vector<InkGlyph>> parsed;
        auto readBack = [&](const std::filesystem::path& file) -> const std::vector<InkGlyph>& {
            std::vector<uint8_t> text = ReadAll(file);
            auto it = parsed.find(text);
            if (it == parsed.end())
                it = parsed.emplace(std::move(text), ParseBdfGlyphs(file)).first;
            return it->second;
        };
        for (size_t i = 0; i < variants.size(); ++i)
        {
            const std::string& variant = variants[i];
            std::filesystem::path out = tmp.path / ("v" + std::to_string(i) + ".pcf");
            SPCFFont font;
            std::string error;
            ASSERT_TRUE(ParseFile(out, font, error)) << name << " " << variant << ": " << error;
            std::vector<InkGlyph> ink = InkOf(font);
            // pcf2bdf reads every variant as we do.
            std::filesystem::path back = tmp.path / ("v" + std::to_string(i) + ".bdf");
            EXPECT_EQ(Compare(readBack(back), InkOf(font, true)), "") << name << " " << variant;
            // bdftopcf writes 8-byte padding, and scan units wider than the
            // padding with swapped bytes, inconsistently (FreeType and pcf2bdf
            // lose those glyphs too); every other variant keeps the source glyphs.
            int pad = variant[2] - '0';
            int unit = variant[12] - '0';
            bool swapped = (variant[5] == 'm') != (variant[8] == 'M');
            if (pad <= 4 && (unit <= pad || !swapped))
            {
                EXPECT_EQ(Compare(expected, ink), "") << name << " " << variant;
            }
        }
    }
}

TEST(CPCFConverterTools, EveryInstalledFontAgreesWithPcf2bdf)
{
    if (!ToolsPresent())
        FAIL() << "pcf2bdf, bdftopcf or xfonts-base missing";
    TempDir tmp;
    // The unifont files are left out for time: ten times the glyphs of all
    // others together, in the same table forms. Fonts of other packages are
    // sampled.
    const std::vector<std::filesystem::path> files =
        InstalledFonts({kMisc}, {"xfonts-base"}, 12, [](const std::filesystem::path& p) {
            const std::string fileName = p.filename().string();
            return fileName.ends_with(".pcf.gz") && !fileName.starts_with("unifont");
        });
    // At least: other packages add fonts to the folder on other machines.
    ASSERT_GT(files.size(), 50u);
    std::string list;
    for (size_t i = 0; i < files.size(); ++i)
        list += std::to_string(i) + " " + Quote(files[i]) + "\n";
    {
        std::ofstream(tmp.path / "fonts.txt") << list;
    }
    // pcf2bdf reads the compressed files itself.
    ASSERT_TRUE(RunTool("cd " + Quote(tmp.path) + " && xargs -P 4 -L 1 sh -c 'pcf2bdf -o f$0.bdf \"$1\"' < fonts.txt"));
    for (size_t i = 0; i < files.size(); ++i)
    {
        std::filesystem::path bdf = tmp.path / ("f" + std::to_string(i) + ".bdf");
        std::vector<uint8_t> bytes = Gunzip(files[i]);
        SPCFFont font;
        std::string error;
        ASSERT_TRUE(ParsePCF(bytes.data(), bytes.size(), font, error)) << files[i] << ": " << error;
        // pcf2bdf leaves out the glyphs without a code; glyphs are matched by code.
        EXPECT_EQ(Compare(ByCode(ParseBdfGlyphs(bdf)), ByCode(InkOf(font, true))), "") << files[i];
    }
}
