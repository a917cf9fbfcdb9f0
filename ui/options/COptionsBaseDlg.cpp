/*
 * Runs the options dialog: a tree of pages on the left of a shared options record that the pages
 * read from and store to. The pages are created when the dialog opens, but each gets its window
 * only when first shown. Leaving a page validates and stores it, so OK and Apply need to store
 * just the visible one before the record is copied to the application and put into effect. Cancel
 * restores the record saved at opening if Apply was used. The selected page and, after OK, the
 * expanded branches are kept in globals for the next run.
 */
#include "ui/options/COptionsBaseDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>

#include "app/AppShell.h"
#include "app/MessageBoxes.h"
#include "app/StringTable.h"
#include "core/AppServices.h"
#include "platform/CDataExchange.h"
#include "platform/FileDialogs.h"
#include "ui/controls/CPanelDlg.h"
#include "ui/controls/ControlPictures.h"
#include "ui/options/COptionsPageConversion.h"
#include "ui/options/COptionsPageEditor.h"
#include "ui/options/COptionsPageExport.h"
#include "ui/options/COptionsPageFontWindow.h"
#include "ui/options/COptionsPageGeneral.h"
#include "ui/options/OptionsTemplates.h"

namespace fs = std::filesystem;

// An index into the dialog's pages, not a string id. It outlives the dialog, and GetPage accepts a
// value that is out of range by returning null.
int CurrentOptionsPage = 0;
// One flag for each top-level tree item, by position. Changing the order of the top-level rows in
// the page table shifts which branch a flag belongs to.
int OptionsTreeExpanded[kOptionsTreeTopItems] = {};

namespace {
const char kOptionsFilter[] = "Reg files (*.reg)|*.reg|All files (*.*)|*.*||";
const char kProposedOptionsFile[] = "PixmarqueOptions.reg";
const char kPreferencesFolder[] = "Preferences";

// The replacement for the file dialog, empty until SetFileChooser gives one. It is a static inside
// a function, so it is constructed at first use, whichever code asks first.
COptionsBaseDlg::FileChooser& CurrentFileChooser()
{
    static COptionsBaseDlg::FileChooser chooser;
    return chooser;
}

fs::path RunOptionsFileDialog(bool save, const fs::path& folder)
{
    CWnd* owner = AfxGetMainWnd();
    QFileDialog dialog(owner ? owner->GetSafeHwnd() : nullptr);
    dialog.setWindowTitle(save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    dialog.setNameFilter(QString::fromStdString(ConvertFileFilter(kOptionsFilter)));
    dialog.setDefaultSuffix(QStringLiteral("reg"));
    if (!folder.empty())
        dialog.setDirectory(QString::fromStdString(folder.string()));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(QString::fromLatin1(kProposedOptionsFile));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // An empty path stands for a cancelled dialog, and the load and save commands stop on it
    // without a message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return fs::path(dialog.selectedFiles().front().toStdString());
}

fs::path ChooseOptionsFile(bool save)
{
    fs::path folder;
    // Without a remembered directory the folder stays empty and the file dialog picks its own
    // starting place.
    if (const char* remembered = GetProfileDirectory(kPreferencesFolder))
        folder = remembered;
    return CurrentFileChooser() ? CurrentFileChooser()(save, folder) : RunOptionsFileDialog(save, folder);
}

// The application's options record (the program's first record without one).
SAppOptions* ApplicationOptions()
{
    if (IAppShell* app = IAppShell::Get())
        return &app->Options();
    return SAppOptions::Current();
}

void ApplyApplicationOptions()
{
    if (IAppShell* app = IAppShell::Get())
        app->ApplyOptions();
}

// Pre-translates the keys of every window inside the dialog.
class OptionsKeyFilter : public QObject
{
public:
    explicit OptionsKeyFilter(COptionsBaseDlg* dialog) : mDialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application object and so sees events of other windows too. It
        // passes on whatever isn't a Tab press inside this dialog; returning true would swallow
        // the event.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* dialog = mDialog->GetSafeHwnd();
        if (!widget || !dialog || (widget != dialog && !dialog->isAncestorOf(widget)))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
        // Qt reports Shift+Tab as Key_Backtab, so that key counts as Tab with Shift even when the
        // modifier is not set.
        const bool shift = (key->modifiers() & Qt::ShiftModifier) != 0 || key->key() == Qt::Key_Backtab;
        return mDialog->PreTranslateKey(VK_TAB, ctrl, shift);
    }

private:
    COptionsBaseDlg* mDialog;
};
} // namespace

