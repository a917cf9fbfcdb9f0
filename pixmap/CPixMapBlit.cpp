// Row buffers, transfer modes and the copies built on them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Errors.h"
#include "pixmap/CInvColorTable.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapRowBuffer.h"
#include "pixmap/PixMapInternal.h"
#include "pixmap/ThresholdSettings.h"

using namespace pixmap_internal;

// Moves pixels between pixmaps of equal or unlike depth, mostly through rows of 32-bit entries
// that hold either colours or raw pixel values. BlitWithMode is the centre: it takes a direct row
// copy for an unmasked copy between equal colour models, a plain row buffer for other unmasked
// copies, and the masked buffer for the rest, where CombinePixelRow merges source and destination.
// Rectangles and masks use bounds coordinates, whereas row readers and writers take x and y
// relative to a pixmap's own origin, so callers subtract the bounds first. A destination pixel (x,
// y) takes its source from (x + dx, y + dy).
void CombinePixelRow(uint32_t* dst, const uint32_t* src, int32_t n, bool dstIsAlpha, int mode, const uint8_t* mask)
{
    for (int32_t i = 0; i < n; ++i) {
        // Coverage 0 protects the pixel in every mode. Only the alpha blend weighs the other
        // levels; elsewhere a mask byte of 1 works the same as 255.
        if (mask && mask[i] == 0)
            continue;
        uint32_t s = src[i];
        uint32_t& d = dst[i];
        switch (mode) {
        case kTransferCopy: d = s; break;
        case kTransferAlphaBlend:
            // The values of an alpha channel are levels and not colours, so this mode leaves such
            // a destination as it is.
            if (!dstIsAlpha) {
                RGBAColor c(d);
                if (mask)
                    c.OverWithCoverage(RGBAColor(s), mask[i]);
                else
                    c.Over(RGBAColor(s));
                d = c.value;
            }
            break;
        case kTransferCopyNonWhite:
            if (s != (dstIsAlpha ? 0u : kTransparentWhite))
                d = s;
            break;
        case kTransferAnd: d &= s; break;
        case kTransferOr: d |= s; break;
        case kTransferXor: d ^= s; break;
        case kTransferAdd: d = d + s; break;
        // The pixel is treated as one 32-bit number, not channel by channel, and the result stops
        // at 0: 5 minus 7 gives 0.
        case kTransferSubtract: d = d > s ? d - s : 0; break;
        // An unknown mode ends at the first pixel the mask lets through, with the whole row still
        // unchanged.
        default: return;
        }
    }
}

// Here x and y are bounds coordinates, shared by the mask and the destination. Positions outside
// the mask read as the mask's white value and then go through the same conversion as real pixels,
// so out always receives n bytes when n is positive.
void ReadMaskCoverage(const CPixMap& mask, int32_t x, int32_t y, int32_t n, uint8_t* out)
{
    if (n <= 0)
        return;
    std::vector<uint32_t> row(static_cast<size_t>(n), 0);
    const PixRect& b = mask.Bounds();
    mask.ReadRowWithDefault(x - b.left, y - b.top, n, row.data(), mask.WhiteValue());
    int d = mask.Depth();
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v = row[size_t(i)];
        switch (d) {
        case 1: out[i] = v ? 255 : 0; break;
        // The small depths are stretched to the full range without a remainder: a 2-bit 2 becomes
        // 170, a 4-bit 7 becomes 119.
        case 2: out[i] = static_cast<uint8_t>(v * 255 / 3); break;
        case 4: out[i] = static_cast<uint8_t>(v * 255 / 15); break;
        case 8: out[i] = static_cast<uint8_t>(v); break;
        // Direct 16-bit pixels carry no coverage of their own, so white (all 15 colour bits set)
        // counts as 0 and any other colour as 255; bit 15 is ignored. Levels of an alpha channel
        // are capped at 255 because the cast to a byte would otherwise wrap them.
        case 16: out[i] = mask.IsAlphaChannel() ? static_cast<uint8_t>(std::min<uint32_t>(v, 255))
                                                : ((v & 0x7FFF) == 0x7FFF ? 0 : 255); break;
        default: out[i] = mask.IsAlphaChannel() ? static_cast<uint8_t>(std::min<uint32_t>(v, 255))
                                                : static_cast<uint8_t>(v >> 24); break;
        }
    }
}

