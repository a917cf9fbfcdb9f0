#pragma once
// The "FON/FNT" page: the Windows family and pitch byte and the break
// character of the format record.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdFONFNTPage = 27452;
constexpr UINT kIdFONFNTFamily = 1154;
constexpr UINT kIdFONFNTVariablePitch = 1156;
constexpr UINT kIdFONFNTBreakChar = 1152;

class CTTO_PQ_Ident_FONFNT : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Ident_FONFNT(CWnd* parent) : CTTO_PQ_Core(kIdFONFNTPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    int m_family = 0; // 1-based
    int m_variablePitch = 0;
    std::string m_breakChar;
    uint16_t m_breakValue = 0; // kept when the field is emptied
};
