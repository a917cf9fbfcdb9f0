// The bitmap sfnt writer: FreeType renders every strike of what we write like
// the source fonts at depths 1, 2, 4 and 8; fontTools reads the file without
// a warning and its derived tables hold the expected values.
#include <gtest/gtest.h>

#include <memory>

#include "FormatsTestUtil.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "formats/CBDFConverter.h"
#include "formats/CSFNTResource.h"
#include "formats/CTTFConverter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
const fs::path kSfntData = fs::path(PM_TEST_DATA) / "formats" / "sfnt";
constexpr const char* kPython = "/usr/bin/python3";

// One pixel value of a glyph row (depth 1, 2, 4 or 8, most significant first).
int PixelAt(const uint8_t* row, int x, int depth)
{
    // Pixels are packed from the high bits down. At depth 2, x = 5 lies in byte 1 with a shift of
    // 8 - 2 * (1 + 1) = 4, so bits 5 and 4 are read. Depths that don't divide 8 would break this
    // arithmetic.
    const int perByte = 8 / depth;
    const int shift = 8 - depth * (x % perByte + 1);
    return (row[x / perByte] >> shift) & ((1 << depth) - 1);
}

// A font of the pixel size and depth whose glyphs 'A'.. have distinct shapes
// using every level of the depth.
std::unique_ptr<CBmpFont> MakeFont(int ppem, int depth, int glyphs, int advanceBase)
{
    auto f = std::make_unique<CBmpFont>();
    f->SetDepth(static_cast<uint16_t>(depth));
    f->GetDimensions().SetResolution(96, 0);
    f->GetDimensions().SetPixelSize(static_cast<int16_t>(ppem), 0);
    // Ascent and descent add up to the pixel size. For 14 pixels they are 12 and 2, the values the
    // derived tables test expects in the strike's line metrics.
    f->GetDimensions().FONT_ASCENT = ppem - 2;
    f->GetDimensions().FONT_DESCENT = 2;
    const int levels = 1 << depth;
    for (int i = 0; i < glyphs; ++i)
    {
        SGlyphBox box;
        // The moduli make the boxes vary: widths run from 2 to 5, heights alternate between ppem -
        // 3 and ppem - 2, and x offsets cycle through 0, 1 and -1, so bearings on both sides of
        // the origin get compared.
        box.width = static_cast<int16_t>(2 + (i % 4));
        box.height = static_cast<int16_t>(ppem - 3 + (i % 2));
        box.xOffset = static_cast<int16_t>(i % 3 == 2 ? -1 : i % 3);
        box.yOffset = static_cast<int16_t>(-(i % 3));
        // Rows are padded to whole 16-bit words. A width of 5 at depth 4 needs 20 bits, (20 + 15)
        // / 16 = 2 words, so 4 bytes.
        const int rowBytes = ((box.width * depth + 15) / 16) * 2;
        std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * box.height, 0);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
            {
                // The step of 7 is odd and the number of levels is a power of two, so horizontal
                // neighbours differ at each of the depths. At depth 1 this gives a checkerboard
                // whose phase flips with i.
                const int v = (x * 7 + y * 3 + i) % levels;
                const int perByte = 8 / depth;
                // This is the inverse of PixelAt: at depth 4, x = 1 shifts by 8 - 4 * 2 = 0 into
                // the low half of the byte. The OR relies on the buffer starting as zeros.
                bits[static_cast<size_t>(y * rowBytes + x / perByte)] |=
                    static_cast<uint8_t>(v << (8 - depth * (x % perByte + 1)));
            }
        auto* g = new CGlyph(box, static_cast<uint16_t>(depth), static_cast<uint16_t>(rowBytes), bits.data(),
                             static_cast<uint32_t>(bits.size()), 0);
        g->AddUnicode(static_cast<uint16_t>('A' + i));
        // The advance is set with the font at hand because SetAdvance takes it as an argument.
        // Advances cycle through the base, base + 1 and base + 2, so a mix-up between neighbouring
        // glyphs shows.
        g->SetAdvance(*f, advanceBase + (i % 3));
        f->AppendGlyph(g);
    }
    return f;
}

// One glyph in the form both sides are reduced to: FreeType's slot and the source CGlyph. The
// defaulted comparison covers the metrics and the pixel list, so a one-pixel shift in a bearing
// fails even when the picture is the same.
struct SRendered
{
    int left = 0, top = 0, advance = 0, width = 0, rows = 0;
    std::vector<int> pixels;
    bool operator==(const SRendered&) const = default;
};

