// Glyph records read from hostile bytes, then taken through the conversions
// between cubic and quadratic pieces, the segment list and back, the snaps,
// the cuts with a line, the overlap result sets, shapes, second-layer copies
// and the image fit: whatever node lists a record holds, nothing may break.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/SEGMENT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    BYTESTREAM in;
    in.Attach(data, static_cast<int32_t>(size));
    GLYPH g(1);
    try {
        if (g.Read(in) != 1 || g.count > 2000)
            return 0;
        g.ReadImage(in);
        const int32_t salt = static_cast<int32_t>(size);
        MASTERVIEW view;
        view.flags = 0x80000 | 0x10000 | 0x40000;
        view.gridX = 1 + salt % 50;
        view.gridY = 1 + salt % 37;
        std::vector<SEGMENT> segments;
        if (g.ToSegments(segments) != 0 && !segments.empty()) {
            std::unique_ptr<CONTOUR> first(CONTOUR::FromSegments(g.masters, segments, segments.front().key));
            std::unique_ptr<CONTOUR> last(CONTOUR::FromSegments(g.masters, segments, segments.back().key));
            (void)first->CountContours();
            (void)last->CountContours();
        }
        for (int32_t k = 0; k < 8 && g.count > 0; ++k) {
            const int32_t i = (k * 13 + salt) % g.count;
            view.master = k % g.masters;
            switch (k) {
            case 0: g.CurveToQuadratics(&view, i); break;
            case 1: g.QuadraticsToCurve(&view, i); break;
            case 2: g.ReverseContourAndHints(i); break;
            case 3: {
                const SPOINT p = Node::GetPoint(g.GetNode(i), g.masters, 0, view.master);
                g.MoveNodesWithGuideline(&view, ITEM4A{p.x, 0}, ITEM4A{static_cast<int16_t>(p.x + 3), 0}, 1, 5, 1);
                break;
            }
            case 4: g.SnapNodesToHints(&view, 4, 0xB); break;
            case 5: g.CutWithLine(&view, VECTOR{{-100, salt % 700}, {1200, 700 - salt % 700}}, view.master, 2); break;
            case 6: g.RemoveOverlapBothSets(view.master, GLYPH::kOverlapAllContours); break;
            default: g.RemoveOverlapSecondSet(view.master, 0); break;
            }
        }
        g.ConvertToCurves();
        g.AddShape(nullptr, 200 + salt % 2000);
        const int32_t master = salt % g.masters;
        g.CopyToSecondLayer(&master, salt & 1);
        g.FitImageToOutline(master, nullptr, salt % 3000 - 500);
        g.OutlineChanged();
        BYTESTREAM out;
        out.Allocate(256);
        out.growable = 1;
        g.Write(out);
    } catch (int32_t) {
        // exhausted memory is reported as 2005
    }
    return 0;
}
