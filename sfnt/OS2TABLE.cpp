/*
 * Keeps the OS/2 table: loads and stores it by version, fills a new one with defaults scaled to
 * the em, and recomputes the values that depend on the font's glyphs. Read, Write and LayoutSize
 * share the same version steps and have to change together. UpdateUnicodeRanges works from the
 * cmap and then calls UpdateMetrics, which needs both cmap and glyf filled and reaches them
 * through the owning TTF. The lookup functions at the end only translate between indices, codes
 * and names in the shared entry tables.
 */
#include "sfnt/OS2TABLE.h"

#include "sfnt/TTF.h"
#include "sfnt/TTReference.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <algorithm>
#include <cstring>
#include <new>

TTObject* OS2TABLE::Clone() const
{
    return CloneTable(*this);
}

// When CopyTableBase gives no source, the fields stay as they were. The version is copied with the
// data, so the copy writes the same layout as its source.
void OS2TABLE::CopyFrom(const TTObject& other)
{
    auto* o = CopyTableBase<OS2TABLE>(other);
    if (!o)
        return;
    version = o->version;
    xAvgCharWidth = o->xAvgCharWidth;
    usWeightClass = o->usWeightClass;
    usWidthClass = o->usWidthClass;
    // Only the low four bits pass to the copy: 0x0104 arrives as 0x0004.
    fsType = o->fsType & 0x000F;
    ySubscriptXSize = o->ySubscriptXSize;
    ySubscriptYSize = o->ySubscriptYSize;
    ySubscriptXOffset = o->ySubscriptXOffset;
    ySubscriptYOffset = o->ySubscriptYOffset;
    ySuperscriptXSize = o->ySuperscriptXSize;
    ySuperscriptYSize = o->ySuperscriptYSize;
    ySuperscriptXOffset = o->ySuperscriptXOffset;
    ySuperscriptYOffset = o->ySuperscriptYOffset;
    yStrikeoutSize = o->yStrikeoutSize;
    yStrikeoutPosition = o->yStrikeoutPosition;
    sFamilyClass = o->sFamilyClass;
    std::memcpy(panose, o->panose, sizeof panose);
    std::memcpy(ulUnicodeRange, o->ulUnicodeRange, sizeof ulUnicodeRange);
    std::memcpy(achVendID, o->achVendID, sizeof achVendID);
    // Bits above bit 6 are dropped here: 0x00C0 arrives as 0x0040.
    fsSelection = o->fsSelection & 0x007F;
    usFirstCharIndex = o->usFirstCharIndex;
    usLastCharIndex = o->usLastCharIndex;
    sTypoAscender = o->sTypoAscender;
    sTypoDescender = o->sTypoDescender;
    sTypoLineGap = o->sTypoLineGap;
    usWinAscent = o->usWinAscent;
    usWinDescent = o->usWinDescent;
    ulCodePageRange1 = o->ulCodePageRange1;
    ulCodePageRange2 = o->ulCodePageRange2;
    sxHeight = o->sxHeight;
    sCapHeight = o->sCapHeight;
    usDefaultChar = o->usDefaultChar;
    usBreakChar = o->usBreakChar;
    usMaxContext = o->usMaxContext;
    usLowerOpticalPointSize = o->usLowerOpticalPointSize;
    usUpperOpticalPointSize = o->usUpperOpticalPointSize;
}

// The sizes follow from the fields Write emits: 78 bytes through usWinDescent, then 8 for two code
// page words, 10 for five 16-bit values and 4 for the two optical sizes. Versions 2, 3 and 4 share
// 96 bytes.
uint32_t OS2TABLE::LayoutSize() const
{
    if (version == 0)
        return 78;
    if (version == 1)
        return 86;
    if (version >= 5)
        return 100;
    return 96;
}

