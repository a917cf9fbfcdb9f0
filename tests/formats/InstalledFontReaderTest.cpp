// Installed fonts into bitmap fonts: DejaVu Sans at 12 points and 96 dpi
// against fontTools' cmap and FreeType's line and renders (through
// freetype-py), the added space glyph, a glyph that cannot be rendered and
// the settings that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FormatsTestUtil.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "tests/common/RunCommand.h"
#include "core/StatusViewer.h"
#include "formats/InstalledFontReader.h"
#include "formats/InstalledFontSample.h"
#include "outline/bridge/COutlineContour.h"

namespace
{
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct SRender
{
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<std::string> hexRows;
};

struct SReference
{
    int glyphCount = 0;
    std::map<int, std::vector<int>> unicodes; // glyph index: code points, ascending
    std::map<std::pair<int, std::string>, SRender> renders;
};

SReference ReadReference(const fs::path& font, int ppem)
{
    SReference ref;
    std::string out;
    const std::string script = std::string(PM_SOURCE_DIR) + "/tests/formats/tools/freetype_renders.py";
    EXPECT_EQ(pmtest::RunCommand("/usr/bin/python3 " + script + " " + font.string() + " " + std::to_string(ppem), &out),
              0);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream f(line);
        std::string tag;
        f >> tag;
        if (tag == "N")
            f >> ref.glyphCount;
        else if (tag == "U")
        {
            int code = 0, gid = 0;
            f >> code >> gid;
            ref.unicodes[gid].push_back(code);
        }
        else if (tag == "G")
        {
            int gid = 0;
            std::string mode, rows;
            SRender r;
            f >> gid >> mode >> r.left >> r.top >> r.width >> r.rows >> r.advance >> rows;
            for (size_t start = 0; rows != "-" && start <= rows.size();)
            {
                const size_t comma = rows.find(',', start);
                r.hexRows.push_back(rows.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            ref.renders[{gid, mode}] = r;
        }
    }
    return ref;
}

// The glyph's rows as hexadecimal, as the reference prints them: the bytes
// of the packed row at depth 1, one byte a pixel at depth 8.
std::vector<std::string> HexRows(const CGlyph& g)
{
    std::vector<std::string> rows;
    if (!g.HasBitmap())
        return rows;
    static const char* digits = "0123456789abcdef";
    const int bytesPerRow = g.GetDepth() == 1 ? (g.GetWidth() + 7) / 8 : g.GetWidth();
    for (int y = 0; y < g.GetHeight(); ++y)
    {
        std::string row;
        for (int i = 0; i < bytesPerRow; ++i)
        {
            const uint8_t b = g.GetBitmap()[static_cast<size_t>(y) * g.GetRowBytes() + static_cast<size_t>(i)];
            row += digits[b >> 4];
            row += digits[b & 15];
        }
        rows.push_back(row);
    }
    return rows;
}

InstalledFontEntry Entry(const fs::path& file)
{
    InstalledFontEntry e;
    e.type = 4;
    e.fullName = file.stem().string();
    e.file = file;
    return e;
}

InstalledFontSettings Settings(int colorMode, int depth)
{
    InstalledFontSettings s;
    s.sizes = {12};
    s.resolutionX = s.resolutionY = 96;
    s.colorMode = colorMode;
    s.depth = s.readDepth = depth;
    return s;
}
} // namespace

// Each face's pictures, places and advances at 12 points and 96 dpi, mono
// and grey, and its line, equal FreeType's; its Unicode values fontTools'
// cmap (FreeType's of a Type 1 font): a TrueType face with its outlines
// kept, a CFF and a Type 1 face without (their glyphs' points are counted
// as FreeType loads them for the pictures).
TEST(InstalledFontReader, FacesAt12PointsEqualFontToolsAndFreeType)
{
    const struct
    {
        fs::path file;
        int type;
        bool outlines;
        const char* family;
    } cases[] = {
        {kDejaVu, 4, true, "DejaVu Sans"},
        {"/usr/share/fonts/opentype/urw-base35/C059-BdIta.otf", 4, false, "C059"},
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", 2, false, "Nimbus Sans"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.string());
        ASSERT_TRUE(fs::exists(c.file)) << "the font is not installed";
        const SReference ref = ReadReference(c.file, 16);
        if (c.file.extension() == ".ttf")
        {
            // fontTools counts the glyphs as FreeType does.
            std::string count;
            ASSERT_EQ(pmtest::RunCommand("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; print(TTFont('" +
                                             c.file.string() + "')['maxp'].numGlyphs)\"",
                                         &count),
                      0);
            ASSERT_EQ(ref.glyphCount, std::stoi(count));
        }

        // The font's line is FreeType's at 16 pixels.
        FT_Face ftFace = nullptr;
        ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), c.file.c_str(), 0, &ftFace), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(ftFace, 0, 16), 0);
        const long lineAscent = ftFace->size->metrics.ascender / 64;
        const long lineDescent = -ftFace->size->metrics.descender / 64;
        FT_Done_Face(ftFace);

        for (const auto& [mode, depth] : std::vector<std::pair<std::string, int>>{{"mono", 1}, {"grey", 8}})
        {
            SCOPED_TRACE(mode);
            InstalledFontSettings settings = Settings(depth == 1 ? 1 : 2, depth);
            settings.outlines = c.outlines;
            InstalledFontEntry entry = Entry(c.file);
            entry.type = c.type;
            std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings);
            ASSERT_TRUE(data);
            EXPECT_TRUE(data->failures.empty());
            EXPECT_EQ(data->leftOut, "");
            std::unique_ptr<CBmpFont> font = BuildInstalledFontSize(data.get(), settings, 0);
            ASSERT_TRUE(font);
            // Each face maps the space: no glyph is added.
            ASSERT_EQ(font->GetGlyphCount(), ref.glyphCount);
            EXPECT_EQ(font->GetDimensions().PIXEL_SIZE, 16);
            EXPECT_EQ(font->GetDepth(), depth);
            EXPECT_EQ(font->GetDimensions().FONT_ASCENT, lineAscent);
            EXPECT_EQ(font->GetDimensions().FONT_DESCENT, lineDescent);
            EXPECT_EQ(font->GetNaming().FAMILY_NAME, c.family);

            int wrongUnicodes = 0, wrongBitmaps = 0, wrongMetrics = 0;
            for (int i = 0; i < ref.glyphCount; ++i)
            {
                const CGlyph* g = font->GetGlyph(i);
                ASSERT_NE(g, nullptr);
                std::vector<int> expected;
                if (auto it = ref.unicodes.find(i); it != ref.unicodes.end())
                    expected = it->second;
                if (expected.size() > 16)
                    expected.resize(16);
                std::vector<int> got;
                for (int k = 0; k < g->GetUnicodeCount(); ++k)
                    got.push_back(g->GetUnicodeAt(k));
                if (got != expected && ++wrongUnicodes < 5)
                    ADD_FAILURE() << "Unicode values of glyph " << i;

                const SRender& r = ref.renders.at({i, mode});
                if (HexRows(*g) != r.hexRows && ++wrongBitmaps < 5)
                    ADD_FAILURE() << "bitmap of glyph " << i;
                const bool inked = r.width > 0 && r.rows > 0;
                if (g->GetAdvance() != r.advance ||
                    (inked && (g->GetWidth() != r.width || g->GetHeight() != r.rows || g->GetXOffset() != r.left ||
                               g->GetYOffset() != r.top - r.rows)))
                    if (++wrongMetrics < 5)
                        ADD_FAILURE() << "metrics of glyph " << i;
            }
            EXPECT_EQ(wrongUnicodes, 0);
            EXPECT_EQ(wrongBitmaps, 0);
            EXPECT_EQ(wrongMetrics, 0);
            // Outlines at the 1000-unit em came along when asked for.
            const CGlyph* a = font->GetGlyph(ref.unicodes.empty() ? 0 : 36);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->HasOutline(), c.outlines);
        }
    }
}

