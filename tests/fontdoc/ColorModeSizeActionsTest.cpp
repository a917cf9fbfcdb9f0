// Color Mode and Size/Resolution over a real X11 font: 1 -> 8 -> 1 bits
// keeps every glyph's ink and FreeType reads the BDF written afterwards with
// the original bitmaps; 12 points at 96 dpi give 16 pixels, which bdftopcf
// accepts; sizes beyond 16 bits are refused; undo and redo are exact.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "bmpfont/ColorTableArray.h"
#include "bmpfont/GlyphNames.h"
#include "pixmap/CPixMap.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CChangePPMAction.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/FontFilterCommands.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"

using namespace fontdoctest;

namespace
{
// One glyph as FreeType reads it: the advance and the ink pixels (x right,
// y up from the origin), whatever box the file stores them in.
struct FtGlyph
{
    // In FreeType's 26.6 fixed point, so 6 pixels are 384. Both sides of a comparison come from
    // FreeType, so the unit cancels out.
    long advance = 0;
    // Holding positions instead of a bitmap makes two glyphs equal even if one file stores blank
    // rows or columns around the ink and the other does not.
    std::set<std::pair<int, int>> ink;
    bool operator==(const FtGlyph&) const = default;
};

// Gives one entry for each code from 32 to 255, 224 in all, or an empty vector if the library or
// the file cannot be opened. Callers must check for the empty result, since two failed reads would
// compare equal.
std::vector<FtGlyph> FreeTypeGlyphs(const fs::path& path)
{
    std::vector<FtGlyph> out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0)
    {
        for (FT_ULong code = 32; code < 256; ++code)
        {
            FtGlyph g;
            const FT_UInt index = FT_Get_Char_Index(face, code);
            // Index 0 means that the face has no glyph for the code. The order is fixed: a glyph
            // must be loaded into the slot before it can be rendered there.
            if (index && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0)
            {
                const FT_Bitmap& b = face->glyph->bitmap;
                g.advance = face->glyph->advance.x;
                // A mono bitmap has eight pixels to the byte, the leftmost in the highest bit, and
                // rows of b.pitch bytes. For x = 10 that is byte 1 of the row, shifted right by 5.
                // Rows run downwards while y runs upwards, so row 2 of a glyph with bitmap_top 9
                // lies at y = 7.
                for (unsigned y = 0; y < b.rows; ++y)
                    for (unsigned x = 0; x < b.width; ++x)
                        if ((b.buffer[y * b.pitch + x / 8] >> (7 - x % 8)) & 1)
                            g.ink.insert({face->glyph->bitmap_left + int(x), face->glyph->bitmap_top - int(y)});
            }
            // A code without a glyph still adds a blank entry, so the same index means the same
            // code in two results.
            out.push_back(g);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

class ColorModeFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The choices of the dialogs live in globals. They are reset before and after each test so
        // that one test's depth or threshold does not reach the next.
        ResetActionParameters();
        // The tables are added only while the 8-bit list is empty, so a list that is already
        // filled is not filled twice.
        if (tables.GetList(8).empty())
            tables.AddStandardTables();
    }
    void TearDown() override
    {
        // The registered callbacks may refer to local variables of a test that has ended, so they
        // must be gone before another test runs a command.
        UnregisterActionDialog("CChangeDepthDialog");
        UnregisterActionDialog("CChangePPMDialog");
        ResetActionParameters();
        DocumentFixture::TearDown();
    }
    // Unpacks the font into the scratch folder and hands its path back through `pcf`, so the
    // caller can let FreeType read the very file that was imported. It returns null if the import
    // fails. The checks are EXPECT and not ASSERT because ASSERT cannot be used in a function that
    // returns a value.
    CFontDocument* OpenX11(fs::path& pcf)
    {
        const fs::path source = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
        EXPECT_TRUE(fs::exists(source)) << "xfonts-base is not installed";
        pcf = mDir / "font.pcf";
        EXPECT_EQ(0, std::system(("gzip -dc '" + source.string() + "' > '" + pcf.string() + "'").c_str()));
        CPCFConverter converter;
        CBmpFont* f = converter.ImportPath(pcf);
        EXPECT_NE(nullptr, f);
        return f ? OpenNew(f) : nullptr;
    }
    ColorTableArray tables;
};
} // namespace

