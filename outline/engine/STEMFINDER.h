#pragma once
// The automatic stem finder: collects the nearly horizontal and nearly
// vertical segments of one master of a glyph as edges, pairs facing edges
// into stems by width limits, adds ghost stems where the outline touches an
// alignment zone without a stem, and stores the stems in the glyph's hints.
#include <array>
#include <cstdint>
#include <vector>

#include "outline/engine/GLYPHHINTS.h"

class GLYPH;

// Limits in thousandths of the em, except the width/length ratios.
struct STEMFINDERPARAMS
{
    int32_t minHorizontalEdge = 70;
    int32_t minVerticalEdge = 70;
    int32_t minHorizontalStem = 20;
    int32_t minVerticalStem = 20;
    int32_t maxHorizontalStem = 200;
    int32_t maxVerticalStem = 200;
    double maxHorizontalRatio = 2.0;
    double maxVerticalRatio = 2.0;
};

// A zone (position, width) covers the closed range from position to
// position + width; a width below 1 is a top zone.
struct STEMZONE
{
    int16_t position = 0;
    int16_t width = 21;
};

class STEMFINDER
{
public:
    static constexpr int32_t kMaxZones = 30;
    static constexpr int32_t kMaxCallerZones = 28;
    static constexpr int32_t kMaxStemRows = 1000;
    // Whether a run first drops the glyph's stems (an engine preference).
    static bool replaceExisting;

    struct EDGE
    {
        std::array<uint8_t, 32> mask{}; // cells 0..255 along the edge's own direction
        int32_t position = 0;
        int32_t length = 0; // signed: the direction of the edge
        int32_t node = -1;
    };
    struct TOUCH
    {
        int32_t node = 0;
        int32_t zone = 0;
        int32_t position = 0;
    };
    enum Kind { kStraight, kCurveStart, kCurveEnd };

    STEMFINDER(GLYPH* glyph, int32_t master, int32_t emSize, const STEMZONE* zones, int32_t zoneCount,
               const STEMFINDERPARAMS& parameters);
    void Run();
    int32_t FindZone(int32_t y) const;

private:
    enum Fit { kFits, kTooNarrow, kTooWide };
    void AddSegment(SPOINT from, SPOINT to, int32_t node, Kind kind, bool smooth);
    void AddToEdge(std::vector<EDGE>& edges, int32_t index, int32_t position, int32_t a, int32_t b, int32_t node,
                   bool vertical);
    void WalkOutline();
    bool CubicJoinSmooth(int32_t node, bool atStart) const;
    void PairEdges(int32_t direction);
    Fit Classify(const EDGE& a, const EDGE& b, int32_t direction) const;
    void AddStem(const EDGE& a, const EDGE& b, int32_t direction);
    void AddRow(int32_t direction, std::vector<ITEM4A>& row);
    void AddGhosts();
    int32_t Scaled(int32_t value) const { return static_cast<int32_t>(emSize_ * 0.001 * value); }

    GLYPH* glyph_;
    STEMFINDERPARAMS params_;
    std::vector<EDGE> horizontal_;
    std::vector<EDGE> vertical_;
    std::vector<TOUCH> touches_;
    int32_t emSize_;
    int32_t tolerance_;
    SRECT box_;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    int32_t offsetX_ = 0, offsetY_ = 0;
    std::array<STEMZONE, kMaxZones> zones_{};
    int32_t zoneCount_ = 0;
    int32_t masters_;
    int32_t master_;
    std::vector<ITEM4A> horizontalTable_;
    std::vector<ITEM4A> verticalTable_;
};