// Takes the wanted values straight from the source glyph. Rows are stepped by GetRowBytes but read
// up to the glyph width, so padding at the row ends doesn't enter the comparison.
SRendered Expected(const CGlyph& g, int depth)
{
    SRendered r;
    r.left = g.GetXOffset();
    r.top = g.GetTop();
    r.advance = g.GetAdvance();
    r.width = g.GetWidth();
    r.rows = g.GetHeight();
    for (int y = 0; y < r.rows; ++y)
        for (int x = 0; x < r.width; ++x)
            r.pixels.push_back(PixelAt(g.GetBitmap() + y * g.GetRowBytes(), x, depth));
    return r;
}

// Spells out both sides of a mismatch, since CompareWithFreeType reports failures as text. Pixels
// follow row by row without line marks; the printed width tells where to split them.
std::string DescribeRendered(const SRendered& r)
{
    std::string s = "left " + std::to_string(r.left) + " top " + std::to_string(r.top) + " adv " +
                    std::to_string(r.advance) + " " + std::to_string(r.width) + "x" + std::to_string(r.rows) + ":";
    for (int p : r.pixels)
        s += " " + std::to_string(p);
    return s;
}

// FreeType's rendering of every strike, compared with the source fonts
// (sorted like the strikes: by pixel size).
std::string CompareWithFreeType(const fs::path& path, const std::vector<CBmpFont*>& fonts)
{
    // An empty result means everything matched. Otherwise the text names the first difference
    // found and the rest isn't examined.
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &face))
        return "FreeType cannot open it";
    // Closes the face on each later return. It is declared after the open has succeeded, so
    // FT_Done_Face isn't called for a face that was not created.
    struct Closer
    {
        FT_Face f;
        ~Closer() { FT_Done_Face(f); }
    } closer{face};
    // The counts must agree before the loop, because strike s is paired with fonts[s] by index.
    if (face->num_fixed_sizes != static_cast<int>(fonts.size()))
        return "strikes: " + std::to_string(face->num_fixed_sizes);
    for (int s = 0; s < face->num_fixed_sizes; ++s)
    {
        const CBmpFont& font = *fonts[static_cast<size_t>(s)];
        if (FT_Select_Size(face, s))
            return "no size " + std::to_string(s);
        // Either measure may match the source's pixel size: the strike's height or its y_ppem,
        // which is 26.6 fixed point and needs the shift by 6. An error is reported when both
        // differ.
        if (face->available_sizes[s].height != font.GetDimensions().GetPixelSize(false) &&
            (face->available_sizes[s].y_ppem >> 6) != font.GetDimensions().GetPixelSize(false))
            return "strike " + std::to_string(s) + " has another size";
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        {
            const CGlyph& g = *font.GetGlyph(i);
            // FreeType answers 0 for a code the charmap lacks, so index 0 counts as a missing
            // glyph here.
            const FT_UInt index = FT_Get_Char_Index(face, g.GetFirstUnicode());
            if (!index)
                return "no glyph for U+" + g.GetUnicodesText();
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER))
                return "FreeType cannot load U+" + g.GetUnicodesText();
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            int depth = 0;
            // The slot's own pixel mode decides how its buffer is unpacked, which may differ from
            // the source depth when FreeType converts. Modes PixelAt can't unpack end the
            // comparison.
            switch (bm.pixel_mode)
            {
            case FT_PIXEL_MODE_MONO: depth = 1; break;
            case FT_PIXEL_MODE_GRAY2: depth = 2; break;
            case FT_PIXEL_MODE_GRAY4: depth = 4; break;
            case FT_PIXEL_MODE_GRAY: depth = 8; break;
            default: return "pixel mode " + std::to_string(bm.pixel_mode);
            }
            SRendered got;
            got.left = slot->bitmap_left;
            got.top = slot->bitmap_top;
            // The slot's advance is 26.6 fixed point; the shift leaves whole pixels, the unit the
            // source glyph uses.
            got.advance = static_cast<int>(slot->advance.x >> 6);
            got.width = static_cast<int>(bm.width);
            got.rows = static_cast<int>(bm.rows);
            // FreeType spreads 2 and 4-bit levels over 0..255 when it converts
            const int scale = depth == 8 && font.GetDepth() < 8 ? 255 / ((1 << font.GetDepth()) - 1) : 1;
            // Dividing by the scale undoes the spreading: a 4-bit level of 5 arrives as 85, and 85
            // / 17 = 5. For 2 bits the divisor is 255 / 3 = 85. The stride comes from bm.pitch, as
            // FreeType may pad rows.
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x)
                    got.pixels.push_back(PixelAt(bm.buffer + static_cast<long>(y) * bm.pitch, static_cast<int>(x), depth) /
                                         scale);
            // The source bitmap is unpacked at the font's depth, not at the depth found in the
            // slot; after the division both lists hold source levels.
            const SRendered want = Expected(g, font.GetDepth());
            if (!(got == want))
                return "strike " + std::to_string(s) + " U+" + g.GetUnicodesText() + ": " + DescribeRendered(got) +
                       " vs " + DescribeRendered(want);
        }
    }
    return {};
}

