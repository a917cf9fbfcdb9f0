/*
 * Turns a press on the image into a text anchor and keeps one floating window whose dialog
 * supplies the text. A press is first offered to the selection helper; if that declines, the
 * earlier floating selection goes into the image, the anchor is stored, the window is shown or
 * created, and an empty text is started. The dialog then sends what is typed straight to the view,
 * not through the tool. Frame and tool hold pointers to each other, so whichever goes first has to
 * cut the link.
 */
#include "editing/tools/CTextTool.h"

#include "app/CTTFrame.h"
#include "core/Errors.h"
#include "editing/tools/CTextToolDlg.h"
#include "editing/view/CEditableZoomView.h"
#include "platform/CWnd.h"

namespace {

// The floating window of the text tool: it tells the tool when it goes away
// by any road and deletes itself once destroyed.
class CTextToolFrame : public CTTFrame
{
public:
    explicit CTextToolFrame(CTextTool* tool) : m_tool(tool) {}
    // The tool no longer hears of this frame.
    void Detach() { m_tool = nullptr; }

protected:
    void PostNcDestroy() override
    {
        // The link is cleared before the tool is told, so nothing done during the message can
        // reach the tool through this frame again. The comparison skips the message when the tool
        // holds another window or none yet.
        CTextTool* tool = m_tool;
        m_tool = nullptr;
        if (tool && tool->GetOptionsWindow() == this)
            tool->ListenToMessage(kToolMsgGoingAway, this);
        delete this;
    }

private:
    CTextTool* m_tool = nullptr;
};

constexpr int16_t kTextToolWidthHint = 400;
constexpr int kOptionsOffsetX = -10;
constexpr int kOptionsOffsetY = 10;

} // namespace

CTextTool::CTextTool(CEditableZoomView* editView, int32_t flags) : CSelectionHelper<CStEditTool>(editView, flags)
{
    SetToolId(kTextToolId);
    SetToolCursor(kTextToolCursor, true);
}

CTextTool::~CTextTool()
{
    // The frame deletes itself; it must not call back into this tool.
    if (auto* frame = dynamic_cast<CTextToolFrame*>(m_optionsWindow))
        frame->Detach();
    DestroyOptionsWindow();
}

void CTextTool::DrawFeedback(int, CDrawCanvas*) {}

void CTextTool::UpdateForModifiers(uint16_t) { SetToolCursor(kTextToolActiveCursor, false); }

void CTextTool::OnToolMessage(int32_t, void*) {}

int16_t CTextTool::GetOptionsWindowWidthHint() { return kTextToolWidthHint; }

void CTextTool::CreateOptionsWindow()
{
    if (!m_editView || m_optionsWindow)
        return;
    auto* dialog = new CTextToolDlg(nullptr);
    dialog->SetTool(m_editView);
    auto* frame = new CTextToolFrame(this);
    frame->m_panel = dialog;
    frame->m_panelTemplateId = IDD_TEXT_TOOL;
    frame->m_panelId = kTextToolFrameId;
    if (!frame->Create("Text Tool", 0x80C80100u, CRect{}, m_editView)) {
        // A frame whose creation failed has deleted its panel already.
        frame->Detach();
        delete frame;
        return;
    }
    // Stored only after Create has succeeded, so a failed attempt leaves no window behind and the
    // next press tries again.
    m_optionsWindow = frame;
    m_optionsDialog = dialog;
    OnOptionsWindowCreated();
    const CPoint pos = GetOptionsWindowPos();
    // The frame was created with an empty rectangle; the size it has by now is kept and only the
    // position changes.
    const CRect r = frame->GetWindowRect();
    frame->MoveWindow(pos.x, pos.y, r.Width(), r.Height(), TRUE);
    frame->ShowWindow(SW_SHOW);
}

void CTextTool::OnOptionsWindowCreated()
{
    // Needs m_optionsDialog, which is why CreateOptionsWindow stores the dialog before calling
    // this.
    m_editControl = m_optionsDialog ? m_optionsDialog->GetDlgItem(IDC_TEXT_TOOL_TEXT) : nullptr;
    Assert(m_editControl != nullptr);
}

void CTextTool::OnOptionsWindowClosed()
{
    m_editControl = nullptr;
    m_optionsDialog = nullptr;
}

CPoint CTextTool::GetOptionsWindowPos()
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Screen coordinates: a cursor at (500, 300) puts the window at (490, 310).
    return CPoint(cursor.x + kOptionsOffsetX, cursor.y + kOptionsOffsetY);
}

void CTextTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed || BeginSelectionMove(flags, point))
        return;
    CStEditTool::OnButtonDown(flags, point);
    UpdateForModifiers(flags);
    if (!m_editView)
        return;
    // An earlier text (or any floating selection) goes into the image.
    m_editView->SaveSelectionUndo();
    m_textAnchor = point;
    m_editView->SetTextAnchor(point);
    if (m_optionsWindow)
        m_optionsWindow->ShowWindow(SW_SHOW);
    else
        CreateOptionsWindow();
    if (m_editControl)
        m_editControl->SetWindowText("");
    m_editView->RenderText("", true);
}

void CTextTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    // EndSelectionMove has to stand first: testing m_pressed before it could skip the call and
    // leave a move begun by the helper unfinished.
    if (EndSelectionMove(flags, point) || !m_pressed)
        return;
    CStEditTool::OnButtonUp(flags, point);
    UpdateForModifiers(flags);
}

void CTextTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    if (OnSelectionMouseMove(flags, point))
        return;
    CStEditTool::OnMouseMove(flags, point);
}

void CTextTool::Cancel()
{
    if (CancelSelectionMove())
        return;
    if (m_editView)
        m_editView->EndCapture();
    // With the press forgotten, a later OnButtonUp drops out at its m_pressed test.
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
}

void CTextTool::OnColorChanged()
{
    if (m_editView)
        m_editView->RerenderText();
}

bool CTextTool::IsPlainTool() { return true; }

bool CTextTool::WantsSelectionUndo() { return false; }
