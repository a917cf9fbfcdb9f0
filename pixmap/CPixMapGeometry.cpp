// Flips, turns, rotation, slant, emboldening and the canvas operations.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "core/Rounding.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CInvColorTable.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapInternal.h"

using namespace pixmap_internal;

namespace pixmap_internal {

// Changes a pixmap's canvas and pixels: it finds where the ink lies, moves or trims the bounds,
// mirrors and turns pixels, and resamples them for free rotation and slant. ResizeCanvas is the
// hub. Quarter turns, rotation, slant and emboldening first clone the pixels, then resize with
// keepPixels at 0 and fill the blank canvas from the clone; the clone must come first because that
// resize erases or frees the old pixels. Cropping and trimming instead let ResizeCanvas carry the
// pixels over, guided by the ink counts behind GetContentBounds. The two flips move pixels and
// leave the bounds alone.
std::unique_ptr<CPixMap> ClonePixels(const CPixMap& src)
{
    auto copy = std::make_unique<CPixMap>();
    copy->SetAlphaFlags(src.IsAlphaChannel());
    if (src.IsEmpty()) {
        // An empty source gives an empty map with the same colour table and depth, except that
        // depth 0 becomes 1. The fore and back colours are carried over only for a source with
        // pixels.
        copy->Init(PixRect{}, src.Depth() ? src.Depth() : 1, 0, src.ColorTable(), nullptr, false);
        return copy;
    }
    copy->Init(src.Bounds(), src.Depth(), src.RowBytes(), src.ColorTable(), src.Data(), true);
    copy->fForeColor = src.fForeColor;
    copy->fBackColor = src.fBackColor;
    return copy;
}

} // namespace pixmap_internal

// ---- ink counts and content bounds ----

int32_t CPixMap::CountInkPixels(int32_t x0, int32_t x1, int32_t y, bool alpha) const
{
    if (!fHeader.data || y < Bounds().top || y >= Bounds().bottom)
        return 0;
    if (x0 > x1)
        std::swap(x0, x1);
    // Clip to the bounds, whose right edge is exclusive: with bounds from 10 to 20, a span of 5 to
    // 30 becomes 10 to 19, which is columns 0 to 9 of the row.
    x0 = std::max(x0, Bounds().left);
    x1 = std::min(x1, Bounds().right - 1);
    if (x0 > x1)
        return 0;
    const uint8_t* row = RowPointer(y);
    int d = Depth();
    int32_t c0 = x0 - Bounds().left, c1 = x1 - Bounds().left;
    if (d == 1)
        return CountBitsInRange(row, c0, c1 - c0);
    int32_t n = 0;
    for (int32_t c = c0; c <= c1; ++c) {
        uint32_t v = GetRaw(row, c, d);
        // The meaning of ink depends on the depth. At 16 bits the top bit is ignored, so 0x7FFF
        // and 0xFFFF are both white. At 32 bits alpha picks the test: nonzero opacity, or any
        // difference from transparent white. At other depths the stored value 0 is white.
        switch (d) {
        case 16: n += (v & 0x7FFF) != 0x7FFF; break;
        case 32: n += alpha ? (v >> 24) != 0 : v != kTransparentWhite; break;
        default: n += v != 0; break;
        }
    }
    return n;
}

int32_t CPixMap::CountInkPixelsInColumn(int32_t y0, int32_t y1, int32_t x, bool alpha) const
{
    if (!fHeader.data || x < Bounds().left || x >= Bounds().right)
        return 0;
    if (y0 > y1)
        std::swap(y0, y1);
    y0 = std::max(y0, Bounds().top);
    y1 = std::min(y1, Bounds().bottom - 1);
    int32_t n = 0;
    int d = Depth();
    // A span that lies outside the bounds leaves y0 above y1, so the loop does not run and the
    // count is 0. The ink test has to match the one for rows, because GetContentBounds trims with
    // both.
    for (int32_t y = y0; y <= y1; ++y) {
        uint32_t v = GetRaw(RowPointer(y), x - Bounds().left, d);
        switch (d) {
        case 16: n += (v & 0x7FFF) != 0x7FFF; break;
        case 32: n += alpha ? (v >> 24) != 0 : v != kTransparentWhite; break;
        default: n += v != 0; break;
        }
    }
    return n;
}

