// Case classification of glyphs by their Unicode values or, without any,
// by their names; small-capital names.
#include <cstring>
#include <string>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/UnicodeCase.h"

namespace {

// Selects the question that Classify answers for the three public case tests. Classify asks the
// glyph's Unicode values first, then the values its name stands for, and last the name's first
// character. Small capitals are recognised separately, from the ending of the name alone.
enum class Test { Upper, Lower, Digit };

bool AsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool AsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool AsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool AnyOf(const std::vector<int32_t>& codes, bool (*test)(int32_t))
{
    // A value of -1 is skipped, so a list holding nothing else matches no test.
    for (int32_t c : codes)
        if (c != -1 && test(c))
            return true;
    return false;
}

int32_t Classify(const GLYPH& g, Test test)
{
    const int32_t n = g.GetUnicodeCount();
    if (n > 0) {
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < n; ++i)
            codes.push_back(g.GetUnicode(i));
        switch (test) {
        case Test::Upper:
            return AnyOf(codes, IsUnicodeUpper) ? 1 : 0;
        case Test::Digit:
            return AnyOf(codes, IsUnicodeDigit) ? 1 : 0;
        case Test::Lower:
            // Whatever is not uppercase counts as lowercase here, so a glyph for the digit 1
            // answers yes to both the lowercase and the digit test.
            return AnyOf(codes, IsUnicodeLower) || !AnyOf(codes, IsUnicodeUpper) ? 1 : 0;
        }
    }
    // Without a name lookup function the first-character fallback is not reached either.
    if (g.name == nullptr || GlyphNameUnicodes == nullptr)
        return 0;
    std::string base(g.name, strnlen(g.name, 254));
    // Only the part before the first underscore or dot is classified: "A.alt" becomes "A", "f_i"
    // becomes "f", and a name starting with a dot becomes empty.
    base = base.substr(0, base.find_first_of("_."));
    std::vector<int32_t> codes;
    if (GlyphNameUnicodes(base.c_str(), codes) > 0 && !codes.empty()) {
        switch (test) {
        case Test::Upper:
            return AnyOf(codes, IsUnicodeUpper) ? 1 : 0;
        case Test::Digit:
            return AnyOf(codes, IsUnicodeDigit) ? 1 : 0;
        case Test::Lower:
            // Unlike the Unicode branch, only the first value can rule lowercase out.
            return AnyOf(codes, IsUnicodeLower) || !IsUnicodeUpper(codes[0]) ? 1 : 0;
        }
    }
    // Names such as "afii10017" begin with a small letter that says nothing about case.
    if (base.empty() || (base.size() > 4 && base.compare(0, 4, "afii") == 0))
        return 0;
    const char c = base[0];
    switch (test) {
    case Test::Upper:
        return AsciiUpper(c) ? 1 : 0;
    case Test::Lower:
        return AsciiLower(c) ? 1 : 0;
    case Test::Digit:
        return AsciiDigit(c) ? 1 : 0;
    }
    return 0;
}

bool EndsWithIgnoringCase(const char* s, size_t n, const char* suffix)
{
    // Only the name is folded, so the suffix must be given in lowercase.
    const size_t k = std::strlen(suffix);
    if (n < k)
        return false;
    for (size_t i = 0; i < k; ++i) {
        char a = s[n - k + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

int32_t GLYPH::IsUppercase() const { return Classify(*this, Test::Upper); }
int32_t GLYPH::IsLowercase() const { return Classify(*this, Test::Lower); }
int32_t GLYPH::IsDigit() const { return Classify(*this, Test::Digit); }

int32_t GLYPH::IsSmallCapName() const
{
    if (name == nullptr)
        return 0;
    const size_t n = std::strlen(name);
    // Requiring more than five characters means something must precede the suffix: "Asmall"
    // passes, "small" alone does not.
    if (n > 5 && (EndsWithIgnoringCase(name, n, "small") || EndsWithIgnoringCase(name, n, ".smcp")))
        return 1;
    return n > 3 && EndsWithIgnoringCase(name, n, ".sc") ? 1 : 0;
}
