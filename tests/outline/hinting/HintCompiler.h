#pragma once
// The hinting tests' TrueType compiler of visual programs, and FreeType's
// hinting of the compiled glyph (through hint_freetype.py, which builds the
// font with fontTools).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "outline/font/FONT.h"
#include "outline/hinting/TTH_INTERPRETER.h"
#include "outline/hinting/TTH_POINT.h"

namespace hintft {

struct Pt
{
    int16_t x, y;
    bool on;
};
using Contours = std::vector<std::vector<Pt>>;

// The TrueType form of a visual program: the glyph's instructions, and the
// font's control values with the control value program that brings them to
// the simulator's pixel values at each size. Control values: the zones
// (bottom zones first, then top zones), the horizontal stems, then the
// vertical stems, all in font units.
class Compiler
{
public:
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> prep;
    std::vector<int32_t> cvt;
    static constexpr int32_t kStorage = 2;

    void Compile(const TTH_INTERPRETER& in, const FONT& font)
    {
        upem_ = font.tt.unitsPerEm;
        const TTINFO& tt = font.tt;
        bottomZones_ = static_cast<int32_t>(tt.bottomZones.size());
        for (const auto* zones : {&tt.bottomZones, &tt.topZones})
            for (const ZONE& z : *zones) {
                zoneWidths_.push_back(z.width);
                cvt.push_back(z.position);
            }
        hStems_ = static_cast<int32_t>(cvt.size());
        for (const STEM& st : tt.horizontalStems)
            cvt.push_back(st.width);
        vStems_ = static_cast<int32_t>(cvt.size());
        for (const STEM& st : tt.verticalStems)
            cvt.push_back(st.width);
        ControlValueProgram(tt);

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
    int32_t upem_ = 2048;
    int32_t bottomZones_ = 0, hStems_ = 0, vStems_ = 0;
    std::vector<int32_t> zoneWidths_;

    static void Push(std::vector<uint8_t>& out, std::vector<int32_t> values)
    {
        out.push_back(0x41); // NPUSHW
        out.push_back(static_cast<uint8_t>(values.size()));
        for (int32_t v : values) {
            out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>(v & 0xFF));
        }
    }
    void Push(std::vector<int32_t> values) { Push(bytes, std::move(values)); }
    // IF the size is below the value (MPPEM < v).
    static void IfSizeBelow(std::vector<uint8_t>& out, int32_t v)
    {
        out.push_back(0x4B); // MPPEM
        Push(out, {v});
        out.push_back(0x50); // LT
        out.push_back(0x58); // IF
    }