// ---- The page table

const COptionsBaseDlg::SPageRow COptionsBaseDlg::kPageTable[] = {
    {1209, "0General"},
    {1201, "1Other options"},
    {1202, "0Font Window"},
    {1211, "1View"},
    {1212, "1Drag & drop"},
    {1203, "0Glyph and Image Window"},
    {1214, "1Canvas and Dimensions"},
    {1204, "0Bitmap Pasting"},
    {1205, "0Import"},
    {1208, "0Export"},
    {1218, "1BDF/ABF"},
    {1216, "1OpenType SBIT"},
    {1217, "1Lumiglyph"},
    {1219, "1HP Soft Font"},
    {1206, "0Image to Font Conversion"},
    {1207, "0Outline Font Editor"},
};
const int COptionsBaseDlg::kPageTableCount = int(sizeof(kPageTable) / sizeof(kPageTable[0]));

// The first character of the text is the tree level and the rest is the label. A string resource
// replaces the built-in text whole, so it has to begin with the level digit as well.
std::string COptionsBaseDlg::PageRowText(const SPageRow& row)
{
    const char* text = LoadAppString(row.stringId);
    return (text && *text) ? std::string(text) : std::string(row.text);
}

// The caller owns the new page. An unknown id gives null and OnInitDialog skips the row, so page
// indexes count the pages created and not the rows of the table.
COptionsPage* COptionsBaseDlg::CreatePage(int stringId)
{
    switch (stringId) {
    case 1209: return new CGeneralInterfaceOptionsPage;
    case 1201: return new CGeneralOptionsPage;
    case 1210: return new CGeneralWindowsOptionsPage;
    case 1202: return new CFontChartOptionsPage;
    case 1211: return new CFontChartViewOptionsPage;
    case 1212: return new CFontChartDDOptionsPage;
    case 1203: return new CEditorOptionsPage;
    case 1213: return new CEditorTransparencyOptionsPage;
    case 1214: return new CEditorCanvasOptionsPage;
    case 1204: return new CPastingOptionsPage;
    case 1220: return new CPastingMappingOptionsPage;
    case 1205: return new CFontsImportOptionsPage;
    case 1208: return new CGeneralExportOptionsPage;
    case 1218: return new CFontsExportBDFOptionsPage;
    case 1216: return new CFontsExportTTOptionsPage;
    case 1217: return new CFontsExportLMGOptionsPage;
    case 1219: return new CFontsExportHPSFOptionsPage;
    case 1215: return new CFontsExportSuitcaseOptionsPage;
    case 1206: return new CImageImportOptionsPage;
    case 1207: return new CKVServerOptionsPage;
    default: return nullptr;
    }
}

// ---- The dialog

BEGIN_MESSAGE_MAP(COptionsBaseDlg, CDialog)
ON_BN_CLICKED(IDC_OPTIONS_APPLY, OnApply)
ON_BN_CLICKED(IDC_OPTIONS_PREVIOUS, OnPreviousPage)
ON_BN_CLICKED(IDC_OPTIONS_NEXT, OnNextPage)
ON_BN_CLICKED(IDC_OPTIONS_RESET, OnResetOptions)
ON_BN_CLICKED(IDC_OPTIONS_LOAD, OnLoadOptions)
ON_BN_CLICKED(IDC_OPTIONS_SAVE, OnSaveOptions)
ON_NOTIFY(TVN_SELCHANGED, IDC_OPTIONS_TREE, OnSelChangedTree)
END_MESSAGE_MAP()

