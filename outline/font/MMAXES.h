#pragma once
// The design space of a multiple-master font: up to four axes, each with a
// piecewise-linear map from design coordinates to normalized positions, and
// one record per master naming its corner of the normalized space.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "outline/engine/MMWEIGHTS.h"

struct AXISMAP
{
    int32_t input = 0;  // thousandths
    int32_t output = 0; // thousandths
};

struct MMAXIS
{
    std::string name;     // at most 31 characters
    std::string tag;      // two letters
    std::vector<AXISMAP> map;

    void Init(const char* axisName);
    void EnsureTag();
};

struct MASTERRECORD
{
    std::string name = "Untitled"; // at most 39 characters
    int32_t number = 1;
    std::array<double, 4> vector{};
};

class MMAXES
{
public:
    static constexpr int32_t kMaxAxes = 4;
    static constexpr int32_t kMaxPoints = 10;

    int32_t axisCount = 0;
    std::array<MMAXIS, kMaxAxes> axes;
    std::array<int32_t, kMaxAxes> pointCounts{};
    // (design coordinate, normalized position) per axis.
    std::array<std::array<std::array<double, 2>, kMaxPoints>, kMaxAxes> points{};
    std::vector<MASTERRECORD> masters{MASTERRECORD()};
    int32_t masterCount = 1;

    // Answers the axis count; nothing changes with four axes already.
    int32_t AddAxis(const char* name);
    int32_t RemoveAxis(int32_t axis);
    void RemoveAxisMasters(int32_t axis);
    void AddMaster(const std::array<double, 4>& vector);
    void MakeInstanceName(int32_t master);
    std::string MakeInstanceFileName(const char* prefix, const MMWEIGHTS& weights, const char* separator) const;
    double DesignToNormal(int32_t axis, double design) const;
    double NormalToDesign(int32_t axis, double normal) const;
    double MapAxisValue(int32_t axis, double normal) const;
    int32_t WeightsToDesign(const MMWEIGHTS& weights, std::array<double, 4>& out) const;
    void GetMasterWeights(const std::array<double, 4>& design, MMWEIGHTS& out) const;
    // Pairs (i, j): master i at 0 and master j at 1 on the axis, equal on
    // every other axis (j = i when none is). pairs has room for the masters.
    int32_t FindMasterPairs(int32_t axis, int32_t (*pairs)[2]) const;
    // Index of the axis of that name (case ignored), -1 when none.
    int32_t FindAxis(const char* name) const;
};
