/*
 * Supplies resizable heap blocks behind a small header, and holders that free what they own when
 * they go out of scope. A handle keeps size apart from capacity, so a shrink keeps its memory and
 * a later growth may fit without moving. Copying assignments make the new copy before giving up
 * the old content, so a failed allocation leaves the holder as it was. Blocks are released with
 * free and headers with delete, so a handle has to go through DisposeMemoryHandle.
 */
#include "core/MemoryHandle.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Errors.h"

namespace {

// malloc(0) may answer null; a handle always has a block.
void* AllocBlock(uint32_t size, bool zero)
{
    size_t n = size ? size : 1;
    return zero ? std::calloc(n, 1) : std::malloc(n);
}

MemoryHandle* NewHandle(uint32_t size, bool zero)
{
    void* block = AllocBlock(size, zero);
    if (!block)
        ThrowMemoryError();
    // A throwing new would leak the block just allocated, so failure is tested here and the block
    // freed first.
    MemoryHandle* h = new (std::nothrow) MemoryHandle;
    if (!h) {
        std::free(block);
        ThrowMemoryError();
    }
    h->Init(block, size);
    return h;
}

} // namespace

void MemoryHandle::Init(void* block, uint32_t blockSize)
{
    data = block;
    tag = kTag;
    size = blockSize;
    capacity = blockSize;
    flags = 0;
}

MemoryHandle* AllocMemoryHandle(uint32_t size) { return NewHandle(size, false); }

MemoryHandle* AllocMemoryHandleWrapper(uint32_t size) { return AllocMemoryHandle(size); }

MemoryHandle* NewZeroedHandle(uint32_t size) { return NewHandle(size, true); }

