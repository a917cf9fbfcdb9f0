// The import of a whole "CFF " or "CFF2" table into an engine FONT.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CFFPrivateValues.h"
#include "outline/opentype/CFFStandardData.h"
#include "outline/opentype/CFF_READER.h"
#include "outline/opentype/OTItemVariations.h"

namespace {

// DICT operators as ReadDict answers them. One-byte operators keep their number, and those after
// the escape byte 12 are 1000 plus their second byte, so FontMatrix, 12 7, is 1007.
enum : int32_t {
    kOpVersion = 0, kOpNotice = 1, kOpFullName = 2, kOpFamilyName = 3, kOpWeight = 4, kOpFontBBox = 5,
    kOpUniqueID = 13, kOpXUID = 14, kOpCharset = 15, kOpEncoding = 16, kOpCharStrings = 17, kOpPrivate = 18,
    kOpSubrs = 19, kOpDefaultWidthX = 20, kOpNominalWidthX = 21, kOpVSIndex = 22, kOpVStore = 24,
    kOpCopyright = 1000, kOpIsFixedPitch = 1001, kOpItalicAngle = 1002, kOpUnderlinePosition = 1003,
    kOpUnderlineThickness = 1004, kOpFontMatrix = 1007, kOpMultipleMaster = 1024, kOpBlendAxisTypes = 1026,
    kOpROS = 1030, kOpFDArray = 1036, kOpFDSelect = 1037,
};

// Size comes first, as in the operands of Private. A size of 0 stands for a font DICT that has no
// Private DICT.
struct PrivateRange
{
    int32_t size = 0;
    int32_t offset = 0;
};

// The one operand of an operator: -200 for more, -201 for none.
int32_t One(const CFF_READER& r, int32_t& value)
{
    if (r.depth > 1)
        return kCFFErrOverflow;
    if (r.depth < 1)
        return kCFFErrUnderflow;
    // Stores the operand's integer form; on either error the value is left as it was.
    value = r.stack[0].i;
    return 0;
}

// Answers 0 for exactly n operands and otherwise the same two errors as One.
int32_t Exactly(const CFF_READER& r, int32_t n) { return r.depth > n ? kCFFErrOverflow : r.depth < n ? kCFFErrUnderflow : 0; }

// Halves round down: 2.5 gives 2 and 2.6 gives 3. The clamp comes before the cast, which would be
// undefined for a value outside the range.
int16_t Clamp16(double v) { return int16_t(std::clamp(std::ceil(v - 0.5), -32768.0, 32767.0)); }

// What the Top DICT says, gathered before any of it is followed. Offsets count from the start of
// the table and 0 means not given, except for charset and encoding, whose smallest values name
// predefined sets.
struct TopDict
{
    int32_t charset = 0;
    int32_t encoding = 0;
    int32_t charStrings = 0;
    int32_t fdArray = 0;
    int32_t fdSelect = 0;
    int32_t vstore = 0;
    bool cid = false;
    // Holds the Top DICT's own Private, or one entry per font DICT once ReadFontDicts has replaced
    // it.
    std::vector<PrivateRange> privates;
    // FontMatrix; FontBBox with every master's values.
    bool hasMatrix = false;
    std::array<double, 6> matrix{};
    bool hasBox = false;
    std::array<CFF_READER::Operand, 4> box{};
    int32_t boxMasters = 1; // the masters the operands had values for
    // MultipleMaster: masters, the user design vector; BlendAxisTypes.
    int32_t mmMasters = 0;
    std::vector<double> designVector;
    std::vector<std::string> axisTypes;
};

// The state of one import. The steps Run calls depend on their order: the masters must be set
// before region scalars are worked out, the scalars must exist before a Private DICT names a
// vsindex, the font DICTs must be in place before FDSelect numbers are checked against them, and
// the string ids must be read before the encoding names its slots.
class Importer
{
public:
  Importer(const uint8_t* t, uint32_t n, FONT& f, const CFF_MASTER_LOCATIONS* l, uint64_t outlineBudget)
      : table(t), size(n), font(f), locations(l)
  {
      // The budget goes to the reader, which charges work against it, and to the font as a record.
      // The list of glyphs past it starts empty for this import.
      reader.work = COutlineWork(outlineBudget);
      font.outlineBudget = outlineBudget;
      font.outlinesPastBudget.clear();
    }
    int32_t Run();

private:
    int32_t ReadHeader();
    int32_t SetUpMasters();
    void StoreMatrixAndBox();
    int32_t ReadVariationStore();
    const char* String(int32_t sid) { return CFFStandardString(strings, sid, scratch); }
    int32_t ReadTopDict(const uint8_t* dict, uint32_t length);
    int32_t ReadFontDicts();
    int32_t ReadPrivates();
    int32_t ReadFDSelect(int32_t glyphs);
    void ReadCharset(int32_t glyphs);
    void ReadEncoding();
    void ResolveAccents();
    // Adds in 64 bits, so that at = 0xFFFFFFFF with n = 2 is refused instead of wrapping round to
    // 1.
    bool Fits(uint32_t at, uint32_t n) const { return uint64_t{at} + n <= size; }

