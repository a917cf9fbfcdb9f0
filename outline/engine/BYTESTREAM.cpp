#include "outline/engine/BYTESTREAM.h"

#include <cstdlib>
#include <cstring>

#include "core/Errors.h"


namespace {

constexpr int64_t kGrowSlack = 512;

} // namespace


BYTESTREAM::~BYTESTREAM()
{
    if (owns) {
        std::free(start);
        start = current = nullptr;
    }
}

int32_t BYTESTREAM::Tell() const
{
    // The position may stand past the buffer after an overflowing write, so
    // it is computed on addresses rather than on pointers into the block.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(current) - reinterpret_cast<uintptr_t>(start));
}

void BYTESTREAM::SetPosition(int64_t pos)
{
    current = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(start) + static_cast<uintptr_t>(pos));
}

int32_t BYTESTREAM::Remaining() const
{
    if (start == nullptr)
        return 0;
    int64_t left = static_cast<int64_t>(size) - Tell();
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

void BYTESTREAM::Skip(int32_t n)
{
    int64_t pos = static_cast<int64_t>(Tell()) + n;
    if (pos < 0)
        pos = 0;
    if (pos > INT32_MAX)
        pos = INT32_MAX;
    SetPosition(pos);
}

BYTESTREAM& BYTESTREAM::InitAlloc(int32_t n)
{
    if (n < 0)
        n = 0;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(n > 0 ? static_cast<size_t>(n) : 1));
    if (block == nullptr)
        ThrowArrayGrow();
    start = current = block;
    size = n;
    growable = 0;
    owns = 1;
    return *this;
}

// Allocate and Attach free only a buffer the stream owns: a borrowed one may
// not come from the heap at all. Handing a buffer over is FreeBuffer's job.
void BYTESTREAM::DropBuffer()
{
    if (owns && start != nullptr)
        std::free(start);
    start = current = nullptr;
    owns = 0;
}

uint8_t* BYTESTREAM::Allocate(int32_t n)
{
    DropBuffer();
    int32_t keep = growable;
    InitAlloc(n);
    growable = keep;
    return start;
}

void BYTESTREAM::Attach(const void* buffer, int32_t n)
{
    DropBuffer();
    // The stream only reads a borrowed buffer; writers own theirs.
    start = current = static_cast<uint8_t*>(const_cast<void*>(buffer));
    size = buffer != nullptr && n > 0 ? n : 0;
    owns = 0;
}

void BYTESTREAM::Detach()
{
    start = current = nullptr;
    size = 0;
}

void BYTESTREAM::FreeBuffer()
{
    if (start != nullptr)
        std::free(start);
    start = current = nullptr;
}

bool BYTESTREAM::GrowTo(int64_t capacity)
{
    if (capacity > INT32_MAX)
        ThrowArrayGrow();
    int64_t pos = start != nullptr ? Tell() : 0;
    uint8_t* block;
    if (start != nullptr && !owns) {
        // A borrowed buffer is copied, never reallocated.
        block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
        if (block != nullptr)
            std::memcpy(block, start, static_cast<size_t>(size < capacity ? size : capacity));
    } else {
        block = static_cast<uint8_t*>(std::realloc(start, static_cast<size_t>(capacity)));
    }
    if (block == nullptr)
        ThrowArrayGrow();
    start = block;
    SetPosition(pos);
    size = static_cast<int32_t>(capacity);
    owns = 1;
    return true;
}

void BYTESTREAM::Reserve(int32_t n)
{
    if (!growable || n < 0)
        return;
    int64_t u = start != nullptr ? Tell() : 0;
    if (start == nullptr || u + n >= size)
        GrowTo(u + n + kGrowSlack);
}

void BYTESTREAM::ReserveTotal(int32_t n)
{
    if (!growable || n < 0)
        return;
    if (start == nullptr || n >= size)
        GrowTo(static_cast<int64_t>(n) + kGrowSlack);
}

void BYTESTREAM::PutByte(int32_t b)
{
    Reserve(1);
    if (start != nullptr && Tell() >= 0 && Tell() < size) {
        *current = static_cast<uint8_t>(b);
        ++current;
    }
}

