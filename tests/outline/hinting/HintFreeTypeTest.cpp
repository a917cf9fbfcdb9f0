// The simulator against FreeType's TrueType interpreter: small fonts built
// with fontTools carry the instructions that do what each visual command
// does; FreeType hints them (classic interpreter) and every outline point
// must land where the simulator puts it, at 9 to 24 pixels per em.
//
// At 2048 units per em with coordinates on multiples of 32 units, scaling is
// exact in 26.6 for every size: the two sides round exact halves of a scaled
// coordinate differently (the simulator halves down, FreeType away from
// zero), and that is not what these tests compare.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HintTestSupport.h"
#include "outline/hinting/TTH_INTERPRETER.h"
#include "outline/hinting/TTH_TYPED_COMMANDS.h"

namespace fs = std::filesystem;

namespace {

struct Pt
{
    int16_t x, y;
    bool on;
};
using Contours = std::vector<std::vector<Pt>>;

// The TrueType instructions of a visual program.
class Compiler
{
public:
    std::vector<uint8_t> bytes;

    void Compile(const TTH_INTERPRETER& in)
    {
        for (int32_t i = 0; i < in.GetCount(); ++i)
            if (in.GetCommand(i)->type < TTH_FINALDELTAH)
                Command(*in.GetCommand(i));
        bytes.push_back(0x30); // IUP[y]
        bytes.push_back(0x31); // IUP[x]
        for (int32_t i = 0; i < in.GetCount(); ++i)
            if (in.GetCommand(i)->type >= TTH_FINALDELTAH)
                Command(*in.GetCommand(i));
    }

private:
    void Push(std::vector<int32_t> values)
    {
        bytes.push_back(0x41); // NPUSHW
        bytes.push_back(static_cast<uint8_t>(values.size()));
        for (int32_t v : values) {
            bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        }
    }
    void RoundState(int32_t mode)
    {
        switch (mode) {
        case kRoundDown: bytes.push_back(0x7D); break;       // RDTG
        case kRoundUp: bytes.push_back(0x7C); break;         // RUTG
        case kRoundHalfGrid: bytes.push_back(0x19); break;   // RTHG
        case kRoundDoubleGrid: bytes.push_back(0x3D); break; // RTDG
        default: bytes.push_back(0x18); break;               // RTG
        }
    }
    // Rounds the point's position by the mode (MDAP), or only touches it.
    void Place(int32_t point, int32_t mode)
    {
        if (mode >= 0)
            RoundState(mode);
        Push({point});
        bytes.push_back(mode >= 0 ? 0x2F : 0x2E);
    }
    void Command(const TTH_COMMAND& c)
    {
        const int32_t* p = c.parameters;
        bytes.push_back(c.IsHorizontal() ? 0x01 : 0x00); // SVTCA
        switch (c.type) {
        case TTH_ALIGNH:
        case TTH_ALIGNV: Place(p[0], p[1]); break;
        case TTH_SINGLELINKH:
        case TTH_SINGLELINKV:
            ASSERT_TRUE(p[2] == -1 || p[2] == -2);
            RoundState(kRoundGrid);
            Push({p[0]});
            bytes.push_back(0x10); // SRP0
            Push({p[1]});
            bytes.push_back(p[2] == -1 ? 0xC0 : 0xCC); // MDRP, exact or rounded at least one pixel
            if (p[3] >= 0)
                Place(p[1], p[3]);
            break;
        case TTH_INTERPOLATEH:
        case TTH_INTERPOLATEV:
            Push({p[1]});
            bytes.push_back(0x11); // SRP1
            Push({p[2]});
            bytes.push_back(0x12); // SRP2
            Push({p[0]});
            bytes.push_back(0x39); // IP
            if (p[3] >= 0)
                Place(p[0], p[3]);
            break;
        default: {
            // A delta: one DELTAP1 entry (base 9, eighths) per size of its range.
            ASSERT_TRUE(p[1] != 0 && p[1] >= -8 && p[1] <= 8);
            std::vector<int32_t> args;
            int32_t n = 0;
            for (int32_t size = std::max(p[2], 9); size <= std::min(p[3], 24); ++size, ++n) {
                args.push_back(((size - 9) << 4) | (p[1] < 0 ? p[1] + 8 : p[1] + 7));
                args.push_back(p[0]);
            }
            if (n == 0)
                break;
            args.push_back(n);
            Push(args);
            bytes.push_back(0x5D); // DELTAP1
            break;
        }
        }
    }
};

std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

// FreeType's hinted points per size (26.6), from the helper script.
std::vector<std::vector<int32_t>> FreeTypePoints(const Contours& contours, int16_t advance, const std::vector<uint8_t>& program)
{
    const fs::path dir = fs::temp_directory_path() / ("pm-hintft-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream recipe(dir / "recipe.txt");
        recipe << "upem 2048\nadvance " << advance << "\nprogram ";
        char hex[3];
        for (uint8_t b : program) {
            std::snprintf(hex, sizeof hex, "%02X", b);
            recipe << hex;
        }
        recipe << "\nppems";
        for (int32_t s = 9; s <= 24; ++s)
            recipe << ' ' << s;
        recipe << '\n';
        for (const auto& c : contours) {
            for (const Pt& p : c)
                recipe << p.x << ',' << p.y << ',' << (p.on ? 1 : 0) << ' ';
            recipe << '\n';
        }
    }
    const std::string script = std::string(PM_SOURCE_DIR) + "/tests/outline/hinting/hint_freetype.py";
    const std::string out = Run("/usr/bin/python3 '" + script + "' '" + (dir / "recipe.txt").string() + "' '" + (dir / "f.ttf").string() + "' 2>&1");
    fs::remove_all(dir);
    std::vector<std::vector<int32_t>> sizes;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<int32_t> values;
        int32_t v = 0;
        while (words >> v)
            values.push_back(v);
        if (words.eof() && !values.empty())
            sizes.push_back(values);
        else
            ADD_FAILURE() << "helper said: " << line;
    }
    return sizes;
}

