/*
 * Fills the font-level fields of an engine FONT from the name, head, post, OS/2, hhea, PCLT and
 * 'kern' tables of a parsed sfnt font. For names, one language and platform is settled first and
 * the strings are then looked up in it, some with a Macintosh record as first choice or fallback.
 * Master metrics are scaled and rounded, while the copies kept in font.tt stay in font units.
 * ReadTrueTypeFontValues leaves both heights at -1 when an OS/2 table is too old to give them, and
 * MeasureMissingHeights, run after it once the glyphs are in the FONT, replaces them. Kerning
 * needs the glyphs in place too, because pairs are attached to the left glyph.
 */
#include "outline/opentype/TTFontValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "core/Rounding.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTBuffer.h"
#include "outline/opentype/OTF_FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/OS2TABLE.h"
#include "sfnt/TTF.h"
#include "sfnt/headTABLE.h"
#include "sfnt/kernTABLE.h"
#include "sfnt/nameTABLE.h"
#include "sfnt/postTABLE.h"

namespace {

constexpr uint16_t kWindows = 3;
constexpr uint16_t kMacintosh = 1;

// Text without its trailing bytes below 32.
std::string Trimmed(const char* text)
{
    // A null text counts as empty, so callers need to test only for emptiness.
    std::string s = text ? text : "";
    while (!s.empty() && static_cast<unsigned char>(s.back()) < 32)
        s.pop_back();
    return s;
}

// The name records that become font strings: Windows Unicode or symbol,
// US English, and Macintosh Roman, English, each of ids 0 to 18.
bool BecomesFontString(const TTNameRecord& r)
{
    // Id 19, the sample text, is therefore kept in the TrueType name list as well, although
    // ReadTrueTypeNames also copies it into the font strings.
    if (r.nameID > 18)
        return false;
    // Only US English counts here. When ChooseLanguage settles on another variant such as 0x809,
    // its records fill the font strings and stay in the name list too.
    return (r.platformID == kWindows && r.encodingID <= 1 && r.languageID == 0x409) ||
           (r.platformID == kMacintosh && r.encodingID == 0 && r.languageID == 0);
}

// The first record of that id on that platform in that language (any for a
// negative one) with text, else null.
const TTNameRecord* FindRecord(const nameTABLE& name, int32_t language, uint16_t id, uint16_t platform)
{
    for (int32_t i = 0; i < name.GetChildCount(); ++i) {
        const TTNameRecord* r = name.GetRecord(i);
        if (r && r->nameID == id && r->platformID == platform && (language < 0 || r->languageID == language))
            return r;
    }
    return nullptr;
}

// The record's text in Windows Latin 1, the font strings' code page, whatever
// the platform (Macintosh names are Mac OS Roman in the file).
std::string TextOf(const TTNameRecord* r)
{
    if (!r)
        return {};
    if (r->platformID == kWindows || !r->GetWideText())
        return Trimmed(r->GetText());
    // The text goes through UTF-16 to change code page: an e with acute accent is byte 0x8E in Mac
    // OS Roman but 0xE9 in Windows 1252.
    return Trimmed(TTWideToNarrow(r->Wide(), kWindows).c_str());
}

// The language and platform of the font strings: the English variants on
// Windows, then on the Macintosh (US English is language 0 there), then any
// language on Windows and on the Macintosh with a family name.
bool ChooseLanguage(const nameTABLE& name, int32_t& language, uint16_t& platform)
{
    static const int32_t kEnglish[] = {0x409, 0x809, 0xC09, 0x1009, 0x1409};
    for (uint16_t p : {kWindows, kMacintosh}) {
        for (int32_t l : kEnglish) {
            // Macintosh language ids are a numbering of their own, so only US English is
            // translated, 0x409 to 0; the other variants are tried as they stand.
            const int32_t lang = p == kMacintosh && l == 0x409 ? 0 : l;
            // A language counts only if its family name has text, since ReadTrueTypeNames takes
            // the family and most other strings from the pair chosen here.
            if (!TextOf(FindRecord(name, lang, 1, p)).empty()) {
                language = lang;
                platform = p;
                return true;
            }
        }
    }
    // No English family was found, so the first family name in record order decides, with the
    // Windows records searched before the Macintosh ones.
    for (uint16_t p : {kWindows, kMacintosh})
        for (int32_t i = 0; i < name.GetChildCount(); ++i) {
            const TTNameRecord* r = name.GetRecord(i);
            if (r && r->nameID == 1 && r->platformID == p && !TextOf(r).empty()) {
                language = r->languageID;
                platform = p;
                return true;
            }
        }
    // language and platform are left untouched on failure; the caller must not look up strings
    // with them.
    return false;
}

// The first record with text of name id on either platform, in the
// language order of the font strings.
std::string FirstInLanguageOrder(const nameTABLE& name, uint16_t id)
{
    // The search is made for this id alone, so the result may come from another language or
    // platform than the family name that ChooseLanguage settled on.
    static const int32_t kEnglish[] = {0x409, 0x809, 0xC09, 0x1009, 0x1409};
    for (uint16_t p : {kWindows, kMacintosh})
        for (int32_t l : kEnglish)
            if (std::string text = TextOf(FindRecord(name, p == kMacintosh && l == 0x409 ? 0 : l, id, p)); !text.empty())
                return text;
    for (uint16_t p : {kWindows, kMacintosh})
        for (int32_t i = 0; i < name.GetChildCount(); ++i) {
            const TTNameRecord* r = name.GetRecord(i);
            if (r && r->nameID == id && r->platformID == p)
                if (std::string text = TextOf(r); !text.empty())
                    return text;
        }
    return {};
}

// A PostScript name made of a family and a style: printable ASCII without
// blanks, at most 254 characters.
std::string PostScriptName(const std::string& family, const std::string& style)
{
    // Family "New York" with style "Bold Italic" gives "NewYork-BoldItalic"; without a style there
    // is no hyphen.
    std::string whole = style.empty() ? family : family + "-" + style;
    std::string out;
    // Unwanted characters are dropped, not replaced, and what follows the 254th kept character is
    // cut off. A family written wholly outside ASCII leaves little or nothing of its name.
    for (char c : whole)
        if (static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) <= 127 && out.size() < 254)
            out.push_back(c);
    return out;
}

