// Fuzz target of the native binary font reader: any input gives a font or none, never a
// crash; a font that comes out is written and read again.
#include "formats/CPQBConverter.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReadWriteRead<CPQBConverter>(data, size, false, true);
}
