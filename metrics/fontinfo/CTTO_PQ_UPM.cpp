/*
 * Keeps point size, pixel size and resolution in step while the user types. SPointPixelSizes holds
 * the values and a rule for each edited field; OnControl picks the rule, reads the controls into
 * m_values, applies it and writes the results back. With the lock on, editing one size
 * recalculates the other; with it off, editing a size changes the resolution. StoreToFontInfo
 * compares m_values with m_loaded and writes only what differs.
 */
#include "metrics/fontinfo/CTTO_PQ_UPM.h"

#include <cmath>

#include "bmpfont/CFontDimensions.h"
#include "core/Rounding.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"

namespace
{
// Drops the fraction, so 12.9 points count as 12 when pixels or a resolution are worked out.
int32_t WholePoints(double points) { return static_cast<int32_t>(std::trunc(points)); }
constexpr int32_t kLargestSize = 32767;
} // namespace

void SPointPixelSizes::PixelsFromPoints()
{
    pixelSize = int32_t(PointsToPixels(WholePoints(pointSize), resolutionY, 0));
}

void SPointPixelSizes::ResolutionsFromSizes()
{
    // A point size below 1 gives no resolution: they stay.
    const int32_t points = WholePoints(pointSize);
    if (points == 0)
        return;
    // There are 72 points to the inch: 16 pixels at 12 points give 16 * 72 / 12 = 96.
    resolutionY = static_cast<int32_t>(std::trunc(double(pixelSize) * 72.0 / points));
    if (proportional)
        resolutionX = resolutionY;
}

void SPointPixelSizes::PointSizeEdited()
{
    if (lock)
        PixelsFromPoints();
    else
        ResolutionsFromSizes();
}

void SPointPixelSizes::PixelSizeEdited()
{
    if (lock)
        pointSize = PixelsToPoints(pixelSize, resolutionY, 0);
    else
        ResolutionsFromSizes();
}

void SPointPixelSizes::ResolutionYEdited()
{
    // The lock isn't asked here: a new vertical resolution changes the pixel size and leaves the
    // point size alone.
    PixelsFromPoints();
    if (proportional)
        resolutionX = resolutionY;
}

void SPointPixelSizes::ResolutionXEdited()
{
    // A separate horizontal resolution takes no part in the size rules, so nothing else has to
    // follow it.
    if (!proportional)
        return;
    resolutionY = resolutionX;
    PixelsFromPoints();
}

void SPointPixelSizes::ProportionalClicked()
{
    // The horizontal value wins: 75 by 100 becomes 75 by 75, and the pixel size is worked out
    // again. Clearing the box changes none of the numbers.
    if (proportional && resolutionX != resolutionY)
    {
        resolutionY = resolutionX;
        PixelsFromPoints();
    }
}

void CTTO_PQ_UPM::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Check(pDX, kIdUPMLock, m_values.lock);
    DDX_Check(pDX, kIdUPMProportional, m_values.proportional);
    // The upper limit is 3276.7 because the record also keeps the size in tenths, and 32767 is the
    // largest signed 16-bit number.
    DDX_PageDoubleRange(pDX, kIdUPMPointSize, m_values.pointSize, 0, kLargestSize / 10.0);
    // The formats keep sizes and resolutions in 16 bits.
    DDX_PageIntRange(pDX, kIdUPMPixelSize, m_values.pixelSize, 0, kLargestSize);
    DDX_PageIntRange(pDX, kIdUPMResolutionX, m_values.resolutionX, 1, kLargestSize);
    DDX_PageIntRange(pDX, kIdUPMResolutionY, m_values.resolutionY, 1, kLargestSize);
}

