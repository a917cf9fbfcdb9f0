/*
 * Turns the embedded bitmap strikes of an sfnt font into bitmap fonts, or its outlines into glyphs
 * appended to an existing font. The constructor parses the tables and leaves the font pointer null
 * on failure, which ReadStrikes and ImportGlyphs test first. ReadStrikes fills naming and style,
 * converts the outlines once and shares them among all strikes; ImportGlyphs converts them one by
 * one for its target. Both keep Unicode lists, wide codes and outlines indexed by glyph ID. CFF
 * outlines and the outline account are made on first use from the caller's stream, so it must stay
 * open as long as the reader works.
 */
#include "formats/CTTReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CFONTReader.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphData.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ColorTableArray.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/Rounding.h"
#include "core/StatusViewer.h"
#include "formats/CompositeLimits.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/TTGlyphConvert.h"
#include "sfnt/OS2TABLE.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_TABLE.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/ebdtTABLE.h"
#include "sfnt/eblcTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"
#include "sfnt/nameTABLE.h"
#include "sfnt/postTABLE.h"

namespace
{
constexpr int32_t kStrReadingFont = 51574;

// The limits lie midway between the hundreds, so an uneven weight takes the name of the nearest
// class: 400 is below 450 and gives "Normal", 820 is below 850 and gives "ExtraBold". From 850 up
// no limit matches and "Heavy" answers. 0 is caught first because it would otherwise pass as
// "Thin".
const char* WeightNameOf(uint16_t w)
{
    if (w == 0)
        return "All";
    static const struct { uint16_t below; const char* name; } kNames[] = {
        {150, "Thin"}, {250, "UltraLight"}, {350, "Light"}, {450, "Normal"},
        {550, "Medium"}, {650, "DemiBold"}, {750, "Bold"}, {850, "ExtraBold"},
    };
    for (const auto& n : kNames)
        if (w < n.below)
            return n.name;
    return "Heavy";
}

// The width class is the index itself. 0 gives an empty name, which the caller stores; a class
// above 9 gives null, on which the caller leaves the name as it was.
const char* WidthNameOf(uint16_t w)
{
    static const char* const kNames[] = {"",          "UltraCondensed", "ExtraCondensed", "Condensed",
                                         "SemiCondensed", "Normal",     "SemiExpanded",   "Expanded",
                                         "ExtraExpanded", "UltraExpanded"};
    return w <= 9 ? kNames[w] : nullptr;
}

// Macintosh record first, then Windows; empty when neither has text.
std::string NameText(const nameTABLE* name, uint16_t id)
{
    if (!name)
        return {};
    const char* mac = name->GetString(id, 1);
    if (mac && *mac)
        return mac;
    const char* win = name->GetString(id, 3);
    return win ? win : "";
}

int YearOf(int64_t t)
{
    // The year is counted in UTC. A time that gmtime_r cannot express as a date gives 1970 instead
    // of an unset year.
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!gmtime_r(&tt, &tm))
        return 1970;
    return tm.tm_year + 1900;
}

// The glyph that code 0 and up map to in the Unicode subtable decides the
// default character; unchanged without such a subtable or mapping.
uint16_t DefaultCharOfUnicodeSubtable(const TTF& font, uint16_t current)
{
    const cmapTABLE* cmap = font.GetCmap();
    if (!cmap)
        return current;
    const TTcmapSubtable* uni = nullptr;
    // Pairs of platform and encoding in order of preference: the first one present wins, so the
    // Unicode platform goes before Windows (3, 1), and the Windows symbol subtable (3, 0) comes
    // last.
    static const uint16_t kUnicodeKeys[][2] = {{0, 3}, {0, 1}, {0, 0}, {3, 1}, {3, 0}};
    for (const auto& k : kUnicodeKeys)
        if ((uni = cmap->FindSubtable(k[0], k[1])) != nullptr)
            break;
    if (!uni)
        return current;
    const size_t n = std::min<size_t>(uni->map.size(), 0x10000);
    // A map covering all 65536 values is asked at its two ends before the scan: when 0 is mapped
    // but 0xFFFF is not, the answer is 0xFFFF even if a value between them is unmapped too.
    if (n == 0x10000)
    {
        if (uni->map[0] == 0)
            return 0;
        if (uni->map[0xFFFF] == 0)
            return 0xFFFF;
    }
    // The lowest value without a glyph wins: with 0 and 1 mapped and 2 leading to glyph 0, the
    // result is 2. If the whole map is filled, the caller's value stands.
    for (size_t u = 0; u < n; ++u)
        if (uni->map[u] == 0)
            return static_cast<uint16_t>(u);
    return current;
}

// One 'glyf' glyph as an outline-engine glyph in 1000 units per em; null when
// the glyph cannot be converted.
std::unique_ptr<GLYPH> ConvertGlyph(TTGLYPH* tg, uint16_t unitsPerEm)
{
    // The scale brings the em to 1000 units, 1000 / 2048 = 0.488 for a 2048-unit font. unitsPerEm
    // must not be 0; ConvertOutline puts 1000 in its place.
    return ConvertTrueTypeGlyph(tg, 1000.0 / unitsPerEm);
}
} // namespace

