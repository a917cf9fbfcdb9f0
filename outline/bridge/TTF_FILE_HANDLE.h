#pragma once
// The sfnt library's byte stream over a memory handle. Seeks range over the
// handle's capacity; writes past it grow the handle by at least 4096 bytes.
#include <cstdint>

#include "sfnt/TTF_FILE.h"

struct MemoryHandle;

class TTF_FILE_HANDLE : public TTF_FILE
{
public:
    // Over the handle's bytes: capacity and length are its size. A null handle
    // leaves the stream failed.
    TTF_FILE_HANDLE(MemoryHandle* handle, bool owns);
    // Over a new owned handle of that capacity, empty.
    explicit TTF_FILE_HANDLE(uint32_t size);
    ~TTF_FILE_HANDLE() override;
    TTF_FILE_HANDLE(const TTF_FILE_HANDLE&) = delete;
    TTF_FILE_HANDLE& operator=(const TTF_FILE_HANDLE&) = delete;

    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t Size() override;
    void Close() override {}

    MemoryHandle* GetHandle() const { return mHandle; }
    uint32_t GetCapacity() const { return mCapacity; }
    // Frees the handle when owned and forgets it.
    void Release();

private:
    MemoryHandle* mHandle = nullptr;
    uint8_t mOwns = 0;
    uint32_t mCapacity = 0;
    uint32_t mPosition = 0;
    uint32_t mLength = 0;
};
