/*
 * Runs the paged font information dialog on private copies of the font's records. The constructor
 * makes two: pages edit one through m_set, the other stays as the baseline. Controls are stored in
 * the working copy when a page is left, applied or confirmed, and ApplyToFont writes the records
 * that differ from the baseline to the caller's. m_pages, m_types and m_items share one index, and
 * file-level variables carry page, filter and expansion to the next opening. Tree selections made
 * by code must raise m_switching, or WindowProc takes them for the user's.
 */
#include "metrics/fontinfo/CNewFontInfoDlg.h"

#include "app/AppShell.h"
#include "core/CStorageManager.h"
#include "core/LHandleStream.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "metrics/PageKeys.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/ControlPictures.h"

namespace
{
// What outlives one opening: the page, the filter, the expanded top-level
// items and the page the next opening asks for.
int32_t sCurrentPage = 0;
// 0 is "All target formats"; a larger n stands for m_filterCodes[n - 1].
int32_t sFilterSelection = 0;
// One flag for each top-level item, in tree order. Items are matched by position, not by name.
std::vector<int32_t> sExpanded;
// A page type, not an index; -1 when no page is asked for.
int32_t sRequestedPage = -1;

// The stream form of a record, to see whether a copy differs.
template <class R>
std::string Bytes(const R& record)
{
    // Comparing the written form means that a field which Write leaves out does not count as a
    // change.
    LHandleStream stream;
    record.Write(stream);
    const int32_t length = stream.GetLength();
    std::string bytes(size_t(length > 0 ? length : 0), '\0');
    // Reading has to start where the written data begins.
    stream.SetPosition(0);
    if (length > 0)
        stream.ReadBlock(bytes.data(), length);
    return bytes;
}

// Comments are compared as text, line by line. The list counts its lines from 1.
std::vector<std::string> Lines(const CCommentsList& list)
{
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        lines.emplace_back(list.GetLine(i));
    return lines;
}

// The same walk, also from 1, for the extra properties.
std::vector<std::string> Lines(const CPropertiesList& list)
{
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        lines.emplace_back(list.GetItem(i));
    return lines;
}
} // namespace

// The dialog's copies. Property lines typed on a page that a record knows
// go into the dialog's copy of that record, never past it into the font.
struct CNewFontInfoDlg::Records
{
    // Bound to one Records object, whose set tells which records take part.
    class Parser : public CPropertyParser
    {
    public:
        explicit Parser(Records& records) : mRecords(records) {}
        int32_t ParseProperty(const char* key, const char* value) override
        {
            const SFontInfoSet& s = mRecords.set;
            // The first record that accepts the key ends the search, in the order naming, style,
            // format, dimensions; a record absent from the set is passed over.
            return (s.naming && mRecords.naming.ParseProperty(key, value)) ||
                   (s.style && mRecords.style.ParseProperty(key, value)) ||
                   (s.format && mRecords.format.ParseProperty(key, value)) ||
                   (s.dimensions && mRecords.dimensions.ParseProperty(key, value));
        }

    private:
        Records& mRecords;
    };

    // The parser and the pointers in set refer to this very object, so it must stay where it is;
    // the dialog holds it by unique_ptr. The parser merely stores the reference here, before the
    // members below are built.
    Records(const SFontInfoSet& from) : properties(new Parser(*this))
    {
        // A record the caller did not give stays null here too, so pages can test the copies just
        // as they would the originals.
        set.naming = from.naming ? &naming : nullptr;
        set.style = from.style ? &style : nullptr;
        set.format = from.format ? &format : nullptr;
        set.dimensions = from.dimensions ? &dimensions : nullptr;
        set.comments = from.comments ? &comments : nullptr;
        set.properties = from.properties ? &properties : nullptr;
        set.threshold = from.threshold ? &threshold : nullptr;
        if (from.naming)
            naming = *from.naming;
        if (from.style)
            style = *from.style;
        if (from.format)
            format = *from.format;
        if (from.dimensions)
            dimensions = *from.dimensions;
        if (from.comments)
            comments = *from.comments;
        // Takes over the lines alone, as the list has a parser of its own tied to this object.
        if (from.properties)
            properties.CopyLines(*from.properties);
        if (from.threshold)
            threshold = *from.threshold;
    }
    // Leaves set untouched: its pointers must go on pointing at this object's own members, not at
    // those of other.
    void CopyFrom(const Records& other)
    {
        naming = other.naming;
        style = other.style;
        format = other.format;
        dimensions = other.dimensions;
        comments = other.comments;
        properties.CopyLines(other.properties);
        threshold = other.threshold;
    }

