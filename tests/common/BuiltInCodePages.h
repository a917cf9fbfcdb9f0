#pragma once
// The built-in code pages while the object lives (naming records need them);
// code pages that are already installed are kept.
#include <memory>

#include "bmpfont/CodePageArray.h"

class StBuiltInCodePages
{
public:
    StBuiltInCodePages()
    {
        if (CodePageArray::Global())
            return;
        mPages = std::make_unique<CodePageArray>();
        mPages->AddBuiltInCodePages();
        mPages->ResolveDefaults();
        mPages->RecomputeScripts();
    }

private:
    std::unique_ptr<CodePageArray> mPages;
};