// Pairs of Unicode value and glyph ID for the values above 0xFFFF, ascending and with each value
// once. The result is empty when no format 12 subtable stands under one of the keys.
std::vector<std::pair<uint32_t, uint32_t>> TTWideMappings(const TTF& font)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const cmapTABLE* cmap = font.GetCmap();
    if (!cmap)
        return out;
    const TTcmapSubtable* full = nullptr;
    static const uint16_t kKeys[][2] = {{3, 10}, {0, 6}, {0, 4}};
    // A subtable found under one of the keys but stored in another format is passed over, and the
    // next key is tried.
    for (const auto& k : kKeys)
        if (const TTcmapSubtable* s = cmap->FindSubtable(k[0], k[1]); s && s->GetFormat() == 12)
        {
            full = s;
            break;
        }
    if (!full)
        return out;
    // Each value once, the first group that holds it winning; overlapping
    // groups cost no more than the values there are.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const TTcmapGroup& g : full->groups)
    {
        // The group is clipped to the supplementary planes, but glyph IDs still count from its
        // unclipped start: a group from 0xFFF0 with start glyph 5 enters at 0x10000 with glyph 5 +
        // 16 = 21.
        uint32_t first = std::max<uint32_t>(g.startCharCode, 0x10000);
        const uint32_t last = std::min<uint32_t>(g.endCharCode, 0x10FFFF);
        for (uint32_t u = first; u <= last && u >= first; ++u)
        {
            const uint64_t glyph = uint64_t{g.startGlyphID} + (u - g.startCharCode);
            // The sum is formed in 64 bits so that a huge start glyph cannot wrap round to a small
            // ID. IDs rise with u, so the first one past 0xFFFF ends the group.
            if (glyph > 0xFFFF)
                break;
            if (glyph)
                out.emplace_back(u, static_cast<uint32_t>(glyph));
        }
        // The bound is tested between groups. One group adds at most 0x100000 pairs, so the list
        // stays within 0x300000 pairs whatever number of groups the file names.
        if (out.size() > 0x200000)
            break;
    }
    // The sort must be stable: it keeps pairs of equal value in group order, and unique then keeps
    // the first of them, which is the pair of the earliest group.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              out.end());
    return out;
}

// One code per glyph, -1 where there is none. Only a glyph without 16-bit Unicode values gets one,
// and since the mappings come in ascending order it is the lowest: a glyph under 0x1F600 and
// 0x1F601 gets 0x1F600. `unicodes` must be indexed by glyph ID, as TTBuildUnicodeLists returns it.
std::vector<int32_t> TTWideCodes(const TTF& font, const std::vector<std::vector<uint16_t>>& unicodes)
{
    std::vector<int32_t> codes(unicodes.size(), -1);
    for (const auto& [value, glyph] : TTWideMappings(font))
        if (glyph < codes.size() && codes[glyph] < 0 && unicodes[glyph].empty())
            codes[glyph] = static_cast<int32_t>(value);
    return codes;
}

