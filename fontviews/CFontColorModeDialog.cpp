/*
 * Keeps colour mode, depth, colour table and threshold consistent while the user changes them. The
 * constructor seeds the members from the options, and OnInitDialog drops what the derived dialog
 * disallows and fills the combos. Later, WindowProc turns each control notification into a read of
 * the controls, a refill of the dependent lists and a call of UpdateModeControls, which derives
 * depth and table from the combo positions and writes everything back. m_colorWriting marks the
 * dialog's own writes so that they are not taken for user input, and m_colorReady holds back
 * handling until the setup is complete. OnOK copies the result into the options.
 */
#include "fontviews/CFontColorModeDialog.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "app/SAppOptions.h"
#include "bmpfont/ColorTableArray.h"
#include "core/Errors.h"
#include "fontviews/COIImportSheetBase.h"
#include "fontdoc/ActionParameters.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
// Has to stay equal to CFontDimensionsADDialog::kDepthSlot, because both dialogs store the depth
// in this slot.
constexpr int kDepthSlot = 8; // of "BDF", "Defaults"
const char* const kModeTexts[3] = {"Black & White", "Grayscale", "Color"};
const std::vector<std::string> kAdaptiveTexts{"Adaptive (poor quality)", "Adaptive (normal quality)",
                                              "Adaptive (fine quality)"};

// Gives null both for an absent control and for one that is not a combo box, so callers need a
// single test.
CComboBox* Combo(CDialog& d, UINT id) { return dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }

// Controls absent from a template are skipped, which lets UpdateModeControls run unchanged on
// dialogs with fewer controls.
void Show(CDialog& d, UINT id, bool on)
{
    if (CWnd* c = d.GetDlgItem(id))
        c->ShowWindow(on ? SW_SHOW : SW_HIDE);
}
} // namespace

const char* ColorDepthText(int32_t depth)
{
    switch (depth)
    {
    case 1: return "Black & White (1 bit)";
    case 2: return "4 (2 bits)";
    case 4: return "16 (4 bits)";
    case 8: return "256 (8 bits)";
    case 16: return "Thousands (16 bits)";
    default: return "Millions (32 bits)";
    }
}

// Indexes into these lists double as positions in the depth combo. The lists are static, so
// returned references stay valid, and none is empty, so front() and size() - 1 can be used
// unchecked.
const std::vector<int32_t>& ColorModeDepths(int32_t mode)
{
    static const std::vector<int32_t> kOne{1}, kGrays{2, 4, 8}, kColors{2, 4, 8, 16, 32};
    return mode == 1 ? kOne : mode == 2 ? kGrays : kColors;
}

template <class Base>
CFontColorModeDialog<Base>::CFontColorModeDialog(UINT templateId, CWnd* parent) : Base(templateId, parent)
{
    const SAppOptions* options = SAppOptions::Current();
    // A stored value outside 1 to 3 is replaced instead of clamped: a mode of 7 becomes 1, and a
    // quality of 7 becomes 2.
    m_colorMode = options && options->ColorMode >= 1 && options->ColorMode <= 3 ? options->ColorMode : 1;
    m_quality = options && options->GeneralQuality >= 1 && options->GeneralQuality <= 3 ? options->GeneralQuality : 2;
    // Only the sign is checked here. AdjustDepthToAllowed and FillDepthCombo fit the depth to the
    // mode later, so a stored 5 in grays ends as 4 if that is allowed.
    m_depth = options && options->BDFDefaults[kDepthSlot] > 0 ? options->BDFDefaults[kDepthSlot] : 1;
    m_tableIndex = options ? options->ColorTable : 0;
    m_thresholdSettings = gColorModeThreshold;
    m_thresholdShown = m_thresholdSettings.level;
}

