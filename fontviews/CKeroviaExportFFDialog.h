#pragma once
// "Outline Pixelfont Export" (template 27438): the target size, the pixel
// primitive, its width and scales, whether pixels overlap, and the
// whole-font box of Export > Outline Pixelfont, with a live sample of the
// font's sample glyph built from pixel primitives.
#include <cstdint>
#include <memory>

#include "fontviews/CActionDialogs.h"

class CSampleGlyphWnd;
class GLYPH;

class CKeroviaExportFFDialog : public CSampledActionDialog<CSimpleWholeFontDialog>
{
public:
    static constexpr UINT kTemplateId = 27438;
    static constexpr UINT kIdTargetSize = 1244;
    static constexpr UINT kIdSourcePPM = 1220;
    static constexpr UINT kIdPrimitive = 1221;
    static constexpr UINT kIdWidth = 1306;
    static constexpr UINT kIdHorizontal = 1307;
    static constexpr UINT kIdVertical = 1309;
    static constexpr UINT kIdLinked = 1308;
    // The chain picture beside "Linked" that joins the two scales.
    static constexpr UINT kIdLinkedChain = 1473, kLinkedChainPicture = 1473;
    static constexpr UINT kIdEditable = 1249;
    static constexpr UINT kIdOverlap = 1250;
    static constexpr UINT kIdSample = 1460;
    static constexpr UINT kIdSampleZoomIn = 1461, kIdSampleZoomLabel = 1462, kIdSampleZoomOut = 1463;

    // For a font action (null throws): the sample is the action's sample glyph.
    CKeroviaExportFFDialog(CFontAction* action, CWnd* parent);
    // Without an action: the settings alone, an empty sample.
    CKeroviaExportFFDialog(CWnd* parent, int32_t sourcePixels);
    ~CKeroviaExportFFDialog() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Rebuilds the sample from the current settings.
    void UpdatePreview() override;

    const GLYPH* GetSample() const { return m_sample.get(); }
    CSampleGlyphWnd* GetSampleWindow() const { return m_sampleWnd.get(); }

    static void Install();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnControlCommand(UINT id, UINT code) override;

private:
    // Width for the line kinds, scales for all but the luminance shapes.
    void ShowControlsForKind();

    int32_t m_sourcePixels;
    bool m_updating = false;
    std::unique_ptr<CSampleGlyphWnd> m_sampleWnd;
    std::unique_ptr<GLYPH> m_sample;
};