// Gives the table the values of a new one, replacing whatever it held. For the proportions to fit,
// the head table has to exist with its units per em set before this runs; TTF::CreateDefaultTables
// makes head first.
void OS2TABLE::SetModified()
{
    TTF_TABLE::SetModified();
    TTF* font = GetFont();
    headTABLE* head = font ? font->GetHead() : nullptr;
    // Without a head table the proportions assume 2048 units per em: f(0.14) is then 286, from
    // 286.72, and f(-0.17) is -348, from -348.16.
    int32_t u = head ? head->unitsPerEm : 2048;
    // Truncated toward zero; a units per em read from a file can make a
    // value beyond 16 bits, which stops at the nearest end.
    auto f = [u](double k) { return static_cast<int16_t>(std::clamp(u * k, -32768.0, 32767.0)); };
    // A new table starts in the shortest layout. sxHeight and sCapHeight below still get values,
    // which count once the version is raised to 2 or more.
    version = 0;
    xAvgCharWidth = 0;
    usWeightClass = 400;
    usWidthClass = 5;
    fsType = 1;
    ySubscriptXSize = ySubscriptYSize = ySuperscriptXSize = ySuperscriptYSize = f(0.1);
    ySubscriptXOffset = 0;
    ySubscriptYOffset = f(0.14);
    ySuperscriptXOffset = 0;
    ySuperscriptYOffset = f(0.47);
    yStrikeoutSize = f(0.05);
    yStrikeoutPosition = f(0.25);
    sFamilyClass = 0;
    std::fill(std::begin(panose), std::end(panose), 0);
    std::fill(std::begin(ulUnicodeRange), std::end(ulUnicodeRange), 0);
    std::memcpy(achVendID, "SWAP", 4);
    fsSelection = usFirstCharIndex = usLastCharIndex = 0;
    sTypoAscender = f(0.75);
    sTypoDescender = f(-0.17);
    sTypoLineGap = f(0.03);
    // Both at zero is the sign UpdateMetrics looks for to compute them from the glyphs.
    usWinAscent = usWinDescent = 0;
    ulCodePageRange1 = ulCodePageRange2 = 0;
    sxHeight = f(0.5);
    sCapHeight = f(0.75);
    usDefaultChar = usBreakChar = usMaxContext = 0;
    usLowerOpticalPointSize = usUpperOpticalPointSize = 0;
}

void OS2TABLE::Read()
{
    if (!BeginRead())
        return;
    // A table ending before its version's layout (a version 2 table of 86
    // bytes, as other tools write) holds the fields it has: the others keep
    // a new table's values, and the version becomes the one whose layout
    // the table holds, so that nothing reads or writes fields it lacks.
    const int64_t held = TableRemaining();
    // Defaults go in before the first field is read, since afterwards they would overwrite what
    // came from the file.
    StartFromDefaults();
    TTFieldReader f(*this);
    f(version)(xAvgCharWidth)(usWeightClass)(usWidthClass)(fsType);
    for (int16_t* p : {&ySubscriptXSize, &ySubscriptYSize, &ySubscriptXOffset, &ySubscriptYOffset,
                       &ySuperscriptXSize, &ySuperscriptYSize, &ySuperscriptXOffset, &ySuperscriptYOffset,
                       &yStrikeoutSize, &yStrikeoutPosition, &sFamilyClass})
        f(*p);
    f.Bytes(panose, 10);
    for (uint32_t& r : ulUnicodeRange)
        f(r);
    f.Bytes(achVendID, 4);
    f(fsSelection)(usFirstCharIndex)(usLastCharIndex)(sTypoAscender)(sTypoDescender)(sTypoLineGap)(usWinAscent)(
        usWinDescent);
    // The version is only ever lowered. For the 86-byte version 2 table, 86 is below 96, so min(2,
    // 1) gives 1 and reading ends after the code pages; a version 1 table with 100 bytes stays
    // version 1.
    if (held < 86)
        version = 0;
    else if (held < 96)
        version = std::min<uint16_t>(version, 1);
    else if (held < 100)
        version = std::min<uint16_t>(version, 4);
    if (version == 0)
        return;
    f(ulCodePageRange1)(ulCodePageRange2);
    if (version < 2)
        return;
    f(sxHeight)(sCapHeight)(usDefaultChar)(usBreakChar)(usMaxContext);
    if (version < 5)
        return;
    f(usLowerOpticalPointSize)(usUpperOpticalPointSize);
}

