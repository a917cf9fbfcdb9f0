/*
 * Manages a font as a list of table objects: it reads the directory, loads tables on demand, edits
 * glyphs and names across tables, and writes a complete font file. ReadDirectory only creates the
 * objects; their bytes are read later through LoadTableAt, by ReadTables or the partial loaders.
 * tableIndex gives quick access to tables with a known id and must follow each change in the child
 * list. Failures are left in error, which is tested between steps. WriteFont makes several passes
 * over its output, so the stream has to allow seeking and reading back.
 */
#include "sfnt/TTF.h"

#include "sfnt/DeviceTables.h"
#include "sfnt/OS2TABLE.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/TTReference.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/ebdtTABLE.h"
#include "sfnt/eblcTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"
#include "sfnt/kernTABLE.h"
#include "sfnt/nameTABLE.h"
#include "sfnt/postTABLE.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Tables that others depend on come first: loca needs the offset format in head and the glyph
// count in maxp, glyf needs loca, and hmtx needs the metric count in hhea. ReadTables stops at the
// first failure in this list.
const int kReadOrder[] = {
    kTTIdhead, kTTIdbhed, kTTIdmaxp, kTTIdloca, kTTIdglyf, kTTIdcmap, kTTIdhhea, kTTIdhmtx, kTTIdname,
    kTTIdpost, kTTIdOS2,  kTTIdcvt,  kTTIdEBLC, kTTIdEBDT, kTTIdEBSC, kTTIdfpgm, kTTIdgasp, kTTIdhdmx,
    kTTIdkern, kTTIdLTSH, kTTIdprep, kTTIdPCLT, kTTIdVDMX, kTTIdvhea, kTTIdvmtx, kTTIdbloc, kTTIdbdat,
};

// Order of the table data in the file, not of the directory. glyf precedes loca and EBDT precedes
// EBLC, so offsets can be settled by the time the table that stores them is written.
const uint32_t kWriteOrder[] = {
    TTTag("head"), TTTag("hhea"), TTTag("maxp"), TTTag("OS/2"), TTTag("hmtx"), TTTag("LTSH"), TTTag("VDMX"),
    TTTag("hdmx"), TTTag("cmap"), TTTag("fpgm"), TTTag("prep"), TTTag("cvt "), TTTag("glyf"), TTTag("loca"),
    TTTag("kern"), TTTag("name"), TTTag("post"), TTTag("gasp"), TTTag("PCLT"), TTTag("DSIG"), TTTag("vhea"),
    TTTag("vmtx"), TTTag("EBDT"), TTTag("EBLC"), TTTag("bdat"), TTTag("bloc"), TTTag("EBSC"), TTTag("GDEF"),
    TTTag("GPOS"), TTTag("GSUB"), TTTag("mort"), TTTag("JSTF"), TTTag("BASE"),
};

// A tag outside the list ranks after the 33 listed ones, so such tables go last and, by the stable
// sort in WriteFont, in the order of the child list.
int WriteRank(uint32_t tag)
{
    for (size_t i = 0; i < std::size(kWriteOrder); ++i)
        if (kWriteOrder[i] == tag)
            return static_cast<int>(i);
    return static_cast<int>(std::size(kWriteOrder));
}

