#pragma once
// The contour finder: turns a 1-bit image (clear bits are ink) into smooth
// outlines. A boundary walk on the lattice of pixel centres (y up from the
// bottom row), a reduction to the tightest polygon between ink and paper,
// corner and tangent analysis, then curve fitting of the runs between
// corners. All geometry is in pixel units.
#include <cstdint>
#include <type_traits>

#include "outline/engine/IMAGE.h"

class CONTOUR;

using FinderCancelProc = int32_t (*)(int32_t, int32_t);

struct FINDERPARAMS
{
    int32_t tolerance = 1;       // lattice step, and deviation tolerance in pixels
    float curveFit = 1.0f;       // largest distance of a curve from its points
    int32_t straightenAngle = 3; // degrees
    int32_t curveMode = 3;       // 2 quadratic, 3 cubic, else lines only
    int32_t extremePoints = 0;
    float outputScale = 10.0f;
    FinderCancelProc cancel = nullptr; // (0, 0) per contour; non-zero aborts
    CONTOUR* result = nullptr;         // out: owned by the caller
    IMAGE* source = nullptr;
    const CONTOUR* polygon = nullptr;  // the source of SmoothPolygon: move and line nodes
    int32_t step = 0;                  // lattice step of the walk; 0: the tolerance
    // When the source is a bitmap enlarged pixelScale times: that bitmap
    // (clear bits ink, rows from the top). The dents that the enlarged
    // staircase leaves at the bitmap's diagonal steps are then filled
    // wherever the outline keeps clear of the bitmap's pixel centres.
    const IMAGE* pixels = nullptr;
    int32_t pixelScale = 1;
};

// ---------------------------------------------------------------- lists

// Intrusive circular doubly linked list with a sentinel head.
template <typename T>
class LINKITEM
{
public:
    LINKITEM() = default;
    LINKITEM(const LINKITEM&) = delete;
    LINKITEM& operator=(const LINKITEM&) = delete;
    virtual ~LINKITEM()
    {
        next = nullptr;
        prev = nullptr;
        head = 0;
    }
    int32_t head = 0;
    LINKITEM* next = nullptr;
    LINKITEM* prev = nullptr;
};

template <typename T>
class LISTITEM : public LINKITEM<T>
{
};

template <typename T>
class LIST : public LINKITEM<T>
{
    using Item = std::remove_pointer_t<T>;
    using Link = LINKITEM<T>;

public:
    LIST()
    {
        this->head = 1;
        this->next = this;
        this->prev = this;
    }
    ~LIST() override { Clear(); }

    bool IsEmpty() const { return this->next == this; }
    bool IsHead() const { return this->head != 0; }
    T First() const { return IsEmpty() ? nullptr : static_cast<T>(this->next); }
    T Last() const { return IsEmpty() ? nullptr : static_cast<T>(this->prev); }
    T Next(const Item* item) const { return item->next == this ? nullptr : static_cast<T>(item->next); }
    T Prev(const Item* item) const { return item->prev == this ? nullptr : static_cast<T>(item->prev); }
    T NextWrap(const Item* item) const
    {
        Link* n = item->next;
        if (n == this)
            n = n->next;
        return n == this ? nullptr : static_cast<T>(n);
    }
    T PrevWrap(const Item* item) const
    {
        Link* p = item->prev;
        if (p == this)
            p = p->prev;
        return p == this ? nullptr : static_cast<T>(p);
    }
    int32_t Count() const
    {
        int32_t n = 0;
        for (const Link* l = this->next; l != this; l = l->next)
            ++n;
        return n;
    }
    static void Unlink(Item* item)
    {
        if (item->next == nullptr || item->prev == nullptr)
            return;
        item->prev->next = item->next;
        item->next->prev = item->prev;
        item->next = nullptr;
        item->prev = nullptr;
    }
    static void InsertAfter(Item* item, Link* after)
    {
        Unlink(item);
        item->prev = after;
        item->next = after->next;
        after->next->prev = item;
        after->next = item;
    }
    static void InsertBefore(Item* item, Link* before) { InsertAfter(item, before->prev); }
    void Append(Item* item) { InsertBefore(item, this); }
    static void Delete(Item* item)
    {
        Unlink(item);
        delete item;
    }
    void Clear()
    {
        Link* l = this->next;
        while (l != nullptr && l != this) {
            Link* n = l->next;
            delete l;
            l = n;
        }
        this->next = this;
        this->prev = this;
    }
};

// A lattice point of a boundary walk.
struct OBPOINT : LISTITEM<OBPOINT*>
{
    OBPOINT(int32_t px, int32_t py, int32_t s) : x(px), y(py), side(s) {}
    int32_t x = 0;
    int32_t y = 0;
    int32_t side = 0; // 1 ink, 0 paper
};

// Point kinds.
constexpr int32_t kPointPlain = 0;
constexpr int32_t kPointStart = 1;
constexpr int32_t kPointCorner = 2;
constexpr int32_t kPointTight = 3;
constexpr int32_t kPointSmooth = 4;
constexpr int32_t kPointControl = 14;
constexpr int32_t kPointTop = 41;
constexpr int32_t kPointRight = 42;
constexpr int32_t kPointBottom = 43;
constexpr int32_t kPointLeft = 44;

// Edge kinds.
constexpr int32_t kEdgeOrdinary = 0;
constexpr int32_t kEdgeStartOnLine = 1;
constexpr int32_t kEdgeEndOnLine = 2;
constexpr int32_t kEdgeInflection = 3;
constexpr int32_t kEdgeStraight = 5;

