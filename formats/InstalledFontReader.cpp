#include "formats/InstalledFontReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TYPE1_TABLES_H

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFontTemplate.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphBatch.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/ColorTableArray.h"
#include "core/StatusViewer.h"
#include "formats/CompositeLimits.h"
#include "formats/FreeTypeMemoryPool.h"
#include "formats/InstalledFontFace.h"
#include "formats/InstalledFontReaderRepeats.h"
#include "formats/RenderedOutlineCache.h"
#include "formats/TrueTypeEmOutlines.h"

namespace
{
constexpr int32_t kEm = 1000;
constexpr int32_t kGlyphsPerReport = 32;

// FreeType with its memory from a pool of its own.
struct FreeTypeLibrary
{
    FreeTypeMemoryPool pool;
    FT_Library library = pool.Library();
};

struct FreeTypeFace
{
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

// v × ppem / units per em, halves away from zero.
int32_t Scale(int64_t v, int32_t ppem, int32_t unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    return static_cast<int32_t>(std::lround(static_cast<double>(v) * ppem / unitsPerEm));
}

// The text metrics of the face at ppem pixels per em, from its OS/2, post
// and hhea tables where it has them.
InstalledTextMetrics TextMetrics(FT_Face face, int32_t ppem)
{
    InstalledTextMetrics m;
    const int32_t upem = face->units_per_EM > 0 ? face->units_per_EM : kEm;
    auto s = [&](int64_t v) { return Scale(v, ppem, upem); };
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version != 0xFFFF)
    {
        m.ascent = s(os2->sTypoAscender);
        m.descent = s(os2->sTypoDescender);
        m.lineGap = s(os2->sTypoLineGap);
        m.weight = os2->usWeightClass;
        m.subscriptSizeX = s(os2->ySubscriptXSize);
        m.subscriptSizeY = s(os2->ySubscriptYSize);
        m.subscriptOffsetX = s(os2->ySubscriptXOffset);
        m.subscriptOffsetY = s(os2->ySubscriptYOffset);
        m.superscriptSizeX = s(os2->ySuperscriptXSize);
        m.superscriptSizeY = s(os2->ySuperscriptYSize);
        m.superscriptOffsetX = s(os2->ySuperscriptXOffset);
        m.superscriptOffsetY = s(os2->ySuperscriptYOffset);
        m.strikeoutSize = static_cast<uint32_t>(std::max(0, s(os2->yStrikeoutSize)));
        m.strikeoutPosition = s(os2->yStrikeoutPosition);
    }
    else
    {
        m.ascent = s(face->ascender);
        m.descent = s(face->descender);
        m.lineGap = s(int64_t(face->height) - face->ascender + face->descender);
        if (face->style_flags & FT_STYLE_FLAG_BOLD)
            m.weight = 700;
        m.strikeoutSize = static_cast<uint32_t>(std::max(0, s(face->underline_thickness)));
        m.strikeoutPosition = s(face->ascender) / 3;
    }
    m.maxCharWidth = s(hhea ? hhea->advance_Width_Max : face->max_advance_width);
    double italic = 0;
    if (post)
        italic = static_cast<double>(post->italicAngle) / 65536.0;
    else if (PS_FontInfoRec info; FT_Get_PS_Font_Info(face, &info) == 0)
        italic = static_cast<double>(info.italic_angle);
    m.italicAngle = static_cast<int32_t>(std::lround(italic * 10));
    m.underscoreSize = s(face->underline_thickness);
    m.underscorePosition = s(face->underline_position);
    return m;
}

// The outline points of a loaded glyph, integer parts only, as
// COutlineContour::AddSegment lists them: FreeType's decomposition of the
// outline into moves, lines and curves (FT_Outline_Decompose), walked here
// without a call per segment. The list is kept from glyph to glyph.
struct OutlineSink
{
    std::vector<SOutlinePoint> points;
    size_t used = 0; // points holds room for the most an outline can give

    // False for an outline FreeType's decomposition refuses.
    bool Take(const FT_Outline& outline)
    {
        // A contour of n points gives at most a move, two items a point
        // and a closing line.
        used = 0;
        const size_t most = 2 * static_cast<size_t>(std::max<short>(0, outline.n_points)) +
                            2 * static_cast<size_t>(std::max<short>(0, outline.n_contours));
        if (points.size() < most)
            points.resize(most);
        // Items are written through a local pointer: a store of a type byte
        // would otherwise make the compiler read the list's place again.
        SOutlinePoint* out = points.data();
        const auto Add = [&out](uint8_t type, FT_Pos x, FT_Pos y) {
            *out++ = SOutlinePoint{type, 0, static_cast<int32_t>(x >> 6), static_cast<int32_t>(y >> 6)};
        };
        const auto Conic = [&Add](const FT_Vector& control, FT_Pos x, FT_Pos y) {
            Add(kOutlineOffCurve, control.x, control.y);
            Add(kOutlineLine, x, y);
        };
        const bool taken = Walk(outline, Add, Conic);
        used = static_cast<size_t>(out - points.data());
        return taken;
    }

