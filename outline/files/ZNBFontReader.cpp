// Reading a whole ZNB file back into an outline font. Every count taken
// from a payload is checked against the bytes that hold it.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/files/BlueZones.h"
#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBRecords.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"

using namespace znb;

namespace {

uint32_t LE(const uint8_t* p, int bytes) { return ReadLE(p, bytes); }

double LEDouble(const uint8_t* p) { return ReadLEDouble(p); }

// The low 16 bits of a short record; false for another length.
bool Short(const std::vector<uint8_t>& b, int16_t& out)
{
    // The output stays untouched on false, so callers start it at zero or test the result before
    // using it.
    if (b.size() != 2)
        return false;
    // The cast brings back the sign: the bytes FE FF read as 65534 and come out as -2.
    out = static_cast<int16_t>(LE(b.data(), 2));
    return true;
}

// A count read from an encoded payload, each of whose items takes at least
// itemBytes more bytes: -1 when the payload cannot hold them.
int32_t Count(BYTESTREAM& s, int32_t itemBytes)
{
    // Callers size their lists by this count before reading the items, so the check keeps a short
    // payload from asking for a huge list. The product is taken in 64 bits so that a large count
    // cannot wrap round. With 10 bytes left and 3 bytes an item, a count of 3 passes and a count
    // of 4 gives -1.
    const int32_t n = s.GetInt();
    if (n < 0 || s.IsPastEnd() || static_cast<int64_t>(n) * itemBytes > s.Remaining())
        return -1;
    return n;
}

std::string Text(const std::vector<uint8_t>& b, size_t max = SIZE_MAX) { return PayloadText(b, max); }

// A counted text of a payload, cut to 63 characters.
std::string Name63(BYTESTREAM& s)
{
    // The buffer starts as zeros and is one byte longer than the limit passed on, which leaves
    // room for the closing zero after 63 characters.
    char name[64] = {};
    s.GetString(name, 63);
    return name;
}

// A contour read with another master count takes the given masters, each
// from its first.
void ToMasters(std::unique_ptr<CONTOUR>& c, int32_t masters)
{
    // The size of a node depends on the master count, so a contour that holds nodes has to be
    // rebuilt rather than relabelled. An empty one has no nodes to convert and only gets the new
    // count below.
    if (c->count > 0 && c->masters != masters) {
        auto converted = std::make_unique<CONTOUR>(masters);
        converted->AssignMaster(c.get(), 0);
        c = std::move(converted);
    }
    c->masters = masters;
}

// Lends the bytes of a payload to a stream for the length of a scope. The vector keeps the bytes,
// so it must outlive the decoder and must not be refilled while the decoder is in use. The callers
// read the payload first and make the decoder after it.
struct Decoder
{
    BYTESTREAM s;
    explicit Decoder(const std::vector<uint8_t>& b) { s.Attach(b.data(), static_cast<int32_t>(b.size())); }
    ~Decoder() { s.Detach(); }
    // Tells only whether reading ran past the end; bytes left over at the end of a payload do not
    // count as an error.
    bool Ok() const { return s.IsPastEnd() == 0; }
};

} // namespace

bool znb::UnpackMasterValues(const uint8_t* p, size_t n, MASTERVALUES& v)
{
    // The one size check covers the whole function: the readers below move p forward without
    // testing bounds, so the fields read must add up to kMasterValuesSize.
    if (p == nullptr || n != kMasterValuesSize)
        return false;
    auto i32 = [&]() {
        const int32_t x = static_cast<int32_t>(LE(p, 4));
        p += 4;
        return x;
    };
    auto f64 = [&]() {
        const double d = LEDouble(p);
        p += 8;
        return d;
    };
    for (double& d : v.fontMatrix)
        d = f64();
    v.forceBold = i32();
    // Each array takes its full room in the record, however many of its values are in use; the
    // counts in use are kept apart, in the font's blueCounts. The single values from blueScale to
    // stdVW sit between the arrays, just before the horizontal stem snaps, so the order of the
    // Array constants is part of the format.
    for (int32_t a = 0; a < MASTERVALUES::kArrays; ++a) {
        if (a == MASTERVALUES::kStemSnapH) {
            v.blueScale = f64();
            v.blueShift = i32();
            v.blueFuzz = i32();
            v.stdHW = i32();
            v.stdVW = i32();
        }
        for (int32_t i = 0; i < MASTERVALUES::kRoom[a]; ++i)
            v.Value(static_cast<MASTERVALUES::Array>(a), i) = i32();
    }
    for (int16_t* x : {&v.fontBox.xMin, &v.fontBox.yMin, &v.fontBox.xMax, &v.fontBox.yMax}) {
        *x = static_cast<int16_t>(LE(p, 2));
        p += 2;
    }
    for (int32_t* x : {&v.averageWidth, &v.maxAdvance, &v.referenceValue, &v.ascender, &v.descender, &v.xHeight,
                       &v.capHeight})
        *x = i32();
    return true;
}

// Fills the stem lists from one of four record kinds, horizontal stems before vertical ones. The
// kinds fill different fields of the same stems, so several records together describe one list. On
// false the lists may be partly changed, and the caller gives up the font.
bool znb::DecodeStems(uint16_t key, const std::vector<uint8_t>& b, TTINFO& tt)
{
    Decoder d(b);
    // This kind carries no counts: it holds one number for each stem already in the lists. The
    // record that sizes the lists therefore has to come before it.
    if (key == kStemValue6) {
        for (auto* list : {&tt.horizontalStems, &tt.verticalStems})
            for (STEM& stem : *list)
                stem.flags = static_cast<int16_t>(d.s.GetInt());
        return true;
    }
    for (auto* list : {&tt.horizontalStems, &tt.verticalStems}) {
        // The smallest size of an item, at one byte a number: two thresholds take 2 bytes, a named
        // stem takes 3 for its width, length byte and last threshold, and four thresholds take 4.
        const int32_t count = Count(d.s, key == kStemThresholds2 ? 2 : key == kStemNames ? 3 : 4);
        if (count < 0)
            return false;
        // Resizing keeps the stems already there, so names and widths survive a later threshold
        // record and the other way round. A different count cuts the list or adds default stems at
        // its end.
        list->resize(static_cast<size_t>(count));
        for (STEM& stem : *list) {
            if (key != kStemNames) {
                for (int32_t j = 0; j < (key == kStemThresholds2 ? 2 : 4); ++j)
                    stem.thresholds[static_cast<size_t>(j)] = static_cast<int16_t>(d.s.GetInt());
                continue;
            }
            stem.width = static_cast<int16_t>(d.s.GetInt());
            const int32_t length = d.s.GetByte();
            // The name is copied straight from the stream's current position, not through one of
            // its read calls, so its length has to be checked against the remaining bytes here.
            if (length > 63 || length > d.s.Remaining())
                return false;
            stem.name.assign(reinterpret_cast<const char*>(d.s.current), static_cast<size_t>(length));
            d.s.Skip(length);
            // A zero here is not final: for a stem whose width is not zero, FillStemDefaults later
            // puts in the value that a new stem of that width would have.
            stem.thresholds[4] = static_cast<int16_t>(d.s.GetInt());
        }
    }
    return d.Ok();
}

