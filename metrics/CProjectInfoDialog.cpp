/*
 * Edits a project's properties on several pages chosen from a tree, working on a copy.
 * SProjectInfo takes the values from CProjectStorage, every page gets a pointer to that one copy,
 * and Apply writes it back. A page is stored when it is left, so Apply has only the current page
 * to store first. The tree and the previous and next commands both lead to HidePage and then
 * ShowPage, after which m_current is updated. The last page and the expanded tree items are held
 * in globals, so the next dialog can start from them.
 */
#include "metrics/CProjectInfoDialog.h"

#include <algorithm>

#include "app/StringTable.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CProjectStorage.h"
#include "metrics/CProjectInfoPages.h"
#include "metrics/PageKeys.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/CTreeCtrl.h"
#include "ui/controls/ControlPictures.h"

int gLastProjectInfoPage = 0;

namespace
{
constexpr UINT kIdApply = 3;
constexpr UINT kIdTitle = 1474;
constexpr UINT kIdTree = 1920;
constexpr UINT kIdPageFrame = 1921;
constexpr UINT kIdNext = 1949;
constexpr UINT kIdPrevious = 1950;
constexpr UINT kIdPageTitle = 1171;
constexpr int kTopItems = 64;
// Indexed by the position of a top-level tree item; written by OnOK and read by OnInitDialog.
int gExpanded[kTopItems] = {};

// The page table: string id, its built-in text (tree level, then the text).
const struct
{
    int stringId;
    const char* text;
} kPageTable[] = {{50093, "0General"}, {50094, "0Version"}, {50095, "0Comments"}, {50096, "0Extra properties"}};

// The caller owns the new page, which works on values directly, so values must outlive it. An id
// without a page gives null.
CProjectInfoPage* CreatePage(int stringId, SProjectInfo* values)
{
    switch (stringId)
    {
    case 50093: return new CPI_Names(values);
    case 50094: return new CPI_Version(values);
    case 50095: return new CPI_Comments(values);
    case 50096: return new CPI_Properties(values);
    default: return nullptr;
    }
}
} // namespace

// ---- values

void SProjectInfo::LoadFrom(const CProjectStorage& s)
{
    // Some names differ between the two sides, such as createdBy and foundry, or release and
    // versMajor. A field added here needs its counterpart in StoreInto, or an edit to it is lost.
    project = s.project;
    createdBy = s.foundry;
    copyright = s.copyright;
    notice = s.notice;
    shortVersion = s.version;
    longVersion = s.longVersion;
    release = s.versMajor;
    revision = s.versMinor;
    fix = s.versFix;
    stage = s.versStage;
    stageNumber = s.versBuild;
    countryCode = s.countryCode;
    comments = s.GetCommentLines();
    properties = s.GetPropertyLines();
}

void SProjectInfo::StoreInto(CProjectStorage& s) const
{
    s.project = project;
    s.foundry = createdBy;
    s.copyright = copyright;
    s.notice = notice;
    s.version = shortVersion;
    s.longVersion = longVersion;
    s.versMajor = release;
    s.versMinor = revision;
    s.versFix = fix;
    s.versStage = stage;
    s.versBuild = stageNumber;
    s.countryCode = countryCode;
    // The old lines are removed first, so that lines the user deleted do not remain in the
    // project.
    s.RemoveAllComments();
    for (const std::string& line : comments)
        s.AddCommentLine(line);
    s.RemoveAllProperties();
    for (const std::string& line : properties)
        s.SetPropertyLine(line);
}

void SProjectInfo::Conform()
{
    // Release 1, revision 2, fix 0, stage 2 and stage number 3 give "1.2a3"; with fix 4 it is
    // "1.2.4a3".
    shortVersion = std::to_string(release) + "." + std::to_string(revision);
    if (fix != 0)
        shortVersion += "." + std::to_string(fix);
    static const char kLetters[] = {'d', 'a', 'b', 'r'};
    // A stage outside 1 to 4 adds no suffix, and neither does stage 4 with number 0. This test
    // also keeps the index into kLetters in range.
    if (stage >= 1 && stage <= 4 && !(stage == 4 && stageNumber == 0))
        shortVersion += kLetters[stage - 1] + std::to_string(stageNumber);
    longVersion = shortVersion + " \xC2\xA9 " + copyright;
}

