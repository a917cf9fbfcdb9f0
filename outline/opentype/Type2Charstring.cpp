// The Type 2 charstring interpreter: draws one glyph program into an engine
// glyph (nodes, stems, hint replacement, width, accent components), or
// computes the operands of a DICT when there is no glyph.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/opentype/CFF_READER.h"

namespace {

// Two-byte operators are numbered 1000 plus the byte after kEscape, so the pair 12 35 becomes
// 1035, kFlex. One switch can then tell both kinds apart without a clash.
enum : int32_t {
    kHStem = 1, kVStem = 3, kVMoveTo = 4, kRLineTo = 5, kHLineTo = 6, kVLineTo = 7, kRRCurveTo = 8,
    kCallSubr = 10, kReturn = 11, kEscape = 12, kEndChar = 14, kVSIndex = 15, kBlend = 16, kHStemHM = 18, kHintMask = 19,
    kCntrMask = 20, kRMoveTo = 21, kHMoveTo = 22, kVStemHM = 23, kRCurveLine = 24, kRLineCurve = 25,
    kVVCurveTo = 26, kHHCurveTo = 27, kShortInt = 28, kCallGSubr = 29, kVHCurveTo = 30, kHVCurveTo = 31,
    kHFlex = 1034, kFlex = 1035, kHFlex1 = 1036, kFlex1 = 1037,
};

// Rounds to the nearest integer with halves going down (2.5 gives 2, -2.5 gives -3), then holds
// the result at the ends of the 16-bit range instead of letting it wrap.
int16_t Clamp16(double v)
{
    const double r = std::ceil(v - 0.5);
    return int16_t(std::clamp(r, -32768.0, 32767.0));
}


// The drawing side of the interpreter over one glyph (or none). Every
// argument is an operand's value in each master; each master keeps its own
// current point.
struct Pen
{
    using V = const double*;
    GLYPH* glyph;
    CFF_READER* reader;
    int32_t masters;
    // These point at the reader's pointX and pointY, one entry per master. The current point
    // therefore outlives this Pen: a subroutine's run builds its own Pen over the same arrays and
    // carries on from there.
    double* x;
    double* y;

    // The node goes to the reader's gathered nodes; a glyph that cannot grow
    // to hold it drops it and every later node.
    void Append(uint16_t header, int32_t count, const double (*px)[CFF_READER::kMaxMasters],
                const double (*py)[CFF_READER::kMaxMasters]) const
    {
        // Every point drawn counts against the font's budget, kept or not
        // (the program stops at its next operator once it is spent).
        if (!glyph || !reader->work.Charge(uint64_t(count)) || reader->nodesCut)
            return;
        // Two header bytes, then four bytes per point and master: a curve in two masters takes 2 +
        // 4 * 3 * 2 = 26 bytes.
        const int32_t size = 2 + 4 * count * masters;
        std::vector<uint8_t>& bytes = reader->nodeBytes;
        const size_t at = bytes.size();
        // The sum is taken in 64 bits so that it cannot overflow. Once nodesCut is set, later and
        // smaller nodes are refused as well, which keeps the contour from going on past a gap;
        // EndGlyph turns the flag into the glyph's error.
        if (int64_t(at) + size > reader->nodeRoom) {
            reader->nodesCut = true;
            return;
        }
        bytes.resize(at + size_t(size));
        uint8_t* node = bytes.data() + at;
        Node::SetHeader(node, header);
        // Points are laid out one after another, each with all its masters side by side, so point
        // k of master j sits at k * masters + j.
        for (int32_t k = 0; k < count; ++k)
            for (int32_t j = 0; j < masters; ++j)
                Node::SetPoint(node, 1, k * masters + j, 0, SPOINT{Clamp16(px[k][j]), Clamp16(py[k][j])});
        reader->lastNodeOffset = int32_t(at);
        ++reader->nodeCount;
    }
    void Move(V dx, V dy) const
    {
        // The current point stays in doubles and only the stored node is rounded, so fractions do
        // not pile up as errors: two moves of 0.4 end at 0.8 and are stored as 1, where rounding
        // each step would give 0.
        double px[1][CFF_READER::kMaxMasters], py[1][CFF_READER::kMaxMasters];
        for (int32_t j = 0; j < masters; ++j) {
            px[0][j] = x[j] += dx[j];
            py[0][j] = y[j] += dy[j];
        }
        Append(NODE_MOVE, 1, px, py);
    }
    void Line(V dx, V dy) const
    {
        double px[1][CFF_READER::kMaxMasters], py[1][CFF_READER::kMaxMasters];
        for (int32_t j = 0; j < masters; ++j) {
            px[0][j] = x[j] += dx[j];
            py[0][j] = y[j] += dy[j];
        }
        Append(NODE_LINE, 1, px, py);
    }
    void Curve(V dxa, V dya, V dxb, V dyb, V dxc, V dyc) const
    {
        // The end point first, then the two control points.
        double px[3][CFF_READER::kMaxMasters], py[3][CFF_READER::kMaxMasters];
        // Each delta counts from the point before it: first control from the current point, second
        // control from the first, end from the second. The current point is overwritten last
        // because the first control still needs its old value.
        for (int32_t j = 0; j < masters; ++j) {
            px[1][j] = x[j] + dxa[j];
            py[1][j] = y[j] + dya[j];
            px[2][j] = px[1][j] + dxb[j];
            py[2][j] = py[1][j] + dyb[j];
            px[0][j] = x[j] = px[2][j] + dxc[j];
            py[0][j] = y[j] = py[2][j] + dyc[j];
        }
        Append(NODE_CURVE, 3, px, py);
    }
};

// Values of every master computed from operands.
struct Values
{
    // Starts at zero in every master, so sums can be built in place. The conversion below lets a
    // Values stand wherever Pen takes an operand.
    double v[CFF_READER::kMaxMasters] = {};
    operator const double*() const { return v; }
};

// The delta passed for a coordinate that an operator leaves out because it does not change.
const Values kZero{};

} // namespace

