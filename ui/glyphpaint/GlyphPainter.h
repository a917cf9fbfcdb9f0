#pragma once
// Paints one engine glyph on a drawing canvas the way an outline editor shows
// it: the outline stroked or filled, node markers, handles, curve ticks,
// coordinate labels, components, the changes against a reference outline,
// the other masters, the bitmap layer, metric lines and hints. A plain
// record; it keeps nothing between calls.
#include <cstdint>
#include <vector>

#include "outline/engine/Geometry.h"
#include "platform/GDI.h"

class CDrawCanvas;
class CONTOUR;
class GLYPH;
struct GLYPHHINTS;
struct GLYPHLIST;
struct MASTERVIEW;
struct NODEPAIR;

// View flags the painters read (MASTERVIEW::flags).
constexpr int32_t VIEW_NODES = 0x00000001;
constexpr int32_t VIEW_CONTROLS = 0x00000002;
constexpr int32_t VIEW_CURVE_TICKS = 0x00000004;
constexpr int32_t VIEW_SELECTION = 0x00000010;
constexpr int32_t VIEW_DIRECTION = 0x00000040;
constexpr int32_t VIEW_IMAGE = 0x00000080;
constexpr int32_t VIEW_FILLED = 0x00000100;
constexpr int32_t VIEW_NO_OUTLINE = 0x00000200;
constexpr int32_t VIEW_NO_COMPONENTS = 0x00000400;
constexpr int32_t VIEW_METRICS = 0x00000800;
constexpr int32_t VIEW_OTHER_CONTOUR = 0x00002000;
constexpr int32_t VIEW_HINTS = 0x00010000;
constexpr int32_t VIEW_GUIDES = 0x00040000;
constexpr int32_t VIEW_GRID = 0x00080000;
constexpr int32_t VIEW_SECOND_LAYER = 0x00100000;
constexpr int32_t VIEW_GLYPH_MARKS = 0x00400000;
constexpr int32_t VIEW_ANCHORS = 0x00800000;
constexpr int32_t VIEW_NO_HINT_LINKS = 0x02000000;
constexpr int32_t VIEW_COORDINATES = 0x04000000;
constexpr int32_t VIEW_PLAIN_CLOSE = 0x08000000;
constexpr int32_t VIEW_MARKED_NODES = 0x10000000;
constexpr int32_t VIEW_START_DIRECTION = 0x20000000;
constexpr int32_t VIEW_NO_HINT_LABELS = 0x40000000;
constexpr int32_t VIEW_NO_STROKE = static_cast<int32_t>(0x80000000u);

// Painter flags (GlyphPainter::flags): metric lines left out.
constexpr int16_t kNoOriginLine = 0x01;
constexpr int16_t kNoAdvanceLine = 0x02;
constexpr int16_t kNoBaseline = 0x04;
constexpr int16_t kNoVerticalAdvanceLine = 0x10;
constexpr int16_t kNoHeightLine = 0x20;

// The colour of each master's outline when other masters are shown.
COLORREF MasterColour(int32_t master);

struct GlyphPainter
{
    GLYPH* glyph = nullptr;
    int32_t masters = 1; // the glyph's masters (1 without a glyph)
    int16_t flags = 0;
    int32_t selectedGuide = -1;
    int32_t selectedAnchor = -1;
    int32_t altMarkers = 0; // node markers from bitmap 16 instead of bitmap 0
    // The outline the glyph is compared with (changed segments are shown)
    // and whose nodes hint links name; not owned, null for none.
    const CONTOUR* reference = nullptr;

    GlyphPainter() = default;
    explicit GlyphPainter(GLYPH* g) { SetGlyph(g); }
    void SetGlyph(GLYPH* g);

    // ---- outline and markers
    // pen null: the painter's own pens and the editing details; glyphs
    // resolve components (null: none); selectionMode emphasises the
    // selected node; slant: x += y * slant before mapping.
    void DrawContour(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, const GLYPHLIST* glyphs,
                     int32_t selectionMode, double slant);
    void DrawOtherMasters(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t ignored, const GLYPHLIST* glyphs,
                          double slant);
    // Components and outline stroked smoothly, without markers.
    void DrawContourSmooth(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, const GLYPHLIST* glyphs,
                           double slant);

    // ---- surfaces
    void DrawImage(const MASTERVIEW& view, CDrawCanvas& canvas);
    // flags bit 0: path mode, filled without a stroke.
    void DrawOutline(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, HBRUSH brush, const GLYPHLIST* glyphs,
                     double slant, int32_t flags);
    void DrawAntialiased(const MASTERVIEW& view, CDrawCanvas& canvas, COLORREF colour, const GLYPHLIST* glyphs,
                         double slant, int32_t percent);

    // ---- metrics and hints (area: device pixels)
    void DrawMarks(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area);
    void DrawStemHints(const MASTERVIEW& view, CDrawCanvas& canvas, const GLYPHHINTS* hints, HPEN pen,
                       const LRECT& area);
    void DrawHintLinks(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area);
    // direction 1 horizontal, 2 vertical; contour: the outline the link's nodes index.
    void DrawHintLink(const MASTERVIEW& view, CDrawCanvas& canvas, const NODEPAIR& link, int32_t direction,
                      const LRECT& area, const CONTOUR* contour);

