#pragma once
// Helpers shared by the sfnt tests: files, a safe local save, and outside tools.
#include "tests/common/RunCommand.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace sfnttest {

inline std::filesystem::path DataDir() { return std::filesystem::path(PM_TEST_DATA) / "sfnt"; }
inline std::filesystem::path DejaVuDir() { return "/usr/share/fonts/truetype/dejavu"; }
inline const char* kPython = "/usr/bin/python3";

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes through a temporary file in the same folder, then renames it over the target.
inline bool SaveFile(const std::filesystem::path& p, const uint8_t* data, size_t n)
{
    std::filesystem::path tmp = p;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
        out.flush();
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, p, ec);
    return !ec;
}

inline std::vector<std::filesystem::path> DejaVuFonts()
{
    std::vector<std::filesystem::path> v;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(DejaVuDir(), ec))
        if (e.path().extension() == ".ttf")
            v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

// A font read whole from bytes kept alive with it.
struct LoadedFont {
    std::vector<uint8_t> bytes;
    std::unique_ptr<TTF_FILE_RAM> stream;
    std::unique_ptr<TTF> font;
};

inline LoadedFont LoadBytes(std::vector<uint8_t> bytes, int32_t option = 0)
{
    LoadedFont f;
    f.bytes = std::move(bytes);
    f.stream = std::make_unique<TTF_FILE_RAM>(static_cast<const void*>(f.bytes.data()),
                                              static_cast<int64_t>(f.bytes.size()));
    f.font = std::make_unique<TTF>(option);
    f.font->SetInput(f.stream.get());
    f.font->ReadFont();
    return f;
}

inline LoadedFont LoadFont(const std::filesystem::path& p, int32_t option = 0) { return LoadBytes(ReadFile(p), option); }

// Writes a whole font to memory; empty on failure.
inline std::vector<uint8_t> WriteToBytes(TTF& font)
{
    TTF_FILE_RAM out(4096);
    font.SetOutput(&out);
    font.WriteFont();
    font.SetOutput(nullptr);
    if (font.GetError())
        return {};
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.Size());
}

inline bool HavePythonFontTools()
{
    static int have = -1;
    if (have < 0)
        have = std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") == 0 ? 1 : 0;
    return have == 1;
}

using pmtest::RunCommand;

inline std::string ToolScript(const char* name)
{
    return (std::filesystem::path(PM_SOURCE_DIR) / "tools" / name).string();
}

inline std::filesystem::path TempDir()
{
    auto d = std::filesystem::temp_directory_path() / ("pm_sfnt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

inline uint32_t WholeFileSum(const std::vector<uint8_t>& b)
{
    uint32_t s = 0;
    for (size_t i = 0; i + 3 < b.size(); i += 4)
        s += (static_cast<uint32_t>(b[i]) << 24) | (static_cast<uint32_t>(b[i + 1]) << 16) |
             (static_cast<uint32_t>(b[i + 2]) << 8) | b[i + 3];
    return s;
}

} // namespace sfnttest
