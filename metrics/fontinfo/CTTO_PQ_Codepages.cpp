/*
 * Shows the 64 code-page bits of a style's two range words as two lists of display positions, and
 * moves positions between the lists. Loading splits the words into the lists through Rebuild;
 * storing goes the other way and composes both words from m_supported alone. In between, each list
 * box mirrors its vector row by row, so a row number from the box is also the index into the
 * vector. The style record changes only in StoreToFontInfo.
 */
#include "metrics/fontinfo/CTTO_PQ_Codepages.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/CUnicodeMap.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CListBox.h"

namespace
{
// The covered share of a code page's codes that sets its bit.
constexpr double kAutoThreshold = 85;

// Positions are places in the display order, not bit numbers, so they go through GetOrderedBit
// first. Bits 0 to 31 lie in range1 and the rest in range2: bit 33 is tested as bit 1 of range2.
bool BitOf(int32_t position, uint32_t range1, uint32_t range2)
{
    const int32_t bit = CCodepageRange::GetOrderedBit(position);
    return bit < 32 ? ((range1 >> bit) & 1) != 0 : ((range2 >> (bit - 32)) & 1) != 0;
}
} // namespace

CListBox* CTTO_PQ_Codepages::List(UINT id) const { return dynamic_cast<CListBox*>(GetDlgItem(int(id))); }

bool CTTO_PQ_Codepages::OnInitDialog()
{
    SetButtonPicture(kIdCodepagesAdd, kAddPicture, "Add");
    SetButtonPicture(kIdCodepagesDelete, kDeletePicture, "Delete");
    SetButtonPicture(kIdCodepagesReset, kResetPicture, "Reset");
    SetAutoButton(kIdCodepagesAuto);
    CTTO_PQ_Core::OnInitDialog();
    // The base call reaches Rebuild, and with it UpdateButtons, only when m_set is there. This
    // call sets the buttons for a page without a set too.
    UpdateButtons();
    return true;
}

void CTTO_PQ_Codepages::Rebuild()
{
    m_available.clear();
    m_supported.clear();
    // Positions are visited in rising order, so both vectors come out sorted. Delete needs
    // m_available sorted for its binary search.
    for (int32_t position = 0; position < 64; ++position)
        (BitOf(position, m_range1, m_range2) ? m_supported : m_available).push_back(position);
    for (auto [id, list] : {std::pair{kIdCodepagesAvailable, &m_available}, std::pair{kIdCodepagesSupported, &m_supported}})
        if (CListBox* box = List(id))
        {
            box->ResetContent();
            for (int32_t position : *list)
                box->AddString(CCodepageRange::GetOrderedName(position).c_str());
        }
    UpdateButtons();
}

void CTTO_PQ_Codepages::LoadFromFontInfo()
{
    if (!m_set)
        return;
    // A set without a style loads as two zero words, which puts all 64 positions in the available
    // list.
    m_range1 = m_set->style ? m_set->style->codePageRanges.CP_RANGE_1 : 0;
    m_range2 = m_set->style ? m_set->style->codePageRanges.CP_RANGE_2 : 0;
    Rebuild();
}

void CTTO_PQ_Codepages::StoreToFontInfo()
{
    if (!m_set)
        return;
    // The words are cleared first, since the loop only sets bits and a position taken out of
    // m_supported must lose its bit. The order of m_supported does not matter here.
    m_range1 = m_range2 = 0;
    for (int32_t position : m_supported)
    {
        // The remainder gives the place inside the chosen word: bit 37 sets bit 5 of m_range2.
        const int32_t bit = CCodepageRange::GetOrderedBit(position);
        (bit < 32 ? m_range1 : m_range2) |= 1u << (bit % 32);
    }
    if (m_set->style)
    {
        m_set->style->codePageRanges.CP_RANGE_1 = m_range1;
        m_set->style->codePageRanges.CP_RANGE_2 = m_range2;
    }
}

void CTTO_PQ_Codepages::UpdateButtons()
{
    CListBox* available = List(kIdCodepagesAvailable);
    CListBox* supported = List(kIdCodepagesSupported);
    // Add and Delete need a selected row in their own list; Reset needs only a list that is not
    // empty.
    EnableItem(kIdCodepagesAdd, !m_available.empty() && available && available->GetCurSel() >= 0);
    EnableItem(kIdCodepagesDelete, !m_supported.empty() && supported && supported->GetCurSel() >= 0);
    EnableItem(kIdCodepagesReset, !m_supported.empty());
    // The fonts of a project style are not collected here.
    EnableItem(kIdCodepagesAuto, m_set && !m_set->owner);
}

void CTTO_PQ_Codepages::Add()
{
    NoteEdited();
    CListBox* available = List(kIdCodepagesAvailable);
    CListBox* supported = List(kIdCodepagesSupported);
    const int index = available ? available->GetCurSel() : -1;
    if (!supported || index < 0 || index >= int(m_available.size()))
        return;
    // The position is copied before the erase, because the index names another element afterwards.
    // Vector and box are changed at the same index to stay in step.
    const int32_t position = m_available[size_t(index)];
    m_available.erase(m_available.begin() + index);
    available->DeleteString(UINT(index));
    // The new entry goes to the end, so m_supported may be out of display order until the next
    // Rebuild.
    m_supported.push_back(position);
    supported->AddString(CCodepageRange::GetOrderedName(position).c_str());
    // The selection stays on the same row, which now holds the next entry, or moves to the new
    // last row: after taking index 4 of 5 rows, min(4, 3) selects row 3.
    if (!m_available.empty())
        available->SetCurSel(std::min(index, int(m_available.size()) - 1));
    supported->SetCurSel(int(m_supported.size()) - 1);
    UpdateButtons();
}