// Takes whatever is left at the bottom of the stack as the glyph's width, so callers must first
// remove their own operands. The number is a difference from the dictionary's nominal width:
// nominal 500 with -20 on the stack gives 480. With an empty stack the default width set by
// RunGlyphCharstring stands.
void CFF_READER::ApplyWidth(GLYPH* glyph)
{
    if (depth == 0)
        return;
    // A CFF2 program carries no width: its advances come from hmtx.
    if (glyph && !cff2) {
        const int32_t nominal = currentDict >= 0 && currentDict < int32_t(dicts.size())
                                    ? dicts[size_t(currentDict)].nominalWidth
                                    : 0;
        for (int32_t j = 0; j < masters && j < glyph->masters; ++j)
            glyph->advances[j].x = Clamp16(nominal + stack[0].m[j]);
    }
    depth = 0;
}

int32_t CFF_READER::Stems(GLYPH* glyph, bool horizontal)
{
    // Stems come in pairs, so an odd operand out is the width at the bottom: five operands are a
    // width and two stems.
    const int32_t first = depth % 2;
    if (glyph) {
        if (!glyph->hints)
            glyph->hints = new GLYPHHINTS(masters);
        std::vector<ITEM4A>& list = horizontal ? hStemItems : vStemItems;
        // Every stem starts at a distance from the far edge of the one before, counted from 0 at
        // each operator. Operands 10 20 30 15 give a stem at 10 of width 20 and one at 10 + 20 +
        // 30 = 60 of width 15.
        double edge[kMaxMasters] = {}, width[kMaxMasters] = {};
        for (int32_t k = first; k + 1 < depth; k += 2)
            for (int32_t j = 0; j < masters; ++j) {
                edge[j] += width[j] + stack[size_t(k)].m[j];
                width[j] = stack[size_t(k) + 1].m[j];
                list.push_back(ITEM4A{Clamp16(edge[j]), Clamp16(width[j])});
            }
    }
    (horizontal ? hStems : vStems) += (depth - first) / 2;
    // Leaves just the width, if there is one, for ApplyWidth to read and clear.
    depth = first;
    ApplyWidth(glyph);
    return hStems + vStems > kMaxStems ? kCFFErrHints : 0;
}

