/*
 * Reads and writes bitmap fonts stored as a short header followed by tagged records, each a tag, a
 * length and a payload. WriteFont sends the depth and bounds first, then naming, style, metrics
 * and text, then the glyphs and the kerning. CPQBReader walks the same records, tracks their
 * nesting with a small state machine and fills one CBmpFont, checking claimed sizes against what
 * the file could hold. NamingText and LongMember tie tags to font members for both directions, so
 * one table entry covers reading and writing. A glyph's bitmap travels packed, unpacked, or as an
 * offset into one shared block that is cut up once it is complete.
 */
#include "formats/CPQBConverter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/ColorTableArray.h"
#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "core/Rounding.h"
#include "core/StatusViewer.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/font/ENCODING.h"
#include "pixmap/LDataPacker.h"
#include "pixmap/RGBAColor.h"

namespace
{
// Record tags.
enum : uint16_t
{
    // These numbers are stored in the files, so a changed value makes existing fonts unreadable.
    // They must stay below 0x8000, because WriteRecordHeader uses the top bit of the tag word to
    // mark a long length.
    kTagFontBegin = 100,
    kTagFontEnd = 101,
    kTagDepth = 1000,
    kTagBounds = 1005,
    kTagColorTable = 1015,
    kTagCodePage = 1020,
    kTagEncodingName = 1021,
    kTagFondId = 1022,
    kTagMsCharset = 1023,
    kTagPclCharset = 1024,
    kTagPclTypeface = 1025,
    kTagDefaultChar = 1030,
    kTagEncMode = 1031,
    kTagNoUnicodes = 1032,
    kTagFaceName = 1100,
    kTagFontName = 1101,
    kTagMenuName = 1102,
    kTagAddStyleName = 1103,
    kTagFamilyName = 1104, // to 1112
    kTagUniqueId = 1200,
    kTagHiVersion = 1201,
    kTagLoVersion = 1202,
    kTagVersion = 1203,
    kTagCreationYear = 1204,
    kTagMacStyle = 1300,
    kTagWeightName = 1301,
    kTagSetwidthName = 1302,
    kTagWeight = 1303,
    kTagDestination = 1304,
    kTagSlant = 1305,
    kTagSpacing = 1306,
    kTagRelSetwidth = 1307,
    kTagRelWeight = 1308,
    kTagCpRange1 = 1309,
    kTagCpRange2 = 1310,
    kTagStyleEncoding = 1311,
    kTagPitchAndFamily = 1312,
    kTagBreakChar = 1313,
    kTagXlfd = 1314,
    kTagCharsetRegistry = 1315,
    kTagCharsetEncoding = 1316,
    kTagFontnameRegistry = 1317,
    kTagFcsName = 1318,
    kTagPointSize = 1400,
    kTagMetrics = 1401, // to 1425
    kTagResolutionX = 1426,
    kTagResolutionY = 1427,
    kTagItalicAngle = 1428,
    kTagPointSizeDeci = 1429,
    kTagPixelSize = 1430,
    kTagComment = 1431,
    kTagProperty = 1432,
    kTagThreshold = 1440,
    kTagGlyphsBegin = 2000,
    kTagGlyphsEnd = 2001,
    kTagGlyph = 3000,
    kTagGlyphEnd = 3001,
    kTagGlyphName = 3100,
    kTagUnicode = 3200,
    // The glyph's code in its font's character set (a record other readers skip).
    kTagGlyphCode = 3210,
    kTagGlyphMetrics = 3300,
    kTagPacked = 4000,
    kTagUnpacked = 4010,
    kTagSharedOffset = 4020,
    kTagSharedBlock = 4030,
    kTagOutline = 5000,
    kTagKerning = 6000,
};

// With the method byte a full chunk is 65520 bytes, which still fits the 16-bit length of a short
// record header.
constexpr uint32_t kMaxChunk = 65519; // packed bytes per record, method byte not counted
constexpr int32_t kProgressGlyphs = 1000;    // writes of more glyphs show progress
constexpr int32_t kProgressBytes = 10000000; // and reads of longer files
constexpr int32_t kStrReadingPQB = 60004;
constexpr int32_t kStrWritingPQB = 60005;

// Thrown as int16_t, like Malformed, so it unwinds through the same handlers as a read error. The
// progress viewers turn a cancel into this.
[[noreturn]] void Abandoned() { throw static_cast<int16_t>(kErrAbandoned); }

// A read error that is the file's fault.
[[noreturn]] void Malformed() { throw static_cast<int16_t>(kErrHeaderMismatch); }

// The most memory the glyphs, properties and comments of a font may take
// once read; each record costs what it becomes, which may be far more than
// its bytes in the file.
constexpr uint64_t kMaxFontMemory = uint64_t{256} << 20;
// At this rate the 256 MB limit is reached by 1048576 glyphs alone, though each may have taken no
// more than a few bytes of the file.
constexpr uint64_t kGlyphCost = 256;
// Added to the text length of each comment, so that a flood of empty comments, 4 bytes each in the
// file, still counts as 64 bytes each.
constexpr uint64_t kCommentCost = 64;

// A font refused for what it would take in memory.
struct STooLarge
{
};

// ---- text members of the records, by tag

std::string* NamingText(CBmpFont& font, uint16_t tag)
{
    // The result points into the font, so the reader assigns through it and the writer reads
    // through it. Null means the tag has no plain text member, and callers then try LongMember.
    // Code page and encoding names are missing here because they are set by name through methods
    // of the naming info, not by storing a string.
    SFontNamingInfo& n = font.GetNaming();
    switch (tag)
    {
    case 1104: return &n.FAMILY_NAME;
    case 1105: return &n.COPYRIGHT;
    case 1106: return &n.FOUNDRY;
    case 1107: return &n.NOTICE;
    case 1108: return &n.TRADEMARK;
    case 1109: return &n.DESIGNER;
    case 1110: return &n.DESIGNER_URL;
    case 1111: return &n.VENDOR;
    case 1112: return &n.VENDOR_URL;
    case kTagPclCharset: return &n.PCL_CHARSET;
    default: break;
    }
    CStyleInfo& s = font.GetStyle();
    switch (tag)
    {
    case kTagAddStyleName: return &s.ADD_STYLE_NAME;
    case kTagWeightName: return &s.WEIGHT_NAME;
    case kTagSetwidthName: return &s.SETWIDTH_NAME;
    case kTagFaceName: return &s.FACE_NAME;
    case kTagFontName: return &s.FONT_NAME;
    case kTagMenuName: return &s.MENU_NAME;
    case kTagUniqueId: return &s.UNIQUE_FONT_ID;
    case kTagVersion: return &s.VERSION;
    default: break;
    }
    CFormatSpecificInfo& f = font.GetFormat();
    switch (tag)
    {
    case kTagXlfd: return &f.xlfdName;
    case kTagCharsetRegistry: return &f.CHARSET_REGISTRY;
    case kTagCharsetEncoding: return &f.CHARSET_ENCODING;
    case kTagFontnameRegistry: return &f.FONTNAME_REGISTRY;
    case kTagFcsName: return &f.FCS_NAME;
    default: return nullptr;
    }
}

// 32-bit members kept as long records, by tag.
int32_t* LongMember(CBmpFont& font, uint16_t tag)
{
    // Works like NamingText for numbers: a pointer into the font, or null when the tag is not one
    // of these. WriteFont dereferences the result without a test, so a tag in its lists or loops
    // must have an entry here or in NamingText.
    SFontNamingInfo& n = font.GetNaming();
    CStyleInfo& s = font.GetStyle();
    CFormatSpecificInfo& f = font.GetFormat();
    CFontDimensions& d = font.GetDimensions();
    switch (tag)
    {
    case kTagCreationYear: return &n.CREATION_YEAR;
    case kTagNoUnicodes: return &n.NO_UNICODES;
    case kTagPclTypeface: return &n.PCL_TYPEFACE_FAMILY;
    case kTagEncMode: return &n.ENC_MODE;
    case kTagMacStyle: return &s.MAC_FONT_STYLE;
    case kTagHiVersion: return &s.HI_VERSION;
    case kTagLoVersion: return &s.LO_VERSION;
    case kTagWeight: return &s.WEIGHT;
    case kTagDestination: return &s.DESTINATION;
    case kTagSlant: return &s.SLANT;
    case kTagSpacing: return &s.SPACING;
    case kTagRelSetwidth: return &s.RELATIVE_SETWIDTH;
    case kTagRelWeight: return &s.RELATIVE_WEIGHT;
    // The cast hands out the same 32 bits as a signed number, so high range bits survive the trip
    // through a long record unchanged.
    case kTagCpRange1: return reinterpret_cast<int32_t*>(&s.codePageRanges.CP_RANGE_1);
    case kTagCpRange2: return reinterpret_cast<int32_t*>(&s.codePageRanges.CP_RANGE_2);
    case kTagPitchAndFamily: return &f.PITCH_AND_FAMILY;
    case kTagBreakChar: return &f.BREAK_CHAR;
    case kTagPointSize: return &d.pointSize;
    case kTagResolutionX: return reinterpret_cast<int32_t*>(&d.RESOLUTION_X);
    case kTagResolutionY: return reinterpret_cast<int32_t*>(&d.RESOLUTION_Y);
    case kTagItalicAngle: return &d.ITALIC_ANGLE;
    case kTagPointSizeDeci: return reinterpret_cast<int32_t*>(&d.POINT_SIZE);
    case kTagPixelSize: return &d.PIXEL_SIZE;
    default: break;
    }
    // Covers tags 1401 to 1425; the tags after them have their own cases above.
    if (tag >= kTagMetrics && tag < kTagMetrics + 25)
    {
        // The position in this table is the file's numbering: tag 1404 gives index 3, CAP_HEIGHT,
        // and tag 1425 gives index 24, UNDERLINE_THICKNESS. Inserting or reordering an entry would
        // shift the meaning of the records in existing files.
        int32_t* metrics[25] = {&d.FONT_ASCENT,
                                &d.FONT_DESCENT,
                                &d.X_HEIGHT,
                                &d.CAP_HEIGHT,
                                &d.LEADING,
                                &d.AVERAGE_WIDTH,
                                &d.MIN_SPACE,
                                &d.NORM_SPACE,
                                &d.MAX_SPACE,
                                &d.END_SPACE,
                                &d.AVG_CAPITAL_WIDTH,
                                &d.AVG_LOWERCASE_WIDTH,
                                &d.QUAD_WIDTH,
                                &d.FIGURE_WIDTH,
                                &d.SUPERSCRIPT_SIZE,
                                &d.SUPERSCRIPT_X,
                                &d.SUPERSCRIPT_Y,
                                &d.SUBSCRIPT_SIZE,
                                &d.SUBSCRIPT_X,
                                &d.SUBSCRIPT_Y,
                                &d.SMALL_CAP_SIZE,
                                &d.STRIKEOUT_ASCENT,
                                &d.STRIKEOUT_DESCENT,
                                &d.UNDERLINE_POSITION,
                                &d.UNDERLINE_THICKNESS};
        return metrics[tag - kTagMetrics];
    }
    return nullptr;
}

// Tells the records that belong directly to the font from unknown ones, which the reader skips.
// The threshold tag, 1440, lies outside these ranges because Handle deals with it earlier and
// tolerates it in other states. A new font tag must be added here or its record is passed over.
bool IsFontTag(uint16_t tag)
{
    return tag == kTagDepth || tag == kTagBounds || tag == kTagColorTable || (tag >= 1020 && tag <= 1025) ||
           (tag >= 1030 && tag <= 1032) || (tag >= 1100 && tag <= 1112) || (tag >= 1200 && tag <= 1204) ||
           (tag >= 1300 && tag <= 1318) || (tag >= 1400 && tag <= 1432);
}

// Rows in the file end on a whole byte and carry no other padding. A 10 pixel row takes (10 * 1 +
// 7) / 8 = 2 bytes at depth 1, and a 5 pixel row takes (5 * 4 + 7) / 8 = 3 bytes at depth 4.
uint32_t FileRowBytes(uint32_t width, uint32_t depth) { return (width * depth + 7) / 8; }

// The product is 64-bit because sides of 65535 at depth 32 come to about 17 billion bytes, more
// than 32 bits hold.
uint64_t FileBitmapSize(const CGlyph& g, uint32_t depth)
{
    return static_cast<uint64_t>(g.GetHeight()) * FileRowBytes(g.GetWidth(), depth);
}

// A bitmap with a zero side counts as none. Writer, shared block and statistics share this test,
// so they agree on which glyphs contribute bytes.
bool HasUsableBitmap(const CGlyph& g) { return g.HasBitmap() && g.GetWidth() != 0 && g.GetHeight() != 0; }

// The glyph's bitmap in file layout: exact rows, 16- and 32-bit pixels in byte planes.
void GlyphToFileBytes(const CGlyph& g, uint32_t depth, std::vector<uint8_t>& out)
{
    const uint32_t w = g.GetWidth(), h = g.GetHeight();
    const uint32_t fileRow = FileRowBytes(w, depth);
    // Filled with zeros first, so a glyph without bits, or with rows shorter than the file's,
    // gives blank pixels rather than leftovers from the previous glyph in the reused vector.
    out.assign(static_cast<size_t>(fileRow) * h, 0);
    const uint8_t* bits = g.GetBitmap();
    const uint32_t rowBytes = g.GetRowBytes();
    if (!bits)
        return;
    if (depth <= 8)
    {
        // The smaller row length drops the padding of a wider row in memory and keeps the copy
        // inside a narrower one.
        const uint32_t n = std::min(fileRow, rowBytes);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * fileRow, bits + static_cast<size_t>(y) * rowBytes, n);
        return;
    }
    const uint32_t bytesPerPixel = depth / 8;
    size_t o = 0;
    // Planes go from the highest byte of the pixel to the lowest, each covering the whole bitmap.
    // Two 16-bit pixels stored as 34 12 and 78 56 are written as 12 56 34 78. Grouping like bytes
    // gives the packer longer runs.
    for (uint32_t plane = bytesPerPixel; plane-- > 0;)
        for (uint32_t y = 0; y < h; ++y)
        {
            const uint8_t* row = bits + static_cast<size_t>(y) * rowBytes;
            for (uint32_t x = 0; x < w; ++x)
                out[o++] = row[x * bytesPerPixel + plane];
        }
}

