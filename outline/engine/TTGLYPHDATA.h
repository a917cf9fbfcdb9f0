#pragma once
// The TrueType form of an outline glyph: metrics, box, points, instructions
// and a metrics byte block, with its stream form (sub-parts 41 to 44, end 40).
#include <cstdint>

struct BYTESTREAM;

struct TTPOINT
{
    int32_t flag = 255; // low byte: the TrueType point flags
    int16_t x = 32767;
    int16_t y = 32767;
};

struct TTGLYPHDATA
{
    uint16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
    uint16_t advanceHeight = 0;
    int16_t topSideBearing = 0;
    uint8_t flag = 1;
    int16_t xMin = 32767, yMin = 32767, xMax = -32767, yMax = -32767;
    int16_t contourCount = 0;
    uint16_t* contourEnds = nullptr;
    int16_t pointCount = 0;
    TTPOINT* points = nullptr;
    int16_t instructionCount = 0;
    uint8_t* instructions = nullptr;
    uint8_t metricsSize = 0;
    uint8_t* metrics = nullptr;

    TTGLYPHDATA() = default;
    TTGLYPHDATA(const TTGLYPHDATA&) = delete;
    TTGLYPHDATA& operator=(const TTGLYPHDATA&) = delete;
    ~TTGLYPHDATA() { Free(); }

    void Reset();
    void Free();
    void CopyFrom(const TTGLYPHDATA& other);
    void Write(BYTESTREAM& stream) const;
    // False when a count cannot be held by the data left (the record is then freed).
    bool Read(BYTESTREAM& stream);
};
