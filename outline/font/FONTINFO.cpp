#include "outline/font/FONTINFO.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace
{

struct WeightEntry
{
    const char* name;
    int32_t weightClass;
};

// Row order matters: WeightClassToNameIndex returns fixed row numbers and WeightClassAt reads rows
// by index. Several names share a class, so going to the class and back can change the name:
// "Regular" gives 400, and 400 gives "Normal".
constexpr WeightEntry kWeights[] = {
    {"Thin", 100},      {"UltraLight", 200}, {"ExtraLight", 200}, {"Light", 300},      {"Book", 400},
    {"Regular", 400},   {"Plain", 400},      {"Normal", 400},     {"Roman", 400},      {"Medium", 500},
    {"Demi", 600},      {"DemiBold", 600},   {"SemiBold", 600},   {"Bold", 700},       {"ExtraBold", 800},
    {"Heavy", 900},     {"Heavyface", 900},  {"Black", 900},      {"Ultra", 900},      {"UltraBlack", 900},
    {"Fat", 1000},      {"ExtraBlack", 1000}, {"Obese", 1000},    {"All", 400},
};

// The index is the width class, 0 to 9.
constexpr const char* kWidths[] = {"All",    "Ultra-condensed", "Extra-condensed", "Condensed",      "Semi-condensed",
                                   "Normal", "Semi-expanded",   "Expanded",        "Extra-expanded", "Ultra-expanded"};

// KeywordIndex returns the position in this list, so a new word belongs at the end to keep the
// existing numbers.
constexpr const char* kKeywords[] = {
    "false",          "true",          "Comment",        "Version",        "Notice",           "FontBBox",
    "StartFontMetrics", "FontName",    "FullName",       "FamilyName",     "Weight",           "ItalicAngle",
    "IsFixedPitch",   "UnderlinePosition", "UnderlineThickness", "CapHeight", "XHeight",        "Descender",
    "Ascender",       "StartCharMetrics", "C",           "WX",             "N",                "B",
    "EndCharMetrics", "StartKernData", "StartKernPairs", "KPX",            "EndKernPairs",     "EndKernData",
    "StartComposites", "CC",           "PCC",            "EndComposites",  "EndFontMetrics",   "EncodingScheme",
    ";",              "StartTrackKern", "TrackKern",     "EndTrackKern",   "StandardEncoding", "AdobeStandardEncoding",
    "FontSpecific",   "Copyright",     "UniqueID",       "CreationDate",   "Panose",           "MetricsSets",
    "Characters",     "CharacterSet",  "IsBaseFont",     "IsCIDFont",      "StartDirection",   "EndDirection",
};

// Works byte by byte and keeps the length, so an offset found in the result also fits the original
// text. ParseCopyrightOf depends on that.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Tests the first three letters only, so a longer word such as "Allegro" matches too.
bool AllOrAny(const char* name)
{
    return strncasecmp(name, "all", 3) == 0 || strncasecmp(name, "any", 3) == 0;
}

// Rounds to the nearest integer with halves going down: 2.5 gives 2 and -2.5 gives -3.
int16_t RoundShort(double v) { return static_cast<int16_t>(static_cast<int32_t>(std::ceil(v - 0.5))); }

// The text after '(' up to the last ')'.
bool Parenthesized(const std::string& value, std::string& out)
{
    if (value.empty() || value[0] != '(')
        return false;
    // Searching from the back keeps inner brackets: "(Foo (Bar))" gives "Foo (Bar)". Without a ')'
    // everything after the '(' is taken.
    const size_t close = value.rfind(')');
    out = value.substr(1, close == std::string::npos || close == 0 ? std::string::npos : close - 1);
    return true;
}

} // namespace

void FONTINFO::CopyFrom(const FONTINFO& source)
{
    if (&source == this)
        return;
    // The whole-record assignment overwrites the style name too, so it is set aside and put back.
    // A new field is copied without a change here, whereas Equals needs a term for it.
    const std::string style = styleName;
    *this = source;
    styleName = style;
}

int32_t FONTINFO::Equals(const FONTINFO& o) const
{
    if (!weights.IsEqual(o.weights) || xuidCount != o.xuidCount)
        return 0;
    // Clamping keeps the comparison inside the array's 20 places. Entries past the count do not
    // matter.
    const int32_t n = std::clamp<int32_t>(xuidCount, 0, kMaxXuid);
    if (!std::equal(xuid.begin(), xuid.begin() + n, o.xuid.begin()))
        return 0;
    return uniqueId == o.uniqueId && styleFlags == o.styleFlags && versionText == o.versionText &&
           notice == o.notice && fontName == o.fontName && fullName == o.fullName && menuName == o.menuName &&
           macName == o.macName && familyName == o.familyName && weightName == o.weightName &&
           widthName == o.widthName && copyright == o.copyright && manufacturer == o.manufacturer &&
           preferredFamily == o.preferredFamily && preferredStyle == o.preferredStyle &&
           compatibleFullName == o.compatibleFullName && sampleText == o.sampleText && license == o.license &&
           licenseUrl == o.licenseUrl && trademark == o.trademark && designer == o.designer &&
           designerUrl == o.designerUrl && vendorUrl == o.vendorUrl && versionString == o.versionString &&
           uniqueFontId == o.uniqueFontId && unitsPerEm == o.unitsPerEm && copyrightYear == o.copyrightYear &&
           versionMajor == o.versionMajor && versionMinor == o.versionMinor && vendorId == o.vendorId &&
           weightClass == o.weightClass && fixedPitch == o.fixedPitch && italicAngle == o.italicAngle &&
           slantAngle == o.slantAngle && extraValue == o.extraValue && underlinePosition == o.underlinePosition &&
           underlineThickness == o.underlineThickness && macFondId == o.macFondId && blueCounts == o.blueCounts &&
           windowsCharset == o.windowsCharset && optionalValue1 == o.optionalValue1 &&
           optionalValue2 == o.optionalValue2 && windowsFamily == o.windowsFamily && extraText == o.extraText &&
           panose == o.panose;
}

