// Fuzz target of the installed-font import: any font file FreeType is given
// lists its faces, reads at two sizes in black and white and in grays, and
// builds its bitmap fonts, or gives none, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "formats/InstalledFontReader.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 18))
        return 0;
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pm_fuzz_installed_" + std::to_string(::getpid()) + ".font");
    if (FILE* out = std::fopen(file.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    else
        return 0;
    for (const InstalledFontEntry& entry : ListFontFileFaces(file))
    {
        if (entry.faceIndex > 2)
            break;
        for (const int depth : {1, 4})
        {
            InstalledFontSettings settings;
            settings.sizes = {7, 16};
            settings.colorMode = depth == 1 ? 1 : 2;
            settings.depth = settings.readDepth = depth;
            std::unique_ptr<InstalledFontData> read = ReadInstalledFont(entry, settings);
            if (!read || read->glyphs.size() > 2000)
                continue;
            if (depth == 1)
                BuildInstalledFonts(*read, settings);
            else
                for (size_t a = 0; a < settings.sizes.size(); ++a)
                    BuildInstalledFontSize(read.get(), settings, a);
        }
    }
    std::filesystem::remove(file);
    return 0;
}
