#pragma once
// "Export as Outline Font" (template 27436): where the exports to the
// outline editor put the font, a new font or one of the editor's open
// fonts, and the whole-font box.
#include <cstdint>
#include <string>
#include <vector>

#include "fontviews/CActionDialogs.h"

class CKeroviaTargetDialog : public CSimpleWholeFontDialog
{
public:
    static constexpr UINT kTemplateId = 27436;
    static constexpr UINT kIdPlaceInto = 1197;

    explicit CKeroviaTargetDialog(CWnd* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // The editor's open fonts, and the entry: 1 "New font...", n + 1 the n-th font.
    std::vector<std::string> m_fonts;
    int32_t m_index = 1;

    static void Install();
};
