/*
 * Maps Type 1 key names to ids and back. The names are copied into a shared static table during
 * start-up, in id order; the first look-up then sorts them by length and rebuilds each entry with
 * a length byte in front. Two index arrays link ids and sorted positions, so sorting does not
 * change an id. A search compares only the entries that have the token's length. Preparation runs
 * under a once flag, and look-ups only read the table after it.
 */
#include "outline/files/Type1KeyTable.h"

#include <array>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace
{

constexpr int32_t kEntrySize = 24;

// The order must match Type1Key: the id is the index plus one, so "/FontMatrix" at index 3 is
// kT1FontMatrix, 4. A key may have at most 22 characters, which leaves room for the length byte
// and the final zero.
constexpr const char* kKeys[kType1KeyCount] = {
    "/Private", "/FontInfo", "/CharStrings", "/FontMatrix", "/Encoding", "/BlueValues", "/OtherBlues",
    "/FamilyBlues", "/FamilyOtherBlues", "/BlueScale", "/BlueShift", "/BlueFuzz", "/StdHW", "/StdVW",
    "/StemSnapH", "/StemSnapV", "/ForceBold", "/LanguageGroup", "/RndStemUp", "/lenIV", "/MinFeature",
    "/password", "/ExpansionFactor", "/UniqueID", "/OtherSubrs", "/Subrs", "/Erode", "/RD", "/ND", "/NP", "/-|",
    "/|-", "/|", "/FontBBox", "/version", "/ItalicAngle", "/Notice", "/FullName", "/FamilyName", "/Weight",
    "/isFixedPitch", "/UnderlinePosition", "/UnderlineThickness", "/PaintType", "/FontName", "end", "eexec",
    "def", "/BlendDesignPositions", "/BlendDesignMap", "/BlendAxisTypes", "/WeightVector", "/Blend",
    "/ForceBoldThreshold", "/CDevProc", "/CIDCount", "/CIDFontName", "/CIDFontType", "/CIDFontVersion",
    "/CIDMapOffset", "/CIDSystemInfo", "/Registry", "/Ordering", "/Supplement", "/FDArray", "/FDBytes",
    "/GDBytes", "/UIDBase", "/XUID", "StartData", "%%BeginData", "%ADOBeginFontDict", "Binary",
    "%ADOEndFontDict", "%ADOBeginPrivateDict", "%ADOEndPrivateDict", "/SubrMapOffset", "/SDBytes", "/SubrCount",
    "/Copyright", "put", "currentdict", "dict", "begin", "/FontType", "dup", "closefile", "/MorvanetSeac",
    "/FSType", "",
};

struct KeyTable
{
    // Before preparation an entry is the plain key; afterwards its length
    // byte, the characters and a zero.
    std::array<std::array<char, kEntrySize>, kType1KeyCount> entries{};
    std::array<int32_t, kType1KeyCount> idByPosition{};
    std::array<int32_t, kType1KeyCount + 1> positionById{};
    std::array<int32_t, 256> firstByLength{};
    bool prepared = false;
};

KeyTable& Table()
{
    // A local static, so the table exists even when it is filled during static initialisation.
    static KeyTable table;
    return table;
}

const bool kFilled = (FillType1KeyTable(), true);

} // namespace

// Must not run after InitType1KeyTable: it would put plain keys back, and the once flag keeps the
// table from being sorted again.
void FillType1KeyTable()
{
    KeyTable& t = Table();
    for (int32_t i = 0; i < kType1KeyCount; ++i) {
        t.entries[static_cast<size_t>(i)].fill(0);
        std::strncpy(t.entries[static_cast<size_t>(i)].data(), kKeys[i], kEntrySize - 1);
    }
}

void InitType1KeyTable()
{
    static std::once_flag once;
    std::call_once(once, [] {
        (void)kFilled;
        KeyTable& t = Table();
        for (int32_t p = 0; p < kType1KeyCount; ++p)
            t.idByPosition[static_cast<size_t>(p)] = p + 1;
        for (auto& e : t.entries) {
            char key[kEntrySize] = {};
            std::memcpy(key, e.data(), kEntrySize - 1);
            const size_t n = std::strlen(key);
            e.fill(0);
            e[0] = static_cast<char>(n);
            std::memcpy(e.data() + 1, key, n);
        }
        // Entries order by length byte first, then by name ignoring case.
        for (int32_t i = 1; i < kType1KeyCount; ++i)
            for (int32_t j = kType1KeyCount - 1; j >= i; --j) {
                auto& a = t.entries[static_cast<size_t>(j - 1)];
                auto& b = t.entries[static_cast<size_t>(j)];
                const bool greater = static_cast<uint8_t>(a[0]) != static_cast<uint8_t>(b[0])
                                         ? static_cast<uint8_t>(a[0]) > static_cast<uint8_t>(b[0])
                                         : strcasecmp(a.data() + 1, b.data() + 1) > 0;
                if (greater) {
                    std::swap(a, b);
                    std::swap(t.idByPosition[static_cast<size_t>(j - 1)], t.idByPosition[static_cast<size_t>(j)]);
                }
            }
        for (int32_t p = 0; p < kType1KeyCount; ++p)
            t.positionById[static_cast<size_t>(t.idByPosition[static_cast<size_t>(p)])] = p;
        t.firstByLength.fill(-1);
        // Going backwards, the last write for a length is its lowest position.
        for (int32_t p = kType1KeyCount - 1; p >= 0; --p)
            t.firstByLength[static_cast<uint8_t>(t.entries[static_cast<size_t>(p)][0])] = p;
        t.prepared = true;
    });
}

int32_t FindType1Key(const char* token)
{
    if (token == nullptr)
        return 0;
    InitType1KeyTable();
    // Counting stops at 25, so a longer token is rejected without being scanned to its end.
    const size_t n = strnlen(token, kEntrySize + 1);
    if (n == 0 || n > static_cast<size_t>(kEntrySize))
        return 0;
    const KeyTable& t = Table();
    const int32_t start = t.firstByLength[n];
    if (start < 0)
        return 0;
    int32_t end = kType1KeyCount;
    // The range ends where the next length in use starts, or at the end of the table for the
    // longest keys.
    for (size_t len = n + 1; len < 256; ++len)
        if (t.firstByLength[len] >= 0) {
            end = t.firstByLength[len];
            break;
        }
    // The sort ignores case but this comparison does not: "/rd" has the length of "/RD" and still
    // gives 0.
    for (int32_t p = start; p < end; ++p)
        if (std::strcmp(t.entries[static_cast<size_t>(p)].data() + 1, token) == 0)
            return t.idByPosition[static_cast<size_t>(p)];
    return 0;
}

const char* Type1KeyText(int32_t id)
{
    if (id < 1 || id > kType1KeyCount)
        return "";
    InitType1KeyTable();
    const KeyTable& t = Table();
    // The pointer leads into the static table, past the length byte, so the caller must not free
    // it.
    return t.entries[static_cast<size_t>(t.positionById[static_cast<size_t>(id)])].data() + 1;
}
