// Smooth tracing of convex bitmaps: the letters "O" and "a" of the X core
// fonts 6x13, 9x15 and 10x20 (read by the PCF reader), filled discs and
// rounded rectangles, at the default tracer settings. A digitally convex
// bitmap gives a contour that turns one way only, and every traced glyph
// rasterised again at its size gives its bitmap back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "formats/CPCFConverter.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/STracingOptions.h"
#include "pixmap/CPixMap.h"

namespace {

struct Vec
{
    double x = 0, y = 0;
};
Vec operator-(Vec a, Vec b)
{
    return Vec{a.x - b.x, a.y - b.y};
}
double Cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}
double Length(Vec a)
{
    return std::hypot(a.x, a.y);
}

// One closed contour of a traced outline: its flattened points, curves cut
// into 32 chords each.
using Ring = std::vector<Vec>;

std::vector<Ring> Flatten(const COutlineContour& c)
{
    std::vector<Ring> rings;
    const std::vector<SOutlinePoint>& pts = c.Points();
    for (size_t i = 0; i < pts.size(); ++i) {
        const SOutlinePoint& p = pts[i];
        const Vec end{double(p.x), double(p.y)};
        if (p.type == kOutlineMove || rings.empty()) {
            rings.push_back(Ring{end});
        } else if (p.type == kOutlineCurve && i + 2 < pts.size()) {
            const Vec a = rings.back().back();
            const Vec c1{double(pts[i + 1].x), double(pts[i + 1].y)},
                c2{double(pts[i + 2].x), double(pts[i + 2].y)};
            for (int k = 1; k <= 32; ++k) {
                const double t = k / 32.0, u = 1 - t;
                rings.back().push_back(
                    Vec{u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x,
                        u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y});
            }
            i += 2;
        } else {
            rings.back().push_back(end);
        }
    }
    // Closed rings end on their first point; drop repeated points.
    for (Ring& r : rings) {
        Ring clean;
        for (const Vec& v : r)
            if (clean.empty() || Length(v - clean.back()) > 1e-9)
                clean.push_back(v);
        while (clean.size() > 1 && Length(clean.back() - clean.front()) < 1e-9)
            clean.pop_back();
        r = clean;
    }
    return rings;
}

double SignedArea(const Ring& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i)
        a += Cross(r[i], r[(i + 1) % r.size()]);
    return a / 2;
}

// How far the ring turns against its own direction: the largest turn, in
// degrees, between successive chords that goes the other way than the
// ring's orientation (0 for a convex ring), and the total of such turns.
struct Turning
{
    double worst = 0;
    double total = 0;
    size_t at = 0;
};

Turning ReverseTurning(const Ring& r)
{
    Turning t;
    const double sense = SignedArea(r) > 0 ? 1.0 : -1.0;
    const size_t n = r.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec a = r[(i + n - 1) % n], b = r[i], c = r[(i + 1) % n];
        const Vec u = b - a, v = c - b;
        const double angle = std::atan2(Cross(u, v), u.x * v.x + u.y * v.y) * 180.0 / M_PI * sense;
        if (angle < 0) {
            t.total -= angle;
            if (-angle > t.worst) {
                t.worst = -angle;
                t.at = i;
            }
        }
    }
    return t;
}

std::string Describe(const COutlineContour& c)
{
    std::ostringstream s;
    for (const SOutlinePoint& p : c.Points())
        s << "[" << int(p.type) << " " << p.x << "," << p.y << "] ";
    return s.str();
}

uint32_t InkAt(const CPixMap* pix, int32_t x, int32_t y)
{
    if (pix == nullptr || pix->IsEmpty())
        return 0;
    const PixRect& b = pix->Bounds();
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        return 0;
    return pix->GetPixel(x, y) != 0 ? 1 : 0;
}

// The pixels in which the two bitmaps differ, as rows of text ('+' only in
// the traced one, '-' only in the source, '#' both).
int32_t Differing(const CPixMap& source, const CPixMap* traced, std::string* picture)
{
    PixRect r = source.Bounds();
    if (traced != nullptr && !traced->IsEmpty()) {
        const PixRect& t = traced->Bounds();
        r = PixRect{std::min(r.left, t.left), std::min(r.top, t.top), std::max(r.right, t.right),
                    std::max(r.bottom, t.bottom)};
    }
    int32_t differing = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t a = InkAt(&source, x, y), b = InkAt(traced, x, y);
            differing += a != b ? 1 : 0;
            if (picture)
                *picture += a && b ? '#' : a ? '-' : b ? '+' : '.';
        }
        if (picture)
            *picture += '\n';
    }
    return differing;
}