// Null means either a failed allocation or an id without a class here. Both callers report null as
// kTTErrMemory, so ReadDirectory sends GDEF, GPOS, GSUB and mort to a plain TTF_TABLE instead.
TTF_TABLE* MakeTable(int id, TTF* font, uint32_t length, uint32_t checkSum, uint32_t offset)
{
    switch (id) {
    case kTTIdEBDT: return new (std::nothrow) ebdtTABLE(font, length, checkSum, offset);
    case kTTIdEBLC: return new (std::nothrow) eblcTABLE(font, length, checkSum, offset);
    case kTTIdEBSC: return new (std::nothrow) ebscTABLE(font, length, checkSum, offset);
    case kTTIdLTSH: return new (std::nothrow) ltshTABLE(font, length, checkSum, offset);
    case kTTIdOS2: return new (std::nothrow) OS2TABLE(font, length, checkSum, offset);
    case kTTIdPCLT: return new (std::nothrow) pcltTABLE(font, length, checkSum, offset);
    case kTTIdVDMX: return new (std::nothrow) vdmxTABLE(font, length, checkSum, offset);
    case kTTIdbdat: return new (std::nothrow) bdatTABLE(font, length, checkSum, offset);
    case kTTIdbloc: return new (std::nothrow) blocTABLE(font, length, checkSum, offset);
    case kTTIdcmap: return new (std::nothrow) cmapTABLE(font, length, checkSum, offset);
    case kTTIdcvt: return new (std::nothrow) cvtTABLE(font, length, checkSum, offset);
    case kTTIdfpgm: return new (std::nothrow) fpgmTABLE(font, length, checkSum, offset);
    case kTTIdgasp: return new (std::nothrow) gaspTABLE(font, length, checkSum, offset);
    case kTTIdglyf: return new (std::nothrow) glyfTABLE(font, length, checkSum, offset);
    case kTTIdhdmx: return new (std::nothrow) hdmxTABLE(font, length, checkSum, offset);
    case kTTIdhead: return new (std::nothrow) headTABLE(font, length, checkSum, offset);
    case kTTIdbhed: return new (std::nothrow) bhedTABLE(font, length, checkSum, offset);
    case kTTIdhhea: return new (std::nothrow) hheaTABLE(font, length, checkSum, offset);
    case kTTIdhmtx: return new (std::nothrow) hmtxTABLE(font, length, checkSum, offset);
    case kTTIdkern: return new (std::nothrow) kernTABLE(font, length, checkSum, offset);
    case kTTIdloca: return new (std::nothrow) locaTABLE(font, length, checkSum, offset);
    case kTTIdmaxp: return new (std::nothrow) maxpTABLE(font, length, checkSum, offset);
    case kTTIdname: return new (std::nothrow) nameTABLE(font, length, checkSum, offset);
    case kTTIdpost: return new (std::nothrow) postTABLE(font, length, checkSum, offset);
    case kTTIdprep: return new (std::nothrow) prepTABLE(font, length, checkSum, offset);
    case kTTIdvhea: return new (std::nothrow) vheaTABLE(font, length, checkSum, offset);
    case kTTIdvmtx: return new (std::nothrow) vmtxTABLE(font, length, checkSum, offset);
    default: return nullptr;
    }
}

bool ReadU16(TTF_FILE* s, uint16_t* v)
{
    uint8_t b[2];
    if (s->Read(b, 2) != 2)
        return false;
    *v = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool ReadU32(TTF_FILE* s, uint32_t* v)
{
    uint8_t b[4];
    if (s->Read(b, 4) != 4)
        return false;
    *v = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | b[3];
    return true;
}

// Writes the low bytes of v, highest first: 0x1234 in 2 bytes goes out as 0x12, 0x34. bytes may be
// at most 4, the size of the buffer.
bool WriteBE(TTF_FILE* s, uint32_t v, int bytes)
{
    uint8_t b[4];
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
    return s->Write(b, bytes) == bytes;
}

} // namespace

// Computes the binary search fields from the largest power of two not above n. For 10 records of
// 16 bytes that power is 8, giving a search range of 128, an entry selector of 3 and a range shift
// of 160 - 128 = 32.
void TTSearchFields(uint32_t n, uint32_t unitSize, uint16_t* searchRange, uint16_t* entrySelector, uint16_t* rangeShift)
{
    uint32_t power = 1, log = 0;
    while (n > 0 && power * 2 <= n) {
        power *= 2;
        ++log;
    }
    *searchRange = static_cast<uint16_t>(unitSize * power);
    *entrySelector = static_cast<uint16_t>(log);
    *rangeShift = static_cast<uint16_t>(unitSize * n - unitSize * power);
}

TTF::TTF(int32_t option) : creationOption(option)
{
    alignment = 4;
    CreateDefaultTables();
}

TTF::~TTF()
{
    Clear();
}