// Operands still on the stack are vertical stems given without their own operator. They must be
// counted before the mask is read, because the number of stems sets the mask's length.
int32_t CFF_READER::HintMask(GLYPH* glyph, bool keep)
{
    if (depth > 0)
        if (const int32_t r = Stems(glyph, false); r < 0)
            return r;
    depth = 0;
    if (!glyph)
        return 0;
    // One bit per stem, rounded up to whole bytes: nine stems take two. A wrong count would make
    // the interpreter read mask bytes as operators.
    const int32_t bytes = (hStems + vStems + 7) / 8;
    if (cursorEnd - cursorPos < bytes)
        return kCFFErrEnd;
    // Only hintmask leaves marks; for cntrmask the bytes are just stepped over.
    if (keep && glyph->hints) {
        // The 255 item opens a new set of active stems and holds the index of the next node,
        // counting those already in the glyph and those still gathered in the reader.
        marks.push_back(ITEM6A{255, glyph->count + nodeCount});
        // Bits run from the top of each byte, horizontal stems first: with three horizontal stems,
        // bit 4 is vertical stem 1. Padding bits past the last stem are ignored.
        for (int32_t b = 0; b < bytes * 8 && b < hStems + vStems; ++b)
            if (cursorData[cursorPos + b / 8] & (0x80 >> (b % 8)))
                marks.push_back(b < hStems ? ITEM6A{1, b} : ITEM6A{2, b - hStems});
    }
    cursorPos += bytes;
    return 0;
}

// Answers 0 when the caller should carry on after the call, 1 when the subroutine ended the glyph,
// and a negative error otherwise.
int32_t CFF_READER::CallSubr(GLYPH* glyph, bool global)
{
    int32_t number;
    if (PopInt(number) < 0)
        return kCFFErrUnderflow;
    const CFF_INDEX* index = nullptr;
    int32_t bias = 0;
    if (global) {
        index = &globalSubrs;
        bias = globalBias;
    } else if (currentDict >= 0 && currentDict < int32_t(dicts.size()) && dicts[size_t(currentDict)].hasSubrs) {
        index = &dicts[size_t(currentDict)].subrs;
        bias = dicts[size_t(currentDict)].bias;
    } else {
        return kCFFErrSubr;
    }
    // Stored numbers are shifted down by the bias so that short encodings reach more subroutines:
    // with a bias of 107, operand -107 means subroutine 0. The sum is made in 64 bits because the
    // operand may be any 32-bit value.
    const int64_t n = int64_t{number} + bias;
    if (n < 0 || n >= index->count)
        return kCFFErrSubr;
    // This method and RunType2Charstring call each other, so the limit also bounds the native call
    // stack when a subroutine calls itself.
    if (nesting >= kMaxSubrNesting)
        return kCFFErrNesting;
    // So does every call: a subroutine that draws nothing still runs.
    if (!work.Charge(1))
        return kCFFErrPastBudget;
    // The caller's place is kept in locals, one set per nesting level, and put back only if the
    // program goes on.
    const uint8_t* savedData = cursorData;
    const int32_t savedPos = cursorPos;
    const int32_t savedEnd = cursorEnd;
    SetCursor(index->Item(int32_t(n)), 0, int32_t(index->ItemLength(int32_t(n))));
    ++nesting;
    const int32_t r = RunType2Charstring(glyph);
    --nesting;
    if (r < 0) {
        // Any further RunType2Charstring now stops at once, until RunGlyphCharstring clears the
        // flag.
        done = 1;
        return r;
    }
    if (done)
        return 1; // the subroutine ended the glyph
    SetCursor(savedData, savedPos, savedEnd);
    return 0;
}

int32_t CFF_READER::Roll(int32_t n, int32_t j)
{
    if (n < 0)
        return kCFFErrRoll;
    if (n > depth)
        return kCFFErrUnderflow;
    // An empty group has to leave before the remainder below, which would divide by zero.
    if (n == 0)
        return 0;
    Operand* base = stack.data() + depth - n;
    // Each positive step moves the top entry to the bottom of the group.
    const int32_t steps = int32_t(std::llabs(int64_t{j}) % n);
    // With a b c on the stack, c on top, n = 3 and j = 1 give c a b; j = -1 gives b c a. Steps are
    // already reduced modulo n, so a huge j costs no more than a small one.
    if (j > 0)
        std::rotate(base, base + (n - steps), base + n);
    else
        std::rotate(base, base + steps, base + n);
    return 0;
}

