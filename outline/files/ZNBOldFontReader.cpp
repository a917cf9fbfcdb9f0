// The older outline file kind: the ZNB record framing under its own header,
// with glyphs as blocks of small records and nodes of five bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBRecords.h"
#include "outline/font/FONT.h"

using namespace znb;

namespace {

// The blocks numbered 258 to 261 each close with a record numbered 256 higher than the one that
// opened them, so block 259 ends at record 515.
constexpr uint16_t kOldHinting = 258;
constexpr uint16_t kOldGlyphs = 259;
constexpr uint16_t kOldHintLists = 260;
constexpr uint16_t kOldGlyph = 1230;
constexpr uint16_t kOldNumber = 1200;
constexpr uint16_t kOldNodes = 1201;
constexpr uint16_t kOldLayerNodes = 1202;
constexpr uint16_t kOldHorizontalGuides = 1203;
constexpr uint16_t kOldVerticalGuides = 1204;
constexpr uint16_t kOldHorizontalStems = 1205;
constexpr uint16_t kOldVerticalStems = 1206;
// Stems by number into the lists of block 260, and the offsets that move them.
constexpr uint16_t kOldHorizontalStemNumbers = 1208;
constexpr uint16_t kOldVerticalStemNumbers = 1209;
constexpr uint16_t kOldVerticalStemOffset = 1211;
constexpr uint16_t kOldHorizontalStemOffset = 1212;
constexpr uint16_t kOldAdvanceOffset = 1216; // added to the advance width of 1217
constexpr uint16_t kOldAdvance = 1217;
constexpr uint16_t kOldImage = 1223;
constexpr uint16_t kOldReplacement = 1290;
constexpr uint16_t kOldHorizontalStemList = 1282;
constexpr uint16_t kOldVerticalStemList = 1283;
// The Type 1 hinting values of block 258.
constexpr uint16_t kOldBlueValues = 1100; // to 1103: the four blue arrays
constexpr uint16_t kOldBlueScale = 1104;
constexpr uint16_t kOldBlueShift = 1105;
constexpr uint16_t kOldBlueFuzz = 1106;
constexpr uint16_t kOldStdHW = 1107;
constexpr uint16_t kOldStdVW = 1108;
constexpr uint16_t kOldForceBold = 1111;
// The largest side of a glyph image the older kind carries.
constexpr int32_t kOldImageSide = 4096;
constexpr uint16_t kOldComponents = 1224;
constexpr uint16_t kOldName = 1232;
constexpr uint16_t kOldUnicodes = 1250;
constexpr uint16_t kOldKerning = 1400;
constexpr uint32_t kOldComponentSize = 26;
// Glyph numbers the older kind's index map holds.
constexpr int32_t kOldGlyphNumbers = 640;

// The bytes are low first and the result is signed. Callers that need an unsigned value cast it
// back to uint16_t, so FF FF reads as -1 here and as 65535 there.
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// The bits are copied with memcpy because a payload offset need not be aligned for a float. Any
// bit pattern gets through, including infinities and NaN.
float F32(const uint8_t* p)
{
    const uint32_t bits = ReadLE(p, 4);
    float f = 0;
    std::memcpy(&f, &bits, 4);
    return f;
}

double F64(const uint8_t* p) { return ReadLEDouble(p); }

constexpr uint16_t kOldNodeBlocks = 261;
constexpr uint16_t kOldBlockList = 1305;
constexpr uint16_t kOldBlockListEnd = 1306;
constexpr uint16_t kOldBlockNumber = 1300;
// Node blocks the table holds, and the node bytes references may add to a
// whole font.
constexpr int32_t kOldNodeBlockCount = 1000;
// This is 33554432 bytes, counted in decoded nodes and not in the five-byte form. It bounds what a
// small file can grow to by referring to one large block many times.
constexpr int64_t kMaxReferencedBytes = int64_t{32} << 20;

// A reference to a stored node block: (number, flag 0x51), then (dx, dy,
// flag 0x52), the offset its points are moved by.
struct ReferenceNode
{
    // Index in the glyph's own nodes at which the block goes in, counted before any block has been
    // inserted.
    int32_t node = 0;
    int32_t number = 0;
    int16_t dx = 0;
    int16_t dy = 0;
};

// Five-byte nodes (x, y, a flag byte) into the glyph; false for a kind this
// reader does not know or a curve or reference cut short. References are
// collected when a list is given, refused otherwise.
bool AppendOldNodes(CONTOUR& g, const std::vector<uint8_t>& b, std::vector<ReferenceNode>* references = nullptr)
{
    if (b.size() % 5 != 0)
        return false;
    const size_t count = b.size() / 5;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = b.data() + 5 * i;
        const uint8_t flag = p[4];
        // Bit 3 of the flag wins over bit 2, so a flag of 0x0C gives 0x3000. For a curve only the
        // flag of the first of its three records counts here.
        const uint16_t extra = (flag & 8) != 0 ? 0x3000 : (flag & 4) != 0 ? 0x1000 : 0;
        // Room for the largest node: a two-byte header and three points of four bytes.
        uint8_t node[2 + 4 * 3];
        SPOINT points[3] = {SPOINT{S16(p), S16(p + 2)}};
        uint8_t kind = 0;
        switch (flag & 0xF0) {
        case 0: kind = NODE_LINE; break;
        case 16: kind = NODE_MOVE; break;
        case 64: {
            // Two control points and the end, marked 1, 2 and 3.
            if (i + 2 >= count || (flag & 3) != 1 || (p[9] & 0xF3) != 0x42 || (p[14] & 0xF3) != 0x43)
                return false;
            // The masks used on the second and third records leave out bits 2 and 3, so those may
            // be set there without the curve being refused.
            kind = NODE_CURVE;
            // The file gives control, control, end, while the node wants the end first. The first
            // control point has to move to slot 1 before slot 0 is overwritten: A, B, C in the
            // file become C, A, B.
            points[1] = points[0];
            points[2] = SPOINT{S16(p + 5), S16(p + 7)};
            points[0] = SPOINT{S16(p + 10), S16(p + 12)};
            // Together with the loop's own step this passes the three records of the curve.
            i += 2;
            break;
        }
        // Unlike a curve, a reference must match both flags exactly, 0x51 and then 0x52, so bits 2
        // and 3 are refused here.
        case 80: {
            if (references == nullptr || i + 1 >= count || (flag & 0x0F) != 1 || p[9] != 0x52)
                return false;
            // The place is the count of nodes appended so far, not the record index: after one
            // move and one curve, which take four records, it is 2. The block number is unsigned,
            // the offsets are signed.
            references->push_back({g.count, static_cast<uint16_t>(S16(p)), S16(p + 5), S16(p + 7)});
            ++i;
            // No node is appended for a reference. InsertOldNodeBlocks puts the block's nodes in
            // once the whole file has been read.
            continue;
        }
        default: return false; // unknown kinds
        }
        Node::SetHeader(node, static_cast<uint16_t>(kind | extra));
        // The low four bits of the kind serve as the number of points to write, which must not
        // exceed the three that both arrays have room for.
        for (int32_t j = 0; j < (kind & 0x0F); ++j)
            Node::SetPointAllMasters(node, 1, j, points[j]);
        if (g.AppendNode(node) == nullptr)
            return false;
    }
    return true;
}

