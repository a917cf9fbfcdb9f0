// Automatic hinting of DejaVu Sans's o, n, m and H, compiled into a font and
// hinted by FreeType: at 9 to 24 pixels per em every stem of the glyphs'
// stem hints stays at least a pixel wide, and m keeps three stems of one width and two
// counters of one width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HintCompiler.h"
#include "HintTestSupport.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/hinting/AutoHint.h"
#include "outline/hinting/TTH_TYPED_COMMANDS.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/glyfTABLE.h"
#include "tests/outline/engine/OutlineTestSupport.h"

using namespace hintft;

namespace {

constexpr int32_t kFirstSize = 9;
constexpr int32_t kLastSize = 24;

// The glyphs of the names, read by the sfnt reader: one point per node in the
// order the simulator numbers them, and the advance.
std::map<std::string, std::unique_ptr<GLYPH>> DejaVuGlyphs(const std::set<std::string>& names)
{
    std::map<std::string, std::unique_ptr<GLYPH>> out;
    const std::vector<uint8_t> bytes = outlinetest::ReadFile(outlinetest::DejaVuSansPath());
    if (bytes.empty())
        return out;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    TTF font;
    font.SetInput(&stream);
    font.ReadFont();
    const auto outlines = outlinetest::LoadTrueTypeOutlines(outlinetest::DejaVuSansPath());
    for (int32_t i = 0; i < font.GetGlyphCount() && i < static_cast<int32_t>(outlines.size()); ++i) {
        TTGLYPH* t = font.GetGlyph(i);
        if (t == nullptr || names.count(t->GetName()) == 0)
            continue;
        auto g = std::make_unique<GLYPH>(1);
        g->Copy(*outlines[static_cast<size_t>(i)]);
        g->SetName(t->GetName().c_str(), 0);
        g->advances[0].x = static_cast<int16_t>(t->advanceWidth);
        out[t->GetName()] = std::move(g);
    }
    return out;
}

Contours ContoursOf(const GLYPH& g)
{
    Contours c;
    for (int32_t i = 0; i < g.count; ++i) {
        const uint8_t* n = g.GetNode(i);
        if (n[0] == NODE_MOVE)
            c.emplace_back();
        const SPOINT p = Node::GetPoint(n, 1, 0, 0);
        c.back().push_back(Pt{p.x, p.y, n[0] != NODE_QCURVE});
    }
    return c;
}

// The font's zones from its blue values (the first pair the baseline's
// overshoot below, the others the heights with their overshoots above) and
// its stems from the commonest stem widths of the glyphs' stem hints.
void ZonesAndStems(FONT& font)
{
    font.ComputeAlignmentZones();
    const MASTERVALUES& v = font.masterValues[0];
    for (int32_t i = 0; i + 1 < font.info.blueCounts[0]; i += 2) {
        // A bottom zone reaches down from its position, a top zone up.
        const auto low = static_cast<int16_t>(v.Value(MASTERVALUES::kBlueValues, i));
        const auto high = static_cast<int16_t>(v.Value(MASTERVALUES::kBlueValues, i + 1));
        ZONE z;
        z.position = i == 0 ? high : low;
        z.width = static_cast<int16_t>(high - low);
        (i == 0 ? font.tt.bottomZones : font.tt.topZones).push_back(z);
    }
    // The commonest width of each direction (ghosts left out).
    for (int32_t d = 1; d <= 2; ++d) {
        std::map<int32_t, int32_t> widths;
        for (const GLYPH* g : font.glyphs)
            if (g->hints != nullptr)
                for (const ITEM4A& stem : g->hints->Fixed(d))
                    if (stem.b != -20 && stem.b != -21)
                        ++widths[std::abs(stem.b)];
        if (widths.empty())
            continue;
        const auto common = std::max_element(widths.begin(), widths.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        (d == 1 ? font.tt.horizontalStems : font.tt.verticalStems).emplace_back(static_cast<int16_t>(common->first), 2048);
    }
}

// The x positions of the vertical stems of m at the baseline: the on-curve
// points at y 0, sorted, give the stems' edges in pairs (left, right).
std::vector<int32_t> BaselinePoints(const GLYPH& g)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < g.count; ++i) {
        const uint8_t* n = g.GetNode(i);
        if (n[0] != NODE_QCURVE && Node::GetPoint(n, 1, 0, 0).y == 0)
            out.push_back(i);
    }
    std::sort(out.begin(), out.end(), [&g](int32_t a, int32_t b) {
        return Node::GetPoint(g.GetNode(a), 1, 0, 0).x < Node::GetPoint(g.GetNode(b), 1, 0, 0).x;
    });
    return out;
}

} // namespace

