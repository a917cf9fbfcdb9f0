/*
 * Holds the page's own copy of the face name, apart from the format record: load fills m_name, the
 * edit field changes it through DoDataExchange, and StoreToFontInfo writes it back.
 */
#pragma once
// The "AFP" page: the IBM face name of the format record.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdAFPPage = 27456;
constexpr UINT kIdAFPFaceName = 1147;
constexpr UINT kIdAFPAuto = 1150;

class CTTO_PQ_Ident_AFP : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Ident_AFP(CWnd* parent) : CTTO_PQ_Core(kIdAFPPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    std::string m_name;

protected:
    bool OnControl(UINT id, UINT code) override;
};
