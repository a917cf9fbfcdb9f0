/*
 * Writes an engine font out as text and compares two such texts, so that a test can check a whole
 * font with one string comparison. NamesOf reads the glyph names out of the other program's dump
 * and DumpGlyphs writes the font under those names, so differing names do not count as a
 * difference. Outlines are read as one-master nodes, which is why Master cuts a single master out
 * of a font with several. Both comparing functions return an empty string for agreement and
 * otherwise the place where the texts part.
 */
#pragma once
// The text form of an engine font's glyphs that tools/outline_dump.py prints
// for fontTools' reading of the same file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

namespace ottest {

// A one-master copy of master m of the font.
inline std::unique_ptr<FONT> Master(FONT& font, int32_t m)
{
    MMWEIGHTS weights;
    weights.count = font.GetMasterCount();
    // Weight 1 for master m and 0 for the others leaves that master unchanged: of three masters, m
    // = 1 gives 0, 1, 0 on both axes.
    for (int32_t k = 0; k < weights.count; ++k)
        weights.x[k] = weights.y[k] = k == m ? 1.0 : 0.0;
    FONT* instance = nullptr;
    font.MakeInstance(&instance, &weights, 1, nullptr);
    return std::unique_ptr<FONT>(instance);
}

inline std::string DumpGlyphs(const FONT& font, const std::vector<std::string>& names)
{
    std::string out;
    auto point = [](const uint8_t* n, int32_t j) {
        const SPOINT p = Node::GetPoint(n, 1, j, 0);
        return std::to_string(p.x) + " " + std::to_string(p.y);
    };
    std::vector<std::pair<int32_t, int32_t>> codes;
    for (size_t g = 0; g < font.glyphs.size(); ++g) {
        const GLYPH* glyph = font.glyphs[g];
        const std::string name = g < names.size() ? names[g] : (glyph && glyph->name ? glyph->name : "?");
        // An empty slot still gets its line, with advance 0, so that glyph indexes stay in step
        // with the other dump.
        out += "glyph " + std::to_string(g) + " " + name + " " + std::to_string(glyph ? glyph->advances[0].x : 0) + "\n";
        if (!glyph)
            continue;
        for (int32_t u = 0; u < glyph->GetUnicodeCount(); ++u)
            codes.emplace_back(glyph->GetUnicode(u), int32_t(g));
        // Quadratic runs: each off-curve point ends at the midpoint to the
        // next one, the last at the on-curve point after the run.
        bool open = false;
        SPOINT start{};
        std::vector<SPOINT> run;
        auto text = [](SPOINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
        auto flush = [&](SPOINT end) {
            for (size_t k = 0; k < run.size(); ++k) {
                // ceil(v - 0.5) rounds to the nearest integer with halves going down: x values 3
                // and 4 have the middle 3.5 and give 3, while -3 and -4 give -4.
                const SPOINT to = k + 1 < run.size()
                                      ? SPOINT::Make(int32_t(std::ceil((run[k].x + run[k + 1].x) / 2.0 - 0.5)),
                                                     int32_t(std::ceil((run[k].y + run[k + 1].y) / 2.0 - 0.5)))
                                      : end;
                out += "Q " + text(run[k]) + " " + text(to) + "\n";
            }
            run.clear();
        };
        auto close = [&]() {
            if (open) {
                flush(start);
                out += "Z\n";
            }
        };
        // Components are drawn in place after the glyph's own nodes.
        std::vector<std::unique_ptr<GLYPH>> placed;
        if (glyph->components) {
            const GLYPHLIST list(font.glyphs.data(), int32_t(font.glyphs.size()));
            for (const COMPONENT& c : *glyph->components)
                placed.emplace_back(c.MakeOutline(list, glyph->masters));
        }
        std::vector<const uint8_t*> nodes;
        for (int32_t i = 0; i < glyph->count; ++i)
            nodes.push_back(glyph->GetNode(i));
        for (const auto& piece : placed)
            for (int32_t i = 0; piece && i < piece->count; ++i)
                nodes.push_back(piece->GetNode(i));
        for (const uint8_t* n : nodes) {
            const SPOINT p0 = Node::GetPoint(n, 1, 0, 0);
            switch (n[0]) {
            case NODE_MOVE:
                // The contour before must be closed while start still holds its first point, since
                // an unfinished run ends there.
                close();
                out += "M " + point(n, 0) + "\n";
                start = p0;
                open = true;
                break;
            case NODE_LINE:
                // A line node after off-curve points is the end of their last curve, so it writes
                // no L of its own: off, off, line gives two Q lines.
                if (!run.empty())
                    flush(p0);
                else
                    out += "L " + point(n, 0) + "\n";
                break;
            case NODE_CURVE: out += "C " + point(n, 1) + " " + point(n, 2) + " " + point(n, 0) + "\n"; break;
            case NODE_QCURVE: run.push_back(p0); break;
            default: out += "?\n"; break;
            }
        }
        close();
    }
    std::sort(codes.begin(), codes.end());
    char buf[32];
    for (const auto& [code, g] : codes) {
        std::snprintf(buf, sizeof buf, "U+%04X %d\n", code, g);
        out += buf;
    }
    return out;
}

// fontTools' glyph names in glyph order, from the dump's glyph lines.
inline std::vector<std::string> NamesOf(const std::string& dump)
{
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = dump.find("glyph ", at)) != std::string::npos) {
        if (at != 0 && dump[at - 1] != '\n') {
            at += 6;
            continue;
        }
        // In "glyph 3 A 700" the search starts at the index, finds the space at 7 and takes the
        // name from 8 up to the next space.
        const size_t nameAt = dump.find(' ', at + 6) + 1;
        names.push_back(dump.substr(nameAt, dump.find(' ', nameAt) - nameAt));
        at = nameAt;
    }
    return names;
}