// Stem snaps of master 0 as 32-bit reals: the snap array (as many as it
// has room for) and one TrueType stem each.
bool AddOldStemSnaps(bool horizontal, const std::vector<uint8_t>& b, FONT& font, uint16_t units)
{
    const MASTERVALUES::Array array = horizontal ? MASTERVALUES::kStemSnapH : MASTERVALUES::kStemSnapV;
    std::vector<int16_t> widths;
    // The count is checked before decoding, at four bytes a value, since the loop below writes
    // every decoded width into an array of fixed room. DecodeSnapStems also fills the TrueType
    // stem list it is handed.
    if (b.size() / 4 > static_cast<size_t>(MASTERVALUES::kRoom[array]) ||
        !DecodeSnapStems(horizontal, b, horizontal ? font.tt.horizontalStems : font.tt.verticalStems, units, &widths))
        return false;
    MASTERVALUES* m0 = font.GetMasterHinting(0);
    for (size_t i = 0; i < widths.size() && m0 != nullptr; ++i)
        m0->Value(array, static_cast<int32_t>(i)) = widths[i];
    // The array's enum value is also its slot in blueCounts, the same rule that ReadOldHinting
    // follows for the blue arrays.
    font.info.blueCounts[static_cast<size_t>(array)] = static_cast<int32_t>(widths.size());
    return true;
}