template <class Base>
void CFontColorModeDialog<Base>::DoDataExchange(CDataExchange* pDX)
{
    Base::DoDataExchange(pDX);
    if (!m_hasControls)
        return;
    if (m_extendedOptions)
    {
        if (this->GetDlgItem(kIdThresholdByCombo))
        {
            // The combo counts from 0 and the mode from 1. With nothing selected the index is -1,
            // and the mode keeps its value.
            int by = m_thresholdSettings.mode - 1;
            DDX_CBIndex(pDX, kIdThresholdByCombo, by);
            if (pDX->m_bSaveAndValidate && by >= 0)
                m_thresholdSettings.mode = by + 1;
        }
        if (this->GetDlgItem(kIdThresholdSlider))
        {
            DDX_Control(pDX, kIdThresholdSlider, m_slider);
            // Slider and edit have separate members for the same level. After a read the two may
            // differ, and WindowProc copies the one the user changed over the other.
            DDX_Slider(pDX, kIdThresholdSlider, m_thresholdSettings.level);
        }
        if (this->GetDlgItem(kIdThresholdEdit))
            DDX_TextInt(pDX, kIdThresholdEdit, m_thresholdShown);
        if (this->GetDlgItem(kIdThresholdColor))
            DDX_Control(pDX, kIdThresholdColor, m_thresholdColor);
        if (this->GetDlgItem(kIdThresholdPicker))
            DDX_Control(pDX, kIdThresholdPicker, m_thresholdPicker);
    }
    else
    {
        // Without the extended options the threshold is fixed, whatever the constructor copied in;
        // every exchange sets it again.
        m_thresholdSettings.level = 50;
        m_thresholdSettings.mode = kThresholdLuminosity;
    }
    // m_tablePosition counts from 1, so 0 (none) becomes -1, an empty selection, and an empty
    // selection reads back as 0.
    int table = m_tablePosition - 1;
    DDX_CBIndex(pDX, kIdColorTableCombo, table);
    // The combo position is not the mode number. If grays are disallowed, m_modes is {1, 3}, so
    // mode 3 sits at position 1 and position 1 reads back as mode 3.
    const auto at = std::find(m_modes.begin(), m_modes.end(), m_colorMode);
    int mode = at == m_modes.end() ? 0 : int(at - m_modes.begin());
    DDX_CBIndex(pDX, kIdColorModeCombo, mode);
    DDX_CBIndex(pDX, kIdColorDepthCombo, m_depthPosition);
    if (pDX->m_bSaveAndValidate)
    {
        m_tablePosition = table + 1;
        if (mode >= 0 && size_t(mode) < m_modes.size())
            m_colorMode = m_modes[size_t(mode)];
    }
}

// Writes the members to the controls with m_colorWriting raised, since setting an edit's text
// sends EN_CHANGE, which WindowProc would otherwise handle as typing. A counter lets such writes
// nest.
template <class Base>
BOOL CFontColorModeDialog<Base>::ShowColorData()
{
    ++m_colorWriting;
    const BOOL ok = this->UpdateData(FALSE);
    --m_colorWriting;
    return ok;
}

template <class Base>
bool CFontColorModeDialog<Base>::OnInitDialog()
{
    // Taken before the base initialises the controls and put back afterwards, so that the last
    // write shows the starting level.
    const int32_t kept = m_thresholdShown;
    AdjustDepthToAllowed();
    if (m_hasControls)
    {
        // Black and white is always offered. The other modes are listed only if their smallest
        // depth, 2 bits, is allowed; if neither is, m_bwOnly locks the dialog to black and white.
        m_modes = {1};
        if (IsDepthAllowed(2, true))
            m_modes.push_back(2);
        if (IsDepthAllowed(2, false))
            m_modes.push_back(3);
        if (m_modes.size() == 1)
            m_bwOnly = true;
        if (std::find(m_modes.begin(), m_modes.end(), m_colorMode) == m_modes.end())
            m_colorMode = m_depth = 1;
        // Added in the order of m_modes, because DoDataExchange translates positions through that
        // vector.
        if (CComboBox* combo = Combo(*this, kIdColorModeCombo))
            for (int32_t m : m_modes)
                combo->AddString(kModeTexts[m - 1]);
        if (CComboBox* by = Combo(*this, kIdThresholdByCombo); by && m_extendedOptions)
            for (const char* t : {"Luminosity", "Opacity", "Color"})
                by->AddString(t);
        // The lists have to be filled before the base initialises, as its data exchange selects
        // entries by position.
        FillDepthCombo();
    }
    ++m_colorWriting;
    const bool result = Base::OnInitDialog();
    --m_colorWriting;
    if (m_hasControls)
    {
        // The slider has a window only if the exchange attached it, which needs the control in the
        // template and the extended options.
        if (m_slider.GetSafeHwnd())
        {
            m_slider.SetBitmaps();
            if (m_extendedOptions)
            {
                m_slider.SetRange(0, 100, TRUE);
                m_slider.SetTicFreq(1);
            }
        }
        m_thresholdShown = kept;
        if (m_thresholdColor.GetSafeHwnd())
        {
            const uint8_t* c = m_thresholdSettings.color;
            m_thresholdColor.EnableOtherButton("Other...");
            m_thresholdColor.SetColor(RGB(c[0], c[1], c[2]));
            if (m_thresholdPicker.GetSafeHwnd())
                m_thresholdPicker.SetColorSource(&m_thresholdColor);
        }
        UpdateModeControls();
    }
    // Set last: until then WindowProc passes everything to the base, so notifications raised
    // during setup change nothing.
    m_colorReady = true;
    return result;
}

