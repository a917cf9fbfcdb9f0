#pragma once
// The glyph clipboard as the font actions see it: the format names, the
// clipboard itself (installed by the window layer) and the reader of the
// glyph stream, which comes from other processes and is read as hostile data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGlyph;
class CPixMap;
class LHandleStream;

constexpr const char* kGlyphsStreamFormat = "Pixmarque Glyphs Stream";
constexpr const char* kPixMapDataFormat = "CPixMap Data";
constexpr const char* kRelativeOffsetFormat = "Pixmarque Relative Offset";
// The standard bitmap format (a PNG image).
constexpr const char* kStandardBitmapFormat = "";

struct SClipboardBlock
{
    std::string format;
    std::vector<uint8_t> bytes;
};

class IGlyphClipboard
{
public:
    virtual ~IGlyphClipboard() = default;
    // Empties the clipboard and puts the blocks; false (nothing put) when the
    // clipboard cannot be emptied.
    virtual bool Put(const std::vector<SClipboardBlock>& blocks) = 0;
    virtual bool Has(const std::string& format) = 0;
    // A copy of the bytes of the format; false when it is not there.
    virtual bool Get(const std::string& format, std::vector<uint8_t>& bytes) = 0;
};

// Null: no clipboard (copying puts nothing, pasting finds nothing).
void SetGlyphClipboard(IGlyphClipboard* clipboard);
IGlyphClipboard* GetGlyphClipboard();

// Reads the glyph records of a glyph stream one by one. The count is the
// stream's own, bounded by what the bytes can hold; a damaged record throws
// (a 16-bit read error, or a 32-bit check error for an impossible glyph).
class CGlyphStreamReader
{
public:
    // Smallest glyph record: name length, first value, six metrics, the
    // pixmap record's flag and the outline flag.
    static constexpr uint32_t kMinRecordBytes = 2 + 2 + 12 + 1 + 1;

    // Throws a read error for a block shorter than its count field.
    explicit CGlyphStreamReader(const std::vector<uint8_t>& bytes);
    ~CGlyphStreamReader();
    CGlyphStreamReader(const CGlyphStreamReader&) = delete;
    CGlyphStreamReader& operator=(const CGlyphStreamReader&) = delete;

    int32_t GetCount() const { return mCount; }
    bool AtEnd() const;
    // A new glyph (the caller owns it) in the depth of the work pixmap, set
    // up for the receiving font; null at the end of the stream.
    std::unique_ptr<CGlyph> Next(CPixMap& work);

private:
    std::unique_ptr<LHandleStream> mStream;
    int32_t mCount = 0;
};
