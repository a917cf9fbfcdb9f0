#pragma once
// The text tool: a click places the text anchor and opens the floating text
// window; what is typed there is rendered by the view into a floating
// selection at the anchor in the drawing colour. A press on the selection
// moves it instead.
#include "editing/tools/CSelectionHelper.h"
#include "editing/tools/CStEditTool.h"

class CTextToolDlg;
class CWnd;

constexpr int32_t kTextToolId = 3313;
constexpr int32_t kTextToolCursor = 188;
constexpr int32_t kTextToolActiveCursor = 183;
// Window id of the text tool's floating frame.
constexpr UINT kTextToolFrameId = 1005;

class CTextTool : public CSelectionHelper<CStEditTool>
{
public:
    explicit CTextTool(CEditableZoomView* editView, int32_t flags = 0);
    ~CTextTool() override;

    void DrawFeedback(int mode, CDrawCanvas* canvas) override;
    void UpdateForModifiers(uint16_t flags) override;
    void OnToolMessage(int32_t message, void* parameter) override;
    int16_t GetOptionsWindowWidthHint() override;
    void CreateOptionsWindow() override;
    void OnOptionsWindowCreated() override;
    void OnOptionsWindowClosed() override;
    CPoint GetOptionsWindowPos() override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;
    void OnColorChanged() override;
    bool IsPlainTool() override;
    bool WantsSelectionUndo() override;

    PixPoint GetTextAnchor() const { return m_textAnchor; }
    CTextToolDlg* GetOptionsDialog() const { return m_optionsDialog; }
    CWnd* GetEditControl() const { return m_editControl; }

protected:
    PixPoint m_textAnchor;
    CTextToolDlg* m_optionsDialog = nullptr;
    CWnd* m_editControl = nullptr;
};
