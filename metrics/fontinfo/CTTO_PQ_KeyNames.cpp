/*
 * Edits the name fields of the naming and style records and derives some names from others. The
 * members are a working copy: load fills them, DoDataExchange carries them to and from the
 * controls, and store writes them to the records. Building a name therefore means reading the
 * controls, changing members and writing the controls again; BuildAllNames does all three itself,
 * while BuildStyleName leaves the first and last to its caller. A change of weight name takes a
 * shorter path that refreshes just the weight number.
 */
#include "metrics/fontinfo/CTTO_PQ_KeyNames.h"

#include <algorithm>
#include <cstdio>

#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include <cctype>
#include <cstring>
#include <initializer_list>
#include "metrics/fontinfo/FontInfoPages.h"
#include "outline/font/FONTINFO.h"
#include "outline/font/NameUtilities.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

namespace
{
// BuildStyleName tests positions in this table, so the order matters: 5 to 7 are Book, Regular and
// Normal, and 18 is the last entry, ExtraBlack.
const char* const kWeights[] = {"Undefined", "Thin",     "UltraLight", "ExtraLight", "Light", "Book",   "Regular",
                                "Normal",    "Medium",   "DemiBold",   "SemiBold",   "Bold",  "ExtraBold", "Heavy",
                                "Black",     "Ultra",    "UltraBlack", "Fat",        "ExtraBlack"};
// Positions count here too: 0, 5 and 6 (Undefined, Medium and Normal) are the widths that add
// nothing to a style name.
const char* const kWidths[] = {"Undefined", "UltraCondensed", "ExtraCondensed", "Condensed",
                               "SemiCondensed", "Medium", "Normal", "SemiExpanded",
                               "Expanded", "ExtraExpanded", "UltraExpanded"};
// Record values in the order of the spacing rows, so row 1, "Monospaced", is stored as 16.
const int32_t kSpacings[] = {8, 16, 32};

bool StartsWithNoCase(const std::string& item, const std::string& prefix)
{
    if (prefix.size() > item.size())
        return false;
    // The length test above keeps item[i] in range. The casts are needed because tolower is
    // undefined for negative char values other than EOF.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(item[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The position of the first item that begins with the text, -1 when none.
template <size_t N>
int PositionOf(const char* const (&items)[N], const std::string& text)
{
    // The text may be shorter than the item: "cond" finds Condensed at 3. Empty text begins every
    // item and so finds position 0, "Undefined".
    for (size_t i = 0; i < N; ++i)
        if (StartsWithNoCase(items[i], text))
            return int(i);
    return -1;
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    // With equal lengths the prefix test becomes a comparison of the whole text.
    return a.size() == std::strlen(b) && StartsWithNoCase(a, b);
}
} // namespace

void CTTO_PQ_KeyNames::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdKeyNamesFamily, m_family);
    DDX_Text(pDX, kIdKeyNamesFontName, m_fontName);
    DDX_Text(pDX, kIdKeyNamesFullName, m_fullName);
    DDX_Text(pDX, kIdKeyNamesMenuName, m_menuName);
    DDX_Text(pDX, kIdKeyNamesStyleName, m_styleName);
    DDX_PageComboText(pDX, kIdKeyNamesWeight, m_weightName);
    DDX_Text(pDX, kIdKeyNamesWeightNumber, m_weightNumber);
    DDX_PageComboText(pDX, kIdKeyNamesWidth, m_widthName);
    DDX_CBIndex(pDX, kIdKeyNamesStyle, m_style);
    DDX_CBIndex(pDX, kIdKeyNamesSpacing, m_spacing);
}

