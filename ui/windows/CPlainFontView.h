#pragma once
// The font view a chart view hosts while no richer one is installed: the
// cell chart with the cell sizes, captions and arrangement the bars choose,
// kept in the document's index.
#include "ui/windows/CFontCellChart.h"
#include "ui/windows/CFontViewLink.h"

class CPlainFontView : public CFontCellChart, public CFontViewLink
{
public:
    // Height of the caption strip while captions are on.
    static constexpr int kCaptionHeight = 12;

    CPlainFontView();
    ~CPlainFontView() override;

    CWnd* GetViewWnd() override { return this; }
    CFontCellChart* GetChart() override { return this; }
    int GetCellSizeIndex() const override { return m_cellSizeIndex; }
    void SetCellSize(int index) override;
    void SetCaptionMode(int mode) override;
    int GetIndexMode() const override;
    void SetIndexMode(int mode) override;
    void SelectTemplateItem(UINT id) override;
    void RecalcLayout() override;
    void SetLayoutWidth(int width) override { m_layoutWidth = width; }
    int GetLayoutWidth() const { return m_layoutWidth; }
    void SetBottomBar(CFontBottomDlg* bar) override { m_pBottomBar = bar; }

    // Shows the arrangement, its templates and the caption on the bottom bar.
    void UpdateBottomBar();
    int GetCaptionHeight() const { return m_captionHeight; }

private:
    int m_cellSizeIndex = 2;
    int m_captionHeight = 0;
    int m_layoutWidth = 0;
    CFontBottomDlg* m_pBottomBar = nullptr;
};
