#pragma once
// Writing one table alone to bytes, and reading one table alone from bytes.
#include "sfnt/TTF_FILE.h"
#include "sfnt/TTF_TABLE.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sfnttest {

inline std::vector<uint8_t> WriteTable(TTF_TABLE& t)
{
    TTF_FILE_RAM out(256);
    t.SetOutput(&out);
    t.Write();
    t.SetOutput(nullptr);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.Size());
}

// Keeps the bytes and stream alive while a table reads them.
struct TableSource {
    std::vector<uint8_t> bytes;
    std::unique_ptr<TTF_FILE_RAM> in;
    explicit TableSource(std::vector<uint8_t> b) : bytes(std::move(b))
    {
        in = std::make_unique<TTF_FILE_RAM>(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    }
    template <class T>
    std::unique_ptr<T> Read(TTObject* owner = nullptr)
    {
        auto t = std::make_unique<T>(owner, static_cast<uint32_t>(bytes.size()), 0, 0);
        t->ReadFrom(in.get());
        return t;
    }
};

inline uint16_t BE16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
inline uint32_t BE32(const std::vector<uint8_t>& b, size_t at)
{
    return (static_cast<uint32_t>(BE16(b, at)) << 16) | BE16(b, at + 2);
}

} // namespace sfnttest
