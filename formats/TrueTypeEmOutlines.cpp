/*
 * Decodes glyph records of a 'glyf' table into scaled FreeType outlines, and returns false where
 * FreeType has to do the load. Load resets the counts and calls LoadGlyph, which finds the record
 * through loca, takes the metrics from hmtx and hands on to LoadSimple or LoadComposite; the
 * latter comes back to LoadGlyph for each part. All of them append to the same point, tag and
 * contour arrays, so a composite grows in place. Simple glyphs met as components are cached
 * already scaled. GetOutline and GetMetrics describe the glyph of the last successful Load.
 */
#include "formats/TrueTypeEmOutlines.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_SYSTEM_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace
{
constexpr int32_t kDeepest = 16;        // nesting of components followed at most
constexpr size_t kMostPoints = 32767;   // FreeType's outline holds no more
constexpr size_t kMostContours = 32767;

// Composite component flags.
constexpr uint16_t kArgsAreWords = 0x0001;
// Without this bit the arguments are point numbers to be matched, which ReadComponent refuses.
constexpr uint16_t kArgsAreXY = 0x0002;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHave2x2 = 0x0080;
constexpr uint16_t kUseMyMetrics = 0x0200;
constexpr uint16_t kScaledOffset = 0x0800;

// Simple-glyph point flags.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSame = 0x10;
constexpr uint8_t kYSame = 0x20;

// The bytes a point's two coordinates take, by its flags.
constexpr std::array<uint8_t, 256> kCoordinateBytes = [] {
    std::array<uint8_t, 256> bytes{};
    // A short coordinate takes one byte; otherwise the "same" bit means no bytes and its absence a
    // word. Flag 0x12 (x short and same) gives 1 + 2 = 3.
    for (int f = 0; f < 256; ++f)
        bytes[static_cast<size_t>(f)] = static_cast<uint8_t>(((f & kXShort) ? 1 : (f & kXSame) ? 0 : 2) +
                                                              ((f & kYShort) ? 1 : (f & kYSame) ? 0 : 2));
    return bytes;
}();

// The numbers are big-endian. None of these three readers checks a bound, so the caller has to
// know that the bytes are there.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
uint32_t U32(const uint8_t* p)
{
    // Each byte is widened first: p[0] << 24 as an int would reach the sign bit for bytes from
    // 0x80 up.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// FT_MulFix, inline where the product cannot leave its exact range, so
// every value is FreeType's own.
FT_Pos MulFix(FT_Pos a, FT_Fixed b)
{
    const int64_t ab = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    // Up to 2^46 the shifted result stays within 2^30, which fits FT_Pos even where long has 32
    // bits.
    constexpr int64_t kExact = int64_t{1} << 46;
    if (ab > kExact || ab < -kExact)
        return FT_MulFix(a, b);
    // Rounds to nearest, halves away from zero: a product of 0x8000 gives 1, and -0x8000 gives
    // (-0x8000 + 0x8000 - 1) >> 16 = -1.
    return static_cast<FT_Pos>((ab + 0x8000 - (ab < 0 ? 1 : 0)) >> 16);
}

// How a flag stores one coordinate's delta: its bytes, and masks that pick a
// byte (negated or not), a word, or nothing.
struct CoordinateForm
{
    int32_t bytes = 0;
    // 0 or -1: (b ^ -1) - -1 is -b in two's complement, while (b ^ 0) - 0 leaves b as it is.
    int32_t negate = 0;
    int32_t byteMask = 0;
    int32_t wordMask = 0;
};

// Built once for each axis with that axis's bits, so one decoder serves both. An entry has at most
// one of its two masks set; with neither, the delta is 0 and no byte is consumed.
constexpr std::array<CoordinateForm, 256> CoordinateForms(uint8_t shortBit, uint8_t sameBit)
{
    std::array<CoordinateForm, 256> forms{};
    for (int f = 0; f < 256; ++f)
    {
        const bool isShort = f & shortBit, same = f & sameBit;
        CoordinateForm& form = forms[static_cast<size_t>(f)];
        form.bytes = isShort ? 1 : same ? 0 : 2;
        // For a short coordinate the "same" bit is the sign: set for plus, clear for minus.
        form.negate = isShort && !same ? -1 : 0;
        form.byteMask = isShort ? -1 : 0;
        form.wordMask = !isShort && !same ? -1 : 0;
    }
    return forms;
}
// The byte counts here must agree with kCoordinateBytes, since LoadSimple's single bounds check
// before decoding relies on that table.
constexpr std::array<CoordinateForm, 256> kXForms = CoordinateForms(kXShort, kXSame);
constexpr std::array<CoordinateForm, 256> kYForms = CoordinateForms(kYShort, kYSame);

// Reads n points' coordinates (all x, then all y) as the flags say, scaled;
// the bytes were counted before. kChecked keeps MulFix's range check.
template <bool kChecked>
void DecodeCoordinates(const uint8_t* flags, size_t n, const uint8_t*& p, FT_Vector* points, char* tags,
                       FT_Fixed xScale, FT_Fixed yScale)
{
    // Each delta is read without a branch: a byte (negated unless the
    // "same" bit is set), a word, or nothing, as the flag's table entry says.
    const auto delta = [](const uint8_t*& q, const CoordinateForm& form) {
        const int32_t b = q[0];
        // Both bytes are read whatever the form consumes. A delta of no bytes at the very end of
        // glyf reads the two bytes of padding.
        const int32_t w = static_cast<int16_t>(static_cast<uint16_t>(q[0] << 8 | q[1]));
        q += form.bytes;
        // A byte 5 with the "same" bit clear gives (5 ^ -1) + 1 = -5, and the word half is masked
        // to 0.
        return (((b ^ form.negate) - form.negate) & form.byteMask) | (w & form.wordMask);
    };
    const auto scale = [](FT_Pos v, FT_Fixed by) {
        if constexpr (kChecked)
            return MulFix(v, by);
        // The rounding of MulFix without its range check; LoadSimple picks this form only when no
        // product can leave the range.
        const int64_t ab = static_cast<int64_t>(v) * static_cast<int64_t>(by);
        return static_cast<FT_Pos>((ab + 0x8000 - (ab < 0 ? 1 : 0)) >> 16);
    };
    const uint8_t* q = p;
    FT_Pos v = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t f = flags[i];
        // v is the running position in font units. Each position is scaled from the unrounded sum,
        // so rounding errors do not pile up from point to point.
        v += delta(q, kXForms[f]);
        points[i].x = scale(v, xScale);
        // FreeType's tag is 1 for a point on the curve and 0 for a quadratic control point; the
        // other flag bits must not get into it.
        tags[i] = static_cast<char>(f & kOnCurve);
    }
    // The y deltas follow the last x delta, so q carries on and only the sum starts again.
    v = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t f = flags[i];
        v += delta(q, kYForms[f]);
        points[i].y = scale(v, yScale);
    }
    p = q;
}

