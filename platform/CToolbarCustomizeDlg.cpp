/*
 * Lets the user edit toolbars while the frame stays in use: create, rename, delete, show or hide
 * them, and change the buttons and pictures of user toolbars. The kit holds the state and the
 * lists only mirror it, so a handler typically reads the selected id, calls the kit and then
 * refills the lists it affected. Rows carry their toolbar or command id in Qt::UserRole. Selecting
 * a toolbar refills the button list, and that in turn updates which controls are enabled. mFilling
 * is set while the toolbar and button lists are rebuilt, so that their signals are not taken for
 * user actions.
 */
#include "platform/CToolbarCustomizeDlg.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "core/AppServices.h"
#include "platform/CToolBarKit.h"
#include "platform/CUserToolsDlg.h"

namespace {
// The three lists and the image box are not in the template; OnInitDialog places them in the gaps
// left here. The toolbar list, for example, starts at 18 and is 110 high, so it ends at 128, above
// the name label at 133. Moving an item here means checking those positions too.
void RegisterTemplate()
{
    using K = DlgItemKind;
    using D = CToolbarCustomizeDlg;
    RegisterDialogTemplate({D::IDD,
                            "Customize",
                            380,
                            200,
                            {{K::Static, D::IDC_TOOLBARS_LABEL, "&Toolbars:", 7, 7, 120, 8, 0},
                             {K::Static, D::IDC_NAME_LABEL, "Toolbar &name:", 7, 133, 120, 8, 0},
                             {K::Edit, D::IDC_NAME, "", 7, 143, 120, 12, 0},
                             {K::Button, D::IDC_NEW, "&New", 7, 160, 38, 14, 0},
                             {K::Button, D::IDC_RENAME, "Re&name", 48, 160, 38, 14, 0},
                             {K::Button, D::IDC_DELETE, "&Delete", 89, 160, 38, 14, 0},
                             {K::Button, D::IDC_RESET, "&Reset", 7, 178, 38, 14, 0},
                             {K::Button, D::IDC_USER_TOOLS, "User T&ools...", 48, 178, 79, 14, 0},
                             {K::Static, D::IDC_COMMANDS_LABEL, "&Commands:", 135, 7, 120, 8, 0},
                             {K::Button, D::IDC_ADD, "&Add >", 261, 40, 40, 14, 0},
                             {K::Button, D::IDC_SEPARATOR, "&Separator >", 261, 58, 40, 14, 0},
                             {K::Button, D::IDC_REMOVE, "< Re&move", 261, 76, 40, 14, 0},
                             {K::Static, D::IDC_BUTTONS_LABEL, "&Buttons:", 307, 7, 66, 8, 0},
                             {K::Static, D::IDC_IMAGE_LABEL, "&Image:", 307, 148, 66, 8, 0},
                             {K::DefButton, IDOK, "Close", 323, 178, 50, 14, 0}}});
}

void Message(const std::string& text) { ShowMessageBox(0, text, kStrCaption, kMbOk | kMbIconExclamation); }
} // namespace

CToolbarCustomizeDlg::CToolbarCustomizeDlg(CToolBarKit& kit) : CDialog(IDD, kit.Frame()), mKit(kit)
{
    // The base constructor has already run with IDD at this point, so the template has to be
    // looked up later, when the window is created.
    RegisterTemplate();
}

CToolbarCustomizeDlg::~CToolbarCustomizeDlg() = default;