// ---- row buffers ----

CPixMapRowBuffer::CPixMapRowBuffer(const CPixMap& pixmap, int32_t width, bool raw)
    : fPixMap(pixmap), fRaw(raw), fBuffer(size_t(std::max(width, 0))), fWidth(std::max(width, 0))
{
    // Only raw reads pass a fill for positions outside the pixmap, so fFill matters in that form
    // alone.
    if (raw)
        fFill = pixmap.WhiteValue();
}

CPixMapRowBuffer::~CPixMapRowBuffer() = default;

void CPixMapRowBuffer::ReadRow(int32_t x, int32_t y)
{
    if (fRaw)
        fPixMap.ReadRowWithDefault(x, y, fWidth, fBuffer.data(), fFill);
    else
        fPixMap.ReadRowRGB(x, y, fWidth, fBuffer.data());
}

// Must use the same form as ReadRow. Raw values are written without conversion, so a raw buffer
// may only go to a destination with the same colour model as its source.
void CPixMapRowBuffer::WriteRow(CPixMap& destination, int32_t x, int32_t y)
{
    if (fRaw)
        destination.WriteRowValues(x, y, fWidth, fBuffer.data());
    else
        destination.WriteRowRGB(x, y, fWidth, fBuffer.data());
}

// Changes the buffer in place and treats each entry as a colour, so it belongs after ReadRow, once
// per row, on a buffer that is not raw.
void CPixMapRowBuffer::GrayToInkAlpha()
{
    for (uint32_t& v : fBuffer) {
        RGBAColor c(v);
        c.GrayToInk();
        v = c.value;
    }
}

void CPixMapRowBuffer::FlattenOverColor(RGBAColor color, bool grayToInk)
{
    // This has to come before the compositing, because the loop below decides by the alpha that
    // this step may change.
    if (grayToInk)
        GrayToInkAlpha();
    for (uint32_t& v : fBuffer) {
        // Fully transparent pixels do not take on the background; they are normalised to
        // kTransparentWhite, whatever colour bits they held.
        if ((v >> 24) == 0) {
            v = kTransparentWhite;
        } else {
            RGBAColor c;
            c.SetOverWithOpacity(color, RGBAColor(v), 255);
            v = c.value;
        }
    }
}

CPixMapMaskedRowBuffer::CPixMapMaskedRowBuffer(const CPixMap& source, int32_t width, bool raw, const CPixMap* mask,
                                               int mode)
    : CPixMapRowBuffer(source, width, raw && mode != kTransferAlphaBlend && mode != kTransferCopyNonWhite),
      fMask(mask), fDestBuffer(size_t(std::max(width, 0))), fMode(mode)
{
    // The mask's content rectangle is found once here, so that WriteRow can skip reading the mask
    // for rows that miss it. If the mask has no content the rectangle stays empty and every row
    // gets zero coverage.
    if (mask) {
        fMaskBounds = mask->Bounds();
        if (!mask->GetContentBounds(fMaskContent, 1))
            fMaskContent = PixRect{};
        else {
            // Shifted to the mask's origin to match mr and mc in WriteRow. With mask bounds
            // starting at 10, content from 12 to 20 becomes 2 to 10.
            fMaskContent.left -= fMaskBounds.left;
            fMaskContent.right -= fMaskBounds.left;
            fMaskContent.top -= fMaskBounds.top;
            fMaskContent.bottom -= fMaskBounds.top;
        }
        fMaskBytes.assign(size_t(std::max(width, 0)), 0);
    }
}

CPixMapMaskedRowBuffer::~CPixMapMaskedRowBuffer() = default;