// Every glyph's outline kept at the 1000-unit em, and its metrics there,
// equal FreeType's own decomposition of the glyph loaded unhinted at 1000
// pixels (freetype-py): TrueType with quadratic runs, composites (scaled,
// nested, taking a component's metrics, placed by points), side bearings
// off the left edge and damaged glyphs; CFF and Type 1 cubics.
TEST(InstalledFontReader, KeptOutlinesEqualFreeTypesDecomposition)
{
    ASSERT_TRUE(fs::exists(kDejaVu)) << "fonts-dejavu-core is not installed";
    const fs::path dir = ScratchDir("installed-outlines");
    const fs::path cases = dir / "cases.ttf";
    ASSERT_EQ(pmtest::RunCommand("/usr/bin/python3 " + std::string(PM_SOURCE_DIR) +
                                 "/tests/formats/tools/make_glyf_cases.py " + kDejaVu.string() + " " +
                                 cases.string() + " 2>/dev/null"),
              0);
    struct Case
    {
        fs::path file;
        int type;
        size_t leastGlyphs;
        int leastCurved;
        size_t added = 0; // a space glyph for a face that maps none
    };
    const std::vector<Case> fonts = {
        {kDejaVu, 4, 200, 100},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf", 4, 200, 100},
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf", 4, 200, 100},
        {cases, 4, 32, 9, 1},
        {"/usr/share/fonts/opentype/urw-base35/C059-BdIta.otf", 4, 200, 100},
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", 2, 200, 100},
    };
    for (const Case& c : fonts)
    {
        SCOPED_TRACE(c.file.string());
        ASSERT_TRUE(fs::exists(c.file));
        std::string out;
        const std::string script = std::string(PM_SOURCE_DIR) + "/tests/formats/tools/freetype_outlines.py";
        ASSERT_EQ(pmtest::RunCommand("/usr/bin/python3 " + script + " " + c.file.string(), &out), 0);
        std::map<int, std::vector<SOutlinePoint>> expected;
        std::map<int, InstalledGlyphMetrics> metrics;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream f(line);
            std::string tag;
            int gid = 0;
            f >> tag >> gid;
            if (tag == "M")
            {
                InstalledGlyphMetrics& m = metrics[gid];
                int advance = 0;
                f >> m.blackBoxX >> m.blackBoxY >> m.originX >> m.originY >> advance;
                m.cellIncX = static_cast<int16_t>(advance);
                continue;
            }
            std::vector<SOutlinePoint>& list = expected[gid];
            for (int kind = 0, x = 0, y = 0; f >> kind >> x >> y;)
            {
                SOutlinePoint p;
                p.type = static_cast<uint8_t>(kind);
                p.x = x;
                p.y = y;
                list.push_back(p);
            }
        }
        InstalledFontEntry entry = Entry(c.file);
        entry.type = c.type;
        InstalledFontSettings settings = Settings(1, 1);
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings);
        ASSERT_TRUE(data);
        // At least: the reference comes from the installed face, which may be
        // of another version elsewhere; the program's count is exact below.
        ASSERT_GE(expected.size(), c.leastGlyphs);
        ASSERT_EQ(data->glyphs.size(), expected.size() + c.added);
        int wrong = 0, wrongMetrics = 0, curves = 0, theirCurves = 0;
        for (const auto& [gid, points] : expected)
        {
            const InstalledGlyph& glyph = data->glyphs[static_cast<size_t>(gid)];
            const std::vector<SOutlinePoint>& got = glyph.outline.Points();
            const bool same = got.size() == points.size() &&
                              std::equal(got.begin(), got.end(), points.begin(), [](const auto& a, const auto& b) {
                                  return a.type == b.type && a.x == b.x && a.y == b.y;
                              });
            const auto curved = [](const std::vector<SOutlinePoint>& list) {
                return std::any_of(list.begin(), list.end(), [](const SOutlinePoint& p) {
                    return p.type == kOutlineCurve || p.type == kOutlineOffCurve;
                });
            };
            curves += curved(got);
            theirCurves += curved(points);
            if (!same && ++wrong < 5)
                ADD_FAILURE() << "outline of glyph " << gid << ": " << got.size() << " points, FreeType "
                              << points.size();
            // A glyph FreeType loads has its metrics; one it refuses has none.
            const auto m = metrics.find(gid);
            const InstalledGlyphMetrics want = m == metrics.end() ? InstalledGlyphMetrics{} : m->second;
            const InstalledGlyphMetrics& have = glyph.emMetrics;
            if ((have.blackBoxX != want.blackBoxX || have.blackBoxY != want.blackBoxY ||
                 have.originX != want.originX || have.originY != want.originY || have.cellIncX != want.cellIncX) &&
                ++wrongMetrics < 5)
                ADD_FAILURE() << "metrics of glyph " << gid << ": advance " << have.cellIncX << ", FreeType "
                              << want.cellIncX << "; left " << have.originX << ", FreeType " << want.originX;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(wrongMetrics, 0);
        ASSERT_GT(theirCurves, c.leastCurved);
        EXPECT_EQ(curves, theirCurves);
    }
    fs::remove_all(dir);
}

