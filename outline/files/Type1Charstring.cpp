// The Type 1 charstring interpreter: one decrypted charstring into a glyph's
// nodes, advance, stem hints, hint replacement and seac arguments.
#include <algorithm>
#include <cstring>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/files/TYPE1PARSER.h"

// A value past the 24th is dropped and the error set. The interpreter loop tests the error before
// each byte, so the charstring stops there.
void T1STACK::Push(int32_t value)
{
    if (count >= kRoom) {
        error = kT1StackOverflow;
        return;
    }
    v[static_cast<size_t>(count++)] = value;
}

// Answers 0 on an empty stack, so callers test error before trusting the value. Blend records are
// left alone; DropBlended is the call that removes them with their operands.
int32_t T1STACK::Pop()
{
    if (count <= 0) {
        error = kT1StackUnderflow;
        return 0;
    }
    return v[static_cast<size_t>(--count)];
}

// Checks without consuming, so a caller can refuse an operator before any operand is read.
bool T1STACK::Require(int32_t n)
{
    if (count < n) {
        error = kT1StackUnderflow;
        return false;
    }
    return true;
}

void T1STACK::Drop(int32_t n)
{
    if (count < n) {
        error = kT1StackUnderflow;
        // Empties the stack on a shortfall, so count never goes negative.
        count = 0;
        return;
    }
    count -= n;
}

// k counts down from the top: 0 is the last value pushed.
int32_t T1STACK::Peek(int32_t k)
{
    if (k < 0 || k >= count) {
        error = kT1StackUnderflow;
        return 0;
    }
    return v[static_cast<size_t>(count - 1 - k)];
}

// Turns n base values, followed by k - 1 deltas for each of them and an argument count, into n
// blended operands. With two masters and n = 2, the stack 100 200 10 20 4 passes the check 4 = 2 *
// 2 and leaves 100 and 200, with 110 and 220 recorded for the second master.
void T1STACK::Blend(int32_t n)
{
    const int32_t k = masters;
    const int32_t argc = Pop();
    if (error != 0)
        return;
    // The count must match exactly, because the deltas are located purely by their distance from
    // the top.
    if (argc != n * k) {
        error = kT1BlendCount;
        return;
    }
    if (!Require(n * k) || blendCount + n > kRoom)
        return;
    const int32_t base = count - n * k;
    BLENDED fresh[kRoom];
    for (int32_t i = 0; i < n; ++i) {
        fresh[i].position = base + i;
        fresh[i].values.fill(0);
        // Master 0 keeps the base value, as the delta loop below starts at master 1.
        for (int32_t m = 0; m < k; ++m)
            fresh[i].values[static_cast<size_t>(m)] = v[static_cast<size_t>(base + i)];
    }
    // Deltas lie grouped by value with masters ascending, so popping them means walking values and
    // masters backwards.
    for (int32_t i = n - 1; i >= 0; --i)
        for (int32_t m = k - 1; m >= 1; --m)
            fresh[i].values[static_cast<size_t>(m)] = v[static_cast<size_t>(base + i)] + Pop();
    // The n base values are now the top n entries.
    for (int32_t i = 0; i < n; ++i)
        blends[static_cast<size_t>(blendCount++)] = fresh[i];
}

// The value at depth k for one master. An operand without a blend record is the same for all
// masters and comes straight from the stack.
int32_t T1STACK::MasterValue(int32_t master, int32_t k)
{
    const int32_t position = count - 1 - k;
    // Records are appended as operands are blended, so the search covers just the newest ones, at
    // most one for each of the top k + 1 entries.
    const int32_t look = std::min(blendCount, k + 1);
    for (int32_t i = 0; i < look; ++i) {
        const BLENDED& b = blends[static_cast<size_t>(blendCount - 1 - i)];
        if (b.position == position)
            return b.values[static_cast<size_t>(master)];
    }
    return Peek(k);
}

// Removes n operands together with their blend records. The records have to be counted before Drop
// lowers count, since their positions are compared with the old top; a record left behind could be
// matched to a later operand at the same position.
void T1STACK::DropBlended(int32_t n)
{
    int32_t blended = 0;
    for (int32_t i = 0; i < blendCount; ++i)
        if (blends[static_cast<size_t>(i)].position >= count - n)
            ++blended;
    blendCount -= std::min(blended, blendCount);
    Drop(n);
}

namespace
{

constexpr int32_t kHorizontal = 1;
constexpr int32_t kVertical = 2;

} // namespace