// Shrinks a rectangle from its four sides until each side touches ink. The search starts from the
// bounds, or from the incoming rect when startFromBounds is 0. Returns 1 with the box in rect, or
// 0 with rect set to an empty rectangle, so a caller's old value is lost on failure.
int CPixMap::GetContentBounds(PixRect& rect, int startFromBounds) const
{
    PixRect r = startFromBounds ? Bounds() : rect;
    r.Normalize();
    // Rows and columns outside the bounds hold no ink: start from the part inside.
    if (r.IsEmpty() || !fHeader.data || !IntersectPixRect(r, Bounds(), r)) {
        rect = PixRect{};
        return 0;
    }
    // This loop alone checks for running out of rows, and so decides whether there is any ink at
    // all.
    while (r.top < r.bottom && CountInkPixels(r.left, r.right - 1, r.top, true) == 0)
        ++r.top;
    if (r.top >= r.bottom) {
        rect = PixRect{};
        return 0;
    }
    // The remaining loops have no limit of their own: they rely on the ink row found above to stop
    // them. Rows go first, so the column counts scan only the rows that are left.
    while (CountInkPixels(r.left, r.right - 1, r.bottom - 1, true) == 0)
        --r.bottom;
    while (CountInkPixelsInColumn(r.top, r.bottom - 1, r.left, true) == 0)
        ++r.left;
    while (CountInkPixelsInColumn(r.top, r.bottom - 1, r.right - 1, true) == 0)
        --r.right;
    rect = r;
    return 1;
}

// ---- canvas ----

bool CPixMap::ResizeCanvas(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t rowBytes,
                           int keepPixels)
{
    PixRect nb{left, top, right, bottom};
    bool empty = nb.IsEmpty();
    int d = Depth();
    // All refusals happen in this block, before anything is changed, so a false result leaves the
    // map as it was. The sums use 64 bits because the difference of two 32-bit edges can overflow.
    if (!empty) {
        int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
        if (w > MaxPixmapWidthForDepth(d) || h * w * d / 8 > kMaxPixMapBytes)
            return false;
        // Row bytes must fit in 15 bits, since kRowBytesFlag is stored in the same field, and must
        // hold a full row of w * d bits.
        if (rowBytes > 0x7FFF || (rowBytes != 0 && int64_t(rowBytes) * 8 < w * d))
            return false;
        if (rowBytes == 0) {
            // The default row bytes of an odd width can round up past 0x7FFF.
            uint64_t alignBits = 8ull << GetRowAlignmentCode();
            // Rounds the row up to whole alignment units. With an alignment code of 2 the unit is
            // 32 bits, so a row of 33 bits takes 64 bits, or 8 bytes.
            uint64_t bytes = (uint64_t(w) * uint64_t(d) + alignBits - 1) / alignBits * alignBits / 8;
            if (bytes > 0x7FFF)
                return false;
        }
    }
    if (fOwnsData && fHeader.data) {
        if (nb == Bounds()) {
            if (!keepPixels)
                EraseToWhite();
            return true;
        }
        // With the same size and no pixels to keep, the existing buffer is moved to the new
        // position and cleared, which saves an allocation. Only owned memory may be reused this
        // way.
        if (!keepPixels && !empty && nb.Width() == Width() && nb.Height() == Height() &&
            (rowBytes == 0 || rowBytes == RowBytes())) {
            Offset(nb.left - Bounds().left, nb.top - Bounds().top);
            EraseToWhite();
            return true;
        }
    }
    // The clone has to exist before the old buffer is released below.
    std::unique_ptr<CPixMap> copy;
    if (keepPixels && !IsEmpty())
        copy = ClonePixels(*this);
    if (fOwnsData)
        Clear();
    else {
        // Memory that belongs to someone else is only let go here, not freed.
        fHeader.data = nullptr;
        fHeader.bounds = PixRect{};
        fOwnsData = 0;
    }
    fHeader.rowBytes = 0;
    if (!empty) {
        // The new bounds must be in place first, because DefaultRowBytes takes no arguments and
        // works from the header.
        fHeader.bounds = nb;
        uint16_t rb = rowBytes ? rowBytes : DefaultRowBytes();
        fHeader.rowBytes = rb | kRowBytesFlag;
        fHeader.data = AllocPixelMemory(size_t(rb) * size_t(nb.Height()));
        fOwnsData = 1;
        // White goes in first so that the area outside the old picture is blank. The copy then
        // lands at its old coordinates: growing 0 to 10 into -2 to 12 leaves two white columns on
        // each side.
        EraseToWhite();
        if (copy)
            BlitRect(*copy, PixPoint{copy->Bounds().left, copy->Bounds().top}, copy->Bounds(), nullptr, kTransferCopy);
    }
    return true;
}

