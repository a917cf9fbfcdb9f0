#pragma once
// The hinting values of a CFF font's Private DICTs: blue zones, stem snap
// widths, standard stems and the blue parameters, gathered operator by
// operator and then tidied into the font's master values and stems.
#include <cstdint>

class CFF_READER;
class FONT;

class CFF_PRIVATE_VALUES
{
public:
    // Takes the operator with its operands on the reader's stack when it is
    // one of the hinting operators: 1 taken, 0 not one of them, or a
    // negative operand-count error.
    int32_t Take(int32_t op, const CFF_READER& reader, FONT& font);
    // Sorts the arrays, joins touching blue pairs and builds the TrueType
    // zones from them, puts the standard stems first among the snap widths
    // and gives the font a stem per snap width.
    void Finish(FONT& font) const;

private:
    bool sawStdHW = false;
    bool sawStdVW = false;
};
