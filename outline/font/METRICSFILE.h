#pragma once
// The contents of one font metrics file (AFM, PFM and the like): font
// information, one block of per-master values, the characters with their
// metrics and kerning, and the encoding.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/Geometry.h"
#include "outline/font/ENCODING.h"
#include "outline/font/FONTINFO.h"
#include "outline/font/MASTERVALUES.h"

class FONT;
struct MMWEIGHTS;

struct CHARKERN
{
    int32_t right = 0;  // index of the second character
    int32_t amount = 0; // in the file's units
};

struct CHARMETRIC
{
    SRECT box{0x7FFF, 0x7FFF, -32767, -32767};
    int32_t width = 0;
    std::string name; // empty: no name
    std::vector<CHARKERN> kerning;

    int32_t FindKern(int32_t right) const;
    // Amount 0 removes a pair; a new non-zero amount is appended.
    void SetKern(int32_t right, int32_t amount);
    int32_t GetKern(int32_t right) const;
};

struct METRICSCOMPARISON
{
    int32_t characters = 0;
    int32_t matched = 0;
    double agreement = 0;
    int32_t meanDifference = 0;
    int32_t wider = 0;
    int32_t narrower = 0;
    int32_t equal = 0;
    int32_t kernPairs = 0;
    int32_t missingPairs = 0;
};

class METRICSFILE
{
public:
    // Empty, with the standard encoding (id 1) when loadEncoding.
    explicit METRICSFILE(bool loadEncoding = true);
    // From a font at the weights (null: the font's own), optionally for a
    // selection: the count n, then n glyph indexes (entry 0 stands for the
    // .notdef made here, its index unused).
    METRICSFILE(FONT* font, const MMWEIGHTS* weights, const int32_t* selection);
    METRICSFILE(FONT* font, const MMWEIGHTS* weights, int32_t withNames);

    int32_t FindCharMetric(const char* name, int32_t& index) const;
    void CompareWithFont(FONT& font, int32_t master, METRICSCOMPARISON& result) const;
    void LoadFromFont(FONT* font, const MMWEIGHTS* weights, int32_t withNames, const int32_t* selection);

    FONTINFO info;
    MASTERVALUES values;
    std::vector<CHARMETRIC> characters;
    ENCODING encoding;
    int32_t encodingId = 1;
    int32_t slotCount = 256;
    std::string defaultCharacter;
    std::string metricsString;
};

// One line of a metrics text into at most n characters: leading blanks and
// control characters skipped, CR or LF consumed but not stored.
std::string ReadAfmLine(std::istream& in, int32_t n);
