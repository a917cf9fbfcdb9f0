/*
 * Converts between one-bit bitmap fonts and PCL soft fonts, a stream of escape sequences mixed
 * with binary blocks. Reading finds the )s#W header block, parses it into a descriptor, applies
 * that to a new CBmpFont, then turns each *c#E code with its (s#W blocks into a glyph. Writing
 * runs the same path backwards: build a descriptor, then write it, for the header and for each
 * character. The header must be applied before the glyphs, because they use the font's code page
 * and dimensions. The header defaults are shared by all saves in the process.
 */
#include "formats/CSFPConverter.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CEncodedGlyphsTable.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphsList.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "core/Rounding.h"
#include "core/SaveFailure.h"
#include "formats/CAFPResource.h"
#include "formats/SaveLosses.h"

namespace
{
constexpr uint8_t kEsc = 0x1B;
constexpr int32_t kCaptionProduct = 51566;
constexpr int32_t kStyleError = 16;
const char* const kNumberChars = "+-0123456789";

// Process-wide settings for saving. Slot 0 above 67 selects the 68-byte header with resolutions,
// slot 1 is the header format, slot 2 the font type, and slot 3 the orientation used by both the
// header and the characters.
int32_t gHeaderDefaults[6] = {64, 0, 2, 0, 4, 14};

// Entry 0 stands for the value -2, so 0 is "Normal" and 2 is "Expanded". The order is part of the
// file format mapping and must not change.
const char* const kWidthTypes[] = {"Condensed", "SemiCondensed", "Normal", "SemiExpanded", "Expanded"};
// Entry 0 stands for -7. "Thin" appears twice, and a lookup by name takes the first, so a weight
// of -5 comes back as -6 after a round trip through its name.
const char* const kStrokeWeights[] = {"UltraLight", "Thin",     "Thin",     "ExtraLight", "Light",
                                      "Book",       "Regular",  "Medium",   "DemiBold",   "SemiBold",
                                      "Bold",       "ExtraBold", "Heavy",   "Black",      "Thick"};
const char* const kSerifStyles[] = {"Sans Serif Square", "Sans Serif Round", "Serif Line",
                                    "Serif Triangle",    "Serif Swath",      "Serif Block",
                                    "Serif Bracket",     "Rounded Bracket",  "Flair Stroke"};

struct STypeface
{
    int32_t number;
    const char* name;
};
// Position and number agree up to 70; from there the numbers have gaps (72 is at position 71), so
// code must not index this table by typeface number.
const STypeface kTypefaces[] = {
    {0, "Line Printer"}, {1, "Pica"}, {2, "Elite"}, {3, "Courier"}, {4, "Helvetica"}, {5, "Times Roman"},
    {6, "Letter Gothic"}, {7, "Script"}, {8, "Prestige"}, {9, "Caslon"}, {10, "Orator"}, {11, "Presentations"},
    {12, "Helvetica Condensed"}, {13, "Serifa"}, {14, "Futura"}, {15, "Palatino"}, {16, "ITC-Souvenir"},
    {17, "Optima"}, {18, "Garamond"}, {19, "Cooper Black"}, {20, "Coronet Bold"}, {21, "Broadway"},
    {22, "Bauer Bodoni Black Condensed"}, {23, "Century Schoolbook"}, {24, "University Roman"},
    {25, "Helvetica Outline"}, {26, "Futura Condensed"}, {27, "ITC-Korinna"}, {28, "Arabic"},
    {29, "Cloister Black"}, {30, "ITC-Galliard"}, {31, "Avant Garde"}, {32, "Brush"}, {33, "Blippo"},
    {34, "Hobo"}, {35, "Windsor"}, {36, "Helvetica Compressed"}, {37, "Helvetica Extra Condensed"},
    {38, "Peignot"}, {39, "Baskerville"}, {40, "Garamond Condensed"}, {41, "Trade Gothic"},
    {42, "Goudy Old Style"}, {43, "Zapf-Chancery"}, {44, "Clarendon"}, {45, "Zapf-Dingbats"}, {46, "Cooper"},
    {47, "ITC-Bookman"}, {48, "Stick"}, {49, "HP-GLSpline"}, {50, "HP-GLDrafting"}, {51, "Gill Sans"},
    {52, "Univers"}, {53, "Bodini"}, {54, "Rockwell"}, {55, "Melior"}, {56, "ITC-Tiffany"},
    {57, "ITC-Clearface"}, {58, "Amelia"}, {59, "Park Avenue"}, {60, "Handel Gothic"}, {61, "Dom Casual"},
    {62, "ITC-Benguiat"}, {63, "ITC-Cheltenham"}, {64, "Century Expanded"}, {65, "Franklin Gothic"},
    {66, "Franklin Expressed"}, {67, "Franklin Extra Condensed"}, {68, "Plantin"}, {69, "Trump Medieval"},
    {70, "Futura Black"}, {72, "Chancelor"}, {73, "Broadway"}, {75, "Greek"}, {85, "Univers Condensed"},
    {100, "Logo"}, {103, "Symbol"}, {118, "Coop"}, {119, "Abbey"}, {120, "Beget"}, {121, "Orna"},
    {122, "Avanti"}, {123, "American Type"}, {124, "Basque"}, {125, "Gillies"}, {126, "Olivia"},
    {127, "Galaxy"}, {136, "Bitstream Charter"}, {200, "Old English"}, {230, "Rockland"},
    {4101, "CG Times Ver. 0"},
};

// Compares ASCII names without case. The lengths are checked first, so the loop can index both
// strings; the casts keep std::tolower from getting a negative char, which is undefined.
bool EqualNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Returns the position of the first matching name, or -1. The array size is deduced from the
// table, so adding entries needs no change here.
template <size_t N>
int32_t IndexIn(const char* const (&table)[N], const std::string& name)
{
    for (size_t i = 0; i < N; ++i)
        if (EqualNoCase(name, table[i]))
            return static_cast<int32_t>(i);
    return -1;
}

void ShowError(int32_t stringId)
{
    // Every id other than the read error is taken as a failed save.
    const char* text = stringId == kStrSFPReadError ? "An error occured during loading HP Soft Font"
                                                    : "An error occured during saving HP Soft Font";
    // A failed save also names the file and the system's reason.
    ShowMessageBox(0, stringId == kStrSFPReadError ? std::string(text) : WithSaveFailure(text), kCaptionProduct,
                   kStyleError);
}

// Reads n bytes or throws the read error.
std::vector<uint8_t> ReadBytes(LStream& stream, int64_t n)
{
    // The length comes from the number in an escape sequence, so it may be negative or huge.
    // Checking it against the remaining bytes before allocating bounds the buffer by the input.
    if (n < 0 || n > stream.GetRemaining())
        ThrowReadError();
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (n > 0)
        stream.ReadBlock(bytes.data(), static_cast<int32_t>(n));
    return bytes;
}

// Big-endian items of a block, 0 past its end.
class CBlockReader
{
public:
    // Holds a reference, so the vector must outlive the reader. The end is clamped to the vector's
    // size, which keeps mAt at or below mEnd and lets Left() subtract without wrapping.
    CBlockReader(const std::vector<uint8_t>& bytes, size_t end) : mBytes(bytes), mEnd(std::min(end, bytes.size())) {}
    uint8_t Byte() { return mAt + 1 <= mEnd ? mBytes[mAt++] : 0; }
    // With a single byte left this returns 0 and does not consume it; a later Byte() still gets
    // that byte.
    uint16_t Word()
    {
        if (mAt + 2 > mEnd)
            return 0;
        uint16_t v = static_cast<uint16_t>((mBytes[mAt] << 8) | mBytes[mAt + 1]);
        mAt += 2;
        return v;
    }
    size_t Left() const { return mEnd - mAt; }
    size_t At() const { return mAt; }

private:
    const std::vector<uint8_t>& mBytes;
    size_t mEnd;
    size_t mAt = 0;
};

void Put8(LStream& s, uint8_t v) { WriteChecked(s, &v, 1); }
// Writes the high byte first whatever the host's byte order: 277 (0x0115) becomes 01 15.
void Put16(LStream& s, uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    WriteChecked(s, b, 2);
}

// Turns quarter dots into whole dots: 200 gives 50.
int32_t RoundQuarter(int32_t v) { return RoundHalfDownToInt(v / 4.0); }

// A value kept within the range of an unsigned 16-bit field.
uint16_t Field16U(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535)); }

