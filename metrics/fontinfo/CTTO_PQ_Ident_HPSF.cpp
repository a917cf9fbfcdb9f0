/*
 * Shows one 16-bit number as three linked controls: a vendor list for the top four bits, a
 * typeface number for the low twelve, and a family list that puts a name to that number. The
 * family itself is not stored: it is looked up from the number on load and after typing, while
 * picking a family sets the number.
 */
#include "metrics/fontinfo/CTTO_PQ_Ident_HPSF.h"

#include <string>

#include "bmpfont/SFontNamingInfo.h"
#include "formats/CSFPConverter.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

namespace
{
constexpr int32_t kTypefaceMask = 0xFFF;
// The row order is the vendor code, 0 to 15, so each value of the four vendor bits has its row.
const char* const kVendors[] = {
    " 0 - Reserved", " 1 - Agfa Division, Miles Inc.", " 2 - Bitstream Inc.", " 3 - Linotype Company",
    " 4 - The Monotype Corporation plc", " 5 - Adobe Systems Inc.", " 6 - Reserved", " 7 - Reserved",
    " 8 - Reserved", " 9 - Reserved", "10 - Reserved", "11 - Reserved", "12 - Reserved", "13 - Reserved",
    "14 - Reserved", "15 - Reserved"};
} // namespace

void CTTO_PQ_Ident_HPSF::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_PageRow(pDX, kIdHPSFVendor, m_vendor);
    // Numbers above 4095 carry the vendor in their high bits (up to 16 bits).
    DDX_PageIntRange(pDX, kIdHPSFTypeface, m_typeface, 0, 0xFFFF);
    DDX_PageRow(pDX, kIdHPSFFamily, m_family);
}

bool CTTO_PQ_Ident_HPSF::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdHPSFVendor)))
        for (const char* vendor : kVendors)
            combo->AddString(vendor);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdHPSFFamily)))
    {
        combo->AddString("Unknown");
        for (int32_t i = 0; i < PCLTypefaceCount(); ++i)
            combo->AddString(PCLTypefaceNameAt(i));
    }
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Ident_HPSF::FamilyFromTypeface()
{
    // "Unknown" takes row 1, so list position 0 is row 2; a number that is not in the list gives
    // 0.
    const int32_t position = PCLTypefacePosition(m_typeface);
    m_family = position < 0 ? 0 : position + 2;
}

void CTTO_PQ_Ident_HPSF::LoadFromFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    const int32_t value = m_set->naming->PCL_TYPEFACE_FAMILY;
    // For example, 4101 is 0x1005: typeface 5 and vendor code 1, so m_vendor becomes 2.
    m_typeface = value & kTypefaceMask;
    m_vendor = ((value >> 12) & 0xF) + 1;
    FamilyFromTypeface();
}

void CTTO_PQ_Ident_HPSF::StoreToFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    // Vendor row 2 and typeface 5 give (1 << 12) + 5 = 4101; the mask holds the result to 16 bits.
    m_set->naming->PCL_TYPEFACE_FAMILY = (((m_vendor - 1) << 12) + m_typeface) & 0xFFFF;
}

bool CTTO_PQ_Ident_HPSF::OnControl(UINT id, UINT code)
{
    const bool family = id == kIdHPSFFamily && code == CBN_SELCHANGE;
    const bool number = id == kIdHPSFTypeface && code == EN_CHANGE;
    if (!family && !number)
        return false;
    // When the fields cannot be read nothing is rewritten, yet the event counts as handled.
    if (!ReadControlsQuietly())
        return true;
    // Rows 0 and 1 have no number of their own, so choosing "Unknown" keeps the present one.
    if (family && m_family >= 2)
        m_typeface = PCLTypefaceNumberAt(m_family - 2);
    if (number)
    {
        // A full value typed here is split: 16602 is 0x40DA, so the vendor row becomes 5 and the
        // number 218. The vendor has to be taken before the mask drops its bits. Up to 4095 the
        // chosen vendor stays.
        if (m_typeface > kTypefaceMask)
        {
            m_vendor = ((m_typeface & 0xFFFF) >> 12) + 1;
            m_typeface &= kTypefaceMask;
        }
        FamilyFromTypeface();
    }
    WriteControls();
    return true;
}

void CTTO_PQ_Ident_HPSF::ApplyTargetFormat(uint32_t type)
{
    static const UINT kControls[] = {kIdHPSFFamily, kIdHPSFVendor, kIdHPSFTypeface};
    EnableItems(kControls, !TypeIsOneOf(type, {FontFormatCode("FON "), FontFormatCode("FNT "), FontFormatCode("AFP "),
                                               FontFormatCode("KVt5"), FontFormatCode("PDB "), FontFormatCode("LMG "),
                                               FontFormatCode("sfnt")}));
}

CTTO_PQ_Core* MakeHPSFPage(CWnd* parent) { return new CTTO_PQ_Ident_HPSF(parent); }

void RegisterHPSFTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdHPSFPage, "HPSF (PCL) settings", 120,
        {Label("Vendor:", 0, 2, 60), DropList(kIdHPSFVendor, 64, 0, 150), Label("Typeface family:", 0, 20, 60),
         DropList(kIdHPSFFamily, 64, 18, 150), Label("Typeface:", 0, 38, 60), Edit(kIdHPSFTypeface, 64, 36, 50)}));
}
