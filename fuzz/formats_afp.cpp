// Fuzz target of the AFP font resource reader (every field layout, the resource and the font built from it): any input gives a font or none, never a
// crash; a font that comes out is written and read again.
#include "formats/CAFPConverter.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReadWriteRead<CAFPConverter>(data, size, true, false);
}
