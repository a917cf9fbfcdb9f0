/*
 * Keeps glyph bitmaps grouped in strikes, one for each ppem and bit depth, and reads and writes
 * them together with the bitmap scaling and bitmap header tables. Reading follows the location
 * table's size records and index subtables to each glyph's bytes, unpacks them into rows of one
 * stride, and sorts glyphs and strikes because both lookups are binary searches. Writing goes the
 * other way: BuildStrike packs the images into a work buffer while it rebuilds the location
 * table's records, so the location table has to be written after this one. The header takes its
 * box from the outlines on writing, and its checksum is patched once the whole file is out.
 */
#include "sfnt/ebdtTABLE.h"

#include "sfnt/TTF.h"
#include "sfnt/eblcTABLE.h"
#include "sfnt/glyfTABLE.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The code is a power of two exponent: 0, 1, 2 and 3 stand for 1, 2, 4 and 8 bits.
uint32_t BitsPerPixel(uint8_t depthCode) { return 1u << depthCode; }

// Orders by ppem, then by bit depth. FindStrike steps through the list by the same rule, so the
// two must change together. Neither argument may be null.
bool StrikeLess(TTObject* a, TTObject* b)
{
    auto* x = static_cast<TTBitmapTable*>(a);
    auto* y = static_cast<TTBitmapTable*>(b);
    return x->ppem != y->ppem ? x->ppem < y->ppem : x->bitDepth < y->bitDepth;
}

} // namespace

// ---------------------------------------------------------------- glyph images
void TTBitglyphTable::SetSmallMetrics(const uint8_t m[5])
{
    height = m[0];
    width = m[1];
    bearingX = static_cast<int8_t>(m[2]);
    // The metrics give the top edge above the baseline, but the bottom edge is kept: height 10
    // with a top of 8 gives -2. BuildStrike adds the height back when it writes.
    bottom = static_cast<int16_t>(static_cast<int8_t>(m[3]) - height);
    advance = m[4];
    // The stride depends on depthCode as well as width, so depthCode must be set before this call,
    // as Read does.
    rowBytes = RowBytes(width, depthCode);
}

// Takes rows that each start on a byte boundary and spreads them to the stride of this object.
// Width and height must be set first; if either is zero the bitmap ends up empty.
void TTBitglyphTable::CopyByteAlignedRows(const uint8_t* src, uint64_t size, uint8_t code)
{
    depthCode = code;
    rowBytes = RowBytes(width, code);
    bitmap.clear();
    if (!width || !height)
        return;
    bitmap.assign(static_cast<size_t>(rowBytes) * height, 0);
    // Source bytes in one row, rounded up: 10 pixels of 1 bit take 2 bytes. The rest of the stride
    // keeps the zeros assigned above.
    uint32_t srcRow = (static_cast<uint32_t>(width) * BitsPerPixel(code) + 7) / 8;
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t k = 0; k < srcRow; ++k) {
            // Source data that ends early leaves the missing pixels zero instead of reading past
            // the buffer.
            uint64_t at = static_cast<uint64_t>(r) * srcRow + k;
            bitmap[static_cast<size_t>(r) * rowBytes + k] = at < size ? src[at] : 0;
        }
}

