// The geometric image actions: flips, turns, scale, slant, bold and shift.
#include <cmath>
#include <cstdint>

#include "editing/actions/CImageActions.h"
#include "editing/actions/ImageActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Drops any fraction, since the conversions between pixels and outline units below take a whole
// number.
int32_t UnitsPerEm(const COutlineContour& outline) { return static_cast<int32_t>(outline.GetUnitsPerEm()); }

// The centre of the action's bounds in outline units.
SOutlinePointD Centre(const CImageAction& action, const COutlineContour& outline)
{
    // The target is used without a test, so the action must have one by the time its outline is
    // changed.
    return action.GetTarget()->OutlineCentre(action.GetActionBounds(), UnitsPerEm(outline));
}

int32_t PixelsPerEm(const CImageAction& action)
{
    // Never returns zero, because the bold and shift actions divide by the result. A missing
    // target and a value of 0 both count as 1.
    const int32_t ppem = action.GetTarget() ? action.GetTarget()->GetPixelsPerEm() : 1;
    return ppem != 0 ? ppem : 1;
}

// Keeps the low 16 bits as a signed number: 32768 becomes -32768.
int16_t Narrow16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

} // namespace

// ---------------------------------------------------------------- flips

CImageFlipHorizontalAction::CImageFlipHorizontalAction(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0) {}

void CImageFlipHorizontalAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->FlipHorizontal(); }

int CImageFlipHorizontalAction::ApplyToOutline(COutlineContour* outline)
{
    // Mirroring about the centre of the action's bounds keeps the outline in its place. About x =
    // 0 it would land on the other side of the origin.
    const SOutlinePointD c = Centre(*this, *outline);
    outline->Flip(true, false, c.x, c.y);
    return 1;
}

CImageFlipVerticalAction::CImageFlipVerticalAction(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0) {}

void CImageFlipVerticalAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->FlipVertical(); }

int CImageFlipVerticalAction::ApplyToOutline(COutlineContour* outline)
{
    const SOutlinePointD c = Centre(*this, *outline);
    outline->Flip(false, true, c.x, c.y);
    return 1;
}

// ---------------------------------------------------------------- scale

CImageScaleAction::CImageScaleAction(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0) {}

int CImageScaleAction::RunDialog()
{
    if (!RunImageActionDialog("CScaleDialog", this))
        return 0;
    // 100 by 100 percent changes nothing.
    return gScaleWidth == 100 && gScaleHeight == 100 ? 0 : 1;
}

void CImageScaleAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // Percentages become factors, 150 giving 1.5. The method setting counts from 1 and the call
    // from 0.
    pixmap->ScaleBy(gScaleWidth * 0.01, gScaleHeight * 0.01, gScaleMethod - 1, Narrow16(gResampleParameter));
}

int CImageScaleAction::ApplyToOutline(COutlineContour* outline)
{
    // Scales about the origin and not about the centre as the flips do: at 200 percent a point at
    // x = 300 moves to 600, while one at 0 stays.
    outline->Scale(gScaleWidth * 0.01, gScaleHeight * 0.01, 0.0, 0.0);
    return 1;
}

// ---------------------------------------------------------------- turns

CImageFreeRotateAction::CImageFreeRotateAction(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0) {}

int CImageFreeRotateAction::RunDialog() { return RunImageActionDialog("CRotateDialog", this); }

void CImageFreeRotateAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The right and bottom edges lie one past the last pixel, hence the half pixel taken off:
    // bounds from 0 to 10 hold pixels 0 to 9, and their middle is (0 + 10) * 0.5 - 0.5 = 4.5. The
    // cast comes before the addition, so large bounds cannot overflow.
    const PixRect& b = GetActionBounds();
    const double cx = (static_cast<double>(b.left) + b.right) * 0.5 - 0.5;
    const double cy = (static_cast<double>(b.top) + b.bottom) * 0.5 - 0.5;
    pixmap->FreeRotate(cx, cy, gRotateAngle * kImageActionDegrees);
}

int CImageFreeRotateAction::ApplyToOutline(COutlineContour* outline)
{
    const double angle = gRotateAngle * kImageActionDegrees;
    const SOutlinePointD c = Centre(*this, *outline);
    // The bitmap takes the angle as it is, the outline takes it negated unless the target is
    // flipped. For 30 degrees, about 0.524 radians, an unflipped target's outline is turned by
    // -0.524.
    outline->Rotate(IsTargetYFlipped() ? angle : -angle, c.x, c.y);
    return 1;
}

CImageRotate180Action::CImageRotate180Action(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0) {}

void CImageRotate180Action::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->Rotate180(); }

int CImageRotate180Action::ApplyToOutline(COutlineContour* outline)
{
    const SOutlinePointD c = Centre(*this, *outline);
    // A half turn is the same in both directions, so the target's flip does not matter here.
    outline->Rotate(kPi, c.x, c.y);
    return 1;
}

CImageRotate90Action::CImageRotate90Action(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0)
{
    // Set on the target already in the constructor, so that it holds before either Apply method is
    // called. Of the actions in this file only the two quarter turns do this.
    if (target)
        target->SetKeepBounds(true);
}

void CImageRotate90Action::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->RotateQuarterB(); }

int CImageRotate90Action::ApplyToOutline(COutlineContour* outline)
{
    const SOutlinePointD c = Centre(*this, *outline);
    // The counterpart of RotateQuarterB above; the two have to keep the same direction, or bitmap
    // and outline would drift apart.
    outline->Rotate(kPi / 2, c.x, c.y);
    return 1;
}

