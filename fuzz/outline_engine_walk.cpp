// A node list read from the engine's byte stream, then walked through the
// contour writer, the rendering, conversion and cutting iterators and the
// shape operations; master weights read from the rest of the bytes.
#include <cstddef>
#include <cstdint>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/engine/RENDER_ITERATOR.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/TO_CURVES_ITERATOR.h"
#include "outline/engine/TO_SPLINES_ITERATOR.h"

// Reads a node list, then master weights from where the nodes stopped in the same stream. Each
// master is walked through a set of iterators that write into contours made afresh for that pass,
// and finally the contour itself is edited in place. No output is checked; the calls only have to
// survive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    BYTESTREAM stream;
    stream.Attach(data, static_cast<int32_t>(size));
    CONTOUR contour(1);
    // The masters count comes from the input, so this also limits the loop below to eight passes.
    if (!GLYPH::ReadNodes(contour, stream) || contour.error != 0 || contour.masters > 8)
        return 0;
    MMWEIGHTS weights;
    weights.Read(stream);
    for (int32_t master = 0; master < contour.masters; ++master) {
        CONTOUR copy(1);
        SIMPLE_ITERATOR writer(&copy);
        contour.Walk(&writer, master, 0, 0);
        DYNARRAY<LPOINT> points;
        points.Init(true);
        RENDER_ITERATOR render(&points);
        contour.Walk(&render, master, 0, CONTOUR::kWalkSkipMarked);
        points.Free();
        CONTOUR cubic(1), quadratic(1);
        SIMPLE_ITERATOR w1(&cubic), w2(&quadratic);
        // The conversion iterators sit in front of a writer: the walk feeds them, and they feed w1
        // or w2.
        TO_CURVES_ITERATOR curves(&w1, &contour);
        contour.Walk(&curves, master, 0, 0);
        TO_SPLINES_ITERATOR splines(&w2, &contour);
        contour.Walk(&splines, master, 0, 0);
        // Cuts are aimed at the copy, not at the contour being walked.
        BREAK_ITERATOR cut(&copy);
        INTERSECT_ITERATOR line(VECTOR{{-1000, 100}, {3000, 120}}, &cut, nullptr);
        contour.Walk(&line, master, 0, 0);
        MAKE_EXTREMES_ITERATOR extremes(&cut);
        contour.Walk(&extremes, master, 0, 0);
    }
    // Built before the calls below start to alter the contour.
    CONTOUR blended(&contour, -1, &weights);
    contour.MarkSmoothNodes(0);
    contour.NormalizeSmoothMarks();
    contour.Reverse();
    contour.RemoveClosingNodes();
    contour.CloseContours();
    contour.RemoveSmallContours(0, 3);
    return 0;
}