void OS2TABLE::Write()
{
    if (!BeginWrite())
        return;
    WriteU16(version);
    WriteS16(xAvgCharWidth);
    WriteU16(usWeightClass);
    WriteU16(usWidthClass);
    WriteU16(fsType);
    for (int16_t v : {ySubscriptXSize, ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset, ySuperscriptXSize,
                      ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset, yStrikeoutSize,
                      yStrikeoutPosition, sFamilyClass})
        WriteS16(v);
    WriteBytes(panose, 10);
    for (uint32_t r : ulUnicodeRange)
        WriteU32(r);
    WriteBytes(achVendID, 4);
    WriteU16(fsSelection);
    WriteU16(usFirstCharIndex);
    WriteU16(usLastCharIndex);
    WriteS16(sTypoAscender);
    WriteS16(sTypoDescender);
    WriteS16(sTypoLineGap);
    WriteU16(usWinAscent);
    WriteU16(usWinDescent);
    if (version == 0)
        return;
    WriteU32(ulCodePageRange1);
    WriteU32(ulCodePageRange2);
    if (version < 2)
        return;
    WriteS16(sxHeight);
    WriteS16(sCapHeight);
    WriteU16(usDefaultChar);
    WriteU16(usBreakChar);
    WriteU16(usMaxContext);
    if (version < 5)
        return;
    WriteU16(usLowerOpticalPointSize);
    WriteU16(usUpperOpticalPointSize);
}

int OS2TABLE::TestUnicodeRange(int bit) const
{
    if (bit < 0 || bit > 127)
        return 0;
    return (ulUnicodeRange[bit / 32] >> (bit % 32)) & 1;
}

void OS2TABLE::SetUnicodeRange(int bit, bool on)
{
    if (bit < 0 || bit > 127)
        return;
    uint32_t m = 1u << (bit % 32);
    if (on)
        ulUnicodeRange[bit / 32] |= m;
    else
        ulUnicodeRange[bit / 32] &= ~m;
    state = kTTStateEdited;
}

// Bits 0 to 31 sit in the first word and 32 to 63 in the second, so bit 33 is bit 1 of
// ulCodePageRange2.
int OS2TABLE::TestCodePageRange(int bit) const
{
    if (bit < 0 || bit > 63)
        return 0;
    return ((bit < 32 ? ulCodePageRange1 : ulCodePageRange2) >> (bit % 32)) & 1;
}

void OS2TABLE::SetCodePageRange(int bit, bool on)
{
    if (bit < 0 || bit > 63)
        return;
    uint32_t& w = bit < 32 ? ulCodePageRange1 : ulCodePageRange2;
    uint32_t m = 1u << (bit % 32);
    w = on ? (w | m) : (w & ~m);
    state = kTTStateEdited;
}

namespace {
// The range bit of the characters beyond the Basic Multilingual Plane.
constexpr int kNonPlane0Bit = 57;

// True when a format 12 subtable maps a value beyond U+FFFF to a glyph.
bool MapsSupplementaryCharacters(const cmapTABLE& cmap)
{
    for (int32_t i = 0; i < cmap.GetChildCount(); ++i)
        if (const TTcmapSubtable* sub = cmap.GetSubtable(i); sub && sub->GetFormat() == 12)
            for (const TTcmapGroup& g : sub->groups)
                // Only the group's first value can map to glyph 0.
                if (g.endCharCode > 0xFFFF && g.endCharCode >= g.startCharCode &&
                    !(g.startGlyphID == 0 && g.startCharCode == g.endCharCode))
                    return true;
    return false;
}
} // namespace