    template <typename AddItem, typename AddConic>
    static bool Walk(const FT_Outline& outline, const AddItem& Add, const AddConic& Conic)
    {
        // The outline's fields in locals, read once.
        const FT_Vector* const pts = outline.points;
        const auto* const tags = outline.tags;
        const short* const contours = outline.contours;
        const int32_t points = outline.n_points, contourCount = outline.n_contours;
        const auto tag = [tags](int32_t i) { return FT_CURVE_TAG(tags[i]); };
        int32_t last = -1;
        for (int32_t n = 0; n < contourCount; ++n)
        {
            const int32_t first = last + 1;
            last = contours[n];
            if (last < first || last >= points)
                return false;
            int32_t limit = last;
            FT_Vector start = pts[first];
            const FT_Vector end = pts[last];
            if (tag(first) == FT_CURVE_TAG_CUBIC)
                return false;
            int32_t i = first;
            if (tag(first) == FT_CURVE_TAG_CONIC)
            {
                // Starts at the last point when it is on the curve, else midway.
                if (tag(last) == FT_CURVE_TAG_ON)
                {
                    start = end;
                    --limit;
                }
                else
                {
                    start.x = (start.x + end.x) / 2;
                    start.y = (start.y + end.y) / 2;
                }
                --i;
            }
            Add(kOutlineMove, start.x, start.y);
            bool closed = false;
            while (i < limit && !closed)
            {
                ++i;
                const int t = tag(i);
                if (t == FT_CURVE_TAG_ON)
                {
                    Add(kOutlineLine, pts[i].x, pts[i].y);
                    continue;
                }
                if (t == FT_CURVE_TAG_CONIC)
                {
                    FT_Vector control = pts[i];
                    for (;;)
                    {
                        if (i >= limit)
                        {
                            Conic(control, start.x, start.y);
                            closed = true;
                            break;
                        }
                        ++i;
                        const FT_Vector v = pts[i];
                        const int u = tag(i);
                        if (u == FT_CURVE_TAG_ON)
                        {
                            Conic(control, v.x, v.y);
                            break;
                        }
                        if (u != FT_CURVE_TAG_CONIC)
                            return false;
                        Conic(control, (control.x + v.x) / 2, (control.y + v.y) / 2);
                        control = v;
                    }
                    continue;
                }
                // Two cubic controls, then the end (the start when the contour ends).
                if (i + 1 > limit || tag(i + 1) != FT_CURVE_TAG_CUBIC)
                    return false;
                i += 2;
                const FT_Vector to = i <= limit ? pts[i] : start;
                Add(kOutlineCurve, to.x, to.y);
                Add(kOutlineCurve, pts[i - 2].x, pts[i - 2].y);
                Add(kOutlineCurve, pts[i - 1].x, pts[i - 1].y);
                closed = i > limit;
            }
            if (!closed)
                Add(kOutlineLine, start.x, start.y);
        }
        return true;
    }
};

// The glyph slot's advance, rounded to pixels.
void TakeAdvance(FT_GlyphSlot slot, InstalledGlyphBitmap& out)
{
    out.metrics.cellIncX = static_cast<int16_t>(std::clamp<FT_Pos>((slot->advance.x + 32) >> 6, -32768, 32767));
    out.metrics.cellIncY = static_cast<int16_t>(std::clamp<FT_Pos>((slot->advance.y + 32) >> 6, -32768, 32767));
}

// The glyph slot's bitmap box, its place and the advance.
void TakeBox(FT_GlyphSlot slot, InstalledGlyphBitmap& out)
{
    out.metrics.blackBoxX = static_cast<int32_t>(slot->bitmap.width);
    out.metrics.blackBoxY = static_cast<int32_t>(slot->bitmap.rows);
    out.metrics.originX = slot->bitmap_left;
    out.metrics.originY = slot->bitmap_top;
    TakeAdvance(slot, out);
}

// The pixels a picture of ours keeps (its rows padded to 32 bits).
uint64_t KeptPixels(const InstalledGlyphBitmap& bitmap)
{
    return bitmap.bytes.size() * (bitmap.depth == 1 ? 8 : 1);
}

// The rendered bitmap of the glyph slot in our layout; false when its pixels
// cannot be taken.
bool TakeBitmap(FT_GlyphSlot slot, int32_t depth, CBlockArena& store, InstalledGlyphBitmap& out)
{
    const FT_Bitmap& bm = slot->bitmap;
    TakeBox(slot, out);
    if (bm.width == 0 || bm.rows == 0)
        return true;
    // Strikes of 2 or 4 bits a pixel (and any other mode) become a byte a
    // pixel of num_grays levels first.
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    struct Release
    {
        FT_Library library;
        FT_Bitmap* bitmap;
        ~Release() { FT_Bitmap_Done(library, bitmap); }
    } release{slot->library, &converted};
    const FT_Bitmap* source = &bm;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (FT_Bitmap_Convert(slot->library, &bm, &converted, 1) != 0 || converted.width != bm.width ||
            converted.rows != bm.rows)
            return false;
        source = &converted;
    }
    const bool mono = source->pixel_mode == FT_PIXEL_MODE_MONO;
    const uint32_t pitch = static_cast<uint32_t>(std::abs(source->pitch));
    if (!source->buffer || pitch < (mono ? (source->width + 7) / 8 : source->width))
        return false;
    const int32_t top = mono ? 1 : std::max(1, source->num_grays - 1);

