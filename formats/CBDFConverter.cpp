/*
 * Reads bitmap fonts from BDF text and writes them back. A reader object lives for one file: each
 * line goes to a header, properties or glyph handler according to its state, flags record which
 * keywords have come, and a negative result is a stop. The rows of a bitmap gather in the reader's
 * own buffer and go to their glyph when it ends, or when another glyph or the font's end comes
 * first. Saving runs the other way through WriteBDF, which changes some of the font's declared
 * fields while it works, puts them back through destructors, and sends its lines through a buffer
 * that must be flushed at the end. Both directions take their settings from one shared options
 * object.
 */
#include "formats/CBDFConverter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyphBatch.h"
#include "bmpfont/CEncodedGlyphsTable.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CUnicodeMap.h"
#include "bmpfont/FontLineExtent.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphNames.h"
#include "bmpfont/XlfdCharset.h"
#include "formats/PropertyText.h"
#include "formats/XCharsetTable.h"
#include "formats/XFontCodes.h"
#include "formats/XTwoByteCharset.h"
#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "core/TextUtilities.h"
#include "pixmap/CPixMap.h"

namespace
{
// Shared by loading and saving: a reader refers to it for the whole file, while a save works on
// its own copy.
SBDFOptions gOptions;

// Reader flags.
constexpr uint32_t kInFont = 0x1;
// The header's order is kept with these flags: SIZE is refused before FONT, and FONTBOUNDINGBOX
// before SIZE.
constexpr uint32_t kSeenFont = 0x2;
constexpr uint32_t kSeenSize = 0x4;
constexpr uint32_t kSeenBounds = 0x8;
constexpr uint32_t kInProperties = 0x10;
// Set by the header handler, or by the glyph handler when a property list stood between the header
// and CHARS.
constexpr uint32_t kSeenChars = 0x20;
// Holds from STARTCHAR to ENDCHAR. The flags of a single glyph that follow are cleared together at
// both keywords, so nothing carries over from one glyph to the next.
constexpr uint32_t kInChar = 0x40;
constexpr uint32_t kSeenEncoding = 0x80;
constexpr uint32_t kSeenSWidth = 0x100;
constexpr uint32_t kSeenDWidth = 0x200;
constexpr uint32_t kSeenBBX = 0x400;
constexpr uint32_t kInBitmap = 0x800;
// Keeps the warning about surplus rows to one for each glyph, however many rows are too many.
constexpr uint32_t kExtraRowsReported = 0x80000000;

// Reader stops.
constexpr int32_t kStopNoStart = -1;
// Read shows the same message for these stops; where a keyword was missing, the warning given by
// Missing has already named it.
constexpr int32_t kStopNoFont = -2;
constexpr int32_t kStopNoSize = -3;
constexpr int32_t kStopNoChars = -5;
constexpr int32_t kStopNoStartChar = -6;
constexpr int32_t kStopNoBBX = -8;
constexpr int32_t kStopUnknown = -100;
// The most memory the glyphs, properties and comments of a font may take
// once read; each line of the file costs what it becomes (a glyph or a
// line of a list takes far more than its few bytes of text).
constexpr uint64_t kMaxFontMemory = uint64_t{256} << 20;
// Flat estimates, not measured sizes. By this one alone a font reaches the limit at 2^28 / 2^8 =
// 1,048,576 glyphs.
constexpr uint64_t kGlyphCost = 256;
// Added to the length of the text, so that empty comment lines count as well.
constexpr uint64_t kCommentCost = 64;

std::string Format1(const char* text, const std::string& value)
{
    std::string out = text;
    const size_t at = out.find('%');
    if (at != std::string::npos)
    {
        size_t end = at + 1;
        while (end < out.size() && std::strchr("ld", out[end]))
            ++end;
        if (end < out.size() && out[end] == 's')
            ++end;
        out.replace(at, end - at, value);
    }
    return out;
}

// The second value goes to the first percent sign left after the first replacement, so a must not
// hold one itself. Missing passes a line number there.
std::string Format2(const char* text, const std::string& a, const std::string& b)
{
    return Format1(Format1(text, a).c_str(), b);
}

// The words of a line, pointing into it; out is reused from line to line.
using Tokens = std::vector<std::string_view>;

// The views stay valid only while the line's buffer does. Runs of blanks and tabs count as one
// separator, so a blank line gives no words.
void SplitTokens(const char* line, Tokens& out)
{
    out.clear();
    const char* p = line;
    while (*p)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        const char* s = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
        out.emplace_back(s, static_cast<size_t>(p - s));
    }
}

// Words are joined by single blanks, so wider gaps and tabs of the original line are not kept.
std::string JoinFrom(const Tokens& tokens, size_t first)
{
    std::string out;
    for (size_t i = first; i < tokens.size(); ++i)
    {
        if (i > first)
            out += ' ';
        out += tokens[i];
    }
    return out;
}

// A signed decimal of a token; false when it holds none. Values beyond 32
// bits are refused rather than wrapped.
bool ParseNumber(const Tokens& t, size_t i, int64_t& value)
{
    if (i >= t.size())
        return false;
    const char* s = t[i].data();
    const char* e = s + t[i].size();
    if (s == e)
        return false;
    // from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
    if (*s == '+')
        ++s;
    // Text after the digits is ignored: "12abc" gives 12. A number outside 32 bits may already
    // have been stored in value when false is returned, so callers must go by the result.
    auto r = std::from_chars(s, e, value);
    return r.ec == std::errc() && value >= INT32_MIN && value <= INT32_MAX;
}

// The fallback serves for a missing word, a word without a number and a number out of range alike.
int32_t NumberOr(const Tokens& t, size_t i, int32_t fallback)
{
    int64_t v = 0;
    return ParseNumber(t, i, v) ? static_cast<int32_t>(v) : fallback;
}


// Reads exactly four digits from position at and leaves value untouched on failure. "00E9" runs
// through 0, 0, 14 and 14 * 16 + 9 = 233.
bool IsUpperHex4(const std::string& s, size_t at, uint16_t& value)
{
    if (at + 4 > s.size())
        return false;
    uint32_t v = 0;
    for (size_t i = at; i < at + 4; ++i)
    {
        const int digit = UpperHexDigit(s[i]);
        if (digit < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(digit);
    }
    value = static_cast<uint16_t>(v);
    return true;
}

// Names written as "name.uniXXXX.uniYYYY" carry the glyph's Unicode values;
// taking them back keeps names from growing at every save.
void TakeUnicodeSuffixes(CGlyph& glyph)
{
    const char* raw = glyph.GetRawName();
    if (!raw)
        return;
    const size_t length = std::strlen(raw);
    // A suffix is eight characters, ".uni" and four digits. This test on the raw name spares
    // ordinary names the string and the vector below.
    if (length < 8 || std::memcmp(raw + length - 8, ".uni", 4) != 0)
        return;
    std::string name = raw;
    std::vector<uint16_t> values;
    while (name.size() >= 8 && name.compare(name.size() - 8, 4, ".uni") == 0)
    {
        uint16_t v = 0;
        // 0xFFFF means "no value" elsewhere in the reader, so it is not taken as one.
        if (!IsUpperHex4(name, name.size() - 4, v) || v == 0xFFFF)
            break;
        // Suffixes come off the end of the name, so each goes to the front to restore the written
        // order: "A.uni0041.uni0391" yields 0391, then 0041, and ends as 0041, 0391.
        values.insert(values.begin(), v);
        name.resize(name.size() - 8);
    }
    if (values.empty())
        return;
    // Only the writer's own suffixes: ascending values that include the encoded one.
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] <= values[i - 1])
            return;
    // Relies on ENCODING having been handled before: a value it gave must be among the suffixes,
    // otherwise the name is left whole.
    if (glyph.HasUnicode() && std::find(values.begin(), values.end(), glyph.GetFirstUnicode()) == values.end())
        return;
    // A name made of suffixes alone belonged to a glyph without a name, which becomes unnamed
    // again.
    glyph.SetName(name.empty() ? nullptr : name.c_str());
    for (uint16_t v : values)
        glyph.AddUnicode(v);
}

