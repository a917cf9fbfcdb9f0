// The outline font against independent references: DejaVu Sans' glyph order
// and character map as dumped by fontTools' ttx, and fontTools.agl over the
// glyph names of the URW base 35 fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <unistd.h>

#include "outline/font/TextToGlyphs.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

// The position in order is the glyph index. In map a name may come up with several codes, and a
// code that is listed in more than one table of the dump is stored once for each.
struct TtxDump
{
    std::vector<std::string> order;
    std::vector<std::pair<int32_t, std::string>> map; // code, glyph name
};

// Scans line by line, without an XML parser, which works as long as each element stands on one
// line. The id number is matched but not used, so the GlyphID lines have to be in ascending order.
// A file that can't be opened gives an empty dump, which the caller must catch.
TtxDump ReadTtx(const std::filesystem::path& path)
{
    TtxDump d;
    std::ifstream in(path);
    std::string line;
    static const std::regex id(R"re(<GlyphID id="(\d+)" name="([^"]+)"/>)re");
    static const std::regex code(R"re(<map code="0x([0-9a-fA-F]+)" name="([^"]+)"/>)re");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, id))
            d.order.push_back(m[2]);
        else if (std::regex_search(line, m, code))
            d.map.emplace_back(static_cast<int32_t>(std::stol(m[1], nullptr, 16)), m[2]);
    }
    return d;
}

// Hands script and output over through files and waits for the process to end. A non-zero status
// gives an empty string, which the test treats as a missing package.
std::string RunPython(const std::string& script)
{
    const auto dir = cattest::ScratchDir("font_ref");
    cattest::WriteFile(dir / "s.py", script);
    const std::string cmd = "/usr/bin/python3 " + (dir / "s.py").string() + " > " + (dir / "out.txt").string();
    const int rc = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    return rc == 0 ? text : std::string();
}

} // namespace

TEST(FontReference, DejaVuCharacterMapResolvesToTtxNames)
{
    StandardNames names;
    const TtxDump dump = ReadTtx(std::filesystem::path(PM_TEST_DATA) / "outline" / "dejavu_sans_cmap.ttx");
    // An empty or cut-off dump would make the loops below pass without comparing much, hence the
    // lower limits.
    ASSERT_GT(dump.order.size(), 6000u);
    ASSERT_GT(dump.map.size(), 5000u);
    std::map<std::string, std::vector<int32_t>> codes;
    for (const auto& [c, n] : dump.map)
        codes[n].push_back(c);

    // Built the way a reader builds it: glyphs in order through AddGlyph.
    FONT font(0);
    font.mapMode = FONT::kMapGlyphOrder;
    font.MapGlyphOrder();
    for (const std::string& n : dump.order) {
        // Several glyphs have no code; looking them up in codes then yields an empty list, and
        // they are added without a Unicode value.
        GLYPH* g = MakeGlyph(n.c_str());
        for (int32_t c : codes[n])
            g->AddUnicode(c);
        font.AddGlyph(g, 0);
    }
    // The order must be right before anything else is compared, because the lookups return indices
    // that are turned into names.
    ASSERT_EQ(font.GetGlyphCount(), static_cast<int32_t>(dump.order.size()));
    for (size_t i = 0; i < dump.order.size(); ++i)
        ASSERT_EQ(font.GetGlyph(static_cast<int32_t>(i))->name, dump.order[i]);
    EXPECT_EQ(CheckFont(font), "");

    // Turns a failed lookup into a name that no glyph has, so it shows up as a mismatch and not as
    // a read through a bad index.
    auto nameOf = [&](int32_t g) { return g >= 0 && font.GetGlyph(g) ? std::string(font.GetGlyph(g)->name) : "<none>"; };
    // By scanning the glyphs.
    for (const auto& [c, n] : dump.map)
        ASSERT_EQ(nameOf(font.FindGlyphByUnicode(c)), n) << std::hex << c;

    // Through the code map of the whole range.
    font.BuildCodeMap(0, 0xFFFF, nullptr);
    EXPECT_EQ(CheckFont(font), "");
    int32_t supplementary = 0;
    // Each code is now looked up by different routes that have to agree. The slot map was built
    // for 0 to 0xFFFF, so higher codes skip that route but still go through the others.
    for (const auto& [c, n] : dump.map) {
        if (c <= 0xFFFF) {
            ASSERT_EQ(nameOf(font.GlyphForSlot(c)), n) << std::hex << c;
        } else {
            ++supplementary;
        }
        if (c >= 256) {
            ASSERT_EQ(nameOf(font.GlyphForCharCode(c)), n) << std::hex << c;
        }
        // Repeats the scan from above now that a code map exists, since the map must not change
        // the answer.
        ASSERT_EQ(nameOf(font.FindGlyphByUnicode(c)), n) << std::hex << c;
        char text[24];
        std::snprintf(text, sizeof text, "\\u%X", static_cast<unsigned>(c));
        int32_t out[2];
        // There is room for two glyphs although one is expected: an escape that ended too early
        // would leave characters over and show as a count of 2.
        ASSERT_EQ(TextToGlyphs(out, 2, text, font, nullptr, -1), 1) << text;
        ASSERT_EQ(nameOf(out[0]), n) << text;
    }
    // Proves that the dump has codes above 0xFFFF, so the branch for them really ran.
    EXPECT_GT(supplementary, 0);
}

// The script collects the glyph names from the AFM files and prints each with the code points that
// fontTools assigns to it. A name without any prints alone on its line.
TEST(FontReference, GenerateUnicodesMatchesAdobeGlyphList)
{
    StandardNames names;
    const std::string out = RunPython(R"py(
import glob, re
from fontTools import agl
names = set()
for f in sorted(glob.glob('/usr/share/fonts/type1/urw-base35/*.afm')):
    for line in open(f, encoding='latin-1'):
        m = re.search(r';\s*N\s+(\S+)\s*;', line)
        if m:
            names.add(m.group(1))
for n in sorted(names):
    print(n, ' '.join('%X' % ord(ch) for ch in agl.toUnicode(n)))
)py");
    ASSERT_FALSE(out.empty()) << "python3-fonttools and fonts-urw-base35 are needed";
    // Keeps the order of the output; glyph i of the font is made from entry i, and the comparison
    // relies on that.
    std::vector<std::string> glyphNames;
    std::map<std::string, std::vector<int32_t>> expected;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, hex;
        fields >> name;
        glyphNames.push_back(name);
        while (fields >> hex)
            expected[name].push_back(static_cast<int32_t>(std::stol(hex, nullptr, 16)));
    }
    ASSERT_GT(glyphNames.size(), 1000u);

    FONT font(0);
    for (const std::string& n : glyphNames)
        font.glyphs.push_back(MakeGlyph(n.c_str()));
    font.GenerateUnicodes(0, nullptr);

    // Names that agl gives the same code share it: exactly one of them keeps it.
    std::map<int32_t, std::vector<std::string>> byCode;
    // Only names with a single code can compete for it, so names for sequences are left out of the
    // groups.
    for (const auto& [n, c] : expected)
        if (c.size() == 1)
            byCode[c[0]].push_back(n);
    int32_t compared = 0;
    for (size_t i = 0; i < glyphNames.size(); ++i) {
        const GLYPH* g = font.GetGlyph(static_cast<int32_t>(i));
        const auto& want = expected[glyphNames[i]];
        const int32_t first = g->GetUnicodeCount() ? g->GetUnicode(0) : -1;
        // A name that stands for no code point or for several, such as a ligature spelled out in
        // letters, must be left without a code.
        if (want.size() != 1) {
            EXPECT_EQ(first, -1) << glyphNames[i];
            continue;
        }
        const auto& sharers = byCode[want[0]];
        if (sharers.size() == 1) {
            EXPECT_EQ(first, want[0]) << glyphNames[i];
            ++compared;
            continue;
        }
        // Counts the glyphs of the group that hold the code. One is required, but which one is
        // left open, since agl gives no preference among them.
        int32_t holders = 0;
        for (const std::string& s : sharers) {
            int32_t k = -1;
            font.FindGlyph(s.c_str(), k, 0);
            holders += font.GetGlyph(k)->GetUnicode(0) == want[0] && font.GetGlyph(k)->GetUnicodeCount() > 0;
        }
        EXPECT_EQ(holders, 1) << glyphNames[i];
        // A glyph that lost the shared code must have none at all, not some other one.
        EXPECT_TRUE(first == want[0] || first == -1) << glyphNames[i];
    }
    // Only names with a code of their own are counted, so this shows that enough direct
    // comparisons took place.
    EXPECT_GT(compared, 800);
}
