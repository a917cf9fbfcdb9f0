// Reads the input as the stream form of a font handler (the clipboard form of
// project font items); a handler that reads must write, read back and write
// again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/LHandleStream.h"
#include "fontdoc/CFontHandler.h"
#include "formats_setup.h"

namespace
{
std::vector<uint8_t> Bytes(LHandleStream& s)
{
    MemoryHandle* h = s.GetDataHandle();
    return h ? std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength()) : std::vector<uint8_t>();
}

std::unique_ptr<LHandleStream> StreamOver(const uint8_t* data, size_t size, bool swap)
{
    auto s = std::make_unique<LHandleStream>();
    if (size)
    {
        int32_t n = static_cast<int32_t>(size);
        s->PutBytes(data, n);
        s->SetPosition(0);
    }
    s->SetSwapBytes(swap);
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 24))
        return 0;
    for (bool swap : {false, true})
    {
        std::unique_ptr<LHandleStream> in = StreamOver(data, size, swap);
        std::unique_ptr<CFontHandler> handler;
        try
        {
            handler = std::make_unique<CFontHandler>(*in);
        }
        catch (...)
        {
            continue;
        }
        LHandleStream first;
        first.SetSwapBytes(swap);
        handler->WriteToStream(first);
        const std::vector<uint8_t> written = Bytes(first);
        std::unique_ptr<LHandleStream> again = StreamOver(written.data(), written.size(), swap);
        CFontHandler back(*again);
        LHandleStream second;
        second.SetSwapBytes(swap);
        back.WriteToStream(second);
        if (Bytes(second) != written)
            std::abort();
    }
    return 0;
}
