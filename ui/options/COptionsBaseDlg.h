#pragma once
// The Options dialog: a tree of pages on the left, the selected page on the
// right, working on a copy of the options record. OK and Apply hand the
// copy to the application and apply it; Cancel after Apply puts the record
// back as it was when the dialog opened.
#include <filesystem>
#include <functional>
#include <string>

#include "app/SAppOptions.h"
#include "core/DYNARRAY.h"
#include "platform/CDialog.h"
#include "platform/CTreeCtrl.h"

class IAppShell;
class CPanelDlg;
class COptionsPage;
class QObject;

// Dialog and control ids.
constexpr UINT IDD_OPTIONS = 27420;
constexpr UINT IDC_OPTIONS_APPLY = 3;
constexpr UINT IDC_OPTIONS_CAPTION = 1474;
constexpr UINT IDC_OPTIONS_TREE = 1920;
constexpr UINT IDC_OPTIONS_PAGE_AREA = 1921;
constexpr UINT IDC_OPTIONS_NEXT = 1949;
constexpr UINT IDC_OPTIONS_PREVIOUS = 1950;
constexpr UINT IDC_OPTIONS_RESET = 1979;
constexpr UINT IDC_OPTIONS_LOAD = 1980;
constexpr UINT IDC_OPTIONS_SAVE = 1981;

// String ids of the dialog's messages.
constexpr int kStrOptionsCannotImport = 138;
constexpr int kStrOptionsReset = 56090;

// The index of the page shown (kept for the process's life; 0 at first).
extern int CurrentOptionsPage;
// One flag per top-level tree item, set from the tree when OK is pressed.
constexpr int kOptionsTreeTopItems = 32;
extern int OptionsTreeExpanded[kOptionsTreeTopItems];

// Runs the Options dialog modally on a copy of the application's options.
void RunOptionsDialog(IAppShell& app);

class COptionsBaseDlg : public CDialog
{
public:
    // One row of the page table: the string whose first character is the
    // tree level and whose rest is the tree text.
    struct SPageRow
    {
        int stringId;
        const char* text; // used when the string table has no such string
    };
    static const SPageRow kPageTable[];
    static const int kPageTableCount;

    COptionsBaseDlg(SAppOptions* options, CWnd* parent = nullptr);
    ~COptionsBaseDlg() override;

    // The page of a string id (the listed pages and four unlisted ones), or null.
    static COptionsPage* CreatePage(int stringId);
    // The row's string: the string table's text, else the built-in one.
    static std::string PageRowText(const SPageRow& row);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnApply();
    void OnPreviousPage();
    void OnNextPage();
    void OnResetOptions();
    void OnLoadOptions();
    void OnSaveOptions();
    void OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult);

    // Ctrl+Tab goes to the next page and Ctrl+Shift+Tab to the previous one;
    // Tab (no Shift) from the tree moves the focus into the shown page.
    // True when the key was used.
    bool PreTranslateKey(UINT vk, bool ctrl, bool shift);

    void ShowPage(int index);
    // False when the page's controls hold a value the exchange refused.
    bool HidePage();
    bool StoreCurrentPage();
    void CommitPages();
    void ReloadPages();

    // Chooses the options file to load (save false) or to save into,
    // starting in the folder; empty when cancelled. Tests replace it.
    using FileChooser = std::function<std::filesystem::path(bool save, const std::filesystem::path& folder)>;
    static void SetFileChooser(FileChooser chooser);

    int GetPageCount() const { return m_pages.count; }
    COptionsPage* GetPage(int index) const;
    HTREEITEM GetPageItem(int index) const;
    // The page index of the selected tree item (-1 when none).
    int GetSelectedPageIndex() const;
    bool IsApplied() const { return m_applied != 0; }
    const SAppOptions& GetBackup() const { return m_backup; }
    CTreeCtrl* Tree() const;

    // Requested page (a page-table string id; -1 none).
    int m_requestedPage = -1;
    std::string m_caption;

protected:
    // One page back or forward in list order, wrapping.
    void GoToPage(int delta);
    void EnableApply(bool enable);

    SAppOptions* m_pOptions;
    SAppOptions m_backup;
    int m_applied = 0;
    DYNARRAY<CPanelDlg*> m_pages;
    DYNARRAY<HTREEITEM> m_treeItems;
    QObject* m_keyFilter = nullptr;

    DECLARE_MESSAGE_MAP()
};