// One part of a composite: its glyph, its offset in font units and its scale in 16.16.
// ReadComponent sets every field on success, so one object can serve for a whole list.
struct Component
{
    uint16_t flags = 0;
    uint16_t glyph = 0;
    FT_Pos dx = 0, dy = 0;
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
};

// One component record; null when it is damaged or asks for what this
// reader leaves to FreeType (point matching, 2x2 transforms, offsets scaled
// by the transform).
const uint8_t* ReadComponent(const uint8_t* p, const uint8_t* end, Component& c)
{
    if (end - p < 4)
        return nullptr;
    c.flags = U16(p);
    c.glyph = U16(p + 2);
    p += 4;
    const uint16_t flags = c.flags;
    if (!(flags & kArgsAreXY) || (flags & kHave2x2))
        return nullptr;
    if (flags & kArgsAreWords)
    {
        if (end - p < 4)
            return nullptr;
        c.dx = S16(p);
        c.dy = S16(p + 2);
        p += 4;
    }
    else
    {
        if (end - p < 2)
            return nullptr;
        // Through int8_t, so that 0xFF is an offset of -1 and not 255.
        c.dx = static_cast<int8_t>(p[0]);
        c.dy = static_cast<int8_t>(p[1]);
        p += 2;
    }
    // c is reused from record to record, so without this reset the scale of an earlier component
    // would stick.
    c.matrix = FT_Matrix{0x10000, 0, 0, 0x10000};
    if (flags & kHaveScale)
    {
        if (end - p < 2)
            return nullptr;
        // From 2.14 to 16.16 is a factor of 4: 0x4000 (1.0) becomes 0x10000, and 0x2000 (0.5)
        // becomes 0x8000.
        c.matrix.xx = c.matrix.yy = static_cast<FT_Fixed>(S16(p)) * 4;
        p += 2;
    }
    else if (flags & kHaveXYScale)
    {
        if (end - p < 4)
            return nullptr;
        c.matrix.xx = static_cast<FT_Fixed>(S16(p)) * 4;
        c.matrix.yy = static_cast<FT_Fixed>(S16(p + 2)) * 4;
        p += 4;
    }
    // FreeType scales the offset of a transformed component marked so, even
    // when it is also marked unscaled.
    const bool scaled = flags & (kHaveScale | kHaveXYScale);
    if (scaled && (flags & kScaledOffset))
        return nullptr;
    return p;
}

} // namespace