    // Zones: the scaled position rounded to whole pixels, the size's
    // correction added, rounded again. Stems: whole pixels by the
    // thresholds, or the scaled width rounded, at least one pixel.
    void ControlValueProgram(const TTINFO& tt)
    {
        for (int32_t z = 0; z < static_cast<int32_t>(zoneWidths_.size()); ++z) {
            Push(prep, {z, z});
            prep.push_back(0x45); // RCVT
            prep.push_back(0x68); // ROUND
            for (const ZONEDELTA& d : tt.zoneDeltas)
                if (d.zone == z) {
                    prep.push_back(0x4B); // MPPEM
                    Push(prep, {d.ppem});
                    prep.push_back(0x54); // EQ
                    prep.push_back(0x58); // IF
                    Push(prep, {8 * d.delta});
                    prep.push_back(0x60); // ADD
                    prep.push_back(0x59); // EIF
                }
            prep.push_back(0x68); // ROUND
            prep.push_back(0x44); // WCVTP
        }
        int32_t index = hStems_;
        for (const auto* stems : {&tt.horizontalStems, &tt.verticalStems})
            for (const STEM& st : *stems) {
                Push(prep, {index});
                const auto& t = st.thresholds;
                const bool stepped = t[0] != 0 || t[1] != 0;
                int32_t open = 0;
                if (stepped)
                    for (int32_t k = 0; k < 4; ++k, ++open) {
                        IfSizeBelow(prep, t[static_cast<size_t>(k)]);
                        Push(prep, {64 * (k + 1)});
                        prep.push_back(0x1B); // ELSE
                    }
                Push(prep, {index});
                prep.push_back(0x45); // RCVT
                prep.push_back(0x68); // ROUND
                Push(prep, {stepped ? 320 : 64});
                prep.push_back(0x8B); // MAX
                for (; open > 0; --open)
                    prep.push_back(0x59); // EIF
                prep.push_back(0x44); // WCVTP
                ++index;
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
    // The control value of a link's stem: vertical stems measure
    // horizontal distances, horizontal stems vertical ones.
    int32_t StemValue(const TTH_COMMAND& c) const
    {
        return (c.IsHorizontal() ? vStems_ : hStems_) + c.parameters[2];
    }
    // Moves the point from the reference point (rp0) by the link's distance:
    // the stem's width when the measured distance lies within 17/16 pixel of
    // it (MIRP), else the distance rounded (exact for stem -1 of a single
    // link), at least a pixel.
    void Link(const TTH_COMMAND& c, int32_t point, bool exact)
    {
        if (c.parameters[2] >= 0) {
            Push({point, StemValue(c)});
            bytes.push_back(0xEC); // MIRP[min distance, round]
        } else {
            Push({point});
            bytes.push_back(exact ? 0xC0 : 0xCC); // MDRP[], MDRP[min distance, round]
        }
    }
    void Command(const TTH_COMMAND& c)
    {
        const int32_t* p = c.parameters;
        bytes.push_back(c.IsHorizontal() ? 0x01 : 0x00); // SVTCA
        switch (c.type) {
        case TTH_ALIGNTOP:
        case TTH_ALIGNBOTTOM: {
            // The zone's position while the zone is under a pixel wide, else
            // the point rounded to the grid.
            const int32_t z = c.type == TTH_ALIGNTOP ? bottomZones_ + p[1] : p[1];
            const int32_t width = std::abs(zoneWidths_[static_cast<size_t>(z)]);
            const int32_t firstWide = width == 0 ? 0x7FFF : (upem_ - 1) / width + 1;
            IfSizeBelow(bytes, firstWide);
            Push({p[0], z});
            bytes.push_back(0x3E); // MIAP[]
            bytes.push_back(0x1B); // ELSE
            RoundState(kRoundGrid);
            Push({p[0]});
            bytes.push_back(0x2F); // MDAP[round]
            bytes.push_back(0x59); // EIF
            break;
        }
        case TTH_ALIGNH:
        case TTH_ALIGNV: Place(p[0], p[1]); break;
        case TTH_SINGLELINKH:
        case TTH_SINGLELINKV:
            ASSERT_TRUE(p[2] >= -2);
            RoundState(kRoundGrid);
            Push({p[0]});
            bytes.push_back(0x10); // SRP0
            Link(c, p[1], p[2] == -1);
            if (p[3] >= 0)
                Place(p[1], p[3]);
            break;
        case TTH_DOUBLELINKH:
        case TTH_DOUBLELINKV: {
            // The point that rounding moves less (the first on a tie of
            // moves and the lower one on a tie of positions) is rounded and
            // the other linked from it.
            RoundState(kRoundGrid);
            for (int32_t k = 0; k < 2; ++k) {
                Push({k, p[k]});
                bytes.insert(bytes.end(), {0x46, 0x20, 0x68, 0x61, 0x64, 0x42}); // GC DUP ROUND SUB ABS WS
            }
            Push({0});
            bytes.push_back(0x43); // RS
            Push({1});
            bytes.insert(bytes.end(), {0x43, 0x50}); // RS LT: m0 < m1
            Push({0});
            bytes.push_back(0x43);
            Push({1});
            bytes.insert(bytes.end(), {0x43, 0x54}); // RS EQ: m0 = m1
            Push({p[0]});
            bytes.push_back(0x46); // GC
            Push({p[1]});
            bytes.insert(bytes.end(), {0x46, 0x50, 0x5A, 0x5B, 0x58}); // GC LT AND OR IF
            for (int32_t k = 0; k < 2; ++k) {
                const int32_t anchor = p[k], other = p[1 - k];
                Push({anchor});
                bytes.push_back(0x2F); // MDAP[round]
                Push({anchor});
                bytes.push_back(0x10); // SRP0
                Link(c, other, false);
                bytes.push_back(k == 0 ? 0x1B : 0x59); // ELSE, EIF
            }
            break;
        }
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

inline std::string Run(const std::string& command)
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
inline std::vector<std::vector<int32_t>> FreeTypePoints(const Contours& contours, int16_t advance, const Compiler& compiled)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pm-hintft-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream recipe(dir / "recipe.txt");
        recipe << "upem 2048\nadvance " << advance;
        char hex[3];
        for (const auto& [key, code] : {std::pair{"program", &compiled.bytes}, std::pair{"prep", &compiled.prep}}) {
            recipe << "\n" << key << " ";
            for (uint8_t b : *code) {
                std::snprintf(hex, sizeof hex, "%02X", b);
                recipe << hex;
            }
        }
        recipe << "\ncvt";
        for (int32_t v : compiled.cvt)
            recipe << ' ' << v;
        recipe << "\nstorage " << Compiler::kStorage << "\nppems";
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
    std::filesystem::remove_all(dir);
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

} // namespace hintft
