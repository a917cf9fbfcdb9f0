// Reads the input as a font-items stream (the clipboard form of project
// families and fonts); every font record read must write and read back as
// one record with the same family name.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/LHandleStream.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CItemActions.h"
#include "formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 24))
        return 0;
    for (bool swap : {false, true})
    {
        LHandleStream in;
        if (size)
        {
            int32_t n = static_cast<int32_t>(size);
            in.PutBytes(data, n);
            in.SetPosition(0);
        }
        in.SetSwapBytes(swap);
        ReadFontItems(in, [&](SFontItemRecord& record) {
            if (in.GetPosition() > in.GetLength())
                std::abort();
            if (!record.handler)
                return;
            LHandleStream out;
            out.SetSwapBytes(swap);
            try
            {
                WriteFontItem(out, record.naming, record.style, record.embedded, *record.handler);
            }
            catch (...)
            {
                return;
            }
            out.SetPosition(0);
            int again = 0;
            ReadFontItems(out, [&](SFontItemRecord& back) {
                ++again;
                if (!back.handler || back.naming.FAMILY_NAME != record.naming.FAMILY_NAME ||
                    back.embedded != record.embedded)
                    std::abort();
            });
            if (again != 1)
                std::abort();
        });
    }
    return 0;
}
