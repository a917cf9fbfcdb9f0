#pragma once
// Stem hints of an outline glyph: fixed horizontal and vertical stems (one
// position and width per master) and the hint-replacement list, as the glyph
// record stores them.
#include <cstdint>
#include <vector>

struct BYTESTREAM;

// One master's value of a stem or guide: position (offset) and width (slope).
struct ITEM4A
{
    int16_t a = 0;
    int16_t b = 0;
};

// A replacement entry: kind (1 horizontal, 2 vertical, 255 set marker) and value.
struct ITEM6A
{
    int16_t kind = 0;
    int32_t value = 0;
};

struct GLYPHHINTS
{
    int32_t masters = 1;
    std::vector<ITEM4A> horizontal; // rows of masters items
    std::vector<ITEM4A> vertical;
    std::vector<ITEM6A> replacement;

    explicit GLYPHHINTS(int32_t m) : masters(m < 1 ? 1 : m) {}
    int32_t CountHorizontal() const { return static_cast<int32_t>(horizontal.size()) / masters; }
    int32_t CountVertical() const { return static_cast<int32_t>(vertical.size()) / masters; }

    void Write(BYTESTREAM& stream) const;
    // Replaces the lists; false when a count cannot be held by the data left.
    bool Read(BYTESTREAM& stream);
};

// Reads count rows of masters (a, b) pairs; false for a count the data cannot hold.
bool ReadItemRows(BYTESTREAM& stream, int32_t masters, std::vector<ITEM4A>& rows);
void WriteItemRows(BYTESTREAM& stream, int32_t masters, const std::vector<ITEM4A>& rows);