bool HaveFontTools() { return std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") == 0; }

// fontTools decompiles every table; its log (warnings included) goes to out.
bool FontToolsReads(const fs::path& path, std::string& log)
{
    const fs::path script = path.parent_path() / "check.py";
    // TTFont loads tables on demand, so the loop touches each one to force its parsing. Warnings
    // are gathered in memory and printed at the end; the script lies beside the font and goes away
    // with the scratch directory.
    WriteFileBytes(script, "import io, logging, sys\n"
                           "from fontTools.ttLib import TTFont\n"
                           "s = io.StringIO()\n"
                           "logging.basicConfig(stream=s, level=logging.WARNING)\n"
                           "f = TTFont(sys.argv[1])\n"
                           "for t in f.keys():\n"
                           "    f[t]\n"
                           "f.saveXML(sys.argv[1] + '.ttx')\n"
                           "sys.stdout.write(s.getvalue())\n");
    const fs::path out = path.parent_path() / "check.log";
    // A warning doesn't change the exit status, so callers check the log for emptiness as well as
    // the result. A Python traceback lands in the same log through the redirection.
    const bool ok = std::system((std::string(kPython) + " '" + script.string() + "' '" + path.string() + "' > '" +
                                 out.string() + "' 2>&1")
                                    .c_str()) == 0;
    log = ReadFileBytes(out);
    return ok;
}

// The family is filled in after Reset, so it is the one field set by hand and the rest stay at
// their reset values.
SFontNamingInfo Naming(const char* family)
{
    SFontNamingInfo n;
    n.Reset();
    n.FAMILY_NAME = family;
    return n;
}
} // namespace

TEST(CSFNTResource, FreeTypeRendersEveryDepthLikeTheSource)
{
    const fs::path dir = ScratchDir("bitmapttf_depths");
    std::vector<std::unique_ptr<CBmpFont>> owned;
    // Sizes grow with the depth, so the list is already in the order CompareWithFreeType expects.
    // The unique_ptrs keep the fonts alive while the raw pointers are used.
    owned.push_back(MakeFont(9, 1, 12, 6));
    owned.push_back(MakeFont(11, 2, 12, 7));
    owned.push_back(MakeFont(13, 4, 12, 8));
    owned.push_back(MakeFont(15, 8, 12, 9));
    std::vector<CBmpFont*> fonts;
    for (auto& f : owned)
        fonts.push_back(f.get());
    CStyleInfo style;
    const fs::path path = dir / "depths.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, fonts, nullptr, Naming("Depths"), style), 0);
    EXPECT_EQ(CompareWithFreeType(path, fonts), "");
    // The FreeType comparison stands without Python, so a machine lacking fontTools skips just
    // this part.
    if (HaveFontTools())
    {
        std::string log;
        EXPECT_TRUE(FontToolsReads(path, log)) << log;
        EXPECT_EQ(log, "");
    }
    fs::remove_all(dir);
}

TEST(CSFNTResource, FontForgeSourcesWrittenAndRenderedByFreeType)
{
    const fs::path dir = ScratchDir("bitmapttf_bdf");
    CBDFConverter bdf;
    std::unique_ptr<CBmpFont> small(bdf.ImportPath(kSfntData / "misc4x6.bdf"));
    std::unique_ptr<CBmpFont> large(bdf.ImportPath(kSfntData / "misc6x10.bdf"));
    ASSERT_TRUE(small && large);
    // Small before large, to match the strike order.
    std::vector<CBmpFont*> fonts{small.get(), large.get()};
    CStyleInfo style;
    SFontNamingInfo naming = small->GetNaming();
    const fs::path path = dir / "misc.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, fonts, nullptr, naming, style), 0);
    EXPECT_EQ(CompareWithFreeType(path, fonts), "");
    if (HaveFontTools())
    {
        std::string log;
        EXPECT_TRUE(FontToolsReads(path, log)) << log;
        EXPECT_EQ(log, "");
    }
    fs::remove_all(dir);
}