// Builds the ten tables of an empty font. Each one is entered in the index before SetModified
// fills it, because a table may look up others through the font: OS2TABLE takes the units per em
// from head, which therefore has to come before it in the list.
void TTF::CreateDefaultTables()
{
    error = kTTErrNone;
    state = kTTStateModified;
    baseOffset = 0;
    rawTables.clear();
    progress = nullptr;
    boundsMargin = 0;
    winMetricsPadding = 0;
    sfntVersion = 0x00010000;
    std::fill(std::begin(tableIndex), std::end(tableIndex), 0);
    const int ids[] = {kTTIdhead, kTTIdmaxp, kTTIdOS2, kTTIdname, kTTIdglyf,
                       kTTIdpost, kTTIdloca, kTTIdcmap, kTTIdhhea, kTTIdhmtx};
    for (int id : ids) {
        TTF_TABLE* t = MakeTable(id, this, 0, 0, 0);
        if (!t) {
            error = kTTErrMemory;
            return;
        }
        AddTable(id, t);
        t->SetModified();
    }
}

// AddChild's result is stored as a position counted from 1, which leaves 0 to mean that the font
// lacks the table; TableObject subtracts the 1 again.
void TTF::AddTable(int id, TTF_TABLE* table)
{
    int32_t n = AddChild(table);
    if (id >= 0 && id < kKnownTableCount)
        tableIndex[id] = n;
}

TTObject* TTF::TableObject(int id) const
{
    if (id < 0 || id >= kKnownTableCount || tableIndex[id] == 0)
        return nullptr;
    return GetChild(tableIndex[id] - 1);
}

TTF_TABLE* TTF::GetTableById(int id) const { return ObjectAs<TTF_TABLE>(TableObject(id)); }

// Searches the whole child list, so it also finds tables without a known id, which tableIndex
// cannot reach.
TTF_TABLE* TTF::GetTableByTag(uint32_t tag) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (auto* t = dynamic_cast<TTF_TABLE*>(GetChild(i)); t && t->GetTag() == tag)
            return t;
    return nullptr;
}

headTABLE* TTF::GetHead() const { return ObjectAs<headTABLE>(TableObject(kTTIdhead)); }
hheaTABLE* TTF::GetHhea() const { return ObjectAs<hheaTABLE>(TableObject(kTTIdhhea)); }
maxpTABLE* TTF::GetMaxp() const { return ObjectAs<maxpTABLE>(TableObject(kTTIdmaxp)); }
OS2TABLE* TTF::GetOS2() const { return ObjectAs<OS2TABLE>(TableObject(kTTIdOS2)); }
cmapTABLE* TTF::GetCmap() const { return ObjectAs<cmapTABLE>(TableObject(kTTIdcmap)); }
glyfTABLE* TTF::GetGlyf() const { return ObjectAs<glyfTABLE>(TableObject(kTTIdglyf)); }
hdmxTABLE* TTF::GetHdmx() const { return ObjectAs<hdmxTABLE>(TableObject(kTTIdhdmx)); }
bhedTABLE* TTF::GetBhed() const { return ObjectAs<bhedTABLE>(TableObject(kTTIdbhed)); }
hmtxTABLE* TTF::GetHmtx() const { return ObjectAs<hmtxTABLE>(TableObject(kTTIdhmtx)); }
kernTABLE* TTF::GetKern() const { return ObjectAs<kernTABLE>(TableObject(kTTIdkern)); }
locaTABLE* TTF::GetLoca() const { return ObjectAs<locaTABLE>(TableObject(kTTIdloca)); }
nameTABLE* TTF::GetName() const { return ObjectAs<nameTABLE>(TableObject(kTTIdname)); }
postTABLE* TTF::GetPost() const { return ObjectAs<postTABLE>(TableObject(kTTIdpost)); }
fpgmTABLE* TTF::GetFpgm() const { return ObjectAs<fpgmTABLE>(TableObject(kTTIdfpgm)); }
prepTABLE* TTF::GetPrep() const { return ObjectAs<prepTABLE>(TableObject(kTTIdprep)); }
vheaTABLE* TTF::GetVhea() const { return ObjectAs<vheaTABLE>(TableObject(kTTIdvhea)); }
blocTABLE* TTF::GetBloc() const { return ObjectAs<blocTABLE>(TableObject(kTTIdbloc)); }

uint16_t TTF::GetMaxpGlyphCount() const
{
    maxpTABLE* m = GetMaxp();
    return m ? m->numGlyphs : 0;
}

