/*
 * Guesses which TrueType glyphs share a picture, and keeps rendered pictures under the shape of
 * their outlines. The guess hashes parts of the raw glyph descriptions and marks hashes met twice.
 * The cache hashes an outline relative to its first point's pixel corner, so a move by whole
 * pixels changes nothing, and compares every point before it reuses a picture. Find comes first;
 * when it misses it may hold the outline, and Add then stores the rendered picture with it.
 * Coordinates, tags and contour ends lie in shared arrays that entries index.
 */
#include "formats/RenderedOutlineCache.h"

#include <algorithm>
#include <cstring>
#include <span>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_IMAGE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "formats/TrueTypeEmOutlines.h"

namespace
{
constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
// The outlines kept stop at this many coordinates (8 MB).
constexpr size_t kMaxCoords = size_t(2) << 20;
// Outlines kept lie within 8192 pixels (26.6) of the origin, and are found
// again within as much: far out, the renderer's own limits depend on where
// a shape stands.
constexpr long kMaxCoordinate = long(1) << 19;

// One unsigned comparison tests both ends: -524288 to 524287 passes.
bool Near(long v) { return static_cast<unsigned long>(v + kMaxCoordinate) < 2 * kMaxCoordinate; }

uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
} // namespace

std::vector<uint8_t> LikelyRepeatedGlyphs(FT_Face face)
{
    SfntGlyphTables tables(face);
    return LikelyRepeatedGlyphs(face, tables);
}

std::vector<uint8_t> LikelyRepeatedGlyphs(FT_Face face, SfntGlyphTables& tables)
{
    std::span<const uint8_t> glyf, loca;
    const auto* head = face ? static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)) : nullptr;
    if (!head || !FT_IS_SFNT(face) || face->num_glyphs <= 0 || !tables.Glyf(glyf) || !tables.Loca(loca))
        return {};
    const auto count = static_cast<size_t>(face->num_glyphs);
    const bool longOffsets = head->Index_To_Loc_Format != 0;
    const size_t entries = loca.size() / (longOffsets ? 4 : 2);
    // Short offsets are stored halved, so a stored 16 means byte 32; long ones are plain
    // big-endian 32-bit values.
    const auto offset = [&](size_t g) -> size_t {
        const uint8_t* p = loca.data() + g * (longOffsets ? 4 : 2);
        return longOffsets ? size_t(Read16(p)) << 16 | Read16(p + 2) : size_t(Read16(p)) * 2;
    };
    // A glyph's key: its description's, or for one unscaled component
    // alone, the component's. 0 for no outline.
    std::vector<uint64_t> keys(count, 0);
    // A description ends where the next one starts, so a glyph without a following entry keeps key
    // 0.
    for (size_t g = 0; g < count && g + 1 < entries; ++g)
    {
        size_t at = g;
        // The bound ends chains of components that refer back to themselves; a glyph still
        // unresolved after 8 steps keeps key 0.
        for (int depth = 0; depth < 8; ++depth)
        {
            if (at + 1 >= entries)
                break;
            const size_t start = offset(at), end = offset(at + 1);
            if (start >= end || end > glyf.size() || end - start < 10)
                break;
            const uint8_t* p = glyf.data() + start;
            constexpr uint32_t kMore = 0x20, kScales = 0x08 | 0x40 | 0x80;
            // A negative contour count marks a composite. The 14 bytes are the 10-byte header, the
            // component's flags and its glyph index. The component's offset is left out of the
            // key, since a moved shape may still give the same picture.
            if (end - start >= 14 && (p[0] & 0x80) && !(Read16(p + 10) & (kMore | kScales)))
            {
                at = Read16(p + 12);
                continue;
            }
            // The length, the contour count and box, and the last bytes
            // tell descriptions apart well enough for a guess.
            uint64_t head8 = 0, tail8 = 0;
            std::memcpy(&head8, p, 8);
            std::memcpy(&tail8, p + (end - start) - 8, 8);
            uint64_t h = ((end - start) ^ head8) * kMix;
            h = (h ^ Read16(p + 8)) * kMix;
            h = (h ^ tail8) * kMix;
            // Bit 1 keeps the key nonzero even after bit 0, which the table uses as its mark, is
            // cleared.
            keys[g] = h | 2; // never 0, whatever the low bit
            break;
        }
    }
    // Keys met twice: a table of keys, each slot's low bit set once met again.
    size_t slots = 64;
    // At least twice as many slots as glyphs leaves free slots, so a probe for an absent key ends.
    while (slots < count * 2)
        slots *= 2;
    std::vector<uint64_t> table(slots, 0);
    const auto slot = [&](uint64_t key) -> uint64_t& {
        size_t at = static_cast<size_t>((key * kMix) >> 32) & (slots - 1);
        // Keys are compared without bit 0, so a slot is found whether or not its mark is set.
        while (table[at] != 0 && (table[at] | 1) != (key | 1))
            at = (at + 1) & (slots - 1);
        return table[at];
    };
    for (size_t g = 0; g < count; ++g)
        if (keys[g] != 0)
        {
            uint64_t& seen = slot(keys[g]);
            // The first meeting stores the key with its mark clear, later ones set the mark. The
            // marks are complete only after this pass, hence the second one below, which also
            // flags the first glyph of a group.
            seen = seen == 0 ? keys[g] & ~uint64_t(1) : seen | 1;
        }
    std::vector<uint8_t> repeated(count, 0);
    for (size_t g = 0; g < count; ++g)
        repeated[g] = keys[g] != 0 && (slot(keys[g]) & 1);
    return repeated;
}