    SFontInfoSet set; // points at the members below
    SFontNamingInfo naming;
    CStyleInfo style;
    CFormatSpecificInfo format;
    CFontDimensions dimensions;
    CCommentsList comments;
    CPropertiesList properties;
    ThresholdSettings threshold;
};

const std::vector<SFontInfoPageRow>& FontInfoPageTable()
{
    static const std::vector<SFontInfoPageRow> rows = {
        {kPageKeyNames, "0Names and Copyright", kNeedNaming, MakeKeyNamesPage},
        {kPageCopyright, "1Copyright information", kNeedNaming, MakeCopyrightPage},
        {kPageDesigner, "1Designer information", kNeedNaming, MakeDesignerPage},
        {kPageVersion, "1Version", kNeedStyle, MakeVersionPage},
        {kPageUPM, "0Metrics and Dimensions", kNeedDimensions, MakeUPMPage},
        {kPageDimensions, "1Key dimensions", kNeedDimensions, MakeDimensionsPage},
        {kPageSuperscript, "1Additional vertical metrics", kNeedDimensions, MakeSuperscriptPage},
        {kPageWidths, "1Additional horizontal metrics", kNeedDimensions, MakeWidthsPage},
        {kPageCmap, "0Encoding and Unicode", kNeedNaming, MakeCmapPage},
        {kPageEncodingMore, "1Additional data", kNeedNaming, MakeEncodingMorePage},
        {kPageCodepages, "1Supported codepages", kNeedStyle, MakeCodepagesPage},
        {kPageRanges, "1Unicode ranges", kNeedStyle, MakeRangesPage},
        {kPageFormat, "0Format-specific data", kNeedStyle, MakeFormatPage},
        {kPageOTNames, "1BDF/ABF", kNeedFormat, MakeOTNamesPage},
        {kPageIdent, "1TrueType", kNeedStyle, MakeIdentPage},
        {kPageHPSF, "1HPSF", kNeedNaming | kNeedFormat, MakeHPSFPage},
        {kPageFONFNT, "1FON/FNT", kNeedFormat, MakeFONFNTPage},
        {kPageAFP, "1AFP", kNeedFormat, MakeAFPPage},
        {kPageNote, "0Font note", kNeedComments, MakeNotePage},
        {kPageProperties, "0Extra properties", kNeedProperties, MakePropertiesPage},
        {kPageFileLocation, "0File location and links", kNeedHandler, MakeFileLocationPage},
        {kPageBlackWhite, "0Black/White conversion", kNeedThreshold, MakeBlackWhitePage},
    };
    return rows;
}

// Keeps the caller's record pointers in m_caller for ApplyToFont, so those records must outlive
// the dialog.
CNewFontInfoDlg::CNewFontInfoDlg(const SFontInfoSet& set, CFontInfoReceiverMixIn* receiver, CWnd* parent)
    : CDialog(kIdFontInfoDialog, parent), m_caller(set), m_receiver(receiver)
{
    RegisterTemplates();
    // Two separate snapshots: the pages change the first, and the second shows what has changed.
    m_copies = std::make_unique<Records>(set);
    m_original = std::make_unique<Records>(set);
    // Takes the pointers to the working copies; the lines below add what Records does not hold.
    // The handler is the caller's own object, so an edited name waits in resourceName until it is
    // applied.
    m_set = m_copies->set;
    m_set.handler = set.handler;
    if (set.handler)
        m_set.resourceName = set.handler->GetName();
    m_set.flags = set.flags;
    m_set.familyId = set.familyId;
    m_set.styleId = set.styleId;
    m_set.fontId = set.fontId;
    m_set.owner = set.owner;
    m_set.standAlone = set.standAlone;
}