COptionsBaseDlg::COptionsBaseDlg(SAppOptions* options, CWnd* parent)
    : CDialog(IDD_OPTIONS, parent), m_pOptions(options), m_backup(*options)
{
    // The templates are registered before any dialog or page window is created from them.
    RegisterOptionsTemplates();
    m_pages.Init();
    m_treeItems.Init();
}

COptionsBaseDlg::~COptionsBaseDlg()
{
    // The key filter calls into this dialog, so it is taken off the application before anything
    // else is torn down.
    if (m_keyFilter) {
        qApp->removeEventFilter(m_keyFilter);
        delete m_keyFilter;
    }
    for (int32_t i = 0; i < m_pages.count; ++i) {
        CPanelDlg* page = *m_pages.Slot(i);
        if (!page)
            continue;
        // A page's window is destroyed while the page object still exists, and the pages are
        // deleted before the array that holds their pointers is freed.
        if (page->IsWindow())
            page->DestroyWindow();
        delete page;
    }
    m_pages.Free();
    m_treeItems.Free();
}

void COptionsBaseDlg::SetFileChooser(FileChooser chooser) { CurrentFileChooser() = std::move(chooser); }

COptionsPage* COptionsBaseDlg::GetPage(int index) const
{
    if (index < 0 || index >= m_pages.count)
        return nullptr;
    return static_cast<COptionsPage*>(*m_pages.Slot(index));
}

HTREEITEM COptionsBaseDlg::GetPageItem(int index) const
{
    if (index < 0 || index >= m_treeItems.count)
        return nullptr;
    return *m_treeItems.Slot(index);
}

CTreeCtrl* COptionsBaseDlg::Tree() const { return dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_OPTIONS_TREE)); }

int COptionsBaseDlg::GetSelectedPageIndex() const
{
    CTreeCtrl* tree = Tree();
    HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
    if (!item)
        return -1;
    // The item data is the page index that OnInitDialog stored, so the tree order and the page
    // order need not be compared. Without a tree or a selection the result is -1.
    return int(tree->GetItemData(item));
}

void COptionsBaseDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OPTIONS_CAPTION, m_caption);
}

void COptionsBaseDlg::EnableApply(bool enable)
{
    if (CWnd* apply = GetDlgItem(IDC_OPTIONS_APPLY))
        apply->EnableWindow(enable ? TRUE : FALSE);
}

