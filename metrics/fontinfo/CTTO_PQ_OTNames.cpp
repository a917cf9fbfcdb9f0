/*
 * Moves the X11 settings of a bitmap font between the record set and the controls.
 * LoadFromFontInfo fills the members from the format and naming records, DoDataExchange carries
 * them to and from the controls, and StoreToFontInfo writes them back. The character set is
 * treated apart: m_loadedCodePage remembers what was shown, so that only a changed choice reaches
 * the properties and the font name. BuildFontName composes a name on a copy, which leaves the
 * records alone until a store.
 */
#include "metrics/fontinfo/CTTO_PQ_OTNames.h"

#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/SFontNamingInfo.h"
#include "bmpfont/XlfdCharset.h"
#include "formats/CBDFConverter.h"
#include "formats/XFontCodes.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

void CTTO_PQ_OTNames::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_PageComboText(pDX, kIdOTNamesCodePage, m_codePage);
    DDX_Text(pDX, kIdOTNamesVersion, m_version);
    DDX_Text(pDX, kIdOTNamesFontName, m_fontName);
    DDX_Check(pDX, kIdOTNamesGenerate, m_generateUnicodes);
}

bool CTTO_PQ_OTNames::OnInitDialog()
{
    // The page table counts from 1. Without a combo box or a global table nothing is added.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdOTNamesCodePage)))
        if (const CodePageArray* pages = CodePageArray::Global())
            for (int32_t i = 1; i <= pages->GetCount(); ++i)
                combo->AddString(pages->GetName(i));
    SetAutoButton(kIdOTNamesAuto);
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_OTNames::LoadFromFontInfo()
{
    if (!m_set || !m_set->format)
        return;
    const CFormatSpecificInfo& f = *m_set->format;
    m_version = f.FONTNAME_REGISTRY;
    m_fontName = f.xlfdName;
    // The set the font is read in: its XLFD name's where the program knows
    // that one, else its properties'.
    std::string registry, encoding;
    XCharsetInUse(f, registry, encoding);
    m_codePage = registry;
    // The dash is added only when there is an encoding: "ISO8859" and "1" show as "ISO8859-1", a
    // registry alone shows as it is.
    if (!encoding.empty())
        m_codePage += "-" + encoding;
    m_loadedCodePage = m_codePage;
    if (m_set->naming)
        m_generateUnicodes = m_set->naming->NO_UNICODES;
}

void CTTO_PQ_OTNames::StoreToFontInfo()
{
    if (!m_set || !m_set->format)
        return;
    CFormatSpecificInfo& f = *m_set->format;
    f.FONTNAME_REGISTRY = m_version;
    f.xlfdName = m_fontName;
    if (m_set->naming)
        m_set->naming->NO_UNICODES = m_generateUnicodes;
    // Name and version are stored either way, but an unchanged set ends here, so that a set taken
    // from the font name isn't written over different properties.
    if (m_codePage == m_loadedCodePage)
        return;
    // A set the user chose is the font's in its properties and its XLFD name.
    SplitAtDash(m_codePage.c_str(), f.CHARSET_REGISTRY, f.CHARSET_ENCODING);
    // Fields 13 and 14, the last two of an XLFD name, are registry and encoding: "iso8859" and "1"
    // in a name ending in "-iso8859-1". If XCharsetOfXlfd returns false, the name keeps its text
    // and only the properties change.
    std::string registry, encoding;
    if (XCharsetOfXlfd(f.xlfdName, registry, encoding))
        f.xlfdName = XlfdWithField(XlfdWithField(f.xlfdName, 13, f.CHARSET_REGISTRY), 14, f.CHARSET_ENCODING);
    m_loadedCodePage = m_codePage;
}

void CTTO_PQ_OTNames::BuildFontName()
{
    if (!ReadControls())
        return;
    // All four records are needed to build a name. With one missing, the controls just get the
    // values read from them back.
    if (m_set && m_set->format && m_set->naming && m_set->style && m_set->dimensions)
    {
        CFormatSpecificInfo copy = *m_set->format;
        copy.FONTNAME_REGISTRY = m_version;
        copy.xlfdName = m_fontName;
        // The set the font is read in, as its records hold it.
        XCharsetInUse(*m_set->format, copy.CHARSET_REGISTRY, copy.CHARSET_ENCODING);
        copy.BuildXlfdName(*m_set->naming, *m_set->style, *m_set->dimensions, &m_fontName);
    }
    WriteControls();
}

bool CTTO_PQ_OTNames::OnControl(UINT id, UINT code)
{
    if (id == kIdOTNamesAuto && code == BN_CLICKED)
    {
        BuildFontName();
        return true;
    }
    return false;
}

void CTTO_PQ_OTNames::ApplyTargetFormat(uint32_t type)
{
    const bool on = !TypeIsOneOf(type, {FontFormatCode("sfnt"), FontFormatCode("LMG "), FontFormatCode("SFP "),
                                    FontFormatCode("PDB "),  FontFormatCode("AFP "), FontFormatCode("KVt5"),
                                    FontFormatCode("FNT "),  FontFormatCode("FON ")});
    static const UINT kIds[] = {kIdOTNamesCodePage, kIdOTNamesVersion, kIdOTNamesFontName, kIdOTNamesGenerate,
                                kIdOTNamesAuto};
    EnableItems(kIds, on);
    // Has to follow EnableItems, which switches this check box with the rest: its flag is kept in
    // the naming record, so without one it stays off.
    if (on)
        EnableItem(kIdOTNamesGenerate, m_set && m_set->naming);
}

CTTO_PQ_Core* MakeOTNamesPage(CWnd* parent) { return new CTTO_PQ_OTNames(parent); }

void RegisterOTNamesTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdOTNamesPage, "BDF and ABF settings", 167,
        {Label("Codepage:", 0, 2, 60), DropDown(kIdOTNamesCodePage, 64, 0, 216), Label("Version:", 0, 20, 60),
         Edit(kIdOTNamesVersion, 64, 18, 60), Label("Font Name:", 0, 38, 60), MultiEdit(kIdOTNamesFontName, 64, 36, 186, 60),
         AutoButton(kIdOTNamesAuto, 254, 36),
         Check(kIdOTNamesGenerate, "Generate Unicodes by encoding information", 0, 104, 280)}));
}
