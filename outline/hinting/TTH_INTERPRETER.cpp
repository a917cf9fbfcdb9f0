/*
 * Runs a glyph's hint commands at a given pixel size. The outline becomes two point lists, a
 * reference list that holds the scaled positions and a current list that the commands move; zones
 * and stems are likewise kept once in font units and once scaled. SetFont and SetGlyph fill these,
 * LoadProgram checks the stored commands against their counts, and Run scales everything, executes
 * the commands and interpolates the points they left alone. Each run rebuilds the points, so
 * nothing carries over from the size before.
 */
#include "outline/hinting/TTH_INTERPRETER.h"

#include <cstdlib>
#include <memory>

#include "core/Rounding.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/hinting/TTH_TYPED_COMMANDS.h"

TTH_INTERPRETER::TTH_INTERPRETER()
{
    currentPoints.Init(true);
    referencePoints.Init(true);
    textPoints.Init(true);
    topZonesPx.Init(true);
    bottomZonesPx.Init(true);
    topZones.Init(true);
    bottomZones.Init(true);
    hStemsPx.Init(true);
    vStemsPx.Init(true);
    hStems.Init(true);
    vStems.Init(true);
    // With no glyph and no text points yet, this leaves both point lists empty.
    BuildPoints(nullptr);
}

TTH_INTERPRETER::~TTH_INTERPRETER()
{
    vStems.Free();
    hStems.Free();
    vStemsPx.Free();
    hStemsPx.Free();
    bottomZones.Free();
    topZones.Free();
    bottomZonesPx.Free();
    topZonesPx.Free();
    textPoints.Free();
    referencePoints.Free();
    currentPoints.Free();
}

// Covers the same codes as the rows in use in the type table, so each command of a stream that
// passed CheckStream gets an object here. ReadCommands calls this override, which is what makes a
// loaded program executable.
TTH_COMMAND* TTH_INTERPRETER::CreateCommand(int32_t type)
{
    switch (type) {
    case TTH_ALIGNTOP: return new TTH_COMMAND_ALIGNTOP;
    case TTH_ALIGNBOTTOM: return new TTH_COMMAND_ALIGNBOTTOM;
    case TTH_SINGLELINKH: return new TTH_COMMAND_SINGLELINKH;
    case TTH_SINGLELINKV: return new TTH_COMMAND_SINGLELINKV;
    case TTH_DOUBLELINKH: return new TTH_COMMAND_DOUBLELINKH;
    case TTH_DOUBLELINKV: return new TTH_COMMAND_DOUBLELINKV;
    case TTH_ALIGNH: return new TTH_COMMAND_ALIGNH;
    case TTH_ALIGNV: return new TTH_COMMAND_ALIGNV;
    case TTH_INTERPOLATEH: return new TTH_COMMAND_INTERPOLATEH;
    case TTH_INTERPOLATEV: return new TTH_COMMAND_INTERPOLATEV;
    case TTH_MIDDLEDELTAH: return new TTH_COMMAND_MIDDLEDELTAH;
    case TTH_MIDDLEDELTAV: return new TTH_COMMAND_MIDDLEDELTAV;
    case TTH_FINALDELTAH: return new TTH_COMMAND_FINALDELTAH;
    case TTH_FINALDELTAV: return new TTH_COMMAND_FINALDELTAV;
    default: return nullptr;
    }
}