uint32_t GrowthCapacity(uint32_t size, uint32_t capacity, uint32_t newSize)
{
    // A block of up to 8192 bytes without slack grows to the exact size. Others get a quarter
    // more, kept between 4096 bytes and 1 MiB: newSize 10000 gives 14096, and 20000 gives 25000.
    if (capacity == size && size <= 8192)
        return newSize;
    uint64_t slack = std::clamp<uint64_t>(newSize / 4, 4096, 0x100000);
    uint64_t total = uint64_t(newSize) + slack;
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

void SetMemoryHandleSize(MemoryHandle* handle, uint32_t newSize)
{
    if (!handle)
        return;
    // A shrink, or a growth within the capacity, leaves the block where it is; bytes regained this
    // way are not cleared.
    if (newSize <= handle->capacity) {
        handle->size = newSize;
        return;
    }
    uint32_t newCapacity = GrowthCapacity(handle->size, handle->capacity, newSize);
    // realloc may move the block, which makes earlier pointers into it stale. The fields change
    // only after it succeeds, so on failure the handle still describes its old block. Added bytes
    // are uninitialised, even for a handle from NewZeroedHandle.
    void* block = std::realloc(handle->data, newCapacity ? newCapacity : 1);
    if (!block)
        ThrowMemoryError();
    handle->data = block;
    handle->capacity = newCapacity;
    handle->size = newSize;
}

int16_t DuplicateMemoryHandle(MemoryHandle** handle)
{
    if (!handle)
        return -1;
    const MemoryHandle* old = *handle;
    if (!old)
        return 0;
    // The caller's pointer is switched to the copy and the original is not disposed, so its owner
    // must still hold it elsewhere. The copy's capacity equals its size, without the original's
    // slack.
    MemoryHandle* copy = AllocMemoryHandle(old->size);
    if (old->size)
        std::memcpy(copy->data, old->data, old->size);
    *handle = copy;
    return 0;
}

void DisposeMemoryHandle(MemoryHandle* handle)
{
    if (!handle)
        return;
    std::free(handle->data);
    delete handle;
}

// ---- StHandleHolder

StHandleHolder::StHandleHolder(MemoryHandle* handle) : mHandle(handle), mOwns(handle != nullptr) {}

StHandleHolder::StHandleHolder(uint32_t size, bool zeroFill)
{
    mHandle = zeroFill ? NewZeroedHandle(size) : AllocMemoryHandle(size);
    mOwns = true;
}

StHandleHolder::StHandleHolder(const MemoryHandle* source, CopyTag)
{
    // The cast only fits the parameter type: the source is just read, and h is changed to point to
    // the copy.
    MemoryHandle* h = const_cast<MemoryHandle*>(source);
    DuplicateMemoryHandle(&h);
    if (source) {
        mHandle = h;
        mOwns = true;
    }
}

StHandleHolder::~StHandleHolder()
{
    if (mOwns)
        DisposeMemoryHandle(mHandle);
}

MemoryHandle* StHandleHolder::Release()
{
    // The pointer stays readable here after ownership is given up, unlike in
    // StPointerHolder::Release, which clears it.
    mOwns = false;
    return mHandle;
}

bool StHandleHolder::Adopt(MemoryHandle* handle)
{
    // The handle already held must not be disposed; adopting it only takes ownership back, for
    // example after Release.
    if (handle != mHandle) {
        if (mOwns)
            DisposeMemoryHandle(mHandle);
        mHandle = handle;
    }
    mOwns = handle != nullptr;
    return mOwns;
}

void StHandleHolder::AssignCopy(const MemoryHandle* handle)
{
    // Copying comes before Adopt disposes the old handle, so passing the holder's own handle
    // works.
    MemoryHandle* h = const_cast<MemoryHandle*>(handle);
    DuplicateMemoryHandle(&h);
    if (!handle)
        h = nullptr;
    Adopt(h);
}

void StHandleHolder::Assign(const StHandleHolder& other)
{
    if (&other != this)
        AssignCopy(other.mHandle);
}

MemoryHandle* StHandleHolder::DuplicateHandle() const
{
    MemoryHandle* h = mHandle;
    DuplicateMemoryHandle(&h);
    return mHandle ? h : nullptr;
}

void StHandleHolder::Dispose()
{
    if (mOwns)
        DisposeMemoryHandle(mHandle);
    mHandle = nullptr;
    mOwns = false;
}

// ---- StMemoryBuffer

StMemoryBuffer::StMemoryBuffer(uint32_t size, bool throwOnFailure, bool zeroFill)
{
    mBlock = AllocBlock(size, zeroFill);
    if (!mBlock) {
        // Without throwOnFailure the buffer is left owning nothing, and the caller has to test for
        // that.
        if (throwOnFailure)
            ThrowMemoryError();
        return;
    }
    mSize = size;
    mOwns = true;
}

StMemoryBuffer::StMemoryBuffer(uint32_t size, bool throwOnFailure) : StMemoryBuffer(size, throwOnFailure, true) {}

StMemoryBuffer::StMemoryBuffer(void* block) : mBlock(block), mOwns(block != nullptr) {}

StMemoryBuffer::StMemoryBuffer(void* block, bool owns, uint32_t size)
    : mBlock(block), mSize(size), mOwns(owns && block != nullptr)
{
}

StMemoryBuffer::StMemoryBuffer(const StMemoryBuffer& other)
{
    if (other.mBlock) {
        mBlock = DuplicatePointerBlock(other.mBlock, other.mSize);
        mSize = other.mSize;
        mOwns = true;
    }
}

StMemoryBuffer& StMemoryBuffer::operator=(const StMemoryBuffer& other)
{
    if (&other == this)
        return *this;
    void* copy = other.mBlock ? DuplicatePointerBlock(other.mBlock, other.mSize) : nullptr;
    Free();
    mBlock = copy;
    mSize = copy ? other.mSize : 0;
    mOwns = copy != nullptr;
    return *this;
}

StMemoryBuffer::~StMemoryBuffer()
{
    if (mOwns)
        std::free(mBlock);
}

void* StMemoryBuffer::Release()
{
    mOwns = false;
    return mBlock;
}

void StMemoryBuffer::Free()
{
    if (mOwns)
        std::free(mBlock);
    mBlock = nullptr;
    mSize = 0;
    mOwns = false;
}

bool StMemoryBuffer::Adopt(void* block, uint32_t size)
{
    if (block != mBlock) {
        if (mOwns)
            std::free(mBlock);
        mBlock = block;
    }
    mSize = block ? size : 0;
    mOwns = block != nullptr;
    return mOwns;
}

void StMemoryBuffer::AssignCopy(const void* block, uint32_t size)
{
    void* copy = block ? DuplicatePointerBlock(block, size) : nullptr;
    Adopt(copy, size);
}

// ---- StPointerHolder

StPointerHolder::~StPointerHolder()
{
    if (mOwns)
        std::free(mBlock);
}

void StPointerHolder::Set(void* block) { SetOwned(block, true); }

void StPointerHolder::SetOwned(void* block, bool owns)
{
    // Passing the block already held with owns false gives up ownership without freeing it.
    if (mOwns && block != mBlock)
        std::free(mBlock);
    mBlock = block;
    mOwns = owns && block != nullptr;
}

void* StPointerHolder::Release()
{
    void* block = mBlock;
    mBlock = nullptr;
    mOwns = false;
    return block;
}

// ---- Block helpers

void* DuplicatePointerBlock(const void* block, uint32_t size)
{
    if (!block)
        return nullptr;
    // A size of 0 still gives a non-null copy, so null only comes back for a null source.
    void* copy = AllocBlock(size, false);
    if (!copy)
        ThrowMemoryError();
    if (size)
        std::memcpy(copy, block, size);
    return copy;
}

bool BytesEqual(const void* a, const void* b, uint32_t length)
{
    // memcmp is not called for length 0, so null pointers are allowed then.
    return length == 0 || std::memcmp(a, b, length) == 0;
}

int CompareBytes(const void* a, const void* b, uint32_t length)
{
    // Bytes compare as unsigned, so 0x80 sorts after 0x7F.
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    for (uint32_t i = 0; i < length; ++i)
        if (pa[i] != pb[i])
            return int(pa[i]) - int(pb[i]);
    return 0;
}

int CompareByteRuns(const void* a, const void* b, uint32_t lengthA, uint32_t lengthB)
{
    int r = CompareBytes(a, b, std::min(lengthA, lengthB));
    if (r != 0)
        return r;
    // When the common bytes match, the shorter run sorts first: "ab" against "abc" gives -1. Two
    // 32-bit lengths can differ by more than an int holds, hence the 64-bit difference and the
    // clamp.
    int64_t d = int64_t(lengthA) - int64_t(lengthB);
    return static_cast<int>(std::clamp<int64_t>(d, INT_MIN, INT_MAX));
}
