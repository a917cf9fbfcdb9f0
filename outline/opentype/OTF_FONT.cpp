/*
 * Reads the table directory of an sfnt into a list of entries and writes a complete file back from
 * that list. Entries stay raw, with offset and length pointing into the source stream, and their
 * bytes are copied when the font is written, so the source must outlive WriteFont; a full head is
 * the exception and is rebuilt from its fields. Writing needs two passes over the directory,
 * because offsets and checksums are known after the table data is out. StripBitmapTables runs the
 * whole round trip in memory.
 */
#include "outline/opentype/OTF_FONT.h"

#include <algorithm>
#include <cstring>

#include "sfnt/TTF_FILE.h"

namespace {

constexpr uint32_t kMaxTables = 256;
// Must stay a multiple of four: OTF_TABLE::Write sums block by block, and an odd-sized block in
// the middle would be padded with zeros and shift the words after it.
constexpr uint32_t kCopyBlock = 4096;
// The sfnt rule for head: checkSumAdjustment is this number minus the checksum of the whole file.
constexpr uint32_t kChecksumMagic = 0xB1B0AFBAu;

// Preferred order of the table data.
constexpr char kDataOrder[] = "headhheavheamaxpOS/2gaspnamecmaplocaLTSHVDMXprepfpgmcvt hmtxvmtxhdmxglyfpostkern"
                              "PCLTEBLCEBSCEBDTGDEFGPOSGSUBJSTFBASEDSIG";

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint16_t Get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t Get32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

void ReadExactly(TTF_FILE& stream, void* buffer, int64_t n)
{
    if (stream.Read(buffer, n) != n)
        throw OT_EXCEPTION{kOTErrPastEnd};
}

void WriteExactly(TTF_FILE& stream, const void* buffer, int64_t n)
{
    if (n > 0 && stream.Write(buffer, n) != n)
        throw OT_EXCEPTION{kOTErrNoOutput};
}

// Pads by the stream position: at 10, 10 & 3 is 2, so two zeros bring it to 12.
void PadToFour(TTF_FILE& stream)
{
    static const uint8_t kZeros[4] = {};
    const int64_t at = stream.Tell();
    if (at & 3)
        WriteExactly(stream, kZeros, 4 - (at & 3));
}

} // namespace

// ---------------------------------------------------------------- tables
void OTF_TABLE::ClearEntry()
{
    // Tag and owner stay. With state 0 the base Write refuses the table until it is marked raw
    // again.
    offset = length = checksum = 0;
    state = 0;
}

// A plain table loads nothing; Write fetches its bytes from the source when they are needed.
int32_t OTF_TABLE::Read(TTF_FILE*) { return 0; }

TTF_FILE* OTF_TABLE::Destination(TTF_FILE* out) const
{
    TTF_FILE* d = out ? out : (owner ? owner->output : nullptr);
    if (!d)
        throw OT_EXCEPTION{kOTErrNoOutput};
    return d;
}

int32_t OTF_TABLE::Write(TTF_FILE* out)
{
    if (!owner)
        throw OT_EXCEPTION{kOTErrNoOwner};
    if (state != kStateRaw)
        throw OT_EXCEPTION{kOTErrNotRaw};
    if (!owner->source)
        throw OT_EXCEPTION{kOTErrNoSource};
    TTF_FILE* d = Destination(out);
    TTF_FILE& src = *owner->source;
    // ReadDirectory compares offset and length with the file size one at a time, so their sum is
    // checked here: in a file of 1000 bytes, offset 900 with length 200 passes there and fails
    // here.
    if (uint64_t{offset} + length > uint64_t(std::max<int64_t>(0, src.Size())))
        throw OT_EXCEPTION{kOTErrPastEnd}; // the table runs past the end of the file
    uint8_t block[kCopyBlock];
    uint32_t sum = 0;
    uint32_t left = length;
    uint32_t at = offset;
    while (left > 0) {
        const uint32_t n = std::min(left, kCopyBlock);
        if (src.Seek(at, 0) != at)
            throw OT_EXCEPTION{kOTErrPastEnd};
        ReadExactly(src, block, n);
        // n is a multiple of four except for the last block.
        sum += SfntCheckSum(block, n);
        WriteExactly(*d, block, n);
        left -= n;
        at += n;
    }
    checksum = sum;
    return 0;
}

