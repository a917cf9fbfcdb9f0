/*
 * Holds the installed clipboard and reads glyphs out of a clipboard block. The reader copies the
 * block into a memory stream, takes the count from its start, and then builds one glyph per call
 * to Next until the bytes run out.
 */
#include "fontdoc/GlyphClipboard.h"

#include <algorithm>
#include <cstring>

#include "bmpfont/CGlyph.h"
#include "bmpfont/FontStreamFormat.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"

namespace
{
// Nothing here deletes this object; whoever installs it keeps ownership.
IGlyphClipboard* gClipboard = nullptr;
} // namespace

void SetGlyphClipboard(IGlyphClipboard* clipboard) { gClipboard = clipboard; }

IGlyphClipboard* GetGlyphClipboard() { return gClipboard; }

CGlyphStreamReader::CGlyphStreamReader(const std::vector<uint8_t>& bytes)
{
    // A stream's positions are 32-bit.
    if (bytes.size() < 4 || bytes.size() > 0x7FFFFFFFu)
        ThrowReadError();
    MemoryHandle* handle = AllocMemoryHandle(uint32_t(bytes.size()));
    std::memcpy(handle->data, bytes.data(), bytes.size());
    mStream = std::make_unique<LHandleStream>(handle);
    // A 40-byte block leaves 36 bytes after the count, room for two records of at least 18 bytes,
    // so a claimed count of 1000 becomes 2 while a count of 1 stays 1.
    const uint32_t count = GetU32(*mStream);
    // A stream shorter than its count ends early; only what fits is expected.
    mCount = int32_t(std::min<uint64_t>(count, Remaining(*mStream) / kMinRecordBytes));
}

CGlyphStreamReader::~CGlyphStreamReader() = default;

bool CGlyphStreamReader::AtEnd() const { return Remaining(*mStream) == 0; }

std::unique_ptr<CGlyph> CGlyphStreamReader::Next(CPixMap& work)
{
    if (AtEnd())
        return nullptr;
    return std::make_unique<CGlyph>(*mStream, work);
}
