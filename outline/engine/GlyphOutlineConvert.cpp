// Whole-outline conversions of a glyph: cubics cut at their extremes, cubics
// to quadratic splines and quadratic runs to cubics.
#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/RENDER_ITERATOR.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/TO_CURVES_ITERATOR.h"
#include "outline/engine/TO_SPLINES_ITERATOR.h"

namespace {

// One one-master outline per master, each written by its own iterator.
struct MasterOutlines
{
    // The declaration order matters: writers hold pointers to outlines and are destroyed before
    // them. The heap objects keep their addresses while the vectors grow, so the plain pointers in
    // receivers stay valid as long as this struct lives.
    std::vector<std::unique_ptr<CONTOUR>> outlines;
    std::vector<std::unique_ptr<CONTOUR_ITERATOR>> writers;
    std::vector<CONTOUR_ITERATOR*> receivers;

    explicit MasterOutlines(int32_t masters)
    {
        for (int32_t m = 0; m < masters; ++m) {
            outlines.push_back(std::make_unique<CONTOUR>(1));
            writers.push_back(std::make_unique<SIMPLE_ITERATOR>(outlines.back().get()));
            receivers.push_back(writers.back().get());
        }
    }
    // False, merged untouched, when the masters' outlines differ in their nodes.
    bool Merge(CONTOUR& merged) const
    {
        // The parts go in by master number, so position m supplies master m of the merged outline.
        std::vector<const CONTOUR*> parts;
        for (const auto& o : outlines)
            parts.push_back(o.get());
        return MergeMasterOutlines(parts, merged);
    }
};

// Quadratic pieces (doubled) become their exact cubics, rounded.
class ELEVATE_ITERATOR : public CONTOUR_ITERATOR
{
public:
    explicit ELEVATE_ITERATOR(CONTOUR_ITERATOR* r) : receiver(r) {}

    void Begin() override { receiver->Begin(); }
    void MoveTo(LPOINT p, int32_t mark) override { receiver->MoveTo(p, mark); }
    // Halves the doubled coordinates as floating point and rounds once at the end. Each control
    // lies two thirds of the way from an end to the quadratic control: doubled (0, 0), (60, 60),
    // (120, 0) is the piece (0, 0), (30, 30), (60, 0) and gives controls (20, 20) and (40, 20).
    void QuadTo(const SHORTSPLINE& s, int32_t) override
    {
        const DPOINT a{s.start.x / 2.0, s.start.y / 2.0}, q{s.control.x / 2.0, s.control.y / 2.0},
            b{s.end.x / 2.0, s.end.y / 2.0};
        auto round = [](double x, double y) { return LPOINT{RoundNearestHalfDownToInt(x), RoundNearestHalfDownToInt(y)}; };
        receiver->CurveTo(CURVE(round(a.x, a.y), round(a.x + (q.x - a.x) * 2 / 3, a.y + (q.y - a.y) * 2 / 3),
                                round(b.x + (q.x - b.x) * 2 / 3, b.y + (q.y - b.y) * 2 / 3), round(b.x, b.y)));
    }
    void CurveTo(const CURVE& c) override { receiver->CurveTo(c); }
    void LineSegment(const VECTOR& v) override { receiver->LineSegment(v); }
    void LineTo(LPOINT p) override { receiver->LineTo(p); }
    void CloseContour() override { receiver->CloseContour(); }
    void End() override { receiver->End(); }

private:
    // Not owned; it must outlive this iterator.
    CONTOUR_ITERATOR* receiver;
};

} // namespace

