#pragma once
// Least-squares fitting of one cubic to a run of points, straight segments
// and cubics. Each piece is laid along a parameter growing with its length;
// the fit keeps the integrals of the path against powers of the parameter
// and solves for the two control points in closed form. The recording form
// keeps every piece so that the fit can be refined by re-parametrising the
// pieces by their nearest points on the fitted curve.
#include <cstdint>

#include "outline/engine/CURVE.h"

struct BLOCKPOOL;

// One recorded piece: a point, a segment or a cubic, with the parameter at its end.
struct ACCURATE_ITEM
{
    enum Kind : int32_t { kPoint = 0, kVector = 1, kCurve = 2 };

    ACCURATE_ITEM* next = nullptr;
    double parameter = 0;
    int32_t kind = kPoint;
    DPOINT point;
    VECTOR vector;
    CURVE curve;

    void Accumulate(struct ACCURATE_FIT& fit) const;
    // The point truncated toward zero; the segment's or the curve's end.
    LPOINT EndPoint() const;
};

struct ACCURATE_FIT
{
    int32_t solved = 0;
    double length = 0;
    DPOINT start;
    DPOINT offset1; // first control − start
    DPOINT offset2; // second control − end
    DPOINT end;
    DPOINT moments[5];
    // Recording: the pool the items come from, the list, and its tail link.
    BLOCKPOOL* pool = nullptr;
    ACCURATE_ITEM* items = nullptr;
    ACCURATE_ITEM** tail = nullptr;

    void Start(DPOINT p);
    void Start(LPOINT p) { Start(ToDouble(p)); }
    // As Start, recording pieces into the pool (which the fit resets when done).
    void StartRecording(LPOINT p, BLOCKPOOL* blocks);
    bool IsRecording() const { return tail != nullptr; }

    void AddPointAt(double s1, DPOINT p);
    void AddVectorAt(double s1, const VECTOR& v);
    void AddCurveAt(double s1, const CURVE& c);
    void AddPoint(DPOINT p) { AddPointAt(length + Distance(p, end), p); }
    void AddPoint(LPOINT p) { AddPoint(ToDouble(p)); }
    void AddVector(const VECTOR& v) { AddVectorAt(length + v.Length(), v); }
    void AddCurve(const CURVE& c) { AddCurveAt(length + c.ArcLength(20), c); }
    void RecordPoint(DPOINT p);
    void RecordVector(const VECTOR& v);
    void RecordCurve(const CURVE& c);

    // Directions are 32-bit vectors; (0, 0) leaves that end free.
    void Solve(LPOINT startDirection, LPOINT endDirection);
    CURVE GetCurve(LPOINT startDirection, LPOINT endDirection);
    // The fit refined in at most rounds passes; ends recording.
    CURVE Refit(LPOINT startDirection, LPOINT endDirection, int32_t rounds);

private:
    // Adds ∫ s^k·p(s) ds terms of a piece whose path is given at parameter
    // fractions u in [0, 1] by the callable.
    template <typename Path>
    void AddPiece(double s0, double s1, Path path);
    ACCURATE_ITEM* NewItem();
    void StopRecording();
};

// The fitting accumulator of cubic samples with its own block pool.
struct CURVEFIT
{
    ACCURATE_FIT fit;
    BLOCKPOOL* pool = nullptr;

    CURVEFIT();
    ~CURVEFIT();
    CURVEFIT(const CURVEFIT&) = delete;
    CURVEFIT& operator=(const CURVEFIT&) = delete;

    void Clear() { fit.Start(fit.start); }
    void Restart(LPOINT p);
    void AddCurve(const CURVE& c) { fit.RecordCurve(c); }
    CURVE Fit(LPOINT startDirection, LPOINT endDirection, int32_t rounds)
    {
        return fit.Refit(startDirection, endDirection, rounds);
    }
    void FreeSamples();
};
