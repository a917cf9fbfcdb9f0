#pragma once
// "Project Info": the names, version, comments and extra property lines of a
// font project, on four pages beside a tree. The pages edit a copy of the
// project's values; OK and Apply write the copy into the project and mark
// its document modified, Cancel writes nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CDialog.h"
#include "platform/ControlNotify.h"
#include "ui/controls/CPanelDlg.h"

class CFamilyDocument;
class CPageKeys;
class CProjectStorage;
class CTreeCtrl;

constexpr UINT IDD_PROJECT_INFO = 354;

// The values the dialog edits.
struct SProjectInfo
{
    std::string project, createdBy, copyright, notice, shortVersion, longVersion;
    int32_t release = 0, revision = 0, fix = 0, stage = 0, stageNumber = 0, countryCode = 0;
    std::vector<std::string> comments, properties;

    void LoadFrom(const CProjectStorage& storage);
    void StoreInto(CProjectStorage& storage) const;
    // The short and long version strings from the numbers, the stage and the copyright.
    void Conform();
};

// Splits a page's text at line breaks, without the empty pieces.
std::vector<std::string> SplitInfoLines(const std::string& text);

class CProjectInfoPage : public CPanelDlg
{
public:
    CProjectInfoPage(UINT templateId, SProjectInfo* values)
        : CPanelDlg(templateId), m_values(values), m_templateId(templateId)
    {
    }
    UINT GetPageTemplateId() const { return m_templateId; }
    // Between the copy of the project's values and the page's own fields.
    virtual void Load() = 0;
    virtual void Store() = 0;
    // Transfers the fields to the controls (their change notices are not edits).
    void ShowValues();
    bool OnInitDialog() override;
    // Enter and Escape inside a page act on the dialog.
    void OnOK() override { SendToHostDialog(*this, IDOK); }
    void OnCancel() override { SendToHostDialog(*this, IDCANCEL); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnPageCommand(UINT id, UINT code) { (void)id, (void)code; }
    SProjectInfo* m_values;
    UINT m_templateId = 0;
    bool m_ready = false;
    int m_writing = 0;
};

class CProjectInfoBaseDlg : public CDialog
{
public:
    // The project may be null (the pages then show empty values).
    CProjectInfoBaseDlg(CProjectStorage* project, CFamilyDocument* document, CWnd* parent = nullptr);
    ~CProjectInfoBaseDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void ShowPage(int index);
    // False when a field of the page fails its check (its message shown).
    bool HidePage();
    bool StorePage();
    void GoToPage(int delta);
    // Every page that has its window shows the project's values again (the
    // pages' unstored edits are dropped).
    void ReloadPages();
    bool Apply();
    // Called by the pages when the user edits them.
    void EnableApply(bool on);

    int GetPageCount() const { return int(m_pages.size()); }
    CProjectInfoPage* GetPage(int index) const;
    int GetCurrentPage() const;
    const SProjectInfo& Values() const { return m_values; }
    CTreeCtrl* Tree() const;

    void OnApply() { Apply(); }
    void OnPreviousPage() { GoToPage(-1); }
    void OnNextPage() { GoToPage(1); }
    void OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    CProjectStorage* m_project;
    CFamilyDocument* m_document;
    SProjectInfo m_values;
    std::vector<CProjectInfoPage*> m_pages;
    std::vector<void*> m_items;
    std::string m_title;
    int m_current = -1;
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages.
    std::unique_ptr<CPageKeys> m_keys;

    DECLARE_MESSAGE_MAP()
};

// The page shown last by any Project Info dialog (0 at first).
extern int gLastProjectInfoPage;

void RegisterProjectInfoTemplates();
