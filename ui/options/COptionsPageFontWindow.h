#pragma once
// The pages of the Font Window group: the window, its chart view and drag
// and drop.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/CFontPreviewCombo.h"
#include "ui/options/COptionsPage.h"

class CFontChartOptionsPage : public COptionsPage
{
public:
    CFontChartOptionsPage() : COptionsPage(132) {}
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_OpenInNewWindow = 0;
    int32_t m_GenerateEmptyGlyphFirst = 0;

    DECLARE_MESSAGE_MAP()
};

class CFontChartViewOptionsPage : public COptionsPage
{
public:
    static constexpr int kModes = 5;

    CFontChartViewOptionsPage() : COptionsPage(27473) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_FontMode = 0;
    // One caption content per mode; 1153 shows the one of m_shownMode.
    int32_t m_CaptionContentForMode[kModes] = {};
    int32_t m_shownMode = 0;
    std::string m_sCaptionFont;
    int32_t m_CaptionFontSize = 0;
    int32_t m_ShowTemplate = 0;
    int32_t m_FontChartShowOutline = 0;
    int32_t m_SmallZoom = 0;
    int32_t m_SmallZoomLimit = 0;

    // The installed font families the caption font list offers, sorted.
    static std::vector<std::string> CaptionFontFaces();
    // The caption font list (1149): each family with a sample in it.
    CFontPreviewCombo& CaptionFonts() { return m_captionFonts; }

protected:
    void OnSelChangeFontMode();
    void OnSmallZoom();
    void EnableControls();

    CFontPreviewCombo m_captionFonts;

    DECLARE_MESSAGE_MAP()
};

class CFontChartDDOptionsPage : public COptionsPage
{
public:
    CFontChartDDOptionsPage() : COptionsPage(27474) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_KeepReplaced = 0;
    int32_t m_ResampleGlyphs = 0;
    int32_t m_ResampleMethod = 0;

protected:
    void OnResampleGlyphs();
    void EnableControls();

    DECLARE_MESSAGE_MAP()
};