// Inverts the 'cmap': entry g of the result lists the 16-bit Unicode values that lead to glyph g.
// A filled Unicode subtable is the source; without one, the Macintosh subtable is translated
// through the code page found here. `codePage` is an output, the index of the code page matching
// the Macintosh subtable, or -1.
std::vector<std::vector<uint16_t>> TTBuildUnicodeLists(const TTF& font, uint32_t count, int32_t& codePage,
                                                       bool nameLookupForScriptZero)
{
    std::vector<std::vector<uint16_t>> lists(count);
    codePage = -1;
    const cmapTABLE* cmap = font.GetCmap();
    if (!cmap)
        return lists;
    // Unicode subtables only: a Macintosh subtable, whatever its format,
    // holds codes of a Macintosh script, never Unicode values.
    const TTcmapSubtable* uni = nullptr;
    static const uint16_t kUnicodeKeys[][2] = {{0, 3}, {0, 1}, {0, 0}, {3, 1}, {3, 0}};
    for (const auto& k : kUnicodeKeys)
        if ((uni = cmap->FindSubtable(k[0], k[1])) != nullptr)
            break;
    const TTcmapSubtable* mac = nullptr;
    int32_t script = -1;
    // The Macintosh subtable with the lowest script number from 0 to 32 is taken, and the loop
    // ends as soon as one is found.
    for (uint16_t e = 0; e <= 32 && !mac; ++e)
        if ((mac = cmap->FindSubtable(1, e)) != nullptr)
            script = e;
    CodePageArray* pages = CodePageArray::Global();
    if (mac && pages)
    {
        // Script 0 is looked up by name only when the caller asks for it; otherwise its code page
        // has to be found by comparing characters below.
        if (script > 0 || nameLookupForScriptZero)
            codePage = pages->FindIndexByName(FormatMacScriptName(script).c_str(), true);
        // No code page by name: one is inferred by joining the two subtables. Each Macintosh code
        // is followed to its glyph and from there back to the first Unicode value with the same
        // glyph, which gives a table from code to Unicode to match against the known pages.
        // Without a filled Unicode subtable there is nothing to join.
        if (codePage < 0 && uni && !uni->IsEmpty())
        {
            uint16_t values[256];
            const uint32_t n = std::min<uint32_t>(256, static_cast<uint32_t>(mac->map.size()));
            for (uint32_t c = 0; c < 256; ++c)
            {
                // 0xFFFF marks a code without a Unicode value and stays for codes past the map's
                // end, codes on glyph 0 and glyphs that the Unicode subtable does not reach.
                values[c] = 0xFFFF;
                uint16_t g = c < n ? mac->map[c] : 0;
                if (!g)
                    continue;
                for (uint32_t u = 0; u < uni->map.size() && u < 0x10000; ++u)
                    if (uni->map[u] == g)
                    {
                        values[c] = static_cast<uint16_t>(u);
                        break;
                    }
            }
            int32_t score = 0;
            int32_t best = pages->FindBestMatch(values, 256, 3, score);
            // A best match scoring under 300 is refused, and the caller then chooses its own
            // default code page.
            codePage = score < 300 ? -1 : best;
        }
    }
    bool zeroTaken = false;
    // A 'cmap' can name glyphs beyond the caller's count, and these are dropped here. The search
    // for duplicates matters on the code page path, where two codes can stand for the same Unicode
    // value.
    auto add = [&](uint32_t g, uint16_t u) {
        if (g >= count)
            return;
        if (g == 0)
        {
            if (zeroTaken)
                return;
            zeroTaken = true;
        }
        auto& l = lists[g];
        if (std::find(l.begin(), l.end(), u) == l.end())
            l.push_back(u);
    };
    if (uni && !uni->IsEmpty())
    {
        const uint32_t n = std::min<uint32_t>(0x10000, static_cast<uint32_t>(uni->map.size()));
        // Walking the values upwards leaves each glyph's list ascending, so its first entry is its
        // lowest value.
        for (uint32_t u = 0; u < n; ++u)
            if (uni->map[u])
                add(uni->map[u], static_cast<uint16_t>(u));
    }
    else if (mac && pages && codePage >= 0)
    {
        const CCodePage* cp = pages->GetCodePage(codePage);
        const uint32_t n = std::min<uint32_t>(256, static_cast<uint32_t>(mac->map.size()));
        for (uint32_t c = 0; cp && c < n; ++c)
        {
            uint16_t u = cp->CodeToUnicode(static_cast<int32_t>(c));
            // A code counts only when it has both a glyph and a Unicode value in the code page,
            // which answers 0xFFFF for a code it does not define.
            if (mac->map[c] && u != 0xFFFF)
                add(mac->map[c], u);
        }
    }
    return lists;
}

namespace
{
// A font of strikes needs no outlines: a damaged 'loca' or 'glyf' (other
// tools write a 2-byte 'loca' beside an empty 'glyf') is dropped and the
// other tables are read. False when the font is not of that kind.
bool DropBrokenOutlines(TTF& font)
{
    if (!font.GetTableById(kTTIdEBLC) && !font.GetTableById(kTTIdbloc))
        return false;
    TTF_TABLE* loca = font.GetTableById(kTTIdloca);
    TTF_TABLE* glyf = font.GetTableById(kTTIdglyf);
    if (!(loca && loca->GetError()) && !(glyf && glyf->GetError()))
        return false;
    // Both tables go even if just one is damaged, because 'glyf' cannot be divided into glyphs
    // without the offsets in 'loca'. The error has to be cleared before the tables are read again,
    // and the caller must look at it afresh: true says only that the tables were dropped.
    font.RemoveTable(kTTIdglyf);
    font.RemoveTable(kTTIdloca);
    font.SetError(0);
    font.ReadTables();
    return true;
}
} // namespace