// With no buffer and a length of 0, FreeType only reports the length. That number comes from the
// font's table directory, so it is held against the stream's size before a caller allocates by it.
bool SfntTableLength(FT_Face face, unsigned long tag, unsigned long& length)
{
    length = 0;
    return face && FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && face->stream &&
           length <= face->stream->size;
}

// An empty table counts as loaded and gives the padding alone. When the length cannot be had,
// bytes is left as it was; when the read itself fails, it has already been resized.
bool LoadSfntTable(FT_Face face, unsigned long tag, size_t padding, std::vector<uint8_t>& bytes)
{
    FT_ULong length = 0;
    if (!SfntTableLength(face, tag, length))
        return false;
    bytes.assign(length + padding, 0);
    return length == 0 || FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) == 0;
}

// Reads the table on the first call and hands out the kept bytes from then on. The span points
// into the table's own buffer, so it must not outlive this object.
bool SfntGlyphTables::Get(Table& table, unsigned long tag, size_t padding, std::span<const uint8_t>& bytes)
{
    if (table.state == 0)
    {
        // As LoadSfntTable, without clearing the bytes the table fills.
        FT_ULong length = 0;
        // Marked as failed first and as read only at the end, so each early return leaves -1 and
        // the file is not asked again.
        table.state = -1;
        if (!SfntTableLength(mFace, tag, length))
            return false;
        table.bytes.reset(new uint8_t[length + padding]);
        std::fill_n(table.bytes.get() + length, padding, uint8_t{0});
        if (length > 0 && FT_Load_Sfnt_Table(mFace, tag, 0, table.bytes.get(), &length) != 0)
            return false;
        table.size = length;
        table.state = 1;
    }
    if (table.state < 0)
        return false;
    bytes = std::span<const uint8_t>(table.bytes.get(), table.size);
    return true;
}

bool SfntGlyphTables::Glyf(std::span<const uint8_t>& bytes) { return Get(mGlyf, TTAG_glyf, kGlyfPadding, bytes); }

// loca needs no padding, as GlyphBytes checks that both entries lie inside the table before it
// reads them.
bool SfntGlyphTables::Loca(std::span<const uint8_t>& bytes) { return Get(mLoca, TTAG_loca, 0, bytes); }

