/*
 * Shows each command of a CKeyboardShortcuts table with its shortcut and lets the user change it.
 * The table is held by reference and has to outlive the dialog; edits go into it at once, so
 * closing the dialog undoes nothing. OnInitDialog builds the list and the key field, OnCommand
 * sends the buttons to their handlers, and after a change Fill rebuilds the rows from the table.
 * The command id stored in a row links it to the table, with 0 standing for no selection.
 */
#include "platform/CKeyboardShortcutsDlg.h"

#include <QDialog>
#include <QHeaderView>

#include "core/AppServices.h"
#include "platform/CToolBarKit.h"

namespace {
// The command list and the key field have no entry here. OnInitDialog places them in the gaps left
// between these controls: the list takes y 18 to 138, between the label ending at 15 and the one
// starting at 143. Move both sets together.
void RegisterTemplate()
{
    using K = DlgItemKind;
    using D = CKeyboardShortcutsDlg;
    RegisterDialogTemplate({D::IDD,
                            "Keyboard Shortcuts",
                            300,
                            200,
                            {{K::Static, D::IDC_COMMANDS_LABEL, "&Commands:", 7, 7, 200, 8, 0},
                             {K::Static, D::IDC_KEY_LABEL, "Press &new shortcut:", 7, 143, 120, 8, 0},
                             {K::Button, D::IDC_ASSIGN, "&Assign", 133, 152, 50, 14, 0},
                             {K::Button, D::IDC_REMOVE, "&Remove", 187, 152, 50, 14, 0},
                             {K::Button, D::IDC_RESET_ALL, "Reset A&ll", 241, 152, 52, 14, 0},
                             {K::Static, D::IDC_STATE, "", 7, 170, 230, 20, 0},
                             {K::DefButton, IDOK, "Close", 243, 180, 50, 14, 0}}});
}

QString KeyText(const QKeySequence& key) { return key.toString(QKeySequence::NativeText); }
} // namespace

CKeyboardShortcutsDlg::CKeyboardShortcutsDlg(CKeyboardShortcuts& keys, CWnd* parent)
    : CDialog(IDD, parent), mKeys(keys)
{
    RegisterTemplate();
}

bool CKeyboardShortcutsDlg::OnInitDialog()
{
    QDialog* dlg = Dialog();
    // Both widgets are children of the dialog, which deletes them; the QPointer members then turn
    // null, hence the null tests in the other methods.
    mList = new QTreeWidget(dlg);
    mList->setColumnCount(2);
    mList->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Shortcut")});
    mList->setRootIsDecorated(false);
    mList->header()->setStretchLastSection(true);
    CDialog::PlaceControl(mList, 7, 18, 286, 120);
    mKey = new QKeySequenceEdit(dlg);
    CDialog::PlaceControl(mKey, 7, 153, 120, 12);
    mList->show();
    mKey->show();
    Fill();
    mList->setColumnWidth(0, mList->width() * 2 / 3);
    // Connected before the first row is made current below, so that this first selection already
    // fills the state text.
    QObject::connect(mList, &QTreeWidget::currentItemChanged, Context(), [this](QTreeWidgetItem*, QTreeWidgetItem*) {
        UINT id = SelectedCommand();
        QKeySequence key = mKeys.Get(id);
        SetDlgItemText(IDC_STATE, key.isEmpty() ? std::string() : "Current shortcut: " + KeyText(key).toStdString());
    });
    if (mList->topLevelItemCount() > 0)
        mList->setCurrentItem(mList->topLevelItem(0));
    return true;
}

void CKeyboardShortcutsDlg::Fill()
{
    if (!mList)
        return;
    // Read before clear(), which drops the current item. Selecting the same command again
    // afterwards also runs the handler that refreshes the state text.
    UINT selected = SelectedCommand();
    mList->clear();
    for (const SMenuCommand& c : mKeys.Commands()) {
        auto* item = new QTreeWidgetItem(mList);
        item->setText(0, QString::fromStdString(c.category + " | " + c.text));
        item->setText(1, KeyText(mKeys.Get(c.id)));
        item->setData(0, Qt::UserRole, c.id);
    }
    if (selected)
        SelectCommand(selected);
}

bool CKeyboardShortcutsDlg::SelectCommand(UINT id)
{
    for (int i = 0; mList && i < mList->topLevelItemCount(); ++i)
        if (mList->topLevelItem(i)->data(0, Qt::UserRole).toUInt() == id) {
            mList->setCurrentItem(mList->topLevelItem(i));
            return true;
        }
    return false;
}

// Answers 0 when there is no list or no current row, which callers take as nothing to do.
UINT CKeyboardShortcutsDlg::SelectedCommand() const
{
    QTreeWidgetItem* item = mList ? mList->currentItem() : nullptr;
    return item ? item->data(0, Qt::UserRole).toUInt() : 0;
}

bool CKeyboardShortcutsDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_ASSIGN: OnAssign(); return true;
    case IDC_REMOVE: OnRemove(); return true;
    case IDC_RESET_ALL: OnResetAll(); return true;
    default: return CDialog::OnCommand(id);
    }
}

void CKeyboardShortcutsDlg::OnAssign()
{
    UINT id = SelectedCommand();
    if (!id || !mKey)
        return;
    // Assign fills this in for the Used result; the loop below turns the id into the name shown in
    // the message.
    UINT owner = 0;
    QKeySequence key = mKey->keySequence();
    switch (mKeys.Assign(id, key, &owner)) {
    case CKeyboardShortcuts::Result::Ok:
        mKey->clear();
        Fill();
        break;
    case CKeyboardShortcuts::Result::Used: {
        std::string name;
        for (const SMenuCommand& c : mKeys.Commands())
            if (c.id == owner)
                name = c.category + " | " + c.text;
        // Only the first key combination of the sequence is named. The typed keys stay in the
        // field, whereas a successful assignment clears it.
        ShowMessageBox(0,
                       "The shortcut " + KeyText(QKeySequence(key[0])).toStdString() + " is already assigned to \"" +
                           name + "\". Remove it there first.",
                       kStrCaption, kMbOk | kMbIconExclamation);
        break;
    }
    case CKeyboardShortcuts::Result::Invalid:
        ShowMessageBox(0, "Press the new shortcut keys first.", kStrCaption, kMbOk | kMbIconExclamation);
        break;
    case CKeyboardShortcuts::Result::Unknown: break;
    }
}

void CKeyboardShortcutsDlg::OnRemove()
{
    UINT id = SelectedCommand();
    if (!id)
        return;
    mKeys.Remove(id);
    Fill();
}

void CKeyboardShortcutsDlg::OnResetAll()
{
    // The program's Yes/No box answers Yes as OK.
    int answer = ShowMessageBox(0, "Reset every keyboard shortcut to its default?", kStrCaption,
                                kMbYesNo | kMbIconQuestion);
    if (answer != kIdOk && answer != kIdYes)
        return;
    mKeys.ResetAll();
    Fill();
}