bool COptionsBaseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The backup is taken again here, as the record may have changed between construction and
    // opening. OnCancel goes back to this state.
    m_backup = *m_pOptions;
    m_applied = 0;

    // The image buttons.
    struct SImageButton
    {
        UINT id;
        UINT picture;
        const char* tip;
    };
    const SImageButton buttons[] = {
        {IDC_OPTIONS_NEXT, 489, "Next page"},
        {IDC_OPTIONS_PREVIOUS, 490, "Previous page"},
        {IDC_OPTIONS_RESET, 475, "Reset options to defaults"},
        {IDC_OPTIONS_LOAD, 486, "Load options from file"},
        {IDC_OPTIONS_SAVE, 485, "Save options to file"},
    };
    for (const SImageButton& b : buttons)
        SetControlPicture(this, b.id, b.picture, b.tip);

    // The pages and their tree.
    CTreeCtrl* tree = Tree();
    HTREEITEM lastTop = TVI_ROOT, lastLevel1 = TVI_ROOT, remembered = nullptr;
    for (int row = 0; row < kPageTableCount; ++row) {
        COptionsPage* page = CreatePage(kPageTable[row].stringId);
        if (!page)
            continue;
        page->SetOptions(m_pOptions);
        page->LoadFromOptions();
        std::string text = PageRowText(kPageTable[row]);
        const char level = text.empty() ? '0' : text[0];
        std::string label = text.empty() ? std::string() : text.substr(1);
        // The level digit picks the parent from the rows before it: "0Font Window" goes to the
        // root, and "1View" after it goes below Font Window. Rows therefore have to stand directly
        // after their parent's group.
        HTREEITEM parent = level == '0' ? TVI_ROOT : level == '1' ? lastTop : lastLevel1;
        HTREEITEM item = tree ? tree->InsertItem(label.c_str(), parent, TVI_LAST) : nullptr;
        if (level == '0')
            lastTop = item ? item : TVI_ROOT;
        else if (level == '1')
            lastLevel1 = item ? item : TVI_ROOT;
        // Taken before the page is stored, so it is the slot the page is about to get. Pages and
        // tree items are stored under the same index, also when the item is null.
        const int index = m_pages.count;
        if (tree && item)
            tree->SetItemData(item, DWORD_PTR(index));
        // The requested page is a string id, with -1 for none. It wins over the page remembered
        // from the last run, wherever the two stand in the table.
        if (m_requestedPage != -1 && m_requestedPage == kPageTable[row].stringId) {
            CurrentOptionsPage = index;
            remembered = item;
        } else if (index == CurrentOptionsPage) {
            remembered = item;
        }
        *m_pages.At(index) = page;
        *m_treeItems.At(index) = item;
    }

    // The page is shown before its item is selected. A selection notice then finds the index equal
    // to CurrentOptionsPage and does not switch again.
    ShowPage(CurrentOptionsPage);
    if (tree) {
        if (remembered)
            tree->SelectItem(remembered);
        int top = 0;
        for (HTREEITEM item = tree->GetRootItem(); item && top < kOptionsTreeTopItems;
             item = tree->GetNextSiblingItem(item), ++top)
            if (OptionsTreeExpanded[top])
                tree->Expand(item, TVE_EXPAND);
    }
    EnableApply(false);

    // One filter serves the dialog for its whole life, so opening the same object again doesn't
    // install a second one.
    if (!m_keyFilter) {
        m_keyFilter = new OptionsKeyFilter(this);
        qApp->installEventFilter(m_keyFilter);
    }
    return true;
}

void COptionsBaseDlg::ShowPage(int index)
{
    CRect area;
    if (CWnd* placeholder = GetDlgItem(IDC_OPTIONS_PAGE_AREA)) {
        placeholder->GetWindowRect(&area);
        // A child window is placed in its parent's client coordinates, while GetWindowRect gives
        // screen ones.
        ScreenToClient(&area);
    }
    m_caption.clear();
    if (COptionsPage* page = GetPage(index)) {
        // Remembered before Create, since IsWindow is true afterwards in both cases. Only a window
        // that was there before is refilled from the record, because other commands may have
        // changed the record while it was hidden.
        const bool existed = page->IsWindow();
        if (!existed && page->Create(page->GetPageTemplateId(), this))
            page->MoveWindow(area);
        if (page->IsWindow()) {
            page->ShowWindow(SW_SHOW);
            m_caption = page->GetDlgItemText(IDC_OPTIONS_PAGE_CAPTION);
            if (existed) {
                page->LoadFromOptions();
                page->LoadControls();
            }
        }
    }
    // Writes the new caption to its control through DoDataExchange. It runs for a missing page
    // too, which clears the caption.
    UpdateData(FALSE);
    if (CTreeCtrl* tree = Tree())
        tree->SetFocus();
}

bool COptionsBaseDlg::HidePage()
{
    COptionsPage* page = GetPage(CurrentOptionsPage);
    if (!page || !page->IsWindow())
        return true;
    // A value that fails validation stops here, before anything is stored or hidden, so the
    // callers have to give up the page change. A page without a window has nothing to store and
    // counts as hidden.
    if (!page->UpdateData(TRUE))
        return false;
    page->StoreToOptions();
    page->OnPageHidden();
    page->ShowWindow(SW_HIDE);
    return true;
}

