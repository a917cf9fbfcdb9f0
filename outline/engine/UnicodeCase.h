#pragma once
// Letter case of Unicode values from fixed tables (uppercase = general
// category Lu, lowercase = Ll) and ASCII digits, the same in every locale.
#include <cstdint>

struct UNICODERANGE
{
    int32_t first;
    int32_t last;
};

extern const UNICODERANGE kUppercaseRanges[];
extern const int32_t kUppercaseRangesCount;
extern const UNICODERANGE kLowercaseRanges[];
extern const int32_t kLowercaseRangesCount;

bool IsUnicodeUpper(int32_t code);
bool IsUnicodeLower(int32_t code);
// The decimal digits 0 to 9.
bool IsUnicodeDigit(int32_t code);