// Fills both lists with unscaled positions in 1/64 of a font unit, followed by two phantom points.
// Command parameters index this list, so which nodes are left out, and in what order the rest
// come, decides what a stored program refers to.
void TTH_INTERPRETER::BuildPoints(const GLYPHLIST* glyphs)
{
    referencePoints.count = 0;
    if (glyph == nullptr) {
        // Points loaded from a text dump stand in for a glyph.
        if (textPoints.count == 0)
            referencePoints.Free();
        else
            referencePoints.Assign(textPoints);
        currentPoints.Assign(referencePoints);
        return;
    }
    // Each node gives at most one point, and two phantom points follow.
    referencePoints.ReserveTo(glyph->count + 2);

    if (glyph->HasParts(0x20)) {
        // A composite: hint a decomposed copy. Without a glyph list the
        // components stay, so they are dropped: the copy holds no parts then.
        auto copy = std::make_unique<GLYPH>(glyph);
        GLYPHLIST list;
        if (glyphs != nullptr)
            list = *glyphs;
        else if (font != nullptr)
            list = GLYPHLIST(font->glyphs);
        copy->DecomposeComponents(list, 7);
        delete copy->components;
        copy->components = nullptr;
        if (copy->HasCubic())
            copy->ConvertToSplines();
        // The copy takes the glyph's place only while the nested call reads it. The copy dies at
        // the end of this block, so the pointer has to be put back before returning.
        GLYPH* saved = glyph;
        glyph = copy.get();
        BuildPoints(nullptr);
        glyph = saved;
        return;
    }

    const int32_t masters = glyph->masters;
    bool skipping = false;
    for (int32_t i = 0; i < glyph->count; ++i) {
        const uint8_t* n = glyph->GetNode(i);
        if (n == nullptr)
            break;
        const uint8_t kind = n[0];
        // The mark is read at a contour's first node and holds until the next move, so a contour
        // is kept or left out as a whole.
        if (kind == NODE_MOVE)
            skipping = excludeMarkedContours && (Node::Header(n) & kContourMark) != 0;
        if (skipping || Node::Points(n) < 1)
            continue;
        const SPOINT p = Node::GetPoint(n, masters, 0, 0);
        TTH_POINT& t = *referencePoints.AppendItems(nullptr, 1);
        // Scaling by ppem / unitsPerEm later turns these values into 1/64 pixel without losing the
        // fraction.
        t.x = (p.x - origin.x) * 64;
        t.y = (p.y - origin.y) * 64;
        t.kind = kind == NODE_MOVE ? TTH_POINT::kStart : (kind == NODE_QCURVE ? TTH_POINT::kOffCurve : TTH_POINT::kOnCurve);
        t.touched = 0;
    }
    // The phantom points lie below the baseline by a fiftieth of the em, 20 units for an em of
    // 1000, which is also the value without a font.
    const int32_t d = font != nullptr ? font->tt.unitsPerEm / 50 : 20;
    const int32_t advance = glyph->GetAdvance(0).x;
    for (int32_t k = 0; k < 2; ++k) {
        TTH_POINT& t = *referencePoints.AppendItems(nullptr, 1);
        t.x = ((k == 0 ? 0 : advance) - origin.x) * 64;
        t.y = (-d - origin.y) * 64;
        // They get the kind of a contour's first point, so neither is marked as a continuation of
        // the last real contour.
        t.kind = TTH_POINT::kStart;
        t.touched = 0;
    }
    currentPoints.Assign(referencePoints);
}

// Loads the zone and stem tables in font units into both the plain and the Px arrays; SetPPEM
// scales the latter. Without a font the em becomes 1000 and the tables stay as they were.
void TTH_INTERPRETER::SetFont(FONT* f)
{
    font = f;
    unitsPerEm = 1000;
    if (f == nullptr)
        return;
    unitsPerEm = f->tt.unitsPerEm;
    auto zonesFrom = [](const std::vector<ZONE>& zones, DYNARRAY<HINTZONE>& px, DYNARRAY<HINTZONE>& units) {
        px.count = 0;
        for (const ZONE& z : zones)
            *px.AppendItems(nullptr, 1) = HINTZONE{z.position, z.width};
        units.Assign(px);
    };
    auto stemsFrom = [](const std::vector<STEM>& stems, DYNARRAY<int32_t>& px, DYNARRAY<int32_t>& units) {
        px.count = 0;
        for (const STEM& s : stems) {
            const int32_t w = s.width;
            px.AppendItems(&w, 1);
        }
        units.Assign(px);
    };
    zonesFrom(f->tt.topZones, topZonesPx, topZones);
    zonesFrom(f->tt.bottomZones, bottomZonesPx, bottomZones);
    stemsFrom(f->tt.horizontalStems, hStemsPx, hStems);
    stemsFrom(f->tt.verticalStems, vStemsPx, vStems);
}

