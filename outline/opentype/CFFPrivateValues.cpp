/*
 * Turns the hinting operators of a CFF Private dictionary into per-master numbers in a FONT, then
 * into zones and named stems. Take handles one operator at a time, reading its operands from the
 * reader's stack and storing rounded values. Finish is meant to run after the last Take, because
 * sorting, joining pairs and placing the standard stem need complete arrays. The two sawStd flags
 * link the phases by telling Finish whether a standard width was given. An array has one count for
 * all masters, so an entry is dropped or joined only when every master in use agrees.
 */
#include "outline/opentype/CFFPrivateValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "outline/files/BlueZones.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CFF_READER.h"

namespace {

// Two-byte operators are coded as 1000 plus the byte that follows the escape byte 12, so
// BlueScale, 12 9, is 1009.
enum : int32_t {
    kOpBlueValues = 6, kOpOtherBlues = 7, kOpFamilyBlues = 8, kOpFamilyOtherBlues = 9, kOpStdHW = 10, kOpStdVW = 11,
    kOpBlueScale = 1009, kOpBlueShift = 1010, kOpBlueFuzz = 1011, kOpStemSnapH = 1012, kOpStemSnapV = 1013,
    kOpForceBold = 1014,
};

// Halves round down: 2.5 gives 2 and -2.5 gives -3. Clamping comes before the cast because
// converting an out-of-range double to an integer is undefined.
int32_t Rounded(double v) { return int32_t(std::clamp(std::ceil(v - 0.5), -32768.0, 32767.0)); }

// The operand's value in master m (its own value when the reader has fewer).
double InMaster(const CFF_READER& reader, const CFF_READER::Operand& o, size_t m)
{
    return m < size_t(reader.masters) && m < size_t(CFF_READER::kMaxMasters) ? o.m[m] : o.r;
}

// A result of -1 sends Take on to the single-value operators.
int32_t ArrayOf(int32_t op)
{
    switch (op) {
    case kOpBlueValues: return MASTERVALUES::kBlueValues;
    case kOpOtherBlues: return MASTERVALUES::kOtherBlues;
    case kOpFamilyBlues: return MASTERVALUES::kFamilyBlues;
    case kOpFamilyOtherBlues: return MASTERVALUES::kFamilyOtherBlues;
    case kOpStemSnapH: return MASTERVALUES::kStemSnapH;
    case kOpStemSnapV: return MASTERVALUES::kStemSnapV;
    default: return -1;
    }
}

// The masters the font uses; the values blocks hold room for more.
size_t Masters(const FONT& font)
{
    // std::clamp needs its upper limit to be no less than 1, so masterValues must not be empty
    // here; Take adds a block and Finish returns early to ensure that.
    return size_t(std::clamp<int32_t>(font.GetMasterCount(), 1, int32_t(font.masterValues.size())));
}

int32_t Count(const FONT& font, int32_t array)
{
    return ClampedCount(font.info.blueCounts[size_t(array)], MASTERVALUES::Array(array));
}

// Pairs after the first that repeat or touch the pair kept before them are
// dropped or joined to it, alike in every master.
void JoinPairs(FONT& font, int32_t array)
{
    // Expects sorted values, which puts touching pairs side by side. For example, -15 0 0 10 500
    // 510 becomes -15 10 500 510, and the count falls from 6 to 4. An odd last value is dropped
    // once there are three or more.
    const int32_t count = Count(font, array);
    if (count < 3)
        return;
    auto value = [&](size_t m, int32_t i) -> int32_t& { return font.masterValues[m].arrays[size_t(array)][size_t(i)]; };
    const size_t masters = Masters(font);
    int32_t kept = 1;   // pairs kept
    for (int32_t p = 1; p < count / 2; ++p) {
        bool same = true, touching = true;
        for (size_t m = 0; m < masters; ++m) {
            same = same && value(m, 2 * p) == value(m, 2 * kept - 2) && value(m, 2 * p + 1) == value(m, 2 * kept - 1);
            touching = touching && value(m, 2 * p) == value(m, 2 * kept - 1);
        }
        if (same)
            continue;
        for (size_t m = 0; m < masters; ++m) {
            if (touching) {
                // Only the upper edge moves, so the kept pair grows and a later pair is compared
                // with the new edge.
                value(m, 2 * kept - 1) = value(m, 2 * p + 1);
            } else {
                value(m, 2 * kept) = value(m, 2 * p);
                value(m, 2 * kept + 1) = value(m, 2 * p + 1);
            }
        }
        kept += touching ? 0 : 1;
    }
    font.info.blueCounts[size_t(array)] = 2 * kept;
}

// The standard stem first among the snap widths, once.
void PutStandardFirst(FONT& font, int32_t array, bool saw, int32_t MASTERVALUES::*standard)
{
    // With a standard of 80, the sorted widths 70 80 80 90 first become 70 80 90, then 80 70 90.
    // Without a standard operator they stay sorted.
    int32_t count = Count(font, array);
    const size_t masters = Masters(font);
    auto row = [&](size_t m) -> std::array<int32_t, 14>& { return font.masterValues[m].arrays[size_t(array)]; };
    if (count >= 2) {
        // Widths equal in every master to the one kept before them go.
        int32_t kept = 1;
        for (int32_t i = 1; i < count; ++i) {
            bool same = true;
            for (size_t m = 0; m < masters; ++m)
                same = same && row(m)[size_t(i)] == row(m)[size_t(kept - 1)];
            if (same)
                continue;
            for (size_t m = 0; m < masters; ++m)
                row(m)[size_t(kept)] = row(m)[size_t(i)];
            ++kept;
        }
        count = kept;
    }
    if (saw) {
        // Repeats are already gone, so at most one entry can match the standard in every master
        // and the search stops there.
        for (int32_t i = 0; i < count; ++i) {
            bool all = true;
            for (size_t m = 0; m < masters; ++m)
                all = all && row(m)[size_t(i)] == font.masterValues[m].*standard;
            if (all) {
                for (size_t m = 0; m < masters; ++m)
                    std::copy(row(m).begin() + i + 1, row(m).begin() + count, row(m).begin() + i);
                --count;
                break;
            }
        }
        // Leaves a slot for the standard; a full list loses its last, widest entry.
        count = std::min(count, MASTERVALUES::kRoom[array] - 1);
        for (size_t m = 0; m < masters; ++m) {
            // The ranges overlap and move right, so the copy has to run from the end.
            std::copy_backward(row(m).begin(), row(m).begin() + count, row(m).begin() + count + 1);
            row(m)[0] = font.masterValues[m].*standard;
        }
        ++count;
    }
    font.info.blueCounts[size_t(array)] = count;
}

} // namespace