// Combines the row last fetched by ReadRow with row y of D, where x and y are relative to D's
// origin and may lie outside it.
void CPixMapMaskedRowBuffer::WriteRow(CPixMap& D, int32_t x, int32_t y)
{
    int32_t n = fWidth;
    if (n <= 0)
        return;
    const uint8_t* maskRow = nullptr;
    if (fMask) {
        int32_t bx = x + D.Bounds().left, by = y + D.Bounds().top;
        int32_t mr = by - fMaskBounds.top, mc = bx - fMaskBounds.left;
        // Cleared for each row because the read below may be skipped; otherwise the coverage of
        // the previous row would be applied again.
        std::fill(fMaskBytes.begin(), fMaskBytes.end(), 0);
        if (!fMaskContent.IsEmpty() && mr >= fMaskContent.top && mr < fMaskContent.bottom &&
            mc < fMaskContent.right && mc + n > fMaskContent.left)
            ReadMaskCoverage(*fMask, bx, by, n, fMaskBytes.data());
        maskRow = fMaskBytes.data();
        if (fMode <= kTransferCopyNonWhite &&
            std::all_of(fMaskBytes.begin(), fMaskBytes.end(), [](uint8_t b) { return b == 0; }))
            return;
    }
    if (y < 0 || y >= D.Height() || !D.Data())
        return;
    // Clips the buffer range [i0, i1) to the destination's columns. With x = -3, n = 10 and a
    // width of 5, i0 is 3 and i1 is 8, which lands on columns 0 to 4. The 64-bit arithmetic keeps
    // extreme x values from overflowing.
    int32_t i0 = int32_t(std::clamp<int64_t>(-int64_t(x), 0, std::max(n, 0)));
    int32_t i1 = int32_t(std::min<int64_t>(n, int64_t(D.Width()) - x));
    if (i1 <= i0)
        return;
    if (D.Depth() == 32) {
        uint32_t* row = reinterpret_cast<uint32_t*>(D.Data() + size_t(y) * D.RowBytes());
        // A 32-bit row is combined in place, but only if it is aligned for uint32_t access; any
        // other row takes the buffered route below.
        if ((reinterpret_cast<uintptr_t>(row) & 3) == 0) {
            CombinePixelRow(row + x + i0, fBuffer.data() + i0, i1 - i0, D.IsAlphaChannel(), fMode,
                            maskRow ? maskRow + i0 : nullptr);
            return;
        }
    }
    // The destination is fetched in the same form as the source, raw or colour, since
    // CombinePixelRow needs both operands to mean the same thing.
    if (fRaw)
        D.ReadRowWithDefault(x, y, n, fDestBuffer.data(), D.WhiteValue());
    else
        D.ReadRowRGB(x, y, n, fDestBuffer.data());
    CombinePixelRow(fDestBuffer.data(), fBuffer.data(), n, D.IsAlphaChannel(), fMode, maskRow);
    if (fRaw) {
        // Colours going into an alpha channel become levels by darkness, scaled to the depth:
        // darkness 128 at 4 bits gives 15 * 128 / 255 = 7. The product is formed in 64 bits
        // because MaxValue can be 0xFFFFFFFF.
        D.WriteRowValues(x, y, n, fDestBuffer.data());
    } else if (D.IsAlphaChannel() && !fPixMap.IsAlphaChannel()) {
        uint32_t maxV = D.MaxValue();
        for (uint32_t& v : fDestBuffer)
            v = uint32_t(uint64_t(maxV) * ColorDarkness(RGBAColor(v)) / 255);
        D.WriteRowValues(x, y, n, fDestBuffer.data());
    } else {
        D.WriteRowRGB(x, y, n, fDestBuffer.data());
    }
}

// ---- transfers ----

