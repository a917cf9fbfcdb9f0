#pragma once
// Overlap removal. Contours walked into an OVERLAP are cut into straight
// pieces (OLNODE) in doubled units, split where they cross, relinked at every
// vertex into closed loops that do not cross, nested, classified by the
// even-odd or the non-zero rule, and written to the kept or the removed
// collector as lines, cubics and quadratics that follow the input segments.
//
// Keys, cross products and areas are 64-bit, so the ordering stays exact up
// to the range limit (doubled coordinates below 0x200000).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "outline/engine/BLOCKPOOL.h"
#include "outline/engine/CONTOUR_ITERATOR.h"

class OVERLAP;
struct OLNODE;

// Codes thrown inside the remover and returned by its operations.
constexpr int32_t kOverlapNoMemory = 10001;
constexpr int32_t kOverlapPoolRequest = 10002;
constexpr int32_t kOverlapQueueEmpty = 10003;
constexpr int32_t kOverlapArrayLimit = 10005;
constexpr int32_t kOverlapOutOfRange = 10006;
// The crossing sweep met more event groups, or re-inserted more pieces in
// one group, than its caps allow: the result would be incomplete.
constexpr int32_t kOverlapSweepLimit = 10007;

// Mode bits.
constexpr int32_t OVERLAP_EVENODD = 1;
constexpr int32_t OVERLAP_ORIENT = 2;

// The sweep order of a doubled point: by x, then by y.
inline int64_t PointKey(int32_t x, int32_t y) { return (int64_t{x} << 32) + (int64_t{y} + 0x80000000LL); }
inline int64_t PointKey(LPOINT p) { return PointKey(p.x, p.y); }

// Halving of doubled coordinates, truncating toward zero.
inline LPOINT HalvePoint(LPOINT p) { return LPOINT{p.x / 2, p.y / 2}; }
// Doubling on arrival; values beyond 32 bits saturate (and stay out of range).
int32_t DoubleCoordinate(int32_t v);
inline LPOINT DoublePoint(LPOINT p) { return LPOINT{DoubleCoordinate(p.x), DoubleCoordinate(p.y)}; }

// A growable array counted from 1 (slot 0 exists and is zero). T must be
// trivially copyable. Grows by 1024 entries up to its limit.
template <typename T>
class OLARRAY
{
public:
    int32_t count = 0;
    T* data = nullptr;
    int32_t capacity = 0;
    int32_t limit = 0x3FFFFFFF;

    OLARRAY() = default;
    explicit OLARRAY(int32_t maxEntries) : limit(maxEntries) {}
    OLARRAY(const OLARRAY&) = delete;
    OLARRAY& operator=(const OLARRAY&) = delete;
    ~OLARRAY() { Free(); }

    void AddSlot()
    {
        if (count + 1 >= capacity) {
            if (capacity >= limit)
                throw kOverlapArrayLimit;
            const int64_t grown = std::min<int64_t>(int64_t{capacity} + 1024, limit);
            void* p = std::realloc(data, static_cast<size_t>(grown + 1) * sizeof(T));
            if (p == nullptr)
                throw kOverlapNoMemory;
            data = static_cast<T*>(p);
            capacity = static_cast<int32_t>(grown);
            data[0] = T{};
        }
        ++count;
        data[count] = T{};
    }
    int32_t Append(const T& item)
    {
        AddSlot();
        data[count] = item;
        return count;
    }
    T& operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }
    T* At(int32_t i) { return data + i; }
    void Clear() { count = 0; }
    void Free()
    {
        std::free(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }
};

template <typename V>
struct OLHEAPENTRY
{
    int64_t key = 0;
    V value = nullptr;
};

// Binary min-heap by key (of nodes, and of loops while they are sorted).
template <typename V>
class OLKEYHEAP
{
public:
    OLARRAY<OLHEAPENTRY<V>> entries{0x1FFFFFFF};