bool znb::DecodeZones(const std::vector<uint8_t>& b, TTINFO& tt)
{
    Decoder d(b);
    for (auto* list : {&tt.topZones, &tt.bottomZones}) {
        // A zone takes at least three bytes: one each for the position, the width and the length
        // of the name.
        const int32_t count = Count(d.s, 3);
        if (count < 0)
            return false;
        // Unlike the stem lists, the zones are replaced whole, since one record holds all their
        // fields.
        list->assign(static_cast<size_t>(count), ZONE());
        for (ZONE& zone : *list) {
            zone.position = static_cast<int16_t>(d.s.GetInt());
            zone.width = static_cast<int16_t>(d.s.GetInt());
            zone.name = Name63(d.s);
        }
    }
    return d.Ok();
}

// Turns an array of 32-bit floats into stems, added after those already in the list. The rounded
// widths are also added to widths when the caller passes a list for them. A value that is not
// finite stops the work, and the stems made before it stay in the list.
bool znb::DecodeSnapStems(bool horizontal, const std::vector<uint8_t>& b, std::vector<STEM>& stems, uint16_t units,
                          std::vector<int16_t>* widths)
{
    if (b.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < b.size() / 4; ++i) {
        const uint32_t bits = LE(b.data() + 4 * i, 4);
        float value = 0;
        std::memcpy(&value, &bits, 4);
        // Infinities and NaN have to be refused before the rounding, because a NaN would pass
        // through the clamp and has no valid conversion to an integer.
        if (!std::isfinite(value))
            return false;
        // Rounds to the nearest whole number with halves going down: 80.5 gives 80, 80.75 gives 81
        // and -2.5 gives -3. The clamp comes before the cast, so a value of 40000 becomes 32767
        // and does not wrap.
        const auto width = static_cast<int16_t>(std::clamp<double>(std::ceil(value - 0.5), -32768, 32767));
        if (widths != nullptr)
            widths->push_back(width);
        STEM stem(width, units);
        char name[32];
        std::snprintf(name, sizeof name, horizontal ? "Y: %d" : "X: %d", width);
        stem.name = name;
        stems.push_back(stem);
    }
    return true;
}

bool ZNBReader::ReadPayload(uint32_t n, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // The length is compared with what is left of the file before the buffer grows, so a wrong
    // length in a header costs no memory. It also marks the reader as failed, which ends the read
    // in ReadFont.
    if (!IsOk() || n > Remaining()) {
        failed_ = true;
        return false;
    }
    bytes.resize(n);
    return ReadBytes(bytes.data(), n);
}

// Reads slot names up to the end record of the block. An encoding is made when its first name
// arrives, so a font without saved names keeps a null savedEncoding. With older set, names for
// slots from 256 on go to extraSlotNames_ and not into the encoding.
bool ZNBReader::ReadEncodings(FONT& font, bool older)
{
    // The block gives the encodings whole.
    if (font.encoding)
        font.encoding->Clear();
    font.savedEncoding.reset();
    uint16_t k = 0;
    uint32_t n = 0;
    std::vector<uint8_t> b;
    while (ReadRecordHeader(k, n)) {
        if (k == kEncodingsEnd) {
            // The codes are brought up to date once, after the last name, and not for each name
            // set.
            if (font.encoding)
                font.encoding->UpdateCodes();
            return SkipRecord(n);
        }
        // The end of the font or file inside the block means that the block was never closed, so
        // it fails. For other keys the payload is read even if the key is unknown, which leaves
        // the stream at the next header.
        if (k == kFileEnd || k == kFontEnd || !ReadPayload(n, b))
            return false;
        if (k == kSlotName || k == kSavedSlotName) {
            if (b.size() < 2)
                return false;
            const int32_t slot = static_cast<int32_t>(LE(b.data(), 2));
            const std::string name = Text(std::vector<uint8_t>(b.begin() + 2, b.end()));
            if (older && k == kSlotName && slot >= 256) {
                // Up to 385 names beyond the 256 slots.
                if (slot - 256 < 385) {
                    // Slot 256 goes to index 0 and needs a size of 1; slot 640 goes to index 384
                    // and needs 385; slot 641 is dropped. Taking the larger size keeps names
                    // already stored when the slots do not come in rising order.
                    extraSlotNames_.resize(std::max<size_t>(extraSlotNames_.size(), static_cast<size_t>(slot - 255)));
                    extraSlotNames_[static_cast<size_t>(slot - 256)] = name.c_str();
                }
                continue;
            }
            auto& encoding = k == kSlotName ? font.encoding : font.savedEncoding;
            if (!encoding)
                encoding = std::make_unique<ENCODING>();
            encoding->SetName(slot, name.c_str());
        } else if (k == kCodePageMode) {
            int16_t v = 0;
            if (Short(b, v))
                font.codePageMode = v;
        }
    }
    return false;
}