// The bytes one character's rows need.
int64_t NeededBytes(const SPCLCharDescriptor& d)
{
    // Each row is padded to whole bytes: a character 10 dots wide and 12 high needs 2 x 12 = 24
    // bytes.
    return static_cast<int64_t>((d.width + 7) / 8) * d.height;
}
} // namespace

// ---------------------------------------------------------------- tables

const char* PCLWidthTypeName(int32_t v) { return v >= -2 && v <= 2 ? kWidthTypes[v + 2] : ""; }
// The offset 7 brings -7 to entry 0, so 3 gives entry 10, "Bold". A value out of range gives an
// empty string rather than null, so the result can be assigned to a std::string.
const char* PCLStrokeWeightName(int32_t v) { return v >= -7 && v <= 7 ? kStrokeWeights[v + 7] : ""; }
const char* PCLSerifStyleName(int32_t v) { return v >= 0 && v <= 8 ? kSerifStyles[v] : ""; }

// Searches by number because of the gaps; an unlisted number gives an empty string.
const char* PCLTypefaceName(int32_t number)
{
    for (const STypeface& t : kTypefaces)
        if (t.number == number)
            return t.name;
    return "";
}

int32_t PCLTypefaceCount() { return int32_t(std::size(kTypefaces)); }

int32_t PCLTypefaceNumberAt(int32_t i) { return i >= 0 && i < PCLTypefaceCount() ? kTypefaces[i].number : -1; }

const char* PCLTypefaceNameAt(int32_t i) { return i >= 0 && i < PCLTypefaceCount() ? kTypefaces[i].name : ""; }

// The inverse of PCLTypefaceNumberAt: 72 gives 71, and an unlisted number gives -1.
int32_t PCLTypefacePosition(int32_t number)
{
    for (int32_t i = 0; i < PCLTypefaceCount(); ++i)
        if (kTypefaces[i].number == number)
            return i;
    return -1;
}

// Undoes the offset of PCLWidthTypeName: "Expanded" is entry 4 and gives 2. An unknown or empty
// name gives 0, which is "Normal".
int32_t PCLWidthTypeIndex(const std::string& name)
{
    int32_t i = IndexIn(kWidthTypes, name);
    return i < 0 ? 0 : i - 2;
}

// An unknown name gives 0, the same value as "Medium".
int32_t PCLStrokeWeightIndex(const std::string& name)
{
    int32_t i = IndexIn(kStrokeWeights, name);
    return i < 0 ? 0 : i - 7;
}

// An unknown name cannot be told from "Sans Serif Square", as both give 0.
int32_t PCLSerifStyleIndex(const std::string& name)
{
    int32_t i = IndexIn(kSerifStyles, name);
    return i < 0 ? 0 : i;
}

// Packs a number and a letter into 16 bits as number x 32 + (letter - 64): "8U" gives 8 x 32 + 21
// = 277. The letter has to be upper case, since a lower-case one exceeds the five low bits and
// spills into the number. Null gives 0.
uint16_t ParsePCLSymbolSet(const char* text)
{
    if (!text)
        return 0;
    size_t n = std::strlen(text);
    uint32_t value = 0;
    uint32_t power = 1;
    // Goes from right to left so that power grows with each digit, starting with the units. A
    // blank ends the scan, which skips the left padding made by FormatPCLSymbolSet; the text must
    // therefore not end in a blank.
    for (size_t i = n; i-- > 0;)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ')
            break;
        if (c >= '0' && c <= '9')
        {
            value += static_cast<uint32_t>(c - '0') * 32u * power; // wraps like the 16-bit value
            power *= 10u;
        }
        else
            value += static_cast<uint32_t>(c) - 64u;
    }
    return static_cast<uint16_t>(value);
}

