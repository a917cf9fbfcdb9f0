#pragma once
// The "Metrics and Dimensions" page: point size, pixel size and the two
// resolutions, which follow each other as they are edited.
#include "metrics/fontinfo/CTTO_PQ_Core.h"

constexpr UINT kIdUPMPage = 27460;
constexpr UINT kIdUPMLock = 1048;
constexpr UINT kIdUPMProportional = 1057;
constexpr UINT kIdUPMPointSize = 1042;
constexpr UINT kIdUPMPixelSize = 1045;
constexpr UINT kIdUPMResolutionX = 1051;
constexpr UINT kIdUPMResolutionY = 1054;

// The page's values and their rules, without the controls.
struct SPointPixelSizes
{
    int lock = 1;
    int proportional = 1;
    double pointSize = 0;
    int32_t pixelSize = 0;
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;

    void PointSizeEdited();
    void PixelSizeEdited();
    void ResolutionYEdited();
    void ResolutionXEdited();
    void ProportionalClicked();

private:
    void PixelsFromPoints();
    void ResolutionsFromSizes();
};

class CTTO_PQ_UPM : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_UPM(CWnd* parent) : CTTO_PQ_Core(kIdUPMPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;

    SPointPixelSizes m_values;
    SPointPixelSizes m_loaded; // what the page showed first

protected:
    bool OnControl(UINT id, UINT code) override;
};
