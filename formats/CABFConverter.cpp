/*
 * Turns an Adobe binary screen font into a CBmpFont. IdentifyStream judges the header alone;
 * ReadFont loads the whole file and walks it with ABFReader: header, character records, then the
 * bitmap block and the names, both found by offset. The glyphs share one wide strike, from which
 * each is cut into rows of its own. Leaving the file's bounds throws ABFError, which ReadFont
 * turns into a message while still returning the font as far as it got; a bad record costs only
 * its own glyph.
 */
#include "formats/CABFConverter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/LStream.h"

namespace
{

// 4 leading bytes, two texts of 60, ten 16-bit and three 32-bit numbers: 4 + 120 + 20 + 12 = 156.
// The character records follow directly.
constexpr size_t kHeaderSize = 156;
constexpr uint32_t kMaxBitmapSide = 2048;

// Carries no data: it only unwinds from ABFReader to the handler in ReadFont.
struct ABFError
{
};

// A bounded cursor over the file in its declared byte order.
class ABFReader
{
public:
    ABFReader(const std::vector<uint8_t>& data, bool bigEndian) : mData(data), mBig(bigEndian) {}
    void Seek(size_t at)
    {
        // The end itself is a valid position, so an empty block there is accepted. Keeping mPos
        // within the size also keeps the subtraction in Bytes from wrapping.
        if (at > mData.size())
            throw ABFError{};
        mPos = at;
    }
    // The pointer goes into the caller's vector, which must outlive it and stay unchanged.
    const uint8_t* Bytes(size_t n)
    {
        if (n > mData.size() - mPos)
            throw ABFError{};
        const uint8_t* p = mData.data() + mPos;
        mPos += n;
        return p;
    }
    uint16_t U16()
    {
        const uint8_t* p = Bytes(2);
        return mBig ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
    }
    // The first half read is the high one only in big-endian files: little-endian 78 56 34 12
    // reads as 0x5678, then 0x1234, and gives 0x12345678.
    uint32_t U32()
    {
        uint32_t a = U16();
        uint32_t b = U16();
        return mBig ? (a << 16) | b : (b << 16) | a;
    }

private:
    const std::vector<uint8_t>& mData;
    size_t mPos = 0;
    bool mBig;
};

// A text that fills its field has no terminating zero, so the search stops at the field's size.
std::string FieldText(const uint8_t* field, size_t size)
{
    const void* nul = std::memchr(field, 0, size);
    size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : size;
    return std::string(reinterpret_cast<const char*>(field), n);
}

std::string Format2(const char* pattern, int32_t a, int32_t b)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// One character record, 16 bytes in the file. It is filled number by number, since the byte order
// varies. nameOffset counts from the start of the name block, byteOffset from the start of a
// strike row.
struct SABFCharData
{
    uint16_t advance, code, width, height;
    int16_t x, y;
    uint16_t nameOffset, byteOffset;
};

} // namespace

CABFConverter::CABFConverter()
    : CFontFileConverter(kStrABFName, kTypeABF, kStrABFExtension, kCanRead, "Adobe Binary Screen Font", ".abf")
{
}

bool CABFConverter::IdentifyStream(LStream& stream)
{
    uint8_t head[kHeaderSize];
    stream.SetPosition(0);
    int32_t n = stream.ReadAvailable(head, static_cast<int32_t>(kHeaderSize));
    // The highest byte looked at below is 137, so the tests stay within what was read.
    if (n <= 151)
        return false;
    if ((head[0] != 1 && head[0] != 2) || (head[1] != 1 && head[1] != 2 && head[1] != 4))
        return false;
    const bool big = head[0] == 1;
    auto u16 = [&](size_t at) {
        return big ? static_cast<uint16_t>((head[at] << 8) | head[at + 1])
                   : static_cast<uint16_t>((head[at + 1] << 8) | head[at]);
    };
    // Point size and the two resolutions, which must not be zero.
    for (size_t at : {124, 126, 128})
        if (u16(at) < 1 || u16(at) > kMaxBitmapSide)
            return false;
    // The four strike measures that ReadFont reads as a, b, c and d; zero is allowed here.
    for (size_t at : {130, 132, 134, 136})
        if (u16(at) > kMaxBitmapSide)
            return false;
    return true;
}