// Returns 1 when the operator was handled, 0 when it is not one of these, and kCFFErrUnderflow
// when a single-value operator has no operand.
int32_t CFF_PRIVATE_VALUES::Take(int32_t op, const CFF_READER& reader, FONT& font)
{
    if (font.masterValues.empty())
        font.masterValues.resize(1);
    const int32_t array = ArrayOf(op);
    if (array >= 0) {
        // Deltas: each value after the first adds the one stored before it.
        int32_t& count = font.info.blueCounts[size_t(array)];
        count = Count(font, array);
        // Operands -15 15 500 10 are stored as -15 0 500 510. Operands beyond the array's room are
        // ignored. The count is a reference, so the font's own count advances with the loop.
        for (int32_t k = 0; k < reader.depth && count < MASTERVALUES::kRoom[array]; ++k, ++count)
            for (size_t m = 0; m < font.masterValues.size(); ++m) {
                auto& row = font.masterValues[m].arrays[size_t(array)];
                row[size_t(count)] =
                    Rounded(InMaster(reader, reader.stack[size_t(k)], m)) + (k > 0 ? row[size_t(count - 1)] : 0);
            }
        return 1;
    }
    switch (op) {
    case kOpBlueScale:
    case kOpBlueShift:
    case kOpBlueFuzz:
    case kOpForceBold:
    case kOpStdHW:
    case kOpStdVW:
        break;
    default:
        return 0;
    }
    if (reader.depth < 1)
        return kCFFErrUnderflow;
    const CFF_READER::Operand& top = reader.stack[size_t(reader.depth - 1)];
    for (size_t m = 0; m < font.masterValues.size(); ++m) {
        MASTERVALUES& v = font.masterValues[m];
        const double value = InMaster(reader, top, m);
        switch (op) {
        case kOpBlueScale:
            // A zero leaves the earlier blueScale in place.
            if (value != 0.0)
                v.blueScale = value;
            break;
        case kOpBlueShift: v.blueShift = Rounded(value); break;
        case kOpBlueFuzz: v.blueFuzz = Rounded(value); break;
        case kOpForceBold: v.forceBold = Rounded(value); break;
        case kOpStdHW: v.stdHW = Rounded(value); break;
        default: v.stdVW = Rounded(value); break;
        }
    }
    // Once set, a flag stays set, so Finish can tell a width that was given from one that was not.
    sawStdHW = sawStdHW || op == kOpStdHW;
    sawStdVW = sawStdVW || op == kOpStdVW;
    return 1;
}

// Stems are appended to the font's lists, so a second call would add them again.
void CFF_PRIVATE_VALUES::Finish(FONT& font) const
{
    if (font.masterValues.empty())
        return;
    // Deltas may be negative, so the stored values can be out of order. This must precede
    // PutStandardFirst, since sorting afterwards would move the standard from the front.
    for (int32_t array : {MASTERVALUES::kFamilyBlues, MASTERVALUES::kFamilyOtherBlues, MASTERVALUES::kBlueValues,
                          MASTERVALUES::kOtherBlues, MASTERVALUES::kStemSnapH, MASTERVALUES::kStemSnapV}) {
        const int32_t count = Count(font, array);
        for (MASTERVALUES& v : font.masterValues)
            std::sort(v.arrays[size_t(array)].begin(), v.arrays[size_t(array)].begin() + count);
    }
    JoinPairs(font, MASTERVALUES::kBlueValues);
    JoinPairs(font, MASTERVALUES::kOtherBlues);
    BuildZonesFromBlues(&font);
    PutStandardFirst(font, MASTERVALUES::kStemSnapH, sawStdHW, &MASTERVALUES::stdHW);
    PutStandardFirst(font, MASTERVALUES::kStemSnapV, sawStdVW, &MASTERVALUES::stdVW);
    // Widths come from the first master only. The pattern must take exactly one int: a width of 80
    // is named "y: 80" or "X: 80".
    auto stems = [&](int32_t array, std::vector<STEM>& list, const char* pattern) {
        for (int32_t i = 0; i < Count(font, array); ++i) {
            const auto width = int16_t(font.masterValues[0].arrays[size_t(array)][size_t(i)]);
            STEM stem(width, 1000);
            char name[32];
            std::snprintf(name, sizeof name, pattern, width);
            stem.name = name;
            list.push_back(stem);
        }
    };
    stems(MASTERVALUES::kStemSnapH, font.tt.horizontalStems, "y: %d");
    stems(MASTERVALUES::kStemSnapV, font.tt.verticalStems, "X: %d");
}
