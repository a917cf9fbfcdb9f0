#pragma once
// Resizable memory blocks and the scoped holders that own them.
// Blocks come from the C allocator (malloc/realloc/free). Every allocation
// failure throws the integer 0 (kErrMemory, as int32_t).
#include <cstdint>
#include <cstddef>


// A record owning one block of bytes with a logical size and a capacity.
struct MemoryHandle
{
    static constexpr int32_t kTag = 0x48414E44; // 'HAND'

    void* data = nullptr;
    int32_t tag = kTag;
    uint32_t size = 0;      // logical size in bytes
    uint32_t capacity = 0;  // allocated bytes, >= size
    int16_t flags = 0;

    // Fills the record around an existing block (size = capacity).
    void Init(void* block, uint32_t blockSize);

    uint8_t* Bytes() { return static_cast<uint8_t*>(data); }
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(data); }
};

// A new handle with a block of `size` bytes (contents undefined); throws 0 on failure.
MemoryHandle* AllocMemoryHandle(uint32_t size);
MemoryHandle* AllocMemoryHandleWrapper(uint32_t size);
// The same with the block filled with zero bytes.
MemoryHandle* NewZeroedHandle(uint32_t size);
// Changes the logical size; grows the block with slack as needed; throws 0 when
// the block cannot grow (the handle is then unchanged). A null handle is ignored.
void SetMemoryHandleSize(MemoryHandle* handle, uint32_t newSize);
// The capacity SetMemoryHandleSize would give when growing to newSize.
uint32_t GrowthCapacity(uint32_t size, uint32_t capacity, uint32_t newSize);
// Replaces *handle by a new copy of it (the old one is not disposed); answers 0,
// or -1 for a null variable pointer. A null handle stays null.
int16_t DuplicateMemoryHandle(MemoryHandle** handle);
// Frees the block, then the record. Null is ignored.
void DisposeMemoryHandle(MemoryHandle* handle);


// Owns a handle for the length of a scope.
class StHandleHolder
{
public:
    struct CopyTag {};
    static constexpr CopyTag kCopy{};

    StHandleHolder() = default;
    explicit StHandleHolder(MemoryHandle* handle);           // owned when not null
    explicit StHandleHolder(uint32_t size, bool zeroFill = false);
    StHandleHolder(const MemoryHandle* source, CopyTag);     // holds a copy of source
    StHandleHolder(const StHandleHolder&) = delete;
    StHandleHolder& operator=(const StHandleHolder&) = delete;
    ~StHandleHolder();

    MemoryHandle* Get() const { return mHandle; }
    MemoryHandle* operator->() const { return mHandle; }
    bool IsOwned() const { return mOwns; }

    // Stops owning the handle and answers it (the holder still points to it).
    MemoryHandle* Release();
    // Holds a new handle (disposing an owned old one when they differ); answers
    // whether the new handle is not null, which is also the new owns flag.
    bool Adopt(MemoryHandle* handle);
    void AssignCopy(const MemoryHandle* handle);
    void Assign(const StHandleHolder& other);
    // A new copy of the held handle, not held; null when none.
    MemoryHandle* DuplicateHandle() const;
    // Disposes an owned handle and clears both fields.
    void Dispose();

private:
    MemoryHandle* mHandle = nullptr;
    bool mOwns = false;
};

// Marks a scope that keeps the address of a handle's block. Owns nothing.
class StHandleRef
{
public:
    explicit StHandleRef(MemoryHandle* handle) : mHandle(handle), mNonNull(handle != nullptr) {}
    MemoryHandle* Get() const { return mHandle; }
    bool IsNonNull() const { return mNonNull; }

private:
    MemoryHandle* mHandle;
    bool mNonNull;
};

// Owns a plain block with a known size.
class StMemoryBuffer
{
public:
    StMemoryBuffer() = default;
    // Allocates `size` bytes; on failure throws 0 when throwOnFailure, else holds null.
    StMemoryBuffer(uint32_t size, bool throwOnFailure, bool zeroFill);
    // Always zero-filled; owned only when the allocation succeeded.
    StMemoryBuffer(uint32_t size, bool throwOnFailure);
    explicit StMemoryBuffer(void* block);                     // owned when not null
    StMemoryBuffer(void* block, bool owns, uint32_t size = 0); // owned when owns and not null
    StMemoryBuffer(const StMemoryBuffer& other);
    StMemoryBuffer& operator=(const StMemoryBuffer& other);
    ~StMemoryBuffer();

    void* Get() const { return mBlock; }
    uint8_t* Bytes() const { return static_cast<uint8_t*>(mBlock); }
    uint32_t GetSize() const { return mSize; }
    bool IsOwned() const { return mOwns; }

    void* Release();
    void Free();
    bool Adopt(void* block, uint32_t size = 0);
    void AssignCopy(const void* block, uint32_t size);

private:
    void* mBlock = nullptr;
    uint32_t mSize = 0;
    bool mOwns = false;
};

// Owns a plain block of unknown size.
class StPointerHolder
{
public:
    StPointerHolder() = default;
    explicit StPointerHolder(void* block) { Set(block); }
    StPointerHolder(const StPointerHolder&) = delete;
    StPointerHolder& operator=(const StPointerHolder&) = delete;
    ~StPointerHolder();

    void* Get() const { return mBlock; }
    bool IsOwned() const { return mOwns; }
    void Set(void* block);
    void SetOwned(void* block, bool owns);
    void* Release();

private:
    void* mBlock = nullptr;
    bool mOwns = false;
};


// A new malloc'd block with a copy of the bytes; null gives null; throws 0 on failure.
void* DuplicatePointerBlock(const void* block, uint32_t size);

// Answers the value, or throws the integer 0 when it is 0 (null).
template <typename T>
T ThrowIfNull(T value)
{
    if (!value)
        throw static_cast<int32_t>(0);
    return value;
}

bool BytesEqual(const void* a, const void* b, uint32_t length);
// Difference of the first unequal bytes (as unsigned), else 0.
int CompareBytes(const void* a, const void* b, uint32_t length);
// CompareBytes over the shorter length; when equal, lengthA - lengthB.
int CompareByteRuns(const void* a, const void* b, uint32_t lengthA, uint32_t lengthB);
