#pragma once
// Counts of the items of real font files as outside tools give them, for
// tests that check the program's counts exactly: -1 when the tool fails.
#include <filesystem>
#include <string>

#include "tests/common/RunCommand.h"

namespace pmtest
{
inline std::string QuotedPath(const std::filesystem::path& p)
{
    std::string quoted = "'";
    for (char c : p.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline int CountFromOutput(const std::string& command)
{
    const std::string out = CommandOutput(command);
    try
    {
        size_t used = 0;
        const int n = std::stoi(out, &used);
        return out.find_first_not_of(" \r\n", used) == std::string::npos ? n : -1;
    }
    catch (...)
    {
        return -1;
    }
}

// The glyphs of an sfnt file as fontTools counts them (maxp).
inline int FontToolsGlyphCount(const std::filesystem::path& font)
{
    return CountFromOutput("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
                           "print(TTFont(sys.argv[1], lazy=True)['maxp'].numGlyphs)\" " +
                           QuotedPath(font) + " 2>/dev/null");
}

// The glyphs a BDF file declares (its CHARS line).
inline int BdfCharsCount(const std::filesystem::path& bdf)
{
    return CountFromOutput("sed -n 's/^CHARS \\([0-9]*\\).*/\\1/p' " + QuotedPath(bdf) + " 2>/dev/null");
}

// The glyphs of a PCF file, packed or not, as pcf2bdf writes them out.
inline int PcfGlyphCount(const std::filesystem::path& pcf)
{
    return CountFromOutput("gzip -dcf " + QuotedPath(pcf) + " | pcf2bdf | grep -c '^STARTCHAR ' 2>/dev/null");
}

// The faces of a font file as fontconfig (through FreeType) finds them.
inline int FontconfigFaceCount(const std::filesystem::path& font)
{
    return CountFromOutput("fc-scan --format '%{index}\\n' " + QuotedPath(font) + " 2>/dev/null | grep -c .");
}
} // namespace pmtest