// Every size's font gets the outlines, the last one taking them from the
// data; the fonts equal those built one size at a time.
TEST(InstalledFontReader, AllSizesAreBuiltAndTheLastTakesTheOutlines)
{
    ASSERT_TRUE(fs::exists(kDejaVu)) << "fonts-dejavu-core is not installed";
    InstalledFontSettings settings = Settings(1, 1);
    settings.sizes = {9, 12, 20};
    std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(kDejaVu), settings);
    ASSERT_TRUE(data);
    std::vector<std::unique_ptr<CBmpFont>> one;
    for (size_t a = 0; a < settings.sizes.size(); ++a)
        one.push_back(BuildInstalledFontSize(data.get(), settings, a));
    std::vector<std::unique_ptr<CBmpFont>> all = BuildInstalledFonts(*data, settings);
    ASSERT_EQ(all.size(), 3u);
    // The glyphs that FreeType gives contours.
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), kDejaVu.c_str(), 0, &face), 0);
    int contoured = 0;
    for (FT_Long g = 0; g < face->num_glyphs; ++g)
        contoured += FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE) == 0 && face->glyph->outline.n_contours > 0;
    FT_Done_Face(face);
    for (const InstalledGlyph& glyph : data->glyphs)
        EXPECT_TRUE(glyph.outline.IsEmpty());
    for (size_t a = 0; a < all.size(); ++a)
    {
        ASSERT_TRUE(one[a]);
        ASSERT_EQ(all[a]->GetGlyphCount(), one[a]->GetGlyphCount());
        EXPECT_EQ(all[a]->GetDimensions().PIXEL_SIZE, one[a]->GetDimensions().PIXEL_SIZE);
        int outlines = 0;
        for (int32_t i = 0; i < all[a]->GetGlyphCount(); ++i)
        {
            const CGlyph* x = all[a]->GetGlyph(i);
            const CGlyph* y = one[a]->GetGlyph(i);
            ASSERT_EQ(x->HasOutline(), y->HasOutline()) << i;
            if (x->HasOutline())
            {
                ++outlines;
                const std::vector<SOutlinePoint>& p = x->GetOutline()->Points();
                const std::vector<SOutlinePoint>& q = y->GetOutline()->Points();
                EXPECT_TRUE(p.size() == q.size() && std::equal(p.begin(), p.end(), q.begin(), [](auto& u, auto& v) {
                                return u.type == v.type && u.x == v.x && u.y == v.y;
                            }))
                    << i;
            }
            EXPECT_EQ(HexRows(*x), HexRows(*y)) << i;
        }
        EXPECT_EQ(outlines, contoured);
    }
    // Another build of the emptied data has no outlines.
    std::unique_ptr<CBmpFont> again = BuildInstalledFontSize(data.get(), settings, 0);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->GetGlyph(36)->HasOutline());
}

