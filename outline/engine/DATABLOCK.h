#pragma once
// A small owned block of 16-bit words with a value and an id.
#include <cstdint>

struct BYTESTREAM;


struct DATABLOCK
{
    int16_t value = 0;
    int16_t id = -1;
    uint16_t* data = nullptr;
    uint16_t count = 0;

    void Init()
    {
        value = 0;
        id = -1;
        data = nullptr;
        count = 0;
    }
    void Construct() { Init(); }
    void Free();
    void Release() { Free(); }
    void Assign(const DATABLOCK& other);
    void ReadHeader(BYTESTREAM& stream);
};
