#pragma once
// A read-only stream over bytes shared with other holders (several streams
// read one unpacked file without copying it). Writes are refused.
#include <memory>
#include <vector>

#include "core/LStream.h"

class CSharedBytesStream : public LStream
{
public:
    // Lengths beyond 32 bits are cut to the stream's largest length.
    explicit CSharedBytesStream(std::shared_ptr<const std::vector<uint8_t>> bytes);

    void SetLength(int32_t length) override;
    int16_t PutBytes(const void* buffer, int32_t& count) override;
    int16_t GetBytes(void* buffer, int32_t& count) override;

    // The bytes themselves (the stream's length of them), for readers that
    // parse them where they are.
    const uint8_t* GetData() const { return mBytes ? mBytes->data() : nullptr; }

private:
    std::shared_ptr<const std::vector<uint8_t>> mBytes;
};