// A glyph image: a 2-byte kind (0 a bitmap, other kinds are left out), a
// 14-byte header (the image box in glyph units: left, bottom, right, top;
// then the width, the height and the bytes of a row) and the rows, top row
// first, leftmost pixel in the high bit.
bool ReadOldImage(const std::vector<uint8_t>& b, GLYPH& glyph)
{
    if (b.size() < 2)
        return false;
    // Another kind counts as read and leaves the glyph's image as it was; its payload is not
    // examined any further.
    if (S16(b.data()) != 0)
        return true;
    if (b.size() < 16)
        return false;
    const uint8_t* h = b.data() + 2;
    // Taken as unsigned, so a large size is refused by the limit below instead of turning negative
    // and passing it.
    const int32_t width = static_cast<uint16_t>(S16(h + 8));
    const int32_t height = static_cast<uint16_t>(S16(h + 10));
    const int32_t rowBytes = static_cast<uint16_t>(S16(h + 12));
    // A row may be longer than its pixels need but not shorter: a width of 10 needs at least 2
    // bytes. The payload must be exactly the 16 bytes of kind and header plus all the rows, which
    // keeps the pixel loop inside it.
    if (width > kOldImageSide || height > kOldImageSide || rowBytes < (width + 7) / 8 ||
        b.size() - 16 != static_cast<size_t>(rowBytes) * static_cast<size_t>(height))
        return false;
    // Freed before the test for an empty image, so a record with a zero side removes an image read
    // earlier.
    glyph.FreeImage();
    if (width == 0 || height == 0)
        return true;
    if (glyph.image.Allocate(width, height) == nullptr)
        return false;
    const uint8_t* rows = b.data() + 16;
    // Pixel x = 10 is in byte 1 of its row, shifted down by 5. Rows are stepped by rowBytes, so
    // padding at their ends is passed over.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            glyph.image.SetPixel(x, y, (rows[y * rowBytes + x / 8] >> (7 - x % 8)) & 1);
    glyph.imageBox = SRECT{S16(h), S16(h + 2), S16(h + 4), S16(h + 6)};
    return true;
}

} // namespace

