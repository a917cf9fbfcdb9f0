/*
 * Copies, frees and compares C strings held by pointer, searches a counted list of them and tests
 * paths for files. Copies come from malloc and are released with free, so a string held in a
 * variable given to FreeStr or ReplaceStr must come from the same allocator.
 */
#include "outline/engine/StrUtils.h"

#include <cstdlib>
#include <cstring>
#include <system_error>


char* StrDupTrimmed(const char* s)
{
    if (s == nullptr)
        return nullptr;
    size_t n = std::strlen(s);
    // The unsigned cast keeps bytes from 128 up, which a signed char would make negative. A space
    // is 32 and stays.
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) < 32)
        --n;
    if (n == 0)
        return nullptr;
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out == nullptr)
        return nullptr;
    std::memcpy(out, s, n);
    out[n] = 0;
    return out;
}

void FreeStr(char*& s)
{
    std::free(s);
    s = nullptr;
}

char* ReplaceStr(char*& variable, const char* s)
{
    // The new text may be the old string itself: copy before freeing.
    char* copy = StrDupTrimmed(s);
    FreeStr(variable);
    variable = copy;
    return variable;
}

bool StrEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

bool StrEqualNoCase(const char* a, const char* b, bool strict)
{
    bool aEmpty = a == nullptr || *a == 0, bEmpty = b == nullptr || *b == 0;
    // Without strict, a null or empty string on either side matches anything; with strict, null
    // equals nothing, not even another null.
    if (!strict && (aEmpty || bEmpty))
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

bool SameBytes(const void* a, const void* b, int32_t lengthA, int32_t lengthB)
{
    if (lengthA != lengthB)
        return false;
    if (a == nullptr)
        return b == nullptr;
    if (b == nullptr)
        return false;
    // Equal lengths of zero or below count as a match without memcmp, where a negative length
    // would turn into a huge size.
    return lengthA <= 0 || std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0;
}

int32_t STRINGLIST::FindNoCase(const char* name) const
{
    if (name == nullptr || items == nullptr)
        return -1;
    // The strict comparison keeps an empty entry from matching every name.
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != nullptr && StrEqualNoCase(items[i], name, true))
            return i;
    return -1;
}

int32_t IsExistingFile(const std::filesystem::path& path)
{
    if (path.empty())
        return 0;
    std::error_code ec;
    std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st))
        return 0;
    return std::filesystem::is_directory(st) ? 0 : 1;
}