    const uint8_t* table;
    uint32_t size;
    FONT& font;
    const CFF_MASTER_LOCATIONS* locations;
    bool cff2 = false;
    CFF_READER reader;
    CFF_INDEX strings;
    CFF_INDEX charStrings;
    TopDict top;
    CFF_PRIVATE_VALUES hinting;
    std::vector<uint16_t> sids;     // string id (or CID) per glyph
    // How many glyphs, counted from 0, the charset reached. Those after it keep id 0, and in a CID
    // font they get their name from the glyph number.
    int32_t charsetCount = 0;
    std::vector<uint16_t> fdIndex;  // font DICT per glyph
    std::vector<char> scratch;
};

// Reads operators until the DICT ends. ReadDict leaves the operands on the reader's stack and
// answers the operator; text operators just choose a target string in the switch, and the code
// after it looks the string up. Operators not listed are passed over.
int32_t Importer::ReadTopDict(const uint8_t* dict, uint32_t length)
{
    reader.SetCursor(dict, 0, int32_t(length));
    FONTINFO& info = font.info;
    for (;;) {
        const int32_t op = reader.ReadDict();
        if (op == kCFFErrEnd)
            return 0;
        if (op < 0)
            return op;
        int32_t v = 0;
        int32_t e = 0;
        std::string* text = nullptr;
        switch (op) {
        case kOpVersion: text = &info.versionText; break;
        case kOpNotice: text = &info.notice; break;
        case kOpCopyright: text = &info.copyright; break;
        case kOpFullName: text = &info.fullName; break;
        case kOpFamilyName: text = &info.familyName; break;
        case kOpWeight: text = &info.weightName; break;
        case kOpIsFixedPitch:
        case kOpItalicAngle:
        case kOpUnderlinePosition:
        case kOpUnderlineThickness:
        case kOpUniqueID: {
            if (reader.depth < 1)
                return kCFFErrUnderflow;
            // Takes the last operand and accepts extra ones below it, whereas operators read
            // through One insist on a single operand.
            const CFF_READER::Operand& o = reader.stack[reader.depth - 1];
            if (op == kOpIsFixedPitch)
                info.fixedPitch = o.i;
            else if (op == kOpItalicAngle)
                info.italicAngle = o.r;
            else if (op == kOpUnderlinePosition)
                info.underlinePosition = Clamp16(o.r);
            else if (op == kOpUnderlineThickness)
                info.underlineThickness = Clamp16(o.r);
            else
                info.uniqueId = o.i;
            break;
        }
        case kOpFontMatrix:
            if ((e = Exactly(reader, 6)) == 0) {
                top.hasMatrix = true;
                for (size_t i = 0; i < top.matrix.size(); ++i)
                    top.matrix[i] = reader.stack[i].r;
            }
            break;
        case kOpFontBBox:
            if ((e = Exactly(reader, 4)) == 0) {
                top.hasBox = true;
                // Copies whole operands, since StoreMatrixAndBox needs the value of each master.
                // The count of masters is noted now because a MultipleMaster operator further on
                // can change it.
                std::copy_n(reader.stack.begin(), top.box.size(), top.box.begin());
                top.boxMasters = reader.masters;
            }
            break;
        case kOpXUID:
            // Elements beyond kMaxXuid are dropped.
            info.xuidCount = int16_t(std::min(reader.depth, FONTINFO::kMaxXuid));
            for (int32_t i = 0; i < info.xuidCount; ++i)
                info.xuid[size_t(i)] = reader.stack[i].i;
            break;
        case kOpCharset: e = One(reader, top.charset); break;
        case kOpEncoding: e = One(reader, top.encoding); break;
        case kOpCharStrings: e = One(reader, top.charStrings); break;
        case kOpFDArray: e = One(reader, top.fdArray); break;
        case kOpFDSelect: e = One(reader, top.fdSelect); break;
        case kOpPrivate:
            // Replaces an earlier range, so at most one entry comes from the Top DICT.
            if ((e = Exactly(reader, 2)) == 0)
                top.privates.assign(1, PrivateRange{reader.stack[0].i, reader.stack[1].i});
            break;
        case kOpROS: top.cid = true; break;
        case kOpVStore:
            if (cff2)
                e = One(reader, top.vstore);
            break;
        case kOpMultipleMaster:
            // Masters, one design value per axis, then three values not used.
            if (reader.depth < 5)
                return kCFFErrMultipleMaster;
            top.mmMasters = reader.stack[0].i;
            // Blends later in the DICT take a delta per further master.
            reader.masters = std::clamp(top.mmMasters, 1, CFF_READER::kMaxMasters);
            top.designVector.clear();
            // The design values are the operands from 1 to depth - 4: with a depth of 6 these are
            // operands 1 and 2, which means two axes.
            for (int32_t a = 1; a < reader.depth - 3; ++a)
                top.designVector.push_back(reader.stack[size_t(a)].r);
            break;
        case kOpBlendAxisTypes:
            top.axisTypes.clear();
            for (int32_t a = 0; a < reader.depth && a < MMAXES::kMaxAxes; ++a) {
                const char* s = String(reader.stack[size_t(a)].i);
                // A string that is not found still takes up a place, as an empty name, so that
                // positions keep matching the axes. SetUpMasters skips the empty ones.
                top.axisTypes.emplace_back(s ? std::string(s).substr(0, 31) : std::string());
            }
            break;
        default: break;
        }
        if (e < 0)
            return e;
        if (text) {
            if ((e = One(reader, v)) < 0)
                return e;
            const char* s = String(v);
            *text = s ? s : "";
        }
    }
}

// Gives each font DICT one entry in top.privates, in index order, so that the numbers in FDSelect
// match both this list and reader.dicts. Without an FDArray the Top DICT's own Private stays.
int32_t Importer::ReadFontDicts()
{
    if (top.fdArray == 0)
        return 0;
    CFF_INDEX fdArray;
    // The sign is tested before the cast, which would turn a negative offset into a large positive
    // one.
    if (top.fdArray < 0 || fdArray.Read(table, size, uint32_t(top.fdArray), cff2) < 0)
        return kCFFErrIndex;
    top.privates.clear();
    // Each font DICT keeps a slot of its own: the count is bounded by the font-DICT indexes.
    if (fdArray.count > 0xFFFF)
        return kCFFErrIndex;
    for (int32_t i = 0; i < int32_t(fdArray.count); ++i) {
        reader.SetCursor(fdArray.Item(i), 0, int32_t(fdArray.ItemLength(i)));
        PrivateRange range; // a font DICT without Private keeps its place
        for (;;) {
            const int32_t op = reader.ReadDict();
            if (op < 0)
                break;
            if (op == kOpPrivate) {
                if (int32_t e = Exactly(reader, 2); e < 0)
                    return e;
                range = PrivateRange{reader.stack[0].i, reader.stack[1].i};
            }
        }
        top.privates.push_back(range);
    }
    return 0;
}

// Fills reader.dicts with the subroutines, widths and vsindex of each Private DICT, and passes the
// hint values to hinting. There is at least one entry, so a font without any Private DICT still
// has entry 0 for its glyphs.
int32_t Importer::ReadPrivates()
{
    reader.dicts.assign(std::max<size_t>(1, top.privates.size()), CFF_READER::FontDict{});
    for (size_t m = 0; m < top.privates.size(); ++m) {
        const PrivateRange& p = top.privates[m];
        if (p.size <= 0 || p.offset < 0 || !Fits(uint32_t(p.offset), uint32_t(p.size)))
            continue; // no Private DICT: no subroutines, widths 0
        CFF_READER::FontDict& dict = reader.dicts[m];
        int32_t subrs = 0;
        reader.vsindex = 0; // the blends of a CFF2 Private DICT until its vsindex
        reader.SetCursor(table + p.offset, 0, p.size);
        for (;;) {
            const int32_t op = reader.ReadDict();
            if (op == kCFFErrEnd)
                break;
            if (op < 0)
                return op;
            int32_t v = 0;
            // The hint values get the first try: a positive answer means the operator was used up,
            // 0 leaves it to the tests below, and a negative one is an error.
            int32_t e = hinting.Take(op, reader, font);
            if (e < 0)
                return e;
            if (e > 0)
                continue;
            if (op == kOpSubrs)
                e = One(reader, subrs);
            else if (op == kOpVSIndex && cff2) {
                // vsindex selects an entry of regionScalars, so ReadVariationStore must have run
                // before. The reader is told at once because blends later in the same DICT depend
                // on it.
                if ((e = One(reader, dict.vsindex)) == 0 &&
                    (dict.vsindex < 0 || size_t(dict.vsindex) >= reader.regionScalars.size()))
                    e = kCFFErrVariations;
                reader.vsindex = dict.vsindex;
            }
            else if (op == kOpDefaultWidthX || op == kOpNominalWidthX) {
                // One serves here to check the operand count; the width itself comes from the real
                // form, so that a fraction is rounded and not cut off.
                if ((e = One(reader, v)) == 0)
                    (op == kOpDefaultWidthX ? dict.defaultWidth : dict.nominalWidth) = Clamp16(reader.stack[0].r);
            }
            if (e < 0)
                return e;
        }
        if (subrs != 0) {
            // The Subrs offset counts from the start of the Private DICT, not of the table: with
            // Private at 1000, a Subrs of 60 puts the index at 1060.
            const int64_t at = int64_t{p.offset} + subrs;
            if (at < 0 || at > int64_t{size} || dict.subrs.Read(table, size, uint32_t(at), cff2) < 0)
                return kCFFErrIndex;
            dict.hasSubrs = true;
            // Charstrings store subroutine numbers less a bias that depends on how many there are,
            // so it is worked out once per index.
            dict.bias = CFFSubrBias(int32_t(std::min<uint32_t>(dict.subrs.count, INT32_MAX)));
        }
    }
    return 0;
}

// Fills fdIndex with one font DICT number per glyph. Glyphs no range covers, and whole fonts
// without an FDSelect or with a format not handled here, stay on 0.
int32_t Importer::ReadFDSelect(int32_t n)
{
    fdIndex.assign(size_t(n), 0);
    if (top.fdSelect <= 0 || uint32_t(top.fdSelect) >= size)
        return 0;
    const uint32_t at = uint32_t(top.fdSelect);
    const uint8_t format = table[at];
    if (format == 0) {
        if (!Fits(at + 1, uint32_t(n)))
            return kCFFErrIndex;
        std::copy(table + at + 1, table + at + 1 + n, fdIndex.begin());
    } else if (format == 3) {
        if (!Fits(at + 1, 2))
            return kCFFErrIndex;
        const uint32_t ranges = uint32_t((table[at + 1] << 8) | table[at + 2]);
        // A range takes 3 bytes, a first glyph and a font DICT number, and one closing glyph
        // number of 2 bytes follows the last range.
        if (!Fits(at + 3, ranges * 3 + 2))
            return kCFFErrIndex;
        const uint8_t* p = table + at + 3;
        for (uint32_t r = 0; r < ranges; ++r, p += 3) {
            const int32_t first = (p[0] << 8) | p[1];
            // Reads into the next record, whose first glyph ends this range; after the last range
            // this is the closing number. With ranges at 0 and 10 and a closing 20, glyphs 0 to 9
            // get the first number and 10 to 19 the second.
            const int32_t next = (p[3] << 8) | p[4];
            // Ranges ascend: a glyph is given its font DICT once.
            if (next < first)
                return kCFFErrIndex;
            for (int32_t g = first; g < next && g < n; ++g)
                fdIndex[size_t(g)] = p[2];
        }
    } else if (format == 4 && cff2) {
        // 32-bit glyph numbers and 16-bit font DICT numbers.
        if (!Fits(at + 1, 4))
            return kCFFErrIndex;
        const uint32_t ranges = (uint32_t{table[at + 1]} << 24) | (uint32_t{table[at + 2]} << 16) |
                                (uint32_t{table[at + 3]} << 8) | table[at + 4];
        // Divides because ranges is a full 32-bit value and ranges * 6 could wrap. The Fits test
        // has to come first, as it keeps the subtraction from going below zero.
        if (!Fits(at + 5, 4) || ranges > (size - at - 5 - 4) / 6)
            return kCFFErrIndex;
        const uint8_t* p = table + at + 5;
        auto u32 = [](const uint8_t* q) {
            return (uint32_t{q[0]} << 24) | (uint32_t{q[1]} << 16) | (uint32_t{q[2]} << 8) | q[3];
        };
        for (uint32_t r = 0; r < ranges; ++r, p += 6) {
            const uint32_t first = u32(p), next = u32(p + 6);
            if (next < first)
                return kCFFErrIndex;
            for (uint32_t g = first; g < next && g < uint32_t(n); ++g)
                fdIndex[g] = uint16_t((p[4] << 8) | p[5]);
        }
    }
    // A font DICT beyond the FDArray falls back to the first.
    for (uint16_t& f : fdIndex)
        if (f >= reader.dicts.size())
            f = 0;
    return 0;
}

// Gives each glyph its string id, or its CID in a CID font. Glyph 0 is not stored in the table and
// keeps 0. A charset that breaks off early is no error: the loop stops and charsetCount tells how
// far it came.
void Importer::ReadCharset(int32_t n)
{
    sids.assign(size_t(n), 0);
    const int32_t offset = top.charset;
    // Offsets 0 to 2 name the predefined charsets. A CID font takes nothing from them and keeps a
    // charsetCount of 0.
    if (offset >= 0 && offset <= 2) {
        if (top.cid)
            return;
        const uint16_t* ids = nullptr;
        int32_t count = 0;
        // In the ISOAdobe charset the id equals the glyph number, so it needs no table.
        if (offset == 0)
            count = kCFFISOAdobeCount;
        else if (offset == 1)
            ids = kCFFExpertCharset, count = 166;
        else
            ids = kCFFExpertSubsetCharset, count = 87;
        charsetCount = std::min(n, count);
        for (int32_t g = 0; g < charsetCount; ++g)
            sids[size_t(g)] = ids ? ids[g] : uint16_t(g);
        return;
    }
    if (uint32_t(offset) >= size)
        return;
    uint32_t at = uint32_t(offset);
    const uint8_t format = table[at++];
    int32_t g = 1;
    auto u16 = [this](uint32_t p) { return uint16_t((table[p] << 8) | table[p + 1]); };
    while (g < n) {
        if (format == 0) {
            if (!Fits(at, 2))
                break;
            sids[size_t(g++)] = u16(at);
            at += 2;
        } else if (format == 1 || format == 2) {
            // The two formats differ just in the width of the count that follows the first id, one
            // byte or two.
            const uint32_t record = format == 1 ? 3 : 4;
            if (!Fits(at, record))
                break;
            const uint16_t first = u16(at);
            const uint32_t left = format == 1 ? table[at + 2] : u16(at + 2);
            at += record;
            // The count excludes the first id: first 34 with left 2 gives three glyphs the ids 34,
            // 35 and 36. The test on g stops a range that runs past the last glyph.
            for (uint32_t k = 0; k <= left && g < n; ++k)
                sids[size_t(g++)] = uint16_t(first + k);
        } else {
            break;
        }
    }
    charsetCount = g;
}

// Fills the font's code slots from an encoding stored in the table. Values 0 and 1 name predefined
// encodings, and for those, for CID fonts and for a font without an encoding object nothing is
// changed. Names come from sids, so ReadCharset must have run.
void Importer::ReadEncoding()
{
    if (top.encoding <= 1 || top.cid || uint32_t(top.encoding) + 2 > size || !font.encoding)
        return;
    uint32_t at = uint32_t(top.encoding);
    // The low seven bits are the format; the top bit says that supplements follow the codes.
    const uint8_t format = table[at] & 0x7F;
    const bool supplements = (table[at] & 0x80) != 0;
    const uint32_t count = table[at + 1];
    at += 2;
    ENCODING& enc = *font.encoding;
    enc.Clear();
    auto nameSlot = [&](uint32_t code, int32_t sid) {
        if (const char* s = String(sid))
            enc.SetName(int32_t(code), s);
    };
    // Glyph 0 has no code in the table, so the first code belongs to glyph 1.
    int32_t glyph = 1;
    if (format == 0) {
        if (!Fits(at, count))
            return;
        for (uint32_t i = 0; i < count; ++i, ++glyph)
            if (size_t(glyph) < sids.size())
                nameSlot(table[at + i], sids[size_t(glyph)]);
        at += count;
    } else if (format == 1) {
        if (!Fits(at, count * 2))
            return;
        uint32_t codes = 0;
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t first = table[at + 2 * r];
            const uint32_t left = table[at + 2 * r + 1];
            // The ranges together hand out at most 256 codes, which bounds the work whatever the
            // counts say. A range of first 65 and left 2 gives codes 65, 66 and 67 to three glyphs
            // in a row; a code above 255 gets no slot, but its glyph is still counted.
            for (uint32_t k = 0; k <= left && codes < 256; ++k, ++codes, ++glyph)
                if (size_t(glyph) < sids.size() && first + k < 256)
                    nameSlot(first + k, sids[size_t(glyph)]);
        }
        at += count * 2;
    } else {
        return;
    }
    if (supplements && Fits(at, 1)) {
        const uint32_t n = table[at++];
        // Supplements give a code and a string id directly, without a glyph number. They come
        // last, so one can replace a name set above.
        for (uint32_t i = 0; i < n && Fits(at, 3); ++i, at += 3)
            nameSlot(table[at], (table[at + 1] << 8) | table[at + 2]);
    }
    enc.NameEmptySlots();
    font.codePageMode = 0;
}