// An operand has an integer and a real side, and most results are worked out for both, because
// later steps read one or the other: array and stack indices take i, comparisons take r.
int32_t CFF_READER::Arithmetic(int32_t op)
{
    Operand a, b;
    auto pop = [this](Operand& o) { return Pop(o.i, o.r) >= 0; };
    // The second operand lies on top, so b is popped before a.
    auto pop2 = [&]() { return pop(b) && pop(a); };
    auto push = [this](int32_t i, double r) { return Push(i, r) < 0 ? kCFFErrOverflow : 0; };
    switch (op) {
    case 1003: // and
        if (!pop2()) return kCFFErrUnderflow;
        return push(a.i && b.i, a.i && b.i);
    case 1004: // or
        if (!pop2()) return kCFFErrUnderflow;
        return push(a.i || b.i, a.i || b.i);
    case 1005: // not
        if (!pop(a)) return kCFFErrUnderflow;
        return push(a.i == 0, a.i == 0);
    case 1008: // store
        // The four operands are dropped and nothing is written.
        if (depth < 4) return kCFFErrUnderflow;
        depth -= 4;
        return 0;
    case 1009: // abs
        if (!pop(a)) return kCFFErrUnderflow;
        // The magnitude of INT32_MIN does not fit in 32 bits, so the integer side stops at
        // INT32_MAX.
        return push(a.i == INT32_MIN ? INT32_MAX : std::abs(a.i), std::fabs(a.r));
    case 1010: // add
        if (!pop2()) return kCFFErrUnderflow;
        // Adding as unsigned makes an overflow wrap, where signed addition would be undefined
        // behaviour.
        return push(int32_t(uint32_t(a.i) + uint32_t(b.i)), a.r + b.r);
    case 1011: // sub
        if (!pop2()) return kCFFErrUnderflow;
        return push(int32_t(uint32_t(a.i) - uint32_t(b.i)), a.r - b.r);
    case 1012: // div
        if (!pop2()) return kCFFErrUnderflow;
        if (b.r == 0.0) return kCFFErrDivide;
        // The integer side can be 0 while the real one is not, as with 0.5 cut to 0, and INT32_MIN
        // / -1 does not fit. In both cases the integer side keeps a.i and the real side holds the
        // true quotient.
        return push(b.i == 0 || (a.i == INT32_MIN && b.i == -1) ? a.i : a.i / b.i, a.r / b.r);
    case 1013: // load
        if (depth < 3) return kCFFErrUnderflow;
        depth -= 3;
        return 0;
    case 1014: // neg
        if (!pop(a)) return kCFFErrUnderflow;
        return push(int32_t(0u - uint32_t(a.i)), -a.r);
    case 1015: // eq
        if (!pop2()) return kCFFErrUnderflow;
        return push(a.r == b.r, a.r == b.r);
    case 1018: // drop
        return pop(a) ? 0 : kCFFErrUnderflow;
    case 1020: { // put
        if (depth < 2) return kCFFErrUnderflow;
        // Lowering depth leaves the entries in place, so both can still be read: the index was on
        // top, the value below it.
        depth -= 2;
        // An index outside the array stores nothing.
        PutTransient(stack[size_t(depth) + 1].i, stack[size_t(depth)]);
        return 0;
    }
    case 1021: { // get
        if (!pop(a)) return kCFFErrUnderflow;
        Operand t;
        // A failed lookup pushes an empty operand instead of ending the glyph, in step with put,
        // which ignores such an index.
        if (GetTransient(a.i, t) < 0)
            t = Operand{};
        return PushOperand(t) < 0 ? kCFFErrOverflow : 0;
    }
    case 1022: { // ifelse
        Operand s1, s2, r1, r2;
        if (!pop(r2) || !pop(r1) || !pop(s2) || !pop(s1)) return kCFFErrUnderflow;
        // Equal values choose the first alternative.
        const Operand& c = r1.r <= r2.r ? s1 : s2;
        return push(c.i, c.i);
    }
    case 1023: // random
        return PushReal(double(std::rand() % 32768) / 32767.0) < 0 ? kCFFErrOverflow : 0;
    case 1024: // mul
        if (!pop2()) return kCFFErrUnderflow;
        // Multiplied in 64 bits, where two 32-bit factors cannot overflow, then narrowed.
        return push(int32_t(int64_t{a.i} * b.i), a.r * b.r);
    case 1026: // sqrt
        if (!pop(a)) return kCFFErrUnderflow;
        if (a.r < 0) return kCFFErrSqrt;
        return PushReal(std::sqrt(a.r)) < 0 ? kCFFErrOverflow : 0;
    case 1027: { // dup
        if (depth < 1) return kCFFErrUnderflow;
        // Taken as a whole Operand, not as i and r, so its per-master values are part of the copy.
        const Operand c = stack[size_t(depth - 1)];
        return PushOperand(c) < 0 ? kCFFErrOverflow : 0;
    }
    case 1028: // exch
        if (depth < 2) return kCFFErrUnderflow;
        std::swap(stack[size_t(depth - 1)], stack[size_t(depth - 2)]);
        return 0;
    case 1029: { // index
        if (!pop(a)) return kCFFErrUnderflow;
        // A negative index means the top entry, like 0. With a b c left on the stack, index 2
        // copies a.
        const int32_t i = a.i < 1 ? 0 : a.i;
        if (i >= depth) return kCFFErrUnderflow;
        const Operand c = stack[size_t(depth - 1 - i)];
        return PushOperand(c) < 0 ? kCFFErrOverflow : 0;
    }
    case 1030: { // roll
        if (!pop(b) || !pop(a)) return kCFFErrUnderflow;
        return Roll(a.i, b.i);
    }
    default:
        return 0; // an operator without effect
    }
}