// Reads the records of one glyph up to its end record and only then adds it to the font. The glyph
// and its number are appended together, because ReadOldFont later takes numbers[i] as the number
// of font.glyphs[i]. On failure the unfinished glyph is freed, though references already collected
// for it remain in oldReferences_, so the caller must give up the whole font.
bool ZNBReader::ReadOldGlyph(FONT& font, std::vector<int32_t>& numbers)
{
    auto glyph = std::make_unique<GLYPH>(1);
    int32_t number = -1;
    std::vector<uint8_t> b;
    uint16_t k = 0;
    uint32_t n = 0;
    // Creates the hints at first use, so a glyph with no hint records keeps a null pointer.
    auto hints = [&]() -> GLYPHHINTS& {
        if (glyph->hints == nullptr)
            glyph->hints = new GLYPHHINTS(1);
        return *glyph->hints;
    };
    // Slot 0 is horizontal and slot 1 vertical. These stay numbers for now, since the lists they
    // point into may come later in the file than the glyph.
    OLDSTEMS numbered[2];
    // The advance width, and the offset that record 1216 adds to it.
    int32_t advance = 0;
    int32_t advanceOffset = 0;
    while (ReadRecordHeader(k, n)) {
        if (k == kStagedEnd) {
            if (!SkipRecord(n))
                return false;
            // The sum waits for the end record because the width and its offset may come in either
            // order. It is formed in 32 bits and then limited: 30000 + 5000 gives 32767.
            glyph->advances[0].x = static_cast<int16_t>(std::clamp(advance + advanceOffset, -32768, 32767));
            for (int32_t d = 0; d < 2; ++d)
                if (!numbered[d].numbers.empty()) {
                    // The size before the push below is the index this glyph is about to get, so
                    // this has to run before the glyph is added.
                    numbered[d].glyph = font.glyphs.size();
                    numbered[d].direction = d;
                    oldStems_.push_back(std::move(numbered[d]));
                }
            numbers.push_back(number);
            font.glyphs.push_back(glyph.release());
            return true;
        }
        // The payload is read for every record other than the end, so kinds the switch does not
        // know are passed over without losing the place in the file.
        if (k == kFileEnd || !ReadPayload(n, b))
            return false;
        switch (k) {
        case kOldNumber:
            if (b.size() != 2)
                return false;
            number = static_cast<uint16_t>(S16(b.data()));
            break;
        case kOldNodes: {
            std::vector<ReferenceNode> references;
            if (!AppendOldNodes(*glyph, b, &references))
                return false;
            // The glyph is not in the font yet, so the present size stands for its coming index. A
            // further node record appends to the same glyph, and its references count from the
            // nodes already there.
            for (const ReferenceNode& r : references)
                oldReferences_.push_back({font.glyphs.size(), r.node, r.number, r.dx, r.dy});
            break;
        }
        case kOldAdvance:
        case kOldAdvanceOffset:
            if (b.size() != 2)
                return false;
            (k == kOldAdvance ? advance : advanceOffset) = S16(b.data());
            break;
        case kOldLayerNodes: {
            // Built on its own and handed over only when complete. No reference list is passed, so
            // a block reference in the second layer fails the glyph.
            auto layer = std::make_unique<CONTOUR>(1);
            if (!AppendOldNodes(*layer, b))
                return false;
            glyph->FreeSecondLayer();
            glyph->secondLayer = layer.release();
            break;
        }
        case kOldHorizontalGuides:
        case kOldVerticalGuides: {
            if (b.size() % 2 != 0)
                return false;
            if (glyph->guides == nullptr)
                glyph->guides = new HINTDATA(1);
            std::vector<ITEM4A>& rows = k == kOldHorizontalGuides ? glyph->guides->horizontal : glyph->guides->vertical;
            // Only the position is stored in the file; the other fields of a guide keep what Init
            // gives them.
            ITEM4A fresh;
            fresh.Init();
            rows.assign(b.size() / 2, fresh);
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i].a = S16(b.data() + 2 * i);
            break;
        }
        case kOldHorizontalStems:
        case kOldVerticalStems: {
            if (b.size() % 4 != 0)
                return false;
            std::vector<ITEM4A>& rows = k == kOldHorizontalStems ? hints().horizontal : hints().vertical;
            // A repeated record replaces the earlier stems. Stems given by number are added behind
            // these later, in ResolveOldStems.
            rows.assign(b.size() / 4, ITEM4A());
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i] = ITEM4A{S16(b.data() + 4 * i), S16(b.data() + 4 * i + 2)};
            break;
        }
        case kOldHorizontalStemNumbers:
        case kOldVerticalStemNumbers: {
            if (b.size() % 2 != 0)
                return false;
            OLDSTEMS& list = numbered[k == kOldHorizontalStemNumbers ? 0 : 1];
            // Appended, so several records of one direction add up. The numbers count from 1.
            for (size_t i = 0; i < b.size(); i += 2)
                list.numbers.push_back(static_cast<uint16_t>(S16(b.data() + i)));
            break;
        }
        case kOldHorizontalStemOffset:
        case kOldVerticalStemOffset:
            if (b.size() != 2)
                return false;
            // One offset for all numbered stems of this direction. It is applied when they are
            // resolved, so it may come before or after the numbers.
            numbered[k == kOldHorizontalStemOffset ? 0 : 1].offset = S16(b.data());
            break;
        case kOldImage:
            if (!ReadOldImage(b, *glyph))
                return false;
            break;
        case kOldReplacement: {
            if (b.size() % 4 != 0)
                return false;
            std::vector<ITEM6A>& list = hints().replacement;
            list.clear();
            for (size_t i = 0; i < b.size(); i += 4) {
                // Pairs of a kind and a value: kind 0 is stored as 255, 4096 as 1 and 4352 as 2,
                // each with its value unchanged. Any other kind fails the glyph.
                const uint16_t kind = static_cast<uint16_t>(S16(b.data() + i));
                const int32_t value = static_cast<uint16_t>(S16(b.data() + i + 2));
                // A set starts at a point; its stems follow by number.
                if (kind == 0)
                    list.push_back({255, value});
                else if (kind == 4096 || kind == 4352)
                    list.push_back({static_cast<int16_t>(kind == 4096 ? 1 : 2), value});
                else
                    return false;
            }
            break;
        }
        case kOldName:
            if (b.size() > kMaxStagedName)
                return false;
            glyph->SetName(PayloadText(b).c_str(), 0);
            break;
        case kOldUnicodes: {
            // Numbers separated by blanks, commas, tabs or line feeds.
            const std::string text(reinterpret_cast<const char*>(b.data()), b.size());
            size_t p = 0;
            while (p < text.size()) {
                p = text.find_first_not_of(" ,\t\n\r", p);
                if (p == std::string::npos)
                    break;
                // Without a further separator the search gives npos, which the minimum turns into
                // the end of the text.
                const size_t end = std::min(text.find_first_of(" ,\t\n\r", p), text.size());
                int32_t value = 0;
                // A piece that is no number, or lies outside 1 to 0x10FFFF, is dropped without
                // failing the glyph; "65,x,66" adds 65 and 66. Too many accepted values do fail
                // it.
                if (std::sscanf(text.substr(p, end - p).c_str(), " %d", &value) == 1 && value > 0 && value <= 0x10FFFF) {
                    if (glyph->GetUnicodeCount() >= GLYPH::kMaxUnicodes)
                        return false;
                    glyph->AddUnicode(value);
                }
                p = end;
            }
            break;
        }
        case kOldComponents:
            if (b.size() % kOldComponentSize != 0)
                return false;
            if (glyph->components == nullptr)
                glyph->components = new std::vector<COMPONENT>();
            for (size_t i = 0; i < b.size(); i += kOldComponentSize) {
                // Each component takes 26 bytes: two 64-bit scales at 0 and 8, two 32-bit offsets
                // at 16 and 20, and a 16-bit glyph number at 24.
                const uint8_t* p = b.data() + i;
                COMPONENT c;
                c.glyph = static_cast<uint16_t>(S16(p + 24)); // a glyph number until renumbered
                COMPONENTMASTER m;
                m.sx = F64(p);
                m.sy = F64(p + 8);
                m.dx = static_cast<int16_t>(std::clamp<double>(std::ceil(F32(p + 16) - 0.5), -32768, 32767));
                m.dy = static_cast<int16_t>(std::clamp<double>(std::ceil(F32(p + 20) - 0.5), -32768, 32767));
                if (!std::isfinite(m.sx) || !std::isfinite(m.sy))
                    return false;
                c.masters.push_back(m);
                glyph->components->push_back(std::move(c));
            }
            break;
        default: break;
        }
    }
    return false;
}

