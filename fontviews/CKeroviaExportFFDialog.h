#pragma once
// "Outline Pixelfont Export" (template 27438): the target size, the pixel
// primitive, its width and scales, whether pixels overlap, and the
// whole-font box of Export > Outline Pixelfont.
#include <cstdint>

#include "fontviews/CActionDialogs.h"

class CKeroviaExportFFDialog : public CSimpleWholeFontDialog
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
    static constexpr UINT kIdEditable = 1249;
    static constexpr UINT kIdOverlap = 1250;

    CKeroviaExportFFDialog(CWnd* parent, int32_t sourcePixels);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    static void Install();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Width for the line kinds, scales for all but the luminance shapes.
    void ShowControlsForKind();

    int32_t m_sourcePixels;
    bool m_updating = false;
};
