#include "lumiglyph/xml/XmlStreams.h"

#include <cstring>

#include "lumiglyph/xml/XmlError.h"

void MemoryInputStream::Read(void* buffer, int32_t count)
{
    if (count < 0 || static_cast<size_t>(count) > mSize - mPosition) {
        mPosition = mSize;
        throw lg::error(kXmlErrShortTransfer);
    }
    if (count > 0)
        std::memcpy(buffer, mData + mPosition, static_cast<size_t>(count));
    mPosition += static_cast<size_t>(count);
}

void MemoryOutputStream::Write(const void* buffer, int32_t count)
{
    if (count < 0)
        throw lg::error(kXmlErrShortTransfer);
    const auto* in = static_cast<const uint8_t*>(buffer);
    mBytes.insert(mBytes.end(), in, in + count);
}
