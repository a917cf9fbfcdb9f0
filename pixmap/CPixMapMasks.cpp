// Mask operations: a mask is a pixmap whose ink pixels are the selected ones.
#include <algorithm>
#include <vector>

#include "pixmap/CPixMap.h"

namespace {

// A new mask is 1-bit, white, over the rectangle.
void CreateMask(CPixMap& m, const PixRect& r)
{
    m.Clear();
    m.Init(r, 1, 0, nullptr, nullptr, false);
    m.ResetColors();
}

void FillRectWithValue(CPixMap& m, const PixRect& r, uint32_t value)
{
    // r may reach beyond the pixmap; only the common part is filled, and nothing when there is
    // none. right is exclusive but FillRowSpan takes the last column, hence the - 1: left 3 and
    // right 7 fill columns 3 to 6.
    PixRect clip;
    if (m.IsEmpty() || !IntersectPixRect(r, m.Bounds(), clip))
        return;
    for (int32_t y = clip.top; y < clip.bottom; ++y)
        m.FillRowSpan(clip.left, clip.right - 1, y, value);
}

} // namespace

void CPixMap::SetMaskRect(const PixRect& rect)
{
    if (IsEmpty())
        CreateMask(*this, rect);
    else if (!ResizeCanvas(rect.left, rect.top, rect.right, rect.bottom, 0, 0))
        return;
    // The canvas now has the bounds of rect, but an existing mask may still hold old ink, so it is
    // wiped before the new ink goes in.
    EraseToWhite();
    FillRectWithValue(*this, rect, InkValue());
}

void CPixMap::AddInkRect(const PixRect& rect)
{
    if (IsEmpty())
        CreateMask(*this, rect);
    else {
        // The union keeps the existing ink on the canvas: bounds 0..10 and a rectangle 8..12 give
        // 0..12. Unlike in SetMaskRect, nothing is erased afterwards.
        const PixRect u = UnionPixRect(Bounds(), rect);
        if (!ResizeCanvas(u.left, u.top, u.right, u.bottom, 0, 1))
            return;
    }
    FillRectWithValue(*this, rect, InkValue());
}

void CPixMap::EraseRect(const PixRect& rect)
{
    FillRectWithValue(*this, rect, WhiteValue());
    // Erasing can leave the outer rows and columns without ink, so the bounds are brought up to
    // date. The bounds are never grown first, since there is nothing to erase outside them.
    TrimToContent(1);
}

void CPixMap::SetMaskPolygon(const PixRect& rect, const PixPoint* points, int n)
{
    if (IsEmpty())
        CreateMask(*this, rect);
    else if (!ResizeCanvas(rect.left, rect.top, rect.right, rect.bottom, 0, 0))
        return;
    EraseToWhite();
    // Without points the mask stays all white over rect.
    if (points && n > 0)
        FillPolygon(points, n, 0, InkValue());
}

void CPixMap::AddMaskPolygon(const PixRect& rect, const PixPoint* points, int n)
{
    if (IsEmpty())
        CreateMask(*this, rect);
    else {
        const PixRect u = UnionPixRect(Bounds(), rect);
        if (!ResizeCanvas(u.left, u.top, u.right, u.bottom, 0, 1))
            return;
    }
    // Without points nothing is drawn, but the canvas has already been created or grown to take in
    // rect.
    if (points && n > 0)
        FillPolygon(points, n, 0, InkValue());
}

void CPixMap::ErasePolygon(const PixPoint* points, int n)
{
    if (!IsEmpty() && points && n > 0)
        FillPolygon(points, n, 0, WhiteValue());
    TrimToContent(1);
}

void CPixMap::SetMaskFrom(const CPixMap& other)
{
    const PixRect r = other.Bounds();
    if (IsEmpty())
        CreateMask(*this, r);
    else if (!ResizeCanvas(r.left, r.top, r.right, r.bottom, 0, 0))
        return;
    EraseToWhite();
    // An empty source leaves an all-white mask, or an empty one.
    if (other.IsEmpty() || IsEmpty())
        return;
    // A 1-bit source already holds plain ink and white, so it is copied as it is, without the
    // conversion or the trim below.
    if (other.Depth() == 1) {
        CopyPixelsFrom(other, 0, 0);
        return;
    }
    const int32_t w = other.Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    const bool alpha = IsAlphaChannel();
    // An alpha mask takes its full level where the source shows anything.
    const uint32_t ink = alpha ? InkValue() : kOpaqueBlack;
    const uint32_t white = alpha ? 0 : kTransparentWhite;
    for (int32_t y = 0; y < other.Height(); ++y) {
        other.ReadRowRGB(0, y, w, row.data());
        // Only the alpha byte decides: 0x01FFFFFF becomes ink and 0x00FFFFFF white. Both pixmaps
        // have the same bounds by now, so row y is the same row in each.
        for (uint32_t& v : row)
            v = (v >> 24) != 0 ? ink : white;
        WriteRowRGB(0, y, w, row.data());
    }
    TrimToContent(1);
}