// Turns the components of accented glyphs, which arrive as codes of the standard encoding, into
// glyph numbers by looking up the names. It has to run after the last glyph is loaded, since a
// part may come later in the font than the glyph that uses it.
void Importer::ResolveAccents()
{
    // The first glyph of each standard code's name, looked up once.
    std::array<int32_t, 256> byCode;
    // -2 marks a code not looked up yet and -1 one whose name no glyph has, so a failed search
    // through the font is not repeated.
    byCode.fill(-2);
    const auto glyphOfCode = [&](int32_t code) {
        if (code < 0 || code >= 256 || kCFFStandardEncoding[code] == 0)
            return -1;
        int32_t& found = byCode[size_t(code)];
        if (found == -2) {
            found = -1;
            const char* name = kCFFStandardStrings[kCFFStandardEncoding[code]];
            for (size_t k = 0; k < font.glyphs.size() && found < 0; ++k)
                if (font.glyphs[k] && font.glyphs[k]->name && std::strcmp(font.glyphs[k]->name, name) == 0)
                    found = int32_t(k);
        }
        return found;
    };
    for (size_t at = 0; at < font.glyphs.size(); ++at) {
        GLYPH* g = font.glyphs[at];
        if (!g || !g->components)
            continue;
        std::vector<COMPONENT>& parts = *g->components;
        uint64_t cost = 0;
        for (size_t i = 0; i < parts.size();) {
            const int32_t found = glyphOfCode(parts[i].glyph);
            if (found < 0) {
                // Parts that cannot be found are removed; i stays put because the next part moves
                // into this place.
                parts.erase(parts.begin() + std::ptrdiff_t(i));
                continue;
            }
            // The extra 1 makes a part without points cost something too.
            cost += uint64_t(std::max(0, font.glyphs[size_t(found)]->count)) + 1;
            parts[i++].glyph = found;
        }
        // An accented glyph costs the outlines of its parts, which it copies.
        if (!parts.empty() && !reader.work.Charge(cost)) {
            // A glyph that no longer fits the budget loses its parts and is listed, as Run does
            // for outlines.
            delete g->components;
            g->components = nullptr;
            font.outlinesPastBudget.push_back(int32_t(at));
        }
    }
    // Run added its glyphs in ascending order and the accented ones were appended after them, so
    // the list is put back in order and a glyph is named once.
    std::sort(font.outlinesPastBudget.begin(), font.outlinesPastBudget.end());
    font.outlinesPastBudget.erase(std::unique(font.outlinesPastBudget.begin(), font.outlinesPastBudget.end()),
                                  font.outlinesPastBudget.end());
}

