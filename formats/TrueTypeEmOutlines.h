#pragma once
// Unhinted outlines of a TrueType face read straight from its 'glyf' table
// and scaled with FreeType's own arithmetic at the face's current size, so
// that a glyph comes out point for point as FreeType loads it unhinted,
// without FreeType's per-glyph loader. A glyph whose load depends on what
// this reader does not follow (a left side bearing other than the glyph's
// left edge, point matching, component offsets scaled by their transform,
// 2x2 transforms, deep nesting, damage) is refused and left to FreeType.
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

class TrueTypeEmOutlines
{
public:
    // Reads the tables of the face as it is sized now; Usable() is false for
    // a face that is not a plain 'glyf' font (variations, tricky fonts, CFF).
    explicit TrueTypeEmOutlines(FT_Face face);

    bool Usable() const { return mUsable; }

    // Loads glyph g; false when FreeType has to load it instead.
    bool Load(uint32_t g);

    // The loaded glyph as FreeType's outline record, valid until the next Load.
    FT_Outline Outline();
    // The loaded glyph's metrics as FreeType gives them unhinted (26.6).
    const FT_Glyph_Metrics& Metrics() const { return mMetrics; }
    FT_Pos Advance() const { return mMetrics.horiAdvance; }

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

    bool mUsable = false;
    FT_Fixed mXScale = 0, mYScale = 0;
    uint32_t mGlyphCount = 0;
    bool mLongOffsets = false;
    uint32_t mHMetrics = 0;
    int32_t mMaxDepth = 0;
    // The tables' bytes; glyf keeps two readable bytes past its size.
    std::vector<uint8_t> mGlyf, mLoca, mHmtx;
    size_t mGlyfSize = 0;

    // The glyph being loaded; the arrays only grow, the counts say what is used.
    std::vector<FT_Vector> mPoints;
    std::vector<char> mTags;
    std::vector<short> mContours;
    size_t mPointCount = 0, mContourCount = 0;
    std::vector<uint8_t> mFlags; // simple-glyph flags, kept from glyph to glyph
    FT_Glyph_Metrics mMetrics{};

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
