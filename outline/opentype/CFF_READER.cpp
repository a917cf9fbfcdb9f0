/*
 * Decodes the building blocks of a CFF or CFF2 table: INDEX records, string ids, the operand stack
 * and DICT operands. The caller sets the cursor with SetCursor and calls ReadDict repeatedly.
 * Numbers pile up on the stack until an operator code is returned, and its operands must be used
 * before the next call, which empties the stack. Blend works in place on that same stack. Failures
 * come back as negative codes.
 */
#include "outline/opentype/CFF_READER.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "outline/opentype/CFFStandardData.h"

namespace {

// A half goes down to the lower integer: 2.5 gives 2, -2.5 gives -3, while 2.6 gives 3.
double RoundHalfDown(double x) { return std::ceil(x - 0.5); }

int32_t ToInt(double x)
{
    const double r = RoundHalfDown(x);
    // Written as a negated test so that NaN, which fails every ordered comparison, ends here and
    // never reaches the cast.
    if (!(r >= -2147483648.0))
        return INT32_MIN;
    if (r > 2147483647.0)
        return INT32_MAX;
    return int32_t(r);
}

} // namespace

// ---------------------------------------------------------------- INDEX
int32_t CFF_INDEX::Read(const uint8_t* table, uint32_t size, uint32_t at, bool wideCount)
{
    count = 0;
    offsets.clear();
    data = nullptr;
    const uint32_t countSize = wideCount ? 4 : 2;
    if (uint64_t{at} + countSize > size)
        return kCFFErrIndex;
    uint32_t n = 0;
    for (uint32_t k = 0; k < countSize; ++k)
        n = (n << 8) | table[at + k];
    if (n == 0) {
        // An empty INDEX is the count field alone, without an offset size byte, so the next
        // structure follows directly.
        dataStart = end = at + countSize;
        return 0;
    }
    // Every item needs an offset of at least one byte: a count the table
    // cannot hold is refused before anything is allocated.
    if (n > size || uint64_t{at} + countSize + 1 > size)
        return kCFFErrIndex;
    const uint8_t offSize = table[at + countSize];
    if (offSize < 1 || offSize > 4)
        return kCFFErrIndex;
    const uint64_t offsetsAt = uint64_t{at} + countSize + 1;
    // There is one offset more than items, the last marking the end of the data; 64-bit sums
    // cannot wrap.
    const uint64_t afterOffsets = offsetsAt + uint64_t{offSize} * (uint64_t{n} + 1);
    if (afterOffsets > size)
        return kCFFErrIndex;
    offsets.resize(size_t{n} + 1);
    const uint8_t* p = table + offsetsAt;
    for (size_t i = 0; i <= n; ++i) {
        uint32_t v = 0;
        for (uint8_t k = 0; k < offSize; ++k)
            v = (v << 8) | *p++;
        // Offsets are 1-based and must ascend from 1.
        if (v == 0 || (i == 0 && v != 1) || (i > 0 && v - 1 < offsets[i - 1])) {
            offsets.clear();
            return kCFFErrIndex;
        }
        // Stored zero-based: the table's 1, 4, 9 become 0, 3, 8, giving items of 3 and 5 bytes.
        offsets[i] = v - 1;
    }
    if (afterOffsets + offsets[n] > size) {
        offsets.clear();
        return kCFFErrIndex;
    }
    // Set only after all checks, so a failed read leaves a count of zero.
    count = n;
    dataStart = uint32_t(afterOffsets);
    data = table + dataStart;
    end = uint32_t(afterOffsets + offsets[n]);
    return int32_t(std::min<uint32_t>(n, INT32_MAX));
}

uint32_t CFF_INDEX::ItemLength(int32_t i) const
{
    if (i < 0 || uint32_t(i) >= count)
        return 0;
    return offsets[size_t(i) + 1] - offsets[size_t(i)];
}

// Points into the table's own bytes, which must outlive the INDEX. An empty item gives a non-null
// pointer with a length of zero.
const uint8_t* CFF_INDEX::Item(int32_t i) const
{
    if (i < 0 || uint32_t(i) >= count || !data)
        return nullptr;
    return data + offsets[size_t(i)];
}

