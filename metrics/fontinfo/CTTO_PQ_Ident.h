#pragma once
// The "TrueType" page: the unique ID and version records of the style
// record and the four-character vendor code of the naming record, with
// builders for the first two and a link to the vendor's registry entry.
#include <string>

#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "ui/controls/CStaticEx.h"

constexpr UINT kIdIdentPage = 27450;
constexpr UINT kIdIdentUniqueId = 1275;
constexpr UINT kIdIdentUniqueAuto = 1276;
constexpr UINT kIdIdentDefault = 1277;
constexpr UINT kIdIdentLink = 1278;
constexpr UINT kIdIdentVersion = 1279;
constexpr UINT kIdIdentVersionAuto = 1280;
constexpr UINT kIdIdentVendor = 1281;

class CVendorsList;

class CTTO_PQ_Ident : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Ident(CWnd* parent) : CTTO_PQ_Core(kIdIdentPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    void BuildUniqueId();
    void BuildVersion();
    // The link follows the vendor code chosen or typed.
    void UpdateLink();

    std::string m_uniqueId, m_vendor, m_version;
    int m_useAsDefault = 0;
    CStaticEx m_link;

    // The vendor list (the application's; tests set their own).
    static const CVendorsList* s_vendors;
    static int32_t (*s_currentYear)();

protected:
    bool OnControl(UINT id, UINT code) override;
};

// The vendor-ID look-up page of a vendor code.
std::string VendorLookupUrl(const std::string& code);