CNewFontInfoDlg::~CNewFontInfoDlg()
{
    // Pages that were not shown have no window and need no destroying.
    for (auto& page : m_pages)
        if (page && page->IsWindow())
            page->DestroyWindow();
}

// Holds until the next OnInitDialog, which turns the type into an index and clears it. If that
// opening makes no such page, the remembered page is shown instead.
void CNewFontInfoDlg::RequestPage(int32_t type) { sRequestedPage = type; }

void CNewFontInfoDlg::ResetRememberedState()
{
    sCurrentPage = 0;
    sFilterSelection = 0;
    sExpanded.clear();
    sRequestedPage = -1;
}

// Registers the dialog under a name, so callers can open it by request without knowing this class.
void CNewFontInfoDlg::Install()
{
    RegisterTemplates();
    RegisterActionDialog(kFontInfoDialogName, [](const SActionDialogRequest& request) {
        // The cast is unchecked: whoever opens the dialog under this name must pass an
        // SFontInfoRequest in extra.
        auto* info = static_cast<SFontInfoRequest*>(request.extra);
        if (!info || !info->set)
            return kNoActionDialog;
        // Has to come before DoModal, since OnInitDialog reads the request.
        RequestPage(info->page);
        CNewFontInfoDlg dialog(*info->set, info->receiver);
        return static_cast<int>(dialog.DoModal());
    });
}

// Called by both Install and the constructor; whichever comes first does the work.
void CNewFontInfoDlg::RegisterTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterFontInfoPageTemplates();
    DLGTEMPLATEDEF def{kIdFontInfoDialog, "Font Info", 436, 224, {}};
    def.style = DS_MODALFRAME | DS_CENTER;
    // The hidden placeholder control marks the rectangle into which ShowPage moves the page
    // windows.
    def.items = {
        {DlgItemKind::Tree, kIdFontInfoTree, "", 7, 7, 132, 180, 0,
         TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
        {DlgItemKind::Static, 0xFFFF, "Filter:", 7, 192, 30, 10, 0},
        {DlgItemKind::ComboDropList, kIdFontInfoFilter, "", 7, 203, 132, 120, 0},
        {DlgItemKind::Static, kIdFontInfoTitle, "", 147, 9, 230, 12, DI_BOLD},
        {DlgItemKind::Button, kIdFontInfoPrevious, "", 392, 7, 18, 14, 0},
        {DlgItemKind::Button, kIdFontInfoNext, "", 412, 7, 18, 14, 0},
        {DlgItemKind::EtchedHorz, 0xFFFF, "", 147, 24, 283, 1, 0},
        {DlgItemKind::Static, kIdFontInfoPlaceholder, "", 147, 27, 283, 170, DI_HIDDEN},
        {DlgItemKind::DefButton, IDOK, "OK", 272, 203, 50, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 326, 203, 50, 14, 0},
        {DlgItemKind::Button, kIdFontInfoApply, "&Apply", 380, 203, 50, 14, 0},
        {DlgItemKind::ComboDropList, kIdFontInfoUnused, "", 147, 203, 60, 60, DI_HIDDEN | DI_DISABLED},
    };
    RegisterDialogTemplate(def);
}

// Null when the control is missing or of another kind, which the callers test for.
CTreeCtrl* CNewFontInfoDlg::GetTree() const { return dynamic_cast<CTreeCtrl*>(GetDlgItem(kIdFontInfoTree)); }

