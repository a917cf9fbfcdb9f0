/*
 * Edits the designer's name and the designer and vendor URLs of the naming record, and opens
 * either URL from its button. Loading copies the record into the members, the data exchange
 * carries them to the controls and back, and storing returns them to the record.
 */
#include "metrics/fontinfo/CTTO_PQ_Designer.h"

#include <QWidget>

#include "bmpfont/SFontNamingInfo.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"
#include "ui/controls/CStaticEx.h"

void CTTO_PQ_Designer::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdDesignerName, m_designer);
    DDX_Text(pDX, kIdDesignerURL, m_designerURL);
    DDX_Text(pDX, kIdVendorURL, m_vendorURL);
}

bool CTTO_PQ_Designer::OnInitDialog()
{
    SetButtonPicture(kIdDesignerGo, kGoPicture, "Go to Designer page");
    SetButtonPicture(kIdVendorGo, kGoPicture, "Go to Vendor page");
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Designer::LoadFromFontInfo()
{
    // Without a naming record the members keep their values, and the page shows those.
    if (!m_set || !m_set->naming)
        return;
    m_designerURL = m_set->naming->DESIGNER_URL;
    m_vendorURL = m_set->naming->VENDOR_URL;
    m_designer = m_set->naming->DESIGNER;
}

void CTTO_PQ_Designer::StoreToFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    m_set->naming->DESIGNER_URL = m_designerURL;
    m_set->naming->VENDOR_URL = m_vendorURL;
    m_set->naming->DESIGNER = m_designer;
}

bool CTTO_PQ_Designer::OnControl(UINT id, UINT code)
{
    if (code != BN_CLICKED || (id != kIdDesignerGo && id != kIdVendorGo))
        return false;
    // The controls are read first, so the link opens as typed, even before it is stored. The click
    // counts as handled even if the read fails.
    if (ReadControls())
        OpenWebLink(id == kIdDesignerGo ? m_designerURL : m_vendorURL);
    return true;
}

void CTTO_PQ_Designer::ApplyTargetFormat(uint32_t type)
{
    // The blank in a code such as "FON " is its fourth character and part of the match. Type 0
    // matches none of the codes and so enables the controls.
    const bool on = !TypeIsOneOf(type, {FontFormatCode("FON "), FontFormatCode("FNT "), FontFormatCode("AFP "),
                                        FontFormatCode("KVt5"), FontFormatCode("SFP "), FontFormatCode("PDB "),
                                        FontFormatCode("LMG ")});
    static const UINT kControls[] = {kIdDesignerName, kIdDesignerURL, kIdVendorURL, kIdDesignerGo, kIdVendorGo};
    EnableItems(kControls, on);
}

CTTO_PQ_Core* MakeDesignerPage(CWnd* parent) { return new CTTO_PQ_Designer(parent); }

void RegisterDesignerTemplate()
{
    using namespace FontInfoLayout;
    // The URL edits are 186 wide, not 216, to make room for the buttons, which end at 280 like the
    // name field.
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdDesignerPage, "Information about font designer", 170,
        {Label("Designer:", 0, 2, 60), Edit(kIdDesignerName, 64, 0, 216), Label("Designer URL:", 0, 20, 60),
         Edit(kIdDesignerURL, 64, 18, 186), Button(kIdDesignerGo, "", 254, 17, 26), Label("Vendor URL:", 0, 38, 60),
         Edit(kIdVendorURL, 64, 36, 186), Button(kIdVendorGo, "", 254, 35, 26)}));
}
