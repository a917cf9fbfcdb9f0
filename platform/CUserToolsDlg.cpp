/*
 * Edits a private copy of the manager's tool list through a list widget and a group of fields
 * bound to the current row. Selecting a row loads that tool into the fields, and a change in a
 * text field writes the fields straight back to it; mFilling keeps the two directions from feeding
 * each other. New, Delete and Move change the copy, rebuild the rows and then refresh the fields
 * and buttons. The manager's list is replaced only in OnOK, once each tool has passed its check.
 */
#include "platform/CUserToolsDlg.h"

#include <algorithm>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/AppServices.h"
#include "platform/FileDialogs.h"

namespace {
void RegisterTemplate()
{
    using K = DlgItemKind;
    using D = CUserToolsDlg;
    // The list widget isn't part of the template: OnInitDialog places it at 7, 18 with size 120 by
    // 110. It therefore ends at 128, just above the New button at 132, so moving the buttons means
    // changing both places.
    RegisterDialogTemplate({D::IDD,
                            "User Tools",
                            322,
                            190,
                            {{K::Static, D::IDC_TOOLS_LABEL, "Tools:", 7, 7, 120, 8, 0},
                             {K::Button, D::IDC_NEW, "&New", 7, 132, 58, 14, 0},
                             {K::Button, D::IDC_DELETE, "&Delete", 69, 132, 58, 14, 0},
                             {K::Button, D::IDC_UP, "Move &Up", 7, 150, 58, 14, 0},
                             {K::Button, D::IDC_DOWN, "Move Do&wn", 69, 150, 58, 14, 0},
                             {K::Static, D::IDC_NAME_LABEL, "Name:", 135, 7, 180, 8, 0},
                             {K::Edit, D::IDC_NAME, "", 135, 17, 180, 12, 0},
                             {K::Static, D::IDC_PROGRAM_LABEL, "Program:", 135, 33, 180, 8, 0},
                             {K::Edit, D::IDC_PROGRAM, "", 135, 43, 150, 12, 0},
                             {K::Button, D::IDC_BROWSE_PROGRAM, "...", 290, 42, 25, 14, 0},
                             {K::Static, D::IDC_ARGUMENTS_LABEL, "Arguments (one per line):", 135, 59, 180, 8, 0},
                             {K::MultiEdit, D::IDC_ARGUMENTS, "", 135, 69, 180, 50, 0},
                             {K::Static, D::IDC_FOLDER_LABEL, "Initial folder:", 135, 123, 180, 8, 0},
                             {K::Edit, D::IDC_FOLDER, "", 135, 133, 150, 12, 0},
                             {K::Button, D::IDC_BROWSE_FOLDER, "...", 290, 132, 25, 14, 0},
                             {K::DefButton, IDOK, "OK", 210, 170, 50, 14, 0},
                             {K::Button, IDCANCEL, "Cancel", 265, 170, 50, 14, 0}}});
}

void Message(const std::string& text) { ShowMessageBox(0, text, kStrCaption, kMbOk | kMbIconExclamation); }

// Splits at '\n' and drops one '\r' before it. The loop also runs with pos equal to the size, so
// text that ends in a newline yields a last empty line: "a\n" gives "a" and "", and an empty text
// gives one empty line. These entries stay in the edited copy; the manager's Check drops them.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return out;
}
} // namespace

// The manager is held by reference and must outlive the dialog, while its tools are copied.
CUserToolsDlg::CUserToolsDlg(CUserToolsManager& tools, CWnd* parent)
    : CDialog(IDD, parent), mManager(tools), mTools(tools.Tools())
{
    RegisterTemplate();
}

