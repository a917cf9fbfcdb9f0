// Glyph > Metrics commands and Tools > Shift: the advances and offsets they
// give, as FreeType reads them back from the font written as BDF, the
// metrics clipboard, the guards against a font without a pixel size, and
// undo and redo byte for byte.
#include "tests/fontdoc/GlyphInfoTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/CCmdUI.h"
#include "fontdoc/CFontMetricsCopyAction.h"
#include "fontdoc/GlyphInfoCommands.h"

using namespace glyphinfotest;

namespace
{
class GlyphMetricsFixture : public GlyphInfoFixture
{
};

struct SMetrics
{
    int32_t advance, left, top; // pixels: advance, left bearing, top of the bitmap above the baseline
    bool operator==(const SMetrics&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SMetrics& m)
{
    return out << "{advance " << m.advance << ", left " << m.left << ", top " << m.top << "}";
}

// FreeType's reading of every encoded glyph of a BDF file, by character code.
std::map<uint32_t, SMetrics> FreeTypeMetrics(const fs::path& path)
{
    std::map<uint32_t, SMetrics> out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0)
    {
        if (face->num_fixed_sizes > 0)
            FT_Select_Size(face, 0);
        FT_UInt index = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0)
                out[uint32_t(code)] = {int32_t(face->glyph->advance.x >> 6), face->glyph->bitmap_left,
                                       face->glyph->bitmap_top};
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// Three glyphs A, B, C: 3 pixels wide and 4 high on the baseline, one pixel
// right of the origin, advance 5; the font is 10 pixels.
CBmpFont* ThreeGlyphs()
{
    CBmpFont* f = MakeFont(3);
    f->GetDimensions().SetPixelSize(10, 0);
    for (int32_t i = 0; i < 3; ++i)
    {
        CGlyph* g = f->GetGlyph(i);
        g->SetBBox(3, 4, 4, 1);
        for (uint32_t b = 0; b < g->GetBitmapSize(); ++b)
            g->GetBitmap()[b] = 0xE0;
        g->SetAdvance(*f, 5);
    }
    return f;
}

struct MetricsCase
{
    const char* what;
    uint32_t command;
    const char* dialog;
    void (*set)();
    SMetrics expected; // of the selected glyph B; A and C stay {5, 1, 4}
};

TEST_F(GlyphMetricsFixture, FreeTypeReadsTheNewMetrics)
{
    const MetricsCase cases[] = {
        {"shift right 2 and down 1", kCmdShiftGlyphs, "CShiftGlyphsDialog",
         [] {
             gShiftX = 2;
             gShiftY = -1;
         },
         {5, 3, 3}},
        {"shift left 1 and up 2", kCmdShiftGlyphs, "CShiftGlyphsDialog",
         [] {
             gShiftX = -1;
             gShiftY = 2;
         },
         {5, 0, 6}},
        {"left bearing set to 3, right increased by 2", kCmdAdjustSidebearings, "CSidebearingsAdjustDialog",
         [] {
             gSidebearingsAdjust.leftMode = 2, gSidebearingsAdjust.leftValue = 3;
             gSidebearingsAdjust.rightMode = 3, gSidebearingsAdjust.rightValue = 2;
         },
         {9, 3, 4}},
        {"left bearing kept, right set to 0", kCmdAdjustSidebearings, "CSidebearingsAdjustDialog",
         [] {
             gSidebearingsAdjust.leftMode = 1;
             gSidebearingsAdjust.rightMode = 2, gSidebearingsAdjust.rightValue = 0;
         },
         {4, 1, 4}},
        {"width set to 9 pixels, centred", kCmdAdjustWidth, "CWidthAdjustDialog",
         [] {
             gWidthMode = 2, gWidthValue = 9, gWidthUnit = 1, gWidthAlignment = 3;
         },
         {9, 3, 4}},
        {"width increased by 100 percent, aligned left", kCmdAdjustWidth, "CWidthAdjustDialog",
         [] {
             gWidthMode = 3, gWidthValue = 100, gWidthUnit = 2, gWidthAlignment = 2;
         },
         {10, 0, 4}},
        {"custom metrics of 200 and 300 thousandths", kCmdGenerateMetrics, "CMetricsGenerateDialog",
         [] {
             gMetricsWhiteSpace = kMetricsWhiteSpaceCustom;
             gMetricsCustomA = 200;
             gMetricsCustomB = 300;
         },
         {8, 2, 4}},
    };
    for (const MetricsCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResetActionParameters();
        ResetGlyphInfoParameters();
        OpenDoc(ThreeGlyphs());
        Select({1});
        Answer(c.dialog, c.set);
        const std::string before = FontBytes(*font);
        ASSERT_TRUE(Command(c.command));
        UnregisterActionDialog(c.dialog);
        const std::string after = FontBytes(*font);

        const fs::path bdf = mDir / "font.bdf";
        CBDFConverter converter;
        ASSERT_EQ(0, converter.ExportFont(bdf, *font));
        const std::map<uint32_t, SMetrics> read = FreeTypeMetrics(bdf);
        ASSERT_EQ(3u, read.size());
        EXPECT_EQ((SMetrics{5, 1, 4}), read.at('A'));
        EXPECT_EQ(c.expected, read.at('B'));
        EXPECT_EQ((SMetrics{5, 1, 4}), read.at('C'));

        ASSERT_TRUE(Command(kCmdEditUndo));
        EXPECT_EQ(before, FontBytes(*font));
        ASSERT_TRUE(Command(kCmdEditRedo));
        EXPECT_EQ(after, FontBytes(*font));
        CloseDoc();
    }
}

// Copied metrics go to the glyph of the same name, else of a shared value.
TEST_F(GlyphMetricsFixture, CopyAndPasteMetrics)
{
    OpenDoc(ThreeGlyphs());
    Glyph(0).SetXOffset(3);
    Glyph(0).SetAdvance(*font, 8);
    Glyph(1).SetXOffset(-1);
    Glyph(1).SetAdvance(*font, 2);
    Select({0, 1});
    ASSERT_TRUE(Command(kCmdCopyMetrics));
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    ASSERT_EQ(2u, MetricsClipboard().size());
    EXPECT_EQ("g0", MetricsClipboard()[0].name);
    EXPECT_EQ(0x41, MetricsClipboard()[0].unicode);
    EXPECT_EQ(300, MetricsClipboard()[0].xOffset); // 3 pixels of 10 in thousandths of an em
    EXPECT_EQ(800, MetricsClipboard()[0].scalableWidth);
    CloseDoc();

    // Another font: g0 by its name; "other" by its value U+0042; "none" matches nothing.
    OpenDoc(ThreeGlyphs());
    Glyph(1).SetName("other");
    Glyph(2).SetName("none");
    Select({});
    CCmdUI ui(kCmdPasteMetrics);
    doc->UpdateCommandUI(ui);
    EXPECT_TRUE(ui.IsEnabled());
    const std::string before = FontBytes(*font);
    ASSERT_TRUE(Command(kCmdPasteMetrics));
    EXPECT_EQ(3, Glyph(0).GetXOffset());
    EXPECT_EQ(8, Glyph(0).GetAdvance());
    EXPECT_EQ(-1, Glyph(1).GetXOffset());
    EXPECT_EQ(2, Glyph(1).GetAdvance());
    EXPECT_EQ(1, Glyph(2).GetXOffset());
    EXPECT_EQ(5, Glyph(2).GetAdvance());
    ASSERT_TRUE(Command(kCmdEditUndo));
    EXPECT_EQ(before, FontBytes(*font));

    MetricsClipboard().clear();
    doc->UpdateCommandUI(ui);
    EXPECT_FALSE(ui.IsEnabled());
}

// A font without a pixel size: every metrics command still runs, and the
// outline is not moved by a factor of nothing.
TEST_F(GlyphMetricsFixture, FontWithoutPixelSize)
{
    for (uint32_t command : {kCmdShiftGlyphs, kCmdAdjustSidebearings, kCmdAdjustWidth, kCmdGenerateMetrics})
        for (int32_t white : {2, kMetricsWhiteSpaceCustom})
        {
            SCOPED_TRACE(std::to_string(command) + " white space " + std::to_string(white));
            ResetGlyphInfoParameters();
            gMetricsWhiteSpace = white;
            gMetricsCustomA = 100;
            CBmpFont* f = ThreeGlyphs();
            f->GetDimensions().SetPixelSize(0, 0);
            OpenDoc(f);
            Select({0, 1, 2});
            const std::string before = FontBytes(*font);
            ASSERT_TRUE(Command(command));
            ASSERT_TRUE(Command(kCmdEditUndo));
            EXPECT_EQ(before, FontBytes(*font));
            CloseDoc();
        }
}
} // namespace