TEST(InstalledFontReader, AFontWithoutSpaceGetsOneAndABrokenGlyphIsReported)
{
    ASSERT_TRUE(fs::exists(kDejaVu)) << "fonts-dejavu-core is not installed";
    const fs::path dir = ScratchDir("installed");
    const fs::path subset = dir / "abc.ttf";
    // "A", "B" and "C" without the space; then B's contour count is spoiled.
    const std::string make = "/usr/bin/python3 -c \"\n"
                             "from fontTools import subset\n"
                             "from fontTools.ttLib import TTFont\n"
                             "o = subset.Options(); o.notdef_outline = True; o.glyph_names = True; o.hinting = False\n"
                             "f = TTFont('" + kDejaVu.string() + "')\n"
                             "s = subset.Subsetter(o); s.populate(unicodes=[0x41, 0x42, 0x43]); s.subset(f)\n"
                             "f.save('" + subset.string() + "')\n"
                             "\"";
    ASSERT_EQ(pmtest::RunCommand(make), 0);
    std::string order;
    ASSERT_EQ(pmtest::RunCommand("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; "
                                 "print(TTFont('" + subset.string() + "').getGlyphID('B'))\"", &order), 0);
    const int b = std::stoi(order);

    InstalledFontSettings settings = Settings(1, 1);
    settings.sizes = {12, 24};
    std::unique_ptr<InstalledFontData> whole = ReadInstalledFont(Entry(subset), settings);
    ASSERT_TRUE(whole);
    const size_t glyphs = whole->glyphs.size() - 1;
    const std::span<const int32_t> spaceCodes = whole->UnicodesOf(whole->glyphs.size() - 1);
    ASSERT_EQ(std::vector<int32_t>(spaceCodes.begin(), spaceCodes.end()), std::vector<int32_t>{0x20});
    for (size_t a = 0; a < 2; ++a)
    {
        std::unique_ptr<CBmpFont> font = BuildInstalledFontSize(whole.get(), settings, a);
        ASSERT_TRUE(font);
        ASSERT_EQ(font->GetGlyphCount(), int32_t(glyphs + 1));
        const CGlyph* space = font->GetGlyph(int32_t(glyphs));
        EXPECT_FALSE(space->HasBitmap());
        EXPECT_EQ(space->GetFirstUnicode(), 0x20);
        EXPECT_EQ(space->GetAdvance(), 200 * whole->pixelSizes[a] / 1000);
    }

    // Glyph B with an impossible point index in its contour ends.
    std::string bytes = ReadFileBytes(subset);
    std::string offsets;
    ASSERT_EQ(pmtest::RunCommand("/usr/bin/python3 -c \"\n"
                                 "from fontTools.ttLib import TTFont\n"
                                 "f = TTFont('" + subset.string() + "')\n"
                                 "d = f.reader.tables['glyf'].offset\n"
                                 "loca = f['loca']\n"
                                 "print(d + loca[" + std::to_string(b) + "])\n"
                                 "\"", &offsets), 0);
    const size_t at = std::stoul(offsets);
    ASSERT_LT(at + 12, bytes.size());
    bytes[at + 10] = '\x7f'; // first contour ends at point 0x7fxx
    WriteFileBytes(dir / "broken.ttf", bytes);
    std::unique_ptr<InstalledFontData> broken = ReadInstalledFont(Entry(dir / "broken.ttf"), settings);
    ASSERT_TRUE(broken);
    ASSERT_EQ(broken->failures.size(), 2u);
    EXPECT_EQ(broken->failures[0].glyph, b);
    EXPECT_NE(InstalledFontFailureText(*broken).find("glyph " + std::to_string(b)), std::string::npos);
    std::unique_ptr<CBmpFont> font = BuildInstalledFontSize(broken.get(), settings, 0);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetGlyphCount(), int32_t(glyphs + 1));
    EXPECT_FALSE(font->GetGlyph(b)->HasBitmap());
    EXPECT_TRUE(font->GetGlyph(b)->GetFirstUnicode() == 0x42);
    // The other letters are built as before.
    std::unique_ptr<CBmpFont> good = BuildInstalledFontSize(whole.get(), settings, 0);
    for (int i = 0; i < int(glyphs); ++i)
        if (i != b)
        {
            EXPECT_EQ(HexRows(*font->GetGlyph(i)), HexRows(*good->GetGlyph(i))) << i;
        }
    fs::remove_all(dir);
}

