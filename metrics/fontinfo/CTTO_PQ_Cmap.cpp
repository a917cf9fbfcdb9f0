/*
 * Edits how a font's characters are encoded: the mode, the code page or name table, and the
 * default character. Values go from the naming record into members, through the controls, and back
 * in StoreToFontInfo. The code page list may end in an extra Unicode row, which loading, storing
 * and re-encoding each treat apart from the real code pages. Re-encoding itself is done by a
 * function installed through SetReencoder and shared by all instances of the page.
 */
#include "metrics/fontinfo/CTTO_PQ_Cmap.h"

#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphNames.h"
#include "bmpfont/SFontNamingInfo.h"
#include "fontdoc/UnicodeCharset.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

namespace
{
// The function-local static is built on first use, so SetReencoder works however early it is
// called. CanReencode tests whether anything is installed.
FontInfoReencoder& Reencoder()
{
    static FontInfoReencoder reencoder;
    return reencoder;
}
} // namespace

void CTTO_PQ_Cmap::SetReencoder(FontInfoReencoder reencoder) { Reencoder() = std::move(reencoder); }

void CTTO_PQ_Cmap::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_PageRow(pDX, kIdCmapCodePage, m_codePage);
    DDX_PageRow(pDX, kIdCmapEncoding, m_encoding);
    DDX_CBIndex(pDX, kIdCmapMode, m_mode);
    DDX_PageHex16(pDX, kIdCmapDefaultChar, m_defaultChar, m_defaultValue);
}

bool CTTO_PQ_Cmap::OnInitDialog()
{
    auto fill = [this](UINT id, const std::vector<std::string>& items) {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(int(id))))
            for (const std::string& item : items)
                combo->AddString(item.c_str());
    };
    // The row number is stored directly as ENC_MODE, so the order of these strings must match the
    // encoding mode constants.
    fill(kIdCmapMode, {"Custom or imported encoding", "Name table", "Codepage"});
    if (CodePageArray* pages = CodePageArray::Global())
    {
        std::vector<std::string> names = pages->Names();
        if (m_set && m_set->format && m_set->naming)
            if (std::string unicode = UnicodeInPlaceOfCodePage(*m_set->format, m_set->naming->codePageIndex);
                !unicode.empty())
            {
                names.push_back(unicode);
                // Rows count from 1: after 60 code page names the Unicode row is 61.
                // LoadFromFontInfo takes 0 as no such row.
                m_unicodeRow = int(names.size());
            }
        fill(kIdCmapCodePage, names);
    }
    if (CEncodingArray* encodings = CEncodingArray::Global())
        fill(kIdCmapEncoding, encodings->Names());
    // The lists and m_unicodeRow have to be ready before values are put into the controls; the
    // mode decides visibility only afterwards.
    CTTO_PQ_Core::OnInitDialog();
    UpdateModeControls();
    return true;
}

void CTTO_PQ_Cmap::LoadFromFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    const SFontNamingInfo& n = *m_set->naming;
    m_defaultValue = n.DEFAULT_CHAR;
    m_defaultChar = FormatHex16(n.DEFAULT_CHAR);
    // The Unicode row stands for the default code page index, so a font with any other index shows
    // its real code page.
    const bool unicode = m_unicodeRow > 0 && n.codePageIndex == CodePageDefaultIndex();
    m_codePage = unicode ? m_unicodeRow : n.codePageIndex;
    m_encoding = n.ENC_ID;
    m_mode = n.ENC_MODE;
}

void CTTO_PQ_Cmap::StoreToFontInfo()
{
    if (!m_set || !m_set->naming)
        return;
    SFontNamingInfo& n = *m_set->naming;
    n.DEFAULT_CHAR = m_defaultValue;
    n.ENC_MODE = m_mode;
    // The Unicode row keeps the code page the font has.
    if (m_codePage != m_unicodeRow)
        n.SetCodePage(m_codePage, false);
    n.SetEncoding(m_encoding);
}

// Needs code page mode, an owner to pass on and an installed function; the button's state and
// Reencode both rely on this test.
bool CTTO_PQ_Cmap::CanReencode() const
{
    return m_mode == kEncodingCodePage && m_set && m_set->owner && Reencoder();
}

// Both lists occupy the same place, so exactly one is shown. Custom mode shows the code page list
// too.
void CTTO_PQ_Cmap::UpdateModeControls()
{
    const bool names = m_mode == kEncodingNameTable;
    if (CWnd* w = GetDlgItem(kIdCmapCodePage))
        w->ShowWindow(names ? SW_HIDE : SW_SHOW);
    if (CWnd* w = GetDlgItem(kIdCmapEncoding))
        w->ShowWindow(names ? SW_SHOW : SW_HIDE);
    EnableItem(kIdCmapReencode, CanReencode());
}

void CTTO_PQ_Cmap::Reencode()
{
    // The test comes after the read because reading can change m_mode.
    if (!ReadControls() || !CanReencode())
        return;
    // The Unicode row is no real code page, so the font's own index is passed in its place. An
    // answer of -1 leaves the page unchanged.
    const int32_t source = m_codePage == m_unicodeRow ? m_set->naming->codePageIndex : m_codePage;
    const int32_t chosen = Reencoder()(m_set->owner, source, m_set->familyId, m_set->styleId, m_set->fontId);
    if (chosen == -1)
        return;
    // The list's own index of the page that answer selects.
    SFontNamingInfo scratch;
    // A scratch record translates the answer into a list index, so the font's record stays
    // untouched until StoreToFontInfo.
    scratch.SetCodePage(chosen, false);
    m_codePage = scratch.codePageIndex;
    WriteControls();
}

bool CTTO_PQ_Cmap::OnControl(UINT id, UINT code)
{
    if (id == kIdCmapMode && code == CBN_SELCHANGE)
    {
        ReadControlsQuietly();
        UpdateModeControls();
        return true;
    }
    if (id == kIdCmapReencode && code == BN_CLICKED)
    {
        Reencode();
        return true;
    }
    return false;
}

// The default character can be edited for every target format except these three.
void CTTO_PQ_Cmap::ApplyTargetFormat(uint32_t type)
{
    EnableItem(kIdCmapDefaultChar,
               !TypeIsOneOf(type, {FontFormatCode("AFP "), FontFormatCode("KVt5"), FontFormatCode("LMG ")}));
}

CTTO_PQ_Core* MakeCmapPage(CWnd* parent) { return new CTTO_PQ_Cmap(parent); }

void RegisterCmapTemplate()
{
    using namespace FontInfoLayout;
    // The two lists share position 64, 18; UpdateModeControls picks the visible one.
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdCmapPage, "Encoding settings", 120,
        {Label("Encoding mode:", 0, 2, 60), DropList(kIdCmapMode, 64, 0, 150), Label("Use table:", 0, 20, 60),
         DropList(kIdCmapCodePage, 64, 18, 150), DropList(kIdCmapEncoding, 64, 18, 150),
         Button(kIdCmapReencode, "Reencode...", 218, 17, 62), Label("Default char:", 0, 38, 60),
         Edit(kIdCmapDefaultChar, 64, 36, 50), Label("(Unicode)", 118, 38, 50)}));
}
