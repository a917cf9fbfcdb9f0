#pragma once
// The font model needs code pages before a font can exist: the built-in
// pages, set up once for the format fuzz targets.
#include "bmpfont/CodePageArray.h"

inline void SetUpFormatsFuzzing()
{
    static CodePageArray* pages = [] {
        auto* p = new CodePageArray();
        p->AddBuiltInCodePages();
        p->ResolveDefaults();
        p->RecomputeScripts();
        return p;
    }();
    (void)pages;
}