RenderedOutlineCache::RenderedOutlineCache(size_t expectedGlyphs)
{
    size_t slots = 64;
    // mShift stays 64 minus the log2 of the slot count: 100 expected glyphs give 256 slots and a
    // shift of 56.
    mShift = 64 - 6;
    while (slots < expectedGlyphs * 2)
        slots *= 2, --mShift;
    mSlots.assign(slots, 0);
    mEntries.reserve(expectedGlyphs);
    // Room for outlines of about 40 points.
    mCoords.reserve(std::min(kMaxCoords, expectedGlyphs * 80));
    mTags.reserve(expectedGlyphs * 40);
    mEnds.reserve(expectedGlyphs * 4);
}

bool RenderedOutlineCache::Equal(const Entry& e, const FT_Outline& outline, long dx, long dy) const
{
    if (e.points != static_cast<uint32_t>(outline.n_points) ||
        e.contours != static_cast<uint32_t>(outline.n_contours) || e.flags != outline.flags)
        return false;
    const int32_t* coords = mCoords.data() + e.coords;
    for (uint32_t i = 0; i < e.points; ++i)
        if (coords[2 * i] != outline.points[i].x - dx || coords[2 * i + 1] != outline.points[i].y - dy)
            return false;
    // There is one tag for every two coordinates, so half the coordinate index finds the tags.
    if (std::memcmp(mTags.data() + e.coords / 2, outline.tags, e.points) != 0)
        return false;
    for (uint32_t i = 0; i < e.contours; ++i)
        if (mEnds[e.ends + i] != outline.contours[i])
            return false;
    return true;
}