bool CTTO_PQ_KeyNames::OnInitDialog()
{
    auto fill = [this](UINT id, std::initializer_list<const char*> items) {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(int(id))))
            for (const char* item : items)
                combo->AddString(item);
    };
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdKeyNamesWeight)))
        for (const char* item : kWeights)
            combo->AddString(item);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdKeyNamesWidth)))
        for (const char* item : kWidths)
            combo->AddString(item);
    fill(kIdKeyNamesStyle, {"Plain", "Bold", "Italic", "Bold Italic"});
    fill(kIdKeyNamesSpacing, {"Proportional", "Monospaced", "CharCell"});
    SetAutoButton(kIdKeyNamesStyleAuto);
    SetAutoButton(kIdKeyNamesMenuAuto);
    SetButtonPicture(kIdKeyNamesBuildAll, kAutoPicture);
    // The lists are filled by now, so the row numbers written below have rows to select. Loading
    // must come before WriteControls, which shows the members.
    CDialog::OnInitDialog();
    // The weight number shows the font's own value; it follows the weight
    // name once the user changes the name.
    LoadFromFontInfo();
    WriteControls();
    MarkLoaded();
    return true;
}

void CTTO_PQ_KeyNames::LoadFromFontInfo()
{
    if (!m_set)
        return;
    if (m_set->naming)
        m_family = m_set->naming->FAMILY_NAME;
    const CStyleInfo* s = m_set->style;
    // Without a style record just the family is loaded and the other members keep their values.
    if (!s)
        return;
    m_fontName = s->FONT_NAME;
    m_menuName = s->MENU_NAME;
    m_fullName = s->FACE_NAME;
    m_styleName = s->ADD_STYLE_NAME;
    m_weightName = s->WEIGHT_NAME;
    m_widthName = s->SETWIDTH_NAME;
    // A negative weight shows as an empty field, and store turns an empty field back into -1.
    m_weightNumber = s->WEIGHT >= 0 ? std::to_string(s->WEIGHT) : std::string();
    // A weight of 0 locks the number field, the same rule that UpdateWeightNumber applies to a
    // name whose class is 0.
    EnableItem(kIdKeyNamesWeightNumber, s->WEIGHT != 0);
    // Any value other than 16 or 32 shows as proportional, and a store then writes 8 for it.
    m_spacing = s->SPACING == 16 ? 1 : s->SPACING == 32 ? 2 : 0;
    m_style = s->MAC_FONT_STYLE;
}

void CTTO_PQ_KeyNames::StoreToFontInfo()
{
    if (!m_set)
        return;
    if (m_set->naming)
        m_set->naming->FAMILY_NAME = m_family;
    CStyleInfo* s = m_set->style;
    if (!s)
        return;
    int weight = -1;
    // A number at the start is enough: "700 x" gives 700, while text without one gives -1.
    if (m_weightNumber.empty() || std::sscanf(m_weightNumber.c_str(), " %d", &weight) != 1)
        weight = -1;
    s->WEIGHT = weight;
    s->WEIGHT_NAME = m_weightName;
    s->SETWIDTH_NAME = m_widthName;
    s->FACE_NAME = m_fullName;
    s->FONT_NAME = m_fontName;
    s->ADD_STYLE_NAME = m_styleName;
    s->MENU_NAME = m_menuName;
    s->MAC_FONT_STYLE = m_style;
    // A list with no selection has row -1; the clamp turns it into row 0 and keeps the table index
    // in range.
    s->SPACING = kSpacings[std::clamp(m_spacing, 0, 2)];
}

void CTTO_PQ_KeyNames::UpdateWeightNumber()
{
    std::string name = m_weightName.substr(0, 255);
    // Three outcomes: a positive class fills the number field, a negative one empties it but
    // leaves it open for typing, and 0 shows "0" and locks it.
    const int32_t n = WeightClassFromName(name.c_str());
    if (n != 0)
    {
        EnableItem(kIdKeyNamesWeightNumber, true);
        m_weightNumber = n > 0 ? std::to_string(n) : std::string();
    }
    else
    {
        m_weightNumber = "0";
        EnableItem(kIdKeyNamesWeightNumber, false);
    }
    // The counter marks the change of text as the page's own rather than the user's, and counting
    // up and down lets such writes nest.
    ++m_writing;
    SetDlgItemText(kIdKeyNamesWeightNumber, m_weightNumber);
    --m_writing;
}

