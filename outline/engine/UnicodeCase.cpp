// Letter case from the fixed tables.
#include "outline/engine/UnicodeCase.h"

#include <algorithm>

namespace {

bool InRanges(const UNICODERANGE* ranges, int32_t count, int32_t code)
{
    const UNICODERANGE* end = ranges + count;
    // Finds the first range that starts after the code, so the one before it is the only
    // candidate. This needs ranges sorted by first and not overlapping; r == ranges means the code
    // lies below them all.
    const UNICODERANGE* r =
        std::upper_bound(ranges, end, code, [](int32_t c, const UNICODERANGE& x) { return c < x.first; });
    return r != ranges && code <= (r - 1)->last;
}

} // namespace

bool IsUnicodeUpper(int32_t code) { return InRanges(kUppercaseRanges, kUppercaseRangesCount, code); }
bool IsUnicodeLower(int32_t code) { return InRanges(kLowercaseRanges, kLowercaseRangesCount, code); }
bool IsUnicodeDigit(int32_t code) { return code >= '0' && code <= '9'; }