// Cuts the canvas down to the ink. A map without ink keeps its canvas unless freeWhenEmpty is set,
// in which case it is cleared.
void CPixMap::TrimToContent(int freeWhenEmpty)
{
    if (IsEmpty())
        return;
    PixRect c;
    if (GetContentBounds(c, 1)) {
        if (!(c == Bounds()))
            ResizeCanvas(c.left, c.top, c.right, c.bottom, 0, 1);
    } else if (freeWhenEmpty) {
        Clear();
    }
}

// Adds dx columns on both sides and dy rows above and below, keeping the picture at its
// coordinates: 0 to 10 with dx 3 becomes -3 to 13. Negative values shrink the canvas.
bool CPixMap::InflateCanvas(int32_t dx, int32_t dy)
{
    const PixRect& b = Bounds();
    return ResizeCanvas(b.left - dx, b.top - dy, b.right + dx, b.bottom + dy, 0, 1);
}

// The result can be smaller than rect, as the cropped part is trimmed to its ink afterwards. If
// rect misses the bounds, or no ink is left inside, the map is cleared.
void CPixMap::CropTo(const PixRect& rect)
{
    PixRect r;
    if (IntersectPixRect(rect, Bounds(), r)) {
        ResizeCanvas(r.left, r.top, r.right, r.bottom, 0, 1);
        TrimToContent(1);
    } else {
        Clear();
    }
}

// Reflects only the bounds about coordinate 0; the pixels stay as they are. Both edges are negated
// and change places, so 2 to 10 becomes -10 to -2 and the width of 8 is kept. The new edges are
// worked out before either is stored, since each needs the other's old value.
void CPixMap::MirroredBounds(int horizontally, int vertically)
{
    PixRect& b = fHeader.bounds;
    if (horizontally) {
        int32_t l = -b.right, r = -b.left;
        b.left = l;
        b.right = r;
    }
    if (vertically) {
        int32_t t = -b.bottom, bt = -b.top;
        b.top = t;
        b.bottom = bt;
    }
}

// Builds a new alpha map with the same bounds, holding the highest value where this map has ink
// and 0 elsewhere. The caller owns the returned object and must delete it. A 1-bit map asked for a
// 1-bit mask is copied directly.
CPixMap* CPixMap::MakeInkMask(int depth) const
{
    if (Depth() == 1 && depth == 1) {
        auto* m = new CPixMap(Bounds(), 1, nullptr, 0, nullptr, false);
        m->SetAlphaFlags(true);
        if (!IsEmpty())
            m->CopyRectSameModel(Bounds(), 0, 0, *this);
        return m;
    }
    auto* m = new CPixMap();
    m->SetAlphaFlags(true);
    m->Init(Bounds(), depth, 0, nullptr, nullptr, false);
    if (IsEmpty() || m->IsEmpty())
        return m;
    int32_t w = Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    uint32_t ink = m->MaxValue();
    for (int32_t y = 0; y < Height(); ++y) {
        if (Depth() <= 8 || IsAlphaChannel()) {
            // Index 0 and level 0 are white; every other stored value shows ink.
            ReadRowWithDefault(0, y, w, row.data(), 0);
            for (uint32_t& v : row)
                v = v ? ink : 0;
        } else {
            // Deeper colour maps have no single raw white, so the pixels are compared as colours.
            ReadRowRGB(0, y, w, row.data());
            for (uint32_t& v : row)
                v = v != kTransparentWhite ? ink : 0;
        }
        m->WriteRowValues(0, y, w, row.data());
    }
    return m;
}