// Rebuilds the range bits from the Windows Unicode subtable (3, 1). The threshold is the
// percentage of a range's characters that must be mapped; 0 accepts a single one. With 10 percent
// and a range of 256 characters, 26 are needed, as 25 * 100 falls short of 10 * 256.
void OS2TABLE::UpdateUnicodeRanges(int threshold)
{
    threshold = std::clamp(threshold, 0, 100);
    std::fill(std::begin(ulUnicodeRange), std::end(ulUnicodeRange), 0);
    TTF* font = GetFont();
    cmapTABLE* cmap = font ? font->GetCmap() : nullptr;
    TTcmapSubtable* uni = cmap ? cmap->FindSubtable(3, 1) : nullptr;
    // A font that also has a symbol subtable (3, 0) gets no range bits; the words stay cleared.
    if (cmap && uni && !cmap->FindSubtable(3, 0)) {
        uint32_t total[128] = {}, count[128] = {};
        for (int i = 0;; ++i) {
            const TTUnicodeRangeEntry* e = GetUnicodeRangeEntry(i);
            if (!e || e->bit < 0)
                break;
            // Entries that start beyond the 16-bit codes cannot be counted through a (3, 1)
            // subtable; bit 57 is decided separately below.
            if (e->first >= 0xFFFF || e->bit > 127)
                continue;
            // Added up rather than assigned, so that entries sharing a bit are judged together
            // against the threshold.
            total[e->bit] += e->last - e->first + 1;
            for (uint32_t c = e->first; c <= e->last && c <= 0xFFFF; ++c)
                if (uni->GetGlyph(c))
                    ++count[e->bit];
        }
        // A range without a mapped character keeps its bit clear even at threshold 0.
        for (int b = 0; b < 128; ++b)
            if (total[b] && count[b])
                SetUnicodeRange(b, threshold == 0 || count[b] * 100ull >= static_cast<uint64_t>(threshold) * total[b]);
        // Any character beyond U+FFFF, whatever the threshold.
        if (MapsSupplementaryCharacters(*cmap))
            SetUnicodeRange(kNonPlane0Bit, true);
        state = kTTStateEdited;
    }
    UpdateMetrics();
}

