#include "editing/tools/CTextTool.h"

#include "editing/tools/CTextToolDlg.h"
#include "editing/view/CEditableZoomView.h"

CTextTool::CTextTool(CEditableZoomView* editView, int32_t flags) : CSelectionHelper<CStEditTool>(editView, flags)
{
    SetToolId(kTextToolId);
    SetToolCursor(kTextToolCursor, true);
}

CTextTool::~CTextTool() = default;

void CTextTool::DrawFeedback(int, CDrawCanvas*) {}
void CTextTool::UpdateForModifiers(uint16_t) { SetToolCursor(kTextToolActiveCursor, false); }
void CTextTool::OnToolMessage(int32_t, void*) {}
int16_t CTextTool::GetOptionsWindowWidthHint() { return 400; }
void CTextTool::CreateOptionsWindow() {}
void CTextTool::OnOptionsWindowCreated() {}
void CTextTool::OnOptionsWindowClosed() { m_editControl = nullptr; }
CPoint CTextTool::GetOptionsWindowPos() { return CStEditTool::GetOptionsWindowPos(); }
void CTextTool::OnButtonDown(uint16_t flags, const PixPoint& point) { CStEditTool::OnButtonDown(flags, point); }
void CTextTool::OnButtonUp(uint16_t flags, const PixPoint& point) { CStEditTool::OnButtonUp(flags, point); }
void CTextTool::OnMouseMove(uint16_t flags, const PixPoint& point) { CStEditTool::OnMouseMove(flags, point); }
void CTextTool::Cancel() { CStEditTool::Cancel(); }
void CTextTool::OnColorChanged() {}
bool CTextTool::IsPlainTool() { return true; }
bool CTextTool::WantsSelectionUndo() { return false; }
