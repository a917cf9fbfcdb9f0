/*
 * Gives dialog pages inert closing keys, idle toolbar refresh and tooltips. A tooltip request
 * reaches OnToolTipText in ANSI or UTF-16 form, is reduced to a command id, and ToolTipOfCommand's
 * text is cut to fit the notification's own buffer.
 */
#include "ui/controls/CPanelDlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <QString>

#include "app/StringTable.h"

BEGIN_MESSAGE_MAP(CPanelDlg, CDialog)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CPanelDlg::CPanelDlg(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CPanelDlg::~CPanelDlg() = default;

bool CPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_initialised = 1;
    return true;
}

void CPanelDlg::OnOK() {}

void CPanelDlg::OnCancel() {}

void SendToHostDialog(CWnd& page, UINT command)
{
    if (CWnd* host = page.GetParent())
        host->SendMessage(WM_COMMAND, command, 0);
}

LRESULT CPanelDlg::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (m_toolbar.GetSafeHwnd())
        m_toolbar.UpdateToolBarCmdUI(this);
    return 0;
}

std::string CPanelDlg::ToolTipOfCommand(UINT id)
{
    if (id == 0)
        return {};
    std::string text = LoadAppStringOrEmpty(int32_t(id));
    // The cut at 255 bytes comes before the search, so a line break further in gives no tip; a
    // break at index 250 leaves at most 4 bytes of tip.
    if (text.size() > 255)
        text.resize(255);
    const size_t lineBreak = text.find('\n');
    return lineBreak == std::string::npos ? std::string() : text.substr(lineBreak + 1);
}

BOOL CPanelDlg::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    if (!pNMHDR)
        return FALSE;
    const bool wide = pNMHDR->code == TTN_NEEDTEXTW;
    auto* ansi = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
    auto* utf16 = reinterpret_cast<TOOLTIPTEXTW*>(pNMHDR);
    UINT_PTR id = pNMHDR->idFrom;
    // The text buffers ahead of uFlags differ in size between the two structures, so the flags
    // must be read through the matching one. With TTF_IDISHWND, idFrom holds a window handle
    // instead of an id.
    const UINT flags = wide ? utf16->uFlags : ansi->uFlags;
    if (flags & TTF_IDISHWND)
        id = UINT_PTR(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    const std::string tip = ToolTipOfCommand(UINT(id));
    if (wide) {
        const std::u16string text = QString::fromStdString(tip).toStdU16String();
        const size_t n = std::min<size_t>(text.size(), std::size(utf16->szText) - 1);
        std::copy_n(text.data(), n, utf16->szText);
        utf16->szText[n] = u'\0';
        utf16->lpszText = utf16->szText;
    } else {
        // At most 79 bytes, not cutting a character in two.
        size_t n = std::min<size_t>(tip.size(), sizeof ansi->szText - 1);
        // tip[n] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
        // back: a two-byte character at 78 and 79 gives n = 78.
        if (n < tip.size())
            while (n > 0 && (static_cast<unsigned char>(tip[n]) & 0xC0) == 0x80)
                --n;
        std::memcpy(ansi->szText, tip.data(), n);
        ansi->szText[n] = '\0';
        ansi->lpszText = ansi->szText;
    }
    // The tip shows above everything.
    if (CWnd* tooltip = CWnd::FromHandlePermanent(pNMHDR->hwndFrom))
        tooltip->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
    if (pResult)
        *pResult = 0;
    return TRUE;
}
