/*
 * Keeps 256-entry tables from byte codes to Unicode values, with the names, groups, aliases and
 * Macintosh script that describe them, and translates between script numbers, Windows character
 * sets, PCL symbol sets and IBM code pages. A page is reset by Init, then filled by SetUnicodes or
 * by reading mapping and directive lines with ParseLines. Its script is worked out on first
 * request, by comparing its values with the built-in script tables. Pages refer to their group by
 * index into one shared list, which grows when an unknown group is set. The other lookups scan
 * fixed tables, where the first matching row wins.
 */
#include "bmpfont/CCodePage.h"

#include "outline/font/DataTextFile.h"
#include "pixmap/RGBAColor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include "core/CSafeFileWriter.h"
#include "core/TextUtilities.h"

#include <string>
#include <string_view>
#include <vector>

// The two arrays run in parallel: row i of the data belongs to the script number at index i here,
// which MacScriptTable relies on.
extern const int16_t kMacScriptTableScripts[10];
extern const uint16_t kMacScriptTableData[10][256];

namespace
{
struct PclRow
{
    const char* id;
    const char* name;
};
struct IbmRow
{
    int32_t number;
    const char* name;
};
// PCL symbol sets: identifier (right-aligned in 3 characters) and name.
const PclRow kPclSymbolSets[90] = {
    {" 0Q", "Undefined"},
    {"19M", "Adobe Symbol"},
    {" 0V", "Arabic (McKay's)"},
    {" 8V", "Arabic-8"},
    {" 0Y", "Barcode 3 of 9"},
    {" 1P", "Bit Paired APL"},
    {" 5Y", "CODABAR Barcode"},
    {" 7Y", "Code 11 Barcode"},
    {" 9J", "Code Page 1004"},
    {" 1R", "Cyrillic"},
    {" 0R", "Cyrillic ASCII (113/86 8859/5)"},
    {" 7J", "DeskTop"},
    {"10N", "ECMA-113/88 Ltn/Cyr (8859/5.2)"},
    {" 5N", "ECMA-128 Latin 5 (8859/9)"},
    {" 0N", "ECMA-94  Latin 1 (8859/1)"},
    {" 2N", "ECMA-94  Latin 2 (8859/2)"},
    {" 8G", "Greek-8"},
    {" 1L", "HP Block Characters"},
    {" 0G", "HP German"},
    {" 1S", "HP Spanish"},
    {" 5U", "HPL Set"},
    {" 0H", "Hebrew-7"},
    {" 8H", "Hebrew-8"},
    {" 2U", "ISO 2: Int'l Reference Version"},
    {" 1E", "ISO 4: United Kingdom"},
    {" 0U", "ISO 6: ASCII"},
    {" 3S", "ISO 10: Swedish"},
    {" 0S", "ISO 11: Swedish"},
    {" 1K", "ISO 13: Katakana"},
    {" 0K", "ISO 14: JIS ASCII"},
    {" 0I", "ISO 15: Italian"},
    {" 4S", "ISO 16: Portuguese"},
    {" 2S", "ISO 17: Spanish"},
    {" 1G", "ISO 21: German"},
    {" 0F", "ISO 25: French"},
    {" 2K", "ISO 57: Chinese"},
    {" 0D", "ISO 60: Danish/Norwegian"},
    {" 1D", "ISO 61: Norwegian V2"},
    {" 1F", "ISO 69: French"},
    {" 5S", "ISO 84: Portuguese"},
    {" 6S", "ISO 85: Spanish"},
    {"11L", "ITC Zapf Dingbats Series 100"},
    {"12L", "ITC Zapf Dingbats Series 200"},
    {"13L", "ITC Zapf Dingbats Series 300"},
    {" 1Y", "Industrial 2 of 5 Barcode"},
    {" 4Y", "Interleaved 2 of 5 Barcode"},
    {" 8K", "Kana-8"},
    {" 9K", "Korean-8"},
    {" 1U", "Legal"},
    {" 0B", "Line Draw-7"},
    {" 0L", "Line Draw-7 (Same as 0B)"},
    {" 8L", "Line Draw-8"},
    {" 6Y", "MSI/Plessey Barcode"},
    {"12J", "Macintosh"},
    {" 0A", "Math-7"},
    {" 0M", "Math-7 (Same as 0A)"},
    {" 8M", "Math-8"},
    {" 2Y", "Matrix 2 of 5 Barcode"},
    {" 6J", "Microsoft Publishing"},
    {" 0O", "OCR-A"},
    {" 1O", "OCR-B"},
    {" 2O", "OCR-M"},
    {" 7U", "OEM-1"},
    {" 3R", "PC Cyrillic"},
    {" 4Q", "PC Line"},
    {"10U", "PC-8"},
    {"11U", "PC-8 D/N"},
    {"12U", "PC-850"},
    {"17U", "PC-852"},
    {"10L", "PS ITC Zapf Dingbats"},
    {" 5M", "PS Math"},
    {"10J", "PS Text(Std. Encoding)"},
    {"11J", "PS ISO Latin 1"},
    {"15U", "Pi Font"},
    {" 0E", "Roman Extension"},
    {" 8U", "Roman-8"},
    {" 2L", "Tax Line Draw"},
    {" 1M", "Tech-7"},
    {" 0T", "Thai-8"},
    {" 8T", "Turkish-8"},
    {" 0P", "Typewriter APL"},
    {" 8Y", "UPC/EAN Barcode"},
    {"15Y", "USPS Zip"},
    {" 9L", "Ventura ITC Zapf Dingbats"},
    {"13J", "Ventura International"},
    {" 6M", "Ventura Math"},
    {"14J", "Ventura US"},
    {" 9U", "Windows"},
    {"19U", "Windows 3.1"},
    {"   ", "MacOS"},
};
// IBM code pages of AFP fonts: number and code-page resource name.
const IbmRow kIbmCodePages[139] = {
    {37, "T1H00037"},
    {37, "T1V10037"},
    {259, "T1000259"},
    {273, "T1V10273"},
    {274, "T1V10274"},
    {275, "T1V10275"},
    {277, "T1V10277"},
    {278, "T1V10278"},
    {280, "T1V10280"},
    {281, "T1V10281"},
    {282, "T1V10282"},
    {284, "T1V10284"},
    {285, "T1V10285"},
    {290, "T1H00290"},
    {293, "T1000293"},
    {297, "T1V10297"},
    {300, "T10300"},
    {310, "T1000310"},
    {361, "T1000361"},
    {363, "T1000363"},
    {382, "T1000382"},
    {383, "T1000383"},
    {384, "T1000384"},
    {385, "T1000385"},
    {386, "T1000386"},
    {387, "T1000387"},
    {388, "T1000388"},
    {389, "T1000389"},
    {390, "T1000390"},
    {391, "T1000391"},
    {392, "T1000392"},
    {393, "T1000393"},
    {394, "T1000394"},
    {395, "T1000395"},
    {396, "T1B00BGS"},
    {420, "T1000420"},
    {423, "T1000423"},
    {424, "T1000424"},
    {437, "T1000437"},
    {500, "T1V10500"},
    {803, "T1000803"},
    {813, "T1000813"},
    {819, "T1000819"},
    {829, "T1000829"},
    {833, "T1H00833"},
    {834, "T10834"},
    {835, "T10835"},
    {836, "T1H00836"},
    {837, "T10837"},
    {850, "T1000850"},
    {851, "T1000851"},
    {852, "T1000852"},
    {853, "T1000853"},
    {855, "T1000855"},
    {856, "T1000856"},
    {857, "T1000857"},
    {860, "T1000860"},
    {861, "T1000861"},
    {862, "T1000862"},
    {863, "T1000863"},
    {864, "T1000864"},
    {865, "T1000865"},
    {866, "T1000866"},
    {869, "T1000869"},
    {870, "T1000870"},
    {871, "T1V10871"},
    {875, "T1000875"},
    {876, "T1000876"},
    {877, "T1000877"},
    {880, "T1000880"},
    {892, "T1000892"},
    {893, "T1000893"},
    {899, "T1000899"},
    {905, "T1000905"},
    {910, "T1000910"},
    {912, "T1000912"},
    {914, "T1000914"},
    {915, "T1000915"},
    {916, "T1000916"},
    {920, "T1000920"},
    {1002, "T1001002"},
    {1002, "T1H01002"},
    {1003, "T1001003"},
    {1004, "T1001004"},
    {1008, "T1001008"},
    {1025, "T1001025"},
    {1026, "T1001026"},
    {1027, "T1H01027"},
    {1028, "T1001028"},
    {1029, "T1001029"},
    {1038, "T1001038"},
    {1039, "T1001039"},
    {1039, "T1001039"},
    {1039, "T1001039"},
    {1039, "T1001039"},
    {1039, "T1001039"},
    {1039, "T1001039"},
    {1039, "T1001039"},
    {1041, "T1H01041"},
    {1043, "T1H01043"},
    {1046, "T1001046"},
    {1068, "T1001068"},
    {1069, "T1001069"},
    {1087, "T1001087"},
    {1088, "T1H01088"},
    {1091, "T1001091"},
    {1092, "T1001092"},
    {1093, "T1001093"},
    {1114, "T1H01114"},
    {1115, "T1H01115"},
    {2118, "T1B00037"},
    {2119, "T1B00273"},
    {2120, "T1B00274"},
    {2121, "T1B00275"},
    {2122, "T1B00277"},
    {2123, "T1B00278"},
    {2124, "T1B00280"},
    {2125, "T1B00281"},
    {2126, "T1B00282"},
    {2127, "T1B00284"},
    {2128, "T1B00285"},
    {2129, "T1B00297"},
    {2130, "T1B00361"},
    {2131, "T1B00382"},
    {2132, "T1B00383"},
    {2133, "T1B00384"},
    {2134, "T1B00385"},
    {2135, "T1B00386"},
    {2136, "T1B00387"},
    {2137, "T1B00388"},
    {2138, "T1B00389"},
    {2139, "T1B00390"},
    {2140, "T1B00391"},
    {2141, "T1B00392"},
    {2142, "T1B00393"},
    {2143, "T1B00394"},
    {2144, "T1B00395"},
    {2145, "T1B00500"},
    {2147, "T1B00871"},
};

// One Windows character set with the Macintosh script that stands for it; the script is an index
// into kScriptNames.
struct CharsetRow
{
    int32_t charset;
    int32_t script;
    const char* name;
};
// Row order matters twice. CharsetForScript takes the first row with a given script, so script 29
// gives 186 and not 238, and script 3 gives 129 and not 130. Callers also hold row numbers,
// through CharsetRowIndex, CharsetAtRow and CharsetRowNames, whose bounds are a literal 20.
const CharsetRow kCharsets[20] = {
    {0, 0, "MS Windows 1252 Latin 1"},
    {1, 32, "Unknown"},
    {2, 32, "MS Windows Symbol"},
    {77, 0, "MacOS Roman"},
    {128, 1, "Japanese ShiftJIS"},
    {129, 3, "Korean EUC-KR or Unified Hangul Code *"},
    {130, 3, "Korean Hangeul (Johab) *"},
    {134, 25, "Simplified Chinese GB2312 (EUC-CN / GBK) *"},
    {136, 2, "Chinese BIG5 *"},
    {161, 6, "MS Windows 1253 Greek"},
    {162, 0, "MS Windows 1254 Turkish"},
    {163, 30, "MS Windows/DOS 1258 Vietnamese"},
    {177, 5, "MS Windows 1255 Hebrew"},
    {178, 4, "MS Windows 1256 Arabic"},
    {186, 29, "MS Windows 1257 Baltic"},
    {200, 32, "Bitstream font set"},
    {204, 7, "MS Windows 1251 Cyrillic"},
    {222, 21, "MS Windows/DOS 874 Thai"},
    {238, 29, "MS Windows 1250 Eastern European"},
    {255, 0, "OEM/DOS"},
};

// Indexed by script number, from 0 for Roman to 32 for uninterpreted symbols.
// ScriptFromCodePageName also searches it in this order, so a name's place decides which match is
// found first.
const char* const kScriptNames[kMacScripts] = {
    "Roman", "Japanese", "Traditional Chinese", "Korean", "Arabic", "Hebrew", "Greek", "Cyrillic",
    "Right-to-left Symbols", "Devanagari", "Gurmukhi", "Gujarati", "Oriya", "Bengali", "Tamil", "Telugu",
    "Kannada/Kanarese", "Malayalam", "Sinhalese", "Burmese", "Khmer", "Thai", "Laotian", "Georgian",
    "Armenian", "Simplified Chinese", "Tibetan", "Mongolian", "Geez/Ethiopic", "Central European Roman",
    "Vietnamese", "Extended Arabic", "Uninterpreted symbols"};

// The list is shared by all pages, which store indexes into it, so entries may be appended but not
// removed or reordered. Index 1 must stay MacOS, because SetName, SetGroup and CharsetForCodePage
// test for that number.
std::vector<std::string>& Groups()
{
    static std::vector<std::string> groups{"Imported", "MacOS", "MS Windows", "MS DOS", "ISO", "IBM",
                                           "EBCDIC", "PCL", "OS/2", "ANSI", "TEC"};
    return groups;
}

// Copies at most size - 1 characters and writes a closing zero; null gives an empty string. The
// size must be at least 1, since size - 1 would wrap around for 0, and the two buffers must not
// overlap.
void CopyCut(char* dst, size_t size, const char* src)
{
    size_t n = src ? std::min(std::strlen(src), size - 1) : 0;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Removes blanks and tabs at both ends and treats null as empty, so the PCL identifiers " 8U" and
// "8U" compare equal.
std::string Trim(const char* text)
{
    std::string s = text ? text : "";
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// True for control characters, blanks and bytes from 128 up. Zero is not skipped.
bool SkippedByte(unsigned char c) { return (c >= 1 && c <= 32) || c >= 128; }
} // namespace

// Marks all 256 codes undefined (0xFFFF) and the script undecided (-1). SetName then sets the name
// together with the group fields and the sort flag, which therefore need no reset of their own
// here.
void CCodePage::Init(const char* name)
{
    script_ = -1;
    detected_ = -1;
    std::memset(pcl_, 0, sizeof pcl_);
    unicode_.fill(0xFFFF);
    aliases_.clear();
    SetName(name);
}

// The group is derived from the start of the name. "MacOS Roman" matches entry 1, so the group
// becomes "MacOS" with length 5, the rest is "Roman" and the sort flag drops to 0; other names
// keep 1. A name that starts with no known group gets index 0x7FFF and an empty group.
void CCodePage::SetName(const char* text)
{
    CopyCut(name_, sizeof name_, text);
    groupIndex_ = static_cast<int16_t>(FindCodePageGroupPrefix(name_));
    if (groupIndex_ == 0x7FFF)
        group_[0] = 0;
    else
        CopyCut(group_, sizeof group_, CodePageGroupName(groupIndex_));
    // The length has to be set before GetNameAfterGroup is called below, because that method uses
    // it to find where the rest of the name begins.
    groupLength_ = static_cast<int16_t>(std::strlen(group_));
    sortFlag_ = 1;
    if (groupLength_ != 0)
    {
        groupIndex_ = static_cast<int16_t>(FindCodePageGroup(group_));
        if (groupIndex_ == 1 && std::strcmp(GetNameAfterGroup(), "Roman") == 0)
            sortFlag_ = 0;
    }
}

// Overrides the group that SetName derived and leaves the name alone. An unknown group is first
// added to the shared list, so that the search below finds its index. The sort flag depends on the
// name too, so the name should be set before this call; a later SetName derives the group afresh.
void CCodePage::SetGroup(const char* text)
{
    char g[79];
    CopyCut(g, sizeof g, text);
    AddCodePageGroup(g);
    CopyCut(group_, sizeof group_, g);
    groupLength_ = static_cast<int16_t>(std::strlen(group_));
    groupIndex_ = 0x7FFF;
    sortFlag_ = 1;
    if (groupLength_ != 0)
    {
        groupIndex_ = static_cast<int16_t>(FindCodePageGroup(group_));
        if (groupIndex_ == 1 && std::strcmp(GetNameAfterGroup(), "Roman") == 0)
            sortFlag_ = 0;
    }
}

// Null leaves the present identifier as it is. Other text is trimmed and cut to three characters,
// so " 8U" is stored as "8U".
void CCodePage::SetPclSet(const char* text)
{
    if (!text)
        return;
    CopyCut(pcl_, 4, Trim(text).c_str());
}

// Keeps up to 79 characters and returns the index of the new alias. Duplicates are not looked for,
// and GetNameInGroup takes the first alias that fits, so the order of adding counts.
int32_t CCodePage::AddAlias(const char* text)
{
    std::array<char, 80> a{};
    CopyCut(a.data(), a.size(), text);
    aliases_.push_back(a);
    return static_cast<int32_t>(aliases_.size()) - 1;
}

// The pointer leads into the stored alias, so it must not be used after Init has cleared the list.
// An index out of range gives null.
const char* CCodePage::GetAlias(int32_t i) const
{
    if (i < 0 || i >= AliasCount())
        return nullptr;
    return aliases_[static_cast<size_t>(i)].data();
}

// 0xFFFF means undefined, and is the answer for codes outside 0 to 255 as well.
uint16_t CCodePage::CodeToUnicode(int32_t code) const
{
    if (code < 0 || code > 255)
        return 0xFFFF;
    return unicode_[static_cast<size_t>(code)];
}

// Where several codes share a value, the lowest code is returned. 0xFFFF is refused first, since
// it marks unused codes and would otherwise find one of them.
int32_t CCodePage::UnicodeToCode(uint16_t value) const
{
    if (value == 0xFFFF)
        return -1;
    for (int32_t c = 0; c < 256; ++c)
        if (unicode_[static_cast<size_t>(c)] == value)
            return c;
    return -1;
}

// An explicit script from 0 to 32 wins, then the one handed to SetUnicodes, then detection. The
// result is stored in script_, so later changes to the values no longer affect it until Init or a
// script line resets it. WriteFile also writes a script line once this has run.
int16_t CCodePage::GetScript()
{
    if (script_ < 0 || script_ > 32)
        script_ = detected_ >= 0 ? detected_ : DetectMacScript();
    return script_;
}

// Exactly 256 values are read, one for each code. A negative detectedScript makes GetScript
// compare the tables itself; script_ is not touched, so a script already chosen stays.
void CCodePage::SetUnicodes(const uint16_t* values, int16_t detectedScript)
{
    std::copy(values, values + 256, unicode_.begin());
    detected_ = detectedScript;
}

namespace
{
// Each Macintosh script table's distinct values, ascending, and how many of
// its entries are undefined; made once.
struct SScriptValues
{
    // Tells a script without a table from one with a table, so that detection can pass over the
    // first kind.
    bool present = false;
    int32_t undefined = 0;
    std::vector<uint16_t> values;
};

// Sorting and removing duplicates here lets DetectMacScript compare a page with each table in a
// single pass. Script 32, the uninterpreted symbols, is left out and so is never detected.
const std::array<SScriptValues, 32>& ScriptValues()
{
    static const std::array<SScriptValues, 32> all = [] {
        std::array<SScriptValues, 32> out;
        for (int32_t s = 0; s < 32; ++s)
        {
            const uint16_t* t = MacScriptTable(s);
            if (!t)
                continue;
            SScriptValues& v = out[static_cast<size_t>(s)];
            v.present = true;
            for (int32_t c = 0; c < 256; ++c)
            {
                if (t[c] == 0xFFFF)
                    ++v.undefined;
                else
                    v.values.push_back(t[c]);
            }
            std::sort(v.values.begin(), v.values.end());
            v.values.erase(std::unique(v.values.begin(), v.values.end()), v.values.end());
        }
        return out;
    }();
    return all;
}
} // namespace

// Scores each script table by how few values differ from the page's and returns the best script,
// or 0 if there is no table. A page equal to a table with 256 distinct values scores 1000. If the
// table has 10 undefined codes and 246 distinct values, an equal page has 247 distinct entries, as
// 0xFFFF counts once, so one value differs and the score is 1000 - 10 - 1 = 989.
int16_t CCodePage::DetectMacScript() const
{
    // Works on a copy, because sorting unicode_ itself would destroy the mapping from codes.
    std::array<uint16_t, 256> sorted = unicode_;
    std::sort(sorted.begin(), sorted.end());
    const size_t distinct = static_cast<size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
    int32_t bestScore = 0;
    int16_t best = 0; // an entry without a table scores 0 and stands for no script
    bool bestHasTable = false;
    for (int32_t s = 0; s < 32; ++s)
    {
        const SScriptValues& script = ScriptValues()[static_cast<size_t>(s)];
        if (!script.present)
            continue;
        // The values only one of the two holds: both counts less the common ones twice.
        size_t common = 0;
        // Walks both ascending lists together, moving past the smaller value each time. This
        // counts correctly only while both are sorted and free of duplicates.
        for (size_t i = 0, j = 0; i < distinct && j < script.values.size();)
        {
            if (sorted[i] < script.values[j])
                ++i;
            else if (script.values[j] < sorted[i])
                ++j;
            else
                ++common, ++i, ++j;
        }
        const size_t different = distinct + script.values.size() - 2 * common;
        // Tables with many undefined codes lose points for them. With at most 256 values on each
        // side the score cannot fall below 488, so the first table tried beats the initial 0.
        const int32_t score = 1000 - script.undefined - static_cast<int32_t>(different);
        // A later table must score strictly more, so on a tie the lower script number is kept.
        if (score > bestScore || (!bestHasTable && score == bestScore && score > 0))
        {
            bestScore = score;
            best = static_cast<int16_t>(s);
            bestHasTable = true;
        }
    }
    return bestHasTable ? best : 0;
}

// Gives, in thousandths, how much of the given table the page does not contradict. Codes undefined
// in the given table are left out, and codes undefined in the page count as agreeing. With 200
// defined values of which 3 differ, the result is 1000 - 3 * 1000 / 200 = 985. It is not
// symmetric: swapping the two tables can change the result.
int32_t CCodePage::Similarity(const uint16_t* values, int32_t count) const
{
    int32_t n = 0, m = 0;
    for (int32_t c = 0; c < std::min(count, 256); ++c)
    {
        uint16_t v = values[c];
        if (v == 0xFFFF)
            continue;
        ++n;
        uint16_t own = unicode_[static_cast<size_t>(c)];
        if (own != 0xFFFF && own != v)
            ++m;
    }
    // Nothing to compare counts as full agreement, and the division below is kept from a zero
    // divisor.
    if (n == 0)
        return 1000;
    return 1000 - m * 1000 / n;
}

// Skips as many characters as the group has, without checking that the name begins with it, then
// any blanks. The length is held to that of the name, so a group set by SetGroup that is longer
// than the name gives an empty rest.
const char* CCodePage::GetNameAfterGroup() const
{
    const char* p = name_ + std::min<size_t>(static_cast<size_t>(groupLength_), std::strlen(name_));
    while (*p == ' ')
        ++p;
    return p;
}

// Returns what the page is called within a group: its own name if it belongs there, otherwise the
// first alias that begins with the group's text, or null if none does. The group text is cut off,
// so alias "ISO 8859-1" gives "8859-1" for group "ISO".
const char* CCodePage::GetNameInGroup(int32_t group) const
{
    const char* found = nullptr;
    const char* gtext = CodePageGroupName(group);
    if (groupIndex_ == group)
        found = name_;
    else
        for (const auto& a : aliases_)
            if (std::strncmp(a.data(), gtext, std::strlen(gtext)) == 0)
            {
                found = a.data();
                break;
            }
    // A name shorter than the group text is returned whole, because stepping over the group would
    // pass its end.
    if (found && std::strlen(found) >= std::strlen(gtext))
    {
        found += std::strlen(gtext);
        while (*found == ' ')
            ++found;
    }
    return found;
}

namespace
{
// "0x" and one to maxDigits hexadecimal digits not followed by another; -1
// for anything else.
int32_t ShortHexNumber(std::string_view& l, size_t maxDigits)
{
    if (l.size() < 3 || l[0] != '0' || (l[1] != 'x' && l[1] != 'X'))
        return -1;
    int32_t v = 0;
    size_t k = 2;
    for (int d; k < l.size() && (d = HexDigit(l[k])) >= 0; ++k)
    {
        // Another digit beyond the limit refuses the whole number instead of cutting it: "0x041"
        // with two digits allowed gives -1.
        if (k - 2 == maxDigits)
            return -1;
        v = v * 16 + d;
    }
    if (k == 2)
        return -1;
    l.remove_prefix(k);
    return v;
}

// The usual mapping line, "0xCC 0xUUUU": its code and value; false for any
// other line, which the general reading takes.
bool ReadPlainMapping(std::string_view l, int32_t& code, int32_t& value)
{
    code = ShortHexNumber(l, 2);
    if (code < 0 || l.empty() || (l[0] != ' ' && l[0] != '\t'))
        return false;
    while (!l.empty() && (l[0] == ' ' || l[0] == '\t'))
        l.remove_prefix(1);
    value = ShortHexNumber(l, 4);
    return value >= 0;
}
} // namespace

// Adds to the page without clearing it: codes the lines do not mention keep their values, and a
// later line for the same code replaces an earlier one. Call Init first for a fresh page, and set
// the name before reading, as a group line goes through SetGroup, which looks at the name.
void CCodePage::ParseLines(DataTextFile& file)
{
    // A script detected for the earlier values no longer holds once lines change them.
    detected_ = -1;
    std::string_view line;
    while (file.ReadLine(line, 259))
    {
        int32_t plainCode, plainValue;
        if (ReadPlainMapping(line, plainCode, plainValue))
        {
            // Needs no range check, since two hexadecimal digits give at most 255 and four at most
            // 0xFFFF.
            unicode_[static_cast<size_t>(plainCode)] = static_cast<uint16_t>(plainValue);
            continue;
        }
        size_t b = 0;
        while (b < line.size() && static_cast<unsigned char>(line[b]) >= 1 && static_cast<unsigned char>(line[b]) <= 32)
            ++b;
        std::string_view l = line.substr(b);
        if (l.empty())
            continue;
        // Lines starting with a percent sign carry directives. Those matching none of the four
        // below, such as the header WriteFile produces, are passed over.
        if (l[0] == '%')
        {
            auto after = [&](size_t k) {
                while (k < l.size() && SkippedByte(static_cast<unsigned char>(l[k])))
                    ++k;
                return std::string(l.substr(k));
            };
            if (DataLineStartsWith(l, "%!AKA:"))
                AddAlias(after(6).substr(0, 79).c_str());
            else if (DataLineStartsWith(l, "%!Macintosh Script:"))
            {
                std::string rest(l.substr(19));
                const char* p = rest.c_str();
                int64_t v;
                // Keeps the low 16 bits without a range check. A number outside 0 to 32 is
                // replaced when GetScript is next called.
                if (ScanCDecimal(p, v))
                    script_ = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
            }
            else if (DataLineStartsWith(l, "%%GROUP:"))
                SetGroup(std::string(l.substr(8)).c_str());
            else if (DataLineStartsWith(l, "%%PCLSet:"))
                SetPclSet(std::string(l.substr(9)).c_str());
            continue;
        }
        if (l[0] == '#')
            continue;
        // The scanners read from a plain character pointer, and a view is not necessarily
        // zero-terminated, so the line is copied into a string.
        std::string s(l);
        const char* p = s.c_str();
        int64_t code, value;
        if (!ScanCInt(p, code) || !ScanCInt(p, value))
            continue;
        // Negative values pass and keep their low 16 bits below, so -1 becomes 0xFFFF and marks
        // the code undefined.
        if (code < 0 || code > 255 || value >= 0x10000)
            continue;
        unicode_[static_cast<size_t>(code)] = static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF);
    }
}

// Writes the header with the name, then the directives that ParseLines understands; the code
// values are not part of the output. Optional lines are left out when unset, so reading them back
// does not overwrite anything with an empty entry. Returns 0 on success and -1 on failure.
int32_t CCodePage::WriteFile(const std::string& folder, const char* fileName) const
{
    std::string file;
    if (fileName && *fileName)
        file.assign(fileName, std::min<size_t>(std::strlen(fileName), 259));
    else
    {
        // Without a given file name the page name serves, with blanks and path characters
        // replaced: "MS Windows 1252" becomes "MS_Windows_1252.cpg". A given name is cut to 259
        // characters but otherwise used as it is.
        file = name_;
        for (char& c : file)
            if (c == ' ' || c == '*' || c == '.' || c == '/' || c == ':' || c == '?' || c == '\\')
                c = '_';
    }
    std::filesystem::path target = std::filesystem::path(folder) / (file + ".cpg");
    std::string out = std::string("%%KEROVIA CODEPAGE: 0xff; ") + name_ + "\n";
    if (script_ != -1)
        out += "%!Macintosh Script: " + std::to_string(script_) + "\n";
    for (const auto& a : aliases_)
        out += std::string("%!AKA: ") + a.data() + "\n";
    if (group_[0])
        out += std::string("%%GROUP:") + group_ + "\n";
    if (pcl_[0])
        out += std::string("%%PCLSet:") + pcl_ + "\n";
    return CSafeFileWriter::WriteFile(target, out.data(), out.size()) ? 0 : -1;
}

const char* MacScriptName(int32_t script)
{
    if (script < 0 || script >= kMacScripts)
        return nullptr;
    return kScriptNames[script];
}

// Numbers out of range fall back to Roman, unlike MacScriptName, which returns null for them.
std::string FormatMacScriptName(int32_t script)
{
    if (script < 0 || script > 32)
        script = 0;
    return std::string("MacOS ") + kScriptNames[script];
}

// Returns null for scripts without a table, so callers must check before indexing.
const uint16_t* MacScriptTable(int32_t script)
{
    for (int32_t i = 0; i < 10; ++i)
        if (kMacScriptTableScripts[i] == script)
            return kMacScriptTableData[i];
    return nullptr;
}

// Returns 0 both for Roman and for no match, so callers cannot tell the two apart.
int32_t ScriptFromCodePageName(const char* text)
{
    if (!text)
        return 0;
    // Names in the MacOS group must equal a script name after the prefix, ignoring case. A mere
    // search would find "Roman" in "MacOS Central European Roman" and return 0 instead of 29.
    if (std::strncmp(text, "MacOS", 5) == 0 && std::strlen(text) > 5)
    {
        const char* rest = text + 5;
        while (*rest == ' ')
            ++rest;
        for (int32_t s = 0; s < kMacScripts; ++s)
            if (CompareNoCaseASCII(rest, kScriptNames[s]) == 0)
                return s;
        return 0;
    }
    // Other names are searched, with case, for the first script name they contain: "MS Windows
    // 1256 Arabic" gives 4.
    for (int32_t s = 0; s < kMacScripts; ++s)
        if (std::strstr(text, kScriptNames[s]))
            return s;
    return 0;
}

// Each script from 1 up has a block of 512 ids starting at 0x4000: 16384 to 16895 give 1, and
// 16896 gives 2. The low 16 bits are read as signed, so ids from 0x8000 up turn negative and give
// 0, as do those below 0x4000.
int32_t ScriptFromFondId(int32_t id)
{
    int16_t v = static_cast<int16_t>(static_cast<uint16_t>(id & 0xFFFF));
    if (v < 0x4000)
        return 0;
    return ((v - 0x4000) >> 9) + 1;
}

// Script 1 gets 16400 to 16896. The lower end lies 16 above the start of the block, and the upper
// end is already the first id of the next one, so hi has to be treated as exclusive.
void FondIdRangeForScript(int32_t script, int32_t& lo, int32_t& hi)
{
    if (script == 0)
    {
        lo = 513;
        hi = 0x4000;
        return;
    }
    lo = 512 * script + 15888;
    hi = 512 * script + 0x4000;
}

// Scales a random number r from 0 to 65535 onto the range, so lo can come out and hi cannot. For
// 513 to 16384, r = 32768 gives 513 + 7935 = 8448. The 64-bit arithmetic keeps wide ranges from
// overflowing.
int32_t RandomInRange(int32_t lo, int32_t hi)
{
    int64_t r = PixRandom();
    return lo + static_cast<int32_t>(r * (static_cast<int64_t>(hi) - lo) / 65536);
}

// The short range ends 64 ids before the block does: for script 1 it runs from 16400 up to, but
// not including, 16832.
int32_t RandomFondIdForScript(int32_t script, bool shortRange)
{
    int32_t lo = script == 0 ? 513 : 512 * script + 15888;
    int32_t hi = shortRange ? 512 * script + 16320
                            : static_cast<int16_t>(static_cast<uint16_t>((512 * script + 0x4000) & 0xFFFF));
    return RandomInRange(lo, hi);
}

const char* CodePageNameForCharset(int32_t charset)
{
    for (const auto& r : kCharsets)
        if (r.charset == charset)
            return r.name;
    return nullptr;
}

// The name must match exactly, including case. No match gives 0, which is also the number of the
// Latin 1 set.
int32_t CharsetForCodePageName(const char* text)
{
    if (text)
        for (const auto& r : kCharsets)
            if (std::strcmp(r.name, text) == 0)
                return r.charset;
    return 0;
}

int32_t ScriptForCharset(int32_t charset)
{
    for (const auto& r : kCharsets)
        if (r.charset == charset)
            return r.script;
    return 0;
}

// Several sets can share a script and the first row decides: script 0 gives 0, never 77, 162 or
// 255. Converting a character set to a script and back may therefore give another set.
int32_t CharsetForScript(int32_t script)
{
    for (const auto& r : kCharsets)
        if (r.script == script)
            return r.charset;
    return 0;
}

namespace
{
// The Windows character set that holds the letters of each catalogue page
// that no charset row names, and of the Macintosh pages whose script's
// first row is another set (Central European Roman's is Baltic).
struct PageCharset
{
    const char* page;
    int32_t charset;
};
const PageCharset kPageCharsets[] = {
    {"ISO 8859-1 Latin 1 (Western European)", 0},
    {"ISO 8859-2 Latin 2 (Central European)", 238},
    {"ISO 8859-3 Latin 3 (South European)", 162},
    {"ISO 8859-4 Latin 4 (North European)", 186},
    {"ISO 8859-5 Cyrillic", 204},
    {"ISO 8859-6 Arabic", 178},
    {"ISO 8859-7 Greek", 161},
    {"ISO 8859-8 Hebrew", 177},
    {"ISO 8859-9 Latin 5 (Turkish)", 162},
    {"ISO 8859-10 Latin 6 (Nordic)", 186},
    {"ISO 8859-11 Thai", 222},
    {"ISO 8859-13 Latin 7 (Baltic Rim)", 186},
    {"ISO 8859-14 Latin 8 (Celtic)", 0},
    {"ISO 8859-15 Latin 9", 0},
    {"ISO 8859-16 Latin 10 (South-Eastern European)", 238},
    {"KOI8-R Cyrillic (Russian)", 204},
    {"KOI8-U Cyrillic (Ukrainian)", 204},
    {"GOST 19768-74 Cyrillic", 204},
    {"ParaType PT154 Cyrillic Asian", 204},
    {"JIS X 0201 Japanese Roman and Katakana", 128},
    {"VISCII Vietnamese", 163},
    {"MacOS Central European Roman", 238},
    {"MacOS Turkish", 162},
};
} // namespace

// The explicit page table comes first, so that "MacOS Turkish" gives 162 whatever its script.
// "MacOS Roman" has a charset row with 77, but as a group 1 page it skips the rows and, with
// script 0, gives 0. The last step can store the detected script in the page, which is why the
// page is not const.
int32_t CharsetForCodePage(CCodePage* page)
{
    if (!page)
        return 0;
    const char* name = page->Name();
    for (const PageCharset& p : kPageCharsets)
        if (std::strcmp(p.page, name) == 0)
            return p.charset;
    // A page a charset row names is that set's, except the Macintosh
    // pages (group 1), which follow their script.
    if (page->GroupIndex() != 1)
        for (const auto& r : kCharsets)
            if (std::strcmp(r.name, name) == 0)
                return r.charset;
    return CharsetForScript(page->GetScript());
}

// An unknown character set gives row 0, so the result can be used as a row without a check.
int32_t CharsetRowIndex(int32_t charset)
{
    for (int32_t i = 0; i < 20; ++i)
        if (kCharsets[i].charset == charset)
            return i;
    return 0;
}

int32_t CharsetAtRow(int32_t row) { return row >= 0 && row < 20 ? kCharsets[row].charset : 0; }

std::vector<std::string> CharsetRowNames()
{
    std::vector<std::string> v;
    for (const auto& r : kCharsets)
        v.push_back(r.name);
    return v;
}

const char* PclSymbolSetId(int32_t row) { return row >= 0 && row < 90 ? kPclSymbolSets[row].id : nullptr; }
const char* PclSymbolSetName(int32_t row) { return row >= 0 && row < 90 ? kPclSymbolSets[row].name : nullptr; }

// Compares trimmed and without case, so "8u" finds " 8U". The search starts at row 1 because row
// 0, the undefined set, is the answer when nothing fits. Null or blank text matches the last row,
// whose identifier is all blanks.
int32_t PclSymbolSetRow(const char* text)
{
    std::string t = Trim(text);
    for (int32_t r = 1; r < 90; ++r)
        if (CompareNoCaseASCII(t, Trim(kPclSymbolSets[r].id)) == 0)
            return r;
    return 0;
}

std::vector<std::string> PclSymbolSetNames()
{
    std::vector<std::string> v;
    for (const auto& r : kPclSymbolSets)
        v.push_back(r.name);
    return v;
}

// The resource name must match exactly; "T1V10037" gives "IBM-37". An empty string means there is
// no such name.
std::string IbmCodePageForAfpName(const char* name)
{
    if (!name)
        return {};
    for (const auto& r : kIbmCodePages)
        if (std::strcmp(r.name, name) == 0)
            return "IBM-" + std::to_string(r.number);
    return {};
}

// Some numbers have several rows and the first is returned: 37 gives "T1H00037", although
// "T1V10037" maps to 37 as well.
const char* AfpNameForIbmCodePage(int32_t number)
{
    for (const auto& r : kIbmCodePages)
        if (r.number == number)
            return r.name;
    return nullptr;
}

// Keeps ASCII letters, lowered, and digits, so that spelling variants meet: "ISO 8859-1" becomes
// "iso88591". Output stops at size - 1 characters to leave room for the closing zero, and null
// text gives an empty string.
void NormalizeCodePageName(const char* text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    size_t n = 0;
    for (const char* p = text; p && *p && n + 1 < size; ++p)
    {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            buffer[n++] = static_cast<char>(c + 32);
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            buffer[n++] = c;
    }
    buffer[n] = 0;
}

// The first argument must already be normalized, as it is compared byte for byte.
bool NormalizedNamesMatch(const char* normalized, const char* name)
{
    if (!normalized)
        return false;
    // The name normalized as NormalizeCodePageName does into 256 bytes,
    // compared as it goes.
    const char* q = normalized;
    size_t n = 0;
    for (const char* p = name; p && *p && n < 255; ++p)
    {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            continue;
        // This also stops at the end of the normalized text, because c is never zero here.
        if (*q != c)
            return false;
        ++q;
        ++n;
    }
    // The normalized text must be used up as well, or a mere beginning such as "iso8859" would
    // match "ISO 8859" and longer texts alike.
    return *q == 0;
}

// Takes the first group in list order that the text begins with, with case and without needing a
// word end. An added group that itself begins with an earlier one, such as "ISO Extra" after
// "ISO", is therefore not found by prefix.
int32_t FindCodePageGroupPrefix(const char* text)
{
    if (!text)
        return 0x7FFF;
    auto& g = Groups();
    for (size_t i = 0; i < g.size(); ++i)
        if (std::strncmp(text, g[i].c_str(), g[i].size()) == 0)
            return static_cast<int32_t>(i);
    return 0x7FFF;
}

int32_t FindCodePageGroup(const char* text)
{
    if (!text)
        return 0x7FFF;
    auto& g = Groups();
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i] == text)
            return static_cast<int32_t>(i);
    return 0x7FFF;
}

// Returns the index of an existing group instead of adding it twice. Null gives 0x7FFF.
int32_t AddCodePageGroup(const char* text)
{
    int32_t i = FindCodePageGroup(text);
    if (i != 0x7FFF || !text)
        return i;
    auto& g = Groups();
    if (g.size() >= 0x7FFE)
        return 0x7FFF; // the group index is 16-bit, 0x7FFF meaning none
    g.push_back(text);
    return static_cast<int32_t>(g.size()) - 1;
}

// An index outside the list, including 0x7FFF for no group, gives "Custom". The pointer leads into
// the shared list and may become invalid when AddCodePageGroup enlarges it, so copy the text if it
// must last.
const char* CodePageGroupName(int32_t index)
{
    auto& g = Groups();
    if (index < 0 || index >= static_cast<int32_t>(g.size()))
        return "Custom";
    return g[static_cast<size_t>(index)].c_str();
}

// Gives 0 for an index outside the list, not the length of the "Custom" that CodePageGroupName
// returns there.
int32_t CodePageGroupLength(int32_t index)
{
    auto& g = Groups();
    if (index < 0 || index >= static_cast<int32_t>(g.size()))
        return 0;
    return static_cast<int32_t>(g[static_cast<size_t>(index)].size());
}