// Closes the gap in the index after a removal. If the table at position 3 goes, pos is 2, and an
// entry of 4 becomes 3 while one of 2 stays.
void TTF::RemoveTable(int id)
{
    if (id < 0 || id >= kKnownTableCount || tableIndex[id] == 0)
        return;
    int32_t pos = tableIndex[id] - 1;
    RemoveChild(pos);
    tableIndex[id] = 0;
    for (int32_t& e : tableIndex)
        if (e > pos + 1)
            --e;
}

TTGLYPH* TTF::GetGlyph(int32_t index) const
{
    glyfTABLE* g = GetGlyf();
    if (!g || index < 0 || index >= g->GetChildCount())
        return nullptr;
    return g->GetGlyph(index);
}

uint16_t TTF::GetGlyphCount() const
{
    glyfTABLE* g = GetGlyf();
    return g ? static_cast<uint16_t>(g->GetChildCount()) : 0;
}

TTGLYPH* TTF::AddGlyph(const char* name, const TTGlyphValues& v)
{
    glyfTABLE* g = GetGlyf();
    if (!g) {
        error = kTTErrRange;
        return nullptr;
    }
    state = kTTStateEdited;
    auto* glyph = new (std::nothrow) TTGLYPH(v.kind, v.xMin, v.yMin, v.xMax, v.yMax);
    if (!glyph) {
        error = kTTErrMemory;
        return nullptr;
    }
    glyph->advanceWidth = v.advanceWidth;
    glyph->leftSideBearing = v.leftSideBearing;
    g->AddGlyph(glyph);
    if (hdmxTABLE* h = GetHdmx())
        h->AddGlyph(glyph);
    glyph->SetName(name ? name : "");
    return glyph;
}

// Removes the glyphs from first up to but not including last; glyph 0 cannot be removed. With 10
// glyphs, 5 and 8 remove glyphs 5, 6 and 7, and the old glyph 8 becomes 5.
void TTF::RemoveGlyphs(int32_t first, int32_t last)
{
    int32_t count = GetGlyphCount();
    if (first == 0 || first >= count || last > count || first >= last || first < 0) {
        error = kTTErrRange;
        return;
    }
    // The tables that refer to glyphs by index are adjusted while the old numbering still holds,
    // before glyf itself shrinks.
    if (cmapTABLE* c = GetCmap())
        c->RemoveGlyphs(static_cast<uint16_t>(first), static_cast<uint16_t>(last));
    if (hdmxTABLE* h = GetHdmx())
        h->RemoveGlyphs(static_cast<uint16_t>(first), static_cast<uint16_t>(last));
    if (kernTABLE* k = GetKern())
        k->RemoveGlyphPairs(static_cast<uint16_t>(first), static_cast<uint16_t>(last));
    if (glyfTABLE* g = GetGlyf()) {
        g->RemoveChildren(first, last - 1);
        g->SetState(kTTStateEdited);
        // Each remaining glyph stores its own index, which has to match its new place in the list.
        for (int32_t i = 0; i < g->GetChildCount(); ++i)
            if (TTGLYPH* gl = g->GetGlyph(i))
                gl->glyphIndex = static_cast<uint16_t>(i);
    }
}

// Reads the 12 bytes ahead of the records and leaves the stream on the first record, where
// ReadDirectory goes on. The fields are stored only once all of them were read. The input must
// exist, which Probe checks beforehand.
bool TTF::ReadHeader(uint16_t* numTables)
{
    TTF_FILE* in = FindInput();
    uint32_t version = 0;
    uint16_t n = 0, sr = 0, es = 0, rs = 0;
    in->Seek(baseOffset, 0);
    if (!ReadU32(in, &version) || !ReadU16(in, &n) || !ReadU16(in, &sr) || !ReadU16(in, &es) || !ReadU16(in, &rs))
        return false;
    sfntVersion = version;
    searchRange = sr;
    entrySelector = es;
    rangeShift = rs;
    *numTables = n;
    return true;
}

