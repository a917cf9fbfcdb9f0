// The font's hint settings as they travel with glyph snapshots.
#include <array>
#include <memory>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/HINTDATA.h"
#include "outline/font/FONT.h"

namespace {

// The per-master values after the zones, in stream order.
constexpr int32_t kMasterValues = 4;

// This order is the stream's order and must match SetMasterFour. The array form also lets
// ReadHintSettings compare all four values at once.
std::array<int32_t, kMasterValues> MasterFour(const MASTERVALUES& v)
{
    return {v.blueShift, v.blueFuzz, v.stdHW, v.stdVW};
}

void SetMasterFour(MASTERVALUES& v, const std::array<int32_t, kMasterValues>& four)
{
    v.blueShift = four[0];
    v.blueFuzz = four[1];
    v.stdHW = four[2];
    v.stdVW = four[3];
}

// A master without stored values yields a shared default object, so the writer can put out a full
// record for each master. The object is static, which keeps the returned reference valid.
const MASTERVALUES& ValuesOf(const FONT& f, int32_t k)
{
    static const MASTERVALUES kNone;
    return k >= 0 && k < static_cast<int32_t>(f.masterValues.size()) ? f.masterValues[static_cast<size_t>(k)] : kNone;
}

} // namespace

// Writes a presence byte, the master count, the optional guides, the two zone arrays, four values
// per master and hintingValue. With 2 masters, 6 blue values and 4 other blues, 31 integers follow
// the guides: 13, 9, 8 and 1. ReadHintSettings depends on exactly this order.
void FONT::WriteHintSettings(BYTESTREAM& s) const
{
    const int32_t m = GetMasterCount();
    s.PutByte(1);
    s.PutInt(m);
    if (guides != nullptr) {
        s.PutByte(1);
        guides->Write(s);
        guides->WriteNames(s);
    } else {
        s.PutByte(0);
    }
    for (const MASTERVALUES::Array a : {MASTERVALUES::kBlueValues, MASTERVALUES::kOtherBlues}) {
        // The count belongs to the font, not to a master, so it is written once ahead of all the
        // masters' values.
        const int32_t n = ClampedCount(info.blueCounts[static_cast<size_t>(a)], a);
        s.PutInt(n);
        for (int32_t k = 0; k < m; ++k)
            for (int32_t i = 0; i < n; ++i)
                s.PutInt(ValuesOf(*this, k).Value(a, i));
    }
    for (int32_t k = 0; k < m; ++k)
        for (int32_t v : MasterFour(ValuesOf(*this, k)))
            s.PutInt(v);
    s.PutInt(hintingValue);
}

// Restores what WriteHintSettings wrote and reports differences by setting bits in change: 8 for
// guides, 0x80 for zones and per-master values, 0x10 for hintingValue. Other bits are kept. Bad or
// short data returns with the font and change untouched.
void FONT::ReadHintSettings(BYTESTREAM& s, uint8_t& change)
{
    // Everything is read first and taken over only when whole.
    auto more = [&s]() { return s.Remaining() > 0; };
    if (!more() || s.GetByte() == 0)
        return;
    int32_t m = 0;
    // The master counts must agree because values are matched by position. The size test covers
    // the copy of the first m entries below.
    if (!s.GetWholeInt(m) || m != GetMasterCount() || m > static_cast<int32_t>(masterValues.size()) || !more())
        return;
    std::unique_ptr<HINTDATA> readGuides;
    const int32_t present = s.GetByte();
    if (present == 1) {
        readGuides = std::make_unique<HINTDATA>(m);
        if (!readGuides->Read(s) || !readGuides->ReadNames(s))
            return;
    } else if (present != 0) {
        // A marker other than 0 or 1 means the stream is not at the expected place, so nothing
        // after it can be used.
        return;
    }
    // Starts from the present values, so array entries beyond the counts read keep what they hold
    // now.
    std::vector<MASTERVALUES> values(masterValues.begin(), masterValues.begin() + m);
    std::array<int32_t, 2> counts{};
    int32_t which = 0;
    for (const MASTERVALUES::Array a : {MASTERVALUES::kBlueValues, MASTERVALUES::kOtherBlues}) {
        int32_t n = 0;
        // The count is checked against the array's room before it drives the loops that write into
        // the array.
        if (!s.GetWholeInt(n) || n < 0 || n > MASTERVALUES::kRoom[a])
            return;
        // Counts are stored by reading position, not by the array's enum value; the later loop
        // goes through the same list in the same order to match them.
        counts[static_cast<size_t>(which++)] = n;
        for (int32_t k = 0; k < m; ++k)
            for (int32_t i = 0; i < n; ++i)
                if (!s.GetWholeInt(values[static_cast<size_t>(k)].Value(a, i)))
                    return;
    }
    for (int32_t k = 0; k < m; ++k) {
        std::array<int32_t, kMasterValues> four{};
        for (int32_t& v : four)
            if (!s.GetWholeInt(v))
                return;
        SetMasterFour(values[static_cast<size_t>(k)], four);
    }
    int32_t last = 0;
    if (!s.GetWholeInt(last))
        return;

    // Two missing guides are equal, one missing is a difference, and IsEqual is reached only when
    // both exist.
    const bool guidesDiffer = (readGuides == nullptr) != (guides == nullptr) ||
                              (readGuides != nullptr && !readGuides->IsEqual(*guides));
    if (guidesDiffer)
        change |= 8;
    // Taken over even when equal. If the stream had no guides, this clears the font's own.
    guides = std::move(readGuides);
    bool zonesDiffer = false;
    which = 0;
    for (const MASTERVALUES::Array a : {MASTERVALUES::kBlueValues, MASTERVALUES::kOtherBlues}) {
        const int32_t n = counts[static_cast<size_t>(which++)];
        int32_t& count = info.blueCounts[static_cast<size_t>(a)];
        zonesDiffer = zonesDiffer || ClampedCount(count, a) != n;
        for (int32_t k = 0; k < m; ++k)
            for (int32_t i = 0; i < n; ++i)
                zonesDiffer = zonesDiffer || masterValues[static_cast<size_t>(k)].Value(a, i) !=
                                                 values[static_cast<size_t>(k)].Value(a, i);
        // The old count is overwritten only after it has been compared; the values themselves
        // follow in the next loop.
        count = n;
    }
    for (int32_t k = 0; k < m; ++k) {
        zonesDiffer = zonesDiffer || MasterFour(masterValues[static_cast<size_t>(k)]) !=
                                         MasterFour(values[static_cast<size_t>(k)]);
        // Only the two zone arrays and the four values are copied into the font's entry, so its
        // other arrays are not touched.
        MASTERVALUES& target = masterValues[static_cast<size_t>(k)];
        for (const MASTERVALUES::Array a : {MASTERVALUES::kBlueValues, MASTERVALUES::kOtherBlues})
            target.arrays[static_cast<size_t>(a)] = values[static_cast<size_t>(k)].arrays[static_cast<size_t>(a)];
        SetMasterFour(target, MasterFour(values[static_cast<size_t>(k)]));
    }
    if (zonesDiffer)
        change |= 0x80;
    const bool lastDiffers = last != hintingValue;
    if (lastDiffers)
        change |= 0x10;
    hintingValue = last;
    // Reading back identical settings leaves the font's modified state alone.
    if (guidesDiffer || zonesDiffer || lastDiffers)
        SetModified(1);
}