// The inverse: file-layout bytes into the glyph's (possibly padded) rows.
void FileBytesToGlyph(const uint8_t* data, CGlyph& g, uint32_t depth)
{
    const uint32_t w = g.GetWidth(), h = g.GetHeight();
    const uint32_t fileRow = FileRowBytes(w, depth);
    uint8_t* bits = g.GetBitmap();
    const uint32_t rowBytes = g.GetRowBytes();
    // The glyph's buffer must hold h rows of its own row length, and each row must take a full
    // file row; otherwise the copies below would run past it. The caller supplies at least
    // FileBitmapSize bytes in data.
    if (!bits || static_cast<uint64_t>(rowBytes) * h > g.GetBitmapSize() || rowBytes < fileRow)
        Malformed();
    if (depth <= 8)
    {
        // The two strides differ: data is read in exact rows, while the glyph's rows may be
        // longer. Their padding bytes are left as they were.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(bits + static_cast<size_t>(y) * rowBytes, data + static_cast<size_t>(y) * fileRow, fileRow);
        return;
    }
    const uint32_t bytesPerPixel = depth / 8;
    size_t o = 0;
    // The plane order must mirror GlyphToFileBytes exactly, since nothing in the file marks where
    // a plane begins.
    for (uint32_t plane = bytesPerPixel; plane-- > 0;)
        for (uint32_t y = 0; y < h; ++y)
        {
            uint8_t* row = bits + static_cast<size_t>(y) * rowBytes;
            for (uint32_t x = 0; x < w; ++x)
                row[x * bytesPerPixel + plane] = data[o++];
        }
}