// Runs one program from a clean state. currentDict must be set beforehand, since it selects the
// widths, the vsindex and the local subroutines. EndGlyph runs after a failure too, so nodes drawn
// up to the error still reach the glyph. Answers a negative error or the depth left on the stack.
int32_t CFF_READER::RunGlyphCharstring(GLYPH* glyph, const uint8_t* charstring, int32_t length)
{
    std::fill(pointX, pointX + kMaxMasters, 0.0);
    std::fill(pointY, pointY + kMaxMasters, 0.0);
    hStems = vStems = 0;
    done = 0;
    nesting = 0;
    budget = 0;
    depth = 0;
    const bool known = currentDict >= 0 && currentDict < int32_t(dicts.size());
    vsindex = known ? dicts[size_t(currentDict)].vsindex : 0;
    // The default width goes in first; ApplyWidth replaces it if the program carries one.
    if (glyph && !cff2)
        for (int32_t j = 0; j < glyph->masters; ++j)
            glyph->advances[j].x = known ? Clamp16(dicts[size_t(currentDict)].defaultWidth) : 0;
    SetCursor(charstring, 0, length);
    BeginGlyph(glyph);
    const int32_t r = RunType2Charstring(glyph);
    EndGlyph(glyph);
    return r;
}

void CFF_READER::BeginGlyph(const GLYPH* glyph)
{
    nodeBytes.clear();
    nodeCount = 0;
    lastNodeOffset = -1;
    // A glyph already in error takes no nodes: the flag starts set and Append turns each one away.
    nodesCut = glyph && glyph->error != 0;
    nodeRoom = glyph ? kContourMaxBytes - glyph->used : 0;
    hStemItems.clear();
    vStemItems.clear();
    marks.clear();
}

// Hands the gathered nodes over in a single AppendNodes call, then the stems and marks. An error
// the glyph already had is kept, not replaced by the memory error.
void CFF_READER::EndGlyph(GLYPH* glyph)
{
    if (!glyph)
        return;
    if (nodeCount > 0 && !glyph->AppendNodes(nodeBytes.data(), int32_t(nodeBytes.size()), nodeCount, lastNodeOffset))
        nodesCut = true;
    if (nodesCut && glyph->error == 0)
        glyph->error = kContourNoMemory;
    if (glyph->hints) {
        glyph->hints->horizontal.insert(glyph->hints->horizontal.end(), hStemItems.begin(), hStemItems.end());
        glyph->hints->vertical.insert(glyph->hints->vertical.end(), vStemItems.begin(), vStemItems.end());
        glyph->hints->replacement.insert(glyph->hints->replacement.end(), marks.begin(), marks.end());
    }
}

