#pragma once
// The "Additional data" page of the encoding: Macintosh script and family
// id, Windows charset and the PCL symbol set of the naming record.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdEncodingMorePage = 27445;
constexpr UINT kIdEncodingMoreScript = 1008;
constexpr UINT kIdEncodingMoreFondId = 1026;
constexpr UINT kIdEncodingMoreCharset = 1010;
constexpr UINT kIdEncodingMorePclText = 1014;
constexpr UINT kIdEncodingMorePclSet = 1012;

class CTTO_PQ_EncodingMore : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_EncodingMore(CWnd* parent) : CTTO_PQ_Core(kIdEncodingMorePage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    std::string m_pclText;
    int m_charset = 0;   // 1-based row of the charset table
    int32_t m_fondId = 0;
    int m_pclSet = 0;    // 1-based row of the PCL symbol-set table
    int m_script = 0;    // Macintosh script + 1

protected:
    bool OnControl(UINT id, UINT code) override;
};