// The state of one file being read; an instance serves a single call of Read. The font is owned
// here until Read releases it, while mGlyph merely points at a glyph the font already owns.
class CBDFReader
{
public:
    // Keeps references to the converter and the options, which must outlive the reader. The bitmap
    // limit follows from two hexadecimal digits to a byte, plus a margin: a stream of 100,000
    // bytes allows 50,000 + 65,536 = 115,536 bitmap bytes. A negative length counts as zero.
    CBDFReader(CBDFConverter& converter, const SBDFOptions& options, int64_t streamLength)
        : mConverter(converter), mOptions(options),
          mBitmapLimit(static_cast<uint64_t>(streamLength > 0 ? streamLength : 0) / 2 + 65536),
          mStreamLength(streamLength > 0 ? streamLength : 0)
    {
    }

    // The caller owns the returned font; null means the file was not read.
    CBmpFont* Read(LStream& stream);
    // Lets ReadFont name the line when an exception has ended the reading.
    int32_t LineNumber() const { return mLineNumber; }

private:
    enum Handler
    {
        kHeader,
        kProperties,
        kGlyphs
    };

    int32_t Line(char* line, int32_t length, int32_t lineNumber);
    int32_t HeaderLine(const char* line, const Tokens& t);
    int32_t PropertyLine(const char* line, const Tokens& t);
    int32_t GlyphLine(const char* line, const Tokens& t);
    // Only warns. Its callers return their own stop code afterwards, which is what ends the
    // reading.
    int32_t Missing(const char* keyword)
    {
        Warn(Format2("[line %ld] Missing \"%s\" line.", std::to_string(mLineNumber), keyword));
        return 0;
    }
    void Warn(const std::string& text) { mConverter.ReportError(text); }
    // The text starts at the ninth character, after the keyword and one blank: "COMMENT abc" keeps
    // "abc", and a bare keyword keeps an empty line.
    void AddComment(const char* line)
    {
        const char* text = std::strlen(line) > 8 ? line + 8 : "";
        mFont->GetComments().AddLine(text);
        mCommentBytes += kCommentCost + std::strlen(text);
    }
    // What the glyphs, properties and comments read so far take.
    uint64_t MemoryInUse() const
    {
        // Worked out afresh for each line of the file, so it has to stay cheap. It needs mFont to
        // be set.
        return static_cast<uint64_t>(mFont->GetGlyphCount()) * kGlyphCost + mFont->GetProperties().GetBytes() +
               mCommentBytes;
    }
    CGlyph* LastGlyph() const { return mGlyph; }
    void PrepareCodePage();
    void StartGlyphs(int32_t count);
    int32_t RowLine(std::string_view row);
    void PutRows(bool trim);
    void EndGlyph();

    CBDFConverter& mConverter;
    const SBDFOptions& mOptions;
    std::unique_ptr<CBmpFont> mFont;
    Handler mHandler = kHeader;
    uint32_t mFlags = 0;
    int32_t mLineNumber = 0;
    // Width, height, x offset and y offset of FONTBOUNDINGBOX, kept because ENDFONT may need them
    // for the average width.
    int16_t mBox[4] = {0, 0, 0, 0};
    int32_t mRow = 0;
    // Filled by PrepareCodePage, which must have run before this is dereferenced.
    std::optional<CXFontCodes> mCodes;
    bool mCodePageReady = false;
    uint64_t mBitmapLimit;
    // The running total over all glyphs so far, counted from their declared sizes and held against
    // mBitmapLimit.
    uint64_t mBitmapBytes = 0;
    uint64_t mCommentBytes = 0;
    CPixMap mWork;
    Tokens mTokens;
    int64_t mStreamLength;
    // The glyphs and their bitmaps come from one arena, sized by the count of CHARS.
    std::optional<CGlyphBatch> mBatch;
    CGlyph* mGlyph = nullptr; // the last glyph begun
    // The rows of the glyph being read, given to it (trimmed to its ink) at its end.
    std::vector<uint8_t> mRows;
    // Bytes from one row to the next in mRows, which can exceed what the file gives for a row.
    uint32_t mRowBytes = 0;
    uint16_t mRowsDepth = 0;
    // True from BITMAP until PutRows has run. It lets PutRows be called at every point where a
    // glyph may end without giving the rows twice.
    bool mRowsPending = false;
};

CBmpFont* CBDFReader::Read(LStream& stream)
{
    int32_t lines = 0;
    const int32_t result = ReadStreamLines(
        stream, [this](char* line, int32_t length, int32_t number) { return Line(line, length, number); }, &lines);
    // The failing line never reached Line, so mLineNumber still names the one before it and one is
    // added for the message.
    if (result == kErrRead && mFont)
    {
        // A line longer than the line buffer.
        ShowMessageBox(0, Format1("An error occured during loading (line %d).", std::to_string(mLineNumber + 1)),
                       kStrCaption, kMbIconStop);
        mConverter.NoteFailureShown();
        return nullptr;
    }
    // Without a STARTFONT line there is no font; no message is shown here, and the converter is
    // not told that one was.
    if (!mFont)
        return nullptr;
    if (result < 0)
    {
        ShowMessageBox(0, Format1("An error occured during loading (line %d).", std::to_string(mLineNumber)),
                       kStrCaption, kMbIconStop);
        mConverter.NoteFailureShown();
        return nullptr;
    }
    // Only ENDFONT clears this flag, so a flag still set means the lines ran out first.
    if (mFlags & kInFont)
    {
        // A file cut short: one message, with the line (no second report in the error window).
        ShowMessageBox(0, Format1("An error occured during loading (line %d).", std::to_string(mLineNumber)),
                       kStrCaption, kMbIconStop);
        mConverter.NoteFailureShown();
        return nullptr;
    }
    PutRows(false); // a glyph after ENDFONT that was not ended
    CBmpFont& font = *mFont;
    // A font without an ENCODING line has not prepared its codes yet, and mCodes is dereferenced
    // just below.
    PrepareCodePage();
    font.ApplyDeferredKerning();
    SFontNamingInfo& naming = font.GetNaming();
    if (!naming.codePage)
    {
        // The set the font is read in.
        const std::string& registry = mCodes->Registry();
        // Registry and encoding are joined by a dash, "ISO8859" and "1" to "ISO8859-1". With
        // neither given the set is named "MacOS Roman".
        std::string name = registry.empty() ? std::string("MacOS Roman") : registry;
        if (!mCodes->Encoding().empty())
            name += "-" + mCodes->Encoding();
        naming.SetCodePageByName(name.c_str(), true);
    }
    CStyleInfo& style = font.GetStyle();
    // A sum of two styles: 2 for a slant of 1 to 4, and 1 for bold, so a bold slanted font gets 3.
    int32_t mac = (style.SLANT >= 1 && style.SLANT <= 4) ? 2 : 0;
    if (EqualsAsciiNoCase(style.WEIGHT_NAME, "bold"))
        mac += 1;
    style.MAC_FONT_STYLE = mac;
    return mFont.release();
}