// Runs from the cursor until the program or subroutine ends; CallSubr re-enters it with the cursor
// on the subroutine. Negative is an error. At the end of a glyph or DICT, done is set and the
// depth is answered; a return operator answers 0 and leaves done alone, which is how CallSubr
// tells them apart.
int32_t CFF_READER::RunType2Charstring(GLYPH* glyph)
{
    if (done) {
        done = 1;
        return -1;
    }
    const Pen pen{glyph, this, masters, pointX, pointY};
    // Points into the stack itself, so the operands must be used before anything new is pushed.
    auto at = [this](int32_t k) -> const double* { return stack[size_t(k)].m; };
    for (;;) {
        // Counts numbers as well as operators. Only RunGlyphCharstring resets it, so subroutines
        // draw on the same allowance as their caller.
        if (++budget > kOperatorBudget)
            return kCFFErrBudget;
        if (work.Exhausted())
            return kCFFErrPastBudget;
        if (cursorPos >= cursorEnd) {
            if (!cff2)
                return kCFFErrEnd;
            // A CFF2 program ends with its data; a subroutine returns there.
            if (nesting > 0)
                return 0;
            done = 1;
            return depth;
        }
        const int32_t v = cursorData[cursorPos++];
        if (v >= 32 || v == kShortInt) {
            int32_t r;
            if (v <= 246 && v >= 32) {
                // Byte 139 is zero, so one byte covers -107 (32) to 107 (246).
                r = PushInt(v - 139);
            } else if (v <= 254 && v >= 247) {
                if (cursorPos >= cursorEnd)
                    return kCFFErrEnd;
                const int32_t w = cursorData[cursorPos++];
                // Two bytes go on where one stops: 247 0 is 108 and 250 255 is 1131; 251 0 is -108
                // and 254 255 is -1131.
                r = PushInt(v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108);
            } else if (v == kShortInt) {
                if (cursorEnd - cursorPos < 2)
                    return kCFFErrEnd;
                // The cast restores the sign: FF 9C is 65436 unsigned and becomes -100.
                r = PushInt(int16_t((cursorData[cursorPos] << 8) | cursorData[cursorPos + 1]));
                cursorPos += 2;
            } else { // 255: 16.16 fixed
                if (cursorEnd - cursorPos < 4)
                    return kCFFErrEnd;
                const uint32_t f = (uint32_t{cursorData[cursorPos]} << 24) | (uint32_t{cursorData[cursorPos + 1]} << 16) |
                                   (uint32_t{cursorData[cursorPos + 2]} << 8) | cursorData[cursorPos + 3];
                cursorPos += 4;
                // The low 16 bits are the fraction: 00 01 80 00 is 98304 / 65536 = 1.5.
                r = PushReal(int32_t(f) / 65536.0);
            }
            if (r < 0)
                return r;
            continue;
        }
        int32_t op = v;
        if (v == kEscape) {
            if (cursorPos >= cursorEnd)
                return kCFFErrEnd;
            op = 1000 + cursorData[cursorPos++];
        }
        const int32_t d = depth;
        const bool drawing = glyph != nullptr;
        if (!drawing && op != kEndChar && op != kBlend && op < 1000) {
            // A DICT program: hints, paths, calls and return only clear the stack.
            depth = 0;
            continue;
        }
        switch (op) {
        case kHStem:
        case kHStemHM:
        case kVStem:
        case kVStemHM:
            if (!drawing) {
                depth = 0;
                break;
            }
            if (const int32_t r = Stems(glyph, op == kHStem || op == kHStemHM); r < 0)
                return r;
            break;
        case kHintMask:
        case kCntrMask:
            if (!drawing) {
                depth = 0;
                break;
            }
            if (int32_t r = HintMask(glyph, op == kHintMask); r < 0)
                return r;
            break;
        case kRMoveTo:
            if (d < 2)
                return kCFFErrUnderflow;
            if (drawing)
                pen.Move(at(d - 2), at(d - 1));
            // The move took the top two operands. Removing them first leaves only a width for
            // ApplyWidth: -20 100 50 moves by 100, 50 and keeps -20 as the width.
            depth -= 2;
            if (drawing)
                ApplyWidth(glyph);
            depth = 0;
            break;
        case kHMoveTo:
        case kVMoveTo:
            if (d < 1)
                return kCFFErrUnderflow;
            if (drawing) {
                if (op == kHMoveTo)
                    pen.Move(at(d - 1), kZero);
                else
                    pen.Move(kZero, at(d - 1));
            }
            depth -= 1;
            if (drawing)
                ApplyWidth(glyph);
            depth = 0;
            break;
        case kRLineTo:
            for (int32_t k = 0; drawing && k + 1 < d; k += 2)
                pen.Line(at(k), at(k + 1));
            depth = 0;
            break;
        case kHLineTo:
        case kVLineTo: {
            bool horizontal = op == kHLineTo;
            // Directions alternate: hlineto with 10 20 30 draws 10 across, 20 up and 30 across.
            for (int32_t k = 0; drawing && k < d; ++k, horizontal = !horizontal)
                horizontal ? pen.Line(at(k), kZero) : pen.Line(kZero, at(k));
            depth = 0;
            break;
        }
        case kRRCurveTo:
            for (int32_t k = 0; drawing && k + 5 < d; k += 6)
                pen.Curve(at(k), at(k + 1), at(k + 2), at(k + 3), at(k + 4), at(k + 5));
            depth = 0;
            break;
        case kRCurveLine:
            if (drawing && d >= 2) {
                int32_t k = 0;
                // The last two operands are kept back for the closing line, so eight operands are
                // one curve and one line.
                for (; k + 5 < d - 2; k += 6)
                    pen.Curve(at(k), at(k + 1), at(k + 2), at(k + 3), at(k + 4), at(k + 5));
                pen.Line(at(d - 2), at(d - 1));
            }
            depth = 0;
            break;
        case kRLineCurve:
            if (drawing && d >= 6) {
                int32_t k = 0;
                // The last six belong to the closing curve; ten operands are two lines and then
                // the curve.
                for (; k + 1 < d - 6; k += 2)
                    pen.Line(at(k), at(k + 1));
                pen.Curve(at(d - 6), at(d - 5), at(d - 4), at(d - 3), at(d - 2), at(d - 1));
            }
            depth = 0;
            break;
        case kVVCurveTo:
        case kHHCurveTo:
            if (drawing) {
                int32_t k = 0;
                const double* shift = kZero;
                // An odd count puts one extra operand first: the cross-direction start of the
                // first curve. Later curves start straight along the axis, so shift goes back to
                // zero.
                if (d % 2)
                    shift = at(k++);
                for (; k + 3 < d; k += 4) {
                    if (op == kVVCurveTo)
                        pen.Curve(shift, at(k), at(k + 1), at(k + 2), kZero, at(k + 3));
                    else
                        pen.Curve(at(k), shift, at(k + 1), at(k + 2), at(k + 3), kZero);
                    shift = kZero;
                }
            }
            depth = 0;
            break;
        case kVHCurveTo:
        case kHVCurveTo:
            if (drawing) {
                bool vertical = op == kVHCurveTo;
                // Each curve takes four operands, and a fifth on the last one bends its end off
                // the axis: nine operands are two curves, with at(8) as that extra delta.
                const int32_t curves = (d - d % 2) / 4;
                for (int32_t c = 0, k = 0; c < curves; ++c, k += 4, vertical = !vertical) {
                    const double* last = (c == curves - 1 && d % 2) ? at(d - 1) : kZero;
                    // A curve that leaves vertically arrives horizontally and the next one leaves
                    // horizontally, hence the flip on every round.
                    if (vertical)
                        pen.Curve(kZero, at(k), at(k + 1), at(k + 2), at(k + 3), last);
                    else
                        pen.Curve(at(k), kZero, at(k + 1), at(k + 2), last, at(k + 3));
                }
            }
            depth = 0;
            break;
        case kFlex:
            if (drawing && d >= 13) {
                // Twelve operands make two curves. The thirteenth, the flex depth, is not used:
                // the curves are always drawn as curves.
                const int32_t k = d - 13;
                pen.Curve(at(k), at(k + 1), at(k + 2), at(k + 3), at(k + 4), at(k + 5));
                pen.Curve(at(k + 6), at(k + 7), at(k + 8), at(k + 9), at(k + 10), at(k + 11));
            }
            depth = 0;
            break;
        case kHFlex:
            if (drawing && d >= 7) {
                const int32_t k = d - 7;
                Values back;
                for (int32_t j = 0; j < masters; ++j)
                    back.v[j] = -at(k + 2)[j];
                pen.Curve(at(k), kZero, at(k + 1), at(k + 2), at(k + 3), kZero);
                pen.Curve(at(k + 4), kZero, at(k + 5), back, at(k + 6), kZero);
            }
            depth = 0;
            break;
        case kHFlex1:
            if (drawing && d >= 9) {
                const int32_t k = d - 9;
                Values back;
                for (int32_t j = 0; j < masters; ++j)
                    back.v[j] = -(at(k + 1)[j] + at(k + 3)[j] + at(k + 7)[j]);
                pen.Curve(at(k), at(k + 1), at(k + 2), at(k + 3), at(k + 4), kZero);
                pen.Curve(at(k + 5), kZero, at(k + 6), at(k + 7), at(k + 8), back);
            }
            depth = 0;
            break;
        case kFlex1:
            if (drawing && d >= 11) {
                const int32_t k = d - 11;
                // The direction is that of the default (first) master.
                Values dx, dy;
                for (int32_t j = 0; j < masters; ++j)
                    for (int32_t i = 0; i < 10; i += 2) {
                        dx.v[j] += at(k + i)[j];
                        dy.v[j] += at(k + i + 1)[j];
                    }
                // The last operand runs along the longer of the two sums and the other coordinate
                // returns to its start. With sums 100 and 8 the operand moves x and y goes back by
                // 8. A tie counts as vertical.
                const bool horizontal = std::fabs(dx.v[0]) > std::fabs(dy.v[0]);
                for (int32_t j = 0; j < masters; ++j) {
                    dx.v[j] = -dx.v[j];
                    dy.v[j] = -dy.v[j];
                }
                pen.Curve(at(k), at(k + 1), at(k + 2), at(k + 3), at(k + 4), at(k + 5));
                if (horizontal)
                    pen.Curve(at(k + 6), at(k + 7), at(k + 8), at(k + 9), at(k + 10), dy);
                else
                    pen.Curve(at(k + 6), at(k + 7), at(k + 8), at(k + 9), dx, at(k + 10));
                sawFlex1 = true;
            }
            depth = 0;
            break;
        case kEndChar:
            if (drawing && d > 3) {
                // The accented-character form: base and accent by standard code.
                if (!glyph->components)
                    glyph->components = new std::vector<COMPONENT>();
                COMPONENT base;
                base.glyph = stack[size_t(d - 2)].i;
                base.masters.assign(size_t(masters), COMPONENTMASTER{});
                COMPONENT accent;
                accent.glyph = stack[size_t(d - 1)].i;
                for (int32_t j = 0; j < masters; ++j)
                    accent.masters.push_back(COMPONENTMASTER{Clamp16(at(d - 4)[j]), Clamp16(at(d - 3)[j]), 1.0, 1.0});
                glyph->components->push_back(base);
                glyph->components->push_back(accent);
                // The offset and the two codes come off the stack, so a fifth operand underneath
                // is left as the width.
                depth -= 4;
            }
            if (drawing)
                ApplyWidth(glyph);
            done = 1;
            // Without a glyph the stack is untouched, so this is the number of computed DICT
            // operands; with one, ApplyWidth has emptied it and the answer is 0.
            return depth;
        case kCallSubr:
        case kCallGSubr: {
            const int32_t r = CallSubr(glyph, op == kCallGSubr);
            if (r < 0)
                return r;
            if (r == 1)
                return depth;
            break;
        }
        case kReturn:
            // The stack is not cleared, so a subroutine can leave operands for its caller.
            return 0;
        case kBlend: {
            int32_t n;
            if (PopInt(n) < 0)
                return kCFFErrUnderflow;
            if (const int32_t r = Blend(n); r < 0)
                return r;
            break;
        }
        case kVSIndex:
            if (cff2) {
                if (PopInt(vsindex) < 0)
                    return kCFFErrUnderflow;
                // Refused here, so that a bad index never stays in use as the selected set of
                // region scalars.
                if (vsindex < 0 || size_t(vsindex) >= regionScalars.size())
                    return kCFFErrVariations;
                depth = 0;
            }
            break;
        default:
            if (op >= 1000) {
                if (int32_t r = Arithmetic(op); r < 0)
                    return r;
            }
            break; // operators without effect leave the stack
        }
    }
}
