// Fonts whose tables end before the layout of their version (a version 2
// 'OS/2' of 86 bytes, as in mona.ttf) are read with the strikes FreeType
// reads from them: the fields a table holds are taken, the others default.
#include <gtest/gtest.h>

#include <memory>

#include "FormatsTestUtil.h"
#include "bmpfont/CFontDimensions.h"
#include "formats/CTTFConverter.h"
#include "sfnt/OS2TABLE.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/headTABLE.h"
#include "sfnt/nameTABLE.h"
#include "sfnt/postTABLE.h"

namespace
{
// A strike as FreeType gives it: pixel size, and the ink of each code.
struct SStrikeInk
{
    int ppem = 0;
    std::map<uint32_t, SInk> glyphs;
    bool operator==(const SStrikeInk&) const = default;
};

std::string Describe(const std::vector<SStrikeInk>& strikes)
{
    std::string s;
    for (const SStrikeInk& strike : strikes)
    {
        s += "[" + std::to_string(strike.ppem) + ":";
        for (const auto& [code, ink] : strike.glyphs)
            s += " U+" + std::to_string(code) + " " + ::Describe(ink);
        s += "]";
    }
    return s;
}

// FreeType's strikes of the font; empty when it does not open the font.
std::vector<SStrikeInk> FreeTypeStrikes(const fs::path& path)
{
    std::vector<SStrikeInk> strikes;
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &face))
        return strikes;
    for (int s = 0; s < face->num_fixed_sizes; ++s)
    {
        if (FT_Select_Size(face, s))
            continue;
        SStrikeInk strike;
        strike.ppem = static_cast<int>(face->available_sizes[s].y_ppem >> 6);
        FT_UInt gi = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &gi); gi != 0; code = FT_Get_Next_Char(face, code, &gi))
        {
            if (FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
                continue;
            const FT_GlyphSlot slot = face->glyph;
            SInk& ink = strike.glyphs[static_cast<uint32_t>(code)];
            ink.advance = static_cast<int>(slot->advance.x >> 6);
            const FT_Bitmap& bm = slot->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c)
                    if (bm.buffer[static_cast<long>(r) * bm.pitch + c / 8] & (0x80 >> (c % 8)))
                        ink.pixels.insert(
                            {slot->bitmap_left + static_cast<int>(c), slot->bitmap_top - 1 - static_cast<int>(r)});
        }
        strikes.push_back(std::move(strike));
    }
    FT_Done_Face(face);
    return strikes;
}

// Our strikes of the font, read as the program opens the file.
std::vector<SStrikeInk> OurStrikes(const fs::path& path, int16_t& status)
{
    std::vector<SStrikeInk> strikes;
    STTFamily family;
    status = CTTFConverter::ReadFamilyFile(path, family);
    for (const auto& font : family.fonts)
    {
        SStrikeInk strike;
        strike.ppem = font->GetDimensions().PIXEL_SIZE;
        for (const uint32_t code : {0x41u, 0x42u, 0x43u})
            if (const GlyphIndexEx at = font->FindByUnicode(static_cast<uint16_t>(code)); at.glyph >= 0)
                strike.glyphs[code] = InkOf(*font->GetGlyph(at.glyph));
        strikes.push_back(std::move(strike));
    }
    return strikes;
}

fs::path MakeFont(const fs::path& dir, const std::string& cut)
{
    std::string file = cut;
    for (char& c : file)
        if (c == '/' || c == ':')
            c = '_';
    const fs::path path = dir / (file + ".ttf");
    const std::string command = "/usr/bin/python3 '" + std::string(PM_SOURCE_DIR) +
                                "/tools/make_short_table_font.py' '" + path.string() + "' '" + cut + "'";
    return RunCommand(command) ? path : fs::path();
}

// The font's tables, read whole.
struct SReadFont
{
    std::string bytes;
    std::unique_ptr<TTF_FILE_RAM> stream;
    std::unique_ptr<TTF> font;
};

SReadFont ReadTables(const fs::path& path)
{
    SReadFont r;
    r.bytes = ReadFileBytes(path);
    r.stream = std::make_unique<TTF_FILE_RAM>(static_cast<const void*>(r.bytes.data()),
                                              static_cast<int64_t>(r.bytes.size()));
    r.font = std::make_unique<TTF>(0);
    r.font->SetInput(r.stream.get());
    r.font->ReadFont();
    return r;
}
} // namespace

