/*
 * Alloc carves pieces off the newest block and chains another in front when a request does not
 * fit; FreeAll follows the links back to the oldest. While no block is held, used equals
 * blockSize.
 */
#include "outline/engine/BLOCKPOOL.h"

#include <cstdlib>
#include <cstring>

namespace {

uint8_t* LinkOf(uint8_t* block)
{
    uint8_t* previous;
    std::memcpy(&previous, block, sizeof previous);
    return previous;
}

} // namespace

BLOCKPOOL& BLOCKPOOL::InitBlockSize(uint32_t n)
{
    blockSize = n;
    capacity = n >= 4 ? n - 4 : 0;
    blocks = 0;
    head = nullptr;
    used = n;
    return *this;
}

void BLOCKPOOL::Restart(uint32_t n)
{
    blocks = 0;
    head = nullptr;
    used = n;
}

uint8_t* BLOCKPOOL::AllocBlock(uint32_t n)
{
    // The link in front of the block is pointer-sized; the usable capacity
    // stays block size − 4.
    const uint64_t bytes = uint64_t{n} + (kLinkBytes - 4);
    void* block = std::calloc(1, static_cast<size_t>(bytes));
    if (block == nullptr)
        throw 10001;
    ++blocks;
    return static_cast<uint8_t*>(block);
}

void BLOCKPOOL::FreeBlock(uint8_t* block)
{
    if (block == nullptr)
        return;
    std::free(block);
    --blocks;
}

void* BLOCKPOOL::Alloc(uint32_t n)
{
    if (n > capacity)
        throw 10002;
    // With capacity 4092 and used at 4000, a request for 100 bytes starts a new block, and the 92
    // bytes left over are not handed out later.
    if (head == nullptr || uint64_t{used} + n > capacity) {
        uint8_t* block = AllocBlock(blockSize);
        std::memcpy(block, &head, sizeof head);
        head = block;
        used = 0;
    }
    void* piece = head + kLinkBytes + used;
    used += n;
    return piece;
}

void BLOCKPOOL::FreeAll()
{
    while (head != nullptr) {
        // The link lies inside the block, so it is read before the block is freed.
        uint8_t* previous = LinkOf(head);
        FreeBlock(head);
        head = previous;
    }
    used = blockSize;
}