// Halves go down, so 2.5 gives 2; scaled metrics and kerning share this rule.
int32_t Round(double v) { return RoundHalfDownToInt(v); }

// Values out of range stop at the limit instead of wrapping: 40000 becomes 32767, not a negative
// number.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// "bold" or "extra-bold" as "Bold", "Extra-bold"; names of two characters stay.
std::string Capitalised(const char* name)
{
    std::string s = name ? name : "";
    if (s.size() > 2)
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(s[i]))
                                            : std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

// The minor version of a 16.16 revision: thousandths, without trailing zeros
// (at most three removed): 1.5 gives 5, 1.25 gives 25.
uint16_t MinorVersion(uint32_t revision)
{
    // The low 16 bits are the fraction: 0x4000 is 16384, which gives 250 thousandths and, after
    // the loop, 25.
    int32_t minor = Round((revision & 0xFFFF) * 1000.0 / 65535.0);
    // Fractions close to one, such as 0xFFFF, round to 1000, the largest value possible here;
    // three divisions bring it to 1.
    for (int k = 0; k < 3 && minor != 0 && minor % 10 == 0; ++k)
        minor /= 10;
    return static_cast<uint16_t>(minor);
}

// The PCLT record, field by field, into the font's block of PCLT values.
void ReadPCLT(const OTF_FONT& container, FONT& font)
{
    // Cleared first and set to 1 only after the whole record is read, so 0 tells that font.extra
    // was not filled from this font.
    font.extraByte = 0;
    const OTF_TABLE* table = container.GetTable(MakeTag("PCLT"));
    std::vector<uint8_t> bytes;
    // 54 bytes is the full length of a PCLT record. Checking it once here covers the fixed offsets
    // read below, the last of which start at 50.
    if (!table || !ReadTableBytes(container, *table, bytes) || bytes.size() < 54)
        return;
    OT_BUFFER b;
    b.Init(bytes.data(), static_cast<uint32_t>(bytes.size()));
    FONTEXTRA& e = font.extra;
    // Reading starts at offset 4, behind the table's 4-byte version.
    e.value = static_cast<int32_t>(b.ReadULong(4));
    for (size_t i = 0; i < e.shorts.size(); ++i)
        e.shorts[i] = b.ReadUShort(static_cast<uint32_t>(8 + 2 * i));
    std::copy_n(bytes.begin() + 20, e.block16.size(), e.block16.begin());
    std::copy_n(bytes.begin() + 36, e.block8.size(), e.block8.begin());
    std::copy_n(bytes.begin() + 44, e.block6.size(), e.block6.begin());
    std::copy_n(bytes.begin() + 50, e.bytes.size(), e.bytes.begin());
    font.extraByte = 1;
}

} // namespace

