#pragma once
// Hands out small pieces of memory from large zero-filled blocks and frees
// them all at once. Each block starts with a link to the block before it;
// the link takes a whole pointer-aligned word, so pieces start 8-aligned, and
// the block is allocated that much larger so that its usable capacity
// stays block size − 4.
#include <cstdint>

struct BLOCKPOOL
{
    int32_t blocks = 0;
    uint32_t capacity = 4092;
    uint8_t* head = nullptr;
    uint32_t used = 4096;
    uint32_t blockSize = 4096;

    // Bytes before the first piece of a block.
    static constexpr uint32_t kLinkBytes = 8;

    BLOCKPOOL& Init() { return InitBlockSize(4096); }
    BLOCKPOOL& InitBlockSize(uint32_t n);
    // Forgets the blocks held without freeing them.
    void Restart(uint32_t n);
    // n bytes, zero; throws 10002 when n exceeds a block's capacity and
    // 10001 when no block can be allocated.
    void* Alloc(uint32_t n);
    uint8_t* AllocBlock(uint32_t n);
    void FreeBlock(uint8_t* block);
    void FreeAll();
};
