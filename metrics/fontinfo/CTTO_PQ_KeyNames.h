#pragma once
// The "Names and Copyright" page: the family name of the naming record and
// the style naming (weight, width, Macintosh style, spacing, style, font,
// full and menu names), with builders for the names that follow the others.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdKeyNamesPage = 27441;
constexpr UINT kIdKeyNamesFamily = 1239;
constexpr UINT kIdKeyNamesFontName = 1243;
constexpr UINT kIdKeyNamesFullName = 1244;
constexpr UINT kIdKeyNamesMenuName = 1245;
constexpr UINT kIdKeyNamesStyleName = 1242;
constexpr UINT kIdKeyNamesWeight = 1240;
constexpr UINT kIdKeyNamesWeightNumber = 1131;
constexpr UINT kIdKeyNamesWidth = 1241;
constexpr UINT kIdKeyNamesStyle = 1144;
constexpr UINT kIdKeyNamesSpacing = 1142;
constexpr UINT kIdKeyNamesStyleAuto = 1124;
constexpr UINT kIdKeyNamesMenuAuto = 1246;
constexpr UINT kIdKeyNamesBuildAll = 1247;

class CTTO_PQ_KeyNames : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_KeyNames(CWnd* parent) : CTTO_PQ_Core(kIdKeyNamesPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    void BuildStyleName();
    void BuildAllNames();
    void UpdateWeightNumber();

    std::string m_family, m_fontName, m_fullName, m_menuName, m_styleName, m_weightName, m_weightNumber,
        m_widthName;
    int m_style = 0;   // MAC_FONT_STYLE
    int m_spacing = 0; // 0 proportional, 1 monospaced, 2 character cell

protected:
    bool OnControl(UINT id, UINT code) override;
};