std::string ReadTrueTypeFullName(const TTF& ttf)
{
    const nameTABLE* name = ttf.GetName();
    // Id 4 is the full name. Windows records come first here, whereas ReadTrueTypeNames prefers a
    // Macintosh one for info.fullName, so the two can differ.
    return name ? FirstInLanguageOrder(*name, 4) : std::string();
}

void ReadTrueTypeNames(const TTF& ttf, FONT& font)
{
    FONTINFO& info = font.info;
    const nameTABLE* name = ttf.GetName();
    if (name) {
        // The list is rebuilt only when there is a name table; without one, earlier entries stay.
        font.tt.nameRecords.clear();
        for (int32_t i = 0; i < name->GetChildCount(); ++i) {
            const TTNameRecord* r = name->GetRecord(i);
            if (!r || !r->HasText() || BecomesFontString(*r))
                continue;
            NAMERECORD kept;
            kept.nameId = static_cast<int16_t>(r->nameID);
            kept.platformId = static_cast<int16_t>(r->platformID);
            kept.encodingId = static_cast<int16_t>(r->encodingID);
            kept.languageId = static_cast<int16_t>(r->languageID);
            // The list holds wide text, so a record with only narrow text is widened by the rules
            // of its own platform.
            const std::u16string wide = r->GetWideText() ? std::u16string(r->GetWideText())
                                                         : TTNarrowToWide(r->GetText(), r->platformID);
            kept.text.assign(wide.begin(), wide.end());
            font.tt.nameRecords.push_back(std::move(kept));
        }
    }
    int32_t language = 0;
    uint16_t platform = kWindows;
    if (!name || !ChooseLanguage(*name, language, platform)) {
        // Without a usable family name the font gets a fixed one, and the remaining strings keep
        // what they held before the call.
        info.familyName = info.fontName = "UntitledTrueType";
        info.menuName = info.familyName;
        if (info.macName.empty())
            info.macName = info.familyName;
        return;
    }
    auto text = [&](uint16_t id) { return TextOf(FindRecord(*name, language, id, platform)); };
    // The language -1 accepts any language, so a Macintosh record can serve even when the chosen
    // language has none there.
    auto macText = [&](uint16_t id) { return TextOf(FindRecord(*name, -1, id, kMacintosh)); };
    info.familyName = text(1);
    info.styleName = text(2);
    info.copyright = text(0);
    info.ParseCopyright();
    info.uniqueFontId = text(3);
    info.fullName = macText(4);
    if (info.fullName.empty())
        info.fullName = text(4);
    info.versionString = text(5);
    info.fontName = text(6);
    if (info.fontName.empty())
        info.fontName = macText(6);
    // The last resort is built from family and style, so both must be read before this point.
    if (info.fontName.empty())
        info.fontName = PostScriptName(info.familyName, info.styleName);
    info.trademark = text(7);
    info.manufacturer = text(8);
    info.designer = text(9);
    info.notice = text(10);
    info.vendorUrl = text(11);
    info.designerUrl = text(12);
    info.license = text(13);
    info.licenseUrl = text(14);
    info.preferredFamily = text(16);
    info.preferredStyle = text(17);
    info.compatibleFullName = macText(18);
    // Id 18 replaces a macName set before the call. Without that record the earlier macName
    // survives, and only an empty one takes the family name further down.
    if (!info.compatibleFullName.empty())
        info.macName = info.compatibleFullName;
    info.sampleText = text(19);
    info.menuName = info.familyName;
    if (info.macName.empty())
        info.macName = info.familyName;
}

