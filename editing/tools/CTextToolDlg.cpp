/*
 * Forwards each change in the edit control to the view as text to render, and lets the Font button
 * change the font of both. m_textFont is the dialog's own copy of the view's font, from which the
 * edit font and the description are made. SetTool has to run before the window is created, because
 * OnInitDialog already builds both from that copy.
 */
#include "editing/tools/CTextToolDlg.h"

#include <cstdio>
#include <cstdlib>

#include "app/SAppOptions.h"
#include "editing/view/CEditableZoomView.h"
#include "platform/CDataExchange.h"
#include "platform/CEdit.h"
#include "platform/CFontDialog.h"
#include "platform/GDI.h"

namespace {

constexpr int32_t kEditFontHeight = 24;

bool DefaultFontChooser(LOGFONTA& font)
{
    // The program's own font dialog: it draws a family only when its faces
    // pass the limits of the import.
    return RunFontDialog(nullptr, font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOVECTORFONTS);
}

// The function-local static is built on first use, so a chooser can be set at any point of program
// start.
CTextToolDlg::FontChooser& Chooser()
{
    static CTextToolDlg::FontChooser chooser = DefaultFontChooser;
    return chooser;
}

} // namespace

void RegisterTextToolTemplate()
{
    // And the dialog its Font button opens.
    RegisterFontDialogTemplate();
    if (FindDialogTemplate(IDD_TEXT_TOOL))
        return;
    using K = DlgItemKind;
    RegisterDialogTemplate({IDD_TEXT_TOOL,
                            "",
                            213,
                            109,
                            {{K::MultiEdit, IDC_TEXT_TOOL_TEXT, "", 4, 4, 205, 74, 0,
                              ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL},
                             {K::Static, IDC_TEXT_TOOL_DESCRIPTION, "", 3, 81, 205, 8, 0},
                             {K::Button, IDC_TEXT_TOOL_FONT, "&Font", 3, 92, 42, 14, 0}},
                            WS_CHILD});
}

BEGIN_MESSAGE_MAP(CTextToolDlg, CDialog)
    ON_EN_CHANGE(IDC_TEXT_TOOL_TEXT, OnTextChanged)
    ON_BN_CLICKED(IDC_TEXT_TOOL_FONT, OnFont)
END_MESSAGE_MAP()

CTextToolDlg::CTextToolDlg(CWnd* parent) : CDialog(IDD_TEXT_TOOL, parent) { RegisterTextToolTemplate(); }

CTextToolDlg::~CTextToolDlg()
{
    // WM_SETFONT does not pass ownership to the control, so the dialog frees the font itself.
    if (m_editFont)
        ::DeleteObject(m_editFont);
}

// An empty chooser brings the default back, so Chooser() can be called without a test.
void CTextToolDlg::SetFontChooser(FontChooser chooser) { Chooser() = chooser ? std::move(chooser) : DefaultFontChooser; }

void CTextToolDlg::SetTool(CEditableZoomView* view)
{
    if (!view)
        return;
    m_tool = view;
    m_textFont = view->GetTextLogFont();
}

void CTextToolDlg::SetEditFont()
{
    LOGFONTA font = m_textFont;
    font.lfHeight = kEditFontHeight;
    HFONT made = ::CreateFontIndirectA(&font);
    if (!made)
        return;
    // From here on m_textFont carries the edit height instead of the view's. The real height has
    // to come from elsewhere: OnFont asks the view, UpdateDescription the options.
    LOGFONTA readBack{};
    if (::GetObjectA(made, int(sizeof readBack), &readBack) > 0)
        m_textFont = readBack;
    if (CWnd* edit = GetDlgItem(IDC_TEXT_TOOL_TEXT))
        edit->SendMessage(WM_SETFONT, WPARAM(made), TRUE);
    // The old font goes only after the control has received the new one, so the control is not
    // left with a deleted handle.
    if (m_editFont)
        ::DeleteObject(m_editFont);
    m_editFont = made;
}

bool CTextToolDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetEditFont();
    UpdateDescription();
    return true;
}

void CTextToolDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEXT_TOOL_TEXT, m_text);
    DDX_Text(pDX, IDC_TEXT_TOOL_DESCRIPTION, m_description);
}

void CTextToolDlg::OnTextChanged()
{
    UpdateData(TRUE);
    if (m_tool)
        m_tool->RenderText(m_text, true);
}

void CTextToolDlg::ApplyFontToView(const LOGFONTA& font)
{
    if (m_tool)
        m_tool->SetTextFont(font);
}

void CTextToolDlg::OnFont()
{
    // UpdateDescription ends by writing the members back to the controls; fetching the text first
    // keeps that from restoring a stale one.
    UpdateData(TRUE);
    LOGFONTA chosen = m_tool ? m_tool->GetTextLogFont() : m_textFont;
    if (Chooser()(chosen)) {
        m_textFont = chosen;
        ApplyFontToView(m_textFont);
        // Must come before SetEditFont, which overwrites the height in m_textFont with 24.
        if (SAppOptions* options = SAppOptions::Current())
            options->LastTextFont = m_textFont;
        SetEditFont();
    }
    UpdateDescription();
}

void CTextToolDlg::UpdateDescription()
{
    std::string face = m_textFont.lfFaceName;
    // Weight 0 means "don't care" and adds nothing, as do 400 to 699. Weight 700 with italic set
    // and a stored height of -32 gives the face name followed by " Bold Italic at 32 pixels".
    if (m_textFont.lfWeight != 0) {
        if (m_textFont.lfWeight < 400)
            face += " Light";
        else if (m_textFont.lfWeight >= 700)
            face += " Bold";
    }
    if (m_textFont.lfItalic)
        face += " Italic";
    int32_t height = 0;
    if (SAppOptions* options = SAppOptions::Current())
        height = std::abs(options->LastTextFont.lfHeight);
    char text[128];
    std::snprintf(text, sizeof text, "%s at %d pixels", face.c_str(), static_cast<int>(height));
    m_description = text;
    // Before the window exists only m_description is set.
    if (IsWindow())
        UpdateData(FALSE);
}
