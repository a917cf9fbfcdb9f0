/*
 * Checks and computes small things around numbers and paths, answering 0 for input it refuses
 * instead of throwing for it. The functions share no state and can be called in any order.
 */
#include "outline/engine/NumberText.h"

#include <cmath>
#include <string>
#include <system_error>

int32_t IsNumberString(const char* text)
{
    if (text == nullptr)
        return 0;
    int32_t digits = 0;
    bool minus = false, point = false, exponent = false;
    for (const char* p = text; *p != 0; ++p) {
        const char c = *p;
        if (c == '-') {
            if (minus)
                return 0;
            minus = true;
        } else if (c == '.') {
            if (exponent || point)
                return 0;
            point = true;
        } else if (c == 'E' || c == 'e') {
            if (exponent || digits == 0)
                return 0;
            // The exponent starts a fresh count with its own minus, so "1e-5" passes and "1e"
            // fails for want of digits.
            exponent = true;
            minus = false;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return 0;
        }
    }
    return digits > 0 ? 1 : 0;
}

int32_t IntPower(int32_t base, int32_t exponent)
{
    if (exponent < 0)
        return 0;
    static const int32_t kTens[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    if (base == 10)
        return exponent < 10 ? kTens[exponent] : 0;
    // Exact in 64 bits while it fits 32; anything beyond is refused.
    int64_t result = 1;
    // Both factors fit 32 bits, so the product fits 64 and can be tested afterwards: 2 to the 31st
    // is refused, -2 to the 31st just fits.
    for (int32_t i = 0; i < exponent; ++i) {
        result *= base;
        if (result > INT32_MAX || result < INT32_MIN)
            return 0;
        // Powers of 0, 1 and -1 settle at once, which spares a huge exponent its loop; for -1 the
        // parity decides.
        if (result == 0 || result == 1)
            break;
        if (result == -1)
            return (exponent % 2 == 0) ? 1 : -1;
    }
    return static_cast<int32_t>(result);
}

int32_t IsDirectory(const std::filesystem::path& path)
{
    std::string text = path.string();
    if (text.empty())
        return 0;
    // Drops one trailing separator but keeps a lone "/", which would otherwise become empty.
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    std::error_code ec;
    return std::filesystem::is_directory(text, ec) ? 1 : 0;
}
