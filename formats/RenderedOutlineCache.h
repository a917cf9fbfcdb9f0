#pragma once
// Pictures rendered from hinted outlines, kept so that an outline that comes
// again (point for point, or moved by whole pixels) takes the picture made
// before instead of being rendered again. A rasteriser gives a shape moved by
// whole pixels the same picture, moved; fonts hold many such repeats
// (letters shared by Latin, Greek and Cyrillic, mathematical letters,
// presentation forms, subscripts drawn as superscripts lowered).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/InstalledFontReader.h"

struct FT_FaceRec_;
class SfntGlyphTables;
struct FT_Outline_;

// For each glyph of a TrueType face, whether it likely renders as another
// glyph does (the same description, or a single component placed alone);
// empty for other faces. Only those glyphs are worth looking up.
std::vector<uint8_t> LikelyRepeatedGlyphs(FT_FaceRec_* face);
// The same, with the face's 'glyf' and 'loca' taken from tables read once.
std::vector<uint8_t> LikelyRepeatedGlyphs(FT_FaceRec_* face, SfntGlyphTables& tables);

class RenderedOutlineCache
{
public:
    // expectedGlyphs sizes the table; the outlines kept stop at a bound.
    explicit RenderedOutlineCache(size_t expectedGlyphs);

    // True when an equal outline was rendered: picture takes its box, bytes
    // and origin, moved to this outline's place (the advance is left alone).
    // Otherwise the outline is held for Add.
    bool Find(const FT_Outline_& outline, InstalledGlyphBitmap& picture);
    // Keeps the picture rendered from the outline the last Find held (which
    // rendering may have moved by whole pixels).
    void Add(const InstalledGlyphBitmap& picture);

private:
    struct Entry
    {
        uint64_t hash = 0;
        uint32_t coords = 0, points = 0; // x, y from the first point's pixel corner
        uint32_t ends = 0, contours = 0;
        int32_t flags = 0;
        long dx = 0, dy = 0; // that corner, 26.6
        InstalledGlyphBitmap picture;
    };
    bool Equal(const Entry& e, const FT_Outline_& outline, long dx, long dy) const;
    void Insert(uint32_t entry);

    std::vector<Entry> mEntries;
    std::vector<uint64_t> mSlots; // the hash's top half, then entry index + 1; 0 free
    int mShift = 0;               // a hash's top bits pick its slot
    std::vector<int32_t> mCoords;
    std::vector<uint8_t> mTags;
    std::vector<int32_t> mEnds;
    // The outline of the last Find, held for Add.
    Entry mHeld;
    const FT_Outline_* mHeldOutline = nullptr;
};
