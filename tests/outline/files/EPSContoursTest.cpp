#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "outline/engine/CONTOUR.h"
#include "outline/font/FONT.h"
#include "tests/common/RunCommand.h"
#include "outline/files/EPSContours.h"

namespace {

const char* const kHead = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 100 100\n%%EndProlog\n";

std::unique_ptr<CONTOUR> Import(const std::string& text, int32_t size = 0, EPSImportInfo* info = nullptr)
{
    std::stringbuf buffer(text);
    return std::unique_ptr<CONTOUR>(ImportEPSContours(&buffer, 1, size, info));
}

struct Node
{
    uint16_t header;
    std::vector<SPOINT> points;
};

std::vector<Node> Nodes(const CONTOUR& c)
{
    std::vector<Node> out;
    for (int32_t i = 0; i < c.count; ++i) {
        const uint8_t* n = c.GetNode(i);
        Node node{::Node::Header(n), {}};
        for (int32_t j = 0; j < ::Node::Points(n); ++j)
            node.points.push_back(::Node::GetPoint(n, c.masters, j, 0));
        out.push_back(node);
    }
    return out;
}

bool Is(const Node& n, uint16_t header, std::vector<std::pair<int, int>> pts)
{
    if (n.header != header || n.points.size() != pts.size())
        return false;
    for (size_t i = 0; i < pts.size(); ++i)
        if (n.points[i].x != pts[i].first || n.points[i].y != pts[i].second)
            return false;
    return true;
}

std::string Export(const CONTOUR& c)
{
    std::stringbuf out(std::ios_base::out);
    EXPECT_EQ(WriteContourEPS(&out, nullptr, &c, 0), 1);
    return out.str();
}

TEST(EPSContours, ReadsTheDialectsOperators)
{
    // File units times ten at size 0; lower case marks a smooth point.
    auto c = Import(std::string(kHead) + "0 0 m 10 0 L 10 10 l 1 2 3 4 5 6 c 7 8 9 10 11 12 C 1 1 2 2 v 3 3 4 4 y f\n");
    ASSERT_TRUE(c);
    auto n = Nodes(*c);
    ASSERT_EQ(n.size(), 7u);
    EXPECT_TRUE(Is(n[0], NODE_MOVE, {{0, 0}}));
    EXPECT_TRUE(Is(n[1], NODE_LINE, {{100, 0}}));
    EXPECT_TRUE(Is(n[2], NODE_LINE | kNodeSmooth, {{100, 100}}));
    EXPECT_TRUE(Is(n[3], NODE_CURVE | kNodeSmooth, {{50, 60}, {10, 20}, {30, 40}}));
    EXPECT_TRUE(Is(n[4], NODE_CURVE, {{110, 120}, {70, 80}, {90, 100}}));
    // v: the first control is the current point; y: the second is the end.
    EXPECT_TRUE(Is(n[5], NODE_CURVE | kNodeSmooth, {{20, 20}, {110, 120}, {10, 10}}));
    EXPECT_TRUE(Is(n[6], NODE_CURVE | kNodeSmooth, {{40, 40}, {30, 30}, {40, 40}}));
}

TEST(EPSContours, PaintsMarksAndDiscards)
{
    // F keeps the open mark, f clears it, n drops the path, * too.
    auto c = Import(std::string(kHead) + "0 0 m 1 0 L F 2 2 m 3 2 L f 5 5 m 6 6 L n 7 7 m 8 8 L * 9 9 m 9 8 L S\n");
    ASSERT_TRUE(c);
    auto n = Nodes(*c);
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[0].header, NODE_MOVE | kContourMark);
    EXPECT_EQ(n[2].header, NODE_MOVE);
    EXPECT_EQ(n[4].header, NODE_MOVE | kContourMark);
    // A path never painted is lost; "cp" clears the mark before an open paint.
    auto d = Import(std::string(kHead) + "0 0 m 1 0 L cp B 4 4 m 5 5 L\n");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->count, 2);
    EXPECT_EQ(Nodes(*d)[0].header, NODE_MOVE | kContourMark);
    // s leaves the mark in a file of short names only.
    auto e = Import(std::string(kHead) + "0 0 mo 1 0 li s 3 3 m 4 4 L s\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(Nodes(*e)[0].header, NODE_MOVE | kContourMark);
    EXPECT_EQ(Nodes(*e)[2].header, NODE_MOVE | kContourMark);
    auto f = Import(std::string(kHead) + "0 0 m 1 0 L s\n");
    ASSERT_TRUE(f);
    EXPECT_EQ(Nodes(*f)[0].header, NODE_MOVE);
}

