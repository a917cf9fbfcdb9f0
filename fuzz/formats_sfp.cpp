// Fuzz target of the HP soft font reader (escapes, the font header and the character blocks): any input gives a font or none, never a
// crash; a font that comes out is written and read again.
#include "formats/CSFPConverter.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReadWriteRead<CSFPConverter>(data, size, true, false);
}