// Type 2 programs store subroutine numbers less this bias: with 1239 subroutines operand -107
// means number 0, with 1240 it is -1131.
int32_t CFFSubrBias(int32_t count)
{
    if (count < 1240)
        return 107;
    if (count < 33900)
        return 1131;
    return 32768;
}

// A font string is copied into buffer to gain a terminating zero, so the result lasts only until
// buffer changes. Id 391 is item 0 of the font's strings.
const char* CFFStandardString(const CFF_INDEX& strings, int32_t sid, std::vector<char>& buffer)
{
    if (sid < 0)
        return nullptr;
    if (sid < kCFFStandardStringCount)
        return kCFFStandardStrings[sid];
    const int32_t i = sid - kCFFStandardStringCount;
    const uint8_t* item = strings.Item(i);
    if (!item)
        return nullptr;
    const uint32_t n = strings.ItemLength(i);
    buffer.assign(item, item + n);
    buffer.push_back('\0');
    return buffer.data();
}

// ---------------------------------------------------------------- stack
int32_t CFF_READER::PushReal(double x) { return Push(ToInt(x), x); }

int32_t CFF_READER::PushOperand(const Operand& o)
{
    if (depth >= StackLimit() || depth >= int32_t(stack.size()))
        return kCFFErrOverflow;
    stack[size_t(depth)] = o;
    return ++depth;
}

// Returns the depth left, so 0 is a success and only a negative result an error.
int32_t CFF_READER::Pop(int32_t& integer, double& real)
{
    if (depth <= 0)
        return kCFFErrUnderflow;
    --depth;
    integer = stack[size_t(depth)].i;
    real = stack[size_t(depth)].r;
    return depth;
}

int32_t CFF_READER::Blend(int32_t n)
{
    if (n < 0)
        return kCFFErrBlend;
    const std::vector<std::vector<double>>* scalars = nullptr;
    int64_t perResult = masters - 1;
    if (cff2) {
        if (vsindex < 0 || size_t(vsindex) >= regionScalars.size())
            return kCFFErrVariations;
        scalars = &regionScalars[size_t(vsindex)];
        perResult = int64_t(scalars->size());
    }
    // The operands lie as n defaults followed by all deltas, grouped by result. With 3 masters and
    // n = 2 that is 2 + 2 * 2 = 6 entries; the 2 defaults become the results and depth falls by 4.
    const int64_t used = int64_t{n} * (perResult + 1);
    if (used > depth)
        return kCFFErrUnderflow;
    const int32_t base = depth - int32_t(used);
    for (int32_t i = 0; i < n; ++i) {
        Operand& o = stack[size_t(base + i)];
        // With no deltas per result this points just past the results.
        const Operand* deltas = stack.data() + (base + n + int64_t{i} * perResult);
        const double defaultValue = o.m[0];
        for (int32_t j = 0; j < masters && j < kMaxMasters; ++j) {
            double v = cff2 ? o.m[j] : defaultValue;
            if (scalars) {
                // Each region adds its delta scaled for this master: default 100, delta 40 and
                // scalar 0.5 give 120.
                for (size_t r = 0; r < scalars->size(); ++r)
                    if (size_t(j) < (*scalars)[r].size())
                        v += (*scalars)[r][size_t(j)] * deltas[r].r;
            } else if (j > 0) {
                v += deltas[j - 1].r;
            }
            o.m[j] = v;
        }
        // Weights 0.25 and 0.75 over master values 100 and 200 give 175. In CFF2 the integer and
        // real values stay at the default.
        if (!cff2 && !weights.empty()) {
            // The real value is the blend at the font's weights.
            double sum = 0.0;
            for (int32_t j = 0; j < masters && j < kMaxMasters; ++j)
                sum += o.m[j] * (size_t(j) < weights.size() ? weights[size_t(j)] : weights[0]);
            o.r = sum;
            o.i = sum >= 2147483647.0 ? INT32_MAX : sum <= -2147483648.0 ? INT32_MIN : int32_t(sum);
        }
    }
    depth = base + n;
    return depth;
}

int32_t CFF_READER::PutTransient(int32_t index, const Operand& o)
{
    if (index < 0 || index >= kTransientSize)
        return kCFFErrTransient;
    transient[index] = o;
    return 0;
}