TEST(EPSContours, ScaleTranslateAndStack)
{
    auto c = Import(std::string(kHead) + "2 2 scale 1 2 translate 1 1 m 2 1 l f\n");
    ASSERT_TRUE(c);
    EXPECT_TRUE(Is(Nodes(*c)[0], NODE_MOVE | 0, {{40, 60}}));
    // An unknown operator drops the numbers before it.
    auto d = Import(std::string(kHead) + "1 2 3 4 foo 5 6 m 7 8 l f\n");
    ASSERT_TRUE(d);
    EXPECT_TRUE(Is(Nodes(*d)[0], NODE_MOVE, {{50, 60}}));
    // Beyond 100 numbers the operator uses the 99th and 100th.
    std::string many;
    for (int i = 1; i <= 120; ++i)
        many += std::to_string(i) + " ";
    auto e = Import(std::string(kHead) + many + "m 0 0 l f\n");
    ASSERT_TRUE(e);
    EXPECT_TRUE(Is(Nodes(*e)[0], NODE_MOVE, {{990, 1000}}));
}

TEST(EPSContours, RefusesBrokenFiles)
{
    const std::string cases[] = {
        "0 0 m 1 1 l f\n",                                               // no header
        "%!PS-Adobe-3.0\n%%EndProlog\n0 0 m f\n",                        // no box
        "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 m\n%%EndProlog\n",         // three numbers
        "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\n0 0 m 1 1 l f\n",       // no end of the prolog
        "%!PostScript\n%%BoundingBox: 0 0 1 1\n%%EndProlog\n",           // not the Adobe header
        std::string(kHead) + "0 0 m 1 2 3 4 5 c f\n",                     // five operands for six
        std::string(kHead) + "%%BeginSetup\n0 0 m 1 1 l f\n",            // no end of the setup
        std::string(kHead) + "1 1 l f\n",                                // no current point
        std::string(kHead) + "1 0.5 0 1 0 0 cm 0 0 m 1 1 l f\n",         // a slanted system
        std::string(100, ' ') + kHead + "0 0 m 1 1 l f\n",               // header too far in
    };
    for (const auto& text : cases)
        EXPECT_FALSE(Import(text)) << text;
}

TEST(EPSContours, TrailerEndsAndSetupIsSkipped)
{
    auto c = Import(std::string(kHead) + "%%BeginSetup\n9 9 m 9 8 l f\n%%EndSetup\n0 0 m 1 0 l f\n%%Trailer\n5 5 m 6 6 l f\n");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->count, 2);
    EXPECT_TRUE(Is(Nodes(*c)[0], NODE_MOVE, {{0, 0}}));
    // A file that just ends keeps what was painted.
    auto d = Import(std::string(kHead) + "0 0 m 1 0 l f 3 3 m 4");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->count, 2);
}

TEST(EPSContours, ScaleFollowsTheBoxPerImport)
{
    EPSImportInfo info;
    auto big = Import("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 5000 10\n%%EndProlog\n5000 0 m 0 10 l f\n", 0, &info);
    ASSERT_TRUE(big);
    EXPECT_EQ(info.scale, 6.0);
    EXPECT_TRUE(Is(Nodes(*big)[0], NODE_MOVE, {{30000, 0}}));
    // The next small file is read at ten units a point again.
    auto small = Import(std::string(kHead) + "10 0 m 0 10 l f\n", 0, &info);
    ASSERT_TRUE(small);
    EXPECT_EQ(info.scale, 10.0);
    EXPECT_TRUE(Is(Nodes(*small)[0], NODE_MOVE, {{100, 0}}));
    // A size scales the box height to it about the box's corner.
    auto sized = Import("%!PS-Adobe-3.0\n%%BoundingBox: 10 20 60 70\n%%EndProlog\n10 20 m 60 70 l f\n", 1000);
    ASSERT_TRUE(sized);
    EXPECT_TRUE(Is(Nodes(*sized)[1], NODE_LINE | kNodeSmooth, {{1000, 1000}}));
    // Coordinates beyond 16 bits are held at the edge.
    auto far = Import(std::string(kHead) + "1e9 -1e9 m 0 0 l f\n");
    ASSERT_TRUE(far);
    EXPECT_TRUE(Is(Nodes(*far)[0], NODE_MOVE, {{32767, -32768}}));
}

TEST(EPSContours, ReadsPlainPostScriptAndPageContentNames)
{
    // The long names of plain PostScript, and a page content stream in a
    // scaled system, as converters write them.
    auto c = Import(std::string(kHead) + "gsave newpath 10 0 moveto 20 0 lineto 20 10 10 10 10 0 curveto closepath fill grestore\n");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->count, 3);
    EXPECT_TRUE(Is(Nodes(*c)[2], NODE_CURVE | kNodeSmooth, {{100, 0}, {200, 100}, {100, 100}}));
    auto d = Import(std::string(kHead) + "q 0.1 0 0 0.1 5 0 cm 0 G 100 0 m 200 0 l 200 100 l h f Q 1 1 m 2 2 l f\n");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->count, 5);
    EXPECT_TRUE(Is(Nodes(*d)[0], NODE_MOVE, {{150, 0}}));
    EXPECT_TRUE(Is(Nodes(*d)[3], NODE_MOVE, {{10, 10}}));
}