// The points are left unscaled until SetPPEM. The glyph list passed here serves this build only:
// SetPPEM builds again without it and takes components from the font.
void TTH_INTERPRETER::SetGlyph(GLYPH* g, const GLYPHLIST* glyphs)
{
    glyph = g;
    BuildPoints(glyphs);
}

void TTH_INTERPRETER::SetFontAndGlyph(GLYPH* g, FONT* f)
{
    // The font goes first because building the points reads its em size and, for a composite, its
    // glyphs.
    SetFont(f);
    glyph = g;
    BuildPoints(nullptr);
}

namespace {

int32_t ScaleCoordinate(int32_t v, int32_t ppem, int32_t upm)
{
    // A coordinate of 500 units is held as 32000; at 12 ppem and an em of 1000 it becomes 384,
    // which is 6 pixels. The product is taken in double, and results outside 32 bits are clamped.
    return static_cast<int32_t>(RoundHalfDownClamped(static_cast<double>(v) * ppem / upm, INT32_MIN, INT32_MAX));
}

// A stem's width in whole pixels: by its thresholds when it has them.
int32_t StemPixels(int32_t width, const STEM* stem, int32_t ppem, int32_t upm)
{
    // Rounds to the nearest pixel but never below 1: a width of 80 at 20 ppem and an em of 1000 is
    // 1.6 pixels and gives 4200 / 2000 = 2.
    const int64_t scaled = std::max<int64_t>(1, (upm + 2 * static_cast<int64_t>(width) * ppem) / (2 * static_cast<int64_t>(upm)));
    if (stem == nullptr || (stem->thresholds[0] == 0 && stem->thresholds[1] == 0))
        return Saturate32(scaled);
    // Each threshold is the size at which the next width begins. With 20, 35, 50 and 65, a size of
    // 40 gives 3 pixels, and from 65 on the scaled width counts again, but not below 5.
    const auto& t = stem->thresholds;
    if (ppem < t[0])
        return 1;
    if (ppem < t[1])
        return 2;
    if (ppem < t[2])
        return 3;
    if (ppem < t[3])
        return 4;
    return Saturate32(std::max<int64_t>(5, scaled));
}

} // namespace

