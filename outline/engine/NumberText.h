#pragma once
// Number-text and path helpers of the outline library.
#include <cstdint>
#include <filesystem>

// 1 when the text is a plain decimal number: digits with at most one point
// and one minus sign in the mantissa, and an optional exponent after E or e
// with its own minus sign; "+" is never accepted.
int32_t IsNumberString(const char* text);
// base to the exponent; 0 for a negative exponent or a result that does not
// fit 32 bits (10 to 10 and beyond among them).
int32_t IntPower(int32_t base, int32_t exponent);
inline int32_t ByteEquals(const uint8_t* a, const uint8_t* b) { return *a == *b ? 1 : 0; }
// 1 when the path names a folder; a trailing separator is ignored.
int32_t IsDirectory(const std::filesystem::path& path);