void BYTESTREAM::PutBytes(const void* source, int32_t n)
{
    if (n <= 0)
        return;
    Reserve(n);
    int64_t pos = start != nullptr ? Tell() : 0;
    if (start != nullptr && source != nullptr && n <= static_cast<int64_t>(size) - pos)
        std::memcpy(current, source, static_cast<size_t>(n));
    // An overflowing fixed stream still advances, so that the overflow shows
    // as a position past the size.
    SetPosition(pos + n);
}

void BYTESTREAM::PutInt(int32_t v)
{
    uint8_t bytes[5];
    int n;
    uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    if (m <= 107) {
        bytes[0] = static_cast<uint8_t>(v + 139);
        n = 1;
    } else if (m <= 1131) {
        uint32_t w = m - 108;
        bytes[0] = static_cast<uint8_t>((v > 0 ? 247 : 251) + w / 256);
        bytes[1] = static_cast<uint8_t>(w % 256);
        n = 2;
    } else {
        uint32_t u = static_cast<uint32_t>(v);
        bytes[0] = 255;
        bytes[1] = static_cast<uint8_t>(u >> 24);
        bytes[2] = static_cast<uint8_t>(u >> 16);
        bytes[3] = static_cast<uint8_t>(u >> 8);
        bytes[4] = static_cast<uint8_t>(u);
        n = 5;
    }
    Reserve(n);
    if (start == nullptr)
        return;
    int64_t pos = Tell();
    if (pos >= size)
        return; // a full fixed stream drops the number
    // A number that only partly fits is written as far as it goes and the
    // position moves past the size, which marks the overflow.
    int64_t fit = static_cast<int64_t>(size) - pos;
    std::memcpy(current, bytes, static_cast<size_t>(fit < n ? fit : n));
    SetPosition(pos + n);
}

void BYTESTREAM::PutString(const char* text)
{
    size_t len = text != nullptr ? std::strlen(text) : 0;
    if (len > INT32_MAX)
        len = INT32_MAX;
    PutInt(static_cast<int32_t>(len));
    if (len > 0)
        PutBytes(text, static_cast<int32_t>(len));
}

uint8_t BYTESTREAM::GetByte()
{
    if (Remaining() <= 0)
        return 0;
    uint8_t b = *current;
    ++current;
    return b;
}

void BYTESTREAM::GetBytes(void* destination, int32_t n)
{
    if (n <= 0 || Remaining() <= 0)
        return;
    int32_t have = Remaining();
    int32_t copy = n < have ? n : have;
    if (destination != nullptr) {
        std::memcpy(destination, current, static_cast<size_t>(copy));
        // Bytes beyond the data read as zeros.
        if (copy < n)
            std::memset(static_cast<uint8_t*>(destination) + copy, 0, static_cast<size_t>(n - copy));
    }
    Skip(n);
}

int32_t BYTESTREAM::GetInt()
{
    if (Remaining() <= 0)
        return 0;
    int32_t b = *current++;
    if (b >= 32 && b <= 246)
        return b - 139;
    if (b >= 247 && b <= 250) {
        int32_t c = Remaining() > 0 ? *current++ : 0;
        return (b - 247) * 256 + c + 108;
    }
    if (b >= 251 && b <= 254) {
        int32_t c = Remaining() > 0 ? *current++ : 0;
        return -(b - 251) * 256 - c - 108;
    }
    if (b == 255) {
        // Missing bytes of a cut five-byte number read as zeros.
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u = (u << 8) | (Remaining() > 0 ? *current++ : 0u);
        return static_cast<int32_t>(u);
    }
    return b; // 0 to 31: a type byte
}

bool BYTESTREAM::GetWholeInt(int32_t& value)
{
    const int32_t left = Remaining();
    if (left <= 0)
        return false;
    const int32_t b = *current;
    const int32_t size = b == 255 ? 5 : b >= 247 ? 2 : 1;
    if (size > left)
        return false;
    value = GetInt();
    return true;
}

void BYTESTREAM::GetString(char* buffer, int32_t n)
{
    if (buffer != nullptr && n > 0)
        std::memset(buffer, 0, static_cast<size_t>(n));
    int32_t len = GetInt();
    if (len <= 0)
        return;
    int32_t have = Remaining();
    int32_t copy = len < n ? len : n;
    if (copy > have)
        copy = have;
    if (buffer != nullptr && copy > 0)
        std::memcpy(buffer, current, static_cast<size_t>(copy));
    Skip(len);
}