// Reads the font's records up to the end record. A key is first looked up among the text fields,
// then in the switch, and what remains is taken as a single short. For many plain fields a payload
// of the wrong length is passed over and the old value stays, while a broken counted list fails
// the whole block.
bool ZNBReader::ReadFontInfo(FONT& font)
{
    FONTINFO& info = font.info;
    TTINFO& tt = font.tt;
    uint16_t k = 0;
    uint32_t n = 0;
    std::vector<uint8_t> b;
    auto text = [&]() { return Text(b); };
    // Gives the member of FONTINFO that a key belongs to, or null when the key is in neither
    // table. A key found here never reaches the switch below.
    auto findText = [&](uint16_t key) -> std::string FONTINFO::* {
        for (const auto& [fieldKey, field] : TextFields())
            if (fieldKey == key)
                return field;
        for (const auto& [fieldKey, field] : LateTextFields())
            if (fieldKey == key)
                return field;
        return nullptr;
    };
    while (ReadRecordHeader(k, n)) {
        if (k == kFontInfoEnd) {
            if (!SkipRecord(n))
                return false;
            // The weight records only fill info.weights, so this runs once at the end, when both
            // the master count and the weights have been seen.
            font.CopyInfoWeights();
            // Deltas of zones the font does not have are dropped.
            const size_t zones = tt.topZones.size() + tt.bottomZones.size();
            // This waits for the end of the block because the deltas may come before the zones. A
            // delta numbers the top and bottom zones as one row: with 4 top and 2 bottom zones, 5
            // stays and 6 goes. Negative numbers are kept.
            std::erase_if(tt.zoneDeltas, [&](const ZONEDELTA& z) { return z.zone >= 0 && static_cast<size_t>(z.zone) >= zones; });
            if (info.styleFlags == 0)
                info.styleFlags = 0x40;
            return true;
        }
        if (k == kFileEnd || k == kFontEnd || !ReadPayload(n, b))
            return false;
        int16_t v = 0;
        const bool isShort = Short(b, v);
        if (auto field = findText(k)) {
            info.*field = text();
            continue;
        }
        MASTERVALUES* m0 = font.GetMasterHinting(0);
        switch (k) {
        case kFontName: info.fontName = text(); break;
        case kMasterCount:
            // Up to the masters a glyph can have, given before any glyph.
            if (!isShort || v < 1 || v > MAXMASTERS || (v != font.GetMasterCount() && font.GetGlyphCount() > 0))
                return false;
            // A count equal to the present one leaves the masters and weights as they are. A new
            // count starts the weights afresh and numbers the masters from 1.
            if (v != font.GetMasterCount()) {
                font.axes.masterCount = v;
                font.axes.masters.resize(static_cast<size_t>(v));
                for (int32_t j = 0; j < v; ++j)
                    font.axes.masters[static_cast<size_t>(j)].number = j + 1;
                font.weights.Init(v);
                info.weights.Init(v);
            }
            break;
        case kBlendWeights:
            // Eight bytes for each master, so the master count has to be read first: with 2
            // masters only a payload of 16 bytes is taken.
            if (b.size() == 8 * static_cast<size_t>(font.GetMasterCount()))
                for (size_t j = 0; j < b.size() / 8; ++j)
                    info.weights.x[j] = LEDouble(b.data() + 8 * j);
            break;
        case kUniqueId:
            if (b.size() == 4)
                info.uniqueId = static_cast<int32_t>(LE(b.data(), 4));
            break;
        case kItalicAngle:
        case kSlantAngle:
            if (b.size() == 8)
                (k == kItalicAngle ? info.italicAngle : info.slantAngle) = LEDouble(b.data());
            break;
        case kPanose:
            if (b.size() == info.panose.size())
                std::copy(b.begin(), b.end(), info.panose.begin());
            break;
        case kVendorId:
            if (b.size() == 4)
                std::copy(b.begin(), b.end(), info.vendorId.begin());
            break;
        case kXuid:
            // Always room for 20 numbers of four bytes; how many of them count is given by the
            // separate kXuidCount record.
            if (b.size() == 80)
                for (size_t j = 0; j < 20; ++j)
                    info.xuid[j] = static_cast<int32_t>(LE(b.data() + 4 * j, 4));
            break;
        // These four metrics go to the first master only, and are dropped when the font has no
        // hinting values for it.
        case 1040:
        case 1041:
        case 1042:
        case 1043:
            if (isShort && m0 != nullptr)
                (k == 1040 ? m0->ascender : k == 1041 ? m0->descender : k == 1042 ? m0->capHeight : m0->xHeight) = v;
            break;
        case kControlValues:
        case kControlValues + 1:
        // The keys run against the order of the array: the first fills programs[2], the second
        // programs[1] and the third programs[0].
        case kControlValues + 2: tt.programs[static_cast<size_t>(2 - (k - kControlValues))] = b; break;
        case kGaspRanges:
            // Four bytes a range; the table's count is 16 bits.
            if (b.size() % 4 != 0 || b.size() / 4 > 0xFFFF)
                return false;
            tt.gaspRanges.clear();
            for (size_t j = 0; j < b.size(); j += 4)
                tt.gaspRanges.push_back({static_cast<uint16_t>(LE(b.data() + j, 2)), static_cast<uint16_t>(LE(b.data() + j + 2, 2))});
            break;
        case kPclt: {
            Decoder d(b);
            FONTEXTRA extra;
            // The values are read into a local first, so a damaged record leaves font.extra as it
            // was.
            if (extra.Read(d.s) == 0 || !d.Ok())
                return false;
            font.extra = extra;
            break;
        }
        case kUnicodeRanges:
            if (b.size() == tt.unicodeRanges.size())
                std::copy(b.begin(), b.end(), tt.unicodeRanges.begin());
            break;
        case kFontFlags:
            if (b.size() == 4)
                font.flagWord = LE(b.data(), 4) & 1;
            break;
        case kKeyedBlock:
            // The first four bytes are the tag and the rest is the data, which may be empty.
            // Repeated records add further blocks to the list, and one too short to hold a tag is
            // passed over.
            if (b.size() >= 4) {
                KEYEDBLOCK t;
                t.Clear();
                t.tag = static_cast<int32_t>(LE(b.data(), 4));
                t.data.assign(b.begin() + 4, b.end());
                font.tables.push_back(std::move(t));
            }
            break;
        case kClassDefinition: font.classes.push_back(text()); break;
        case kLastText: info.extraText = text(); break;
        case kIntList: {
            Decoder d(b);
            const int32_t count = Count(d.s, 1);
            if (count < 0)
                return false;
            font.glyphIndexList.clear();
            for (int32_t j = 0; j < count; ++j)
                font.glyphIndexList.push_back(d.s.GetInt());
            break;
        }
        case kTTValues: {
            Decoder d(b);
            tt.ReadValues(d.s);
            break;
        }
        case kTTTriples: {
            Decoder d(b);
            if (tt.ReadTriples(d.s) == 0)
                return false;
            break;
        }
        case kStemThresholds:
        case kStemNames:
        case kStemThresholds2:
        case kStemValue6:
            if (!DecodeStems(k, b, tt))
                return false;
            break;
        case kZones:
            if (!DecodeZones(b, tt))
                return false;
            // Set even when both lists came out empty: a font that says it has no zones must not
            // get zones built from its blue values in FinishFont.
            zonesRead_ = true;
            break;
        case kZoneDeltas: {
            Decoder d(b);
            const int32_t count = Count(d.s, 3);
            if (count < 0)
                return false;
            tt.zoneDeltas.assign(static_cast<size_t>(count), ZONEDELTA());
            for (ZONEDELTA& z : tt.zoneDeltas)
                for (int16_t* v : {&z.zone, &z.ppem, &z.delta})
                    *v = static_cast<int16_t>(d.s.GetInt());
            if (!d.Ok())
                return false;
            break;
        }
        case kCmapEntries: {
            Decoder d(b);
            // Six bytes at the least: four short values, the kind and the length of the encoding
            // name.
            const int32_t count = Count(d.s, 6);
            if (count < 0)
                return false;
            tt.cmapEntries.assign(static_cast<size_t>(count), CMAPENTRY());
            for (CMAPENTRY& e : tt.cmapEntries) {
                for (int16_t* v : {&e.value, &e.platformId, &e.encodingId, &e.format})
                    *v = static_cast<int16_t>(d.s.GetInt());
                e.kind = d.s.GetInt();
                e.encodingName = Name63(d.s);
            }
            if (!d.Ok())
                return false;
            break;
        }
        case kFontNotes[0]:
        case kFontNotes[1]: font.notes[k == kFontNotes[0] ? 0 : 1] = text(); break;
        case kFontBlocks[0]:
        case kFontBlocks[1]:
        case kFontBlocks[2]: font.storedBlocks[k == kFontBlocks[0] ? 0 : k == kFontBlocks[1] ? 1 : 2] = b; break;
        case kNameRecords: {
            Decoder d(b);
            // Five bytes at the least: four identifiers and the length of the text.
            const int32_t count = Count(d.s, 5);
            if (count < 0)
                return false;
            tt.nameRecords.assign(static_cast<size_t>(count), NAMERECORD());
            for (NAMERECORD& r : tt.nameRecords) {
                for (int16_t* id : {&r.nameId, &r.platformId, &r.encodingId, &r.languageId})
                    *id = static_cast<int16_t>(d.s.GetInt());
                // The text has a count of its own, in 16-bit units, and it is checked against the
                // rest of the payload just as the outer count was.
                const int32_t units = Count(d.s, 1);
                if (units < 0)
                    return false;
                for (int32_t j = 0; j < units; ++j)
                    r.text.push_back(static_cast<uint16_t>(d.s.GetInt()));
            }
            if (!d.Ok())
                return false;
            break;
        }
        default:
            // The keys left are single shorts. A payload of another length is passed over without
            // an error, as is a short with an unknown key.
            if (!isShort)
                break;
            switch (k) {
            case kFixedPitch: info.fixedPitch = v; break;
            case kWeightClass: info.weightClass = v; break;
            case kUnderlinePosition: info.underlinePosition = v; break;
            case kUnderlineThickness: info.underlineThickness = v; break;
            case kWindowsCharset: info.windowsCharset = v; break;
            case kXuidCount: info.xuidCount = static_cast<int16_t>(std::clamp<int16_t>(v, 0, FONTINFO::kMaxXuid)); break;
            case kYear: info.copyrightYear = v; break;
            // The short was read as signed; the cast gives fields without a sign their upper half
            // back, so -1 becomes 65535.
            case kVersionMajor: info.versionMajor = static_cast<uint16_t>(v); break;
            case kVersionMinor: info.versionMinor = static_cast<uint16_t>(v); break;
            case kUnitsPerEm: info.unitsPerEm = static_cast<uint16_t>(v); break;
            case kFondId: info.macFondId = v; break;
            case kExtraValue: info.extraValue = v; break;
            case kStyleFlags: info.styleFlags = static_cast<uint16_t>(v); break;
            case kOptional1: info.optionalValue1 = v; break;
            case kOptional2: info.optionalValue2 = v; break;
            case kFamilyClass:
            case kFamilyClassOld: info.windowsFamily = v; break;
            case kHintingValue: font.hintingValue = v; break;
            case kPcltPresent: font.extraByte = static_cast<uint8_t>(v); break;
            case kTTSmallVertical: tt.smallVertical = v; break;
            case kTTAscender:
            case kTTDescender:
                (k == kTTAscender ? tt.ascender : tt.descender) = v;
                // Either of the two records is enough to keep ReadFont from filling both fields
                // from the typographic values.
                valuesRead_ = true;
                break;
            case kTTSmallValues[0]: tt.smallValues[0] = v; break;
            case kTTSmallValues[1]: tt.smallValues[1] = v; break;
            case kTTSmallValues[2]: tt.smallValues[2] = v; break;
            case kTTSmallValues[3]: tt.smallValues[3] = v; break;
            default:
                // Six keys in a row, one for each blue or stem snap array. The counts are stored
                // as given, so code that uses them has to limit them first, as FillStemDefaults
                // does with ClampedCount.
                if (k >= kBlueCounts && k < kBlueCounts + 6)
                    info.blueCounts[static_cast<size_t>(k - kBlueCounts)] = v;
                break;
            }
            break;
        }
    }
    return false;
}

