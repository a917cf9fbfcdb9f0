#pragma once
// A private fontconfig configuration: one folder of fonts and no other, the
// generic families (sans-serif, serif, monospace) resolving to DejaVu Sans
// when the folder holds it. Either made current in this process while a
// PrivateFonts lives, or named by FONTCONFIG_FILE for a process that has not
// started fontconfig yet.
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "tests/common/RunCommand.h"

namespace pmtest
{
// Writes the configuration of the folder into it; its path.
inline std::filesystem::path WritePrivateFontsConfig(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / "fonts.conf";
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n<dir>"
        << folder.string() << "</dir>\n<cachedir>" << (folder / "cache").string() << "</cachedir>\n";
    for (const char* generic : {"sans-serif", "serif", "monospace"})
        out << "<alias><family>" << generic << "</family><prefer><family>DejaVu Sans</family></prefer></alias>\n";
    out << "</fontconfig>\n";
    return file;
}

// The configuration of a folder, current while this lives.
class PrivateFonts
{
public:
    explicit PrivateFonts(const std::filesystem::path& folder) : mFile(WritePrivateFontsConfig(folder))
    {
        FcInit();
        mOld = FcConfigReference(nullptr);
        FcConfig* config = FcConfigCreate();
        mMade = config && FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(mFile.c_str()), FcTrue) &&
                FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
        if (config)
            FcConfigDestroy(config);
    }
    ~PrivateFonts()
    {
        FcConfigSetCurrent(mOld);
        FcConfigDestroy(mOld);
    }
    PrivateFonts(const PrivateFonts&) = delete;
    PrivateFonts& operator=(const PrivateFonts&) = delete;

    bool Made() const { return mMade; }
    // Each face fc-list lists with this configuration, as file and index.
    std::set<std::pair<std::string, int32_t>> FcListFaces() const
    {
        std::set<std::pair<std::string, int32_t>> faces;
        std::istringstream lines(
            CommandOutput("FONTCONFIG_FILE='" + mFile.string() + "' fc-list --format '%{index} %{file}\\n'"));
        for (std::string line; std::getline(lines, line);)
            if (const size_t space = line.find(' '); space != std::string::npos)
                faces.emplace(line.substr(space + 1), std::stoi(line.substr(0, space)));
        return faces;
    }

private:
    std::filesystem::path mFile;
    FcConfig* mOld = nullptr;
    bool mMade = false;
};
} // namespace pmtest
