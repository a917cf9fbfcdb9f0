/*
 * Reads EPS outlines into engine contours and writes one master of a contour back out as EPS. On
 * import the header supplies the box from which the scale is worked out, then the body interpreter
 * turns operators into calls on a path sink, which gathers nodes and hands them to the result only
 * when the path is painted. On export quadratic curves become cubics first, and the text uses
 * single-letter operators defined in its own prolog. The header must be read before the body, as
 * it leaves the stream just past the prolog.
 */
#include "outline/files/EPSContours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CSafeFileWriter.h"
#include "core/Rounding.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/CURVE.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/TO_CURVES_ITERATOR.h"
#include "outline/files/PSTokenStream.h"
#include "outline/font/FONT.h"

namespace {

// Numbers beyond this many waiting operands are dropped, not treated as an error.
constexpr size_t kMaxOperands = 100;
// Saved graphics states ("q", "gsave") kept at most.
constexpr size_t kMaxSavedStates = 32;
// Nodes one import may build, so that a hostile file cannot grow the
// outline without end.
constexpr int32_t kMaxEPSNodes = 1'000'000;

// Maps x to sx * x + tx and y to sy * y + ty. It has no place for rotation or slant, so
// ReadEPSBody must refuse matrices that contain them.
struct Transform
{
    double sx = 1, sy = 1, tx = 0, ty = 0;
};

// The long operator names of plain PostScript and the PDF-style operators
// of converters, read as the dialect's letters.
const char* AliasOf(const char* name)
{
    static const struct
    {
        const char* name;
        const char* letter;
    } kAliases[] = {
        {"mo", "m"},      {"li", "l"},       {"cv", "c"},        {"ef", "f"},       {"moveto", "m"},
        {"lineto", "l"},  {"curveto", "c"},  {"closepath", "h"}, {"fill", "f"},     {"eofill", "f"},
        {"stroke", "S"},  {"newpath", "n"},  {"f*", "f"},        {"re", ""},
    };
    for (const auto& a : kAliases)
        if (std::strcmp(name, a.name) == 0)
            return a.letter;
    // An unlisted name comes back unchanged; ReadEPSBody then acts on it only if it is a single
    // letter.
    return name;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // If text is the shorter one, its closing zero differs from the prefix character and ends the
    // loop before anything past it is read.
    for (; *prefix != 0; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

bool IsNumberKind(int32_t kind) { return kind == kPSInteger || kind == kPSReal; }

} // namespace

// Works strictly forwards through the stream: the version comment, the bounding box, then the end
// of the prolog. A box without four numbers, such as one deferred with "(atend)", makes it fail.
// The header is already filled in when the last search fails, so callers must go by the result.
bool ReadEPSHeader(ipsstream& in, int32_t searchLimit, EPSHeader& header)
{
    if (in.SkipTo("%!PS", searchLimit) == 0)
        return false;
    char text[kPSTokenBuffer];
    if (in.NextToken(text, sizeof text) != kPSComment || !StartsWithNoCase(text, "!PS-Adobe-"))
        return false;
    if (in.SkipToKeyword(kPSStructComment, "BoundingBox:") == 0)
        return false;
    double box[4];
    for (double& v : box) {
        if (!IsNumberKind(in.NextToken(text, sizeof text)))
            return false;
        v = in.RealValue();
    }
    header = {box[0], box[1], box[2], box[3]};
    return in.SkipToKeyword(kPSStructComment, "EndProlog") != 0;
}

// Runs the drawing operators that follow the prolog and reports the path to the sink in
// transformed coordinates. It answers 1 at the end of the input or at the trailer, -1 when a setup
// section never ends, and -2 when a path operator lacks operands or a current subpath, a matrix is
// refused, or the sink declines a node.
int32_t ReadEPSBody(ipsstream& in, EPSPathSink& sink)
{
    std::vector<double> stack;
    stack.reserve(kMaxOperands);
    Transform t;
    std::vector<Transform> saved;
    bool shortNames = false;
    double cx = 0, cy = 0; // the current point, in the file's units
    char text[kPSTokenBuffer];
    // Removes the last n operands and gives them in file order; with too few, the stack stays as
    // it was. Deeper operands remain: after "1 2 3 m" the move goes to 2, 3 and the 1 is still
    // there.
    auto take = [&](size_t n, double* out) {
        if (stack.size() < n)
            return false;
        std::copy(stack.end() - static_cast<std::ptrdiff_t>(n), stack.end(), out);
        stack.resize(stack.size() - n);
        return true;
    };
    auto user = [&](double x, double y, double& ux, double& uy) {
        ux = t.sx * x + t.tx;
        uy = t.sy * y + t.ty;
    };
    while (!in.fail()) {
        const int32_t kind = in.NextToken(text, sizeof text);
        if (kind == kPSEnd)
            break;
        if (IsNumberKind(kind)) {
            if (stack.size() < kMaxOperands)
                stack.push_back(in.RealValue());
            continue;
        }
        if (kind == kPSStructComment) {
            // The setup section is passed over whole, so its operators never reach the path.
            if (std::strcmp(text, "BeginSetup") == 0) {
                if (in.SkipToKeyword(kPSStructComment, "EndSetup") == 0)
                    return -1;
            } else if (std::strcmp(text, "Trailer") == 0) {
                return 1;
            } else {
                in.ReadCommentLine(nullptr, 0);
            }
            continue;
        }
        if (kind != kPSExecName && kind != kPSLiteralName)
            continue;
        double a[6];
        if (std::strcmp(text, "scale") == 0) {
            if (take(2, a)) {
                t.sx = a[0];
                t.sy = a[1];
            }
            continue;
        }
        if (std::strcmp(text, "translate") == 0) {
            if (take(2, a)) {
                t.tx = t.sx * a[0];
                t.ty = t.sy * a[1];
            }
            continue;
        }
        if (std::strcmp(text, "cm") == 0 || std::strcmp(text, "concat") == 0) {
            // Scales and translations only; a turned or slanted system is refused.
            if (!take(6, a) || a[1] != 0 || a[2] != 0)
                return -2;
            // The shift must be added before the scale changes, because it is measured in the old
            // units. With sx = 2 and tx = 0, "3 0 0 3 10 0 cm" gives tx = 20 and then sx = 6.
            t.tx += t.sx * a[4];
            t.ty += t.sy * a[5];
            t.sx *= a[0];
            t.sy *= a[3];
            continue;
        }
        if (std::strcmp(text, "q") == 0 || std::strcmp(text, "gsave") == 0) {
            if (saved.size() < kMaxSavedStates)
                saved.push_back(t);
            stack.clear();
            continue;
        }
        if (std::strcmp(text, "Q") == 0 || std::strcmp(text, "grestore") == 0) {
            // A restore with nothing saved keeps the current transform.
            if (!saved.empty()) {
                t = saved.back();
                saved.pop_back();
            }
            stack.clear();
            continue;
        }
        if (std::strcmp(text, "clp") == 0) {
            sink.Discard();
            continue;
        }
        // Closes the current subpath only and paints nothing, so the path can go on with further
        // subpaths.
        if (std::strcmp(text, "cp") == 0) {
            sink.MarkOpen(false, false);
            continue;
        }
        // Once one of these names is seen, the flag holds for the rest of the file and changes
        // what "s" does below.
        if (std::strcmp(text, "mo") == 0 || std::strcmp(text, "li") == 0 || std::strcmp(text, "cv") == 0)
            shortNames = true;
        const char* op = AliasOf(text);
        // An unknown longer operator takes its operands with it, so that they can't be mistaken
        // for coordinates later.
        if (op[0] == 0 || op[1] != 0) {
            stack.clear();
            continue;
        }
        const char c = op[0];
        // A lower-case line or curve operator marks its node as smooth, an upper-case one does
        // not.
        const bool lower = c >= 'a' && c <= 'z';
        double p[6];
        switch (c) {
        case 'm':
            if (!take(2, a))
                return -2;
            user(a[0], a[1], p[0], p[1]);
            if (!sink.MoveTo(p[0], p[1]))
                return -2;
            // The current point is kept untransformed because "v" feeds it through user() again as
            // a control point.
            cx = a[0];
            cy = a[1];
            break;
        case 'l':
        case 'L':
            if (!take(2, a) || sink.NoSubpath())
                return -2;
            user(a[0], a[1], p[0], p[1]);
            if (!sink.LineTo(p[0], p[1], lower))
                return -2;
            cx = a[0];
            cy = a[1];
            break;
        case 'c':
        case 'C':
        case 'v':
        case 'V':
        case 'y':
        case 'Y': {
            // The short curve forms carry two points instead of three. "v" uses the current point
            // as its first control; "y" uses the end point as its second, so "1 2 5 6 y" has
            // controls 1, 2 and 5, 6 and ends at 5, 6.
            const size_t n = (c == 'c' || c == 'C') ? 6 : 4;
            if (!take(n, a) || sink.NoSubpath())
                return -2;
            double x1 = a[0], y1 = a[1], x2 = 0, y2 = 0, x3 = 0, y3 = 0;
            if (n == 6) {
                x2 = a[2], y2 = a[3], x3 = a[4], y3 = a[5];
            } else if (c == 'v' || c == 'V') {
                x1 = cx, y1 = cy, x2 = a[0], y2 = a[1], x3 = a[2], y3 = a[3];
            } else {
                x3 = a[2], y3 = a[3], x2 = x3, y2 = y3;
            }
            user(x1, y1, p[0], p[1]);
            user(x2, y2, p[2], p[3]);
            user(x3, y3, p[4], p[5]);
            if (!sink.CurveTo(p[0], p[1], p[2], p[3], p[4], p[5], lower))
                return -2;
            cx = x3;
            cy = y3;
            break;
        }
        case 'B':
        case 'F':
        case 'S':
            // Only the current subpath is marked open; earlier ones keep the state that "cp" or
            // their move gave them.
            sink.MarkOpen(true, false);
            sink.Paint();
            break;
        case 'b':
        case 'f':
        case 'h':
            // A fill closes every subpath of the path.
            sink.MarkOpen(false, true);
            sink.Paint();
            break;
        case 's':
            // In files with the short names subpaths are closed one by one with "cp", so here "s"
            // paints them as they stand. In other files it closes every subpath first.
            if (!shortNames)
                sink.MarkOpen(false, true);
            sink.Paint();
            break;
        case '*':
        case 'N':
        case 'n': sink.Discard(); break;
        // Other single letters, such as the "g" of "0 g", only use up their operands.
        default: stack.clear(); break;
        }
    }
    return 1;
}

namespace {

// Builds the engine contour: points scaled by g about the origin, rounded to 16 bits.
class ContourSink : public EPSPathSink
{
public:
    ContourSink(int32_t masters, double g, double ox, double oy)
        : work_(masters), result_(std::make_unique<CONTOUR>(masters)), g_(g), ox_(ox), oy_(oy)
    {
    }
    bool MoveTo(double x, double y) override
    {
        SPOINT p = Convert(x, y);
        // Taken before the append, so it is the index of the move node about to be added. The node
        // starts with kContourMark set, which means open until MarkOpen clears it.
        start_ = work_.count;
        return Append(static_cast<uint16_t>(NODE_MOVE | kContourMark), &p);
    }
    bool LineTo(double x, double y, bool lowerCase) override
    {
        SPOINT p = Convert(x, y);
        return Append(static_cast<uint16_t>(NODE_LINE | (lowerCase ? kNodeSmooth : 0)), &p);
    }
    bool CurveTo(double x1, double y1, double x2, double y2, double x3, double y3, bool lowerCase) override
    {
        // End point first, then the two controls.
        SPOINT p[3] = {Convert(x3, y3), Convert(x1, y1), Convert(x2, y2)};
        return Append(static_cast<uint16_t>(NODE_CURVE | (lowerCase ? kNodeSmooth : 0)), p);
    }
    bool NoSubpath() const override { return start_ < 0; }
    void MarkOpen(bool open, bool all) override
    {
        // Without a current subpath start_ is -1; the loop then begins at 0, but the test on i
        // skips every node.
        for (int32_t i = all ? 0 : std::max(start_, 0); i < work_.count; ++i) {
            uint8_t* n = work_.GetNode(i);
            if (n == nullptr || n[0] != NODE_MOVE || (!all && i != start_))
                continue;
            const uint16_t h = Node::Header(n);
            Node::SetHeader(n, static_cast<uint16_t>(open ? (h | kContourMark) : (h & ~kContourMark)));
        }
    }
    void Paint() override
    {
        // The nodes must be copied before Discard frees them. Discard also resets start_, so a
        // line or curve after painting is refused until the next move.
        result_->AppendNodesFrom(&work_, 0, work_.count);
        Discard();
    }
    void Discard() override
    {
        work_.Free();
        start_ = -1;
    }
    bool Failed() const { return work_.error != 0 || result_->error != 0; }
    std::unique_ptr<CONTOUR> Take() { return std::move(result_); }

private:
    SPOINT Convert(double x, double y) const
    {
        // Clamping before the cast keeps far-off points at the edge of the 16-bit range instead of
        // letting them wrap: 40000 becomes 32767.
        return SPOINT{static_cast<int16_t>(RoundHalfDownClamped((x - ox_) * g_, -32768, 32767)),
                      static_cast<int16_t>(RoundHalfDownClamped((y - oy_) * g_, -32768, 32767))};
    }
    bool Append(uint16_t header, const SPOINT* points)
    {
        // The low four bits of the header give the number of points in the node.
        const int32_t n = header & 0x0F;
        // Painted and pending nodes count together, so splitting the outline into many paths
        // doesn't get past the limit.
        if (work_.count + result_->count >= kMaxEPSNodes)
            return false;
        // Room for the largest node: 2 header bytes and 4 bytes for each of 3 points in 16
        // masters, 194 in all.
        uint8_t node[2 + 4 * 3 * 16];
        const int32_t masters = std::clamp(work_.masters, 1, 16);
        Node::SetHeader(node, header);
        for (int32_t j = 0; j < n; ++j)
            Node::SetPointAllMasters(node, masters, j, points[j]);
        return work_.masters == masters && work_.AppendNode(node) != nullptr && !Failed();
    }

    // Holds the path being built; nodes reach result_ only through Paint, so a path that is never
    // painted is left out of the import.
    CONTOUR work_;
    std::unique_ptr<CONTOUR> result_;
    double g_, ox_, oy_;
    int32_t start_ = -1;
};

} // namespace

// Gives a new contour that the caller must delete, or null on failure. Every master receives the
// same points. A non-zero size asks for the bounding box to become that many units high with its
// lower left corner at the origin; zero keeps the file's own origin.
CONTOUR* ImportEPSContours(std::streambuf* buffer, int32_t masters, int32_t size, EPSImportInfo* info)
{
    if (buffer == nullptr || masters < 1 || masters > 16)
        return nullptr;
    ipsstream in(buffer);
    EPSHeader h;
    if (!ReadEPSHeader(in, 64, h))
        return nullptr;
    // The scale starts at ten units a point for every import, so that one
    // file's size never depends on the files read before it.
    double g = 10.0, ox = 0, oy = 0;
    if (size != 0) {
        // With size 1000 a box 500 high gives a scale of 2. A box without height keeps the scale
        // of 10, which also avoids a division by zero.
        if (h.ury - h.lly > 0)
            g = size / (h.ury - h.lly);
        ox = h.llx;
        oy = h.lly;
    } else {
        const double extent = std::max(std::max(std::fabs(std::floor(h.llx)), std::fabs(std::ceil(h.urx))),
                                       std::max(std::fabs(std::floor(h.lly)), std::fabs(std::ceil(h.ury))));
        // Lowers the scale to a whole number that keeps the box within 30000 units, inside the
        // 16-bit range. An extent of 792 keeps 10, 5000 gives 6, and 40000 would give 0 and is
        // held at 1.
        if (extent * g > 30000)
            g = std::max(1.0, std::trunc(30000 / extent));
    }
    // Filled in before the body is read, so it is set even when the import then fails.
    if (info != nullptr) {
        info->scale = g;
        info->header = h;
    }
    ContourSink sink(masters, g, ox, oy);
    const int32_t status = ReadEPSBody(in, sink);
    if (status < 0 || sink.Failed())
        return nullptr;
    // Ownership passes to the caller here; on the failure paths the sink frees both contours
    // itself.
    return sink.Take().release();
}

CONTOUR* ImportEPSFile(const std::filesystem::path& path, int32_t masters, int32_t size)
{
    std::filebuf file;
    if (file.open(path, std::ios_base::in | std::ios_base::binary) == nullptr)
        return nullptr;
    return ImportEPSContours(&file, masters, size);
}

// One setting shared by the whole process. Callers change it through the returned reference, and
// WriteContourEPS reads it on each export.
bool& EPSHeightScaling()
{
    static bool on = false;
    return on;
}

namespace {

std::string Number(double v)
{
    char text[64];
    // A small negative such as -0.004 rounds to "-0.00", which the check below turns into plain
    // zero.
    std::snprintf(text, sizeof text, "%.2f", v);
    // Never "-0.00".
    return std::strcmp(text, "-0.00") == 0 ? std::string("0.00") : std::string(text);
}

// Defines the letters that the body uses. "f" only closes a subpath and "S" does nothing; the
// painting is left to "*U", so all subpaths are filled together and inner ones can cut holes. "D"
// just drops its operand, which makes the "1 D" between subpaths harmless to an interpreter.
const char* const kPrologLines[] = {
    "%%EndComments", "%%BeginProlog", "/Kerovia 24 dict def Kerovia begin", "/Version 0 def", "/bd {bind def} def",
    "/n {newpath} bd", "/c {curveto} bd", "/C {curveto} bd", "/L {lineto} bd", "/l {lineto} bd", "/m {moveto} bd",
    "/f {closepath} bd", "/S {} bd", "/*u { } bd", "/*U { fill} bd", "/A {pop} bd", "/O {pop} bd", "/D {pop} bd",
    "/g {setgray} bd", "end", "%%EndProlog", "%%BeginSetup", "Kerovia begin", "n", "%%EndSetup", "0 A  *u 0 O 0 g",
    "0 D",
};

const char* const kEndLines[] = {"*U", "%%PageTrailer", "showpage", "%%Trailer", "end", "%%EOF"};

} // namespace

// Answers 1 when the whole text was written, and 0 for an empty contour, a master out of range, a
// failed conversion or a stream error. The chosen master is first taken out into a contour of its
// own, which is why everything after that reads master 0 of one.
int32_t WriteContourEPS(std::streambuf* buffer, FONT* font, const CONTOUR* contour, int32_t master)
{
    if (buffer == nullptr || contour == nullptr || contour->count == 0 || master < 0 || master >= contour->masters)
        return 0;
    std::ostream out(buffer);
    if (!out.good())
        return 0;
    // Quadratic runs become cubics through the curve converter; an outline
    // without them is copied, so that its nodes and marks stay as they are.
    CONTOUR one(1);
    if (contour->HasQuadratic()) {
        SIMPLE_ITERATOR writer(&one);
        TO_CURVES_ITERATOR curves(&writer, nullptr);
        contour->Walk(&curves, master, 0, 0);
    } else {
        CONTOUR copy(contour, master, nullptr);
        one.Copy(copy);
    }
    if (one.count == 0 || one.error != 0)
        return 0;
    int32_t u = 1000, h = 700;
    if (font != nullptr) {
        u = font->info.unitsPerEm;
        const MASTERVALUES* values = font->GetMasterHinting(master);
        h = values != nullptr ? values->ascender : 0;
    }
    if (u <= 0)
        u = 1000;
    // An ascender that is missing or below a quarter of the em is replaced by 0.7 em: with 1000
    // units, anything under 250 becomes 700. This also keeps the division by h below from meeting
    // zero.
    if (h < u / 4)
        h = u * 7 / 10;
    // Either the ascender height becomes 400 units of the file, or the em becomes 1000: a
    // 2000-unit em is halved.
    const double f = EPSHeightScaling() ? 400.0 / h : 1000.0 / u;

    const SRECT box = one.GetBounds(0);
    // The conformance mark makes the file an EPS file to other readers.
    out << "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Kerovia\n%%Title:\n%%CreationDate: Fri Jun 23 18:43:07 1995\n";
    // The box in whole points around the outline, as the structuring
    // conventions want it, and exactly beside it.
    const auto whole = [](double v) { return std::to_string(static_cast<int64_t>(v)); };
    // Rounding outwards keeps the outline inside the box: edges at -12.4 and 480.2 become -13 and
    // 481.
    out << "%%BoundingBox: " << whole(std::floor(box.xMin * f)) << ' ' << whole(std::floor(box.yMin * f)) << ' '
        << whole(std::ceil(box.xMax * f)) << ' ' << whole(std::ceil(box.yMax * f)) << '\n';
    out << "%%HiResBoundingBox: " << Number(box.xMin * f) << ' ' << Number(box.yMin * f) << ' '
        << Number(box.xMax * f) << ' ' << Number(box.yMax * f) << '\n';
    for (const char* line : kPrologLines)
        out << line << '\n';

    auto point = [&](SPOINT p) { return Number(p.x * f) + ' ' + Number(p.y * f); };
    int32_t start = -1;      // the current subpath's move node
    bool drawn = false;      // it has a line or a curve
    SPOINT first{}, last{};  // its first point and the last point written
    // Ends the current subpath. An open one gets "S"; a closed one gets a line back to its first
    // point if it stopped elsewhere, then "f". ReadEPSBody takes the two letters as open and
    // closed in turn, so the state survives a round trip.
    auto close = [&]() {
        const uint8_t* move = one.GetNode(start);
        if (move != nullptr && (Node::Header(move) & kContourMark) != 0) {
            out << "S\n";
            return;
        }
        if (last.x != first.x || last.y != first.y)
            out << point(first) << " l\n";
        out << "f\n";
    };
    for (int32_t i = 0; i < one.count; ++i) {
        const uint8_t* n = one.GetNode(i);
        if (n == nullptr)
            break;
        const SPOINT p0 = Node::GetPoint(n, 1, 0, 0);
        switch (n[0]) {
        case NODE_MOVE:
            // A move with nothing drawn after it gets no closing operator.
            if (start >= 0 && drawn) {
                close();
                out << "1 D\n";
            }
            start = i;
            drawn = false;
            first = last = p0;
            out << point(p0) << " m\n";
            break;
        case NODE_LINE:
            drawn = true;
            last = p0;
            out << point(p0) << " l\n";
            break;
        case NODE_CURVE:
            // The node stores its end point first, whereas the curve operator wants both controls
            // before it, hence points 1, 2 and then 0. The case of the letter carries the smooth
            // mark back to ReadEPSBody.
            drawn = true;
            last = p0;
            out << point(Node::GetPoint(n, 1, 1, 0)) << ' ' << point(Node::GetPoint(n, 1, 2, 0)) << ' ' << point(p0)
                << ((Node::Header(n) & kNodeSmooth) != 0 ? " c\n" : " C\n");
            break;
        default: break;
        }
    }
    // The loop closes a subpath only on meeting the next move, so the last one is closed here.
    if (start >= 0 && drawn)
        close();
    for (const char* line : kEndLines)
        out << line << '\n';
    // Flushing first lets a write error that was still held in the buffer show in the result.
    out.flush();
    return out.good() ? 1 : 0;
}

int32_t WriteContourEPSFile(const std::filesystem::path& path, FONT* font, const CONTOUR* contour, int32_t master)
{
    // The text is completed in memory first, so an outline that can't be exported leaves the file
    // at path untouched.
    std::stringbuf text(std::ios_base::out);
    if (WriteContourEPS(&text, font, contour, master) == 0)
        return 0;
    const std::string bytes = text.str();
    return CSafeFileWriter::WriteFile(path, bytes.data(), bytes.size()) ? 1 : 0;
}

// Shifts the contour so that the lower left corner of its bounds, measured on master 0, lands on
// 0, 0. Curves count with their true extent, so control points lying outside the drawn shape don't
// push it away from the origin.
void MoveContourToOrigin(CONTOUR* contour)
{
    if (contour == nullptr || contour->count == 0)
        return;
    LRECT box;
    LPOINT current{};
    for (int32_t i = 0; i < contour->count; ++i) {
        const uint8_t* n = contour->GetNode(i);
        if (n == nullptr)
            return;
        const int32_t points = Node::Points(n);
        LPOINT pts[3];
        for (int32_t j = 0; j < points && j < 3; ++j)
            pts[j] = Node::GetPoint(n, contour->masters, j, 0).AsLongPoint();
        if (n[0] == NODE_CURVE) {
            const LRECT r = CURVE(current, pts[1], pts[2], pts[0]).ExactBounds();
            box.AddPoint(LPOINT{r.xMin, r.yMin});
            box.AddPoint(LPOINT{r.xMax, r.yMax});
        } else {
            for (int32_t j = 0; j < points && j < 3; ++j)
                box.AddPoint(pts[j]);
        }
        // Point 0 is the node's end point and so the start of the next curve; it must be updated
        // after the bounds are taken.
        if (points > 0)
            current = pts[0];
    }
    // The box is still inverted when no node had a point, and then there is nothing to move.
    if (box.xMin > box.xMax)
        return;
    contour->OffsetNodes(-1, SPOINT::Make(-box.xMin, -box.yMin), 0, -1);
}