void TTH_INTERPRETER::SetPPEM(int32_t size)
{
    // A negative size keeps the present one and only redoes the scaling.
    if (size >= 0)
        ppem = size;
    if (unitsPerEm == 0)
        return;
    // Scaling happens in place, so points and tables are first restored to font units; otherwise a
    // second call would scale values already scaled.
    BuildPoints(nullptr);
    SetFont(font);
    // SetFont has just read the em size again, so it is tested once more before it is used as a
    // divisor.
    if (unitsPerEm <= 0)
        return;

    for (int32_t i = 0; i < currentPoints.count; ++i) {
        TTH_POINT& p = currentPoints.data[i];
        p.x = ScaleCoordinate(p.x, ppem, unitsPerEm);
        p.y = ScaleCoordinate(p.y, ppem, unitsPerEm);
    }
    // From here on the reference list holds the scaled outline before hinting, against which
    // interpolation measures the moved points.
    referencePoints.Assign(currentPoints);

    // Copied from the unscaled tables because SetFont leaves the Px arrays alone when there is no
    // font, and they would still hold the former size.
    bottomZonesPx.Assign(bottomZones);
    topZonesPx.Assign(topZones);
    const int32_t bottomCount = bottomZonesPx.count;
    // Zone deltas number the zones in one sequence, bottom zones first: with 3 bottom zones, top
    // zone 0 is number 3. The first delta matching both zone and size is taken.
    auto scaleZone = [&](HINTZONE& z, int32_t combined) {
        int64_t c = 0;
        if (font != nullptr)
            for (const ZONEDELTA& d : font->tt.zoneDeltas)
                if (d.zone == combined && d.ppem == ppem) {
                    c = d.delta;
                    break;
                }
        // Works on the magnitude and restores the sign afterwards, so that zones above and below
        // the baseline round alike.
        const int64_t position = z.position < 0 ? -static_cast<int64_t>(z.position) : z.position;
        const int64_t p = (position * 64 * ppem + unitsPerEm / 2) / unitsPerEm;
        int64_t n = (p + 32) / 64;
        if (z.position < 0)
            n = -n;
        // A delta counts in eighths of a pixel, and the sum is rounded to whole pixels again. A
        // zone at 10 pixels is 640: a delta of 3 gives 664 and falls back to 640, while 4 gives
        // 672 and moves it to 704.
        const int64_t v = 8 * c + 64 * n;
        const int64_t rounded = v >= 0 ? ((v + 32) / 64) * 64 : -(((32 - v) / 64) * 64);
        z.position = Saturate32(rounded);
        const int64_t width = z.width < 0 ? -static_cast<int64_t>(z.width) : z.width;
        // The position is in 1/64 pixel, but the width is in whole pixels, rounded down: 60 units
        // at 20 ppem and an em of 1000 give 1.
        z.width = Saturate32(width * ppem / unitsPerEm);
    };
    for (int32_t i = 0; i < bottomCount; ++i)
        scaleZone(bottomZonesPx.data[i], i);
    for (int32_t k = 0; k < topZonesPx.count; ++k)
        scaleZone(topZonesPx.data[k], bottomCount + k);

    hStemsPx.Assign(hStems);
    vStemsPx.Assign(vStems);
    auto scaleStems = [&](DYNARRAY<int32_t>& px, const std::vector<STEM>* stems) {
        for (int32_t i = 0; i < px.count; ++i) {
            // A width without a stem record, as when no font is set, is scaled by plain rounding,
            // with no thresholds.
            const STEM* s = stems != nullptr && static_cast<size_t>(i) < stems->size() ? &(*stems)[static_cast<size_t>(i)] : nullptr;
            px.data[i] = StemPixels(px.data[i], s, ppem, unitsPerEm);
        }
    };
    scaleStems(hStemsPx, font != nullptr ? &font->tt.horizontalStems : nullptr);
    scaleStems(vStemsPx, font != nullptr ? &font->tt.verticalStems : nullptr);
}

// Sorting, if wanted, comes before execution, and SetPPEM resets the points, so repeated runs at
// one size do not add up their moves.
void TTH_INTERPRETER::Run(int32_t size, int32_t sortFirst)
{
    if (sortFirst)
        SortCommands();
    SetPPEM(size);
    // The final deltas are held back here. They run after the interpolation, so their shifts are
    // not spread over neighbouring untouched points.
    for (int32_t i = 0; i < commands.count; ++i)
        if (TTH_COMMAND* c = commands.data[i]; c != nullptr && c->type < TTH_FINALDELTAH)
            c->Execute(*this);
    InterpolateUntouchedX();
    InterpolateUntouchedY();
    for (int32_t i = 0; i < commands.count; ++i)
        if (TTH_COMMAND* c = commands.data[i]; c != nullptr && c->type >= TTH_FINALDELTAH)
            c->Execute(*this);
}

// The counts come from the font and glyph now set, so both must be set before a program is loaded.
// The point count includes the two phantom points.
TTH_LIMITS TTH_INTERPRETER::Limits() const
{
    TTH_LIMITS l;
    l.points = referencePoints.count;
    l.topZones = topZones.count;
    l.bottomZones = bottomZones.count;
    l.hStems = hStems.count;
    l.vStems = vStems.count;
    return l;
}

int32_t TTH_INTERPRETER::LoadProgram()
{
    const int32_t ok = LoadFromGlyphChecked(glyph, Limits());
    if (!ok && glyph != nullptr)
        glyph->flags |= kGlyphHintError; // the refused program shows as a hinting error
    return ok;
}