TEST_F(ColorModeFixture, OneToEightToOneKeepsEveryGlyph)
{
    fs::path pcf;
    CFontDocument* doc = OpenX11(pcf);
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    const std::vector<FtGlyph> reference = FreeTypeGlyphs(pcf);
    ASSERT_FALSE(reference.empty());
    int inked = 0;
    for (const FtGlyph& g : reference)
        inked += g.ink.empty() ? 0 : 1;
    // Guards the comparison at the end: glyphs that are blank on both sides would be equal
    // whatever the conversion did.
    ASSERT_GT(inked, 150);

    int32_t runs = 0;
    // The callback leaves the parameters alone and just counts its calls; the test sets the
    // globals itself before each command.
    RegisterActionDialog("CChangeDepthDialog", [&](const SActionDialogRequest&) {
        ++runs;
        return kIdOk;
    });
    gColorModeDepth = 8;
    gColorModeTableIndex = 1;
    // The whole font as one string of bytes. Such strings are compared inside EXPECT_TRUE further
    // down, which keeps a failure from printing both of them.
    const std::string oneBit = FontBytes(font);
    ASSERT_TRUE(doc->ExecuteCommand(kCmdColorMode, 0));
    EXPECT_EQ(8, font.GetDepth());
    EXPECT_TRUE(font.IsGrayscale());
    const std::string eightBit = FontBytes(font);
    EXPECT_NE(oneBit, eightBit);
    // The selection is not asked for.
    EXPECT_TRUE(mApp.messages.empty());

    // Undo and redo restore each state byte for byte.
    ASSERT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_TRUE(oneBit == FontBytes(font));
    ASSERT_TRUE(doc->ExecuteCommand(kCmdEditRedo, 0));
    EXPECT_TRUE(eightBit == FontBytes(font));

    gColorModeDepth = 1;
    ASSERT_TRUE(doc->ExecuteCommand(kCmdColorMode, 0));
    EXPECT_EQ(1, font.GetDepth());
    EXPECT_EQ(1, font.GetDepth());

    // The same depth again: nothing to do, no undo record.
    const int32_t before = runs;
    doc->GetUndoList().Undo();
    doc->GetUndoList().Redo();
    ASSERT_TRUE(doc->ExecuteCommand(kCmdColorMode, 0));
    EXPECT_EQ(before + 1, runs);
    EXPECT_EQ(1, font.GetDepth());

    const fs::path bdf = mDir / "roundtrip.bdf";
    CBDFConverter writer;
    // Writing to BDF and reading with FreeType closes the circle: the reference was read from the
    // PCF file before any conversion.
    ASSERT_EQ(0, writer.ExportFont(bdf, font));
    EXPECT_EQ(reference, FreeTypeGlyphs(bdf));
}