// ---- little-endian frames

void PutLE(LStream& stream, uint32_t value, int bytes)
{
    // Takes 1 to 4 bytes, the size of this buffer. The bytes are made by shifting, so the result
    // does not depend on the byte order of the machine.
    uint8_t b[4];
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<uint8_t>(value >> (8 * i));
    WriteChecked(stream, b, bytes);
}

// Rebuilds the value from its last byte down: E8 03 becomes 3, then 3 * 256 + 232 = 1000. Bytes
// not read stay zero, so short values come out unsigned and callers cast them to get a sign back.
uint32_t GetLE(LStream& stream, int bytes)
{
    uint8_t b[4] = {0, 0, 0, 0};
    stream.ReadBlock(b, bytes);
    uint32_t v = 0;
    for (int i = bytes; i-- > 0;)
        v = (v << 8) | b[i];
    return v;
}

// Reads integers of a numbers payload, never past its end.
class CNumberReader
{
public:
    explicit CNumberReader(std::vector<uint8_t> data) : mData(std::move(data))
    {
        // The stream looks into mData and holds no copy, so the vector must not be resized or
        // replaced while the reader lives.
        mStream.Attach(mData.data(), static_cast<int32_t>(mData.size()));
    }
    // The bytes belong to the vector, so the stream lets go of them before either is destroyed.
    ~CNumberReader() { mStream.Detach(); }
    int32_t Next()
    {
        // Running out of numbers means a payload shorter than its tag requires, which makes the
        // whole file malformed instead of yielding zeros.
        if (mStream.Remaining() <= 0)
            Malformed();
        return mStream.GetInt();
    }
    std::string NextText()
    {
        const int32_t n = Next();
        // The length is compared with the bytes left before the string is allocated, so a huge
        // claimed length costs no memory.
        if (n < 0 || n > mStream.Remaining())
            Malformed();
        std::string text(static_cast<size_t>(n), '\0');
        mStream.GetBytes(text.data(), n);
        return text;
    }
    int32_t Remaining() const { return mStream.Remaining(); }
    BYTESTREAM& Stream() { return mStream; }

private:
    std::vector<uint8_t> mData;
    BYTESTREAM mStream;
};