// Collects the stored blocks as raw five-byte nodes, each announced by a number record and placed
// between the list's start and end records. Only the size is checked here; the nodes are decoded
// at each insertion, so a bad node in a block that nothing refers to goes unnoticed.
bool ZNBReader::ReadOldNodeBlocks()
{
    uint16_t k = 0;
    uint32_t n = 0;
    std::vector<uint8_t> b;
    int32_t number = -1;
    bool inList = false;
    while (ReadRecordHeader(k, n)) {
        if (k == kOldNodeBlocks + 256)
            return SkipRecord(n);
        if (k == kFileEnd || k == kFontEnd || !ReadPayload(n, b))
            return false;
        switch (k) {
        case kOldBlockList: inList = true; break;
        case kOldBlockListEnd: inList = false; break;
        case kOldBlockNumber:
            if (!inList || b.size() != 2)
                return false;
            number = static_cast<uint16_t>(S16(b.data()));
            // Keeps the number a valid index into the table, 0 to 999.
            if (number >= kOldNodeBlockCount)
                return false;
            break;
        case kOldNodes:
            if (!inList || number < 0 || b.size() % 5 != 0)
                return false;
            // Only the first block changes the size. A file without blocks leaves the table empty,
            // and then any reference is refused by the size test in InsertOldNodeBlocks.
            oldNodeBlocks_.resize(kOldNodeBlockCount);
            oldNodeBlocks_[static_cast<size_t>(number)] = b;
            // Every node record needs a number of its own; a second one without a new number fails
            // the block.
            number = -1;
            break;
        default: break;
        }
    }
    return false;
}

