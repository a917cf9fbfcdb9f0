// What reading a ZNB file does once its records are read: the path, the
// TrueType values at the font's units per em, quadratic pieces joined to
// cubic ones, and the TrueType stem lists' defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "outline/font/MASTERVALUES.h"
#include "sfnt/TTF_FILE.h"

namespace {

// Writes the font into a memory file and reads that file back, so each test sees the font after
// the reader's closing steps. The checks are EXPECT because a gtest ASSERT needs a function
// returning void. The caller owns the font returned.
std::unique_ptr<FONT> RoundTrip(FONT& font)
{
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    EXPECT_EQ(w.WriteFont(&font, nullptr), 1);
    TTF_FILE_RAM in(ram.GetBuffer(), ram.Size());
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    EXPECT_EQ(reader.ReadFont(raw, nullptr, 0), 1);
    return std::unique_ptr<FONT>(raw);
}

void Append(GLYPH& g, uint8_t kind, std::initializer_list<SPOINT> points)
{
    // Two header bytes and up to three points of four bytes each, 14 bytes for one master.
    uint8_t node[2 + 4 * 3] = {};
    Node::SetHeader(node, kind);
    int32_t j = 0;
    for (SPOINT p : points)
        Node::SetPoint(node, 1, j++, 0, p);
    ASSERT_NE(g.AppendNode(node), nullptr);
}

TEST(ZNBFontFinish, AQuadraticOffCurveNodeBeforeACubicGetsAnOnCurveNode)
{
    FONT font(1);
    auto* g = new GLYPH(1);
    g->SetName("q", 0);
    Append(*g, NODE_MOVE, {{0, 0}});
    Append(*g, NODE_QCURVE, {{101, 300}});
    // A curve node lists its end point first, here (600, 0), and then its two control points.
    Append(*g, NODE_CURVE, {{600, 0}, {200, 401}, {500, 350}});
    Append(*g, NODE_QCURVE, {{700, -50}});
    Append(*g, NODE_LINE, {{0, 0}});
    g->hints = new GLYPHHINTS(1);
    // The pair names the curve by its node index, 2. Joining the pieces inserts one node before
    // the curve, so after reading the pair must name node 3, while node 0 stays where it is.
    g->hints->verticalPairs.push_back(NODEPAIR{0, 2});
    font.glyphs = {g};
    auto back = RoundTrip(font);
    const GLYPH* r = back->GetGlyph(0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->count, 6);
    const uint8_t kinds[] = {NODE_MOVE, NODE_QCURVE, NODE_LINE, NODE_CURVE, NODE_QCURVE, NODE_LINE};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(r->GetNode(i)[0], kinds[i]) << i;
    // Halfway between (101, 300) and the first control point (200, 401),
    // halves rounded down.
    const SPOINT joint = Node::GetPoint(r->GetNode(2), 1, 0, 0);
    // The sums are 101 + 200 = 301 and 300 + 401 = 701, so the exact middle is (150.5, 350.5).
    EXPECT_EQ(joint.x, 150);
    EXPECT_EQ(joint.y, 350);
    EXPECT_EQ(Node::GetPoint(r->GetNode(3), 1, 0, 0).x, 600);
    ASSERT_NE(r->hints, nullptr);
    ASSERT_EQ(r->hints->verticalPairs.size(), 1u);
    EXPECT_EQ(r->hints->verticalPairs[0].first, 0);
    EXPECT_EQ(r->hints->verticalPairs[0].second, 3);
}

TEST(ZNBFontFinish, TrueTypeValuesOfOtherUnitsAreScaledToTheFont)
{
    FONT font(1);
    font.info.unitsPerEm = 1000;
    font.tt.unitsPerEm = 2048;
    font.tt.typoAscender = 1638;
    font.tt.typoDescender = -410;
    auto back = RoundTrip(font);
    // The units become 1000 and the values follow by 1000 / 2048: 1638 gives 799.8, rounded to
    // 800, and -410 gives -200.2, rounded to -200.
    EXPECT_EQ(back->tt.unitsPerEm, 1000);
    EXPECT_EQ(back->tt.typoAscender, 800);
    EXPECT_EQ(back->tt.typoDescender, -200);

    // Values at the font's units are left alone.
    font.tt.unitsPerEm = 1000;
    font.tt.typoAscender = 777;
    EXPECT_EQ(RoundTrip(font)->tt.typoAscender, 777);
}

TEST(ZNBFontFinish, StemListsTakeTheirDefaults)
{
    struct Case
    {
        const char* what;
        std::vector<int16_t> horizontal; // widths of the stems written, or none
        std::vector<int16_t> vertical;
        std::vector<std::string> horizontalNames; // after reading
        std::vector<int16_t> horizontalWidths;
        std::vector<std::string> verticalNames;
        std::vector<int16_t> verticalWidths;
    };
    // A list is filled from the snaps when it is empty or when its widths are all 0. One width
    // above 0 keeps the whole list, as 120 and 0 show. Zero-width stems are filled in order: three
    // stems and two snaps leave the third with its name s2 and width 0. The name prefixes differ
    // between the two ways of filling.
    const Case cases[] = {
        {"empty lists take the stem snaps", {}, {}, {"Y: 80", "Y: 96"}, {80, 96}, {"X: 70"}, {70}},
        {"widths of 0 take the snaps", {0, 0, 0}, {0}, {"X: 80", "X: 96", "s2"}, {80, 96, 0}, {"Y: 70"}, {70}},
        {"stems with widths stay", {120, 0}, {44}, {"s0", "s1"}, {120, 0}, {"s0"}, {44}},
    };
    for (const Case& c : cases) {
        FONT font(1);
        font.info.unitsPerEm = 1000;
        font.tt.unitsPerEm = 1000;
        // The counts say how many of the snap values set below are in use.
        font.info.blueCounts[MASTERVALUES::kStemSnapH] = 2;
        font.info.blueCounts[MASTERVALUES::kStemSnapV] = 1;
        MASTERVALUES* m = font.GetMasterHinting(0);
        m->Value(MASTERVALUES::kStemSnapH, 0) = 80;
        m->Value(MASTERVALUES::kStemSnapH, 1) = 96;
        m->Value(MASTERVALUES::kStemSnapV, 0) = 70;
        auto fill = [](std::vector<STEM>& list, const std::vector<int16_t>& widths) {
            list.clear();
            for (int16_t w : widths) {
                STEM s;
                s.width = w;
                s.name = "s" + std::to_string(list.size());
                list.push_back(s);
            }
        };
        fill(font.tt.horizontalStems, c.horizontal);
        fill(font.tt.verticalStems, c.vertical);
        auto back = RoundTrip(font);
        auto check = [&](const std::vector<STEM>& list, const std::vector<std::string>& names,
                         const std::vector<int16_t>& widths) {
            // Stops this check before names and widths are indexed past their end; the test itself
            // goes on.
            ASSERT_EQ(list.size(), names.size()) << c.what;
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(list[i].name, names[i]) << c.what << " " << i;
                EXPECT_EQ(list[i].width, widths[i]) << c.what << " " << i;
                // The 6-pixel threshold: ceil(units x 11 / (2 x width)).
                const int16_t expected = widths[i] == 0 ? 0 : static_cast<int16_t>((11000 + 2 * widths[i] - 1) / (2 * widths[i]));
                // The formula gives the size at which the width reaches 5.5 pixels. For width 80
                // it is 11000 / 160 = 68.75, so 69. Width 0 is kept apart, as it would divide by
                // zero.
                EXPECT_EQ(list[i].thresholds[4], expected) << c.what << " " << i;
            }
        };
        check(back->tt.horizontalStems, c.horizontalNames, c.horizontalWidths);
        check(back->tt.verticalStems, c.verticalNames, c.verticalWidths);
    }
}

TEST(ZNBFontFinish, AFileReadByPathKeepsItsPath)
{
    // mkdtemp writes the real folder name over the X letters, so this must be a writable array.
    char pattern[] = "/tmp/znbfinishXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path file = std::filesystem::path(pattern) / "a.znb";
    FONT font(1);
    {
        ZNBWriter w(file);
        ASSERT_EQ(w.WriteFont(&font, nullptr), 1);
        // Close is what puts the file at its path, so it must come before the reader opens it.
        ASSERT_TRUE(w.Close());
    }
    ZNBReader reader(file);
    FONT* raw = nullptr;
    ASSERT_EQ(reader.ReadFont(raw, nullptr, 0), 1);
    std::unique_ptr<FONT> back(raw);
    EXPECT_EQ(back->sourceFile, file.string());
    std::filesystem::remove_all(pattern);
}

} // namespace