void CPixMap::AddMask(const CPixMap& other)
{
    if (!IsEmpty()) {
        const PixRect u = UnionPixRect(Bounds(), other.Bounds());
        if (!ResizeCanvas(u.left, u.top, u.right, u.bottom, 0, 1))
            return;
        if (!other.IsEmpty())
            BlitWithMode(other.Bounds(), 0, 0, other, nullptr, kTransferAdd);
        return;
    }
    Clear();
    // An empty mask turns into a copy of other, taking over its depth and colour table instead of
    // becoming 1-bit. The alpha flags are taken over even when other is empty.
    SetAlphaFlags(other.IsAlphaChannel());
    if (other.IsEmpty())
        return;
    Init(other.Bounds(), other.Depth(), 0, other.ColorTable(), nullptr, false);
    CopyPixelsFrom(other, 0, 0);
    ResetColors();
}

void CPixMap::SubtractMask(const CPixMap& other)
{
    if (IsEmpty())
        return;
    // Ink of other outside these bounds has nothing to be subtracted from, so the canvas need not
    // grow.
    BlitWithMode(Bounds(), 0, 0, other, nullptr, kTransferSubtract);
    TrimToContent(1);
}

void CPixMap::IntersectMask(const CPixMap& other)
{
    // The area is the mask's own bounds, not those of other; otherwise ink beside other would not
    // be touched at all.
    if (!IsEmpty())
        BlitWithMode(Bounds(), 0, 0, other, nullptr, kTransferAnd);
    TrimToContent(1);
}

void CPixMap::OrMask(const CPixMap& other)
{
    if (IsEmpty()) {
        AddMask(other);
        return;
    }
    const PixRect u = UnionPixRect(Bounds(), other.Bounds());
    if (!ResizeCanvas(u.left, u.top, u.right, u.bottom, 0, 1))
        return;
    // There is no trim here, since OR cannot remove ink.
    BlitWithMode(Bounds(), 0, 0, other, nullptr, kTransferOr);
}

void CPixMap::XorMask(const CPixMap& other)
{
    if (IsEmpty()) {
        AddMask(other);
        return;
    }
    const PixRect u = UnionPixRect(Bounds(), other.Bounds());
    if (!ResizeCanvas(u.left, u.top, u.right, u.bottom, 0, 1))
        return;
    BlitWithMode(Bounds(), 0, 0, other, nullptr, kTransferXor);
    // Ink present in both masks cancels, so the outer rows or columns may have become blank.
    TrimToContent(1);
}

bool CPixMap::XorDifference(const CPixMap& other)
{
    if (IsEmpty() || other.IsEmpty())
        return false;
    // Works on raw bytes from the top left corner, without regard to bounds or depth, so both
    // pixmaps need the same layout and origin. Rows and bytes beyond the smaller one stay
    // unchanged and do not affect the answer.
    const int32_t rows = std::min(Height(), other.Height());
    const int32_t bytes = std::min<int32_t>(RowBytes(), other.RowBytes());
    bool any = false;
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* d = Data() + static_cast<size_t>(y) * RowBytes();
        const uint8_t* s = other.Data() + static_cast<size_t>(y) * other.RowBytes();
        for (int32_t i = 0; i < bytes; ++i) {
            // Leaves the difference in this pixmap: 0x3C against 0x38 gives 0x04. A second call
            // with the same other restores the former bytes.
            d[i] ^= s[i];
            any |= d[i] != 0;
        }
    }
    return any;
}

bool CPixMap::ReadCoverageRow(int32_t x, int32_t y, int32_t n, uint8_t* out, bool complement) const
{
    if (n <= 0)
        return false;
    const int depth = Depth();
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) {
        // Other depths have no index values to scale, so the span counts as uncovered: 0, or 255
        // when complemented.
        std::fill(out, out + n, uint8_t(complement ? 255 : 0));
        return false;
    }
    ReadIndexRow(x, y, n, out);
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t v = out[i];
        switch (depth) {
        case 1: v = v ? 255 : 0; break;
        // Spreads the values so that the highest reaches 255 and 0 stays 0: 1, 2, 3 become 127,
        // 191, 255. At 4 bits, 1 becomes 31 and 15 becomes 255.
        case 2: v = v ? uint8_t(v * 64 + 63) : 0; break;
        case 4: v = v ? uint8_t(v * 16 + 15) : 0; break;
        default: break;
        }
        if (complement)
            v ^= 255;
        out[i] = v;
        // Tested after the complement, so the answer describes the values actually handed out.
        any |= v != 0;
    }
    return any;
}