    const int32_t width = static_cast<int32_t>(bm.width);
    const int32_t bits = depth == 1 ? width : 8 * width;
    const size_t rowBytes = static_cast<size_t>(4 * ((bits + 31) / 32));
    const size_t size = rowBytes * bm.rows;
    auto* bytes = static_cast<uint8_t*>(store.Allocate(size, 4));
    std::memset(bytes, 0, size);
    out.bytes = {bytes, size};
    const int32_t levels = depth == 2 ? 5 : depth == 4 ? 17 : 256;
    for (uint32_t r = 0; r < bm.rows; ++r)
    {
        // A negative pitch stores the rows from the bottom.
        const uint32_t stored = source->pitch < 0 ? bm.rows - 1 - r : r;
        const uint8_t* src = source->buffer + static_cast<size_t>(stored) * pitch;
        uint8_t* dst = bytes + r * rowBytes;
        if (depth == 1)
        {
            if (mono)
            {
                // Most rows are a byte or two: copied without a call.
                const size_t bytes = (bm.width + 7) / 8;
                if (bytes <= 2)
                {
                    dst[0] = src[0];
                    if (bytes == 2)
                        dst[1] = src[1];
                }
                else
                    std::memcpy(dst, src, bytes);
            }
            else
                for (int32_t x = 0; x < width; ++x)
                    if (src[x] * 255 / top >= 128)
                        dst[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            continue;
        }
        for (int32_t x = 0; x < width; ++x)
        {
            const int32_t v = mono ? ((src[x / 8] >> (7 - x % 8)) & 1) * 255 : std::min(src[x] * 255 / top, 255);
            dst[x] = static_cast<uint8_t>(levels == 256 ? v : (v * (levels - 1) + 127) / 255);
        }
    }
    return true;
}

// The loaded glyph in one bit a pixel, rendered as FT_LOAD_RENDER would: an
// outline straight into the store at the box FreeType set on loading it,
// anything else through FreeType's renderer and copied.
bool RenderMono(FT_GlyphSlot slot, FreeTypeMemoryPool& pool, CBlockArena& store, InstalledGlyphBitmap& out)
{
    const FT_Bitmap& box = slot->bitmap;
    // Boxes reaching past 16384 pixels from the origin are left to
    // FreeType's renderer, which refuses the largest.
    constexpr int32_t kFar = 8192;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && box.pixel_mode == FT_PIXEL_MODE_MONO && !box.buffer &&
        box.width <= kFar && box.rows <= kFar && std::abs(slot->bitmap_left) <= kFar &&
        std::abs(slot->bitmap_top) <= kFar)
    {
        const auto width = static_cast<int32_t>(box.width), rows = static_cast<int32_t>(box.rows);
        TakeBox(slot, out);
        out.bytes = {};
        if (width == 0 || rows == 0)
            return true;
        const auto rowBytes = static_cast<size_t>(4 * ((width + 31) / 32));
        const size_t size = rowBytes * static_cast<size_t>(rows);
        auto* bytes = static_cast<uint8_t*>(store.Allocate(size, 4));
        std::memset(bytes, 0, size);
        FT_Bitmap target;
        FT_Bitmap_Init(&target);
        target.width = box.width;
        target.rows = box.rows;
        target.pitch = static_cast<int>(rowBytes);
        target.buffer = bytes;
        target.pixel_mode = FT_PIXEL_MODE_MONO;
        target.num_grays = 2;
        // The outline moves into the picture's place. FreeType renders
        // outlines whose points lie within 2^24 (26.6) of the picture's
        // origin: those well within go to its rasteriser directly.
        const FT_Pos x = -FT_Pos(slot->bitmap_left) * 64, y = FT_Pos(rows - slot->bitmap_top) * 64;
        FT_Outline& outline = slot->outline;
        // Each coordinate + kNear, or-ed: below 2^24 when all are within
        // kNear. A point's two coordinates are moved as one vector.
        const auto move = [&outline](FT_Pos dx, FT_Pos dy) {
            using Pair = int64_t __attribute__((vector_size(16)));
            static_assert(sizeof(FT_Vector) == sizeof(Pair));
            const Pair delta = {dx, dy}, near = {FT_Pos(1) << 23, FT_Pos(1) << 23};
            Pair reach = {0, 0};
            Pair reach2 = {0, 0};
            unsigned char* at = reinterpret_cast<unsigned char*>(outline.points);
            const auto step = [&at, &delta, &near](Pair& r) {
                Pair p;
                std::memcpy(&p, at, sizeof p);
                p += delta;
                std::memcpy(at, &p, sizeof p);
                r |= p + near;
                at += sizeof p;
            };
            // Two points a round.
            const int32_t n = outline.n_points;
            for (int32_t i = 1; i < n; i += 2)
            {
                step(reach);
                step(reach2);
            }
            if (n > 0 && n % 2 != 0)
                step(reach);
            reach |= reach2;
            return static_cast<uint64_t>(reach[0] | reach[1]);
        };
        if ((move(x, y) >> 24 == 0 ? pool.RenderMono(&outline, &target)
                              : FT_Outline_Get_Bitmap(slot->library, &outline, &target)) == 0)
        {
            out.bytes = {bytes, size};
            return true;
        }
        move(-x, -y);
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && slot->format != FT_GLYPH_FORMAT_COMPOSITE &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    return slot->format == FT_GLYPH_FORMAT_BITMAP && TakeBitmap(slot, 1, store, out);
}

// The loaded glyph in greys, as FT_LOAD_RENDER would draw it: a picture
// of FreeType's smooth renderer, or the strike's own.
bool RenderGrey(FT_GlyphSlot slot)
{
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && slot->format != FT_GLYPH_FORMAT_COMPOSITE &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return slot->format == FT_GLYPH_FORMAT_BITMAP;
}

// The pixel of a read bitmap as a grey value 0..255, whatever depth it was
// read at.
int32_t ReadGrey(const InstalledGlyphBitmap& bitmap, int32_t sourceRow, int32_t x, int32_t y)
{
    const uint8_t* row = bitmap.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(sourceRow);
    if (bitmap.depth == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    const int32_t top = bitmap.depth == 2 ? 4 : bitmap.depth == 4 ? 16 : 255;
    return std::min(row[x] * 255 / top, 255);
}

// The grey value of each level at the depth (identity at depth 8).
std::vector<uint8_t> LevelMap(int32_t depth)
{
    const int32_t levels = depth == 2 ? 5 : depth == 4 ? 17 : 256;
    const int32_t max = depth == 2 ? 3 : depth == 4 ? 15 : 255;
    std::vector<uint8_t> map(static_cast<size_t>(levels));
    for (int32_t i = 0; i < levels; ++i)
        map[static_cast<size_t>(i)] = static_cast<uint8_t>(i * max / (levels - 1));
    return map;
}

// The one advance (in font units) of every glyph of a face that declares
// itself fixed-pitch, glyphs that do not move left aside; 0 for a face that
// does not, or whose advances differ.
FT_Fixed FixedDesignAdvance(FT_Face face)
{
    if (!FT_IS_FIXED_WIDTH(face) || !FT_IS_SCALABLE(face))
        return 0;
    FT_Fixed common = 0;
    for (FT_Long g = 0; g < face->num_glyphs; ++g)
    {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE, &advance) != 0 || advance == 0)
            continue;
        if (common != 0 && advance != common)
            return 0;
        common = advance;
    }
    return common;
}

int16_t As16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// The font's line is FreeType's at the size the face is set to: its
// ascender and descender, and what its line height adds to them.
void TakeFreeTypeLine(FT_Face face, InstalledTextMetrics& m)
{
    const FT_Size_Metrics& size = face->size->metrics;
    auto pixels = [](FT_Pos v) { return static_cast<int32_t>(std::lround(static_cast<double>(v) / 64.0)); };
    m.ascent = pixels(size.ascender);
    m.descent = pixels(size.descender);
    m.lineGap = std::max(0, pixels(size.height) - m.ascent + m.descent);
}

enum class LoadResult
{
    kLoaded,
    kFailed,
    kLeftOut,
};