// The stream is borrowed, not owned. After construction the font is either readable or null; in
// the second case the list of damaged tables tells an sfnt with bad tables from a file that is no
// sfnt at all, and CTTFConverter picks its status by that.
CTTReader::CTTReader(TTF_FILE* stream) : mStream(stream)
{
    if (!stream || !stream->IsOk())
        return;
    try
    {
        mFont = new TTF(0);
        mFont->SetInput(stream);
        mFont->ReadFont();
        int32_t e = mFont->GetError();
        // Results 0 and 3 both count as readable. For other results a second reading without the
        // outline tables is tried before the font is given up, and its new result replaces the
        // first.
        if (e != 0 && e != 3 && DropBrokenOutlines(*mFont))
        {
            mDroppedOutlines = true;
            e = mFont->GetError();
        }
        if ((e != 0 && e != 3) || mFont->GetChildCount() == 0)
        {
            // An sfnt whose tables fail: which ones, for the user.
            for (int32_t i = 0; i < mFont->GetChildCount(); ++i)
                if (auto* t = dynamic_cast<TTF_TABLE*>(mFont->GetChild(i)); t && t->GetError() != 0)
                    mDamagedTables.push_back(TTTagString(t->GetTag()));
            delete mFont;
            mFont = nullptr;
            return;
        }
        for (int32_t i = 0; i < mFont->GetChildCount(); ++i)
            if (auto* t = dynamic_cast<TTF_TABLE*>(mFont->GetChild(i));
                t && (t->GetTag() == TTTag("CFF ") || t->GetTag() == TTTag("CFF2")))
                mCFF = 1;
    }
    catch (...)
    {
        // An exception during parsing ends like a failed read, with no font, so the constructor
        // itself does not throw for a malformed file.
        delete mFont;
        mFont = nullptr;
    }
}

CTTReader::~CTTReader() { delete mFont; }

// Fills both records from scratch and returns the Unicode lists of glyphs 0 to N - 1, so the
// caller need not build them again. `writerForm` turns off the name lookup for Macintosh script 0,
// takes the default character from the Unicode subtable and reads the designer and URL names as
// well.
std::vector<std::vector<uint16_t>> TTReadNamingAndStyle(const TTF& font, uint32_t N, bool openTypeForm, bool writerForm,
                                                        SFontNamingInfo& naming, CStyleInfo& style)
{
    naming.Reset();
    style.Reset();
    // 'head' is preferred; a bitmap-only font may carry 'bhed' in its place, with the same fields.
    if (headTABLE* head = font.GetHead())
    {
        style.MAC_FONT_STYLE = head->macStyle;
        naming.CREATION_YEAR = YearOf(SfntDateToTime(head->created));
        // The revision is a 16.16 fixed-point number split into its halves: 0x00018000, version
        // 1.5, gives 1 and 32768. The low part is a fraction of 65536, not a decimal digit.
        style.HI_VERSION = static_cast<int32_t>(head->fontRevision >> 16);
        style.LO_VERSION = static_cast<int32_t>(head->fontRevision & 0xFFFF);
    }
    else if (bhedTABLE* bhed = font.GetBhed())
    {
        style.MAC_FONT_STYLE = bhed->macStyle;
        naming.CREATION_YEAR = YearOf(bhedTABLE::DateToTime(bhed->created));
        style.HI_VERSION = static_cast<int32_t>(bhed->fontRevision >> 16);
        style.LO_VERSION = static_cast<int32_t>(bhed->fontRevision & 0xFFFF);
    }
    else
        style.MAC_FONT_STYLE = 0;

    int32_t codePage = -1;
    auto unicodes = TTBuildUnicodeLists(font, N, codePage, !writerForm);
    CodePageArray* pages = CodePageArray::Global();
    if (codePage >= 0)
        naming.SetCodePage(codePage, true);
    else if (pages)
        naming.SetCodePage(pages->GetDefaultIndex(!openTypeForm), true);
    naming.PCL_CHARSET.clear();
    if (writerForm)
        naming.DEFAULT_CHAR = DefaultCharOfUnicodeSubtable(font, naming.DEFAULT_CHAR);
    else
        naming.DEFAULT_CHAR = (N && !unicodes[0].empty()) ? unicodes[0][0] : 0xFFFF;

    const nameTABLE* name = font.GetName();
    naming.FAMILY_NAME = NameText(name, 1);
    naming.COPYRIGHT = NameText(name, 0);
    naming.TRADEMARK = NameText(name, 7);
    naming.NOTICE = NameText(name, 10);
    style.VERSION = NameText(name, 5);
    style.FACE_NAME = NameText(name, 4);
    style.ADD_STYLE_NAME = NameText(name, 2);
    style.FONT_NAME = NameText(name, 6);
    style.UNIQUE_FONT_ID = NameText(name, 3);
    if (writerForm)
    {
        naming.DESIGNER = NameText(name, 9);
        naming.VENDOR_URL = NameText(name, 11);
        naming.DESIGNER_URL = NameText(name, 12);
    }

    if (const OS2TABLE* os2 = font.GetOS2())
    {
        // The vendor ID is four bytes without a terminating zero, so the length is limited to 4; a
        // shorter ID ends at its first zero byte.
        naming.VENDOR.assign(reinterpret_cast<const char*>(os2->achVendID),
                             strnlen(reinterpret_cast<const char*>(os2->achVendID), 4));
        style.SetWeightClass(os2->usWeightClass);
        // Width classes become tens, so 5 (normal) gives 50, and classes from 9 up are held at 90.
        style.RELATIVE_SETWIDTH = os2->usWidthClass < 9 ? os2->usWidthClass * 10 : 90;
        style.WEIGHT_NAME = WeightNameOf(os2->usWeightClass);
        if (const char* w = WidthNameOf(os2->usWidthClass))
            style.SETWIDTH_NAME = w;
        // The fourth PANOSE digit is the proportion, in which 9 means monospaced for Latin text.
        if (os2->panose[3] == 9)
            style.SetSpacing(true, false);
        // The code page ranges were added to the table in version 1, so for version 0 the fields
        // hold nothing from the file and are recorded as 0.
        style.codePageRanges.CP_RANGE_1 = os2->version >= 1 ? os2->ulCodePageRange1 : 0;
        style.codePageRanges.CP_RANGE_2 = os2->version >= 1 ? os2->ulCodePageRange2 : 0;
    }
    else if (style.MAC_FONT_STYLE & 1)
        style.WEIGHT_NAME = "Bold";
    // Here the 'post' flag can only add fixed spacing to what PANOSE said. ReadStrikes later sets
    // the spacing of each font from this flag alone.
    if (const postTABLE* post = font.GetPost(); post && post->isFixedPitch)
        style.SetSpacing(true, false);

    return unicodes;
}