template <class Base>
void CFontColorModeDialog<Base>::OnOK()
{
    // This read refreshes mode, positions and threshold only. Depth, table and quality were
    // already settled by UpdateModeControls at the last selection.
    if (!this->UpdateData(TRUE))
        return;
    if (SAppOptions* options = SAppOptions::Current())
    {
        options->ColorMode = m_colorMode;
        options->GeneralQuality = m_quality;
        options->BDFDefaults[kDepthSlot] = m_depth;
        options->ColorTable = m_tableIndex;
    }
    if constexpr (std::is_same_v<Base, CDialog>)
        this->EndDialog(IDOK);
    else
        Base::OnOK(); // the import sheet imports and closes when it succeeds
}

// Lowers the depth to the largest allowed step not above it: colours at 32 bits with 32 and 16
// disallowed become 8. If no step fits, the choice falls back to black and white. The steps must
// be listed in descending order, since the first match wins.
template <class Base>
void CFontColorModeDialog<Base>::AdjustDepthToAllowed()
{
    if (m_bwOnly)
    {
        m_colorMode = m_depth = 1;
        return;
    }
    auto lower = [&](std::initializer_list<int32_t> steps, bool gray) {
        for (int32_t d : steps)
            if (d <= m_depth && IsDepthAllowed(d, gray))
            {
                m_depth = d;
                return true;
            }
        return false;
    };
    if (m_colorMode == 3 && !lower({32, 16, 8, 4, 2}, false))
        m_colorMode = m_depth = 1;
    else if (m_colorMode == 2)
    {
        m_depth = std::min(m_depth, 8);
        if (!lower({8, 4, 2}, true))
            m_colorMode = m_depth = 1;
    }
}

// Keeps the depth if the mode lists it, otherwise takes the mode's first: going from colours to
// grays keeps 8 bits, but turns 32 into 2. The depth is corrected even when the dialog has no
// colour controls.
template <class Base>
void CFontColorModeDialog<Base>::FillDepthCombo()
{
    if (m_bwOnly)
        m_colorMode = 1;
    const std::vector<int32_t>& depths = ColorModeDepths(m_colorMode);
    const auto at = std::find(depths.begin(), depths.end(), m_depth);
    if (at == depths.end())
    {
        m_depth = depths.front();
        m_depthPosition = 0;
    }
    else
        m_depthPosition = int32_t(at - depths.begin());
    if (!m_hasControls)
        return;
    CComboBox* combo = Combo(*this, kIdColorDepthCombo);
    if (!combo)
        ThrowAssert();
    combo->ResetContent();
    for (int32_t d : depths)
    {
        // Stops at the first disallowed depth instead of skipping it, since a gap would shift the
        // combo positions against ColorModeDepths.
        if (!IsDepthAllowed(d, m_colorMode == 2))
            break;
        combo->AddString(ColorDepthText(d));
    }
    // The tables depend on the depth position set above, so they are refilled last.
    FillPaletteCombo();
}

