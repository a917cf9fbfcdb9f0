// Hint replacement sets of automatically hinted URW glyphs written as Type 1
// charstrings and decoded by fontTools' T1CharString: the stems of every set,
// where the sets change, and the outline.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/STEMFINDER.h"
#include "outline/files/Type1CharstringWriter.h"
#include "tests/outline/files/Type1TestSupport.h"

using namespace t1test;

namespace
{

// Hints the glyphs of one URW font automatically, writes those that end up with replacement sets
// as Type 1 charstrings and has a Python tool decode them again. The glyph programs and their
// subroutines go into a text file in hex, and the lines the tool should print are kept under the
// glyph name. Those lines are built from the same glyph's nodes and hints, so they can only be
// made after hinting. The tool's output is then split by glyph name and compared line by line.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string s;
    char b[3];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v);
        s += b;
    }
    return s;
}

// What the charstring must decode to: each set's stems ("R k" before every
// later set, k the path operators drawn before the switch), then the outline.
std::vector<std::string> Expected(const GLYPH& g)
{
    std::vector<ITEM4A> h, v;
    // Replacement entries of kind 1 and 2 hold an index, not a position, so these two lists must
    // be filled before the loop below can turn them into stems.
    g.hints->CollectStems(&g, h, v, nullptr, true);
    std::vector<std::string> lines;
    // Path operators drawn before node i: one per node, plus a closepath
    // for every contour that ended before it.
    auto opsBefore = [&g](int32_t i) {
        // A contour is closed just before the next one starts, so each move from node 1 up to and
        // including node i adds one operator. With two contours of four nodes, node 4 gives 4 + 1
        // = 5 and node 5 gives 5 + 1 = 6.
        int32_t moves = 0;
        for (int32_t k = 1; k < i; ++k)
            moves += g.GetNode(k)[0] == NODE_MOVE ? 1 : 0;
        if (i < g.count && i > 0 && g.GetNode(i)[0] == NODE_MOVE)
            ++moves;
        return i + moves;
    };
    char text[64];
    for (const ITEM6A& e : g.hints->replacement) {
        if (e.kind == 255) {
            // A negative value puts the switch one operator later: in a single contour, 3 gives "R
            // 3" and -3 gives "R 4".
            const int32_t k = e.value >= 0 ? opsBefore(e.value) : opsBefore(-e.value) + 1;
            lines.push_back("R " + std::to_string(k));
        } else if (e.kind == 1 || e.kind == 2) {
            const ITEM4A s = (e.kind == 1 ? h : v)[static_cast<size_t>(e.value)];
            std::snprintf(text, sizeof text, "%c %d %d", e.kind == 1 ? 'H' : 'V', s.a, s.b);
            lines.push_back(text);
        }
    }
    bool open = false;
    for (int32_t i = 0; i < g.count; ++i) {
        const uint8_t* n = g.GetNode(i);
        const SPOINT p = Node::GetPoint(n, g.masters, 0, 0);
        if (n[0] == NODE_MOVE) {
            if (open)
                lines.push_back("Z");
            open = true;
            std::snprintf(text, sizeof text, "M %d %d", p.x, p.y);
        } else if (n[0] == NODE_CURVE) {
            // Point 0 of a node is its end point; the controls, points 1 and 2, are printed before
            // it, in the order a curve operator takes them.
            const SPOINT a = Node::GetPoint(n, g.masters, 1, 0), b = Node::GetPoint(n, g.masters, 2, 0);
            std::snprintf(text, sizeof text, "C %d %d %d %d %d %d", a.x, a.y, b.x, b.y, p.x, p.y);
        } else {
            std::snprintf(text, sizeof text, "L %d %d", p.x, p.y);
        }
        lines.push_back(text);
    }
    if (open)
        lines.push_back("Z");
    return lines;
}

} // namespace

TEST(Type1CharstringWriter, HintReplacementSetsDecodeInFontTools)
{
    const auto path = UrwFolder() / "NimbusSans-Regular.t1";
    auto font = ReadType1(path);
    ASSERT_TRUE(font) << path;
    const auto zones = font->HintZones(0);
    const STEMFINDERPARAMS params = font->HintParameters();
    const auto file = std::filesystem::path(::testing::TempDir()) / "pm_t1_charstrings.txt";
    std::ofstream out(file);
    std::map<std::string, std::vector<std::string>> expected;
    int32_t replaced = 0;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i) {
        GLYPH* g = font->GetGlyph(i);
        if (g == nullptr || g->name == nullptr || g->count == 0)
            continue;
        g->ProcessHints(0, zones.data(), static_cast<int32_t>(zones.size()), nullptr, font->info.unitsPerEm, params);
        if (g->hints == nullptr || g->hints->replacement.empty())
            continue;
        EXPECT_EQ(g->flags & 0x30000000u, 0x20000000u) << g->name; // replacement present, no error
        TYPE1CHARSTRING cs;
        ASSERT_TRUE(WriteType1Charstring(*g, 0, 4, cs)) << g->name;
        out << "G " << g->name << "\nP " << Hex(cs.program) << "\n";
        for (int32_t k = 0; k < 4; ++k)
            out << "S 0b\n"; // the reserved subroutines: return
        for (const auto& s : cs.subrs)
            out << "S " << Hex(s) << "\n";
        expected[g->name] = Expected(*g);
        ++replaced;
    }
    // The tool is a separate process, so the buffered text must reach the disk before it starts.
    out.close();
    ASSERT_GT(replaced, 20) << "too few glyphs with hint replacement to show anything";
    std::string text;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + Tool("outline_t1_charstring_decode.py") + " " + file.string(),
                         &text),
              0);
    std::map<std::string, std::vector<std::string>> decoded;
    std::vector<std::string>* glyph = nullptr;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("G ", 0) == 0)
            glyph = &decoded[line.substr(2)];
        else if (glyph != nullptr)
            glyph->push_back(line);
    }
    // The sizes are compared first because decoded[name] below adds an empty entry for a glyph the
    // tool did not print.
    EXPECT_EQ(decoded.size(), expected.size());
    for (const auto& [name, lines] : expected)
        EXPECT_EQ(decoded[name], lines) << name;
}
