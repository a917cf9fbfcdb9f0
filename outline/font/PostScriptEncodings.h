#pragma once
// The encodings a PostScript interpreter knows by name, which a Type 1 font
// names in place of its own encoding vector.
#include <cstdint>

enum class PostScriptEncoding : int32_t
{
    kStandard,
    kISOLatin1,
    kSymbol,
};

// The 256 slot names of the encoding; null for the slots it leaves .notdef.
const char* const* PostScriptEncodingNames(PostScriptEncoding which);
