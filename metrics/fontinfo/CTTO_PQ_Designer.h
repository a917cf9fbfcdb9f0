#pragma once
// The "Designer information" page: designer, designer and vendor URLs of
// the naming record; the buttons open the URLs (web and mail addresses only).
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdDesignerPage = 27447;
constexpr UINT kIdDesignerName = 1149;
constexpr UINT kIdDesignerURL = 1273;
constexpr UINT kIdDesignerGo = 1274;
constexpr UINT kIdVendorURL = 1148;
constexpr UINT kIdVendorGo = 1151;
// The go buttons' picture.
constexpr UINT kGoPicture = 524;

class CTTO_PQ_Designer : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Designer(CWnd* parent) : CTTO_PQ_Core(kIdDesignerPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    std::string m_designer, m_designerURL, m_vendorURL;

protected:
    bool OnControl(UINT id, UINT code) override;
};
