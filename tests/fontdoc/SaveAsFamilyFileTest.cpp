// Save As from a font document into a file that holds several fonts (a
// project, a font set, a Palm database, a bitmap sfnt) goes through the
// family services as a family of one font. Reopened as the program opens
// such a file, the font keeps what the format can hold: one row per format.
#include "tests/fontdoc/CFontHandlerTestFixture.h"
#include "tests/common/GlyphFromRows.h"

#include <fstream>
#include <map>

#include "fontdoc/CProjectStorage.h"
#include "fontdoc/CStyle.h"
#include "formats/CBDFConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/CTTFConverter.h"

using namespace handlertest;

namespace
{
// A 13-pixel font at 75 dpi, 11 above the baseline and 2 below.
CBmpFont* SampleFont()
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    CFontDimensions& d = font->GetDimensions();
    d.SetResolution(75, 75);
    d.SetPixelSize(13, 0);
    d.FONT_ASCENT = 11;
    d.FONT_DESCENT = 2;
    font->GetNaming().FAMILY_NAME = "Sample";
    font->AppendGlyph(GlyphFromRows(*font, "space", 0x20, 0, 0, 6, {"."}));
    font->AppendGlyph(GlyphFromRows(*font, "A", 0x41, 0, 0, 6, {"..#..", ".#.#.", "#...#", "#####", "#...#"}));
    font->AppendGlyph(GlyphFromRows(*font, "g", 0x67, 0, -2, 6, {".###", "#..#", ".###", "...#", "###."}));
    font->AppendGlyph(GlyphFromRows(*font, "bar", 0x7C, 2, -2, 5, {"#", "#", "#", "#", "#", "#", "#"}));
    return font;
}

// What a glyph shows: its name, the ink's rows and place, and the advance.
struct SSeen
{
    std::string name;
    std::vector<std::string> rows;
    int left = 0, bottom = 0, advance = 0;
};

std::map<uint32_t, SSeen> ByCode(const CBmpFont& font)
{
    std::map<uint32_t, SSeen> out;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
    {
        const CGlyph* g = font.GetGlyph(i);
        if (!g || !g->HasUnicode())
            continue;
        SSeen seen;
        seen.name = g->GetRawName() ? g->GetRawName() : "";
        seen.advance = g->GetAdvance();
        // The ink trimmed to its box, placed from the origin.
        const uint8_t* bits = g->GetBitmap();
        int top = -1, low = -1, left = 1 << 20, right = -1;
        std::vector<std::string> all;
        for (int32_t y = 0; bits && y < g->GetHeight(); ++y)
        {
            std::string row;
            for (int32_t x = 0; x < g->GetWidth(); ++x)
            {
                const size_t at = size_t(y) * g->GetRowBytes() + size_t(x) / 8;
                row += at < g->GetBitmapSize() && ((bits[at] >> (7 - x % 8)) & 1) ? '#' : '.';
            }
            if (const auto first = row.find('#'); first != std::string::npos)
            {
                top = top < 0 ? y : top;
                low = y;
                left = std::min(left, int(first));
                right = std::max(right, int(row.rfind('#')));
            }
            all.push_back(row);
        }
        for (int y = top; top >= 0 && y <= low; ++y)
            seen.rows.push_back(all[size_t(y)].substr(size_t(left), size_t(right - left + 1)));
        if (top >= 0)
        {
            seen.left = g->GetXOffset() + left;
            seen.bottom = g->GetYOffset() + (g->GetHeight() - 1 - low);
        }
        out[g->GetFirstUnicode()] = seen;
    }
    return out;
}

struct SFamilyRow
{
    const char* format;
    const char* file;
    uint32_t type;
    bool names;     // the glyph names
    bool pixelSize; // PIXEL_SIZE (Palm gives the ascent back as the size)
};
} // namespace

class SaveAsFamilyFile : public HandlerFixture
{
};

TEST_F(SaveAsFamilyFile, EveryMultiFontFormatGivesTheFontBack)
{
    const SFamilyRow rows[] = {
        // The project file names a member file of the native format.
        {"project", "sample.fnp", kTypeProject, true, true},
        {"Windows font set", "sample.fon", kTypeFON, false, true},
        {"Palm OS font database", "sample.pdb", kTypePalmDB, false, false},
        {"bitmap sfnt", "sample.ttf", kTypeSfnt, true, true},
    };
    std::unique_ptr<CBmpFont> sample(SampleFont());
    const std::map<uint32_t, SSeen> expected = ByCode(*sample);
    const fs::path source = mDir / "source.bdf";
    ASSERT_EQ(CBDFConverter().ExportFont(source, *sample), 0);
    for (const SFamilyRow& row : rows)
    {
        SCOPED_TRACE(row.format);
        const fs::path target = mDir / row.format / row.file;
        fs::create_directories(target.parent_path());
        // The document's font, saved as the document's Save As does.
        CFontHandler* h =
            mTable->FindOrCreateHandler("", SFontLocation(source, -1, -1, 0), kTypeBDF, 13, 1, false, nullptr);
        ASSERT_TRUE(h->Load(false));
        auto* doc = new FakeFontDocument(h);
        ASSERT_TRUE(h->SaveAs(target, row.type, true, nullptr, nullptr, false, false));
        ASSERT_TRUE(fs::exists(target));
        EXPECT_EQ(doc->handler->GetLocation().path, target);
        delete doc;

        // Reopened as a project of its fonts, as the program opens the file.
        auto* converter = dynamic_cast<CFamilyFileConverter*>(mManager.FindStorage(row.type, kCanRead));
        ASSERT_NE(converter, nullptr);
        CFontHandlersTable table;
        CProjectStorage storage(target, row.type);
        ASSERT_EQ(converter->ReadFamily(target, storage), 0);
        // The bitmap font; an sfnt also holds the outline glyphs its writer
        // adds for the systems that need them, as a member of its own.
        ASSERT_EQ(storage.CountFonts(false), row.type == kTypeSfnt ? 2 : 1);
        CFontHandler* member = nullptr;
        for (int32_t i = 1; i <= storage.GetStyle(1, 1)->GetCount(); ++i)
            if (CFontHandler* h = storage.GetStyle(1, 1)->GetFontHandler(i); !h->GetLocation().IsOutline())
                member = h;
        ASSERT_NE(member, nullptr);
        ASSERT_TRUE(member->Load(false));
        const CBmpFont* back = member->GetLoadedFont();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetNaming().FAMILY_NAME, "Sample");
        EXPECT_EQ(back->GetDimensions().FONT_ASCENT, 11);
        EXPECT_EQ(back->GetDimensions().FONT_DESCENT, 2);
        if (row.pixelSize)
        {
            EXPECT_EQ(back->GetDimensions().GetPixelSize(false), 13);
        }
        const std::map<uint32_t, SSeen> got = ByCode(*back);
        for (const auto& [code, glyph] : expected)
        {
            SCOPED_TRACE(code);
            auto it = got.find(code);
            ASSERT_NE(it, got.end());
            EXPECT_EQ(it->second.rows, glyph.rows);
            EXPECT_EQ(it->second.left, glyph.left);
            EXPECT_EQ(it->second.bottom, glyph.bottom);
            EXPECT_EQ(it->second.advance, glyph.advance);
            if (row.names)
            {
                EXPECT_EQ(it->second.name, glyph.name);
            }
        }
    }
}
