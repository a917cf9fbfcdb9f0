/*
 * Declares option pages that hold their settings in int32_t members between the working record and
 * the controls. LoadFromOptions fills the members, DoDataExchange carries them to and from the
 * controls, and StoreToOptions writes them back, so the zero initial values matter only until the
 * first load. The number each constructor passes on is the page's dialog template id.
 */
#pragma once
// The pages of the glyph and image windows and of bitmap pasting, with the
// unlisted transparency and colour mapping pages.
#include "ui/options/COptionsColorButton.h"
#include "ui/options/COptionsPage.h"

class CSliderCtrl;

class CEditorOptionsPage : public COptionsPage
{
public:
    // Also sizes the button array and the member table in DoDataExchange, which are matched by
    // index and must grow together.
    static constexpr int kColorButtons = 8;
    // The colour buttons' control ids.
    static const UINT kColorIds[kColorButtons];

    CEditorOptionsPage() : COptionsPage(131) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Each holds a colour reference, 0x00BBGGRR, so pure red is 255.
    int32_t m_Grids = 0, m_Metrics = 0, m_ColorsAscent = 0, m_ColorsBBX = 0, m_Contour = 0, m_Cell = 0,
            m_SelCell = 0, m_CellMask = 0;
    // Counted from 1, unlike the combo index: 1 means "1 : 1".
    int32_t m_GridZoom = 0;
    int32_t m_OnePixelWideLine = 0;
    // 1 is "Thin" and 2 is "Thick".
    int32_t m_OutlineStyle = 0;
    int32_t m_ShowNodes = 0;
    // Carried through unchanged.
    int32_t m_ShowGrid = 0, m_FontBBX = 0, m_EditorAscent = 0, m_GlyphMetrics = 0, m_EditorShowOutline = 0,
            m_ShowCells = 0, m_ShowMask = 0;

protected:
    // These get their windows in OnInitDialog; before that the exchange skips them.
    COptionsColorButton m_colorButtons[kColorButtons];

    DECLARE_MESSAGE_MAP()
};

class CEditorCanvasOptionsPage : public COptionsPage
{
public:
    CEditorCanvasOptionsPage() : COptionsPage(27471) {}
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_CanvasSizeMode = 0;
    int32_t m_CanvasSizeWidth = 0, m_CanvasSizeHeight = 0;
    int32_t m_FitAscender = 0, m_FitDescender = 0;

    DECLARE_MESSAGE_MAP()
};

class CEditorTransparencyOptionsPage : public COptionsPage
{
public:
    CEditorTransparencyOptionsPage() : COptionsPage(27472) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_Mode = 0;
    int32_t m_Background = 0;
    // 0 is "Small", 1 "Medium" and 2 "Large".
    int32_t m_TransparencySize = 0;

protected:
    COptionsColorButton m_backgroundButton;

    DECLARE_MESSAGE_MAP()
};

class CPastingOptionsPage : public COptionsPage
{
public:
    CPastingOptionsPage() : COptionsPage(133) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_Position = 0;
    int32_t m_PastingSize = 0;
    // An entry index like the two above: 0 is "Don't change" and 3 "Edit Metrics".
    int32_t m_Tool = 0;

    DECLARE_MESSAGE_MAP()
};

class CPastingMappingOptionsPage : public COptionsPage
{
public:
    CPastingMappingOptionsPage() : COptionsPage(27475) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // 0, 1 and 2 stand for the buttons 1178, 1212 and 1214.
    int32_t m_PastingColor = 0;
    int32_t m_PastingMethod = 0;
    // Loaded as it stands in the record; the limits are applied in OnChangeQuality, not in
    // LoadFromOptions.
    int32_t m_PastingQuality = 0;
    int32_t m_AllowDepthSwitch = 0;

protected:
    void OnColorMode();
    // Clamps the quality edit to 1..30 and moves the slider.
    void OnChangeQuality();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void EnableControls();
    CSliderCtrl* Slider() const;

    DECLARE_MESSAGE_MAP()
};
