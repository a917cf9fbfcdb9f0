/*
 * Builds 32-bit bitmaps whose words come from an installed section maker or from malloc, and
 * renders pixmap regions into them over a tiled pattern. SDIBBits gets and fills the memory first,
 * then the CPixMap base is laid over the same words, so the pixmap must let go before the memory
 * is released. RenderToDIB draws through ZoomCompositeIntoDIB and then paints the pattern around
 * the drawn part. The section maker is shared by the whole program, while the solid colour pattern
 * is kept per thread.
 */
#include "pixmap/CPixMapDIB.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "core/Errors.h"
#include "pixmap/PixMapZoom.h"
#include "pixmap/RGBAColor.h"

namespace
{
constexpr uint32_t kCheckerGrey = 0xFFC0C0C0;
constexpr uint32_t kCheckerWhite = 0xFFFFFFFF;

using Pattern = std::array<uint32_t, kTransparencyPatternSize>;

Pattern MakeChecker(int32_t square)
{
    Pattern p{};
    // The parity of the two square numbers picks the colour: with squares of 4, pixel (5, 2) is in
    // square (1, 0), which is odd, so white. The tile repeats without a seam because 16 is a
    // multiple of twice each square size used.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            p[size_t(y * 16 + x)] = ((x / square + y / square) & 1) == 0 ? kCheckerGrey : kCheckerWhite;
    return p;
}

const Pattern kCheckers[3] = {MakeChecker(2), MakeChecker(4), MakeChecker(8)};

// The shared colour pattern: one per thread, so that no other thread refills
// it under a renderer.
Pattern& ColourPattern()
{
    thread_local Pattern pattern = [] {
        Pattern p{};
        p.fill(kCheckerWhite);
        return p;
    }();
    return pattern;
}

uint16_t RowBytesOf(const PixRect& bounds)
{
    if (bounds.IsEmpty())
        return 0;
    // Widths are subtracted in 64 bits because the edges may lie far apart. A width of 8191 gives
    // 32764 bytes and passes; 8192 gives 32768 and throws.
    const int64_t rowBytes = int64_t(bounds.right - int64_t(bounds.left)) * 4;
    if (rowBytes >= 0x8000)
        ThrowAssert();
    return static_cast<uint16_t>(rowBytes);
}

std::atomic<void* (*)(int32_t, int32_t, uint32_t**)> gCreateSection{nullptr};
std::atomic<void (*)(void*)> gDestroySection{nullptr};

// White words for the bounds: in a bitmap of the installed maker, else in
// memory of our own.
void MakeWhiteBits(const PixRect& bounds, SDIBBits& out)
{
    const uint16_t rowBytes = RowBytesOf(bounds);
    if (rowBytes == 0)
        return;
    const int32_t width = rowBytes / 4, height = int32_t(int64_t(bounds.bottom) - bounds.top);
    const size_t words = size_t(width) * size_t(height);
    // create is loaded before destroy, the reverse of the order SetDIBSectionMaker stores them in,
    // so a first installation cannot show a create whose destroy is still null.
    auto* create = gCreateSection.load();
    auto* destroy = gDestroySection.load();
    if (create && destroy) {
        uint32_t* bits = nullptr;
        if (void* section = create(width, height, &bits)) {
            if (bits) {
                // The destroy function is kept with the bitmap, so a maker installed later does
                // not change how this one is deleted.
                out.mSection = section;
                out.mDestroy = destroy;
                out.mBits = bits;
                std::fill_n(bits, words, kCheckerWhite);
                return;
            }
            // A handle without words is of no use: it is deleted at once and plain memory takes
            // over.
            destroy(section);
        }
    }
    auto* bits = static_cast<uint32_t*>(std::malloc(words * 4));
    if (!bits)
        ThrowNilPointer();
    std::fill_n(bits, words, kCheckerWhite);
    out.mBits = bits;
}

inline uint32_t PatternAt(const uint32_t* pattern, int32_t x, int32_t y)
{
    // Masking also works left of and above zero: -1 & 15 is 15, so the tile carries on where %
    // would give a negative index.
    return pattern[size_t((y & 15) * 16 + (x & 15))];
}
} // namespace

