#pragma once
// Helpers of the Type 1 and metric-file tests: the URW base35 fonts, outside
// tools, and glyph outlines as text lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FONT.h"
#include "outline/font/NAMETABLE.h"
#include "outline/files/TYPE1PARSER.h"
#include "tests/outline/engine/OutlineTestSupport.h"

namespace t1test {

using outlinetest::kPython;
inline std::filesystem::path UrwFolder() { return "/usr/share/fonts/type1/urw-base35"; }

inline std::vector<std::filesystem::path> UrwFiles(const char* extension)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(UrwFolder(), ec))
        if (e.path().extension() == extension)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

using outlinetest::RunCommand;

inline std::string Tool(const char* name) { return outlinetest::ToolScript(name); }

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) { return outlinetest::ReadFile(p); }

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The encoding files and the glyph-name table of the repository's data
// folder, once.
inline void LoadEncodingFiles()
{
    static bool done = false;
    if (!done) {
        GlobalEncodingFiles().ScanFolders(std::filesystem::path(PM_SOURCE_DIR) / "data");
        static NAMETABLE names;
        if (GlobalNameTable == nullptr && names.ReadFile(std::filesystem::path(PM_SOURCE_DIR) / "data" / "mapping" /
                                                         "STANDARD.NAM"))
            GlobalNameTable = &names;
        done = true;
    }
}

// A segmented program as one plain text program with a binary encrypted part.
inline std::vector<uint8_t> Unsegment(const std::vector<uint8_t>& pfb)
{
    std::vector<uint8_t> out;
    size_t p = 0;
    while (p + 6 <= pfb.size() && pfb[p] == 0x80 && pfb[p + 1] != 3) {
        const size_t n = pfb[p + 2] | (pfb[p + 3] << 8) | (pfb[p + 4] << 16) | (static_cast<size_t>(pfb[p + 5]) << 24);
        p += 6;
        const size_t end = std::min(pfb.size(), p + n);
        out.insert(out.end(), pfb.begin() + static_cast<std::ptrdiff_t>(p), pfb.begin() + static_cast<std::ptrdiff_t>(end));
        p = end;
    }
    return out;
}

// Reads a program; null when the reader failed.
inline std::unique_ptr<FONT> ReadType1(TYPE1PARSER& parser)
{
    LoadEncodingFiles();
    FONT* font = nullptr;
    const int32_t ok = parser.ReadType1Font(font, nullptr, 2);
    std::unique_ptr<FONT> owned(font);
    if (ok != 1)
        owned.reset();
    return owned;
}

inline std::unique_ptr<FONT> ReadType1(const std::filesystem::path& path)
{
    TYPE1PARSER parser(path);
    return ReadType1(parser);
}

inline std::unique_ptr<FONT> ReadType1(const std::vector<uint8_t>& bytes)
{
    TYPE1PARSER parser(bytes.data(), bytes.size());
    return ReadType1(parser);
}

// The outline of one master as pen lines ("M x y", "L x y", "C x1 y1 x2 y2
// x3 y3"); a move that nothing is drawn from is left out, as pens do.
inline std::vector<std::string> OutlineLines(const GLYPH& g, int32_t master = 0)
{
    std::vector<std::string> lines;
    bool pendingMove = false;
    std::string move;
    for (int32_t i = 0; i < g.count; ++i) {
        const uint8_t* n = g.GetNode(i);
        const SPOINT p = Node::GetPoint(n, g.masters, 0, master);
        char text[160];
        if (n[0] == NODE_MOVE) {
            std::snprintf(text, sizeof text, "M %d %d", p.x, p.y);
            move = text;
            pendingMove = true;
            continue;
        }
        if (pendingMove) {
            lines.push_back(move);
            pendingMove = false;
        }
        if (n[0] == NODE_CURVE) {
            const SPOINT c1 = Node::GetPoint(n, g.masters, 1, master);
            const SPOINT c2 = Node::GetPoint(n, g.masters, 2, master);
            std::snprintf(text, sizeof text, "C %d %d %d %d %d %d", c1.x, c1.y, c2.x, c2.y, p.x, p.y);
        } else {
            std::snprintf(text, sizeof text, "L %d %d", p.x, p.y);
        }
        lines.push_back(text);
    }
    return lines;
}

// The kerning pairs ("K left right value", by glyph names) that FontForge
// merges from a metrics file into a Type 1 font, after FreeType attached it.
inline std::set<std::string> MergedKerning(const std::filesystem::path& font, const std::filesystem::path& metrics)
{
    std::string text;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + Tool("outline_merge_kerning.py") + " " + font.string() + " " +
                             metrics.string(),
                         &text),
              0);
    std::set<std::string> merged;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            merged.insert(line);
    return merged;
}

} // namespace t1test