std::unique_ptr<GLYPH> GlyphOf(const Contours& contours, int16_t advance)
{
    auto g = MakeHintGlyph({}, advance);
    for (const auto& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            NODEBUF nb;
            SPOINT p{c[i].x, c[i].y};
            nb.Set(1, i == 0 ? NODE_MOVE : (c[i].on ? NODE_LINE : NODE_QCURVE), &p);
            g->AppendNode(nb.bytes);
        }
    return g;
}

const Contours kGlyph = {
    {{96, 0, true}, {640, 0, true}, {800, 192, false}, {800, 608, true}, {640, 800, false}, {96, 800, true}, {-64, 416, false}},
    {{288, 224, true}, {544, 224, true}, {544, 576, true}, {288, 576, true}},
    {{1024, 0, true}, {1184, 0, true}, {1184, 1472, true}, {1024, 1472, true}},
};

TTH_COMMAND* FinalDelta(bool horizontal, int32_t point, int32_t shift, int32_t first, int32_t last)
{
    TTH_COMMAND* c = horizontal ? static_cast<TTH_COMMAND*>(new TTH_COMMAND_FINALDELTAH) : new TTH_COMMAND_FINALDELTAV;
    c->parameters[0] = point;
    c->parameters[1] = shift;
    c->parameters[2] = first;
    c->parameters[3] = last;
    return c;
}

void ExpectSameAsFreeType(std::vector<TTH_COMMAND*> program)
{
    auto font = MakeHintFont(2048);
    auto g = GlyphOf(kGlyph, 1300);
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    for (TTH_COMMAND* c : program)
        in.AppendCommand(c);
    Compiler compiler;
    compiler.Compile(in);
    const auto freetype = FreeTypePoints(kGlyph, 1300, compiler.bytes);
    ASSERT_EQ(freetype.size(), 16u);
    for (const auto& row : freetype) {
        const int32_t size = row[0];
        in.Run(size, 0);
        const int32_t n = in.currentPoints.count - 2; // without the phantom points
        ASSERT_EQ(static_cast<int32_t>(row.size()), 1 + 2 * n);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(in.currentPoints.data[i].x, row[1 + 2 * i]) << "x of point " << i << " at " << size << " ppem";
            EXPECT_EQ(in.currentPoints.data[i].y, row[2 + 2 * i]) << "y of point " << i << " at " << size << " ppem";
        }
    }
}

} // namespace

TEST(HintFreeType, RoundingModesAndInterpolationOfUntouchedPoints)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_ALIGNV(3, kRoundGrid),
        new TTH_COMMAND_ALIGNV(5, kRoundDown),
        new TTH_COMMAND_ALIGNH(1, kRoundUp),
        new TTH_COMMAND_ALIGNH(6, kRoundHalfGrid),
        new TTH_COMMAND_ALIGNV(12, kRoundDoubleGrid),
        new TTH_COMMAND_ALIGNH(13, kRoundGrid),
        new TTH_COMMAND_ALIGNV(8, -1),
        new TTH_COMMAND_ALIGNH(9, kRoundHalfGrid),
    });
}

TEST(HintFreeType, LinksAndInterpolations)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_ALIGNH(0, kRoundGrid),
        new TTH_COMMAND_SINGLELINKH(0, 1, -1, kRoundGrid),
        new TTH_COMMAND_SINGLELINKH(0, 3, -2, -1),
        new TTH_COMMAND_ALIGNV(7, kRoundGrid),
        new TTH_COMMAND_SINGLELINKV(7, 9, -2, kRoundHalfGrid),
        new TTH_COMMAND_ALIGNH(11, kRoundGrid),
        new TTH_COMMAND_SINGLELINKH(11, 12, -2, -1),
        new TTH_COMMAND_INTERPOLATEH(8, 0, 3, -1),
        new TTH_COMMAND_ALIGNV(0, kRoundGrid),
        new TTH_COMMAND_ALIGNV(3, kRoundUp),
        new TTH_COMMAND_INTERPOLATEV(6, 0, 3, kRoundGrid),
    });
}

TEST(HintFreeType, MiddleAndFinalDeltas)
{
    ExpectSameAsFreeType({
        new TTH_COMMAND_ALIGNV(0, kRoundGrid),
        new TTH_COMMAND_ALIGNV(3, kRoundGrid),
        new TTH_COMMAND_MIDDLEDELTAV(5, 5, 10, 14),
        new TTH_COMMAND_MIDDLEDELTAH(1, -3, 12, 20),
        new TTH_COMMAND_ALIGNH(12, kRoundGrid),
        FinalDelta(false, 2, 2, 9, 16),
        FinalDelta(true, 6, -8, 20, 24),
    });
}