void CPixMap::CopyRectSameModel(const PixRect& rect, int32_t dx, int32_t dy, const CPixMap& source)
{
    PixRect r;
    if (!fHeader.data || !IntersectPixRect(rect, Bounds(), r))
        return;
    // No value is converted here, so the caller must make sure that both pixmaps share a colour
    // model. Destination pixels without a source counterpart turn white.
    int d = Depth();
    uint32_t white = WhiteValue();
    const PixRect& sb = source.Bounds();
    bool srcHasData = source.Data() != nullptr;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* drow = RowPointer(y);
        int32_t sy = y + dy;
        bool rowInside = srcHasData && sy >= sb.top && sy < sb.bottom;
        const uint8_t* srow = rowInside ? source.RowPointer(sy) : nullptr;
        int32_t x = r.left;
        if (d >= 8 && rowInside) {
            // Whole values: white before and after, one block copy in between.
            int32_t bpp = d / 8;
            // [a, b) is the part of the row that the source covers, in destination coordinates.
            // For r from 0 to 10, source columns 5 to 12 and dx = 3, a is 2 and b is 9, leaving
            // columns 0, 1 and 9 white. Using a as the lower limit for b makes the range empty
            // when the two do not meet.
            int32_t a = std::clamp(sb.left - dx, r.left, r.right);
            int32_t b = std::clamp(sb.right - dx, a, r.right);
            for (; x < a; ++x)
                PutRaw(drow, x - Bounds().left, d, white);
            if (b > a) {
                // Source and destination can be the same row when a pixmap is copied onto itself
                // without a shift, which memcpy would not allow.
                std::memmove(drow + size_t(a - Bounds().left) * bpp, srow + size_t(a + dx - sb.left) * bpp,
                             size_t(b - a) * bpp);
                x = b;
            }
            for (; x < r.right; ++x)
                PutRaw(drow, x - Bounds().left, d, white);
            continue;
        }
        // Reached for depths below 8, whose pixels share bytes, and for rows outside the source,
        // which are filled with white at any depth.
        for (; x < r.right; ++x) {
            int32_t sx = x + dx;
            uint32_t v = (rowInside && sx >= sb.left && sx < sb.right) ? GetRaw(srow, sx - sb.left, d) : white;
            PutRaw(drow, x - Bounds().left, d, v);
        }
    }
}

void CPixMap::BlitWithMode(const PixRect& rect, int32_t dx, int32_t dy, const CPixMap& S, const CPixMap* M, int mode)
{
    if (!fHeader.data)
        return;
    bool raw = HasSameColorModel(S);
    bool grayToInk = Depth() == 32 && !S.IsAlphaChannel() && S.Depth() >= 2 && S.Depth() <= 8 && S.HasGrayColorTable();
    if (mode == kTransferCopy && !M && raw) {
        // Rows are processed from the top down, so a shifted self-copy with dy = -1 would read row
        // 0 after it had been overwritten. A snapshot avoids that.
        if (&S == this && (dx != 0 || dy != 0)) {
            CPixMap copy(S, true);
            CopyRectSameModel(rect, dx, dy, copy);
        } else {
            CopyRectSameModel(rect, dx, dy, S);
        }
        return;
    }
    PixRect r;
    if (!IntersectPixRect(rect, Bounds(), r))
        return;
    const CPixMap* src = &S;
    CPixMap* tmp = nullptr;
    // A self-blit reads from a copy here even without a shift, so no row already written can serve
    // as a source again.
    if (&S == this) {
        tmp = new CPixMap(S, true);
        src = tmp;
    }
    int32_t w = r.Width();
    int32_t sxRel = r.left + dx - src->Bounds().left;
    // An unmasked copy replaces every pixel of r, so the old destination row need not be read.
    if (mode == kTransferCopy && !M) {
        CPixMapRowBuffer buf(*src, w, false);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            buf.ReadRow(sxRel, y + dy - src->Bounds().top);
            if (grayToInk)
                buf.GrayToInkAlpha();
            WriteRowRGB(r.left - Bounds().left, y - Bounds().top, w, buf.Values());
        }
    } else {
        CPixMapMaskedRowBuffer buf(*src, w, raw, M, mode);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            buf.ReadRow(sxRel, y + dy - src->Bounds().top);
            buf.WriteRow(*this, r.left - Bounds().left, y - Bounds().top);
        }
    }
    delete tmp;
}

