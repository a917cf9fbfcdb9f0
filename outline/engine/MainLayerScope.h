// Shows a glyph's main layer for the length of a scope when its second
// layer is on show, and the second layer again at the end.
#pragma once

#include "outline/engine/GLYPH.h"

class MainLayerScope
{
public:
    // A null glyph, or one already showing its main layer, is left alone.
    explicit MainLayerScope(GLYPH* g) : glyph_(g != nullptr && g->layersSwapped != 0 ? g : nullptr)
    {
        if (glyph_ != nullptr)
            glyph_->SwapSecondLayer(0);
    }
    explicit MainLayerScope(GLYPH& g) : MainLayerScope(&g) {}
    ~MainLayerScope()
    {
        if (glyph_ != nullptr)
            glyph_->SwapSecondLayer(0);
    }
    MainLayerScope(const MainLayerScope&) = delete;
    MainLayerScope& operator=(const MainLayerScope&) = delete;

private:
    GLYPH* glyph_;
};