// Builds the style name from width, weight and slant, in that order, and replaces what was there.
// Condensed, Bold and style row 2 give "Condensed Bold Italic".
void CTTO_PQ_KeyNames::BuildStyleName()
{
    m_styleName.clear();
    const int width = PositionOf(kWidths, m_widthName);
    if ((width >= 1 && width <= 4) || (width >= 7 && width <= 10))
        m_styleName += m_widthName;
    const int weight = PositionOf(kWeights, m_weightName);
    if (weight >= 1 && weight <= 18)
    {
        if (!m_styleName.empty())
            m_styleName += " ";
        // Book, Regular and Normal all become "Regular"; other weights keep the text as the user
        // wrote it.
        m_styleName += weight >= 5 && weight <= 7 ? std::string("Regular") : m_weightName;
    }
    if (m_style == 2 || m_style == 3)
    {
        // A plain italic is called "Italic", not "Regular Italic". The test is on the whole name,
        // so "Condensed Regular" stays and becomes "Condensed Regular Italic".
        if (m_styleName == "Regular")
            m_styleName.clear();
        if (!m_styleName.empty())
            m_styleName += " ";
        m_styleName += "Italic";
    }
}

// Derives the font, full and menu names from the family and style name, filling in those two first
// when they are empty. Family "Sample" with style "Bold" gives the full name "Sample Bold", and
// "Sample-Bold" as the font name before stripping.
void CTTO_PQ_KeyNames::BuildAllNames()
{
    if (!ReadControls())
        return;
    if (m_family.empty() && !m_fontName.empty())
    {
        // The family is the part before the first hyphen, or before the first underscore if there
        // is no hyphen: "Sample-Bold" gives "Sample". With neither, cut is npos and substr takes
        // the whole name.
        size_t cut = m_fontName.find('-');
        if (cut == std::string::npos)
            cut = m_fontName.find('_');
        m_family = m_fontName.substr(0, cut);
    }
    if (m_family.empty())
        m_family = "Untitled";
    // A style name already entered is kept, even if weight or width have changed since; it has to
    // be emptied to be built anew.
    if (m_styleName.empty())
        BuildStyleName();
    m_fontName = m_family;
    m_fullName = m_family;
    if (!m_styleName.empty() && !EqualsNoCase(m_styleName, "regular"))
    {
        m_fontName += "-" + m_styleName;
        m_fullName += " " + m_styleName;
    }
    // Stripping comes after the style is added, so it covers both parts; the full name is left as
    // it is.
    StripNameChars(m_fontName, true);
    m_menuName = ShortenName(m_family.c_str(), 30);
    WriteControls();
}

bool CTTO_PQ_KeyNames::OnControl(UINT id, UINT code)
{
    if (id == kIdKeyNamesWeight && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE))
    {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdKeyNamesWeight)))
        {
            // On a selection change the edit part may not show the new choice yet, so the text is
            // taken from the list and put there. For typed text the edit part is the source.
            if (code == CBN_SELCHANGE && combo->GetCurSel() >= 0)
            {
                combo->GetLBText(combo->GetCurSel(), m_weightName);
                ++m_writing;
                combo->SetWindowText(m_weightName);
                --m_writing;
            }
            else
                m_weightName = combo->GetWindowText();
        }
        UpdateWeightNumber();
        return true;
    }
    if (code != BN_CLICKED)
        return false;
    switch (id)
    {
    case kIdKeyNamesStyleAuto:
        if (ReadControls())
        {
            BuildStyleName();
            WriteControls();
        }
        return true;
    case kIdKeyNamesMenuAuto:
        if (ReadControls())
        {
            // An empty menu name starts from the family; one already entered is shortened itself.
            if (m_menuName.empty())
                m_menuName = m_family;
            m_menuName = ShortenName(m_menuName.c_str(), 30);
            WriteControls();
        }
        return true;
    case kIdKeyNamesBuildAll: BuildAllNames(); return true;
    default: return false;
    }
}

