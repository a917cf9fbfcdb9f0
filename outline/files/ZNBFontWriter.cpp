// The font and glyph records of a ZNB file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MainLayerScope.h"
#include "outline/files/ZNBRecords.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/CODEPAGE.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FONT.h"

using namespace znb;

namespace {

// Appends the low bytes of v, least significant first, so the file's byte order does not depend on
// the machine. 0x1234 with two bytes gives 34 12. bytes must not exceed 8, since a shift by 64 or
// more is undefined.
void PutLE(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutDouble(std::vector<uint8_t>& out, double d)
{
    // memcpy takes the bit pattern without breaking the aliasing rules. The value is stored
    // exactly, with no rounding, and needs an eight-byte double.
    uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    PutLE(out, bits, 8);
}

} // namespace

// Appends one component as 24 bytes: two offsets of 2 bytes, two scales of 8 and the glyph index
// in 4. Callers pack a whole list into one buffer without a count, so this size must stay constant
// for the entries to be told apart.
void znb::PackComponent(const COMPONENT& c, std::vector<uint8_t>& out)
{
    // Just the first master's placement goes out. A component with no masters takes the values of
    // a default COMPONENTMASTER, so it still fills its 24 bytes.
    const COMPONENTMASTER m = c.masters.empty() ? COMPONENTMASTER() : c.masters.front();
    PutLE(out, static_cast<uint16_t>(m.dx), 2);
    PutLE(out, static_cast<uint16_t>(m.dy), 2);
    PutDouble(out, m.sx);
    PutDouble(out, m.sy);
    PutLE(out, static_cast<uint32_t>(c.glyph), 4);
}

// Packs one master's hinting values into a block with a fixed field order. WriteMasters writes the
// block as it is, so moving a field here changes the file layout.
std::vector<uint8_t> znb::PackMasterValues(const MASTERVALUES& v)
{
    std::vector<uint8_t> out;
    out.reserve(kMasterValuesSize);
    for (double d : v.fontMatrix)
        PutDouble(out, d);
    PutLE(out, static_cast<uint32_t>(v.forceBold), 4);
    // The arrays go out in the order of their enum values, so renumbering the enum would reorder
    // the record.
    for (int32_t a = 0; a < MASTERVALUES::kArrays; ++a) {
        // The blue scale and the four integers after it sit between the arrays, right before the
        // horizontal stem snaps. The test on the array index puts them there.
        if (a == MASTERVALUES::kStemSnapH) {
            PutDouble(out, v.blueScale);
            for (int32_t x : {v.blueShift, v.blueFuzz, v.stdHW, v.stdVW})
                PutLE(out, static_cast<uint32_t>(x), 4);
        }
        // Each array is written to its full room and not just to the entries in use, which keeps
        // later fields at the same offset for every master.
        for (int32_t i = 0; i < MASTERVALUES::kRoom[a]; ++i)
            PutLE(out, static_cast<uint32_t>(v.Value(static_cast<MASTERVALUES::Array>(a), i)), 4);
    }
    for (int16_t x : {v.fontBox.xMin, v.fontBox.yMin, v.fontBox.xMax, v.fontBox.yMax})
        PutLE(out, static_cast<uint16_t>(x), 2);
    for (int32_t x : {v.averageWidth, v.maxAdvance, v.referenceValue, v.ascender, v.descender, v.xHeight, v.capHeight})
        PutLE(out, static_cast<uint32_t>(x), 4);
    return out;
}

// Writes one record per named slot, holding a two-byte slot index and then the name without its
// terminator. Slot 65 named "A" gives a payload of 41 00 41, size 3. A null encoding counts as
// success and writes nothing.
bool ZNBWriter::WriteNamedSlots(uint16_t key, const ENCODING* encoding)
{
    if (encoding == nullptr)
        return true;
    for (int32_t slot = 0; slot < encoding->GetCount(); ++slot) {
        const char* name = encoding->GetName(slot);
        // Unnamed slots are left out, which is why each record has to carry its own index.
        if (name == nullptr || *name == 0)
            continue;
        const size_t n = std::strlen(name);
        const uint8_t index[2] = {static_cast<uint8_t>(slot & 0xFF), static_cast<uint8_t>((slot >> 8) & 0xFF)};
        if (!WriteRecordHeader(key, static_cast<int64_t>(n) + 2) || !WriteBytes(index, 2) ||
            !WriteBytes(name, static_cast<int64_t>(n)))
            return false;
    }
    return true;
}

// Writes the slot names between an opening and a closing marker. The second font differs in its
// opening key and in having no saved slot names. A null font returns 0, as a failed write does.
int32_t ZNBWriter::WriteEncodings(const FONT* font, bool second)
{
    if (font == nullptr)
        return 0;
    if (!WriteRecord(second ? kSecondEncodings : kEncodings, nullptr, 0))
        return 0;
    if (!second && !WriteNamedSlots(kSavedSlotName, font->savedEncoding.get()))
        return 0;
    if (!WriteNamedSlots(kSlotName, font->encoding.get()) || !WriteShortRecord(kCodePageMode, font->codePageMode))
        return 0;
    return WriteRecord(kEncodingsEnd, nullptr, 0) ? 1 : 0;
}

// Writes the font-wide values from the kFontInfo marker to kFontInfoEnd. Small values go out as
// short records, and lists are first built in the shared encoder. Returns 0 on the failures it
// tests for, which leaves the records already written without their end marker.
int32_t ZNBWriter::WriteFontInfo(const FONT* font)
{
    const FONTINFO& info = font->info;
    const TTINFO& tt = font->tt;
    auto text = [&](uint16_t key, const std::string& s) { return WriteStringRecord(key, s.c_str()); };
    // Passes the bytes as they lie in memory, so numbers sent this way keep the machine's byte
    // order, unlike those built with PutLE.
    auto raw = [&](uint16_t key, const void* p, size_t n) { return WriteRecord(key, p, static_cast<int64_t>(n)); };
    // Rewinds the shared encoder, lets the caller fill it and writes the result under the key. If
    // the position has passed the buffer's size, the record is refused before anything is written.
    // produce must not start another encoded record, because that would rewind the same buffer.
    auto encoded = [&](uint16_t key, auto&& produce) {
        encoder_.Rewind();
        produce(encoder_);
        return encoder_.Tell() <= encoder_.size && WriteEncodedRecord(key);
    };
    if (!WriteRecord(kFontInfo, nullptr, 0) || !text(kFontName, info.fontName))
        return 0;
    // Bit 4 selects the descriptive fields. Without it the font name is followed directly by the
    // blue counts.
    if ((options & 4) != 0) {
        const int32_t masters = font->GetMasterCount();
        std::vector<uint8_t> weights;
        // Weights are eight bytes each, so two masters give a 16-byte record. The loop also stops
        // at MAXMASTERS, the bound used for the other per-master arrays.
        for (int32_t k = 0; k < masters && k < MAXMASTERS; ++k)
            PutDouble(weights, info.weights.x[k]);
        bool ok = WriteShortRecord(kMasterCount, masters) && raw(kBlendWeights, weights.data(), weights.size()) &&
                  raw(kUniqueId, &info.uniqueId, 4);
        // The table pairs each record key with a member of FONTINFO, so its order is the order in
        // the file. Once ok is false, the && keeps later calls from writing.
        for (const auto& [key, field] : TextFields())
            ok = ok && text(key, info.*field);
        ok = ok && WriteShortRecord(kFixedPitch, info.fixedPitch) && WriteShortRecord(kWeightClass, info.weightClass) &&
             raw(kItalicAngle, &info.italicAngle, 8) && raw(kSlantAngle, &info.slantAngle, 8) &&
             WriteShortRecord(kUnderlinePosition, info.underlinePosition) &&
             WriteShortRecord(kUnderlineThickness, info.underlineThickness) &&
             WriteShortRecord(kWindowsCharset, info.windowsCharset) &&
             raw(kPanose, info.panose.data(), info.panose.size());
        // These texts come from a second table because they follow the numeric fields in the file.
        for (const auto& [key, field] : LateTextFields())
            ok = ok && text(key, info.*field);
        ok = ok && raw(kVendorId, info.vendorId.data(), 4) && raw(kXuid, info.xuid.data(), 80) &&
             WriteShortRecord(kXuidCount, info.xuidCount) && WriteShortRecord(kYear, info.copyrightYear) &&
             WriteShortRecord(kVersionMajor, info.versionMajor) && WriteShortRecord(kVersionMinor, info.versionMinor) &&
             WriteShortRecord(kUnitsPerEm, info.unitsPerEm) && WriteShortRecord(kFondId, info.macFondId) &&
             WriteShortRecord(kExtraValue, info.extraValue) && encoded(kIntList, [&](BYTESTREAM& s) {
                 s.PutInt(static_cast<int32_t>(font->glyphIndexList.size()));
                 for (int32_t v : font->glyphIndexList)
                     s.PutInt(v);
             });
        if (!ok)
            return 0;
    }
    // The six counts use consecutive keys, kBlueCounts to kBlueCounts + 5, so those key values
    // must stay free for them.
    for (int32_t a = 0; a < 6; ++a)
        if (!WriteShortRecord(static_cast<uint16_t>(kBlueCounts + a), info.blueCounts[static_cast<size_t>(a)]))
            return 0;
    // A negative optional value means it is not set and leaves no record, while 0 is written. The
    // extra text is likewise left out when empty.
    if (!WriteShortRecord(kStyleFlags, info.styleFlags) ||
        (info.optionalValue1 >= 0 && !WriteShortRecord(kOptional1, info.optionalValue1)) ||
        (info.optionalValue2 >= 0 && !WriteShortRecord(kOptional2, info.optionalValue2)) ||
        !WriteShortRecord(kFamilyClass, info.windowsFamily) ||
        (!info.extraText.empty() && !text(kLastText, info.extraText)))
        return 0;
    // Control values, pre-program and font program.
    const std::vector<uint8_t>* programs[3] = {&tt.programs[2], &tt.programs[1], &tt.programs[0]};
    // The array above lists the programs in reverse of their storage order: programs[2] gets
    // kControlValues, programs[1] the next key and programs[0] the one after. Empty programs leave
    // no record, and the others keep their keys.
    for (int32_t i = 0; i < 3; ++i)
        if (!programs[i]->empty() && !raw(static_cast<uint16_t>(kControlValues + i), programs[i]->data(), programs[i]->size()))
            return 0;
    if (!tt.gaspRanges.empty()) {
        std::vector<uint8_t> gasp;
        // Each range takes four bytes, the size limit and then the behavior, so three ranges give
        // a 12-byte record.
        for (const TTINFO::GASPRANGE& r : tt.gaspRanges) {
            PutLE(gasp, r.maxPpem, 2);
            PutLE(gasp, r.behavior, 2);
        }
        if (!raw(kGaspRanges, gasp.data(), gasp.size()))
            return 0;
    }
    // The order of this chain is the order of the records, and the first failure stops the rest.
    // Each encoded call finishes its own record before the next one rewinds the encoder.
    bool ok = encoded(kTTValues, [&](BYTESTREAM& s) { tt.WriteValues(s); }) &&
              encoded(kTTTriples, [&](BYTESTREAM& s) { tt.WriteTriples(s); }) &&
              WriteShortRecord(kTTSmallVertical, tt.smallVertical) && WriteShortRecord(kTTAscender, tt.ascender) &&
              WriteShortRecord(kTTDescender, tt.descender) &&
              encoded(kStemThresholds, [&](BYTESTREAM& s) {
                  // A stem is spread over three records: four thresholds here, then width, name
                  // and the fifth threshold, then the flags. They are matched by position alone,
                  // so all three must walk the horizontal list first and then the vertical one.
                  for (const auto* list : {&tt.horizontalStems, &tt.verticalStems}) {
                      s.PutInt(static_cast<int32_t>(list->size()));
                      for (const STEM& stem : *list)
                          for (int32_t k = 0; k < 4; ++k)
                              s.PutInt(stem.thresholds[static_cast<size_t>(k)]);
                  }
              }) &&
              encoded(kStemNames, [&](BYTESTREAM& s) {
                  for (const auto* list : {&tt.horizontalStems, &tt.verticalStems}) {
                      s.PutInt(static_cast<int32_t>(list->size()));
                      for (const STEM& stem : *list) {
                          // The cast writes the width as an unsigned 16-bit number, so -1 goes out
                          // as 65535.
                          s.PutInt(static_cast<uint16_t>(stem.width));
                          // The name is cut to 63 bytes and written after its length byte, without
                          // a terminator. The length written has to be the cut one, or the
                          // following threshold would be read from the wrong place.
                          const size_t n = std::min<size_t>(stem.name.size(), 63);
                          s.PutByte(static_cast<int32_t>(n));
                          s.PutBytes(stem.name.data(), static_cast<int32_t>(n));
                          s.PutInt(stem.thresholds[4]);
                      }
                  }
              }) &&
              encoded(kStemValue6, [&](BYTESTREAM& s) {
                  // No counts are written here. Where the horizontal flags end follows from the
                  // list sizes in the two stem records before it.
                  for (const auto* list : {&tt.horizontalStems, &tt.verticalStems})
                      for (const STEM& stem : *list)
                          s.PutInt(stem.flags);
              }) &&
              encoded(kZones, [&](BYTESTREAM& s) {
                  for (const auto* list : {&tt.topZones, &tt.bottomZones}) {
                      s.PutInt(static_cast<int32_t>(list->size()));
                      for (const ZONE& zone : *list) {
                          s.PutInt(zone.position);
                          s.PutInt(zone.width);
                          s.PutString(zone.name.c_str());
                      }
                  }
              }) &&
              raw(kUnicodeRanges, tt.unicodeRanges.data(), tt.unicodeRanges.size());
    // Keys and values are paired by index, so both arrays must keep the same order.
    for (size_t i = 0; i < kTTSmallValues.size(); ++i)
        ok = ok && WriteShortRecord(kTTSmallValues[i], tt.smallValues[i]);
    ok = ok && WriteShortRecord(kHintingValue, font->hintingValue) &&
         encoded(kZoneDeltas,
                 [&](BYTESTREAM& s) {
                     // The count comes first, then three numbers per entry. They keep their sign,
                     // so a delta of -1 is written as -1.
                     s.PutInt(static_cast<int32_t>(tt.zoneDeltas.size()));
                     for (const ZONEDELTA& d : tt.zoneDeltas)
                         for (int16_t v : {d.zone, d.ppem, d.delta})
                             s.PutInt(v);
                 }) &&
              encoded(kNameRecords, [&](BYTESTREAM& s) {
                  s.PutInt(static_cast<int32_t>(tt.nameRecords.size()));
                  for (const NAMERECORD& r : tt.nameRecords) {
                      // The ids are held as signed 16-bit numbers but written unsigned: a stored
                      // -1 becomes 65535.
                      for (int16_t id : {r.nameId, r.platformId, r.encodingId, r.languageId})
                          s.PutInt(static_cast<uint16_t>(id));
                      // The length counts elements of the text, not bytes, and each element
                      // follows as its own encoded integer.
                      s.PutInt(static_cast<int32_t>(r.text.size()));
                      for (uint16_t u : r.text)
                          s.PutInt(u);
                  }
              }) &&
              encoded(kCmapEntries, [&](BYTESTREAM& s) {
                  // The language is not kept.
                  s.PutInt(static_cast<int32_t>(tt.cmapEntries.size()));
                  for (const CMAPENTRY& e : tt.cmapEntries) {
                      for (int16_t v : {e.value, e.platformId, e.encodingId, e.format})
                          s.PutInt(static_cast<uint16_t>(v));
                      // The kind keeps its sign, unlike the four values before it. The name is cut
                      // to 63 characters.
                      s.PutInt(e.kind);
                      s.PutString(e.encodingName.substr(0, 63).c_str());
                  }
              });
    ok = ok && encoded(kPclt, [&](BYTESTREAM& s) { font->extra.Write(s); }) &&
         WriteShortRecord(kPcltPresent, font->extraByte);
    for (size_t i = 0; i < kFontNotes.size(); ++i)
        ok = ok && text(kFontNotes[i], font->notes[i]);
    // The flag word is reduced to 0 or 1, so a value of 8 is written as 1 and the individual bits
    // are not kept.
    const uint32_t flags = font->flagWord != 0 ? 1 : 0;
    ok = ok && raw(kFontFlags, &flags, 4);
    // Block i belongs to key i. Empty blocks are left out, and since each block has its own key
    // the others can still be told apart.
    for (size_t i = 0; i < kFontBlocks.size(); ++i) {
        const std::vector<uint8_t>& block = font->storedBlocks[i];
        ok = ok && (block.empty() || raw(kFontBlocks[i], block.data(), block.size()));
    }
    // All tables share one key, and the four-byte tag at the front of the data tells them apart.
    // Ten bytes of table data make a 14-byte record, and an empty table still gets a record with
    // just its tag.
    for (const TABLEDATA& table : font->tables) {
        std::vector<uint8_t> bytes;
        PutLE(bytes, static_cast<uint32_t>(table.tag), 4);
        bytes.insert(bytes.end(), table.data.begin(), table.data.end());
        ok = ok && raw(kKeyedBlock, bytes.data(), bytes.size());
    }
    if (!ok)
        return 0;
    for (const std::string& c : font->classes)
        text(kClassDefinition, c);
    return WriteRecord(kFontInfoEnd, nullptr, 0) ? 1 : 0;
}

// Writes the design axes, the masters, the instances and each master's hinting values, between
// kMasters and kMastersEnd. WriteFont calls it right after WriteFontInfo.
int32_t ZNBWriter::WriteMasters(const FONT* font)
{
    const MMAXES& axes = font->axes;
    if (!WriteRecord(kMasters, nullptr, 0) || !WriteShortRecord(kAxisCount, axes.axisCount))
        return 0;
    for (int32_t a = 0; a < axes.axisCount && a < MMAXES::kMaxAxes; ++a)
        if (!WriteStringRecord(kAxisName, axes.axes[static_cast<size_t>(a)].name.c_str()))
            return 0;
    encoder_.Rewind();
    // The maps of all axes share one encoded record. Each starts with its point count, so an axis
    // without a map still writes a 0 and keeps its place.
    for (int32_t a = 0; a < axes.axisCount && a < MMAXES::kMaxAxes; ++a) {
        const auto& map = axes.axes[static_cast<size_t>(a)].map;
        encoder_.PutInt(static_cast<int32_t>(map.size()));
        for (const AXISMAP& p : map) {
            encoder_.PutInt(p.input);
            encoder_.PutInt(p.output);
        }
    }
    std::vector<uint8_t> counts, points;
    for (int32_t n : axes.pointCounts)
        PutLE(counts, static_cast<uint32_t>(n), 4);
    for (const auto& axis : axes.points)
        for (const auto& point : axis)
            for (double d : point)
                PutDouble(points, d);
    // The sizes are fixed: 16 bytes are four counts of 4, and 640 bytes are 80 doubles. If the
    // arrays in MMAXES change size, these numbers must change with them.
    if (!WriteEncodedRecord(kAxisMaps) || !WriteRecord(kPointCounts, counts.data(), 16) ||
        !WriteRecord(kAxisPoints, points.data(), 640))
        return 0;
    // The loop ends at the smaller of the stated count and the stored list, so a count that is too
    // high cannot read past the list.
    for (int32_t j = 0; j < axes.masterCount && j < static_cast<int32_t>(axes.masters.size()); ++j) {
        const MASTERRECORD& m = axes.masters[static_cast<size_t>(j)];
        std::vector<uint8_t> record;
        PutLE(record, static_cast<uint32_t>(m.number), 4);
        for (double d : m.vector)
            PutDouble(record, d);
        // 36 bytes are the four-byte number and a vector of four doubles. The name goes first, in
        // a record of its own.
        if (!WriteStringRecord(kMasterName, m.name.c_str()) || !WriteRecord(kMasterRecord, record.data(), 36))
            return 0;
    }
    // Instances are written twice: as plain doubles in one block, and as names with scaled
    // integers in the encoder. One loop fills both, so their order agrees.
    if (!font->instances.empty()) {
        std::vector<uint8_t> block;
        encoder_.Rewind();
        encoder_.PutInt(static_cast<int32_t>(font->instances.size()));
        for (const VALUESET& v : font->instances) {
            encoder_.PutString(v.name.c_str());
            for (double d : v.values) {
                PutDouble(block, d);
                // Stores ten-thousandths rounded to the nearest integer, with halves going down:
                // 0.70710678 becomes 7070.5678 after the subtraction and then 7071, while a
                // product of 2.5 gives 2.
                encoder_.PutInt(static_cast<int32_t>(std::ceil(d * 10000 - 0.5)));
            }
        }
        if (!WriteRecord(kInstances, block.data(), static_cast<int64_t>(block.size())) ||
            !WriteEncodedRecord(kNamedInstances))
            return 0;
    }
    if (!font->axisItems.empty()) {
        std::vector<uint8_t> items;
        for (const auto& item : font->axisItems)
            items.insert(items.end(), item.begin(), item.end());
        if (!WriteRecord(kAxisItems, items.data(), static_cast<int64_t>(items.size())))
            return 0;
    }
    // Writes one record per master in order. The record has no master number, so its position is
    // what identifies the master.
    for (int32_t k = 0; k < font->GetMasterCount() && k < static_cast<int32_t>(font->masterValues.size()); ++k) {
        const std::vector<uint8_t> v = PackMasterValues(font->masterValues[static_cast<size_t>(k)]);
        if (!WriteRecord(kMasterHinting, v.data(), static_cast<int64_t>(v.size())))
            return 0;
    }
    return WriteRecord(kMastersEnd, nullptr, 0) ? 1 : 0;
}

// Writes what the encoded glyph record leaves out, as separate records right after it. Optional
// parts leave no record when missing, while the master values and the trailing pair are written
// for every glyph. WriteGlyph calls this with the main layer in place.
int32_t ZNBWriter::WriteGlyphParts(const GLYPH* g)
{
    auto encoded = [&](uint16_t key, auto&& produce) {
        encoder_.Rewind();
        produce(encoder_);
        return WriteEncodedRecord(key);
    };
    // The fixed stems travel in the glyph record itself, the node-pair
    // stems beside it.
    if (g->hints != nullptr && !encoded(kGlyphPointLists, [&](BYTESTREAM& s) { g->hints->WriteNodePairs(s); }))
        return 0;
    if (!g->image.IsEmpty() && !encoded(kGlyphImage, [&](BYTESTREAM& s) { g->WriteImage(s); }))
        return 0;
    if (g->imageList.Count() > 0 && !encoded(kGlyphImageList, [&](BYTESTREAM& s) { g->imageList.Write(s); }))
        return 0;
    if (!encoded(kGlyphMasterValues, [&](BYTESTREAM& s) {
            for (int32_t k = 0; k < g->masters; ++k)
                s.PutInt(g->masterValues[k]);
        }))
        return 0;
    // Writes stored block i under its own key and treats an empty block as success. Block 1 comes
    // before the flags and block 0 after the mark, so the two calls cannot be merged into a loop.
    auto block = [&](size_t i) {
        const std::vector<uint8_t>& bytes = g->storedBlocks[i];
        return bytes.empty() || WriteRecord(kGlyphBlocks[i], bytes.data(), static_cast<int64_t>(bytes.size()));
    };
    if (!block(1))
        return 0;
    if (g->flags != 0 && !WriteRecord(kGlyphFlags, &g->flags, 4))
        return 0;
    if (g->secondLayer != nullptr) {
        // The first master's advance has its own four-byte record. Those of the other masters
        // follow in an encoded record that starts at index 1 and is written just for glyphs with
        // more than one master.
        const GLYPHADVANCE& a = g->secondAdvances[0];
        std::vector<uint8_t> first;
        PutLE(first, static_cast<uint16_t>(a.x), 2);
        PutLE(first, static_cast<uint16_t>(a.y), 2);
        if (!encoded(kGlyphLayer,
                     [&](BYTESTREAM& s) {
                         g->LayerWeights().Write(s);
                         GLYPH::WriteNodes(*g->secondLayer, s);
                     }) ||
            !WriteRecord(kGlyphLayerAdvance, first.data(), 4))
            return 0;
        if (g->masters > 1 && !encoded(kGlyphLayerAdvances, [&](BYTESTREAM& s) {
                for (int32_t k = 1; k < g->masters && k < MAXMASTERS; ++k) {
                    s.PutInt(g->secondAdvances[k].x);
                    s.PutInt(g->secondAdvances[k].y);
                }
            }))
            return 0;
    }
    std::vector<uint8_t> trailing;
    PutLE(trailing, static_cast<uint16_t>(g->closingValues[0]), 2);
    PutLE(trailing, static_cast<uint16_t>(g->closingValues[1]), 2);
    if (!WriteRecord(kGlyphTrailing, trailing.data(), 4))
        return 0;
    std::vector<uint8_t> small, large;
    // Code points are split by size: 0x41 goes to the two-byte list and 0x1F600 to the four-byte
    // list. Order is kept within each list but not between them.
    for (int32_t i = 0; i < g->GetUnicodeCount() && i < GLYPH::kMaxUnicodes; ++i) {
        const uint32_t u = static_cast<uint32_t>(g->GetUnicode(i));
        if (u > 0xFFFF)
            PutLE(large, u, 4);
        else
            PutLE(small, u, 2);
    }
    if ((!small.empty() && !WriteRecord(kUnicodes16, small.data(), static_cast<int64_t>(small.size()))) ||
        (!large.empty() && !WriteRecord(kUnicodes32, large.data(), static_cast<int64_t>(large.size()))))
        return 0;
    if (g->mark != 0) {
        std::vector<uint8_t> mark;
        PutLE(mark, static_cast<uint16_t>(g->mark), 2);
        if (!WriteRecord(kGlyphMark, mark.data(), 2))
            return 0;
    }
    if (!block(0))
        return 0;
    if ((g->GetFirstNote() != nullptr && !WriteStringRecord(kGlyphNote1, g->GetFirstNote())) ||
        (!g->text3.empty() && !WriteStringRecord(kGlyphNote2, g->text3.c_str())))
        return 0;
    if (g->anchors != nullptr) {
        // Anchors take up to three records: the anchors, their flags and, with more than one
        // master, their positions.
        if (!encoded(kGlyphAnchors, [&](BYTESTREAM& s) { g->anchors->Write(s); }) ||
            !encoded(kGlyphAnchorFlags, [&](BYTESTREAM& s) { g->anchors->WriteFlags(s); }) ||
            (g->masters > 1 &&
             !encoded(kGlyphAnchorPositions, [&](BYTESTREAM& s) { g->anchors->WritePositions(s, g->masters); })))
            return 0;
    }
    if (g->guides != nullptr && !encoded(kGlyphGuideNames, [&](BYTESTREAM& s) { g->guides->WriteNames(s); }))
        return 0;
    return 1;
}

// Writes a glyph in the plain form, without encoded numbers. The records are gathered in the
// staging area and go out together in FlushStaging, whose result decides the return value.
int32_t ZNBWriter::WriteRawGlyph(const GLYPH* glyph, bool second)
{
    // Must come before any outline data is read and live until the end of the function. The
    // const_cast is needed because the scope changes which layer the glyph shows for that time.
    const MainLayerScope shown(const_cast<GLYPH*>(glyph));
    const int32_t masters = glyph->masters;
    std::vector<uint8_t> b;
    BeginStaging();
    PutRecord(second ? kSecondGlyph : kStagedGlyph, nullptr, 0);
    PutShortRecord(kStagedMasters, masters);
    PutShortRecord(kStagedNodeCount, glyph->count);
    for (int32_t m = 0; m < masters; ++m) {
        PutLE(b, static_cast<uint16_t>(glyph->advances[m].x), 2);
        PutLE(b, static_cast<uint16_t>(glyph->advances[m].y), 2);
    }
    PutRecord(kStagedAdvances, b.data(), b.size());
    // A glyph without a node buffer still gets this record, with size 0.
    PutRecord(kStagedNodeBuffer, glyph->buffer, glyph->buffer != nullptr ? static_cast<size_t>(glyph->GetNodeBytes()) : 0);
    // Glyphs of the second font carry no hints or guides, just outline, advances, name and
    // components.
    if (!second) {
        // Stem hints: a position and a width per hint and master.
        const auto rows = [&](uint16_t key, const std::vector<ITEM4A>& items, bool widths) {
            b.clear();
            for (const ITEM4A& item : items) {
                PutLE(b, static_cast<uint16_t>(item.a), 2);
                if (widths)
                    PutLE(b, static_cast<uint16_t>(item.b), 2);
            }
            PutRecord(key, b.data(), b.size());
        };
        if (glyph->hints != nullptr) {
            rows(kStagedHorizontalStems, glyph->hints->horizontal, true);
            rows(kStagedVerticalStems, glyph->hints->vertical, true);
            if (!glyph->hints->replacement.empty()) {
                b.clear();
                // Each entry takes six bytes, a two-byte kind and a four-byte value.
                for (const ITEM6A& item : glyph->hints->replacement) {
                    PutLE(b, static_cast<uint16_t>(item.kind), 2);
                    PutLE(b, static_cast<uint32_t>(item.value), 4);
                }
                PutRecord(kStagedReplacement, b.data(), b.size());
            }
        }
        // Guides: an offset per row and master.
        if (glyph->guides != nullptr) {
            if (!glyph->guides->horizontal.empty())
                rows(kStagedHorizontalGuides, glyph->guides->horizontal, false);
            if (!glyph->guides->vertical.empty())
                rows(kStagedVerticalGuides, glyph->guides->vertical, false);
        }
    }
    PutStringRecord(kStagedName, glyph->GetName());
    // A missing list leaves no record, while a list that exists but is empty gives a record of
    // size 0.
    if (glyph->components != nullptr) {
        b.clear();
        for (const COMPONENT& c : *glyph->components)
            PackComponent(c, b);
        PutRecord(kStagedComponents, b.data(), b.size());
    }
    PutRecord(kStagedEnd, nullptr, 0);
    return FlushStaging() ? 1 : 0;
}

// Chooses one of three forms. With encodedGlyphs set, a main glyph becomes one encoded record plus
// its parts, and a second-font glyph becomes staged records with encoded nodes and advances.
// Without it both kinds go to WriteRawGlyph.
int32_t ZNBWriter::WriteGlyph(const GLYPH* glyph, bool second)
{
    if (glyph == nullptr)
        return 0;
    if (!second && encodedGlyphs) {
        // A glyph showing its second layer is written with its outline in
        // the glyph record, then shown as it was.
        const MainLayerScope shown(const_cast<GLYPH*>(glyph));
        encoder_.Rewind();
        if (glyph->Write(encoder_) == 0 || !WriteEncodedRecord(kGlyph))
            return 0;
        // The scope above is still alive during this call, so the parts are taken from the same
        // layer arrangement as the glyph record.
        return WriteGlyphParts(glyph);
    }
    if (!encodedGlyphs)
        return WriteRawGlyph(glyph, second);
    const MainLayerScope shown(const_cast<GLYPH*>(glyph));
    BeginStaging();
    PutRecord(kSecondGlyph, nullptr, 0);
    encoder_.Rewind();
    GLYPH::WriteNodes(*glyph, encoder_);
    // The nodes have to be staged before the encoder is rewound for the advances, since both are
    // built in the same buffer.
    PutRecord(kGlyphNodes, encoder_.start, static_cast<size_t>(encoder_.Tell()));
    encoder_.Rewind();
    // No count is written. The number of pairs is the glyph's master count.
    for (int32_t k = 0; k < glyph->masters; ++k) {
        encoder_.PutInt(glyph->advances[k].x);
        encoder_.PutInt(glyph->advances[k].y);
    }
    PutRecord(kGlyphAdvances, encoder_.start, static_cast<size_t>(encoder_.Tell()));
    PutStringRecord(kStagedName, glyph->GetName());
    if (glyph->components != nullptr) {
        std::vector<uint8_t> components;
        for (const COMPONENT& c : *glyph->components)
            PackComponent(c, components);
        PutRecord(kStagedComponents, components.data(), components.size());
    }
    PutRecord(kStagedEnd, nullptr, 0);
    return FlushStaging() ? 1 : 0;
}

// Writes the whole file in a fixed order: header, font values, masters, guides, glyphs, the second
// font if there is one, parameters and the closing stamp. The first failure it sees returns 0 and
// leaves the file without its end records.
int32_t ZNBWriter::WriteFont(FONT* font, FONT* second)
{
    if (font == nullptr)
        return 0;
    if (!WriteFileHeader() || !WriteRecord(kFileStart, nullptr, 0) || !WriteRecord(kFontStart, nullptr, 0))
        return 0;
    encoder_.Rewind();
    encoder_.ReserveTotal(40);
    // The bytes 1, 2 and 3 each introduce one integer, and the 0 byte closes the list.
    encoder_.PutByte(1);
    encoder_.PutInt(0);
    encoder_.PutByte(2);
    encoder_.PutInt(0x05000001);
    encoder_.PutByte(3);
    encoder_.PutInt(0);
    encoder_.PutByte(0);
    if (!WriteEncodedRecord(kFileKind))
        return 0;
    // Bit 1 controls the encodings of the main font alone. Those of a second font are written
    // whenever one is given.
    if ((options & 1) != 0 && WriteEncodings(font, false) == 0)
        return 0;
    if (WriteFontInfo(font) == 0 || WriteMasters(font) == 0)
        return 0;
    if (font->guides) {
        encoder_.Rewind();
        font->guides->Write(encoder_);
        if (!WriteEncodedRecord(kFontGuides))
            return 0;
        encoder_.Rewind();
        font->guides->WriteNames(encoder_);
        if (!WriteEncodedRecord(kFontGuideCommands))
            return 0;
    }
    if (font->outline) {
        encoder_.Rewind();
        GLYPH::WriteNodes(*font->outline, encoder_);
        if (!WriteEncodedRecord(kFontOutline))
            return 0;
    }
    if (!font->defaultGlyphName.empty() && !WriteStringRecord(kDefaultGlyph, font->defaultGlyphName.c_str()))
        return 0;
    // A null glyph writes an empty-slot record, so a glyph's place in the file still equals its
    // index in the font.
    for (GLYPH* g : font->glyphs) {
        if (g == nullptr ? !WriteRecord(kEmptySlot, nullptr, 0) : WriteGlyph(g, false) == 0)
            return 0;
    }
    if (second != nullptr) {
        if (WriteEncodings(second, true) == 0)
            return 0;
        // Null glyphs are skipped without a marker here, so places in the file do not give the
        // second font's glyph indexes.
        for (GLYPH* g : second->glyphs)
            if (g != nullptr && WriteGlyph(g, true) == 0)
                return 0;
    }
    if (font->params) {
        encoder_.Rewind();
        font->params->Write(encoder_);
        if (!WriteEncodedRecord(kFontParams) || !WriteShortRecord(kFontParamsFlags, font->paramsFlags))
            return 0;
    }
    // The flags follow the code-mapping mode.
    FILESTAMP stamp;
    // kMapCodeRange gives 1, kMapCodeTable sets both bits and gives 3, and other modes give 0.
    stamp.flags = static_cast<uint16_t>((font->mapMode == FONT::kMapCodeRange || font->mapMode == FONT::kMapCodeTable ? 1 : 0) |
                                        (font->mapMode == FONT::kMapCodeTable ? 2 : 0));
    stamp.codePages = GetCodePageCount();
    stamp.encodings = GlobalEncodingFiles().GetCount();
    stamp.extra = originTag;
    encoder_.Rewind();
    stamp.Write(encoder_);
    if (!WriteEncodedRecord(kFileInfo) || !WriteRecord(kFontEnd, nullptr, 0) || !WriteRecord(kFileEnd, nullptr, 0))
        return 0;
    // Asks for the writer's overall state once more, so an error not seen by the calls above can
    // still fail the result.
    return IsOk() ? 1 : 0;
}

// Writes one record per glyph and key, between its own start and end markers. Glyphs that are null
// or have no keyed values are skipped, which is why each record names its glyph by index.
int32_t ZNBWriter::WriteGlyphValues(const FONT* font)
{
    if (font == nullptr || !WriteRecord(kGlyphValues, nullptr, 0))
        return 0;
    for (size_t i = 0; i < font->glyphs.size(); ++i) {
        const GLYPH* g = font->glyphs[i];
        if (g == nullptr || g->keyedValues == nullptr)
            continue;
        for (size_t row = 0; row < g->keys.size(); ++row) {
            // The header covers the glyph index only; the key and the
            // values follow it directly.
            std::vector<uint8_t> b;
            PutLE(b, static_cast<uint32_t>(i), 4);
            PutLE(b, static_cast<uint32_t>(g->keys[row]), 4);
            // The values lie row by row with one entry per master: with 3 masters, row 2 starts at
            // index 6. A row for 2 masters takes 4 + 4 + 2 * 2 = 12 bytes, so finding its end
            // needs the glyph's master count.
            for (int32_t m = 0; m < g->masters; ++m)
                PutLE(b, static_cast<uint16_t>((*g->keyedValues)[row * static_cast<size_t>(g->masters) + static_cast<size_t>(m)]), 2);
            if (!WriteRecordHeader(kGlyphValue, 4) || !WriteBytes(b.data(), static_cast<int64_t>(b.size())))
                return 0;
        }
    }
    return WriteRecord(kGlyphValuesEnd, nullptr, 0) ? 1 : 0;
}