bool CTTReader::HasOutlines() const { return mFont && (mCFF || mFont->GetGlyf()); }

FONT* CTTReader::CffOutlines()
{
    if (!mCffRead && mCFF && mStream)
    {
        // The flag is set before the attempt, so a font whose CFF data fails to read is not read
        // again at each call.
        mCffRead = true;
        // The whole font through the outline-font reader, which keeps the
        // stream's position.
        COTFReader reader(mStream);
        mCffFont.reset(reader.DetachFont());
        // An accented glyph that endchar builds of two others (seac) is
        // made an outline of its own before any glyph is taken over.
        if (mCffFont)
            DecomposeAccentComponents(*mCffFont);
    }
    return mCffFont.get();
}

uint32_t CTTReader::OutlineGlyphCount() const
{
    if (!mFont)
        return 0;
    // Counting CFF glyphs needs the outlines loaded, hence the cast: the first call changes the
    // cached members of a const reader. A CFF font that cannot be read counts 0 glyphs.
    if (mCFF)
        return const_cast<CTTReader*>(this)->CffOutlines() ? uint32_t(mCffFont->GetGlyphCount()) : 0;
    if (!mFont->GetGlyf())
        return 0;
    return mFont->GetGlyphCount();
}

COutlineAccount& CTTReader::Account()
{
    if (!mAccount)
    {
        // The budget of the file's size.
        const uint64_t budget = FontOutlineBudget(mStream ? static_cast<uint64_t>(std::max<int64_t>(0, mStream->Size())) : 0);
        // TrueType outlines are measured here in one pass, so IsLeftOut can answer before a glyph
        // is converted. CFF glyphs are charged one at a time by ConvertOutline as they are taken.
        // The account is made once, and later calls go on with the same budget.
        mAccount = mFont && !mCFF && mFont->GetGlyf()
                       ? std::make_unique<COutlineAccount>(MeasureGlyphFlattening(CGlyfBytes(*mFont)), budget)
                       : std::make_unique<COutlineAccount>(budget);
    }
    return *mAccount;
}

const GLYPH* CTTReader::LeftOutCffGlyph(uint32_t g) const
{
    // A glyph taken over is no longer in the CFF outlines; one left out is.
    return mCffFont && g < mCffFont->glyphs.size() ? mCffFont->glyphs[g] : nullptr;
}

// Call this after the outlines were converted: for a CFF font the account learns what was left out
// only through ConvertOutline. The CFF font is used here if it is already loaded, but is not
// loaded for its names.
std::string CTTReader::DescribeOutlinesLeftOut()
{
    if (!mFont)
        return {};
    // By the 'post' name, else by the name of the CFF glyph.
    const postTABLE* post = mFont->GetPost();
    const FONT* cff = mCffFont.get();
    return Account().Describe([post, cff](uint32_t g) {
        std::string name = post ? post->GetGlyphName(static_cast<int32_t>(g)) : std::string();
        if (name.empty() && cff && g < cff->glyphs.size() && cff->glyphs[g] && cff->glyphs[g]->name)
            name = cff->glyphs[g]->name;
        return name;
    });
}

