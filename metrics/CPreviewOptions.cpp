/*
 * Runs a dialog around one multi-line edit whose text can be replaced from a file. The constructor
 * registers the dialog template, DoDataExchange ties the edit to m_text, and the open button leads
 * through LoadFile to ChooseTextFile and ReadTextFile. ReadTextFile builds the text from
 * ReadBoundedLine, which limits how much of each line is held in memory. A cancelled choice or a
 * failed read leaves the edit as it was.
 */
#include "metrics/CPreviewOptions.h"

#include <fstream>

#include <QFileDialog>
#include <QString>

#include "core/AppServices.h"
#include "platform/CDataExchange.h"
#include "platform/CEdit.h"
#include "platform/FileDialogs.h"
#include "ui/controls/ControlPictures.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
constexpr const char* kDirectoryName = "PreviewText";
constexpr const char* kFilter = "Sample Text Files (*.txt)|*.txt||";

void RegisterTemplate()
{
    // The template is registered once; later dialogs find it and add nothing.
    if (FindDialogTemplate(CPreviewOptions::kTemplate))
        return;
    DLGTEMPLATEDEF t{CPreviewOptions::kTemplate, "Load Text", 330, 203, {}};
    DLGITEMDEF text{DlgItemKind::MultiEdit, CPreviewOptions::kTextId, "", 7, 18, 296, 156, 0};
    // Enter starts a new line in the edit instead of pressing the default button OK.
    text.style = ES_WANTRETURN;
    // The label stands directly before the edit because its mnemonic, Alt+C, moves the focus to
    // the next control that can take it.
    t.items = {
        {DlgItemKind::Static, 0xFFFF, "&Contents of the preview text combo box:", 7, 7, 296, 10, 0},
        text,
        {DlgItemKind::Button, CPreviewOptions::kOpenId, "", 307, 18, 16, 13, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 219, 182, 50, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 273, 182, 50, 14, 0},
    };
    RegisterDialogTemplate(t);
}
} // namespace

CPreviewOptions::CPreviewOptions(CWnd* parent) : CDialog(kTemplate, parent) { RegisterTemplate(); }

bool CPreviewOptions::ReadBoundedLine(std::istream& in, std::string& line, size_t maxLength, bool& tooLong)
{
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || !in.good())
        return false;
    bool any = false;
    for (;;)
    {
        // Reading from the buffer directly bypasses the stream's own state, so eofbit is set by
        // hand below; the next call then fails at the good() test.
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof())
        {
            in.setstate(std::ios::eofbit);
            break;
        }
        any = true;
        if (c == '\n')
            break;
        // One character more than maxLength is kept, as room for the CR of a full line. With a
        // limit of 1023, 1023 characters and CR LF lose the CR and fit, while 1024 characters and
        // LF are cut to 1023 and marked too long.
        if (line.size() < maxLength + 1)
            line += char(c);
        else
            tooLong = true;
    }
    if (!line.empty() && line.back() == '\r' && !tooLong)
        line.pop_back();
    if (line.size() > maxLength)
    {
        line.resize(maxLength);
        tooLong = true;
    }
    // An empty line still counts as read, as does a last line without LF.
    return any;
}

bool CPreviewOptions::ReadTextFile(const std::filesystem::path& path, std::string& text)
{
    text.clear();
    std::error_code error;
    // A directory is refused first, since on some platforms opening one as a file succeeds. The
    // error argument keeps this test from throwing.
    if (std::filesystem::is_directory(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    std::string line;
    bool tooLong = false;
    // Empty lines are left out of the text but count toward kMaxLines. A line that is too long
    // ends the loop and is dropped, while the lines before it are kept.
    for (int n = 0; n < kMaxLines && ReadBoundedLine(in, line, kMaxLineLength, tooLong); ++n)
    {
        if (tooLong)
            break;
        if (!line.empty())
            text += line + "\r\n";
    }
    return !in.bad();
}

std::string CPreviewOptions::ReadTextFile(const std::filesystem::path& path)
{
    std::string text;
    ReadTextFile(path, text);
    return text;
}

std::filesystem::path CPreviewOptions::ChooseTextFile()
{
    QFileDialog dialog(GetSafeHwnd(), QStringLiteral("Open text file"));
    dialog.setNameFilter(QString::fromStdString(ConvertFileFilter(kFilter)));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setSizeGripEnabled(true);
    if (const char* folder = GetProfileDirectory(kDirectoryName))
        dialog.setDirectory(QString::fromUtf8(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void CPreviewOptions::LoadFile()
{
    const std::filesystem::path chosen = ChooseTextFile();
    if (chosen.empty())
        return;
    // The folder is remembered before the file is read, so it is kept even if reading fails.
    SaveProfileDirectory(chosen, kDirectoryName);
    UpdateData(TRUE);
    std::string text;
    if (!ReadTextFile(chosen, text))
    {
        // The text in the edit stays as it was.
        ShowMessageBox(0, "The file " + chosen.string() + " could not be read.", kStrCaption,
                       kMbOk | kMbIconExclamation);
        return;
    }
    m_text = text;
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
    SetControlPicture(this, kOpenId, kOpenPicture, "Open text file");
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