// The text follows its length as raw bytes with no terminator: "A" becomes 140, 65, since a length
// of 1 is coded as 1 + 139. NextText is the inverse.
void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    PutPQBNumber(out, static_cast<int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void WriteNumbersRecord(LStream& stream, uint16_t tag, const std::vector<uint8_t>& payload)
{
    WriteDataRecord(stream, tag, payload.data(), static_cast<uint32_t>(payload.size()));
}

// Packs bytes into records of at most kMaxChunk packed bytes each, a method
// byte 0 in front. Answers the chunks.
std::vector<std::vector<uint8_t>> PackChunks(const std::vector<uint8_t>& data)
{
    // Empty input gives no chunks at all, which WriteFont tests for before it looks at the first
    // one.
    std::vector<std::vector<uint8_t>> chunks;
    const uint8_t* in = data.data();
    int32_t left = static_cast<int32_t>(data.size());
    std::vector<uint8_t> buffer(kMaxChunk + 1);
    while (left > 0)
    {
        // The method byte is part of the chunk, and both places that unpack look for this 0 before
        // they hand the rest to Unpack.
        buffer[0] = 0;
        uint8_t* out = buffer.data() + 1;
        const int32_t used = LDataPacker::Pack(in, left, out, static_cast<int32_t>(kMaxChunk));
        // Pack answers how many input bytes it took. Without progress the loop would never end, so
        // that is treated as a program error.
        if (used <= 0)
            ThrowAssert();
        left -= used;
        // The chunk runs from the method byte to wherever Pack left out, so its size is one more
        // than the packed bytes.
        chunks.emplace_back(buffer.data(), out);
    }
    return chunks;
}

// ---- the reader

class CPQBReader
{
public:
    CPQBReader(LStream& stream) : mStream(stream) {}
    CBmpFont* Read();

private:
    // Records nest as font, glyph list, glyph, and Handle refuses known records met at the wrong
    // level. A glyph record may directly follow another glyph's records, so one closing record
    // after the last glyph is enough.
    enum State
    {
        kOutside,
        kFont,
        kGlyphList,
        kGlyph
    };

    void Handle(uint16_t tag, uint32_t length);
    // Moves past a payload relative to the current position, which is right only while none of the
    // payload has been read.
    void Skip(uint32_t length) { mStream.SetPosition(static_cast<int32_t>(length), LStream::kFromMarker); }
    // Allocates the full length at once. That is bounded because Read has already compared the
    // length with the bytes left in the stream.
    std::vector<uint8_t> Payload(uint32_t length)
    {
        std::vector<uint8_t> data(length);
        if (length)
            mStream.ReadBlock(data.data(), static_cast<int32_t>(length));
        return data;
    }
    // Used for the nesting rules: a record out of place makes the file malformed and is not
    // skipped.
    void Require(bool inState)
    {
        if (!inState)
            Malformed();
    }
    int32_t Long(uint32_t length)
    {
        int32_t v = 0;
        ReadLongValue(mStream, length, v);
        return v;
    }
    std::string Text(uint32_t length)
    {
        std::string t;
        ReadTextValue(mStream, length, t);
        return t;
    }
    // Looks the glyph up by index each time and keeps no pointer between records. The index was
    // checked when the glyph record came in.
    CGlyph& Current()
    {
        CGlyph* g = mFont->GetGlyph(mGlyph);
        if (!g)
            Malformed();
        return *g;
    }
    void StoreGlyphBitmap(const uint8_t* data);
    void HandleSharedChunk(uint32_t length);
    // Answers 0 when the position lies past the end, so that comparisons with unsigned lengths do
    // not wrap.
    uint64_t Remaining() const
    {
        const int64_t r = static_cast<int64_t>(mStream.GetLength()) - mStream.GetPosition();
        return r > 0 ? static_cast<uint64_t>(r) : 0;
    }

    LStream& mStream;
    std::unique_ptr<CBmpFont> mFont;
    State mState = kOutside;
    int32_t mGlyph = -1;
    uint32_t mDepth = 1;
    bool mHaveBounds = false;
    uint64_t mBoundsLimit = 0;   // bytes of the largest glyph the bounding box allows
    uint64_t mClaimed = 0;       // bitmap bytes promised by the glyph records so far
    uint64_t mClaimLimit = 0;    // what the file can hold at most
    uint64_t mExpected = 0;      // bytes of the current glyph's bitmap
    uint64_t mCommentBytes = 0;  // what the comments read take
    std::vector<uint8_t> mPending; // the current glyph's unpacked bytes
    // Bytes of mPending filled so far. One bitmap may be spread over several packed records, each
    // continuing where the last one stopped.
    size_t mFilled = 0;
    // True from a metrics record with a non-empty bitmap until the bitmap is stored, a shared
    // offset replaces it or another glyph begins. Bitmap data arriving while it is false is
    // refused.
    bool mPendingOpen = false;
    std::vector<int64_t> mOffsets; // shared-block offset per glyph, -1 none
    std::vector<uint8_t> mShared;
    std::unique_ptr<StatusViewer> mProgress;
    // The same kind of count for mShared. Glyphs receive their bits once it reaches the full size.
    size_t mSharedFilled = 0;
    bool mSharedStarted = false;
    bool mSharedDone = false;
};

CBmpFont* CPQBReader::Read()
{
    uint32_t headerLength = 0;
    // Starts from the beginning whatever the caller did before; IdentifyStream, for one, leaves
    // the stream behind the header.
    mStream.SetPosition(0);
    if (!ReadPQBHeader(mStream, &headerLength))
        Malformed();
    const int32_t length = mStream.GetLength();
    // A header longer than the known one is accepted and its extra bytes are jumped over, but it
    // may not be shorter or reach past the end of the file.
    if (headerLength < static_cast<uint32_t>(kPQBHeaderLength) || headerLength > static_cast<uint32_t>(length))
        Malformed();
    // PackBits turns two bytes into at most 128.
    mClaimLimit = static_cast<uint64_t>(length) * 64 + 65536;
    // Records begin where the header says it ends, not at a fixed offset.
    mStream.SetPosition(static_cast<int32_t>(headerLength));
    if (length > kProgressBytes)
        mProgress = std::make_unique<StatusViewer>(0, length, kStrReadingPQB);
    while (mStream.GetPosition() < length)
    {
        uint16_t tag = 0;
        uint32_t size = 0;
        ReadRecordHeader(mStream, tag, size);
        // This test comes before the record is handled, so handlers may allocate and read the
        // stated length, and the end computed next fits a signed 32-bit position.
        if (size > Remaining())
            ThrowReadError();
        const int32_t end = mStream.GetPosition() + static_cast<int32_t>(size);
        Handle(tag, size);
        // Tested after each record, because one short record can create many glyphs. Properties
        // report their own size, while comments are counted in mCommentBytes as they are read.
        if (mFont && static_cast<uint64_t>(mFont->GetGlyphCount()) * kGlyphCost + mFont->GetProperties().GetBytes() +
                             mCommentBytes >
                         kMaxFontMemory)
            throw STooLarge();
        // A handler may leave part of its payload unread, as the color table does with extra
        // numbers. Moving to the computed end keeps the next header aligned.
        if (mStream.GetPosition() != end)
            mStream.SetPosition(end);
        if (mProgress && mProgress->SetPosition(end))
            Abandoned();
    }
    // A file cut inside a bitmap is damaged.
    if ((mPendingOpen && mFilled < mExpected) || (mSharedStarted && !mSharedDone))
        Malformed();
    // A file with a valid header but no font record gives null without an exception, so no message
    // is shown for it.
    if (!mFont)
        return nullptr;
    // Ownership passes to the caller. Until this point an exception destroys the half-built font
    // together with the reader.
    return mFont.release();
}

// Closes the pending bitmap after the copy, so a second packed or unpacked record for the same
// glyph is refused unless new metrics come first.
void CPQBReader::StoreGlyphBitmap(const uint8_t* data)
{
    FileBytesToGlyph(data, Current(), mDepth);
    mPendingOpen = false;
}

void CPQBReader::HandleSharedChunk(uint32_t length)
{
    std::vector<uint8_t> chunk = Payload(length);
    if (chunk.empty() || chunk[0] != 0 || mSharedDone)
        return; // chunks of another method are passed over
    // The block has no size record of its own. Its size is the sum of the glyph bitmaps known now,
    // so the shared records have to follow the metrics of the glyphs they serve.
    if (!mSharedStarted)
    {
        uint32_t largest = 0;
        uint64_t total = 0;
        int32_t count = 0;
        ComputeBitmapStats(*mFont, largest, total, count);
        // The glyph records promised this many bytes, and a total beyond what the file could
        // unpack to is refused before memory is taken for it.
        if (total > mClaimLimit)
            Malformed();
        mShared.assign(static_cast<size_t>(total), 0);
        mSharedFilled = 0;
        mSharedStarted = true;
    }
    uint8_t* out = mShared.data() + mSharedFilled;
    // Unpack gets the room left in the block as its limit, capped at the largest signed 32-bit
    // value, so a chunk cannot write past the end.
    const int32_t limit = static_cast<int32_t>(std::min<size_t>(mShared.size() - mSharedFilled, 0x7FFFFFFF));
    mSharedFilled += static_cast<size_t>(LDataPacker::Unpack(chunk.data() + 1, static_cast<int32_t>(chunk.size() - 1), out, limit));
    if (mSharedFilled < mShared.size())
        return;
    mSharedDone = true;
    // Nothing is handed out before the block is full, because a glyph's bytes may straddle two
    // chunks. Glyphs without an offset keep what they have.
    for (int32_t i = 0; i < mFont->GetGlyphCount(); ++i)
    {
        if (i >= static_cast<int32_t>(mOffsets.size()) || mOffsets[static_cast<size_t>(i)] < 0)
            continue;
        CGlyph* g = mFont->GetGlyph(i);
        if (!g || !HasUsableBitmap(*g))
            continue;
        const uint64_t offset = static_cast<uint64_t>(mOffsets[static_cast<size_t>(i)]);
        // Offsets come from the file. With glyphs of 12 and 24 bytes the block holds 36, so an
        // offset of 12 for the second just fits and 13 is refused.
        if (offset + FileBitmapSize(*g, mDepth) > mShared.size())
            Malformed();
        FileBytesToGlyph(mShared.data() + offset, *g, mDepth);
    }
}

// Tries the structural tags first, then the glyph tags, then the font tags, where text and number
// members are served by the two tables and the rest by the last switch. An unknown tag is skipped,
// which lets newer records pass through this reader, while a known tag in the wrong state stops
// the read.
void CPQBReader::Handle(uint16_t tag, uint32_t length)
{
    switch (tag)
    {
    case kTagFontBegin:
        // The font pointer stays set after the end record, so a second font in the same file is
        // refused as well.
        Require(mState == kOutside && !mFont);
        mFont = std::make_unique<CBmpFont>();
        // Matches the initial mDepth, so a file without a depth record is read as 1-bit.
        mFont->SetDepth(1);
        mState = kFont;
        return;
    case kTagFontEnd:
        Require(mState == kFont);
        mState = kOutside;
        return;
    case kTagThreshold:
        if (mState != kFont)
        {
            Skip(length);
            return;
        }
        {
            CNumberReader r(Payload(length));
            const int32_t mode = r.Next();
            const int32_t level = r.Next();
            const int32_t red = r.Next(), green = r.Next(), blue = r.Next();
            mFont->GetThreshold().mode = mode;
            mFont->GetThreshold().level = level;
            mFont->SetThresholdColor((static_cast<uint32_t>(red & 0xFF) << 16) |
                                     (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF));
        }
        return;
    case kTagGlyphsBegin:
    {
        // The glyph list may be opened once with glyphs in it, since the offsets are sized here
        // and the bitmap totals rely on a fixed set.
        Require(mState == kFont && mFont->GetGlyphCount() == 0);
        const int32_t n = Long(length);
        // Every glyph of a file has at least its 8-byte index record.
        if (n < 0 || static_cast<uint64_t>(n) > Remaining() / 8)
            Malformed();
        mFont->AddEmptyGlyphs(n);
        // Kept parallel to the glyphs; -1 marks a glyph that does not use the shared block, since
        // 0 is a valid offset.
        mOffsets.assign(static_cast<size_t>(n), -1);
        mState = kGlyphList;
        return;
    }
    case kTagGlyphsEnd:
        Require(mState == kGlyphList);
        mState = kFont;
        return;
    case kTagGlyph:
    {
        // Coming straight from another glyph is allowed and ends that one without a closing
        // record.
        Require(mState == kGlyphList || mState == kGlyph);
        const int32_t index = Long(length);
        if (index < 0 || index >= mFont->GetGlyphCount())
            Malformed();
        mGlyph = index;
        // A bitmap left unfinished by the previous glyph is dropped, so its remaining chunks
        // cannot end up in this one.
        mPendingOpen = false;
        mState = kGlyph;
        return;
    }
    case kTagGlyphEnd:
        Require(mState == kGlyph);
        mState = kGlyphList;
        return;
    case kTagSharedBlock:
        Require(mState == kGlyphList);
        HandleSharedChunk(length);
        return;
    case kTagKerning:
    {
        Require(mState == kFont);
        CNumberReader r(Payload(length));
        const int32_t n = r.Next();
        // Each pair is three numbers of at least one byte, so the payload bounds the count before
        // the loop starts.
        if (n < 0 || n > r.Remaining() / 3)
            Malformed();
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t left = r.Next(), right = r.Next(), value = r.Next();
            mFont->GetGlyphs().SetKerning(left, right, value);
        }
        return;
    }
    default:
        break;
    }

    // Glyph records.
    if (tag >= kTagGlyphName && tag <= kTagOutline &&
        (tag == kTagGlyphName || tag == kTagUnicode || tag == kTagGlyphCode || tag == kTagGlyphMetrics ||
         tag == kTagPacked || tag == kTagUnpacked || tag == kTagSharedOffset || tag == kTagOutline))
    {
        Require(mState == kGlyph);
        CGlyph& g = Current();
        switch (tag)
        {
        case kTagGlyphName:
            g.SetName(Text(length).c_str());
            return;
        case kTagUnicode:
        {
            // Read as a signed short and cast back, so U+F001, stored as -4095, comes out as 61441
            // again.
            int16_t v = 0;
            ReadShortValue(mStream, length, v);
            g.AddUnicode(static_cast<uint16_t>(v));
            return;
        }
        case kTagGlyphCode:
        {
            int32_t v = -1;
            ReadLongValue(mStream, length, v);
            g.SetCode(v);
            return;
        }
        case kTagGlyphMetrics:
        {
            CNumberReader r(Payload(length));
            // The order in the record is fixed: advance, scalable width, width, height, x and y
            // offset. SetWidths takes the first two the other way round.
            const int32_t advance = r.Next(), scalable = r.Next();
            const int32_t w = r.Next(), h = r.Next(), x = r.Next(), y = r.Next();
            if (w < 0 || w > 0xFFFF || h < 0 || h > 0xFFFF)
                Malformed();
            g.SetWidths(static_cast<int16_t>(scalable), static_cast<int16_t>(advance));
            const uint64_t bytes = static_cast<uint64_t>(h) * FileRowBytes(static_cast<uint32_t>(w), mDepth);
            if (bytes != 0)
            {
                // A glyph with pixels needs a bounds record before it and may not exceed the bytes
                // of that box. Empty glyphs need neither.
                if (!mHaveBounds || bytes > mBoundsLimit)
                    Malformed();
                mClaimed += bytes;
                // Two limits apply: the sum over the glyph records against the whole file, and
                // this bitmap against what follows it. With 1000 bytes left, a glyph may claim at
                // most 64 * 1000 + 65536 = 129536 bytes.
                if (mClaimed > mClaimLimit || bytes > 64 * Remaining() + 65536)
                    Malformed();
            }
            // The old bitmap goes before depth and size change. FileBytesToGlyph later compares
            // the glyph's buffer with these sizes and refuses one that is too small.
            g.FreeBitmap();
            g.SetDepth(static_cast<uint16_t>(mDepth));
            g.SetSize(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
            g.SetXOffset(static_cast<int16_t>(x));
            g.SetYOffset(static_cast<int16_t>(y));
            // From here the glyph waits for exactly this many bytes. A zero size leaves nothing
            // open, so any packed or unpacked record that follows is refused.
            mExpected = bytes;
            mPending.clear();
            mFilled = 0;
            mPendingOpen = bytes != 0;
            return;
        }
        case kTagPacked:
        {
            std::vector<uint8_t> chunk = Payload(length);
            // Unlike a shared chunk, a glyph chunk with another method byte is refused, not passed
            // over, because the glyph would stay incomplete.
            if (chunk.empty() || chunk[0] != 0 || !mPendingOpen)
                Malformed();
            // The buffer is taken with the first packed record, so glyphs stored unpacked or in
            // the shared block never allocate it. Later chunks find the right size and keep what
            // was unpacked before.
            if (mPending.size() != mExpected)
                mPending.assign(static_cast<size_t>(mExpected), 0);
            uint8_t* out = mPending.data() + mFilled;
            mFilled += static_cast<size_t>(LDataPacker::Unpack(chunk.data() + 1, static_cast<int32_t>(chunk.size() - 1),
                                                               out, static_cast<int32_t>(mExpected - mFilled)));
            // A bitmap still short of its size simply waits for the next record; at the end of the
            // file Read treats that as damage.
            if (mFilled == mExpected)
                StoreGlyphBitmap(mPending.data());
            return;
        }
        case kTagUnpacked:
        {
            // Unpacked data comes in a single record, so its length must be the exact bitmap size.
            if (!mPendingOpen || length != mExpected)
                Malformed();
            std::vector<uint8_t> data = Payload(length);
            StoreGlyphBitmap(data.data());
            return;
        }
        case kTagSharedOffset:
        {
            const int32_t offset = Long(length);
            if (offset < 0)
                Malformed();
            // The bits arrive later, with the shared block. The pending mark is cleared so that
            // the end-of-file check does not take this glyph for a damaged one.
            mOffsets[static_cast<size_t>(mGlyph)] = offset;
            mPendingOpen = false;
            return;
        }
        case kTagOutline:
        {
            std::vector<uint8_t> data = Payload(length);
            BYTESTREAM bytes;
            bytes.Attach(data.data(), static_cast<int32_t>(data.size()));
            auto contour = std::make_unique<COutlineContour>();
            const bool ok = contour->ReadFromByteStream(bytes);
            // The stream borrows the bytes of data, so it is detached before that vector goes out
            // of scope, whether or not the outline was readable.
            bytes.Detach();
            if (!ok)
                Malformed();
            // The contour is held by a unique_ptr until it has been accepted, then ownership moves
            // to the glyph.
            g.SetOutline(contour.release());
            return;
        }
        default:
            break;
        }
    }

    // Font records.
    if (!IsFontTag(tag))
    {
        Skip(length); // unknown tags are passed over in every state
        return;
    }
    // By now the tag is known to be a font record, and those are refused inside the glyph list,
    // where they would change settings the glyphs depend on.
    Require(mState == kFont);
    CBmpFont& font = *mFont;
    if (std::string* text = NamingText(font, tag))
    {
        *text = Text(length);
        return;
    }
    if (int32_t* member = LongMember(font, tag))
    {
        *member = Long(length);
        return;
    }
    switch (tag)
    {
    case kTagDepth:
    {
        uint8_t depth = 0;
        ReadByteValue(mStream, length, depth);
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 32)
            Malformed();
        // Glyph sizes and the bounds limit are worked out with the depth, so it cannot change once
        // glyphs exist.
        if (font.GetGlyphCount() != 0)
            Malformed();
        mDepth = depth;
        font.SetDepth(depth);
        return;
    }
    case kTagBounds:
    {
        CNumberReader r(Payload(length));
        const int32_t w = r.Next(), h = r.Next();
        // The two offsets of the box are read and dropped, since the size is what limits the glyph
        // bitmaps.
        r.Next();
        r.Next();
        if (w < 0 || w > 0xFFFF || h < 0 || h > 0xFFFF)
            Malformed();
        mHaveBounds = true;
        // Uses the depth read so far, so the depth record must precede this one, as WriteFont
        // sends them. A box of 10 by 12 at depth 1 allows 2 * 12 = 24 bytes per glyph.
        mBoundsLimit = static_cast<uint64_t>(h) * FileRowBytes(static_cast<uint32_t>(w), mDepth);
        return;
    }
    case kTagColorTable:
    {
        CNumberReader r(Payload(length));
        r.Next(); // always 1
        const int32_t index = r.Next();
        const int32_t custom = r.Next();
        if (!custom)
        {
            font.SetStandardColorTable(index);
            return;
        }
        const int32_t n = r.Next();
        // A custom table has at most one entry per pixel value, 16 at depth 4 for instance, and at
        // most 256 at the deeper formats.
        const int32_t limit = (mDepth >= 1 && mDepth <= 8) ? (1 << mDepth) : 256;
        if (n < 1 || n > limit || n > r.Remaining() / 3)
            Malformed();
        // The call gets the last index, not the count: for 16 colors it is given 15, and entries 0
        // to 15 are set below.
        font.CreateCustomColorTable(n - 1);
        for (int32_t i = 0; i < n; ++i)
        {
            // Each entry is stored blue first, matching the writer, which sends the low byte of
            // the color first.
            const int32_t blue = r.Next(), green = r.Next(), red = r.Next();
            font.SetCustomColorEntry(i, (static_cast<uint32_t>(red & 0xFF) << 16) |
                                            (static_cast<uint32_t>(green & 0xFF) << 8) |
                                            static_cast<uint32_t>(blue & 0xFF));
        }
        return;
    }
    case kTagCodePage:
        font.GetNaming().SetCodePageByName(Text(length).c_str(), false);
        return;
    case kTagEncodingName:
        font.GetNaming().SetEncodingByName(Text(length).c_str());
        return;
    case kTagFondId:
    {
        int16_t id = 0;
        ReadShortValue(mStream, length, id);
        font.GetNaming().SetUniqueFondId(static_cast<uint16_t>(id), nullptr);
        return;
    }
    case kTagMsCharset:
        // Keeps the low 16 bits and reads them as signed, so -1, written as the long FFFFFFFF,
        // comes back as -1.
        font.GetNaming().MS_CHARSET = static_cast<int16_t>(static_cast<uint16_t>(Long(length) & 0xFFFF));
        return;
    case kTagDefaultChar:
    {
        int16_t v = 0;
        ReadShortValue(mStream, length, v);
        font.GetNaming().DEFAULT_CHAR = static_cast<uint16_t>(v);
        return;
    }
    case kTagStyleEncoding:
    {
        CNumberReader r(Payload(length));
        const int32_t n = r.Next();
        // Each name takes at least one byte for its length, so the count cannot exceed the
        // payload, nor the slots of an encoding.
        if (n < 0 || n > ENCODING::kMaxSlots || n > r.Remaining())
            Malformed();
        ENCODING encoding;
        for (int32_t i = 0; i < n; ++i)
        {
            const std::string name = r.NextText();
            // The writer stores an empty text for a slot without a name, so empty ones are left
            // unset here.
            if (!name.empty())
                encoding.SetName(i, name.c_str());
        }
        font.GetStyle().SetEncoding(&encoding);
        return;
    }
    case kTagComment:
    {
        const std::string line = Text(length);
        font.GetComments().AddLine(line.c_str(), static_cast<int32_t>(line.size()));
        // Charged after the line is added; Read compares the running sum with the memory limit
        // once this record is done.
        mCommentBytes += kCommentCost + line.size();
        return;
    }
    case kTagProperty:
        font.GetProperties().AddPropertyLine(Text(length).c_str());
        return;
    default:
        Skip(length);
        return;
    }
}

} // namespace

