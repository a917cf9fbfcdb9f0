#pragma once
// The "Copyright information" page: foundry, copyright, notice, trademark
// and creation year of the naming record, with builders for the
// copyright and trademark texts.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdCopyrightPage = 27443;
constexpr UINT kIdCopyrightCreatedBy = 1259;
constexpr UINT kIdCopyrightYear = 1260;
constexpr UINT kIdCopyrightNow = 1123;
constexpr UINT kIdCopyrightText = 1261;
constexpr UINT kIdCopyrightTrademark = 1262;
constexpr UINT kIdCopyrightNotice = 1263;
constexpr UINT kIdCopyrightBuild = 1264;

class CTTO_PQ_Copyright : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Copyright(CWnd* parent) : CTTO_PQ_Core(kIdCopyrightPage, parent) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;
    // "Build Copyright and Trademark records".
    void BuildRecords();

    std::string m_createdBy, m_copyright, m_notice, m_trademark;
    int32_t m_year = 0;

    // The calendar year of the local clock (0 when it cannot be read); tests set it.
    static int32_t (*s_currentYear)();

protected:
    bool OnControl(UINT id, UINT code) override;
};