// Strikes of 10 and 14 pixels: the widths between them are interpolated
// (halves down), the scaling table maps the sizes around them, and the
// underline is in font units.
TEST(CSFNTResource, DerivedTablesSeenByFontTools)
{
    // Here fontTools is the sole means of checking, so its absence fails the test instead of
    // passing quietly.
    if (!HaveFontTools())
        GTEST_FAIL() << "fontTools missing";
    const fs::path dir = ScratchDir("bitmapttf_derived");
    auto f10 = MakeFont(10, 1, 1, 6);
    auto f14 = MakeFont(14, 1, 2, 8);
    f14->GetDimensions().UNDERLINE_POSITION = -2;
    f14->GetDimensions().UNDERLINE_THICKNESS = 1;
    STTExportOptions saved = GetTTExportOptions(), options = saved;
    // With strikes at 10 and 14, the range 8 to 20 leaves 11 sizes to be mapped: 8, 9, 11 to 13
    // and 15 to 20.
    options.minEBSCBounds = 8;
    options.maxEBSCBounds = 20;
    SetTTExportOptions(options);
    const fs::path path = dir / "derived.ttf";
    CStyleInfo style;
    const int16_t status = CTTFConverter::WriteFamilyFile(path, {f10.get(), f14.get()}, nullptr, Naming("Derived"), style);
    // The export options outlive the call, so they are restored before the status is asserted; a
    // failing ASSERT would return and leave the changed range to later tests.
    SetTTExportOptions(saved);
    ASSERT_EQ(status, 0);
    const fs::path script = dir / "values.py";
    // EBSC is read as raw bytes: 8 bytes of header with the count in the last four, then records
    // of 28 bytes whose bytes 25 and 27 hold the vertical size and its substitute.
    WriteFileBytes(script, "import sys\n"
                           "from fontTools.ttLib import TTFont\n"
                           "f = TTFont(sys.argv[1])\n"
                           "order = f.getGlyphOrder()\n"
                           "a = f.getBestCmap()[0x41]; b = f.getBestCmap()[0x42]\n"
                           "h = f['hdmx'].hdmx\n"
                           "print('hdmx A', [h[p][a] for p in sorted(h)])\n"
                           "print('hdmx B', [h[p][b] for p in sorted(h)])\n"
                           "import struct\n"
                           "e = f.reader['EBSC']\n"
                           "n = struct.unpack('>I', e[4:8])[0]\n"
                           "print('ebsc', [(e[8 + 28 * i + 25], e[8 + 28 * i + 27]) for i in range(n)])\n"
                           "print('gasp', sorted(f['gasp'].gaspRange.items()))\n"
                           "p = f['post']\n"
                           "print('post', p.underlinePosition, p.underlineThickness, f['head'].unitsPerEm)\n"
                           "m = f['EBLC'].strikes[1].bitmapSizeTable.hori\n"
                           "print('hori', m.ascender, m.descender)\n"
                           "print('name', f['name'].getDebugName(1), f['name'].getDebugName(2), f['name'].getDebugName(3))\n");
    const fs::path out = dir / "values.txt";
    ASSERT_EQ(std::system((std::string(kPython) + " '" + script.string() + "' '" + path.string() + "' > '" +
                           out.string() + "' 2>&1")
                              .c_str()),
              0)
        << ReadFileBytes(out);
    // A has advances 6 and 8, so 11 and 13 pixels give 6.5 and 7.5, rounded down to 6 and 7. B
    // exists in the 14-pixel strike alone and keeps 9 throughout. Sizes 11 to 13 map up to 14. The
    // underline is -2 * 2048 / 14 = -292.6, rounded to -293, and its thickness 146.3 becomes 146.
    EXPECT_EQ(ReadFileBytes(out), "hdmx A [6, 6, 7, 7, 8]\n"
                                  "hdmx B [9, 9, 9, 9, 9]\n"
                                  "ebsc [(8, 10), (9, 10), (11, 14), (12, 14), (13, 14), (15, 14), (16, 14), (17, 14), "
                                  "(18, 14), (19, 14), (20, 14)]\n"
                                  "gasp [(65535, 2)]\n"
                                  "post -293 146 2048\n"
                                  "hori 12 -2\n"
                                  "name Derived Regular KEROVIA30:TTEXPORT\n");
    fs::remove_all(dir);
}

// The default character keeps its code and its glyph; glyph 0 is a blank
// .notdef of its own.
TEST(CSFNTResource, DefaultCharacterKeepsItsCodeBesideItsOwnNotdef)
{
    const fs::path dir = ScratchDir("bitmapttf_default");
    std::unique_ptr<CBmpFont> font = MakeFont(12, 1, 6, 7);
    std::vector<CBmpFont*> fonts{font.get()};
    CStyleInfo style;
    SFontNamingInfo naming = Naming("Default");
    naming.DEFAULT_CHAR = 'C';
    const fs::path path = dir / "default.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, fonts, nullptr, naming, style), 0);
    EXPECT_EQ(CompareWithFreeType(path, fonts), "");
    SFreeTypeFont ft;
    ASSERT_TRUE(LoadWithFreeType(path, ft));
    // Six source glyphs plus .notdef. Had the default character been moved into glyph 0, the count
    // would be 6.
    EXPECT_EQ(ft.numGlyphs, 7);
    EXPECT_TRUE(ft.glyphs[0].pixels.empty());
    ASSERT_TRUE(ft.charmap.count('C'));
    EXPECT_NE(ft.charmap['C'], 0u);
    // The codes 'A' to 'F' are mapped and .notdef adds none.
    EXPECT_EQ(ft.charmap.size(), 6u);
    fs::remove_all(dir);
}