// The inverse of ParsePCLSymbolSet: 277 splits into 277 >> 5 = 8 and 277 & 31 = 21, which is 'U',
// and gives "  8U".
std::string FormatPCLSymbolSet(uint16_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d%c", value >> 5, static_cast<char>((value & 31) + 64));
    char out[20];
    // Pads on the left to four characters. The largest number, 2047, makes five with its letter
    // and is not cut.
    std::snprintf(out, sizeof out, "%4s", text);
    return out;
}

// ---------------------------------------------------------------- escapes

bool ReadPCLEscape(LStream& stream, std::string& prefix, int32_t& number, char& terminator)
{
    // The text after ESC: non-number bytes, number bytes, one terminator.
    std::string text;
    // The caller has already consumed the ESC. On success the stream stands just past the
    // terminator, where the data of a W sequence begins. The output parameters may be partly set
    // when the result is false.
    uint8_t b = 0;
    // Phase 0 collects the prefix and phase 1 the number; the first other byte after the number is
    // the terminator. For ")s64W" the parts are ")s", 64 and 'W'.
    int phase = 0;
    while (true)
    {
        if (stream.ReadAvailable(&b, 1) != 1)
            return false;
        if (b == kEsc)
        {
            // A sequence without a number (a printer reset) ends here: the
            // next search starts at this escape.
            stream.SetPosition(-1, LStream::kFromMarker);
            return false;
        }
        // Bounds the text when an ESC turns up in binary data and no number or terminator follows.
        if (text.size() >= 63)
            return false;
        // strchr also finds the string's closing zero, so a zero byte would count as numeric
        // without the second test.
        const bool numeric = std::strchr(kNumberChars, b) != nullptr && b != 0;
        text.push_back(static_cast<char>(b));
        if (phase == 0 && numeric)
            phase = 1;
        else if (phase == 1 && !numeric)
            break;
    }
    // Split as prefix (1 to 10 bytes), a decimal number with an optional sign, a terminator.
    size_t i = 0;
    // A zero byte also stops this loop, as strchr matches it; the sequence is then rejected below
    // for having no digits.
    while (i < text.size() && !std::strchr(kNumberChars, text[i]))
        ++i;
    if (i == 0 || i > 10)
        return false;
    prefix = text.substr(0, i);
    size_t j = i;
    bool negative = false;
    // The index is in range: the reading loop ends normally only after a number byte and a
    // terminator, so text holds at least one byte after a sign.
    if (text[j] == '+' || text[j] == '-')
        negative = text[j++] == '-';
    size_t digits = j;
    int64_t v = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9')
    {
        v = v * 10 + (text[j] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however many digits follow,
        // and the final cast to 32 bits keeps the value.
        if (v > 0x7FFFFFFF)
            return false;
        ++j;
    }
    // Requires at least one digit and exactly one byte after the digits. "1-2W" fails here,
    // because its second sign was collected as a number byte but ends the digits.
    if (j == digits || j + 1 != text.size())
        return false;
    terminator = text[j];
    if (std::isspace(static_cast<unsigned char>(terminator)))
        return false;
    number = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// Searches forward for the given sequence and passes over other escapes. On success the stream
// stands just past the terminator; otherwise number is left untouched. A negative limit means no
// limit.
bool FindPCLEscape(LStream& stream, const char* prefix, char terminator, int32_t& number, int32_t limit)
{
    int32_t skipped = 0;
    while (true)
    {
        // The bytes before the next escape are skipped a block at a time.
        uint8_t block[512];
        // The block read usually runs past the escape, so its start is kept to move the stream
        // back to the byte after ESC.
        const int32_t start = stream.GetPosition();
        const int32_t got = stream.ReadAvailable(block, static_cast<int32_t>(sizeof block));
        if (got <= 0)
            return false;
        const auto* esc = static_cast<const uint8_t*>(std::memchr(block, kEsc, static_cast<size_t>(got)));
        const int32_t before = esc ? static_cast<int32_t>(esc - block) : got;
        // The limit counts the bytes skipped between sequences, not those consumed by
        // ReadPCLEscape. With a limit of 2048 and no earlier escape, an ESC at offset 2047 is
        // still accepted and one at 2048 is not.
        if (limit >= 0 && skipped + before >= limit)
            return false;
        skipped += before;
        if (!esc)
            continue;
        // After a mismatch the next round reads on from where ReadPCLEscape stopped, so an ESC it
        // stepped back to is examined next.
        stream.SetPosition(start + before + 1);
        std::string p;
        char t = 0;
        int32_t n = 0;
        if (ReadPCLEscape(stream, p, n, t) && p == prefix && t == terminator)
        {
            number = n;
            return true;
        }
    }
}

// Unlike FindPCLEscape, this tests just the next escape in the stream. A mismatch leaves the
// stream moved past what was read, so a caller that wants to try another sequence must restore the
// position itself.
bool MatchPCLEscape(LStream& stream, const char* prefix, char terminator, int32_t& number)
{
    uint8_t b = 0;
    do
    {
        if (stream.ReadAvailable(&b, 1) != 1)
            return false;
    } while (b != kEsc);
    std::string p;
    char t = 0;
    int32_t n = 0;
    if (ReadPCLEscape(stream, p, n, t) && p == prefix && t == terminator)
    {
        number = n;
        return true;
    }
    return false;
}

void WritePCLEscape(LStream& stream, const char* prefix, char terminator, int32_t number)
{
    char text[64];
    // The prefix ")s" with 'W' and 68 gives ESC )s68W. The number is in decimal, and n leaves out
    // the closing zero, so that is not written.
    int n = std::snprintf(text, sizeof text, "\033%s%d%c", prefix, static_cast<int>(number), terminator);
    WriteChecked(stream, text, n);
}

// ---------------------------------------------------------------- reading

void ReadPCLFontDescriptor(LStream& stream, SPCLFontDescriptor& d, int32_t n)
{
    // Starts from a fresh descriptor, so fields that a short header does not reach keep their
    // initial values instead of those of an earlier font.
    d = SPCLFontDescriptor();
    const std::vector<uint8_t> bytes = ReadBytes(stream, n);
    const size_t total = bytes.size();
    // The block's first word is the descriptor's own size; n may be larger, and the rest is the
    // comment. With n = 90 and a size of 64, bytes 64 to 89 are the comment. A size below 2 yields
    // no fields, and one reaching the block's end leaves no comment.
    d.size = total >= 2 ? static_cast<uint16_t>((bytes[0] << 8) | bytes[1]) : 0;
    size_t descriptorEnd = 0;
    size_t commentStart = total;
    if (d.size < 2)
        commentStart = std::min<size_t>(2, total);
    else if (d.size < total)
    {
        descriptorEnd = d.size;
        commentStart = d.size;
    }
    else
        descriptorEnd = total;

    CBlockReader r(bytes, descriptorEnd);
    if (descriptorEnd >= 2)
    {
        // Steps over the size word, already taken above. The fields that follow must be read in
        // exactly the order WritePCLFontDescriptor writes them.
        r.Word();
        d.headerFormat = r.Byte();
        d.fontType = r.Byte();
        d.styleHigh = r.Byte();
        d.reserved = r.Byte();
        d.baseline = r.Word();
        d.cellWidth = r.Word();
        d.cellHeight = r.Word();
        d.orientation = r.Byte();
        d.spacing = r.Byte();
        d.symbolSet = r.Word();
        d.pitch = r.Word();
        d.height = r.Word();
        d.xHeight = r.Word();
        d.widthType = static_cast<int8_t>(r.Byte());
        d.styleLow = r.Byte();
        d.strokeWeight = static_cast<int8_t>(r.Byte());
        d.typefaceLow = r.Byte();
    }
    // The range assumed when the header is too short to carry its own codes; the long form below
    // replaces it.
    d.firstCode = d.fontType == 0 ? 32 : 0;
    d.lastCode = d.fontType == 0 ? 127 : 255;
    std::memset(d.name, ' ', sizeof d.name);
    if (descriptorEnd >= 2)
    {
        size_t nameFill = 0;
        // The fields so far take 26 bytes, so this branch covers descriptors of up to 42 bytes. A
        // 64-byte one has 38 bytes left and takes the long form.
        if (r.Left() <= 16)
        {
            // A short header: what follows byte 25 starts the name.
            while (r.Left() > 0 && nameFill < 16)
            {
                uint8_t c = r.Byte();
                d.name[nameFill++] = c ? static_cast<char>(c) : ' ';
            }
        }
        else
        {
            d.typefaceHigh = r.Byte();
            d.serifStyle = r.Byte();
            d.quality = r.Byte();
            d.placement = r.Byte();
            d.underlineDistance = static_cast<int8_t>(r.Byte());
            d.underlineHeight = r.Byte();
            d.textHeight = r.Word();
            d.textWidth = r.Word();
            d.firstCode = r.Word();
            d.lastCode = r.Word();
            d.pitchExtended = r.Byte();
            d.heightExtended = r.Byte();
            d.capHeight = r.Word();
            d.fontNumber[0] = r.Word();
            d.fontNumber[1] = r.Word();
            for (size_t i = 0; i < 16 && r.Left() > 0; ++i)
            {
                uint8_t c = r.Byte();
                d.name[i] = c ? static_cast<char>(c) : ' ';
            }
            // The name ends at byte 64, so a 64-byte descriptor has no resolutions while a 68-byte
            // one has both.
            if (r.Left() >= 2)
                d.xResolution = r.Word();
            if (r.Left() >= 2)
                d.yResolution = r.Word();
        }
    }
    // The comment without its terminating zero byte: at most 799 bytes, other zeros as blanks.
    const size_t commentEnd = (total > commentStart && bytes[total - 1] == 0) ? total - 1 : total;
    // The limit also stops a long comment early; the block has been read in full by then, so the
    // stream position is right either way.
    for (size_t i = commentStart; i < commentEnd && d.comment.size() < static_cast<size_t>(kSFPMaxComment); ++i)
        d.comment.push_back(bytes[i] ? static_cast<char>(bytes[i]) : ' ');
}

// Must run before ApplyPCLFontDescriptor, which casts these four fields to signed 16 bits: a
// baseline of 40000 would turn negative there. The result tells ReadFont to report the change.
bool LimitPCLFontSizes(SPCLFontDescriptor& d)
{
    // The height gives the size in tenths of a pixel (height x 2.5) as a
    // signed 16-bit value.
    constexpr uint16_t kMaxHeight = 13107, kMax = 32767;
    bool changed = false;
    for (auto [value, limit] : {std::pair{&d.height, kMaxHeight}, std::pair{&d.baseline, kMax},
                                std::pair{&d.xResolution, kMax}, std::pair{&d.yResolution, kMax}})
        if (*value > limit)
        {
            *value = limit;
            changed = true;
        }
    return changed;
}

void ApplyPCLFontDescriptor(CBmpFont& font, const SPCLFontDescriptor& d, const std::string& fileName)
{
    font.SetDepth(1);
    CFontDimensions& dims = font.GetDimensions();
    CStyleInfo& style = font.GetStyle();
    SFontNamingInfo& naming = font.GetNaming();
    // A zero resolution stands for 300, the counterpart of BuildPCLFontDescriptor, which writes
    // 300 as 0.
    dims.SetResolution(static_cast<int16_t>(d.xResolution ? d.xResolution : 300),
                       static_cast<int16_t>(d.yResolution ? d.yResolution : 300));
    // The height is in quarter dots: 200 gives 50 pixels and 500 tenths of a pixel. Without a
    // height the baseline serves as the pixel size.
    if (d.height != 0)
        dims.SetPixelSize(static_cast<int16_t>(RoundQuarter(d.height)),
                          static_cast<int16_t>(RoundHalfDownToInt(d.height * 2.5)));
    else
        dims.SetPixelSize(static_cast<int16_t>(d.baseline), 0);
    // The style word is stored in two separate header bytes; BuildPCLFontDescriptor splits it the
    // same way.
    style.SLANT = static_cast<int16_t>((d.styleHigh << 8) | d.styleLow);
    dims.FONT_ASCENT = d.baseline;
    // Zero means fixed pitch, as on the writing side.
    style.SetSpacing(d.spacing == 0, false);
    naming.SetPclCharsetAndCodePage(FormatPCLSymbolSet(d.symbolSet).c_str());
    dims.NORM_SPACE = RoundQuarter(d.pitch);
    dims.X_HEIGHT = RoundQuarter(d.xHeight);
    style.SETWIDTH_NAME = PCLWidthTypeName(d.widthType);
    style.WEIGHT_NAME = PCLStrokeWeightName(d.strokeWeight);
    // The full number is kept with the font, but the low 12 bits select the face name: 4099
    // (0x1003) is looked up as 3, "Courier".
    const int32_t typeface = d.typefaceLow | (d.typefaceHigh << 8);
    naming.PCL_TYPEFACE_FAMILY = typeface;
    style.FACE_NAME = PCLTypefaceName(typeface & 0xFFF);
    style.ADD_STYLE_NAME = PCLSerifStyleName(d.serifStyle);
    dims.UNDERLINE_POSITION = d.underlineDistance;
    dims.UNDERLINE_THICKNESS = d.underlineHeight;
    dims.CAP_HEIGHT = RoundQuarter(d.capHeight);

    std::string family(d.name, sizeof d.name);
    // The name field is padded with blanks and has no closing zero. Zero bytes became blanks on
    // reading, so this loop strips them as well.
    while (!family.empty() && family.back() == ' ')
        family.pop_back();
    // A font without a name takes the file name up to its first dot, provided the next part is sfp
    // or sfl in any case: "cour12.SFP" gives "cour12".
    if (family.empty())
    {
        size_t dot = fileName.find('.');
        if (dot != std::string::npos)
        {
            std::string extension = fileName.substr(dot + 1);
            extension = extension.substr(0, extension.find('.'));
            for (char& c : extension)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (extension == "sfp" || extension == "sfl")
                family = fileName.substr(0, dot);
        }
    }
    naming.SetFamilyName(family.c_str());
    if (!d.comment.empty())
        font.GetComments().AddLine(d.comment.c_str(), static_cast<int32_t>(d.comment.size()));
}

// Called once per (s#W block with the same descriptor, which gathers the data of a character split
// over several blocks.
void ReadPCLCharDescriptor(LStream& stream, SPCLCharDescriptor& d, int32_t n)
{
    std::vector<uint8_t> bytes = ReadBytes(stream, n);
    CBlockReader r(bytes, bytes.size());
    const uint8_t format = r.Byte();
    const uint8_t continuation = r.Byte();
    // A continuation with no character begun is parsed as a first block. Past this test the block
    // has at least two bytes, since a missing flag byte reads as 0, so the offset of 2 below is
    // valid.
    if (continuation != 0 && d.started)
    {
        // Continuations only complete the rows that the character announced.
        const int64_t room = std::max<int64_t>(0, NeededBytes(d) - static_cast<int64_t>(d.data.size()));
        // With 24 bytes needed and 20 held, a block of 10 has 8 after its two leading bytes, and 4
        // of them are taken.
        const size_t take = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(r.Left())));
        d.data.insert(d.data.end(), bytes.begin() + 2, bytes.begin() + 2 + static_cast<std::ptrdiff_t>(take));
        return;
    }
    d.format = format;
    d.continuation = continuation;
    d.descriptorSize = r.Byte();
    d.charClass = r.Byte();
    d.orientation = r.Byte();
    d.reserved = r.Byte();
    d.leftOffset = static_cast<int16_t>(r.Word());
    d.topOffset = static_cast<int16_t>(r.Word());
    d.width = r.Word();
    d.height = r.Word();
    d.deltaX = static_cast<int16_t>(r.Word());
    // Lets later blocks be appended. A further block without the continuation flag starts over and
    // replaces the data.
    d.started = true;
    // A block shorter than its 16-byte descriptor holds no data.
    d.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(16, bytes.size())), bytes.end());
}

