// Automatic stem hints of URW glyphs against psautohint's stems of the same
// glyphs, and hint replacement sets written as Type 1 charstrings decoded
// by fontTools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/STEMFINDER.h"
#include "tests/outline/files/Type1TestSupport.h"

using namespace t1test;

namespace
{

struct Stem
{
    char kind; // 'H' or 'V'
    int32_t low;
    int32_t high;
};

// psautohint's stems per glyph name.
std::map<std::string, std::vector<Stem>> PsautohintStems(const std::filesystem::path& font,
                                                          const std::vector<std::string>& names)
{
    std::string command = std::string(kPython) + " " + Tool("outline_psautohint_stems.py") + " " + font.string();
    for (const std::string& n : names)
        command += " " + n;
    std::string out;
    EXPECT_EQ(RunCommand(command, &out), 0) << command;
    std::map<std::string, std::vector<Stem>> result;
    std::istringstream in(out);
    std::vector<Stem>* glyph = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "G") {
            std::string name;
            words >> name;
            glyph = &result[name];
        } else if ((tag == "H" || tag == "V") && glyph != nullptr) {
            // The edges may come in either order, so they are swapped to keep low <= high, which
            // Near relies on when it compares edge with edge.
            Stem s{tag[0], 0, 0};
            words >> s.low >> s.high;
            if (s.low > s.high)
                std::swap(s.low, s.high);
            glyph->push_back(s);
        }
    }
    return result;
}

// Our stems (ghosts left out: psautohint places them by other rules).
std::vector<Stem> OurStems(const GLYPH& g)
{
    std::vector<Stem> stems;
    if (g.hints == nullptr)
        return stems;
    for (int32_t d = 1; d <= 2; ++d)
        for (size_t r = 0; r < g.hints->Fixed(d).size(); r += static_cast<size_t>(g.masters)) {
            const ITEM4A s = g.hints->Fixed(d)[r];
            if (d == 1 && (s.b == -20 || s.b == -21))
                continue;
            // a is one edge and b the signed width: a = 100 with b = -30 gives 70..100. The casts
            // give std::min and std::max two arguments of one type, since a + b is an int.
            stems.push_back({d == 1 ? 'H' : 'V', std::min(s.a, static_cast<int16_t>(s.a + s.b)),
                             std::max(s.a, static_cast<int16_t>(s.a + s.b))});
        }
    return stems;
}

bool Near(const Stem& a, const Stem& b, int32_t tolerance)
{
    return a.kind == b.kind && std::abs(a.low - b.low) <= tolerance && std::abs(a.high - b.high) <= tolerance;
}

const std::vector<std::string> kLetters = {"H", "I", "L", "E", "F", "T", "l", "i", "n", "m", "u", "h",
                                           "O", "o", "D", "B", "P", "b", "d", "p", "q", "one", "zero", "U"};

} // namespace