// Takes rows that follow each other with no padding bits, so all but the first may begin in the
// middle of a byte. The output has the same layout as that of CopyByteAlignedRows.
void TTBitglyphTable::UnpackBitAlignedRows(const uint8_t* src, uint64_t size, uint8_t code)
{
    depthCode = code;
    rowBytes = RowBytes(width, code);
    bitmap.clear();
    if (!width || !height)
        return;
    bitmap.assign(static_cast<size_t>(rowBytes) * height, 0);
    uint64_t rowBits = static_cast<uint64_t>(width) * BitsPerPixel(code);
    uint32_t outRow = static_cast<uint32_t>((rowBits + 7) / 8);
    // Reads as zero past the end, which covers short data and also the look-ahead byte that the
    // last output byte may ask for.
    auto byteAt = [&](uint64_t i) -> uint32_t { return i < size ? src[i] : 0; };
    for (uint32_t r = 0; r < height; ++r) {
        // With 10 pixels of 1 bit, row 1 starts at bit 10, which is byte 1 with a shift of 2.
        uint64_t bit = r * rowBits;
        uint64_t first = bit / 8;
        uint32_t s = static_cast<uint32_t>(bit % 8);
        for (uint32_t k = 0; k < outRow; ++k) {
            // Each output byte joins two neighbours: with a shift of 2, the low six bits of one
            // and the top two of the next. The cast below drops what the left shift pushed above
            // bit 7.
            uint32_t v = (byteAt(first + k) << s) | (s ? byteAt(first + k + 1) >> (8 - s) : 0);
            bitmap[static_cast<size_t>(r) * rowBytes + k] = static_cast<uint8_t>(v);
        }
        // the bits past the row's width come from the next row: clear them
        if (uint32_t used = static_cast<uint32_t>(rowBits % 8))
            bitmap[static_cast<size_t>(r) * rowBytes + outRow - 1] &= static_cast<uint8_t>(0xFF00u >> used);
    }
}

// Byte alignment rounds up every row, otherwise just the total is rounded: 10 by 3 pixels at 1 bit
// take 6 bytes in the first case and 4 in the second.
uint32_t TTBitglyphTable::GetImageSize(bool byteAligned) const
{
    if (!HasImage())
        return 0;
    // Held in 64 bits so that the products below are not cut short before the final cast.
    uint64_t bpp = BitsPerPixel(depthCode);
    if (byteAligned)
        return static_cast<uint32_t>(height * ((width * bpp + 7) / 8));
    return static_cast<uint32_t>((width * bpp * height + 7) / 8);
}

// ---------------------------------------------------------------- strikes
void TTBitmapTable::PutGlyph(TTBitglyphTable* glyph)
{
    // The strike takes over the glyph, which must not already be one of its children. If the id
    // exists, the contents move into the present object and the argument is deleted, so pointers
    // to the old object stay valid and the caller must not touch the argument again.
    state = kTTStateEdited;
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTBitglyphTable* g = GetGlyph(i);
        if (g && g->glyphID == glyph->glyphID) {
            g->rowBytes = glyph->rowBytes;
            g->height = glyph->height;
            g->width = glyph->width;
            g->advance = glyph->advance;
            g->bearingX = glyph->bearingX;
            g->bottom = glyph->bottom;
            g->bitmap = std::move(glyph->bitmap);
            g->depthCode = glyph->depthCode;
            delete glyph;
            return;
        }
        // Inserting before the first larger id keeps the ascending order FindGlyph needs: 5 goes
        // between 3 and 7. An id above all others falls through to the append below.
        if (g && g->glyphID > glyph->glyphID) {
            InsertChild(glyph, i);
            return;
        }
    }
    AddChild(glyph);
}

void TTBitmapTable::SortGlyphs()
{
    // Empty slots sort behind all glyphs, and two empty slots count as equal, which keeps the
    // comparison valid for the sort.
    std::stable_sort(children.begin(), children.end(), [](TTObject* a, TTObject* b) {
        if (!a || !b)
            return a && !b;
        return static_cast<TTBitglyphTable*>(a)->glyphID < static_cast<TTBitglyphTable*>(b)->glyphID;
    });
}

void TTBitmapTable::TrimEmptySlots()
{
    // Removes null slots at the end and no others, so call SortGlyphs first when gaps may lie
    // between glyphs.
    while (!children.empty() && !children.back())
        children.pop_back();
}