CTTO_PQ_Core* CNewFontInfoDlg::GetCurrentPage() const
{
    return m_current >= 0 && m_current < GetPageCount() ? m_pages[size_t(m_current)].get() : nullptr;
}

// Null for an unknown type or when a needed record is absent. The caller takes over the new page.
CTTO_PQ_Core* CNewFontInfoDlg::CreatePage(int32_t type)
{
    for (const SFontInfoPageRow& row : FontInfoPageTable())
    {
        if (row.type != type)
            continue;
        // One bit for each thing the set holds, to compare with the row's needs.
        const uint32_t have = (m_set.naming ? kNeedNaming : 0u) | (m_set.style ? kNeedStyle : 0u) |
                              (m_set.format ? kNeedFormat : 0u) | (m_set.dimensions ? kNeedDimensions : 0u) |
                              (m_set.comments ? kNeedComments : 0u) | (m_set.properties ? kNeedProperties : 0u) |
                              (m_set.handler ? kNeedHandler : 0u) | (m_set.threshold ? kNeedThreshold : 0u);
        // Every needed bit must be there: HPSF asks for naming and format, so a set with naming
        // alone does not get it.
        if (!row.make || (row.needs & have) != row.needs)
            return nullptr;
        return row.make(this);
    }
    return nullptr;
}

std::string CNewFontInfoDlg::MakeWindowTitle() const
{
    std::string title = "Font Info";
    // Style and family ids without a font id mean a style, a family id alone means a family;
    // otherwise it is a font, told apart by the project flag.
    if (m_set.familyId != 0 && m_set.fontId == 0 && m_set.styleId != 0)
        title += " for Style: ";
    else if (m_set.familyId != 0 && m_set.styleId == 0 && m_set.fontId == 0)
        title += " for Family: ";
    else if (m_set.flags & kFontInfoProjectFont)
        title += " for Project Font: ";
    else
        title += " for Font: ";
    std::string name;
    bool named = false;
    // Dimensions mark a set that describes a font, named by its face or family name. Without them
    // the family name is used, and the resource name when there is no naming record either.
    if (m_set.dimensions)
    {
        named = true;
        if (m_set.style)
        {
            // The face name, else the family name with the added style name
            // after it when there is one.
            name = m_set.style->FACE_NAME;
            if (name.empty() && m_set.naming)
            {
                name = m_set.naming->FAMILY_NAME;
                if (!name.empty() && !m_set.style->ADD_STYLE_NAME.empty())
                    name += " " + m_set.style->ADD_STYLE_NAME;
            }
        }
    }
    else if (m_set.naming)
    {
        named = true;
        name = m_set.naming->FAMILY_NAME;
    }
    else if (m_set.handler)
        name = m_set.resourceName;
    // "Untitled" replaces an empty name from the records; an empty resource name stays empty.
    if (named && name.empty())
        name = "Untitled";
    return title + name;
}

