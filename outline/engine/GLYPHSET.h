#pragma once
// A list of outline glyphs, each with a 32-bit value of its own, that travels
// as one byte block (the plain set stream). Readers treat the block as
// hostile: every count and length is bounded by the bytes that remain.
#include <cstdint>
#include <memory>
#include <vector>

struct BYTESTREAM;
class GLYPH;

// A full copy of a glyph (GLYPH::Assign); the caller owns it.
GLYPH* CopyGlyph(const GLYPH& source);

class GLYPHSET
{
public:
    std::vector<std::unique_ptr<GLYPH>> glyphs;
    std::vector<int32_t> values;

    int32_t Count() const { return static_cast<int32_t>(glyphs.size()); }
    void DeleteGlyphs();
    void AddCopy(const GLYPH& glyph, int32_t value);

    void WriteEntry(BYTESTREAM& stream, int32_t position) const;
    // A glyph entry, or null when it does not read.
    static GLYPH* ReadEntry(BYTESTREAM& stream, int32_t& value);

    // The plain stream: count, the first glyph's masters (1 for none), three
    // caller values, then the entries.
    std::vector<uint8_t> WritePlain(const int32_t callerValues[3]) const;
    // Replaces the glyphs by those of a plain stream (entries that do not
    // read are skipped); false for a block too short for its header or a
    // count it cannot hold.
    bool ReadPlain(const uint8_t* bytes, int32_t length, int32_t callerValues[3]);
};

// The five header numbers of a plain stream; false when they do not read.
bool ReadPlainHeader(const uint8_t* bytes, int32_t length, int32_t& count, int32_t& masters, int32_t values[3]);