// Gives one outline in 1000 units per em, owned by the caller, or null when it is missing, left
// out or cannot be converted. For a CFF font this works once per glyph, because the glyph is moved
// out of the loaded font and a second call finds null.
std::unique_ptr<GLYPH> CTTReader::ConvertOutline(uint32_t g)
{
    if (mCFF)
    {
        // The CFF glyph, taken over and brought to 1000 units per em.
        FONT* cff = CffOutlines();
        if (!cff || g >= cff->glyphs.size())
            return nullptr;
        // A glyph the reader drew past the font's budget comes without its outline.
        if (std::binary_search(cff->outlinesPastBudget.begin(), cff->outlinesPastBudget.end(), int32_t(g))) {
            Account().LeaveOutPastBudget(g);
            return nullptr;
        }
        // The CFF font's own units per em set the scale. If they are 0 the glyph is kept unscaled
        // rather than divided by zero.
        const double scale = cff->info.unitsPerEm ? 1000.0 / cff->info.unitsPerEm : 1.0;
        // Ownership moves here, and the slot must be cleared at once, or the CFF font would still
        // hold a glyph that the caller deletes.
        std::unique_ptr<GLYPH> glyph(cff->glyphs[g]);
        cff->glyphs[g] = nullptr;
        // The charge is the glyph's number of nodes, with a negative count taken as 0. It comes
        // before the scaling, so a refused glyph costs no more work.
        if (glyph && !Account().Take(g, static_cast<uint64_t>(std::max(0, glyph->count))))
            return nullptr;
        if (glyph && scale != 1.0)
        {
            for (int32_t i = 0; i < glyph->count; ++i)
                Node::ScaleMaster(glyph->GetNode(i), glyph->masters, 0, scale, scale);
            // The advance is scaled along with the nodes and held to 16 bits: 1024 in a 2048-unit
            // font becomes 500.
            glyph->advances[0].x = static_cast<int16_t>(
                std::clamp(RoundHalfDownToInt(glyph->advances[0].x * scale), -32768, 32767));
        }
        return glyph;
    }
    if (Account().IsLeftOut(g))
        return nullptr;
    const headTABLE* head = mFont->GetHead();
    // A missing 'head' table or a zero in it gives 1000, which makes the scale 1 and leaves the
    // coordinates as they are.
    const uint16_t unitsPerEm = head && head->unitsPerEm ? head->unitsPerEm : 1000;
    try
    {
        return ConvertGlyph(mFont->GetGlyph(static_cast<int32_t>(g)), unitsPerEm);
    }
    catch (int32_t)
    {
        return nullptr; // a contour that could not grow
    }
}

// Fills one slot per glyph ID; an outline that cannot be had leaves its slot null, so the
// positions still match the IDs. False means that the user cancelled, and the slots not reached
// are then null.
bool CTTReader::ConvertOutlines(std::vector<std::unique_ptr<GLYPH>>& outlines, uint32_t count, StatusViewer* viewer)
{
    outlines.clear();
    outlines.resize(count);
    for (uint32_t g = 0; g < count; ++g)
    {
        outlines[g] = ConvertOutline(g);
        if (viewer && viewer->Step())
            return false;
    }
    return true;
}

namespace
{
// The glyph's 'post' name, else the name its outline carries (a CFF glyph's).
void SetGlyphName(CGlyph& glyph, const postTABLE* post, const GLYPH* outline, uint32_t id)
{
    std::string n = post ? post->GetGlyphName(static_cast<uint16_t>(id)) : std::string();
    if (n.empty() && outline && outline->name)
        n = outline->name;
    if (!n.empty())
        glyph.SetName(n.c_str());
}

// The outline and, for a glyph without an image, the widths it gives.
void AttachOutline(CGlyph& glyph, const GLYPH* outline, bool setWidths, int32_t pixelSize)
{
    if (!outline)
        return;
    auto contour = std::make_unique<COutlineContour>(1000.0);
    contour->SetFromCONTOUR(outline, 1000.0);
    if (!contour->IsEmpty()) // a blank glyph keeps no outline
        glyph.SetOutline(contour.release());
    // A blank glyph such as a space gets its widths too: only its empty contour is discarded.
    if (setWidths)
    {
        const int32_t advance = outline->advances[0].x;
        // The pixel width is the advance divided by the units per pixel: 600 at 16 pixels is 600 /
        // 62.5 = 9.6, rounded to 10. A pixel size of 0 or less gives width 0.
        const int32_t pixels = pixelSize > 0 ? RoundHalfDownToInt(advance / (1000.0 / pixelSize)) : 0;
        glyph.SetWidths(static_cast<int16_t>(advance), static_cast<int16_t>(std::clamp(pixels, -32768, 32767)));
    }
}
} // namespace

