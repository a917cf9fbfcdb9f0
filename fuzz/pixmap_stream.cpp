// Fuzz target of the pixmap stream readers (records arrive from undo files and
// from other processes through the clipboard). The first byte picks the reader
// and the stream's byte order; errors must be thrown values, never crashes.
#include <cstddef>
#include <cstdint>

#include "core/LHandleStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapMaskFrame.h"
#include "pixmap/CPixMapSerializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    LHandleStream in;
    int32_t n = static_cast<int32_t>(size - 1);
    if (n)
        in.PutBytes(data + 1, n);
    in.SetPosition(0);
    in.SetSwapBytes((mode & 0x80) != 0);
    try {
        switch (mode & 7) {
        case 0:
        default: {
            CPixMap p;
            CPixMapSerializer(p).Read(in);
            LHandleStream out;
            CPixMapSerializer(p).Write(out);
            out.SetPosition(0);
            CPixMap back;
            CPixMapSerializer(back).Read(out);
            break;
        }
        case 1: {
            CPixMap p, a;
            ReadPixMapFromStream(p, in, &a);
            break;
        }
        case 2: {
            CPixMap p(PixRect{0, 0, 3, 3}, 32, nullptr, 0, nullptr, false);
            CPixMapSerializer(p).Read(in);
            break;
        }
        case 3: {
            CPixMap p(PixRect{-2, -2, 30, 20}, 8, const_cast<PixColorTable*>(GetAlphaGrayTable()), 0, nullptr, false);
            PixRect r;
            p.RestoreDifferences(in, r);
            break;
        }
        case 4: {
            CPixMapMaskFrame f;
            f.ReadFromStream(in);
            LHandleStream out;
            f.WriteToStream(out);
            break;
        }
        case 5: {
            CPixMap p, a;
            a.SetAlphaFlags(true);
            ReadPixMapFromStream(p, in, nullptr);
            break;
        }
        }
    } catch (int16_t) {
    } catch (int32_t) {
    }
    return 0;
}
