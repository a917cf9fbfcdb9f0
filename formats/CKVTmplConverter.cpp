/*
 * Reads and writes a glyph template made of equal records, each a two-byte character value
 * followed by a 1-bit cell whose bits are stored inverted. Reading turns each record into one
 * glyph of a 72 dpi font and names it after its value. Writing asks CheckExportConstraints which
 * glyphs qualify, draws each into a blank cell and counts what was left out or cut off, to report
 * it at the end.
 */
#include "formats/CKVTmplConverter.h"

#include <cstdio>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CEncodedGlyphsTable.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "core/LStream.h"
#include "formats/SaveLosses.h"

namespace
{

constexpr int32_t kCellRowBytes = 3;
constexpr int32_t kCellBytes = kKVTmplCell * kCellRowBytes; // 72

// Folds only the letters A to Z, so "A.DAT" ends with ".dat" while accented letters must match
// exactly. An empty tail matches any text.
bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i)
    {
        char a = text[text.size() - tail.size() + i];
        char b = tail[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Without a global name table the name is built from at least four hex digits: 0x41 gives
// "uni0041".
std::string NameOfValue(uint16_t value)
{
    if (CNameTable* table = CNameTable::Global())
        return table->GetGlyphName(value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "uni%.4X", static_cast<unsigned>(value));
    return buffer;
}

} // namespace

CKVTmplConverter::CKVTmplConverter()
    : CFontFileConverter(kStrKVTmplName, kTypeKVTmpl, kStrKVTmplExtension, kCanRead,
                         "Kerovia 3 and 4 Glyph Template", ".dat")
{
}

// The size and the file name are the whole test; the content is not read. An empty file passes the
// size test, since 0 leaves no remainder.
bool CKVTmplConverter::IdentifyStream(LStream& stream)
{
    if (stream.GetLength() % static_cast<int32_t>(kKVTmplRecordSize) != 0)
        return false;
    std::string name = GetCurrentLocation() ? GetCurrentLocation()->path.filename().string() : GetCurrentFileName();
    return EndsWithNoCase(name, GetExtension().empty() ? std::string(".dat") : GetExtension());
}

CBmpFont* CKVTmplConverter::ReadFont(LStream& stream)
{
    StWaitCursor wait(*this, GetReadTitleId());
    const int32_t length = stream.GetLength();
    if (length % static_cast<int32_t>(kKVTmplRecordSize) != 0)
        throw static_cast<int16_t>(kStatusNotThisFormat);
    stream.SetPosition(0);
    auto font = std::make_unique<CBmpFont>();
    if (GetCurrentLocation())
        font->GetNaming().FAMILY_NAME = GetCurrentLocation()->path.stem().string();
    font->SetDepth(1);
    CFontDimensions& dims = font->GetDimensions();
    dims.SetResolution(72, 72);
    dims.SetPointSize(24, 240);
    dims.SetAscentDescent(24, 0, 240);
    try
    {
        while (stream.GetRemaining() > 0)
        {
            uint8_t record[kKVTmplRecordSize];
            stream.ReadBlock(record, static_cast<int32_t>(kKVTmplRecordSize));
            // The high byte comes first: 0x04, 0x10 gives 0x0410.
            const uint16_t value = static_cast<uint16_t>((record[0] << 8) | record[1]);
            uint8_t bits[kCellBytes];
            // Paper is stored as 1 and ink as 0, the reverse of the glyph bitmap.
            for (int32_t i = 0; i < kCellBytes; ++i)
                bits[i] = static_cast<uint8_t>(~record[2 + i]);
            SGlyphBox box;
            box.width = kKVTmplCell;
            box.height = kKVTmplCell;
            auto glyph = std::make_unique<CGlyph>(box, 1, kCellRowBytes, bits, kCellBytes, 0);
            glyph->SetAdvance(*font, kKVTmplCell);
            glyph->AddUnicode(value);
            glyph->SetName(NameOfValue(value).c_str());
            // The font takes the glyph over, hence the release.
            font->AppendGlyph(glyph.release());
        }
    }
    catch (int16_t)
    {
        // A short record ends the read; the glyphs so far are the font.
    }
    dims.AVERAGE_WIDTH = font->ComputeAverageWidth();
    font->GetFormat().BuildXlfdName(font->GetNaming(), font->GetStyle(), font->GetDimensions());
    return font.release();
}

void CKVTmplConverter::WriteFont(LStream& stream, CBmpFont& font, int32_t)
{
    StWaitCursor wait(*this, GetWriteTitleId());
    uint32_t problems = 0;
    CEncodedGlyphsTable table;
    GlyphIndexesArray passing, failing;
    // The mask 0x4224 is kNeedNotEmpty, kNeedDepth1, kNeedUniqueUnicode and kNeedUnicode. Of
    // glyphs sharing a codepoint, the ones that own no value land in the failing list.
    CheckExportConstraints(0x4224, font, problems, table, passing, failing, font.GetNaming(), font.GetStyle());
    // What the cells cannot hold is counted for the save's message.
    SSaveLosses losses;
    losses.notInSet = failing.GetCount();
    for (int32_t k = 0; k < passing.GetCount(); ++k)
    {
        const CGlyph* glyph = font.GetGlyph(passing.GetAt(k));
        if (!glyph)
            throw static_cast<int16_t>(kStatusAbandoned);
        // Starts blank, so a glyph without a bitmap is still written, as an empty cell under its
        // value.
        uint8_t cell[kCellBytes] = {};
        if (glyph->HasBitmap())
        {
            // The advance centred in the cell, the baseline on its bottom edge.
            const int32_t centre = (kKVTmplCell - glyph->GetAdvance()) / 2;
            // The cell's edges expressed in the glyph's own coordinates. An advance of 10 gives
            // centre 7, so ink may run from -7 up to 17 across and from 0 to 24 above the
            // baseline.
            if (HasInkOutside(*glyph, -centre, kKVTmplCell - centre, 0, kKVTmplCell))
                ++losses.clipped;
            const int32_t left = centre + glyph->GetXOffset();
            // Rows count downwards from the cell's top. A glyph 12 high with offset -2 starts at
            // row 14, and its last two rows fall below the cell and are skipped.
            const int32_t top = kKVTmplCell - (glyph->GetYOffset() + glyph->GetHeight());
            const uint8_t* bits = glyph->GetBitmap();
            for (int32_t row = 0; row < glyph->GetHeight(); ++row)
            {
                const int32_t y = top + row;
                if (y < 0 || y >= kKVTmplCell)
                    continue;
                for (int32_t col = 0; col < glyph->GetWidth(); ++col)
                {
                    const int32_t x = left + col;
                    if (x < 0 || x >= kKVTmplCell)
                        continue;
                    // The constraints admit 1-bit fonts only.
                    const uint8_t byte = bits[static_cast<size_t>(row) * glyph->GetRowBytes() + col / 8];
                    // The leftmost pixel is the top bit of a byte. With left 8, column 10 is bit
                    // 0x20 of source byte 1 and goes to x 18, bit 0x20 of the row's byte 2.
                    if (byte & (0x80 >> (col % 8)))
                        cell[y * kCellRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        uint8_t record[kKVTmplRecordSize];
        // A glyph with several codepoints is written once, under its first.
        const uint16_t value = glyph->GetFirstUnicode();
        record[0] = static_cast<uint8_t>(value >> 8);
        record[1] = static_cast<uint8_t>(value);
        for (int32_t i = 0; i < kCellBytes; ++i)
            record[2 + i] = static_cast<uint8_t>(~cell[i]);
        // The throw reaches WriteToTarget, which abandons the new file, so records already written
        // do not matter.
        if (stream.WriteBlock(record, static_cast<int32_t>(kKVTmplRecordSize)) != 0)
            throw static_cast<int16_t>(kStatusAbandoned);
    }
    // Reported only after the last record is out; losses do not make the save fail.
    if (losses.Any())
        ReportError(DescribeSaveLosses(losses, "Unicode"));
}