int32_t CBDFReader::Line(char* line, int32_t length, int32_t lineNumber)
{
    // Stored before anything can fail, so that every message and warning below names this line.
    mLineNumber = lineNumber;
    // Tested before the line is handled, so the font can pass the limit by what one line adds, and
    // the line after that stops the reading.
    if (mFont && MemoryInUse() > kMaxFontMemory)
    {
        Warn("[line " + std::to_string(lineNumber) + "] The font's glyphs, properties and comments take more than " +
             std::to_string(kMaxFontMemory >> 20) + " MB: the rest of the file was not read.");
        return kStopUnknown;
    }
    if (mHandler == kGlyphs && (mFlags & kInBitmap) && (mFlags & kInChar) && (mFlags & kSeenChars))
    {
        // The many rows of a bitmap go without splitting the line into words.
        const char* s = line;
        // Scanning ends at the given length or at a terminating zero, whichever comes first, and
        // only the first word of the line is used.
        const char* end = line + length;
        while (s < end && (*s == ' ' || *s == '\t'))
            ++s;
        const char* e = s;
        while (e < end && *e && *e != ' ' && *e != '\t')
            ++e;
        if (s == e)
            return 0;
        const std::string_view key(s, static_cast<size_t>(e - s));
        // These five keywords are honoured by GlyphLine even inside a bitmap. Any other word here
        // is taken as a row of pixels, other keywords included.
        if (key != "COMMENT" && key != "ENDFONT" && key != "ENDCHAR" && key != "STARTCHAR" && key != "ENCODING")
            return RowLine(key);
    }
    // The member vector is used so that its storage serves line after line; the views in it end
    // with the line.
    Tokens& t = mTokens;
    SplitTokens(line, t);
    if (t.empty())
        return 0;
    switch (mHandler)
    {
    case kHeader: return HeaderLine(line, t);
    case kProperties: return PropertyLine(line, t);
    default: return GlyphLine(line, t);
    }
}

int32_t CBDFReader::HeaderLine(const char* line, const Tokens& t)
{
    const std::string_view key = t[0];
    if (key == "COMMENT")
    {
        // A comment before STARTFONT is dropped, since there is no font yet to hold it.
        if (mOptions.keepComments && mFont)
            AddComment(line);
        return 0;
    }
    if (!mFont)
    {
        if (key != "STARTFONT")
            return kStopNoStart;
        mFont = std::make_unique<CBmpFont>();
        // One bit a pixel holds unless SIZE or GREYLEVELS gives another depth.
        mFont->SetDepth(1);
        mFont->GetStyle().SPACING = mOptions.defaultSpacing;
        mFlags |= kInFont;
        return 0;
    }
    CFontDimensions& dims = mFont->GetDimensions();
    // The count on this line is not used; the list runs until ENDPROPERTIES.
    if (key == "STARTPROPERTIES")
    {
        mFlags |= kInProperties;
        mHandler = kProperties;
        return 0;
    }
    if (key == "FONTBOUNDINGBOX")
    {
        if (!(mFlags & kSeenSize))
            {
            Missing("SIZE");
            return kStopNoSize;
        }
        // Missing or malformed numbers count as zero here, unlike in a glyph's BBX, where they
        // stop the reading.
        for (int i = 0; i < 4; ++i)
            mBox[i] = static_cast<int16_t>(NumberOr(t, static_cast<size_t>(i) + 1, 0));
        // The box's y offset is its lower edge relative to the baseline. "8 16 0 -4" gives an
        // ascent of 16 - 4 = 12 and a descent of 4.
        dims.FONT_ASCENT = mBox[1] + mBox[3];
        dims.FONT_DESCENT = -mBox[3];
        mFlags |= kSeenBounds;
        return 0;
    }
    if (key == "FONT")
    {
        mFont->GetFormat().xlfdName = JoinFrom(t, 1);
        // Works from the name just stored, and replaces the default spacing set at STARTFONT where
        // the name gives a known one.
        SetSpacingFromXlfd(*mFont, mOptions);
        mFlags |= kSeenFont;
        return 0;
    }
    if (key == "SIZE")
    {
        if (!(mFlags & kSeenFont))
            {
            Missing("FONT");
            return kStopNoFont;
        }
        const int32_t points = NumberOr(t, 1, 0);
        // A resolution that is missing or unreadable becomes 72 dots per inch.
        dims.SetResolution(static_cast<int16_t>(NumberOr(t, 2, 72)), static_cast<int16_t>(NumberOr(t, 3, 72)));
        dims.SetPointSize(static_cast<int16_t>(points), -1);
        if (t.size() > 4)
        {
            // An optional fourth number is the depth in bits. Anything but these six powers of two
            // stops the reading, since the row handling is built on them.
            const int32_t depth = NumberOr(t, 4, 0);
            if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 32)
                return kStopUnknown;
            mFont->SetDepth(static_cast<uint16_t>(depth));
        }
        mFlags |= kSeenSize;
        return 0;
    }
    if (key == "CHARS")
    {
        // A font without properties comes here and goes straight to its glyphs; one with
        // properties has its CHARS line handled by GlyphLine.
        mFlags |= kSeenChars;
        StartGlyphs(NumberOr(t, 1, 0));
        mHandler = kGlyphs;
        return 0;
    }
    if (key == "GREYLEVELS")
    {
        const int32_t n = NumberOr(t, 1, 0);
        // The number of levels becomes bits a pixel: 4 gives 2, 16 gives 4, 256 gives 8, and any
        // other number gives 1.
        mFont->SetDepth(n == 4 ? 2 : n == 16 ? 4 : n == 256 ? 8 : 1);
        return 0;
    }
    // Keywords of the format that the font model has no place for.
    if (key == "CONTENTVERSION" || key == "METRICSSET" || key == "SWIDTH" || key == "DWIDTH" || key == "SWIDTH1" ||
        key == "DWIDTH1" || key == "VVECTOR")
        return 0;
    return kStopUnknown;
}

int32_t CBDFReader::PropertyLine(const char* line, const Tokens& t)
{
    if (t[0] == "ENDPROPERTIES")
    {
        mFlags &= ~kInProperties;
        // The header handler is not returned to: after the properties, GlyphLine accepts nothing
        // but comments until CHARS has come.
        mHandler = kGlyphs;
        return 0;
    }
    // Ranges in the file are not kept as properties; BuildGlyphRanges makes them anew from the
    // glyphs when a save asks for them.
    if (t[0].starts_with("_XFREE86_GLYPH_RANGES"))
        return 0;
    mFont->GetProperties().AddPropertyLine(line);
    return 0;
}

// The font's codes are of the set its XLFD name gives, where the program
// knows that set, else of the one its properties give (XCharsetInUse).
// Codes of a known single-byte character set go through its code page,
// those of a known two-byte set through its table (none where the value lies
// beyond 16 bits), those of a Unicode font are values. In a set the program
// does not know, a glyph gets a value only where that is certain, and the
// user is told once. Every glyph keeps its code as well.
void CBDFReader::PrepareCodePage()
{
    // The first call decides for the whole file. It comes with the first ENCODING line, when the
    // name and the properties that determine the set have been read, or from Read if there was
    // none.
    if (mCodePageReady)
        return;
    mCodePageReady = true;
    mCodes.emplace(*mFont);
    if (const CCodePage* page = mCodes->Page())
        mFont->GetNaming().SetCodePageByName(page->Name(), true);
    if (const std::string notice = UnknownXCharsetMessage(*mCodes); !notice.empty())
        Warn(notice);
}