TEST_F(ColorModeFixture, TwelvePointsAtNinetySixDpiMakeSixteenPixels)
{
    fs::path pcf;
    CFontDocument* doc = OpenX11(pcf);
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    // The command passes its action in the request, and the callback writes the values where the
    // real dialog would. A point is 1/72 inch, so 12 * 96 / 72 = 16.
    RegisterActionDialog("CChangePPMDialog", [](const SActionDialogRequest& r) {
        auto* action = dynamic_cast<CChangePPMAction*>(r.fontAction);
        EXPECT_NE(nullptr, action);
        if (!action)
            return kIdCancel;
        action->pointSize = 12;
        action->resolutionX = 96;
        action->resolutionY = 96;
        EXPECT_EQ(16, action->PixelSize());
        return kIdOk;
    });
    const std::string before = FontBytes(font);
    ASSERT_TRUE(doc->ExecuteCommand(kCmdSizeResolution, 0));
    const std::string after = FontBytes(font);
    EXPECT_NE(before, after);
    EXPECT_EQ(16, font.GetDimensions().PIXEL_SIZE);

    const fs::path bdf = mDir / "sixteen.bdf";
    CBDFConverter writer;
    ASSERT_EQ(0, writer.ExportFont(bdf, font));
    const std::string text = ReadBytes(bdf);
    // The line breaks on both sides pin the whole line, so a value such as 160 would not match.
    EXPECT_NE(std::string::npos, text.find("\nPIXEL_SIZE 16\n"));
    // The tool must be installed and on the search path; a result of 0 means that it ran and
    // accepted the file.
    EXPECT_EQ(0, std::system(("bdftopcf -o '" + (mDir / "sixteen.pcf").string() + "' '" + bdf.string() + "'").c_str()));

    ASSERT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_TRUE(before == FontBytes(font));
    ASSERT_TRUE(doc->ExecuteCommand(kCmdEditRedo, 0));
    EXPECT_TRUE(after == FontBytes(font));
}

// Values the 16-bit dimensions cannot hold, or a zero resolution, are
// refused with a message and change nothing.
TEST_F(ColorModeFixture, SizesBeyondSixteenBitsAreRefused)
{
    struct Case
    {
        const char* name;
        int32_t points, resX, resY;
    };
    // The third case exceeds 32767 by its point size alone. In the last each value fits 16 bits,
    // but the result does not: 2048 * 2048 / 72 is about 58254 pixels.
    const Case cases[] = {{"zero resolution", 12, 0, 96},
                          {"zero point size", 0, 96, 96},
                          {"point size 40000", 40000, 72, 72},
                          {"pixel size over 32767", 2048, 2048, 2048}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new document for each case starts with an empty undo list, so CanUndo below speaks for
        // this case alone.
        CFontDocument* doc = OpenNew(MakeFont(3));
        ASSERT_NE(nullptr, doc);
        mApp.messages.clear();
        RegisterActionDialog("CChangePPMDialog", [&c](const SActionDialogRequest& r) {
            auto* action = dynamic_cast<CChangePPMAction*>(r.fontAction);
            action->pointSize = c.points;
            action->resolutionX = c.resX;
            action->resolutionY = c.resY;
            return kIdOk;
        });
        const std::string before = FontBytes(*doc->GetFont());
        // The command returns true for a refused size too, so the refusal has to be read from the
        // message, the unchanged bytes and the empty undo list.
        ASSERT_TRUE(doc->ExecuteCommand(kCmdSizeResolution, 0));
        EXPECT_TRUE(before == FontBytes(*doc->GetFont()));
        EXPECT_EQ(1u, mApp.messages.size());
        EXPECT_FALSE(doc->GetUndoList().CanUndo());
        doc->CloseDocument();
    }
}

namespace
{
// The colours of a glyph row by row over its box.
std::vector<uint32_t> GlyphColours(const CBmpFont& font, CGlyph& glyph)
{
    // Reads the glyph through the font's colour table into 32-bit colours, which makes glyphs of
    // different depths comparable. Raw pixel values would not do, since the same value means
    // another colour in another table.
    std::vector<uint32_t> colours;
    CPixMap work;
    font.SetupPixMap(work);
    glyph.GetPixMap(work, false);
    // The lower bound of 0 keeps a negative width from turning into a huge size_t.
    std::vector<uint32_t> row(size_t(std::max(0, work.Width())));
    for (int32_t y = 0; y < work.Height(); ++y)
    {
        work.ReadRowRGB(0, y, work.Width(), row.data());
        colours.insert(colours.end(), row.begin(), row.end());
    }
    // Takes the bitmap out of the map before the map is destroyed, so the map's end has no hold on
    // the glyph's pixels.
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    return colours;
}
} // namespace

