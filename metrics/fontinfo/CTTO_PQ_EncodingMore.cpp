/*
 * Edits the Macintosh family id, Windows charset and PCL symbol set of the naming record, keeping
 * two pairs of controls in step: script with family id, and symbol-set list with its text.
 * OnInitDialog fills the lists, LoadFromFontInfo turns record values into row numbers, and
 * OnControl recomputes one half of a pair when the user changes the other. StoreToFontInfo writes
 * the id and the text; the script and the symbol-set row are derived from them and not stored.
 */
#include "metrics/fontinfo/CTTO_PQ_EncodingMore.h"

#include "bmpfont/CCodePage.h"
#include "bmpfont/SFontNamingInfo.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

void CTTO_PQ_EncodingMore::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_PageRow(pDX, kIdEncodingMoreScript, m_script);
    // The record keeps a 16-bit id.
    DDX_PageIntRange(pDX, kIdEncodingMoreFondId, m_fondId, INT16_MIN, INT16_MAX);
    DDX_PageRow(pDX, kIdEncodingMoreCharset, m_charset);
    DDX_Text(pDX, kIdEncodingMorePclText, m_pclText);
    DDX_PageRow(pDX, kIdEncodingMorePclSet, m_pclSet);
}

bool CTTO_PQ_EncodingMore::OnInitDialog()
{
    auto fill = [this](UINT id, const std::vector<std::string>& items) {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(int(id))))
        {
            // Emptied first so that a second run does not double the rows. Their order matters,
            // since the selected row's number is what becomes a script, charset or symbol set.
            combo->ResetContent();
            for (const std::string& item : items)
                combo->AddString(item.c_str());
        }
    };
    std::vector<std::string> scripts;
    for (int32_t s = 0; s < kMacScripts; ++s)
        scripts.emplace_back(MacScriptName(s));
    fill(kIdEncodingMoreScript, scripts);
    fill(kIdEncodingMoreCharset, CharsetRowNames());
    fill(kIdEncodingMorePclSet, PclSymbolSetNames());
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_EncodingMore::LoadFromFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    const SFontNamingInfo& n = *m_set->naming;
    // The lookups count rows from 0 and the members from 1, hence the + 1 here and the - 1 on the
    // way back.
    m_pclSet = PclSymbolSetRow(n.PCL_CHARSET.c_str()) + 1;
    // Ids above 32767 turn negative to fit the signed field: 40000 loads as -25536, and the cast
    // in StoreToFontInfo makes it 40000 again.
    m_fondId = int16_t(n.macFamilyId);
    m_script = ScriptFromFondId(m_fondId) + 1;
    m_charset = CharsetRowIndex(n.MS_CHARSET) + 1;
    m_pclText = n.PCL_CHARSET;
}

void CTTO_PQ_EncodingMore::StoreToFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    SFontNamingInfo& n = *m_set->naming;
    n.SetUniqueFondId(uint16_t(m_fondId), nullptr);
    n.MS_CHARSET = CharsetAtRow(m_charset - 1);
    n.PCL_CHARSET = m_pclText;
}

// The control that changed is the source and its partner is recomputed. Picking a script replaces
// the family id with a random one for that script; an m_pclSet of 0 or 1 empties the text, while 3
// takes the id at table row 2. A charset change returns false, as no other control here follows
// it.
bool CTTO_PQ_EncodingMore::OnControl(UINT id, UINT code)
{
    const bool fond = id == kIdEncodingMoreFondId && code == EN_CHANGE;
    const bool script = id == kIdEncodingMoreScript && code == CBN_SELCHANGE;
    const bool pclText = id == kIdEncodingMorePclText && code == EN_CHANGE;
    const bool pclSet = id == kIdEncodingMorePclSet && code == CBN_SELCHANGE;
    if (!fond && !script && !pclText && !pclSet)
        return false;
    // Input that cannot be read yet counts as handled and leaves the partner alone.
    if (!ReadControlsQuietly())
        return true;
    if (fond)
        m_script = ScriptFromFondId(m_fondId) + 1;
    else if (script)
        m_fondId = RandomFondIdForScript(m_script - 1, false);
    else if (pclText)
    {
        const int row = PclSymbolSetRow(m_pclText.c_str());
        if (row + 1 != m_pclSet)
            m_pclSet = row + 1;
    }
    else
        m_pclText = m_pclSet <= 1 ? std::string() : std::string(PclSymbolSetId(m_pclSet - 1));
    WriteControls();
    return true;
}

void CTTO_PQ_EncodingMore::ApplyTargetFormat(uint32_t type)
{
    static const UINT kControls[] = {kIdEncodingMoreScript, kIdEncodingMoreFondId, kIdEncodingMoreCharset,
                                     kIdEncodingMorePclText, kIdEncodingMorePclSet};
    // The limited formats switch everything off before enabling their exceptions, so the result
    // does not depend on the type applied before.
    if (TypeIsOneOf(type, {FontFormatCode("AFP "), FontFormatCode("KVt5"), FontFormatCode("LMG ")}))
        EnableItems(kControls, false);
    else if (TypeIsOneOf(type, {FontFormatCode("FNT "), FontFormatCode("FON ")}))
    {
        EnableItems(kControls, false);
        EnableItem(kIdEncodingMoreCharset, true);
    }
    else if (type == FontFormatCode("PDB "))
    {
        EnableItems(kControls, false);
        EnableItem(kIdEncodingMoreScript, true);
        EnableItem(kIdEncodingMoreFondId, true);
    }
    else if (type == FontFormatCode("SFP "))
    {
        EnableItems(kControls, false);
        EnableItem(kIdEncodingMorePclText, true);
        EnableItem(kIdEncodingMorePclSet, true);
    }
    else
        EnableItems(kControls, true);
}

CTTO_PQ_Core* MakeEncodingMorePage(CWnd* parent) { return new CTTO_PQ_EncodingMore(parent); }

void RegisterEncodingMoreTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdEncodingMorePage, "Additional encoding info", 120,
        {Label("Mac Script:", 0, 2, 60), DropList(kIdEncodingMoreScript, 64, 0, 150), Label("FOND ID:", 0, 20, 60),
         Edit(kIdEncodingMoreFondId, 64, 18, 60), Label("MS Charset:", 0, 38, 60),
         DropList(kIdEncodingMoreCharset, 64, 36, 216), Label("PCL Charset:", 0, 56, 60),
         Edit(kIdEncodingMorePclText, 64, 54, 40), DropList(kIdEncodingMorePclSet, 108, 54, 172)}));
}