class CodePages
{
  public:
    CodePages()
    {
        if (CodePageArray::Global())
            return;
        mPages = std::make_unique<CodePageArray>();
        mPages->AddBuiltInCodePages();
        mPages->ResolveDefaults();
        mPages->RecomputeScripts();
    }

  private:
    std::unique_ptr<CodePageArray> mPages;
};

struct Traced
{
    COutlineContour outline;
    std::vector<Ring> rings;
    int32_t differing = 0;
    std::string picture;
};

void TraceAndRasterise(const CPixMap& source, int32_t ppm, Traced& t)
{
    const STracingOptions defaults;
    ASSERT_TRUE(t.outline.TraceSmooth(source, ppm, ppm, 1000.0, defaults, true));
    CBlackWhiteRasterizer mono;
    std::unique_ptr<CPixMap> back(t.outline.Render(ppm, ppm, 0, &mono, true, 0));
    t.differing = Differing(source, back.get(), &t.picture);
    t.rings = Flatten(t.outline);
}

// A 1-bit pixmap of the pixels whose centres (x + 0.5, y + 0.5) satisfy the
// test, in a w x h box at (10, -20).
template <typename Inside> std::unique_ptr<CPixMap> Shape(int32_t w, int32_t h, Inside inside)
{
    auto pix = std::make_unique<CPixMap>(PixRect{10, -20, 10 + w, -20 + h}, 1, nullptr, 0, nullptr, false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pix->SetPixel(10 + x, -20 + y, inside(x + 0.5, y + 0.5) ? 1 : 0);
    return pix;
}

// The most a traced contour of a convex bitmap may turn against itself, in
// degrees over the whole contour (the rounding of its points to whole units).
constexpr double kMostReverseTurning = 1.0;

std::unique_ptr<CBmpFont> ReadXFont(const char* file)
{
    const std::filesystem::path path = std::filesystem::path("/usr/share/fonts/X11/misc") / file;
    EXPECT_TRUE(std::filesystem::exists(path)) << path << " (package xfonts-base)";
    CPCFConverter reader;
    std::unique_ptr<CBmpFont> font(reader.ImportPath(path));
    EXPECT_NE(font, nullptr) << path << ": " << reader.GetLastReadError();
    return font;
}

struct FontCase
{
    const char* file;
    int32_t ppm;
};
const FontCase kFonts[] = {{"6x13.pcf.gz", 13}, {"9x15.pcf.gz", 15}, {"10x20.pcf.gz", 20}};

} // namespace

// "O" and "o" of the X fonts are rings of one or two pixels whose outer
// boundary and hole are both digitally convex: every traced contour turns
// one way only, and the outline gives the bitmap back.
TEST(TraceConvex, RoundLettersOfThreeXFontsTurnOneWay)
{
    CodePages pages;
    for (const FontCase& f : kFonts) {
        std::unique_ptr<CBmpFont> font = ReadXFont(f.file);
        ASSERT_NE(font, nullptr);
        for (const char* name : {"O", "o"}) {
            SCOPED_TRACE(std::string(f.file) + " " + name);
            CGlyph* glyph = font->GetGlyphByName(name, true);
            ASSERT_NE(glyph, nullptr);
            CPixMap work;
            font->SetupPixMap(work);
            glyph->GetPixMap(work, false);
            Traced t;
            TraceAndRasterise(work, f.ppm, t);
            EXPECT_EQ(t.differing, 0) << t.picture;
            ASSERT_EQ(t.rings.size(), 2u) << Describe(t.outline);
            for (const Ring& r : t.rings) {
                const Turning turn = ReverseTurning(r);
                EXPECT_LE(turn.total, kMostReverseTurning)
                    << "turns back by up to " << turn.worst << " degrees\n"
                    << Describe(t.outline);
            }
            // The outer contour holds the hole: both are closed and the
            // outer one is the larger.
            EXPECT_GT(std::fabs(SignedArea(t.rings[0])), std::fabs(SignedArea(t.rings[1])));
        }
    }
}