// A point of a polygon or of the finished contours.
struct RECORD : LISTITEM<RECORD*>
{
    RECORD(float px, float py, int32_t k, int32_t s) : x(px), y(py), kind(k), side(s) {}
    float x = 0;
    float y = 0;
    int32_t kind = 0;
    int32_t side = 0;
};

struct FVEC
{
    double x = 0;
    double y = 0;
};

// A side of a polygon with the handles of a curve along it.
struct EDGE : LISTITEM<EDGE*>
{
    RECORD* from = nullptr;
    RECORD* to = nullptr;
    int32_t kind = 0;
    double length = 0;
    FVEC t0; // from the start point towards its control point
    FVEC t1; // from the end point towards its control point

    void UpdateLength();
    bool IsAxisParallel() const;
};

// The image being traced, with the visited mask and the start search state.
class CONTOURFINDER : public IMAGE
{
public:
    CONTOURFINDER() = default;
    ~CONTOURFINDER() override;

    virtual void SetSource(const IMAGE* source);
    virtual void SetPixelUp(int32_t x, int32_t y, int32_t value);
    virtual int32_t GetPixelUp(int32_t x, int32_t y) const;

    void SetStep(int32_t s) { step = s > 0 ? s : 1; }
    int32_t FindStart(int32_t& x, int32_t& y);
    void MarkVisited(int32_t x, int32_t y);
    int32_t IsVisited(int32_t x, int32_t y) const;

    IMAGE* visited = nullptr;
    int32_t scanX = 0;
    int32_t scanY = 0;
    int32_t step = 1;
    int32_t inside = 0;
};

// The working state of one search.
class FINDERCONTEXT
{
public:
    FINDERCONTEXT() = default;
    FINDERCONTEXT(const FINDERCONTEXT&) = delete;
    FINDERCONTEXT& operator=(const FINDERCONTEXT&) = delete;

    void SetParams(const FINDERPARAMS& params);
    void SetStep(int32_t s);
    void TraceImage(const IMAGE* image);
    int32_t TraceContour();
    int32_t StartContour();
    void NextPoint();
    void FollowBoundary();
    void SimplifyBoundary();
    void BuildPolygon();
    void AddPolygonPoint(const OBPOINT* point);
    void OffsetToPixelEdges();
    void FillStepDents();
    template <typename Visit>
    void VisitPixelCentres(double x0, double y0, double x1, double y1, Visit visit) const;
    void ProcessContour();
    void WriteContour(FINDERPARAMS& params);
    // The polygon of a contour of move and line nodes (throws 0 for another).
    void LoadPolygon(const CONTOUR& contour);
    void ClearAll();

    // Corner and tangent analysis.
    int32_t ClassifyEdge(const RECORD* a, const RECORD* b) const;
    void RemoveCollinear();
    void MakeDot();
    void MakeLens();
    void ClassifyCorners();
    void BuildEdges();
    void MergeStraightRuns();
    void MarkExtremes();
    void InsertExtremes();
    int32_t SnapAxis(EDGE* e);
    int32_t ExtremeKind(const RECORD* p) const;
    void AdjustAxisJoint(EDGE* e, EDGE* n);
    RECORD* CurveMidpoint(const EDGE* e) const;
    void SplitEdge(EDGE* e, RECORD* r);
    void ComputeHandles(EDGE* e) const;

    // Curve fitting of edge runs.
    RECORD* FitRuns();
    EDGE* FindRunEnd(EDGE* e, const RECORD* stop) const;
    int32_t FitQuadratic(EDGE* f, EDGE* r, RECORD*& control, RECORD*& worst) const;
    int32_t FitCubic(EDGE* f, EDGE* r, RECORD*& c1, RECORD*& c2, RECORD*& worst) const;
    int32_t CubicHandles(const EDGE* e, RECORD*& c1, RECORD*& c2) const;
    RECORD* EmitPoint(const RECORD* s, RECORD* previous);

    FinderCancelProc cancel = nullptr;
    OBPOINT* p0 = nullptr;
    OBPOINT* p1 = nullptr;
    OBPOINT* p2 = nullptr;
    int32_t walkStep = 1;
    int32_t startSide = 0;
    int32_t count = 0;
    CONTOURFINDER finder;
    LIST<OBPOINT*> ring;
    LIST<RECORD*> output;
    LIST<RECORD*> polygon;
    LIST<EDGE*> edges;
    int32_t pointCount = 0;
    int32_t orientation = 1;
    double cornerCosine = 2.0;
    double curveFit = 1.0;
    double straightenSine = 0;
    double tolerance = 1.0;
    int32_t extremePoints = 0;
    int32_t curveMode = 0;
    int32_t outputCount = 0; // points in the output list
    const IMAGE* pixels = nullptr;
    int32_t pixelScale = 1;
};

// 0 on success (the result holds a new one-master contour) and when the
// record or its source is null; otherwise the integer that aborted the
// search (2005 out of memory, or the cancel callback's answer).
int32_t FindContours(FINDERPARAMS* params);
// The same pipeline for a known polygon (params->polygon: at least two
// nodes, each a move or a line), smoothed and fitted as one contour in its
// given order. 0 also when it is missing or not such a polygon (then no
// result); otherwise the integer that aborted it.
int32_t SmoothPolygon(FINDERPARAMS* params);

// Sign of (b.y - a.y)(c.x - a.x) - (c.y - a.y)(b.x - a.x).
int32_t Orientation(const OBPOINT& a, const OBPOINT& b, const OBPOINT& c);