void CTTO_PQ_KeyNames::ApplyTargetFormat(uint32_t type)
{
    // The family and Macintosh style are locked once the style-edited flag is set. Without a font
    // info set the family stays open, but all that needs a style record is off.
    const bool f = !(m_set && (m_set->flags & kFontInfoStyleEdited));
    const bool s = m_set && m_set->style;
    const bool fs = f && s;
    // family, weight, number, style, width, spacing, style name, font, full, menu, build all
    struct Row
    {
        bool family, weight, number, style, width, spacing, styleName, font, full, menu, all;
    };
    // The starting row serves each type not tested below, and the rows that follow only take
    // fields away. "LMG ", for instance, keeps the family, style name, font name, full name and
    // the build-all button.
    Row row{f, s, s, fs, s, s, s, s, s, s, s};
    if (type == FontFormatCode("AFP "))
        row = {f, s, s, fs, s, false, false, false, false, false, false};
    else if (type == FontFormatCode("KVt5"))
        row = {f, false, false, false, false, false, false, false, false, false, false};
    else if (type == FontFormatCode("FNT ") || type == FontFormatCode("FON "))
        row = {f, s, s, fs, false, false, false, false, false, false, false};
    else if (type == FontFormatCode("PDB "))
        row = {f, false, false, fs, false, false, false, false, false, false, false};
    else if (type == FontFormatCode("LMG "))
        row = {f, false, false, false, false, false, s, s, s, false, s};
    else if (type == FontFormatCode("SFP "))
        row = {f, s, s, false, s, false, s, false, false, false, false};
    EnableItem(kIdKeyNamesFamily, row.family);
    EnableItem(kIdKeyNamesWeight, row.weight);
    EnableItem(kIdKeyNamesWeightNumber, row.number);
    EnableItem(kIdKeyNamesStyle, row.style);
    EnableItem(kIdKeyNamesWidth, row.width);
    EnableItem(kIdKeyNamesSpacing, row.spacing);
    EnableItem(kIdKeyNamesStyleName, row.styleName);
    // Each auto button follows the field it fills, so a locked name cannot be rebuilt by its
    // button.
    EnableItem(kIdKeyNamesStyleAuto, row.styleName);
    EnableItem(kIdKeyNamesFontName, row.font);
    EnableItem(kIdKeyNamesFullName, row.full);
    EnableItem(kIdKeyNamesMenuName, row.menu);
    EnableItem(kIdKeyNamesMenuAuto, row.menu);
    EnableItem(kIdKeyNamesBuildAll, row.all);
}

CTTO_PQ_Core* MakeKeyNamesPage(CWnd* parent) { return new CTTO_PQ_KeyNames(parent); }

void RegisterKeyNamesTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdKeyNamesPage, "Basic set of font names", 170,
        {Label("Family Name:", 0, 2, 60),
         Edit(kIdKeyNamesFamily, 64, 0, 216),
         Label("Weight:", 0, 20, 60),
         DropDown(kIdKeyNamesWeight, 64, 18, 90),
         Edit(kIdKeyNamesWeightNumber, 158, 18, 30),
         Label("Width:", 0, 38, 60),
         DropDown(kIdKeyNamesWidth, 64, 36, 90),
         Label("Style:", 0, 56, 60),
         DropList(kIdKeyNamesStyle, 64, 54, 90),
         Label("Spacing:", 0, 74, 60),
         DropList(kIdKeyNamesSpacing, 64, 72, 90),
         Label("Style Name:", 0, 92, 60),
         Edit(kIdKeyNamesStyleName, 64, 90, 186),
         AutoButton(kIdKeyNamesStyleAuto, 254, 90),
         Label("Font Name:", 0, 110, 60),
         Edit(kIdKeyNamesFontName, 64, 108, 216),
         Label("Full Name:", 0, 128, 60),
         Edit(kIdKeyNamesFullName, 64, 126, 216),
         Label("Menu Name:", 0, 146, 60),
         Edit(kIdKeyNamesMenuName, 64, 144, 186),
         AutoButton(kIdKeyNamesMenuAuto, 254, 144),
         Button(kIdKeyNamesBuildAll, "Build All Names", 194, 36, 86)}));
}