void TYPE1PARSER::AppendNode(uint8_t type, const int32_t* masterPoints)
{
    // The node's bytes: kind, flags, then per point and master x and y.
    const int32_t k = masters_;
    // The low four bits of the type give the number of points.
    const int32_t n = type & 0x0F;
    uint8_t node[2 + 4 * 3 * kT1MaxMasters];
    node[0] = type;
    node[1] = 0;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t m = 0; m < k; ++m) {
            // The input has a fixed stride of kT1MaxMasters per point even when fewer masters are
            // in use; the packed node uses k. Every builder of a point array has to follow the
            // same stride.
            const int32_t at = (j * kT1MaxMasters + m) * 2;
            Node::SetPoint(node, k, j, m, SPOINT::Make(masterPoints[at], masterPoints[at + 1]));
        }
    // Every point drawn counts against the font's budget.
    if (!outlineWork_.Charge(static_cast<uint64_t>(std::max(n, 1))))
        stack_.error = kT1PastOutlineBudget;
    else if (work_->AppendNode(node) == nullptr)
        stack_.error = kT1OutlineTooLarge;
}

// Files a stem once in the glyph's hint list, but notes every use in hintList_, because a stem may
// be active again after a hint replacement.
void TYPE1PARSER::AddStem(int32_t direction, const int32_t (*pairs)[2])
{
    std::vector<ITEM4A>& list = direction == kHorizontal ? hints_->horizontal : hints_->vertical;
    const int32_t k = masters_;
    // Each stem takes k consecutive items, one per master, so the stem number is the item index
    // divided by k.
    const int32_t stems = static_cast<int32_t>(list.size()) / k;
    int32_t found = -1;
    for (int32_t s = 0; s < stems && found < 0; ++s) {
        bool same = true;
        for (int32_t m = 0; m < k && same; ++m) {
            const ITEM4A& item = list[static_cast<size_t>(s * k + m)];
            // Compared after narrowing to 16 bits, the form in which the items were stored; all
            // masters must agree for a stem to be reused.
            same = item.a == static_cast<int16_t>(pairs[m][0]) && item.b == static_cast<int16_t>(pairs[m][1]);
        }
        if (same)
            found = s;
    }
    if (found < 0) {
        if (stems >= 0x7FFF)
            return;
        for (int32_t m = 0; m < k; ++m)
            list.push_back({static_cast<int16_t>(pairs[m][0]), static_cast<int16_t>(pairs[m][1])});
        found = stems;
    }
    if (hintList_.size() < 0x10000)
        hintList_.push_back({static_cast<int16_t>(direction), found});
}

// count stems of (position, width) operands; hstem3 and vstem3 take three,
// the last stem first.
void TYPE1PARSER::StemOperator(int32_t direction, int32_t count)
{
    // All operands are checked up front, so a short stack adds no stem at all.
    if (!stack_.Require(2 * count))
        return;
    for (int32_t s = 0; s < count; ++s) {
        int32_t pairs[kT1MaxMasters][2];
        for (int32_t m = 0; m < masters_; ++m) {
            // Stem positions are relative to the side bearing point and are stored in glyph
            // coordinates: with a left side bearing of 50, a vstem of 20 80 is stored as position
            // 70, width 80.
            const int32_t offset = direction == kHorizontal ? sby_[static_cast<size_t>(m)] : sbx_[static_cast<size_t>(m)];
            pairs[m][0] = stack_.MasterValue(m, 1) + offset;
            pairs[m][1] = stack_.MasterValue(m, 0);
        }
        stack_.DropBlended(2);
        if (stack_.error != 0)
            return;
        AddStem(direction, pairs);
    }
}