CImageRotateMinus90Action::CImageRotateMinus90Action(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0)
{
    if (target)
        target->SetKeepBounds(true);
}

void CImageRotateMinus90Action::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->RotateQuarterA(); }

int CImageRotateMinus90Action::ApplyToOutline(COutlineContour* outline)
{
    const SOutlinePointD c = Centre(*this, *outline);
    // Three quarters of a turn equals minus 90 degrees, so this outline turn undoes that of
    // CImageRotate90Action: together they make a full circle.
    outline->Rotate(3 * kPi / 2, c.x, c.y);
    return 1;
}

// ---------------------------------------------------------------- slant

CImageItalizeAction::CImageItalizeAction(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0) {}

int CImageItalizeAction::RunDialog()
{
    if (!RunImageActionDialog("CItalizeDialog", this))
        return 0;
    // The limit is tested after the dialog has closed. 45 and -45 degrees still pass, 45.5 gives 0
    // and nothing is applied.
    return std::fabs(gSlantAngle) > 45.0 ? 0 : 1;
}

void CImageItalizeAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    const double angle = gSlantAngle * kImageActionDegrees;
    if (IsTargetYFlipped()) {
        pixmap->Slant(-angle, 0);
    } else {
        // The slant leans about y = 0 with y upwards: mirror the rows there and back.
        pixmap->MirroredBounds(0, 1);
        pixmap->Slant(-angle, 0);
        // Undoes the first mirroring. The two calls belong together: leaving between them would
        // hand back an upside-down bitmap.
        pixmap->MirroredBounds(0, 1);
    }
}

int CImageItalizeAction::ApplyToOutline(COutlineContour* outline)
{
    const double angle = gSlantAngle * kImageActionDegrees;
    // The height about which the outline leans. It is 0 for a flipped target; otherwise it is the
    // bottom edge of the action's bounds, converted to outline units. PixelToOutline fills both x
    // and base, and x is not needed.
    int32_t base = 0;
    if (!IsTargetYFlipped()) {
        int32_t x = 0;
        GetTarget()->PixelToOutline(0, GetActionBounds().bottom, UnitsPerEm(*outline), false, x, base);
    }
    outline->Slant(-angle, base);
    return 1;
}

// ---------------------------------------------------------------- bold

CImageBoldAction::CImageBoldAction(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0) {}

int CImageBoldAction::RunDialog() { return RunImageActionDialog("CMakeBoldDialog", this); }

void CImageBoldAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->EmboldenHorizontally(gBoldShift); }

int CImageBoldAction::ApplyToOutline(COutlineContour* outline)
{
    const int32_t u = UnitsPerEm(*outline);
    // The scale factor below divides by the units per em, so an outline without any is reported as
    // unchanged.
    if (u == 0)
        return 0;
    // The pixel shift in outline units, rounded to the nearest whole number with halves going
    // down. With 1000 units, 16 pixels per em and a shift of 1 this is ceil(62.5 - 0.5) = 62, and
    // the scale becomes 1062 / 1000 = 1.062. Only the width changes.
    const double d = std::ceil(static_cast<double>(u) / PixelsPerEm(*this) * gBoldShift - 0.5);
    outline->Scale((u + d) / u, 1.0, 0.0, 0.0);
    return 1;
}

// ---------------------------------------------------------------- shift

CImageShiftAction::CImageShiftAction(CImageActionTarget* target) : CImageAction(target, 0, 1, 0, 0) {}

int CImageShiftAction::RunDialog() { return RunImageActionDialog("CShiftGlyphsDialog", this); }

void CImageShiftAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    if (pixmap->IsEmpty())
        return;
    const int32_t dx = gShiftX;
    // The vertical direction depends on the target: a shift of 5 gives 5, or -5 when it is
    // flipped. The outline takes the value with its own sign.
    const int32_t dy = IsTargetYFlipped() ? -gShiftY : gShiftY;
    // The copy has to be made before the erase below, as it is the source of the blit at the end.
    CPixMap copy(*pixmap, true);
    // The pixels move: what they leave behind becomes white.
    pixmap->EraseToWhite();
    const PixRect& b = pixmap->Bounds();
    // Summed in 64 bits, because an edge plus a large shift could overflow 32.
    const int64_t l = int64_t(b.left) + dx, t = int64_t(b.top) + dy;
    const int64_t r = int64_t(b.right) + dx, bt = int64_t(b.bottom) + dy;
    // Nothing of the picture is left inside, and the bitmap stays white. With bounds from 0 to 10
    // a shift of 10 ends here, a shift of 9 still shows one column.
    if (r <= b.left || l >= b.right || bt <= b.top || t >= b.bottom)
        return;
    const PixRect moved{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                        static_cast<int32_t>(bt)};
    // The moved rectangle may reach past the edges of the pixmap; cutting it off is left to
    // BlitRect.
    pixmap->BlitRect(copy, PixPoint{b.left, b.top}, moved, nullptr, kTransferCopy);
}

int CImageShiftAction::ApplyToOutline(COutlineContour* outline)
{
    // Outline units per pixel: 1000 units at 16 pixels per em give 62.5. The offset is cut towards
    // zero, so a shift of 1 moves by 62 and one of -1 by -62.
    const double s = static_cast<double>(UnitsPerEm(*outline)) / PixelsPerEm(*this);
    outline->Offset(static_cast<int32_t>(gShiftX * s), static_cast<int32_t>(gShiftY * s));
    return 1;
}