void CBDFReader::StartGlyphs(int32_t count)
{
    // A count outside 1 to 65535 reserves nothing; glyphs are still appended one by one.
    if (count > 0 && count < 65536)
        mFont->GetGlyphs().Reserve(count);
    if (mBatch)
        return;
    // A glyph takes at least a STARTCHAR and an ENDCHAR line.
    const int64_t most = mStreamLength / 16 + 1;
    // The declared count is held to what the stream could contain, at sixteen bytes a glyph, but
    // to no less than 256. With 80,000 bytes the ceiling is 5001: a count of 1,000,000 is cut to
    // 5001, and a count of 10 is raised to 256.
    const int64_t expected = std::clamp<int64_t>(count, 256, std::max<int64_t>(most, 256));
    mBatch.emplace(CGlyphBatch::EstimateBytes(static_cast<size_t>(expected), 16));
}

// A row of the bitmap being read.
int32_t CBDFReader::RowLine(std::string_view row)
{
    CGlyph* g = LastGlyph();
    if (!g)
        return kStopUnknown;
    // A glyph with fewer rows than its height is accepted; the rest of the buffer keeps the white
    // it was filled with.
    if (mRow < g->GetHeight())
    {
        // The buffer is empty for a glyph of zero width. Its rows are still counted, so that
        // surplus ones are noticed.
        if (!mRows.empty())
            ParseHexRow(row.data(), row.size(), mRows.data() + static_cast<size_t>(mRow) * mRowBytes, mRowsDepth,
                        mRowBytes);
        ++mRow;
    }
    else if (!(mFlags & kExtraRowsReported))
    {
        // The number in the message counts from zero, the glyph being read being the last one
        // appended.
        Warn(Format1("Glyph %ld: extra rows removed.", std::to_string(mFont->GetGlyphCount() - 1)));
        mFlags |= kExtraRowsReported;
    }
    return 0;
}

// Gives the rows read to their glyph, trimmed to the ink when asked (the
// bitmap then takes the ink's box).
void CBDFReader::PutRows(bool trim)
{
    if (!mRowsPending)
        return;
    mRowsPending = false;
    CGlyph* g = LastGlyph();
    if (!g)
        return;
    const uint32_t width = g->GetWidth(), height = g->GetHeight();
    // A glyph without any pixel takes only the depth and gets no bitmap.
    if (mRows.empty())
    {
        g->SetDepth(mRowsDepth);
        return;
    }
    SGlyphBox box{static_cast<int16_t>(width), static_cast<int16_t>(height), g->GetXOffset(), g->GetYOffset()};
    CBlockArena* arena = g->GetArena();
    // One-bit rows are trimmed while they are handed over. The other depths are stored whole first
    // and then trimmed with the help of the work pixmap.
    if (trim && mRowsDepth == 1)
    {
        g->SetOneBitRowsTrimmed(box, mRowBytes, mRows.data(), arena);
        return;
    }
    g->SetBitmapRows(box, mRowsDepth, static_cast<uint16_t>(mRowBytes), mRows.data(),
                     static_cast<uint32_t>(mRows.size()), 0, arena);
    if (trim)
    {
        mFont->SetupPixMap(mWork);
        g->TrimBitmap(mWork);
    }
}

// Runs at ENDCHAR, when the name and the value from ENCODING are both known; TakeUnicodeSuffixes
// compares the two.
void CBDFReader::EndGlyph()
{
    CGlyph* g = LastGlyph();
    if (!g)
        return;
    TakeUnicodeSuffixes(*g);
    PutRows(true);
}

