#pragma once
// Helpers of the tests of the X, ABF, Palm OS and template formats: scratch
// folders, the X font tools, gzip files and a minimal BDF glyph parser.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "core/TextUtilities.h"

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

// ---- PCF files padded with zeros to gigabytes (sparse: holes, not bytes)

inline uint32_t GetLE32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (size_t k = 4; k-- > 0;)
        v = (v << 8) | static_cast<uint8_t>(s[at + k]);
    return v;
}

inline void SetLE32(std::string& s, size_t at, uint64_t v)
{
    for (size_t k = 0; k < 4; ++k)
        s[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Pieces of bytes at their offsets, holes between them, `size` bytes in all.
inline bool WriteSparse(const std::filesystem::path& path, const std::vector<std::pair<uint64_t, std::string>>& pieces,
                        uint64_t size)
{
    std::filesystem::remove(path);
    {
        std::ofstream out(path, std::ios::binary);
        for (const auto& [offset, bytes] : pieces)
        {
            out.seekp(static_cast<std::streamoff>(offset));
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::resize_file(path, size, ec);
    return !ec;
}

// The padded PCF files made of a font: what each holds, and whether a
// reader takes it (a reader that refuses it gives `refusal`).
struct SPaddedPcf
{
    const char* name;
    bool read;
    const char* refusal;
};
inline constexpr SPaddedPcf kPaddedPcfs[] = {
    {"padded-4g.pcf", true, ""},      // zeros after the font to 4 GB
    {"tables-past-3g.pcf", true, ""}, // its tables moved 3 GB on
    {"pool-3g.pcf", false, "the tables of the font take more than 256 MB"}, // a string pool of 3 GB of zeros
    {"glyphs-300m.pcf", false, "the font has more than 65536 glyphs"},     // 300 million metrics of zeros
};

// Writes the files of kPaddedPcfs, made of the bytes of a PCF font, into dir.
inline bool WritePaddedPcfs(const std::string& font, const std::filesystem::path& dir)
{
    if (font.size() < 8)
        return false;
    const uint32_t count = GetLE32(font, 4);
    if (count > 16 || font.size() < 8 + 16 * size_t{count})
        return false;
    const uint64_t gb = uint64_t{1} << 30;
    bool ok = WriteSparse(dir / "padded-4g.pcf", {{0, font}}, 4 * gb);

    std::vector<std::pair<uint64_t, std::string>> moved;
    std::string head = font.substr(0, 8 + 16 * size_t{count});
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = 8 + 16 * size_t{i};
        const uint32_t size = GetLE32(font, entry + 8), offset = GetLE32(font, entry + 12);
        SetLE32(head, entry + 12, offset + 3 * gb);
        moved.emplace_back(offset + 3 * gb, font.substr(offset, size));
    }
    moved.emplace_back(0, head);
    ok = ok && WriteSparse(dir / "tables-past-3g.pcf", moved, 3 * gb + font.size());

    // The first table of a type redirected to a table at the font's end.
    const auto redirected = [&](uint32_t type, const std::string& table, uint64_t declared) {
        std::string bytes = font;
        for (uint32_t i = 0; i < count; ++i)
            if (GetLE32(font, 8 + 16 * size_t{i}) == type)
            {
                SetLE32(bytes, 8 + 16 * size_t{i} + 8, declared);
                SetLE32(bytes, 8 + 16 * size_t{i} + 12, font.size());
                break;
            }
        return bytes + table;
    };
    const auto words = [](std::initializer_list<uint64_t> values) {
        std::string s(4 * values.size(), '\0');
        size_t at = 0;
        for (uint64_t v : values)
            SetLE32(s, (at++) * 4, v);
        return s;
    };
    // Properties: format 0, no properties, a pool of 3 GB.
    ok = ok && WriteSparse(dir / "pool-3g.pcf", {{0, redirected(1, words({0, 0, 3 * gb}), 12 + 3 * gb)}},
                           font.size() + 12 + 3 * gb);
    // Metrics: format 0 (twelve bytes each), 300 million of them.
    const uint64_t glyphs = 300000000;
    ok = ok && WriteSparse(dir / "glyphs-300m.pcf", {{0, redirected(4, words({0, glyphs}), 8 + 12 * glyphs)}},
                           font.size() + 8 + 12 * glyphs);
    return ok;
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
                    if (digit < line.size() && (std::max(0, HexDigit(line[digit])) & (8 >> (x % 4))))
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

// A BDF font named `fontName` whose properties declare the character set
// registry-encoding (nothing when both are empty), with a glyph of each
// code and name whose two rows spell the code.
inline std::string CodesBdf(const std::string& fontName, const std::string& registry, const std::string& encoding,
                            const std::vector<std::pair<uint32_t, std::string>>& glyphs)
{
    const bool declared = !registry.empty() || !encoding.empty();
    std::string out = "STARTFONT 2.1\nFONT " + fontName + "\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 2 0 0\nSTARTPROPERTIES " +
                      (declared ? "4" : "2") + "\nFONT_ASCENT 2\nFONT_DESCENT 0\n";
    if (declared)
        out += "CHARSET_REGISTRY \"" + registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\n";
    out += "ENDPROPERTIES\nCHARS " + std::to_string(glyphs.size()) + "\n";
    for (const auto& [code, name] : glyphs)
    {
        char rows[16];
        std::snprintf(rows, sizeof rows, "%02X\n%02X\n", (code >> 8) & 0xFF, code & 0xFF);
        out += "STARTCHAR " + name + "\nENCODING " + std::to_string(code) +
               "\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\n" + rows + "ENDCHAR\n";
    }
    return out + "ENDFONT\n";
}

} // namespace pcftest