void CPixMap::BlitRect(const CPixMap& source, PixPoint sourcePoint, const PixRect& destRect, const CPixMap* mask,
                       int mode)
{
    PixRect r;
    if (!IntersectPixRect(destRect, Bounds(), r))
        return;
    if (mask) {
        PixRect m;
        if (!IntersectPixRect(r, mask->Bounds(), m))
            return;
        r = m;
    }
    // The shift comes from the unclipped destRect, so clipping does not move the image. If
    // destRect starts at -5 and sourcePoint.x is 0, dx is 5 and column 0 shows source column 5.
    int32_t dx = sourcePoint.x - destRect.left, dy = sourcePoint.y - destRect.top;
    BlitWithMode(r, dx, dy, source, mask, mode);
}

void CPixMap::CopyPixelsFrom(const CPixMap& source, int32_t dx, int32_t dy)
{
    if (IsEmpty())
        return;
    if (dx == 0 && dy == 0 && Width() == source.Width() && Height() == source.Height() && HasSameColorModel(source) &&
        source.Data()) {
        // Both pixmaps use the same memory: there is nothing to copy, and memcpy must not be given
        // overlapping ranges.
        if (source.Data() == Data())
            return;
        int32_t rb = RowBytes(), srb = source.RowBytes();
        if (rb == srb) {
            std::memcpy(Data(), source.Data(), size_t(rb) * size_t(Height()));
        } else {
            // With unequal row bytes, only the shorter length is copied, which still holds all
            // pixels because width and depth agree. Extra bytes at the end of a destination row
            // keep their content.
            int32_t n = std::min(rb, srb);
            for (int32_t y = 0; y < Height(); ++y)
                std::memcpy(Data() + size_t(y) * rb, source.Data() + size_t(y) * srb, size_t(n));
        }
        return;
    }
    BlitWithMode(Bounds(), dx, dy, source, nullptr, kTransferCopy);
}

void CPixMap::CopyPixelsTo(CPixMap& destination) const { destination.CopyPixelsFrom(*this, 0, 0); }

void CPixMap::CopyConvertedFrom(const CPixMap& S, RGBAColor background)
{
    if (IsEmpty())
        return;
    int32_t w = Width();
    CPixMapRowBuffer buf(S, w, false);
    bool sGray = !S.IsAlphaChannel() && S.Depth() >= 2 && S.Depth() <= 8 && S.HasGrayColorTable();
    // The background is mixed in only for destinations that are neither 32-bit nor 1-bit, and only
    // if it is not kTransparentWhite.
    bool plain = Depth() == 32 || Depth() == 1 || background.value == kTransparentWhite;
    for (int32_t y = 0; y < Height(); ++y) {
        buf.ReadRow(Bounds().left - S.Bounds().left, y + Bounds().top - S.Bounds().top);
        if (plain) {
            if (Depth() == 32 && sGray)
                buf.GrayToInkAlpha();
        } else {
            buf.FlattenOverColor(background, S.Depth() == 1 || sGray);
        }
        WriteRowRGB(0, y, w, buf.Values());
    }
}