int32_t CBDFReader::GlyphLine(const char* line, const Tokens& t)
{
    const std::string_view key = t[0];
    if (key == "COMMENT")
    {
        AddComment(line);
        return 0;
    }
    // Reached in this state only when properties came before the glyphs: the first line that is
    // not a comment must then be CHARS.
    if (!(mFlags & kSeenChars))
    {
        if (key != "CHARS")
            {
            Missing("CHARS");
            return kStopNoChars;
        }
        mFlags |= kSeenChars;
        StartGlyphs(NumberOr(t, 1, 0));
        return 0;
    }
    if (key == "ENDFONT")
    {
        PutRows(false);
        mFlags &= ~kInFont;
        const CStyleInfo& style = mFont->GetStyle();
        CFontDimensions& dims = mFont->GetDimensions();
        // A fixed-pitch font (16 or 32) that gave no average width takes it from the bounding box,
        // in tenths of a pixel: width 8 with x offset 0 gives 80.
        if ((style.SPACING == 16 || style.SPACING == 32) && dims.AVERAGE_WIDTH == 0)
            dims.AVERAGE_WIDTH = (mBox[0] + mBox[2]) * 10;
        return 0;
    }
    if (key == "ENDCHAR")
    {
        // An ENDCHAR without a glyph open is let pass and changes nothing but flags.
        if (mFlags & kInChar)
            EndGlyph();
        mFlags &= ~(kInChar | kSeenEncoding | kSeenSWidth | kSeenDWidth | kSeenBBX | kInBitmap | kExtraRowsReported);
        return 0;
    }
    if (key == "STARTCHAR")
    {
        PutRows(false); // a glyph without ENDCHAR keeps its rows as they are
        if (!mBatch)
            StartGlyphs(0);
        std::unique_ptr<CGlyph> glyph(mBatch->NewGlyph());
        if (t.size() == 2)
            mBatch->SetName(*glyph, t[1].data(), t[1].size());
        else if (t.size() > 2)
        {
            const std::string name = JoinFrom(t, 1);
            mBatch->SetName(*glyph, name.data(), name.size());
        }
        // The pointer is taken before ownership goes to the font, which keeps the glyph from then
        // on.
        mGlyph = glyph.get();
        mFont->AppendGlyph(glyph.release());
        // Clears the flags of the previous glyph here too, because it may have had no ENDCHAR.
        mFlags = (mFlags & ~(kSeenEncoding | kSeenSWidth | kSeenDWidth | kSeenBBX | kInBitmap | kExtraRowsReported)) |
                 kInChar;
        return 0;
    }
    if (key == "ENCODING")
    {
        if (!(mFlags & kInChar))
            {
            Missing("STARTCHAR");
            return kStopNoStartChar;
        }
        CGlyph* g = LastGlyph();
        if (!g)
            return kStopUnknown;
        int64_t code = -1;
        // Only the first number counts, so "-1 65" is read as -1. A line without a number stops
        // the reading.
        if (!ParseNumber(t, 1, code))
            return kStopUnknown;
        // Must come before mCodes is used below; after the first glyph it returns at once.
        PrepareCodePage();
        g->SetCode(code);
        const char* name = g->GetRawName();
        // The name goes along with the code because it can help to settle the value. 0xFFFF means
        // none was found, and the glyph then keeps its code alone.
        const uint16_t u = mCodes->GlyphModelValue(code, name ? std::string_view(name) : std::string_view());
        if (u != 0xFFFF)
            g->AddUnicode(u);
        mFlags |= kSeenEncoding;
        return 0;
    }
    // Everything below describes an open glyph, so any keyword between glyphs that was not handled
    // above ends the reading.
    if (!(mFlags & kInChar))
        return kStopUnknown;
    CGlyph* g = LastGlyph();
    if (!g)
        return kStopUnknown;
    if (mFlags & kInBitmap)
        return RowLine(t[0]);
    if (key == "SWIDTH")
    {
        const int32_t sw = NumberOr(t, 1, 0);
        // The two widths may come in either order. An advance already given by DWIDTH is kept;
        // otherwise one is worked out from the scalable width and stands until DWIDTH replaces it.
        const int32_t dw = (mFlags & kSeenDWidth) ? g->GetAdvance()
                                                  : mFont->GetDimensions().ScalableToPixels(sw, true);
        g->SetWidths(static_cast<int16_t>(sw), static_cast<int16_t>(dw));
        mFlags |= kSeenSWidth;
        return 0;
    }
    if (key == "DWIDTH")
    {
        const int32_t dw = NumberOr(t, 1, 0);
        // After SWIDTH the scalable width is handed back unchanged, so that setting the advance
        // does not lose it.
        if (mFlags & kSeenSWidth)
            g->SetWidths(g->GetScalableWidth(), static_cast<int16_t>(dw));
        else
            g->SetAdvance(*mFont, dw);
        mFlags |= kSeenDWidth;
        return 0;
    }
    if (key == "SWIDTH1" || key == "DWIDTH1" || key == "VVECTOR")
        return 0; // vertical metrics: no place in the font model
    if (key == "BBX")
    {
        // All four numbers are required and checked as 64-bit values before they are narrowed,
        // since the casts below would wrap silently.
        int64_t v[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < 4; ++i)
            if (!ParseNumber(t, i + 1, v[i]))
                return kStopUnknown;
        if (v[0] < 0 || v[0] > 0xFFFF || v[1] < 0 || v[1] > 0xFFFF || v[2] < -32768 || v[2] > 32767 ||
            v[3] < -32768 || v[3] > 32767)
            return kStopUnknown;
        // The glyph's top (offset plus height) must fit 16 bits too.
        if (v[3] + v[1] > 32767)
            return kStopUnknown;
        // The third argument is the upper edge, not the y offset of the file: "8 16 0 -4" passes
        // 12.
        g->SetBBox(static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<int16_t>(v[3] + v[1]),
                   static_cast<int16_t>(v[2]));
        // Without a DWIDTH so far the bitmap's width stands in for the advance; a later DWIDTH
        // replaces it.
        if (!(mFlags & kSeenDWidth))
            g->SetAdvance(*mFont, static_cast<double>(v[0]));
        mFlags |= kSeenBBX;
        return 0;
    }
    if (key == "BITMAP" || key == "LEVELMAP")
    {
        // The size must be known here, as the row buffer is laid out from it.
        if (!(mFlags & kSeenBBX))
            {
            Missing("BBX");
            return kStopNoBBX;
        }
        const uint32_t depth = mFont->GetDepth() ? mFont->GetDepth() : 1;
        // Every bitmap byte needs two hexadecimal digits of the file.
        mBitmapBytes += static_cast<uint64_t>(g->GetHeight()) * ((static_cast<uint64_t>(g->GetWidth()) * depth + 7) / 8);
        // Tested before the buffer is made, so that a short file cannot declare huge glyphs. A
        // one-bit glyph of 16 by 16 adds 16 * 2 = 32 bytes to the total.
        if (mBitmapBytes > mBitmapLimit)
            return kStopUnknown;
        // The rows are read into the reader's buffer, white until given.
        const uint32_t rowBytes = GlyphRowBytes(depth * g->GetWidth());
        // PutRows passes the row length on as 16 bits. The exception ends in ReadFont, which
        // reports the line.
        if (rowBytes > 0x7FFF)
            ThrowAssert();
        mRowBytes = rowBytes;
        mRowsDepth = static_cast<uint16_t>(depth);
        // The vector is reused and resizing keeps the old bytes, so the fill that follows is
        // needed to clear the rows of the previous glyph.
        mRows.resize(static_cast<size_t>(rowBytes) * g->GetHeight());
        if (!mRows.empty())
            FillWithWhite(static_cast<uint32_t>(mRows.size()), static_cast<int>(depth), mRows.data());
        mRowsPending = true;
        mRow = 0;
        mFlags |= kInBitmap;
        return 0;
    }
    return kStopUnknown;
}

// ---- writing

void AppendNumber(std::string& out, int64_t v)
{
    // The longest 64-bit value takes 20 characters with its sign. to_chars writes no terminating
    // zero, hence the append up to its end pointer.
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

// Collects the lines of a file and writes them in blocks. Nothing is written on destruction, so
// Flush must be called after the last line. The line end is kept as a pointer and must outlive the
// writer.
class CBDFWriter
{
public:
    CBDFWriter(LStream& stream, const char* lineEnd) : mStream(stream), mEnd(lineEnd) { mBuffer.reserve(64000); }

    // A text's line breaks become blanks: every keyword, property and
    // comment stays on its own line.
    void Line(const std::string& text)
    {
        mBuffer += SingleLineText(text);
        mBuffer += mEnd;
        // Flushing at half the reserved size leaves room for ordinary lines to be added without
        // the buffer growing.
        if (mBuffer.size() > 32000)
            Flush();
    }
    // Adds the text as it stands, so the caller supplies the line end, and does not flush by
    // itself.
    void Raw(const std::string& text) { mBuffer += text; }
    void Flush()
    {
        WriteChecked(mStream, mBuffer.data(), static_cast<int32_t>(mBuffer.size()));
        mBuffer.clear();
    }

private:
    LStream& mStream;
    const char* mEnd;
    std::string mBuffer;
};

// Builds a keyword line, such as "BBX 8 16 0 -4" from the key and four values.
std::string Numbers(const char* key, std::initializer_list<int64_t> values)
{
    std::string s = key;
    for (int64_t v : values)
    {
        s += ' ';
        AppendNumber(s, v);
    }
    return s;
}

// One pixel of a packed row (1 to 8 bits MSB first, 16 and 32 bits little-endian).
uint32_t GetPixel(const uint8_t* row, uint32_t x, uint32_t depth)
{
    switch (depth)
    {
    case 16: return static_cast<uint32_t>(row[2 * x]) | (static_cast<uint32_t>(row[2 * x + 1]) << 8);
    case 32:
        return static_cast<uint32_t>(row[4 * x]) | (static_cast<uint32_t>(row[4 * x + 1]) << 8) |
               (static_cast<uint32_t>(row[4 * x + 2]) << 16) | (static_cast<uint32_t>(row[4 * x + 3]) << 24);
    default:
    {
        // Depths of 1, 2, 4 and 8 divide a byte evenly, so no pixel spans two bytes. At depth 2,
        // pixel 3 starts at bit 6 and needs a shift of 8 - 2 - 6 = 0.
        const uint32_t bit = x * depth;
        const uint32_t shift = 8 - depth - (bit % 8);
        return (row[bit / 8] >> shift) & ((1u << depth) - 1);
    }
    }
}

// The counterpart of GetPixel, with the same layout for each depth. Below 16 bits the neighbouring
// pixels in the byte are preserved.
void SetPixel(uint8_t* row, uint32_t x, uint32_t depth, uint32_t v)
{
    switch (depth)
    {
    case 16:
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        return;
    case 32:
        for (int i = 0; i < 4; ++i)
            row[4 * x + static_cast<uint32_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        return;
    default:
    {
        const uint32_t bit = x * depth;
        const uint32_t shift = 8 - depth - (bit % 8);
        // At depth 4, pixel 1 has shift 0 and mask 0x0F, so the upper half of the byte stays as it
        // was.
        const uint32_t mask = ((1u << depth) - 1) << shift;
        row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((v << shift) & mask));
        return;
    }
    }
}

std::string GlyphName(const CGlyph& g, int32_t index)
{
    // A named glyph keeps its name. Values beyond the one ENCODING holds are
    // kept as ".uniXXXX" endings of the name (the reader takes them back); an
    // unnamed glyph is named after its values.
    if (g.GetRawName() && *g.GetRawName() && g.GetUnicodes().GetCount() <= 1)
        return g.GetRawName();
    // Every value is written, the encoded one included, because TakeUnicodeSuffixes looks for it
    // among them. "A" with 0041 and 0391 becomes "A.uni0041.uni0391"; an unnamed glyph with 0041
    // becomes ".uni0041".
    std::string name = g.GetRawName() ? g.GetRawName() : "";
    static const char kHex[] = "0123456789ABCDEF";
    const SUnicodeList& values = g.GetUnicodes();
    for (int32_t k = 0; k < values.GetCount(); ++k)
    {
        const uint16_t v = values.GetAt(k);
        name += ".uni";
        for (int s = 12; s >= 0; s -= 4)
            name += kHex[(v >> s) & 15];
    }
    if (name.empty())
    {
        // A glyph without name and value still needs a name in the file.
        name = "char";
        // The index makes the name, such as "char12" for the glyph at index 12.
        AppendNumber(name, index);
    }
    return name;
}
} // namespace