// Checks that the input looks like a font without touching the table list: it wants 1 to 1024
// tables and a maxp record among them. Other content sets kTTErrShortRead, even when the data is
// long enough.
void TTF::Probe()
{
    error = kTTErrNone;
    TTF_FILE* in = FindInput();
    if (!in || in->GetStatus() < 0) {
        error = kTTErrNoStream;
        return;
    }
    in->Seek(baseOffset, 0);
    uint32_t version = 0;
    uint16_t n = 0, skip = 0;
    if (!ReadU32(in, &version) || !ReadU16(in, &n) || n == 0 || n > 1024) {
        error = kTTErrShortRead;
        return;
    }
    if (!ReadU16(in, &skip) || !ReadU16(in, &skip) || !ReadU16(in, &skip)) {
        error = kTTErrShortRead;
        return;
    }
    // The directory's records in one read: a tag, a checksum, an offset and a
    // length each; those the file holds whole are looked through.
    std::vector<uint8_t> records(size_t{n} * 16);
    const int64_t got = in->Read(records.data(), static_cast<int64_t>(records.size()));
    for (int64_t at = 0; got > 0 && at + 16 <= got; at += 16) {
        const uint8_t* r = records.data() + at;
        const uint32_t tag = uint32_t{r[0]} << 24 | uint32_t{r[1]} << 16 | uint32_t{r[2]} << 8 | r[3];
        if (tag == TTTag("maxp"))
            return;
    }
    error = kTTErrShortRead;
}

// Creates table objects from the directory's records but reads no table data. A font already
// loaded only takes over the stream; otherwise Probe must succeed before the old tables are
// cleared, so input it rejects leaves them in place.
void TTF::ReadDirectory(TTF_FILE* stream)
{
    input = stream;
    if (state == kTTStateLoaded)
        return;
    Probe();
    if (error)
        return;
    state = kTTStateLoaded;
    Clear();
    rawTables.clear();
    std::fill(std::begin(tableIndex), std::end(tableIndex), 0);
    uint16_t n = 0;
    if (!ReadHeader(&n)) {
        error = kTTErrShortRead;
        return;
    }
    TTF_FILE* in = FindInput();
    for (uint16_t i = 0; i < n; ++i) {
        uint32_t tag = 0, cs = 0, off = 0, len = 0;
        if (!ReadU32(in, &tag) || !ReadU32(in, &cs) || !ReadU32(in, &off) || !ReadU32(in, &len)) {
            error = kTTErrShortRead;
            return;
        }
        int id = FindKeyIndex<TTKnownTableEntry>(tag, GetKnownTableEntry);
        if (id >= 0 && id != kTTIdGDEF && id != kTTIdGPOS && id != kTTIdGSUB && id != kTTIdmort) {
            TTF_TABLE* t = MakeTable(id, this, len, cs, off);
            if (!t) {
                error = kTTErrMemory;
                return;
            }
            AddTable(id, t);
        } else {
            // Records whose tag begins with a semicolon are left out of the font, so a later
            // WriteFont does not carry them over.
            if (id != kTTIdmort && static_cast<char>(tag >> 24) == ';')
                continue;
            auto* t = new (std::nothrow) TTF_TABLE(tag, this, len, cs, off);
            if (!t) {
                error = kTTErrMemory;
                return;
            }
            AddChild(t);
            rawTables.push_back(GetChildCount() - 1);
        }
    }
}

// Reads one table unless its read flag is set, so a repeated call does nothing; ReadTables relies
// on that. An error is noted in both the table and the font, and the flag stays clear, so a later
// call tries again.
void TTF::LoadTableAt(int32_t position)
{
    auto* t = dynamic_cast<TTF_TABLE*>(GetChild(position));
    if (!t || t->GetReadFlag())
        return;
    // A table that reaches past the end of the file is not there to read.
    TTF_FILE* in = FindInput();
    // The sum is formed in 64 bits: in 32 bits, an offset of 0xFFFFFFF0 and a length of 0x20 would
    // wrap to 0x10 and pass.
    if (!in || static_cast<uint64_t>(t->GetFileOffset()) + t->GetFileLength() > static_cast<uint64_t>(in->Size())) {
        error = in ? kTTErrShortRead : kTTErrNoStream;
        t->SetError(error);
        return;
    }
    t->ReadFrom(FindInput());
    if (t->GetError())
        error = t->GetError();
    else
        t->SetReadFlag(true);
}

void TTF::LoadTableById(int id)
{
    if (id < 0 || id >= kKnownTableCount || GetChildCount() == 0)
        return;
    if (tableIndex[id])
        LoadTableAt(tableIndex[id] - 1);
}

void TTF::ReadFont()
{
    ReadDirectory(FindInput());
    if (error)
        return;
    ReadTables();
}