// Does the storing half of HidePage and leaves the page visible. The other pages were stored when
// they were left.
bool COptionsBaseDlg::StoreCurrentPage()
{
    COptionsPage* page = GetPage(CurrentOptionsPage);
    if (!page || !page->IsWindow())
        return true;
    if (!page->UpdateData(TRUE))
        return false;
    page->StoreToOptions();
    return true;
}

void COptionsBaseDlg::CommitPages()
{
    for (int i = 0; i < m_pages.count; ++i)
        if (COptionsPage* page = GetPage(i))
            if (page->IsWindow())
                page->OnOptionsCommitted();
    if (SAppOptions* target = ApplicationOptions())
        if (target != m_pOptions)
            target->CopyFrom(*m_pOptions);
}

void COptionsBaseDlg::ReloadPages()
{
    // Every page takes the record again, also one whose window comes later,
    // so that a page first shown after a reset or load shows the new values.
    for (int i = 0; i < m_pages.count; ++i)
        if (COptionsPage* page = GetPage(i)) {
            page->SetOptions(m_pOptions);
            page->LoadFromOptions();
            page->LoadControls();
        }
}

void COptionsBaseDlg::OnSelChangedTree(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const int index = GetSelectedPageIndex();
    // Also ends the repeated notice that arises when the selection is put back after a refused
    // page change below.
    if (index < 0 || index == CurrentOptionsPage)
        return;
    if (!HidePage()) {
        // The shown page keeps a bad value: it stays.
        if (CTreeCtrl* tree = Tree())
            if (HTREEITEM item = GetPageItem(CurrentOptionsPage))
                tree->SelectItem(item);
        return;
    }
    ShowPage(index);
    CurrentOptionsPage = index;
}

void COptionsBaseDlg::GoToPage(int delta)
{
    const int count = m_pages.count;
    if (count <= 0)
        return;
    int from = GetSelectedPageIndex();
    if (from < 0)
        from = CurrentOptionsPage;
    // Wraps at both ends: with 16 pages, going back from 0 gives (-1 % 16 + 16) % 16 = 15. Adding
    // count is needed because % keeps the negative sign.
    const int to = ((from + delta) % count + count) % count;
    if (CTreeCtrl* tree = Tree())
        if (HTREEITEM item = GetPageItem(to)) {
            tree->SelectItem(item);
            tree->EnsureVisible(item);
        }
    // Selecting the item normally switches the page through OnSelChangedTree, and then the two are
    // already equal. This block does the switch when there is no tree or no notice came.
    if (to != CurrentOptionsPage) {
        if (!HidePage())
            return;
        ShowPage(to);
        CurrentOptionsPage = to;
    }
}

void COptionsBaseDlg::OnPreviousPage() { GoToPage(-1); }

void COptionsBaseDlg::OnNextPage() { GoToPage(1); }

// Returns true when the key has been used up. Ctrl+Tab and Ctrl+Shift+Tab change the page from
// anywhere in the dialog, while plain Tab is only handled when the tree has the focus; the rest is
// left to Qt.
bool COptionsBaseDlg::PreTranslateKey(UINT vk, bool ctrl, bool shift)
{
    if (vk != VK_TAB)
        return false;
    if (ctrl) {
        if (shift)
            OnPreviousPage();
        else
            OnNextPage();
        return true;
    }
    if (shift)
        return false;
    CTreeCtrl* tree = Tree();
    COptionsPage* page = GetPage(CurrentOptionsPage);
    QWidget* treeWidget = tree ? tree->GetSafeHwnd() : nullptr;
    QWidget* pageWidget = (page && page->IsWindow() && page->IsWindowVisible()) ? page->GetSafeHwnd() : nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!treeWidget || !pageWidget || !focus || (focus != treeWidget && !treeWidget->isAncestorOf(focus)))
        return false;
    // The page's first control that takes the focus by Tab.
    for (QWidget* w = pageWidget->nextInFocusChain(); w && w != pageWidget; w = w->nextInFocusChain())
        if (pageWidget->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(pageWidget) &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    // A page without such a control takes the focus itself, and the key still counts as handled.
    pageWidget->setFocus(Qt::TabFocusReason);
    return true;
}