bool CUserToolsDlg::OnInitDialog()
{
    QDialog* dlg = Dialog();
    mList = new QListWidget(dlg);
    PlaceControl(mList, 7, 18, 120, 110);
    mList->show();
    // Silent while FillList rebuilds the rows, so code that calls FillList has to refresh fields
    // and buttons itself.
    QObject::connect(mList, &QListWidget::currentRowChanged, Context(), [this](int) {
        if (!mFilling) {
            LoadFields();
            UpdateControls();
        }
    });
    for (UINT id : {IDC_NAME, IDC_PROGRAM, IDC_FOLDER})
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItemWidget(id)))
            QObject::connect(e, &QLineEdit::textChanged, Context(), [this]() { StoreFields(); });
    if (auto* m = qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(IDC_ARGUMENTS))) {
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        QObject::connect(m, &QPlainTextEdit::textChanged, Context(), [this]() { StoreFields(); });
    }
    // FillList already makes row 0 current with the slot muted, so SelectTool(0) changes nothing
    // and emits no signal. The two calls after it do the first load, and blank the fields when
    // there is no tool.
    FillList();
    SelectTool(0);
    LoadFields();
    UpdateControls();
    return true;
}

bool CUserToolsDlg::SelectTool(int row)
{
    if (!mList || row < 0 || row >= mList->count())
        return false;
    mList->setCurrentRow(row);
    return true;
}

// Keeps the selection by index, which is read before clear() resets it. Deleting the last of three
// tools leaves row 2, clamped to 1; with no earlier selection, -1 becomes 0.
void CUserToolsDlg::FillList()
{
    if (!mList)
        return;
    mFilling = true;
    int row = mList->currentRow();
    mList->clear();
    for (const CUserTool& t : mTools)
        mList->addItem(QString::fromStdString(t.name));
    if (!mTools.empty())
        mList->setCurrentRow(std::clamp(row, 0, int(mTools.size()) - 1));
    mFilling = false;
}

void CUserToolsDlg::LoadFields()
{
    int row = mList ? mList->currentRow() : -1;
    const CUserTool* t = row >= 0 && size_t(row) < mTools.size() ? &mTools[size_t(row)] : nullptr;
    // Setting a field emits textChanged. Without the flag, StoreFields would run after the name is
    // set and write the previous tool's program, arguments and folder into this one.
    mFilling = true;
    SetDlgItemText(IDC_NAME, t ? t->name : "");
    SetDlgItemText(IDC_PROGRAM, t ? t->program : "");
    std::string args;
    if (t)
        for (const std::string& a : t->arguments)
            args += (args.empty() ? "" : "\n") + a;
    SetDlgItemText(IDC_ARGUMENTS, args);
    SetDlgItemText(IDC_FOLDER, t ? t->folder : "");
    mFilling = false;
}

// Runs on each edit and copies the four fields together, then renames the row to match.
void CUserToolsDlg::StoreFields()
{
    if (mFilling || !mList)
        return;
    int row = mList->currentRow();
    if (row < 0 || size_t(row) >= mTools.size())
        return;
    CUserTool& t = mTools[size_t(row)];
    t.name = GetDlgItemText(IDC_NAME);
    t.program = GetDlgItemText(IDC_PROGRAM);
    t.arguments = Lines(GetDlgItemText(IDC_ARGUMENTS));
    t.folder = GetDlgItemText(IDC_FOLDER);
    if (QListWidgetItem* item = mList->item(row))
        item->setText(QString::fromStdString(t.name));
}

void CUserToolsDlg::UpdateControls()
{
    int row = mList ? mList->currentRow() : -1;
    bool has = row >= 0 && size_t(row) < mTools.size();
    auto enable = [this](UINT id, bool on) {
        if (QWidget* w = GetDlgItemWidget(id))
            w->setEnabled(on);
    };
    enable(IDC_NEW, mTools.size() < mManager.MaxTools());
    enable(IDC_DELETE, has);
    enable(IDC_UP, has && row > 0);
    enable(IDC_DOWN, has && size_t(row) + 1 < mTools.size());
    for (UINT id : {IDC_NAME, IDC_PROGRAM, IDC_BROWSE_PROGRAM, IDC_ARGUMENTS, IDC_FOLDER, IDC_BROWSE_FOLDER})
        enable(id, has);
}

