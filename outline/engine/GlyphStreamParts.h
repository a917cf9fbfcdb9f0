#pragma once
// Pieces of a glyph that the glyph-set and undo streams write alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/HINTDATA.h"

// A text as its length and bytes.
inline void PutText(BYTESTREAM& s, const std::string& t)
{
    s.PutInt(static_cast<int32_t>(t.size()));
    if (!t.empty())
        s.PutBytes(t.data(), static_cast<int32_t>(t.size()));
}

// False when the length is negative or runs past the stream.
inline bool GetText(BYTESTREAM& s, std::string& t)
{
    const int32_t n = s.GetInt();
    if (n < 0 || n > s.Remaining())
        return false;
    t.assign(reinterpret_cast<const char*>(s.current), static_cast<size_t>(n));
    s.Skip(n);
    return true;
}

// The glyph's hinting bytes as their count and bytes.
inline void PutHintingBytes(BYTESTREAM& s, const GLYPH& g)
{
    s.PutInt(g.hintingSize);
    if (g.hintingSize > 0 && g.hintingBytes != nullptr)
        s.PutBytes(g.hintingBytes, g.hintingSize);
}

// Replaces the glyph's hinting bytes; false when the count is negative, runs
// past the stream, or cannot be allocated.
inline bool GetHintingBytes(BYTESTREAM& s, GLYPH& g)
{
    const int32_t hinting = s.GetInt();
    if (hinting < 0 || hinting > s.Remaining())
        return false;
    std::free(g.hintingBytes);
    g.hintingBytes = nullptr;
    g.hintingSize = 0;
    if (hinting > 0) {
        g.hintingBytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(hinting)));
        if (g.hintingBytes == nullptr)
            return false;
        s.GetBytes(g.hintingBytes, hinting);
        g.hintingSize = hinting;
    }
    return true;
}

// A byte block as its length and bytes.
inline void PutBlock(BYTESTREAM& s, const std::vector<uint8_t>& block)
{
    s.PutInt(static_cast<int32_t>(block.size()));
    if (!block.empty())
        s.PutBytes(block.data(), static_cast<int32_t>(block.size()));
}

// False when the stream ends before the length, or the length is negative
// or runs past the stream.
inline bool GetBlock(BYTESTREAM& s, std::vector<uint8_t>& block)
{
    int32_t n = 0;
    if (!s.GetWholeInt(n) || n < 0 || n > s.Remaining())
        return false;
    block.assign(s.current, s.current + n);
    s.Skip(n);
    return true;
}

// A part's presence byte: 1 present, 0 absent, -1 for any other byte or
// the end of the stream.
inline int32_t GetPresence(BYTESTREAM& s)
{
    if (s.Remaining() <= 0)
        return -1;
    const int32_t present = s.GetByte();
    return present == 0 || present == 1 ? present : -1;
}

// The glyph's hinting data (the names of its guidelines, which the record
// leaves out): the byte 1 and the names, or the byte 0 without guidelines.
inline void PutHintingData(BYTESTREAM& s, const GLYPH& g)
{
    if (g.guides == nullptr) {
        s.PutByte(0);
        return;
    }
    s.PutByte(1);
    g.guides->WriteNames(s);
}

// False for a flag byte other than 0 and 1, or names the data cannot hold
// or the guidelines do not have.
inline bool GetHintingData(BYTESTREAM& s, GLYPH& g)
{
    const int32_t present = GetPresence(s);
    if (present <= 0)
        return present == 0;
    if (g.guides == nullptr)
        g.guides = new HINTDATA(g.masters);
    return g.guides->ReadNames(s);
}

// A list of 32-bit values as its count and the values.
inline void PutValues(BYTESTREAM& s, const std::vector<int32_t>& values)
{
    s.PutInt(static_cast<int32_t>(values.size()));
    for (int32_t v : values)
        s.PutInt(v);
}

// False when the stream ends before the count, or the count is negative or
// more than the data can hold.
inline bool GetValues(BYTESTREAM& s, std::vector<int32_t>& values)
{
    int32_t n = 0;
    if (!s.GetWholeInt(n) || n < 0 || n > s.Remaining())
        return false;
    values.resize(static_cast<size_t>(n));
    for (int32_t& v : values)
        if (!s.GetWholeInt(v))
            return false;
    return true;
}