// Replaces the references with copies of their blocks. It must run after the whole file is read,
// since glyphs may come before the blocks they use.
bool ZNBReader::InsertOldNodeBlocks(FONT& font)
{
    int64_t added = 0;
    // From the last reference on, so that earlier insertion places hold.
    for (auto r = oldReferences_.rbegin(); r != oldReferences_.rend(); ++r) {
        // An empty entry is refused whether its number was never stored or was stored without
        // nodes, so the block decoded below has at least one record.
        if (r->glyph >= font.glyphs.size() || font.glyphs[r->glyph] == nullptr ||
            static_cast<size_t>(r->number) >= oldNodeBlocks_.size() || oldNodeBlocks_[static_cast<size_t>(r->number)].empty())
            return false; // a block the file does not hold
        GLYPH& g = *font.glyphs[r->glyph];
        // Decoded afresh for each reference, so moving the points leaves the stored block as it
        // was for the next one.
        GLYPH block(1);
        if (!AppendOldNodes(block, oldNodeBlocks_[static_cast<size_t>(r->number)]))
            return false; // blocks do not refer to blocks
        block.OffsetNodes(0, SPOINT{r->dx, r->dy}, 0, block.count - 1);
        // The total runs over the whole font, while the second test below limits the single glyph.
        added += block.used;
        if (added > kMaxReferencedBytes || static_cast<int64_t>(g.used) + block.used > kContourMaxBytes)
            return false;
        const int32_t before = g.count;
        // Two references at the same node keep their file order: the later one goes in first, then
        // the earlier one is put at the same place and pushes it back.
        g.InsertNodesFrom(&block, std::min(r->node, g.count), 0, block.count);
        // The node count tells whether the insertion took place in full.
        if (g.count != before + block.count)
            return false;
    }
    return true;
}

// Reads the hinting values straight into master 0, so the values read before a failure stay there.
bool ZNBReader::ReadOldHinting(FONT& font)
{
    MASTERVALUES* m0 = font.GetMasterHinting(0);
    if (m0 == nullptr)
        return false;
    uint16_t k = 0;
    uint32_t n = 0;
    std::vector<uint8_t> b;
    // The em size as it stands when the block is met; a later change to it does not reach the
    // stems decoded here.
    const uint16_t units = font.info.unitsPerEm;
    while (ReadRecordHeader(k, n)) {
        if (k == kOldHinting + 256)
            return SkipRecord(n);
        if (k == kFileEnd || k == kFontEnd || !ReadPayload(n, b))
            return false;
        switch (k) {
        // The record number less 1100 is used as the array's enum value, 1102 giving 2. This holds
        // only while the first four enum values are the blue arrays in the order of the records.
        case kOldBlueValues:
        case kOldBlueValues + 1:
        case kOldBlueValues + 2:
        case kOldBlueValues + 3: {
            // int16 values, as many as the array has room for.
            const auto array = static_cast<MASTERVALUES::Array>(k - kOldBlueValues);
            if (b.size() % 2 != 0 || b.size() / 2 > static_cast<size_t>(MASTERVALUES::kRoom[array]))
                return false;
            for (size_t i = 0; i < b.size() / 2; ++i)
                m0->Value(array, static_cast<int32_t>(i)) = S16(b.data() + 2 * i);
            font.info.blueCounts[static_cast<size_t>(array)] = static_cast<int32_t>(b.size() / 2);
            break;
        }
        case kOldBlueScale:
            if (b.size() != 4 || !std::isfinite(F32(b.data())))
                return false;
            m0->blueScale = F32(b.data());
            break;
        case kOldBlueShift:
        case kOldBlueFuzz:
        case kOldForceBold:
            if (b.size() != 2)
                return false;
            (k == kOldBlueShift ? m0->blueShift : k == kOldBlueFuzz ? m0->blueFuzz : m0->forceBold) = S16(b.data());
            break;
        // Rounded to the nearest whole number with halves going down: 80.5 gives 80 and 80.6 gives
        // 81. The finite test has to come first, since clamping does not stop a NaN and converting
        // one to an integer is undefined.
        case kOldStdHW:
        case kOldStdVW:
            if (b.size() != 4 || !std::isfinite(F32(b.data())))
                return false;
            (k == kOldStdHW ? m0->stdHW : m0->stdVW) =
                static_cast<int32_t>(std::clamp<double>(std::ceil(F32(b.data()) - 0.5), -32768, 32767));
            break;
        case kSnapStemsH:
        case kSnapStemsV:
            if (!AddOldStemSnaps(k == kSnapStemsH, b, font, units))
                return false;
            break;
        default: break;
        }
    }
    return false;
}