void SetBDFOptions(const SBDFOptions& options) { gOptions = options; }
const SBDFOptions& GetBDFOptions() { return gOptions; }

// Any option other than 2 and 3 gives a line feed. The results are string literals, so a writer
// may hold on to the pointer.
const char* BDFLineTerminator(int32_t option)
{
    switch (option)
    {
    case 1: return "\n";
    case 3: return "\r";
    case 2: return "\r\n";
    default: return "\n";
    }
}

namespace
{
// The positions of the fourteen dashes of a fifteen-field XLFD name; empty
// for any other name.
std::vector<size_t> XlfdDashes(const std::string& xlfd)
{
    // A full name starts with a dash, so its fourteen dashes introduce fourteen fields, and the
    // empty text before the first makes the fifteenth.
    std::vector<size_t> dashes;
    for (size_t i = 0; i < xlfd.size(); ++i)
        if (xlfd[i] == '-')
            dashes.push_back(i);
    if (dashes.size() != 14)
        dashes.clear();
    return dashes;
}
} // namespace

// Field n lies between dash n and the next, or the end of the name for field 14; "-a-b-..." has
// "a" as field 1. An empty result means either an empty field or a name that is not complete.
std::string XlfdField(const std::string& xlfd, int32_t field)
{
    const std::vector<size_t> dashes = XlfdDashes(xlfd);
    if (dashes.empty() || field < 1 || field > 14)
        return {};
    const size_t from = dashes[static_cast<size_t>(field) - 1] + 1;
    const size_t to = field < 14 ? dashes[static_cast<size_t>(field)] : xlfd.size();
    return xlfd.substr(from, to - from);
}

std::string XlfdWithField(const std::string& xlfd, int32_t field, const std::string& value)
{
    const std::vector<size_t> dashes = XlfdDashes(xlfd);
    // A dash inside the value would shift all later fields, so the name is returned unchanged, as
    // it is for an incomplete name or a field out of range.
    if (dashes.empty() || field < 1 || field > 14 || value.find('-') != std::string::npos)
        return xlfd;
    const size_t from = dashes[static_cast<size_t>(field) - 1] + 1;
    const size_t to = field < 14 ? dashes[static_cast<size_t>(field)] : xlfd.size();
    return xlfd.substr(0, from) + value + xlfd.substr(to);
}

std::string XlfdWithSpacing(const std::string& xlfd, char spacing)
{
    // The spacing field is the twelfth of fifteen.
    return XlfdWithField(xlfd, 11, std::string(1, spacing));
}

int32_t XlfdAverageWidth(const CBmpFont& font)
{
    // The mean of the absolute advances, in tenths of a pixel, rounded.
    const int32_t n = font.GetGlyphCount();
    int64_t sum = 0, count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (const CGlyph* g = font.GetGlyph(i))
        {
            // Absolute values keep glyphs with negative advances from cancelling out others.
            sum += std::abs(static_cast<int64_t>(g->GetAdvance()));
            ++count;
        }
    // Half the count is added before dividing so that the result is rounded: advances of 7, 8 and
    // 8 give (230 + 1) / 3 = 77. A font without glyphs gives 0.
    return count ? static_cast<int32_t>((sum * 10 + count / 2) / count) : 0;
}

// Meant for 16-bit pixels of five bits a colour and for 32-bit pixels of eight. The result is one
// byte a pixel with no padding, so its row length is the width.
void GreyLevels(const uint8_t* rows, uint32_t rowBytes, uint32_t width, uint32_t height, uint32_t depth,
                std::vector<uint8_t>& out)
{
    // The darkness of each pixel (0 white, 255 black) from its luminance.
    out.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t v = GetPixel(rows + static_cast<size_t>(y) * rowBytes, x, depth);
            uint32_t r, g, b;
            if (depth == 16)
            {
                // Five bits are stretched to the full range: 31 becomes 255 and 16 becomes 131.
                r = ((v >> 10) & 31) * 255 / 31;
                g = ((v >> 5) & 31) * 255 / 31;
                b = (v & 31) * 255 / 31;
            }
            else
            {
                r = (v >> 16) & 255;
                g = (v >> 8) & 255;
                b = v & 255;
            }
            // The weights add up to 1000 and the 500 rounds. Pure red gives (299 * 255 + 500) /
            // 1000 = 76, hence a darkness of 179, and white gives 0.
            const uint32_t luminance = (299 * r + 587 * g + 114 * b + 500) / 1000;
            out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(255 - luminance);
        }
}