// Loads in two rounds. The first follows kReadOrder and gives up at once, as later tables build on
// earlier ones; the second picks up the tables not yet read and continues past failures while
// remembering the first error.
void TTF::ReadTables()
{
    for (int id : kReadOrder) {
        LoadTableById(id);
        if (error)
            return;
    }
    int32_t firstError = 0;
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        LoadTableAt(i);
        if (error && !firstError)
            firstError = error;
    }
    if (firstError)
        error = firstError;
}

// Loads just the tables that describe the font as a whole. A failing table does not stop the loop,
// so error has to be checked afterwards and holds the last failure.
void TTF::ReadInfoTables(TTF_FILE* stream)
{
    ReadDirectory(stream);
    if (error)
        return;
    for (int id : {kTTIdhead, kTTIdbhed, kTTIdmaxp, kTTIdname, kTTIdOS2})
        if (TTF_TABLE* t = GetTableById(id); t && t->GetState() != kTTStateLoaded)
            LoadTableById(id);
}

void TTF::ReadBitmapTables(TTF_FILE* stream)
{
    ReadDirectory(stream);
    if (error)
        return;
    for (int id : {kTTIdhead, kTTIdmaxp, kTTIdcmap, kTTIdEBLC, kTTIdEBDT, kTTIdEBSC, kTTIdbloc, kTTIdbdat})
        if (TTF_TABLE* t = GetTableById(id); t && t->GetState() != kTTStateLoaded)
            LoadTableById(id);
}

