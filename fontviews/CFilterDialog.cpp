/*
 * Edits the nine weights and the scale of the custom filter directly in global variables. The
 * slider base class handles the scale, while the weights are exchanged here and registered with
 * KeepOnCancel by both constructors. A typed weight is read at once and noted as a change; other
 * commands go on to the base class.
 */
#include "fontviews/CFilterDialog.h"

#include <algorithm>
#include <cstdint>

#include "fontdoc/ActionParameters.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
std::vector<SFilterValueDef> ScaleValue()
{
    return {{CFilterDialog::kIdScaleSlider, CFilterDialog::kIdScaleEdit, &gCustomFilterScale, -100, 100, -100, 100}};
}
} // namespace

CFilterDialog::CFilterDialog(CFontAction* action) : CSliderFilterDialog(action, kTemplateId, ScaleValue())
{
    RegisterFilterDialogTemplate();
    // The scale is not registered here because the base class saves and restores its slider values
    // itself.
    for (int16_t& weight : gCustomFilterKernel)
        KeepOnCancel(&weight);
}

CFilterDialog::CFilterDialog(CImageAction* action) : CSliderFilterDialog(action, kTemplateId, ScaleValue())
{
    RegisterFilterDialogTemplate();
    for (int16_t& weight : gCustomFilterKernel)
        KeepOnCancel(&weight);
}

void CFilterDialog::DoDataExchange(CDataExchange* pDX)
{
    CSliderFilterDialog::DoDataExchange(pDX);
    for (int i = 0; i < 9; ++i)
    {
        // Read wide and held to the weights' 16 bits, so that no typed value wraps.
        int32_t weight = gCustomFilterKernel[i];
        DDX_TextInt(pDX, int(kKernelEdits[i]), weight);
        // A typed 40000 is stored as 32767.
        if (pDX->m_bSaveAndValidate)
            gCustomFilterKernel[i] = int16_t(std::clamp<int32_t>(weight, INT16_MIN, INT16_MAX));
    }
}

bool CFilterDialog::OnControlCommand(UINT id, UINT code)
{
    if (code == EN_CHANGE && std::find(std::begin(kKernelEdits), std::end(kKernelEdits), id) != std::end(kKernelEdits))
    {
        // Read first, so that the kernel already holds the typed weight when the change is noted.
        Exchange(TRUE);
        NoteChange();
        return true;
    }
    return CSliderFilterDialog::OnControlCommand(id, code);
}

void RegisterFilterDialogTemplate()
{
    if (FindDialogTemplate(CFilterDialog::kTemplateId))
        return;
    std::vector<DLGITEMDEF> own{Label("&Matrix:", 135, 10, 60)};
    // Row 1, column 2 takes kKernelEdits[5], control 1327, at x 250 and y 38.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            own.push_back(Edit(CFilterDialog::kKernelEdits[row * 3 + column], int16_t(170 + column * 40),
                               int16_t(22 + row * 16), 34));
    SliderRow(own, "&Scale:", CFilterDialog::kIdScaleSlider, CFilterDialog::kIdScaleEdit, 75);
    RegisterDialogTemplate(Frame(CFilterDialog::kTemplateId, "Custom Filter", own, false));
}