// ---- record functions

void PutPQBNumber(std::vector<uint8_t>& out, int32_t value)
{
    // Small numbers take fewer bytes, and the first byte tells the form. The magnitude is taken in
    // unsigned arithmetic, so the most negative value does not overflow.
    const uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // One byte for -107 to 107, giving 32 to 246. Zero is stored as 139.
    if (m <= 107)
        out.push_back(static_cast<uint8_t>(value + 139));
    else if (m <= 1131)
    {
        // Two bytes for magnitudes 108 to 1131, with 247 to 250 leading positive values and 251 to
        // 254 negative ones. For 1000, w is 892, giving 247 + 3 = 250 and then 124; -108 gives
        // 251, 0.
        const uint32_t w = m - 108;
        out.push_back(static_cast<uint8_t>((value > 0 ? 247 : 251) + w / 256));
        out.push_back(static_cast<uint8_t>(w % 256));
    }
    else
    {
        const uint32_t u = static_cast<uint32_t>(value);
        // Other values take the marker 255 and four bytes, high byte first, unlike the
        // little-endian record headers.
        out.push_back(255);
        out.push_back(static_cast<uint8_t>(u >> 24));
        out.push_back(static_cast<uint8_t>(u >> 16));
        out.push_back(static_cast<uint8_t>(u >> 8));
        out.push_back(static_cast<uint8_t>(u));
    }
}

