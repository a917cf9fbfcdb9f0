#pragma once
// The "Font note" page: the comment lines of the font, one per text line.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdNotePage = 27453;
constexpr UINT kIdNoteText = 1282;

class CTTO_PQ_Note : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Note(CWnd* parent) : CTTO_PQ_Core(kIdNotePage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;

    std::string m_text;
};

// The non-empty pieces of a text cut at carriage returns and line feeds.
std::vector<std::string> SplitPageLines(const std::string& text);
// The lines, each followed by a line break.
std::string JoinPageLines(const std::vector<std::string>& lines);
