/*
 * Shows where a font is stored and which projects use it, and lets its resource name be edited.
 * OnInitDialog fills the list from the handler's projects, and DrawItem paints the rows from the
 * pairs that AddPlace collected. The resource name alone goes back to the set through
 * StoreToFontInfo; path and format are put straight into their controls.
 */
#include "metrics/fontinfo/CTTO_PQ_FileLocation.h"

#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDC.h"
#include "platform/CDataExchange.h"

namespace
{
constexpr int kNameColumnWidth = 200;
} // namespace

// The pair is stored before the row is inserted, so DrawItem can find it as soon as the row
// exists. Row number and index in m_places must stay equal, so rows may not be sorted or removed
// without doing the same to m_places.
void CFontPlacesList::AddPlace(const std::string& name, const std::string& project)
{
    m_places.emplace_back(name, project);
    InsertItem(GetItemCount(), name);
}

void CFontPlacesList::DrawItem(SListDrawItem* item)
{
    if (!item || !item->pDC || item->itemID < 0 || size_t(item->itemID) >= m_places.size())
        return;
    CDC* dc = item->pDC;
    const auto& [name, project] = m_places[size_t(item->itemID)];
    const bool selected = (item->itemState & LVIS_SELECTED) != 0;
    dc->FillSolidRect(&item->rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    // With a row starting at 0 and a first column of 200, the name gets 2 to 198 and the project
    // starts at 202.
    const int split = item->rcItem.left + GetColumnWidth(0);
    CRect first(item->rcItem.left + 2, item->rcItem.top, split - 2, item->rcItem.bottom);
    CRect second(split + 2, item->rcItem.top, item->rcItem.right - 2, item->rcItem.bottom);
    dc->DrawText(name.c_str(), int(name.size()), &first, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc->DrawText(project.c_str(), int(project.size()), &second,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void CTTO_PQ_FileLocation::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdFileLocationName, m_resourceName);
}

// Calls the CDialog version and not that of CTTO_PQ_Core, so loading, WriteControls and MarkLoaded
// have to be done here.
bool CTTO_PQ_FileLocation::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadFromFontInfo();
    if (m_list.SubclassDlgItem(kIdFileLocationList, this))
    {
        m_list.InsertColumn(0, "Also Known As", LVCFMT_LEFT, kNameColumnWidth);
        // The second column takes what the first leaves of the list's width.
        m_list.InsertColumn(1, "In Project", LVCFMT_LEFT, m_list.GetClientRect().Width() - kNameColumnWidth);
        m_list.ShowHeader(true);
    }
    CFontHandler* handler = m_set ? m_set->handler : nullptr;
    if (handler)
    {
        for (int32_t i = 0; i < handler->CountProjects(); ++i)
        {
            CFamilyDocument* project = handler->GetProject(i);
            if (!project)
                continue;
            for (const auto& [title, file] : project->ListProjectUses(handler))
                m_list.AddPlace(title, file);
        }
        SetDlgItemText(kIdFileLocationWhere, handler->GetFileName());
        SetDlgItemText(kIdFileLocationFormat, handler->GetFormatName());
    }
    WriteControls();
    MarkLoaded();
    return true;
}

void CTTO_PQ_FileLocation::LoadFromFontInfo()
{
    if (m_set)
        m_resourceName = m_set->resourceName;
}

void CTTO_PQ_FileLocation::StoreToFontInfo()
{
    if (m_set)
        m_set->resourceName = m_resourceName;
}

CTTO_PQ_Core* MakeFileLocationPage(CWnd* parent) { return new CTTO_PQ_FileLocation(parent); }

void RegisterFileLocationTemplate()
{
    using namespace FontInfoLayout;
    // LVS_OWNERDRAWFIXED is what has the rows painted through DrawItem. The format text stays
    // "Unknown" when the set has no handler.
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdFileLocationPage, "File locations and links", 170,
        {Label("Resource name:", 0, 2, 56), Edit(kIdFileLocationName, 60, 0, 220), Label("Where:", 0, 20, 56),
         Edit(kIdFileLocationWhere, 60, 18, 220, DI_READONLY), Label("Format:", 0, 38, 56),
         {DlgItemKind::Static, kIdFileLocationFormat, "Unknown", 60, 38, 220, 10, 0},
         {DlgItemKind::Custom, kIdFileLocationList, "", 0, 56, 280, 110, 0,
          WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, "SysListView32"}}));
}
