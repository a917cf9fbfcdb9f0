/*
 * Splits the pitch and family value of the format record into a check box and a list row, and
 * joins the two again on store. The break character is held twice, as hex text for the field and
 * as a number for the record. Without a format record, load and store change nothing.
 */
#include "metrics/fontinfo/CTTO_PQ_Ident_FONFNT.h"

#include "bmpfont/CFormatSpecificInfo.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

void CTTO_PQ_Ident_FONFNT::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_PageRow(pDX, kIdFONFNTFamily, m_family);
    DDX_Check(pDX, kIdFONFNTVariablePitch, m_variablePitch);
    // The exchange works on a local that starts at the present value, so an emptied field falls
    // back on it.
    uint16_t breakChar = m_breakValue;
    DDX_PageHex16(pDX, kIdFONFNTBreakChar, m_breakChar, breakChar);
    m_breakValue = breakChar;
}

bool CTTO_PQ_Ident_FONFNT::OnInitDialog()
{
    // The order of the items is the order of the codes: row 1 is family 0 and row 6 is family 5.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdFONFNTFamily)))
        for (const char* item : {"Don't care", "Roman", "Swiss", "Modern", "Script", "Decorative"})
            combo->AddString(item);
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Ident_FONFNT::LoadFromFontInfo()
{
    if (!m_set || !m_set->format)
        return;
    const CFormatSpecificInfo& f = *m_set->format;
    m_variablePitch = (f.PITCH_AND_FAMILY & 0x0F) != 0 ? 1 : 0;
    // Pitch sits in the low four bits and family in the next four: 0x21 sets the check box and
    // gives family 2, which is row 3, "Swiss".
    m_family = ((f.PITCH_AND_FAMILY >> 4) & 0x0F) + 1;
    m_breakValue = uint16_t(f.BREAK_CHAR);
    m_breakChar = FormatHex16(uint32_t(f.BREAK_CHAR));
}

void CTTO_PQ_Ident_FONFNT::StoreToFontInfo()
{
    if (!m_set || !m_set->format)
        return;
    CFormatSpecificInfo& f = *m_set->format;
    // Joins the parts again: row 3 with the box set gives 1 + 2 * 16 = 33, which is 0x21.
    f.PITCH_AND_FAMILY = m_variablePitch + (m_family - 1) * 16;
    f.BREAK_CHAR = m_breakValue;
}

void CTTO_PQ_Ident_FONFNT::ApplyTargetFormat(uint32_t type)
{
    const bool on = !TypeIsOneOf(type, {FontFormatCode("AFP "), FontFormatCode("KVt5"), FontFormatCode("PDB "),
                                        FontFormatCode("LMG "), FontFormatCode("sfnt"), FontFormatCode("SFP ")});
    static const UINT kControls[] = {kIdFONFNTFamily, kIdFONFNTVariablePitch, kIdFONFNTBreakChar};
    EnableItems(kControls, on);
}

CTTO_PQ_Core* MakeFONFNTPage(CWnd* parent) { return new CTTO_PQ_Ident_FONFNT(parent); }

void RegisterFONFNTTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdFONFNTPage, "FON and FNT settings", 120,
        {Label("Font family:", 0, 2, 60), DropList(kIdFONFNTFamily, 64, 0, 110),
         Check(kIdFONFNTVariablePitch, "Variable pitch", 64, 18, 110), Label("Break char:", 0, 36, 60),
         Edit(kIdFONFNTBreakChar, 64, 34, 50), Label("(Unicode)", 118, 36, 50)}));
}