void WriteRecordHeader(LStream& stream, uint16_t tag, uint32_t length)
{
    // A tag this high would be read back as a different tag with a long length.
    if (tag >= 0x8000)
        ThrowAssert();
    if (length > 0xFFFF)
    {
        // For tag 4010 (0x0FAA) and length 70000 the bytes are AA 8F 70 11 01 00. With a length up
        // to 65535 the header is 4 bytes instead of 6.
        PutLE(stream, tag | 0x8000u, 2);
        PutLE(stream, length, 4);
    }
    else
    {
        PutLE(stream, tag, 2);
        PutLE(stream, length, 2);
    }
}

void WriteDataRecord(LStream& stream, uint16_t tag, const void* bytes, uint32_t length)
{
    // The length is passed on as a signed 32-bit number, so anything larger would turn negative.
    if (length > 0x7FFFFFFF)
        ThrowAssert();
    WriteRecordHeader(stream, tag, length);
    WriteChecked(stream, bytes, static_cast<int32_t>(length));
}

void WriteTextRecord(LStream& stream, uint16_t tag, const std::string& text)
{
    WriteDataRecord(stream, tag, text.data(), static_cast<uint32_t>(text.size()));
}

void WriteByteRecord(LStream& stream, uint16_t tag, uint8_t value) { WriteDataRecord(stream, tag, &value, 1); }

void WriteShortRecord(LStream& stream, uint16_t tag, int16_t value)
{
    WriteRecordHeader(stream, tag, 2);
    PutLE(stream, static_cast<uint16_t>(value), 2);
}

void WriteLongRecord(LStream& stream, uint16_t tag, int32_t value)
{
    WriteRecordHeader(stream, tag, 4);
    PutLE(stream, static_cast<uint32_t>(value), 4);
}

void ReadRecordHeader(LStream& stream, uint16_t& tag, uint32_t& length)
{
    // The flag bit is split off the tag here, so the rest of the reader sees plain tags and full
    // lengths whichever header form was used.
    const uint32_t word = GetLE(stream, 2);
    tag = static_cast<uint16_t>(word & 0x7FFF);
    length = (word & 0x8000) ? GetLE(stream, 4) : GetLE(stream, 2);
}

void ReadByteValue(LStream& stream, uint32_t length, uint8_t& value)
{
    // The three fixed-size readers insist on the exact payload length before touching the stream,
    // so a wrong length is not read as a shortened or padded value.
    if (length != 1)
        ThrowAssert();
    value = static_cast<uint8_t>(GetLE(stream, 1));
}

void ReadShortValue(LStream& stream, uint32_t length, int16_t& value)
{
    if (length != 2)
        ThrowAssert();
    value = static_cast<int16_t>(static_cast<uint16_t>(GetLE(stream, 2)));
}

void ReadLongValue(LStream& stream, uint32_t length, int32_t& value)
{
    if (length != 4)
        ThrowAssert();
    value = static_cast<int32_t>(GetLE(stream, 4));
}

void ReadTextValue(LStream& stream, uint32_t length, std::string& text)
{
    const int64_t left = static_cast<int64_t>(stream.GetLength()) - stream.GetPosition();
    // Checked against the stream before the string is sized, so the function also holds up for
    // callers that have not compared the length themselves.
    if (static_cast<int64_t>(length) > left)
        ThrowReadError();
    text.assign(length, '\0');
    if (length)
        stream.ReadBlock(text.data(), static_cast<int32_t>(length));
}

