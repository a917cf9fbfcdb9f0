#pragma once
// The still sample of the Brushes panel: the brush tip, black on white,
// centred in the window.
#include <cstdint>
#include <functional>
#include <vector>

#include "editing/tools/BRUSHPARAMS.h"
#include "platform/CStatic.h"

class CBrushSampleWnd : public CStatic
{
public:
    CBrushSampleWnd();

    BRUSHPARAMS m_params;

    // Grey levels (255 white) of a client area of width x height.
    static std::vector<uint8_t> Render(const BRUSHPARAMS& params, int32_t width, int32_t height);

    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// Draws width x height grey levels at (x, y) of a device context.
void DrawGreyLevels(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, const std::vector<uint8_t>& grey);
// Paints a window's whole client area, offscreen, with the grey levels that
// render gives for its width and height.
void PaintGreyLevels(CWnd& window, const std::function<std::vector<uint8_t>(int32_t, int32_t)>& render);
