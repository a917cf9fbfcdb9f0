#pragma once
// Helpers of the tests of the X, ABF, Palm OS and template formats: scratch
// folders, the X font tools, gzip files and a minimal BDF glyph parser.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

namespace pcftest
{

inline bool HaveTool(const char* name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline bool RunTool(const std::string& cmd)
{
    return std::system(("(" + cmd + ") >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Quote(const std::filesystem::path& p)
{
    std::string s = "'";
    for (char c : p.string())
        s += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

inline void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a gzip file (empty when it cannot be read).
inline std::vector<uint8_t> Gunzip(const std::filesystem::path& p)
{
    std::vector<uint8_t> out;
    gzFile f = gzopen(p.c_str(), "rb");
    if (!f)
        return out;
    uint8_t buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    gzclose(f);
    return out;
}

// The files of the installed Debian packages (`dpkg-query -L`).
inline std::set<std::filesystem::path> PackageFiles(const std::vector<std::string>& packages)
{
    std::set<std::filesystem::path> files;
    std::string cmd = "dpkg-query -L";
    for (const std::string& p : packages)
        cmd += " " + p;
    FILE* pipe = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return files;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        if (!s.empty())
            files.insert(s);
    }
    pclose(pipe);
    return files;
}

// The font files in the folders that pass the filter, sorted by name: all
// of those that the named packages installed, and of the others (a desktop
// may hold thousands) an even sample of at most `others`, so that any
// package installed beside them is read without the time growing with it.
template <typename Filter>
std::vector<std::filesystem::path> InstalledFonts(const std::vector<std::filesystem::path>& folders,
                                                  const std::vector<std::string>& packages, size_t others,
                                                  Filter filter)
{
    const std::set<std::filesystem::path> known = PackageFiles(packages);
    std::vector<std::filesystem::path> ours, foreign;
    for (const std::filesystem::path& folder : folders)
    {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (filter(e.path()))
                (known.count(e.path()) ? ours : foreign).push_back(e.path());
    }
    std::sort(ours.begin(), ours.end());
    std::sort(foreign.begin(), foreign.end());
    for (size_t i = 0; i < others && i < foreign.size(); ++i)
        ours.push_back(foreign[i * foreign.size() / std::min(others, foreign.size())]);
    std::sort(ours.begin(), ours.end());
    return ours;
}

struct TempDir
{
    TempDir()
    {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("pm_pcf_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// A glyph as ink points relative to the origin (x right, y up).
struct InkGlyph
{
    std::string name;
    int32_t code = -1;
    int32_t advance = 0;
    // Packed so that a scan from the top row, each row left to right, comes sorted.
    std::vector<int64_t> ink;
    void AddInk(int x, int y)
    {
        ink.push_back(-static_cast<int64_t>(y) * (int64_t{1} << 32) + (static_cast<uint32_t>(x) ^ 0x80000000u));
    }
    static int InkX(int64_t p) { return static_cast<int32_t>(static_cast<uint32_t>(p) ^ 0x80000000u); }
    void Finish()
    {
        if (!std::is_sorted(ink.begin(), ink.end()))
            std::sort(ink.begin(), ink.end());
    }
};

// Ink pixels (x, y up from the origin) packed as the BDF parser packs them.
template <class Pixels>
std::vector<int64_t> PackedInk(const Pixels& pixels)
{
    InkGlyph g;
    for (const auto& [x, y] : pixels)
        g.AddInk(x, y);
    g.Finish();
    return g.ink;
}

inline int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// The glyphs of a BDF file in file order. With `inkSample` set, the ink of
// one glyph in `*step` only (about `inkSample` glyphs, counted by CHARS).
inline std::vector<InkGlyph> ParseBdfGlyphs(const std::filesystem::path& path, size_t inkSample = 0,
                                            size_t* step = nullptr)
{
    size_t every = 1;
    bool ink = true;
    std::vector<InkGlyph> glyphs;
    std::ifstream in(path);
    std::string line;
    InkGlyph g;
    int w = 0, h = 0, xo = 0, yo = 0, row = -1;
    while (std::getline(in, line))
    {
        // Bitmap rows, most of the lines, are read without a stream.
        if (row >= 0 && line.rfind("ENDCHAR", 0) != 0)
        {
            if (ink)
                for (int x = 0; x < w; ++x)
                {
                    size_t digit = static_cast<size_t>(x / 4);
                    if (digit < line.size() && (HexValue(line[digit]) & (8 >> (x % 4))))
                        g.AddInk(xo + x, yo + h - 1 - row);
                }
            ++row;
            continue;
        }
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "CHARS" && inkSample > 0)
        {
            size_t count = 0;
            ls >> count;
            every = std::max<size_t>(1, count / inkSample);
        }
        else if (key == "STARTCHAR")
        {
            g = InkGlyph();
            ink = glyphs.size() % every == 0;
            ls >> std::ws;
            std::getline(ls, g.name);
        }
        else if (key == "ENCODING")
            ls >> g.code;
        else if (key == "DWIDTH")
            ls >> g.advance;
        else if (key == "BBX")
            ls >> w >> h >> xo >> yo;
        else if (key == "BITMAP")
            row = 0;
        else if (key == "ENDCHAR")
        {
            row = -1;
            g.Finish();
            glyphs.push_back(std::move(g));
        }
    }
    if (step)
        *step = every;
    return glyphs;
}

} // namespace pcftest
