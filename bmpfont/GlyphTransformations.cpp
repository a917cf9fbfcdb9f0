// Glyph transformations, moves and metric adjustments.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/SpacingProfile.h"
#include "outline/engine/IMAGE.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapDither.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Clamping comes first because converting an out-of-range double to int16_t is undefined: 40000
// becomes 32767. The cast drops any fraction, so callers round beforehand where that matters.
int16_t ClampI16(double v)
{
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

// new / old, with an old value of 0 leaving the value as it is.
double SafeRatio(double numerator, double denominator)
{
    return denominator == 0.0 ? 1.0 : numerator / denominator;
}
} // namespace

// Callers here pass detach as true when they go on to change the pixels in work, and false when
// they only read them.
void CGlyph::PointPixMap(CPixMap& work, bool detach)
{
    GetPixMap(work, detach);
}

// The outline and the bitmap are changed separately, so a glyph with only one of them still works.
// The bitmap is edited in work and takes effect in the glyph only through SetBitmap, a pattern the
// other transformations follow.
void CGlyph::FlipHorizontal(CPixMap& work, bool withOutline)
{
    if (withOutline && HasOutline())
    {
        mOutline->FlipInBounds(true, false);
        MarkOutlinesChanged();
    }
    if (!HasBitmap())
        return;
    PointPixMap(work, true);
    work.FlipHorizontal();
    SetBitmap(work);
}

void CGlyph::FlipVertical(CPixMap& work, bool withOutline)
{
    if (withOutline && HasOutline())
    {
        mOutline->FlipInBounds(false, true);
        MarkOutlinesChanged();
    }
    if (!HasBitmap())
        return;
    PointPixMap(work, true);
    work.FlipVertical();
    SetBitmap(work);
}