// The working state for one face at one size. The scales are copied at construction and the cached
// points are stored scaled, so a change of the face's size needs a new reader.
class TrueTypeEmOutlines::Reader
{
public:
    Reader(FT_Face face, SfntGlyphTables& tables);
    bool Usable() const { return mUsable; }
    bool Load(uint32_t g);
    void GetOutline(FT_Outline& outline) const;
    const Metrics& GetMetrics() const { return mMetrics; }

private:
    struct Horizontal
    {
        FT_Pos pp1 = 0, pp2 = 0; // the scaled phantom points' x
    };
    bool LoadGlyph(uint32_t g, int32_t depth, Horizontal& h);
    bool LoadSimple(const uint8_t* p, const uint8_t* end, int32_t contours);
    bool LoadCached(uint32_t g, Horizontal& h); // g is in the cache
    void Cache(uint32_t g, size_t firstPoint, size_t firstContour, const Horizontal& h);
    void Grow(size_t points, size_t contours);
    bool LoadComposite(const uint8_t* p, const uint8_t* end, int32_t depth, Horizontal& h);
    bool GlyphBytes(uint32_t g, const uint8_t*& begin, const uint8_t*& end) const;
    bool HMetrics(uint32_t g, int32_t& advance, int32_t& lsb) const;

    // Stays false on every early return of the constructor, and Load then refuses each glyph.
    bool mUsable = false;
    FT_Fixed mXScale = 0, mYScale = 0;
    uint32_t mGlyphCount = 0;
    // True for 4-byte loca entries, false for 2-byte entries that count in units of two bytes.
    bool mLongOffsets = false;
    // How many advance and bearing pairs hmtx starts with.
    uint32_t mHMetrics = 0;
    int32_t mMaxDepth = 0;
    // The tables' bytes; glyf keeps two readable bytes past its size.
    std::span<const uint8_t> mGlyf, mLoca;
    // Owned here, whereas mGlyf and mLoca are views into the SfntGlyphTables given to the
    // constructor.
    std::vector<uint8_t> mHmtx;
    size_t mGlyfSize = 0;

    // The glyph being loaded; the arrays only grow, the counts say what is used.
    std::vector<FT_Vector> mPoints;
    // Kept at the size of mPoints by Grow, which checks only mPoints.
    std::vector<char> mTags;
    // The index of each contour's last point, counted from the start of mPoints.
    std::vector<short> mContours;
    size_t mPointCount = 0, mContourCount = 0;
    std::vector<uint8_t> mFlags; // simple-glyph flags, kept from glyph to glyph
    Metrics mMetrics;

    // Simple glyphs once loaded as components, for the next composite using them.
    struct CachedGlyph
    {
        uint32_t firstPoint = 0, points = 0, firstContour = 0, contours = 0;
        Horizontal h;
    };
    std::vector<int32_t> mCacheIndex; // per glyph: -1, or its entry
    std::vector<CachedGlyph> mCached;
    std::vector<FT_Vector> mCachePoints;
    std::vector<char> mCacheTags;
    std::vector<short> mCacheContours; // ends counted from the glyph's first point
};

TrueTypeEmOutlines::Reader::Reader(FT_Face face, SfntGlyphTables& tables)
{
    // The face needs a size already, as the scales come from it. Variations move the points away
    // from what glyf stores, and tricky fonts get their shapes from their instructions, so plain
    // decoding would not match FreeType for either.
    if (!face || !face->size || !FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || FT_HAS_MULTIPLE_MASTERS(face) ||
        FT_IS_TRICKY(face))
        return;
    const char* format = FT_Get_Font_Format(face);
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* maxp = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(face, FT_SFNT_MAXP));
    // Fonts with CFF outlines are sfnt files too, so the format's name has to tell them apart.
    if (!format || std::strcmp(format, "TrueType") != 0 || !head || !hhea || !maxp ||
        (head->Index_To_Loc_Format != 0 && head->Index_To_Loc_Format != 1))
        return;
    // A coordinate is read as two bytes, so glyf keeps two more.
    static_assert(SfntGlyphTables::kGlyfPadding >= 2);
    if (!tables.Glyf(mGlyf) || !tables.Loca(mLoca) || !LoadSfntTable(face, TTAG_hmtx, 0, mHmtx))
        return;
    mGlyfSize = mGlyf.size();
    mLongOffsets = head->Index_To_Loc_Format == 1;
    mHMetrics = hhea->number_Of_HMetrics;
    mMaxDepth = std::min<int32_t>(maxp->maxComponentDepth, kDeepest);
    mGlyphCount = static_cast<uint32_t>(std::max<FT_Long>(0, face->num_glyphs));
    mXScale = face->size->metrics.x_scale;
    mYScale = face->size->metrics.y_scale;
    // HMetrics takes the advance of later glyphs from pair mHMetrics - 1, which does not exist
    // when the count is 0.
    mUsable = mHMetrics > 0;
    if (mUsable)
        mCacheIndex.assign(mGlyphCount, -1);
}