// The header and the INDEXes before the Top DICT's offsets; the Top DICT read.
int32_t Importer::ReadHeader()
{
    if (size < 4)
        return kCFFErrIndex;
    const uint8_t hdrSize = table[2];
    // Set before any index is read, because the count at the head of an INDEX is 16 bits wide in
    // CFF and 32 bits in CFF2.
    cff2 = table[0] == 2;
    reader.cff2 = cff2;
    if (cff2) {
        // CFF2: the Top DICT follows the header; no names, no strings.
        if (size < 5)
            return kCFFErrIndex;
        // Just CFF2 has the length of the Top DICT in these header bytes, so they are read inside
        // this branch.
        const uint32_t topLength = uint32_t((table[3] << 8) | table[4]);
        if (topLength == 0)
            return kCFFErrNoTopDict;
        if (!Fits(hdrSize, topLength))
            return kCFFErrIndex;
        if (reader.globalSubrs.Read(table, size, hdrSize + topLength, true) < 0)
            return kCFFErrIndex;
        return ReadTopDict(table + hdrSize, topLength);
    }
    CFF_INDEX names;
    // In CFF the name, Top DICT, string and global subroutine INDEXes follow one another without
    // offsets, so each read starts at the end of the one before.
    if (names.Read(table, size, hdrSize) < 0)
        return kCFFErrIndex;
    if (names.count == 0)
        return kCFFErrNoName;
    // The table can hold several fonts; the first name and, below, the first Top DICT are used.
    font.info.fontName.assign(reinterpret_cast<const char*>(names.Item(0)), names.ItemLength(0));
    CFF_INDEX topIndex;
    if (topIndex.Read(table, size, names.end) < 0)
        return kCFFErrIndex;
    if (topIndex.count == 0 || topIndex.ItemLength(0) == 0)
        return kCFFErrNoTopDict;
    if (strings.Read(table, size, topIndex.end) < 0 || reader.globalSubrs.Read(table, size, strings.end) < 0)
        return kCFFErrIndex;
    // The strings are read by now, as the text operators of the Top DICT look them up at once.
    return ReadTopDict(topIndex.Item(0), topIndex.ItemLength(0));
}