// Appends one new font per strike to `fonts`, and the caller owns them. Returns 1 when done, 0
// without a font or on a cancel; after a cancel the fonts already appended stay, and the last of
// them may hold only part of its glyphs.
int CTTReader::ReadStrikes(SFontNamingInfo& naming, CStyleInfo& style, std::vector<CBmpFont*>& fonts,
                           StatusViewer* viewer)
{
    if (!mFont)
        return 0;
    TTF& font = *mFont;
    ebdtTABLE* data = nullptr;
    mVariant = 0;
    // The Apple pair 'bloc' and 'bdat' goes before 'EBLC' and 'EBDT'. The variant also steers the
    // default code page, the resolution and the choice of gray table below.
    if (font.GetTableById(kTTIdbloc))
        data = dynamic_cast<ebdtTABLE*>(font.GetTableById(kTTIdbdat));
    else if (font.GetTableById(kTTIdEBLC))
    {
        mVariant = 1;
        data = dynamic_cast<ebdtTABLE*>(font.GetTableById(kTTIdEBDT));
    }
    const int32_t strikes = data ? data->GetChildCount() : 0;
    int64_t total = 0;
    uint32_t largest = 0;
    for (int32_t s = 0; s < strikes; ++s)
    {
        const int32_t n = data->GetStrike(s)->GetChildCount();
        total += n;
        largest = std::max<uint32_t>(largest, static_cast<uint32_t>(n));
    }
    // The outlines go to the strikes' glyphs: a font of none reads none.
    const uint32_t outlineCount = strikes > 0 ? OutlineGlyphCount() : 0;
    total += outlineCount;
    if (viewer)
        viewer->Restart(0, static_cast<int32_t>(std::min<int64_t>(total, 0x7FFFFFFF)), kStrReadingFont);
    // N sizes every table indexed by glyph ID, so it takes the largest of the counts the font
    // gives. A strike can still name an ID of N or more, which is why both glyph loops compare
    // with N.
    const uint32_t N = std::max({uint32_t{font.GetMaxpGlyphCount()}, outlineCount, largest});

    postTABLE* post = font.GetPost();
    auto unicodes = TTReadNamingAndStyle(font, N, mVariant != 0, false, naming, style);

    std::vector<std::unique_ptr<GLYPH>> outlines;
    bool cancelled = false;
    if (outlineCount > 0)
        cancelled = !ConvertOutlines(outlines, outlineCount, viewer);

    const std::vector<int32_t> wideCode = TTWideCodes(font, unicodes);
    // The ID must be below N, the length of the Unicode lists. For a glyph whose outline was left
    // out, the name is taken from the copy still held by the CFF font.
    auto nameAndUnicodes = [&](CGlyph& g, uint32_t id) {
        SetGlyphName(g, post, id < outlines.size() && outlines[id] ? outlines[id].get() : LeftOutCffGlyph(id),
                     id);
        for (uint16_t u : unicodes[id])
            g.AddUnicode(u);
        if (id < N)
            g.SetCode(wideCode[id]);
    };

    std::vector<int32_t> map;
    for (int32_t s = 0; s < strikes && !cancelled; ++s)
    {
        TTBitmapTable* strike = data->GetStrike(s);
        auto owned = std::make_unique<CBmpFont>();
        CBmpFont* f = owned.get();
        f->SetNamingInfo(naming);
        f->GetStyle() = style;
        CFontDimensions& dim = f->GetDimensions();
        // Line metrics store the descent as a negative number; ours is positive.
        dim.FONT_ASCENT = strike->ascender;
        dim.FONT_DESCENT = -static_cast<int32_t>(strike->descender);
        if (mVariant)
            dim.SetResolution(96, 0);
        dim.SetPixelSize(strike->ppem, 0);
        const uint16_t depth = strike->bitDepth;
        f->SetDepth(depth);
        if (depth > 1)
        {
            ColorTableArray* tables = ColorTableArray::Global();
            int32_t index = -1;
            if (tables)
                index = mVariant ? tables->FindByName(depth, depth == 4 ? "MS Windows Grayscale Table"
                                                                         : "MS Windows Grayscale 2 bit")
                                 : tables->GetDefaultIndex(depth, true);
            // The index is still -1 when there is no list of color tables, and the font then gets
            // its default table.
            if (index >= 0)
                f->SetStandardColorTable(index);
            else
                f->SetDefaultColorTable();
        }
        if (post)
        {
            // The angle is a signed 16.16 number cut to whole degrees towards zero, so -12.5
            // becomes -12; a right shift would give -13.
            dim.ITALIC_ANGLE = static_cast<int32_t>(static_cast<int32_t>(post->italicAngle) / 65536);
            f->GetStyle().SetSpacing(post->isFixedPitch != 0, false);
        }
        const int32_t images = strike->GetChildCount();
        auto strikeGlyph = [&](const TTBitglyphTable* img) {
            SGlyphBox box;
            box.width = static_cast<int16_t>(std::min<uint16_t>(img->width, 0x7FFF));
            box.height = static_cast<int16_t>(std::min<uint16_t>(img->height, 0x7FFF));
            box.xOffset = img->bearingX;
            box.yOffset = img->bottom;
            // The new glyph is given rowBytes * height bytes to read, so the bitmap must hold at
            // least that many: 2 bytes a row and 12 rows need 24. With fewer, the glyph is made
            // without an image but keeps its offsets and advance.
            const bool hasBits = img->HasImage() &&
                                 img->bitmap.size() >= static_cast<size_t>(img->rowBytes) * img->height;
            std::unique_ptr<CGlyph> g(hasBits ? new CGlyph(box, depth, img->rowBytes, img->bitmap.data(),
                                             static_cast<uint32_t>(static_cast<size_t>(img->rowBytes) * img->height), 0)
                                : new CGlyph(depth));
            if (!hasBits)
            {
                g->SetXOffset(img->bearingX);
                g->SetYOffset(img->bottom);
            }
            g->SetAdvance(*f, img->advance);
            return g;
        };
        // Without outlines the font holds just the strike's own glyphs in strike order. A glyph
        // whose ID is N or more is still added, but without name, Unicode values or code.
        if (outlines.empty())
        {
            for (int32_t j = 0; j < images; ++j)
            {
                const TTBitglyphTable* img = strike->GetGlyph(j);
                if (!img)
                    continue;
                std::unique_ptr<CGlyph> g = strikeGlyph(img);
                if (img->glyphID < N)
                    nameAndUnicodes(*g, img->glyphID);
                f->AppendGlyph(g.release());
                if (viewer && viewer->Step())
                {
                    cancelled = true;
                    break;
                }
            }
        }
        else
        {
            // With outlines each strike font gets all N glyphs, so a glyph's position equals its
            // ID. The map leads from ID to image, -1 for none; if a strike names an ID twice, the
            // later image wins.
            map.assign(N, -1);
            for (int32_t j = 0; j < images; ++j)
                if (const TTBitglyphTable* img = strike->GetGlyph(j); img && img->glyphID < N)
                    map[img->glyphID] = j;
            const int32_t pixelSize = dim.GetPixelSize(true);
            for (uint32_t g = 0; g < N; ++g)
            {
                std::unique_ptr<CGlyph> glyph;
                if (map[g] >= 0)
                {
                    if (const TTBitglyphTable* img = strike->GetGlyph(map[g]))
                        glyph = strikeGlyph(img);
                    if (viewer && viewer->Step())
                        cancelled = true;
                }
                // Only a glyph that the strike lacks takes its widths from the outline; one with a
                // strike entry keeps the advance stored there.
                const bool imageless = !glyph;
                if (imageless)
                    glyph = std::make_unique<CGlyph>(depth);
                // The outlines are lent, not given away, because the next strike uses the same
                // ones.
                if (g < outlines.size())
                    AttachOutline(*glyph, outlines[g].get(), imageless, pixelSize);
                nameAndUnicodes(*glyph, g);
                f->AppendGlyph(glyph.release());
                // The test comes after the append, so the glyph in hand is kept; the font then
                // goes into the list and the outer loop stops.
                if (cancelled)
                    break;
            }
        }
        fonts.push_back(owned.release());
    }
    return cancelled ? 0 : 1;
}