void SetSpacingFromXlfd(CBmpFont& font, const SBDFOptions& options)
{
    CStyleInfo& style = font.GetStyle();
    style.SPACING = options.defaultSpacing;
    const std::string& xlfd = font.GetFormat().xlfdName;
    if (xlfd.empty())
        return;
    // Only the first 128 characters are split, so a longer name may lose fields and then fails the
    // count below, leaving the default spacing.
    const std::string head = xlfd.substr(0, 128);
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t dash = head.find('-', start);
        // Empty fields are kept, as positions matter; the text before the leading dash is field 0,
        // which makes index 11 here the same field as in XlfdField.
        fields.push_back(head.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    if (fields.size() != 15)
        return;
    const std::string& spacing = fields[11];
    // The spacing values are 32 for C, 16 for M and 8 for P. Any other letter leaves the default.
    if (spacing == "C" || spacing == "c")
        style.SPACING = 32;
    else if (spacing == "M" || spacing == "m")
        style.SPACING = 16;
    else if (spacing == "P" || spacing == "p")
        style.SPACING = 8;
}

// Writes runs of present values as first_last and single ones alone, in decimal: 32 to 126 and 160
// give "32_126 160". 0xFFFF is left out.
std::vector<std::string> BuildGlyphRanges(const std::vector<bool>& present)
{
    std::vector<std::string> values;
    std::string current;
    int64_t u = 0;
    while (u < 0xFFFF)
    {
        if (u >= static_cast<int64_t>(present.size()) || !present[static_cast<size_t>(u)])
        {
            ++u;
            continue;
        }
        int64_t last = u;
        while (last + 1 < 0xFFFF && last + 1 < static_cast<int64_t>(present.size()) &&
               present[static_cast<size_t>(last + 1)])
            ++last;
        std::string piece = " ";
        AppendNumber(piece, u);
        if (last != u)
        {
            piece += '_';
            AppendNumber(piece, last);
        }
        // A value that would grow too long is closed and a new one begun, so no run is split. The
        // count includes the leading blank, which is dropped when the value is stored.
        if (!current.empty() && current.size() + piece.size() > 256)
        {
            values.push_back(current.substr(1));
            current.clear();
        }
        current += piece;
        u = last + 1;
    }
    if (!current.empty())
        values.push_back(current.substr(1));
    return values;
}

void WriteBDF(CBmpFont& font, const SBDFOptions& options, LStream& stream, const std::vector<std::string>* ranges)
{
    const char* end = BDFLineTerminator(options.lineTerminator);
    CBDFWriter w(stream, end);
    const uint32_t fontDepth = font.GetDepth() ? font.GetDepth() : 1;
    // BDF holds 1, 2, 4 and 8 bits a pixel: direct colours go as 8-bit grey levels.
    const uint32_t depth = fontDepth > 8 ? 8 : fontDepth;
    CFontDimensions& dims = font.GetDimensions();
    CFormatSpecificInfo& format = font.GetFormat();

    // What the file declares, without changing the font: its character set
    // (the properties as the font holds them; a font without them declares
    // its XLFD name's set, else Unicode values unless the font names another
    // set), the average advance as the XLFD defines it, and the font's own
    // line (FONT_ASCENT, FONT_DESCENT; a glyph may reach past it), or the
    // glyphs' line for a font that has none.
    struct SDeclaredRestore
    {
        CFormatSpecificInfo& format;
        CFontDimensions& dims;
        std::string registry, encoding;
        int32_t averageWidth, ascent, descent;
        // Runs when an exception leaves the function too, so a failed write still gives the font
        // its own values back.
        ~SDeclaredRestore()
        {
            format.CHARSET_REGISTRY = registry;
            format.CHARSET_ENCODING = encoding;
            dims.AVERAGE_WIDTH = averageWidth;
            dims.FONT_ASCENT = ascent;
            dims.FONT_DESCENT = descent;
        }
    } declared{format, dims, format.CHARSET_REGISTRY, format.CHARSET_ENCODING, dims.AVERAGE_WIDTH,
               dims.FONT_ASCENT, dims.FONT_DESCENT};
    // Asks for the sum, so a font with only one of the two set keeps its own line.
    if (dims.FONT_ASCENT + dims.FONT_DESCENT <= 0)
    {
        const SLineExtent line = FontLineExtent(font);
        dims.FONT_ASCENT = line.ascent;
        dims.FONT_DESCENT = line.descent;
    }
    if (format.CHARSET_REGISTRY.empty() && format.CHARSET_ENCODING.empty() &&
        !XCharsetOfXlfd(format.xlfdName, format.CHARSET_REGISTRY, format.CHARSET_ENCODING))
    {
        // Without the code point option the set is declared as Unicode. With it, the code page
        // names the set if the font's mode calls for that, and otherwise both fields stay empty.
        if (!options.encodingCodepoints)
        {
            format.CHARSET_REGISTRY = "ISO10646";
            format.CHARSET_ENCODING = "1";
        }
        else if (font.GetNaming().ENC_MODE == 2)
            XCharsetOfCodePage(font.GetCodePage(), format.CHARSET_REGISTRY, format.CHARSET_ENCODING);
    }
    // Has to be set before the name and the properties are produced below, as the name takes it
    // from here.
    dims.AVERAGE_WIDTH = XlfdAverageWidth(font);

    // A save never changes an advance: a font declared fixed-pitch whose
    // glyphs differ in advance is written as proportional.
    CStyleInfo& style = font.GetStyle();
    const int32_t declaredSpacing = style.SPACING;
    const bool asProportional = style.IsFixedPitch() && !font.AdvancesAgree();
    struct SSpacingRestore
    {
        CStyleInfo& style;
        int32_t spacing;
        ~SSpacingRestore() { style.SPACING = spacing; }
    } restore{style, declaredSpacing};
    // 8 is the value that SetSpacingFromXlfd gives for P.
    if (asProportional)
        style.SPACING = 8;

    w.Line("STARTFONT 2.1");
    // A comment of several lines becomes as many comment lines.
    for (int32_t i = 1; i <= font.GetComments().GetCount(); ++i)
        for (const std::string& piece : SplitTextLines(font.GetComments().GetLine(i)))
            w.Line("COMMENT " + piece);
    std::string xlfd = format.xlfdName;
    if (xlfd.empty())
        format.BuildXlfdName(font.GetNaming(), font.GetStyle(), dims, &xlfd);
    else
    {
        if (asProportional)
            xlfd = XlfdWithField(xlfd, 11, "P");
        // Changes the copy, not the font's stored name. XlfdWithField leaves an incomplete name as
        // it is, so such a name goes out untouched.
        xlfd = XlfdWithField(xlfd, 12, std::to_string(dims.AVERAGE_WIDTH));
        // The character set is filled in only when both fields are empty; a name that gives either
        // of them keeps it.
        if (XlfdField(xlfd, 13).empty() && XlfdField(xlfd, 14).empty())
            xlfd = XlfdWithField(XlfdWithField(xlfd, 13, format.CHARSET_REGISTRY), 14, format.CHARSET_ENCODING);
    }
    w.Line("FONT " + xlfd);
    // The depth is added only above one bit. HeaderLine reads it back as the fourth number and
    // takes one bit when it is missing.
    if (depth > 1)
        w.Line(Numbers("SIZE", {dims.pointSize, static_cast<int64_t>(dims.RESOLUTION_X),
                                static_cast<int64_t>(dims.RESOLUTION_Y), depth}));
    else
        w.Line(Numbers("SIZE", {dims.pointSize, static_cast<int64_t>(dims.RESOLUTION_X),
                                static_cast<int64_t>(dims.RESOLUTION_Y)}));
    // Measured from the glyphs, and used again below as the cell that padded glyphs are drawn
    // into.
    const SFontBounds box = font.GetGlyphs().GetBounds();
    w.Line(Numbers("FONTBOUNDINGBOX", {box.width, box.height, box.xOffset, box.yOffset}));

    CPropertiesList generated;
    font.WriteProperties(generated);
    const CPropertiesList& own = font.GetProperties();
    int64_t count = generated.GetCount();
    // Lines of the font's own list that start with COMMENT are written below but are not
    // properties, so they do not count towards the number declared.
    for (int32_t i = 1; i <= own.GetCount(); ++i)
        if (std::strncmp(own.GetItem(i), "COMMENT", 7) != 0)
            ++count;
    if (ranges)
        count += static_cast<int64_t>(ranges->size());
    w.Line(Numbers("STARTPROPERTIES", {count}));
    for (int32_t i = 1; i <= generated.GetCount(); ++i)
        w.Line(generated.GetItem(i));
    for (int32_t i = 1; i <= own.GetCount(); ++i)
        w.Line(own.GetItem(i));
    if (ranges)
        for (const std::string& value : *ranges)
            w.Raw("_XFREE86_GLYPH_RANGES \"" + value + "\"\n");
    w.Line("ENDPROPERTIES");
    const int32_t glyphCount = font.GetGlyphCount();
    w.Line(Numbers("CHARS", {glyphCount}));

    std::unique_ptr<CEncodedGlyphsTable> table;
    if (options.encodingCodepoints)
    {
        table = std::make_unique<CEncodedGlyphsTable>();
        table->Build(font, false, true, true, false);
    }
    // Codes in the file's own character set: each glyph's own code while it
    // stands for the glyph's value, else its value's code.
    const CXFontCodes codes(font);
    std::vector<uint8_t> grey;
    std::vector<uint8_t> cell;
    for (int32_t i = 0; i < glyphCount; ++i)
    {
        const CGlyph* g = font.GetGlyph(i);
        if (!g)
            continue;
        const int32_t advance = g->GetAdvance();
        int32_t scalable = g->GetScalableWidth();
        // A glyph that has an advance but no scalable width gets one worked out from the advance
        // for the file; the glyph itself is not changed.
        if (scalable == 0 && advance != 0)
            scalable = dims.PixelsToScalable(advance, true);
        w.Line("STARTCHAR " + GlyphName(*g, i));
        // Unencoded (-1) rather than the code of another glyph.
        const int64_t code = table ? table->FindGlyph(i) : codes.CodeOf(*g);
        w.Line(Numbers("ENCODING", {code}));
        w.Line(Numbers("SWIDTH", {static_cast<int16_t>(scalable), 0}));
        w.Line(Numbers("DWIDTH", {static_cast<int16_t>(advance), 0}));

        // A glyph without pixels is written with a BBX of four zeros and no rows, unless cells are
        // padded.
        const bool bits = g->HasBitmap() && g->GetWidth() != 0 && g->GetHeight() != 0;
        uint32_t width = bits ? g->GetWidth() : 0, height = bits ? g->GetHeight() : 0;
        int32_t x = bits ? g->GetXOffset() : 0, y = bits ? g->GetYOffset() : 0;
        const uint8_t* source = bits ? g->GetBitmap() : nullptr;
        uint32_t sourceRow = g->GetRowBytes();
        // After the conversion the pixels and their row length both come from the grey buffer, so
        // the two must change together. depth is already 8 in this case.
        if (source && fontDepth > 8)
        {
            GreyLevels(source, sourceRow, width, height, fontDepth, grey);
            source = grey.data();
            sourceRow = width;
        }
        if (options.padCells && box.width > 0 && box.height > 0)
        {
            // The glyph drawn into a cell of the font's bounding box.
            const uint32_t cw = static_cast<uint16_t>(box.width), ch = static_cast<uint16_t>(box.height);
            const uint32_t cellRow = (cw * depth + 7) / 8;
            cell.assign(static_cast<size_t>(cellRow) * ch, 0);
            // The cell's upper edge relative to the baseline; a box of height 16 with y offset -4
            // gives 12.
            const int32_t cellTop = box.yOffset + static_cast<int32_t>(ch);
            for (uint32_t r = 0; r < height; ++r)
            {
                // The distance of the row from the cell's top. With a cell top of 12, a glyph of
                // height 9 standing on the baseline starts at row 12 - 9 = 3.
                const int32_t cy = cellTop - (y + static_cast<int32_t>(height)) + static_cast<int32_t>(r);
                if (cy < 0 || cy >= static_cast<int32_t>(ch))
                    continue;
                for (uint32_t c = 0; c < width; ++c)
                {
                    const int32_t cx = x - box.xOffset + static_cast<int32_t>(c);
                    if (cx < 0 || cx >= static_cast<int32_t>(cw))
                        continue;
                    SetPixel(cell.data() + static_cast<size_t>(cy) * cellRow, static_cast<uint32_t>(cx), depth,
                             GetPixel(source + static_cast<size_t>(r) * sourceRow, c, depth));
                }
            }
            // From here on the cell takes the glyph's place, so every glyph declares the font's
            // box. The advance written above is not affected.
            width = cw;
            height = ch;
            x = box.xOffset;
            y = box.yOffset;
            source = cell.data();
            sourceRow = cellRow;
        }
        w.Line(Numbers("BBX", {width, height, x, y}));
        w.Line("BITMAP");
        // Rows in the file end at the next whole byte, while rows in memory may be longer; only
        // these first bytes are written. Width 9 at one bit gives 2 bytes, or four digits.
        const uint32_t fileRow = (width * depth + 7) / 8;
        std::vector<uint8_t> zero;
        for (uint32_t r = 0; r < height; ++r)
        {
            const uint8_t* row = source ? source + static_cast<size_t>(r) * sourceRow : nullptr;
            if (!row)
            {
                zero.assign(fileRow, 0);
                row = zero.data();
            }
            w.Line(FormatHexRow(row, static_cast<uint16_t>(depth), fileRow));
        }
        w.Line("ENDCHAR");
    }
    w.Line("ENDFONT");
    // Writes what is still buffered; without it the end of the file would be lost.
    w.Flush();
}

CBDFConverter::CBDFConverter()
    : CFontFileConverter(kStrBDFName, kTypeBDF, kStrBDFExtension, kCanRead | kCanWrite, "BDF Font", ".bdf")
{
}

bool CBDFConverter::IdentifyStream(LStream& stream)
{
    stream.SetPosition(0);
    const int32_t length = stream.GetLength();
    // At most the first 10,000 bytes are searched, and the keyword may stand anywhere among them,
    // so text in front of it does not hide the format.
    const int32_t n = std::min<int32_t>(length, 10000);
    if (n < 2)
        return false;
    // Every byte looked at is read first: the buffer is not cleared.
    const std::unique_ptr<char[]> head = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(n));
    stream.ReadBlock(head.get(), n);
    // The last byte read is dropped.
    return std::string_view(head.get(), static_cast<size_t>(n - 1)).find("STARTFONT") != std::string_view::npos;
}