int32_t OTF_TABLE::WriteFromBuffer(TTF_FILE* memory, TTF_FILE* out)
{
    // The checksum needs the bytes in one piece, which GetBuffer of a memory stream gives; another
    // kind of stream is refused.
    auto* ram = dynamic_cast<TTF_FILE_RAM*>(memory);
    TTF_FILE* d = Destination(out);
    if (!ram)
        throw OT_EXCEPTION{kOTErrNoOutput};
    ram->Seek(0, 2);
    PadToFour(*ram);
    if (uint64_t{length} > uint64_t(ram->Size()))
        throw OT_EXCEPTION{kOTErrPastEnd};
    // Length is rounded up to whole words: 54 becomes 56. The padding above makes the stream size
    // a multiple of four, so a length that fits still fits after rounding.
    checksum = SfntCheckSum(ram->GetBuffer(), (size_t{length} + 3) & ~size_t{3});
    // The padding is not written here; WriteFont pads the output after each table.
    WriteExactly(*d, ram->GetBuffer(), length);
    return 0;
}

int32_t TABLE_HEAD::Read(TTF_FILE* stream)
{
    if (!owner)
        throw OT_EXCEPTION{kOTErrNoOwner};
    TTF_FILE* s = stream ? stream : owner->source;
    if (!s)
        throw OT_EXCEPTION{kOTErrNoSource};
    // Without its units per em a head cannot be read. A head that ends
    // before its last fields gives those it holds (the others are 0) and is
    // written back as it is.
    if (length < 20)
        throw OT_EXCEPTION{kOTErrDirectory};
    uint8_t b[kSize] = {};
    if (s->Seek(offset, 0) != offset)
        throw OT_EXCEPTION{kOTErrPastEnd};
    // A head longer than kSize is read up to kSize; its further bytes are dropped when it is
    // written.
    ReadExactly(*s, b, std::min(length, kSize));
    version = Get32(b);
    fontRevision = Get32(b + 4);
    checkSumAdjustment = Get32(b + 8);
    magicNumber = Get32(b + 12);
    flags = Get16(b + 16);
    unitsPerEm = Get16(b + 18);
    created = int64_t((uint64_t{Get32(b + 20)} << 32) | Get32(b + 24));
    modified = int64_t((uint64_t{Get32(b + 28)} << 32) | Get32(b + 32));
    xMin = int16_t(Get16(b + 36));
    yMin = int16_t(Get16(b + 38));
    xMax = int16_t(Get16(b + 40));
    yMax = int16_t(Get16(b + 42));
    macStyle = Get16(b + 44);
    lowestRecPPEM = Get16(b + 46);
    fontDirectionHint = int16_t(Get16(b + 48));
    indexToLocFormat = int16_t(Get16(b + 50));
    glyphDataFormat = int16_t(Get16(b + 52));
    // Decides how Write treats the table: a short head is copied from the source, a full one is
    // built from the fields above, so changes to the fields reach the file.
    state = length < kSize ? kStateRaw : kStateParsed;
    return 0;
}

int32_t TABLE_HEAD::Write(TTF_FILE* out)
{
    if (!owner)
        throw OT_EXCEPTION{kOTErrNoOwner};
    // A raw head leaves headAdjustmentPosition alone, so WriteFont then patches no adjustment.
    if (state == kStateRaw)
        return OTF_TABLE::Write(out);
    // GetSize also sets length to kSize. WriteFromBuffer and the directory entry rely on that, so
    // the call must come before both.
    TTF_FILE_RAM memory(GetSize() + 4);
    uint8_t b[kSize];
    Put32(b, version);
    Put32(b + 4, fontRevision);
    Put32(b + 8, 0); // checkSumAdjustment counts as 0 in every checksum
    Put32(b + 12, magicNumber);
    Put16(b + 16, flags);
    Put16(b + 18, unitsPerEm);
    Put32(b + 20, uint32_t(uint64_t(created) >> 32));
    Put32(b + 24, uint32_t(created));
    Put32(b + 28, uint32_t(uint64_t(modified) >> 32));
    Put32(b + 32, uint32_t(modified));
    Put16(b + 36, uint16_t(xMin));
    Put16(b + 38, uint16_t(yMin));
    Put16(b + 40, uint16_t(xMax));
    Put16(b + 42, uint16_t(yMax));
    Put16(b + 44, macStyle);
    Put16(b + 46, lowestRecPPEM);
    Put16(b + 48, uint16_t(fontDirectionHint));
    Put16(b + 50, uint16_t(indexToLocFormat));
    Put16(b + 52, uint16_t(glyphDataFormat));
    WriteExactly(memory, b, kSize);
    TTF_FILE* d = Destination(out);
    // Taken before the data is written, while the stream still stands at the start of the table.
    // WriteFont puts the real checkSumAdjustment there once the sum of the file is known.
    owner->headAdjustmentPosition = int32_t(d->Tell() + 8);
    WriteFromBuffer(&memory, d);
    return 0;
}