// Finds the record of glyph g, which runs from loca's entry g to entry g + 1. An empty range is a
// success: the glyph has no outline.
bool TrueTypeEmOutlines::Reader::GlyphBytes(uint32_t g, const uint8_t*& begin, const uint8_t*& end) const
{
    const size_t entry = mLongOffsets ? 4 : 2;
    // Entries g and g + 1 must both be there: glyph 3 with 2-byte entries needs (3 + 2) * 2 = 10
    // bytes.
    if (g >= mGlyphCount || (static_cast<size_t>(g) + 2) * entry > mLoca.size())
        return false;
    const uint8_t* p = mLoca.data() + static_cast<size_t>(g) * entry;
    // Short entries hold half the offset: 0x0123 stands for byte 0x0246.
    const size_t from = mLongOffsets ? U32(p) : static_cast<size_t>(U16(p)) * 2;
    const size_t to = mLongOffsets ? U32(p + 4) : static_cast<size_t>(U16(p + 2)) * 2;
    // Ten bytes are the record's header, the contour count and four box values, which LoadGlyph
    // reads without a check of its own.
    if (from > to || to > mGlyfSize || (to > from && to - from < 10))
        return false;
    begin = mGlyf.data() + from;
    end = mGlyf.data() + to;
    return true;
}

// After the pairs, hmtx holds only a 2-byte bearing per glyph, and those glyphs share the last
// pair's advance. With 3 pairs, glyph 5 has its bearing at 3 * 4 + (5 - 3) * 2 = 16 and its
// advance at 8.
bool TrueTypeEmOutlines::Reader::HMetrics(uint32_t g, int32_t& advance, int32_t& lsb) const
{
    const size_t longs = mHMetrics;
    if (longs * 4 > mHmtx.size())
        return false;
    if (g < longs)
    {
        advance = U16(mHmtx.data() + size_t{g} * 4);
        lsb = S16(mHmtx.data() + size_t{g} * 4 + 2);
        return true;
    }
    const size_t at = longs * 4 + (size_t{g} - longs) * 2;
    if (at + 2 > mHmtx.size())
        return false;
    advance = U16(mHmtx.data() + (longs - 1) * 4);
    lsb = S16(mHmtx.data() + at);
    return true;
}

// A refused glyph may leave part of itself in the arrays, while mMetrics still describes the one
// before; use neither after false.
bool TrueTypeEmOutlines::Reader::Load(uint32_t g)
{
    if (!mUsable)
        return false;
    mPointCount = mContourCount = 0;
    Horizontal h;
    // The outline is moved by the left phantom point when it is not at the
    // origin; such glyphs stay with FreeType.
    if (!LoadGlyph(g, 0, h) || h.pp1 != 0)
        return false;
    // The box spans control points as well as points on the curve, and stays at 0 for a glyph
    // without points.
    FT_BBox box{0, 0, 0, 0};
    if (mPointCount > 0)
    {
        box.xMin = box.xMax = mPoints[0].x;
        box.yMin = box.yMax = mPoints[0].y;
        for (size_t i = 1; i < mPointCount; ++i)
        {
            const FT_Vector& v = mPoints[i];
            box.xMin = std::min(box.xMin, v.x);
            box.xMax = std::max(box.xMax, v.x);
            box.yMin = std::min(box.yMin, v.y);
            box.yMax = std::max(box.yMax, v.y);
        }
    }
    mMetrics.width = box.xMax - box.xMin;
    mMetrics.height = box.yMax - box.yMin;
    mMetrics.left = box.xMin;
    mMetrics.top = box.yMax;
    mMetrics.advance = h.pp2 - h.pp1;
    return true;
}