// Makes the pages the set allows and their tree items, picks the first page, then restores
// expansion and filter. The page windows themselves are created later, when ShowPage first needs
// them.
bool CNewFontInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetControlPicture(this, kIdFontInfoPrevious, kPreviousPagePicture, "Previous page");
    SetControlPicture(this, kIdFontInfoNext, kNextPagePicture, "Next page");
    SetWindowText(MakeWindowTitle());
    CTreeCtrl* tree = GetTree();
    HTREEITEM lastTop = nullptr, lastChild = nullptr, toSelect = nullptr;
    // Building the tree and selecting in it can raise TVN_SELCHANGED, which must not start a page
    // switch while the pages are incomplete.
    ++m_switching;
    for (const SFontInfoPageRow& row : FontInfoPageTable())
    {
        CTTO_PQ_Core* page = CreatePage(row.type);
        if (!page)
            continue;
        page->m_set = &m_set;
        const char level = row.label[0];
        // A "1" row goes below the last top-level item inserted, or to the root if there is none:
        // with a style but no naming record, "Version" stands at the root.
        HTREEITEM parent = level == '0' ? TVI_ROOT : level == '1' ? (lastTop ? lastTop : TVI_ROOT)
                                                                  : (lastChild ? lastChild : TVI_ROOT);
        HTREEITEM item = tree ? tree->InsertItem(row.label + 1, parent) : nullptr;
        if (level == '0')
            lastTop = item;
        else if (level == '1')
            lastChild = item;
        const int32_t index = GetPageCount();
        // WindowProc reads this index back when the user selects the item.
        if (tree)
            tree->SetItemData(item, DWORD_PTR(index));
        // m_pages takes ownership. The three vectors grow together, as one index is used for them
        // all.
        m_pages.emplace_back(page);
        m_types.push_back(row.type);
        m_items.push_back(item);
        if (row.type == sRequestedPage)
            sCurrentPage = index;
    }
    // A request counts for one opening.
    sRequestedPage = -1;
    if (!m_pages.empty())
    {
        // The number of pages varies with the records given, so an index remembered from another
        // font can lie past the end; the last page is taken then.
        if (sCurrentPage >= GetPageCount() || sCurrentPage < 0)
            sCurrentPage = GetPageCount() - 1;
        toSelect = m_items[size_t(sCurrentPage)];
        m_current = sCurrentPage;
        ShowPage(m_current);
        if (tree)
            tree->SelectItem(toSelect);
    }
    else
        ShowPage(-1);
    --m_switching;
    if (tree)
    {
        size_t top = 0;
        // Goes through the top-level items in the order in which RememberExpansion stored their
        // flags.
        for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item), ++top)
            if (top < sExpanded.size() && sExpanded[top])
                tree->Expand(item, TVE_EXPAND);
    }
    // The codes must be filled in first, as ApplyFilter looks the selection up in them.
    FillFilter();
    ApplyFilter();
    if (!m_keys)
    {
        CPageKeys::SPageKeysLink link;
        link.dialog = this;
        // The commands are the ids of the arrow buttons, so Ctrl+Tab and a click take the same
        // path through WindowProc.
        link.nextCommand = kIdFontInfoNext;
        link.previousCommand = kIdFontInfoPrevious;
        // Looked up at each call, so the link follows the tree and page of the moment. The
        // captured this stays valid because the dialog owns m_keys.
        link.tree = [this]() -> CWnd* { return GetTree(); };
        link.hasPage = [this] { return GetCurrentPage() != nullptr; };
        link.focusPage = [this] { FocusCurrentPage(); };
        m_keys = std::make_unique<CPageKeys>(std::move(link));
    }
    return true;
}

void CNewFontInfoDlg::FocusCurrentPage()
{
    if (CTTO_PQ_Core* page = GetCurrentPage())
        FocusFirstPageControl(*page);
}

// Fills the combo box and m_filterCodes in step, so that a row leads to its format code.
void CNewFontInfoDlg::FillFilter()
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdFontInfoFilter));
    if (!combo)
        return;
    combo->ResetContent();
    m_filterCodes.clear();
    if (IAppShell* shell = IAppShell::Get())
    {
        FormatChoiceList list(shell->FontStorage(), 6, static_cast<LDocument*>(nullptr));
        std::vector<std::string> lines;
        list.FillComboBox(lines);
        // Stops at the shorter of the two lists, so that every row added has a code.
        for (int32_t i = 0; i < list.GetCount() && size_t(i) < lines.size(); ++i)
        {
            combo->AddString(lines[size_t(i)].c_str());
            m_filterCodes.push_back(list.TypeCodeAt(i));
        }
    }
    // Inserted last at the top, which moves the formats down by one: row n belongs to
    // m_filterCodes[n - 1].
    combo->InsertString(0, "All target formats");
    // The remembered row may be gone when the list has become shorter. With five codes, 0 to 5 are
    // valid.
    if (sFilterSelection < 0 || sFilterSelection > int32_t(m_filterCodes.size()))
        sFilterSelection = 0;
    combo->SetCurSel(sFilterSelection);
}