// Appends one glyph per glyph ID to the target, made at the target's depth and without an image,
// so all widths come from the outlines. The target's naming, style and code page are left alone.
// False when there is nothing to import or the user cancelled.
bool CTTReader::ImportGlyphs(CBmpFont* target, StatusViewer* viewer)
{
    if (!mFont || !target || !HasOutlines())
        return false;
    const uint32_t outlineCount = OutlineGlyphCount();
    // Each glyph is counted twice, once for its conversion and once for its append.
    if (viewer)
        viewer->Restart(0, static_cast<int32_t>(std::min<int64_t>(int64_t{2} * outlineCount, 0x7FFFFFFF)),
                        kStrReadingFont);
    // 'maxp' may promise more glyphs than there are outlines; those beyond get names and codes but
    // neither outline nor widths.
    const uint32_t count = std::max<uint32_t>(mFont->GetMaxpGlyphCount(), outlineCount);
    int32_t codePage = -1;
    auto unicodes = TTBuildUnicodeLists(*mFont, count, codePage);
    const std::vector<int32_t> wideCode = TTWideCodes(*mFont, unicodes);
    const postTABLE* post = mFont->GetPost();
    const int32_t pixelSize = target->GetDimensions().GetPixelSize(true);
    // Each glyph is made while its engine outline is fresh, and the font
    // takes them once all outlines are converted (a cancel before leaves it
    // as it was).
    std::vector<std::unique_ptr<CGlyph>> glyphs(count);
    for (uint32_t g = 0; g < count; ++g)
    {
        auto glyph = std::make_unique<CGlyph>(target->GetDepth());
        std::unique_ptr<GLYPH> outline;
        if (g < outlineCount)
        {
            outline = ConvertOutline(g);
            AttachOutline(*glyph, outline.get(), true, pixelSize);
        }
        SetGlyphName(*glyph, post, outline ? outline.get() : LeftOutCffGlyph(g), g);
        for (uint16_t u : unicodes[g])
            glyph->AddUnicode(u);
        glyph->SetCode(wideCode[g]);
        glyphs[g] = std::move(glyph);
        // Leaving here drops the glyphs made so far, and the target has not been touched yet.
        if (g < outlineCount && viewer && viewer->Step())
            return false;
    }
    for (uint32_t g = 0; g < count; ++g)
    {
        // The target takes ownership glyph by glyph, so a cancel in this loop leaves the glyphs
        // appended so far in the target.
        target->AppendGlyph(glyphs[g].release());
        if (viewer && viewer->Step())
            return false;
    }
    return true;
}