// Reads the axes, masters, instances and master hinting. The block relies on the master count from
// the font info, because records for masters beyond that count are passed over.
bool ZNBReader::ReadMasters(FONT& font, int32_t options)
{
    // With this option set the block is refused, and since ReadFont takes false as a failure, the
    // whole font is refused with it.
    if ((options & 8) != 0)
        return false;
    MMAXES& axes = font.axes;
    uint16_t k = 0;
    uint32_t n = 0;
    std::vector<uint8_t> b;
    // Records for masters carry no index, so their order decides where they go. A name goes to the
    // current master and the master record after it moves on to the next; hinting records are
    // counted apart from them.
    size_t master = 0, hinting = 0;
    while (ReadRecordHeader(k, n)) {
        if (k == kMastersEnd)
            return SkipRecord(n);
        if (k == kFileEnd || k == kFontEnd || !ReadPayload(n, b))
            return false;
        switch (k) {
        case kAxisCount: {
            int16_t count = 0;
            if (!Short(b, count) || count < 0 || count > MMAXES::kMaxAxes)
                return false;
            for (int16_t a = 0; a < count; ++a) {
                // The names must follow the count directly, one record for each axis. The axis
                // count is stored only after the last name was read, so a broken run leaves the
                // old count.
                if (!ReadRecordHeader(k, n) || k != kAxisName || !ReadPayload(n, b))
                    return false;
                axes.axes[static_cast<size_t>(a)].name = Text(b, 31);
            }
            axes.axisCount = count;
            break;
        }
        case kAxisMaps: {
            Decoder d(b);
            // The payload does not say how many axes it covers, so the axis count has to be known
            // before this record. For each axis there is a count, then pairs of at least two
            // bytes.
            for (int32_t a = 0; a < axes.axisCount; ++a) {
                const int32_t count = Count(d.s, 2);
                if (count < 0)
                    return false;
                auto& map = axes.axes[static_cast<size_t>(a)].map;
                map.assign(static_cast<size_t>(count), AXISMAP());
                for (AXISMAP& p : map) {
                    p.input = d.s.GetInt();
                    p.output = d.s.GetInt();
                }
            }
            if (!d.Ok())
                return false;
            break;
        }
        case kPointCounts:
            if (b.size() == 16)
                for (size_t a = 0; a < 4; ++a)
                    axes.pointCounts[a] = std::clamp<int32_t>(static_cast<int32_t>(LE(b.data() + 4 * a, 4)), 0, MMAXES::kMaxPoints);
            break;
        case kAxisPoints:
            // 640 bytes are 80 doubles of eight bytes, stored axis by axis and point by point
            // within an axis.
            if (b.size() == 640) {
                const uint8_t* p = b.data();
                for (auto& axis : axes.points)
                    for (auto& point : axis)
                        for (double& d : point) {
                            d = LEDouble(p);
                            p += 8;
                        }
            }
            break;
        case kMasterName:
            if (master < axes.masters.size() && static_cast<int32_t>(master) < axes.masterCount)
                axes.masters[master].name = Text(b, 39);
            break;
        case kMasterRecord:
            // 36 bytes are a four-byte number and four doubles. A record of another size does not
            // move the counter, so the next one is still taken for the same master.
            if (b.size() == 36 && master < axes.masters.size() && static_cast<int32_t>(master) < axes.masterCount) {
                axes.masters[master].number = static_cast<int32_t>(LE(b.data(), 4));
                for (size_t j = 0; j < 4; ++j)
                    axes.masters[master].vector[j] = LEDouble(b.data() + 4 + 8 * j);
                ++master;
            }
            break;
        case kInstances:
            // Here each instance is 32 bytes of coordinates without a name. This record and the
            // named one both replace the whole list, so the later of the two stands.
            if (b.size() % 32 == 0) {
                font.instances.assign(b.size() / 32, ITEM64());
                for (size_t i = 0; i < font.instances.size(); ++i)
                    font.instances[i].FromCoordinates(b.data() + 32 * i);
            }
            break;
        case kNamedInstances: {
            Decoder d(b);
            // Five bytes at the least: the length of the name and four values.
            const int32_t count = Count(d.s, 5);
            if (count < 0)
                return false;
            font.instances.assign(static_cast<size_t>(count), VALUESET());
            for (VALUESET& v : font.instances) {
                char name[32] = {};
                d.s.GetString(name, sizeof name);
                v.name = name;
                for (double& x : v.values)
                    x = d.s.GetInt() / 10000.0;
            }
            if (!d.Ok())
                return false;
            break;
        }
        case kAxisItems:
            if (b.size() % 18 != 0)
                return false;
            font.axisItems.assign(b.size() / 18, {});
            for (size_t i = 0; i < font.axisItems.size(); ++i)
                std::copy_n(b.data() + 18 * i, 18, font.axisItems[i].begin());
            break;
        case kMasterHinting:
            // One record for each master, in order. Records beyond the master count are passed
            // over, but one of the wrong size fails the block.
            if (hinting < font.masterValues.size() && static_cast<int32_t>(hinting) < font.GetMasterCount()) {
                if (!UnpackMasterValues(b.data(), b.size(), font.masterValues[hinting]))
                    return false;
                ++hinting;
            }
            break;
        default: break;
        }
    }
    return false;
}