void CNewFontInfoDlg::ApplyFilter()
{
    CTTO_PQ_Core* page = GetCurrentPage();
    if (!page || !page->IsWindow())
        return;
    // Row 2 gives m_filterCodes[1]; row 0 gives code 0, no particular format.
    const uint32_t code = sFilterSelection > 0 && size_t(sFilterSelection) <= m_filterCodes.size()
                              ? m_filterCodes[size_t(sFilterSelection - 1)]
                              : 0;
    page->ApplyTargetFormat(code);
}

void CNewFontInfoDlg::SetFilterType(uint32_t type)
{
    // A type that is not in the list falls back to "All target formats".
    int32_t selection = 0;
    for (size_t i = 0; i < m_filterCodes.size(); ++i)
        if (m_filterCodes[i] == type)
            selection = int32_t(i) + 1;
    sFilterSelection = selection;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdFontInfoFilter)))
        combo->SetCurSel(selection);
    ApplyFilter();
}

// Creates the page's window on its first showing and refreshes it on later ones. It neither stores
// nor hides the page shown before; SwitchToPage does that first through HidePage.
void CNewFontInfoDlg::ShowPage(int32_t index)
{
    m_title.clear();
    if (index >= 0 && index < GetPageCount())
    {
        CTTO_PQ_Core* page = m_pages[size_t(index)].get();
        const bool existed = page->IsWindow();
        if (!existed)
        {
            page->Create(page->m_pageTemplate, this);
            if (CWnd* placeholder = GetDlgItem(kIdFontInfoPlaceholder))
            {
                // The rectangle comes in screen coordinates, while the page is placed as a child
                // of the dialog.
                CRect r = placeholder->GetWindowRect();
                ScreenToClient(&r);
                page->MoveWindow(r);
            }
        }
        page->ShowWindow(SW_SHOW);
        m_title = page->GetDlgItemText(kIdPageCaption);
        // Since its last showing, other pages may have changed the records this page displays, so
        // they are read again.
        if (existed)
        {
            page->LoadFromFontInfo();
            page->WriteControls();
            page->MarkLoaded();
        }
    }
    SetDlgItemText(kIdFontInfoTitle, m_title);
    // The focus stays on the tree for browsing with the keyboard; Tab then leads into the page
    // through CPageKeys.
    if (CTreeCtrl* tree = GetTree())
        tree->SetFocus();
}

// Moves the current page's input into the working copies, not into the font. False means invalid
// input and tells the caller to stay on the page; with no page on view there is nothing to store,
// which counts as success.
bool CNewFontInfoDlg::StoreCurrentPage()
{
    CTTO_PQ_Core* page = GetCurrentPage();
    if (!page || !page->IsWindow())
        return true;
    // A field without a valid value keeps the page (its message is shown).
    if (!page->ReadControls())
        return false;
    // A page the user did not change stores nothing.
    if (page->ControlsChanged())
    {
        // Marked as loaded right after storing, so the same input does not count as changed again.
        page->StoreToFontInfo();
        page->MarkLoaded();
    }
    return true;
}

// Stores first, so a page with invalid input stays visible and active.
bool CNewFontInfoDlg::HidePage()
{
    CTTO_PQ_Core* page = GetCurrentPage();
    if (!page || !page->IsWindow())
        return true;
    if (!StoreCurrentPage())
        return false;
    page->OnDeactivate();
    page->ShowWindow(SW_HIDE);
    return true;
}