// ---------------------------------------------------------------- container
int32_t OTF_FONT::ReadDirectory()
{
    if (!source)
        throw OT_EXCEPTION{kOTErrNoSource};
    const int64_t size = source->Size();
    uint8_t header[12];
    if (source->Seek(fontOffset, 0) != fontOffset)
        throw OT_EXCEPTION{kOTErrDirectory};
    if (source->Read(header, 12) != 12)
        throw OT_EXCEPTION{kOTErrDirectory};
    // The table count is the one header field used; WriteFont computes the search fields anew.
    const uint16_t numTables = Get16(header + 4);
    if (numTables == 0 || numTables > kMaxTables)
        throw OT_EXCEPTION{kOTErrDirectory};
    for (uint16_t i = 0; i < numTables; ++i) {
        uint8_t e[16];
        if (source->Read(e, 16) != 16)
            throw OT_EXCEPTION{kOTErrDirectory};
        // The factory is virtual and sees just the tag; the directory values are filled in
        // afterwards.
        std::unique_ptr<OTF_TABLE> t = CreateTable(Get32(e));
        if (!t)
            throw OT_EXCEPTION{kOTErrDirectory};
        t->checksum = Get32(e + 4);
        t->offset = Get32(e + 8);
        t->length = Get32(e + 12);
        // Offsets count from the start of the stream, not from fontOffset.
        if (t->offset > size || t->length > size)
            throw OT_EXCEPTION{kOTErrDirectory};
        t->state = OTF_TABLE::kStateRaw;
        tables.push_back(std::move(t));
    }
    // This has to wait until the loop is done: reading head moves the stream, and the loop takes
    // its entries one after another from the current position.
    if (OTF_TABLE* head = GetTable(Tag4("head")))
        head->Read(source);
    return GetTableCount();
}

std::unique_ptr<OTF_TABLE> OTF_FONT::CreateTable(OTTAG tag)
{
    if (tag == Tag4("head"))
        return std::make_unique<TABLE_HEAD>(tag, this);
    return std::make_unique<OTF_TABLE>(tag, this);
}

// Sorting, and so WriteFont, or removing tables makes an index found earlier stale.
int32_t OTF_FONT::FindTable(OTTAG tag) const
{
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i] && tables[i]->tag == tag)
            return int32_t(i);
    return -1;
}

OTF_TABLE* OTF_FONT::GetTable(OTTAG tag) const
{
    const int32_t i = FindTable(tag);
    return i < 0 ? nullptr : tables[size_t(i)].get();
}

void OTF_FONT::AddTable(std::unique_ptr<OTF_TABLE> table)
{
    if (table) {
        // The table may have been made for another font or none; its Write looks for streams
        // through owner.
        table->owner = this;
        tables.push_back(std::move(table));
    }
}

int32_t OTF_FONT::RemoveTable(OTTAG tag)
{
    const size_t before = tables.size();
    // Empty slots go too and are counted in the answer.
    std::erase_if(tables, [tag](const std::unique_ptr<OTF_TABLE>& t) { return !t || t->tag == tag; });
    return int32_t(before - tables.size());
}

int32_t CompareTableTags(const OTF_TABLE& a, const OTF_TABLE& b)
{
    // Compared rather than subtracted, since the difference of two unsigned tags need not fit an
    // int32_t.
    return a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0;
}

int32_t TableOrderRank(OTTAG tag)
{
    // Four characters make one entry, without the closing zero: "head" has rank 0, "maxp" 3 and
    // "glyf" 17.
    constexpr int32_t kListed = int32_t(sizeof kDataOrder - 1) / 4;
    for (int32_t i = 0; i < kListed; ++i)
        if (MakeTag(kDataOrder + 4 * i) == tag)
            return i;
    return kListed;
}

void OTF_FONT::SortTablesByTag()
{
    // The comparison dereferences both entries, so the list must hold no null pointer.
    std::stable_sort(tables.begin(), tables.end(),
                     [](const auto& a, const auto& b) { return CompareTableTags(*a, *b) < 0; });
}

uint64_t OTF_FONT::EstimateSize() const
{
    // Tables of 54 and 10 bytes give 12 + 32 + 56 + 12 = 112.
    uint64_t total = 12 + 16 * uint64_t(tables.size());
    for (const auto& t : tables)
        total += (uint64_t{t->length} + 3) & ~uint64_t{3};
    return total;
}

