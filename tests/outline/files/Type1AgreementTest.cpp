// Every URW base35 Type 1 font read by our reader against fontTools (glyph
// names, advance widths, outlines) and t1disasm (stem hints).
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

#include "outline/engine/GLYPHHINTS.h"
#include "tests/outline/files/Type1TestSupport.h"

using namespace t1test;

namespace
{

struct Expected
{
    std::string width;
    std::vector<std::string> lines;
};
using FontGlyphs = std::map<std::string, Expected>;

// The words of a line (a stream per line costs more than the whole check).
std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> t;
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i < s.size();) {
        while (i < s.size() && space(s[i]))
            ++i;
        size_t j = i;
        while (j < s.size() && !space(s[j]))
            ++j;
        if (j > i)
            t.emplace_back(s, i, j - i);
        i = j;
    }
    return t;
}

// Runs a tool over every URW font; per font path, the tool's lines per glyph.
std::map<std::string, std::map<std::string, std::vector<std::string>>> RunTool(const char* tool)
{
    std::string command = std::string(kPython) + " " + Tool(tool);
    for (const auto& f : UrwFiles(".t1"))
        command += " " + f.string();
    std::string out;
    EXPECT_EQ(RunCommand(command, &out), 0) << command;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> result;
    std::istringstream in(out);
    std::string font;
    std::vector<std::string>* glyph = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("F ", 0) == 0) {
            font = line.substr(2);
        } else if (line.rfind("G ", 0) == 0) {
            const auto t = Split(line);
            glyph = &result[font][t.at(1)];
            glyph->push_back(line);
        } else if (glyph != nullptr) {
            glyph->push_back(line);
        }
    }
    return result;
}

// A fontTools curve whose controls lie on its ends is the line we keep.
std::vector<std::string> NormalizePen(const std::vector<std::string>& ops)
{
    std::vector<std::string> out;
    std::string last[2];
    for (const std::string& op : ops) {
        auto t = Split(op);
        if (t[0] == "C" && t[1] == last[0] && t[2] == last[1] && t[3] == t[5] && t[4] == t[6]) {
            out.push_back("L " + t[5] + " " + t[6]);
        } else {
            out.push_back(op);
        }
        last[0] = t[t.size() - 2];
        last[1] = t[t.size() - 1];
    }
    return out;
}

// Equal lines; a fraction fontTools leaves (div) may differ by one unit.
bool SameLine(const std::string& ours, const std::string& theirs)
{
    if (ours == theirs)
        return true;
    const auto a = Split(ours);
    const auto b = Split(theirs);
    if (a.size() != b.size() || a[0] != b[0])
        return false;
    for (size_t i = 1; i < a.size(); ++i) {
        if (b[i].find('.') == std::string::npos ? a[i] != b[i]
                                                : std::abs(std::atof(a[i].c_str()) - std::atof(b[i].c_str())) > 1.0)
            return false;
    }
    return true;
}

} // namespace

TEST(Type1Agreement, UrwFontsReadAsFontToolsAndT1disasmRead)
{
    const auto files = UrwFiles(".t1");
    ASSERT_FALSE(files.empty()) << "fonts-urw-base35 is not installed";
    const auto pens = RunTool("outline_type1_outlines.py");
    const auto stems = RunTool("outline_type1_stems.py");
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const auto font = ReadType1(file);
        ASSERT_TRUE(font) << "not read";
        ASSERT_EQ(pens.count(file.string()), 1u);
        ASSERT_EQ(stems.count(file.string()), 1u);
        const auto& expected = pens.at(file.string());
        const auto& expectedStems = stems.at(file.string());
        std::set<std::string> names;
        std::vector<std::string> undecoded;
        int32_t failures = 0;
        for (int32_t g = 0; g < font->GetGlyphCount(); ++g) {
            const GLYPH* glyph = font->GetGlyph(g);
            ASSERT_NE(glyph, nullptr);
            const std::string name = glyph->name != nullptr ? glyph->name : "";
            names.insert(name);
            const auto it = expected.find(name);
            if (it == expected.end()) {
                ADD_FAILURE() << "glyph " << name << " is not in fontTools' font";
                continue;
            }
            const std::vector<std::string>& lines = it->second;
            EXPECT_EQ(Split(lines[0]).at(2), std::to_string(glyph->GetAdvance(0).x)) << name;
            const auto theirs = NormalizePen(std::vector<std::string>(lines.begin() + 1, lines.end()));
            const auto ours = OutlineLines(*glyph);
            bool same = ours.size() == theirs.size();
            for (size_t i = 0; same && i < ours.size(); ++i)
                same = SameLine(ours[i], theirs[i]);
            if (!same && ++failures <= 3) {
                std::string a, b;
                for (const auto& l : ours)
                    a += l + "\n";
                for (const auto& l : theirs)
                    b += l + "\n";
                ADD_FAILURE() << "outline of " << name << " differs\nours:\n" << a << "fontTools:\n" << b;
            }

            // Stems: the distinct stems in the order met, and the hint sets.
            // t1disasm loses a few glyphs of some fonts (it decodes them as
            // garbage and misses the ones after): those are not compared.
            const auto hintIt = expectedStems.find(name);
            if (hintIt == expectedStems.end() || (hintIt->second.size() > 1 && hintIt->second[1] == "X")) {
                undecoded.push_back(name);
                continue;
            }
            const auto& hintLines = hintIt->second;
            std::vector<std::pair<int, int>> h, v;
            std::vector<std::pair<int, int>> sequence; // (kind, stem index)
            bool replaced = false;
            for (size_t i = 1; i < hintLines.size(); ++i) {
                const auto t = Split(hintLines[i]);
                if (t[0] == "R") {
                    replaced = true;
                    sequence.push_back({255, 0});
                    continue;
                }
                auto& list = t[0] == "H" ? h : v;
                const std::pair<int, int> stem{std::atoi(t[1].c_str()), std::atoi(t[2].c_str())};
                auto at = std::find(list.begin(), list.end(), stem);
                if (at == list.end())
                    at = list.insert(list.end(), stem);
                sequence.push_back({t[0] == "H" ? 1 : 2, static_cast<int>(at - list.begin())});
            }
            std::vector<std::pair<int, int>> oursH, oursV, oursSequence;
            if (glyph->hints != nullptr) {
                for (const ITEM4A& s : glyph->hints->horizontal)
                    oursH.push_back({s.a, s.b});
                for (const ITEM4A& s : glyph->hints->vertical)
                    oursV.push_back({s.a, s.b});
                for (const ITEM6A& r : glyph->hints->replacement)
                    oursSequence.push_back({r.kind, r.kind == 255 ? 0 : r.value});
            }
            EXPECT_EQ(oursH, h) << name;
            EXPECT_EQ(oursV, v) << name;
            if (!replaced)
                sequence.clear();
            EXPECT_EQ(oursSequence, sequence) << name;
        }
        std::set<std::string> theirNames;
        for (const auto& [n, lines] : expected)
            theirNames.insert(n);
        EXPECT_EQ(names, theirNames);
        // Every glyph t1disasm decodes is compared. It loses the glyphs from
        // uni0496 on in C059-Italic and a few hundred in P052-Italic (it
        // decodes one charstring as garbage and resynchronises late); most
        // of every font must still be compared.
        EXPECT_LT(undecoded.size() * 2, names.size()) << undecoded.size() << " glyphs t1disasm could not decode";
    }
}