// Writes the font in passes: header, provisional directory, table data, header tables once more,
// final directory, and last the whole-file checksum in head. Later passes depend on offsets,
// lengths and bytes from earlier ones, so their order is fixed.
void TTF::WriteFont()
{
    TTF_FILE* out = FindOutput();
    if (!out || out->GetStatus() < 0) {
        error = kTTErrNoStream;
        return;
    }
    error = kTTErrNone;
    std::vector<TTF_TABLE*> tables;
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (auto* t = dynamic_cast<TTF_TABLE*>(GetChild(i)))
            tables.push_back(t);
    uint16_t n = static_cast<uint16_t>(tables.size());
    TTSearchFields(n, 16, &searchRange, &entrySelector, &rangeShift);

    int64_t start = out->Tell();
    if (!WriteBE(out, sfntVersion, 4) || !WriteBE(out, n, 2) || !WriteBE(out, searchRange, 2) ||
        !WriteBE(out, entrySelector, 2) || !WriteBE(out, rangeShift, 2)) {
        error = kTTErrNoStream;
        return;
    }
    int64_t directoryStart = out->Tell();
    std::vector<TTF_TABLE*> dirOrder = tables, dataOrder = tables;
    // Directory records go out by ascending tag, which lets readers use a binary search, while the
    // data follows WriteRank.
    std::stable_sort(dirOrder.begin(), dirOrder.end(),
                     [](TTF_TABLE* a, TTF_TABLE* b) { return a->GetTag() < b->GetTag(); });
    std::stable_sort(dataOrder.begin(), dataOrder.end(),
                     [](TTF_TABLE* a, TTF_TABLE* b) { return WriteRank(a->GetTag()) < WriteRank(b->GetTag()); });
    // These records only reserve 16 bytes per table; the final values are known after the data has
    // been written.
    for (TTF_TABLE* t : dirOrder) {
        WriteBE(out, t->GetTag(), 4);
        WriteBE(out, t->GetCheckSum(), 4);
        WriteBE(out, t->GetOffset(), 4);
        WriteBE(out, t->GetLength(), 4);
    }
    for (TTF_TABLE* t : dataOrder) {
        int64_t off = out->Tell();
        t->SetOffset(static_cast<uint32_t>(off - start));
        t->WriteTo(out);
        int64_t end = out->Tell();
        t->SetLength(static_cast<uint32_t>(end - off));
        if (t->GetError()) {
            error = t->GetError();
            return;
        }
        static const uint8_t zeros[4] = {};
        // Brings the next table to a multiple of 4: 1030 bytes so far give 4 - 2 = 2. The outer %
        // 4 turns a pad of 4 into 0 when the position already fits.
        int64_t pad = (4 - ((end - start) % 4)) % 4;
        if (pad && out->Write(zeros, pad) != pad) {
            error = kTTErrNoStream;
            return;
        }
    }
    if (out->GetStatus() < 0) {
        error = kTTErrNoStream;
        return;
    }
    int64_t fileEnd = out->Tell();
    // Headers whose values later tables changed are written again in place.
    auto rewrite = [&](TTF_TABLE* t) {
        if (!t || t->IsEmpty())
            return;
        // The second copy must be as long as the first, or it would run into the following table.
        out->Seek(start + t->GetOffset(), 0);
        t->WriteTo(out);
        if (t->GetError() && !error)
            error = t->GetError();
    };
    if (TTF_TABLE* h = GetHead())
        rewrite(h);
    else
        rewrite(GetBhed());
    // hmtx recomputed the horizontal header before glyf recomputed the glyph
    // bounds; its in-place copy takes the final values.
    if (hheaTABLE* hh = GetHhea(); hh && GetHmtx() && !GetHmtx()->IsEmpty() && GetGlyf() && !GetGlyf()->IsEmpty())
        hh->UpdateMetrics();
    rewrite(GetHhea());
    rewrite(GetMaxp());
    if (error)
        return;
    // The header tables have been rewritten by now; checksums taken earlier could miss those
    // changes.
    out->Seek(directoryStart, 0);
    if (progress) {
        int32_t pair[2] = {0, 31};
        progress(2, reinterpret_cast<intptr_t>(pair));
    }
    for (size_t i = 0; i < dirOrder.size(); ++i) {
        TTF_TABLE* t = dirOrder[i];
        // Checksums count from the table's place in this stream.
        uint32_t relOffset = t->GetOffset();
        t->SetOffset(static_cast<uint32_t>(start + relOffset));
        // The record below is written at the stream's current position, so ComputeChecksum has to
        // leave that position as it found it.
        uint32_t sum = t->ComputeChecksum(out);
        t->SetOffset(relOffset);
        WriteBE(out, t->GetTag(), 4);
        WriteBE(out, sum, 4);
        WriteBE(out, relOffset, 4);
        WriteBE(out, t->GetLength(), 4);
        if (progress && progress(1, static_cast<intptr_t>(i)) != 0) {
            error = kTTErrCancelled;
            return;
        }
    }
    uint32_t adjustTarget = 0;
    TTF_TABLE* headLike = GetHead();
    if (!headLike)
        headLike = GetBhed();
    if (headLike) {
        out->Seek(start, 0);
        uint32_t sum = 0;
        // The header, the records and the padded tables all take multiples of 4, so whole words
        // cover the file. The buffer size is also such a multiple, which keeps a word from being
        // split between two reads.
        int64_t total = (fileEnd - start) & ~int64_t{3};
        std::vector<uint8_t> buf(65536);
        int64_t done = 0;
        while (done < total) {
            int64_t k = std::min<int64_t>(total - done, static_cast<int64_t>(buf.size()));
            if (out->Read(buf.data(), k) != k) {
                error = kTTErrNoStream;
                return;
            }
            for (int64_t i = 0; i < k; i += 4)
                sum += (static_cast<uint32_t>(buf[i]) << 24) | (static_cast<uint32_t>(buf[i + 1]) << 16) |
                       (static_cast<uint32_t>(buf[i + 2]) << 8) | buf[i + 3];
            done += k;
        }
        // 0xB1B0AFBA is the total the format prescribes. The subtraction wraps at 32 bits: a sum
        // of 0xC0000000 gives 0xF1B0AFBA.
        adjustTarget = 0xB1B0AFBAu - sum;
        if (auto* h = dynamic_cast<headTABLE*>(headLike))
            h->checkSumAdjustment = adjustTarget;
        else if (auto* b = dynamic_cast<bhedTABLE*>(headLike))
            b->checkSumAdjustment = adjustTarget;
        // The adjustment field lies 8 bytes into head and bhed alike; patching just these 4 bytes
        // leaves the rest of the table alone.
        out->Seek(start + headLike->GetOffset() + 8, 0);
        WriteBE(out, adjustTarget, 4);
    }
    out->Seek(fileEnd, 0);
    if (out->GetStatus() < 0)
        error = kTTErrNoStream;
}

