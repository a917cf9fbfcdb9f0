// Drives the read helpers of every stream kind with hostile bytes: the input
// is both the stream's content and the program of reads run over it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/CBufferedFileStream.h"
#include "core/CTmpFileStream.h"
#include "core/LFile.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"

namespace {

// Each step takes one byte from the stream as an opcode: its top bit sets the byte order and its
// remainder by 11 picks the read, so 0x8C (140) turns swapping on and reads a memory handle.
// Numeric errors are caught inside the loop, so a failed read ends its own step and the next one
// goes on from wherever the stream then stands.
void RunReads(LStream& s)
{
    // A seek can go back over bytes already read, so running out of data alone would not guarantee
    // an end; the step limit does.
    for (int step = 0; step < 200 && s.GetRemaining() > 0; ++step) {
        try {
            uint8_t op;
            s.ReadUInt8(op);
            s.SetSwapBytes(op & 0x80);
            switch (op % 11) {
            case 0: {
                char buf[32];
                s.ReadCString(buf, sizeof buf);
                // At most 31 characters fit beside the terminator.
                if (std::strlen(buf) >= sizeof buf)
                    std::abort();
                break;
            }
            case 1: {
                std::string t;
                s.ReadCString(t);
                break;
            }
            case 2: {
                void* block = nullptr;
                uint32_t size = 0;
                s.ReadPointerBlock(block, &size);
                // Touching the last byte lets a memory checker catch a block shorter than its
                // reported size; volatile keeps the read from being optimized away.
                if (block && size)
                    static_cast<volatile uint8_t*>(block)[size - 1];
                std::free(block);
                break;
            }
            case 3: {
                unsigned char p[256];
                s.ReadPString(p);
                break;
            }
            case 4: {
                int16_t a;
                int32_t b;
                s.ReadInt16(a);
                s.ReadInt32(b);
                break;
            }
            case 5: {
                double d;
                s.ReadFloat64(d);
                break;
            }
            case 6: {
                int8_t o;
                s.ReadInt8(o);
                // Offsets run from -128 to 127 and modes from 0 to 3; whatever the pair, the
                // position must not become negative.
                s.SetPosition(o, int16_t(op & 3));
                if (s.GetPosition() < 0)
                    std::abort();
                break;
            }
            case 7: {
                uint8_t buf[64];
                s.PeekBytes(buf, op % 64);
                s.ReadAvailable(buf, op % 64);
                break;
            }
            case 8: {
                MemoryHandle* h = nullptr;
                s.ReadMemoryHandle(h);
                break;
            }
            case 9: {
                uint8_t buf[300];
                // The largest opcode that lands here is 251, so the count fits the buffer.
                s.ReadBlock(buf, op);
                break;
            }
            default: {
                uint32_t u;
                s.ReadInt32(u);
                break;
            }
            }
        } catch (int16_t) {
        } catch (int32_t) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit also keeps the cast to a signed 32-bit length exact.
    if (size > 1 << 20)
        return 0;
    const int32_t n = static_cast<int32_t>(size);
    {
        LHandleStream s;
        s.WriteBlock(data, n);
        s.SetPosition(0);
        RunReads(s);
    }
    {
        CTmpFileStream s;
        s.WriteBlock(data, n);
        s.Rewind();
        RunReads(s);
    }
    char path[] = "/tmp/pmfuzzXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    close(fd);
    {
        CBufferedFileStream w(path);
        if (w.Open(CBufferedFileStream::kModeReadWrite) > 0) {
            w.WriteBlock(data, n);
            // Closing before the second stream opens the path gets buffered bytes into the file.
            w.Close();
        }
        CBufferedFileStream r(path);
        if (r.Open(CBufferedFileStream::kModeRead) > 0)
            RunReads(r);
    }
    // Opening may throw too, and the temporary file must still be removed.
    try {
        LFileStream f(path);
        f.Open(LFile::kReadPermission);
        RunReads(f);
    } catch (...) {
    }
    unlink(path);
    return 0;
}