// Black-and-white pictures of glyphs far larger than the size, as FreeType
// gives them or refuses them: a bar past 8192 pixels (rendered), one past
// 32767 (refused), beside a small square and the same square moved.
TEST(InstalledFontReader, GlyphsReachingFarAreRenderedOrRefusedAsFreeTypeDoes)
{
    const fs::path dir = ScratchDir("installed-far");
    const fs::path font = dir / "far.ttf";
    const std::string make = "/usr/bin/python3 -c \"\n"
                             "from fontTools.fontBuilder import FontBuilder\n"
                             "from fontTools.pens.ttGlyphPen import TTGlyphPen\n"
                             "def box(x0, y0, x1, y1):\n"
                             "    p = TTGlyphPen(None)\n"
                             "    p.moveTo((x0, y0)); p.lineTo((x0, y1)); p.lineTo((x1, y1)); p.lineTo((x1, y0))\n"
                             "    p.closePath(); return p.glyph()\n"
                             "names = ['.notdef', 'dot', 'dot2', 'bar', 'far']\n"
                             "fb = FontBuilder(1000, isTTF=True); fb.setupGlyphOrder(names)\n"
                             "fb.setupCharacterMap({0x2E: 'dot', 0x3A: 'dot2', 0x2D: 'bar', 0x5F: 'far'})\n"
                             "fb.setupGlyf({'.notdef': box(0, 0, 500, 700), 'dot': box(100, 0, 300, 200),\n"
                             "              'dot2': box(1100, 2000, 1300, 2200), 'bar': box(0, 0, 7400, 3),\n"
                             "              'far': box(0, 0, 30000, 3)})\n"
                             "fb.setupHorizontalMetrics({n: (600, 0) for n in names})\n"
                             "fb.setupHorizontalHeader(ascent=800, descent=-200)\n"
                             "fb.setupNameTable({'familyName': 'Far', 'styleName': 'Regular'})\n"
                             "fb.setupOS2(); fb.setupPost(); fb.save('" + font.string() + "')\n"
                             "\"";
    ASSERT_EQ(pmtest::RunCommand(make), 0);

    InstalledFontSettings settings = Settings(1, 1);
    settings.sizes = {1024};
    settings.outlines = false;
    std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(font), settings);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->pixelSizes, std::vector<int32_t>{1365});

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, font.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 1365), 0);
    int refused = 0;
    for (int g = 0; g < face->num_glyphs; ++g)
    {
        SCOPED_TRACE(g);
        const bool failed = std::any_of(data->failures.begin(), data->failures.end(),
                                        [&](const InstalledGlyphFailure& f) { return f.glyph == g; });
        if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        {
            EXPECT_TRUE(failed);
            ++refused;
            continue;
        }
        EXPECT_FALSE(failed);
        const FT_Bitmap& bm = face->glyph->bitmap;
        const InstalledGlyphBitmap& ours = data->bitmaps[0][size_t(g)];
        ASSERT_EQ(ours.metrics.blackBoxX, int32_t(bm.width));
        ASSERT_EQ(ours.metrics.blackBoxY, int32_t(bm.rows));
        EXPECT_EQ(ours.metrics.originX, face->glyph->bitmap_left);
        EXPECT_EQ(ours.metrics.originY, face->glyph->bitmap_top);
        const size_t rowBytes = (bm.width + 31) / 32 * 4;
        ASSERT_EQ(ours.bytes.size(), rowBytes * bm.rows);
        for (unsigned r = 0; r < bm.rows; ++r)
            ASSERT_EQ(std::memcmp(ours.bytes.data() + r * rowBytes, bm.buffer + r * unsigned(bm.pitch),
                                  (bm.width + 7) / 8),
                      0)
                << "row " << r;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_GT(data->bitmaps[0][3].metrics.blackBoxX, 8192);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(InstalledFontReader, RefusedSettings)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> sizes;
        int resolution, colorMode, depth, readDepth;
    };
    const std::vector<Case> cases{
        {"zero resolution", {12}, 0, 1, 1, 1},      {"huge resolution", {12}, 100000, 1, 1, 1},
        {"zero size", {0}, 72, 1, 1, 1},            {"too many points", {1025}, 72, 1, 1, 1},
        {"too many pixels", {1000}, 300, 1, 1, 1}, {"bad depth", {12}, 72, 3, 3, 1},
        {"grey at 16 bits", {12}, 72, 2, 16, 8},    {"bad read depth", {12}, 72, 2, 8, 16},
        {"bw with grey", {12}, 72, 1, 8, 8},
    };
    for (const Case& c : cases)
    {
        InstalledFontSettings s;
        s.sizes = c.sizes;
        s.resolutionX = s.resolutionY = c.resolution;
        s.colorMode = c.colorMode;
        s.depth = c.depth;
        s.readDepth = c.readDepth;
        EXPECT_FALSE(CheckInstalledFontSettings(s).empty()) << c.what;
        EXPECT_EQ(ReadInstalledFont(Entry(kDejaVu), s), nullptr) << c.what;
    }
    InstalledFontSettings fine = Settings(3, 16);
    fine.readDepth = 8;
    EXPECT_EQ(CheckInstalledFontSettings(fine), "");
    EXPECT_EQ(BuildInstalledFontSize(nullptr, fine, 0), nullptr);
}

TEST(InstalledFontReader, ColourModeReadsGreyAndConvertsTheFont)
{
    InstalledFontSettings settings = Settings(3, 16);
    settings.readDepth = 1;
    std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(kDejaVu), settings);
    ASSERT_TRUE(data);
    EXPECT_EQ(settings.readDepth, 8);
    std::unique_ptr<CBmpFont> font = BuildInstalledFontSize(data.get(), settings, 0);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetDepth(), 16);
    EXPECT_EQ(font->GetColorTable(), nullptr);
}