// Builds a glyph that the caller owns. A character with missing rows or no ink still yields a
// glyph with its code and advance, so the code is not lost.
CGlyph* MakeGlyphFromPCLChar(CBmpFont& font, const SPCLCharDescriptor& d, int32_t code)
{
    const bool landscape = d.orientation == 1;
    SGlyphBox box;
    int32_t width, height, x, y;
    if (!landscape)
    {
        width = d.width;
        height = d.height;
        x = d.leftOffset;
        // The top offset is measured upwards from the baseline to the top, while the glyph box
        // wants its bottom edge: a top of 20 with a height of 24 gives -4.
        y = d.topOffset - d.height;
    }
    else
    {
        // Landscape characters are stored turned, so width and height swap. This inverts
        // BuildPCLCharDescriptor: a 10 x 12 glyph at (2, -3) is stored with left -8 and top 11,
        // giving x = 11 - 10 + 1 = 2 and y = 1 + 8 - 12 = -3.
        width = d.height;
        height = d.width;
        x = d.topOffset - d.height + 1;
        y = 1 - d.leftOffset - d.width;
    }
    std::unique_ptr<CGlyph> glyph;
    // The rows must all be there (which also bounds the bitmap by the input).
    const bool complete = d.width > 0 && d.height > 0 && width <= 0x7FFF && height <= 0x7FFF &&
                          static_cast<int64_t>(d.data.size()) >= NeededBytes(d);
    // A character without ink (the writer's form of a glyph without bitmap) gets no bitmap.
    const bool inked = std::any_of(d.data.begin(), d.data.end(), [](uint8_t b) { return b != 0; });
    if (complete && inked)
    {
        box.width = static_cast<int16_t>(width);
        box.height = static_cast<int16_t>(height);
        // The differences above can leave the signed 16-bit range, for example a top offset of
        // -32768 less any height, and would wrap without the clamp.
        box.xOffset = static_cast<int16_t>(std::clamp(x, -32768, 32767));
        box.yOffset = static_cast<int16_t>(std::clamp(y, -32768, 32767));
        glyph = std::make_unique<CGlyph>(box, 1, static_cast<uint16_t>(0), d.data.data(),
                                         static_cast<uint32_t>(d.data.size()), landscape ? 1 : 0);
    }
    else
        glyph = std::make_unique<CGlyph>(static_cast<uint16_t>(1));
    // Codes 0 to 255 are translated through the font's code page, which is why the header is
    // applied first. Without a code page, or beyond 255, the code itself becomes the Unicode
    // value.
    if (font.GetCodePage() && code >= 0 && code <= 255)
    {
        uint16_t u = font.CodeToUnicode(code);
        glyph->AddUnicode(u);
        if (CNameTable* names = CNameTable::Global())
            glyph->SetName(names->GetGlyphName(u).c_str());
    }
    else
        glyph->AddUnicode(static_cast<uint32_t>(code));
    // The advance is in quarter dots and keeps its fraction: 50 gives 12.5.
    glyph->SetAdvance(font, d.deltaX / 4.0);
    return glyph.release();
}