// Answers 1 when the layout was taken and 0 when it was refused, in which case no pixel has been
// changed.
int CPixMap::ImportRawRows(const uint8_t* rows, int32_t w, int32_t count, int32_t stride, int samples,
                           int bitsPerPixel, int bitsPerSample)
{
    if (!rows || IsEmpty() || w < 0 || count < 0 || stride < 0)
        return 0;
    // One-bit rows are copied as bytes, without looking at w. Whatever the input does not supply
    // is zeroed: a stride of 4 into rows of 6 bytes clears the last 2, and rows from count on are
    // cleared entirely.
    if (samples == 1 && bitsPerPixel == 1 && bitsPerSample == 1 && Depth() == 1) {
        int32_t rb = RowBytes();
        int32_t n = std::min(stride, rb);
        for (int32_t y = 0; y < Height(); ++y) {
            uint8_t* row = Data() + size_t(y) * rb;
            if (y < count) {
                std::memcpy(row, rows + size_t(y) * stride, size_t(n));
                std::memset(row + n, 0, size_t(rb - n));
            } else {
                std::memset(row, 0, size_t(rb));
            }
        }
        return 1;
    }
    // Every sample must occupy at least a whole byte: 24 bits with 3 samples pass, 16 bits with 3
    // samples do not.
    if (samples <= 0 || bitsPerPixel / 8 < 1 || bitsPerPixel / samples < 8 || samples == 2 ||
        (bitsPerSample != 8 && bitsPerSample != 5))
        return 0;
    // Only the layouts with a conversion are taken; more than 4 samples are refused.
    if (samples > 4)
        return 0;
    int32_t pixelBytes = bitsPerPixel / 8;
    // The stride must hold w whole pixels, or the loop would read past the row. The product is
    // taken in 64 bits so that a large w cannot overflow it.
    if (int64_t(pixelBytes) * w > stride)
        return 0;
    std::vector<uint32_t> colors(static_cast<size_t>(w));
    // Five-bit samples sit in the low bits of their byte and are widened by 8, with the low three
    // bits repeated: 31 becomes 255 and 16 becomes 128.
    auto sample = [&](uint8_t v) -> uint32_t { return bitsPerSample == 8 ? v : uint32_t(((v * 8) | (v & 7)) & 0xFF); };
    // Unlike the 1-bit route, rows beyond the input keep their old pixels.
    int32_t n = std::min(count, Height());
    for (int32_t y = 0; y < n; ++y) {
        const uint8_t* src = rows + size_t(y) * stride;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = src + size_t(x) * pixelBytes;
            uint32_t c;
            if (samples == 1) {
                uint32_t g = sample(p[0]);
                c = RGBAColor::Make(255, g, g, g);
            } else if (samples == 3) {
                c = RGBAColor::Make(255, sample(p[0]), sample(p[1]), sample(p[2]));
            } else {
                // With four samples the alpha comes first, followed by red, green and blue.
                c = RGBAColor::Make(sample(p[0]), sample(p[1]), sample(p[2]), sample(p[3]));
            }
            colors[size_t(x)] = c;
        }
        WriteRowRGB(0, y, w, colors.data());
    }
    return 1;
}

// Writes the pixels of S into this pixmap with their alpha lowered by the coverage in K, which is
// used as one byte per pixel. All three are lined up by bounds coordinates.
void CPixMap::EraseByCoverage(const CPixMap& S, const CPixMap& K, const PixRect& rect)
{
    PixRect r;
    if (!fHeader.data || !IntersectPixRect(rect, Bounds(), r))
        return;
    int32_t w = r.Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    std::vector<uint8_t> cov(static_cast<size_t>(w));
    uint32_t fa = fForeColor.Alpha();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        S.ReadRowRGB(r.left - S.Bounds().left, y - S.Bounds().top, w, row.data());
        K.ReadRawRowBytes(r.left - K.Bounds().left, y - K.Bounds().top, w, cov.data());
        for (int32_t i = 0; i < w; ++i) {
            // The foreground alpha scales the strength. Coverage 128 with alpha 255 gives t = 128:
            // a pixel of alpha 200 drops to 72, while one of alpha 100 becomes kTransparentWhite.
            // The subtraction runs only when a > t, so it cannot borrow beyond the alpha byte.
            uint32_t t = uint32_t(cov[size_t(i)]) * fa / 255;
            if (t == 0)
                continue;
            uint32_t a = row[size_t(i)] >> 24;
            row[size_t(i)] = a > t ? row[size_t(i)] - (t << 24) : kTransparentWhite;
        }
        WriteRowRGB(r.left - Bounds().left, y - Bounds().top, w, row.data());
    }
}