// Applies one record to the glyph read last. The payload is taken before the key is looked at, so
// the stream moves on for keys that are not used as well. Several records add to what earlier ones
// made, which fixes their order: anchors before their flags and positions, guides before their
// names, and the layer before its advances.
bool ZNBReader::ReadGlyphPart(uint16_t key, uint32_t n, GLYPH* g, FONT&)
{
    std::vector<uint8_t> b;
    if (!ReadPayload(n, b))
        return false;
    // These keys are accepted without being decoded, even when there is no current glyph; the keys
    // after this switch need one.
    switch (key) {
    case 2014:
    case 2016:
    case 2021:
    case 2022:
    case 2024:
    case 2025:
    case 2026:
    case 2030:
    case 2032:
    case 2033: return true;
    default: break;
    }
    if (g == nullptr)
        return false;
    Decoder d(b);
    switch (key) {
    case kGlyphImage:
        if (g->ReadImage(d.s) == 0)
            return false;
        // The setting comes from the file kind record, which therefore has to stand before the
        // glyphs.
        if (imagesInverted_)
            g->image.Invert();
        return true;
    case kGlyphImageList: return g->imageList.Read(d.s);
    case kGlyphPointLists: {
        // Node-pair stems name nodes of the glyph's own outline.
        auto hints = std::make_unique<GLYPHHINTS>(g->masters);
        if (!hints->ReadNodePairs(d.s))
            return false;
        for (const auto* list : {&hints->horizontalPairs, &hints->verticalPairs})
            for (const NODEPAIR& p : *list)
                if (p.first >= g->count || p.second >= g->count)
                    return false;
        // A glyph without hints takes over the new object and owns it from then on. Otherwise only
        // the two pair lists are exchanged, so the other hints stay, and the old pairs go when the
        // local object does.
        if (g->hints == nullptr) {
            g->hints = hints.release();
        } else {
            g->hints->horizontalPairs.swap(hints->horizontalPairs);
            g->hints->verticalPairs.swap(hints->verticalPairs);
        }
        return true;
    }
    case kGlyphFlags:
        if (b.size() != 4)
            return false;
        g->flags = LE(b.data(), 4);
        return true;
    case kGlyphTrailing:
        if (b.size() != 4)
            return false;
        g->closingValues[0] = static_cast<int16_t>(LE(b.data(), 2));
        g->closingValues[1] = static_cast<int16_t>(LE(b.data() + 2, 2));
        return true;
    case kGlyphLayer: {
        MMWEIGHTS w;
        auto layer = std::make_unique<CONTOUR>(g->masters);
        // Weights and nodes are read into locals, so a damaged layer leaves the glyph's present
        // second layer in place.
        if (w.Read(d.s) == 0 || GLYPH::ReadNodes(*layer, d.s) == 0 || !d.Ok())
            return false;
        ToMasters(layer, g->masters);
        g->FreeSecondLayer();
        g->secondLayer = layer.release();
        g->EditLayerWeights() = w;
        // The layer starts with the advances of the glyph itself. Advance records for the layer
        // have to come after this one, or their values would be overwritten here.
        for (int32_t m = 0; m < g->masters && m < MAXMASTERS; ++m)
            g->secondAdvances[m] = g->advances[m];
        g->CheckLayers();
        return true;
    }
    case kGlyphLayerAdvance: {
        if (b.size() != 4)
            return false;
        const GLYPHADVANCE a{static_cast<int16_t>(LE(b.data(), 2)), static_cast<int16_t>(LE(b.data() + 2, 2))};
        // The one pair serves as the advance of every master; the record below may then replace it
        // for the masters after the first.
        for (int32_t m = 0; m < g->masters && m < MAXMASTERS; ++m)
            g->secondAdvances[m] = a;
        return true;
    }
    case kGlyphLayerAdvances:
        // Starts at 1 because the first master has its advance from the single-pair record. That
        // record writes all the masters, so it has to come before this one.
        for (int32_t m = 1; m < g->masters && m < MAXMASTERS; ++m) {
            g->secondAdvances[m].x = static_cast<int16_t>(d.s.GetInt());
            g->secondAdvances[m].y = static_cast<int16_t>(d.s.GetInt());
        }
        return d.Ok();
    case kGlyphMark:
        if (b.size() != 2)
            return false;
        g->mark = static_cast<int16_t>(LE(b.data(), 2));
        return true;
    case kGlyphMasterValues:
        for (int32_t m = 0; m < g->masters; ++m)
            g->masterValues[m] = static_cast<int16_t>(d.s.GetInt());
        return d.Ok();
    case kGlyphBlocks[0]:
    case kGlyphBlocks[1]:
        g->storedBlocks[key == kGlyphBlocks[0] ? 0 : 1] = b;
        return true;
    case kGlyphNote1:
    case kGlyphNote2:
        (key == kGlyphNote1 ? g->text2 : g->text3) = Text(b);
        return true;
    case kGlyphGuideNames: return g->guides != nullptr && g->guides->ReadNames(d.s) && d.Ok();
    case kGlyphAnchors: {
        // The new anchors are read in full before the old ones are deleted, so a failed read does
        // not leave the glyph with a dangling pointer.
        auto anchors = std::make_unique<GLYPHANCHORS>();
        if (anchors->Read(d.s) == 0)
            return false;
        delete g->anchors;
        g->anchors = anchors.release();
        return true;
    }
    case kGlyphAnchorFlags:
        return g->anchors != nullptr && g->anchors->ReadFlags(d.s) != 0;
    case kGlyphAnchorPositions:
        return g->anchors != nullptr && g->anchors->ReadPositions(d.s) != 0;
    default: return true;
    }
}