// Loads glyph g with the flags, as the sizes do, after counting its points
// into the account: those of the outline loaded when FreeType loads one,
// else those of its unscaled, unhinted outline. A glyph past the account's
// budget is left out, unloaded once the budget is spent.
LoadResult LoadCounting(FT_Face face, uint32_t g, bool sized, FT_Int32 flags, COutlineAccount& account,
                        uint64_t& counted)
{
    if (account.LeaveOutUnread(g))
        return LoadResult::kLeftOut;
    const FT_GlyphSlot slot = face->glyph;
    bool loaded = sized && FT_Load_Glyph(face, g, flags) == 0;
    uint64_t points = 0;
    if (loaded && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        points = static_cast<uint64_t>(std::max<short>(0, slot->outline.n_points));
    else
    {
        if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            slot->format == FT_GLYPH_FORMAT_OUTLINE)
            points = static_cast<uint64_t>(std::max<short>(0, slot->outline.n_points));
        loaded = loaded && FT_Load_Glyph(face, g, flags) == 0;
    }
    counted = points;
    if (!account.Take(g, points))
        return LoadResult::kLeftOut;
    return loaded ? LoadResult::kLoaded : LoadResult::kFailed;
}
} // namespace

std::string CheckInstalledFontSettings(const InstalledFontSettings& settings)
{
    if (settings.resolutionX < 1 || settings.resolutionX > kInstalledMaxResolution || settings.resolutionY < 1 ||
        settings.resolutionY > kInstalledMaxResolution)
        return "The resolution must be between 1 and " + std::to_string(kInstalledMaxResolution) + " dpi.";
    if (settings.sizes.size() > kInstalledMaxSizes)
        return "At most " + std::to_string(kInstalledMaxSizes) + " point sizes can be read at once.";
    for (int32_t size : settings.sizes)
    {
        const int32_t pixels = PointsToPixels(size, settings.resolutionY, 0);
        if (size < kInstalledMinPoints || size > kInstalledMaxPoints || pixels < 1 || pixels > kInstalledMaxPixels)
            return "The point size " + std::to_string(size) + " cannot be read: sizes run from " +
                   std::to_string(kInstalledMinPoints) + " to " + std::to_string(kInstalledMaxPoints) +
                   " points and 1 to " + std::to_string(kInstalledMaxPixels) + " pixels.";
    }
    if (settings.colorMode < 1 || settings.colorMode > 3)
        return "The color mode is not valid.";
    const int32_t d = settings.depth;
    if (d != 1 && d != 2 && d != 4 && d != 8 && d != 16 && d != 32)
        return "The color depth is not valid.";
    if (settings.colorMode == 1 && d != 1)
        return "Black & White fonts have a depth of 1 bit.";
    if (settings.colorMode == 2 && (d < 2 || d > 8))
        return "Grayscale fonts have 2, 4 or 8 bits.";
    const int32_t r = settings.readDepth;
    if (r != 1 && r != 2 && r != 4 && r != 8)
        return "The reading depth is not valid.";
    return {};
}

