// What the BDF writer puts on its lines: texts with line breaks (a copyright
// taken from an sfnt name, a comment) keep every keyword and property on its
// own line, so that bdftopcf and FreeType read the file; and the font's own
// line (FONT_ASCENT, FONT_DESCENT) as the font holds it, which for a font
// read from an installed outline font is FreeType's line at its size.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <memory>
#include <sstream>
#include <string>

#include "FormatsTestUtil.h"
#include "WinFontsTestSupport.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "formats/CBDFConverter.h"
#include "formats/InstalledFontReader.h"
#include "tests/common/RunCommand.h"

namespace
{

// A BDF property as FreeType reads it ("<none>" when absent).
std::string Property(const fs::path& file, const char* name)
{
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), file.c_str(), 0, &face))
        return "<unreadable>";
    BDF_PropertyRec p;
    std::string value = "<none>";
    if (FT_Get_BDF_Property(face, name, &p) == 0)
    {
        if (p.type == BDF_PROPERTY_TYPE_ATOM)
            value = p.u.atom ? p.u.atom : "";
        else if (p.type == BDF_PROPERTY_TYPE_INTEGER)
            value = std::to_string(p.u.integer);
        else if (p.type == BDF_PROPERTY_TYPE_CARDINAL)
            value = std::to_string(p.u.cardinal);
    }
    FT_Done_Face(face);
    return value;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& key)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(key))
            found.push_back(line);
    }
    return found;
}

} // namespace

TEST(BdfWrittenLines, TextsWithLineBreaksStayOnTheirLines)
{
    ASSERT_TRUE(HaveTool("bdftopcf") && HaveTool("pcf2bdf")) << "xfonts-utils or pcf2bdf is missing";
    const fs::path dir = ScratchDir("bdf_lines");
    auto font = winfonts::SampleFont("Broken\nFamily");
    SFontNamingInfo& naming = font->GetNaming();
    naming.COPYRIGHT = "Copyright (c) 2003 by Someone.\nAll rights reserved.\r\n\r\nChanges are in the public domain.";
    naming.NOTICE = "A notice\rof two lines";
    font->GetComments().AddLine("first line\nsecond line");
    font->GetProperties().AddPropertyLine("_OWN_NOTE \"own\nnote\"");

    const fs::path bdf = dir / "broken.bdf";
    CBDFConverter converter;
    ASSERT_EQ(converter.ExportFont(bdf, *font), 0);
    const std::string text = ReadFileBytes(bdf);

    // Every line of the file is a keyword line, a property or a bitmap row.
    const std::vector<std::string> copyright = LinesStartingWith(text, "COPYRIGHT ");
    ASSERT_EQ(copyright.size(), 1u) << text;
    EXPECT_EQ(copyright[0],
              "COPYRIGHT \"Copyright (c) 2003 by Someone. All rights reserved. Changes are in the public domain.\"");
    EXPECT_EQ(LinesStartingWith(text, "NOTICE "), std::vector<std::string>{"NOTICE \"A notice of two lines\""});
    EXPECT_EQ(LinesStartingWith(text, "_OWN_NOTE "), std::vector<std::string>{"_OWN_NOTE \"own note\""});
    EXPECT_EQ(LinesStartingWith(text, "COMMENT "),
              (std::vector<std::string>{"COMMENT first line", "COMMENT second line"}));
    EXPECT_EQ(LinesStartingWith(text, "All rights"), std::vector<std::string>{});
    EXPECT_EQ(LinesStartingWith(text, "Family"), std::vector<std::string>{});

    // The X tools take the file, and FreeType reads the texts.
    const fs::path pcf = dir / "broken.pcf", back = dir / "back.bdf";
    std::string out;
    ASSERT_EQ(pmtest::RunCommand("bdftopcf -o '" + pcf.string() + "' '" + bdf.string() + "' 2>&1", &out), 0) << out;
    ASSERT_EQ(pmtest::RunCommand("pcf2bdf -o '" + back.string() + "' '" + pcf.string() + "'"), 0);
    EXPECT_EQ(LinesStartingWith(ReadFileBytes(back), "COPYRIGHT "), copyright);
    EXPECT_EQ(Property(bdf, "COPYRIGHT"),
              "Copyright (c) 2003 by Someone. All rights reserved. Changes are in the public domain.");
    EXPECT_EQ(Property(pcf, "NOTICE"), "A notice of two lines");
    EXPECT_EQ(Property(pcf, "FAMILY_NAME"), "Broken Family");

    // Read back, the font has the texts on one line each and both comments.
    std::unique_ptr<CBmpFont> again(converter.ImportPath(bdf));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetNaming().COPYRIGHT,
              "Copyright (c) 2003 by Someone. All rights reserved. Changes are in the public domain.");
    EXPECT_EQ(again->GetGlyphCount(), font->GetGlyphCount());
}

// Open Installed of DejaVu Sans at 20 pixels, in greys, saved as BDF: the
// file's line is FreeType's for that size, though some glyphs reach past it.
TEST(BdfWrittenLines, AnInstalledFontKeepsFreeTypesLine)
{
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::exists(dejavu)) << "fonts-dejavu-core is not installed";
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), dejavu.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 20), 0);
    const long ascent = face->size->metrics.ascender / 64, descent = -face->size->metrics.descender / 64;
    FT_Done_Face(face);

    InstalledFontEntry entry;
    entry.type = 4;
    entry.fullName = "DejaVu Sans";
    entry.file = dejavu;
    InstalledFontSettings settings;
    settings.sizes = {15}; // 20 pixels at 96 dpi
    settings.resolutionX = settings.resolutionY = 96;
    settings.colorMode = 2;
    settings.depth = settings.readDepth = 8;
    settings.outlines = false;
    std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings);
    ASSERT_TRUE(data);
    std::unique_ptr<CBmpFont> font = BuildInstalledFontSize(data.get(), settings, 0);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetDimensions().PIXEL_SIZE, 20);
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, ascent);
    EXPECT_EQ(font->GetDimensions().FONT_DESCENT, descent);

    const fs::path bdf = ScratchDir("bdf_installed_line") / "dejavu20.bdf";
    CBDFConverter converter;
    ASSERT_EQ(converter.ExportFont(bdf, *font), 0);
    EXPECT_EQ(Property(bdf, "FONT_ASCENT"), std::to_string(ascent));
    EXPECT_EQ(Property(bdf, "FONT_DESCENT"), std::to_string(descent));
    // The font bounding box reaches further: the line was not widened to it.
    const std::vector<std::string> box = LinesStartingWith(ReadFileBytes(bdf), "FONTBOUNDINGBOX ");
    ASSERT_EQ(box.size(), 1u);
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(box[0].c_str(), "FONTBOUNDINGBOX %d %d %d %d", &w, &h, &x, &y), 4);
    EXPECT_GT(h, ascent + descent);
}
