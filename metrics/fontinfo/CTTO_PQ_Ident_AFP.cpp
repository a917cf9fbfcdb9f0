/*
 * Moves one string between a dialog field and the format record. Load copies FCS_NAME into m_name,
 * DoDataExchange carries m_name to and from the edit field, and store copies it back, so the
 * record stays as it was until a store. A click on the auto button runs the same exchange without
 * changing the name.
 */
#include "metrics/fontinfo/CTTO_PQ_Ident_AFP.h"

#include <QApplication>

#include "bmpfont/CFormatSpecificInfo.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"

void CTTO_PQ_Ident_AFP::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdAFPFaceName, m_name);
}

bool CTTO_PQ_Ident_AFP::OnInitDialog()
{
    SetAutoButton(kIdAFPAuto);
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Ident_AFP::LoadFromFontInfo()
{
    // Without a format record m_name keeps its earlier text, and a store does nothing.
    if (m_set && m_set->format)
        m_name = m_set->format->FCS_NAME;
}

void CTTO_PQ_Ident_AFP::StoreToFontInfo()
{
    if (m_set && m_set->format)
        m_set->format->FCS_NAME = m_name;
}

bool CTTO_PQ_Ident_AFP::OnControl(UINT id, UINT code)
{
    if (id != kIdAFPAuto || code != BN_CLICKED)
        return false;
    // The face name has no rule to be built by: the button only sounds.
    if (ReadControls())
    {
        QApplication::beep();
        WriteControls();
    }
    return true;
}

void CTTO_PQ_Ident_AFP::ApplyTargetFormat(uint32_t type)
{
    // The list names the formats that switch the field off; a type outside it, such as "AFP ",
    // leaves it on.
    const bool on = !TypeIsOneOf(type, {FontFormatCode("sfnt"), FontFormatCode("LMG "), FontFormatCode("SFP "),
                                    FontFormatCode("PDB "),  FontFormatCode("FNT "), FontFormatCode("FON "),
                                    FontFormatCode("KVt5")});
    EnableItem(kIdAFPFaceName, on);
}

CTTO_PQ_Core* MakeAFPPage(CWnd* parent) { return new CTTO_PQ_Ident_AFP(parent); }

void RegisterAFPTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdAFPPage, "IBM AFP settings", 144,
        {Label("IBM face name:", 0, 2, 70), Edit(kIdAFPFaceName, 74, 0, 170), AutoButton(kIdAFPAuto, 250, 0)}));
}
