#pragma once
// The "Format-specific data" page: the typeface slant of the style record.
#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdFormatPage = 27449;
constexpr UINT kIdFormatTypeface = 1139;

class CTTO_PQ_Format : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Format(CWnd* parent) : CTTO_PQ_Core(kIdFormatPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    int m_typeface = 0; // SLANT + 1
};