// Runs one PostScript-side procedure natively. The caller has popped the procedure number, so the
// argument count is on top. What a procedure would hand back is simply left on the stack, since
// the pop operator does nothing in this interpreter.
void TYPE1PARSER::OtherSubr(int32_t number)
{
    switch (number) {
    case 0:
        // End of flex: of height, x, y and the count 3, this removes the count and y. The two
        // values left are taken by the setcurrentpoint that follows; the position itself has
        // already been reached by the flex moves.
        stack_.Drop(2);
        return;
    case 1: {
        // From here until the seventh point, moves only shift the current point and add no node.
        flex_ = true;
        flexCount_ = 0;
        const int32_t n = stack_.Pop();
        // A negative count removes nothing.
        stack_.Drop(std::max(n, 0));
        return;
    }
    case 2: {
        if (flex_) {
            ++flexCount_;
            // The first flex point is only a reference and isn't kept; points 2 to 7 are the two
            // curves' controls and ends.
            if (flexCount_ >= 2 && flexCount_ <= 7)
                for (int32_t m = 0; m < masters_; ++m)
                    flexPoints_[static_cast<size_t>(flexCount_)][static_cast<size_t>(m)] = {
                        x_[static_cast<size_t>(m)], y_[static_cast<size_t>(m)]};
            if (flexCount_ == 7) {
                flex_ = false;
                for (int32_t half = 0; half < 2; ++half) {
                    int32_t pts[3 * kT1MaxMasters * 2];
                    const int32_t c1 = 2 + 3 * half;
                    // The first half gives points 4, 2, 3 and the second gives 7, 5, 6.
                    const int32_t order[3] = {c1 + 2, c1, c1 + 1}; // end point, then the controls
                    for (int32_t j = 0; j < 3; ++j)
                        for (int32_t m = 0; m < masters_; ++m) {
                            const auto& p = flexPoints_[static_cast<size_t>(order[j])][static_cast<size_t>(m)];
                            pts[(j * kT1MaxMasters + m) * 2] = p[0];
                            pts[(j * kT1MaxMasters + m) * 2 + 1] = p[1];
                        }
                    AppendNode(half == 0 && work_->count == 0 ? NODE_MOVE : NODE_CURVE, pts);
                }
            }
        }
        const int32_t n = stack_.Pop();
        stack_.Drop(std::max(n, 0));
        return;
    }
    case 3:
        // Marks a hint replacement: 255 tells it from the two stem directions, and the node count
        // says where in the outline the stems that follow take over.
        if (hintList_.size() < 0x10000)
            hintList_.push_back({255, work_->count});
        ++replacements_;
        // Removes just the argument count. For 4 1 3 callothersubr the 4 stays, and the callsubr
        // after it runs subroutine 4 to declare the new stems.
        stack_.Drop(1);
        return;
    // Procedures 14 to 18 blend 1, 2, 3, 4 and 6 values; Blend pops the argument count itself.
    case 14: stack_.Blend(1); return;
    case 15: stack_.Blend(2); return;
    case 16: stack_.Blend(3); return;
    case 17: stack_.Blend(4); return;
    case 18: stack_.Blend(6); return;
    default: {
        const int32_t n = stack_.Pop();
        stack_.Drop(std::max(n, 0));
        return;
    }
    }
}

