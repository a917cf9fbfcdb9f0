/*
 * Keeps the page's values in members that stand between the dimensions record and the controls.
 * The private LoadFrom and StoreInto do the conversion, for Recalculate as well as for the page's
 * load and store.
 */
#pragma once
// The "Additional vertical metrics" page: sub- and superscript placement
// and size, small capitals and the strikeout line.
#include "metrics/fontinfo/CTTO_PQ_Core.h"

class CFontDimensions;

constexpr UINT kIdSuperscriptPage = 27458;
// The page for the horizontal metrics uses this id too and includes this header for it.
constexpr UINT kIdRecalculate = 1196;

class CTTO_PQ_Superscript : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Superscript(CWnd* parent) : CTTO_PQ_Core(kIdSuperscriptPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;
    void Recalculate();

    int32_t m_subX = 0, m_subY = 0;
    uint32_t m_subSize = 0;
    int32_t m_superX = 0, m_superY = 0;
    uint32_t m_superSize = 0;
    int32_t m_smallCaps = 0, m_strikePosition = 0, m_strikeThickness = 0;

protected:
    bool OnControl(UINT id, UINT code) override;

private:
    void LoadFrom(const CFontDimensions& d);
    void StoreInto(CFontDimensions& d) const;
};