bool CPixMap::BlendWith(const CPixMap& T, int mode, int32_t dx, int32_t dy, uint8_t opacity)
{
    // The old pixels are read from this copy, because the canvas below is resized without keeping
    // them. The shift applies to the copy: bounds 0 to 10 with dx = 5 and a top from 0 to 8 give a
    // canvas from 0 to 15.
    CPixMap bottom(*this, true);
    bottom.Offset(dx, dy);
    PixRect u = UnionPixRect(bottom.IsEmpty() ? PixRect{} : bottom.Bounds(), T.IsEmpty() ? PixRect{} : T.Bounds());
    if (!ResizeCanvas(u.left, u.top, u.right, u.bottom, 0, 0))
        return false;
    if (IsEmpty())
        return true;
    int32_t w = Width();
    std::vector<uint32_t> b(static_cast<size_t>(w)), t(static_cast<size_t>(w));
    for (int32_t y = u.top; y < u.bottom; ++y) {
        bottom.ReadRowRGB(u.left - bottom.Bounds().left, y - bottom.Bounds().top, w, b.data());
        T.ReadRowRGB(u.left - T.Bounds().left, y - T.Bounds().top, w, t.data());
        for (int32_t i = 0; i < w; ++i) {
            RGBAColor r;
            if (mode == 1)
                r.SetOverWithOpacity(RGBAColor(b[size_t(i)]), RGBAColor(t[size_t(i)]), opacity);
            else
                r = BlendColors(mode, RGBAColor(b[size_t(i)]), RGBAColor(t[size_t(i)]), opacity);
            b[size_t(i)] = r.value;
        }
        WriteRowRGB(0, y - u.top, w, b.data());
    }
    return true;
}

void CPixMap::MakeAlphaFromInk(int mode)
{
    if (Depth() != 32 || IsEmpty())
        return;
    uint32_t f = fForeColor.Alpha();
    for (int32_t y = 0; y < Height(); ++y) {
        uint8_t* row = Data() + size_t(y) * RowBytes();
        for (int32_t x = 0; x < Width(); ++x) {
            uint32_t v = GetRaw(row, x, 32);
            // Mode 0 makes a hard cut: a pixel that differs from the background colour in red,
            // green or blue becomes opaque, a matching one transparent. The colour bits stay as
            // they are.
            if (mode == 0) {
                bool differs = (v & 0x00FFFFFF) != (fBackColor.value & 0x00FFFFFF);
                v = (v & 0x00FFFFFF) | (differs ? 0xFF000000u : 0u);
            } else {
                uint32_t red = (v >> 16) & 0xFF;
                // Red alone serves as the lightness. Red 0 yields the full foreground alpha and
                // red 255 yields none; with f = 200 and red = 128 the result is 200 - 100 = 100.
                // The pixel's own colour is replaced by the foreground colour.
                uint32_t l = f - red * f / 255;
                v = l ? ((fForeColor.value & 0x00FFFFFF) | (l << 24)) : kTransparentWhite;
            }
            PutRaw(row, x, 32, v);
        }
    }
}

void CPixMap::CopyMappedFrom(CPixMap& destination, const ThresholdSettings& settings) const
{
    if (Depth() == 1 && destination.Depth() == 1) {
        destination.CopyPixelsFrom(*this, 0, 0);
        return;
    }
    if (destination.IsEmpty())
        return;
    int32_t w = destination.Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    // The flag selects both the form ThresholdRow produces and the matching writer, so the two
    // must change together: raw values for a 1-bit destination, colours for the others.
    bool valueForm = destination.Depth() == 1;
    for (int32_t y = 0; y < destination.Height(); ++y) {
        ReadRowRGB(destination.Bounds().left - Bounds().left, y + destination.Bounds().top - Bounds().top, w,
                   row.data());
        ThresholdRow(settings, row.data(), w, valueForm);
        if (valueForm)
            destination.WriteRowValues(0, y, w, row.data());
        else
            destination.WriteRowRGB(0, y, w, row.data());
    }
}