template <class Base>
void CFontColorModeDialog<Base>::FillPaletteCombo()
{
    if (!m_hasControls)
        return;
    CComboBox* combo = Combo(*this, kIdColorTableCombo);
    if (!combo)
        ThrowAssert();
    const std::vector<int32_t>& depths = ColorModeDepths(m_colorMode);
    // Goes by the combo position, not m_depth; the clamp covers an empty selection of -1.
    const int32_t depth = depths[size_t(std::clamp<int32_t>(m_depthPosition, 0, int32_t(depths.size()) - 1))];
    m_tableIndexes.clear();
    std::vector<std::string> names;
    const bool adaptive = m_extendedOptions && m_colorMode == 3;
    // Other depths have no tables, which leaves the combo and m_tableIndexes empty.
    if (ColorTableArray* tables = ColorTableArray::Global(); tables && depth >= 2 && depth <= 8)
        names = tables->FillComboBox(depth, m_colorMode == 2, adaptive, kAdaptiveTexts, m_tableIndexes);
    combo->ResetContent();
    for (const std::string& n : names)
        combo->AddString(n.c_str());
    const auto at = std::find(m_tableIndexes.begin(), m_tableIndexes.end(), m_tableIndex);
    // A table that the new depth does not offer is replaced by the first entry.
    m_tablePosition = at == m_tableIndexes.end() ? 1 : int32_t(at - m_tableIndexes.begin()) + 1;
    // An adaptive entry chosen before is chosen again.
    if (adaptive && m_adaptive && m_tableIndex == 0 && names.size() > m_tableIndexes.size())
        m_tablePosition = int32_t(m_tableIndexes.size()) + std::clamp(m_quality, 1, 3);
}

// Settles the choice from the combo positions, then shows, hides and labels the controls to match.
// It relies on m_tableIndexes, so after a change of mode or depth the lists must be refilled
// first.
template <class Base>
void CFontColorModeDialog<Base>::UpdateModeControls()
{
    if (!m_hasControls)
        return;
    if (CWnd* mode = this->GetDlgItem(kIdColorModeCombo))
        mode->EnableWindow(m_bwOnly ? FALSE : TRUE);
    const bool threshold = m_extendedOptions && m_colorMode == 1 && !IsThresholdHidden() && !IsThresholdDisabled();
    for (UINT id : {kIdThresholdSlider, kIdThresholdByCombo, kIdThresholdByLabel, kIdThresholdEdit, kIdThresholdLabel})
        Show(*this, id, threshold);
    for (UINT id : {kIdThresholdColor, kIdThresholdPicker})
        Show(*this, id, threshold && m_thresholdSettings.mode == kThresholdColor);
    Show(*this, kIdColorDepthCombo, m_colorMode != 1);
    Show(*this, kIdColorDepthLabel, m_colorMode != 1);
    if (m_colorMode != 1)
    {
        this->SetDlgItemText(kIdColorDepthLabel, m_colorMode == 2 ? "Grays:" : "Colors:");
        this->SetDlgItemText(kIdColorTableLabel, m_colorMode == 2 ? "Grays table:" : "Color table:");
    }
    // Black and white lists a single depth, so the clamp brings any leftover position to 0 and the
    // depth to 1.
    const std::vector<int32_t>& depths = ColorModeDepths(m_colorMode);
    m_depthPosition = std::clamp<int32_t>(m_depthPosition, 0, int32_t(depths.size()) - 1);
    m_depth = depths[size_t(m_depthPosition)];
    const bool table = m_depth >= 2 && m_depth <= 8;
    Show(*this, kIdColorTableCombo, table);
    Show(*this, kIdColorTableLabel, table);
    // Positions above this count are the adaptive entries, which have no table index. With nothing
    // offered and no adaptive entry chosen, the table index stays as it was.
    const int32_t offered = int32_t(m_tableIndexes.size());
    if (!table)
    {
        m_tableIndex = 1;
        m_adaptive = 0;
    }
    else if (m_extendedOptions && m_colorMode == 3 && m_tablePosition > offered)
    {
        // An adaptive entry: no standard table, the entry's quality.
        m_tableIndex = 0;
        m_adaptive = 1;
        // With 5 standard tables, position 7 gives quality 2, and FillPaletteCombo turns that back
        // into 5 + 2 = 7.
        m_quality = std::clamp(m_tablePosition - offered, 1, 3);
    }
    else if (offered > 0)
    {
        m_tablePosition = std::clamp(m_tablePosition, 1, offered);
        m_tableIndex = m_tableIndexes[size_t(m_tablePosition) - 1];
        m_adaptive = 0;
    }
    // Returns the clamped positions to the controls.
    ShowColorData();
}

