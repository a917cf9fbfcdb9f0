#pragma once
// A plain reading of a BDF file, line by line and without the program's
// converters: each glyph's name, code and advance, and the kerning pairs of
// the KERNING_PAIR properties (the two glyph keys and the value).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace plainbdf
{
struct SGlyph
{
    std::string name;
    int code = -1;    // ENCODING
    int advance = 0;  // DWIDTH
};

struct SPair
{
    std::string left, right;
    int value = 0;
};

struct SFont
{
    std::vector<SGlyph> glyphs; // in file order
    std::vector<SPair> kerning;

    const SGlyph* ByName(const std::string& name) const
    {
        for (const SGlyph& g : glyphs)
            if (g.name == name)
                return &g;
        return nullptr;
    }
    const SGlyph* ByCode(int code) const
    {
        for (const SGlyph& g : glyphs)
            if (g.code == code)
                return &g;
        return nullptr;
    }
};

inline SFont Read(const std::filesystem::path& file)
{
    SFont font;
    std::ifstream in(file);
    std::string line;
    SGlyph g;
    while (std::getline(in, line))
    {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "STARTCHAR")
            g = SGlyph{}, s >> g.name;
        else if (key == "ENCODING")
            s >> g.code;
        else if (key == "DWIDTH")
            s >> g.advance;
        else if (key == "ENDCHAR")
            font.glyphs.push_back(g);
        else if (key == "KERNING_PAIR")
        {
            std::string rest;
            std::getline(s, rest);
            rest.erase(std::remove(rest.begin(), rest.end(), '"'), rest.end());
            std::istringstream pair(rest);
            SPair p;
            if (pair >> p.left >> p.right >> p.value)
                font.kerning.push_back(p);
        }
    }
    return font;
}
} // namespace plainbdf