// The common path of tree clicks, arrow buttons and page keys. It returns false when the index is
// out of range or the current page refuses to be left.
bool CNewFontInfoDlg::SwitchToPage(int32_t index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    CTreeCtrl* tree = GetTree();
    // Nothing to switch, but the tree may show another item and is brought back in line.
    if (index == m_current)
    {
        if (tree && tree->GetSelectedItem() != m_items[size_t(index)])
        {
            ++m_switching;
            tree->SelectItem(m_items[size_t(index)]);
            --m_switching;
        }
        return true;
    }
    if (!HidePage())
    {
        // The tree goes back to the page that stays.
        if (tree && m_current >= 0)
        {
            ++m_switching;
            tree->SelectItem(m_items[size_t(m_current)]);
            --m_switching;
        }
        return false;
    }
    ShowPage(index);
    // Updated after the old page has been left, since HidePage works on m_current. sCurrentPage
    // also survives a Cancel.
    m_current = index;
    sCurrentPage = index;
    // After a tree click the item is already selected; after a button or key the tree has to
    // follow.
    if (tree && tree->GetSelectedItem() != m_items[size_t(index)])
    {
        ++m_switching;
        tree->EnsureVisible(m_items[size_t(index)]);
        tree->SelectItem(m_items[size_t(index)]);
        --m_switching;
    }
    // Works on the current page, so it must come after m_current has changed.
    ApplyFilter();
    return true;
}

bool CNewFontInfoDlg::PreviousPage()
{
    if (m_pages.empty())
        return false;
    // Wraps around: with five pages, page 0 leads to page 4.
    return SwitchToPage(m_current <= 0 ? GetPageCount() - 1 : m_current - 1);
}

bool CNewFontInfoDlg::NextPage()
{
    if (m_pages.empty())
        return false;
    // Wraps around the other way: with five pages, page 4 leads to page 0.
    return SwitchToPage(m_current + 1 >= GetPageCount() ? 0 : m_current + 1);
}

// -1 also for a known type whose page this opening did not make.
int32_t CNewFontInfoDlg::FindPageOfType(int32_t type) const
{
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i] == type)
            return int32_t(i);
    return -1;
}

// Shows the working copies again, overwriting input that has not been stored. Pages without a
// window just get the pointer.
void CNewFontInfoDlg::ReloadPages()
{
    for (auto& page : m_pages)
    {
        page->m_set = &m_set;
        if (page->IsWindow())
        {
            page->LoadFromFontInfo();
            page->WriteControls();
            page->MarkLoaded();
        }
    }
}

// Writes the changes to the caller's records. Returns false, without calling the receiver, when
// nothing differs.
bool CNewFontInfoDlg::ApplyToFont()
{
    // A record the caller did not give has a null pointer here and so cannot count as changed
    // below.
    const SFontInfoSet& to = m_caller;
    const Records& c = *m_copies;
    const Records& o = *m_original;
    // Only the records whose copy differs from what the dialog was given.
    const bool naming = to.naming && Bytes(c.naming) != Bytes(o.naming);
    const bool style = to.style && Bytes(c.style) != Bytes(o.style);
    const bool format = to.format && Bytes(c.format) != Bytes(o.format);
    const bool dimensions = to.dimensions && Bytes(c.dimensions) != Bytes(o.dimensions);
    const bool comments = to.comments && Lines(c.comments) != Lines(o.comments);
    const bool properties = to.properties && Lines(c.properties) != Lines(o.properties);
    const bool threshold = to.threshold && c.threshold.Differs(o.threshold);
    // Compared with the handler's present name, as Records keeps no copy of it.
    const bool name = to.handler && m_set.resourceName != to.handler->GetName();
    const bool records = naming || style || format || dimensions || comments || properties || threshold;
    if (!records && !name)
        return false;
    // The rename is the handler's, not a change of the font's records (no
    // undo step of its own).
    if (records && m_receiver)
        m_receiver->OnFontInfoApplying();
    // From here on the font changes, so OnFontInfoApplying has to come earlier, while the old
    // records can still be read. Assigning through the pointers keeps the caller's objects in
    // place.
    if (naming)
        *to.naming = c.naming;
    if (style)
        *to.style = c.style;
    if (format)
        *to.format = c.format;
    if (dimensions)
    {
        // The record keeps its owner font.
        CBmpFont* owner = to.dimensions->owner;
        *to.dimensions = c.dimensions;
        to.dimensions->owner = owner;
    }
    if (comments)
        *to.comments = c.comments;
    if (properties)
        to.properties->CopyLines(c.properties);
    if (threshold)
        *to.threshold = c.threshold;
    if (name)
        to.handler->SetName(m_set.resourceName);
    // The applied state becomes the new baseline, so OK right after Apply finds no difference and
    // does not tell the receiver twice.
    m_original->CopyFrom(c);
    // Also called after a mere rename, in which case no OnFontInfoApplying came before it.
    if (m_receiver)
        m_receiver->OnFontInfoApplied();
    return true;
}