    int32_t Count() const { return entries.count; }
    void Push(int64_t key, V value)
    {
        entries.AddSlot();
        int32_t i = entries.count;
        while (i / 2 > 0 && entries[i / 2].key > key) {
            entries[i] = entries[i / 2];
            i /= 2;
        }
        entries[i] = OLHEAPENTRY<V>{key, value};
    }
    void PushPoint(LPOINT p, V value) { Push(PointKey(p), value); }
    V Pop()
    {
        if (entries.count <= 0)
            throw kOverlapQueueEmpty;
        V top = entries[1].value;
        const OLHEAPENTRY<V> moving = entries[entries.count];
        const int32_t count = --entries.count;
        if (count > 0) {
            int32_t i = 1;
            for (;;) {
                int32_t child = 2 * i;
                if (child > count)
                    break;
                if (child < count && entries[child].key > entries[child + 1].key)
                    ++child;
                if (moving.key <= entries[child].key)
                    break;
                entries[i] = entries[child];
                i = child;
            }
            entries[i] = moving;
        }
        return top;
    }
    int64_t TopKey() const
    {
        if (entries.count <= 0)
            throw kOverlapQueueEmpty;
        return entries[1].key;
    }
    void Clear() { entries.Clear(); }
    void Free() { entries.Free(); }
};

using OLHEAP = OLKEYHEAP<OLNODE*>;

// The link family: one link per input segment, in doubled units.
struct OVERLAPOBJ
{
};

struct LINK : OVERLAPOBJ
{
    LINK* next = nullptr;

    virtual LPOINT StartPoint() const = 0;
    virtual LPOINT EndPoint() const = 0;
    virtual void Emit(CONTOUR_ITERATOR* target) const = 0;
    // flags: 1 first link of its contour, 2 last link of its contour.
    virtual void MakeNodes(int32_t flags, OVERLAP* remover) = 0;
    virtual void EmitPiece(CONTOUR_ITERATOR* target, const OLNODE* node) const = 0;

protected:
    ~LINK() = default; // pool records are never destroyed one by one
};

struct VECTORLINK final : LINK
{
    VECTOR v;

    LPOINT StartPoint() const override { return v.start; }
    LPOINT EndPoint() const override { return v.end; }
    void Emit(CONTOUR_ITERATOR* target) const override;
    void MakeNodes(int32_t flags, OVERLAP* remover) override;
    void EmitPiece(CONTOUR_ITERATOR* target, const OLNODE* node) const override;
};

struct CURVELINK final : LINK
{
    CURVE c;

    LPOINT StartPoint() const override { return c.start; }
    LPOINT EndPoint() const override { return c.end; }
    void Emit(CONTOUR_ITERATOR* target) const override;
    void MakeNodes(int32_t flags, OVERLAP* remover) override;
    void EmitPiece(CONTOUR_ITERATOR* target, const OLNODE* node) const override;
};

struct SPLINELINK final : LINK
{
    SHORTSPLINE s;
    int32_t flag = 0;

    LPOINT StartPoint() const override { return s.start; }
    LPOINT EndPoint() const override { return s.end; }
    void Emit(CONTOUR_ITERATOR* target) const override;
    void MakeNodes(int32_t flags, OVERLAP* remover) override;
    void EmitPiece(CONTOUR_ITERATOR* target, const OLNODE* node) const override;
};

// Node flag bits.
constexpr uint8_t OLN_WAITSTART = 0x01;
constexpr uint8_t OLN_ENDQUEUED = 0x02; // second sweep: starts at the vertex
constexpr uint8_t OLN_FIRST = 0x04;
constexpr uint8_t OLN_LAST = 0x08;
constexpr uint8_t OLN_CURVE = 0x10;
constexpr uint8_t OLN_FLIPPED = 0x20;
constexpr uint8_t OLN_VISITED = 0x40;
constexpr uint8_t OLN_SPLINE = 0x80;

struct OLNODE
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double t0 = 0, t1 = 0;
    LINK* link = nullptr;
    OLNODE* next = nullptr;
    int32_t order = 0;
    uint8_t flags = 0;

    LPOINT P0() const { return LPOINT{x0, y0}; }
    LPOINT P1() const { return LPOINT{x1, y1}; }
    int64_t Key0() const { return PointKey(x0, y0); }
    int64_t Key1() const { return PointKey(x1, y1); }
    int64_t Dx() const { return int64_t{x1} - x0; }
    int64_t Dy() const { return int64_t{y1} - y0; }
    void Flip();
    // 1 when b lies left of a's direction (above a piece running toward
    // increasing x), -1 right, 0 on the line (judged by b's p0, then p1).
    static int32_t Side(const OLNODE* a, const OLNODE* b);
};