bool RenderedOutlineCache::Find(const FT_Outline& outline, InstalledGlyphBitmap& picture)
{
    // Cleared before any return, so that Add cannot store a picture under an outline from an
    // earlier call.
    mHeldOutline = nullptr;
    const int32_t points = outline.n_points, contours = outline.n_contours;
    if (points <= 0 || contours <= 0 || !outline.points || !outline.tags || !outline.contours)
        return false;
    // Coordinates from the lower left corner of the first point's pixel.
    const long dx = outline.points[0].x & ~63L, dy = outline.points[0].y & ~63L;
    if (!Near(dx) || !Near(dy))
        return false;
    // The hash takes the counts and the first and last few points; Equal
    // compares the rest.
    uint64_t h = (static_cast<uint64_t>(points) << 32 | static_cast<uint32_t>(contours)) ^
                 static_cast<uint64_t>(static_cast<uint32_t>(outline.flags)) << 16;
    const auto mix = [&](int32_t i) {
        const auto x = static_cast<uint32_t>(outline.points[i].x - dx);
        const auto y = static_cast<uint32_t>(outline.points[i].y - dy);
        const auto tag = static_cast<uint8_t>(outline.tags[i]);
        h = (h ^ (static_cast<uint64_t>(x) << 32 | y) ^ static_cast<uint64_t>(tag) << 24) * kMix;
    };
    const int32_t head = std::min(points, 4);
    for (int32_t i = 0; i < head; ++i)
        mix(i);
    // Starting no earlier than head keeps short outlines from mixing a point twice: 6 points mix 0
    // to 3, then 4 and 5.
    for (int32_t i = std::max(head, points - 4); i < points; ++i)
        mix(i);
    mHeld.hash = h;
    mHeld.points = static_cast<uint32_t>(points);
    mHeld.contours = static_cast<uint32_t>(contours);
    mHeld.flags = outline.flags;
    mHeld.dx = dx;
    mHeld.dy = dy;

    const size_t mask = mSlots.size() - 1;
    const uint64_t top = h & ~uint64_t(0xFFFFFFFF);
    for (size_t at = h >> mShift; mSlots[at] != 0; at = (at + 1) & mask)
    {
        // The top half of the hash in the slot rules out most other entries without reading them.
        if ((mSlots[at] & ~uint64_t(0xFFFFFFFF)) != top)
            continue;
        const Entry& e = mEntries[(mSlots[at] & 0xFFFFFFFF) - 1];
        if (e.hash != h || !Equal(e, outline, dx, dy))
            continue;
        picture.metrics.blackBoxX = e.picture.metrics.blackBoxX;
        picture.metrics.blackBoxY = e.picture.metrics.blackBoxY;
        // Both corners are multiples of 64, so the division is exact: an entry made at 64 and met
        // at 192 moves its origin by 2 pixels.
        picture.metrics.originX = e.picture.metrics.originX + static_cast<int32_t>((dx - e.dx) / 64);
        picture.metrics.originY = e.picture.metrics.originY + static_cast<int32_t>((dy - e.dy) / 64);
        picture.bytes = e.picture.bytes;
        return true;
    }
    // Only a pointer is held, so the outline must live until Add. Once the coordinates would pass
    // the bound nothing is held and Add does nothing, while earlier entries can still be found.
    if (mCoords.size() + 2 * static_cast<size_t>(points) <= kMaxCoords)
        mHeldOutline = &outline;
    return false;
}

void RenderedOutlineCache::Add(const InstalledGlyphBitmap& picture)
{
    if (!mHeldOutline)
        return;
    const FT_Outline& outline = *mHeldOutline;
    mHeldOutline = nullptr;
    mHeld.picture = picture;
    mHeld.coords = static_cast<uint32_t>(mCoords.size());
    mHeld.ends = static_cast<uint32_t>(mEnds.size());
    mCoords.resize(mCoords.size() + 2 * static_cast<size_t>(mHeld.points));
    int32_t* coords = mCoords.data() + mHeld.coords;
    // Rendering may have moved the outline by whole pixels: its first point's
    // corner is taken again.
    const long dx = outline.points[0].x & ~63L, dy = outline.points[0].y & ~63L;
    for (uint32_t i = 0; i < mHeld.points; ++i)
    {
        const FT_Vector& p = outline.points[i];
        if (!Near(p.x) || !Near(p.y))
        {
            // Tags, ends and the entry are not yet appended, so shrinking the coordinates alone
            // undoes the attempt.
            mCoords.resize(mHeld.coords);
            return;
        }
        coords[2 * i] = static_cast<int32_t>(p.x - dx);
        coords[2 * i + 1] = static_cast<int32_t>(p.y - dy);
    }
    mTags.insert(mTags.end(), outline.tags, outline.tags + mHeld.points);
    mEnds.insert(mEnds.end(), outline.contours, outline.contours + mHeld.contours);
    mEntries.push_back(mHeld);
    // At most half the slots are filled, which keeps probes short and lets them end. Doubling
    // takes one more hash bit, so mShift must drop before the entries are placed again.
    if (mEntries.size() * 2 > mSlots.size())
    {
        mSlots.assign(mSlots.size() * 2, 0);
        --mShift;
        for (uint32_t i = 0; i < mEntries.size(); ++i)
            Insert(i);
    }
    else
        Insert(static_cast<uint32_t>(mEntries.size() - 1));
}

void RenderedOutlineCache::Insert(uint32_t entry)
{
    const size_t mask = mSlots.size() - 1;
    const uint64_t h = mEntries[entry].hash;
    size_t at = h >> mShift;
    while (mSlots[at] != 0)
        at = (at + 1) & mask;
    // Storing the index plus one keeps a used slot nonzero even for entry 0 with an empty top
    // half. Equal hashes are not looked for here, as Find has already missed.
    mSlots[at] = (h & ~uint64_t(0xFFFFFFFF)) | (entry + 1);
}
