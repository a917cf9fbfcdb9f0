/*
 * Edits the SLANT value of the style record through a drop list, with m_typeface holding SLANT
 * plus 1 between load and store.
 */
#include "metrics/fontinfo/CTTO_PQ_Format.h"

#include "bmpfont/CStyleInfo.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

void CTTO_PQ_Format::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_PageRow(pDX, kIdFormatTypeface, m_typeface);
}

bool CTTO_PQ_Format::OnInitDialog()
{
    // SLANT comes from the number of the chosen row, so the order of these names is fixed. They
    // are added before the base class runs because a row must exist to be selected.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdFormatTypeface)))
        for (const char* item : {"Roman", "Italic", "Oblique", "Reverse Italic", "Reverse Oblique", "Other", "Polymorphic"})
            combo->AddString(item);
    return CTTO_PQ_Core::OnInitDialog();
}

// A SLANT of 1 is held as 2, and StoreToFontInfo makes it 1 again.
void CTTO_PQ_Format::LoadFromFontInfo()
{
    if (m_set && m_set->style)
        m_typeface = m_set->style->SLANT + 1;
}

void CTTO_PQ_Format::StoreToFontInfo()
{
    if (m_set && m_set->style)
        m_set->style->SLANT = m_typeface - 1;
}

// Types outside this list, SFP among them, leave the typeface enabled.
void CTTO_PQ_Format::ApplyTargetFormat(uint32_t type)
{
    EnableItem(kIdFormatTypeface, !TypeIsOneOf(type, {FontFormatCode("FON "), FontFormatCode("FNT "),
                                                      FontFormatCode("AFP "), FontFormatCode("KVt5"),
                                                      FontFormatCode("PDB "), FontFormatCode("LMG "),
                                                      FontFormatCode("sfnt")}));
}

CTTO_PQ_Core* MakeFormatPage(CWnd* parent) { return new CTTO_PQ_Format(parent); }

void RegisterFormatTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(kIdFormatPage, "Format-specific settings", 120,
                                                {Label("Typeface:", 0, 2, 60), DropList(kIdFormatTypeface, 64, 0, 120)}));
}
