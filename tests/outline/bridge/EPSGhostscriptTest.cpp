// EPS outlines against Ghostscript: our EPS export renders in Ghostscript to
// the pixels of our own rasteriser, and EPS files written by FontForge and by
// Ghostscript read into outlines that fill what Ghostscript fills.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/engine/CONTOUR.h"
#include "outline/files/EPSContours.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"
#include "tests/common/RunCommand.h"

namespace {

namespace fs = std::filesystem;

// The two fonts exercise different curve kinds: TrueType outlines hold quadratic curves, Type 1
// outlines cubic ones, so both Decomposer::Conic and Decomposer::Cubic get used.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kNimbus = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
// These characters are also pasted into a single-quoted Python string inside a script, so a quote
// or a backslash here would break that script.
const char* const kGlyphs = "aegOQRS&8%@";

// The directory name carries the process id, so test processes running side by side do not
// overwrite each other's files. The static initialiser empties and creates the directory on the
// first call; later calls return the same path and keep what is in it.
fs::path Scratch()
{
    static const fs::path dir = [] {
        auto p = fs::temp_directory_path() / ("pm_eps_gs_" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    return dir;
}

// A 1-bit ink map, row 0 at the top.
struct Ink
{
    // Row by row, one byte per pixel, holding 1 for ink and 0 for none; Count() depends on this,
    // as it adds the bytes up.
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bits;
    // Positions outside the map read as no ink, which lets OnEdge probe all neighbours of a border
    // pixel without range checks.
    bool At(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && bits[static_cast<size_t>(y * width + x)] != 0;
    }
    int64_t Count() const
    {
        int64_t n = 0;
        for (uint8_t b : bits)
            n += b;
        return n;
    }
    // The box of the ink: left, top, right, bottom (exclusive).
    std::array<int32_t, 4> Box() const
    {
        // The box starts inside out so that the first ink pixel sets all four sides: a lone pixel
        // at (3, 5) gives 3, 5, 4, 6. A map without ink returns width, height, 0, 0.
        std::array<int32_t, 4> b{width, height, 0, 0};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (At(x, y))
                    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
        return b;
    }
};

// Ghostscript's rendering of an EPS file cropped to its box.
Ink Ghostscript(const fs::path& eps, double dpi)
{
    const fs::path png = eps.string() + ".png";
    // With -dEPSCrop the page is the bounding box of the file, so the map's corner is the box
    // corner that Ours subtracts. The pngmono device writes one bit per pixel without grey levels,
    // and 2>&1 puts Ghostscript's messages into the failure text.
    const std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pngmono -r" + std::to_string(dpi) +
                                " -dEPSCrop -sOutputFile='" + png.string() + "' '" + eps.string() + "' 2>&1";
    std::string output;
    // A failed run is recorded but does not return here. If no PNG can be read, the map stays 0 by
    // 0, and the callers stop on their own check for ink.
    EXPECT_EQ(pmtest::RunCommand(command, &output), 0) << output;
    CPixMap pix;
    Ink ink;
    if (ReadPixMapFromPNGFile(png, pix) != kPngOK)
        return ink;
    ink.width = pix.Width();
    ink.height = pix.Height();
    ink.bits.resize(static_cast<size_t>(ink.width) * static_cast<size_t>(ink.height));
    for (int32_t y = 0; y < ink.height; ++y)
        for (int32_t x = 0; x < ink.width; ++x) {
            // The pixmap's bounds need not start at zero, so its left and top are added to reach
            // the pixel.
            const RGBAColor c = pix.GetPixelColor(pix.Bounds().left + x, pix.Bounds().top + y);
            // The three channels sum to 0 for black and 765 for white, so 384 splits the range
            // about in half.
            ink.bits[static_cast<size_t>(y * ink.width + x)] = c.Red() + c.Green() + c.Blue() < 384 ? 1 : 0;
        }
    return ink;
}

// Our monochrome rendering of an outline (y up) on the page Ghostscript
// makes of the box: point p lands at (p - box corner) x scale pixels.
Ink Ours(const COutlineContour& outline, double llx, double lly, double scale, int32_t width, int32_t height)
{
    Ink ink;
    ink.width = width;
    ink.height = height;
    ink.bits.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    FT_Outline raster;
    // An inside-out box: any real point is below the left and top values and above the right and
    // bottom ones, so the first point replaces all four.
    PixRect bounds{INT_MAX, INT_MAX, static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000001)};
    // FreeType outlines count in 1/64 pixel, hence the factor 64. At 10 dpi the scale is 10 / 72,
    // which makes one font unit about 8.9 of these steps.
    const SContourTransform t{scale * 64, scale * 64, 0};
    // On failure the map keeps the page size but holds no ink, so the comparison reports
    // Ghostscript's ink as missing.
    if (!outline.BuildRasterOutline(t, raster, bounds, 0))
        return ink;
    // The record comes moved to its pixel box (left, top: the smallest x and y).
    FT_Outline_Translate(&raster, static_cast<FT_Pos>(std::lround((bounds.left - llx * scale) * 64)),
                         static_cast<FT_Pos>(std::lround((bounds.top - lly * scale) * 64)));
    CBlackWhiteRasterizer bw;
    std::unique_ptr<CPixMap> pix(bw.Render(raster, PixRect{0, 0, width, height}));
    // Freed before the null check, so the outline is released whether or not rendering gave a
    // pixmap.
    FreeRasterOutline(raster);
    if (!pix)
        return ink;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ink.bits[static_cast<size_t>(y * width + x)] = pix->GetPixel(x, y) != 0 ? 1 : 0;
    return ink;
}

// A pixel lies on an edge when a neighbour (8 around) differs from it in either map.
bool OnEdge(const Ink& a, int32_t x, int32_t y)
{
    // Ink that touches the border of the map counts as an edge too, because At reads no ink beyond
    // it.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (a.At(x + dx, y + dy) != a.At(x, y))
                return true;
    return false;
}

// Glyph outlines of a font file in font units (FreeType, unscaled).
struct Decomposer
{
    // Borrowed from the caller; it must outlive the FT_Outline_Decompose call that fills it.
    COutlineContour* c;
    static SIntPoint P(const FT_Vector* v) { return {static_cast<int32_t>(v->x), static_cast<int32_t>(v->y)}; }
    // The callbacks are static because FreeType takes plain function pointers; the Decomposer
    // comes back through the user pointer. Each returns 0, since any other value would make
    // FreeType abandon the outline.
    static int Move(const FT_Vector* to, void* u)
    {
        SIntPoint p = P(to);
        static_cast<Decomposer*>(u)->c->AddSegment(kOutlineMove, &p);
        return 0;
    }
    static int Line(const FT_Vector* to, void* u)
    {
        SIntPoint p = P(to);
        static_cast<Decomposer*>(u)->c->AddSegment(kOutlineLine, &p);
        return 0;
    }
    static int Conic(const FT_Vector* control, const FT_Vector* to, void* u)
    {
        // A quadratic curve is stored as its off-curve control point followed by the end point,
        // which is added as an ordinary line point.
        SIntPoint a = P(control), b = P(to);
        static_cast<Decomposer*>(u)->c->AddSegment(kOutlineOffCurve, &a);
        static_cast<Decomposer*>(u)->c->AddSegment(kOutlineLine, &b);
        return 0;
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u)
    {
        // FreeType passes the two control points first, but the segment is handed over with its
        // end point in front.
        SIntPoint seg[3] = {P(to), P(c1), P(c2)};
        static_cast<Decomposer*>(u)->c->AddSegment(kOutlineCurve, seg);
        return 0;
    }
};

// A character that fails to load is skipped, which would shift the later entries. The caller
// therefore compares the number of outlines with the number of characters before it pairs them by
// index.
std::vector<COutlineContour> GlyphOutlines(const char* path, const char* chars)
{
    std::vector<COutlineContour> out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        for (const char* ch = chars; *ch != 0; ++ch) {
            // FT_LOAD_NO_SCALE leaves the points in whole font units, so P can narrow them to
            // 32-bit integers without losing fractions.
            if (FT_Load_Char(face, static_cast<FT_ULong>(*ch), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
                continue;
            COutlineContour c(face->units_per_EM);
            Decomposer d{&c};
            // The two trailing zeros are FreeType's shift and delta, so the coordinates arrive
            // unchanged.
            FT_Outline_Funcs funcs{&Decomposer::Move, &Decomposer::Line, &Decomposer::Conic, &Decomposer::Cubic, 0, 0};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
            out.push_back(c);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// The temporary stream is flushed and closed at the end of the statement, so an external program
// started next sees the complete file.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Returns null when the file cannot be opened, leaving info as the caller made it. The returned
// pointer takes ownership of the imported contour.
std::unique_ptr<CONTOUR> ImportFile(const fs::path& p, EPSImportInfo& info)
{
    std::filebuf file;
    if (file.open(p, std::ios::in | std::ios::binary) == nullptr)
        return nullptr;
    return std::unique_ptr<CONTOUR>(ImportEPSContours(&file, 1, 0, &info));
}

TEST(EPSGhostscript, ExportRendersAsOurRasteriser)
{
    for (const char* font : {kDejaVu, kNimbus}) {
        const auto glyphs = GlyphOutlines(font, kGlyphs);
        ASSERT_EQ(glyphs.size(), std::strlen(kGlyphs)) << font;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            CONTOUR contour(1);
            // The outline's own units per em are passed because the box below comes from the
            // contour while Ours draws the outline; both must share one coordinate system.
            glyphs[i].ToCONTOUR(&contour, glyphs[i].GetUnitsPerEm(), true);
            std::stringbuf text(std::ios::out);
            ASSERT_EQ(WriteContourEPS(&text, nullptr, &contour, 0), 1);
            const fs::path eps = Scratch() / ("export_" + std::to_string(i) + ".eps");
            WriteText(eps, text.str());
            // Units become points, so an em of 2048 units is over 28 inches wide. At 10 dpi that
            // is about 284 pixels, large enough to have an interior and still quick to compare.
            const double dpi = 10;
            const Ink gs = Ghostscript(eps, dpi);
            ASSERT_GT(gs.Count(), 0) << eps;
            // Without a font the export writes the contour's units as points.
            const SRECT box = contour.GetBounds(0);
            const Ink ours = Ours(glyphs[i], box.xMin, box.yMin, dpi / 72, gs.width, gs.height);
            // Two rasterisers may round differently along an outline, so differences there are
            // only counted for the message. A difference away from every edge means a wrong shape
            // or fill and fails the test.
            int64_t inner = 0, edges = 0;
            for (int32_t y = 0; y < gs.height; ++y)
                for (int32_t x = 0; x < gs.width; ++x)
                    if (gs.At(x, y) != ours.At(x, y))
                        (OnEdge(gs, x, y) || OnEdge(ours, x, y) ? edges : inner) += 1;
            EXPECT_EQ(inner, 0) << font << " glyph " << kGlyphs[i] << ": " << edges << " edge pixels differ";
        }
    }
}

// The ASSERT macros leave only this function, so the calling loop goes on to the next file after a
// failure.
void ExpectAgreement(const fs::path& eps, const std::string& what)
{
    EPSImportInfo info;
    auto contour = ImportFile(eps, info);
    ASSERT_TRUE(contour) << what;
    ASSERT_GT(contour->count, 0) << what;
    COutlineContour outline(1000);
    outline.AppendCONTOUR(contour.get(), 1000);
    const double dpi = 72;
    const Ink gs = Ghostscript(eps, dpi);
    const auto& h = info.header;
    // info.scale is the number of contour units per point. With a scale of 10, a box corner at 5
    // points lies at 50 units, and each unit covers 0.1 pixel, which puts one point on one pixel
    // at 72 dpi.
    const Ink ours = Ours(outline, h.llx * info.scale, h.lly * info.scale, dpi / 72 / info.scale, gs.width, gs.height);
    int64_t both = 0, either = 0;
    for (int32_t y = 0; y < gs.height; ++y)
        for (int32_t x = 0; x < gs.width; ++x) {
            both += gs.At(x, y) && ours.At(x, y);
            either += gs.At(x, y) || ours.At(x, y);
        }
    // Keeps the division below from having a zero divisor when both maps are blank.
    ASSERT_GT(either, 0) << what;
    // Shared ink divided by all ink: 980 common pixels out of 1000 inked in either map just pass.
    // The exact box check then catches a small overhang that this ratio would let through.
    EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.98) << what;
    EXPECT_EQ(gs.Box(), ours.Box()) << what;
}

TEST(EPSGhostscript, FontForgeAndGhostscriptFilesReadAsGhostscriptFills)
{
    const fs::path dir = Scratch() / "ff";
    fs::create_directories(dir);
    // Files are named by character code, g97.eps for a, which keeps characters such as & and % out
    // of paths and shell commands. The loop below must build the same names.
    const std::string script = "import fontforge\nf = fontforge.open('" + std::string(kNimbus) +
                               "')\nfor c in '" + kGlyphs + "':\n    f[ord(c)].export('" + dir.string() +
                               "/g%d.eps' % ord(c))\n";
    WriteText(dir / "export.py", script);
    std::string output;
    ASSERT_EQ(pmtest::RunCommand("fontforge -quiet -lang=py -script '" + (dir / "export.py").string() + "' 2>&1",
                                 &output),
              0)
        << output;
    for (const char* ch = kGlyphs; *ch != 0; ++ch) {
        const fs::path ff = dir / ("g" + std::to_string(static_cast<int>(*ch)) + ".eps");
        ExpectAgreement(ff, "FontForge " + std::string(1, *ch));
        // Ghostscript's own EPS writer, over FontForge's file.
        const fs::path gs = dir / ("gs" + std::to_string(static_cast<int>(*ch)) + ".eps");
        ASSERT_EQ(pmtest::RunCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=eps2write -sOutputFile='" + gs.string() +
                                         "' '" + ff.string() + "' 2>&1",
                                     &output),
                  0)
            << output;
        ExpectAgreement(gs, "eps2write " + std::string(1, *ch));
    }
}

TEST(EPSGhostscript, OutlineReaderFollowsTheFile)
{
    // The text has a line ahead of the %! header and no operator definitions, so the reader has to
    // find the header and know m, l and f by itself.
    auto read = [](const std::string& body, int32_t units) {
        std::stringbuf text("junk before\n%!PS-Adobe-3.0\n%%BoundingBox: 0 0 100 100\n%%EndProlog\n" + body);
        COutlineContour c;
        c.ReadEPS(&text, units);
        return c;
    };
    // Each point prints as type:x,y, where type 0 is a move and 1 a line.
    auto points = [](const COutlineContour& c) {
        std::string s;
        for (const auto& p : c.Points())
            s += std::to_string(p.type) + ":" + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        return s;
    };
    EXPECT_EQ(points(read("0 0 m 100 0 l 100 100 l f\n", 1)), "0:0,0 1:100,0 1:100,100 ");
    EXPECT_EQ(points(read("10 20 translate 0 0 m 100 0 l f\n", 1)), "0:10,20 1:110,20 ");
    // The later operator applies to the point first: 2 x (1 + 10) = 22 and 2 x (1 + 20) = 42. In
    // the opposite order below, 10 + 2 x 1 = 12 and 20 + 2 x 1 = 22.
    EXPECT_EQ(points(read("2 2 scale 10 20 translate 1 1 m f\n", 1)), "0:22,42 ");
    EXPECT_EQ(points(read("10 20 translate 2 2 scale 1 1 m f\n", 1)), "0:12,22 ");
    // Coordinates are multiplied by the units argument before they become integers: 0.5 x 32768 =
    // 16384.
    EXPECT_EQ(points(read("0.5 0.25 m f\n", 32768)), "0:16384,8192 ");
    // A path ended by n is not painted and adds nothing.
    EXPECT_TRUE(read("0 0 m 100 0 l n\n", 1).IsEmpty());
    // The second path has a line with one operand; this empties the whole outline, including the
    // first path that was already filled.
    EXPECT_TRUE(read("0 0 m 100 0 l f 0 0 m 5 l f\n", 1).IsEmpty());
    EXPECT_EQ(points(read("0 0 m f\n%%Trailer\n5 5 m f\n", 1)), "0:0,0 ");
    COutlineContour none;
    // A null stream gives an empty outline, yet the units per em are still taken over.
    none.ReadEPS(nullptr, 7);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetUnitsPerEm(), 7);
    // Written back, the outline reads as it was, closed by a line to its start.
    const COutlineContour square = read("0 0 m 100 0 l 100 100 l 0 100 l f\n", 1);
    auto text = square.WriteEPS();
    ASSERT_TRUE(text);
    COutlineContour back;
    back.ReadEPS(text->rdbuf(), 1);
    EXPECT_EQ(points(back), points(square) + "1:0,0 ");
}

} // namespace