bool ReadPQBHeader(LStream& stream, uint32_t* headerLength)
{
    uint8_t header[kPQBHeaderLength];
    stream.ReadBlock(header, kPQBHeaderLength);
    // The length is given out even when the signature does not match, so callers must look at the
    // result before using it. Bytes 4 to 7 of the header are not examined.
    if (headerLength)
        *headerLength = static_cast<uint32_t>(header[8]) | (static_cast<uint32_t>(header[9]) << 8) |
                        (static_cast<uint32_t>(header[10]) << 16) | (static_cast<uint32_t>(header[11]) << 24);
    return std::memcmp(header, "DPQB", 4) == 0;
}

void ComputeBitmapStats(const CBmpFont& font, uint32_t& largest, uint64_t& total, int32_t& count)
{
    largest = 0;
    total = 0;
    count = 0;
    // A depth of 0 counts as 1, the same rule as in WriteFont, so both work out equal row sizes.
    const uint32_t depth = font.GetDepth() ? font.GetDepth() : 1;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
    {
        const CGlyph* g = font.GetGlyph(i);
        if (!g || !HasUsableBitmap(*g))
            continue;
        const uint64_t size = FileBitmapSize(*g, depth);
        // The largest size is capped at the 32-bit maximum, while the total keeps full 64-bit
        // precision.
        largest = std::max<uint32_t>(largest, static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFF)));
        total += size;
        ++count;
    }
}

// ---- the converter

CPQBConverter::CPQBConverter()
    : CFontFileConverter(kStrPQBName, kTypePQB, kStrPQBExtension, kCanRead | kCanWrite, "Pixmarque 3 Document",
                         ".pqb")
{
}

bool CPQBConverter::IdentifyStream(LStream& stream)
{
    // Too short a stream is turned down before the read, so identifying a small foreign file gives
    // false and not a read error.
    if (stream.GetLength() < kPQBHeaderLength)
        return false;
    stream.SetPosition(0);
    return ReadPQBHeader(stream);
}

CBmpFont* CPQBConverter::ReadFont(LStream& stream)
{
    try
    {
        CPQBReader reader(stream);
        return reader.Read();
    }
    catch (const STooLarge&)
    {
        // Caught apart from the other failures because the file may be intact; the reason given
        // names the limit, 256 MB.
        NoteFailureReason("The font's glyphs, properties and comments take more than " +
                          std::to_string(kMaxFontMemory >> 20) + " MB.");
        return nullptr;
    }
    catch (...)
    {
        // A damaged file gives no font, so that nothing half-read can be saved over it.
        ShowMessageBox(0, "An error occured while loading .pqb-font", kStrCaption, kMbIconStop);
        NoteFailureShown();
        return nullptr;
    }
}