// The masters of the glyphs: the font's design space, which a
// multiple-master Top DICT or the CFF2 locations must agree with.
int32_t Importer::SetUpMasters()
{
    MMAXES& space = font.axes;
    if (cff2) {
        // Without locations the default outlines count as one master. No axes are added for CFF2,
        // so the font must already have the matching number of masters.
        const int32_t masters = locations && !locations->empty() ? int32_t(locations->size()) : 1;
        if (masters != font.GetMasterCount() || masters > CFF_READER::kMaxMasters)
            return kCFFErrMasters;
        reader.masters = masters;
        return 0;
    }
    if (top.mmMasters == 0) {
        reader.masters = 1;
        return font.GetMasterCount() == 1 ? 0 : kCFFErrMasters;
    }
    // Every master stands for a corner of the design space (bit a: axis a
    // at its end), so that the masters count is two to the axis count.
    const int32_t axes = int32_t(top.designVector.size());
    // Three axes call for 1 << 3 = 8 masters. The bound on the axes is tested first, which keeps
    // the shift small.
    if (axes > MMAXES::kMaxAxes || top.mmMasters != (1 << axes))
        return kCFFErrMasters;
    if (space.axisCount == 0) {
        // Glyphs are built for a fixed number of masters, so axes can be added just while the font
        // has none.
        if (!font.glyphs.empty())
            return kCFFErrMasters;
        for (int32_t a = 0; a < axes; ++a) {
            char name[16];
            // Numbered names from Axis1 serve until BlendAxisTypes, applied below, gives better
            // ones.
            std::snprintf(name, sizeof name, "Axis%d", a + 1);
            if (!font.AddAxis(name))
                return kCFFErrMasters;
        }
    } else if (space.axisCount != axes) {
        return kCFFErrMasters;
    }
    if (font.GetMasterCount() != top.mmMasters)
        return kCFFErrMasters;
    reader.masters = top.mmMasters;
    for (size_t a = 0; a < top.axisTypes.size() && a < size_t(space.axisCount); ++a)
        if (!top.axisTypes[a].empty())
            space.axes[a].name = top.axisTypes[a];
    for (int32_t m = 0; m < reader.masters; ++m) {
        space.MakeInstanceName(m);
        space.masters[size_t(m)].number = m + 1;
    }
    // The user design vector gives the weights the real values blend at.
    std::array<double, 4> design{};
    for (int32_t a = 0; a < axes; ++a)
        design[size_t(a)] = top.designVector[size_t(a)];
    space.GetMasterWeights(design, font.weights);
    // The count is clamped before it is used as the length of a pointer range, so the copy stays
    // inside the weight array.
    reader.weights.assign(font.weights.x, font.weights.x + std::clamp(font.weights.count, 0, MAXMASTERS));
    return 0;
}