CBmpFont* CABFConverter::ReadFont(LStream& stream)
{
    StWaitCursor wait(*this, GetReadTitleId());
    stream.SetPosition(0);
    const int32_t length = stream.GetLength();
    std::vector<uint8_t> data(static_cast<size_t>(length > 0 ? length : 0));
    if (!data.empty())
        stream.ReadBlock(data.data(), length);
    // Only these two bytes are checked here, as the first decides the byte order for the reader. A
    // mismatch throws a status instead of returning a font.
    if (data.size() < 2 || (data[0] != 1 && data[0] != 2) || (data[1] != 1 && data[1] != 2 && data[1] != 4))
    {
        ShowMessageBox(0, kTextABFLoadError, kStrCaption, kMbIconStop);
        NoteFailureShown();
        throw static_cast<int16_t>(kStatusNotThisFormat);
    }
    ABFReader r(data, data[0] == 1);
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1); // 2- and 4-bit strikes are read as 1 bit deep
    bool failed = false;
    try
    {
        r.Seek(4);
        std::string comment = FieldText(r.Bytes(60), 60);
        std::string family = FieldText(r.Bytes(60), 60);
        if (!comment.empty())
            font->GetComments().AddLine(comment.c_str());
        font->GetNaming().FAMILY_NAME = family;
        const int16_t pointSize = static_cast<int16_t>(r.U16());
        const int16_t resY = static_cast<int16_t>(r.U16());
        const int16_t resX = static_cast<int16_t>(r.U16());
        const uint16_t a = r.U16();
        const uint16_t b = r.U16();
        const uint16_t c = r.U16();
        const uint16_t d = r.U16();
        const uint16_t count = r.U16();
        const uint16_t rowBytes = r.U16();
        const uint16_t nameSize = r.U16();
        const uint32_t bitmapOffset = r.U32();
        const uint32_t nameOffset = r.U32();
        // Not used, but it must be read: it brings the position to 156, where the records start.
        r.U32();
        CFontDimensions& dims = font->GetDimensions();
        dims.RESOLUTION_X = static_cast<uint32_t>(resX);
        dims.RESOLUTION_Y = static_cast<uint32_t>(resY);
        dims.SetPointSize(pointSize, static_cast<int16_t>(pointSize * 10));
        // b is the strike's height in rows and d the part below the baseline: 16 and 4 give an
        // ascent of 12 and a descent of 4.
        dims.SetAscentDescent(static_cast<int16_t>(b - d), static_cast<int16_t>(d),
                              static_cast<int16_t>((a + c) * 10));

        // The whole table is read before the first glyph is made, so a file cut off inside it
        // gives a font without glyphs.
        std::vector<SABFCharData> records(count);
        for (SABFCharData& rec : records)
        {
            rec.advance = r.U16();
            rec.code = r.U16();
            rec.width = r.U16();
            rec.height = r.U16();
            rec.x = static_cast<int16_t>(r.U16());
            rec.y = static_cast<int16_t>(r.U16());
            rec.nameOffset = r.U16();
            rec.byteOffset = r.U16();
        }
        r.Seek(bitmapOffset);
        // Widened before multiplying, because two 16-bit values multiplied as int could overflow.
        const uint8_t* block = r.Bytes(static_cast<size_t>(b) * rowBytes);
        r.Seek(nameOffset);
        const uint8_t* names = r.Bytes(nameSize);

        for (const SABFCharData& rec : records)
        {
            // This limit also keeps width and height within the int16_t fields of SGlyphBox.
            if (rec.width > kMaxBitmapSide)
            {
                ReportError(Format2("Glyph %d skipped: invalid bitmap width (%d).", rec.code, rec.width));
                continue;
            }
            if (rec.height > kMaxBitmapSide)
            {
                ReportError(Format2("Glyph %d skipped: invalid bitmap height (%d).", rec.code, rec.height));
                continue;
            }
            // Whole bytes per row: a width of 9 takes 2.
            const uint32_t glyphRowBytes = (rec.width + 7u) / 8u;
            // Columns or rows outside the bitmap block are refused.
            if (rec.width && static_cast<uint32_t>(rec.byteOffset) + glyphRowBytes > rowBytes)
            {
                ReportError(Format2("Glyph %d skipped: invalid bitmap width (%d).", rec.code, rec.width));
                continue;
            }
            if (rec.width && rec.height > b)
            {
                ReportError(Format2("Glyph %d skipped: invalid bitmap height (%d).", rec.code, rec.height));
                continue;
            }
            // The file's offsets have the opposite sign to the glyph box's: 3 becomes -3.
            SGlyphBox box;
            box.width = static_cast<int16_t>(rec.width);
            box.height = static_cast<int16_t>(rec.height);
            box.xOffset = static_cast<int16_t>(-static_cast<int32_t>(rec.x));
            box.yOffset = static_cast<int16_t>(-static_cast<int32_t>(rec.y));
            std::unique_ptr<CGlyph> glyph;
            if (rec.width && rec.height)
            {
                std::vector<uint8_t> rows(static_cast<size_t>(glyphRowBytes) * rec.height);
                // Picks the glyph's columns out of the strike. With rowBytes 40, byteOffset 6 and
                // a width of 10, row 2 copies 2 bytes from offset 86. The checks above keep this
                // inside the block.
                for (uint32_t row = 0; row < rec.height; ++row)
                    std::memcpy(rows.data() + static_cast<size_t>(row) * glyphRowBytes,
                                block + static_cast<size_t>(row) * rowBytes + rec.byteOffset, glyphRowBytes);
                glyph = std::make_unique<CGlyph>(box, 1, static_cast<uint16_t>(glyphRowBytes), rows.data(),
                                                 static_cast<uint32_t>(rows.size()), 0);
            }
            else
            {
                // A glyph without pixels, such as a space, has no rows to pass on, but keeps its
                // offsets and gets its advance below.
                glyph = std::make_unique<CGlyph>(static_cast<uint16_t>(1));
                glyph->SetXOffset(box.xOffset);
                glyph->SetYOffset(box.yOffset);
            }
            glyph->SetAdvance(*font, rec.advance);
            glyph->AddUnicode(rec.code);
            // A name offset outside the name block gives no name.
            if (rec.nameOffset < nameSize)
            {
                // The search for the terminating zero ends with the name block, so a last name
                // without one is still bounded.
                std::string name = FieldText(names + rec.nameOffset, nameSize - rec.nameOffset);
                if (!name.empty())
                    glyph->SetName(name.c_str());
            }
            font->AppendGlyph(glyph.release());
        }
    }
    catch (const ABFError&)
    {
        failed = true;
    }
    catch (int16_t)
    {
        failed = true;
    }
    // The message does not end the read: the font is completed and returned with the glyphs it
    // has.
    if (failed)
        ShowMessageBox(0, kTextABFLoadError, kStrCaption, kMbIconStop);
    // Needs all glyphs in place, and comes before the XLFD name, which is built from these
    // dimensions.
    font->GetDimensions().AVERAGE_WIDTH = font->ComputeAverageWidth();
    font->GetFormat().BuildXlfdName(font->GetNaming(), font->GetStyle(), font->GetDimensions());
    return font.release();
}
