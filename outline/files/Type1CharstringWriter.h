#pragma once
// Writes one master of a glyph as a plain (unencrypted) Type 1 charstring:
// hsbw with a side bearing of 0, the first hint set, the outline, and at
// every set marker of the glyph's hint replacement a switch to the next set
// through othersubr 3 and a subroutine that holds the set's stems.
#include <cstdint>
#include <vector>

class GLYPH;

struct TYPE1CHARSTRING
{
    std::vector<uint8_t> program;
    // The hint-set subroutines, numbered from the first number given.
    std::vector<std::vector<uint8_t>> subrs;
};

// False for an outline the format cannot hold (quadratic nodes, a master
// the glyph lacks).
bool WriteType1Charstring(const GLYPH& glyph, int32_t master, int32_t firstSubr, TYPE1CHARSTRING& out);