// The font matrix into every master; the box into each master from that
// master's values of the operands.
void Importer::StoreMatrixAndBox()
{
    // A font without master records gets one, so that even a single master has a place for its
    // matrix and box.
    if (font.masterValues.empty())
        font.masterValues.resize(1);
    const size_t masters = std::min(font.masterValues.size(), size_t(std::max(reader.masters, 1)));
    for (size_t m = 0; m < masters; ++m) {
        MASTERVALUES& v = font.masterValues[m];
        if (top.hasMatrix)
            v.fontMatrix = top.matrix;
        if (top.hasBox) {
            const auto at = [&](size_t i) {
                // boxMasters can be lower than the masters used now, when FontBBox came before
                // MultipleMaster. Masters beyond it take the operand's plain value.
                return Clamp16(m < size_t(top.boxMasters) ? top.box[i].m[m] : top.box[i].r);
            };
            v.fontBox = SRECT{at(0), at(1), at(2), at(3)};
        }
    }
}

// CFF2: the regions of each item variation data and their scalars at
// every master's location.
int32_t Importer::ReadVariationStore()
{
    // The result is indexed by variation data, then region, then master; a vsindex selects the
    // outermost level.
    reader.regionScalars.clear();
    if (!cff2 || top.vstore <= 0)
        return 0;
    // A length word, then the store.
    if (!Fits(uint32_t(top.vstore), 2))
        return kCFFErrVariations;
    OT_ITEM_VARIATION_STORE store;
    if (!store.Read(table, size, uint32_t(top.vstore) + 2))
        return kCFFErrVariations;
    static const std::vector<double> kDefault;
    for (const OT_ITEM_VARIATION_STORE::DATA& d : store.data) {
        std::vector<std::vector<double>> scalars;
        for (uint16_t region : d.regionIndexes) {
            std::vector<double> perMaster;
            // A master without a location of its own is given an empty coordinate list.
            for (int32_t m = 0; m < reader.masters; ++m)
                perMaster.push_back(store.RegionScalar(
                    region, locations && size_t(m) < locations->size() ? (*locations)[size_t(m)] : kDefault));
            scalars.push_back(std::move(perMaster));
        }
        // Added even when the data names no regions, so that positions keep matching vsindex.
        reader.regionScalars.push_back(std::move(scalars));
    }
    return 0;
}

