#pragma once
// The "HPSF" page: the PCL typeface value of the naming record, as its
// vendor and typeface number.
#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdHPSFPage = 27451;
constexpr UINT kIdHPSFVendor = 1016;
constexpr UINT kIdHPSFFamily = 1018;
constexpr UINT kIdHPSFTypeface = 1020;

class CTTO_PQ_Ident_HPSF : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Ident_HPSF(CWnd* parent) : CTTO_PQ_Core(kIdHPSFPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    int m_family = 0;  // 1-based combo row; 0 and 1 both "Unknown"
    int m_vendor = 1;  // vendor + 1
    int32_t m_typeface = 0;

protected:
    bool OnControl(UINT id, UINT code) override;

private:
    void FamilyFromTypeface();
};