// ---------------------------------------------------------------- converter

void CSFPConverter::SetHeaderDefaults(const int32_t values[6])
{
    // The values are copied without a check and affect the next save; most are narrowed to a byte
    // when the header is built.
    for (int i = 0; i < 6; ++i)
        gHeaderDefaults[i] = values[i];
}

// Points at the live values, so a later SetHeaderDefaults shows through the returned pointer.
const int32_t* CSFPConverter::GetHeaderDefaults() { return gHeaderDefaults; }

CSFPConverter::CSFPConverter()
    : CFontFileConverter(kStrSFPName, kTypeSFP, kStrSFPExtension, kCanRead | kCanWrite, "HP Soft Font", ".sfp")
{
}

bool CSFPConverter::IdentifyStream(LStream& stream)
{
    stream.SetPosition(0);
    int32_t n = 0;
    // Looks for the font header near the start only, so large files of other kinds are not scanned
    // to their end.
    return FindPCLEscape(stream, ")s", 'W', n, 2048);
}

CBmpFont* CSFPConverter::ReadFont(LStream& stream)
{
    stream.SetPosition(0);
    int32_t n = 0;
    // Without a font header there is no font and no message. Errors after this point show a
    // message but still return what was read so far.
    if (!FindPCLEscape(stream, ")s", 'W', n, -1))
        return nullptr;
    auto font = std::make_unique<CBmpFont>();
    try
    {
        SPCLFontDescriptor header;
        ReadPCLFontDescriptor(stream, header, n);
        if (LimitPCLFontSizes(header))
            ReportError("The font header holds sizes out of range; the largest possible are used.");
        ApplyPCLFontDescriptor(*font, header, GetCurrentFileName());
        // Compares the low bytes, as codes up to 255 are used. A reversed range stops the reading
        // before any glyph, leaving a font with just its header data.
        if ((header.lastCode & 0xFF) < (header.firstCode & 0xFF))
            ThrowReadError();
        int32_t code = 0;
        while (FindPCLEscape(stream, "*c", 'E', code, -1))
        {
            // A new descriptor for each code, so a stray continuation cannot attach to the
            // previous character.
            SPCLCharDescriptor character;
            while (true)
            {
                // MatchPCLEscape consumes the escape that ends the character, usually the next
                // *c#E. Without going back to the mark, the outer search would miss that
                // character.
                const int32_t mark = stream.GetPosition();
                int32_t length = 0;
                if (!MatchPCLEscape(stream, "(s", 'W', length))
                {
                    stream.SetPosition(mark);
                    break;
                }
                ReadPCLCharDescriptor(stream, character, length);
            }
            // A code without any data block still gives a glyph, one without a bitmap.
            font->AppendGlyph(MakeGlyphFromPCLChar(*font, character, code));
        }
    }
    catch (...)
    {
        // The exception ends here, so the caller gets the partial font, and the steps below also
        // run for it.
        ShowError(kStrSFPReadError);
    }
    CFontDimensions& dims = font->GetDimensions();
    // The bounds cover the whole glyph list, so this must follow the loop. A lowest edge of -4
    // gives a descent of 4.
    dims.FONT_DESCENT = -font->GetGlyphs().GetBounds().yOffset;
    dims.AVERAGE_WIDTH = font->ComputeAverageWidth();
    // Comes after the naming, style and dimensions have been filled in, as it is built from all
    // three.
    font->GetFormat().BuildXlfdName(font->GetNaming(), font->GetStyle(), dims);
    font->GetStyle().UpdateMacFontStyle();
    return font.release();
}