// Binary search by glyph id, valid just while the children are in ascending order. A null slot met
// on the way ends the search as not found, so gaps can hide glyphs that exist.
TTBitglyphTable* TTBitmapTable::FindGlyph(uint16_t id) const
{
    int32_t lo = 0, hi = GetChildCount() - 1;
    while (lo <= hi) {
        int32_t mid = (lo + hi) / 2;
        TTBitglyphTable* g = GetGlyph(mid);
        if (!g)
            return nullptr;
        if (g->glyphID == id)
            return g;
        if (g->glyphID < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// ---------------------------------------------------------------- data table
ebdtTABLE::ebdtTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset, uint32_t tag)
    : TTF_TABLE(tag, owner, length, checkSum, offset), work(new (std::nothrow) TTF_FILE_RAM)
{
}

void ebdtTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    // Version 2.0 as a 16.16 fixed-point number.
    version = 0x00020000;
}

void ebdtTABLE::SortStrikes() { std::stable_sort(children.begin(), children.end(), StrikeLess); }

// Needs the order made by SortStrikes, and both ppem and bit depth must match exactly; no nearest
// size is chosen.
TTBitmapTable* ebdtTABLE::FindStrike(uint8_t ppem, uint8_t bitDepth) const
{
    int32_t lo = 0, hi = GetChildCount() - 1;
    while (lo <= hi) {
        int32_t mid = (lo + hi) / 2;
        TTBitmapTable* s = GetStrike(mid);
        if (!s)
            return nullptr;
        if (s->ppem == ppem && s->bitDepth == bitDepth)
            return s;
        if (s->ppem < ppem || (s->ppem == ppem && s->bitDepth < bitDepth))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// Owns the glyph from the call on, even on failure: if no strike can be allocated, the glyph is
// deleted and the error set.
void ebdtTABLE::PutGlyph(TTBitglyphTable* glyph, uint8_t ppem, uint8_t bitDepth)
{
    TTBitmapTable* s = FindStrike(ppem, bitDepth);
    if (!s) {
        s = new (std::nothrow) TTBitmapTable;
        if (!s) {
            error = kTTErrMemory;
            delete glyph;
            return;
        }
        s->ppem = ppem;
        s->bitDepth = bitDepth;
        AddChild(s);
        // A new strike is appended at the end, so the order must be restored before the next
        // FindStrike. Sorting moves pointers and not objects, hence s stays valid.
        SortStrikes();
    }
    // Must come before the strike's PutGlyph, which may copy this field into an existing glyph and
    // delete this one.
    glyph->depthCode = s->DepthCode();
    s->PutGlyph(glyph);
    state = kTTStateEdited;
}

// The Apple form of this table pairs with bloc and the other with EBLC. The result is null without
// a font or when the table found is of another type.
eblcTABLE* ebdtTABLE::LocationTable() const
{
    TTF* font = GetFont();
    if (!font)
        return nullptr;
    return dynamic_cast<eblcTABLE*>(font->GetTableById(AppleForm() ? kTTIdbloc : kTTIdEBLC));
}

void ebdtTABLE::Read()
{
    if (!BeginRead())
        return;
    Clear();
    // Image offsets in the location table count from the start of this table, so the position is
    // noted before the version is read.
    int64_t start = InTell();
    if (!Need(4))
        return;
    version = ReadU32();
    eblcTABLE* loc = LocationTable();
    // Nothing else tells where the images lie, so without the location table just the version is
    // read and there are no strikes.
    if (!loc)
        return;
    std::vector<uint8_t> buf;
    for (int32_t r = 0; r < loc->GetChildCount(); ++r) {
        TTbitmapSizeTable* rec = loc->GetSizeTable(static_cast<uint16_t>(r));
        auto* strike = new (std::nothrow) TTBitmapTable;
        if (!strike) {
            error = kTTErrMemory;
            return;
        }
        // A strike keeps a single ppem, taken from the vertical one; BuildStrike writes it back to
        // both directions.
        strike->ppem = rec->ppemY;
        strike->bitDepth = rec->bitDepth;
        strike->ascender = static_cast<int8_t>(rec->hori[0]);
        strike->descender = static_cast<int8_t>(rec->hori[1]);
        std::memcpy(strike->hori, rec->hori, 12);
        uint8_t code = strike->DepthCode();
        for (int32_t k = 0; k < rec->GetChildCount(); ++k) {
            IndexSubTableArray* sub = rec->GetSubtable(k);
            // (glyph id, image start, image end) for every glyph of the subtable
            struct Entry {
                uint16_t id;
                uint64_t from, to;
            };
            std::vector<Entry> entries;
            uint64_t base = sub->imageDataOffset;
            switch (sub->indexFormat) {
            case 1:
            case 3:
                // An image ends where the next one starts, so n glyphs need n + 1 offsets. Offsets
                // 0, 17, 17, 40 give three glyphs, the middle one with no image.
                for (uint32_t i = 0; i < sub->glyphCount && i + 1 < sub->offsets.size(); ++i)
                    entries.push_back({static_cast<uint16_t>(sub->firstGlyphIndex + i), base + sub->offsets[i],
                                       base + sub->offsets[i + 1]});
                break;
            case 2:
                if (sub->imageSize == 0)
                    break; // a run of absent glyphs
                // Images of equal size need no offsets: at 20 bytes each, the third lies from 40
                // to 60 after the base.
                for (uint32_t i = 0; i < sub->glyphCount; ++i)
                    entries.push_back({static_cast<uint16_t>(sub->firstGlyphIndex + i),
                                       base + static_cast<uint64_t>(i) * sub->imageSize,
                                       base + static_cast<uint64_t>(i + 1) * sub->imageSize});
                break;
            case 4:
                // The pair after the last glyph serves just for its offset, which closes the last
                // image.
                for (uint32_t i = 0; i < sub->glyphCount && i + 1 < sub->pairs.size(); ++i)
                    entries.push_back({sub->pairs[i].glyphID, base + sub->pairs[i].offset,
                                       base + sub->pairs[i + 1].offset});
                break;
            case 5:
                if (sub->imageSize == 0)
                    break;
                // Equal image sizes as in format 2, but the ids come from a list and need not be
                // consecutive.
                for (uint32_t i = 0; i < sub->glyphCount && i < sub->glyphIds.size(); ++i)
                    entries.push_back({sub->glyphIds[i], base + static_cast<uint64_t>(i) * sub->imageSize,
                                       base + static_cast<uint64_t>(i + 1) * sub->imageSize});
                break;
            default: break;
            }
            for (const Entry& e : entries) {
                auto* g = new (std::nothrow) TTBitglyphTable;
                if (!g) {
                    error = kTTErrMemory;
                    delete strike;
                    return;
                }
                g->glyphID = e.id;
                g->depthCode = code;
                // Added before its data is checked, so a glyph skipped by one of the tests below
                // stays in the strike, with its id but no image.
                strike->AddChild(g);
                uint16_t f = sub->imageFormat;
                // Here one set of metrics in the index subtable serves all its glyphs, and the
                // image data holds pixels alone.
                bool bigInHeader = (sub->indexFormat == 2 || sub->indexFormat == 5) && f == 5;
                bool known = bigInHeader || ((sub->indexFormat == 1 || sub->indexFormat == 3 || sub->indexFormat == 4) &&
                                             (f == 1 || f == 2 || f == 6 || f == 7));
                if (!known || e.to <= e.from)
                    continue;
                // Besides keeping the read inside the table, this limits the size of the buffer
                // allocated next.
                if (e.to > fileLength)
                    continue; // image data beyond the table: this glyph has none
                // A vector reports lack of memory by throwing; it is turned into the error code
                // used everywhere else here.
                try {
                    buf.resize(static_cast<size_t>(e.to - e.from));
                } catch (...) {
                    error = kTTErrMemory;
                    delete strike;
                    return;
                }
                InSeek(start + static_cast<int64_t>(e.from));
                if (!ReadBytes(buf.data(), static_cast<uint32_t>(buf.size()))) {
                    delete strike;
                    return;
                }
                const uint8_t* metrics = bigInHeader ? sub->bigMetrics : buf.data();
                // Metrics bytes in front of the pixels: 5 for small, 8 for big, none when the
                // subtable supplies them. A format 1 image of 20 bytes leaves 15 for pixels.
                size_t metricsSize = bigInHeader ? 0 : (f == 1 || f == 2) ? 5 : 8;
                if (buf.size() < metricsSize)
                    continue;
                uint8_t m[5];
                if (metricsSize == 5) {
                    std::memcpy(m, metrics, 5);
                } else {
                    // big metrics: height, width, horiBearingX, horiBearingY, horiAdvance first
                    std::memcpy(m, metrics, 5);
                }
                // Sets width and height, which both row functions below rely on.
                g->SetSmallMetrics(m);
                const uint8_t* data = buf.data() + metricsSize;
                uint64_t dataSize = buf.size() - metricsSize;
                // Formats 1 and 6 pad each row to a byte; the others let through above, 2, 5 and
                // 7, run the rows together.
                if (f == 1 || f == 6)
                    g->CopyByteAlignedRows(data, dataSize, code);
                else
                    g->UnpackBitAlignedRows(data, dataSize, code);
            }
        }
        // Subtables may list ids in any order, and FindGlyph needs them ascending.
        strike->SortGlyphs();
        AddChildEdited(strike);
    }
    SortStrikes();
}

// Fills one size record and appends the strike's images to the work buffer. A false result means
// the record is unusable; it still belongs to the caller, which deletes it.
bool ebdtTABLE::BuildStrike(TTBitmapTable* strike, TTbitmapSizeTable* rec, uint16_t numGlyphs)
{
    rec->colorRef = 0;
    std::memcpy(rec->hori, strike->hori, 12);
    // Must follow the copy above, since the strike's own ascender and descender replace the first
    // two bytes of it.
    rec->hori[0] = static_cast<uint8_t>(strike->ascender);
    rec->hori[1] = static_cast<uint8_t>(strike->descender);
    std::memset(rec->vert, 0, 12);
    // Start values for the minimum and maximum below; if no glyph is found they stay crossed, and
    // the lo > hi test then ends the work unless the Apple form is used.
    rec->startGlyphIndex = 0xFFFF;
    rec->endGlyphIndex = 0;
    rec->ppemX = rec->ppemY = strike->ppem;
    rec->bitDepth = strike->bitDepth;
    rec->flags = 1;
    // Indexed by glyph id, which makes duplicates easy to spot and runs easy to find whatever the
    // order of the children.
    std::vector<TTBitglyphTable*> present(numGlyphs, nullptr);
    bool skipped = false;
    for (int32_t i = 0; i < strike->GetChildCount(); ++i) {
        TTBitglyphTable* g = strike->GetGlyph(i);
        // A null slot or an id the font does not have makes the whole strike fail after the loop,
        // rather than dropping the glyph silently.
        if (!g || g->glyphID >= numGlyphs) {
            skipped = true;
            continue;
        }
        if (present[g->glyphID])
            return false;
        present[g->glyphID] = g;
        rec->startGlyphIndex = std::min(rec->startGlyphIndex, g->glyphID);
        rec->endGlyphIndex = std::max(rec->endGlyphIndex, g->glyphID);
    }
    if (skipped)
        return false;
    // The Apple form describes every glyph of the font, the other just the range from the first to
    // the last glyph present.
    uint32_t lo = AppleForm() ? 0 : rec->startGlyphIndex;
    uint32_t hi = AppleForm() ? (numGlyphs ? numGlyphs - 1u : 0u) : rec->endGlyphIndex;
    if (numGlyphs == 0 || lo > hi)
        return true;
    uint32_t bpp = 1u << strike->DepthCode();
    for (uint32_t id = lo; id <= hi;) {
        bool isPresent = present[id] != nullptr;
        uint32_t end = id;
        // Extends the run while glyphs are alike present or absent. Ids 3, 4, 5 and 9 give the
        // runs 3 to 5, 6 to 8 (absent) and 9.
        while (end + 1 <= hi && (present[end + 1] != nullptr) == isPresent)
            ++end;
        // Write puts the 4-byte version ahead of the work buffer, so the first image lies at
        // offset 4.
        uint32_t imageOffset = static_cast<uint32_t>(work->Tell() + 4);
        if (isPresent) {
            auto* sub = new (std::nothrow) IndexSubTableArray;
            if (!sub)
                return false;
            sub->firstGlyphIndex = static_cast<uint16_t>(id);
            sub->lastGlyphIndex = static_cast<uint16_t>(end);
            sub->glyphCount = end - id + 1;
            sub->imageFormat = 1;
            sub->imageDataOffset = imageOffset;
            sub->offsets.assign(sub->glyphCount + 1, 0);
            uint32_t total = 0;
            for (uint32_t k = 0; k < sub->glyphCount; ++k) {
                TTBitglyphTable* g = present[id + k];
                sub->offsets[k] = total;
                uint8_t m[5];
                // A glyph without pixels still gets its five metrics bytes with a zero size, so
                // its advance is kept.
                if (g->HasImage()) {
                    m[0] = static_cast<uint8_t>(g->height);
                    m[1] = static_cast<uint8_t>(g->width);
                    m[2] = static_cast<uint8_t>(g->bearingX);
                    m[3] = static_cast<uint8_t>(g->bottom + g->height);
                } else {
                    m[0] = m[1] = m[2] = m[3] = 0;
                }
                m[4] = static_cast<uint8_t>(g->advance);
                work->Write(m, 5);
                total += 5;
                if (g->HasImage()) {
                    // Rows are written without the padding of the stride, as format 1 expects: 10
                    // pixels at 1 bit give 2 bytes, whatever rowBytes is.
                    uint32_t row = (static_cast<uint32_t>(g->width) * bpp + 7) / 8;
                    for (uint32_t r = 0; r < g->height; ++r) {
                        size_t at = static_cast<size_t>(r) * g->rowBytes;
                        // A bitmap shorter than its height implies is filled up with zero rows,
                        // because the offsets count every row as written.
                        if (at + row <= g->bitmap.size())
                            work->Write(g->bitmap.data() + at, row);
                        else {
                            std::vector<uint8_t> z(row, 0);
                            work->Write(z.data(), row);
                        }
                    }
                    total += row * g->height;
                }
            }
            sub->offsets[sub->glyphCount] = total;
            // Format 3 stores offsets in 16 bits. The last offset is the largest, so a total of
            // 65535 still fits and 65536 needs the 32-bit offsets of format 1.
            sub->indexFormat = total < 65536 ? 3 : 1;
            rec->AddChild(sub);
        } else if (AppleForm()) {
            auto* sub = new (std::nothrow) IndexSubTableArray;
            if (!sub)
                return false;
            sub->firstGlyphIndex = static_cast<uint16_t>(id);
            sub->lastGlyphIndex = static_cast<uint16_t>(end);
            sub->glyphCount = end - id + 1;
            // An absent run is marked by format 2 with an image size of zero, which Read skips.
            // Outside the Apple form such runs get no subtable at all.
            sub->indexFormat = 2;
            sub->imageFormat = 5;
            sub->imageDataOffset = imageOffset;
            sub->imageSize = 0;
            rec->AddChild(sub);
        }
        id = end + 1;
    }
    return work->IsOk();
}

void ebdtTABLE::Write()
{
    if (!BeginWrite())
        return;
    // The constructor allocates without throwing, so the buffer may be null. The reset also drops
    // images left from an earlier write.
    if (!work || !work->Reset(65536)) {
        error = kTTErrMemory;
        return;
    }
    eblcTABLE* loc = LocationTable();
    if (loc) {
        // The old records would point at the previous layout; new ones are built strike by strike
        // along with the data.
        loc->Clear();
        TTF* font = GetFont();
        // The count in maxp comes first, and the font's own count is used when that is zero. It
        // limits the ids BuildStrike accepts.
        uint16_t numGlyphs = font ? font->GetMaxpGlyphCount() : 0;
        if (numGlyphs == 0 && font)
            numGlyphs = font->GetGlyphCount();
        for (int32_t s = 0; s < GetChildCount(); ++s) {
            TTBitmapTable* strike = GetStrike(s);
            if (!strike || strike->GetChildCount() == 0)
                continue;
            auto* rec = new (std::nothrow) TTbitmapSizeTable;
            if (!rec) {
                error = kTTErrMemory;
                return;
            }
            if (!BuildStrike(strike, rec, numGlyphs)) {
                // Stops at the first strike that fails; what is already in the work buffer is
                // still written below, with the error left set.
                delete rec;
                error = kTTErrRange;
                break;
            }
            loc->AddChildEdited(rec);
        }
    }
    // With no image data nothing is written, not even the version.
    if (work->Size() > 0) {
        // Holds an error from the strikes across the writes, so that it is what the caller sees in
        // the end.
        int32_t keep = error;
        WriteU32(version);
        WriteBytes(work->GetBuffer(), static_cast<uint32_t>(work->Size()));
        if (keep)
            error = keep;
    }
}

// ---------------------------------------------------------------- EBSC
void ebscTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0x00020000;
}

void ebscTABLE::Read()
{
    if (!BeginRead())
        return;
    Clear();
    if (!Need(8))
        return;
    version = ReadU32();
    // The scale records the table holds; a count beyond them is not trusted.
    const uint64_t n = HeldItems(ReadU32(), 28);
    for (uint64_t i = 0; i < n; ++i) {
        auto* s = new (std::nothrow) TTbitmapScaleTable;
        if (!s) {
            error = kTTErrMemory;
            return;
        }
        // Two blocks of 12 bytes and four single bytes make up the 28 used for the count above;
        // the sizes must stay in step.
        ReadBytes(s->hori, 12);
        ReadBytes(s->vert, 12);
        s->ppemX = ReadU8();
        s->ppemY = ReadU8();
        s->substitutePpemX = ReadU8();
        s->substitutePpemY = ReadU8();
        AddChild(s);
    }
}

void ebscTABLE::Write()
{
    if (!BeginWrite())
        return;
    WriteU32(version);
    // The count comes from the children, so added or removed scales need no separate bookkeeping.
    WriteU32(static_cast<uint32_t>(GetChildCount()));
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTbitmapScaleTable* s = GetScale(i);
        WriteBytes(s->hori, 12);
        WriteBytes(s->vert, 12);
        WriteU8(s->ppemX);
        WriteU8(s->ppemY);
        WriteU8(s->substitutePpemX);
        WriteU8(s->substitutePpemY);
    }
}

// ---------------------------------------------------------------- bhed
void bhedTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0x00010000;
    fontRevision = 0;
    magicNumber = 0x5F0F3CF5;
    flags = 0;
    unitsPerEm = 2048;
    // Zero dates mean not set yet: UpdateBounds fills in the creation date the first time it finds
    // outlines.
    created = modified = SfntDate{};
    xMin = yMin = xMax = yMax = 0;
    macStyle = 0;
    lowestRecPPEM = 0;
    fontDirectionHint = 0;
    indexToLocFormat = 1;
    glyphDataFormat = 0;
}