// ---- flips and turns ----

void CPixMap::FlipHorizontal()
{
    if (IsEmpty())
        return;
    int32_t w = Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = 0; y < Height(); ++y) {
        ReadRowWithDefault(0, y, w, row.data(), 0);
        std::reverse(row.begin(), row.end());
        WriteRowValues(0, y, w, row.data());
    }
}

// Swaps whole rows of bytes from the outside in, which works at any depth. With 5 rows, 0 trades
// with 4 and 1 with 3, and row 2 stays.
void CPixMap::FlipVertical()
{
    if (IsEmpty())
        return;
    int32_t rb = RowBytes();
    std::vector<uint8_t> tmp(static_cast<size_t>(rb));
    for (int32_t j = 0; j < Height() / 2; ++j) {
        uint8_t* a = Data() + size_t(j) * rb;
        uint8_t* b = Data() + size_t(Height() - 1 - j) * rb;
        std::memcpy(tmp.data(), a, size_t(rb));
        std::memcpy(a, b, size_t(rb));
        std::memcpy(b, tmp.data(), size_t(rb));
    }
}

// A half turn equals both mirrorings together, so no second buffer for the picture is needed.
void CPixMap::Rotate180()
{
    FlipVertical();
    FlipHorizontal();
}

// Turns the picture counter-clockwise as seen with y running down: pixel (x, y) goes to (y, w - 1
// - x). With w = 3, column 2 becomes row 0. The destination must already be h wide and w high.
void CPixMap::RotateColumnsToRows(CPixMap& destination) const
{
    // destination row w - 1 - i = this column i read top to bottom
    int32_t w = Width(), h = Height();
    std::vector<uint32_t> col(static_cast<size_t>(std::max(h, 0)));
    uint32_t white = WhiteValue();
    for (int32_t i = 0; i < w; ++i) {
        ReadColumnWithDefault(i, 0, h, col.data(), white);
        destination.WriteRowValues(0, w - 1 - i, h, col.data());
    }
}

// Turns the other way, clockwise: column i becomes row i read from bottom to top, so pixel (x, y)
// goes to (h - 1 - y, x). The destination needs the same swapped size.
void CPixMap::RotateColumnsToRowsReversed(CPixMap& destination) const
{
    int32_t w = Width(), h = Height();
    std::vector<uint32_t> col(static_cast<size_t>(std::max(h, 0)));
    uint32_t white = WhiteValue();
    for (int32_t i = 0; i < w; ++i) {
        ReadColumnWithDefault(i, 0, h, col.data(), white);
        std::reverse(col.begin(), col.end());
        destination.WriteRowValues(0, i, h, col.data());
    }
}

namespace {

// Turns the canvas a quarter about its centre and refills it from a copy of
// the old pixels through turn (one of the column-to-row copies).
bool RotateQuarter(CPixMap& pixmap, void (CPixMap::*turn)(CPixMap&) const)
{
    if (pixmap.IsEmpty())
        return true;
    auto copy = ClonePixels(pixmap);
    int32_t w = pixmap.Width(), h = pixmap.Height();
    // Shifts the corner so the centre stays put. Bounds of 0 to 10 by 0 to 4 give l = 3 and t =
    // -3, so the new canvas is 3 to 7 by -3 to 7, still centred on (5, 2). When only one side is
    // odd, the halves truncate and the centre moves by half a pixel.
    int32_t l = pixmap.Bounds().left + w / 2 - h / 2, t = pixmap.Bounds().top + h / 2 - w / 2;
    if (!pixmap.ResizeCanvas(l, t, l + h, t + w, 0, 0))
        return false;
    ((*copy).*turn)(pixmap);
    return true;
}

} // namespace

bool CPixMap::RotateQuarterA()
{
    return RotateQuarter(*this, &CPixMap::RotateColumnsToRows);
}

bool CPixMap::RotateQuarterB()
{
    return RotateQuarter(*this, &CPixMap::RotateColumnsToRowsReversed);
}

