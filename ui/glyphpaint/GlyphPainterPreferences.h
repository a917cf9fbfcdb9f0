#pragma once
// The preferences the glyph painters read, with their defaults. Whether
// outlines are drawn smooth is the canvas's switch (CanvasSwitches()).
#include <cstdint>

#include "platform/GDI.h"

struct SGlyphPainterPreferences
{
    int32_t markedContoursOpen = 1;   // marked contours are drawn open and not filled
    int32_t simpleNodeDisplay = 0;    // marker columns from the node type alone
    int32_t showSelectedControls = 1; // handle lines of selected segments
    int32_t showMasterPoints = 0;
    int32_t showMasterLinks = 0;
    int32_t linkLineOpacity = 50; // percent
    int32_t showOutlineChanges = 1;
    int32_t coordinateLabelMode = 1; // 1 before the markers, 3 after them
    int32_t altMarkerRows = 1;
    int32_t smoothHidesOtherMasters = 1;
    int32_t noTangentDots = 0;
    int32_t showAnchorNames = 1;
    int32_t markerSize = 0; // nonzero: small second-layer nodes
    COLORREF outlineColor = 0x000000;
    COLORREF changesColor = 0x8C8C8C;
    COLORREF startArrowColor = 0x0080FF;
    COLORREF imageForeColor = 0xC8B8B8;
    COLORREF imageBackColor = 0xFFFFFF;
    COLORREF layerImageBackColor = 0xFFF0FF;
    COLORREF gridColor = 0xF0E0E0;
    COLORREF secondLayerColor = 0x808040;
    uint32_t previewOptions = 0; // bit 0x800: grey previews
};

// The program-wide record.
SGlyphPainterPreferences& GlyphPainterPreferences();
// The canvas's smooth-outline switch, which the painters share.
int32_t& SmoothOutlines();