CBmpFont* CBDFConverter::ReadFont(LStream& stream)
{
    stream.SetPosition(0);
    // Declared outside the try block so that the handler can still ask it for the line number.
    CBDFReader reader(*this, gOptions, stream.GetLength());
    try
    {
        return reader.Read(stream);
    }
    catch (...)
    {
        // A glyph the font model cannot hold, or a stream that fails.
        ShowMessageBox(0, "An error occured during loading (line " + std::to_string(reader.LineNumber()) + ").",
                       kStrCaption, kMbIconStop);
        // Tells the converter that the user has already seen a message for this failure.
        NoteFailureShown();
        return nullptr;
    }
}

// Leaves the ranges in mRangeValues, where WriteFont picks them up, and returns how many property
// values they fill. The values come from the font's encoded glyphs, with 0xFFFF left out.
int32_t CBDFConverter::BuildGlyphRangesValues(const CBmpFont& font)
{
    CUnicodeMap set;
    font.GetEncodedUnicodes(set);
    std::vector<bool> present(0x10000, false);
    for (uint32_t u = 0; u < 0xFFFF; ++u)
        present[u] = set.Test(u);
    mRangeValues = BuildGlyphRanges(present);
    return static_cast<int32_t>(mRangeValues.size());
}

void CBDFConverter::WriteFont(LStream& stream, CBmpFont& font, int32_t)
{
    // A copy, so one set of options holds for the whole save.
    const SBDFOptions options = gOptions;
    const std::vector<std::string>* ranges = nullptr;
    if (options.glyphRanges)
    {
        BuildGlyphRangesValues(font);
        // Points into a member, which stays unchanged until the ranges are built again. A null
        // pointer tells WriteBDF to write no ranges.
        ranges = &mRangeValues;
    }
    WriteBDF(font, options, stream, ranges);
}
