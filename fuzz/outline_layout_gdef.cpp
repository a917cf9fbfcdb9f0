// Fuzz target of the layout model: any bytes as a GDEF table.
#include "outline_layout_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return RunLayoutTable(data, size, 0); }
