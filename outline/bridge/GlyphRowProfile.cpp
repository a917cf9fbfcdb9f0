/*
 * Measures a 1-bit image row by row, recording the ink count and the blank margin on either side,
 * and derives sums, a density and a text signature from these figures. Init sets the area and
 * allocates zeroed row records; AnalyzeRow or AnalyzeRows must then fill them before the other
 * results mean anything. ClampMargins rewrites the stored margins, so sums and strings taken
 * afterwards see the trimmed values. The image is referenced, not copied, and must stay alive
 * while rows are analysed.
 */
#include "outline/bridge/GlyphRowProfile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Rounding.h"


GlyphRowProfile::GlyphRowProfile(const uint8_t* bits, int16_t l, int16_t t, int16_t r, int16_t b)
{
    // The casts to uint16_t stop a negative left from spilling its sign into top: -1 and 2 pack to
    // 0x2FFFF and unpack unchanged.
    Init(bits, static_cast<uint16_t>(l) | (static_cast<uint32_t>(static_cast<uint16_t>(t)) << 16),
         static_cast<uint16_t>(r) | (static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
}

// Leaves an inverted, empty area. It drops rows without freeing them, so FreeRows has to run
// first, as in Init.
void GlyphRowProfile::Reset()
{
    left = top = 32767;
    right = bottom = -32767;
    data = nullptr;
    rows = nullptr;
}

void GlyphRowProfile::FreeRows()
{
    std::free(rows);
    rows = nullptr;
}

void GlyphRowProfile::Init(const uint8_t* bits, uint32_t leftTop, uint32_t rightBottom)
{
    FreeRows();
    Reset();
    data = bits;
    left = static_cast<int16_t>(leftTop & 0xFFFF);
    top = static_cast<int16_t>(leftTop >> 16);
    right = static_cast<int16_t>(rightBottom & 0xFFFF);
    bottom = static_cast<int16_t>(rightBottom >> 16);
    if (H() < 0 || right < left)
        return; // an empty area has no rows
    // One record more than H(), because row H() is analysed too. If the allocation fails, rows
    // stays null and the methods that read it return zero or do nothing.
    rows = static_cast<SRowProfile*>(std::calloc(static_cast<size_t>(H()) + 1, sizeof(SRowProfile)));
}

// Clear bits are ink, highest bit leftmost. For a width of 16 and the bytes FF E7, ink lies at 11
// and 12: ink 2, left margin 11, right margin 3.
void GlyphRowProfile::AnalyzeRow(int32_t r)
{
    if (rows == nullptr || data == nullptr || r < 0 || r > H())
        return;
    const int32_t w = Width();
    const uint8_t* row = data + static_cast<int64_t>(r) * RowBytes();
    int32_t first = -1, last = -1, ink = 0;
    int32_t x = 0;
    while (x < w) {
        uint8_t byte = row[x / 8];
        // Only bytes wholly inside the width take the shortcut, so padding bits after the last
        // pixel are not counted.
        if (x % 8 == 0 && x + 8 <= w) {
            // Whole bytes of background or of ink pass at once.
            if (byte == 0xFF) {
                x += 8;
                continue;
            }
            if (byte == 0x00) {
                if (first < 0)
                    first = x;
                last = x + 7;
                ink += 8;
                x += 8;
                continue;
            }
        }
        if ((byte & (0x80 >> (x % 8))) == 0) {
            if (first < 0)
                first = x;
            last = x;
            ++ink;
        }
        ++x;
    }
    SRowProfile& e = rows[r];
    e.ink = static_cast<int16_t>(ink);
    // A blank row has no first ink pixel, so its margins come from the width alone.
    e.leftMargin = static_cast<int16_t>(first < 0 ? w : first);
    e.rightMargin = static_cast<int16_t>(first < 0 ? w - 1 : w - 1 - last);
}

void GlyphRowProfile::AnalyzeRows()
{
    for (int32_t r = 0; r <= H(); ++r)
        AnalyzeRow(r);
}

int32_t GlyphRowProfile::Area() const
{
    return std::abs(H()) * std::abs(right - left);
}

// Adds the H() rows that enter Area(); row H() is left out, as in the other two sums.
double GlyphRowProfile::SumLeftMargins() const
{
    double s = 0;
    for (int32_t i = 0; rows != nullptr && i < H(); ++i)
        s += rows[i].leftMargin;
    return s;
}

double GlyphRowProfile::SumRightMargins() const
{
    double s = 0;
    for (int32_t i = 0; rows != nullptr && i < H(); ++i)
        s += rows[i].rightMargin;
    return s;
}

int32_t GlyphRowProfile::SumInk() const
{
    int32_t s = 0;
    for (int32_t i = 0; rows != nullptr && i < H(); ++i)
        s += rows[i].ink;
    return s;
}

double GlyphRowProfile::InkDensity() const
{
    int32_t area = Area();
    return area != 0 ? static_cast<double>(SumInk()) / area : 0.0;
}

// Limits one side's margins to a sloping line from the mean of the top sixth to that of the bottom
// sixth, plus offset, and returns how many were cut. With 60 rows, means 4 and 10 and offset 2,
// the limit at row 30 is 2 + 4 + 3 = 9. Both means are taken before any margin changes.
int32_t GlyphRowProfile::ClampMargins(int32_t offset, bool leftSide)
{
    const int32_t h = H();
    if (h <= 0 || rows == nullptr)
        return 0;
    auto margin = [&](int32_t i) -> int16_t& { return leftSide ? rows[i].leftMargin : rows[i].rightMargin; };
    auto mean = [&](int32_t from, int32_t to) {
        int32_t s = 0;
        for (int32_t i = from; i < to; ++i)
            s += margin(i);
        return s / (to - from);
    };
    int32_t c = h / 6, a, b;
    // Under six rows a sixth is empty and mean would divide by zero, so one overall mean gives a
    // level limit.
    if (c == 0) {
        a = b = mean(0, h);
    } else {
        a = mean(0, c);
        b = mean(h - c, h);
    }
    int32_t clamped = 0;
    for (int32_t i = 0; i < h; ++i) {
        int32_t limit = offset + a + RoundHalfDownToInt(static_cast<double>(b - a) * i / h);
        if (margin(i) > limit) {
            margin(i) = static_cast<int16_t>(limit);
            ++clamped;
        }
    }
    return clamped;
}

// Writes one character per group of step rows, showing the group's mean margin above the smallest
// one in the range. Returns the length without the terminator.
int32_t GlyphRowProfile::ProfileString(char* buffer, int32_t step, int32_t divisor, int32_t end, int32_t start,
                                       int32_t bufferSize, bool leftSide) const
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;
    buffer[0] = 0;
    if (start >= end || step <= 0 || rows == nullptr)
        return 0;
    if (divisor == 0)
        divisor = 1;
    const int32_t h = H();
    auto inArea = [h](int32_t r) { return r >= 0 && r <= h; };
    auto margin = [&](int32_t r) { return leftSide ? rows[r].leftMargin : rows[r].rightMargin; };
    int32_t m = 100000;
    for (int32_t r = start; r <= end; ++r)
        if (inArea(r) && margin(r) < m)
            m = margin(r);
    // Rounds up, so a short last group counts: rows 0 to 9 in steps of 4 give 13 / 4 = 3 groups.
    int32_t length = (step + end - start) / step;
    if (length > bufferSize - 1)
        length = bufferSize - 1;
    bool any = false;
    for (int32_t g = 0; g < length; ++g) {
        int32_t from = start + g * step, to = from + step - 1;
        if (to > end)
            to = end;
        int32_t sum = 0, count = 0;
        for (int32_t r = from; r <= to; ++r)
            if (inArea(r)) {
                sum += margin(r) - m;
                ++count;
            }
        // A group wholly outside the area becomes a space, which no measured group yields for a
        // positive divisor, since those start at 33.
        if (count == 0) {
            buffer[g] = ' ';
            continue;
        }
        any = true;
        // Rounds the mean before dividing: margins 5, 7, 8, 9 with minimum 5 sum to 9, (9 + 2) / 4
        // = 2, and divisor 1 gives character 35. Codes are capped at 128.
        int32_t v = (sum + count / 2) / count / divisor;
        buffer[g] = static_cast<char>(v < 96 ? 33 + v : 128);
    }
    if (!any)
        length = 0;
    buffer[length] = 0;
    return length;
}