void CPQBConverter::WriteFont(LStream& stream, CBmpFont& font, int32_t)
{
    // Header.
    uint8_t header[kPQBHeaderLength] = {'D', 'P', 'Q', 'B', 2, 1, 3, 0, kPQBHeaderLength, 0, 0, 0};
    WriteChecked(stream, header, kPQBHeaderLength);

    // A cancel ends the write by throwing, so that the previous file comes back.
    std::unique_ptr<StatusViewer> progress;
    // The total allows ten steps for the sections before the glyph loop and one step per glyph, so
    // adding or removing a step call up to there means changing the 10.
    if (font.GetGlyphCount() > kProgressGlyphs)
        progress = std::make_unique<StatusViewer>(0, font.GetGlyphCount() + 10, kStrWritingPQB);
    auto step = [&progress]() {
        if (progress && progress->Step())
            Abandoned();
    };
    step();

    const uint32_t depth = font.GetDepth() ? font.GetDepth() : 1;
    std::vector<uint8_t> numbers;
    auto beginNumbers = [&numbers]() { numbers.clear(); };

    WriteRecordHeader(stream, kTagFontBegin, 0);
    // The depth goes out before the bounds and the glyphs, because the reader computes their byte
    // sizes with it.
    WriteByteRecord(stream, kTagDepth, static_cast<uint8_t>(depth));
    const SFontBounds bounds = font.GetGlyphs().GetBounds();
    beginNumbers();
    // Cast to unsigned first, so sides above 32767 are stored as positive numbers; the reader
    // accepts 0 to 65535. The box must cover the glyphs, whose bitmaps are checked against its
    // byte size.
    PutPQBNumber(numbers, static_cast<uint16_t>(bounds.width));
    PutPQBNumber(numbers, static_cast<uint16_t>(bounds.height));
    PutPQBNumber(numbers, bounds.xOffset);
    PutPQBNumber(numbers, bounds.yOffset);
    WriteNumbersRecord(stream, kTagBounds, numbers);

    if (font.GetColorTable())
    {
        beginNumbers();
        PutPQBNumber(numbers, 1);
        // The index is written for custom tables too, since the reader takes it before it looks at
        // the custom flag.
        PutPQBNumber(numbers, font.GetColorTableIndex());
        const bool custom = font.HasCustomColorTable();
        PutPQBNumber(numbers, custom ? 1 : 0);
        if (custom)
        {
            const PixColorTable* table = font.GetPixColorTable();
            const int32_t n = table ? table->count : 0;
            PutPQBNumber(numbers, n);
            for (int32_t i = 0; i < n; ++i)
            {
                const uint32_t c = table->EntryColor(i);
                PutPQBNumber(numbers, static_cast<int32_t>(c & 0xFF));
                PutPQBNumber(numbers, static_cast<int32_t>((c >> 8) & 0xFF));
                PutPQBNumber(numbers, static_cast<int32_t>((c >> 16) & 0xFF));
            }
        }
        WriteNumbersRecord(stream, kTagColorTable, numbers);
    }
    step();

    SFontNamingInfo& naming = font.GetNaming();
    WriteTextRecord(stream, kTagCodePage, naming.GetCodePageName());
    WriteTextRecord(stream, kTagEncodingName, naming.GetEncodingName());
    // Ids above 32767 wrap to negative in the short and are cast back on reading: 40000 is stored
    // as -25536.
    WriteShortRecord(stream, kTagFondId, static_cast<int16_t>(naming.macFamilyId));
    WriteLongRecord(stream, kTagMsCharset, naming.MS_CHARSET);
    WriteTextRecord(stream, kTagPclCharset, naming.PCL_CHARSET);
    WriteShortRecord(stream, kTagDefaultChar, static_cast<int16_t>(naming.DEFAULT_CHAR));
    // Relies on NamingText having a member for each tag from 1104 to 1112; a gap would mean a null
    // pointer here.
    for (uint16_t tag = 1104; tag <= 1112; ++tag)
        WriteTextRecord(stream, tag, *NamingText(font, tag));
    static const uint16_t kNamingLongs[] = {kTagCreationYear, kTagNoUnicodes, kTagPclTypeface, kTagEncMode};
    for (uint16_t tag : kNamingLongs)
        WriteLongRecord(stream, tag, *LongMember(font, tag));
    step();

    static const uint16_t kStyleTags[] = {kTagMacStyle,   kTagAddStyleName, kTagWeightName, kTagSetwidthName,
                                          kTagFaceName,   kTagFontName,     kTagMenuName,   kTagUniqueId,
                                          kTagHiVersion,  kTagLoVersion,    kTagVersion,    kTagWeight,
                                          kTagDestination, kTagSlant,       kTagSpacing,    kTagRelSetwidth,
                                          kTagRelWeight,  kTagCpRange1,     kTagCpRange2};
    for (uint16_t tag : kStyleTags)
    {
        // Mixed list of texts and numbers: whichever table knows the tag decides the record type,
        // the same order the reader uses.
        if (std::string* text = NamingText(font, tag))
            WriteTextRecord(stream, tag, *text);
        else
            WriteLongRecord(stream, tag, *LongMember(font, tag));
    }
    step();
    if (const ENCODING* encoding = font.GetStyle().GetEncoding())
    {
        beginNumbers();
        const int32_t n = encoding->GetCount();
        PutPQBNumber(numbers, n);
        for (int32_t i = 0; i < n; ++i)
        {
            const char* name = encoding->GetName(i);
            // Unnamed slots are written as empty texts so that the names after them keep their
            // index.
            PutText(numbers, name ? std::string(name) : std::string());
        }
        WriteNumbersRecord(stream, kTagStyleEncoding, numbers);
    }
    step();
    WriteLongRecord(stream, kTagPitchAndFamily, font.GetFormat().PITCH_AND_FAMILY);
    WriteLongRecord(stream, kTagBreakChar, font.GetFormat().BREAK_CHAR);
    for (uint16_t tag = kTagXlfd; tag <= kTagFcsName; ++tag)
        WriteTextRecord(stream, tag, *NamingText(font, tag));
    // Runs through consecutive tags, 1400 to 1430, each of which LongMember must know.
    for (uint16_t tag = kTagPointSize; tag <= kTagPixelSize; ++tag)
        WriteLongRecord(stream, tag, *LongMember(font, tag));
    step();
    // Comment lines and properties are counted from 1.
    for (int32_t i = 1; i <= font.GetComments().GetCount(); ++i)
        WriteTextRecord(stream, kTagComment, font.GetComments().GetLine(i));
    step();
    for (int32_t i = 1; i <= font.GetProperties().GetCount(); ++i)
        WriteTextRecord(stream, kTagProperty, font.GetProperties().GetItem(i));
    step();
    beginNumbers();
    PutPQBNumber(numbers, font.GetThreshold().mode);
    PutPQBNumber(numbers, font.GetThreshold().level);
    PutPQBNumber(numbers, font.GetThreshold().color[0]);
    PutPQBNumber(numbers, font.GetThreshold().color[1]);
    PutPQBNumber(numbers, font.GetThreshold().color[2]);
    WriteNumbersRecord(stream, kTagThreshold, numbers);
    step();

    const int32_t count = font.GetGlyphCount();
    step();
    if (count > 0)
    {
        // The count includes glyphs that are absent. They get no records below, and the reader
        // leaves those places empty, so the indices of the others do not shift.
        WriteLongRecord(stream, kTagGlyphsBegin, count);
        uint32_t largest = 0;
        uint64_t total = 0;
        int32_t withBitmap = 0;
        ComputeBitmapStats(font, largest, total, withBitmap);
        // The shared block is used for 1-bit fonts whose bitmaps average under 100 bytes and total
        // under 2 MB. For 95 glyphs of 8 by 16 the total is 1520 and the average 16, so they
        // share. The test for at least one bitmap also guards the division.
        const bool shared = depth == 1 && withBitmap > 0 && total / static_cast<uint64_t>(withBitmap) < 100 &&
                            total < 0x200000;
        std::vector<uint8_t> block;
        std::vector<uint8_t> bits;
        for (int32_t i = 0; i < count; ++i)
        {
            step();
            const CGlyph* g = font.GetGlyph(i);
            if (!g)
                continue;
            WriteLongRecord(stream, kTagGlyph, i);
            WriteTextRecord(stream, kTagGlyphName, g->GetRawName() ? std::string(g->GetRawName()) : std::string());
            const SUnicodeList& values = g->GetUnicodes();
            for (int32_t k = 0; k < values.GetCount(); ++k)
                WriteShortRecord(stream, kTagUnicode, static_cast<int16_t>(values.GetAt(k)));
            if (g->HasCode())
                WriteLongRecord(stream, kTagGlyphCode, g->GetCode());
            beginNumbers();
            PutPQBNumber(numbers, g->GetAdvance());
            PutPQBNumber(numbers, g->GetScalableWidth());
            const bool hasBits = HasUsableBitmap(*g);
            // A glyph without a usable bitmap is written with zero size, so the reader expects no
            // bitmap data for it.
            PutPQBNumber(numbers, hasBits ? g->GetWidth() : 0);
            PutPQBNumber(numbers, hasBits ? g->GetHeight() : 0);
            PutPQBNumber(numbers, g->GetXOffset());
            PutPQBNumber(numbers, g->GetYOffset());
            WriteNumbersRecord(stream, kTagGlyphMetrics, numbers);
            if (hasBits)
            {
                GlyphToFileBytes(*g, depth, bits);
                if (shared)
                {
                    // The offset is the block size before this glyph's bytes are added, so the
                    // bitmaps lie end to end in glyph order. The total below 2 MB keeps it within
                    // a signed long.
                    WriteLongRecord(stream, kTagSharedOffset, static_cast<int32_t>(block.size()));
                    block.insert(block.end(), bits.begin(), bits.end());
                }
                else
                {
                    std::vector<std::vector<uint8_t>> chunks = PackChunks(bits);
                    // The method byte counts here: 16 raw bytes packed into 17 make a chunk of 18,
                    // so they go out unpacked. Only the first chunk is compared with the raw size.
                    if (chunks.empty() || chunks.front().size() > bits.size())
                        WriteDataRecord(stream, kTagUnpacked, bits.data(), static_cast<uint32_t>(bits.size()));
                    else
                        for (const std::vector<uint8_t>& chunk : chunks)
                            WriteDataRecord(stream, kTagPacked, chunk.data(), static_cast<uint32_t>(chunk.size()));
                }
            }
            if (g->HasOutline())
            {
                const COutlineContour* outline = g->GetOutline();
                beginNumbers();
                PutPQBNumber(numbers, outline->GetPointCount());
                // Units per em are stored as a whole number of ten-thousandths, so an em of 1000
                // is written as 10000000.
                PutPQBNumber(numbers, RoundHalfDownToInt(outline->GetUnitsPerEm() * 10000));
                for (const SOutlinePoint& p : outline->Points())
                {
                    // The point type is a raw byte, not a coded number, so it must not go through
                    // PutPQBNumber.
                    numbers.push_back(p.type);
                    PutPQBNumber(numbers, p.x);
                    PutPQBNumber(numbers, p.y);
                }
                WriteNumbersRecord(stream, kTagOutline, numbers);
            }
        }
        // One closing record after the last glyph takes the reader back to the glyph list, the
        // state in which it accepts shared chunks and the end of the list.
        WriteRecordHeader(stream, kTagGlyphEnd, 0);
        // Packed as one run after the glyphs, since the reader sizes the block from their metrics
        // and needs their offsets to cut it up.
        if (shared)
            for (const std::vector<uint8_t>& chunk : PackChunks(block))
                WriteDataRecord(stream, kTagSharedBlock, chunk.data(), static_cast<uint32_t>(chunk.size()));
        WriteRecordHeader(stream, kTagGlyphsEnd, 0);
    }

    const CKerningList& kerning = font.GetGlyphs().GetKerningList();
    // Written after the glyph list has ended, because the reader accepts kerning at font level.
    // Without pairs the record is left out.
    if (kerning.GetCount(true) > 0)
    {
        beginNumbers();
        PutPQBNumber(numbers, kerning.GetCount(true));
        // The pairs are stored grouped by left glyph but written as flat triples, so the left
        // index is repeated for each pair.
        for (const CKerningPairs& record : kerning.Records())
            for (const SKerningListRecord& pair : record.pairs)
            {
                PutPQBNumber(numbers, record.left);
                PutPQBNumber(numbers, pair.right);
                PutPQBNumber(numbers, pair.value);
            }
        WriteNumbersRecord(stream, kTagKerning, numbers);
    }
    WriteRecordHeader(stream, kTagFontEnd, 0);
}
