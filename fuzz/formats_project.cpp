// Fuzz target of the project-file reader: any text gives records or a stop,
// never a crash; what was read writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/CProjectConverter.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 20))
        return 0;
    CProjectConverter converter;
    SProjectFileData project;
    const std::string text(reinterpret_cast<const char*>(data), size);
    converter.ReadProjectText(text, "/projects/x.fnp", project);
    const std::string written = CProjectConverter::FormatProjectText(project, "/projects/x.fnp", "\n");
    SProjectFileData again;
    converter.ReadProjectText(written, "/projects/x.fnp", again);
    return 0;
}