// Cuts the cubics into a separate outline first, so a failure leaves the glyph as it was. Returns
// 1 when the number of nodes changed, 0 when it did not or nothing could be done, and
// kMastersDiffer when the cut masters no longer match.
int32_t GLYPH::MakeExtremes(int32_t master, double merge)
{
    if (count == 0 || master < 0 || master >= masters || !HasOnlyKnownNodes())
        return 0;
    CONTOUR out(masters);
    if (masters == 1) {
        SIMPLE_ITERATOR writer(&out);
        MAKE_EXTREMES_ITERATOR cutter(&writer);
        // A static setting shared by all cutters. It has to be set before the walk and keeps its
        // value after this call.
        MAKE_EXTREMES_ITERATOR::mergeSetting = merge;
        Walk(&cutter, master, 0, 0);
        if (out.error != 0)
            return 0; // the outline stays as it was
    } else {
        // Every master is cut where the given master has its extremes, so
        // that the masters stay compatible.
        MasterOutlines parts(masters);
        MAKE_EXTREMES_ITERATOR::mergeSetting = merge;
        MASTERS_EXTREMES_ITERATOR cutter(parts.receivers.data());
        Walk(&cutter, master, 0, 0);
        if (!parts.Merge(out))
            return kMastersDiffer;
    }
    OUTLINEEDIT bracket(this);
    const int32_t before = count;
    // Stored hinting refers to the old nodes, so it goes before the new outline comes in.
    ClearHinting();
    TakeBuffer(&out);
    MarkSmoothNodes(0);
    return before != count ? 1 : 0;
}

// Returns 1 once the cubic outline has replaced the old one, and 0 with the outline unchanged
// otherwise. With several masters the argument is only checked for range, since each master is
// walked.
int32_t CONTOUR::ConvertToCubic(int32_t master)
{
    if (HasQuadratic() == 0 || master < 0 || master >= masters)
        return 0;
    CONTOUR out(masters);
    if (masters == 1) {
        SIMPLE_ITERATOR writer(&out);
        TO_CURVES_ITERATOR converter(&writer, nullptr);
        Walk(&converter, master, 0, 0);
    } else {
        // Each master fitted on its own; where the fits differ in their
        // pieces, every quadratic piece becomes its exact cubic instead.
        MasterOutlines fitted(masters);
        for (int32_t m = 0; m < masters; ++m) {
            TO_CURVES_ITERATOR converter(fitted.receivers[static_cast<size_t>(m)], nullptr);
            Walk(&converter, m, 0, 0);
        }
        if (!fitted.Merge(out)) {
            // Elevation yields exactly one cubic per quadratic piece, so the results match
            // wherever the masters have matching pieces. If even these differ, the conversion
            // gives up.
            MasterOutlines exact(masters);
            for (int32_t m = 0; m < masters; ++m) {
                ELEVATE_ITERATOR elevate(exact.receivers[static_cast<size_t>(m)]);
                Walk(&elevate, m, 0, 0);
            }
            CONTOUR elevated(masters);
            if (!exact.Merge(elevated))
                return 0;
            out.TakeBuffer(&elevated);
        }
    }
    if (out.error != 0)
        return 0;
    TakeBuffer(&out);
    return 1;
}

// Does nothing without cubics. The new outline is built aside and replaces the old one only if no
// error occurred; hinting and TrueType data are dropped after that, so a failed conversion keeps
// them.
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
        // The current point of each master, which is where the next curve starts. It is updated
        // after each node, whatever its kind.
        std::vector<LPOINT> current(static_cast<size_t>(masters));
        std::vector<CURVE> curves(static_cast<size_t>(masters));
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* node = GetNode(i);
            if (node == nullptr)
                break;
            if (node[0] == NODE_CURVE) {
                // A curve becomes a line only if its controls sit on its ends in every master. If
                // master 0 is straight and master 1 is not, both go through the curve conversion,
                // so that their nodes stay matched.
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
                    // Keeps the flags in the high header byte and replaces the kind in the low
                    // one.
                    line.Set(masters, static_cast<uint16_t>((Node::Header(node) & 0xFF00) | NODE_LINE), row.data());
                    out.AppendNode(line.bytes);
                } else {
                    // Lines and other nodes are appended to out directly, past the converter, so
                    // its last point has to be set by hand before each curve.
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
    ClearSelection();
    FreeTrueTypeData();
}
