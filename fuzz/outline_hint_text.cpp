// Hinting state text dumps: the reader, a run of what it read at two sizes
// and the program stored into a glyph and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outline/engine/GLYPH.h"
#include "outline/hinting/TTH_INTERPRETER.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    TTH_INTERPRETER in;
    const int32_t r = in.LoadTextFrom(std::string(reinterpret_cast<const char*>(data), size));
    if (r != 0 && r != -2 && r != -3)
        std::abort();
    in.Run(9, 0);
    in.Run(24, 1);
    in.RevalidateZoneAligns();
    in.ReassignLinkStems();
    GLYPH g(1);
    in.StoreProgram(&g);
    TTH_BASIC_INTERPRETER back;
    back.LoadFromGlyph(&g);
    if (back.GetCount() != in.GetCount())
        std::abort(); // a stored program reads back whole
    return 0;
}