TEST(ShortTables, ReadTheStrikesFreeTypeReads)
{
    const fs::path dir = ScratchDir("short_tables");
    const fs::path whole = MakeFont(dir, "whole");
    ASSERT_FALSE(whole.empty()) << "make_short_table_font.py failed";
    const std::vector<SStrikeInk> reference = FreeTypeStrikes(whole);
    ASSERT_EQ(reference.size(), 3u);
    for (const SStrikeInk& strike : reference)
        ASSERT_EQ(strike.glyphs.size(), 3u);

    // Each table cut short of its version's layout (and of other counts).
    for (const char* cut : {"whole", "OS/2:86:2", "OS/2:96:5", "OS/2:80:1", "OS/2:70:0", "OS/2:40:2", "hhea:30",
                            "post:20", "maxp:16", "name:30", "name:4"})
    {
        SCOPED_TRACE(cut);
        const fs::path path = MakeFont(dir, cut);
        ASSERT_FALSE(path.empty());
        const std::vector<SStrikeInk> theirs = FreeTypeStrikes(path);
        EXPECT_EQ(theirs, reference) << Describe(theirs);
        int16_t status = -1;
        const std::vector<SStrikeInk> ours = OurStrikes(path, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ours, theirs) << Describe(ours) << "\nFreeType: " << Describe(theirs);
    }

    // A header without its offset format: FreeType refuses the font; the
    // outlines cannot be placed, but the strikes are read.
    {
        const fs::path path = MakeFont(dir, "head:50");
        ASSERT_FALSE(path.empty());
        int16_t status = -1;
        EXPECT_EQ(OurStrikes(path, status), reference);
        EXPECT_EQ(status, 0);
    }
    fs::remove_all(dir);
}

TEST(ShortTables, TakeTheFieldsTheyHoldAndNothingMore)
{
    const fs::path dir = ScratchDir("short_fields");
    struct Case
    {
        const char* cut;
        uint16_t version;       // the version whose layout the table holds
        uint16_t weight;        // usWeightClass: 500 as written, 400 of a new table
        uint32_t codePageRange; // ulCodePageRange1: 1 as written
        bool vendorHeld;        // achVendID "TEST" and usWinAscent 800 read
    } cases[] = {
        {"OS/2:86:2", 1, 500, 1, true},  // code pages held, the version 2 fields not
        {"OS/2:96:5", 4, 500, 1, true},  // without the optical sizes
        {"OS/2:80:1", 0, 500, 0, true},  // a code page range cut in two is not read
        {"OS/2:40:2", 0, 500, 0, false}, // the version 0 fields it holds
        {"OS/2:4:2", 0, 400, 0, false},  // only the version and the average width
        {"whole", 4, 500, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cut);
        const fs::path path = MakeFont(dir, c.cut);
        ASSERT_FALSE(path.empty());
        SReadFont r = ReadTables(path);
        ASSERT_EQ(r.font->GetError(), 0);
        const OS2TABLE* os2 = r.font->GetOS2();
        ASSERT_NE(os2, nullptr);
        EXPECT_EQ(os2->version, c.version);
        EXPECT_EQ(os2->usWeightClass, c.weight);
        EXPECT_EQ(os2->ulCodePageRange1, c.codePageRange);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(os2->achVendID), 4), c.vendorHeld ? "TEST" : "SWAP");
        EXPECT_EQ(os2->usWinAscent, c.vendorHeld ? 800 : 0);
        // Written back, the table holds its version's layout.
        EXPECT_EQ(os2->LayoutSize(), c.version == 0 ? 78u : c.version == 1 ? 86u : 96u);
    }

    // Other tables: the header fields held, the names whose records are held.
    {
        SReadFont r = ReadTables(MakeFont(dir, "post:20"));
        ASSERT_EQ(r.font->GetError(), 0);
        ASSERT_NE(r.font->GetPost(), nullptr);
        EXPECT_EQ(r.font->GetPost()->version, 0x00030000u); // no names without the whole header
    }
    {
        SReadFont r = ReadTables(MakeFont(dir, "name:30"));
        ASSERT_EQ(r.font->GetError(), 0);
        ASSERT_NE(r.font->GetName(), nullptr);
        EXPECT_EQ(r.font->GetName()->GetChildCount(), 0); // records held, strings not
    }
    {
        SReadFont r = ReadTables(MakeFont(dir, "head:20"));
        ASSERT_NE(r.font->GetHead(), nullptr);
        EXPECT_EQ(r.font->GetHead()->unitsPerEm, 1000);
        EXPECT_FALSE(r.font->GetHead()->HoldsLocaFormat());
    }
    {
        // Without its units per em a header cannot be read.
        SReadFont r = ReadTables(MakeFont(dir, "head:18"));
        EXPECT_NE(r.font->GetError(), 0);
    }
    fs::remove_all(dir);
}
