#pragma once
// Separators for running text: lines and glyphs found on smoothed profiles
// ("Book simple"), or one cell per connected area of ink with the area as
// its mask ("Book smart").
#include "imageimport/separation/CShapesSeparator.h"

class CIrregularSeparator : public CShapesSeparator
{
public:
    using CShapesSeparator::CShapesSeparator;
    static constexpr int32_t kPeak = 50;
    // Cells' right and bottom lie one past the run.
    int32_t Separate() override;
};

class CAreasSeparator : public CShapesSeparator
{
public:
    using CShapesSeparator::CShapesSeparator;
    // Always 0: the finishing step sets the baselines. No cell limit.
    int32_t Separate() override;
};
