// Color Mode and Size/Resolution over a real X11 font: 1 -> 8 -> 1 bits
// keeps every glyph's ink and FreeType reads the BDF written afterwards with
// the original bitmaps; 12 points at 96 dpi give 16 pixels, which bdftopcf
// accepts; sizes beyond 16 bits are refused; undo and redo are exact.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "bmpfont/ColorTableArray.h"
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
    long advance = 0;
    std::set<std::pair<int, int>> ink;
    bool operator==(const FtGlyph&) const = default;
};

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
            if (index && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0)
            {
                const FT_Bitmap& b = face->glyph->bitmap;
                g.advance = face->glyph->advance.x;
                for (unsigned y = 0; y < b.rows; ++y)
                    for (unsigned x = 0; x < b.width; ++x)
                        if ((b.buffer[y * b.pitch + x / 8] >> (7 - x % 8)) & 1)
                            g.ink.insert({face->glyph->bitmap_left + int(x), face->glyph->bitmap_top - int(y)});
            }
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
        ResetActionParameters();
        if (tables.GetList(8).empty())
            tables.AddStandardTables();
    }
    void TearDown() override
    {
        UnregisterActionDialog("CChangeDepthDialog");
        UnregisterActionDialog("CChangePPMDialog");
        ResetActionParameters();
        DocumentFixture::TearDown();
    }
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
    ASSERT_GT(inked, 150);

    int32_t runs = 0;
    RegisterActionDialog("CChangeDepthDialog", [&](const SActionDialogRequest&) {
        ++runs;
        return kIdOk;
    });
    gColorModeDepth = 8;
    gColorModeTableIndex = 1;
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
    ASSERT_EQ(0, writer.ExportFont(bdf, font));
    EXPECT_EQ(reference, FreeTypeGlyphs(bdf));
}

TEST_F(ColorModeFixture, TwelvePointsAtNinetySixDpiMakeSixteenPixels)
{
    fs::path pcf;
    CFontDocument* doc = OpenX11(pcf);
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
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
    EXPECT_NE(std::string::npos, text.find("\nPIXEL_SIZE 16\n"));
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
    const Case cases[] = {{"zero resolution", 12, 0, 96},
                          {"zero point size", 0, 96, 96},
                          {"point size 40000", 40000, 72, 72},
                          {"pixel size over 32767", 2048, 2048, 2048}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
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
        ASSERT_TRUE(doc->ExecuteCommand(kCmdSizeResolution, 0));
        EXPECT_TRUE(before == FontBytes(*doc->GetFont()));
        EXPECT_EQ(1u, mApp.messages.size());
        EXPECT_FALSE(doc->GetUndoList().CanUndo());
        doc->CloseDocument();
    }
}