    // ---- offered painters of an outline editing view
    void DrawGrid(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area);
    void DrawContourArrows(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, HPEN pen);
    void DrawNodeRange(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, int32_t first,
                       int32_t last, int32_t dx, int32_t dy, HPEN pen);
    void DrawNodeHandle(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t index);
    void DrawBand(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t direction, int32_t a, int32_t b,
                  const LRECT& area);
    void DrawStemBand(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t direction, int32_t index,
                      const LRECT& area);
    void DrawLinkBand(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t direction, int32_t index,
                      const LRECT& area);
    // XORed lines a pixel inside and outside the span of row index of the
    // glyph's hint data (direction 1 horizontal, 2 vertical), each line once.
    void DrawHintZone(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t direction, int32_t index,
                      const LRECT& area);
    // The sprite of each mark of the glyph that still applies, at its point.
    void DrawGlyphMarks(const MASTERVIEW& view, CDrawCanvas& canvas);
    // Vertical lines at the caret positions kept with the anchors, numbered;
    // pen null: pen 4.
    void DrawAnchorGuides(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, const LRECT& area);
    // DrawHintLinks with the links evaluated on a point list of
    // NODEPAIR::kPointRow slots per node (slot m: the node's point in master m).
    void DrawHintLinksAlt(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area,
                          const std::vector<SPOINT>& points);
    void DrawSecondLayerSmooth(const MASTERVIEW& view, CDrawCanvas& canvas);
    void DrawContourSmoothOther(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour);
    void FillContourPolygon(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour);
    // options bit 0: every node's index as well.
    void DrawContourNumbers(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, int32_t options);
    void DrawPointLabel(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t node, int32_t part, COLORREF colour);
    void DrawAnchorHandle(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t index);
    void DrawAnchors(const MASTERVIEW& view, CDrawCanvas& canvas);
    // pen null: pen 9 (dotted) for the guides.
    void DrawGuides(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, const LRECT& area);
    void DrawEmBox(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area, int32_t offset);
    // A note sprite at the point, kept 10 pixels inside the area's right and bottom.
    void DrawNoteMarker(const MASTERVIEW& view, CDrawCanvas& canvas, const char* note, const LRECT& area,
                        LPOINT point);
    // The highlight of the glyph's selected item (its selection kind and index).
    void DrawSelectionHighlight(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area);
    void DrawMasterLinks(const MASTERVIEW& view, CDrawCanvas& canvas, double slant);
    void DrawSecondLayer(const MASTERVIEW& view, CDrawCanvas& canvas);
    // Metric lines and stems for a printer at a resolution in dots per inch.
    void PrintMetricLines(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t resolution, const LRECT& area);
    // The outline with node symbols for a printer.
    void PrintContour(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t resolution, const GLYPHLIST* glyphs);
};

// ---- strokes and node details

// Anti-aliased stroke of a one-master display contour into the canvas pixel
// buffer (read first and written back by the caller).
void StrokeDisplayContourSmooth(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour,
                                COLORREF normalColour, COLORREF selectedColour, COLORREF markedColour);
// The same walk with pens on the canvas context (the marked contours' pen first).
void StrokeDisplayContour(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, HPEN markedPen,
                          HPEN selectedPen, HPEN normalPen);
// The marker column of node index of a display contour.
int32_t NodeMarkerColumn(const CONTOUR& contour, int32_t index);
// The marker column of a node type alone.
int32_t NodeTypeColumn(uint16_t header);
// points: the previous node's point, the curve's end, its first and second control (glyph units).
void DrawCurveTicks(const MASTERVIEW& view, const LPOINT points[4], CDrawCanvas& canvas, uint16_t previousHeader,
                    uint16_t header);
// point: two int16 glyph coordinates packed (x low, y high).
void DrawCoordinateLabel(const MASTERVIEW& view, CDrawCanvas& canvas, uint32_t point, COLORREF colour);

// ---- surfaces

// Makes a glyph copy ready for filling (hints and selection dropped, second
// layer shown, components decomposed, open contours joined when marked
// contours are not drawn open).
void PrepareGlyphForPainting(const MASTERVIEW& view, GLYPH& glyph, const GLYPHLIST* glyphs,
                             int32_t useSecondLayerWhenEmpty);
// A quadratic segment from the context's current position.
void QuadBezierTo(HDC dc, int32_t cx, int32_t cy, int32_t ex, int32_t ey);

// ---- hints

// mode -1 draws both edges, 0 the first only, 1 the second only.
void DrawStemSpan(const MASTERVIEW& view, CDrawCanvas& canvas, const int16_t stem[2], int32_t direction,
                  const LRECT& area, int32_t ghost, int32_t mode, DWORD rasterOp);
void DrawLinkArc(const MASTERVIEW& view, CDrawCanvas& canvas, LPOINT first, LPOINT second, int32_t direction);

// ---- small helpers
// Intersection in place; an empty result becomes the empty SRECT.
void IntersectSRect(SRECT& a, const SRECT& b);
// Shrunk by (dx, dy) on every side; inverted becomes the empty LRECT.
LRECT DeflateLRect(const LRECT& r, int32_t dx, int32_t dy);