// Scales the underline from its values at 1000 units: 2048 gives -204.8 and 102.4, stored as -205
// and 102. Earlier underline values are lost, so a font's own must be set after this call.
void FONTINFO::SetUnitsPerEm(uint16_t units)
{
    unitsPerEm = units;
    underlinePosition = RoundShort(units * 0.001 * -100);
    underlineThickness = RoundShort(units * 0.001 * 50);
}

// Rebuilds the flags from weight and angle alone. Weight 700 with an angle gives 32 + 1 = 33;
// weight 400 with an angle gives just 1, because the italic bit replaces 64. An unset weight of -1
// counts as light.
void FONTINFO::UpdateStyleFlags()
{
    styleFlags = weightClass <= 500 ? 64 : 32;
    if (italicAngle != 0.0)
        styleFlags = static_cast<uint16_t>((styleFlags & ~64u) | 1u);
}

void FONTINFO::ParseCopyright() { ParseCopyrightOf(copyright); }

void FONTINFO::ParseCopyrightOf(const std::string& text)
{
    if (text.empty())
        return;
    std::string work = text;
    {
        const size_t at = Lower(work).find("all rights reserved");
        if (at != std::string::npos)
            work.resize(at);
    }
    uint32_t year = 0;
    for (;;) {
        const size_t d = work.find_first_of("0123456789");
        if (d == std::string::npos)
            break;
        uint64_t v = 0;
        size_t i = d;
        // The cap at each step keeps a long run of digits from overflowing the 64-bit sum.
        for (; i < work.size() && std::isdigit(static_cast<unsigned char>(work[i])); ++i)
            v = std::min<uint64_t>(v * 10 + static_cast<uint64_t>(work[i] - '0'), 0xFFFFFFFFu);
        // A later run of digits overwrites an earlier one, so "1990-1995" ends as 1995.
        year = static_cast<uint32_t>(v);
        // Blanking the digits is what ends the outer loop, since each search restarts from the
        // front. It also keeps years out of the name.
        for (i = d; i < work.size() && (std::isdigit(static_cast<unsigned char>(work[i])) || work[i] == ','); ++i)
            work[i] = ' ';
    }
    copyrightYear = static_cast<int16_t>(static_cast<uint16_t>(year));
    size_t start = 0;
    // A second mark ends the text, so the name comes from the first of several notices, although
    // the year was taken from all of them. The single byte 0xA9 is tried only when "(c)" is
    // absent.
    if (const size_t c = work.find("(c)"); c != std::string::npos) {
        start = c + 3;
        const size_t second = work.find("(c)", start);
        if (second != std::string::npos)
            work.resize(second);
    } else if (const size_t s = work.find('\xA9'); s != std::string::npos) {
        start = s + 1;
        const size_t second = work.find('\xA9', start);
        if (second != std::string::npos)
            work.resize(second);
    }
    std::string rest = work.substr(std::min(start, work.size()));
    if (const size_t k = rest.find("Copyright"); k != std::string::npos)
        rest = rest.substr(k + 9);
    size_t skip = 0;
    // As signed values, bytes from 0x80 up are negative, so they are skipped along with spaces,
    // digits and punctuation.
    while (skip < rest.size() && static_cast<signed char>(rest[skip]) < 'A')
        ++skip;
    rest = rest.substr(skip);
    std::string collapsed;
    for (char c : rest)
        if (!(c == ' ' && !collapsed.empty() && collapsed.back() == ' '))
            collapsed.push_back(c);
    while (!collapsed.empty() && (collapsed.back() == ' ' || collapsed.back() == '.'))
        collapsed.pop_back();
    const std::string lowered = Lower(collapsed);
    // Cuts behind the company suffix and drops its dot. If several occur, the order of this list
    // decides, not their place in the text. A suffix at the very end has already lost its dot
    // above and needs no cut.
    for (const char* suffix : {"intl.", "corp.", "plc.", "ltd.", "inc.", "int."}) {
        const size_t at = lowered.find(suffix);
        if (at != std::string::npos) {
            collapsed.resize(at + std::strlen(suffix) - 1);
            break;
        }
    }
    manufacturer = collapsed;
}