std::vector<std::string> SplitInfoLines(const std::string& text)
{
    std::vector<std::string> out;
    std::string piece;
    // The added CR flushes the last piece. CR LF leaves an empty piece between its two characters,
    // which is dropped like any empty line: "a", CR LF, CR LF, "b" gives "a" and "b".
    for (char c : text + "\r")
    {
        if (c == '\r' || c == '\n')
        {
            if (!piece.empty())
                out.push_back(piece);
            piece.clear();
        }
        else
            piece += c;
    }
    return out;
}

// ---- the dialog

BEGIN_MESSAGE_MAP(CProjectInfoBaseDlg, CDialog)
ON_BN_CLICKED(kIdApply, OnApply)
ON_BN_CLICKED(kIdPrevious, OnPreviousPage)
ON_BN_CLICKED(kIdNext, OnNextPage)
ON_NOTIFY(TVN_SELCHANGED, kIdTree, OnSelChangedTree)
END_MESSAGE_MAP()

CProjectInfoBaseDlg::CProjectInfoBaseDlg(CProjectStorage* project, CFamilyDocument* document, CWnd* parent)
    : CDialog(IDD_PROJECT_INFO, parent), m_project(project), m_document(document)
{
    // The templates must be registered before a dialog or page window is created from them.
    RegisterProjectInfoTemplates();
    if (m_project)
        m_values.LoadFrom(*m_project);
}

CProjectInfoBaseDlg::~CProjectInfoBaseDlg()
{
    // The key handler goes first because its callbacks use this dialog and its pages.
    m_keys.reset();
    for (CProjectInfoPage* page : m_pages)
    {
        if (page->IsWindow())
            page->DestroyWindow();
        delete page;
    }
}

// Null if the control does not exist or is not a tree, so callers test the result.
CTreeCtrl* CProjectInfoBaseDlg::Tree() const { return dynamic_cast<CTreeCtrl*>(GetDlgItem(kIdTree)); }

CProjectInfoPage* CProjectInfoBaseDlg::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int CProjectInfoBaseDlg::GetCurrentPage() const { return m_current; }

void CProjectInfoBaseDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdTitle, m_title);
}

void CProjectInfoBaseDlg::EnableApply(bool on)
{
    if (CWnd* apply = GetDlgItem(kIdApply))
        apply->EnableWindow(on ? TRUE : FALSE);
}

bool CProjectInfoBaseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetControlPicture(this, kIdPrevious, kPreviousPagePicture, "Previous page");
    SetControlPicture(this, kIdNext, kNextPagePicture, "Next page");
    CTreeCtrl* tree = Tree();
    HTREEITEM lastTop = TVI_ROOT, remembered = nullptr;
    for (const auto& row : kPageTable)
    {
        CProjectInfoPage* page = CreatePage(row.stringId, &m_values);
        if (!page)
            continue;
        const char* loaded = LoadAppString(row.stringId);
        // The first character is the tree level and the rest is the label: "0General" is a
        // top-level item "General", while a text starting with '1' goes under the last top-level
        // item. An empty or absent string resource falls back to the built-in text.
        const std::string text = loaded && *loaded ? loaded : row.text;
        const std::string label = text.empty() ? std::string() : text.substr(1);
        HTREEITEM parent = !text.empty() && text[0] == '1' ? lastTop : TVI_ROOT;
        HTREEITEM item = tree ? tree->InsertItem(label.c_str(), parent, TVI_LAST) : nullptr;
        if (parent == TVI_ROOT && item)
            lastTop = item;
        // The index counts created pages, not table rows, so the item data still matches m_pages
        // if a row is skipped. m_items gets an entry even for a null item, to stay parallel to
        // m_pages.
        const int index = GetPageCount();
        if (tree && item)
            tree->SetItemData(item, DWORD_PTR(index));
        if (index == gLastProjectInfoPage)
            remembered = item;
        m_pages.push_back(page);
        m_items.push_back(item);
    }
    // The remembered index is checked against the pages that were really created.
    if (gLastProjectInfoPage < 0 || gLastProjectInfoPage >= GetPageCount())
        gLastProjectInfoPage = 0;
    m_current = gLastProjectInfoPage;
    ShowPage(m_current);
    // m_current is already set, so a selection notice for this item finds nothing to change in
    // OnSelChangedTree.
    if (tree && remembered)
        tree->SelectItem(remembered);
    SetWindowText("Properties of Project: " + (m_project ? m_project->project : std::string("Untitled")));
    if (tree)
    {
        int top = 0;
        for (HTREEITEM item = tree->GetRootItem(); item && top < kTopItems; item = tree->GetNextSiblingItem(item), ++top)
            if (gExpanded[top])
                tree->Expand(item, TVE_EXPAND);
    }
    EnableApply(false);
    CPageKeys::SPageKeysLink keys;
    keys.dialog = this;
    keys.nextCommand = kIdNext;
    keys.previousCommand = kIdPrevious;
    keys.tree = [this]() -> CWnd* { return Tree(); };
    keys.hasPage = [this] { return GetPage(m_current) && GetPage(m_current)->IsWindow(); };
    keys.focusPage = [this] {
        if (CProjectInfoPage* page = GetPage(m_current))
            FocusFirstPageControl(*page);
    };
    m_keys = std::make_unique<CPageKeys>(std::move(keys));
    return true;
}

