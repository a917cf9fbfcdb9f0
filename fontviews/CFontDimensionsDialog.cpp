/*
 * Keeps the size and resolution fields of a font dialog consistent while the user types. A control
 * notification is mapped to one step of SFontDimensionsValues; the controls are read, the step
 * runs on m_dims, the hooks for the changed values are called and the controls are written back.
 * CheckDimensions is a separate test that changes no field and names the control to correct.
 */
#include "fontviews/CFontDimensionsDialog.h"

#include "bmpfont/CFontDimensions.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/CFontColorModeDialog.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
// The font keeps its sizes and resolutions in 16 bits.
constexpr int32_t kLargest16 = 32767;
} // namespace

// Linked has no step here, so its click yields null; OnDimensionsCommand deals with it before
// calling this.
DimensionsChange DimensionsChangeFor(UINT id, UINT code)
{
    // A check box reports BN_CLICKED, so it must be matched before the EN_CHANGE filter below
    // drops it.
    if (id == kIdProportional && code == BN_CLICKED)
        return &SFontDimensionsValues::ProportionalClicked;
    if (code != EN_CHANGE)
        return nullptr;
    switch (id)
    {
    case kIdPointSize: return &SFontDimensionsValues::PointSizeChanged;
    case kIdPixelSize: return &SFontDimensionsValues::PixelSizeChanged;
    case kIdResolutionX: return &SFontDimensionsValues::ResolutionXChanged;
    case kIdResolutionY: return &SFontDimensionsValues::ResolutionYChanged;
    default: return nullptr;
    }
}

std::string IntegerRangePrompt(int32_t low, int32_t high)
{
    return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}

template <class Base>
void CFontDimensionsDialog<Base>::ExchangeDimensions(CDataExchange* pDX)
{
    DDX_TextInt(pDX, kIdPointSize, m_dims.pointSize);
    DDX_TextInt(pDX, kIdPixelSize, m_dims.pixelSize);
    DDX_TextInt(pDX, kIdResolutionX, m_dims.resolutionX);
    DDX_TextInt(pDX, kIdResolutionY, m_dims.resolutionY);
    DDX_Check(pDX, kIdLinked, m_dims.linked);
    DDX_Check(pDX, kIdProportional, m_dims.proportional);
}

template <class Base>
bool CFontDimensionsDialog<Base>::OnDimensionsCommand(UINT id, UINT code)
{
    // Linked alters only how later edits are propagated. Its new state is read, but nothing is
    // recomputed, no hook runs and no control is rewritten.
    if (id == kIdLinked && code == BN_CLICKED)
    {
        ReadDimensionControls();
        return true;
    }
    const DimensionsChange change = DimensionsChangeFor(id, code);
    if (!change)
        return false;
    ReadDimensionControls();
    // The snapshot already contains the typed value, so comparing with it shows only what the step
    // derived. The edited field itself is recognised by its id in the tests below.
    const SFontDimensionsValues before = m_dims;
    (m_dims.*change)();
    if (m_dims.pixelSize != before.pixelSize || id == kIdPixelSize)
        OnPixelSizeChanged();
    if (m_dims.pixelSizeX != before.pixelSizeX)
        OnPixelSizeXChanged();
    if (m_dims.pointSize != before.pointSize || id == kIdPointSize)
        OnPointSizeChanged();
    EnableVerticalResolution();
    WriteDimensionControls();
    OnDimensionsChanged();
    return true;
}

template <class Base>
void CFontDimensionsDialog<Base>::EnableVerticalResolution()
{
    if (CWnd* edit = this->GetDlgItem(kIdResolutionY))
        edit->EnableWindow(m_dims.proportional ? FALSE : TRUE);
}

template <class Base>
std::string CFontDimensionsDialog<Base>::CheckDimensions(UINT& control) const
{
    const struct
    {
        UINT id;
        int32_t value, low, high;
    } fields[] = {
        {kIdPointSize, m_dims.pointSize, 1, SFontDimensionsValues::kLargestSize},
        {kIdPixelSize, m_dims.pixelSize, 1, SFontDimensionsValues::kLargestSize},
        {kIdResolutionX, m_dims.resolutionX, 1, kLargest16},
        {kIdResolutionY, m_dims.resolutionY, 1, kLargest16},
    };
    // The first field out of range wins, in table order, and its id goes to the caller.
    for (const auto& f : fields)
        if (f.value < f.low || f.value > f.high)
        {
            control = f.id;
            return IntegerRangePrompt(f.low, f.high);
        }
    // The pixel sizes the resolutions give must fit as well.
    for (const int32_t resolution : {m_dims.resolutionX, m_dims.resolutionY})
        if (int64_t(PointsToPixels(m_dims.pointSize, resolution, 0)) > kLargest16)
        {
            control = resolution == m_dims.resolutionX ? kIdResolutionX : kIdResolutionY;
            return "The pixel size does not fit: choose a smaller point size or resolution.";
        }
    return {};
}

// The member bodies are in a source file, so a dialog over another base needs its own
// instantiation here to link.
template class CFontDimensionsDialog<CWholeFontDialog>;
template class CFontDimensionsDialog<CFontColorModeDialog<CDialog>>;