bool CToolbarCustomizeDlg::OnInitDialog()
{
    QDialog* dlg = Dialog();
    mToolbars = new QListWidget(dlg);
    CDialog::PlaceControl(mToolbars, 7, 18, 120, 110);
    mCommands = new QListWidget(dlg);
    CDialog::PlaceControl(mCommands, 135, 18, 120, 174);
    mButtons = new QListWidget(dlg);
    CDialog::PlaceControl(mButtons, 307, 18, 66, 126);
    mImage = new QComboBox(dlg);
    CDialog::PlaceControl(mImage, 307, 158, 66, 12);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so each is
    // shown explicitly.
    for (QWidget* w : {static_cast<QWidget*>(mToolbars), static_cast<QWidget*>(mCommands),
                       static_cast<QWidget*>(mButtons), static_cast<QWidget*>(mImage)})
        w->show();

    FillCommands();
    // The item data is the image index the kit uses, with -1 for no user image. Labels count from
    // 1, so image 0 is shown as "1".
    mImage->addItem(QStringLiteral("(command's own)"), -1);
    for (size_t i = 0; i < mKit.UserImages().size(); ++i)
        mImage->addItem(mKit.UserImages()[i], QString::number(i + 1), int(i));

    QObject::connect(mToolbars, &QListWidget::itemChanged, Context(), [this](QListWidgetItem* item) {
        if (!mFilling)
            OnToolbarChecked(mToolbars->row(item), item->checkState() == Qt::Checked);
    });
    QObject::connect(mToolbars, &QListWidget::currentRowChanged, Context(), [this](int) {
        if (!mFilling) {
            FillButtons();
            UpdateControls();
        }
    });
    QObject::connect(mButtons, &QListWidget::currentRowChanged, Context(), [this](int) {
        if (!mFilling)
            UpdateControls();
    });
    // The activated signal comes only from a choice by the user, so UpdateControls can set the
    // current index without changing a button's image.
    QObject::connect(mImage, &QComboBox::activated, Context(), [this](int index) { OnImageChosen(index); });
    FillToolbars();
    if (mToolbars->count() > 0)
        mToolbars->setCurrentRow(0);
    if (mCommands->count() > 0)
        mCommands->setCurrentRow(0);
    UpdateControls();
    return true;
}

void CToolbarCustomizeDlg::FillCommands()
{
    if (!mCommands)
        return;
    // The selection is remembered by id, not by row, because rows move when the menu's commands
    // change.
    UINT selected = mCommands->currentItem() ? mCommands->currentItem()->data(Qt::UserRole).toUInt() : 0;
    mCommands->clear();
    QMainWindow* window = mKit.Frame()->MainWindow();
    for (const SMenuCommand& c : CollectMenuCommands(window ? window->menuBar() : nullptr)) {
        auto* item = new QListWidgetItem(QString::fromStdString(c.category + " | " + c.text), mCommands);
        item->setData(Qt::UserRole, c.id);
        if (QAction* a = mKit.Frame()->FindAction(c.id))
            item->setIcon(a->icon());
    }
    if (!SelectCommand(selected) && mCommands->count() > 0)
        mCommands->setCurrentRow(0);
}

void CToolbarCustomizeDlg::OnUserTools()
{
    if (!mKit.UserTools().IsEnabled())
        return;
    CUserToolsDlg dlg(mKit.UserTools(), this);
    if (dlg.DoModal() != IDOK)
        return;
    // The kit goes first: its handler refreshes the menus, and FillCommands reads the commands
    // back from the menu bar. In the other order the list would show the old tools.
    mKit.UserToolsChanged();
    FillCommands();
    FillButtons();
}

// Answers 0 when nothing is selected, which callers treat as no toolbar.
UINT CToolbarCustomizeDlg::SelectedToolbar() const
{
    QListWidgetItem* item = mToolbars ? mToolbars->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toUInt() : 0;
}

// Outside a refill, a change of row here also refills the button list through currentRowChanged.
bool CToolbarCustomizeDlg::SelectToolbar(UINT barId)
{
    for (int i = 0; mToolbars && i < mToolbars->count(); ++i)
        if (mToolbars->item(i)->data(Qt::UserRole).toUInt() == barId) {
            mToolbars->setCurrentRow(i);
            return true;
        }
    return false;
}

bool CToolbarCustomizeDlg::SelectCommand(UINT commandId)
{
    for (int i = 0; mCommands && i < mCommands->count(); ++i)
        if (mCommands->item(i)->data(Qt::UserRole).toUInt() == commandId) {
            mCommands->setCurrentRow(i);
            return true;
        }
    return false;
}

// Rebuilds the list from the kit and selects the same toolbar again by id, or the first row when
// it no longer exists. Listed toolbars come first, then the user toolbars if they are enabled; an
// id without a bar gets no row.
void CToolbarCustomizeDlg::FillToolbars()
{
    if (!mToolbars)
        return;
    UINT selected = SelectedToolbar();
    mFilling = true;
    mToolbars->clear();
    auto add = [this](UINT id, const std::string& name) {
        QToolBar* bar = mKit.GetBar(id);
        if (!bar)
            return;
        auto* item = new QListWidgetItem(QString::fromStdString(name), mToolbars);
        if (mKit.UserToolbarNumber(id) >= 0)
            item->setToolTip(QString::fromStdString(mKit.UserCategory()));
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // isHidden tells whether the bar itself was hidden, so a bar stays checked even when its
        // frame is not on screen.
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
    };
    for (const CToolBarKit::SListedBar& b : mKit.ListedToolbars())
        add(b.id, b.name);
    if (mKit.UserToolbarsEnabled())
        for (UINT id : mKit.ExistingUserToolbars())
            add(id, mKit.GetToolbarName(id));
    mFilling = false;
    if (!SelectToolbar(selected) && mToolbars->count() > 0)
        mToolbars->setCurrentRow(0);
    // Called directly because setCurrentRow sends no signal when the row number stays the same,
    // though another toolbar may now be in that row.
    FillButtons();
}

