// Fuzz target of family files read into projects: the input is read as a
// font set, a Palm OS database and a bitmap TrueType family into a project
// of its own, whose fonts are then written back by the same format.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/CStorageManager.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CFONConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/FormatRegistration.h"
#include "fuzz/formats_setup.h"

namespace
{
struct SEnvironment
{
    CStorageManager manager;
    CFontHandlersTable table;
    std::filesystem::path input, output;
    SEnvironment()
    {
        RegisterFontConverters(manager);
        CFontHandler::SetFontManager(&manager);
        InstallFamilyFileServices();
        // Every written family is synced to the disk: in memory that costs nothing.
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm", ec)
                                              ? std::filesystem::path("/dev/shm")
                                              : std::filesystem::temp_directory_path();
        input = dir / ("pm_fuzz_family_in_" + std::to_string(::getpid()));
        output = dir / ("pm_fuzz_family_out_" + std::to_string(::getpid()));
    }
    ~SEnvironment()
    {
        std::error_code ec;
        std::filesystem::remove(input, ec);
        std::filesystem::remove(output, ec);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    // Families of a few small fonts show every path; bigger files only take longer.
    if (size > (1u << 16))
        return 0;
    static SEnvironment env;
    {
        std::ofstream out(env.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (uint32_t type : {kTypeFON, kTypePalmDB, kTypeSfnt})
    {
        auto* converter = dynamic_cast<CFamilyFileConverter*>(env.manager.FindStorage(type, kCanRead));
        if (!converter)
            continue;
        {
            CProjectStorage project(env.input, type, nullptr);
            try
            {
                if (converter->ReadFamily(env.input, project) == 0 && project.CountFonts(false) > 0)
                    converter->WriteFamily(env.output, project);
            }
            catch (...)
            {
            }
        }
        // A project without a document leaves its handlers to its reader.
        while (env.table.GetCount() > 0)
            delete env.table.GetHandler(0);
    }
    return 0;
}
