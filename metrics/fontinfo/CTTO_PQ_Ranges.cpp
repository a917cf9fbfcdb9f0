/*
 * Shows a check list of Unicode blocks and ticks those that the font covers. OnInitDialog attaches
 * m_list to the template's list box, LoadFromFontInfo fills it once, and Auto gets character
 * counts per block and sets the checks from them. The counts come from the callback given to
 * SetProjectCounter when the record set has an owner, else from the handler's loaded font. The
 * callback and s_threshold are shared by all instances of the page.
 */
#include "metrics/fontinfo/CTTO_PQ_Ranges.h"

#include <vector>

#include "bmpfont/CBmpFont.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "sfnt/TTReference.h"

namespace
{
FontInfoRangeCounter& Counter()
{
    // A function-local static is built on first use, so SetProjectCounter works even during the
    // static initialization of another source file.
    static FontInfoRangeCounter counter;
    return counter;
}
} // namespace

int32_t CTTO_PQ_Ranges::s_threshold = 0;

void CTTO_PQ_Ranges::SetProjectCounter(FontInfoRangeCounter counter) { Counter() = std::move(counter); }

bool CTTO_PQ_Ranges::OnInitDialog()
{
    m_list.SubclassDlgItem(kIdRangesList, this);
    SetButtonPicture(kIdRangesNone, kResetPicture, "Deselect all");
    SetAutoButton(kIdRangesAuto);
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Ranges::LoadFromFontInfo()
{
    // The checks stay while the dialog is open (a revisit keeps them).
    if (!m_list.IsWindow() || m_list.GetCount() > 0)
        return;
    for (int i = 0; const TTUnicodeRangeEntry* e = GetUnicodeRangeEntry(i); ++i)
        if (e->bit >= 0)
            m_list.AddCheckItem((std::string(" ") + e->name).c_str());
}

void CTTO_PQ_Ranges::DeselectAll()
{
    for (int i = 0; i < m_list.GetCount(); ++i)
        m_list.SetCheck(i, 0);
}

void CTTO_PQ_Ranges::Auto()
{
    if (!m_set)
        return;
    const int32_t n = m_list.GetCount();
    std::vector<int32_t> counts(size_t(n > 0 ? n : 0), 0);
    if (n <= 0)
        return;
    // With an owner the loaded font isn't asked, even when an id is 0 or no callback is set; the
    // counts then stay 0.
    if (m_set->owner)
    {
        if (m_set->familyId != 0 && m_set->styleId != 0 && Counter())
            Counter()(m_set->owner, m_set->familyId, m_set->styleId, counts.data(), n);
    }
    else if (m_set->handler)
        if (const CBmpFont* font = m_set->handler->GetLoadedFont())
            font->CountUnicodeRanges(counts.data(), n);
    for (int32_t i = 0; i < n; ++i)
    {
        const TTUnicodeRangeEntry* e = GetUnicodeRangeEntry(i);
        const int64_t size = e ? int64_t(e->last) - int64_t(e->first) + 1 : 1;
        // Multiplying both sides avoids a division that would round. With a threshold of 50 and a
        // block of 95 codes, 48 characters pass (4800 >= 4750) and 47 don't (4700).
        const bool on = s_threshold != 0 ? int64_t(counts[size_t(i)]) * 100 >= int64_t(s_threshold) * size
                                         : counts[size_t(i)] > 0;
        m_list.SetCheck(i, on ? 1 : 0);
    }
}

bool CTTO_PQ_Ranges::OnControl(UINT id, UINT code)
{
    if (code != BN_CLICKED)
        return false;
    if (id == kIdRangesNone)
        DeselectAll();
    else if (id == kIdRangesAuto)
        Auto();
    else
        return false;
    return true;
}

CTTO_PQ_Core* MakeRangesPage(CWnd* parent) { return new CTTO_PQ_Ranges(parent); }

void RegisterRangesTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdRangesPage, "Supported Unicode ranges", 170,
        {{DlgItemKind::ListBox, kIdRangesList, "", 0, 0, 250, 166, 0, WS_BORDER | WS_VSCROLL},
         Button(kIdRangesNone, "", 254, 0, 26),
         AutoButton(kIdRangesAuto, 254, 18)}));
}
