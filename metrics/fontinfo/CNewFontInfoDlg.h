#pragma once
// The Font Info dialog: a tree of pages over private copies of the records
// the caller passed in an SFontInfoSet. Apply and OK store the current page
// and write back the records that changed (the receiver is told before and
// after, once per copy-back); Cancel writes nothing. A page whose field
// holds no valid value keeps Apply, OK and a page switch from going on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CPropertiesList.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "fontdoc/SFontInfoSet.h"
#include "platform/CDialog.h"
#include "platform/CTreeCtrl.h"

class CTTO_PQ_Core;
class QObject;

constexpr UINT kIdFontInfoDialog = 27462;
constexpr UINT kIdFontInfoTree = 1920;
constexpr UINT kIdFontInfoFilter = 1293;
constexpr UINT kIdFontInfoTitle = 1474;
constexpr UINT kIdFontInfoPrevious = 1950;
constexpr UINT kIdFontInfoNext = 1949;
constexpr UINT kIdFontInfoPlaceholder = 1921;
constexpr UINT kIdFontInfoApply = 3;
constexpr UINT kIdFontInfoUnused = 1947;

// Page types, in tree order.
enum : int32_t
{
    kPageCmap = 1000,
    kPageEncodingMore = 1001,
    kPageCodepages = 1002,
    kPageCopyright = 1003,
    kPageDesigner = 1004,
    kPageUPM = 1005,
    kPageHPSF = 1006,
    kPageFONFNT = 1007,
    kPageIdent = 1008,
    kPageKeyNames = 1009,
    kPageDimensions = 1011,
    kPageNote = 1013,
    kPageProperties = 1014,
    kPageOTNames = 1015,
    kPageAFP = 1016,
    kPageFileLocation = 1017,
    kPageRanges = 1018,
    kPageSuperscript = 1019,
    kPageWidths = 1020,
    kPageVersion = 1021,
    kPageFormat = 1022,
    kPageBlackWhite = 1023,
};

// The records a page type needs in the set.
constexpr uint32_t kNeedNaming = 1;
constexpr uint32_t kNeedStyle = 2;
constexpr uint32_t kNeedFormat = 4;
constexpr uint32_t kNeedDimensions = 8;
constexpr uint32_t kNeedComments = 16;
constexpr uint32_t kNeedProperties = 32;
constexpr uint32_t kNeedHandler = 64;
constexpr uint32_t kNeedThreshold = 128;

struct SFontInfoPageRow
{
    int32_t type;
    const char* label; // the first character is the tree level
    uint32_t needs;
    CTTO_PQ_Core* (*make)(CWnd* parent); // null: this program has no such page
};
// The 22 rows in tree order.
const std::vector<SFontInfoPageRow>& FontInfoPageTable();

class CNewFontInfoDlg : public CDialog
{
public:
    CNewFontInfoDlg(const SFontInfoSet& set, CFontInfoReceiverMixIn* receiver, CWnd* parent = nullptr);
    ~CNewFontInfoDlg() override;

    // Installs the dialog as the font document's Font Info dialog.
    static void Install();
    static void RegisterTemplates();
    // The page type the next opening starts on (-1: the remembered page).
    static void RequestPage(int32_t type);
    // Forgets the remembered page, filter and expansion (tests).
    static void ResetRememberedState();

    intptr_t DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Writes the changed copies into the caller's records; false when
    // nothing had changed.
    bool ApplyToFont();
    // Apply: stores the current page, then ApplyToFont; false when the page
    // refused its values.
    bool OnApply();
    bool PreviousPage();
    bool NextPage();
    // Switches to the page at a list index; false when the current page
    // refused to be left.
    bool SwitchToPage(int32_t index);
    int32_t FindPageOfType(int32_t type) const;
    void ReloadPages();
    void SetFilterType(uint32_t type);

    SFontInfoSet& GetSet() { return m_set; }
    int32_t GetPageCount() const { return int32_t(m_pages.size()); }
    int32_t GetPageType(int32_t index) const { return m_types[size_t(index)]; }
    CTTO_PQ_Core* GetPage(int32_t index) const { return m_pages[size_t(index)].get(); }
    int32_t GetCurrentIndex() const { return m_current; }
    CTTO_PQ_Core* GetCurrentPage() const;
    std::string GetTitleText() const { return m_title; }
    std::string MakeWindowTitle() const;
    CTreeCtrl* GetTree() const;

    CTTO_PQ_Core* CreatePage(int32_t type);
    // Puts the focus on the current page's first control.
    void FocusCurrentPage();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPage(int32_t index);
    bool HidePage();
    bool StoreCurrentPage();
    void ApplyFilter();
    void FillFilter();
    void RememberExpansion();

    // The caller's record pointers (a copy: the records are the caller's).
    SFontInfoSet m_caller;
    CFontInfoReceiverMixIn* m_receiver;
    SFontInfoSet m_set;
    // The copies the pages edit, and the values they started from.
    struct Records;
    std::unique_ptr<Records> m_copies;
    std::unique_ptr<Records> m_original;
    std::vector<std::unique_ptr<CTTO_PQ_Core>> m_pages;
    std::vector<int32_t> m_types;
    std::vector<HTREEITEM> m_items;
    std::vector<uint32_t> m_filterCodes;
    int32_t m_current = -1;
    std::string m_title;
    int32_t m_switching = 0;
    // Ctrl+Tab and Ctrl+Shift+Tab anywhere in the dialog, Tab on the tree.
    std::unique_ptr<QObject> m_keys;
};