// Runs the steps in order and stops at the first negative code. A charstring that fails ends the
// import as well, and glyphs stored before it remain in the font.
int32_t Importer::Run()
{
    if (int32_t e = ReadHeader(); e < 0)
        return e;
    // Waits for ReadHeader, which supplies the count of global subroutines the bias depends on.
    reader.globalBias = CFFSubrBias(int32_t(std::min<uint32_t>(reader.globalSubrs.count, INT32_MAX)));
    if (int32_t e = SetUpMasters(); e < 0)
        return e;
    StoreMatrixAndBox();
    if (int32_t e = ReadVariationStore(); e < 0)
        return e;
    if (int32_t e = ReadFontDicts(); e < 0)
        return e;
    if (int32_t e = ReadPrivates(); e < 0)
        return e;
    // The CharStrings index is the one part a font cannot do without, so its absence has an error
    // code of its own.
    if (top.charStrings <= 0 || charStrings.Read(table, size, uint32_t(top.charStrings), cff2) < 0)
        return top.charStrings <= 0 ? kCFFErrNoCharStrings : kCFFErrIndex;
    // Glyph numbers are 16-bit everywhere else in the font.
    if (charStrings.count > 0xFFFF)
        return kCFFErrIndex;
    const int32_t n = int32_t(charStrings.count);
    if (int32_t e = ReadFDSelect(n); e < 0)
        return e;
    // CFF2 has neither charset nor encoding, so sids stays empty and the naming below must not
    // touch it.
    if (!cff2) {
        ReadCharset(n);
        ReadEncoding();
    }

    char name[64];
    const int32_t masters = reader.masters;
    for (int32_t g = 0; g < n; ++g) {
        auto glyph = std::make_unique<GLYPH>(masters);
        const char* text = nullptr;
        if (cff2) {
            // CFF2 keeps no names: post, cmap or the glyph's index give them later.
        } else if (top.cid) {
            if (g == 0)
                text = ".notdef";
            else
                std::snprintf(name, sizeof name, g < charsetCount ? "cid%d" : "__%d", g < charsetCount ? sids[size_t(g)] : g);
            text = text ? text : name;
        } else {
            text = String(sids[size_t(g)]);
            // An id without a string falls back on the glyph's number: glyph 7 becomes _7.
            if (!text) {
                std::snprintf(name, sizeof name, "_%d", g);
                text = name;
            }
        }
        if (text)
            glyph->SetName(text, 0);
        const uint32_t length = charStrings.ItemLength(g);
        // One entry is added for every charstring, be it null, so that glyph numbers equal
        // charstring numbers.
        if (length == 0) {
            // An empty CFF2 charstring is a glyph that draws nothing (a
            // space); a CFF one lacks even its endchar.
            font.glyphs.push_back(cff2 ? glyph.release() : nullptr);
            continue;
        }
        // Chooses the font DICT whose local subroutines, widths and vsindex apply to this glyph.
        // ReadFDSelect has kept the number within reader.dicts.
        reader.currentDict = fdIndex[size_t(g)];
        // Once the budget is used up, later charstrings are not run at all, which keeps the time
        // spent on a large font bounded.
        const int32_t r = reader.work.Exhausted()
                              ? kCFFErrPastBudget
                              : reader.RunGlyphCharstring(glyph.get(), charStrings.Item(g), int32_t(length));
        // Tested again after the run because this glyph may have used up the rest. Its partial
        // outline is dropped with the old object, and the result code is not looked at.
        if (reader.work.Exhausted()) {
            // Past the budget: the glyph keeps its name, without an outline.
            auto named = std::make_unique<GLYPH>(masters);
            if (text)
                named->SetName(text, 0);
            font.outlinesPastBudget.push_back(g);
            font.glyphs.push_back(named.release());
            continue;
        }
        if (r < 0)
            return r;
        // A hint record with no stems in either direction carries nothing, so the glyph is left
        // without one.
        if (glyph->hints && glyph->hints->horizontal.empty() && glyph->hints->vertical.empty()) {
            delete glyph->hints;
            glyph->hints = nullptr;
        }
        glyph->Trim(1);
        // The font takes over the glyph through a plain pointer here.
        font.glyphs.push_back(glyph.release());
    }
    ResolveAccents();
    hinting.Finish(font);
    if (reader.sawFlex1)
        font.info.extraValue = 1;
    return 0;
}

} // namespace

// Reads a CFF or CFF2 table into the font and answers 0 or a negative error code. An outlineBudget
// of 0 asks for a budget worked out from the table's size. The font is changed as the import goes
// along, so after an error it may be partly filled.
int32_t ReadCFFFont(const uint8_t* table, uint32_t size, FONT* font, const CFF_MASTER_LOCATIONS* locations,
                    uint64_t outlineBudget)
{
    if (!font)
        return kCFFErrNoFont;
    if (!table)
        return kCFFErrIndex;
    // The importer holds the reader's operand stack: on the heap.
    auto importer = std::make_unique<Importer>(table, size, *font, locations,
                                               outlineBudget ? outlineBudget : FontOutlineBudget(size));
    return importer->Run();
}

int32_t ReadMMFXTable(TTF_FILE*, uint32_t, uint32_t, FONT* font) { return font ? 0 : kCFFErrNoFont; }
