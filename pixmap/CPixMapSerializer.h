#pragma once
// The stream record of a pixmap (clipboard, undo records, separation files),
// the alpha-prefixed form and the XOR difference record of two states.
//
// Readers treat the record as outside data: every header field is checked
// against the block and the bounds, and a short or inconsistent record throws
// kErrRead (-19) or kErrHeaderMismatch (-50) as int16_t.
#include <cstdint>

#include "pixmap/PixRect.h"

class CPixMap;
class LStream;


class CPixMapSerializer
{
public:
    explicit CPixMapSerializer(CPixMap& pixmap) : m_pixmap(pixmap) {}
    virtual ~CPixMapSerializer() = default;

    // Writes the record; answers the stream's first write error (0 when all went out).
    // Bounds that do not fit 16 bits throw kErrAssert.
    int16_t Write(LStream& stream) const;
    // Reads a record into the pixmap.
    void Read(LStream& stream);

    static constexpr int32_t kHeaderSize = 30;
    // Largest pixel memory a record may ask for.
    static constexpr int64_t kMaxPixelBytes = int64_t(256) << 20;

private:
    CPixMap& m_pixmap;
};

class CPixMapDifferencesSaver
{
public:
    explicit CPixMapDifferencesSaver(CPixMap& pixmap) : m_pixmap(pixmap) {}
    virtual ~CPixMapDifferencesSaver() = default;

    // Rectangle (4 little-endian 32-bit values, never swapped) and, per row, the
    // XOR of both states' colours, packed. Coordinates are pixmap-relative.
    int16_t Write(const CPixMap& other, const PixRect& rect, LStream& stream) const;
    void Restore(LStream& stream, PixRect& rect);

    // Largest rectangle side a difference record may give.
    static constexpr int32_t kMaxSide = 0x8000;

private:
    CPixMap& m_pixmap;
};

// Flag byte, then (flag 1) the alpha channel's depth and record, then the pixmap's record.
int16_t WritePixMapToStream(const CPixMap& pixmap, LStream& stream, const CPixMap* alpha);
void ReadPixMapFromStream(CPixMap& pixmap, LStream& stream, CPixMap* alpha);