void ReadTrueTypeFontValues(const OTF_FONT& container, const TTF& ttf, FONT& font, double scale)
{
    FONTINFO& info = font.info;
    TTINFO& tt = font.tt;
    // The count is limited by the slots in masterValues, so that eachMaster stays inside the
    // array. Every master it visits gets the same values, as the tables read here describe a
    // single design.
    const int32_t masters = std::clamp(font.GetMasterCount(), 1, static_cast<int32_t>(font.masterValues.size()));
    auto eachMaster = [&](auto&& set) {
        for (int32_t m = 0; m < masters; ++m)
            set(font.masterValues[static_cast<size_t>(m)]);
    };
    const headTABLE* head = ttf.GetHead();
    if (head) {
        const SfntDate created = head->created;
        // The tt copy keeps the raw 64-bit count of the file, joined from its two halves; only the
        // year below is derived from the converted time.
        tt.created = static_cast<int64_t>((uint64_t{created.high} << 32) | created.low);
        const std::time_t seconds = static_cast<std::time_t>(SfntDateToTime(created));
        std::tm utc{};
        // The year is taken in UTC, so it does not depend on the machine's time zone. If the
        // conversion fails, the year stays as it was.
        if (gmtime_r(&seconds, &utc))
            info.copyrightYear = static_cast<int16_t>(utc.tm_year + 1900);
        tt.macStyle = head->macStyle;
        info.versionMajor = static_cast<uint16_t>(head->fontRevision >> 16);
        info.versionMinor = MinorVersion(head->fontRevision);
    }
    if (const postTABLE* post = ttf.GetPost()) {
        // The angle is signed 16.16, and the cast must come before the division: 0xFFF40000 is
        // then -12.0 and not a large positive number.
        info.italicAngle = static_cast<int32_t>(post->italicAngle) / 65536.0;
        info.underlineThickness = Clamp16(Round(post->underlineThickness * scale));
        // post gives the top edge of the underline and the FONT keeps its middle, hence half the
        // thickness less: position -100 and thickness 50 at scale 1 give -125. The thickness must
        // be set first.
        info.underlinePosition = Clamp16(Round(post->underlinePosition * scale) - info.underlineThickness / 2);
    }
    const OS2TABLE* os2 = ttf.GetOS2();
    if (os2) {
        // Trailing blanks, controls and bytes above 127 are not part of the tag.
        info.vendorId.fill(0);
        size_t length = 4;
        // Only the tail is cut: two letters and two blanks leave the two letters with zeros behind
        // them, while a blank before a letter stays.
        while (length > 0 && (os2->achVendID[length - 1] <= 32 || os2->achVendID[length - 1] > 127))
            --length;
        std::copy_n(os2->achVendID, length, info.vendorId.begin());
        info.weightClass = os2->usWeightClass;
        info.weightName = Capitalised(WeightName(os2->usWeightClass));
        tt.weightClass = os2->usWeightClass;
        // For a class without a name, widthName keeps its former value, whereas weightName above
        // becomes empty.
        if (const char* width = WidthName(os2->usWidthClass))
            info.widthName = width;
        tt.widthClass = os2->usWidthClass;
        const uint16_t fsType = os2->fsType;
        // One embedding level is kept, the most permissive that is set, and the other bits go with
        // it: 0x000C gives 8 and 0x0104 gives 4. With none of the three bits set the value passes
        // unchanged, so 0x0100 stays.
        tt.fsType = (fsType & 8) ? 8 : (fsType & 4) ? 4 : (fsType & 2) ? 2 : fsType;
        info.styleFlags = os2->fsSelection;
        tt.extraValue = os2->fsSelection;
        // The font's bold flag, kept where Type 1 keeps ForceBold.
        if (!font.masterValues.empty())
            font.masterValues[0].forceBold = (os2->fsSelection & 0x20) ? 1 : 0;
        eachMaster([&](MASTERVALUES& v) {
            v.ascender = Round(os2->sTypoAscender * scale);
            v.descender = Round(os2->sTypoDescender * scale);
        });
        tt.typoAscender = os2->sTypoAscender;
        tt.typoDescender = os2->sTypoDescender;
        tt.typoLineGap = os2->sTypoLineGap;
        // The order is fixed: tt.os2 is addressed by position, so moving an entry here changes
        // what its readers get.
        const int16_t values[11] = {os2->ySubscriptXSize,    os2->ySubscriptYSize,    os2->ySubscriptXOffset,
                                    os2->ySubscriptYOffset,  os2->ySuperscriptXSize,  os2->ySuperscriptYSize,
                                    os2->ySuperscriptXOffset, os2->ySuperscriptYOffset, os2->yStrikeoutSize,
                                    os2->yStrikeoutPosition, os2->sFamilyClass};
        std::copy(std::begin(values), std::end(values), tt.os2.begin());
        // Stored negated and in font units; scale is not applied, whatever the field is called.
        tt.scaledValue = -os2->xAvgCharWidth;
        std::copy_n(os2->panose, 10, info.panose.begin());
        std::copy_n(os2->panose, 10, tt.panose.begin());
        const uint8_t family = os2->panose[0], proportion = os2->panose[3];
        // The PANOSE digit for monospacing depends on the family kind: 9 in kinds 2 and 4, 3 in
        // kinds 3 and 5. Other kinds leave fixedPitch as it was.
        if (family == 2 || family == 4)
            info.fixedPitch = proportion == 9 ? 1 : 0;
        else if (family == 3 || family == 5)
            info.fixedPitch = proportion == 3 ? 1 : 0;
        // The four words are stored low byte first, so range bit n lands in byte n / 8: bit 37 is
        // bit 5 of word 1 and goes to bit 5 of byte 4.
        for (size_t i = 0; i < 4; ++i)
            for (size_t k = 0; k < 4; ++k)
                tt.unicodeRanges[4 * i + k] = static_cast<uint8_t>(os2->ulUnicodeRange[i] >> (8 * k));
        tt.codePageRanges = {static_cast<int32_t>(os2->ulCodePageRange1), static_cast<int32_t>(os2->ulCodePageRange2)};
        // The two heights exist in OS/2 only from version 2 on; for older tables -1 marks them for
        // MeasureMissingHeights.
        if (os2->version >= 2)
            eachMaster([&](MASTERVALUES& v) {
                v.xHeight = Round(os2->sxHeight * scale);
                v.capHeight = Round(os2->sCapHeight * scale);
            });
        else
            eachMaster([&](MASTERVALUES& v) { v.xHeight = v.capHeight = -1; });
        // The Windows metrics, corrected in 16-bit arithmetic: a descent
        // stored as a negative number, values far outside the font's box.
        const int32_t units = head ? head->unitsPerEm : 0;
        uint16_t winAscent = os2->usWinAscent, winDescent = os2->usWinDescent;
        if (units > 0 && head) {
            // At 1000 units per em, a descent above 59536 is taken as negative: 65336 stands for
            // -200 and becomes 200. The first test keeps the limit positive; at 16384 units it
            // would fall below zero and every descent would be flipped.
            if (6 * units < 0x10000 && winDescent > 0x10000 - 6 * units)
                winDescent = static_cast<uint16_t>(0x10000 - winDescent);
            // yMin is normally negative, so the sum is the distance between the two. With 1000
            // units and yMin -250, a descent of 5000 is 4750 away, more than 4000, and becomes
            // 250. This must follow the sign correction above, or a recoverable value would be
            // lost.
            if (std::abs(winDescent + head->yMin) > 4 * units)
                winDescent = static_cast<uint16_t>(-head->yMin);
            if (std::abs(winAscent - head->yMax) > 4 * units)
                winAscent = static_cast<uint16_t>(head->yMax);
        }
        tt.winAscent = winAscent;
        tt.winDescent = winDescent;
    } else if (head && (head->macStyle & 2) && info.italicAngle == 0.0) {
        // Without OS/2, the italic bit of macStyle is the only sign of a slant when post gives no
        // angle. The test reads info.italicAngle, so post has to be handled before it.
        info.italicAngle = -12.0;
    }
    if (const hheaTABLE* hhea = ttf.GetHhea()) {
        tt.ascender = hhea->ascender;
        tt.descender = hhea->descender;
        tt.lineGap = hhea->lineGap;
    }
    ReadPCLT(container, font);
}