// Shows one row for each of the kit's buttons, separators included, so a row number is also the
// button's index in the kit. OnRemove and OnImageChosen rely on this.
void CToolbarCustomizeDlg::FillButtons()
{
    if (!mButtons)
        return;
    int row = mButtons->currentRow();
    mFilling = true;
    mButtons->clear();
    UINT bar = SelectedToolbar();
    for (const CToolBarKit::SButton& b : mKit.GetButtons(bar)) {
        QString text = QStringLiteral("----");
        QAction* a = b.command != 0 ? mKit.Frame()->FindAction(b.command) : nullptr;
        // A command without an action in the frame is still listed, under its number, so that the
        // user can remove it.
        if (b.command != 0)
            text = a ? a->text().remove('&') : QString::number(b.command);
        auto* item = new QListWidgetItem(text, mButtons);
        if (a)
            item->setIcon(a->icon());
        item->setData(Qt::UserRole, b.command);
    }
    mFilling = false;
    if (mButtons->count() > 0)
        mButtons->setCurrentRow(std::clamp(row, 0, mButtons->count() - 1));
    UpdateControls();
}

// Derives the state of the controls from the kit and the current selections, so it has to run
// after a change to either. Only an existing user toolbar can be renamed, deleted or given
// buttons, while reset works for any selected one.
void CToolbarCustomizeDlg::UpdateControls()
{
    if (!mToolbars)
        return;
    UINT bar = SelectedToolbar();
    bool user = mKit.UserToolbarNumber(bar) >= 0 && mKit.GetBar(bar);
    auto enable = [this](UINT id, bool on) {
        if (QWidget* w = GetDlgItemWidget(id))
            w->setEnabled(on);
    };
    bool hasFree = false;
    // A slot without a toolbar is free; New is off when all are taken.
    for (int i = 0; i < mKit.UserToolbarSlots(); ++i)
        hasFree = hasFree || !mKit.GetUserToolbar(i);
    enable(IDC_NEW, mKit.UserToolbarsEnabled() && hasFree);
    enable(IDC_RENAME, user);
    enable(IDC_DELETE, user);
    enable(IDC_RESET, bar != 0);
    enable(IDC_USER_TOOLS, mKit.UserTools().IsEnabled());
    enable(IDC_ADD, user);
    enable(IDC_SEPARATOR, user);
    int row = mButtons ? mButtons->currentRow() : -1;
    enable(IDC_REMOVE, user && row >= 0);
    std::vector<CToolBarKit::SButton> buttons = mKit.GetButtons(bar);
    // A separator has no picture, so it cannot take an image. The row is checked against the kit's
    // buttons before it is used as an index.
    bool imageable = user && row >= 0 && size_t(row) < buttons.size() && buttons[size_t(row)].command != 0;
    if (mImage) {
        mImage->setEnabled(imageable && !mKit.UserImages().empty());
        // Image 2 is found at entry 3, after the "command's own" entry. An index with no entry
        // makes findData answer -1, which falls back to entry 0.
        if (imageable)
            mImage->setCurrentIndex(std::max(0, mImage->findData(buttons[size_t(row)].image)));
    }
}

bool CToolbarCustomizeDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_NEW: OnNew(); return true;
    case IDC_RENAME: OnRename(); return true;
    case IDC_DELETE: OnDelete(); return true;
    case IDC_RESET: OnReset(); return true;
    case IDC_ADD: OnAdd(false); return true;
    case IDC_SEPARATOR: OnAdd(true); return true;
    case IDC_REMOVE: OnRemove(); return true;
    case IDC_USER_TOOLS: OnUserTools(); return true;
    default: return CDialog::OnCommand(id);
    }
}

