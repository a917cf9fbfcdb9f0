/*
 * Edits the unique id, version text and vendor code of a font, and can compose the first two from
 * the style and naming records. LoadFromFontInfo and StoreToFontInfo move the values between
 * members and records, while the two auto buttons reach BuildUniqueId and BuildVersion through
 * OnControl. A change in the vendor box leads to UpdateLink, which looks the code up in the vendor
 * list and points the link at that vendor's entry.
 */
#include "metrics/fontinfo/CTTO_PQ_Ident.h"

#include <cstdio>

#include <QUrl>

#include "app/AppShell.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/CVendorsList.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "bmpfont/SFontNamingInfo.h"
#include "metrics/fontinfo/CTTO_PQ_Copyright.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

// When set, this list takes precedence over the application's catalogues.
const CVendorsList* CTTO_PQ_Ident::s_vendors = nullptr;

namespace
{
// The result may be null, when there is no shell or it has no catalogues, so callers have to
// check. The list belongs to its provider and is not freed here.
const CVendorsList* Vendors()
{
    if (CTTO_PQ_Ident::s_vendors)
        return CTTO_PQ_Ident::s_vendors;
    IAppShell* shell = IAppShell::Get();
    SFontModelCatalogues* catalogues = shell ? shell->Catalogues() : nullptr;
    return catalogues ? &catalogues->vendors : nullptr;
}

const UINT kControls[] = {kIdIdentUniqueAuto, kIdIdentVersionAuto, kIdIdentVendor, kIdIdentUniqueId,
                          kIdIdentLink,       kIdIdentDefault,     kIdIdentVersion};
} // namespace

// Backslashes become slashes first, and the encoding then escapes those too: A\B ends up as A%2FB,
// and a space as %20.
std::string VendorLookupUrl(const std::string& code)
{
    std::string value = code;
    for (char& c : value)
        if (c == '\\')
            c = '/';
    const QByteArray escaped = QUrl::toPercentEncoding(QString::fromLatin1(value.c_str()));
    return "https://learn.microsoft.com/typography/vendors/?VID=" + escaped.toStdString();
}

void CTTO_PQ_Ident::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdIdentUniqueId, m_uniqueId);
    DDX_Text(pDX, kIdIdentVersion, m_version);
    DDX_PageComboText(pDX, kIdIdentVendor, m_vendor);
    DDX_Check(pDX, kIdIdentDefault, m_useAsDefault);
}

bool CTTO_PQ_Ident::OnInitDialog()
{
    SetAutoButton(kIdIdentUniqueAuto);
    SetAutoButton(kIdIdentVersionAuto);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdIdentVendor)))
    {
        // The vendor list counts from 1, so the loop includes GetCount().
        if (const CVendorsList* vendors = Vendors())
            for (int32_t i = 1; i <= vendors->GetCount(); ++i)
                combo->AddString(vendors->GetId(i));
        // The list alone chooses no vendor.
        combo->SetCurSel(-1);
    }
    // Subclassed once only; a link that already has its window is kept.
    if (!m_link.GetSafeHwnd())
        m_link.SubclassDlgItem(kIdIdentLink, this);
    m_link.SetTextColour(RGB(0, 0, 128));
    m_link.SetNotify(TRUE);
    CTTO_PQ_Core::OnInitDialog();
    // UpdateLink reads the text of the vendor box and not m_vendor, so it has to wait until the
    // base class has run.
    UpdateLink();
    MarkLoaded();
    return true;
}

void CTTO_PQ_Ident::LoadFromFontInfo()
{
    if (!m_set || !m_set->style)
        return;
    m_uniqueId = m_set->style->UNIQUE_FONT_ID;
    // Vendor codes are held to four characters here and again when stored; a shorter code passes
    // unchanged.
    m_vendor = m_set->naming ? m_set->naming->VENDOR.substr(0, 4) : std::string();
    m_version = m_set->style->VERSION;
}

// The style record is required even for the vendor: without it nothing is written. A missing
// naming record skips the vendor alone.
void CTTO_PQ_Ident::StoreToFontInfo()
{
    if (!m_set || !m_set->style)
        return;
    if (m_vendor.size() > 4)
        m_vendor.resize(4);
    m_set->style->UNIQUE_FONT_ID = m_uniqueId;
    if (m_set->naming)
        m_set->naming->VENDOR = m_vendor;
    m_set->style->VERSION = m_version;
}

// An index of 0 stands for no match, since the list starts at 1. Any text without an exact match
// clears both caption and target, so the link cannot keep pointing at the vendor chosen before.
void CTTO_PQ_Ident::UpdateLink()
{
    const CVendorsList* vendors = Vendors();
    std::string text = GetDlgItemText(kIdIdentVendor);
    const int32_t index = vendors && !text.empty() ? vendors->Find(text.c_str()) : 0;
    // Only a code of the list exactly as typed names a vendor.
    if (index > 0 && text == vendors->GetId(index))
    {
        m_link.SetWindowText(vendors->GetName(index));
        m_link.SetTarget(VendorLookupUrl(text));
    }
    else
    {
        m_link.SetWindowText("");
        m_link.SetTarget("");
    }
}

