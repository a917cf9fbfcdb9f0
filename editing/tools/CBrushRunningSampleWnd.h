#pragma once
// The stroke sample of the Brushes panel: one period of a sine wave painted
// with the brush, black on white.
#include <cstdint>
#include <vector>

#include "editing/tools/BRUSHPARAMS.h"
#include "platform/CStatic.h"

class CBrushRunningSampleWnd : public CStatic
{
public:
    CBrushRunningSampleWnd();

    BRUSHPARAMS m_params;

    // Grey levels (255 white) of a client area of width x height.
    static std::vector<uint8_t> Render(const BRUSHPARAMS& params, int32_t width, int32_t height);

    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
