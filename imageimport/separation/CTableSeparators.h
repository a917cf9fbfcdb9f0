#pragma once
// Separators for glyph tables: ruled grids ("Table with borders") and
// tables without rules, split into bands of inked rows and runs of inked
// columns ("Table without borders").
#include "imageimport/separation/CShapesSeparator.h"

class CGridsSeparator : public CShapesSeparator
{
public:
    using CShapesSeparator::CShapesSeparator;
    // Every box strictly between two line rows and two line columns is a
    // cell; its right and bottom are the last column and row inside.
    int32_t Separate() override;
};

class CNonGridsSeparator : public CShapesSeparator
{
public:
    using CShapesSeparator::CShapesSeparator;
    // Cells' right and bottom are the first empty column and row after them.
    int32_t Separate() override;
};