TEST(EPSContours, ExportWritesTheDialectAndReadsBack)
{
    auto c = Import(std::string(kHead) + "0 0 m 10 0 l 10 10 L 5 15 0 15 0 10 c 0 5 0 2 0 0 C f 20 20 m 30 20 L S\n");
    ASSERT_TRUE(c);
    const std::string text = Export(*c);
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Kerovia\n%%Title:\n%%CreationDate: Fri Jun 23 18:43:07 1995\n"
                         "%%BoundingBox: 0 0 300 200\n%%HiResBoundingBox: 0.00 0.00 300.00 200.00\n%%EndComments\n",
                         0),
              0u)
        << text;
    const auto body = text.substr(text.find("0 A  *u 0 O 0 g\n0 D\n"));
    EXPECT_EQ(body, "0 A  *u 0 O 0 g\n0 D\n"
                    "0.00 0.00 m\n100.00 0.00 l\n100.00 100.00 l\n50.00 150.00 0.00 150.00 0.00 100.00 c\n"
                    "0.00 50.00 0.00 20.00 0.00 0.00 C\nf\n1 D\n"
                    "200.00 200.00 m\n300.00 200.00 l\nS\n"
                    "*U\n%%PageTrailer\nshowpage\n%%Trailer\nend\n%%EOF\n");
    // Read back, the points come at ten times the written numbers.
    auto back = Import(text);
    ASSERT_TRUE(back);
    auto n = Nodes(*back);
    auto m = Nodes(*c);
    ASSERT_EQ(n.size(), m.size());
    for (size_t i = 0; i < n.size(); ++i) {
        EXPECT_EQ(n[i].header & 0xFF, m[i].header & 0xFF) << i;
        EXPECT_EQ(n[i].points[0].x, m[i].points[0].x * 10) << i;
    }
}

TEST(EPSContours, BoundingBoxIsWholePointsAroundWhatGhostscriptDraws)
{
    // 2048 units per em: the points scale by 1000 / 2048 to fractions.
    auto c = Import(std::string(kHead) + "0.3 0.7 m 100 0.7 l 70.1 70.1 l f\n");
    ASSERT_TRUE(c);
    FONT font(1);
    font.info.unitsPerEm = 2048;
    std::stringbuf out(std::ios_base::out);
    ASSERT_EQ(WriteContourEPS(&out, &font, c.get(), 0), 1);
    const std::string text = out.str();
    EXPECT_NE(text.find("\n%%BoundingBox: 1 3 489 343\n%%HiResBoundingBox: 1.46 3.42 488.28 342.29\n"),
              std::string::npos)
        << text;
    const auto path = std::filesystem::temp_directory_path() / ("pm_eps_bbox_" + std::to_string(::getpid()) + ".eps");
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string drawn;
    ASSERT_EQ(pmtest::RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox '" + path.string() + "' 2>&1", &drawn), 0);
    std::filesystem::remove(path);
    const size_t at = drawn.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos) << drawn;
    int llx = 0, lly = 0, urx = 0, ury = 0;
    ASSERT_EQ(std::sscanf(drawn.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &llx, &lly, &urx, &ury), 4) << drawn;
    EXPECT_GE(llx, 1);
    EXPECT_GE(lly, 3);
    EXPECT_LE(urx, 489);
    EXPECT_LE(ury, 343);
    EXPECT_GT(urx, 480);
}

TEST(EPSContours, ExportClosesWithALineOnlyWhenNeeded)
{
    CONTOUR open(1);
    auto c = Import(std::string(kHead) + "0 0 m 10 0 l 10 10 l f\n");
    ASSERT_TRUE(c);
    const std::string text = Export(*c);
    EXPECT_NE(text.find("100.00 100.00 l\n0.00 0.00 l\nf\n"), std::string::npos) << text;
    EXPECT_EQ(WriteContourEPS(nullptr, nullptr, c.get(), 0), 0);
    std::stringbuf sink;
    EXPECT_EQ(WriteContourEPS(&sink, nullptr, &open, 0), 0);
    EXPECT_EQ(WriteContourEPS(&sink, nullptr, nullptr, 0), 0);
}

TEST(EPSContours, MoveToOriginCountsCurveExtremes)
{
    auto c = Import(std::string(kHead) + "10 10 m 20 0 30 0 40 10 c f\n");
    ASSERT_TRUE(c);
    MoveContourToOrigin(c.get());
    // The curve dips to y 25 (units of the contour) below its points.
    auto n = Nodes(*c);
    EXPECT_TRUE(Is(n[0], NODE_MOVE, {{0, 75}}));
}

} // namespace