const uint32_t* GetTransparencyPattern(int32_t kind, int32_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (kind == 1)
        return index >= 0 && index < 3 ? kCheckers[index].data() : nullptr;
    if (kind != 0)
        return nullptr;
    Pattern& p = ColourPattern();
    const uint32_t colour = RGBAColor::Make(255, red, green, blue);
    // The pattern holds a single colour throughout, so its first word speaks for all. A refill
    // also changes what earlier pointers on this thread show.
    if (p[0] != colour)
        p.fill(colour);
    return p.data();
}

void SetDIBSectionMaker(const SDIBSectionMaker& maker)
{
    // Both or none.
    const bool whole = maker.create && maker.destroy;
    gDestroySection.store(whole ? maker.destroy : nullptr);
    gCreateSection.store(whole ? maker.create : nullptr);
}

SDIBBits::SDIBBits(const PixRect& bounds) { MakeWhiteBits(bounds, *this); }

SDIBBits::~SDIBBits()
{
    // mSection decides who frees the words. After ReleaseSection both pointers are null and
    // nothing is freed.
    if (mSection)
        mDestroy(mSection);
    else
        std::free(mBits);
}

CPixMapDIB::CPixMapDIB(const PixRect& bounds)
    : SDIBBits(bounds), CPixMap(mBits ? bounds : PixRect{}, 32, nullptr, RowBytesOf(bounds), mBits, false)
{
}

// The pixmap part lets go of the bits before they are freed.
CPixMapDIB::~CPixMapDIB() { Clear(); }

void* CPixMapDIB::ReleaseSection()
{
    if (!mSection)
        return nullptr;
    // The pixmap must forget the words before the handle leaves. Both pointers are then nulled so
    // that the destructor does not touch the caller's bitmap.
    Clear();
    void* section = mSection;
    mSection = nullptr;
    mBits = nullptr;
    return section;
}

void CPixMapDIB::FlattenOverPattern(const uint32_t* pattern)
{
    if (!mBits)
        return;
    const PixRect& b = Bounds();
    const int32_t w = b.Width(), h = b.Height();
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = mBits + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            RGBAColor c(row[x]);
            if (!pattern) {
                c.FlattenOverWhite();
                row[x] = c.value;
                continue;
            }
            const uint32_t a = c.Alpha();
            // The pattern is looked up in bounds coordinates, so bitmaps with different corners
            // show one continuous tile. Channel 200 at alpha 128 over 192 gives (25600 + 24384) /
            // 255 = 196.
            const RGBAColor p(PatternAt(pattern, b.left + x, b.top + y));
            const uint32_t red = (c.Red() * a + p.Red() * (255 - a)) / 255;
            const uint32_t green = (c.Green() * a + p.Green() * (255 - a)) / 255;
            const uint32_t blue = (c.Blue() * a + p.Blue() * (255 - a)) / 255;
            row[x] = RGBAColor::Make(255, red, green, blue);
        }
    }
}

CPixMapDIB* RenderToDIB(const CPixMap& pixmap, const int32_t origin[2], int32_t zoom, PixRect& rect,
                        const uint32_t* pattern, const PixRect* extra, CPixMapDIB* dib)
{
    if (rect.IsEmpty())
        return dib;
    PixRect work = rect;
    if (pattern && extra && !extra->IsEmpty())
        work = PixRect{std::min(rect.left, extra->left), std::min(rect.top, extra->top),
                       std::max(rect.right, extra->right), std::max(rect.bottom, extra->bottom)};
    // Holds a new bitmap until the end, so that it is freed if the drawing throws; release() then
    // hands it to the caller and does nothing for a bitmap that was passed in.
    std::unique_ptr<CPixMapDIB> made;
    if (!dib) {
        made = std::make_unique<CPixMapDIB>(work);
        dib = made.get();
    }
    const PixRect covered = ZoomCompositeIntoDIB(pixmap, *dib, origin, zoom, rect, rect, pattern);
    if (pattern && extra) {
        const PixRect& b = dib->Bounds();
        PixRect area;
        // A bitmap passed in may be smaller than the working rectangle, so the pattern is clipped
        // to its bounds before indexing.
        if (IntersectPixRect(work, b, area))
            for (int32_t y = area.top; y < area.bottom; ++y)
                for (int32_t x = area.left; x < area.right; ++x)
                    if (covered.IsEmpty() || x < covered.left || x >= covered.right || y < covered.top ||
                        y >= covered.bottom)
                        dib->Bits()[size_t(y - b.top) * size_t(b.Width()) + size_t(x - b.left)] =
                            PatternAt(pattern, x, y);
    }
    rect = work;
    made.release();
    return dib;
}