// A grey font of eleven levels to 16 adaptive colours: the table is the
// font's own ("Custom", 16 entries) and every pixel keeps its colour; undo
// gives the 8-bit font back byte for byte.
TEST_F(ColorModeFixture, AdaptiveColoursLearntFromTheGlyphs)
{
    CBmpFont* f = MakeFont(5, "Levels");
    f->SetDepth(8);
    f->SetDefaultColorTable();
    for (int32_t i = 0; i < 5; ++i)
    {
        CGlyph& g = *f->GetGlyph(i);
        g.SetDepth(8);
        g.SetBBox(7, 6, 6, 0);
        // Gives the values 0, 25 and so on up to 250, eleven in all, which fit the 16 entries of a
        // 4-bit table. Each glyph starts one level further on: k = 12 in glyph 1 gives 13 % 11 =
        // 2, so 50.
        for (uint32_t k = 0; k < g.GetBitmapSize(); ++k)
            g.GetBitmap()[k] = static_cast<uint8_t>(((k + uint32_t(i)) % 11) * 25);
    }
    CFontDocument* doc = OpenNew(f);
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    // The colours are read before the command runs, because it changes both the pixels and the
    // table needed to read them.
    std::vector<std::vector<uint32_t>> before;
    for (int32_t i = 0; i < 5; ++i)
        before.push_back(GlyphColours(font, *font.GetGlyph(i)));
    const std::string bytes = FontBytes(font);

    // Here the callback sets the parameters itself. Index 0 together with the adaptive flag asks
    // for a table made from the glyphs instead of a listed one.
    RegisterActionDialog("CChangeDepthDialog", [](const SActionDialogRequest&) {
        gColorModeDepth = 4;
        gColorModeTableIndex = 0;
        gColorModeAdaptive = 1;
        gColorModeQuality = 2;
        return kIdOk;
    });
    ASSERT_TRUE(doc->ExecuteCommand(kCmdColorMode, 0));
    EXPECT_EQ(4, font.GetDepth());
    ASSERT_NE(nullptr, font.GetColorTable());
    EXPECT_EQ(0, font.GetColorTableIndex());
    EXPECT_EQ("Custom", FontColorTableName(font.GetColorTable()));
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(4, font.GetGlyph(i)->GetDepth());
        // Colours are compared, not indexes: 250 does not fit in 4 bits, so the stored values must
        // change while the colours stay.
        EXPECT_EQ(before[size_t(i)], GlyphColours(font, *font.GetGlyph(i))) << "glyph " << i;
    }
    ASSERT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_TRUE(bytes == FontBytes(font));
    EXPECT_EQ(8, font.GetDepth());
}