void COptionsBaseDlg::OnOK()
{
    // A refused value keeps the dialog open with nothing committed.
    if (!StoreCurrentPage())
        return;
    CommitPages();
    if (CTreeCtrl* tree = Tree()) {
        int top = 0;
        // The branches are read while the tree window still exists, before the base class closes
        // the dialog. Only OK does this, so Cancel keeps the earlier state.
        for (HTREEITEM item = tree->GetRootItem(); item && top < kOptionsTreeTopItems;
             item = tree->GetNextSiblingItem(item), ++top)
            OptionsTreeExpanded[top] = (tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) ? 1 : 0;
    }
    // Comes after CommitPages, because the application applies its own record, which has to hold
    // the new values by then.
    ApplyApplicationOptions();
    CDialog::OnOK();
}

void COptionsBaseDlg::OnApply()
{
    if (!GetPage(CurrentOptionsPage))
        return;
    if (!StoreCurrentPage())
        return;
    CommitPages();
    // Tells OnCancel that the application's record has changed. The backup is not renewed, so
    // Cancel after Apply goes back to the state at opening and not to the last Apply.
    m_applied = 1;
    ApplyApplicationOptions();
    EnableApply(false);
}

void COptionsBaseDlg::OnCancel()
{
    // Until Apply is used the edits are only in the dialog's record, so there is nothing to undo
    // in the application.
    if (m_applied) {
        if (SAppOptions* target = ApplicationOptions())
            target->CopyFrom(m_backup);
        ApplyApplicationOptions();
    }
    CDialog::OnCancel();
}

void COptionsBaseDlg::OnResetOptions()
{
    if (ShowMessageBoxId(0, kStrOptionsReset, kStrCaption, kMbYesNo | kMbIconExclamation) != kIdOk)
        return;
    // Only the dialog's record gets the defaults; the application follows with OK or Apply. The
    // pages have to be reloaded, or storing the visible one would write its old values back.
    m_pOptions->SetDefaults();
    ReloadPages();
    EnableApply(GetPage(CurrentOptionsPage) != nullptr);
}

void COptionsBaseDlg::OnLoadOptions()
{
    const fs::path file = ChooseOptionsFile(false);
    if (file.empty())
        return;
    // The folder is remembered before the file is read, so it is kept even when the import fails.
    SaveProfileDirectory(file, kPreferencesFolder);
    IAppShell* app = IAppShell::Get();
    if (app && app->LoadSettingsFile(file)) {
        // The record is read after LoadSettingsFile has succeeded and before the cache is freed.
        // Running without an application shell ends in the same message as a file that can't be
        // loaded.
        m_pOptions->Load(app->ProfileApp());
        app->FreeSettingsCache();
        ReloadPages();
        EnableApply(GetPage(CurrentOptionsPage) != nullptr);
    } else {
        ShowMessageBoxId(0, kStrOptionsCannotImport, kStrCaption, kMbOk | kMbIconStop);
    }
}

void COptionsBaseDlg::OnSaveOptions()
{
    const fs::path file = ChooseOptionsFile(true);
    if (file.empty())
        return;
    SaveProfileDirectory(file, kPreferencesFolder);
    IAppShell* app = IAppShell::Get();
    if (!app || !app->ExportSettingsFile(file))
        return;
    StoreCurrentPage();
    // Writes the dialog's record and so includes changes not yet applied. It has to run between
    // ExportSettingsFile and CloseSettingsExport.
    m_pOptions->Save(app->ProfileApp());
    app->CloseSettingsExport();
}

// ---- The command

void RunOptionsDialog(IAppShell& app)
{
    // The dialog edits this copy, so the application's options change only through CommitPages. It
    // is declared before the dialog, which keeps a pointer to it, and so outlives it.
    SAppOptions working(app.Options());
    COptionsBaseDlg dialog(&working, app.ProfileApp().m_pMainWnd);
    dialog.DoModal();
}
