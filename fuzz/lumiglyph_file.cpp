// Reads hostile Lumiglyph files into fonts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "fuzz/formats_setup.h"
#include "lumiglyph/LgModel.h"
#include "lumiglyph/LumiglyphFile.h"
#include "lumiglyph/xml/XmlError.h"

// Reads the input as a font file and, if that succeeds, writes the fonts out again in several
// layouts. The header from the reading is reused for each writing. Nothing is compared: only a
// crash or an unexpected exception counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    SLumiglyphHeader header;
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::string error;
    // The answer is dropped on purpose, so the full reader also sees input the probe turns down.
    LooksLikeLumiglyph(data, size);
    if (ReadLumiglyph(data, size, header, fonts, error)) {
        std::vector<const CBmpFont*> list;
        // The list only borrows the pointers; fonts keeps ownership and must outlive the writing.
        for (const auto& f : fonts)
            list.push_back(f.get());
        WriteLumiglyph(list, header);
        // The other picture layouts, beside the file.
        std::vector<SLumiglyphPictureFile> files;
        for (int32_t separated : {1, 3}) {
            SLumiglyphOptions options;
            options.embedded = 2;
            options.separated = separated;
            try {
                WriteLumiglyph(list, header, options, "f", &files);
            } catch (const lg::error& e) {
                // Boxes spread far apart make pictures too large to write.
                if (e.code != kLgErrTooLarge)
                    throw;
            }
        }
    }
    return 0;
}