template <class Base>
void CFontColorModeDialog<Base>::OnModeChanged()
{
    // The new mode must be read before the refill. The depth position read along with it belongs
    // to the old list, and FillDepthCombo replaces it by looking up m_depth.
    this->UpdateData(TRUE);
    FillDepthCombo();
    UpdateModeControls();
}

template <class Base>
void CFontColorModeDialog<Base>::OnDepthChanged()
{
    this->UpdateData(TRUE);
    const std::vector<int32_t>& depths = ColorModeDepths(m_colorMode);
    // Updates m_depth from the new position before the tables of that depth are listed.
    m_depth = depths[size_t(std::clamp<int32_t>(m_depthPosition, 0, int32_t(depths.size()) - 1))];
    FillPaletteCombo();
    UpdateModeControls();
}

template <class Base>
void CFontColorModeDialog<Base>::OnTableChanged()
{
    // No list depends on the table, so nothing is refilled.
    this->UpdateData(TRUE);
    UpdateModeControls();
}

template <class Base>
void CFontColorModeDialog<Base>::OnThresholdModeChanged()
{
    this->UpdateData(TRUE);
    UpdateModeControls();
}

// Handles the colour controls' notifications once setup is complete and leaves the rest to the
// base. After each user change it calls OnColorChoiceChanged, when the members and controls
// already agree.
template <class Base>
LRESULT CFontColorModeDialog<Base>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_colorReady || !m_hasControls)
        return Base::WindowProc(message, wParam, lParam);
    if (message == WM_COMMAND)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        const bool ours = id == kIdColorModeCombo || id == kIdColorDepthCombo || id == kIdColorTableCombo ||
                          (m_extendedOptions && (id == kIdThresholdByCombo || id == kIdThresholdEdit ||
                                                 id == kIdThresholdColor));
        // Notifications caused by the dialog's own writing end here as handled, so the base does
        // not see them either.
        if (ours && IsWritingControls())
            return 1;
        if (ours && code == CBN_SELCHANGE && id != kIdThresholdEdit && id != kIdThresholdColor)
        {
            if (id == kIdColorModeCombo)
                OnModeChanged();
            else if (id == kIdColorDepthCombo)
                OnDepthChanged();
            else if (id == kIdColorTableCombo)
                OnTableChanged();
            else
                OnThresholdModeChanged();
            OnColorChoiceChanged();
            return 1;
        }
        if (ours && id == kIdThresholdEdit && code == EN_CHANGE)
        {
            this->UpdateData(TRUE);
            // Typing 150 sets the level to 100, and the edit is rewritten to show 100.
            m_thresholdSettings.level = std::clamp(m_thresholdShown, 0, 100);
            m_thresholdShown = m_thresholdSettings.level;
            ShowColorData();
            OnColorChoiceChanged();
            return 1;
        }
        if (ours && id == kIdThresholdColor && code == BN_CLICKED)
        {
            this->UpdateData(TRUE);
            const COLORREF c = m_thresholdColor.GetColor();
            m_thresholdSettings.color[0] = GetRValue(c);
            m_thresholdSettings.color[1] = GetGValue(c);
            m_thresholdSettings.color[2] = GetBValue(c);
            ShowColorData();
            OnColorChoiceChanged();
            return 1;
        }
    }
    else if (message == WM_HSCROLL && m_extendedOptions && !IsWritingControls())
    {
        this->UpdateData(TRUE);
        // The read has put the slider's position into the level, while the edit still held the old
        // number, so the level replaces it.
        m_thresholdShown = m_thresholdSettings.level;
        ShowColorData();
        OnColorChoiceChanged();
        return 0;
    }
    return Base::WindowProc(message, wParam, lParam);
}

// The template's bodies are in this source file, so a further dialog base needs its own
// instantiation here to link.
template class CFontColorModeDialog<CDialog>;
template class CFontColorModeDialog<COIImportSheetBase>;
template class CFontColorModeDialog<CKVImportSheetBase>;
