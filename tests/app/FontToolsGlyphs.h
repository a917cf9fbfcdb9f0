#pragma once
// What fontTools (python3-fonttools) reads of a font's glyphs, for the tests
// that compare the fonts made of it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/RunCommand.h"

namespace pmtest
{
// What fontTools reads of a font: its glyphs' names and code points, by
// glyph id, whether it is fixed-pitch, and its weight class.
struct SFontToolsGlyphs
{
    std::vector<std::pair<std::string, std::vector<uint32_t>>> glyphs;
    bool fixedPitch = false;
    int weightClass = 0;
};

inline SFontToolsGlyphs ReadWithFontTools(const std::filesystem::path& font)
{
    SFontToolsGlyphs out;
    const std::string script = std::string(PM_SOURCE_DIR) + "/tests/app/tools/glyph_names_and_codes.py";
    std::istringstream lines(CommandOutput("/usr/bin/python3 '" + script + "' '" + font.string() + "'"));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream f(line);
        std::string tag, name, codes;
        f >> tag;
        if (tag == "F")
            f >> out.fixedPitch >> out.weightClass;
        else if (tag == "G")
        {
            size_t gid = 0;
            f >> gid >> name >> codes;
            std::vector<uint32_t> values;
            for (size_t at = 0; codes != "-" && at < codes.size();)
            {
                const size_t comma = std::min(codes.find(',', at), codes.size());
                values.push_back(uint32_t(std::stoul(codes.substr(at, comma - at), nullptr, 16)));
                at = comma + 1;
            }
            out.glyphs.emplace_back(name, values);
        }
    }
    return out;
}

} // namespace pmtest