// Filled discs and rounded rectangles: every traced contour is convex and
// renders back to its pixels.
TEST(TraceConvex, ConvexShapesTurnOneWay)
{
    struct Case
    {
        std::string name;
        std::unique_ptr<CPixMap> pix;
        int32_t ppm;
    };
    std::vector<Case> cases;
    for (double r : {1.5, 2.5, 3.0, 4.2, 5.5}) {
        const auto n = static_cast<int32_t>(std::ceil(2 * r)) + 2;
        const double c = n / 2.0;
        cases.push_back(
            {"disc " + std::to_string(r),
             Shape(n, n, [&](double x, double y) { return (x - c) * (x - c) + (y - c) * (y - c) <= r * r; }),
             16});
    }
    struct Rounded
    {
        int32_t w, h;
        double radius;
    };
    for (const Rounded& rr :
         {Rounded{12, 8, 2.0}, Rounded{9, 15, 3.5}, Rounded{6, 6, 1.5}, Rounded{30, 4, 1.5}}) {
        cases.push_back({"rounded " + std::to_string(rr.w) + "x" + std::to_string(rr.h) + " r " +
                             std::to_string(rr.radius),
                         Shape(rr.w + 2, rr.h + 2,
                               [&](double x, double y) {
                                   // The box [1, 1 + w] x [1, 1 + h] with rounded corners.
                                   const double cx = std::clamp(x, 1 + rr.radius, 1 + rr.w - rr.radius);
                                   const double cy = std::clamp(y, 1 + rr.radius, 1 + rr.h - rr.radius);
                                   return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rr.radius * rr.radius;
                               }),
                         16});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t;
        TraceAndRasterise(*c.pix, c.ppm, t);
        EXPECT_EQ(t.differing, 0) << t.picture;
        ASSERT_EQ(t.rings.size(), 1u) << Describe(t.outline);
        const Turning turn = ReverseTurning(t.rings[0]);
        EXPECT_LE(turn.total, kMostReverseTurning) << "turns back by up to " << turn.worst << " degrees\n"
                                                   << t.picture << Describe(t.outline);
    }
}

// "a" is not convex, but its bowl is drawn like "O": traced at the
// default settings it gives its bitmap back in every font.
TEST(TraceConvex, LetterAGivesItsBitmapBack)
{
    CodePages pages;
    for (const FontCase& f : kFonts) {
        SCOPED_TRACE(f.file);
        std::unique_ptr<CBmpFont> font = ReadXFont(f.file);
        ASSERT_NE(font, nullptr);
        CGlyph* glyph = font->GetGlyphByName("a", true);
        ASSERT_NE(glyph, nullptr);
        CPixMap work;
        font->SetupPixMap(work);
        glyph->GetPixMap(work, false);
        Traced t;
        TraceAndRasterise(work, f.ppm, t);
        EXPECT_EQ(t.differing, 0) << t.picture;
        // The outer contour and the bowl's counter.
        EXPECT_EQ(t.rings.size(), 2u) << Describe(t.outline);
    }
}

// Real pockets stay: an L, a T and a notched block keep their inner corners
// (the outline turns back there by about a right angle each) and give their
// pixels back.
TEST(TraceConvex, InnerCornersOfConcaveShapesStay)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<CPixMap> pix;
        int32_t pockets; // inner corners
    } cases[] = {
        {"L",
         Shape(8, 9, [](double x, double y) { return x > 1 && x < 7 && y > 1 && y < 8 && (x < 3 || y > 6); }),
         1},
        {"T",
         Shape(9, 9,
               [](double x, double y) {
                   return x > 1 && x < 8 && y > 1 && y < 8 && (y < 3 || (x > 4 && x < 5));
               }),
         2},
        {"notch",
         Shape(9, 7,
               [](double x, double y) {
                   return x > 1 && x < 8 && y > 1 && y < 6 && !(x > 4 && x < 5 && y < 3);
               }),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t;
        TraceAndRasterise(*c.pix, 16, t);
        EXPECT_EQ(t.differing, 0) << t.picture;
        ASSERT_EQ(t.rings.size(), 1u) << Describe(t.outline);
        const Turning turn = ReverseTurning(t.rings[0]);
        EXPECT_GT(turn.total, 60.0 * c.pockets) << t.picture << Describe(t.outline);
    }
}
