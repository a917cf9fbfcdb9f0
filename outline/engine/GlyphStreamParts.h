#pragma once
// Pieces of a glyph that the glyph-set and undo streams write alike.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"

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