bool CUserToolsDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_NEW: OnNew(); return true;
    case IDC_DELETE: OnDelete(); return true;
    case IDC_UP: OnMove(-1); return true;
    case IDC_DOWN: OnMove(1); return true;
    case IDC_BROWSE_PROGRAM: OnBrowseProgram(); return true;
    case IDC_BROWSE_FOLDER: OnBrowseFolder(); return true;
    default: return CDialog::OnCommand(id);
    }
}

// Checks the limit again although UpdateControls greys the button out. The new tool has no
// program, so OnOK refuses it until one is given.
void CUserToolsDlg::OnNew()
{
    if (mTools.size() >= mManager.MaxTools()) {
        Message("No more than " + std::to_string(mManager.MaxTools()) +
                " user tools can be defined. Delete one first.");
        return;
    }
    mTools.push_back(CUserTool{"New Tool", "", {}, ""});
    FillList();
    SelectTool(int(mTools.size()) - 1);
    // Needed for the first tool: FillList has silently selected row 0, so SelectTool emits no
    // signal that would load the fields.
    LoadFields();
    UpdateControls();
    if (QWidget* name = GetDlgItemWidget(IDC_NAME)) {
        name->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(name))
            e->selectAll();
    }
}

void CUserToolsDlg::OnDelete()
{
    int row = mList ? mList->currentRow() : -1;
    if (row < 0 || size_t(row) >= mTools.size())
        return;
    mTools.erase(mTools.begin() + row);
    FillList();
    // Without this the fields would still show the deleted tool, and the next key typed would
    // write its text over the tool that took its row.
    LoadFields();
    UpdateControls();
}

void CUserToolsDlg::OnMove(int delta)
{
    int row = mList ? mList->currentRow() : -1;
    int to = row + delta;
    if (row < 0 || to < 0 || size_t(row) >= mTools.size() || size_t(to) >= mTools.size())
        return;
    std::swap(mTools[size_t(row)], mTools[size_t(to)]);
    FillList();
    // FillList kept the old row, so this is a real change of row and its signal loads the moved
    // tool into the fields.
    SelectTool(to);
    UpdateControls();
}

void CUserToolsDlg::OnBrowseProgram()
{
    auto paths = RunOpenFileDialog(this, "Program", "All files (*.*)|*.*||", false);
    // mFilling is off here, so the field's change signal stores the path in the tool.
    if (!paths.empty() && !paths.front().empty())
        SetDlgItemText(IDC_PROGRAM, paths.front().string());
}

void CUserToolsDlg::OnBrowseFolder()
{
    std::filesystem::path folder = RunFolderDialog(this, "Initial folder");
    if (!folder.empty())
        SetDlgItemText(IDC_FOLDER, folder.string());
}

void CUserToolsDlg::OnOK()
{
    StoreFields();
    for (size_t i = 0; i < mTools.size(); ++i) {
        // Check cleans the tool it is given, so it works on a copy and the fields keep what the
        // user typed when OK is refused.
        CUserTool t = mTools[i];
        std::string problem;
        switch (CUserToolsManager::Check(t)) {
        case CUserToolsManager::Result::Ok: break;
        case CUserToolsManager::Result::NoName: problem = "Please type a name for the tool."; break;
        case CUserToolsManager::Result::NoProgram: problem = "Please give the program the tool runs."; break;
        default:
            problem = "The tool's program, arguments and folder cannot hold control characters or very long texts.";
            break;
        }
        if (!problem.empty()) {
            // Stops at the first bad tool and selects it, so that the message refers to what the
            // fields show.
            SelectTool(int(i));
            Message(problem);
            return;
        }
    }
    if (mManager.SetTools(mTools) != CUserToolsManager::Result::Ok) {
        Message("The tools could not be kept.");
        return;
    }
    EndDialog(IDOK);
}
