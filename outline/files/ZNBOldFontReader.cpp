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
#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBRecords.h"
#include "outline/font/FONT.h"

using namespace znb;

namespace {

constexpr uint16_t kOldHinting = 258;
constexpr uint16_t kOldGlyphs = 259;
constexpr uint16_t kOldGlyph = 1230;
constexpr uint16_t kOldNumber = 1200;
constexpr uint16_t kOldNodes = 1201;
constexpr uint16_t kOldAdvance = 1217;
constexpr uint16_t kOldComponents = 1224;
constexpr uint16_t kOldName = 1232;
constexpr uint16_t kOldUnicodes = 1250;
constexpr uint16_t kOldKerning = 1400;
constexpr uint32_t kOldComponentSize = 26;
// Glyph numbers the older kind's index map holds.
constexpr int32_t kOldGlyphNumbers = 640;

int16_t S16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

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
constexpr int64_t kMaxReferencedBytes = int64_t{32} << 20;

// A reference to a stored node block: (number, flag 0x51), then (dx, dy,
// flag 0x52), the offset its points are moved by.
struct ReferenceNode
{
    int32_t node = 0;
    int32_t number = 0;
    int16_t dx = 0;
    int16_t dy = 0;
};

// Five-byte nodes (x, y, a flag byte) into the glyph; false for a kind this
// reader does not know or a curve or reference cut short. References are
// collected when a list is given, refused otherwise.
bool AppendOldNodes(GLYPH& g, const std::vector<uint8_t>& b, std::vector<ReferenceNode>* references = nullptr)
{
    if (b.size() % 5 != 0)
        return false;
    const size_t count = b.size() / 5;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = b.data() + 5 * i;
        const uint8_t flag = p[4];
        const uint16_t extra = (flag & 8) != 0 ? 0x3000 : (flag & 4) != 0 ? 0x1000 : 0;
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
            kind = NODE_CURVE;
            points[1] = points[0];
            points[2] = SPOINT{S16(p + 5), S16(p + 7)};
            points[0] = SPOINT{S16(p + 10), S16(p + 12)};
            i += 2;
            break;
        }
        case 80: {
            if (references == nullptr || i + 1 >= count || (flag & 0x0F) != 1 || p[9] != 0x52)
                return false;
            references->push_back({g.count, static_cast<uint16_t>(S16(p)), S16(p + 5), S16(p + 7)});
            ++i;
            continue;
        }
        default: return false; // unknown kinds
        }
        Node::SetHeader(node, static_cast<uint16_t>(kind | extra));
        for (int32_t j = 0; j < (kind & 0x0F); ++j)
            Node::SetPointAllMasters(node, 1, j, points[j]);
        if (g.AppendNode(node) == nullptr)
            return false;
    }
    return true;
}

} // namespace

bool ZNBReader::ReadOldGlyph(FONT& font, std::vector<int32_t>& numbers)
{
    auto glyph = std::make_unique<GLYPH>(1);
    int32_t number = -1;
    std::vector<uint8_t> b;
    uint16_t k = 0;
    uint32_t n = 0;
    while (ReadRecordHeader(k, n)) {
        if (k == kStagedEnd) {
            if (!SkipRecord(n))
                return false;
            numbers.push_back(number);
            font.glyphs.push_back(glyph.release());
            return true;
        }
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
            for (const ReferenceNode& r : references)
                oldReferences_.push_back({font.glyphs.size(), r.node, r.number, r.dx, r.dy});
            break;
        }
        case kOldAdvance:
            if (b.size() != 2)
                return false;
            glyph->advances[0].x = S16(b.data());
            break;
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
                const size_t end = std::min(text.find_first_of(" ,\t\n\r", p), text.size());
                int32_t value = 0;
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
            if (number >= kOldNodeBlockCount)
                return false;
            break;
        case kOldNodes:
            if (!inList || number < 0 || b.size() % 5 != 0)
                return false;
            oldNodeBlocks_.resize(kOldNodeBlockCount);
            oldNodeBlocks_[static_cast<size_t>(number)] = b;
            number = -1;
            break;
        default: break;
        }
    }
    return false;
}

bool ZNBReader::InsertOldNodeBlocks(FONT& font)
{
    int64_t added = 0;
    // From the last reference on, so that earlier insertion places hold.
    for (auto r = oldReferences_.rbegin(); r != oldReferences_.rend(); ++r) {
        if (r->glyph >= font.glyphs.size() || font.glyphs[r->glyph] == nullptr ||
            static_cast<size_t>(r->number) >= oldNodeBlocks_.size() || oldNodeBlocks_[static_cast<size_t>(r->number)].empty())
            return false; // a block the file does not hold
        GLYPH& g = *font.glyphs[r->glyph];
        GLYPH block(1);
        if (!AppendOldNodes(block, oldNodeBlocks_[static_cast<size_t>(r->number)]))
            return false; // blocks do not refer to blocks
        block.OffsetNodes(0, SPOINT{r->dx, r->dy}, 0, block.count - 1);
        added += block.used;
        if (added > kMaxReferencedBytes || static_cast<int64_t>(g.used) + block.used > kContourMaxBytes)
            return false;
        const int32_t before = g.count;
        g.InsertNodesFrom(&block, std::min(r->node, g.count), 0, block.count);
        if (g.count != before + block.count)
            return false;
    }
    return true;
}