// Adds text to the family, full and PostScript names (IDs 1, 4 and 6) and returns the number of
// records left, or 0 if nothing was done.
int32_t TTF::AppendStyleSuffix(const char* text)
{
    nameTABLE* nt = GetName();
    if (!nt || !text)
        return 0;
    std::u16string suffix = TTNarrowToWide(text, 3);
    auto endsWith = [](const std::u16string& s, const std::u16string& t) {
        return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
    };
    // A suffix that starts with a hyphen is added once only: if a family name already ends with
    // it, nothing changes. Other suffixes are added at every call.
    if (!suffix.empty() && suffix[0] == u'-') {
        for (int32_t i = 0; i < nt->GetChildCount(); ++i) {
            TTNameRecord* r = nt->GetRecord(i);
            if (r && r->nameID == 1) {
                std::u16string fam = r->IsWidePrimary() ? r->Wide() : TTNarrowToWide(r->Narrow(), r->platformID);
                if (fam.size() > suffix.size() && endsWith(fam, suffix))
                    return 0;
            }
        }
    }
    auto textOf = [](TTNameRecord* r) {
        return r->IsWidePrimary() ? r->Wide() : TTNarrowToWide(r->Narrow(), r->platformID);
    };
    auto setText = [](TTNameRecord* r, const std::u16string& s) {
        if (r->IsWidePrimary())
            r->SetWideText(s);
        else
            r->SetText(TTWideToNarrow(s, r->platformID).c_str());
    };
    // Empty records go first, because the loops below expect a record with text at each index. The
    // index stays put after a removal, as the next record has moved into its place.
    for (int32_t i = 0; i < nt->GetChildCount();) {
        TTNameRecord* r = nt->GetRecord(i);
        if (!r || !r->HasText()) {
            nt->RemoveChild(i);
            continue;
        }
        ++i;
    }
    // Full names come before family names, since the insertion point is found with the unchanged
    // family text. Family Foo, full name Foo Bold and suffix -X give Foo-X Bold; without a family
    // match the suffix goes at the end.
    for (int32_t i = 0; i < nt->GetChildCount(); ++i) {
        TTNameRecord* r = nt->GetRecord(i);
        if (r->nameID != 4)
            continue;
        std::u16string full = textOf(r);
        TTNameRecord* fam = nt->FindRecord(r->platformID, r->encodingID, r->languageID, 1);
        std::u16string famText = fam ? textOf(fam) : std::u16string();
        if (fam && famText.size() < full.size() && full.find(famText) != std::u16string::npos)
            setText(r, famText + suffix + full.substr(famText.size()));
        else
            setText(r, full + suffix);
    }
    for (int32_t i = 0; i < nt->GetChildCount(); ++i) {
        TTNameRecord* r = nt->GetRecord(i);
        if (r->nameID == 1) {
            setText(r, textOf(r) + suffix);
        } else if (r->nameID == 6) {
            // A PostScript name may not contain spaces, so the space and the control characters
            // below it are dropped: Foo Bold with -X becomes FooBold-X.
            std::u16string s = textOf(r) + suffix, cleaned;
            for (char16_t c : s)
                if (c > 32)
                    cleaned.push_back(c);
            setText(r, cleaned);
        }
    }
    nt->SetState(kTTStateEdited);
    return nt->GetChildCount();
}

// Copies the stored bytes of one table to a file of its own, straight from the input rather than
// from the table object. Returns 1 on success and 0 otherwise; a copy that breaks off leaves the
// partial file behind.
int TTF::ExtractPrivateTable(TTF_FILE* stream, const std::filesystem::path& path)
{
    ReadDirectory(stream);
    if (error)
        return 0;
    TTF_TABLE* t = GetTableByTag(TTTag("KVZN"));
    if (!t)
        return 0;
    TTF_FILE_PC out(path, kTTFileWriteOnly | kTTFileCreate | kTTFileTruncate); // no stale tail of an older file
    if (!out.IsOk())
        return 0;
    TTF_FILE* in = FindInput();
    in->Seek(t->GetFileOffset(), 0);
    uint32_t left = t->GetFileLength();
    uint8_t buf[4096];
    while (left > 0) {
        uint32_t k = std::min<uint32_t>(left, sizeof buf);
        if (in->Read(buf, k) != k || out.Write(buf, k) != k)
            return 0;
        left -= k;
    }
    return 1;
}