TEST(InstalledFontReader, DataReadAtOneDepthIsBuiltAtAnother)
{
    ASSERT_TRUE(fs::exists(kDejaVu)) << "fonts-dejavu-core is not installed";
    // Pixel (x, y) of a glyph: the bit at depth 1, the byte at depth 8.
    const auto pixel = [](const CGlyph& g, int x, int y) {
        const uint8_t* row = g.GetBitmap() + static_cast<size_t>(y) * static_cast<size_t>(g.GetRowBytes());
        return g.GetDepth() == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : int(row[x]);
    };
    struct Case
    {
        int readAt, builtAt;
    };
    for (const Case c : {Case{1, 8}, Case{8, 1}})
    {
        SCOPED_TRACE(std::to_string(c.readAt) + " to " + std::to_string(c.builtAt));
        InstalledFontSettings settings = Settings(c.readAt == 1 ? 1 : 2, c.readAt);
        settings.outlines = false;
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(kDejaVu), settings);
        ASSERT_TRUE(data);
        std::unique_ptr<CBmpFont> read = BuildInstalledFontSize(data.get(), settings, 0);
        settings.depth = settings.readDepth = c.builtAt;
        std::unique_ptr<CBmpFont> built = BuildInstalledFontSize(data.get(), settings, 0);
        ASSERT_TRUE(read && built);
        EXPECT_EQ(built->GetDepth(), c.builtAt);
        ASSERT_EQ(read->GetGlyphCount(), built->GetGlyphCount());
        int wrong = 0;
        for (int i = 0; i < read->GetGlyphCount(); ++i)
        {
            const CGlyph& r = *read->GetGlyph(i);
            const CGlyph& b = *built->GetGlyph(i);
            if (b.GetDepth() != c.builtAt || r.HasBitmap() != b.HasBitmap() || r.GetWidth() != b.GetWidth() ||
                r.GetHeight() != b.GetHeight() || r.GetXOffset() != b.GetXOffset() ||
                r.GetYOffset() != b.GetYOffset())
            {
                if (++wrong < 5)
                    ADD_FAILURE() << "shape of glyph " << i;
                continue;
            }
            for (int y = 0; r.HasBitmap() && y < r.GetHeight(); ++y)
                for (int x = 0; x < r.GetWidth(); ++x)
                {
                    const int want = c.readAt == 1 ? pixel(r, x, y) * 255 : (pixel(r, x, y) >= 128 ? 1 : 0);
                    if (pixel(b, x, y) != want && ++wrong < 5)
                        ADD_FAILURE() << "glyph " << i << " at " << x << "," << y;
                }
        }
        EXPECT_EQ(wrong, 0);
    }
    // A read depth that no bitmap font has builds nothing.
    InstalledFontSettings settings = Settings(2, 8);
    settings.outlines = false;
    std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(kDejaVu), settings);
    ASSERT_TRUE(data);
    for (const int depth : {0, 3, 16, 32})
    {
        settings.readDepth = depth;
        EXPECT_EQ(BuildInstalledFontSize(data.get(), settings, 0), nullptr) << depth;
    }
}

TEST(InstalledFontReader, ABitmapOnlyFaceIsReadAtItsNearestStrike)
{
    const fs::path bdf = fs::path(PM_SOURCE_DIR) / "tests/data/app/three-glyphs.bdf";
    std::vector<InstalledFontEntry> faces = ListFontFileFaces(bdf);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].type, 1);
    InstalledFontSettings settings = Settings(1, 1);
    settings.sizes = {9}; // 12 pixels at 96 dpi: the 8-pixel strike is the nearest
    std::unique_ptr<InstalledFontData> data = ReadInstalledFont(faces[0], settings);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->failures.empty());
    std::unique_ptr<CBmpFont> font = BuildInstalledFontSize(data.get(), settings, 0);
    ASSERT_TRUE(font);
    int inked = 0;
    for (int i = 0; i < font->GetGlyphCount(); ++i)
    {
        EXPECT_FALSE(font->GetGlyph(i)->HasOutline());
        inked += font->GetGlyph(i)->HasBitmap() ? 1 : 0;
    }
    // The fixture's three glyphs.
    EXPECT_EQ(inked, 3);
    // The face has no Unicode map (its charset properties are missing):
    // the letter A is found by its picture.
    const std::vector<std::string> rowsOfA{"20", "50", "88", "88", "f8", "88", "88", "00"};
    const CGlyph* a = nullptr;
    for (int i = 0; i < font->GetGlyphCount(); ++i)
        if (HexRows(*font->GetGlyph(i)) == rowsOfA)
            a = font->GetGlyph(i);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetYOffset(), -1);
    EXPECT_EQ(a->GetAdvance(), 5);
}

