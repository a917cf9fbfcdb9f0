/*
 * Turns the comment lines of the font into one text for a multi-line field, and back. Load joins
 * the lines; store splits the text and replaces the whole list.
 */
#include "metrics/fontinfo/CTTO_PQ_Note.h"

#include "bmpfont/CFormatSpecificInfo.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"

std::vector<std::string> SplitPageLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string piece;
    // The added "\r" closes the last piece. Empty pieces are dropped, so a "\r\n" pair ends one
    // line, not two, and blank lines do not survive.
    for (char c : text + "\r")
    {
        if (c == '\r' || c == '\n')
        {
            if (!piece.empty())
                lines.push_back(piece);
            piece.clear();
        }
        else
            piece += c;
    }
    return lines;
}

std::string JoinPageLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

void CTTO_PQ_Note::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_Text(pDX, kIdNoteText, m_text);
}

void CTTO_PQ_Note::LoadFromFontInfo()
{
    std::vector<std::string> lines;
    // Lines are numbered from 1, so the loop includes the count itself.
    if (m_set && m_set->comments)
        for (int32_t i = 1; i <= m_set->comments->GetCount(); ++i)
            lines.emplace_back(m_set->comments->GetLine(i));
    m_text = JoinPageLines(lines);
}

void CTTO_PQ_Note::StoreToFontInfo()
{
    if (!m_set || !m_set->comments)
        return;
    // Without clearing first, a second store would add the lines again.
    m_set->comments->Clear();
    for (const std::string& line : SplitPageLines(m_text))
        m_set->comments->AddLine(line.c_str(), -1);
}

CTTO_PQ_Core* MakeNotePage(CWnd* parent) { return new CTTO_PQ_Note(parent); }

void RegisterNoteTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(kIdNotePage, "Font note", 166, {MultiEdit(kIdNoteText, 0, 0, 280, 166)}));
}
