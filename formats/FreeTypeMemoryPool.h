#pragma once
// A FreeType library whose memory comes from a pool of its own: FreeType
// allocates and frees a few small blocks for every glyph it loads, and the
// pool hands them back from lists by size instead of going to the C library
// each time. Blocks above 2 KB go to the C library. Everything is released
// with the library, which is for one thread at a time.
#include <cstddef>
#include <vector>

struct FT_LibraryRec_;
struct FT_MemoryRec_;

class FreeTypeMemoryPool
{
public:
    FreeTypeMemoryPool();
    ~FreeTypeMemoryPool();
    FreeTypeMemoryPool(const FreeTypeMemoryPool&) = delete;
    FreeTypeMemoryPool& operator=(const FreeTypeMemoryPool&) = delete;

    // The library with FreeType's default modules and properties (as
    // FT_Init_FreeType makes it); null when it could not be made.
    FT_LibraryRec_* Library() const { return mLibrary; }

    // Bytes of `size` aligned for any type; null when memory runs out.
    void* Allocate(size_t size);
    void Free(void* block);
    void* Reallocate(void* block, size_t oldSize, size_t newSize);

    static constexpr size_t kStep = 16;
    static constexpr size_t kClasses = 128; // blocks up to kStep * kClasses bytes

private:
    void* Carve(size_t sizeClass);

    FT_MemoryRec_* mMemory = nullptr;
    FT_LibraryRec_* mLibrary = nullptr;
    void* mFree[kClasses + 1] = {};
    std::vector<void*> mChunks;
    char* mNext = nullptr;
    char* mEnd = nullptr;
};
