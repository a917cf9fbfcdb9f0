#pragma once
// Helpers of the outline engine tests: real outlines read from DejaVu Sans
// through the sfnt reader, outside tools, and an iterator that writes down
// what a walk reports.
#include "tests/common/ReferenceCounts.h"
#include "tests/common/RunCommand.h"
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/CONTOUR_ITERATOR.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/glyfTABLE.h"

namespace outlinetest {

inline const char* kPython = "/usr/bin/python3";
inline std::filesystem::path DejaVuSansPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
inline std::filesystem::path SourceDir() { return PM_SOURCE_DIR; }

// The glyphs of DejaVu Sans as fontTools counts them; LoadTrueTypeOutlines
// gives one contour for each.
inline size_t DejaVuSansGlyphCount() { return static_cast<size_t>(pmtest::FontToolsGlyphCount(DejaVuSansPath())); }

inline std::string ToolScript(const char* name) { return (SourceDir() / "tools" / name).string(); }

using pmtest::RunCommand;

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void AppendPoint(CONTOUR& c, uint8_t kind, int32_t x, int32_t y)
{
    NODEBUF node;
    const SPOINT p = SPOINT::Make(x, y);
    node.Set(1, kind, &p);
    c.AppendNode(node.bytes);
}

// The glyph outlines of a TrueType font in font units, one contour per glyph,
// built as the importer builds them: each contour starts at its first
// on-curve point; one without on-curve points starts at the midpoint of its
// last and first points, truncated. shifts receives per glyph its hmtx side
// bearing less its stored xMin.
inline std::vector<std::unique_ptr<CONTOUR>> LoadTrueTypeOutlines(const std::filesystem::path& path,
                                                                  std::vector<int32_t>* shifts = nullptr)
{
    std::vector<std::unique_ptr<CONTOUR>> glyphs;
    std::vector<uint8_t> bytes = ReadFile(path);
    if (bytes.empty())
        return glyphs;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    TTF font;
    font.SetInput(&stream);
    font.ReadFont();
    if (font.GetError() != 0)
        return glyphs;
    for (int32_t g = 0; g < font.GetGlyphCount(); ++g) {
        auto contour = std::make_unique<CONTOUR>(1);
        std::vector<TTPoint> pts;
        std::vector<uint16_t> ends;
        TTGLYPH* glyph = font.GetGlyph(g);
        if (glyph != nullptr)
            glyph->FlattenOutline(pts, ends);
        if (shifts != nullptr)
            shifts->push_back(glyph != nullptr ? glyph->leftSideBearing - glyph->xMin : 0);
        size_t first = 0;
        for (uint16_t last : ends) {
            if (last < first || last >= pts.size())
                break;
            std::vector<TTPoint> run(pts.begin() + static_cast<std::ptrdiff_t>(first),
                                     pts.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            first = size_t{last} + 1;
            size_t start = 0;
            while (start < run.size() && (run[start].flags & kOnCurve) == 0)
                ++start;
            if (start == run.size()) {
                AppendPoint(*contour, NODE_MOVE, (run.back().x + run.front().x) / 2, (run.back().y + run.front().y) / 2);
                for (const TTPoint& p : run)
                    AppendPoint(*contour, NODE_QCURVE, p.x, p.y);
                continue;
            }
            for (size_t k = 0; k < run.size(); ++k) {
                const TTPoint& p = run[(start + k) % run.size()];
                AppendPoint(*contour, k == 0 ? NODE_MOVE : (p.flags & kOnCurve) != 0 ? NODE_LINE : NODE_QCURVE, p.x, p.y);
            }
        }
        glyphs.push_back(std::move(contour));
    }
    return glyphs;
}

// Writes every call as a line of text; coordinates doubled, as the pen
// segment dump writes them. Contour closes of a walk that opened no contour
// are not written.
class RecordingIterator : public CONTOUR_ITERATOR
{
public:
    std::ostringstream out;
    bool open = false;
    bool withFlags = false;

    void Begin() override
    {
        if (withFlags)
            out << "B\n";
    }
    void MoveTo(LPOINT p, int32_t mark) override
    {
        out << "M " << 2 * p.x << ' ' << 2 * p.y;
        if (withFlags)
            out << ' ' << mark;
        out << '\n';
        open = true;
    }
    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override
    {
        if (withFlags)
            out << "Q " << s.start.x << ' ' << s.start.y << ' ' << s.control.x << ' ' << s.control.y << ' ' << s.end.x
                << ' ' << s.end.y << ' ' << endFlag << '\n';
        else
            out << "Q " << s.control.x << ' ' << s.control.y << ' ' << s.end.x << ' ' << s.end.y << '\n';
    }
    void CurveTo(const CURVE& c) override
    {
        out << "C " << 2 * c.control1.x << ' ' << 2 * c.control1.y << ' ' << 2 * c.control2.x << ' ' << 2 * c.control2.y
            << ' ' << 2 * c.end.x << ' ' << 2 * c.end.y << '\n';
    }
    void LineSegment(const VECTOR& v) override { LineTo(v.end); }
    void LineTo(LPOINT p) override { out << "L " << 2 * p.x << ' ' << 2 * p.y << '\n'; }
    void CloseContour() override
    {
        if (withFlags) {
            const VECTOR& v = lineSegment[0];
            out << "Z " << v.start.x << ' ' << v.start.y << ' ' << v.end.x << ' ' << v.end.y << '\n';
        } else if (open)
            out << "Z\n";
        open = false;
    }
    void End() override
    {
        if (withFlags)
            out << "E\n";
    }
};

} // namespace outlinetest