// An index out of range yields a fresh scratch point, so a command can write to it without
// touching the outline. The next such call resets the same scratch point, so its contents do not
// last.
TTH_POINT& TTH_INTERPRETER::Current(int32_t i)
{
    if (i < 0 || i >= currentPoints.count) {
        scratchCurrent = TTH_POINT();
        return scratchCurrent;
    }
    return currentPoints.data[i];
}

const TTH_POINT& TTH_INTERPRETER::Reference(int32_t i)
{
    // Uses a scratch point of its own, so a bad reference index does not disturb one handed out by
    // Current.
    if (i < 0 || i >= referencePoints.count) {
        scratchReference = TTH_POINT();
        return scratchReference;
    }
    return referencePoints.data[i];
}

const HINTZONE* TTH_INTERPRETER::TopZonePx(int32_t i) const
{
    return i >= 0 && i < topZonesPx.count ? &topZonesPx.data[i] : nullptr;
}

const HINTZONE* TTH_INTERPRETER::BottomZonePx(int32_t i) const
{
    return i >= 0 && i < bottomZonesPx.count ? &bottomZonesPx.data[i] : nullptr;
}

// A missing stem answers -1, which cannot be mistaken for a width, since StemPixels gives at least
// 1.
int32_t TTH_INTERPRETER::HStemPx(int32_t i) const { return i >= 0 && i < hStemsPx.count ? hStemsPx.data[i] : -1; }
int32_t TTH_INTERPRETER::VStemPx(int32_t i) const { return i >= 0 && i < vStemsPx.count ? vStemsPx.data[i] : -1; }

// Searches back from i for the start of its contour and forward for the next start. If no start
// lies at or before i, first stays -1; if none follows, last is the final point of the list.
void TTH_INTERPRETER::GetContourRange(int32_t i, int32_t& first, int32_t& last) const
{
    const int32_t n = currentPoints.count;
    first = -1;
    last = n - 1;
    if (i < 0 || i >= n)
        return;
    for (int32_t k = i; k >= 0; --k)
        if (currentPoints.data[k].kind & TTH_POINT::kContourStart) {
            first = k;
            break;
        }
    for (int32_t k = i + 1; k < n; ++k)
        if (currentPoints.data[k].kind & TTH_POINT::kContourStart) {
            last = k - 1;
            break;
        }
}

void TTH_INTERPRETER::GetPointsBounds(HRECT& rect, const DYNARRAY<TTH_POINT>& points)
{
    rect = HRECT();
    // The last two entries are the phantom points and do not count towards the bounds. With two
    // points or fewer, the rectangle keeps its default values.
    for (int32_t i = 0; i + 2 < points.count; ++i) {
        const TTH_POINT& p = points.data[i];
        rect.xMin = std::min(rect.xMin, p.x);
        rect.yMin = std::min(rect.yMin, p.y);
        rect.xMax = std::max(rect.xMax, p.x);
        rect.yMax = std::max(rect.yMax, p.y);
    }
}

namespace {

// Drops a stem whose width is too far from the distance it should stand for, by setting it to -1.
// The widths are in font units and are multiplied by 64 here, so the distance must be in 1/64 unit
// as well.
void CheckStemFit(const DYNARRAY<int32_t>& stems, int32_t& stem, int32_t distance)
{
    if (stem < 0)
        return;
    if (stem >= stems.count) {
        stem = -1;
        return;
    }
    const int64_t w = static_cast<int64_t>(stems.data[stem]) * 64;
    const int64_t a = distance < 0 ? -static_cast<int64_t>(distance) : distance;
    const int64_t diff = a > w ? a - w : w - a;
    // The stem stays while the larger value is at most twice the smaller. A stem of 80 is 5120: a
    // distance of 9600 differs by 4480 and fits, while 10880 differs by 5760 and does not.
    if (std::min(a, w) < diff || a == 0)
        stem = -1;
}

} // namespace

