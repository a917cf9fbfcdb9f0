/*
 * Puts modal dialogs and main-window actions behind the font-document and export service
 * interfaces, so that callers can ask the user something without knowing the windows.
 * InstallFontDocDialogs registers one static object for each interface. A service call builds its
 * dialog with the main window as parent, runs it and turns the outcome into a plain answer; the
 * choosers write to the caller's variables only after OK. ChooseProject and LocateFontFile use the
 * two dialog classes defined first, and the clipboard calls share one registered format.
 */
#include "app/application/CFontDocDialogs.h"

#include <algorithm>
#include <memory>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/application/COpenOutlineDlg.h"
#include "app/application/CPixmarque.h"
#include "app/AppShell.h"
#include "app/MessageBoxes.h"
#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/LDocument.h"
#include "core/LHandleStream.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CPNGExportAction.h"
#include "fontdoc/CKVExportAction.h"
#include "fontdoc/CPictureExportAction.h"
#include "fontviews/CNewFontDialog.h"
#include "metrics/CProjectInfoDialog.h"
#include "platform/CFrameWnd.h"
#include "platform/CListBox.h"
#include "platform/CWinApp.h"
#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"

namespace
{
constexpr UINT kLabelId = 1413;
constexpr UINT kListId = 1414;
constexpr UINT kEmbeddedId = 1415;
constexpr UINT kPathId = 1315;

// The lookup by id makes this a one-time registration: the first chooser registers the template
// and later ones find it.
void RegisterChooserTemplate()
{
    if (FindDialogTemplate(CChooseProjectsDialog::kTemplateId))
        return;
    using K = DlgItemKind;
    RegisterDialogTemplate({CChooseProjectsDialog::kTemplateId,
                            "Projects",
                            230,
                            160,
                            {{K::Static, kLabelId, "Dynamic text", 7, 7, 216, 10, 0},
                             {K::ListBox, kListId, "", 7, 20, 160, 90, 0, WS_BORDER | WS_VSCROLL},
                             {K::CheckBox, kEmbeddedId, "Font is &embedded", 7, 115, 160, 10, 0},
                             {K::Edit, kPathId, "", 7, 130, 216, 12, DI_READONLY},
                             {K::DefButton, 1, "OK", 173, 20, 50, 14, 0},
                             {K::Button, 2, "Cancel", 173, 38, 50, 14, 0}}});
}

// A null document gives an empty name, which the chooser shows as an empty path field.
std::string DocumentName(const CFamilyDocument* document)
{
    std::string name;
    if (document)
        document->GetDocumentName(name);
    return name;
}

// A local static is built on first use, so the hook can be set from anywhere at start-up. One hook
// serves every CLinkFileDialog.
CLinkFileDialog::RunHook& Hook()
{
    static CLinkFileDialog::RunHook hook;
    return hook;
}
} // namespace

// ---- project chooser

CChooseProjectsDialog::CChooseProjectsDialog(const std::string& title, const std::string& label,
                                             std::vector<CFamilyDocument*>* projects, CWnd* parent)
    : CDialog(kTemplateId, parent), m_projects(projects), m_title(title), m_label(label)
{
    // The base constructor has already run with the template id, so the template has to be there
    // by the time the dialog window is created, not earlier.
    RegisterChooserTemplate();
}

// Null when the control does not exist or is not a list box; the callers test for it.
CListBox* CChooseProjectsDialog::GetList() const { return dynamic_cast<CListBox*>(GetDlgItem(kListId)); }