TEST(AutoHintFreeType, DejaVuStemsStayAPixelWideAndMStaysSymmetric)
{
    // x and O give the font its heights and overshoots.
    auto glyphs = DejaVuGlyphs({"o", "n", "m", "H", "x", "O"});
    ASSERT_EQ(glyphs.size(), 6u) << outlinetest::DejaVuSansPath() << " (fonts-dejavu-core)";
    auto font = MakeHintFont(2048);
    font->info.unitsPerEm = 2048;
    for (auto& [name, g] : glyphs)
        font->glyphs.push_back(new GLYPH(g.get()));
    font->AutoHintMaster(0);
    ZonesAndStems(*font);
    ASSERT_FALSE(font->tt.bottomZones.empty());
    ASSERT_FALSE(font->tt.topZones.empty());
    ASSERT_FALSE(font->tt.verticalStems.empty());

    for (GLYPH* g : font->glyphs) {
        if (std::string(g->name) == "x" || std::string(g->name) == "O")
            continue;
        SCOPED_TRACE(g->name);
        TTH_INTERPRETER in;
        in.SetFontAndGlyph(g, font.get());
        const bool m = std::string(g->name) == "m";
        in.AutoHint(g, 10u | (m ? static_cast<uint32_t>(kAutoHintThreeStems) : 0u));
        ASSERT_GT(in.GetCount(), 0);
        // The program as the glyph keeps it (in its canonical order).
        ASSERT_EQ(in.StoreProgram(g), 1);
        TTH_INTERPRETER stored;
        stored.SetFontAndGlyph(g, font.get());
        ASSERT_EQ(stored.LoadProgram(), 1);
        ASSERT_EQ(stored.GetCount(), in.GetCount());
        // The glyph's stems as node pairs (one-edge hints left out).
        std::vector<NodePair> yStems, xStems;
        StemsToNodePairs(*g, yStems, xStems);
        std::erase_if(yStems, [](const NodePair& p) { return p.second < 0; });
        std::erase_if(xStems, [](const NodePair& p) { return p.second < 0; });
        EXPECT_FALSE(xStems.empty() && yStems.empty());

        Compiler compiler;
        compiler.Compile(stored, *font);
        const auto hinted = FreeTypePoints(ContoursOf(*g), g->advances[0].x, compiler);
        ASSERT_EQ(hinted.size(), static_cast<size_t>(kLastSize - kFirstSize + 1));
        for (const auto& row : hinted) {
            const int32_t size = row[0];
            ASSERT_EQ(static_cast<int32_t>(row.size()), 1 + 2 * g->count);
            auto x = [&row](int32_t i) { return row[static_cast<size_t>(1 + 2 * i)]; };
            auto y = [&row](int32_t i) { return row[static_cast<size_t>(2 + 2 * i)]; };
            for (auto [a, b] : xStems)
                EXPECT_GE(std::abs(x(b) - x(a)), 64) << "stem " << a << "-" << b << " at " << size;
            for (auto [a, b] : yStems)
                EXPECT_GE(std::abs(y(b) - y(a)), 64) << "stem " << a << "-" << b << " at " << size;
            if (m) {
                const std::vector<int32_t> edges = BaselinePoints(*g);
                ASSERT_EQ(edges.size(), 6u);
                auto at = [&](int32_t k) { return x(edges[static_cast<size_t>(k)]); };
                EXPECT_EQ(at(1) - at(0), at(3) - at(2)) << "stems at " << size;
                EXPECT_EQ(at(1) - at(0), at(5) - at(4)) << "stems at " << size;
                EXPECT_EQ(at(2) - at(1), at(4) - at(3)) << "counters at " << size;
                EXPECT_GE(at(1) - at(0), 64) << size;
            }
        }
    }
}