int32_t CFF_READER::GetTransient(int32_t index, Operand& o) const
{
    if (index < 0 || index >= kTransientSize)
        return kCFFErrTransient;
    o = transient[index];
    return 0;
}

// ---------------------------------------------------------------- DICT
int32_t CFF_READER::ReadDict()
{
    depth = 0;
    auto next = [this](int32_t& v) {
        if (cursorPos >= cursorEnd)
            return false;
        v = cursorData[cursorPos++];
        return true;
    };
    for (;;) {
        int32_t b;
        if (!next(b))
            return kCFFErrEnd;
        if (b == 12) {
            int32_t x;
            if (!next(x))
                return kCFFErrEnd;
            // The 1000 keeps two-byte operators apart from one-byte ones: 12 7 returns 1007.
            return 1000 + x;
        }
        if (b == 23 && cff2) {
            // A CFF2 DICT blends its operands in place.
            int32_t n;
            if (PopInt(n) < 0)
                return kCFFErrUnderflow;
            if (const int32_t r = Blend(n); r < 0)
                return r;
            continue;
        }
        if (b <= 27 && b != 12)
            return b;
        // Tested once here for every kind of operand, so the pushes below can ignore their
        // results.
        if (depth >= StackLimit())
            return kCFFErrDictFull;
        if (b == 31) {
            // A charstring that computes the operands.
            done = 0;
            // The program runs from this same cursor with no glyph to draw into; operands gathered
            // before byte 31 are dropped.
            depth = 0;
            budget = 0;
            nesting = 0;
            const int32_t r = RunType2Charstring(nullptr);
            if (r < 0)
                return r;
            continue;
        }
        if (b == 28) {
            int32_t h, l;
            if (!next(h) || !next(l))
                return kCFFErrEnd;
            PushInt(int16_t((h << 8) | l));
        } else if (b == 29 || b == 255) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) {
                int32_t c;
                if (!next(c))
                    return kCFFErrEnd;
                v = (v << 8) | uint32_t(c);
            }
            PushInt(int32_t(v));
        } else if (b == 30) {
            char text[128];
            int32_t len = 0;
            bool finished = false;
            // Each byte holds two nibbles, spelled out as text until nibble 15: bytes 1A 5F become
            // "1.5". A low nibble after the end mark is ignored.
            for (int32_t nibbles = 0; !finished;) {
                int32_t c;
                if (!next(c))
                    return kCFFErrEnd;
                for (int32_t nib : {c >> 4, c & 15}) {
                    if (finished)
                        break;
                    if (++nibbles > 64)
                        return kCFFErrRealTooLong;
                    const char* piece = nullptr;
                    static const char kDigits[] = "0123456789";
                    char digit[2] = {};
                    switch (nib) {
                    case 10: piece = "."; break;
                    case 11: piece = "E"; break;
                    case 12: piece = "E-"; break;
                    case 13: piece = ""; break;
                    case 14: piece = "-"; break;
                    case 15: finished = true; piece = ""; break;
                    default: digit[0] = kDigits[nib]; piece = digit; break;
                    }
                    const int32_t n = int32_t(std::strlen(piece));
                    if (len + n > 127)
                        return kCFFErrRealTooLong;
                    std::memcpy(text + len, piece, size_t(n));
                    len += n;
                }
            }
            text[len] = '\0';
            double parsed = 0.0;
            if (std::from_chars(text, text + len, parsed).ec != std::errc())
                parsed = 0.0;
            const float f = float(parsed);
            // Rounding to seven decimals removes the float's noise: 0.1 as a float is about
            // 0.10000000149 and comes back as 0.1.
            const double x = RoundHalfDown(double(f) * 1e7) * 1e-7;
            PushReal(x);
        } else if (b >= 32 && b <= 246) {
            PushInt(b - 139);
        } else if (b >= 247 && b <= 254) {
            int32_t w;
            if (!next(w))
                return kCFFErrEnd;
            // Carries on where the one-byte form stops at 107 and -107: 247 0 gives 108, 250 255
            // gives 1131, 251 0 gives -108.
            PushInt(b <= 250 ? (b - 247) * 256 + w + 108 : -(b - 251) * 256 - w - 108);
        }
        // Bytes 22 to 27 are operators (returned above); nothing else is left.
    }
}