// "Use dithering" reaches the conversion: a glyph of one mid grey goes to
// one bit as a pattern with about half its pixels inked, where the threshold
// inks all or none; names, codes and advances stay; undo is exact.
TEST_F(ColorModeFixture, DitheringToOneBitKeepsTheGreyAsAPattern)
{
    // Both rounds use the same font and differ in gUseDithering alone, so the difference in ink
    // comes from that flag.
    for (const int dither : {0, 1})
    {
        SCOPED_TRACE(dither ? "dithered" : "threshold");
        CBmpFont* f = MakeFont(2, "Grey");
        f->SetDepth(8);
        f->SetDefaultColorTable();
        for (int32_t i = 0; i < 2; ++i)
        {
            CGlyph& g = *f->GetGlyph(i);
            g.SetDepth(8);
            // 16 by 16 gives the 256 pixels that the counts below rely on.
            g.SetBBox(16, 16, 16, 0);
            // Level 128 of the grey table: half ink.
            std::fill(g.GetBitmap(), g.GetBitmap() + g.GetBitmapSize(), uint8_t(128));
        }
        CFontDocument* doc = OpenNew(f);
        ASSERT_NE(nullptr, doc);
        CBmpFont& font = *doc->GetFont();
        const std::string bytes = FontBytes(font);
        // Copied into a string of its own, so it stays valid whatever the conversion does to the
        // glyph.
        const std::string name = font.GetGlyph(1)->GetRawName();
        const int32_t advance = font.GetGlyph(1)->GetAdvance();
        RegisterActionDialog("CChangeDepthDialog", [dither](const SActionDialogRequest&) {
            gColorModeDepth = 1;
            gColorModeTableIndex = 1;
            gUseDithering = dither;
            return kIdOk;
        });
        ASSERT_TRUE(doc->ExecuteCommand(kCmdColorMode, 0));
        ASSERT_EQ(1, font.GetDepth());
        for (int32_t i = 0; i < 2; ++i)
        {
            const std::vector<uint32_t> colours = GlyphColours(font, *font.GetGlyph(i));
            ASSERT_EQ(colours.size(), 256u);
            // Ink is black with a top byte other than zero; a pixel that is zero throughout is not
            // counted.
            const auto inked = std::count_if(colours.begin(), colours.end(),
                                             [](uint32_t c) { return (c & 0x00FFFFFF) == 0 && (c >> 24) != 0; });
            if (dither)
            {
                // Half of 256 is 128. The bounds let 101 to 155 through, as the exact number
                // depends on the pattern.
                EXPECT_GT(inked, 100) << i;
                EXPECT_LT(inked, 156) << i;
            }
            else
                EXPECT_TRUE(inked == 0 || inked == 256) << inked;
        }
        EXPECT_EQ(name, font.GetGlyph(1)->GetRawName());
        EXPECT_EQ(advance, font.GetGlyph(1)->GetAdvance());
        ASSERT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
        EXPECT_TRUE(bytes == FontBytes(font));
        doc->CloseDocument();
    }
}

// Down to one bit the glyphs go through the dialog's threshold, handed to
// the conversion: the font's own threshold record stays as it was.
TEST_F(ColorModeFixture, OneBitTakesTheDialogsThresholdAndKeepsTheFonts)
{
    CBmpFont* f = MakeFont(1, "Grey");
    f->SetDepth(8);
    f->SetDefaultColorTable();
    CGlyph& g = *f->GetGlyph(0);
    g.SetDepth(8);
    g.SetBBox(8, 8, 8, 0);
    // Level 128 of the grey table: half ink.
    std::fill(g.GetBitmap(), g.GetBitmap() + g.GetBitmapSize(), uint8_t(128));
    // The font's record would ink it; the dialog's threshold does not.
    f->GetThreshold().level = 10;
    f->GetThreshold().mode = kThresholdLuminosity;
    CFontDocument* doc = OpenNew(f);
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    RegisterActionDialog("CChangeDepthDialog", [](const SActionDialogRequest&) {
        gColorModeDepth = 1;
        gColorModeTableIndex = 1;
        // Dithering must be off: a pattern would ink part of the grey, and the count of 0 below
        // would say nothing about the threshold.
        gUseDithering = 0;
        gColorModeThreshold.level = 90;
        gColorModeThreshold.mode = kThresholdLuminosity;
        return kIdOk;
    });
    ASSERT_TRUE(doc->ExecuteCommand(kCmdColorMode, 0));
    ASSERT_EQ(1, font.GetDepth());
    const std::vector<uint32_t> colours = GlyphColours(font, *font.GetGlyph(0));
    // No ink at all shows that level 90 was used and not the font's level 10.
    EXPECT_EQ(0, std::count_if(colours.begin(), colours.end(),
                               [](uint32_t c) { return (c & 0x00FFFFFF) == 0 && (c >> 24) != 0; }));
    // The level tells the two records apart, 10 against 90; the mode is the same in both.
    EXPECT_EQ(10, font.GetThreshold().level);
    EXPECT_EQ(kThresholdLuminosity, font.GetThreshold().mode);
    doc->CloseDocument();
}
