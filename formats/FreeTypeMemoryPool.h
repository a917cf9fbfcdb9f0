#pragma once
// A FreeType library whose memory comes from a pool of its own: FreeType
// allocates and frees a few small blocks for every glyph it loads, and the
// pool hands them back from lists by size instead of going to the C library
// each time. Blocks above 2 KB go to the C library. Everything is released
// with the library, which is for one thread at a time.
#include <cstddef>
#include <vector>

struct FT_Bitmap_;
struct FT_LibraryRec_;
struct FT_MemoryRec_;
struct FT_Outline_;
struct FT_RasterRec_;
struct FT_Raster_Funcs_;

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

    // Renders the outline into the one-bit bitmap as FT_Outline_Get_Bitmap
    // does, calling FreeType's monochrome rasteriser as its renderer calls
    // it: without trying the anti-aliasing renderer first or measuring the
    // outline's box, so the caller keeps its points within 2^24 (26.6) of
    // the bitmap's origin, where FT_Outline_Get_Bitmap would refuse them.
    // FreeType's error code, 0 when rendered.
    int RenderMono(FT_Outline_* outline, const FT_Bitmap_* target);
    // Whether RenderMono calls the rasteriser directly.
    bool HasMonoRaster() const { return mMonoRaster != nullptr; }

    // Bytes of `size` aligned for any type; null when memory runs out.
    void* Allocate(size_t size);
    void Free(void* block);
    void* Reallocate(void* block, size_t oldSize, size_t newSize);

    static constexpr size_t kStep = 16;
    static constexpr size_t kClasses = 128; // blocks up to kStep * kClasses bytes

private:
    void* Carve(size_t sizeClass);
    void FindMonoRaster();

    FT_MemoryRec_* mMemory = nullptr;
    FT_LibraryRec_* mLibrary = nullptr;
    void* mFree[kClasses + 1] = {};
    std::vector<void*> mChunks;
    char* mNext = nullptr;
    char* mEnd = nullptr;
    // The monochrome rasteriser, null when it was not found.
    const FT_Raster_Funcs_* mMonoFuncs = nullptr;
    FT_RasterRec_* mMonoRaster = nullptr;
};