TEST(InstalledFontReader, TwoBitStrikesKeepTheirGreyLevels)
{
    // fontTools' 2-bit strike at 16 pixels: glyph, width, height and rows
    // packed two bits a pixel.
    const fs::path font = fs::path(PM_SOURCE_DIR) / "tests/data/sfnt/eb_formats.ttf";
    std::ifstream in(fs::path(PM_SOURCE_DIR) / "tests/data/sfnt/eb_formats.expected");
    std::map<int, std::vector<std::vector<int>>> strike; // glyph: rows of levels 0..3
    bool inStrike = false;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream f(line);
        std::string tag;
        f >> tag;
        if (tag == "strike")
        {
            int ppem = 0, depth = 0;
            f >> ppem >> depth;
            inStrike = ppem == 16 && depth == 2;
        }
        else if (tag == "bitmap" && inStrike)
        {
            int gid = 0, w = 0, h = 0, adv = 0, bx = 0, by = 0;
            std::string rows;
            f >> gid >> w >> h >> adv >> bx >> by >> rows;
            std::istringstream r(rows);
            for (std::string hex; std::getline(r, hex, ',');)
            {
                std::vector<int> levels;
                for (int x = 0; x < w; ++x)
                {
                    const int byte = std::stoi(hex.substr(static_cast<size_t>(x / 4) * 2, 2), nullptr, 16);
                    levels.push_back((byte >> (6 - 2 * (x % 4))) & 3);
                }
                strike[gid].push_back(levels);
            }
        }
    }
    ASSERT_EQ(strike.size(), 2u);
    for (const int depth : {1, 8})
    {
        InstalledFontSettings settings = Settings(depth == 1 ? 1 : 2, depth);
        settings.sizes = {16};
        settings.resolutionX = settings.resolutionY = 72;
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(font), settings);
        ASSERT_TRUE(data);
        std::unique_ptr<CBmpFont> built = BuildInstalledFontSize(data.get(), settings, 0);
        ASSERT_TRUE(built);
        for (const auto& [gid, rows] : strike)
        {
            const CGlyph& g = *built->GetGlyph(gid);
            ASSERT_EQ(g.GetHeight(), int(rows.size())) << gid;
            ASSERT_EQ(g.GetWidth(), int(rows[0].size())) << gid;
            for (size_t y = 0; y < rows.size(); ++y)
                for (size_t x = 0; x < rows[y].size(); ++x)
                {
                    const uint8_t* row = g.GetBitmap() + y * static_cast<size_t>(g.GetRowBytes());
                    const int got = depth == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
                    const int want = depth == 1 ? (rows[y][x] >= 2 ? 1 : 0) : rows[y][x] * 85;
                    EXPECT_EQ(got, want) << "depth " << depth << " glyph " << gid << " at " << x << "," << y;
                }
        }
    }
}

TEST(InstalledFontReader, AFailureWhileRenderingIsNoCancel)
{
    // The progress's first report runs out of memory.
    StatusViewer::SetTickSource([]() -> uint32_t { throw std::bad_alloc(); });
    struct Restore
    {
        ~Restore() { StatusViewer::SetTickSource(nullptr); }
    } restore;
    InstalledFontSettings settings = Settings(1, 1);
    settings.outlines = false;
    bool cancelled = false;
    EXPECT_THROW(ReadInstalledFont(Entry(kDejaVu), settings, &cancelled), std::bad_alloc);
    EXPECT_FALSE(cancelled);
}

// Hostile composites are left out before FreeType loads them, in both the
// outline and the picture passes, and named: a lattice over an empty glyph
// (16^7 component paths, no point) and glyphs of one component each of a
// glyph of 30,000 points, past what the outlines of a font of its size may
// hold; and CFF and Type 1 glyphs of 30,000 points each, drawn by
// subroutines, past it too, with or without the outlines kept. The rest are
// read as FreeType reads them.
TEST(InstalledFontReader, HostileCompositesAreLeftOutBeforeFreeTypeLoadsThem)
{
    const fs::path hostile = fs::path(PM_TEST_DATA) / "hostile";
    const struct
    {
        const char* file;
        std::vector<size_t> leftOut;
        const char* named;
    } cases[] = {
        {"lattice-empty.ttf", {2, 3, 4, 5}, "and may be empty: L1, L2, L3, L4."},
        {"components-2k.ttf", {35, 1200, 2001}, "The outlines of 1967 glyphs, from glyph 35 on, were left out"},
        // Faces without glyph records: the points counted as FreeType loads
        // the glyphs (at the em with outlines, else at the first size).
        {"subrs-points.otf", {35, 600}, "The outlines of 566 glyphs, from p034 on, were left out"},
        {"subrs-points.pfa", {35, 600}, "The outlines of 566 glyphs, from p034 on, were left out"},
    };
    for (const auto& c : cases)
        for (const bool outlines : {true, false})
        {
            SCOPED_TRACE(std::string(c.file) + (outlines ? " with outlines" : ""));
            InstalledFontSettings settings = Settings(1, 1);
            settings.sizes = {9};
            settings.outlines = outlines;
            const std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(hostile / c.file), settings);
            ASSERT_TRUE(data);
            EXPECT_NE(data->leftOut.find(c.named), std::string::npos) << data->leftOut;
            EXPECT_NE(InstalledFontFailureText(*data).find(c.named), std::string::npos);
            for (const size_t g : c.leftOut)
            {
                EXPECT_TRUE(data->glyphs[g].outline.IsEmpty()) << g;
                for (const auto& size : data->bitmaps)
                    EXPECT_EQ(size[g].pixelSize, 0) << g;
            }
            // The glyph before them is read: rendered (or its failure told)
            // and, asked for, its outline kept.
            const size_t kept = c.leftOut.front() - 1;
            const bool failed = std::any_of(data->failures.begin(), data->failures.end(),
                                            [&](const InstalledGlyphFailure& f) { return f.glyph == int32_t(kept); });
            EXPECT_TRUE(failed || data->bitmaps[0][kept].pixelSize != 0) << kept;
            EXPECT_EQ(data->glyphs[kept].outline.IsEmpty(), !outlines || c.leftOut.front() == 2);
        }
}