// ---------------------------------------------------------------- writing

void BuildPCLFontDescriptor(CBmpFont& font, SPCLFontDescriptor& d, int32_t& size)
{
    // Fills everything but the first and last code, which WriteFont sets from its glyph table, and
    // returns in size the length of the whole block for the )s#W sequence.
    d = SPCLFontDescriptor();
    const int32_t* defaults = CSFPConverter::GetHeaderDefaults();
    const CFontDimensions& dims = font.GetDimensions();
    const CStyleInfo& style = font.GetStyle();
    const SFontNamingInfo& naming = font.GetNaming();
    // The size written is the size of what is written: 64 fixed bytes, 68 with the resolutions.
    d.size = static_cast<uint16_t>(defaults[0] > 67 ? 68 : 64);
    d.headerFormat = static_cast<uint8_t>(defaults[1]);
    d.fontType = static_cast<uint8_t>(defaults[2]);
    d.styleHigh = static_cast<uint8_t>((style.SLANT >> 8) & 0xFF);
    d.baseline = Field16U(dims.FONT_ASCENT);
    SFontBounds bounds = font.GetGlyphs().GetBounds();
    d.cellWidth = static_cast<uint16_t>(bounds.width);
    d.cellHeight = static_cast<uint16_t>(bounds.height);
    d.orientation = static_cast<uint8_t>(defaults[3]);
    d.spacing = style.IsFixedPitch() ? 0 : 1;
    d.symbolSet = ParsePCLSymbolSet(naming.PCL_CHARSET.c_str());
    // The pitch is set for fixed-pitch fonts, in quarter dots: a space of 12 gives 48. If no space
    // width is stored, it is measured from the font.
    if (style.IsFixedPitch())
        d.pitch = Field16U(int64_t{dims.NORM_SPACE ? dims.NORM_SPACE : font.MeasureSpaceWidth()} * 4);
    // Multiplied in 64 bits before the clamp, so a large size ends at 65535 instead of
    // overflowing.
    d.height = Field16U(int64_t{dims.GetPixelSize(false)} * 4);
    d.xHeight = Field16U(int64_t{dims.X_HEIGHT} * 4);
    d.widthType = static_cast<int8_t>(PCLWidthTypeIndex(style.SETWIDTH_NAME));
    d.styleLow = static_cast<uint8_t>(style.SLANT & 0xFF);
    d.strokeWeight = static_cast<int8_t>(PCLStrokeWeightIndex(style.WEIGHT_NAME));
    d.typefaceLow = static_cast<uint8_t>(naming.PCL_TYPEFACE_FAMILY & 0xFF);
    d.typefaceHigh = static_cast<uint8_t>((naming.PCL_TYPEFACE_FAMILY >> 8) & 0xFF);
    d.serifStyle = static_cast<uint8_t>(PCLSerifStyleIndex(style.ADD_STYLE_NAME));
    d.underlineDistance = static_cast<int8_t>(dims.UNDERLINE_POSITION & 0xFF);
    d.underlineHeight = static_cast<uint8_t>(dims.UNDERLINE_THICKNESS & 0xFF);
    std::memset(d.name, ' ', sizeof d.name);
    // Copies at most 16 bytes over the blanks; a longer family name is cut and a shorter one stays
    // padded.
    std::memcpy(d.name, naming.FAMILY_NAME.data(), std::min<size_t>(16, naming.FAMILY_NAME.size()));
    d.xResolution = static_cast<uint16_t>(dims.RESOLUTION_X == 300 ? 0 : dims.RESOLUTION_X);
    d.yResolution = static_cast<uint16_t>(dims.RESOLUTION_Y == 300 ? 0 : dims.RESOLUTION_Y);
    // Comment lines are numbered from 1. Each gets a carriage return, so a non-empty list gives a
    // non-empty comment.
    for (int32_t i = 1; i <= font.GetComments().GetCount(); ++i)
    {
        d.comment += font.GetComments().GetLine(i);
        d.comment += '\r';
    }
    if (d.comment.size() > static_cast<size_t>(kSFPMaxComment))
        d.comment.resize(kSFPMaxComment);
    // Counts the zero byte that WritePCLFontDescriptor puts after a comment: 64 fixed bytes and 21
    // of comment give 86. A wrong count would make a reader look for the next escape in the wrong
    // place.
    size = d.size + (d.comment.empty() ? 0 : static_cast<int32_t>(d.comment.size()) + 1);
}