// psautohint works by its own rules (ghosts, counters, stems of curves it
// keeps or drops), so agreement is counted: nearly every stem we find lies
// within 3 units of one of its stems, and every one does in the plainest
// glyphs.
TEST(AutoHintAgreement, UrwStemsLieNearPsautohintStems)
{
    // Glyphs in which a single stem away from psautohint's is a failure; in the others it just
    // lowers the share counted below.
    const std::set<std::string> plain = {"H", "I", "L", "E", "O", "o", "D", "zero"};
    int32_t allOurs = 0, allMatched = 0;
    for (const char* file : {"NimbusSans-Regular.t1", "NimbusSans-Bold.t1", "NimbusRoman-Regular.t1", "C059-Roman.t1"}) {
        const auto path = UrwFolder() / file;
        auto font = ReadType1(path);
        ASSERT_TRUE(font) << path;
        const auto expected = PsautohintStems(path, kLetters);
        const auto zones = font->HintZones(0);
        ASSERT_FALSE(zones.empty()) << file;
        const STEMFINDERPARAMS params = font->HintParameters();
        int32_t ours = 0, matched = 0;
        std::string misses;
        for (const std::string& name : kLetters) {
            GLYPH* g = font->GetGlyphByName(name.c_str());
            ASSERT_NE(g, nullptr) << name;
            // Must run before OurStems, which reads the stems from the glyph's hints.
            g->ProcessHints(0, zones.data(), static_cast<int32_t>(zones.size()), nullptr, font->info.unitsPerEm, params);
            const auto mine = OurStems(*g);
            const auto it = expected.find(name);
            ASSERT_NE(it, expected.end()) << name;
            // Only stems we found are counted, so a glyph without stems would not lower the share.
            // This check catches it.
            EXPECT_FALSE(mine.empty()) << file << " " << name;
            for (const Stem& s : mine) {
                bool near = false;
                for (const Stem& t : it->second)
                    near = near || Near(s, t, 3);
                ++ours;
                matched += near ? 1 : 0;
                if (!near)
                    misses += " " + name + ":" + s.kind + std::to_string(s.low) + ".." + std::to_string(s.high);
                EXPECT_TRUE(near || plain.count(name) == 0) << file << " " << name << " " << s.kind << s.low << ".."
                                                            << s.high;
            }
        }
        // Multiplying instead of dividing keeps the test exact in whole numbers: 17 of 20 gives
        // 1700 >= 1700 and passes, 16 of 20 fails. A single font may fall to 85 percent, but the
        // four together must reach 90.
        EXPECT_GE(matched * 100, ours * 85) << file << ": " << matched << " of " << ours << "; away:" << misses;
        allOurs += ours;
        allMatched += matched;
    }
    EXPECT_GE(allMatched * 100, allOurs * 90) << allMatched << " of " << allOurs;
}

// The whole font hinted for its master, and TrueType preparation hinting
// only the glyphs that have no stems.
TEST(AutoHintFont, AutoHintMasterAndTrueTypePreparation)
{
    auto font = ReadType1(UrwFolder() / "NimbusSans-Regular.t1");
    ASSERT_TRUE(font);
    for (GLYPH* g : font->glyphs)
        if (g != nullptr) {
            // The font comes with stems of its own; they are removed so that those counted below
            // are the ones AutoHintMaster made. The pointer is cleared because the glyph would
            // otherwise still refer to freed memory.
            delete g->hints;
            g->hints = nullptr;
        }
    // Cleared first, so that the check after the call shows that AutoHintMaster itself marks the
    // font as changed.
    font->SetModified(0);
    font->AutoHintMaster(0);
    EXPECT_NE(font->IsModified(), 0);
    int32_t outlines = 0, hinted = 0, replaced = 0;
    for (GLYPH* g : font->glyphs) {
        // Glyphs without an outline, such as the space, have nothing to hint and would distort the
        // share.
        if (g == nullptr || g->count == 0)
            continue;
        ++outlines;
        hinted += g->HasParts(6) != 0 ? 1 : 0;
        replaced += (g->flags & 0x20000000u) != 0 ? 1 : 0;
        EXPECT_EQ(g->flags & 0x10000000u, 0u) << g->name << ": stems in force together overlap";
    }
    EXPECT_GE(hinted * 100, outlines * 95) << hinted << " of " << outlines;
    EXPECT_GT(replaced, 0);

    auto prepared = ReadType1(UrwFolder() / "NimbusSans-Regular.t1");
    ASSERT_TRUE(prepared);
    GLYPH* kept = prepared->GetGlyphByName("H");
    GLYPH* bare = prepared->GetGlyphByName("O");
    ASSERT_TRUE(kept != nullptr && bare != nullptr && kept->hints != nullptr);
    // A copy, since the glyph's own list could be changed by the preparation. H keeps its hints
    // and O loses them, so one call shows both outcomes.
    const std::vector<ITEM4A> keptStems = kept->hints->vertical;
    delete bare->hints;
    bare->hints = nullptr;
    prepared->PrepareForTrueType(0x80 | 0x04);
    EXPECT_EQ(kept->hints->vertical.size(), keptStems.size());
    ASSERT_NE(bare->hints, nullptr);
    // The O has exactly two vertical stems, its left and right sides. For the horizontal direction
    // two is just the minimum, for the top and bottom.
    EXPECT_EQ(bare->hints->CountFixed(2), 2);
    EXPECT_GE(bare->hints->CountFixed(1), 2);
}