void bhedTABLE::Read()
{
    // As the 'head' table: the units per em are needed, the fields after
    // them that a short table lacks keep a new table's values.
    if (!BeginRead() || !Need(20))
        return;
    StartFromDefaults();
    TTFieldReader f(*this);
    // The chain reads in file order, so the order of the calls is the table layout. The 20 bytes
    // required above end just after unitsPerEm: four fields of 4 bytes and two of 2.
    f(version)(fontRevision)(checkSumAdjustment)(magicNumber)(flags)(unitsPerEm)(created.high)(created.low)(
        modified.high)(modified.low)(xMin)(yMin)(xMax)(yMax)(macStyle)(lowestRecPPEM)(fontDirectionHint)(
        indexToLocFormat)(glyphDataFormat);
}

void bhedTABLE::Write()
{
    if (!BeginWrite())
        return;
    // Has to run before the fields are written, since it changes the box and may set the creation
    // date.
    UpdateBounds();
    WriteU32(version);
    WriteU32(fontRevision);
    // The adjustment is written as zero because FixChecksumAdjustment sums the file with this
    // field in place and fills it in afterwards.
    WriteU32(0);
    WriteU32(magicNumber);
    WriteU16(flags);
    WriteU16(unitsPerEm);
    // Repeated here because UpdateBounds returns before setting the date when there are no
    // outlines.
    TimeToDate(modified, SfntClock::Now());
    WriteU32(created.high);
    WriteU32(created.low);
    WriteU32(modified.high);
    WriteU32(modified.low);
    WriteS16(xMin);
    WriteS16(yMin);
    WriteS16(xMax);
    WriteS16(yMax);
    WriteU16(macStyle);
    WriteU16(lowestRecPPEM);
    WriteS16(fontDirectionHint);
    WriteS16(indexToLocFormat);
    WriteS16(glyphDataFormat);
}

