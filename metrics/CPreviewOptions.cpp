#include "metrics/CPreviewOptions.h"

#include <fstream>

#include "platform/CDataExchange.h"
#include "platform/CEdit.h"
#include "platform/FileDialogs.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
constexpr const char* kDirectoryName = "PreviewText";
constexpr const char* kFilter = "Sample Text Files (*.txt)|*.txt||";

void RegisterTemplate()
{
    if (FindDialogTemplate(CPreviewOptions::kTemplate))
        return;
    DLGTEMPLATEDEF t{CPreviewOptions::kTemplate, "Load Text", 330, 203, {}};
    DLGITEMDEF text{DlgItemKind::MultiEdit, CPreviewOptions::kTextId, "", 7, 18, 296, 156, 0};
    text.style = ES_WANTRETURN;
    t.items = {
        {DlgItemKind::Static, 0xFFFF, "&Contents of the preview text combo box:", 7, 7, 296, 10, 0},
        text,
        {DlgItemKind::Button, CPreviewOptions::kOpenId, "...", 307, 18, 16, 13, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 219, 182, 50, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 273, 182, 50, 14, 0},
    };
    RegisterDialogTemplate(t);
}
} // namespace

CPreviewOptions::CPreviewOptions(CWnd* parent) : CDialog(kTemplate, parent) { RegisterTemplate(); }

std::string CPreviewOptions::ReadTextFile(const std::filesystem::path& path)
{
    std::string text;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int n = 0; n < kMaxLines && std::getline(in, line); ++n)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxLineLength)
            break;
        if (!line.empty())
            text += line + "\r\n";
    }
    return text;
}

void CPreviewOptions::LoadFile()
{
    const std::vector<std::filesystem::path> chosen = RunOpenFileDialog(this, "Open text file", kFilter, false);
    if (chosen.empty())
        return;
    SaveProfileDirectory(chosen.front(), kDirectoryName);
    UpdateData(TRUE);
    m_text = ReadTextFile(chosen.front());
    UpdateData(FALSE);
}

void CPreviewOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kTextId, m_text);
}

bool CPreviewOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* open = GetDlgItem(kOpenId); open && open->GetSafeHwnd())
        open->GetSafeHwnd()->setToolTip("Open text file");
    UpdateData(FALSE);
    return true;
}

bool CPreviewOptions::OnCommand(UINT id)
{
    if (id == kOpenId)
    {
        LoadFile();
        return true;
    }
    return CDialog::OnCommand(id);
}