// Joins maker, font name and year. Foundry "My Foundry", face name "Sans Bold" and year 1999 give
// "MyFoundry: Sans Bold: 1999"; parts that are empty are left out, and without a positive year the
// text ends in a colon and a space. The fields are read first so that WriteControls does not undo
// typing elsewhere on the page.
void CTTO_PQ_Ident::BuildUniqueId()
{
    if (!ReadControls())
        return;
    m_uniqueId.clear();
    std::string maker;
    if (m_set && m_set->naming)
        for (char c : m_set->naming->FOUNDRY)
            if (static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 128)
                maker += c;
    // A foundry that is empty after this filter gives way to the vendor code from the page.
    if (maker.empty())
        maker = m_vendor;
    if (!maker.empty())
        m_uniqueId += maker + ": ";
    if (m_set && m_set->style)
    {
        const std::string& name = m_set->style->FACE_NAME.empty() ? m_set->style->FONT_NAME : m_set->style->FACE_NAME;
        if (!name.empty())
            m_uniqueId += name + ": ";
    }
    if (m_set && m_set->naming && m_set->naming->CREATION_YEAR > 0)
        m_uniqueId += std::to_string(m_set->naming->CREATION_YEAR);
    WriteControls();
}

// The minor number is padded to three digits: 1 and 5 with year 2004 give "Version 1.005 2004",
// and 1 and 0 give "Version 1.000 2004 initial release". A missing year is replaced by the current
// one.
void CTTO_PQ_Ident::BuildVersion()
{
    if (!ReadControls() || !m_set || !m_set->style)
        return;
    const CStyleInfo& s = *m_set->style;
    int32_t year = m_set->naming ? m_set->naming->CREATION_YEAR : 0;
    if (year == 0)
        year = CTTO_PQ_Copyright::s_currentYear();
    char text[96];
    std::snprintf(text, sizeof text, "Version %u.%.3u %u%s", unsigned(s.HI_VERSION), unsigned(s.LO_VERSION),
                  unsigned(year), s.LO_VERSION == 0 ? " initial release" : "");
    m_version = text;
    WriteControls();
}

bool CTTO_PQ_Ident::OnControl(UINT id, UINT code)
{
    if (id == kIdIdentVendor && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE))
    {
        // On CBN_SELCHANGE the edit part does not hold the new choice yet, so the row's text is
        // copied there before UpdateLink reads it. m_writing is raised to mark the change as made
        // by the code.
        if (code == CBN_SELCHANGE)
            if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdIdentVendor)); combo && combo->GetCurSel() >= 0)
            {
                std::string text;
                combo->GetLBText(combo->GetCurSel(), text);
                ++m_writing;
                combo->SetWindowText(text);
                --m_writing;
            }
        UpdateLink();
        return true;
    }
    if (code != BN_CLICKED)
        return false;
    if (id == kIdIdentUniqueAuto)
        BuildUniqueId();
    else if (id == kIdIdentVersionAuto)
        BuildVersion();
    else
        return false;
    return true;
}

// The controls go on or off together; the seven listed formats switch them off.
void CTTO_PQ_Ident::ApplyTargetFormat(uint32_t type)
{
    EnableItems(kControls, !TypeIsOneOf(type, {FontFormatCode("FON "), FontFormatCode("FNT "), FontFormatCode("AFP "),
                                                FontFormatCode("KVt5"), FontFormatCode("SFP "), FontFormatCode("PDB "),
                                                FontFormatCode("LMG ")}));
}

CTTO_PQ_Core* MakeIdentPage(CWnd* parent) { return new CTTO_PQ_Ident(parent); }

void RegisterIdentTemplate()
{
    using namespace FontInfoLayout;
    // The vendor box is a DropDown, which accepts typed codes, and the caption of the link is
    // replaced as soon as UpdateLink runs.
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdIdentPage, "TrueType settings", 150,
        {Label("Unique ID record:", 0, 2, 70), Edit(kIdIdentUniqueId, 74, 0, 176), AutoButton(kIdIdentUniqueAuto, 254, 0),
         Label("Vendor Code:", 0, 20, 70), DropDown(kIdIdentVendor, 74, 18, 60),
         Check(kIdIdentDefault, "Use it as default", 140, 20, 110),
         {DlgItemKind::Static, kIdIdentLink, "URL of Vendor (dynamic)", 74, 34, 206, 10, 0},
         Label("Version Record:", 0, 50, 70), Edit(kIdIdentVersion, 74, 48, 176),
         AutoButton(kIdIdentVersionAuto, 254, 48)}));
}