// Without outlines the stored box is left as it is, so a bitmap-only font keeps the values it was
// read with.
void bhedTABLE::UpdateBounds()
{
    TTF* font = GetFont();
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    if (!g || g->IsEmpty())
        return;
    state = kTTStateEdited;
    TimeToDate(modified, SfntClock::Now());
    if (created.IsZero())
        created = modified;
    int32_t x0 = 0x7FFF, y0 = 0x7FFF, x1 = 0, y1 = 0;
    bool any = false;
    for (int32_t i = 0; i < g->GetChildCount(); ++i)
        if (TTGLYPH* gl = g->GetGlyph(i)) {
            any = true;
            x0 = std::min<int32_t>(x0, gl->xMin);
            y0 = std::min<int32_t>(y0, gl->yMin);
            x1 = std::max<int32_t>(x1, gl->xMax);
            y1 = std::max<int32_t>(y1, gl->yMax);
        }
    if (!any) // no glyphs: an empty box rather than the start values
        x0 = y0 = x1 = y1 = 0;
    // The margin widens the box on all four sides: with 10, a range of 0 to 500 becomes -10 to
    // 510.
    int32_t m = font->GetBoundsMargin();
    xMin = static_cast<int16_t>(x0 - m);
    yMin = static_cast<int16_t>(y0 - m);
    xMax = static_cast<int16_t>(x1 + m);
    yMax = static_cast<int16_t>(y1 + m);
}