// Takes totals, with what is already in use included, not the number to add. Growing may move the
// arrays, which ends the life of pointers into them, GetOutline's among them.
void TrueTypeEmOutlines::Reader::Grow(size_t points, size_t contours)
{
    if (mPoints.size() < points)
    {
        mPoints.resize(std::max(points, 2 * mPoints.size()));
        mTags.resize(mPoints.size());
    }
    if (mContours.size() < contours)
        mContours.resize(std::max(contours, 2 * mContours.size()));
}

// Appends a kept glyph to the one being built. Its contour ends count from 0, so they are shifted
// by the points already there: an end of 3 after 10 points becomes 13.
bool TrueTypeEmOutlines::Reader::LoadCached(uint32_t g, Horizontal& h)
{
    const CachedGlyph& c = mCached[static_cast<size_t>(mCacheIndex[g])];
    // Needed for every use, since one composite may name the same small glyph many times.
    if (mPointCount + c.points > kMostPoints || mContourCount + c.contours > kMostContours)
        return false;
    Grow(mPointCount + c.points, mContourCount + c.contours);
    std::copy_n(mCachePoints.begin() + c.firstPoint, c.points, mPoints.begin() + static_cast<std::ptrdiff_t>(mPointCount));
    std::copy_n(mCacheTags.begin() + c.firstPoint, c.points, mTags.begin() + static_cast<std::ptrdiff_t>(mPointCount));
    for (uint32_t i = 0; i < c.contours; ++i)
        mContours[mContourCount + i] = static_cast<short>(mCacheContours[c.firstContour + i] + mPointCount);
    mPointCount += c.points;
    mContourCount += c.contours;
    h = c.h;
    return true;
}

// Keeps the points from firstPoint to the current end. LoadGlyph calls this before the composite
// above transforms or moves them, so the copy suits any later use.
void TrueTypeEmOutlines::Reader::Cache(uint32_t g, size_t firstPoint, size_t firstContour, const Horizontal& h)
{
    CachedGlyph c;
    c.firstPoint = static_cast<uint32_t>(mCachePoints.size());
    c.points = static_cast<uint32_t>(mPointCount - firstPoint);
    c.firstContour = static_cast<uint32_t>(mCacheContours.size());
    c.contours = static_cast<uint32_t>(mContourCount - firstContour);
    c.h = h;
    const auto from = static_cast<std::ptrdiff_t>(firstPoint);
    const auto to = static_cast<std::ptrdiff_t>(mPointCount);
    mCachePoints.insert(mCachePoints.end(), mPoints.begin() + from, mPoints.begin() + to);
    mCacheTags.insert(mCacheTags.end(), mTags.begin() + from, mTags.begin() + to);
    for (size_t i = firstContour; i < mContourCount; ++i)
        mCacheContours.push_back(static_cast<short>(mContours[i] - static_cast<short>(firstPoint)));
    mCacheIndex[g] = static_cast<int32_t>(mCached.size());
    mCached.push_back(c);
}

// Appends glyph g and sets h to its phantom points. depth is 0 for the glyph asked for and one
// more for each level of components. Composites are not cached but put together again at each use.
bool TrueTypeEmOutlines::Reader::LoadGlyph(uint32_t g, int32_t depth, Horizontal& h)
{
    // Component numbers come from the font, so g is checked before it indexes the cache; one past
    // the glyph count goes on to GlyphBytes, which refuses it.
    if (depth > 0 && g < mGlyphCount && mCacheIndex[g] >= 0)
        return LoadCached(g, h);
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    int32_t advance = 0, lsb = 0;
    if (!GlyphBytes(g, p, end) || !HMetrics(g, advance, lsb))
        return false;
    // A glyph without contours is placed as if its left edge were at 0,
    // as FreeType places it.
    const int32_t contours = p == end ? 0 : S16(p);
    const int32_t xMin = contours == 0 ? 0 : S16(p + 2);
    // With xMin 50 and a bearing of 50, pp1 is 0, as Load requires; a bearing of 40 puts it at 10
    // scaled units. pp2 is scaled from its whole sum, so it is rounded only once.
    h.pp1 = MulFix(xMin - lsb, mXScale);
    h.pp2 = MulFix(xMin - lsb + advance, mXScale);
    if (contours < 0)
        return LoadComposite(p + 10, end, depth, h);
    const size_t firstPoint = mPointCount, firstContour = mContourCount;
    if (p != end && contours > 0 && !LoadSimple(p + 10, end, contours))
        return false;
    // Simple glyphs used as components are kept for the next composite.
    if (depth > 0)
        Cache(g, firstPoint, firstContour, h);
    return true;
}