void CProjectInfoBaseDlg::ReloadPages()
{
    // Values not yet applied are overwritten by those of the project. Pages without a window need
    // no refresh, because they load when they are created.
    if (m_project)
        m_values.LoadFrom(*m_project);
    for (CProjectInfoPage* page : m_pages)
        if (page->IsWindow())
        {
            page->Load();
            page->ShowValues();
        }
}

void CProjectInfoBaseDlg::ShowPage(int index)
{
    CRect area;
    if (CWnd* frame = GetDlgItem(kIdPageFrame))
    {
        // The frame's rectangle comes in screen coordinates, but the page is a child of the dialog
        // and is placed in client coordinates.
        frame->GetWindowRect(&area);
        ScreenToClient(&area);
    }
    m_title.clear();
    if (CProjectInfoPage* page = GetPage(index))
    {
        const bool existed = page->IsWindow();
        // A page's window is created when it is first shown, and its OnInitDialog loads the
        // values. A page shown again is reloaded below, since the shared values may have changed
        // in the meantime.
        if (!existed && page->Create(page->GetPageTemplateId(), this))
            page->MoveWindow(area);
        if (page->IsWindow())
        {
            page->ShowWindow(SW_SHOW);
            m_title = page->GetDlgItemText(kIdPageTitle);
            if (existed)
            {
                page->Load();
                page->ShowValues();
            }
        }
    }
    // Puts the title taken from the page into the dialog's own title control, or clears it if
    // there is no page.
    UpdateData(FALSE);
    if (CTreeCtrl* tree = Tree())
        tree->SetFocus();
}

bool CProjectInfoBaseDlg::StorePage()
{
    // Two steps: UpdateData moves the controls into the page's members, then Store passes those
    // on. A page that has no window has nothing to store and counts as success.
    CProjectInfoPage* page = GetPage(m_current);
    if (!page || !page->IsWindow())
        return true;
    // A field that fails its check has said so; the page stays.
    if (!page->UpdateData(TRUE))
        return false;
    page->Store();
    return true;
}

bool CProjectInfoBaseDlg::HidePage()
{
    CProjectInfoPage* page = GetPage(m_current);
    if (!page || !page->IsWindow())
        return true;
    // Storing comes before hiding, so a page with a refused field stays visible.
    if (!StorePage())
        return false;
    page->ShowWindow(SW_HIDE);
    return true;
}

