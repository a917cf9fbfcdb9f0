// Conversions between cubic curves and quadratic pieces at the node: a cubic
// into quadratic pieces, an off-curve run into cubics, and every run of the
// outline into cubics. Each master is converted on its own, into the same
// nodes in every master.
#include <cmath>
#include <vector>

#include "outline/engine/CURVEFITTER.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/TO_BSPLINE.h"

namespace {

using NodeList = std::vector<std::vector<uint8_t>>;

constexpr uint16_t kKeptBits = kNodeSelected | kNodeSmooth | kNodeSmoothHV | kNodeSmoothExtra;

bool Fits16(LPOINT p) { return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767; }

// The converter's point rows, master by master.
class QUADROWS : public TO_BSPLINE
{
public:
    int32_t masters = 1;
    std::vector<LPOINT> points; // rows of masters points
    std::vector<int32_t> onCurve;

    explicit QUADROWS(int32_t m) : masters(m) {}
    void AddPoint(LPOINT p, int32_t on) override { AddPoints(&p, on, 1); }
    void AddPoints(const LPOINT* row, int32_t on, int32_t n) override
    {
        for (int32_t m = 0; m < masters; ++m)
            points.push_back(row[m < n ? m : n - 1]);
        onCurve.push_back(on);
    }
};

std::vector<uint8_t> MakeNode(int32_t masters, uint16_t header, const std::vector<SPOINT>& row)
{
    NODEBUF b;
    b.Set(masters, header, row.data());
    return std::vector<uint8_t>(b.bytes, b.bytes + Node::Size(b.bytes, masters));
}

// Old node -> new node when oldCount nodes from first became newCount;
// replaced nodes go to -1 except `kept` (an old index), which goes to the
// last new node; the two points after the last node follow it.
std::vector<int32_t> ReplacementMap(int32_t count, int32_t first, int32_t oldCount, int32_t newCount, int32_t kept)
{
    std::vector<int32_t> map(static_cast<size_t>(count) + 2, -1);
    const int32_t delta = newCount - oldCount;
    for (int32_t k = 0; k < count + 2; ++k) {
        if (k < first)
            map[static_cast<size_t>(k)] = k;
        else if (k >= first + oldCount)
            map[static_cast<size_t>(k)] = k + delta;
    }
    if (kept >= 0)
        map[static_cast<size_t>(kept)] = first + newCount - 1;
    return map;
}

// The cubics of one off-curve run in one master (before, controls, after),
// fitted; false when the fitter gives up or leaves the coordinate range.
bool FitRun(const std::vector<LPOINT>& run, std::vector<CURVE>& out)
{
    CONTOUR fitted(1);
    SIMPLE_ITERATOR writer(&fitted);
    writer.simplify = 0;
    try {
        CURVEFITTER fitter(&writer);
        fitter.Start(run.front(), 0);
        for (size_t k = 1; k + 1 < run.size(); ++k)
            fitter.AddPoint(run[k], 0);
        fitter.AddPoint(run.back(), 1);
    } catch (int) {
        return false;
    }
    if (fitted.error != 0 || fitted.count < 2)
        return false;
    LPOINT previous = run.front();
    for (int32_t i = 1; i < fitted.count; ++i) {
        const uint8_t* n = fitted.GetNode(i);
        const LPOINT end = Node::GetPoint(n, 1, 0, 0).AsLongPoint();
        if (n[0] == NODE_CURVE)
            out.push_back(CURVE(previous, Node::GetPoint(n, 1, 1, 0).AsLongPoint(),
                                Node::GetPoint(n, 1, 2, 0).AsLongPoint(), end));
        else if (n[0] == NODE_LINE)
            out.push_back(CURVE(previous, previous, end, end));
        else
            return false;
        previous = end;
    }
    return Equals(previous, run.back());
}

// Each quadratic piece of the run as its own cubic (exact up to the
// rounding of implied midpoints).
std::vector<CURVE> ElevateRun(const std::vector<LPOINT>& run)
{
    std::vector<CURVE> out;
    const size_t k = run.size() - 2; // controls
    auto mid = [](LPOINT a, LPOINT b) { return DPOINT{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; };
    auto round = [](DPOINT p) { return LPOINT{RoundNearestHalfDownToInt(p.x), RoundNearestHalfDownToInt(p.y)}; };
    LPOINT start = run.front();
    for (size_t j = 0; j < k; ++j) {
        const LPOINT c = run[j + 1];
        const LPOINT end = j + 1 < k ? round(mid(c, run[j + 2])) : run.back();
        const DPOINT s = ToDouble(start), e = ToDouble(end), q = ToDouble(c);
        const LPOINT c1 = round(DPOINT{s.x + (q.x - s.x) * 2 / 3, s.y + (q.y - s.y) * 2 / 3});
        const LPOINT c2 = round(DPOINT{e.x + (q.x - e.x) * 2 / 3, e.y + (q.y - e.y) * 2 / 3});
        out.push_back(CURVE(start, c1, c2, end));
        start = end;
    }
    return out;
}

} // namespace

int32_t GLYPH::CurveToQuadratics(MASTERVIEW* view, int32_t i)
{
    if (i <= 0 || i >= count || !HasOnlyKnownNodes())
        return 0;
    const uint8_t* n = GetNode(i);
    const uint8_t* previous = GetNode(i - 1);
    if (n[0] != NODE_CURVE || previous[0] == NODE_QCURVE)
        return 0;
    std::vector<CURVE> curves(static_cast<size_t>(masters));
    for (int32_t m = 0; m < masters; ++m)
        curves[static_cast<size_t>(m)] =
            CURVE(Node::GetPoint(previous, masters, 0, m).AsLongPoint(), Node::GetPoint(n, masters, 1, m).AsLongPoint(),
                  Node::GetPoint(n, masters, 2, m).AsLongPoint(), Node::GetPoint(n, masters, 0, m).AsLongPoint());
    // All masters together, so that each gets the same pieces.
    QUADROWS rows(masters);
    rows.CurveToMM(curves.data(), masters);
    const size_t pieces = rows.onCurve.size();
    if (pieces == 0 || rows.onCurve.back() == 0)
        return 0;
    for (const LPOINT& p : rows.points)
        if (!Fits16(p))
            return 0;
    // The converter gives up on a cubic it cannot fit by answering its end
    // alone: a line in place of a curve would change the outline.
    if (pieces == 1)
        for (const CURVE& c : curves) {
            const DPOINT d = ToDouble(Sub(c.end, c.start));
            const double length = std::hypot(d.x, d.y);
            for (const LPOINT& k : {c.control1, c.control2}) {
                const DPOINT e = ToDouble(Sub(k, c.start));
                const double off = length > 0 ? std::fabs(e.x * d.y - e.y * d.x) / length : std::hypot(e.x, e.y);
                if (off > 1.0)
                    return 0;
            }
        }
    const uint16_t header = Node::Header(n);
    NodeList nodes;
    for (size_t r = 0; r < pieces; ++r) {
        std::vector<SPOINT> row;
        for (int32_t m = 0; m < masters; ++m) {
            const LPOINT p = rows.points[r * static_cast<size_t>(masters) + static_cast<size_t>(m)];
            row.push_back(SPOINT::Make(p.x, p.y));
        }
        const bool last = r + 1 == pieces;
        const uint16_t kind = rows.onCurve[r] != 0 ? NODE_LINE : NODE_QCURVE;
        const uint16_t bits = last ? (header & kKeptBits) : (header & kNodeSelected);
        nodes.push_back(MakeNode(masters, static_cast<uint16_t>(kind | bits), row));
    }
    if (view != nullptr)
        view->AddNodeRange(*this, i - 1, i);
    const int32_t oldCount = count;
    const std::vector<int32_t> map =
        ReplacementMap(oldCount, i, 1, static_cast<int32_t>(nodes.size()), i);
    if (!SpliceNodes(i, 1, nodes))
        return 0;
    RemapPoints(map.data(), static_cast<int32_t>(map.size()));
    if (view != nullptr)
        view->AddNodeRange(*this, i, i + static_cast<int32_t>(nodes.size()) - 1);
    UpdateHintFlags();
    return 1;
}

int32_t GLYPH::QuadraticsToCurve(MASTERVIEW* view, int32_t i)
{
    if (i <= 0 || i >= count || !HasOnlyKnownNodes() || GetNode(i)[0] != NODE_QCURVE)
        return 0;
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    int32_t s = i, e = i;
    while (s - 1 > start && GetNode(s - 1)[0] == NODE_QCURVE)
        --s;
    while (e + 1 <= end && GetNode(e + 1)[0] == NODE_QCURVE)
        ++e;
    // The run ends on the line node after it, or closes onto the start.
    const int32_t after = e < end ? e + 1 : -1;
    if (after >= 0 && GetNode(after)[0] != NODE_LINE)
        return 0;
    const int32_t endNode = after >= 0 ? after : start;
    std::vector<std::vector<CURVE>> fits(static_cast<size_t>(masters));
    std::vector<std::vector<LPOINT>> runs(static_cast<size_t>(masters));
    bool agree = true;
    for (int32_t m = 0; m < masters; ++m) {
        std::vector<LPOINT>& run = runs[static_cast<size_t>(m)];
        run.push_back(Node::GetPoint(GetNode(s - 1), masters, 0, m).AsLongPoint());
        for (int32_t k = s; k <= e; ++k)
            run.push_back(Node::GetPoint(GetNode(k), masters, 0, m).AsLongPoint());
        run.push_back(Node::GetPoint(GetNode(endNode), masters, 0, m).AsLongPoint());
        std::vector<CURVE>& fit = fits[static_cast<size_t>(m)];
        agree = agree && FitRun(run, fit) && fit.size() == fits[0].size();
        for (const CURVE& c : fit)
            agree = agree && Fits16(c.control1) && Fits16(c.control2);
    }
    if (!agree)
        for (int32_t m = 0; m < masters; ++m)
            fits[static_cast<size_t>(m)] = ElevateRun(runs[static_cast<size_t>(m)]);
    const uint16_t endBits = after >= 0 ? static_cast<uint16_t>(Node::Header(GetNode(after)) & kKeptBits) : 0;
    NodeList nodes;
    const size_t pieces = fits[0].size();
    for (size_t k = 0; k < pieces; ++k) {
        std::vector<SPOINT> row(static_cast<size_t>(masters) * 3);
        for (int32_t m = 0; m < masters; ++m) {
            const CURVE& c = fits[static_cast<size_t>(m)][k];
            row[static_cast<size_t>(m)] = SPOINT::Make(c.end.x, c.end.y);
            row[static_cast<size_t>(masters + m)] = SPOINT::Make(c.control1.x, c.control1.y);
            row[static_cast<size_t>(2 * masters + m)] = SPOINT::Make(c.control2.x, c.control2.y);
        }
        nodes.push_back(MakeNode(masters, static_cast<uint16_t>(NODE_CURVE | (k + 1 == pieces ? endBits : 0)), row));
    }
    if (nodes.empty())
        return 0;
    if (view != nullptr)
        view->AddNodeRange(*this, s - 1, after >= 0 ? after : e);
    const int32_t replaced = (after >= 0 ? after : e) - s + 1;
    const std::vector<int32_t> map =
        ReplacementMap(count, s, replaced, static_cast<int32_t>(nodes.size()), after);
    if (!SpliceNodes(s, replaced, nodes))
        return 0;
    RemapPoints(map.data(), static_cast<int32_t>(map.size()));
    ClearHinting();
    if (view != nullptr)
        view->AddNodeRange(*this, s, s + static_cast<int32_t>(nodes.size()) - 1);
    UpdateHintFlags();
    return 1;
}

int32_t GLYPH::ConvertToCurves()
{
    if (HasQuadratic() == 0 || !HasOnlyKnownNodes())
        return 0;
    int32_t changed = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (GetNode(i)[0] != NODE_QCURVE)
            continue;
        if (QuadraticsToCurve(nullptr, i) == 0) {
            // A run that cannot be fitted stays; visiting goes on after it.
            while (i + 1 < count && GetNode(i + 1)[0] == NODE_QCURVE)
                ++i;
            continue;
        }
        changed = 1;
    }
    DeselectAll();
    selectedNode = -1;
    selectedPart = 0;
    FreeTrueTypeData();
    return changed;
}
