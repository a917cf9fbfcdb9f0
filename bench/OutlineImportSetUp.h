#pragma once
// What the outline-font imports need of the program's start, set up once:
// the heap keeping freed memory as the start sets it (PM_DEFAULT_HEAP=1
// measures with the C library's own policy), the code pages, the
// rasterisers and the held outline font's readers.
#include <cstdlib>

#include "bmpfont/CodePageArray.h"
#include "core/ProcessHeap.h"
#include "formats/OutlineFontServices.h"
#include "outline/bridge/CRasterizer.h"

inline void SetUpOutlineImports()
{
    static bool done = [] {
        if (!std::getenv("PM_DEFAULT_HEAP"))
            KeepFreedMemoryForReuse();
        auto* pages = new CodePageArray();
        pages->AddBuiltInCodePages();
        pages->ResolveDefaults();
        InitOutlineRasterizers();
        InstallOutlineFontServices();
        return true;
    }();
    (void)done;
}
