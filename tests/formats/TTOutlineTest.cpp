/*
 * Checks the import, rendering and writing of TrueType outline fonts against FreeType and, for
 * some table values, against fontTools. Most tests load a font through COutlineFont or CTTReader
 * into a CBmpFont, load the same glyph index with FreeType, and compare contours, advances or ink.
 * Both sides are first brought to common terms: 1000 units per em for outlines, and pixel
 * positions with y pointing up for bitmaps. The outline font services have to be installed before
 * a held font is loaded, which Import does for its callers. Other tests cover damaged data,
 * cancelling, code page ranges and glyphs with too many points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "FormatsTestUtil.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/StatusViewer.h"
#include "formats/CBDFConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/CTTReader.h"
#include "formats/OutlineFontServices.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/COutlineFont.h"
#include "pixmap/CPixMap.h"
#include "sfnt/TTF_FILE.h"

namespace {

// These two are system fonts, not test data. A test that needs one fails when it is missing, so a
// machine without them cannot pass unnoticed.
const fs::path kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kOffCurve = fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "offcurve.ttf";

// A contour point in 1000 units per em; on tells a point on the curve from a control point.
struct SPt
{
    int x, y;
    bool on;
};
using Contours = std::vector<std::vector<SPt>>;

// FreeType's unscaled outline in 1000 units per em, each contour starting at
// its first on-curve point (or at the midpoint of its ends when it has none).
bool FreeTypeContours(FT_Face face, FT_UInt gi, Contours& out)
{
    // FT_LOAD_NO_SCALE keeps the points in font units, so the only scaling and rounding is the one
    // done here. It also leaves the glyph's metrics in font units, which callers read from the
    // face afterwards.
    if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE))
        return false;
    const FT_Outline& o = face->glyph->outline;
    const double scale = 1000.0 / face->units_per_EM;
    int first = 0;
    // FreeType stores the index of each contour's last point. With ends 3 and 9, the first contour
    // is points 0 to 3 and the second 4 to 9, so first moves to one past the end.
    for (int c = 0; c < o.n_contours; ++c) {
        std::vector<SPt> raw;
        for (int i = first; i <= o.contours[c]; ++i)
            raw.push_back({static_cast<int>(std::lround(o.points[i].x * scale)),
                           static_cast<int>(std::lround(o.points[i].y * scale)),
                           FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON});
        first = o.contours[c] + 1;
        auto on = std::find_if(raw.begin(), raw.end(), [](const SPt& p) { return p.on; });
        // Rotating changes only the starting point, not the order or direction. A contour of
        // control points alone has no such start; the curve passes midway between its last and
        // first points, so that midpoint is added in front: (0,0) and (10,20) give (5,10).
        if (on == raw.end())
            raw.insert(raw.begin(), SPt{(raw.back().x + raw.front().x) / 2, (raw.back().y + raw.front().y) / 2, true});
        else
            std::rotate(raw.begin(), on, raw.end());
        out.push_back(raw);
    }
    return true;
}

// Splits the flat point list into contours. A move opens a new contour and is also its first
// point, counted as on the curve.
Contours OurContours(const COutlineContour& outline)
{
    Contours out;
    for (const SOutlinePoint& p : outline.Points()) {
        if (p.type == kOutlineMove)
            out.emplace_back();
        // A list that does not begin with a move still gets a contour, as back() on an empty
        // vector is undefined.
        if (out.empty())
            out.emplace_back();
        out.back().push_back({p.x, p.y, p.type != kOutlineOffCurve});
    }
    return out;
}

// Returns an empty string for a match, or else the first difference, so that a failed EXPECT_EQ
// prints it. Points are compared by index: both sides must start at the same point and run in the
// same direction.
std::string Compare(const Contours& ours, const Contours& theirs, int tolerance)
{
    if (ours.size() != theirs.size())
        return "contours " + std::to_string(ours.size()) + " vs " + std::to_string(theirs.size());
    for (size_t c = 0; c < ours.size(); ++c) {
        if (ours[c].size() != theirs[c].size())
            return "contour " + std::to_string(c) + " points " + std::to_string(ours[c].size()) + " vs " +
                   std::to_string(theirs[c].size());
        for (size_t i = 0; i < ours[c].size(); ++i) {
            const SPt& a = ours[c][i];
            const SPt& b = theirs[c][i];
            // The on/off flag must match exactly; only the coordinates get the tolerance, which
            // absorbs rounding to 1000 units per em.
            if (a.on != b.on || std::abs(a.x - b.x) > tolerance || std::abs(a.y - b.y) > tolerance)
                return "contour " + std::to_string(c) + " point " + std::to_string(i) + ": (" + std::to_string(a.x) +
                       "," + std::to_string(a.y) + (a.on ? " on" : " off") + ") vs (" + std::to_string(b.x) + "," +
                       std::to_string(b.y) + (b.on ? " on" : " off") + ")";
        }
    }
    return "";
}

// The glyphs of a held outline font, imported without rendering.
std::unique_ptr<CBmpFont> Import(const fs::path& path, int pixels = 20, uint16_t depth = 1, bool render = false)
{
    InstallOutlineFontServices();
    // The held font ends with this function, while callers go on using the glyphs, so the imported
    // font has to stand on its own.
    COutlineFont held(path, 0);
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(depth);
    if (depth > 1)
        font->SetDefaultColorTable();
    // The pixel size has to be set before loading, since pixel advances and rendered images depend
    // on it.
    font->GetDimensions().SetPixelSize(static_cast<int16_t>(pixels), 0);
    // A failed import gives null, and the partly filled font is dropped. Callers assert on the
    // pointer before using it.
    if (!held.LoadGlyphOutlines(font.get(), render, nullptr))
        return nullptr;
    return font;
}

// The bounds of a set of pixels, inclusive on each side. The starting values are inverted, so the
// first Add sets all four sides; a box without pixels stays inverted and cannot pass for a real
// one at the origin.
struct SBox
{
    int left = 1 << 30, bottom = 1 << 30, right = -(1 << 30), top = -(1 << 30);
    void Add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
};

// Runs a script with one argument and returns what it prints. Stderr is joined to the output, so a
// Python error shows up in the failed comparison instead of getting lost. If the shell cannot be
// started, the result is empty.
std::string Python(const std::string& code, const fs::path& arg)
{
    // The process id keeps test processes running side by side from overwriting each other's
    // script. Calls within one process reuse the name, one after the other.
    const fs::path script = fs::temp_directory_path() / ("pm_ttoutline_" + std::to_string(::getpid()) + ".py");
    WriteFileBytes(script, code);
    std::string out;
    std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + arg.string() + "' 2>&1";
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    fs::remove(script);
    return out;
}

// A failed import prints a traceback instead of "ok", which makes this false. The "x" only fills
// the argument that the script ignores.
bool HaveFontTools() { return fs::exists("/usr/bin/python3") && Python("import fontTools\nprint('ok')", "x") == "ok\n"; }

// Cancels at the given progress step.
class CCancelAt : public CRecordingServices
{
public:
    explicit CCancelAt(int at) : mAt(at) {}
    intptr_t SendProgressMessage(int code, intptr_t value) override
    {
        // Steps past mAt cancel as well, so the import stops even if the exact value is never
        // reported. Messages of other kinds get 0.
        return code == kProgressStep && value >= mAt ? 1 : 0;
    }

private:
    int mAt;
};

} // namespace

TEST(TTOutline, GlyphOutlinesMatchFreeType)
{
    struct Case { fs::path font; const char* glyph; };
    const Case cases[] = {
        {kDejaVuMono, "A"}, {kDejaVuMono, "a"}, {kDejaVuMono, "g"}, {kDejaVuMono, "at"}, {kDejaVuMono, "O"},
        {kDejaVuMono, "ampersand"}, {kDejaVuMono, "space"}, {kDejaVuSans, "Aacute"}, {kDejaVuSans, "ccedilla"},
        {kDejaVuSans, "Ohungarumlaut"}, {kDejaVuSans, "S"},
        {kOffCurve, "offstart"}, {kOffCurve, "circle"}, {kOffCurve, "combo"},
    };
    std::map<fs::path, std::unique_ptr<CBmpFont>> imported;
    for (const Case& c : cases) {
        if (!fs::exists(c.font))
            GTEST_FAIL() << c.font << " missing";
        // Indexing the map adds a null pointer for a new path, so each font is imported once,
        // however many of its glyphs are tested.
        auto& font = imported[c.font];
        if (!font)
            font = Import(c.font);
        ASSERT_TRUE(font) << c.font;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), c.font.c_str(), 0, &face), 0);
        // Equal counts matter here because the glyph index found by FreeType is used directly to
        // fetch our glyph.
        ASSERT_EQ(font->GetGlyphCount(), face->num_glyphs) << c.font;
        const FT_UInt gi = FT_Get_Name_Index(face, const_cast<char*>(c.glyph));
        ASSERT_NE(gi, 0u) << c.glyph;
        Contours theirs;
        ASSERT_TRUE(FreeTypeContours(face, gi, theirs)) << c.glyph;
        const CGlyph* g = font->GetGlyph(static_cast<int32_t>(gi));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GetName(), c.glyph);
        Contours ours;
        // A glyph such as "space" may have no outline object. Its contour list then stays empty,
        // which equals FreeType's outline of no contours.
        if (g->GetOutline())
            ours = OurContours(*g->GetOutline());
        EXPECT_EQ(Compare(ours, theirs, 1), "") << c.font << " " << c.glyph;
        // Widths from the advance: 1000 units per em, and pixels at 20 ppem.
        const double advance = face->glyph->metrics.horiAdvance * 1000.0 / face->units_per_EM;
        EXPECT_NEAR(g->GetScalableWidth(), advance, 1.0) << c.glyph;
        // At 20 pixels per em, one pixel is 1000 / 20 = 50 units. A width of 602 units is 12.04
        // pixels, so an advance of 12 passes.
        EXPECT_NEAR(g->GetAdvance(), g->GetScalableWidth() / 50.0, 0.5) << c.glyph;
        FT_Done_Face(face);
    }
    const CBmpFont& mono = *imported[kDejaVuMono];
    const CGlyph* a = mono.GetGlyph(mono.FindByUnicode(0x41).glyph);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetName(), "A");
    // Import ran with render off, so the glyph must carry its name and mapping but no image.
    EXPECT_FALSE(a->HasBitmap());
}

TEST(TTOutline, DamagedFontsGiveNoGlyphs)
{
    std::string bytes = ReadFileBytes(kOffCurve);
    ASSERT_FALSE(bytes.empty());
    InstallOutlineFontServices();
    struct Case { const char* what; std::string data; };
    // Each case breaks at another depth: no data, a 12 byte header without the table directory it
    // announces, tables cut off halfway, and bytes with no sfnt signature.
    std::vector<Case> cases = {
        {"empty", ""},
        {"header only", bytes.substr(0, 12)},
        {"cut in the middle", bytes.substr(0, bytes.size() / 2)},
        {"not an sfnt", std::string(400, 'x')},
    };
    for (const Case& c : cases) {
        COutlineFont held(c.data.data(), c.data.size(), COutlineFont::kKindSfnt);
        CBmpFont font;
        SFontNamingInfo naming;
        CStyleInfo style;
        held.ReadNaming(naming, style); // may or may not find names; must not fail
        // Rendering is asked for as well, so that neither the outline step nor the image step may
        // leave a glyph behind.
        EXPECT_FALSE(held.LoadGlyphOutlines(&font, true, nullptr)) << c.what;
        EXPECT_EQ(font.GetGlyphCount(), 0) << c.what;
    }
    // Type 1 programs and fonts of no kind are not read.
    COutlineFont type1(bytes.data(), bytes.size(), COutlineFont::kKindType1);
    CBmpFont font;
    // The bytes are those of the readable fixture, so the refusal comes from the kind passed in
    // and not from the data.
    EXPECT_FALSE(type1.LoadGlyphOutlines(&font, false, nullptr));
    SFontNamingInfo naming;
    CStyleInfo style;
    EXPECT_FALSE(type1.ReadNaming(naming, style));
}

// The clock behind FastTicks. It jumps by 1000 at each reading, so progress reports do not depend
// on how fast the test runs.
uint32_t gFakeTicks = 0;
uint32_t FastTicks() { return gFakeTicks += 1000; } // every step is reported

TEST(TTOutline, ImportStopsWhenCancelled)
{
    if (!fs::exists(kDejaVuMono))
        GTEST_FAIL() << kDejaVuMono << " missing (fonts-dejavu-core)";
    InstallOutlineFontServices();
    COutlineFont held(kDejaVuMono, 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), kDejaVuMono.c_str(), 0, &face), 0);
    const int n = static_cast<int>(face->num_glyphs);
    FT_Done_Face(face);
    StatusViewer::SetTickSource(&FastTicks);
    // Cancelled while converting: nothing added; while adding: the glyphs so far.
    struct Case { int at; int glyphs; };
    // Converting and adding share one progress count: the first n steps convert and the next ones
    // add. Cancelling at 10 is still in the conversion, which leaves 0 glyphs; cancelling at n +
    // 20 comes after 20 have been added.
    for (const Case& c : {Case{10, 0}, Case{n + 20, 20}}) {
        CCancelAt cancel(c.at);
        CBmpFont font;
        {
            StatusViewer viewer(0, 10, "x");
            EXPECT_FALSE(held.LoadGlyphOutlines(&font, false, &viewer)) << c.at;
        }
        EXPECT_EQ(font.GetGlyphCount(), c.glyphs) << c.at;
    }
    // The tick source is shared by the whole program, so the fake clock must not stay behind for
    // later tests.
    StatusViewer::SetTickSource(nullptr);
}

TEST(TTOutline, NamingAndCodePageRanges)
{
    if (!fs::exists(kDejaVuMono))
        GTEST_FAIL() << kDejaVuMono << " missing (fonts-dejavu-core)";
    InstallOutlineFontServices();
    SFontNamingInfo naming;
    CStyleInfo style;
    ASSERT_TRUE(COutlineFont(kDejaVuMono, 0).ReadNaming(naming, style));
    EXPECT_EQ(naming.FAMILY_NAME, "DejaVu Sans Mono");
    EXPECT_EQ(style.ADD_STYLE_NAME, "Book");
    EXPECT_EQ(style.RELATIVE_WEIGHT, 40);
    EXPECT_EQ(naming.VENDOR_URL, "http://dejavu.sourceforge.net");
    EXPECT_EQ(naming.DEFAULT_CHAR, 0); // code 0 is not mapped: it shows glyph 0
    // The expected ranges are read from the installed font itself, so they need not be fixed here.
    // Without fontTools only this comparison is left out.
    if (HaveFontTools()) {
        std::string want = Python("import sys\nfrom fontTools.ttLib import TTFont\no = TTFont(sys.argv[1])['OS/2']\n"
                                  "print(o.ulCodePageRange1, o.ulCodePageRange2)",
                                  kDejaVuMono);
        EXPECT_EQ(std::to_string(style.codePageRanges.CP_RANGE_1) + " " +
                      std::to_string(style.codePageRanges.CP_RANGE_2) + "\n",
                  want);
    }
    // The fixture's ranges, and none from a version 0 table.
    ASSERT_TRUE(COutlineFont(kOffCurve, 0).ReadNaming(naming, style));
    EXPECT_EQ(naming.FAMILY_NAME, "Off Curve Test");
    EXPECT_EQ(style.codePageRanges.CP_RANGE_1, 0x20000001u);
    EXPECT_EQ(style.codePageRanges.CP_RANGE_2, 0x80000000u);
    std::string bytes = ReadFileBytes(kOffCurve);
    // The table count is a big-endian 16 bit value at byte 4. The uint8_t casts keep a byte of
    // 0x80 or more from being extended as a negative char.
    const uint16_t numTables = static_cast<uint16_t>((uint8_t(bytes[4]) << 8) | uint8_t(bytes[5]));
    for (uint16_t i = 0; i < numTables; ++i) {
        // Directory records are 16 bytes each and follow the 12 byte header, so record 2 starts at
        // byte 44. A record begins with the table's tag and has its file offset in bytes 8 to 11.
        const size_t e = 12 + size_t{i} * 16;
        if (bytes.compare(e, 4, "OS/2") == 0) {
            const size_t off = (size_t(uint8_t(bytes[e + 8])) << 24) | (size_t(uint8_t(bytes[e + 9])) << 16) |
                               (size_t(uint8_t(bytes[e + 10])) << 8) | uint8_t(bytes[e + 11]);
            // The version is the first field of the table. Only it is cleared; the range fields
            // keep their bytes, so a reader that ignored the version would still find the old
            // values.
            bytes[off] = bytes[off + 1] = 0;
        }
    }
    COutlineFont v0(bytes.data(), bytes.size(), COutlineFont::kKindSfnt);
    // The style still holds the ranges of the previous read, so this also checks that they are
    // reset to zero and not merely left alone.
    ASSERT_TRUE(v0.ReadNaming(naming, style));
    EXPECT_EQ(style.codePageRanges.CP_RANGE_1, 0u);
    EXPECT_EQ(style.codePageRanges.CP_RANGE_2, 0u);
}

TEST(TTOutline, RenderedGlyphsMatchFreeTypeInk)
{
    if (!fs::exists(kDejaVuMono))
        GTEST_FAIL() << kDejaVuMono << " missing (fonts-dejavu-core)";
    // The same size is given to both importers and to FreeType, so pixel positions can be compared
    // directly.
    const int ppem = 24;
    auto mono = Import(kDejaVuMono, ppem, 1, true);
    auto grey = Import(kDejaVuMono, ppem, 8, true);
    ASSERT_TRUE(mono && grey);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), kDejaVuMono.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, ppem), 0);
    for (uint32_t code : {0x41u, 0x67u, 0x40u, 0x4Fu, 0x2Eu, 0x7Eu}) {
        const FT_UInt gi = FT_Get_Char_Index(face, code);
        // Hinting is off because it would move the edges to fit the pixel grid, and the boxes
        // below may differ by one pixel at most.
        ASSERT_EQ(FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING), 0);
        const FT_GlyphSlot slot = face->glyph;
        SBox theirs;
        const FT_Bitmap& bm = slot->bitmap;
        // A mono bitmap packs eight pixels to a byte, the leftmost in the highest bit: column 10
        // is mask 0x20 of byte 1. bitmap_top is the upper edge of the first row, so with a value
        // of 18 row 0 lies at y 17 and row 17 on the baseline at y 0.
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c)
                if (bm.buffer[static_cast<long>(r) * bm.pitch + c / 8] & (0x80 >> (c % 8)))
                    theirs.Add(slot->bitmap_left + static_cast<int>(c), slot->bitmap_top - 1 - static_cast<int>(r));

        const CGlyph* g = mono->GetGlyph(static_cast<int32_t>(gi));
        ASSERT_TRUE(g && g->HasBitmap()) << code;
        EXPECT_EQ(g->GetDepth(), 1) << code;
        SBox ours;
        for (const auto& p : InkOf(*g).pixels)
            ours.Add(p.first, p.second);
        EXPECT_NEAR(ours.left, theirs.left, 1) << code;
        EXPECT_NEAR(ours.right, theirs.right, 1) << code;
        EXPECT_NEAR(ours.bottom, theirs.bottom, 1) << code;
        EXPECT_NEAR(ours.top, theirs.top, 1) << code;

        // At depth 8 the same glyph is anti-aliased: more than one ink level.
        const CGlyph* a = grey->GetGlyph(static_cast<int32_t>(gi));
        ASSERT_TRUE(a && a->HasBitmap()) << code;
        EXPECT_EQ(a->GetDepth(), 8) << code;
        std::set<uint8_t> levels;
        SBox box;
        // Our rows also run from the top down, while the y offset belongs to the lowest row. With
        // a height of 18 and an offset of 0, row 0 is y 17, the same scale as FreeType's box.
        for (int r = 0; r < a->GetHeight(); ++r)
            for (int c = 0; c < a->GetWidth(); ++c)
                if (uint8_t v = a->GetBitmap()[r * a->GetRowBytes() + c]) {
                    levels.insert(v);
                    box.Add(a->GetXOffset() + c, a->GetYOffset() + a->GetHeight() - 1 - r);
                }
        // Zero bytes were skipped above, so these are levels of ink alone; an image that is merely
        // black and white would give just one.
        EXPECT_GT(levels.size(), 2u) << code;
        EXPECT_NEAR(box.left, theirs.left, 1) << code;
        EXPECT_NEAR(box.top, theirs.top, 1) << code;
    }
    FT_Done_Face(face);
}

// At 32 bits a rendered glyph keeps the grey levels as opacity: the ink
// (the sum of opacities) equals FreeType's anti-aliased coverage.
TEST(TTOutline, RenderedGlyphsKeepGreyLevelsAtThirtyTwoBits)
{
    if (!fs::exists(kDejaVuMono))
        GTEST_FAIL() << kDejaVuMono << " missing (fonts-dejavu-core)";
    const int ppem = 24;
    auto font = Import(kDejaVuMono, ppem, 32, true);
    ASSERT_TRUE(font);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), kDejaVuMono.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, ppem), 0);
    for (uint32_t code : {0x41u, 0x67u, 0x4Fu, 0x2Eu}) {
        const FT_UInt gi = FT_Get_Char_Index(face, code);
        // Without the mono target FreeType renders one coverage byte per pixel, from 0 to 255,
        // which is the same range as an 8 bit opacity.
        ASSERT_EQ(FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
        const FT_Bitmap& bm = face->glyph->bitmap;
        double theirs = 0;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c)
                theirs += bm.buffer[static_cast<long>(r) * bm.pitch + c];

        CGlyph* g = font->GetGlyph(static_cast<int32_t>(gi));
        ASSERT_TRUE(g && g->HasBitmap()) << code;
        ASSERT_EQ(g->GetDepth(), 32) << code;
        CPixMap work;
        font->SetupPixMap(work);
        g->GetPixMap(work, false);
        std::set<uint32_t> levels;
        double ours = 0;
        const PixRect b = work.Bounds();
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (int32_t x = b.left; x < b.right; ++x) {
                // Opacity is the top byte of the 32 bit pixel; the colour below it does not count
                // as ink.
                const uint32_t alpha = work.GetPixel(x, y) >> 24;
                levels.insert(alpha);
                ours += alpha;
            }
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
        // Fully transparent pixels are counted as a level here, so more than four means at least
        // four different levels of ink.
        EXPECT_GT(levels.size(), 4u) << code;
        // The tolerance grows with the glyph: a sum of 10,000 may be off by 300. Comparing sums
        // makes the result independent of where each image places its pixels.
        EXPECT_NEAR(ours, theirs, theirs * 0.03) << code;
    }
    FT_Done_Face(face);
}

TEST(TTOutline, StrikesOfAnOutlineFontHoldEveryGlyph)
{
    if (!fs::exists(kDejaVuMono))
        GTEST_FAIL() << kDejaVuMono << " missing (fonts-dejavu-core)";
    // Strikes from a BDF embedded into DejaVu Sans Mono by our writer.
    CBDFConverter bdf;
    std::unique_ptr<CBmpFont> source(bdf.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc6x10.bdf"));
    ASSERT_TRUE(source);
    const std::string outline = ReadFileBytes(kDejaVuMono);
    const std::vector<uint8_t> outlineBytes(outline.begin(), outline.end());
    const fs::path dir = ScratchDir("ttoutline_strikes");
    const fs::path path = dir / "embedded.ttf";
    // Passing the bytes of the outline font makes the writer add the strike to it, instead of
    // making a font of strikes alone.
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, {source.get()}, &outlineBytes, source->GetNaming(), CStyleInfo()),
              0);

    // Two faces are needed: the plain font supplies outlines and unscaled advances, the embedded
    // one tells which glyphs have an image in the strike.
    FT_Face face = nullptr, embedded = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), kDejaVuMono.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &embedded), 0);
    ASSERT_EQ(embedded->num_fixed_sizes, 1);
    ASSERT_EQ(FT_Select_Size(embedded, 0), 0);
    const int32_t n = static_cast<int32_t>(face->num_glyphs);
    TTF_FILE_PC file(path, 0);
    CTTReader reader(&file);
    ASSERT_TRUE(reader.HasOutlines());
    SFontNamingInfo naming;
    CStyleInfo style;
    std::vector<CBmpFont*> fonts;
    ASSERT_EQ(reader.ReadStrikes(naming, style, fonts, nullptr), 1);
    ASSERT_EQ(fonts.size(), 1u);
    // ReadStrikes hands out raw pointers that the caller must delete, so the font goes into a
    // unique_ptr before an assertion can leave the test.
    std::unique_ptr<CBmpFont> strike(fonts[0]);
    ASSERT_EQ(strike->GetGlyphCount(), n);
    int imageless = 0, withImage = 0;
    for (int32_t gi = 0; gi < n; ++gi) {
        const CGlyph* g = strike->GetGlyph(gi);
        ASSERT_TRUE(g);
        ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(gi), FT_LOAD_NO_SCALE), 0);
        EXPECT_EQ(g->HasOutline(), face->glyph->outline.n_points > 0) << gi;
        // FreeType finds an image in the strike exactly where we do.
        ASSERT_EQ(FT_Load_Glyph(embedded, static_cast<FT_UInt>(gi), FT_LOAD_DEFAULT), 0);
        // With the strike selected, FreeType gives a bitmap where the strike has an image and
        // falls back to the outline elsewhere. The slot's format therefore sorts the glyphs into
        // the two groups.
        if (embedded->glyph->format == FT_GLYPH_FORMAT_BITMAP) {
            ++withImage;
            // FreeType advances are in 1/64 pixel: 384 >> 6 is 6. Here the advance comes from the
            // strike and not from the outline.
            EXPECT_EQ(g->GetAdvance(), embedded->glyph->advance.x >> 6) << gi;
            continue;
        }
        EXPECT_FALSE(g->HasBitmap()) << gi;
        ++imageless;
        // Widths from the outline: 1000 units per em, then 10 pixels per em.
        const double advance = face->glyph->metrics.horiAdvance * 1000.0 / face->units_per_EM;
        EXPECT_NEAR(g->GetScalableWidth(), advance, 1.0) << gi;
        // At 10 pixels per em, one pixel is 100 units. The formula rounds to the nearest pixel
        // with halves going down: 602 gives ceil(5.52) = 6, and 650 gives ceil(6.0) = 6, not 7.
        EXPECT_EQ(g->GetAdvance(), static_cast<int>(std::ceil(g->GetScalableWidth() / 100.0 - 0.5))) << gi;
    }
    // These floors make sure that both branches of the loop ran on many glyphs; with no image at
    // all, its checks could pass without testing the strike.
    EXPECT_GT(withImage, 50);
    EXPECT_GT(imageless, 1000);
    const CGlyph* a = strike->GetGlyph(strike->FindByUnicode(0x41).glyph);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->HasBitmap());
    EXPECT_TRUE(a->HasOutline());
    EXPECT_EQ(a->GetName(), "A");
    FT_Done_Face(face);
    FT_Done_Face(embedded);
    fs::remove_all(dir);
}

TEST(TTOutline, WriterStoresTheCodePageRanges)
{
    if (!HaveFontTools())
        GTEST_FAIL() << "fontTools missing";
    CBDFConverter bdf;
    std::unique_ptr<CBmpFont> source(bdf.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    ASSERT_TRUE(source);
    const fs::path dir = ScratchDir("ttoutline_ranges");
    struct Case { uint32_t r1, r2; const char* want; };
    // The wanted text is the table version, capped at 1, and then the two ranges in decimal:
    // 0x80000000 is 2147483648. One range that is not zero is enough for version 1; with both zero
    // the table is written as version 0, which has no range fields.
    const Case cases[] = {
        {0x00000003u, 0x80000000u, "1 3 2147483648"},
        {0, 0x00010000u, "1 0 65536"},
        {0, 0, "0 0 0"},
    };
    for (const Case& c : cases) {
        CStyleInfo style;
        style.codePageRanges.CP_RANGE_1 = c.r1;
        style.codePageRanges.CP_RANGE_2 = c.r2;
        const fs::path path = dir / "ranges.ttf";
        ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, {source.get()}, nullptr, source->GetNaming(), style), 0);
        const std::string got =
            Python("import sys\nfrom fontTools.ttLib import TTFont\no = TTFont(sys.argv[1])['OS/2']\n"
                   "print(min(o.version, 1), getattr(o, 'ulCodePageRange1', 0), getattr(o, 'ulCodePageRange2', 0))",
                   path);
        EXPECT_EQ(got, std::string(c.want) + "\n");
        // and they read back
        TTF_FILE_PC file(path, 0);
        CTTReader reader(&file);
        SFontNamingInfo naming;
        CStyleInfo back;
        std::vector<CBmpFont*> fonts;
        ASSERT_EQ(reader.ReadStrikes(naming, back, fonts, nullptr), 1);
        // The strikes belong to the caller and are not looked at here; only the style read along
        // with them is checked.
        for (CBmpFont* f : fonts)
            delete f;
        EXPECT_EQ(back.codePageRanges.CP_RANGE_1, c.r1);
        EXPECT_EQ(back.codePageRanges.CP_RANGE_2, c.r2);
    }
    fs::remove_all(dir);
}

TEST(TTOutline, GlyphsWithTooManyPointsGetNoOutline)
{
    if (!HaveFontTools())
        GTEST_FAIL() << "fontTools missing";
    const fs::path dir = ScratchDir("ttoutline_points");
    const fs::path path = dir / "points.ttf";
    // 'big' has 17,000 points; 'huge' puts two of it together: 34,000.
    const std::string made = Python(R"PY(
import sys, math
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates, GlyphComponent
from fontTools.ttLib.tables import ttProgram
def prog():
    p = ttProgram.Program(); p.fromBytecode(b""); return p
n = 17000
big = Glyph()
big.coordinates = GlyphCoordinates([(int(500 + 400 * math.cos(2 * math.pi * i / n)), int(500 + 400 * math.sin(2 * math.pi * i / n))) for i in range(n)])
big.flags = bytearray([1] * n); big.endPtsOfContours = [n - 1]; big.numberOfContours = 1; big.program = prog()
empty = Glyph(); empty.numberOfContours = 0; empty.coordinates = GlyphCoordinates([]); empty.flags = bytearray(); empty.endPtsOfContours = []; empty.program = prog()
huge = Glyph(); huge.numberOfContours = -1; huge.components = []
for dx in (0, 1000):
    c = GlyphComponent(); c.glyphName = "big"; c.x, c.y = dx, 0; c.flags = 0x0002; huge.components.append(c)
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder([".notdef", "big", "huge"])
fb.setupCharacterMap({0x41: "big", 0x42: "huge"})
fb.setupGlyf({".notdef": empty, "big": big, "huge": huge})
fb.setupHorizontalMetrics({".notdef": (500, 0), "big": (1000, 100), "huge": (2000, 100)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Points", "styleName": "Regular"})
fb.setupOS2(); fb.setupPost()
fb.save(sys.argv[1])
print("made")
)PY",
                                    path);
    // The script's whole output is compared, so a warning or a traceback fails here with its text,
    // before a bad font file is imported.
    ASSERT_EQ(made, "made\n");
    auto font = Import(path, 20, 1, true);
    ASSERT_TRUE(font);
    // The glyph that is too large still takes its place. Dropping it would shift the indices of
    // any glyphs after it, and the character map with them.
    ASSERT_EQ(font->GetGlyphCount(), 3);
    const CGlyph* big = font->GetGlyph(1);
    const CGlyph* huge = font->GetGlyph(2);
    ASSERT_TRUE(big->HasOutline());
    // The large simple glyph must keep each of its 17,000 points, so the limit is not met by
    // cutting or thinning an outline.
    EXPECT_EQ(big->GetOutline()->GetPointCount(), 17000);
    EXPECT_TRUE(big->HasBitmap());
    // The limit applies to the composed glyph: each part fits by itself, but 2 x 17,000 does not.
    // The outline is then left out whole, not cut after the first part, and without it there is
    // nothing to render.
    EXPECT_FALSE(huge->HasOutline());
    EXPECT_FALSE(huge->HasBitmap());
    EXPECT_EQ(huge->GetName(), "huge");
    fs::remove_all(dir);
}