bool CChooseProjectsDialog::OnInitDialog()
{
    CListBox* list = GetList();
    if (m_projects && list)
        for (CFamilyDocument* project : *m_projects)
        {
            // A null entry stops here instead of being skipped, because row n of the list must
            // stay entry n of the vector: OnSelectionChanged and OnOK index the vector by row.
            if (!project)
                ThrowAssert();
            const std::filesystem::path name(DocumentName(project));
            // The list shows the file name alone, the path field the full name: "/work/demo.prj"
            // is listed as "demo.prj".
            list->AddString(name.filename().string().c_str());
        }
    // The first row is preselected, so an immediate OK answers the first project.
    if (list && list->GetCount() > 0)
        list->SetCurSel(0);
    if (QWidget* check = GetDlgItemWidget(kEmbeddedId))
        check->setVisible(m_showEmbedded);
    // Set even when the box is hidden, because OnOK reads it back: a caller that does not show the
    // box gets its own value returned.
    CheckDlgButton(kEmbeddedId, m_embedded ? 1 : 0);
    SetWindowText(m_title);
    SetDlgItemText(kLabelId, m_label);
    // The selection above was made from code, so the path field is filled by a direct call and not
    // left to LBN_SELCHANGE.
    OnSelectionChanged();
    return true;
}

void CChooseProjectsDialog::SelectProject(int row)
{
    if (CListBox* list = GetList())
    {
        list->SetCurSel(row);
        OnSelectionChanged();
    }
}

