#pragma once
// The "Black/White conversion" page: how a glyph of a font deeper than one
// bit becomes a black-and-white mask (level, mode, colour), with a preview
// of the font's last non-empty glyph before and after.
#include <memory>

#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "ui/controls/CColorPickerButton.h"
#include "ui/options/COptionsColorButton.h"

class CBmpFont;
class CGlyph;
class CPixMapView;

constexpr UINT kIdBlackWhitePage = 27482;
constexpr UINT kIdBlackWhiteMode = 253;
constexpr UINT kIdBlackWhiteColor = 1299;
constexpr UINT kIdBlackWhitePicker = 1298;
constexpr UINT kIdBlackWhiteSlider = 1406;
constexpr UINT kIdBlackWhiteLevel = 1407;
constexpr UINT kIdBlackWhitePreview = 1368;
constexpr UINT kIdBlackWhiteZoomIn = 1394;
constexpr UINT kIdBlackWhiteZoom100 = 1229;
constexpr UINT kIdBlackWhiteZoomOut = 1225;

class CTTO_PQ_BlackWhite : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_BlackWhite(CWnd* parent);
    ~CTTO_PQ_BlackWhite() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;

    void Preview();
    // The 16 × 16 fill of transparent pixels the transparency options choose.
    static const uint32_t* TransparentPixelFill();
    CPixMapView* GetPreview() const { return m_preview.get(); }
    const CGlyph* GetSampleGlyph() const { return m_sample; }
    const CGlyph* GetConvertedGlyph() const { return m_converted.get(); }

    int m_level = 50;
    int m_mode = 1;
    uint32_t m_color = 0; // 0x00BBGGRR
    int m_levelText = 50;

protected:
    bool OnControl(UINT id, UINT code) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowColorControls();

    CBmpFont* m_font = nullptr;
    const CGlyph* m_sample = nullptr;
    std::unique_ptr<CGlyph> m_converted;
    std::unique_ptr<CPixMapView> m_preview;
    COptionsColorButton m_colorButton;
    CColorPickerButton m_picker;
    int32_t m_initialised = 0;
};