// The first line where two dumps differ, with its neighbours.
inline std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t line = 0, i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        if (a[i] == '\n')
            ++line;
        ++i;
    }
    if (i == a.size() && i == b.size())
        return "";
    // Searching from i - 1 keeps a line break at i itself from counting as the start of the line.
    // The text before i is the same in both, so one offset serves both.
    const size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
    const size_t start = from == std::string::npos ? 0 : from + 1;
    return "line " + std::to_string(line + 1) + ":\n  ours:   " + a.substr(start, 160) + "\n  theirs: " + b.substr(start, 160);
}

// Dumps alike in their words, the numbers within the tolerance: the first
// line where they are not, or "".
inline std::string FirstDifferenceWithin(const std::string& a, const std::string& b, int32_t tolerance)
{
    std::istringstream la(a), lb(b);
    std::string x, y;
    while (true) {
        const bool moreA = bool(std::getline(la, x)), moreB = bool(std::getline(lb, y));
        if (!moreA || !moreB)
            return moreA == moreB ? "" : "lengths differ at " + (moreA ? x : y);
        std::istringstream wa(x), wb(y);
        std::string u, v;
        while (true) {
            const bool ua = bool(wa >> u), ub = bool(wb >> v);
            if (!ua || !ub) {
                if (ua != ub)
                    return x + " | " + y;
                break;
            }
            // A word counts as a number when it starts with a digit or a minus and ends with a
            // digit. With tolerance 1, 318 and 319 pass while 318 and 320 do not; code points such
            // as U+0041 are compared as text.
            const bool numbers = (std::isdigit(u.back()) != 0) && (std::isdigit(v.back()) != 0) &&
                                 (std::isdigit(u[0]) != 0 || u[0] == '-') && (std::isdigit(v[0]) != 0 || v[0] == '-');
            if (numbers ? std::abs(std::stoi(u) - std::stoi(v)) > tolerance : u != v)
                return x + " | " + y;
        }
    }
}

} // namespace ottest