// ---- rotation, slant, bold ----

namespace {

// The samplers take 16.16 fixed-point positions in 32 bits, so a coordinate must stay within about
// 32768 of 0. Positions are computed in 64 bits and checked here before the cast.
inline bool FitsFixed(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

} // namespace

// Turns the picture by angle, in radians, about (cx, cy). The canvas grows to hold the result,
// then every new pixel is traced back to its source position in the clone, so the turned picture
// has no holes.
bool CPixMap::FreeRotate(double cx, double cy, double angle)
{
    if (IsEmpty())
        return true;
    auto copy = ClonePixels(*this);
    PixRect nb;
    RotatedBounds(cx, cy, angle, nb, true);
    // The corners above are pixel edges turned about a pixel position, which can
    // leave the last turned column or row outside; add the box of the turned
    // pixel positions so that no pixel of the picture is cut off.
    {
        const PixRect b = Bounds();
        double c = std::cos(angle), s = std::sin(angle);
        const double xs[2] = {double(b.left), double(b.right - 1)};
        const double ys[2] = {double(b.top), double(b.bottom - 1)};
        PixRect inner{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (double x : xs)
            for (double y : ys) {
                int32_t px = RoundHalfDownToInt(cx + (x - cx) * c - (y - cy) * s);
                int32_t py = RoundHalfDownToInt(cy + (x - cx) * s + (y - cy) * c);
                inner.left = std::min(inner.left, px);
                inner.top = std::min(inner.top, py);
                // The right and bottom edges are exclusive, hence the extra 1.
                inner.right = std::max(inner.right, px + 1);
                inner.bottom = std::max(inner.bottom, py + 1);
            }
        nb = UnionPixRect(nb, inner);
    }
    if (!ResizeCanvas(nb.left, nb.top, nb.right, nb.bottom, 0, 0))
        return false;
    if (std::fabs(angle) <= 1e-10) {
        CopyPixelsFrom(*copy, 0, 0);
        return true;
    }
    if (IsEmpty())
        return true;
    // Sine, cosine and centre in 16.16 fixed point, where 65536 stands for 1.
    int64_t C = int64_t(std::cos(angle) * 65536), S = int64_t(std::sin(angle) * 65536);
    int64_t CX = int64_t(std::ceil(cx * 65536 - 0.5)), CY = int64_t(std::ceil(cy * 65536 - 0.5));
    const PixRect b = Bounds();
    bool rawMode = Depth() == 1 || IsAlphaChannel();
    if (rawMode)
        EraseToWhite();
    // An inverse table is needed only where stored values are indexes into a colour table.
    const CInvColorTable* inv = (Depth() >= 2 && Depth() <= 8 && !IsAlphaChannel()) ? InverseColorTable() : nullptr;
    int32_t w = Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = b.top; y < b.bottom; ++y) {
        // Applies the inverse turn to the first pixel of the row. One step right then adds C to sx
        // and takes S from sy; at a quarter turn C is 0 and S is 65536, so a step right moves one
        // source row up. Each row starts from a fresh product, so errors do not build up down the
        // picture.
        int64_t sx = int64_t(double(C) * (b.left - cx)) + int64_t(double(S) * (b.top - cy)) + int64_t(y - b.top) * S + CX;
        int64_t sy = int64_t(double(C) * (b.top - cy)) + int64_t(y - b.top) * C - int64_t(double(S) * (b.left - cx)) + CY;
        for (int32_t i = 0; i < w; ++i, sx += C, sy -= S) {
            bool ok = FitsFixed(sx) && FitsFixed(sy);
            if (rawMode) {
                uint32_t v = ok ? copy->SampleValueBilinear(int32_t(sx), int32_t(sy)) : 0;
                row[size_t(i)] = v;
            } else {
                RGBAColor c = ok ? copy->SampleColorBilinear(int32_t(sx), int32_t(sy)) : RGBAColor(kTransparentWhite);
                row[size_t(i)] = RawValueForColor(c, inv);
            }
        }
        if (rawMode) {
            // Raw values are written only where nonzero, onto the canvas erased before the loop.
            for (int32_t i = 0; i < w; ++i)
                if (row[size_t(i)])
                    SetPixel(b.left + i, y, row[size_t(i)]);
        } else {
            WriteRowValues(0, y - b.top, w, row.data());
        }
    }
    return true;
}

// Shifts each row sideways by tan(angle) times its y coordinate, so the row at y = 0 stays fixed
// and the height does not change.
bool CPixMap::Slant(double angle, int useBounds)
{
    if (IsEmpty())
        return true;
    auto copy = ClonePixels(*this);
    PixRect R = Bounds();
    // A failed search leaves R empty, so it must be set to the bounds again.
    if (!useBounds && !GetContentBounds(R, 1))
        R = Bounds();
    double t = std::tan(angle);
    int64_t s1 = int64_t(std::ceil(t * R.top - 0.5)), s2 = int64_t(std::ceil(t * R.bottom - 0.5));
    // The canvas may widen but never narrows. With a tangent of 0.5, rows 0 to 20 and columns 0 to
    // 10, the shifts are 0 and 10 and the new columns run from 0 to 20.
    int64_t left = std::min({int64_t(R.left) + std::min(s1, s2), int64_t(R.left), int64_t(Bounds().left)});
    int64_t right = std::max({int64_t(R.right) + std::max(s1, s2), int64_t(R.right), int64_t(Bounds().right)});
    if (!FitsFixed(left) || !FitsFixed(right) ||
        !ResizeCanvas(int32_t(left), Bounds().top, int32_t(right), Bounds().bottom, 0, 0))
        return false;
    int64_t T = int64_t(t * 65536);
    const PixRect b = Bounds();
    bool rawMode = Depth() == 1 || IsAlphaChannel();
    if (rawMode)
        std::memset(Data(), 0, size_t(RowBytes()) * size_t(Height()));
    const CInvColorTable* inv = (Depth() >= 2 && Depth() <= 8 && !IsAlphaChannel()) ? InverseColorTable() : nullptr;
    int32_t w = Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = b.top; y < b.bottom; ++y) {
        int64_t sy = int64_t(y) * 65536;
        for (int32_t i = 0; i < w; ++i) {
            // Runs the shift backwards, from the new pixel to its source column.
            int64_t sx = int64_t(b.left + i) * 65536 - T * y;
            bool ok = FitsFixed(sx) && FitsFixed(sy);
            if (rawMode)
                row[size_t(i)] = ok ? copy->SampleValueBilinear(int32_t(sx), int32_t(sy)) : 0;
            else
                row[size_t(i)] = RawValueForColor(
                    ok ? copy->SampleColorBilinear(int32_t(sx), int32_t(sy)) : RGBAColor(kTransparentWhite), inv);
        }
        if (rawMode) {
            for (int32_t i = 0; i < w; ++i)
                if (row[size_t(i)])
                    SetPixel(b.left + i, y, row[size_t(i)]);
        } else {
            WriteRowValues(0, y - b.top, w, row.data());
        }
    }
    return true;
}

// Thickens the picture to the right by n columns, which the canvas gains first. An n of 0 or less
// changes nothing and counts as success.
bool CPixMap::EmboldenHorizontally(int n)
{
    if (IsEmpty() || n <= 0)
        return true;
    auto copy = ClonePixels(*this);
    const PixRect b = Bounds();
    if (!ResizeCanvas(b.left, b.top, b.right + n, b.bottom, 0, 0))
        return false;
    if (Depth() == 1) {
        // The alpha mark is lifted from both maps for the blits and put back on this one; the
        // clone is thrown away.
        int32_t saved = fIsAlpha;
        fIsAlpha = 0;
        copy->fIsAlpha = 0;
        // Overlays n + 1 copies, each one pixel further along, without letting white cover earlier
        // ink. With n = 2 a single dot becomes three wide.
        for (int k = 0; k <= n; ++k)
            BlitWithMode(Bounds(), -k, 0, *copy, nullptr, kTransferCopyNonWhite);
        fIsAlpha = saved;
    } else {
        copy->ScaleInto(*this, 5, 0);
    }
    return true;
}