int32_t OTF_FONT::WriteFont(int32_t forceOpenType)
{
    if (!output)
        throw OT_EXCEPTION{kOTErrNoOutput};
    SortTablesByTag();
    const uint16_t n = uint16_t(tables.size());
    uint16_t entrySelector = 0;
    // Finds the largest power of two not above n. For 10 tables entrySelector is 3, searchRange 16
    // * 8 = 128 and rangeShift 160 - 128 = 32.
    while (n >= (2u << entrySelector))
        ++entrySelector;
    const uint16_t searchRange = uint16_t(16u << entrySelector);
    const uint16_t rangeShift = uint16_t(n * 16 - searchRange);
    const bool otto = forceOpenType != 0 || FindTable(Tag4("CFF ")) >= 0 || FindTable(Tag4("CFF2")) >= 0;

    std::vector<uint8_t> header(12 + 16 * size_t{n}, 0);
    Put32(header.data(), otto ? 0x4F54544Fu : 0x00010000u);
    Put16(header.data() + 4, n);
    Put16(header.data() + 6, searchRange);
    Put16(header.data() + 8, entrySelector);
    Put16(header.data() + 10, rangeShift);
    output->Seek(0, 0);
    // Reserves the room of the directory; its entries are still zero and are overwritten below.
    WriteExactly(*output, header.data(), int64_t(header.size()));

    // Sorts indexes instead of tables, because the directory needs the list in tag order while the
    // data follows the rank. Unlisted tags share the last rank and stay in tag order.
    std::vector<size_t> order(tables.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return TableOrderRank(tables[a]->tag) < TableOrderRank(tables[b]->tag);
    });
    // Clears the position of an earlier run; TABLE_HEAD::Write sets it again.
    headAdjustmentPosition = -1;
    // Kept apart from the entries because a raw table finds its source bytes through offset while
    // it is written.
    std::vector<uint32_t> newOffset(tables.size());
    for (size_t i : order) {
        PadToFour(*output);
        newOffset[i] = uint32_t(output->Tell());
        tables[i]->Write(output);
        PadToFour(*output);
    }
    uint32_t sum = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        OTF_TABLE& t = *tables[i];
        // From here the entry describes the output file, no longer the place in source.
        t.offset = newOffset[i];
        uint8_t* e = header.data() + 12 + 16 * i;
        Put32(e, t.tag);
        Put32(e + 4, t.checksum);
        Put32(e + 8, t.offset);
        Put32(e + 12, t.length);
        sum += t.checksum;
    }
    // Each table is padded to whole words, so the table sums plus that of the directory equal the
    // sum of the whole file, with the adjustment of a rebuilt head counted as 0.
    sum += SfntCheckSum(header.data(), header.size());
    output->Seek(0, 0);
    WriteExactly(*output, header.data(), int64_t(header.size()));
    if (headAdjustmentPosition >= 0) {
        uint8_t adj[4];
        // Unsigned arithmetic wraps as the format expects: a sum one above the constant gives
        // 0xFFFFFFFF.
        Put32(adj, kChecksumMagic - sum);
        output->Seek(headAdjustmentPosition, 0);
        WriteExactly(*output, adj, 4);
    }
    output->Seek(0, 2);
    return 0;
}

// ---------------------------------------------------------------- bitmap tables
bool StripBitmapTables(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    if (in.size() < 12 || in.size() > 0x7FFFFFFF)
        return false;
    try {
        TTF_FILE_RAM source(static_cast<const void*>(in.data()), int64_t(in.size()));
        OTF_FONT font;
        font.source = &source;
        font.ReadDirectory();
        const bool hasHead = font.FindTable(Tag4("head")) >= 0;
        int32_t removed = 0;
        for (const char* tag : {"EBLC", "EBSC", "EBDT", "bdat", "bloc", "bhed"}) {
            // An Apple font's bhed is its only header: it stays.
            if (!hasHead && TagEquals(Tag4("bhed"), tag))
                continue;
            removed += font.RemoveTable(MakeTag(tag));
        }
        // With nothing removed the input is already the answer, and a font without tables is not
        // worth writing.
        if (removed == 0 || font.GetTableCount() == 0)
            return false;
        TTF_FILE_RAM output(int64_t(std::min<uint64_t>(font.EstimateSize(), 0x7FFFFFFF)));
        if (!output.IsOk())
            return false;
        font.output = &output;
        // Keep the kind of the file: an 'OTTO' file stays one.
        font.WriteFont(in[0] == 'O' && in[1] == 'T' && in[2] == 'T' && in[3] == 'O');
        if (!output.IsOk())
            return false;
        // The result is assigned after the last check, so a failed attempt leaves out as it was.
        out.assign(output.GetBuffer(), output.GetBuffer() + output.Size());
        return true;
    } catch (const OT_EXCEPTION&) {
        return false; // a damaged font stays as it came
    }
}