// Interprets decrypted bytes at one nesting level. Stack, current point, flex state and operator
// count are members, so a subroutine goes on exactly where its caller stood. Errors travel up
// through stack_.error, which ends the loop at each level.
void TYPE1PARSER::RunCharstring(const uint8_t* data, int32_t length, int32_t glyphIndex, int32_t depth)
{
    if (depth > kMaxSubrDepth) {
        stack_.error = kT1SubrsTooDeep;
        return;
    }
    const int32_t k = masters_;
    // Skips the lenIV_ lead bytes of every charstring and subroutine; a negative lenIV_ skips
    // none.
    int32_t i = std::max(lenIV_, 0) & 0xFFFF;
    // Operands of one operator, per master.
    int32_t a[kT1MaxMasters][6];
    // Copies the top n operands for each master, deepest first, so a[m][0] is the first one
    // written in the charstring. They must be read before DropBlended, which discards the
    // per-master values.
    auto take = [&](int32_t n) -> bool {
        if (!stack_.Require(n))
            return false;
        for (int32_t m = 0; m < k; ++m)
            for (int32_t j = 0; j < n; ++j)
                a[m][j] = stack_.MasterValue(m, n - 1 - j);
        stack_.DropBlended(n);
        return stack_.error == 0;
    };
    int32_t pts[3 * kT1MaxMasters * 2];
    auto point = [&](int32_t j, int32_t m, int32_t px, int32_t py) {
        pts[(j * kT1MaxMasters + m) * 2] = px;
        pts[(j * kT1MaxMasters + m) * 2 + 1] = py;
    };
    // A node at the current points: a move while the glyph is empty.
    auto lineNode = [&]() {
        for (int32_t m = 0; m < k; ++m)
            point(0, m, x_[static_cast<size_t>(m)], y_[static_cast<size_t>(m)]);
        AppendNode(work_->count == 0 ? NODE_MOVE : NODE_LINE, pts);
    };
    auto moveNode = [&]() {
        // The caller has already moved x_ and y_, which is all a flex move needs; OtherSubr 2
        // picks the point up.
        if (flex_)
            return;
        for (int32_t m = 0; m < k; ++m)
            point(0, m, x_[static_cast<size_t>(m)], y_[static_cast<size_t>(m)]);
        AppendNode(NODE_MOVE, pts);
    };
    // Curve from per-master deltas d[m] = (dx1 dy1 dx2 dy2 dx3 dy3).
    auto curve = [&](const int32_t (*d)[6]) {
        for (int32_t m = 0; m < k; ++m) {
            auto& x = x_[static_cast<size_t>(m)];
            auto& y = y_[static_cast<size_t>(m)];
            // Each delta is relative to the point before it, so the controls are worked out before
            // x and y move to the end.
            const int32_t c1x = x + d[m][0], c1y = y + d[m][1];
            const int32_t c2x = c1x + d[m][2], c2y = c1y + d[m][3];
            x = c2x + d[m][4];
            y = c2y + d[m][5];
            // The end point goes in slot 0, the slot a move or line uses, so a curve in an empty
            // glyph becomes a move to its end.
            point(0, m, x, y);
            point(1, m, c1x, c1y);
            point(2, m, c2x, c2y);
        }
        AppendNode(work_->count == 0 ? NODE_MOVE : NODE_CURVE, pts);
    };
    // BuildGlyph sizes seacs_ before the run and nothing here resizes it, so the pointer holds
    // throughout. It is null when the glyph index has no entry.
    T1SEAC* seac = glyphIndex >= 0 && glyphIndex < static_cast<int32_t>(seacs_.size())
                       ? &seacs_[static_cast<size_t>(glyphIndex)]
                       : nullptr;

    while (i < length && stack_.error == 0) {
        // Numbers count as well as operators, and the total runs across all subroutine levels of
        // the glyph, which bounds small subroutines that call each other many times.
        if (++work_ops_ > kMaxGlyphWork) {
            stack_.error = kT1TooMuchWork;
            return;
        }
        const int32_t v = data[i++];
        if (v >= 32) {
            if (v <= 246) {
                // One byte covers -107 to 107: 139 is 0 and 246 is 107.
                stack_.Push(v - 139);
            } else if (v <= 250) {
                if (i >= length)
                    break;
                // Two bytes carry on from there: 247 0 is 108 and 250 255 is 3 * 256 + 255 + 108 =
                // 1131. The next branch mirrors this from -108 to -1131.
                stack_.Push((v - 247) * 256 + data[i++] + 108);
            } else if (v <= 254) {
                if (i >= length)
                    break;
                stack_.Push(-(v - 251) * 256 - data[i++] - 108);
            } else {
                // A number cut off by the end of the data ends this level without an error,
                // keeping what was drawn.
                if (i + 4 > length) {
                    i = length;
                    break;
                }
                const uint32_t u = (static_cast<uint32_t>(data[i]) << 24) | (data[i + 1] << 16) | (data[i + 2] << 8) |
                                   data[i + 3];
                i += 4;
                stack_.Push(static_cast<int32_t>(u));
            }
            continue;
        }
        switch (v) {
        case 1: StemOperator(kHorizontal, 1); break;
        case 3: StemOperator(kVertical, 1); break;
        case 4: // vmoveto
            if (take(1)) {
                for (int32_t m = 0; m < k; ++m)
                    y_[static_cast<size_t>(m)] += a[m][0];
                moveNode();
            }
            break;
        case 5: // rlineto
            if (take(2)) {
                for (int32_t m = 0; m < k; ++m) {
                    x_[static_cast<size_t>(m)] += a[m][0];
                    y_[static_cast<size_t>(m)] += a[m][1];
                }
                lineNode();
            }
            break;
        case 6: // hlineto
            if (take(1)) {
                for (int32_t m = 0; m < k; ++m)
                    x_[static_cast<size_t>(m)] += a[m][0];
                lineNode();
            }
            break;
        case 7: // vlineto
            if (take(1)) {
                for (int32_t m = 0; m < k; ++m)
                    y_[static_cast<size_t>(m)] += a[m][0];
                lineNode();
            }
            break;
        case 8: // rrcurveto
            if (take(6))
                curve(a);
            break;
        case 9: // closepath
            // Adds no node.
            break;
        case 10: { // callsubr
            const int32_t number = stack_.Pop();
            if (stack_.error != 0)
                break;
            // Numbers come from the font, so gaps and out-of-range values are expected and fail
            // only this glyph.
            const T1SUBR* subr = FindSubr(number);
            if (subr == nullptr) {
                stack_.error = kT1UnknownSubr;
                break;
            }
            // So does every call: a subroutine that draws nothing still runs.
            if (!outlineWork_.Charge(1)) {
                stack_.error = kT1PastOutlineBudget;
                break;
            }
            if (!subr->data.empty())
                RunCharstring(subr->data.data(), static_cast<int32_t>(subr->data.size()), glyphIndex, depth + 1);
            break;
        }
        case 11: // return
        case 14: // endchar
            return;
        case 12: {
            if (i >= length)
                return;
            const int32_t e = data[i++];
            switch (e) {
            case 1: // vstem3
            case 2: { // hstem3
                StemOperator(e == 1 ? kVertical : kHorizontal, 3);
                // A bad stem triple costs hints, not the glyph, so the error is cleared and the
                // charstring goes on.
                stack_.error = 0;
                break;
            }
            case 6: // seac
                if (take(5) && seac != nullptr) {
                    seac->flag = 1;
                    // The operands are asb, adx, ady, bchar, achar. The two character codes are
                    // taken from the first master, while the offsets are kept per master.
                    seac->bchar = static_cast<uint16_t>(a[0][3]);
                    seac->achar = static_cast<uint16_t>(a[0][4]);
                    for (int32_t m = 0; m < k; ++m) {
                        seac->asb[static_cast<size_t>(m)] = static_cast<int16_t>(a[m][0]);
                        seac->adx[static_cast<size_t>(m)] = static_cast<int16_t>(a[m][1]);
                        seac->ady[static_cast<size_t>(m)] = static_cast<int16_t>(a[m][2]);
                        seac->sbx[static_cast<size_t>(m)] = static_cast<int16_t>(sbx_[static_cast<size_t>(m)]);
                    }
                }
                break;
            case 7: // sbw
                if (take(4))
                    for (int32_t m = 0; m < k; ++m) {
                        work_->advances[m].x = static_cast<int16_t>(a[m][2]);
                        work_->advances[m].y = static_cast<int16_t>(a[m][3]);
                        // The side bearing is also the starting current point, and StemOperator
                        // later adds it to stem positions.
                        x_[static_cast<size_t>(m)] = sbx_[static_cast<size_t>(m)] = a[m][0];
                        y_[static_cast<size_t>(m)] = sby_[static_cast<size_t>(m)] = a[m][1];
                        if (seac != nullptr) {
                            seac->sbx[static_cast<size_t>(m)] = static_cast<int16_t>(a[m][0]);
                            seac->flag = 0;
                        }
                    }
                break;
            case 12: { // div
                const int32_t b = stack_.Pop();
                if (stack_.error == 0 && b == 0) {
                    stack_.error = kT1DivideByZero;
                    break;
                }
                const int32_t dividend = stack_.Pop();
                // Adds half the divisor to round: 7 2 div gives (7 + 1) / 2 = 4. The 64-bit sum
                // can't overflow where a 32-bit one could.
                if (stack_.error == 0)
                    stack_.Push(static_cast<int32_t>((static_cast<int64_t>(dividend) + b / 2) / b));
                break;
            }
            case 16: { // callothersubr
                const int32_t number = stack_.Pop();
                if (stack_.error == 0)
                    OtherSubr(number);
                break;
            }
            case 33: // setcurrentpoint
                // The operands are discarded because x_ and y_ already hold the position after the
                // flex moves.
                stack_.DropBlended(2);
                break;
            default: break; // dotsection, pop and the rest: operands stay
            }
            break;
        }
        case 13: // hsbw
            // Sets only the horizontal side bearing and advance; y stays at the 0 given by
            // BuildGlyph unless something has moved it.
            if (take(2))
                for (int32_t m = 0; m < k; ++m) {
                    work_->advances[m].x = static_cast<int16_t>(a[m][1]);
                    x_[static_cast<size_t>(m)] = sbx_[static_cast<size_t>(m)] = a[m][0];
                    if (seac != nullptr) {
                        seac->sbx[static_cast<size_t>(m)] = static_cast<int16_t>(a[m][0]);
                        seac->flag = 0;
                    }
                }
            break;
        case 21: // rmoveto
            if (take(2)) {
                for (int32_t m = 0; m < k; ++m) {
                    x_[static_cast<size_t>(m)] += a[m][0];
                    y_[static_cast<size_t>(m)] += a[m][1];
                }
                moveNode();
            }
            break;
        case 22: // hmoveto
            if (take(1)) {
                for (int32_t m = 0; m < k; ++m)
                    x_[static_cast<size_t>(m)] += a[m][0];
                moveNode();
            }
            break;
        case 30: // vhcurveto: dy1 dx2 dy2 dx3
        case 31: // hvcurveto: dx1 dx2 dy2 dy3
            if (take(4)) {
                int32_t d[kT1MaxMasters][6];
                for (int32_t m = 0; m < k; ++m) {
                    // Both operators are widened to the six deltas curve expects, with zeros for
                    // the tangent directions. From (0, 0), vhcurveto 10 20 30 40 gives controls
                    // (0, 10) and (20, 40) and the end (60, 40).
                    if (v == 30) {
                        const int32_t row[6] = {0, a[m][0], a[m][1], a[m][2], a[m][3], 0};
                        std::memcpy(d[m], row, sizeof row);
                    } else {
                        const int32_t row[6] = {a[m][0], 0, a[m][1], a[m][2], 0, a[m][3]};
                        std::memcpy(d[m], row, sizeof row);
                    }
                }
                curve(d);
            }
            break;
        default: stack_.error = kT1UnknownOperator; break;
        }
    }
}