// Follows the record's order: contour ends, instructions, flags, x deltas, y deltas. mContourCount
// rises before the flags are checked and mPointCount only at the end, so a failure must end the
// whole Load, as the callers see to.
bool TrueTypeEmOutlines::Reader::LoadSimple(const uint8_t* p, const uint8_t* end, int32_t contours)
{
    const size_t base = mPointCount;
    // The 2 further bytes are the instruction count read after the contour ends.
    if (static_cast<size_t>(end - p) < static_cast<size_t>(contours) * 2 + 2 ||
        mContourCount + static_cast<size_t>(contours) > kMostContours)
        return false;
    int32_t last = -1;
    for (int32_t c = 0; c < contours; ++c, p += 2)
    {
        const int32_t e = U16(p);
        // The ends must rise strictly, so each contour has at least one point and the last end
        // gives the point count.
        if (e <= last)
            return false;
        last = e;
    }
    const size_t n = static_cast<size_t>(last) + 1;
    if (base + n > kMostPoints)
        return false;
    Grow(base + n, mContourCount + static_cast<size_t>(contours));
    // p now stands behind the ends, so three contours are read at p - 6, p - 4 and p - 2. This
    // second pass waits for Grow, which needs the point count found by the first.
    for (int32_t c = contours; c > 0; --c)
        mContours[mContourCount++] = static_cast<short>(base + U16(p - 2 * c));
    const size_t instructions = U16(p);
    p += 2;
    if (static_cast<size_t>(end - p) < instructions)
        return false;
    // Unhinted outlines do not need the instructions, so they are skipped.
    p += instructions;

    if (mFlags.size() < n)
        mFlags.resize(n);
    // The coordinates' bytes are counted with the flags and checked once;
    // each is then read without a branch (the table keeps two bytes of
    // padding).
    size_t coordinateBytes = 0;
    for (size_t i = 0; i < n;)
    {
        if (p >= end)
            return false;
        const uint8_t f = *p++;
        mFlags[i++] = f;
        size_t times = 1;
        if (f & kRepeat)
        {
            if (p >= end)
                return false;
            const size_t count = *p++;
            // i already counts the flag itself, so a repeat can fill at most the n - i points
            // left.
            if (count > n - i)
                return false;
            std::fill_n(mFlags.begin() + static_cast<std::ptrdiff_t>(i), count, f);
            i += count;
            times += count;
        }
        // times includes the flag itself: flag 0x09 with a repeat count of 3 stores both
        // coordinates as words for 4 points, 4 * 4 = 16 bytes.
        coordinateBytes += times * kCoordinateBytes[f];
    }
    if (static_cast<size_t>(end - p) < coordinateBytes)
        return false;
    // A coordinate sums n deltas of 16 bits: where n * 32768 * scale stays in
    // MulFix's exact range (glyphs of up to some hundreds of points at an em
    // of 1000 pixels), its check can go.
    const uint64_t most = static_cast<uint64_t>(std::max(std::abs(mXScale), std::abs(mYScale)));
    // At 1000 pixels for an em of 2048 units the scale is 1000 * 64 * 65536 / 2048 = 2048000, and
    // glyphs of up to 1048 points go unchecked. The test for 0 guards the division.
    if (most == 0 || static_cast<uint64_t>(n) * 32768 <= (uint64_t{1} << 46) / most)
        DecodeCoordinates<false>(mFlags.data(), n, p, mPoints.data() + base, mTags.data() + base, mXScale, mYScale);
    else
        DecodeCoordinates<true>(mFlags.data(), n, p, mPoints.data() + base, mTags.data() + base, mXScale, mYScale);
    mPointCount = base + n;
    return true;
}