int32_t ZNBReader::ReadOldFont(FONT*& font, int32_t)
{
    if (font == nullptr)
        font = new FONT(1);
    zonesRead_ = false;
    extraSlotNames_.clear();
    oldNodeBlocks_.clear();
    oldReferences_.clear();
    uint16_t k = 0;
    uint32_t n = 0;
    if (!CheckOldHeader() || !ReadRecordHeader(k, n) || k != kFileStart || n != 0 || !ReadRecordHeader(k, n) ||
        k != kFontStart || n != 0)
        return 0;
    std::vector<int32_t> numbers; // glyph number of each glyph read
    std::vector<uint8_t> b;
    // Skips the records of a block this reader does not take in.
    auto skipBlock = [&](uint16_t end) {
        uint16_t key = 0;
        uint32_t length = 0;
        while (ReadRecordHeader(key, length)) {
            if (!SkipRecord(length))
                return false;
            if (key == end)
                return true;
            if (key == kFileEnd)
                return false;
        }
        return false;
    };
    struct Kerning
    {
        int32_t left, right, value;
    };
    std::vector<Kerning> kerning;
    while (ReadRecordHeader(k, n) && k != kFileEnd && k != kFontEnd) {
        bool ok = true;
        switch (k) {
        case kFontInfo:
            ok = SkipRecord(n) && ReadFontInfo(*font);
            std::swap(font->info.notice, font->info.copyright);
            break;
        case kEncodings: ok = SkipRecord(n) && ReadEncodings(*font, true); break;
        case kOldGlyphs: {
            ok = SkipRecord(n);
            while (ok && ReadRecordHeader(k, n) && k != kOldGlyphs + 256) {
                ok = k == kOldGlyph && SkipRecord(n) && ReadOldGlyph(*font, numbers);
            }
            ok = ok && k == kOldGlyphs + 256 && SkipRecord(n);
            break;
        }
        case kOldNodeBlocks: ok = SkipRecord(n) && ReadOldNodeBlocks(); break;
        case kOldKerning:
            ok = ReadPayload(n, b) && b.size() == 6;
            if (ok)
                kerning.push_back({static_cast<uint16_t>(S16(b.data())), static_cast<uint16_t>(S16(b.data() + 2)), S16(b.data() + 4)});
            break;
        default:
            if (k >= kOldHinting && k <= kOldHinting + 3)
                ok = SkipRecord(n) && skipBlock(static_cast<uint16_t>(k + 256));
            else
                ok = SkipRecord(n);
            break;
        }
        if (!ok || !IsOk())
            return 0;
    }
    if (!IsOk() || !InsertOldNodeBlocks(*font))
        return 0;
    // Glyph numbers to indexes.
    std::vector<int32_t> indexOf(kOldGlyphNumbers, -1);
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] >= 0 && numbers[i] < kOldGlyphNumbers)
            indexOf[static_cast<size_t>(numbers[i])] = static_cast<int32_t>(i);
    auto index = [&](int32_t number) { return number >= 0 && number < kOldGlyphNumbers ? indexOf[static_cast<size_t>(number)] : -1; };
    for (size_t i = 0; i < numbers.size(); ++i) {
        GLYPH* g = font->glyphs[i];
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
        if (g->components != nullptr)
            for (COMPONENT& c : *g->components)
                c.glyph = index(c.glyph);
    }
    for (const Kerning& pair : kerning) {
        const int32_t left = index(pair.left), right = index(pair.right);
        if (left >= 0 && right >= 0)
            font->glyphs[static_cast<size_t>(left)]->SetKeyedValue(right, static_cast<int16_t>(-pair.value), 0, false, nullptr);
    }
    // The TrueType ascender and descender follow master 0, and the small
    // vertical value is 7.5% of the height between them.
    if (const MASTERVALUES* m0 = font->GetMasterHinting(0)) {
        auto to16 = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
        font->tt.ascender = to16(m0->ascender);
        font->tt.descender = to16(m0->descender);
        const double gap = 0.075 * (static_cast<double>(m0->ascender) - m0->descender);
        font->tt.smallVertical = to16(static_cast<int64_t>(std::ceil(gap - 0.5)));
    }
    font->tt.unitsPerEm = 1000;
    font->info.UpdateStyleFlags();
    FinishFont(*font);
    return IsOk() ? 1 : 0;
}