std::unique_ptr<InstalledFontData> ReadInstalledFont(const InstalledFontEntry& entry, InstalledFontSettings& settings,
                                                     bool* cancelledOut)
{
    if (cancelledOut)
        *cancelledOut = false;
    if (!CheckInstalledFontSettings(settings).empty())
        return nullptr;
    FreeTypeLibrary ft;
    if (!ft.library)
        return nullptr;
    FreeTypeFace face;
    if (FT_New_Face(ft.library, entry.file.string().c_str(), entry.faceIndex, &face.face) != 0)
        return nullptr;
    FT_Select_Charmap(face.face, FT_ENCODING_UNICODE);
    auto data = std::make_unique<InstalledFontData>();
    data->type = entry.type;
    data->familyName = face.face->family_name ? face.face->family_name : entry.family;
    // A scalable face is monospaced when every glyph that moves moves as far:
    // its glyphs keep that advance at every size, whatever the hinting rounds.
    const FT_Fixed fixedAdvance = FixedDesignAdvance(face.face);
    data->fixedPitch = FT_IS_SCALABLE(face.face) ? fixedAdvance != 0 : FT_IS_FIXED_WIDTH(face.face);
    data->styleName = face.face->style_name ? face.face->style_name : entry.style;
    const bool scalable = FT_IS_SCALABLE(face.face) && !(entry.type & 1);
    const int32_t count = static_cast<int32_t>(std::max<FT_Long>(0, face.face->num_glyphs));
    data->glyphs.resize(static_cast<size_t>(count));
    data->emMetrics = TextMetrics(face.face, kEm);

    // What each glyph's outline costs, known from a 'glyf' face's glyph
    // records before FreeType loads any glyph (which follows composites
    // without bound); of other faces, learnt as FreeType loads the glyphs:
    // at the em when the outlines are kept, else at the first size (a
    // glyph's points are the same at every size). Either way within the
    // budget of the file's size.
    // A 'glyf' face's glyph tables, read once for the plan, the outlines
    // and the repeats.
    SfntGlyphTables glyphTables(face.face);
    std::optional<COutlineAccount> planned = PlanFaceOutlines(face.face, count, glyphTables);
    COutlineAccount account = planned ? std::move(*planned) : COutlineAccount(FontOutlineBudget(FaceFileBytes(face.face)));
    const bool readOutlines = scalable && settings.outlines;
    const bool countAtFirstSize = scalable && !planned && !readOutlines;
    // A glyph whose program repeats an earlier one's takes that glyph's
    // outline and pictures (its points counted as the earlier glyph's were).
    const std::vector<int32_t> sameAs = scalable ? RepeatedGlyphPrograms(face.face) : std::vector<int32_t>{};
    const auto earlier = [&sameAs](int32_t g) { return sameAs.empty() ? -1 : sameAs[static_cast<size_t>(g)]; };
    // Per glyph, its points + 1 once counted where a repeat may take them, else 0.
    std::vector<uint64_t> counted(sameAs.empty() ? 0 : static_cast<size_t>(count), 0);

    // Progress, with its Cancel, over every glyph read, from the start.
    const int64_t work = static_cast<int64_t>(settings.sizes.size() + (readOutlines ? 1 : 0)) * count;
    StatusViewer progress(0, static_cast<int32_t>(std::min<int64_t>(work, INT32_MAX)), kStrProcessingGlyphs);
    const auto cancel = [&] {
        if (cancelledOut)
            *cancelledOut = true;
        return nullptr;
    };

    // Outlines at an em of 1000 units, unhinted.
    if (readOutlines && FT_Set_Pixel_Sizes(face.face, 0, kEm) == 0)
    {
        // The linear advances are not used: FreeType need not scale them.
        constexpr FT_Int32 kEmLoad = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_LINEAR_DESIGN;
        OutlineSink sink;
        // Plain TrueType glyphs are read from the font's tables with
        // FreeType's arithmetic; the others are loaded by FreeType.
        TrueTypeEmOutlines direct(face.face, glyphTables);
        const bool directUsable = direct.Usable();
        // The glyph's outline and metrics, its points taken into the account.
        const auto take = [&](int32_t g, const FT_Outline& outline, const FT_Glyph_Metrics& gm, FT_Pos advance) {
            InstalledGlyph& glyph = data->glyphs[static_cast<size_t>(g)];
            if (!sink.Take(outline))
            {
                glyph.outline.Clear();
                return;
            }
            glyph.outline.AppendPoints(sink.points.data(), sink.used);
            glyph.emMetrics.blackBoxX = static_cast<int32_t>(gm.width >> 6);
            glyph.emMetrics.blackBoxY = static_cast<int32_t>(gm.height >> 6);
            glyph.emMetrics.originX = static_cast<int32_t>(gm.horiBearingX >> 6);
            glyph.emMetrics.originY = static_cast<int32_t>(gm.horiBearingY >> 6);
            glyph.emMetrics.cellIncX = As16(static_cast<int32_t>(advance >> 6));
        };
        for (int32_t g = 0; g < count; ++g)
        {
            // Told every few glyphs: an outline read costs less than a report.
            if (g % kGlyphsPerReport == 0 && progress.SetPosition(g))
                return cancel();
            const auto glyph = static_cast<uint32_t>(g);
            if (account.IsLeftOut(glyph) || (!planned && account.LeaveOutUnread(glyph)))
                continue;
            if (directUsable && direct.Load(static_cast<uint32_t>(g)))
            {
                FT_Outline outline;
                direct.GetOutline(outline);
                const TrueTypeEmOutlines::Metrics& m = direct.GetMetrics();
                FT_Glyph_Metrics gm{};
                gm.width = m.width;
                gm.height = m.height;
                gm.horiBearingX = m.left;
                gm.horiBearingY = m.top;
                if (!planned && !account.Take(glyph, static_cast<uint64_t>(std::max<short>(0, outline.n_points))))
                    continue;
                take(g, outline, gm, m.advance);
                continue;
            }
            if (const int32_t e = earlier(g); e >= 0 && counted[static_cast<size_t>(e)] != 0)
            {
                if (!planned && !account.Take(glyph, counted[static_cast<size_t>(e)] - 1))
                    continue;
                const InstalledGlyph& source = data->glyphs[static_cast<size_t>(e)];
                InstalledGlyph& target = data->glyphs[static_cast<size_t>(g)];
                target.outline.Assign(source.outline);
                target.emMetrics = source.emMetrics;
                counted[static_cast<size_t>(g)] = counted[static_cast<size_t>(e)];
                continue;
            }
            if (FT_Load_Glyph(face.face, static_cast<FT_UInt>(g), kEmLoad) != 0 ||
                face.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            const auto points = static_cast<uint64_t>(std::max<short>(0, face.face->glyph->outline.n_points));
            if (!planned && !account.Take(glyph, points))
                continue;
            if (!counted.empty())
                counted[static_cast<size_t>(g)] = points + 1;
            take(g, face.face->glyph->outline, face.face->glyph->metrics, face.face->glyph->advance.x);
        }
        progress.Restart(count, progress.GetEnd(), -1);
    }

    if (settings.colorMode == 3)
        settings.readDepth = 8;
    const int32_t depth = settings.readDepth;
    // One bit a pixel: each glyph is loaded and rendered into the store
    // unless it likely repeats another glyph and an equal outline was
    // rendered before.
    // The linear advances are not used: FreeType need not scale them.
    // FreeType's auto-hinter loads the glyphs of the characters it measures
    // a face by: a face with composites that nothing bounds does without it.
    // Glyphs are loaded, what their pictures cost charged, and then drawn,
    // as FT_LOAD_RENDER would draw them.
    const FT_Int32 flags = FT_LOAD_LINEAR_DESIGN | (depth == 1 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL) |
                           (account.Count(EOutlineLeftOut::kCut) > 0 ? FT_LOAD_NO_AUTOHINT : 0);
    const std::vector<uint8_t> repeated = depth == 1 ? LikelyRepeatedGlyphs(face.face, glyphTables) : std::vector<uint8_t>{};
    RenderedOutlineCache rendered(static_cast<size_t>(std::count(repeated.begin(), repeated.end(), 1)));
    // The pixels of every size go to one store, in blocks of about an eighth
    // of all the glyphs' squares (64 KB to 4 MB).
    size_t expected = 0;
    for (int32_t size : settings.sizes)
    {
        const auto pixels = static_cast<size_t>(std::max(1, PointsToPixels(size, settings.resolutionY, 0)));
        const size_t rowBytes = (pixels * (depth == 1 ? 1 : 8) + 31) / 32 * 4;
        expected += static_cast<size_t>(count) * pixels * rowBytes / 8;
    }
    data->pixels = CBlockArenaRef(CBlockArena::Create(std::clamp<size_t>(expected, size_t(64) << 10, size_t(4) << 20)));
    // Failures other than a cancel (no memory) go to the caller, which reports them.
    // Progress is told every few glyphs and after the last.
    const int64_t firstStep = progress.GetPosition();
    for (size_t s = 0; s < settings.sizes.size(); ++s)
    {
        const int32_t pixels = As16(PointsToPixels(settings.sizes[s], settings.resolutionY, 0));
        data->pixelSizes.push_back(pixels);
        data->sizeMetrics.push_back(TextMetrics(face.face, pixels));
        std::vector<InstalledGlyphBitmap>& bitmaps = data->bitmaps.emplace_back(static_cast<size_t>(count));
        const bool sized = SetFacePixelSize(face.face, pixels);
        CRenderWork drawing(face.face, pixels, depth != 1);
        if (sized && face.face->size)
            TakeFreeTypeLine(face.face, data->sizeMetrics.back());
        const int64_t sizeStep = firstStep + static_cast<int64_t>(s) * count;
        for (int32_t g = 0; g < count; ++g)
        {
            if ((g % kGlyphsPerReport == 0 || g + 1 == count) &&
                progress.SetPosition(static_cast<int32_t>(std::min<int64_t>(sizeStep + g + 1, INT32_MAX))))
                return cancel();
            // A glyph left out has no picture at any size.
            if (account.IsLeftOut(static_cast<uint32_t>(g)))
                continue;
            InstalledGlyphBitmap& bitmap = bitmaps[static_cast<size_t>(g)];
            const FT_GlyphSlot slot = face.face->glyph;
            const bool counting = countAtFirstSize && s == 0;
            if (const int32_t e = earlier(g);
                e >= 0 && bitmaps[static_cast<size_t>(e)].pixelSize != 0 && (!counting || counted[static_cast<size_t>(e)] != 0))
            {
                if (counting)
                {
                    if (account.LeaveOutUnread(static_cast<uint32_t>(g)) ||
                        !account.Take(static_cast<uint32_t>(g), counted[static_cast<size_t>(e)] - 1))
                        continue;
                    counted[static_cast<size_t>(g)] = counted[static_cast<size_t>(e)];
                }
                // The same picture again: kept once more.
                if (!drawing.Keep(KeptPixels(bitmaps[static_cast<size_t>(e)])))
                {
                    data->overworked.push_back({g, pixels});
                    continue;
                }
                bitmap = bitmaps[static_cast<size_t>(e)];
                continue;
            }
            if (counting)
            {
                uint64_t points = 0;
                const LoadResult loaded =
                    LoadCounting(face.face, static_cast<uint32_t>(g), sized, flags, account, points);
                if (loaded == LoadResult::kLeftOut)
                    continue;
                if (loaded == LoadResult::kFailed)
                {
                    data->failures.push_back({g, pixels});
                    continue;
                }
                if (!counted.empty())
                    counted[static_cast<size_t>(g)] = points + 1;
            }
            else if (!sized || FT_Load_Glyph(face.face, static_cast<FT_UInt>(g), flags) != 0)
            {
                data->failures.push_back({g, pixels});
                continue;
            }
            bitmap.depth = depth;
            const bool lookUp = static_cast<size_t>(g) < repeated.size() && repeated[static_cast<size_t>(g)] &&
                                slot->format == FT_GLYPH_FORMAT_OUTLINE;
            if (lookUp && rendered.Find(slot->outline, bitmap))
            {
                if (!drawing.Keep(KeptPixels(bitmap)))
                {
                    bitmap = InstalledGlyphBitmap{};
                    data->overworked.push_back({g, pixels});
                    continue;
                }
                TakeAdvance(slot, bitmap);
                bitmap.pixelSize = pixels;
                continue;
            }
            if (!drawing.Charge(slot))
            {
                data->overworked.push_back({g, pixels});
                continue;
            }
            if (depth == 1 ? !RenderMono(slot, ft.pool, *data->pixels.Get(), bitmap)
                           : !RenderGrey(slot) || !TakeBitmap(slot, depth, *data->pixels.Get(), bitmap))
            {
                bitmap = InstalledGlyphBitmap{};
                data->failures.push_back({g, pixels});
                continue;
            }
            if (lookUp)
                rendered.Add(bitmap);
            bitmap.pixelSize = pixels;
        }
        if (fixedAdvance != 0 && face.face->units_per_EM > 0)
        {
            const auto advance = static_cast<int16_t>(
                std::clamp<int64_t>((int64_t{fixedAdvance} * pixels * 2 + face.face->units_per_EM) /
                                        (2 * int64_t{face.face->units_per_EM}),
                                    -32768, 32767));
            for (InstalledGlyphBitmap& bitmap : bitmaps)
                if (bitmap.pixelSize != 0 && bitmap.metrics.cellIncX != 0)
                    bitmap.metrics.cellIncX = advance;
        }
    }
    data->leftOut = account.Describe([&face](uint32_t g) { return FaceGlyphName(face.face, g); });

    // Unicode values: the code points of the Unicode map, first 16 per glyph,
    // counted per glyph and then laid out glyph by glyph.
    FT_UInt index = 0;
    bool spaceMapped = false;
    std::vector<std::pair<uint32_t, int32_t>> mapped;
    if (face.face->charmap && face.face->charmap->encoding == FT_ENCODING_UNICODE)
    {
        mapped.reserve(static_cast<size_t>(count));
        for (FT_ULong code = FT_Get_First_Char(face.face, &index); index != 0;
             code = FT_Get_Next_Char(face.face, code, &index))
        {
            // U+FFFF is no character; past U+10FFFF none are.
            if (code == 0xFFFF)
                continue;
            if (code > 0x10FFFF)
                break;
            if (static_cast<int32_t>(index) >= count)
                continue;
            InstalledGlyph& glyph = data->glyphs[index];
            if (glyph.unicodeCount < static_cast<uint32_t>(kInstalledMaxUnicodes))
            {
                ++glyph.unicodeCount;
                mapped.emplace_back(index, static_cast<int32_t>(code));
            }
            spaceMapped = spaceMapped || code == 0x20;
        }
    }
    uint32_t total = 0;
    for (InstalledGlyph& glyph : data->glyphs)
    {
        glyph.unicodeStart = total;
        total += std::exchange(glyph.unicodeCount, 0);
    }
    data->unicodes.resize(total);
    for (const auto& [glyphIndex, code] : mapped)
    {
        InstalledGlyph& glyph = data->glyphs[glyphIndex];
        data->unicodes[glyph.unicodeStart + glyph.unicodeCount++] = code;
    }
    // A glyph without a character of the 16-bit range keeps the face's name for it.
    for (size_t g = 0; g < data->glyphs.size(); ++g)
    {
        const std::span<const int32_t> codes = data->UnicodesOf(g);
        if (std::none_of(codes.begin(), codes.end(), [](int32_t u) { return u < 0xFFFF; }))
            data->glyphs[g].name = FaceGlyphName(face.face, static_cast<uint32_t>(g));
    }
    if (!spaceMapped)
    {
        InstalledGlyph space;
        space.unicodeStart = static_cast<uint32_t>(data->unicodes.size());
        space.unicodeCount = 1;
        data->unicodes.push_back(0x20);
        space.emMetrics.cellIncX = kInstalledSpaceAdvance;
        data->glyphs.push_back(std::move(space));
        for (std::vector<InstalledGlyphBitmap>& bitmaps : data->bitmaps)
            bitmaps.emplace_back();
    }
    return data;
}

namespace
{
// The font of size index a; with outlines, the glyphs' outlines are taken
// from them instead of copied.
std::unique_ptr<CBmpFont> BuildSize(const InstalledFontData* data, const InstalledFontSettings& settings, size_t a,
                                    std::vector<InstalledGlyph>* outlines)
{
    const int32_t r = settings.readDepth;
    if (!data || a >= data->pixelSizes.size() || a >= data->sizeMetrics.size() || (r != 1 && r != 2 && r != 4 && r != 8))
        return nullptr;
    const int32_t pixelSize = data->pixelSizes[a];
    const InstalledTextMetrics& m = data->sizeMetrics[a];
    auto font = std::make_unique<CBmpFont>();
    font->GetNaming().FAMILY_NAME = data->familyName;
    font->GetStyle().ADD_STYLE_NAME = data->styleName;

    CFontDimensions& dim = font->GetDimensions();
    dim.SetAscentDescent(As16(m.ascent), As16(-m.descent), As16(m.maxCharWidth * 10));
    dim.LEADING = m.lineGap;
    dim.ITALIC_ANGLE = static_cast<int32_t>(std::lround(-m.italicAngle / 10.0));
    dim.SUBSCRIPT_X = m.subscriptOffsetX;
    dim.SUBSCRIPT_Y = m.subscriptOffsetY;
    dim.SUBSCRIPT_SIZE = m.subscriptSizeY;
    dim.SUPERSCRIPT_X = m.superscriptOffsetX;
    dim.SUPERSCRIPT_Y = m.superscriptOffsetY;
    dim.SUPERSCRIPT_SIZE = m.superscriptSizeY;
    dim.STRIKEOUT_ASCENT = m.strikeoutPosition - static_cast<int32_t>(m.strikeoutSize / 2);
    dim.STRIKEOUT_DESCENT = dim.STRIKEOUT_ASCENT + static_cast<int32_t>(m.strikeoutSize);
    dim.UNDERLINE_POSITION = -m.underscorePosition;
    dim.UNDERLINE_THICKNESS = m.underscoreSize;
    font->GetStyle().SetWeightClass(m.weight);
    font->GetStyle().SetSpacing(data->fixedPitch, false);
    dim.SetResolution(As16(settings.resolutionX), As16(settings.resolutionY));
    dim.SetPixelSize(As16(pixelSize), 0);

    const int32_t depth = settings.readDepth;
    font->SetDepth(static_cast<uint16_t>(depth));
    if (ColorTableArray* tables = ColorTableArray::Global(); tables && depth > 1)
        font->SetStandardColorTable(tables->GetDefaultIndex(depth, true));
    font->GetNaming().DEFAULT_CHAR = 0;
    const std::vector<uint8_t> map = LevelMap(depth);
    CNameTable* names = CNameTable::Global();
    CGlyphBatch batch(CGlyphBatch::EstimateBytes(data->glyphs.size(), static_cast<size_t>(pixelSize) * pixelSize / 8));

    for (size_t i = 0; i < data->glyphs.size(); ++i)
    {
        const InstalledGlyph& record = data->glyphs[i];
        const InstalledGlyphBitmap* bitmap =
            a < data->bitmaps.size() && i < data->bitmaps[a].size() && data->bitmaps[a][i].pixelSize != 0
                ? &data->bitmaps[a][i]
                : nullptr;
        std::unique_ptr<CGlyph> glyph;
        if (bitmap)
        {
            const int32_t width = bitmap->metrics.blackBoxX;
            int32_t height = bitmap->metrics.blackBoxY;
            const int32_t bits = bitmap->depth == 1 ? width : 8 * width;
            const int32_t sourceRow = 4 * ((bits + 31) / 32);
            const int64_t byteCount = static_cast<int64_t>(bitmap->bytes.size());
            if (width > 0 && sourceRow > 0 && int64_t(height) * sourceRow < byteCount)
                height = static_cast<int32_t>(byteCount / sourceRow);
            if (width > 0 && height > 0 && int64_t(height) * sourceRow > byteCount)
                height = static_cast<int32_t>(byteCount / sourceRow);
            SGlyphBox box;
            box.width = As16(std::min(width, 0x7FFF));
            box.height = As16(std::min(height, 0x7FFF));
            box.xOffset = As16(bitmap->metrics.originX);
            box.yOffset = As16(bitmap->metrics.originY - height);
            if (width <= 0 || height <= 0)
                glyph.reset(batch.NewGlyph(static_cast<uint16_t>(depth)));
            else if (depth == 1 && bitmap->depth == 1)
                glyph.reset(batch.NewGlyph(box, 1, static_cast<uint16_t>(sourceRow), bitmap->bytes.data(),
                                           static_cast<uint32_t>(int64_t(height) * sourceRow), 0));
            else
            {
                // The rows are read at the bitmap's depth and packed at the font's.
                const int32_t rowBytes = RowBytesForBits(width * depth);
                std::vector<uint8_t> packed(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
                const int32_t perByte = 8 / depth;
                const int32_t levels = depth == 2 ? 5 : depth == 4 ? 17 : 256;
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < width; ++x)
                    {
                        uint8_t level = 0;
                        if (bitmap->depth == depth)
                            level = map[std::min<size_t>(bitmap->bytes[static_cast<size_t>(y) * sourceRow + x],
                                                         map.size() - 1)];
                        else if (depth == 1)
                            level = ReadGrey(*bitmap, sourceRow, x, y) >= 128 ? 1 : 0;
                        else
                            level = map[static_cast<size_t>(
                                (ReadGrey(*bitmap, sourceRow, x, y) * (levels - 1) + 127) / 255)];
                        uint8_t& out = packed[static_cast<size_t>(y) * rowBytes + x / perByte];
                        if (depth == 8)
                            out = level;
                        else
                            out |= static_cast<uint8_t>(level << ((perByte - x % perByte - 1) * depth));
                    }
                glyph.reset(batch.NewGlyph(box, static_cast<uint16_t>(depth), static_cast<uint16_t>(rowBytes),
                                           packed.data(), static_cast<uint32_t>(packed.size()), 0));
            }
            glyph->SetXOffset(box.xOffset);
            glyph->SetYOffset(box.yOffset);
        }
        else
            glyph.reset(batch.NewGlyph(static_cast<uint16_t>(depth)));

        // Values of the 16-bit range are the glyph's; one beyond it, of a
        // glyph without those, is its code.
        const std::span<const int32_t> codes = data->UnicodesOf(i);
        for (int32_t u : codes)
            glyph->AddUnicode(static_cast<uint32_t>(u));
        const auto wide = std::find_if(codes.begin(), codes.end(), [](int32_t u) { return u > 0xFFFF; });
        if (glyph->HasUnicode())
        {
            if (names)
            {
                const std::string name = names->GetGlyphName(glyph->GetFirstUnicode());
                batch.SetName(*glyph, name.data(), name.size());
            }
        }
        else if (!record.name.empty())
            batch.SetName(*glyph, record.name.data(), record.name.size());
        else if (wide != codes.end() && names)
        {
            const std::string name = names->GetGlyphName(static_cast<uint32_t>(*wide));
            batch.SetName(*glyph, name.data(), name.size());
        }
        else
        {
            char name[16] = ".";
            const auto end = std::to_chars(name + 1, name + sizeof name, i).ptr;
            batch.SetName(*glyph, name, static_cast<size_t>(end - name));
        }
        if (!glyph->HasUnicode() && wide != codes.end())
            glyph->SetCode(*wide);

        const int32_t pixelAdvance =
            bitmap ? bitmap->metrics.cellIncX : record.emMetrics.cellIncX * pixelSize / kEm;
        // A glyph without an em advance (a bitmap-only face, the added space)
        // takes its scalable width from the pixel advance.
        if (settings.outlines && record.emMetrics.cellIncX != 0)
            glyph->SetWidths(record.emMetrics.cellIncX, As16(pixelAdvance));
        else
            glyph->SetAdvance(*font, pixelAdvance);
        if (settings.outlines && !record.outline.IsEmpty())
        {
            if (outlines)
                glyph->SetOutline(new COutlineContour(std::move((*outlines)[i].outline)));
            else
                glyph->SetOutlineFrom(&record.outline);
        }
        font->AppendGlyph(glyph.release());
    }

    if (settings.colorMode == 3 || settings.depth > depth)
    {
        CColorTable* table = nullptr;
        int32_t index = 1;
        ColorTableArray* tables = ColorTableArray::Global();
        if (settings.colorMode == 3 && settings.depth < 32 && tables)
        {
            table = tables->FindTable(settings.depth, settings.palette);
            index = settings.palette;
        }
        if (settings.depth > 8)
            index = 0, table = nullptr;
        font->ChangeColorMode(static_cast<uint16_t>(settings.depth), index, table, false, 0xFFFFFFFFu);
    }
    return font;
}

} // namespace

std::unique_ptr<CBmpFont> BuildInstalledFontSize(const InstalledFontData* data, const InstalledFontSettings& settings,
                                                 size_t a)
{
    return BuildSize(data, settings, a, nullptr);
}

std::vector<std::unique_ptr<CBmpFont>> BuildInstalledFonts(InstalledFontData& data,
                                                           const InstalledFontSettings& settings)
{
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    const size_t sizes = data.pixelSizes.size();
    for (size_t a = 0; a < sizes; ++a)
        if (std::unique_ptr<CBmpFont> font = BuildSize(&data, settings, a, a + 1 == sizes ? &data.glyphs : nullptr))
            fonts.push_back(std::move(font));
    return fonts;
}

namespace
{
// The glyphs at their sizes, at most 20 named and the rest counted.
std::string FailureList(const std::vector<InstalledGlyphFailure>& failures)
{
    std::string text;
    size_t shown = 0;
    for (const InstalledGlyphFailure& f : failures)
    {
        if (++shown > 20)
        {
            text += " and " + std::to_string(failures.size() - 20) + " more";
            break;
        }
        text += (shown == 1 ? " " : ", ") + std::string("glyph ") + std::to_string(f.glyph) + " at " +
                std::to_string(f.pixelSize) + " pixels";
    }
    return text + ".";
}
} // namespace

std::string InstalledFontFailureText(const InstalledFontData& data)
{
    std::string text = data.leftOut;
    const auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "\n") + line; };
    if (!data.overworked.empty())
        add("These glyphs would cost more to draw than a font of this file's size may at one size (they reach "
            "far past their em, or crowd their rows with edges), and were left empty:" +
            FailureList(data.overworked));
    if (!data.failures.empty())
        add("Some glyphs could not be rendered and were left empty:" + FailureList(data.failures));
    return text;
}

std::vector<InstalledFontEntry> ListFontFileFaces(const std::filesystem::path& file)
{
    std::vector<InstalledFontEntry> entries;
    FreeTypeLibrary ft;
    if (!ft.library)
        return entries;
    FT_Long faces = 1;
    for (FT_Long i = 0; i < faces && i < 256; ++i)
    {
        FreeTypeFace face;
        if (FT_New_Face(ft.library, file.string().c_str(), i, &face.face) != 0)
            break;
        faces = face.face->num_faces;
        InstalledFontEntry e;
        e.type = FT_IS_SFNT(face.face) && FT_IS_SCALABLE(face.face) ? 4 : FT_IS_SCALABLE(face.face) ? 2 : 1;
        e.family = face.face->family_name ? face.face->family_name : file.stem().string();
        e.style = face.face->style_name ? face.face->style_name : "";
        e.fullName = e.style.empty() ? e.family : e.family + " " + e.style;
        e.file = file;
        e.faceIndex = static_cast<int32_t>(i);
        entries.push_back(std::move(e));
    }
    return entries;
}
