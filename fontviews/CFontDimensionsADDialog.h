#pragma once
// The dimensions of a new font: point and pixel size, resolutions, ascender
// and descender, over the colour-mode dialog. It starts from the defaults
// of the next new font ("BDF" "Defaults" and the colour-mode options) and
// its OK stores the choice as the next defaults. The ascender and the
// descender follow the pixel size (70 % above the baseline, 20 % below).
#include <cstdint>
#include <string>

#include "fontviews/CFontColorModeDialog.h"
#include "fontviews/CFontDimensionsDialog.h"

constexpr UINT kIdNewFontAscender = 1216;
constexpr UINT kIdNewFontDescender = 1217;

class CFontDimensionsADDialog : public CFontDimensionsDialog<CFontColorModeDialog<CDialog>>
{
public:
    CFontDimensionsADDialog(UINT templateId, CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Refuses values a font cannot hold, else stores the defaults and closes.
    void OnOK() override;

    // The font's ascent and descent (below the baseline, never negative).
    int32_t FontAscent() const { return m_ascender; }
    int32_t FontDescent() const { return m_descender < 0 ? -m_descender : 0; }

    // Starts from this point size in place of the stored default, which OK
    // then leaves as it was.
    void ProposePointSize(int32_t points);

    // As shown: the descender counts downwards from the baseline (negative).
    int32_t m_ascender = 0, m_descender = 0;

protected:
    // The value of a slot of the options' "BDF" "Defaults".
    static int32_t BDFDefault(int slot);
    static constexpr int kSpacingSlot = 4, kPointSlot = 5, kResXSlot = 6, kResYSlot = 7, kDepthSlot = 8;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool ReadDimensionControls() override { return UpdateData(TRUE) != FALSE; }
    void WriteDimensionControls() override { ShowColorData(); }
    void OnPixelSizeChanged() override;
    std::string CheckDimensions(UINT& control) const override;
    // The controls read and every value fits (else the refusal is shown
    // and the field to fix has the focus).
    bool AcceptValues();
    // The sizes, resolutions and colour-mode choice become the defaults of
    // the next new font.
    void StoreDefaults();

private:
    bool m_pointSizeProposed = false;
};
