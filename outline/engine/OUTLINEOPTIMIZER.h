#pragma once
// Clean-up of one master of an outline glyph: extreme points added, nodes
// between nearly collinear lines removed, pairs of curves that one curve can
// replace merged, nearly horizontal and vertical lines straightened (stem
// edges preferred) and curves refitted to join their neighbours smoothly.
// The work is done at four times the font units.
#include <cstdint>
#include <vector>

#include "outline/engine/CURVE.h"
#include "outline/engine/GLYPHHINTS.h"

class GLYPH;

struct OPTIMIZEOPTIONS
{
    static constexpr uint32_t kPreferStemEdges = 0x1;
    static constexpr uint32_t kRefitJoins = 0x10000;
    static constexpr uint32_t kAddExtremes = 0x20000;
    static constexpr uint32_t kRemoveAndMerge = 0x40000;
    static constexpr uint32_t kStraighten = 0x80000;

    uint32_t flags = 0xF0003;
    int32_t minLength = 50;          // working units
    int32_t minLengthSquared = 2500; // working units
    double maxSlope = 0.2;
    double maxMeanError = 3.0;
    int32_t fitRounds = 20;
    double mergeTolerance = 12.0; // font units
    int32_t sampleRadius = 3;     // font units

    void SetDefaults() { *this = OPTIMIZEOPTIONS{}; }
};

// 1 when 2 × |a × b| is below the sum of the four absolute components.
int32_t IsNearlyParallel(LPOINT a, LPOINT b);
int32_t AlwaysZero();

class OUTLINEOPTIMIZER
{
public:
    static constexpr int32_t kScale = 4;

    GLYPH* glyph = nullptr;
    OPTIMIZEOPTIONS options;
    std::vector<ITEM4A> hStems; // rows of stemMasters (position, width)
    std::vector<ITEM4A> vStems;
    int32_t hStemCount = 0;
    int32_t vStemCount = 0;
    int32_t stemMasters = 1;
    double tolerance = 0; // working units
    int32_t radius = 0;   // working units

    OUTLINEOPTIMIZER() = default;

    void FreeStems();
    int32_t Attach(GLYPH* g);

    // Whether a working-unit coordinate lies on an edge of one of the
    // master's stems (stems are font units: compared at four times).
    int32_t IsOnHStemEdge(int32_t master, int32_t c) const;
    int32_t IsOnVStemEdge(int32_t master, int32_t c) const;
    // Makes a nearly horizontal (vertical) line from p to q exact; 1 when a
    // point moved.
    int32_t SnapNearHorizontal(int32_t master, LPOINT& p, LPOINT& q, int32_t fixedP, int32_t fixedQ) const;
    int32_t SnapNearVertical(int32_t master, LPOINT& p, LPOINT& q, int32_t fixedP, int32_t fixedQ) const;

    // Refits the curve to the end directions ((0, 0): its own); replaced and
    // 1 when the new curve keeps within the mean error of the old one.
    int32_t RefitCurve(CURVE& c, LPOINT startDirection, LPOINT endDirection) const;
    // The same on the curve ending at a node of the glyph, written back.
    int32_t RefitCurveAt(int32_t master, int32_t node, LPOINT startDirection, LPOINT endDirection) const;
    // One curve for a and b (b starting where a ends); 1 with it in out.
    int32_t TryMergeCurves(const CURVE& a, const CURVE& b, CURVE& out) const;

    int32_t StraightenAndRefit(int32_t master);
    // The whole clean-up; 1 when extreme points were added. 0 and nothing
    // changed without a glyph, for an empty outline, for nodes of unknown
    // kinds or no move first, for a glyph of several masters with quadratic
    // nodes, and when the outline at four times would not fit 16 bits.
    int32_t Optimize(int32_t master);
    int32_t VisitNodes() const;

private:
    // The merge of a and b measured against the pieces of the original
    // path they stand for.
    int32_t MergeAgainst(const CURVE& a, const CURVE& b, const std::vector<CURVE>& originals, CURVE& out) const;
    int32_t Snap(bool horizontal, int32_t master, LPOINT& p, LPOINT& q, int32_t fixedP, int32_t fixedQ) const;
    void RemoveAndMerge();
};
