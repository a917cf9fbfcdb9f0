/*
 * Matches a data file's raw bytes against the kept copies, so that a caller can take the ready
 * tables instead of parsing.
 */
#include "bmpfont/ReadyCatalogues.h"

#include <cstring>

const SReadyCodePage* FindReadyCodePage(std::string_view bytes)
{
    for (size_t i = 0; i < kReadyCodePageCount; ++i)
    {
        const SReadyCodePage& p = kReadyCodePages[i];
        // Sizes are compared first, so memcmp stays within both buffers.
        if (p.size == bytes.size() && std::memcmp(p.bytes, bytes.data(), p.size) == 0)
            return &p;
    }
    return nullptr;
}

const SReadyNameTable* FindReadyNameTable(std::string_view bytes)
{
    const SReadyNameTable& t = kReadyNameTable;
    if (t.bytes && t.size == bytes.size() && std::memcmp(t.bytes, bytes.data(), t.size) == 0)
        return &t;
    return nullptr;
}