// Changes take effect in the kit as they are made, so there is nothing to commit or undo and both
// ways of closing do the same.
void CToolbarCustomizeDlg::OnOK() { OnCancel(); }

void CToolbarCustomizeDlg::OnCancel()
{
    // Modeless: closing ends the window; the owner drops the object later.
    m_nModalResult = IDCANCEL;
    m_ended = true;
    DestroyWindow();
    // The handler is moved out and the member cleared before the call, so it runs at most once and
    // does not depend on the dialog's member while running. No member is used after it returns.
    if (auto closed = std::move(mClosed)) {
        mClosed = nullptr;
        closed();
    }
}

void CToolbarCustomizeDlg::OnToolbarChecked(int row, bool on)
{
    QListWidgetItem* item = mToolbars->item(row);
    if (!item)
        return;
    if (QToolBar* bar = mKit.GetBar(item->data(Qt::UserRole).toUInt()))
        bar->setVisible(on);
}

void CToolbarCustomizeDlg::OnNew()
{
    if (!mKit.UserToolbarsEnabled())
        return;
    std::string name = GetDlgItemText(IDC_NAME);
    // Checked first because CreateUserToolbar answers 0 both for a blank name and for no free
    // slot. Past this test, 0 can be reported as no free slot.
    if (name.find_first_not_of(" \t") == std::string::npos) {
        Message("Please type a name for the new toolbar.");
        return;
    }
    UINT id = mKit.CreateUserToolbar(name);
    if (id == 0) {
        Message("No more user toolbars can be created. Delete one first.");
        return;
    }
    // The refill has to come first, since the new toolbar has no row to select until then.
    FillToolbars();
    SelectToolbar(id);
    SetDlgItemText(IDC_NAME, "");
}

void CToolbarCustomizeDlg::OnRename()
{
    UINT bar = SelectedToolbar();
    if (mKit.UserToolbarNumber(bar) < 0)
        return;
    std::string name = GetDlgItemText(IDC_NAME);
    // On failure the typed name stays in the box for correction; it is cleared only after a
    // successful rename.
    if (!mKit.RenameUserToolbar(bar, name)) {
        Message("Please type a name for the toolbar.");
        return;
    }
    FillToolbars();
    SetDlgItemText(IDC_NAME, "");
}

void CToolbarCustomizeDlg::OnDelete()
{
    UINT bar = SelectedToolbar();
    if (mKit.UserToolbarNumber(bar) < 0)
        return;
    mKit.DeleteUserToolbar(bar);
    // The deleted id is no longer found, so the selection moves to the first toolbar.
    FillToolbars();
}

void CToolbarCustomizeDlg::OnReset()
{
    UINT bar = SelectedToolbar();
    if (bar == 0)
        return;
    mKit.ResetToolbar(bar);
    // A reset can show a hidden listed toolbar again or empty a user one, so both check marks and
    // buttons are read anew.
    FillToolbars();
}

void CToolbarCustomizeDlg::OnAdd(bool separator)
{
    UINT bar = SelectedToolbar();
    if (mKit.UserToolbarNumber(bar) < 0)
        return;
    // Command 0 is what the kit stores for a separator, so that case needs no selected command.
    UINT command = 0;
    if (!separator) {
        QListWidgetItem* item = mCommands->currentItem();
        if (!item)
            return;
        command = item->data(Qt::UserRole).toUInt();
    }
    if (!mKit.InsertButton(bar, command)) {
        Message("The toolbar cannot take more buttons.");
        return;
    }
    FillButtons();
    // InsertButton was given no index, so the new button is expected at the end and the last row
    // is selected.
    mButtons->setCurrentRow(mButtons->count() - 1);
}

void CToolbarCustomizeDlg::OnRemove()
{
    UINT bar = SelectedToolbar();
    int row = mButtons->currentRow();
    if (mKit.RemoveButton(bar, row))
        FillButtons();
}

void CToolbarCustomizeDlg::OnImageChosen(int index)
{
    UINT bar = SelectedToolbar();
    int row = mButtons ? mButtons->currentRow() : -1;
    if (row < 0 || index < 0)
        return;
    // The entry's data is passed on, not its position: entry 0 gives -1 and entry 3 gives image 2.
    // The button list shows the command's own icon, so it needs no refill.
    mKit.SetButtonImage(bar, row, mImage->itemData(index).toInt());
}