// Reads 24 bytes: two shorts for the offset, two doubles for the scale and a four-byte glyph
// index. The caller must make sure they are there. The record has one set of values, and each
// master gets a copy. The index is not tested here, since the glyph it names may still be to come;
// FinishFont drops components that lead nowhere.
void znb::UnpackComponent(const uint8_t* p, int32_t masters, COMPONENT& c)
{
    c.Reset(masters);
    COMPONENTMASTER m;
    m.dx = static_cast<int16_t>(LE(p, 2));
    m.dy = static_cast<int16_t>(LE(p + 2, 2));
    m.sx = LEDouble(p + 4);
    m.sy = LEDouble(p + 12);
    c.glyph = static_cast<int32_t>(LE(p + 20, 4));
    std::fill(c.masters.begin(), c.masters.end(), m);
}

namespace {

// Rows of one int16 pair per master (4 bytes each).
bool UnpackRows(const std::vector<uint8_t>& b, std::vector<ITEM4A>& rows)
{
    if (b.size() % 4 != 0)
        return false;
    rows.assign(b.size() / 4, ITEM4A());
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].a = static_cast<int16_t>(LE(b.data() + 4 * i, 2));
        rows[i].b = static_cast<int16_t>(LE(b.data() + 4 * i + 2, 2));
    }
    return true;
}

// Guides given by their offsets alone, one int16 per master.
bool UnpackGuideOffsets(const std::vector<uint8_t>& b, std::vector<ITEM4A>& rows)
{
    if (b.size() % 2 != 0)
        return false;
    rows.assign(b.size() / 2, ITEM4A());
    // Only the offset is given, so the second value of the row keeps its default.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].a = static_cast<int16_t>(LE(b.data() + 2 * i, 2));
    return true;
}

// A packed one-master node buffer appended node by node; false for a kind
// the engine does not know or a node cut by the end.
bool AppendNodeBuffer(const std::vector<uint8_t>& b, CONTOUR& contour)
{
    size_t at = 0;
    while (at < b.size()) {
        const uint8_t kind = b[at];
        // The kind is tested first because the size of the node, and with it the place of the next
        // one, is worked out from the kind.
        if (kind != NODE_MOVE && kind != NODE_LINE && kind != NODE_CURVE && kind != NODE_QCURVE && kind != 0x51)
            return false;
        const auto size = static_cast<size_t>(Node::SizeFor(kind, contour.masters));
        // The loop keeps at below the size of the buffer, so the subtraction cannot wrap. A node
        // that needs more bytes than are left fails here before it is appended.
        if (size > b.size() - at || contour.AppendNode(b.data() + at) == nullptr)
            return false;
        at += size;
    }
    return true;
}

} // namespace