int32_t FONTINFO::ReadInfoFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 1;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Set once the file is open, even if no key matches.
    panose[0] = 2;
    size_t pos = 0;
    while (pos <= text.size()) {
        // CR and LF each end a line, so a CRLF pair yields an extra empty line, which the test for
        // a space drops.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string key = line.substr(0, space);
        size_t v = space + 1;
        while (v < line.size() && static_cast<unsigned char>(line[v]) < '!')
            ++v;
        const std::string value = line.substr(std::min(v, line.size()));
        std::string inner;
        auto isKey = [&](const char* k) { return strcasecmp(key.c_str(), k) == 0; };
        auto startsTrue = [&]() { return strncasecmp(value.c_str(), "TRUE", 4) == 0; };
        if (isKey("MSMenuName")) {
            if (Parenthesized(value, inner))
                menuName = inner;
        } else if (isKey("WindowsCharSet")) {
            windowsCharset = static_cast<int16_t>(std::atoi(value.c_str()));
        } else if (isKey("isFixedPitch")) {
            // A value other than TRUE leaves the fields as they are rather than clearing them.
            if (startsTrue()) {
                panose[3] = 9;
                fixedPitch = 1;
            }
        } else if (isKey("Serif")) {
            if (startsTrue())
                panose[1] = 3;
        } else if (isKey("VPStyle")) {
            styleFlags = 0;
            // The first capital B, I, N or T decides and ends the loop; other characters, such as
            // an opening bracket, are passed over. With none of them the flags stay 0.
            for (char c : value) {
                if (c == 'B') {
                    styleFlags = 32;
                    panose[2] = 13;
                } else if (c == 'I') {
                    styleFlags = 1;
                    panose[2] = 5;
                } else if (c == 'N') {
                    styleFlags = 64;
                    panose[2] = 5;
                } else if (c == 'T') {
                    styleFlags = 33;
                    panose[2] = 13;
                } else {
                    continue;
                }
                break;
            }
            std::string style = (styleFlags & 1) ? "Italic" : "";
            // The weight comes from the record, not from the letter: 'T' with weight 700 named
            // "Bold" gives "ItalicBold".
            if (weightClass != -1 && weightClass != 400)
                style += weightName.empty() ? "Bold" : weightName;
            else if (style.empty())
                style = "Regular";
            styleName = style;
        } else if (isKey("AppleFONDID")) {
            macFondId = static_cast<int16_t>(std::atoi(value.c_str()));
        } else if (isKey("AppleName")) {
            if (Parenthesized(value, inner))
                macName = inner;
        }
    }
    return 0;
}

int32_t WeightClassToNameIndex(int32_t c)
{
    // The limits lie halfway between classes: 449 gives row 7, "Normal", and 450 gives row 9,
    // "Medium". Everything from 850 up, 1000 included, gives row 15, "Heavy".
    return c < 150 ? 0 : c < 250 ? 1 : c < 350 ? 3 : c < 450 ? 7 : c < 550 ? 9 : c < 650 ? 11 : c < 750 ? 13 : c < 850 ? 14 : 15;
}

const char* WeightName(int32_t c)
{
    // The -1 that WeightClassFromName returns for an unknown name therefore comes back as
    // "Normal".
    if (c < 0)
        return "Normal";
    if (c == 0)
        return "All";
    return kWeights[WeightClassToNameIndex(c)].name;
}

int32_t WeightClassAt(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(std::size(kWeights)) ? kWeights[index].weightClass : 400;
}

int32_t WeightClassFromName(const char* name)
{
    if (!name)
        return -1;
    // Must precede the table search, because the "All" row holds 400, not 0.
    if (AllOrAny(name))
        return 0;
    for (const WeightEntry& w : kWeights)
        if (strcasecmp(name, w.name) == 0)
            return w.weightClass;
    return -1;
}

// Null outside 0 to 9, so a caller has to test the result.
const char* WidthName(int32_t c) { return c >= 0 && c <= 9 ? kWidths[c] : nullptr; }

int32_t WidthClassFromName(const char* name)
{
    if (!name)
        return 5;
    const std::string lowered = Lower(std::string(name).substr(0, 511));
    if (AllOrAny(lowered.c_str()))
        return 0;
    int32_t best = 5;
    size_t bestLength = 0;
    for (int32_t c = 1; c <= 9; ++c) {
        const std::string w = Lower(kWidths[c]);
        // The longest match wins: "Semi-condensed" first matches "condensed" with 9 characters,
        // then class 4 replaces it with 14. With no match the result stays 5, "Normal".
        if (lowered.find(w) != std::string::npos && w.size() > bestLength) {
            best = c;
            bestLength = w.size();
        }
    }
    return best;
}

int32_t KeywordIndex(const char* word)
{
    if (!word)
        return -1;
    for (size_t i = 0; i < std::size(kKeywords); ++i)
        if (strcasecmp(word, kKeywords[i]) == 0)
            return static_cast<int32_t>(i);
    return -1;
}