// A glyph's picture costs its points once for every row it covers (FreeType
// passes over the whole outline for each band of rows it draws): letters
// made of a glyph of 30,000 points reaching hundreds of em-heights, which
// took FreeType's smooth renderer half a minute each, are left empty at
// every size and depth and named in the one message, and a sample that
// needs them is not drawn. Real faces of each kind, at sizes small and
// large, lose no glyph to it.
TEST(InstalledFontReader, APicturesWorkIsBoundedByItsPointsForEachRowAndItsBandsInGreys)
{
    const fs::path far =
        fs::path(PM_SOURCE_DIR) / "fuzz" / "corpus" / "formats_installed_font" / "regress-glyphs-reaching-far-past-their-em.ttf";
    ASSERT_TRUE(fs::exists(far));
    for (const int depth : {1, 4})
    {
        SCOPED_TRACE(depth);
        InstalledFontSettings settings = Settings(depth == 1 ? 1 : 2, depth);
        settings.sizes = {5, 12};
        const std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(far), settings);
        ASSERT_TRUE(data);
        ASSERT_FALSE(data->overworked.empty());
        for (const InstalledGlyphFailure& f : data->overworked)
        {
            const size_t size = f.pixelSize == data->pixelSizes[0] ? 0 : 1;
            EXPECT_EQ(data->bitmaps[size][static_cast<size_t>(f.glyph)].pixelSize, 0) << f.glyph;
        }
        // The letters A to C are glyphs 2 to 4.
        for (const int32_t letter : {2, 3, 4})
            EXPECT_TRUE(std::any_of(data->overworked.begin(), data->overworked.end(),
                                    [letter](const InstalledGlyphFailure& f) { return f.glyph == letter; }))
                << letter;
        const std::string told = InstalledFontFailureText(*data);
        constexpr const char* kTold = "These glyphs would cost more to draw than a font of this file's size";
        EXPECT_NE(told.find(kTold), std::string::npos) << told;
        EXPECT_EQ(told.find(kTold), told.rfind(kTold)) << told;
    }
    for (const bool antialiased : {false, true})
    {
        CInstalledFontSampler sampler(far, 0);
        SInstalledSample sample;
        EXPECT_FALSE(sampler.Render("ABC", 16, antialiased, 400, sample));
        EXPECT_EQ(sampler.Refusal(), kSampleGlyphsPastLimits);
    }

    // Letters of a glyph of a hundred crossing bars, 32 em-heights tall:
    // few points, but in black and white every row's crossing edges are
    // sorted again, and in greys every row is crowded with cells, so
    // FreeType draws it in thin bands, each walking every bar over all its
    // rows. Each picture would cost more than its size may.
    const fs::path crowded = fs::path(PM_TEST_DATA) / "hostile" / "rows-crowded.ttf";
    ASSERT_TRUE(fs::exists(crowded));
    for (const int depth : {1, 8})
    {
        SCOPED_TRACE(depth);
        InstalledFontSettings settings = Settings(depth == 1 ? 1 : 2, depth);
        settings.sizes = {12};
        const std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(crowded), settings);
        ASSERT_TRUE(data);
        // The bars are glyph 1, the letters glyphs 2 to 53: a few may be drawn.
        EXPECT_GE(data->overworked.size(), 50U) << InstalledFontFailureText(*data);
        for (const InstalledGlyphFailure& f : data->overworked)
            EXPECT_EQ(data->bitmaps[0][static_cast<size_t>(f.glyph)].pixelSize, 0) << f.glyph;
        EXPECT_EQ(data->bitmaps[0][0].pixelSize, data->pixelSizes[0]) << "the .notdef triangle is drawn";
        CInstalledFontSampler sampler(crowded, 0);
        SInstalledSample sample;
        EXPECT_FALSE(sampler.Render("ABCD", 16, depth != 1, 400, sample));
        EXPECT_EQ(sampler.Refusal(), kSampleGlyphsPastLimits);
    }

    // 1,500 letters of a square 32 em-heights a side: four points each, but
    // at 36 points (48 pixels) a picture of 2.4 million pixels. The pictures
    // a size keeps stay within its budget, repeated ones too.
    const fs::path large = fs::path(PM_TEST_DATA) / "hostile" / "pictures-far-past-the-em.ttf";
    ASSERT_TRUE(fs::exists(large));
    for (const int depth : {1, 8})
    {
        SCOPED_TRACE(depth);
        InstalledFontSettings settings = Settings(depth == 1 ? 1 : 2, depth);
        settings.sizes = {36};
        const std::unique_ptr<InstalledFontData> data = ReadInstalledFont(Entry(large), settings);
        ASSERT_TRUE(data);
        uint64_t kept = 0;
        for (const InstalledGlyphBitmap& b : data->bitmaps[0])
            kept += b.bytes.size();
        EXPECT_LT(kept, uint64_t{64} << 20);
        EXPECT_GT(data->overworked.size(), 1400U);
    }

    const fs::path real[] = {
        kDejaVu,
        "/usr/share/fonts/opentype/urw-base35/C059-BdIta.otf",
        "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
    };
    for (const fs::path& file : real)
        for (const int depth : {1, 8})
        {
            SCOPED_TRACE(file.string() + " at depth " + std::to_string(depth));
            ASSERT_TRUE(fs::exists(file)) << "the font is not installed";
            InstalledFontSettings settings = Settings(depth == 1 ? 1 : 2, depth);
            settings.sizes = {4, 72};
            InstalledFontEntry entry = Entry(file);
            entry.type = file.extension() == ".t1" ? 2 : 4;
            const std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings);
            ASSERT_TRUE(data);
            EXPECT_TRUE(data->overworked.empty()) << InstalledFontFailureText(*data);
            CInstalledFontSampler sampler(file, 0);
            SInstalledSample sample;
            EXPECT_TRUE(sampler.Render("AaBbQqgj", 144, depth != 1, 2000, sample)) << sampler.Refusal();
        }
}