// Builds a glyph with one master from a run of small records, each holding one aspect of it, and
// adds it to the target's glyphs at the end record. Until then the local pointer owns the glyph,
// so a return on any error frees it and the target stays as it was.
bool ZNBReader::ReadStagedGlyph(FONT& target)
{
    uint16_t k = 0;
    uint32_t n = 0;
    std::vector<uint8_t> b;
    auto glyph = std::make_unique<GLYPH>(1);
    // -1 means that no node count was given, and then none is compared at the end.
    int32_t declaredNodes = -1;
    bool first = true;
    // Hints and guides are made when a record first needs them, so a glyph without such records
    // keeps null pointers.
    auto hints = [&]() -> GLYPHHINTS& {
        if (glyph->hints == nullptr)
            glyph->hints = new GLYPHHINTS(glyph->masters);
        return *glyph->hints;
    };
    auto guides = [&]() -> HINTDATA& {
        if (glyph->guides == nullptr)
            glyph->guides = new HINTDATA(glyph->masters);
        return *glyph->guides;
    };
    while (ReadRecordHeader(k, n)) {
        if (k == kStagedEnd) {
            // The node count given must be the count the buffer held.
            if (!SkipRecord(n) || (declaredNodes >= 0 && declaredNodes != glyph->count))
                return false;
            target.glyphs.push_back(glyph.release());
            return true;
        }
        if (k == kFileEnd || k == kFontEnd || !ReadPayload(n, b))
            return false;
        // The run has to open with the master count, the node count or the nodes themselves;
        // another key in first place means that this is not a staged glyph.
        if (first && k != kStagedMasters && k != kStagedNodeCount && k != kGlyphNodes)
            return false;
        first = false;
        Decoder d(b);
        int16_t v = 0;
        switch (k) {
        case kStagedMasters:
            if (!Short(b, v) || v != 1)
                return false;
            break;
        case kStagedNodeCount:
            if (!Short(b, v) || v < 0)
                return false;
            declaredNodes = v;
            break;
        case kStagedName:
            if (b.size() > kMaxStagedName)
                return false;
            glyph->SetName(Text(b).c_str(), 0);
            break;
        case kStagedWidths:
            if (b.size() != 2 * static_cast<size_t>(glyph->masters))
                return false;
            for (int32_t m = 0; m < glyph->masters; ++m)
                glyph->advances[m].x = static_cast<int16_t>(LE(b.data() + 2 * m, 2));
            break;
        case kStagedAdvances:
            if (b.size() != 4 * static_cast<size_t>(glyph->masters))
                return false;
            for (int32_t m = 0; m < glyph->masters; ++m) {
                glyph->advances[m].x = static_cast<int16_t>(LE(b.data() + 4 * m, 2));
                glyph->advances[m].y = static_cast<int16_t>(LE(b.data() + 4 * m + 2, 2));
            }
            break;
        case kStagedNodeBuffer:
            glyph->Free();
            // Set before the buffer is taken apart, because AppendNodeBuffer works out node sizes
            // from the glyph's master count.
            glyph->masters = 1;
            if (!AppendNodeBuffer(b, *glyph))
                return false;
            break;
        case kStagedHorizontalStems:
        case kStagedVerticalStems:
            if (!UnpackRows(b, k == kStagedHorizontalStems ? hints().horizontal : hints().vertical))
                return false;
            break;
        case kStagedReplacement:
            // Six bytes an entry: a short for the kind and a four-byte value.
            if (b.size() % 6 != 0)
                return false;
            hints().replacement.assign(b.size() / 6, ITEM6A());
            for (size_t i = 0; i < hints().replacement.size(); ++i) {
                hints().replacement[i].kind = static_cast<int16_t>(LE(b.data() + 6 * i, 2));
                hints().replacement[i].value = static_cast<int32_t>(LE(b.data() + 6 * i + 2, 4));
            }
            break;
        case kStagedHorizontalGuides:
        case kStagedVerticalGuides:
            if (!UnpackGuideOffsets(b, k == kStagedHorizontalGuides ? guides().horizontal : guides().vertical))
                return false;
            break;
        case kStagedComponents: {
            if (b.size() % kComponentSize != 0)
                return false;
            auto list = std::make_unique<std::vector<COMPONENT>>(b.size() / kComponentSize);
            for (size_t i = 0; i < list->size(); ++i)
                UnpackComponent(b.data() + kComponentSize * i, glyph->masters, (*list)[i]);
            delete glyph->components;
            glyph->components = list.release();
            break;
        }
        case kGlyphNodes:
            // Reading the nodes can bring in another master count. The other records here are laid
            // out for one master, so anything else is refused.
            if (GLYPH::ReadNodes(*glyph, d.s) == 0 || glyph->masters != 1)
                return false;
            break;
        case kStagedHints:
            if (!hints().Read(d.s) || !d.Ok())
                return false;
            break;
        case kStagedGuides:
            if (!guides().Read(d.s) || !d.Ok())
                return false;
            break;
        case kGlyphAdvances:
            glyph->advances[0].x = static_cast<int16_t>(d.s.GetInt());
            glyph->advances[0].y = static_cast<int16_t>(d.s.GetInt());
            break;
        default: break;
        }
    }
    return false;
}

// Collects values for glyphs given by index, and leaves it to FinishFont to hand them out, since
// the glyphs may not have been read yet.
bool ZNBReader::ReadGlyphValues(FONT& font)
{
    uint16_t k = 0;
    uint32_t n = 0;
    const int32_t masters = font.GetMasterCount();
    std::vector<uint8_t> b;
    while (ReadRecordHeader(k, n)) {
        if (k == kGlyphValuesEnd)
            return SkipRecord(n);
        if (k == kFileEnd || k == kFontEnd)
            return false;
        if (k != kGlyphValue) {
            if (!SkipRecord(n))
                return false;
            continue;
        }
        // The header covers the glyph index only: the key and the values
        // follow whatever length it declares.
        if (!ReadPayload(8 + 2 * static_cast<uint32_t>(masters), b))
            return false;
        GLYPHVALUE v{static_cast<int32_t>(LE(b.data(), 4)), static_cast<int32_t>(LE(b.data() + 4, 4)), {}};
        v.row.resize(static_cast<size_t>(masters));
        for (size_t m = 0; m < v.row.size(); ++m)
            v.row[m] = static_cast<int16_t>(LE(b.data() + 8 + 2 * m, 2));
        glyphValues_.push_back(std::move(v));
    }
    return false;
}

// The order of the steps matters. Glyphs with the wrong master count are removed before the
// component lists are cleaned, so that references to them go too, and the glyph count used for
// that test is taken after the empty slots at the end are gone.
void ZNBReader::FinishFont(FONT& font)
{
    // Glyph values may come before or after their glyphs.
    for (const GLYPHVALUE& v : glyphValues_) {
        GLYPH* g = v.glyph >= 0 && v.glyph < font.GetGlyphCount() ? font.glyphs[static_cast<size_t>(v.glyph)] : nullptr;
        // A row is used only when it has one value for each master of the glyph; other rows, and
        // those for slots without a glyph, are dropped.
        if (g != nullptr && g->masters == static_cast<int32_t>(v.row.size()))
            g->SetKeyedValue(v.key, v.row[0], 0, false, v.row.data());
    }
    glyphValues_.clear();
    const int32_t masters = font.GetMasterCount();
    for (GLYPH*& g : font.glyphs)
        if (g != nullptr && (g->masters < 1 || g->masters != masters)) {
            delete g;
            g = nullptr;
        }
    // Only empty slots at the end can be taken away; removing one in the middle would change the
    // indices that components use.
    while (!font.glyphs.empty() && font.glyphs.back() == nullptr)
        font.glyphs.pop_back();
    const int32_t count = font.GetGlyphCount();
    for (GLYPH* g : font.glyphs) {
        if (g != nullptr)
            JoinQuadraticsToCurves(*g);
        if (g == nullptr || g->components == nullptr)
            continue;
        auto& list = *g->components;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const COMPONENT& c) {
                                      // With 10 slots, a component for glyph 10 is dropped, and so
                                      // is one for glyph 4 when that slot is empty.
                                      return c.glyph < 0 || c.glyph >= count || font.glyphs[static_cast<size_t>(c.glyph)] == nullptr;
                                  }),
                   list.end());
    }
    // Without a zone record the zones are made from the blue values.
    if (!zonesRead_)
        BuildZonesFromBlues(&font);
    font.IndexClassKeyGlyphs();
}

