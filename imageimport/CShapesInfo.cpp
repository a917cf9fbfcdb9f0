/*
 * Keeps one cell's box, metrics and mask consistent while it is moved, merged or fitted, and finds
 * which part of it a point hits. The cell owns its mask and the mask's frame; DropMask frees both,
 * and copies get a mask of their own. Widths count both edge columns, right - left + 1.
 */
#include "imageimport/CShapesInfo.h"

#include <climits>
#include <cmath>

#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapMaskFrame.h"

namespace {

// A mask without data or with empty bounds counts as none, so CopyMask does not duplicate it.
bool MaskHasPixels(const CPixMap* mask)
{
    return mask && mask->Data() && !mask->Bounds().IsEmpty();
}

CPixMap* CopyMask(const CPixMap* mask)
{
    return MaskHasPixels(mask) ? new CPixMap(*mask, true) : nullptr;
}

} // namespace

// Converting a double outside the range is undefined in C++, so the limits are tested before the
// cast: 3e9 gives 2147483647 and -3.7 gives -3.
int32_t TruncatedCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(std::trunc(value));
}

// A code of -2 gives 10 pixels, 1 gives 6, 2 gives 3 (5 / 2 + 1 in whole numbers), and 6 or more
// gives 1. A code of 0 is treated as 1 to avoid dividing by zero.
int32_t CellHitTolerance(int32_t zoom)
{
    if (zoom < 0)
        return -5 * zoom;
    if (zoom <= 5)
        return 5 / (zoom == 0 ? 1 : zoom) + 1;
    return 1;
}

CShapesInfo::CShapesInfo(const PixRect& rect, double baselineValue, double widthValue, double scaleValue,
                         CPixMap* maskValue)
    : left(rect.left), top(rect.top), right(rect.right), bottom(rect.bottom), mask(maskValue)
{
    // Must precede the scale, which is measured from this baseline: top 20, bottom 60 and no
    // baseline given make the baseline 60 and the scale 40.
    baseline = baselineValue == 0 ? static_cast<double>(bottom) : baselineValue;
    width = widthValue <= 0 ? static_cast<double>(right) - left + 1 : widthValue;
    scale = scaleValue <= 0 ? std::fabs(baseline - top) : scaleValue;
}

CShapesInfo::CShapesInfo(const CShapesInfo& other)
    : baseline(other.baseline), width(other.width), scale(other.scale), left(other.left), top(other.top),
      right(other.right), bottom(other.bottom), mask(CopyMask(other.mask)), row(other.row)
{
}

CShapesInfo::~CShapesInfo()
{
    DropMask();
}

void CShapesInfo::Assign(const CShapesInfo& other)
{
    if (&other == this)
        return;
    // Copied before the old mask is deleted, so a failed allocation leaves this cell unchanged.
    CPixMap* copy = CopyMask(other.mask);
    DropMask();
    baseline = other.baseline;
    width = other.width;
    scale = other.scale;
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    row = other.row;
    mask = copy;
}

bool CShapesInfo::HasMask() const
{
    return MaskHasPixels(mask);
}

bool CShapesInfo::DropMask()
{
    const bool had = mask != nullptr;
    delete mask;
    mask = nullptr;
    delete maskFrame;
    maskFrame = nullptr;
    return had;
}

double CShapesInfo::SetBounds(const PixRect& rect)
{
    // Needs the old top, so it runs before the box is overwritten. With top 10 and baseline 40.6,
    // a move to top 15 gives 30 + 15 = 45; the fraction is lost. Dragging only one edge leaves the
    // baseline.
    if (rect.top != top && rect.bottom != bottom)
        baseline = std::trunc(baseline - top) + rect.top;
    left = rect.left;
    top = rect.top;
    right = rect.right;
    bottom = rect.bottom;
    width = static_cast<double>(right) - left + 1;
    return width;
}

void CShapesInfo::Offset(int32_t dx, int32_t dy)
{
    baseline += dy;
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    // The mask lies at the old image coordinates and would no longer match the moved cell.
    DropMask();
}

void CShapesInfo::SetBaseline(double value, bool relative)
{
    baseline = relative ? baseline + value : value;
}

void CShapesInfo::Merge(const CShapesInfo& other)
{
    const PixRect box = UnionPixRect(GetRect(), other.GetRect());
    left = box.left;
    top = box.top;
    right = box.right;
    bottom = box.bottom;
    if (MaskHasPixels(other.mask)) {
        if (mask) {
            mask->AddMask(*other.mask);
            // The frame was made for the mask before the addition.
            delete maskFrame;
            maskFrame = nullptr;
        } else {
            mask = CopyMask(other.mask);
        }
    }
    if (other.baseline > baseline)
        baseline = other.baseline;
    width = static_cast<double>(right) - left + 1;
}

void CShapesInfo::FitToContent(const CPixMap& image)
{
    PixRect r = GetRect();
    // Without ink the box stays, and only the width is computed again.
    if (image.GetContentBounds(r, 0)) {
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
    }
    width = static_cast<double>(right) - left + 1;
}

int32_t CShapesInfo::MakeMask(const CPixMap& image)
{
    PixRect rect = GetRect();
    rect.Normalize();
    PixRect common;
    if (!IntersectPixRect(rect, image.Bounds(), common))
        return 0;
    auto* made = new CPixMap(rect, 1, nullptr, 0, nullptr, false);
    made->SetAlphaFlags(true);
    made->BlitRect(image, PixPoint{rect.left, rect.top}, rect, nullptr, kTransferCopy);
    made->TrimToContent(1);
    if (!MaskHasPixels(made)) {
        delete made;
        return 0;
    }
    // The old mask goes only now, so a call that returns 0 keeps it.
    DropMask();
    mask = made;
    return 1;
}

int32_t CShapesInfo::HitTest(PixPoint p, int32_t zoom) const
{
    // Boxes in 64 bits, so that cells at the ends of the coordinate range stay defined.
    const int64_t t = CellHitTolerance(zoom);
    const int64_t l = left, tp = top, r = right, b = bottom;
    struct Box
    {
        int32_t part;
        int64_t left, top, right, bottom;
        int64_t grow;
    };
    // The order decides, as the first match wins: corners, then the baseline, then edges, then the
    // inside. The baseline's band already includes the tolerance, hence its grow of 0; baseline 40
    // with tolerance 2 covers rows 38 to 41.
    const Box boxes[] = {
        {kCellTopLeft, l, tp, l + 1, tp + 1, t},
        {kCellTopRight, r - 1, tp, r, tp + 1, t},
        {kCellBottomRight, r - 1, b - 1, r, b, t},
        {kCellBottomLeft, l, b - 1, l + 1, b, t},
        {kCellBaseline, l, TruncatedCoordinate(baseline - static_cast<double>(t)), r,
         TruncatedCoordinate(baseline + static_cast<double>(t)), 0},
        {kCellLeftEdge, l, tp, l + 1, b, t},
        {kCellTopEdge, l, tp, r, tp + 1, t},
        {kCellRightEdge, r - 1, tp, r, b, t},
        {kCellBottomEdge, l, b - 1, r, b, t},
        {kCellInside, l, tp, r, b, 0},
    };
    // Right and bottom limits are exclusive: a left edge at 10 with tolerance 2 is hit from x 8 to
    // 12.
    for (const Box& box : boxes)
        if (p.x >= box.left - box.grow && p.x < box.right + box.grow && p.y >= box.top - box.grow &&
            p.y < box.bottom + box.grow)
            return box.part;
    return kCellOutside;
}
