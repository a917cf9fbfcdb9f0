// Glyph transformations, moves and metric adjustments.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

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

void CGlyph::PointPixMap(CPixMap& work, bool detach)
{
    GetPixMap(work, detach);
}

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
    double angle = std::fmod(degrees, 360.0);
    if (withOutline && HasOutline())
    {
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

void CGlyph::Invert(const CBmpFont& font, CPixMap& work)
{
    SGlyphRect fb = font.GetBoundsRect();
    int32_t oldRight = mXOffset + mWidth;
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

void CGlyph::ChangeDepth(uint16_t depth, const CColorTable* table, bool keepColours, uint32_t colourKey,
                         const ThresholdSettings& threshold, CPixMap& work)
{
    if (!HasBitmap())
        return;
    PointPixMap(work, false);
    PixColorTable* entries = (depth >= 2 && depth <= 8 && table) ? FontColorTableEntries(table) : nullptr;
    CPixMap converted(work.Bounds(), depth, entries, 0, nullptr, false);
    if (depth == 1 && !keepColours)
        work.CopyMappedFrom(converted, threshold);
    else
        converted.CopyConvertedFrom(work, RGBAColor(colourKey));
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    SetBitmap(converted);
}

bool CGlyph::Offset(double dx, double dy, double pixelsPerEm, bool withOutline)
{
    bool moved = false;
    if (withOutline && HasOutline() && pixelsPerEm != 0.0)
    {
        double factor = mOutline->GetUnitsPerEm() / pixelsPerEm;
        mOutline->Offset(RoundHalfDownToInt(factor * dx), RoundHalfDownToInt(factor * dy));
        MarkOutlinesChanged();
        moved = true;
    }
    if (HasBitmap())
    {
        mXOffset = ClampI16(mXOffset + RoundHalfDown(dx));
        mYOffset = ClampI16(mYOffset + RoundHalfDown(dy));
        MarkMetricsChanged();
        moved = true;
    }
    return moved;
}

namespace
{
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
    mAdvance = ClampI16(rsb + mWidth + lsb);
    mScalableWidth = ClampI16(RoundHalfDown(SafeRatio(mAdvance, oldAdvance) * mScalableWidth));
    MarkMetricsChanged();
}

void CGlyph::AdjustWidth(const SWidthSpec& spec)
{
    bool scalable = spec.unit == 3;
    int32_t worked = scalable ? mScalableWidth : mAdvance;
    int32_t w = AdjustValue(worked, spec.mode, spec.value, spec.unit == 2 ? 2 : 1);
    if (spec.alignment != 1 && HasBitmap())
    {
        int32_t d = w - mWidth;
        int32_t x = mXOffset;
        int32_t nx = x;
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