void MeasureMissingHeights(FONT& font)
{
    const int32_t masters = std::clamp(font.GetMasterCount(), 1, static_cast<int32_t>(font.masterValues.size()));
    for (int32_t m = 0; m < masters; ++m) {
        MASTERVALUES& v = font.masterValues[static_cast<size_t>(m)];
        // Only a pair of -1 asks for measuring; if either height was given, both stay.
        if (v.xHeight != -1 || v.capHeight != -1)
            continue;
        // Unmeasured heights keep the defaults of a new master.
        v.xHeight = 0;
        v.capHeight = 0;
        // Both heights were set to 0 just before, so a 0 afterwards means that nothing was
        // measured.
        font.MeasureReferenceHeights(m, 4 | 8);
        // The defaults are meant for 1000 units per em and are scaled to the font's: 500 would
        // become 1024 at 2048 units. info.unitsPerEm must be set by now.
        if (v.xHeight == 0)
            v.xHeight = MASTERVALUES().xHeight * font.info.unitsPerEm / 1000;
        if (v.capHeight == 0)
            v.capHeight = MASTERVALUES().capHeight * font.info.unitsPerEm / 1000;
    }
}

void ReadTrueTypeKernPairs(const TTF& ttf, FONT& font, double scale)
{
    const kernTABLE* kern = ttf.GetKern();
    if (!kern)
        return;
    // The FONT's glyphs must exist and stand in the order of the sfnt glyph indices, as a pair's
    // left index selects the glyph directly.
    const int32_t glyphs = font.GetGlyphCount();
    std::vector<int32_t> rights;
    std::vector<int16_t> values;
    for (int32_t s = 0; s < kern->GetChildCount(); ++s) {
        const TTkernSubtable* sub = kern->GetSubtable(s);
        if (!sub)
            continue;
        const std::vector<TTKernPair>& pairs = sub->pairs;
        // A run of pairs of one left glyph; a glyph without values yet takes
        // a run of rising right glyphs at once, as each is new to it.
        for (size_t first = 0, end = 0; first < pairs.size(); first = end) {
            const uint16_t left = pairs[first].left;
            bool rising = true;
            // Equal neighbours also end the rise: right glyphs 5, 9, 9 go pair by pair, because
            // the bulk call is only for rights that differ.
            for (end = first + 1; end < pairs.size() && pairs[end].left == left; ++end)
                rising = rising && pairs[end].right > pairs[end - 1].right;
            // A left index past the last glyph, or an empty slot, drops the whole run; end already
            // points behind it, so the loop moves on.
            GLYPH* glyph = left < glyphs ? font.glyphs[left] : nullptr;
            if (!glyph)
                continue;
            // When a later subtable brings more pairs for the same left glyph, its keys are no
            // longer empty and the run takes the slower way below.
            if (rising && glyph->keys.empty()) {
                rights.clear();
                values.clear();
                for (size_t k = first; k < end; ++k)
                    if (pairs[k].value != 0) {
                        // The two arrays must stay in step, one value for each right glyph. Zero
                        // is tested before scaling, so a small value that rounds to 0 is still
                        // stored.
                        rights.push_back(pairs[k].right);
                        values.push_back(Clamp16(Round(pairs[k].value * scale)));
                    }
                glyph->AddNewKeyedValues(rights.data(), values.data(), rights.size(), 0);
                continue;
            }
            for (size_t k = first; k < end; ++k)
                if (pairs[k].value != 0)
                    glyph->SetKeyedValue(pairs[k].right, Clamp16(Round(pairs[k].value * scale)), 0, false, nullptr);
        }
    }
}