LRESULT CChooseProjectsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_COMMAND carries the control id in the low word and the notification code in the high
    // word. Everything else, the OK and Cancel buttons included, must still reach the base class.
    if (message == WM_COMMAND && LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_SELCHANGE)
    {
        OnSelectionChanged();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Without a list the row is -1, as it is without a selection; it fails the range check and the
// path field is emptied.
void CChooseProjectsDialog::OnSelectionChanged()
{
    const int row = GetList() ? GetList()->GetCurSel() : -1;
    std::string path;
    if (m_projects && row >= 0 && row < static_cast<int>(m_projects->size()))
        path = DocumentName((*m_projects)[static_cast<size_t>(row)]);
    SetDlgItemText(kPathId, path);
}

void CChooseProjectsDialog::OnOK()
{
    const int row = GetList() ? GetList()->GetCurSel() : -1;
    // An OK without a valid row leaves m_chosen null, which ChooseProject treats like Cancel.
    m_chosen = (m_projects && row >= 0 && row < static_cast<int>(m_projects->size()))
                   ? (*m_projects)[static_cast<size_t>(row)]
                   : nullptr;
    m_embedded = IsDlgButtonChecked(kEmbeddedId) ? 1 : 0;
    // The base call ends the dialog, so the row and the check box are read before it.
    CDialog::OnOK();
}

void CChooseProjectsDialog::OnCancel()
{
    // Cancel empties the vector the caller passed in, so a caller that still needs its list must
    // hand over a copy, as ChooseProject does.
    if (m_projects)
        m_projects->clear();
    CDialog::OnCancel();
}

// ---- "Locate font file"

void CLinkFileDialog::SetRunHook(RunHook hook) { Hook() = std::move(hook); }

CLinkFileDialog::CLinkFileDialog(const std::string& missingText, const std::string& filter, const std::string& title,
                                 CWnd* parent)
{
    m_dialog = new QFileDialog(parent ? parent->GetSafeHwnd() : nullptr, QString::fromStdString(title));
    // The native dialog has no Qt layout to extend. Without this option the cast to QGridLayout
    // below would find nothing and the missing file's name would have no place.
    m_dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    m_dialog->setFileMode(QFileDialog::ExistingFile);
    m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_dialog->setNameFilter(QString::fromStdString(ConvertFileFilter(filter)));
    m_dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Skip"));
    // The part of our own below the standard controls.
    auto* extra = new QWidget(m_dialog);
    auto* grid = new QGridLayout(extra);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* note = new QLabel(
        QStringLiteral("The file that is referenced in project cannot be found. Please, locate the file."), extra);
    note->setWordWrap(true);
    auto* label = new QLabel(QStringLiteral("Missing file:"), extra);
    auto* missing = new QLineEdit(QString::fromStdString(missingText), extra);
    missing->setReadOnly(true);
    missing->setObjectName(QStringLiteral("missingFile"));
    grid->addWidget(note, 0, 0, 1, 2);
    grid->addWidget(label, 1, 0);
    grid->addWidget(missing, 1, 1);
    // rowCount is one past the last row in use, so the extra block lands below the standard
    // controls and spans all their columns.
    if (auto* layout = qobject_cast<QGridLayout*>(m_dialog->layout()))
        layout->addWidget(extra, layout->rowCount(), 0, 1, layout->columnCount());
}

// Deleting the dialog also deletes the extra widgets, which are its children. The dialog is itself
// a child of the parent window, so this object must go before that window does.
CLinkFileDialog::~CLinkFileDialog() { delete m_dialog; }

std::string CLinkFileDialog::GetMissingText() const
{
    // The field is found by the object name set in the constructor; the two strings must stay the
    // same.
    auto* missing = m_dialog->findChild<QLineEdit*>(QStringLiteral("missingFile"));
    return missing ? missing->text().toStdString() : std::string();
}

int CLinkFileDialog::DoModal()
{
    // A zero timer fires only when an event loop runs, here the one started by exec, so the hook
    // meets a running dialog. With m_dialog as context the call is dropped if the dialog is
    // deleted first.
    if (Hook())
        QTimer::singleShot(0, m_dialog, [this]() { Hook()(*this); });
    const int result = m_dialog->exec();
    // Clears the path of an earlier run, so that a skipped second run does not answer the old
    // file.
    m_path.clear();
    if (result == QDialog::Accepted)
    {
        const QStringList files = m_dialog->selectedFiles();
        if (!files.isEmpty())
            m_path = files.front().toStdString();
    }
    // The path decides, not the button: an accepted dialog without a file also counts as a skip.
    return m_path.empty() ? IDCANCEL : IDOK;
}

// ---- the services

std::optional<std::filesystem::path> CFontDocDialogs::LocateFontFile(const std::filesystem::path& missing)
{
    // Only the file name is shown to the user, without its folder. No value in the answer means
    // that the file was skipped.
    CLinkFileDialog dialog(missing.filename().string(), "All files (*.*)|*.*||", "Locate font file",
                           AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

void CFontDocDialogs::ShowErrorConsole(const std::string& text)
{
    // The console dialog takes its text from a stream. The stream is declared before the dialog
    // and so outlives it.
    LHandleStream stream;
    stream.WriteCString(text);
    CErrorsConsoleDialog dialog(stream, 27435, AfxGetMainWnd());
    dialog.DoModal();
}

bool CFontDocDialogs::ShowCheckConsole(const std::string& text)
{
    LHandleStream stream;
    stream.WriteCString(text);
    CCheckConsoleDialog dialog(stream, AfxGetMainWnd());
    dialog.DoModal();
    // The answer is the dialog's own flag; the button that closed it is not looked at.
    return dialog.m_savePossible != 0;
}

bool CFontDocDialogs::ChooseProject(const std::string& title, const std::string& prompt,
                                    const std::vector<CFamilyDocument*>& candidates, bool showEmbedded,
                                    bool& embedded, CFamilyDocument*& chosen)
{
    // A working copy, because Cancel clears the vector it is given and the candidates belong to
    // the caller.
    std::vector<CFamilyDocument*> projects = candidates;
    CChooseProjectsDialog dialog(title, prompt, &projects, AfxGetMainWnd());
    dialog.m_showEmbedded = showEmbedded;
    dialog.m_embedded = embedded ? 1 : 0;
    // On this path neither chosen nor embedded has been written, so the caller keeps its values.
    if (dialog.DoModal() != IDOK || !dialog.m_chosen)
        return false;
    chosen = dialog.m_chosen;
    embedded = dialog.m_embedded != 0;
    return true;
}

LDocument* CFontDocDialogs::CreateFontDocument(CFontHandler& handler)
{
    return CFontDocument::Create(handler);
}

bool CFontDocDialogs::CreateFontWindow(CFontDocument& document)
{
    CPixmarque* app = CPixmarque::Get();
    // Without an application object no window can be made, and the answer is false, as when the
    // window maker returns null.
    return app && app->CreateFontWindow(&document) != nullptr;
}

bool CFontDocDialogs::CreateFamilyWindow(CFamilyDocument& document)
{
    CPixmarque* app = CPixmarque::Get();
    return app && app->CreateFamilyWindow(&document) != nullptr;
}

bool CFontDocDialogs::ShowProjectWindow(CFamilyDocument& project)
{
    // The first cast needs the document to hold its window as a CWnd pointer; the second then lets
    // through MDI child frames only.
    auto* frame = dynamic_cast<CMDIChildWnd*>(static_cast<CWnd*>(project.GetDocumentWindow()));
    if (!frame || !frame->IsWindow())
        return false;
    frame->ShowWindow(SW_SHOW);
    frame->MDIActivate();
    return true;
}

EExportErrorChoice CFontDocDialogs::ShowExportErrors(const std::string& message, bool canContinue, bool allowSkip)
{
    int skip = 0;
    // The dialog gets the address of skip only if skipping is allowed; otherwise it gets null and
    // skip stays 0.
    CExportErrorsDialog dialog(0, nullptr, nullptr, nullptr, nullptr, canContinue, allowSkip ? &skip : nullptr,
                               AfxGetMainWnd());
    // Longer messages are cut without a mark: of 12000 bytes the first 9999 are shown.
    constexpr size_t kTextLimit = 10000 - 1;
    dialog.m_text = message.substr(0, kTextLimit);
    const int result = dialog.DoModal();
    // Skip is tested before the result, so it wins whatever button code the dialog ends with.
    if (skip && allowSkip)
        return EExportErrorChoice::Skip;
    // OK counts as Continue only if the caller allowed it; any other ending is Cancel.
    return result == IDOK && canContinue ? EExportErrorChoice::Continue : EExportErrorChoice::Cancel;
}

const char* const kTextNoProjectExports = "Pixmarque cannot export the fonts of a project yet.";

bool CFontDocDialogs::RunNewFontDialog(SNewFontChoice& choice, bool familyFixed)
{
    // The choice counts styles from 0 and the dialog from 1, so style 2 goes in as 3 and comes
    // back as 2 below.
    const int style = choice.style + 1;
    // Zero or a negative code page means none proposed, which the dialog takes as -1.
    const int codePage = choice.codePage > 0 ? choice.codePage : -1;
    std::unique_ptr<CNewFontDialog> dialog;
    // The picture case comes first and wins over familyFixed. It proposes no name, style or code
    // page, only a point size.
    if (choice.forPicture)
    {
        dialog = std::make_unique<CNewFontDialog>(nullptr, -1, -1, AfxGetMainWnd(), kIdNewFontPlaceTemplate); // Plain shown
        dialog->ProposePointSize(choice.pointSize);
    }
    else if (familyFixed)
        dialog = std::make_unique<CNewFamilyFontDialog>(choice.familyName.c_str(), style, codePage, AfxGetMainWnd());
    else
        dialog = std::make_unique<CNewFontDialog>(choice.familyName.c_str(), style, codePage, AfxGetMainWnd());
    dialog->m_targetFormat = choice.targetFormat;
    // A cancelled dialog leaves the whole choice as the caller filled it.
    if (dialog->DoModal() != IDOK)
        return false;
    choice.familyName = dialog->m_name;
    // The clamp keeps the style within 0 to 3 whatever the dialog holds: an m_style of 0 would
    // give -1 and ends as 0.
    choice.style = std::clamp(dialog->m_style - 1, 0, 3);
    choice.codePage = dialog->m_codePage;
    choice.spacing = dialog->m_spacing;
    choice.pointSize = dialog->m_dims.pointSize;
    choice.pixelSize = dialog->m_dims.pixelSize;
    choice.resolution = dialog->m_dims.resolutionX;
    choice.resolutionY = dialog->m_dims.resolutionY;
    choice.ascent = dialog->FontAscent();
    choice.descent = dialog->FontDescent();
    choice.depth = dialog->m_depth;
    choice.gray = dialog->m_colorMode == 2;
    choice.tableIndex = dialog->m_tableIndex;
    return true;
}

bool CFontDocDialogs::PutFontItemsOnClipboard(const std::vector<uint8_t>& bytes)
{
    // A format id of zero means the format is not registered, and then the clipboard is not even
    // opened.
    if (!cfFontItems || !OpenClipboard())
        return false;
    // The result is kept in a variable so that CloseClipboard runs on success and failure alike.
    // Emptying comes first, as Win32 requires for taking ownership; if it fails, nothing is put.
    const bool put = EmptyClipboard() && SetClipboardData(cfFontItems, bytes.data(), bytes.size());
    CloseClipboard();
    return put;
}

bool CFontDocDialogs::GetFontItemsFromClipboard(std::vector<uint8_t>& bytes)
{
    // The format is checked before opening, so the clipboard is not held when it has nothing for
    // us.
    if (!cfFontItems || !IsClipboardFormatAvailable(cfFontItems) || !OpenClipboard())
        return false;
    const bool got = GetClipboardData(cfFontItems, bytes);
    CloseClipboard();
    return got;
}

bool CFontDocDialogs::HasFontItemsOnClipboard() { return cfFontItems && IsClipboardFormatAvailable(cfFontItems); }

bool CFontDocDialogs::RunProjectInfo(CFamilyDocument& project)
{
    // The dialog gets a pointer to the project's own storage, not a copy.
    CProjectInfoBaseDlg dialog(&project.GetStorage(), &project, AfxGetMainWnd());
    return dialog.DoModal() == IDOK;
}

bool CFontDocDialogs::AskMakeBitmapFromOutline(bool& rasterize)
{
    COpenOutlineDlg dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return false;
    // The answer goes through a shared setting, so it outlives this dialog. Choice 0 means
    // rasterize; Cancel leaves both the setting and the caller's flag alone.
    OutlineRasterizeChoice() = dialog.m_choice == 0;
    rasterize = OutlineRasterizeChoice();
    return true;
}

LDocument* CFontDocDialogs::MakeBitmapFontFromOutline(CFamilyDocument& project, const SProjectPosition& position,
                                                      CFontHandler&, bool rasterize)
{
    // The project makes the font in the outline font's family and style,
    // through the New Font dialog, and opens it.
    CFontHandler* made = project.CreateProjectFont(&position, rasterize);
    return made ? made->GetDocument() : nullptr;
}

bool CFontExportDialogs::RunExportOptions(int32_t command, CBmpFont& sample)
{
    // Set of Images: its options dialog with the sample font, which asks for
    // the base folder as well.
    if (command == kCmdExportImageSet)
        return CPNGExportAction(true, &sample).RunDialog();
    // Outline fonts: the trace settings once, for all the fonts.
    if (command == kCmdExportOutlineFont)
        return AskProjectOutlineExport(sample);
    // Other commands get the message, and false tells the caller not to go on with the export.
    ShowMessageBox(0, kTextNoProjectExports, kStrCaption, kMbIconStop);
    return false;
}

void CFontExportDialogs::RunExportCommand(int32_t command, CBmpFont& font)
{
    // A font on its own runs on every glyph: the image set with the options
    // last chosen, the picture after its own Save dialog.
    if (command == kCmdExportImageSet)
    {
        CPNGExportAction(true, &font).Run();
        return;
    }
    if (command == kCmdExportImage)
    {
        CPictureExportAction(true, &font).Run();
        return;
    }
    if (command == kCmdExportOutlineFont)
    {
        RunProjectOutlineExport(font);
        return;
    }
    ShowMessageBox(0, kTextNoProjectExports, kStrCaption, kMbIconStop);
}

// The service objects are static and are registered by address, so they stay valid while
// registered, and installing twice changes nothing.
void InstallFontDocDialogs(bool install)
{
    static CFontDocDialogs services;
    static CFontExportDialogs exports;
    if (install)
    {
        SetFontDocServices(&services);
        SetFontExportServices(&exports);
        return;
    }
    // Removal takes away only our own objects; services that someone else has set in the meantime
    // stay.
    if (&FontDocServices() == &services)
        SetFontDocServices(nullptr);
    if (&FontExportServices() == &exports)
        SetFontExportServices(nullptr);
}
