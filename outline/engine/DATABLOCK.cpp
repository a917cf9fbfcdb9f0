/*
 * Copies, frees and reads the header of a small block that owns its words through malloc and free.
 */
#include "outline/engine/DATABLOCK.h"

#include <cstdlib>
#include <cstring>

#include "core/Errors.h"
#include "outline/engine/BYTESTREAM.h"


void DATABLOCK::Free()
{
    std::free(data);
    data = nullptr;
    count = 0;
}

void DATABLOCK::Assign(const DATABLOCK& other)
{
    // Copying onto itself would free the words before they could be copied.
    if (&other == this)
        return;
    Free();
    Init();
    if (other.count > 0 && other.data != nullptr) {
        data = static_cast<uint16_t*>(std::malloc(other.count * sizeof(uint16_t)));
        if (data == nullptr)
            ThrowArrayGrow();
        std::memcpy(data, other.data, other.count * sizeof(uint16_t));
        // Set only after the copy, so a failed allocation leaves an empty block.
        count = other.count;
    }
    value = other.value;
    id = other.id;
}

void DATABLOCK::ReadHeader(BYTESTREAM& stream)
{
    // Init forgets data without freeing it, so the block must own no words here.
    Init();
    value = static_cast<int16_t>(stream.GetInt());
    id = static_cast<int16_t>(stream.GetInt());
}