void CTTO_PQ_Codepages::Delete()
{
    NoteEdited();
    CListBox* available = List(kIdCodepagesAvailable);
    CListBox* supported = List(kIdCodepagesSupported);
    const int index = supported ? supported->GetCurSel() : -1;
    if (!available || index < 0 || index >= int(m_supported.size()))
        return;
    const int32_t position = m_supported[size_t(index)];
    // Puts the position back at its sorted place: with 2, 5 and 9 available, position 7 gets place
    // 2, before 9. The place is worked out before the insert, which invalidates the iterator.
    const auto at = std::upper_bound(m_available.begin(), m_available.end(), position);
    const int place = int(at - m_available.begin());
    m_available.insert(at, position);
    available->InsertString(place, CCodepageRange::GetOrderedName(position).c_str());
    available->SetCurSel(place);
    m_supported.erase(m_supported.begin() + index);
    supported->DeleteString(UINT(index));
    if (!m_supported.empty())
        supported->SetCurSel(std::min(index, int(m_supported.size()) - 1));
    UpdateButtons();
}

void CTTO_PQ_Codepages::Reset()
{
    NoteEdited();
    // Zero words make Rebuild move every position to the available list.
    m_range1 = m_range2 = 0;
    Rebuild();
}

void CTTO_PQ_Codepages::Auto()
{
    if (!m_set || m_set->owner)
        return;
    NoteEdited();
    // The map stays empty when there is no handler or no loaded font, and the ranges are then
    // computed from that empty map. The result replaces the whole supported list instead of adding
    // to it.
    CUnicodeMap covered;
    if (m_set->handler)
        if (const CBmpFont* font = m_set->handler->GetLoadedFont())
            font->GetEncodedUnicodes(covered);
    CCodepageRange range;
    range.ComputeFromUnicodes(covered, kAutoThreshold);
    m_range1 = range.CP_RANGE_1;
    m_range2 = range.CP_RANGE_2;
    Rebuild();
}

bool CTTO_PQ_Codepages::OnControl(UINT id, UINT code)
{
    // A selection change alters no data, only which buttons can act. Below, a double click on a
    // row does the same as the button for that list.
    if ((id == kIdCodepagesAvailable || id == kIdCodepagesSupported) && code == LBN_SELCHANGE)
    {
        UpdateButtons();
        return true;
    }
    if ((id == kIdCodepagesAdd && code == BN_CLICKED) || (id == kIdCodepagesAvailable && code == LBN_DBLCLK))
        Add();
    else if ((id == kIdCodepagesDelete && code == BN_CLICKED) || (id == kIdCodepagesSupported && code == LBN_DBLCLK))
        Delete();
    else if (id == kIdCodepagesReset && code == BN_CLICKED)
        Reset();
    else if (id == kIdCodepagesAuto && code == BN_CLICKED)
        Auto();
    else
        return false;
    return true;
}

void CTTO_PQ_Codepages::ApplyTargetFormat(uint32_t type)
{
    const bool on = !TypeIsOneOf(type, {FontFormatCode("FON "), FontFormatCode("FNT "), FontFormatCode("AFP "),
                                        FontFormatCode("KVt5"), FontFormatCode("SFP "), FontFormatCode("PDB "),
                                        FontFormatCode("LMG ")});
    static const UINT kControls[] = {kIdCodepagesSupported, kIdCodepagesDelete, kIdCodepagesAvailable,
                                     kIdCodepagesAdd};
    // This enables Add and Delete without a look at the selection, so UpdateButtons has to follow
    // when the format is on.
    EnableItems(kControls, on);
    if (on)
        UpdateButtons();
}

CTTO_PQ_Core* MakeCodepagesPage(CWnd* parent) { return new CTTO_PQ_Codepages(parent); }

void RegisterCodepagesTemplate()
{
    using namespace FontInfoLayout;
    // The left list ends at 122 and the right one starts at 158; the buttons, 26 wide from 127,
    // stand in the gap. Their captions are empty because OnInitDialog gives them pictures.
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdCodepagesPage, "Supported codepages", 170,
        {Label("Available codepages:", 0, 0, 120), {DlgItemKind::ListBox, kIdCodepagesAvailable, "", 0, 11, 122, 155, 0},
         Label("Supported codepages:", 158, 0, 120),
         {DlgItemKind::ListBox, kIdCodepagesSupported, "", 158, 11, 122, 155, 0}, Button(kIdCodepagesAdd, "", 127, 30, 26),
         Button(kIdCodepagesDelete, "", 127, 50, 26), Button(kIdCodepagesReset, "", 127, 80, 26),
         AutoButton(kIdCodepagesAuto, 127, 100)}));
}