// Resets all per-glyph state, runs the charstring and hands over the glyph, or null on an error.
// Subroutines and the outline budget carry over from glyph to glyph, and the error stays readable
// through GetStackError until the next build.
GLYPH* TYPE1PARSER::BuildGlyph(const uint8_t* data, int32_t length, int32_t glyphIndex, int32_t masters)
{
    masters_ = static_cast<uint16_t>(std::clamp(masters, 1, kT1MaxMasters));
    auto* glyph = new GLYPH(masters_);
    glyph->hints = new GLYPHHINTS(masters_);
    work_ = glyph;
    hints_ = glyph->hints;
    stack_.Clear();
    stack_.masters = masters_;
    flex_ = false;
    flexCount_ = 0;
    x_.fill(0);
    y_.fill(0);
    sbx_.fill(0);
    sby_.fill(0);
    hintList_.clear();
    replacements_ = 0;
    work_ops_ = 0;
    if (glyphIndex >= 0 && glyphIndex < kMaxGlyphs) {
        if (static_cast<int32_t>(seacs_.size()) <= glyphIndex) {
            // Doubles the room from 256 up, so building glyphs in index order doesn't reallocate
            // for each one.
            if (seacs_.capacity() <= static_cast<size_t>(glyphIndex))
                seacs_.reserve(std::max<size_t>(256, 2 * seacs_.capacity()));
            seacs_.resize(static_cast<size_t>(glyphIndex) + 1);
        } else {
            // A glyph built again must not inherit the seac arguments of its earlier run.
            seacs_[static_cast<size_t>(glyphIndex)] = T1SEAC();
        }
    }
    RunCharstring(data, length, glyphIndex, 0);
    // Both pointers are only borrowed for the run and would dangle once the caller frees the
    // glyph.
    work_ = nullptr;
    hints_ = nullptr;
    if (stack_.error != 0) {
        // The charstring may have met seac before it failed, and an entry still flagged would
        // describe a glyph that doesn't exist.
        if (glyphIndex >= 0 && glyphIndex < static_cast<int32_t>(seacs_.size()))
            seacs_[static_cast<size_t>(glyphIndex)].flag = 0;
        delete glyph;
        return nullptr;
    }
    // Without a replacement marker the list only repeats the stems already in the hint lists, so
    // it is dropped.
    if (replacements_ > 0)
        glyph->hints->replacement = hintList_;
    return glyph;
}

const T1SUBR* TYPE1PARSER::FindSubr(int32_t number) const
{
    if (number < 0 || number >= static_cast<int32_t>(subrByNumber_.size()))
        return nullptr;
    // subrByNumber_ maps a subroutine number to its index in subrs_, negative where the font has
    // none. The answer points into subrs_ and lasts until that vector changes.
    const int32_t at = subrByNumber_[static_cast<size_t>(number)];
    return at >= 0 ? &subrs_[static_cast<size_t>(at)] : nullptr;
}

// Both are cleared together, since an index left in the map would point past the end of subrs_.
void TYPE1PARSER::FreeSubrs()
{
    subrs_.clear();
    subrByNumber_.clear();
}