bool CTTO_PQ_UPM::OnInitDialog()
{
    EnableItem(kIdUPMResolutionY, !m_values.proportional);
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_UPM::LoadFromFontInfo()
{
    if (!m_set || !m_set->dimensions)
        return;
    const CFontDimensions& d = *m_set->dimensions;
    // POINT_SIZE counts tenths, so 125 is 12.5 points. If it is 0, the record's other point size
    // is shown.
    m_values.pointSize = d.POINT_SIZE * 0.1;
    if (m_values.pointSize == 0)
        m_values.pointSize = d.pointSize;
    m_values.resolutionX = int32_t(d.RESOLUTION_X);
    m_values.resolutionY = int32_t(d.RESOLUTION_Y);
    m_values.pixelSize = d.PIXEL_SIZE;
    m_loaded = m_values;
}

void CTTO_PQ_UPM::StoreToFontInfo()
{
    if (!m_set || !m_set->dimensions)
        return;
    // Only the values that differ from those shown first.
    CFontDimensions& d = *m_set->dimensions;
    // Without an edit, a size that was shown from the fallback field isn't written into
    // POINT_SIZE. A changed size goes to both fields.
    if (m_values.pointSize != m_loaded.pointSize)
    {
        d.pointSize = RoundHalfDownToInt(m_values.pointSize);
        d.POINT_SIZE = uint32_t(static_cast<int32_t>(std::trunc(m_values.pointSize * 10)));
    }
    if (m_values.resolutionX != m_loaded.resolutionX)
        d.RESOLUTION_X = uint32_t(m_values.resolutionX);
    if (m_values.resolutionY != m_loaded.resolutionY)
        d.RESOLUTION_Y = uint32_t(m_values.resolutionY);
    if (m_values.pixelSize != m_loaded.pixelSize)
        d.PIXEL_SIZE = m_values.pixelSize;
    // The stored values become the new base, so a second store writes only later edits.
    m_loaded = m_values;
}

bool CTTO_PQ_UPM::OnControl(UINT id, UINT code)
{
    void (SPointPixelSizes::*rule)() = nullptr;
    if (code == EN_CHANGE)
        switch (id)
        {
        case kIdUPMPointSize: rule = &SPointPixelSizes::PointSizeEdited; break;
        case kIdUPMPixelSize: rule = &SPointPixelSizes::PixelSizeEdited; break;
        case kIdUPMResolutionY: rule = &SPointPixelSizes::ResolutionYEdited; break;
        case kIdUPMResolutionX: rule = &SPointPixelSizes::ResolutionXEdited; break;
        default: return false;
        }
    else if (code == BN_CLICKED && id == kIdUPMProportional)
        rule = &SPointPixelSizes::ProportionalClicked;
    else if (code == BN_CLICKED && id == kIdUPMLock)
    {
        // Toggling the lock recalculates nothing; the new state counts from the next edit on.
        ReadControlsQuietly();
        return true;
    }
    else
        return false;
    // A field being typed that holds no number yet changes nothing.
    if (!ReadControlsQuietly())
        return true;
    (m_values.*rule)();
    // While proportional is on, the vertical edit is disabled, as its value follows the horizontal
    // one.
    EnableItem(kIdUPMResolutionY, !m_values.proportional);
    WriteControls();
    return true;
}

CTTO_PQ_Core* MakeUPMPage(CWnd* parent) { return new CTTO_PQ_UPM(parent); }

void RegisterUPMTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdUPMPage, "Font point and pixel size", 163,
        {Label("Point size:", 0, 2, 80), Edit(kIdUPMPointSize, 84, 0, 50), Label("points", 138, 2, 40),
         Label("Pixel size (PPM):", 0, 20, 80), Edit(kIdUPMPixelSize, 84, 18, 50), Label("pixels", 138, 20, 40),
         Label("Font resolution:", 0, 38, 80), Edit(kIdUPMResolutionX, 84, 36, 40), Label("x", 128, 38, 8),
         Edit(kIdUPMResolutionY, 138, 36, 40), Check(kIdUPMLock, "Lock resolution", 0, 58, 120),
         Check(kIdUPMProportional, "Proportional", 0, 72, 120)}));
}