void TTH_INTERPRETER::CheckVStemFit(int32_t& stem, int32_t distance) const { CheckStemFit(vStems, stem, distance); }
void TTH_INTERPRETER::CheckHStemFit(int32_t& stem, int32_t distance) const { CheckStemFit(hStems, stem, distance); }

void TTH_INTERPRETER::InterpolateRangeX(int32_t first, int32_t last, int32_t ref1, int32_t ref2)
{
    if (ref1 < 0 || ref2 < 0 || ref1 >= currentPoints.count || ref2 >= currentPoints.count)
        return;
    // The anchors are copied, so moving points in the loop cannot change them, even when the range
    // includes an anchor.
    const TTH_POINT a1 = currentPoints.data[ref1], b1 = currentPoints.data[ref2];
    const TTH_POINT a0 = referencePoints.data[ref1], b0 = referencePoints.data[ref2];
    for (int32_t k = std::max(first, 0); k <= last && k < currentPoints.count; ++k)
        currentPoints.data[k].InterpolateClampedX(a1, b1, a0, b0);
}

void TTH_INTERPRETER::InterpolateRangeY(int32_t first, int32_t last, int32_t ref1, int32_t ref2)
{
    if (ref1 < 0 || ref2 < 0 || ref1 >= currentPoints.count || ref2 >= currentPoints.count)
        return;
    const TTH_POINT a1 = currentPoints.data[ref1], b1 = currentPoints.data[ref2];
    const TTH_POINT a0 = referencePoints.data[ref1], b0 = referencePoints.data[ref2];
    for (int32_t k = std::max(first, 0); k <= last && k < currentPoints.count; ++k)
        currentPoints.data[k].InterpolateClampedY(a1, b1, a0, b0);
}

// Moves the points no command touched along one axis, contour by contour, between the nearest
// touched points on either side. A contour without a touched point stays where scaling put it.
void TTH_INTERPRETER::InterpolateUntouched(bool alongX)
{
    // The reference list may be shorter after a caller edited the lists.
    if (referencePoints.count < currentPoints.count)
        return;
    // Touching is recorded for each axis by itself, so a point fixed in x can still be
    // interpolated in y.
    const uint16_t bit = alongX ? 1 : 2;
    auto touched = [&](int32_t k) { return (currentPoints.data[k].touched & bit) != 0; };
    auto range = [&](int32_t first, int32_t last, int32_t a, int32_t b) {
        if (alongX)
            InterpolateRangeX(first, last, a, b);
        else
            InterpolateRangeY(first, last, a, b);
    };
    int32_t start = 0;
    while (start < currentPoints.count) {
        int32_t first = 0, last = 0;
        GetContourRange(start, first, last);
        // Points ahead of the first start mark are treated as a contour beginning at start.
        if (first < 0)
            first = start;
        int32_t i = -1, j = -1;
        for (int32_t k = first; k <= last; ++k)
            if (touched(k)) {
                i = k;
                break;
            }
        if (i >= 0) {
            for (int32_t k = last; k >= first; --k)
                if (touched(k)) {
                    j = k;
                    break;
                }
            // The stretches before the first and after the last touched point join across the
            // contour's closure, so both use that pair. With points 0 to 5 and 1 and 4 touched,
            // points 0 and 5 are placed by 4 and 1, and the loop below places 2 and 3 by 1 and 4.
            range(first, i - 1, j, i);
            range(j + 1, last, j, i);
            int32_t a = i;
            for (int32_t k = i + 1; k <= j; ++k)
                if (touched(k)) {
                    // Neighbouring touched points have nothing between them, so the call is
                    // skipped.
                    if (k > a + 1)
                        range(a + 1, k - 1, a, k);
                    a = k;
                }
        }
        // The range's end is never before start, so each round moves on and the loop ends.
        start = last + 1;
    }
}

void TTH_INTERPRETER::InterpolateUntouchedX() { InterpolateUntouched(true); }
void TTH_INTERPRETER::InterpolateUntouchedY() { InterpolateUntouched(false); }
