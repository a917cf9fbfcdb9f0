/*
 * Shows the font's property list as text and turns the edited text back into properties, using the
 * line helpers declared with the note page. LoadFromFontInfo joins the items into m_text,
 * DoDataExchange exchanges it with the edit box, and StoreToFontInfo rebuilds the list.
 */
#include "metrics/fontinfo/CTTO_PQ_Properties.h"

#include "bmpfont/CPropertiesList.h"
#include "metrics/fontinfo/CTTO_PQ_Note.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"

void CTTO_PQ_Properties::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdPropertiesText, m_text);
}

void CTTO_PQ_Properties::LoadFromFontInfo()
{
    std::vector<std::string> lines;
    if (m_set && m_set->properties)
        for (int32_t i = 1; i <= m_set->properties->GetCount(); ++i)
            lines.emplace_back(m_set->properties->GetItem(i));
    m_text = JoinPageLines(lines);
}

void CTTO_PQ_Properties::StoreToFontInfo()
{
    if (!m_set || !m_set->properties)
        return;
    // The list is emptied first, or a store would add the lines to those already there. Blank
    // lines are dropped by the split.
    m_set->properties->Clear();
    for (const std::string& line : SplitPageLines(m_text))
        m_set->properties->AddPropertyLine(line.c_str());
}

void CTTO_PQ_Properties::ApplyTargetFormat(uint32_t) { EnableItem(kIdPropertiesText, true); }

CTTO_PQ_Core* MakePropertiesPage(CWnd* parent) { return new CTTO_PQ_Properties(parent); }

void RegisterPropertiesTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(kIdPropertiesPage, "Font extra properties", 170,
                                                {MultiEdit(kIdPropertiesText, 0, 0, 280, 170)}));
}