void CProjectInfoBaseDlg::OnSelChangedTree(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    CTreeCtrl* tree = Tree();
    HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
    const int index = item ? int(tree->GetItemData(item)) : -1;
    // Selecting the current page's item ends here. This stops the recursion when the code below,
    // or GoToPage, sets the tree selection itself.
    if (index < 0 || index == m_current)
        return;
    if (!HidePage())
    {
        // The tree goes back to the page that is still shown.
        if (m_current >= 0 && size_t(m_current) < m_items.size() && m_items[size_t(m_current)])
            tree->SelectItem(static_cast<HTREEITEM>(m_items[size_t(m_current)]));
        return;
    }
    // HidePage works on m_current, so the new index is set only after the old page has been stored
    // and hidden.
    ShowPage(index);
    m_current = gLastProjectInfoPage = index;
}

void CProjectInfoBaseDlg::GoToPage(int delta)
{
    const int count = GetPageCount();
    if (count <= 0)
        return;
    // Wraps at both ends, and the added count keeps the remainder from being negative. With 4
    // pages, page 0 and delta -1 give 3, and page 3 and delta 1 give 0.
    const int to = ((m_current + delta) % count + count) % count;
    // Checked before the tree is touched, so a refused field leaves the selection where it is.
    if (to != m_current && !StorePage())
        return;
    if (CTreeCtrl* tree = Tree(); tree && m_items[size_t(to)])
    {
        tree->EnsureVisible(static_cast<HTREEITEM>(m_items[size_t(to)]));
        tree->SelectItem(static_cast<HTREEITEM>(m_items[size_t(to)]));
    }
    // Selecting the item normally switches the page through OnSelChangedTree, which makes
    // m_current equal to the target. This branch does the switch if that did not happen, for
    // instance when the page has no tree item.
    if (to != m_current)
    {
        if (!HidePage())
            return;
        ShowPage(to);
        m_current = gLastProjectInfoPage = to;
    }
}

bool CProjectInfoBaseDlg::Apply()
{
    if (!StorePage())
        return false;
    // The copy reaches the project only after the current page has passed its checks; a refused
    // field leaves the project unchanged.
    if (m_project)
        m_values.StoreInto(*m_project);
    if (m_document)
    {
        m_document->InvalidateView();
        m_document->SetModified(true);
    }
    EnableApply(false);
    return true;
}

void CProjectInfoBaseDlg::OnOK()
{
    // OK writes what every page holds, as Apply does; a field that fails
    // its check keeps the dialog open.
    if (!Apply())
        return;
    if (CTreeCtrl* tree = Tree())
    {
        int top = 0;
        // Walks the top-level items in the same order and with the same limit as OnInitDialog, so
        // each position means the same item in both.
        for (HTREEITEM item = tree->GetRootItem(); item && top < kTopItems; item = tree->GetNextSiblingItem(item), ++top)
            gExpanded[top] = (tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) ? 1 : 0;
    }
    EndDialog(IDOK);
}

// ---- the page base

bool CProjectInfoPage::OnInitDialog()
{
    // Filling the controls sends change notices just as typing does. The counter makes WindowProc
    // ignore them, so that opening a page does not enable Apply.
    ++m_writing;
    CPanelDlg::OnInitDialog();
    --m_writing;
    // Load must come before ShowValues, which only moves the page's members into the controls.
    Load();
    ShowValues();
    m_ready = true;
    return true;
}

void CProjectInfoPage::ShowValues()
{
    ++m_writing;
    UpdateData(FALSE);
    --m_writing;
}

LRESULT CProjectInfoPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Until m_ready is set, and while values are being written, commands go straight to the base
    // class.
    if (message == WM_COMMAND && m_ready && !m_writing)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == EN_CHANGE || code == CBN_SELCHANGE)
        {
            // The fields are checked when the page is left or stored, not
            // at every keystroke.
            if (IsWindowVisible())
            {
                if (auto* dialog = dynamic_cast<CProjectInfoBaseDlg*>(GetParent()))
                    dialog->EnableApply(true);
            }
            return 0;
        }
        // A click is passed to OnPageCommand and then still reaches the base class, unlike the
        // change notices above, which end here.
        if (code == BN_CLICKED)
            OnPageCommand(id, code);
    }
    return CPanelDlg::WindowProc(message, wParam, lParam);
}
