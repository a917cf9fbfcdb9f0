#include "formats/FreeTypeMemoryPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_RENDER_H
#include FT_SYSTEM_H

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_POOL_ASAN 1
#endif
#endif
#if !defined(PM_POOL_ASAN) && defined(__SANITIZE_ADDRESS__)
#define PM_POOL_ASAN 1
#endif
#ifdef PM_POOL_ASAN
#include <sanitizer/asan_interface.h>
// Bytes not handed out are out of bounds for the address checker.
#define PM_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PM_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PM_POOL_POISON(p, n) ((void)(p), (void)(n))
#define PM_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace
{
// Each block is preceded by its size class (0 for a block of the C library,
// which also records the bytes it holds).
constexpr size_t kHeader = 16;
constexpr size_t kChunk = size_t(64) << 10;

struct alignas(16) Header
{
    size_t sizeClass;
    size_t capacity;
};
static_assert(sizeof(Header) == kHeader);

Header* HeaderOf(void* block) { return reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader); }

// A block of the C library holding `capacity` bytes, of which `size` are
// handed out.
void* AllocateLarge(size_t size, size_t capacity)
{
    if (capacity > SIZE_MAX - kHeader)
        return nullptr;
    auto* raw = static_cast<char*>(std::malloc(kHeader + capacity));
    if (!raw)
        return nullptr;
    *reinterpret_cast<Header*>(raw) = Header{0, capacity};
    PM_POOL_POISON(raw + kHeader + size, capacity - size);
    return raw + kHeader;
}

void FreeLarge(void* block)
{
    PM_POOL_UNPOISON(block, HeaderOf(block)->capacity);
    std::free(HeaderOf(block));
}

FreeTypeMemoryPool* PoolOf(FT_Memory memory) { return static_cast<FreeTypeMemoryPool*>(memory->user); }

void* PoolAlloc(FT_Memory memory, long size) { return PoolOf(memory)->Allocate(static_cast<size_t>(size)); }

void PoolFree(FT_Memory memory, void* block) { PoolOf(memory)->Free(block); }

void* PoolRealloc(FT_Memory memory, long oldSize, long newSize, void* block)
{
    return PoolOf(memory)->Reallocate(block, static_cast<size_t>(oldSize), static_cast<size_t>(newSize));
}

size_t ClassOf(size_t size) { return (size + FreeTypeMemoryPool::kStep - 1) / FreeTypeMemoryPool::kStep; }
} // namespace

FreeTypeMemoryPool::FreeTypeMemoryPool()
{
    mMemory = new FT_MemoryRec_{this, PoolAlloc, PoolFree, PoolRealloc};
    FT_Library library = nullptr;
    if (FT_New_Library(mMemory, &library) != 0)
        return;
    FT_Add_Default_Modules(library);
    FT_Set_Default_Properties(library);
    mLibrary = library;
    FindMonoRaster();
}

void FreeTypeMemoryPool::FindMonoRaster()
{
    // A module's record starts with its class, and a renderer's class with
    // the module class: the rasteriser is taken from there once its name,
    // kind and functions are as expected, else outlines go through
    // FT_Outline_Get_Bitmap.
    const FT_Module module = FT_Get_Module(mLibrary, "raster1");
    if (!module)
        return;
    const FT_Module_Class* root = *reinterpret_cast<const FT_Module_Class* const*>(module);
    if (!root || !(root->module_flags & FT_MODULE_RENDERER) || !root->module_name ||
        std::strcmp(root->module_name, "raster1") != 0)
        return;
    const auto* renderer = reinterpret_cast<const FT_Renderer_Class*>(root);
    const FT_Raster_Funcs* funcs = renderer->raster_class;
    if (renderer->glyph_format != FT_GLYPH_FORMAT_OUTLINE || !funcs ||
        funcs->glyph_format != FT_GLYPH_FORMAT_OUTLINE || !funcs->raster_new || !funcs->raster_render ||
        !funcs->raster_done)
        return;
    FT_Raster raster = nullptr;
    if (funcs->raster_new(mMemory, &raster) != 0 || !raster)
        return;
    if (funcs->raster_reset)
        funcs->raster_reset(raster, nullptr, 0);
    mMonoFuncs = funcs;
    mMonoRaster = raster;
}

