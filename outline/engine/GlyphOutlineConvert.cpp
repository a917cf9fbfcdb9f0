// Whole-outline conversions of a glyph: cubics cut at their extremes, cubics
// to quadratic splines and quadratic runs to cubics.
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/RENDER_ITERATOR.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/TO_CURVES_ITERATOR.h"
#include "outline/engine/TO_SPLINES_ITERATOR.h"

int32_t GLYPH::MakeExtremes(int32_t master, double merge)
{
    OUTLINEEDIT bracket(this);
    // The cut outline carries the walked master's geometry only: a glyph of
    // several masters would lose the others.
    if (count == 0 || master < 0 || master >= masters || masters > 1)
        return 0;
    CONTOUR out(masters);
    SIMPLE_ITERATOR writer(&out);
    MAKE_EXTREMES_ITERATOR cutter(&writer);
    MAKE_EXTREMES_ITERATOR::mergeSetting = merge;
    Walk(&cutter, master, 0, 0);
    if (out.error != 0)
        return 0; // the outline stays as it was
    const int32_t before = count;
    ClearHinting();
    TakeBuffer(&out);
    MarkSmoothNodes(0);
    return before != count ? 1 : 0;
}

void CONTOUR::ConvertToCubic(int32_t master)
{
    // As for the extremes: one master only, so that no master is lost.
    if (HasQuadratic() == 0 || master < 0 || master >= masters || masters > 1)
        return;
    CONTOUR out(masters);
    SIMPLE_ITERATOR writer(&out);
    TO_CURVES_ITERATOR converter(&writer, nullptr);
    Walk(&converter, master, 0, 0);
    if (out.error == 0)
        TakeBuffer(&out);
}

void GLYPH::ConvertToSplines()
{
    if (HasCubic() == 0)
        return;
    OUTLINEEDIT bracket(this);
    CONTOUR out(masters);
    if (masters == 1) {
        SIMPLE_ITERATOR writer(&out);
        TO_SPLINES_ITERATOR converter(&writer, nullptr);
        Walk(&converter, 0, 0, 0);
    } else {
        // Node by node, so that every master gets the same pieces.
        TO_BSPLINE_MM splines(&out);
        std::vector<LPOINT> current(static_cast<size_t>(masters));
        std::vector<CURVE> curves(static_cast<size_t>(masters));
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* node = GetNode(i);
            if (node == nullptr)
                break;
            if (node[0] == NODE_CURVE) {
                bool straight = true;
                for (int32_t m = 0; m < masters; ++m) {
                    CURVE& c = curves[static_cast<size_t>(m)];
                    c = CURVE(current[static_cast<size_t>(m)], Node::GetPoint(node, masters, 1, m).AsLongPoint(),
                              Node::GetPoint(node, masters, 2, m).AsLongPoint(),
                              Node::GetPoint(node, masters, 0, m).AsLongPoint());
                    straight = straight && ::Equals(c.control1, c.start) && ::Equals(c.control2, c.end);
                }
                if (straight) {
                    std::vector<SPOINT> row(static_cast<size_t>(masters));
                    for (int32_t m = 0; m < masters; ++m)
                        row[static_cast<size_t>(m)] = Node::GetPoint(node, masters, 0, m);
                    NODEBUF line;
                    line.Set(masters, static_cast<uint16_t>((Node::Header(node) & 0xFF00) | NODE_LINE), row.data());
                    out.AppendNode(line.bytes);
                } else {
                    splines.last = curves[0].start;
                    splines.CurveToMM(curves.data(), masters);
                }
            } else {
                out.AppendNode(node);
            }
            for (int32_t m = 0; m < masters; ++m)
                current[static_cast<size_t>(m)] = Node::GetPoint(node, masters, 0, m).AsLongPoint();
        }
    }
    if (out.error != 0)
        return; // the outline stays as it was
    TakeBuffer(&out);
    // Stored hinting numbers the old points.
    ClearHintingBytes();
    FreeTrueTypeData();
}

void GLYPH::ClearEditState()
{
    selectedNode = -1;
    selectedPart = 0;
    selectedItem = -1;
    selectedKind = 0;
    selectedPoint = 0;
    FreeTrueTypeData();
}