// The order and width of the fields must mirror ReadPCLFontDescriptor. Up to and including the
// name they add up to 64 bytes, the smaller size that BuildPCLFontDescriptor declares.
void WritePCLFontDescriptor(LStream& s, const SPCLFontDescriptor& d)
{
    Put16(s, d.size);
    Put8(s, d.headerFormat);
    Put8(s, d.fontType);
    Put8(s, d.styleHigh);
    Put8(s, 0);
    Put16(s, d.baseline);
    Put16(s, d.cellWidth);
    Put16(s, d.cellHeight);
    Put8(s, d.orientation);
    Put8(s, d.spacing);
    Put16(s, d.symbolSet);
    Put16(s, d.pitch);
    Put16(s, d.height);
    Put16(s, d.xHeight);
    Put8(s, static_cast<uint8_t>(d.widthType));
    Put8(s, d.styleLow);
    Put8(s, static_cast<uint8_t>(d.strokeWeight));
    Put8(s, d.typefaceLow);
    Put8(s, d.typefaceHigh);
    Put8(s, d.serifStyle);
    Put8(s, d.quality);
    Put8(s, d.placement);
    Put8(s, static_cast<uint8_t>(d.underlineDistance));
    Put8(s, d.underlineHeight);
    Put16(s, d.textHeight);
    Put16(s, d.textWidth);
    Put16(s, d.firstCode);
    Put16(s, d.lastCode);
    Put8(s, d.pitchExtended);
    Put8(s, d.heightExtended);
    Put16(s, d.capHeight);
    Put16(s, d.fontNumber[0]);
    Put16(s, d.fontNumber[1]);
    WriteChecked(s, d.name, 16);
    // These four bytes make up the 68-byte form; the test must agree with d.size, which is already
    // written.
    if (d.size > 67)
    {
        Put16(s, d.xResolution);
        Put16(s, d.yResolution);
    }
    if (!d.comment.empty())
    {
        WriteChecked(s, d.comment.data(), static_cast<int32_t>(d.comment.size()));
        Put8(s, 0);
    }
}