bool TrueTypeEmOutlines::Reader::LoadComposite(const uint8_t* p, const uint8_t* end, int32_t depth, Horizontal& h)
{
    // A composite asked for directly needs a depth of at least 1. The limit also ends the
    // recursion when a glyph names itself, directly or through others.
    if (depth + 1 > mMaxDepth)
        return false;
    // All records are read first, as FreeType reads them: a damaged list
    // loads nothing.
    Component c;
    const uint8_t* q = p;
    do
    {
        q = ReadComponent(q, end, c);
        if (!q)
            return false;
    } while (c.flags & kMoreComponents);
    do
    {
        // Cannot return null here, as the first pass read the same records with success.
        p = ReadComponent(p, end, c);
        // The points from here on belong to this component, and the transform and offset below
        // touch no others.
        const size_t first = mPointCount;
        Horizontal mine;
        if (!LoadGlyph(c.glyph, depth + 1, mine))
            return false;
        // h came in with the composite's own phantom points; these replace them, and the last
        // component so marked wins.
        if (c.flags & kUseMyMetrics)
            h = mine;
        // In a do-while, continue goes to the condition, so an empty component does not end the
        // list.
        if (mPointCount == first)
            continue;
        // Done before the offset is added, so the offset itself is not scaled by the component's
        // transform.
        if (c.flags & (kHaveScale | kHaveXYScale))
            for (size_t i = first; i < mPointCount; ++i)
                FT_Vector_Transform(&mPoints[i], &c.matrix);
        if (c.dx == 0 && c.dy == 0)
            continue;
        const FT_Pos dx = MulFix(c.dx, mXScale);
        const FT_Pos dy = MulFix(c.dy, mYScale);
        for (size_t i = first; i < mPointCount; ++i)
        {
            mPoints[i].x += dx;
            mPoints[i].y += dy;
        }
    } while (c.flags & kMoreComponents);
    return true;
}

// The zeroed record lacks FT_OUTLINE_OWNER, so the arrays stay the reader's. Both counts fit a
// short because every append is held to kMostPoints and kMostContours.
void TrueTypeEmOutlines::Reader::GetOutline(FT_Outline& outline) const
{
    outline = FT_Outline{};
    outline.n_points = static_cast<short>(mPointCount);
    outline.n_contours = static_cast<short>(mContourCount);
    // FreeType's record points at the arrays without changing them.
    outline.points = const_cast<FT_Vector*>(mPoints.data());
    outline.tags = const_cast<char*>(mTags.data());
    outline.contours = const_cast<short*>(mContours.data());
}

// mOwnTables is declared before mReader, so the tables exist when the reader takes its views of
// them and are destroyed after it.
TrueTypeEmOutlines::TrueTypeEmOutlines(FT_FaceRec_* face)
    : mOwnTables(std::make_unique<SfntGlyphTables>(face)), mReader(std::make_unique<Reader>(face, *mOwnTables))
{
}

TrueTypeEmOutlines::TrueTypeEmOutlines(FT_FaceRec_* face, SfntGlyphTables& tables)
    : mReader(std::make_unique<Reader>(face, tables))
{
}

// Defaulted here because unique_ptr needs the complete Reader to delete it.
TrueTypeEmOutlines::~TrueTypeEmOutlines() = default;

bool TrueTypeEmOutlines::Usable() const { return mReader->Usable(); }

bool TrueTypeEmOutlines::Load(uint32_t g) { return mReader->Load(g); }

void TrueTypeEmOutlines::GetOutline(FT_Outline_& outline) const { mReader->GetOutline(outline); }

const TrueTypeEmOutlines::Metrics& TrueTypeEmOutlines::GetMetrics() const { return mReader->GetMetrics(); }