// Fills the two stem lists shared by all glyphs, slot 0 horizontal and slot 1 vertical, matching
// the direction kept with each glyph's stem numbers. Other records in the block are read and
// ignored.
bool ZNBReader::ReadOldHintLists()
{
    uint16_t k = 0;
    uint32_t n = 0;
    std::vector<uint8_t> b;
    while (ReadRecordHeader(k, n)) {
        if (k == kOldHintLists + 256)
            return SkipRecord(n);
        if (k == kFileEnd || k == kFontEnd || !ReadPayload(n, b))
            return false;
        if (k != kOldHorizontalStemList && k != kOldVerticalStemList)
            continue;
        if (b.size() % 4 != 0)
            return false;
        std::vector<ITEM4A>& list = oldStemLists_[k == kOldHorizontalStemList ? 0 : 1];
        // Replaces the list, so with repeated records the stem numbers refer to the last one.
        list.assign(b.size() / 4, ITEM4A());
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = ITEM4A{S16(b.data() + 4 * i), S16(b.data() + 4 * i + 2)};
    }
    return false;
}

// Turns the stem numbers kept by ReadOldGlyph into stems of their glyphs. It needs both the glyphs
// and the lists of block 260, so it runs after the whole file is read.
bool ZNBReader::ResolveOldStems(FONT& font)
{
    for (const OLDSTEMS& stems : oldStems_) {
        GLYPH* g = stems.glyph < font.glyphs.size() ? font.glyphs[stems.glyph] : nullptr;
        if (g == nullptr)
            return false;
        const std::vector<ITEM4A>& list = oldStemLists_[stems.direction];
        // A glyph with numbered stems and no other hint records has no hints object yet.
        if (g->hints == nullptr)
            g->hints = new GLYPHHINTS(1);
        std::vector<ITEM4A>& rows = stems.direction == 0 ? g->hints->horizontal : g->hints->vertical;
        for (uint16_t number : stems.numbers) {
            // Number 1 is the first entry of the list, so 0 is refused along with numbers past the
            // end.
            if (number == 0 || number > list.size())
                return false;
            // A copy, because the list is shared and the offset belongs to this glyph alone. Only
            // the first value is moved; the second stays as listed.
            ITEM4A item = list[number - 1u];
            item.a = static_cast<int16_t>(std::clamp(item.a + stems.offset, -32768, 32767));
            rows.push_back(item);
        }
    }
    return true;
}

