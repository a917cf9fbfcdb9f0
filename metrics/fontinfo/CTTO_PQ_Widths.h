#pragma once
// The "Additional horizontal metrics" page: space widths and average widths.
#include "metrics/fontinfo/CTTO_PQ_Core.h"

class CFontDimensions;

constexpr UINT kIdWidthsPage = 27459;

class CTTO_PQ_Widths : public CTTO_PQ_Core
{
public:
    explicit CTTO_PQ_Widths(CWnd* parent) : CTTO_PQ_Core(kIdWidthsPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;
    void Recalculate();

    // MIN_SPACE, NORM_SPACE, MAX_SPACE, END_SPACE, AVG_CAPITAL_WIDTH,
    // AVG_LOWERCASE_WIDTH, QUAD_WIDTH, FIGURE_WIDTH.
    int32_t m_values[8] = {};

protected:
    bool OnControl(UINT id, UINT code) override;
};
