#pragma once
// "Custom Filter" (template 306): a 3 x 3 matrix of weights and a scale
// (slider and edit, -100 to 100) for the user-defined convolution of the
// font and image actions, with the live preview of its family.
#include <cstdint>

#include "fontviews/CFilterDialogs.h"

class CFilterDialog : public CSliderFilterDialog
{
public:
    static constexpr UINT kTemplateId = 306;
    static constexpr UINT kIdScaleSlider = 1337, kIdScaleEdit = 1379;
    // The weights' edits, rows top to bottom, left to right.
    static constexpr UINT kKernelEdits[9] = {1317, 1338, 1321, 1323, 1325, 1327, 1329, 1331, 1334};

    explicit CFilterDialog(CFontAction* action);
    explicit CFilterDialog(CImageAction* action);

    void DoDataExchange(CDataExchange* pDX) override;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
};

void RegisterFilterDialogTemplate();