int FreeTypeMemoryPool::RenderMono(FT_Outline* outline, const FT_Bitmap* target)
{
    if (!mMonoRaster)
        return FT_Outline_Get_Bitmap(mLibrary, outline, target);
    FT_Raster_Params params{};
    params.target = target;
    params.source = outline;
    return mMonoFuncs->raster_render(mMonoRaster, &params);
}

FreeTypeMemoryPool::~FreeTypeMemoryPool()
{
    if (mMonoRaster)
        mMonoFuncs->raster_done(mMonoRaster);
    if (mLibrary)
        FT_Done_Library(mLibrary);
    for (void* chunk : mChunks)
    {
        PM_POOL_UNPOISON(chunk, kChunk);
        std::free(chunk);
    }
    delete mMemory;
}

void* FreeTypeMemoryPool::Carve(size_t sizeClass)
{
    const size_t bytes = kHeader + sizeClass * kStep;
    if (!mNext || static_cast<size_t>(mEnd - mNext) < bytes)
    {
        // The rest of the chunk is left unused.
        void* chunk = std::malloc(kChunk);
        if (!chunk)
            return nullptr;
        mChunks.push_back(chunk);
        mNext = static_cast<char*>(chunk);
        mEnd = mNext + kChunk;
        PM_POOL_POISON(chunk, kChunk);
    }
    char* at = mNext;
    mNext += bytes;
    PM_POOL_UNPOISON(at, kHeader);
    reinterpret_cast<Header*>(at)->sizeClass = sizeClass;
    return at + kHeader;
}

void* FreeTypeMemoryPool::Allocate(size_t size)
{
    if (size == 0)
        return nullptr;
    const size_t sizeClass = ClassOf(size);
    void* block = nullptr;
    if (sizeClass > kClasses)
        return AllocateLarge(size, size);
    if (void* head = mFree[sizeClass])
    {
        PM_POOL_UNPOISON(head, sizeof(void*));
        std::memcpy(&mFree[sizeClass], head, sizeof(void*));
        block = head;
    }
    else if (!(block = Carve(sizeClass)))
        return nullptr;
    PM_POOL_UNPOISON(block, size);
    return block;
}

void FreeTypeMemoryPool::Free(void* block)
{
    if (!block)
        return;
    const size_t sizeClass = HeaderOf(block)->sizeClass;
    if (sizeClass == 0)
    {
        FreeLarge(block);
        return;
    }
    PM_POOL_UNPOISON(block, sizeof(void*));
    std::memcpy(block, &mFree[sizeClass], sizeof(void*));
    mFree[sizeClass] = block;
    PM_POOL_POISON(block, sizeClass * kStep);
}

void* FreeTypeMemoryPool::Reallocate(void* block, size_t oldSize, size_t newSize)
{
    if (!block)
        return Allocate(newSize);
    const Header header = *HeaderOf(block);
    if (header.sizeClass != 0 && newSize != 0 && ClassOf(newSize) == header.sizeClass)
    {
        PM_POOL_UNPOISON(block, newSize);
        return block;
    }
    // FreeType grows the arrays of a glyph's points a few at a time: a large
    // block grows by half again, so that a glyph of n points costs copies of
    // O(n) bytes, not O(n^2), and stays while it is at least half used.
    const size_t capacity = header.capacity;
    if (header.sizeClass == 0 && newSize != 0 && newSize <= capacity && newSize >= capacity / 2)
    {
        PM_POOL_UNPOISON(block, newSize);
        PM_POOL_POISON(static_cast<char*>(block) + newSize, capacity - newSize);
        return block;
    }
    void* moved = nullptr;
    if (header.sizeClass == 0 && newSize > capacity && ClassOf(newSize) > kClasses)
        moved = AllocateLarge(newSize, capacity <= SIZE_MAX / 3 ? std::max(newSize, capacity + capacity / 2) : newSize);
    else
        moved = Allocate(newSize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
    Free(block);
    return moved;
}
