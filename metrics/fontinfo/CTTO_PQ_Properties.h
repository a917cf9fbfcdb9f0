#pragma once
// The "Extra properties" page: the property lines of the font ("KEY value"
// per text line). Keys that a record of the dialog knows go into it.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdPropertiesPage = 27454;
constexpr UINT kIdPropertiesText = 1283;

class CTTO_PQ_Properties : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Properties(CWnd* parent) : CTTO_PQ_Core(kIdPropertiesPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    std::string m_text;
};