// True means that the input was valid, even if nothing had to be written.
bool CNewFontInfoDlg::OnApply()
{
    if (!GetCurrentPage())
        return false;
    if (!StoreCurrentPage())
        return false;
    ApplyToFont();
    return true;
}

// Called from OnOK alone, so after a Cancel the next opening shows the earlier expansion.
void CNewFontInfoDlg::RememberExpansion()
{
    CTreeCtrl* tree = GetTree();
    if (!tree)
        return;
    sExpanded.clear();
    // Siblings of the root item are the top-level items, the same walk as in OnInitDialog.
    for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
        sExpanded.push_back((tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) ? 1 : 0);
}

// Invalid input keeps the dialog open. The font is not written here but in DoModal, after the
// dialog has ended.
void CNewFontInfoDlg::OnOK()
{
    if (!StoreCurrentPage())
        return;
    RememberExpansion();
    EndDialog(IDOK);
}

// Drops the working copies' changes; what an earlier Apply wrote stays in the font.
void CNewFontInfoDlg::OnCancel() { EndDialog(IDCANCEL); }

intptr_t CNewFontInfoDlg::DoModal()
{
    const intptr_t result = CDialog::DoModal();
    // Runs once the modal loop is over, so the receiver's callbacks do not come while the dialog
    // is still running. IDOK is returned whether or not anything had changed.
    if (result == IDOK)
        ApplyToFont();
    return result;
}

// Handles the arrow buttons, Apply, the filter and tree selections; other messages, those of OK
// and Cancel among them, go to the base class.
LRESULT CNewFontInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        // A fast second click arrives as a double click and must turn a page too.
        if ((id == kIdFontInfoPrevious || id == kIdFontInfoNext) && (code == BN_CLICKED || code == BN_DOUBLECLICKED))
        {
            id == kIdFontInfoPrevious ? PreviousPage() : NextPage();
            return 1;
        }
        if (id == kIdFontInfoApply && code == BN_CLICKED)
        {
            OnApply();
            return 1;
        }
        if (id == kIdFontInfoFilter && code == CBN_SELCHANGE)
        {
            // A negative value means no selection and is treated as "All target formats".
            if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdFontInfoFilter)))
                sFilterSelection = combo->GetCurSel() < 0 ? 0 : combo->GetCurSel();
            ApplyFilter();
            return 1;
        }
    }
    else if (message == WM_NOTIFY && lParam)
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == kIdFontInfoTree && hdr->code == TVN_SELCHANGED)
        {
            // Zero means that the user made the selection. A counter instead of a flag lets raised
            // sections nest.
            if (m_switching == 0)
            {
                const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
                if (nm->itemNew.hItem)
                    if (CTreeCtrl* tree = GetTree())
                        SwitchToPage(int32_t(tree->GetItemData(nm->itemNew.hItem)));
            }
            return 0;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