// Returns 1 on success and 0 on failure. A font created here stays with the caller in both cases,
// and after a failure it may be partly filled.
int32_t ZNBReader::ReadOldFont(FONT*& font, int32_t)
{
    if (font == nullptr)
        font = new FONT(1);
    // Clears what an earlier read left in the reader, since references and stems are held by glyph
    // index and would otherwise be applied to this font.
    zonesRead_ = false;
    extraSlotNames_.clear();
    oldNodeBlocks_.clear();
    oldReferences_.clear();
    oldStemLists_[0].clear();
    oldStemLists_[1].clear();
    oldStems_.clear();
    uint16_t k = 0;
    uint32_t n = 0;
    // The conditions run in order and each consumes input: the header, then an empty file start
    // record, then an empty font start record.
    if (!CheckOldHeader() || !ReadRecordHeader(k, n) || k != kFileStart || n != 0 || !ReadRecordHeader(k, n) ||
        k != kFontStart || n != 0)
        return 0;
    std::vector<int32_t> numbers; // glyph number of each glyph read
    std::vector<uint8_t> b;
    struct Kerning
    {
        int32_t left, right, value;
    };
    // Held back as glyph numbers, because either glyph of a pair may not have been read yet.
    std::vector<Kerning> kerning;
    while (ReadRecordHeader(k, n) && k != kFileEnd && k != kFontEnd) {
        bool ok = true;
        switch (k) {
        case kFontInfo:
            ok = SkipRecord(n) && ReadFontInfo(*font);
            // Done after the shared ReadFontInfo, as these two texts change places in the older
            // kind.
            std::swap(font->info.notice, font->info.copyright);
            break;
        case kEncodings: ok = SkipRecord(n) && ReadEncodings(*font, true); break;
        case kOldGlyphs: {
            ok = SkipRecord(n);
            // Reuses k and n, so afterwards k tells what stopped the loop. Only glyph records may
            // stand in this block; anything else fails the font.
            while (ok && ReadRecordHeader(k, n) && k != kOldGlyphs + 256) {
                ok = k == kOldGlyph && SkipRecord(n) && ReadOldGlyph(*font, numbers);
            }
            ok = ok && k == kOldGlyphs + 256 && SkipRecord(n);
            break;
        }
        case kOldNodeBlocks: ok = SkipRecord(n) && ReadOldNodeBlocks(); break;
        case kOldHinting: ok = SkipRecord(n) && ReadOldHinting(*font); break;
        case kOldHintLists: ok = SkipRecord(n) && ReadOldHintLists(); break;
        case kOldKerning:
            ok = ReadPayload(n, b) && b.size() == 6;
            if (ok)
                kerning.push_back({static_cast<uint16_t>(S16(b.data())), static_cast<uint16_t>(S16(b.data() + 2)), S16(b.data() + 4)});
            break;
        default: ok = SkipRecord(n); break;
        }
        if (!ok || !IsOk())
            return 0;
    }
    // Blocks and stem lists may come anywhere in the file, so both steps wait until every record
    // has been read.
    if (!IsOk() || !InsertOldNodeBlocks(*font) || !ResolveOldStems(*font))
        return 0;
    // Glyph numbers to indexes.
    std::vector<int32_t> indexOf(kOldGlyphNumbers, -1);
    // If two glyphs share a number, the later one gets it. Glyphs without a number or with one of
    // 640 or more stay in the font but cannot be found by number.
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] >= 0 && numbers[i] < kOldGlyphNumbers)
            indexOf[static_cast<size_t>(numbers[i])] = static_cast<int32_t>(i);
    auto index = [&](int32_t number) { return number >= 0 && number < kOldGlyphNumbers ? indexOf[static_cast<size_t>(number)] : -1; };
    for (size_t i = 0; i < numbers.size(); ++i) {
        GLYPH* g = font->glyphs[i];
        // A name from the glyph's own record wins. Otherwise numbers below 256 take theirs from
        // the encoding and higher ones from the extra names, 300 using entry 44.
        if (g->name == nullptr || *g->name == 0) {
            const int32_t number = numbers[i];
            const char* name = nullptr;
            if (number >= 0 && number < 256 && font->encoding)
                name = font->encoding->GetName(number);
            else if (number >= 256 && static_cast<size_t>(number - 256) < extraSlotNames_.size())
                name = extraSlotNames_[static_cast<size_t>(number - 256)].c_str();
            if (name != nullptr)
                g->SetName(name, 0);
        }
        // Replaces each number with an index in place, so this must happen only once. A number
        // that no glyph has becomes -1.
        if (g->components != nullptr)
            for (COMPONENT& c : *g->components)
                c.glyph = index(c.glyph);
    }
    for (const Kerning& pair : kerning) {
        const int32_t left = index(pair.left), right = index(pair.right);
        // A pair that names an absent glyph is dropped without failing the font. The value changes
        // sign on the way in, so 50 in the file is stored as -50.
        if (left >= 0 && right >= 0)
            font->glyphs[static_cast<size_t>(left)]->SetKeyedValue(right, static_cast<int16_t>(-pair.value), 0, false, nullptr);
    }
    // The TrueType ascender and descender follow master 0, and the small
    // vertical value is 7.5% of the height between them.
    if (const MASTERVALUES* m0 = font->GetMasterHinting(0)) {
        auto to16 = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
        font->tt.ascender = to16(m0->ascender);
        font->tt.descender = to16(m0->descender);
        // With an ascender of 800 and a descender of -200 the gap is 75. The subtraction is done
        // in double, and the rounding below sends halves down.
        const double gap = 0.075 * (static_cast<double>(m0->ascender) - m0->descender);
        font->tt.smallVertical = to16(static_cast<int64_t>(std::ceil(gap - 0.5)));
    }
    font->tt.unitsPerEm = 1000;
    font->info.UpdateStyleFlags();
    FinishFont(*font);
    return IsOk() ? 1 : 0;
}