// Loop flag bits.
constexpr uint8_t OLL_ZEROAREA = 0x01;
constexpr uint8_t OLL_CLOCKWISE = 0x02;
constexpr uint8_t OLL_REVERSED = 0x04;
constexpr uint8_t OLL_REMOVED = 0x08;

struct OLLOOP
{
    OLNODE* head = nullptr;
    OLLOOP* parent = nullptr;
    int64_t area = 0; // |shoelace sum|, doubled units squared
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t winding = 0;
    uint8_t flags = 0;

    void ResetBounds();
    void Measure();
    DPOINT InsidePoint() const;
    int32_t Crossings(DPOINT p) const;
    void Reverse();
    void Simplify();
    void ChooseHead();
    void Emit(CONTOUR_ITERATOR* target) const;
    void WindEvenOdd();
    void WindNonZero();
    void OrientEvenOdd();
    void OrientNonZero();
    int32_t Length() const;
};

struct OLCONTOUR
{
    OLCONTOUR* next = nullptr;
    LINK* links = nullptr;
};

// Collects walked segments as chains of links.
class OLGLYPH : public CONTOUR_ITERATOR
{
public:
    OLCONTOUR* contours = nullptr;
    BLOCKPOOL* pool = nullptr;
    LPOINT start;
    // Set when a received coordinate did not fit doubled into 32 bits.
    int32_t tooLarge = 0;

    explicit OLGLYPH(BLOCKPOOL* p) : pool(p) {}

    void Begin() override
    {
        contours = nullptr;
        tooLarge = 0;
    }
    void MoveTo(LPOINT p, int32_t flag) override;
    void QuadTo(const SHORTSPLINE& s, int32_t flag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override;
    void LineTo(LPOINT p) override;
    void CloseContour() override;
    void End() override;
    // p doubled.
    void AddLine(LPOINT p);
    // Writes the collected contours to the target, halved.
    void Walk(CONTOUR_ITERATOR* target) const;
    bool IsEmpty() const { return contours == nullptr; }

private:
    template <typename T>
    T* NewLink();
    LPOINT Doubled(LPOINT p);
};

class OVERLAP : public CONTOUR_ITERATOR
{
public:
    int32_t done = 0;
    int32_t open = 0;
    int64_t sweepKey = INT64_MIN;
    BLOCKPOOL inputPool;
    BLOCKPOOL outputPool;
    OLGLYPH input{&inputPool};
    OLGLYPH kept{&outputPool};
    OLGLYPH removed{&outputPool};
    OLARRAY<OLNODE*> display;
    OLARRAY<OLNODE*> starting;
    OLARRAY<OLNODE*> nodes;
    OLARRAY<OLLOOP> loops{0x7878787};
    OLARRAY<OLLOOP*> order;
    OLHEAP events;
    OLHEAP finished;

    // The first sweep stops with kOverlapSweepLimit after this many event groups.
    static constexpr int32_t kMaxGroups = 65536;
    // The error-log entry of a vertex with an odd number of pieces.
    static constexpr const char* kOddDisplay = "an odd display.len";

    OVERLAP();
    ~OVERLAP() override;
    OVERLAP(const OVERLAP&) = delete;
    OVERLAP& operator=(const OVERLAP&) = delete;

    void Begin() override;
    void MoveTo(LPOINT p, int32_t flag) override;
    void QuadTo(const SHORTSPLINE& s, int32_t flag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override;
    void LineTo(LPOINT p) override;
    void CloseContour() override;
    void End() override;

    // 0 on success, else the code that stopped it.
    int32_t RemoveOverlaps(int32_t mode);
    int32_t Unite(OVERLAP* other, int32_t mode);
    int32_t Subtract(OVERLAP* other, int32_t mode);

    // Used by the links while they cut themselves into pieces.
    OLNODE* NewNode();
    void QueueNode(OLNODE* node);

    // Internal steps, public for the tests.
    void MakeNodes();
    void Classify(int32_t mode);
    void Intersect();
    void LinkVertices();
    void CollectLoops();
    void SortLoops();
    void FindParents();
    void Merge(OVERLAP* other);
    void Output();
    void InsertActive(OLNODE* node);
    int32_t CheckPair(int32_t k);
    void CompactDisplay();
    OLNODE* SplitNode(OLNODE* node, LPOINT p);
    void PairDisplay();

private:
    int32_t Combine(OVERLAP* other, int32_t mode, bool subtract);
    void FreeWork();
    int64_t insertBudget = 0;
};