void BuildPCLCharDescriptor(CBmpFont& font, const CGlyph& glyph, SPCLCharDescriptor& d)
{
    // Describes one glyph in the form that MakeGlyphFromPCLChar turns back. The offsets follow the
    // orientation, which comes from the same default as the header's.
    d = SPCLCharDescriptor();
    d.format = 4;
    d.descriptorSize = 14;
    d.charClass = 1;
    d.orientation = static_cast<uint8_t>(CSFPConverter::GetHeaderDefaults()[3]);
    // Quarter dots in a signed 16-bit field: advances beyond 8191 pixels are cut to it.
    d.deltaX = static_cast<int16_t>(TruncClamped(GlyphAdvanceReal(glyph, font.GetDimensions()) * 4, -32768, 32767));
    const bool landscape = d.orientation == 1;
    if (glyph.HasBitmap() && glyph.GetWidth() > 0 && glyph.GetHeight() > 0)
    {
        const int32_t w = glyph.GetWidth(), h = glyph.GetHeight();
        if (!landscape)
        {
            d.width = static_cast<uint16_t>(w);
            d.height = static_cast<uint16_t>(h);
            d.leftOffset = glyph.GetXOffset();
            // From the bottom edge to the top: an offset of -4 with a height of 24 gives 20.
            d.topOffset = static_cast<int16_t>(glyph.GetYOffset() + h);
            // Rows are padded to whole bytes, so the data has the length that NeededBytes computes
            // on reading.
            const int32_t rowLength = (w + 7) / 8;
            d.data.resize(static_cast<size_t>(rowLength) * h);
            glyph.CopyBitsTo(d.data.data(), rowLength);
        }
        else
        {
            d.width = static_cast<uint16_t>(h);
            d.height = static_cast<uint16_t>(w);
            // The counterpart of the landscape branch in MakeGlyphFromPCLChar; the two must be
            // changed together.
            d.leftOffset = static_cast<int16_t>(1 - glyph.GetYOffset() - h);
            d.topOffset = static_cast<int16_t>(glyph.GetXOffset() + w - 1);
            uint32_t size = 0;
            uint8_t* bytes = glyph.CopyBitmapBytes(size, 1);
            d.data.assign(bytes, bytes + size);
            // The buffer belongs to this method after the call and is released once its bytes are
            // copied.
            std::free(bytes);
        }
    }
    else
    {
        // A glyph without a bitmap becomes an empty raster as long as its advance, at least one
        // dot, because a zero size is no complete character. The reader sees no ink and makes a
        // glyph without a bitmap again.
        const int32_t advance = std::max<int32_t>(glyph.GetAdvance(), 0);
        const int32_t blankWidth = advance > 0 ? advance : 1;
        if (!landscape)
        {
            d.width = static_cast<uint16_t>(blankWidth);
            d.height = 1;
            d.data.assign(static_cast<size_t>(advance / 8 + 1), 0);
        }
        else
        {
            // Turned by 90 degrees, the blank strip is one dot wide, so each of its rows takes one
            // byte.
            d.width = 1;
            d.height = static_cast<uint16_t>(blankWidth);
            d.data.assign(static_cast<size_t>(blankWidth), 0);
        }
    }
}

// Writes one piece of a character's data. The piece at offset 0 carries the 16-byte descriptor;
// later ones carry two bytes, the second being the continuation flag that ReadPCLCharDescriptor
// tests.
void WritePCLCharacter(LStream& s, const SPCLCharDescriptor& d, int32_t length, int32_t offset)
{
    if (offset == 0)
    {
        // The announced length includes the 16 descriptor bytes written below: 24 bytes of data
        // give ESC (s40W.
        WritePCLEscape(s, "(s", 'W', length + 16);
        Put8(s, d.format);
        Put8(s, 0);
        Put8(s, 14);
        Put8(s, d.charClass);
        Put8(s, d.orientation);
        Put8(s, 0);
        Put16(s, static_cast<uint16_t>(d.leftOffset));
        Put16(s, static_cast<uint16_t>(d.topOffset));
        Put16(s, d.width);
        Put16(s, d.height);
        Put16(s, static_cast<uint16_t>(d.deltaX));
    }
    else
    {
        WritePCLEscape(s, "(s", 'W', length + 2);
        Put8(s, d.format);
        Put8(s, 1);
    }
    if (length > 0)
        WriteChecked(s, d.data.data() + offset, length);
}

void CSFPConverter::WriteFont(LStream& stream, CBmpFont& font, int32_t)
{
    // The format here has one bit per dot. This check and the next stand outside the try block, so
    // they raise no save message and write nothing.
    if (font.GetDepth() > 1)
        ThrowAssert();
    CEncodedGlyphsTable table;
    table.Build(font, true, true, false, false);
    // A negative first code means that the table holds no encoded glyph.
    if (table.GetFirstCode() < 0)
        ThrowAssert();
    try
    {
        SPCLFontDescriptor header;
        int32_t size = 0;
        BuildPCLFontDescriptor(font, header, size);
        // Set after BuildPCLFontDescriptor, which resets the whole descriptor.
        header.firstCode = static_cast<uint16_t>(table.GetFirstCode());
        header.lastCode = static_cast<uint16_t>(table.GetLastCode());
        WritePCLEscape(stream, ")s", 'W', size);
        WritePCLFontDescriptor(stream, header);
        // Marks the glyphs that reach the file, by glyph index rather than code, for the loss
        // report at the end.
        std::vector<bool> written(static_cast<size_t>(std::max(font.GetGlyphCount(), 0)), false);
        for (int32_t code = 0; code <= 255 && code < table.GetEntryCount(); ++code)
        {
            const int32_t g = table.GetGlyphIndex(code);
            CGlyph* glyph = g >= 0 ? font.GetGlyph(g) : nullptr;
            if (!glyph)
                continue;
            written[static_cast<size_t>(g)] = true;
            WritePCLEscape(stream, "*c", 'E', code);
            SPCLCharDescriptor character;
            BuildPCLCharDescriptor(font, *glyph, character);
            const int32_t total = static_cast<int32_t>(character.data.size());
            int32_t offset = 0;
            // The body runs at least once, so the descriptor is written even for a character
            // without data. Long data is split into pieces of at most kSFPMaxPiece bytes, which
            // the reader joins again.
            do
            {
                const int32_t piece = std::min(kSFPMaxPiece, total - offset);
                WritePCLCharacter(stream, character, piece, offset);
                offset += piece;
            } while (offset < total);
        }
        // The file holds the glyphs of codes 0 to 255; the others are named.
        SSaveLosses losses;
        // Counts the glyphs that no code from 0 to 255 reached. They are reported, but the save
        // still succeeds.
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
            if (font.GetGlyph(i) && !written[static_cast<size_t>(i)])
                ++losses.notInSet;
        if (losses.Any())
            ReportError(DescribeSaveLosses(losses, "the font's codes 0 to 255"));
    }
    catch (...)
    {
        ShowError(kStrSFPWriteError);
        // The user has seen the message by now; the throw tells the caller that the save did not
        // finish. ReadFont, by contrast, swallows its errors and returns a partial font.
        throw static_cast<int16_t>(kStatusAbandoned);
    }
}
