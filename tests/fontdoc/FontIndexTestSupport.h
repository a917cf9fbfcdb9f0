#pragma once
// Set-up shared by the font index and arrangement template tests: the font
// model's catalogues loaded from the repository's data folder, fonts built
// glyph by glyph, and an installed X11 font read through the PCF converter
// next to pcf2bdf's independent reading of the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "formats/CPCFConverter.h"

namespace fontindex_test
{
namespace fs = std::filesystem;

inline fs::path RepoData() { return fs::path(PM_SOURCE_DIR) / "data"; }

// The catalogues of the font model (code pages, Unicode ranges, encodings,
// glyph names) for the length of a test suite.
class CataloguesSuite : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Catalogues installed for the whole program are used as they are.
        if (CodePageArray::Global() && CEncodingArray::Global() && CUnicodeRangeArray::Global() &&
            CNameTable::Global() && CUnicodeRangeArray::Global()->GetCount() > 0)
            return;
        sCatalogues = new SFontModelCatalogues();
        SDataFolders folders{RepoData(), RepoData(), RepoData(), RepoData(), RepoData()};
        SCatalogueOptions options;
        sCatalogues->Load(folders, options);
    }
    static void TearDownTestSuite()
    {
        delete sCatalogues;
        sCatalogues = nullptr;
    }
    struct SLists
    {
        CodePageArray& codePages;
        CEncodingArray& encodings;
        CUnicodeRangeArray& ranges;
    };
    static SLists Catalogues()
    {
        return {*CodePageArray::Global(), *CEncodingArray::Global(), *CUnicodeRangeArray::Global()};
    }

    static int32_t CodePage(const char* name)
    {
        int32_t i = Catalogues().codePages.FindIndexByName(name, true);
        EXPECT_GT(i, 0) << name;
        return i;
    }
    static int32_t Encoding(const char* name)
    {
        int32_t i = Catalogues().encodings.FindByName(name);
        EXPECT_STREQ(Catalogues().encodings.GetName(i), name);
        return i;
    }
    static int32_t Range(const char* name)
    {
        int32_t i = Catalogues().ranges.FindByName(name);
        EXPECT_STREQ(Catalogues().ranges.GetItem(i), name);
        return i;
    }

private:
    static inline SFontModelCatalogues* sCatalogues = nullptr;
};

// One glyph of a built font.
struct SGlyphSpec
{
    SGlyphSpec(const char* n, std::vector<uint16_t> u = {}, int16_t a = 6, uint16_t w = 4, uint16_t h = 4,
               int16_t x = 1, int16_t y = 0)
        : name(n), unicodes(std::move(u)), advance(a), width(w), height(h), xOffset(x), yOffset(y)
    {
    }
    const char* name;
    std::vector<uint16_t> unicodes;
    int16_t advance;
    uint16_t width, height;
    int16_t xOffset, yOffset;
};

inline std::unique_ptr<CBmpFont> BuildFont(std::initializer_list<SGlyphSpec> specs)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    for (const SGlyphSpec& s : specs) {
        auto* g = new CGlyph();
        g->SetDepth(1);
        g->SetBBox(s.width, s.height, static_cast<int16_t>(s.yOffset + s.height), s.xOffset);
        g->SetYOffset(s.yOffset);
        g->SetXOffset(s.xOffset);
        g->SetWidths(0, s.advance);
        if (s.name)
            g->SetName(s.name);
        for (uint16_t u : s.unicodes)
            g->AddUnicode(u);
        font->AppendGlyph(g);
    }
    return font;
}

inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// A scratch folder removed at the end.
struct ScratchDir
{
    ScratchDir()
    {
        const char* base = std::getenv("TMPDIR");
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        std::string pattern = (root / "fontindex-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (char* made = mkdtemp(buffer.data()))
            path = made;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    fs::path path;
};

// One glyph as pcf2bdf writes it: name, code, advance and box.
struct SBdfGlyph
{
    std::string name;
    int32_t encoding = -1;
    int32_t advance = 0, width = 0, height = 0, xOffset = 0, yOffset = 0;
};

// An installed X11 font: our reading (the PCF converter) and pcf2bdf's.
struct SXFont
{
    std::unique_ptr<CBmpFont> font;
    std::vector<SBdfGlyph> reference; // in file order
    std::string skip;                 // why the font is not available
};

inline SXFont LoadXFont(const char* file)
{
    SXFont x;
    const fs::path source = fs::path("/usr/share/fonts/X11/misc") / file;
    if (!fs::exists(source)) {
        x.skip = "xfonts-base is not installed";
        return x;
    }
    if (std::system("command -v gzip >/dev/null 2>&1 && command -v pcf2bdf >/dev/null 2>&1") != 0) {
        x.skip = "gzip or pcf2bdf missing";
        return x;
    }
    ScratchDir scratch;
    const fs::path pcf = scratch.path / "font.pcf";
    const fs::path bdf = scratch.path / "font.bdf";
    if (std::system(("gzip -dc " + Quote(source) + " > " + Quote(pcf)).c_str()) != 0 ||
        std::system(("pcf2bdf -o " + Quote(bdf) + " " + Quote(pcf)).c_str()) != 0) {
        x.skip = "could not unpack the font";
        return x;
    }
    CPCFConverter converter;
    x.font.reset(converter.ImportPath(pcf));
    std::ifstream in(bdf);
    std::string line;
    SBdfGlyph g;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "STARTCHAR")
            g = SBdfGlyph{}, s >> g.name;
        else if (key == "ENCODING")
            s >> g.encoding;
        else if (key == "DWIDTH")
            s >> g.advance;
        else if (key == "BBX")
            s >> g.width >> g.height >> g.xOffset >> g.yOffset;
        else if (key == "ENDCHAR")
            x.reference.push_back(g);
    }
    return x;
}

// The names of an encoding file of the data folder by slot.
inline std::map<int32_t, std::string> ReadEncodingFile(const fs::path& path)
{
    std::map<int32_t, std::string> slots;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("%", 0) == 0)
            continue;
        std::istringstream s(line);
        std::string name;
        int32_t slot = -1;
        if (s >> name >> slot)
            slots[slot] = name;
    }
    return slots;
}
} // namespace fontindex_test