// Reads the whole file and returns 1, or 0 on the first error. A font is made when the caller
// passes none, and it is left with the caller even on failure, then holding what was read so far.
// Blocks are handed to their own readers after their opening record is skipped; other records are
// decoded here. The finishing steps run only after all records went through.
int32_t ZNBReader::ReadFont(FONT*& font, FONT** second, int32_t options)
{
    if (font == nullptr)
        font = new FONT(1);
    // State left by an earlier read is cleared, so that its flags and waiting glyph values do not
    // reach this font.
    imagesInverted_ = false;
    zonesRead_ = false;
    valuesRead_ = false;
    glyphValues_.clear();
    uint16_t k = 0;
    uint32_t n = 0;
    if (!CheckHeader() || !ReadRecordHeader(k, n) || k != kFileStart || n != 0 || !ReadRecordHeader(k, n) ||
        k != kFontStart || n != 0)
        return 0;
    // Records for the second font have to be read even when the caller does not want it, so they
    // go into a font that is freed on return. Either second font is made only when the first such
    // record turns up.
    std::unique_ptr<FONT> discarded;
    auto secondFont = [&]() -> FONT& {
        if (second == nullptr) {
            if (!discarded)
                discarded = std::make_unique<FONT>(0);
            return *discarded;
        }
        if (*second == nullptr)
            *second = new FONT(0);
        return **second;
    };
    // The glyph that later part and Unicode records belong to; the font's list owns it. It is null
    // after an empty slot or a staged glyph, so decoded parts that follow one of those are
    // refused.
    GLYPH* current = nullptr;
    std::vector<uint8_t> b;
    while (ReadRecordHeader(k, n) && k != kFileEnd && k != kFontEnd) {
        bool ok = true;
        switch (k) {
        case kFileKind: {
            ok = ReadPayload(n, b);
            Decoder d(b);
            // Pairs of a field byte and a number, closed by a zero byte. Fields other than 1 are
            // read and dropped to reach the next pair, and running past the end stops the loop.
            for (int32_t field = d.s.GetByte(); ok && field != 0 && d.Ok(); field = d.s.GetByte()) {
                const int32_t value = d.s.GetInt();
                if (field == 1)
                    imagesInverted_ = value == 1;
            }
            break;
        }
        case kFontInfo: ok = SkipRecord(n) && ReadFontInfo(*font); break;
        case kEncodings: ok = SkipRecord(n) && ReadEncodings(*font, false); break;
        case kSecondEncodings: ok = SkipRecord(n) && ReadEncodings(secondFont(), false); break;
        case kMasters: ok = SkipRecord(n) && ReadMasters(*font, options); break;
        case kStagedGlyph:
        case kSecondGlyph:
            current = nullptr;
            ok = SkipRecord(n) && ReadStagedGlyph(k == kStagedGlyph ? *font : secondFont());
            break;
        case kGlyph: {
            ok = ReadPayload(n, b);
            auto g = std::make_unique<GLYPH>(1);
            Decoder d(b);
            // A glyph must have as many masters as the font, so the font info with its master
            // count has to come before the glyphs.
            ok = ok && g->Read(d.s) != 0 && g->masters == font->GetMasterCount();
            if (ok) {
                current = g.release();
                font->glyphs.push_back(current);
            }
            break;
        }
        case kEmptySlot:
            ok = n == 0;
            // The null entry holds the place of the glyph, so that the numbers used by components
            // and glyph values still fit.
            font->glyphs.push_back(nullptr);
            current = nullptr;
            break;
        case kUnicodes16:
        case kUnicodes32: {
            const uint32_t size = k == kUnicodes16 ? 2 : 4;
            // The limit is given in bytes for 16-bit codes and doubles for 32-bit ones, so both
            // kinds allow the same number of codes. A length of 6 is three codes in the first kind
            // and an error in the second.
            ok = current != nullptr && n % size == 0 && n <= kMaxUnicodes16Bytes * (size / 2) && ReadPayload(n, b);
            for (uint32_t i = 0; ok && i < n; i += size)
                current->AddUnicode(static_cast<int32_t>(LE(b.data() + i, static_cast<int>(size))));
            break;
        }
        case kDefaultGlyph:
            ok = ReadPayload(n, b);
            font->defaultGlyphName = Text(b);
            break;
        case kGlyphValues: ok = SkipRecord(n) && ReadGlyphValues(*font); break;
        case kFontParams: {
            ok = ReadPayload(n, b);
            Decoder d(b);
            font->params = std::make_unique<FONTPARAMS>();
            font->params->Read(d.s);
            break;
        }
        case kFontGuides: {
            ok = ReadPayload(n, b);
            Decoder d(b);
            auto guides = std::make_unique<HINTDATA>(font->GetMasterCount());
            ok = ok && guides->Read(d.s) && d.Ok();
            if (ok)
                font->guides = std::move(guides);
            break;
        }
        case kFontGuideCommands: {
            ok = ReadPayload(n, b);
            Decoder d(b);
            // The names belong to guides already read, so this record fails when no guide record
            // came before it.
            ok = ok && font->guides != nullptr && font->guides->ReadNames(d.s) && d.Ok();
            break;
        }
        case kFontOutline: {
            ok = ReadPayload(n, b);
            Decoder d(b);
            auto outline = std::make_unique<CONTOUR>(font->GetMasterCount());
            ok = ok && GLYPH::ReadNodes(*outline, d.s) != 0 && d.Ok();
            if (ok) {
                ToMasters(outline, font->GetMasterCount());
                font->outline = std::move(outline);
            }
            break;
        }
        case kFontParamsFlags: {
            int16_t v = 0;
            ok = ReadPayload(n, b) && Short(b, v);
            font->paramsFlags = static_cast<uint16_t>(v);
            break;
        }
        case kFileInfo: {
            ok = ReadPayload(n, b);
            Decoder d(b);
            FILESTAMP stamp;
            stamp.Read(d.s);
            if (ok && stamp.IsCurrent() && stamp.extra >= 0)
                font->mapMode = stamp.FlagBit1() ? FONT::kMapCodeTable : stamp.FlagBit0() ? FONT::kMapCodeRange : FONT::kMapEncoding;
            break;
        }
        default:
            if (k >= 2007 && k <= 2034)
                ok = ReadGlyphPart(k, n, current, *font);
            else
                ok = SkipRecord(n);
            break;
        }
        if (!ok || !IsOk())
            return 0;
    }
    // The loop also ends when no further header can be read, so the state of the reader is tested
    // once more before the finishing steps.
    if (!IsOk())
        return 0;
    // Without records of their own, both fields come from the typographic values, held to 16 bits:
    // 40000 becomes 32767. This has to happen before FinishTrueType, while the values are still at
    // the units they were stored in.
    if (!valuesRead_) {
        TTINFO& tt = font->tt;
        tt.ascender = static_cast<int16_t>(std::clamp<int32_t>(tt.typoAscender, INT16_MIN, INT16_MAX));
        tt.descender = static_cast<int16_t>(std::clamp<int32_t>(tt.typoDescender, INT16_MIN, INT16_MAX));
    }
    // The TrueType values are brought to the font's units per em first. FillStemDefaults makes its
    // stems at those units already, so it has to come after the scaling.
    FinishTrueType(*font);
    FinishFont(*font);
    FillStemDefaults(*font);
    return IsOk() ? 1 : 0;
}
