#pragma once
// What the painter sources share: resource look-ups, point reading and the
// one-master display contour.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "platform/GDI.h"
#include "ui/canvas/CanvasRecorder.h"

class CDrawCanvas;

namespace glyphpaint {

// A FreeType library with one face of a font file; face is null when the
// file cannot be opened.
struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace(const std::string& file, int32_t index)
    {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_New_Face(library, file.c_str(), index, &face) != 0)
            face = nullptr;
    }
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
};

// Cache items of the drawing resources (null before start-up built them).
HPEN ResourcePen(int32_t index);
HBRUSH ResourceBrush(int32_t index);
HBITMAP ResourceBitmap(int32_t index);
HFONT ResourceFont(int32_t index);
// A pen's colour (0 for none).
inline COLORREF PenColourOf(HPEN pen)
{
    const long long colour = PenColour(pen);
    return colour < 0 ? 0 : static_cast<COLORREF>(colour);
}
// The colour with each channel lowered by 40, not below 0.
COLORREF Darkened(COLORREF colour);

inline uint8_t NodeType(uint16_t header) { return static_cast<uint8_t>(header & 0xFF); }
inline bool IsSelected(uint16_t header) { return (header & kNodeSelected) != 0; }
inline bool IsSmooth(uint16_t header) { return (header & kNodeSmooth) != 0; }
inline bool IsMarked(uint16_t header) { return (header & kContourMark) != 0; }

// Whether the view blends (master -1) with weights of no more masters than
// the values hold; otherwise one master is read.
inline bool BlendsOver(const MASTERVIEW& view, int32_t masters)
{
    return view.master < 0 && view.weights && view.weights->count >= 1 && view.weights->count <= masters;
}

// The view without its scaler: points come out in glyph units.
MASTERVIEW UnmappedView(const MASTERVIEW& view);
// A node's points for the view's master (master 0 for a blend without
// weights), slanted, in glyph units; answers the count (at most 3 are used).
int32_t ReadNodePoints(const MASTERVIEW& view, const uint8_t* node, int32_t masters, double slant, SPOINT* out);
// Glyph units to device pixels.
inline LPOINT MapPoint(const MASTERVIEW& view, SPOINT p) { return LPOINT{view.MapX(p.x), view.MapY(p.y)}; }
// Point j of a one-master contour's node.
inline SPOINT PointOf(const uint8_t* node, int32_t j) { return Node::GetPoint(node, 1, j, 0); }
inline uint16_t HeaderOf(const CONTOUR& contour, int32_t i) { return Node::Header(contour.GetNode(i)); }

// One node per glyph node, same header, points for the view's master or
// blend, slanted, in glyph units.
std::unique_ptr<CONTOUR> BuildDisplayContour(const CONTOUR& outline, const MASTERVIEW& view, double slant);

// The node after i in its contour, wrapping to the contour's first node.
int32_t NextInContour(const CONTOUR& contour, int32_t i);
// The node before i in its contour, or -1 for a contour's first node.
int32_t PreviousInContour(const CONTOUR& contour, int32_t i);

// A node marker of the strip, centred on the point: the mask tile with
// SRCAND, then the image tile with SRCPAINT. rowPair 0 normal, 1
// coincident, 2 and 3 the same in the alternative set.
void DrawMarker(CDrawCanvas& canvas, HBITMAP strip, int32_t x, int32_t y, int32_t column, int32_t rowPair);

} // namespace glyphpaint