// Recomputes the average width, the Windows ascent and descent, and the first and last character.
// Without a filled cmap and glyf table it changes nothing, so both must be loaded first.
void OS2TABLE::UpdateMetrics()
{
    TTF* font = GetFont();
    cmapTABLE* cmap = font ? font->GetCmap() : nullptr;
    glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
    if (!cmap || !glyf || cmap->IsEmpty() || glyf->IsEmpty())
        return;
    state = kTTStateEdited;
    TTcmapSubtable* symbol = cmap->FindSubtable(3, 0);
    TTcmapSubtable* used = cmap->FindSubtable(3, 1);
    if (!used)
        used = symbol;
    int32_t n = glyf->GetChildCount();
    // Versions above 2, symbol fonts and fonts with neither Windows subtable take the plain mean
    // of the nonzero advances: 500, 0 and 700 give 600.
    if (version > 2 || symbol || !used) {
        int64_t sum = 0, k = 0;
        for (int32_t i = 0; i < n; ++i)
            if (TTGLYPH* g = glyf->GetGlyph(i); g && g->advanceWidth) {
                sum += g->advanceWidth;
                ++k;
            }
        xAvgCharWidth = static_cast<int16_t>(k ? sum / k : 0);
    } else {
        // Weights for the older average, which add up to 1000. The sum is divided by the weights
        // of the glyphs actually found, so a missing letter does not pull the mean down: with only
        // a at 1000 and e at 1100 the result is 174000 / 164, or 1060.
        static const struct {
            const char* name;
            int weight;
        } kWeights[] = {{"a", 64}, {"b", 14}, {"c", 27}, {"d", 35}, {"e", 100}, {"f", 20}, {"g", 14},
                        {"h", 42}, {"i", 63}, {"j", 3},  {"k", 6},  {"l", 35},  {"m", 20}, {"n", 56},
                        {"o", 56}, {"p", 17}, {"q", 4},  {"r", 49}, {"s", 56},  {"t", 71}, {"u", 31},
                        {"v", 10}, {"w", 18}, {"x", 3},  {"y", 18}, {"z", 2},   {"space", 166}};
        bool seen[27] = {};
        int64_t sum = 0, weights = 0;
        for (int32_t i = 0; i < n; ++i) {
            TTGLYPH* g = glyf->GetGlyph(i);
            if (!g)
                continue;
            std::string name = g->GetName();
            for (int w = 0; w < 27; ++w)
                if (!seen[w] && name == kWeights[w].name) {
                    seen[w] = true;
                    sum += static_cast<int64_t>(kWeights[w].weight) * g->advanceWidth;
                    weights += kWeights[w].weight;
                }
        }
        xAvgCharWidth = static_cast<int16_t>(weights ? sum / weights : 0);
    }
    // Values already present are kept; to have them computed again, both must be zero.
    if (usWinAscent == 0 && usWinDescent == 0) {
        int32_t asc = 0, desc = 0;
        for (int j = 0; j < 256 && used; ++j) {
            // Symbol fonts keep their characters at 0xF000 plus the byte, so 0x41 is looked up as
            // 0xF041.
            uint32_t code = symbol ? 0xF000u + j : Windows1252ToUnicode(static_cast<uint8_t>(j));
            // These three bytes are looked up as their own values, for example U+0080 instead of
            // the euro sign's U+20AC.
            if (!symbol && (j == 0x80 || j == 0x8E || j == 0x9E))
                code = static_cast<uint32_t>(j);
            uint16_t gid = (symbol ? symbol : used)->GetGlyph(code);
            if (gid == 0 || gid == 0xFFFF)
                continue;
            if (TTGLYPH* g = glyf->GetGlyph(gid)) {
                asc = std::max<int32_t>(asc, g->yMax);
                // The descent is kept as a positive depth, so a yMin of -400 gives 400; a glyph
                // wholly above the baseline leaves it unchanged.
                desc = std::max<int32_t>(desc, -g->yMin);
            }
        }
        if (asc == 0 && desc == 0)
            for (int32_t i = 0; i < std::min<int32_t>(256, n); ++i)
                if (TTGLYPH* g = glyf->GetGlyph(i)) {
                    asc = std::max<int32_t>(asc, g->yMax);
                    desc = std::max<int32_t>(desc, -g->yMin);
                }
        usWinAscent = static_cast<uint16_t>(asc + font->GetWinMetricsPadding());
        usWinDescent = static_cast<uint16_t>(desc + font->GetWinMetricsPadding());
    }
    if (used) {
        // The searches run inward from both ends. In a map without any glyph both stop at 0xFFFF,
        // and the check after them turns that into 0 and 0.
        uint32_t first = 0;
        while (first < 0xFFFF && !used->GetGlyph(first))
            ++first;
        uint32_t last = 0xFFFF;
        while (last > first && !used->GetGlyph(last))
            --last;
        if (last < first || !used->GetGlyph(first))
            first = last = 0;
        // A font with supplementary characters (a format 12 map) gives
        // 0xFFFF, the largest value the field holds.
        if (MapsSupplementaryCharacters(*cmap)) {
            if (first == 0 && last == 0)
                first = 0xFFFF;
            last = 0xFFFF;
        }
        usFirstCharIndex = static_cast<uint16_t>(first);
        usLastCharIndex = static_cast<uint16_t>(last);
    }
}