// Call this after the whole file is written, as later changes to any table would make the sum
// wrong.
void bhedTABLE::FixChecksumAdjustment()
{
    TTF_FILE* out = FindOutput();
    if (!out)
        return;
    // The output stands in for the input until the last line puts it back; an early return added
    // in between would leave the table on the wrong file.
    TTF_FILE* saved = input;
    input = out;
    // Rounds down to whole 4-byte words, so 1002 becomes 1000.
    int64_t total = out->Size() & ~int64_t{3};
    out->Seek(0, 0);
    uint32_t sum = 0;
    uint8_t b[4];
    for (int64_t i = 0; i < total; i += 4) {
        if (out->Read(b, 4) != 4)
            break;
        // Words are big-endian, and the sum is meant to wrap at 32 bits.
        sum += (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
               (static_cast<uint32_t>(b[2]) << 8) | b[3];
    }
    // The field counted as zero in the sum, so storing this difference brings the sum of the file
    // to the constant. Unsigned wrap-around makes that hold for any sum.
    checkSumAdjustment = 0xB1B0AFBAu - sum;
    // The field follows version and fontRevision, 4 bytes each.
    out->Seek(static_cast<int64_t>(offset) + 8, 0);
    WriteU32(checkSumAdjustment);
    input = saved;
}

int64_t bhedTABLE::DateToTime(const SfntDate& date)
{
    return SfntDateToTime(date);
}

void bhedTABLE::TimeToDate(SfntDate& date, int64_t time)
{
    // the full 64-bit value, so that dates after 2040 keep their high half
    uint64_t v = static_cast<uint64_t>(std::max<int64_t>(0, time + kMacEpochOffset));
    date.high = static_cast<uint32_t>(v >> 32);
    date.low = static_cast<uint32_t>(v);
}
