/*
 * Edits the version and revision numbers of the style record and shows them joined as one text.
 * LoadFromFontInfo reads both numbers and builds the text; when an edit changes, OnControl reads
 * both edits, limits them and refreshes the text. StoreToFontInfo writes only the numbers, as the
 * text is derived from them.
 */
#include "metrics/fontinfo/CTTO_PQ_Version.h"

#include <algorithm>
#include <cstdio>

#include "bmpfont/CStyleInfo.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"
#include "platform/CSpinButtonCtrl.h"

namespace
{
constexpr uint32_t kLargest = 999;
}

std::string CTTO_PQ_Version::FormatVersion(uint32_t version, uint32_t revision)
{
    char text[32];
    // Pads to at least three digits: 1 and 2 give "001.002". Larger numbers aren't cut, and two of
    // ten digits with the dot take 21 characters, which the buffer holds.
    std::snprintf(text, sizeof text, "%.3u.%.3u", version, revision);
    return text;
}

bool CTTO_PQ_Version::OnInitDialog()
{
    // The ranges first: setting one writes the spin's position into its edit.
    for (UINT id : {kIdVersionVersionSpin, kIdVersionRevisionSpin})
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(int(id))))
            spin->SetRange32(0, int(kLargest));
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Version::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdVersionText, m_text);
    DDX_PageUInt(pDX, kIdVersionRevision, m_revision);
    DDX_PageUInt(pDX, kIdVersionVersion, m_version);
}

void CTTO_PQ_Version::LoadFromFontInfo()
{
    if (!m_set || !m_set->style)
        return;
    m_version = uint32_t(m_set->style->HI_VERSION);
    m_revision = uint32_t(m_set->style->LO_VERSION);
    m_text = FormatVersion(m_version, m_revision);
}

void CTTO_PQ_Version::StoreToFontInfo()
{
    if (!m_set || !m_set->style)
        return;
    // LoadFromFontInfo takes the record's numbers without a limit, so it is applied here too: a
    // member of 1500 is stored as 999.
    m_set->style->HI_VERSION = int32_t(std::min(m_version, kLargest));
    m_set->style->LO_VERSION = int32_t(std::min(m_revision, kLargest));
}

bool CTTO_PQ_Version::OnControl(UINT id, UINT code)
{
    if (code != EN_CHANGE || (id != kIdVersionVersion && id != kIdVersionRevision))
        return false;
    // Each edit as an integer; above 999 (a negative one too) becomes 999.
    BOOL ok = FALSE;
    for (UINT edit : {kIdVersionVersion, kIdVersionRevision})
    {
        // A negative number fails the unsigned read and is then read as signed: -5 turns into
        // 4294967291, which is above the limit.
        uint32_t value = GetDlgItemInt(int(edit), &ok, FALSE);
        if (!ok)
            value = GetDlgItemInt(int(edit), &ok, TRUE);
        // An edit without a number, such as an empty one, leaves its member at the last value.
        if (!ok)
            continue;
        if (value > kLargest)
        {
            value = kLargest;
            // Setting an edit's text raises EN_CHANGE again, so m_writing is raised around the
            // page's own write. The two steps have to stay paired.
            ++m_writing;
            SetDlgItemInt(int(edit), value, FALSE);
            --m_writing;
        }
        (edit == kIdVersionVersion ? m_version : m_revision) = value;
    }
    m_text = FormatVersion(m_version, m_revision);
    SetDlgItemText(kIdVersionText, m_text);
    return true;
}

CTTO_PQ_Core* MakeVersionPage(CWnd* parent) { return new CTTO_PQ_Version(parent); }

void RegisterVersionTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdVersionPage, "Font version and revision information", 143,
        {Label("Complete Version record:", 0, 2, 100), {DlgItemKind::Static, kIdVersionText, "001.001", 104, 2, 60, 10, 0},
         Label("Version:", 0, 20, 100), Edit(kIdVersionVersion, 104, 18, 40), Spin(kIdVersionVersionSpin, 144, 18),
         Label("Revision:", 0, 38, 100), Edit(kIdVersionRevision, 104, 36, 40), Spin(kIdVersionRevisionSpin, 144, 36)}));
}