std::string OS2TABLE::GetWeightClassEntryName(int index, uint16_t* value)
{
    int64_t key = 0;
    std::string name = GetEntryName(index, GetWeightClassEntry, &key);
    if (value)
        *value = static_cast<uint16_t>(key);
    return name;
}

std::string OS2TABLE::GetWidthClassEntryName(int index, uint16_t* value)
{
    int64_t key = 0;
    std::string name = GetEntryName(index, GetWidthClassEntry, &key);
    if (value)
        *value = static_cast<uint16_t>(key);
    return name;
}

std::string OS2TABLE::GetFamilyClassEntryName(int index, int16_t* value)
{
    int64_t key = 0;
    std::string name = GetEntryName(index, GetFamilyClassEntry, &key);
    if (value)
        *value = static_cast<int16_t>(key);
    return name;
}

int OS2TABLE::FindWeightClass(uint16_t value) { return FindKeyIndex(value, GetWeightClassEntry); }
int OS2TABLE::FindWidthClass(uint16_t value) { return FindKeyIndex(value, GetWidthClassEntry); }
// The lookup goes through the unsigned form, so a class with the top bit set, such as -32768, is
// searched as 32768. GetFamilyClassName does the same.
int OS2TABLE::FindFamilyClass(int16_t value) { return FindKeyIndex(static_cast<uint16_t>(value), GetFamilyClassEntry); }

std::string OS2TABLE::GetWeightClassName(uint16_t value) { return GetNameForKey(value, GetWeightClassEntry); }
std::string OS2TABLE::GetWidthClassName(uint16_t value) { return GetNameForKey(value, GetWidthClassEntry); }
std::string OS2TABLE::GetFamilyClassName(int16_t value)
{
    return GetNameForKey(static_cast<uint16_t>(value), GetFamilyClassEntry);
}

// Each category has 16 value names; a value outside 0 to 15 gives an empty string, as does an
// unknown category.
std::string OS2TABLE::GetPanoseValueName(int category, int value)
{
    const TTPanoseEntry* e = GetPanoseEntry(category);
    if (!e || value < 0 || value > 15)
        return "";
    return e->values[value];
}

std::string OS2TABLE::GetPanoseCategoryName(int category)
{
    const TTPanoseEntry* e = GetPanoseEntry(category);
    return e ? e->category : "";
}

std::string OS2TABLE::GetUnicodeRangeName(int index)
{
    const TTUnicodeRangeEntry* e = GetUnicodeRangeEntry(index);
    return e ? e->name : "";
}

std::string OS2TABLE::GetCodePageRangeName(int bit)
{
    const TTCodePageRangeEntry* e = GetCodePageRangeEntry(bit);
    return e ? e->name : "";
}

// Compares four characters with lower-case ASCII letters raised and missing ones read as spaces,
// so ab finds the entry AB followed by two spaces. Returns its index, or -1 for a null or unlisted
// tag.
int OS2TABLE::FindVendor(const char* tag)
{
    if (!tag)
        return -1;
    for (int i = 0; const TTVendorEntry* e = GetVendorEntry(i); ++i) {
        bool same = true;
        for (int k = 0; k < 4 && same; ++k) {
            char a = e->id[k] ? e->id[k] : ' ';
            char b = tag[k] ? tag[k] : ' ';
            if (a >= 'a' && a <= 'z')
                a = static_cast<char>(a - 32);
            if (b >= 'a' && b <= 'z')
                b = static_cast<char>(b - 32);
            same = a == b;
            // The tag ends here, and reading further would pass its terminator; only the entry's
            // remaining characters are still compared with spaces.
            if (!tag[k]) {
                // shorter tag: the rest counts as spaces
                for (int r = k + 1; r < 4 && same; ++r)
                    same = (e->id[r] ? e->id[r] : ' ') == ' ';
                break;
            }
        }
        if (same)
            return i;
    }
    return -1;
}
