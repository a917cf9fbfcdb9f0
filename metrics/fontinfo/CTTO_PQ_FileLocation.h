#pragma once
// The "File location and links" page: the font's file and format, the
// projects that hold it and the names they give it, and the font's
// resource name.
#include <string>
#include <utility>
#include <vector>

#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "platform/CListCtrl.h"

constexpr UINT kIdFileLocationPage = 389;
constexpr UINT kIdFileLocationName = 1030;
constexpr UINT kIdFileLocationWhere = 1032;
constexpr UINT kIdFileLocationFormat = 1034;
constexpr UINT kIdFileLocationList = 1215;

// The two-column list of the places that hold the font.
class CFontPlacesList : public CListCtrl
{
public:
    void AddPlace(const std::string& name, const std::string& project);
    const std::vector<std::pair<std::string, std::string>>& Places() const { return m_places; }

protected:
    void DrawItem(SListDrawItem* item) override;

private:
    std::vector<std::pair<std::string, std::string>> m_places;
};

class CTTO_PQ_FileLocation : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_FileLocation(CWnd* parent) : CTTO_PQ_Core(kIdFileLocationPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;

    CFontPlacesList& GetPlaces() { return m_list; }

    std::string m_resourceName;

private:
    CFontPlacesList m_list;
};