void CGlyph::Rotate(double degrees, CPixMap& work, bool withOutline)
{
    // fmod keeps the sign, so 450 becomes 90 and -450 becomes -90. That is why each quarter turn
    // below is tested under two values.
    double angle = std::fmod(degrees, 360.0);
    if (withOutline && HasOutline())
    {
        // A half turn is done as two flips, which needs no sine or cosine. Other angles are passed
        // negated to the outline but unchanged to FreeRotate; the two signs must stay opposite.
        if (angle == 180.0 || angle == -180.0)
            mOutline->FlipInBounds(true, true);
        else
            mOutline->RotateInBounds(-angle * kPi / 180.0);
        MarkOutlinesChanged();
    }
    if (!HasBitmap())
        return;
    PointPixMap(work, true);
    if (angle == 90.0 || angle == -270.0)
        work.RotateQuarterA();
    else if (angle == 180.0 || angle == -180.0)
        work.Rotate180();
    else if (angle == 270.0 || angle == -90.0)
        work.RotateQuarterB();
    else if (angle != 0.0)
    {
        const PixRect& b = work.Bounds();
        work.FreeRotate((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0, angle * kPi / 180.0);
    }
    SetBitmap(work);
}

void CGlyph::Scale(double sx, double sy, int32_t method, int32_t parameter, CPixMap& work, bool withOutline)
{
    // A factor of 1 both ways returns before anything is resampled or marked as changed.
    if (sx == 1.0 && sy == 1.0)
        return;
    if (withOutline && HasOutline())
    {
        mOutline->Scale(sx, sy, 0.0, 0.0);
        MarkOutlinesChanged();
    }
    if (HasBitmap())
    {
        PointPixMap(work, true);
        work.ScaleBy(sx, sy, method, parameter);
        SetBitmap(work);
    }
    // Only the horizontal factor affects the widths: an advance of 10 with sx = 1.5 becomes 15,
    // whatever sy is.
    if (sx != 1.0)
    {
        mAdvance = ClampI16(RoundHalfDown(mAdvance * sx));
        mScalableWidth = ClampI16(RoundHalfDown(mScalableWidth * sx));
        MarkMetricsChanged();
    }
}

void CGlyph::Slant(float angle, CPixMap& work, bool withOutline)
{
    if (withOutline && HasOutline())
    {
        mOutline->Slant(-angle, 0);
        MarkOutlinesChanged();
    }
    if (!HasBitmap())
        return;
    PointPixMap(work, true);
    work.Slant(-angle, 0);
    SetBitmap(work);
}

void CGlyph::Embolden(int32_t n, CPixMap& work, bool withOutline)
{
    // Taken before mAdvance changes. An advance of 10 with n = 1 gives 1.1, which stretches the
    // outline and takes a scalable width of 500 to 550. With an advance of 0 the ratio is 1 and
    // the outline is left alone.
    double ratio = SafeRatio(mAdvance + n, mAdvance);
    if (withOutline && HasOutline() && mAdvance != 0)
    {
        mOutline->Scale(ratio, 1.0, 0.0, 0.0);
        MarkOutlinesChanged();
    }
    if (HasBitmap())
    {
        PointPixMap(work, true);
        work.EmboldenHorizontally(n);
        SetBitmap(work);
    }
    mScalableWidth = ClampI16(RoundHalfDown(mScalableWidth * ratio));
    mAdvance = ClampI16(mAdvance + n);
    MarkMetricsChanged();
}

void CGlyph::ConvertToSubpixel(int order, CPixMap& work)
{
    if (HasBitmap())
    {
        PointPixMap(work, true);
        work.ToSubpixelColors(order);
        SetBitmap(work);
    }
    // The integer division drops the remainder, so an advance of 10 becomes 3. This happens for
    // glyphs without a bitmap too.
    mAdvance = ClampI16(mAdvance / 3);
    MarkMetricsChanged();
}

void CGlyph::BlendWithGlyph(CPixMap& work, CGlyph& other, CPixMap& otherWork, int32_t dx, int32_t dy, int mode,
                            int32_t parameter)
{
    if (!other.HasBitmap())
        return;
    // Both pixmaps are in use at once, so work and otherWork must be different objects. The other
    // glyph is only read.
    other.PointPixMap(otherWork, false);
    PointPixMap(work, true);
    // Clamping keeps the narrowing cast from wrapping, which would turn 256 into 0.
    work.BlendWith(otherWork, mode, dx, dy, static_cast<uint8_t>(std::clamp<int32_t>(parameter, 0, 255)));
    SetBitmap(work);
}

void CGlyph::Invert(const CBmpFont& font, CPixMap& work)
{
    SGlyphRect fb = font.GetBoundsRect();
    // Kept from before SetBitmap, because the new bitmap changes the glyph's box and the advance
    // below needs the old right edge.
    int32_t oldRight = mXOffset + mWidth;
    // The canvas covers the font's full height and reaches from the origin, or the ink if that
    // starts further left, to the farther of ink and advance. Offset 2, width 5 and advance 9 give
    // columns 0 to 9, so the margins are inverted too.
    PixRect canvas{std::min<int32_t>(mXOffset, 0), fb.top, std::max<int32_t>(oldRight, mAdvance), fb.bottom};
    if (!canvas.IsEmpty())
    {
        CPixMap inverted(canvas, mDepth ? mDepth : 1, work.ColorTable(), 0, nullptr, false);
        if (HasBitmap())
        {
            PointPixMap(work, false);
            inverted.CopyPixelsFrom(work, 0, 0);
            work.SetData(nullptr, 0, 0, 0, 0, 0, false);
        }
        inverted.Invert();
        SetBitmap(inverted);
    }
    SetAdvance(font, std::max<int32_t>(oldRight, mAdvance));
}

// Dithering matters only up to 8 bits; deeper targets take the colour-key conversion either way.
// The result is built in a separate pixmap, and work lets go of its pixels before SetBitmap
// replaces them.
void CGlyph::ChangeDepth(uint16_t depth, const CColorTable* table, bool dither, uint32_t colourKey,
                         const ThresholdSettings& threshold, CPixMap& work)
{
    if (!HasBitmap())
        return;
    PointPixMap(work, false);
    // Entries are passed on only for depths 2 to 8; for other depths the table argument is
    // ignored.
    PixColorTable* entries = (depth >= 2 && depth <= 8 && table) ? FontColorTableEntries(table) : nullptr;
    CPixMap converted(work.Bounds(), depth, entries, 0, nullptr, false);
    // Down to one bit without dithering through the threshold; dithering
    // diffuses each pixel's error into its neighbours.
    if (depth == 1 && !dither)
        work.CopyMappedFrom(converted, threshold);
    else if (depth <= 8 && dither)
        CopyDitheredPixels(work, converted);
    else
        converted.CopyConvertedFrom(work, RGBAColor(colourKey));
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    // Another depth keeps the bitmap's box: blank margins stay.
    SetBitmap(converted, false);
}

bool CGlyph::Offset(double dx, double dy, double pixelsPerEm, bool withOutline)
{
    bool moved = false;
    if (withOutline && HasOutline() && pixelsPerEm != 0.0)
    {
        // Converts pixels to outline units: 1000 units at 20 pixels per em give 50, so dx = 2
        // moves the outline by 100.
        double factor = mOutline->GetUnitsPerEm() / pixelsPerEm;
        mOutline->Offset(RoundHalfDownToInt(factor * dx), RoundHalfDownToInt(factor * dy));
        MarkOutlinesChanged();
        moved = true;
    }
    if (HasBitmap())
    {
        // The bitmap moves by whole pixels while the outline takes the finer step, so a shift of
        // 0.4 can move the outline alone. The advance is not touched; callers set it themselves.
        mXOffset = ClampI16(mXOffset + RoundHalfDown(dx));
        mYOffset = ClampI16(mYOffset + RoundHalfDown(dy));
        MarkMetricsChanged();
        moved = true;
    }
    return moved;
}

namespace
{
// Mode 1 keeps the value, 3 adds, 4 subtracts and others replace it. Unit 2 makes the value a
// percentage of the current one: with 20 and 10 percent the amount is 2, giving 22, 18 or 2.
int32_t AdjustValue(int32_t current, int32_t mode, int32_t value, int32_t unit)
{
    if (mode == 1)
        return current;
    int32_t amount = unit == 2 ? RoundHalfDownToInt(current * static_cast<double>(value) / 100.0) : value;
    switch (mode)
    {
    case 3: return current + amount;
    case 4: return current - amount;
    default: return amount;
    }
}
} // namespace

void CGlyph::AdjustSidebearings(const SSidebearingSpec& spec)
{
    // The old values are saved because the outline shift and the scalable width depend on how far
    // each one changed.
    int32_t oldLsb = mXOffset;
    int32_t oldAdvance = mAdvance;
    int32_t lsb = static_cast<int16_t>(AdjustValue(mXOffset, spec.leftMode, spec.leftValue, spec.leftUnit));
    int32_t rsb = static_cast<int16_t>(
        AdjustValue(mAdvance - mWidth - mXOffset, spec.rightMode, spec.rightValue, spec.rightUnit));
    if (spec.pixelSize != 0 && HasOutline() && lsb != oldLsb)
    {
        mOutline->Offset(RoundHalfDownToInt(mOutline->GetUnitsPerEm() / spec.pixelSize * (lsb - oldLsb)), 0);
        MarkOutlinesChanged();
    }
    mXOffset = ClampI16(lsb);
    // The advance is rebuilt from its three parts. Advance 12, width 7 and offset 2 mean a right
    // bearing of 3; raising the left bearing to 4 gives 3 + 7 + 4 = 14.
    mAdvance = ClampI16(rsb + mWidth + lsb);
    mScalableWidth = ClampI16(RoundHalfDown(SafeRatio(mAdvance, oldAdvance) * mScalableWidth));
    MarkMetricsChanged();
}

void CGlyph::AdjustWidth(const SWidthSpec& spec)
{
    bool scalable = spec.unit == 3;
    // Unit 3 works on the scalable width, other units on the advance. The width not worked on
    // follows by the same ratio at the end.
    int32_t worked = scalable ? mScalableWidth : mAdvance;
    int32_t w = AdjustValue(worked, spec.mode, spec.value, spec.unit == 2 ? 2 : 1);
    if (spec.alignment != 1 && HasBitmap())
    {
        int32_t d = w - mWidth;
        int32_t x = mXOffset;
        int32_t nx = x;
        // With width 6 and a new advance of 10, d is 4: alignment 2 puts the bitmap at 0, 3 at 2
        // and other values at 4.
        if (x >= 0)
            nx = spec.alignment == 2 ? 0 : spec.alignment == 3 ? d / 2 : d;
        else
            nx = spec.alignment == 2 ? x - (d - x) / 2 : spec.alignment == 3 ? x + (d - x) / 2 : d;
        mXOffset = ClampI16(nx);
    }
    double ratio = SafeRatio(w, worked);
    if (scalable)
    {
        mScalableWidth = ClampI16(w);
        mAdvance = ClampI16(RoundHalfDown(mAdvance * ratio));
    }
    else
    {
        mAdvance = ClampI16(w);
        mScalableWidth = ClampI16(RoundHalfDown(mScalableWidth * ratio));
    }
    MarkMetricsChanged();
}

// ---------------------------------------------------------------- masks and automatic metrics

namespace
{
// The glyph reduced to a 1-bit pixmap with 2-byte rows over the given bounds.
std::unique_ptr<CPixMap> ReduceToMask(CGlyph& glyph, CPixMap& work, const ThresholdSettings& threshold,
                                      const PixRect& bounds)
{
    // The alignment setting outlasts this call, so it is changed just for creating the mask and
    // put back at once. SpacingProfile receives the mask's data without a row length, so the row
    // layout matters.
    int saved = SetRowAlignmentCode(1);
    auto mask = std::make_unique<CPixMap>(bounds, 1, nullptr, 0, nullptr, false);
    SetRowAlignmentCode(saved);
    glyph.GetPixMap(work, false);
    if (glyph.GetDepth() == 1)
        mask->CopyPixelsFrom(work, 0, 0);
    else
        work.CopyMappedFrom(*mask, threshold);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    return mask;
}

PixRect GlyphBounds(const CGlyph& g)
{
    SGlyphRect r = g.GetBoundsRect();
    return PixRect{r.left, r.top, r.right, r.bottom};
}
} // namespace

void CGlyph::DrawMask(CPixMap& work, const ThresholdSettings& threshold, IMAGE* mask, bool keepPolarity)
{
    if (!mask)
        ThrowNilPointer();
    // Freed before the early return, so a glyph without pixels leaves an empty mask and not the
    // previous glyph's.
    mask->Free();
    if (!HasBitmap() || mWidth == 0 || mHeight == 0)
        return;
    mask->Allocate(mWidth, mHeight);
    CPixMap over;
    over.SetDepthFields(1, nullptr);
    PixRect b = GlyphBounds(*this);
    // over is laid upon the mask's own memory, so drawing into it fills the mask directly. It is
    // detached again before the function ends, and the mask keeps the data.
    over.SetData(mask->data, static_cast<uint16_t>(mask->rowBytes), b.left, b.top, b.right, b.bottom, false);
    over.EraseToWhite();
    GetPixMap(work, false);
    if (mDepth == 1)
        over.CopyPixelsFrom(work, 0, 0);
    else
        work.CopyMappedFrom(over, threshold);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    over.SetData(nullptr, 0, 0, 0, 0, 0, false);
    if (!keepPolarity)
        mask->Invert();
}

// Mode 1 sets fixed bearings around the ink; mode 0 derives them from how open each side of the
// shape is. Both measure the ink on a trimmed 1-bit mask, then move the glyph with Offset and set
// the advance.
void CGlyph::GenerateMetrics(CPixMap& work, const CBmpFont& font, int32_t shapeWeight, int32_t spaceLevel,
                             int32_t mode, int32_t leftBearing, int32_t rightBearing, int32_t keepThreshold)
{
    if (mode != 0 && mode != 1)
        return;
    int32_t pixelSize = font.GetDimensions().GetPixelSize(true);
    PixRect ink{};
    std::unique_ptr<CPixMap> mask;
    if (HasBitmap() && mWidth && mHeight)
    {
        PixRect b = GlyphBounds(*this);
        // For a glyph that crosses the baseline, the part below it is left out of the measurement:
        // rows -10 to 3 become -10 to 0.
        if (b.top < 0 && b.bottom > 0)
            b.bottom = 0;
        mask = ReduceToMask(*this, work, font.GetThreshold(), b);
        mask->TrimToContent(1);
        if (mask->Data() && !mask->Bounds().IsEmpty())
        {
            ink = mask->Bounds();
            mask->Invert();
        }
    }
    if (mode == 1)
    {
        if (ink.IsEmpty())
        {
            SetAdvance(font, 0);
            return;
        }
        // Bearings are in thousandths of the pixel size: 50 at 20 pixels is 1 pixel.
        int32_t left = RoundHalfDownToInt(leftBearing * static_cast<double>(pixelSize) / 1000.0);
        Offset(left - ink.left, 0, pixelSize, true);
        SetAdvance(font, left + ink.Width() + rightBearing * static_cast<double>(pixelSize) / 1000.0);
        return;
    }
    int32_t average = font.GetAverageWidth() / 10;
    // Without ink, or with fewer than 6 rows of it, no profile is made and the glyph gets the
    // average width.
    if (ink.IsEmpty() || ink.Height() < 6)
    {
        SetAdvance(font, average);
        return;
    }
    static const double kSpace[] = {20, 15, 10, 5, 2};
    static const double kWeight[] = {0.1, 0.3, 0.55, 0.73, 1.0};
    // A higher level divides by less and gives more space: an average of 10 yields 0.5 at level 0
    // and 5 at level 4.
    double white = average / kSpace[std::clamp(spaceLevel, 0, 4)];
    double k = kWeight[std::clamp(shapeWeight, 0, 4)];
    SpacingProfile profile(mask->Data(), 0, 0, static_cast<int16_t>(ink.Width() - 1),
                           static_cast<int16_t>(ink.Height() - 1));
    profile.AnalyzeRows();
    profile.ClampLeftMargins(0);
    profile.ClampRightMargins(0);
    double area = profile.Area();
    // The area divides the margin sums below, so it must be above zero.
    if (area <= 0)
    {
        SetAdvance(font, average);
        return;
    }
    double f = profile.SumLeftMargins() / area * k;
    double g = profile.SumRightMargins() / area * k;
    // The more open a side, the less bearing it gets, falling with the square: f = 0 gives all of
    // white, 0.15 a quarter, and above 0.3 nothing.
    double lsb = f > 0.3 ? 0.0 : std::pow((0.3 - f) * 3.3333333333333335, 2) * white;
    double rsb = g > 0.3 ? 0.0 : std::pow((0.3 - g) * 3.3333333333333335, 2) * white;
    double advance = ink.Width() + lsb + rsb;
    // Keep the old metrics when they differ by no more than the threshold percentage.
    if (keepThreshold > 0 && mAdvance > 0 &&
        std::fabs(advance - mAdvance) * 100.0 <= keepThreshold * static_cast<double>(mAdvance))
        return;
    Offset(lsb - ink.left, 0, pixelSize, true);
    SetAdvance(font, advance);
}

// Suggests a kerning value for this glyph followed by right. result starts as current and is kept
// when there is no right glyph or when the two share no rows; those cases return false.
bool CGlyph::FitKerning(CPixMap& work, const CBmpFont& font, const CGlyph* right, int32_t targetDistance,
                        int32_t keepThreshold, bool allowPositive, int32_t minimum, int32_t current,
                        int32_t& result) const
{
    result = current;
    if (!right)
        return false;
    auto* self = const_cast<CGlyph*>(this);
    auto* other = const_cast<CGlyph*>(right);
    if (HasBitmap() && right->HasBitmap() && mWidth && mHeight && right->mWidth && right->mHeight)
    {
        auto leftMask = ReduceToMask(*self, work, font.GetThreshold(), GlyphBounds(*this));
        auto rightMask = ReduceToMask(*other, work, font.GetThreshold(), GlyphBounds(*right));
        leftMask->Invert();
        rightMask->Invert();
        SpacingProfile lp(leftMask->Data(), 0, 0, static_cast<int16_t>(mWidth - 1), static_cast<int16_t>(mHeight - 1));
        SpacingProfile rp(rightMask->Data(), 0, 0, static_cast<int16_t>(right->mWidth - 1),
                          static_cast<int16_t>(right->mHeight - 1));
        lp.AnalyzeRows();
        rp.AnalyzeRows();
        lp.ClampRightMargins(0);
        rp.ClampLeftMargins(0);
        // Profile rows count down from the top, while y counts up. Offset -2 and height 10 give a
        // top of 7, so y = 7 is row 0 and y = -2 is row 9.
        int32_t lTop = mYOffset + mHeight - 1, rTop = right->mYOffset + right->mHeight - 1;
        int32_t low = std::max<int32_t>(mYOffset, right->mYOffset);
        int32_t high = std::min(lTop, rTop);
        if (low > high)
            return false;
        int32_t m = INT32_MAX;
        for (int32_t y = low; y <= high; ++y)
        {
            int32_t s = lp.rows[lTop - y].rightMargin + rp.rows[rTop - y].leftMargin;
            // The narrowest gap over the shared rows decides, since that is where the shapes come
            // closest.
            m = std::min(m, s);
        }
        int32_t leftRight = mXOffset + mWidth - 1;
        // With advance 10, last ink column 7, right offset 1 and m = 0 the distance is 4, so a
        // target of 2 gives -2. Only 0.8 of the gap inside the boxes is counted.
        result = targetDistance - (mAdvance - leftRight + right->mXOffset + RoundHalfDownToInt(0.8 * m));
    }
    if (!allowPositive && result > 0)
        result = 0;
    // Runs after the sign check, so a small value of either sign ends as no kerning.
    if (std::abs(result) < minimum)
        result = 0;
    double ratio = 0.0;
    if (current != 0)
        ratio = mAdvance != 0 ? std::fabs(static_cast<double>(result - current)) / std::abs(mAdvance) : 1.0;
    // The change is weighed against the advance: going from -2 to -4 at advance 20 is 10 percent
    // and passes a threshold of 5. A threshold of 0 accepts any result.
    return keepThreshold == 0 || ratio * 100.0 >= keepThreshold;
}
