/*
 * Manages what a glyph owns besides its nodes, and turns the glyph into a tagged byte record and
 * back. Advances and master values live inside the glyph for one master and in heap arrays for
 * more, short names sit in an inline buffer, and a single code value is stored without a list; the
 * freeing code has to tell these forms apart. Teardown goes through DeleteOwned, after which
 * FreeParts clears the pointers and Reset restores the starting values. Read begins with Clear and
 * relies on the part order Write uses, since the nodes set the master count that sizes the other
 * parts.
 */
#include "outline/engine/GLYPH.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Errors.h"
#include "core/SlotPool.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/TTGLYPHDATA.h"


namespace {

// These bytes open the record. Read compares them before it clears anything, so foreign data
// leaves the glyph as it was.
constexpr uint8_t kSignature[4] = {1, 9, 7, 1};

// Glyph record tags.
constexpr uint8_t kTagName = 1;
constexpr uint8_t kTagMetrics = 2;
constexpr uint8_t kTagHints = 3;
constexpr uint8_t kTagGuides = 4;
constexpr uint8_t kTagComponents = 5;
constexpr uint8_t kTagKeyed = 6;
constexpr uint8_t kTagNodes = 8;
constexpr uint8_t kTagTrueType = 9;
constexpr uint8_t kTagHinting = 10;
constexpr uint8_t kTagEnd = 15;

// Node kinds of the record, by code.
constexpr uint8_t kKindOfCode[6] = {NODE_MOVE, NODE_LINE, 0x00, NODE_CURVE, NODE_QCURVE, 0x51};

// The position in kKindOfCode is what the record stores, so the order of that table is part of the
// format. Kinds outside it give -1.
int32_t CodeOfKind(uint8_t kind)
{
    for (int32_t c = 0; c < 6; ++c)
        if (kKindOfCode[c] == kind)
            return c;
    return -1;
}

void PutDouble(BYTESTREAM& stream, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    uint8_t b[8];
    // Low byte first whatever the host's order: 1.0, with the bits 0x3FF0000000000000, is written
    // as six zero bytes, then F0 and 3F.
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(bits >> (8 * i));
    stream.PutBytes(b, 8);
}

double GetDouble(BYTESTREAM& stream)
{
    uint8_t b[8];
    stream.GetBytes(b, 8);
    uint64_t bits = 0;
    // Starts at the last byte, the highest one, so each shift makes room for the next lower byte.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// What the glyph owns through its pointers, freed; the pointers are left as they are.
void DeleteOwned(GLYPH& g)
{
    // The pointer may name storage inside the glyph itself, which must not reach free.
    if (g.advances != &g.inlineAdvance)
        std::free(g.advances);
    if (g.masterValues != &g.inlineMasterValue)
        std::free(g.masterValues);
    delete g.hints;
    delete g.guides;
    delete g.components;
    delete g.anchors;
    delete g.keyedValues;
    delete g.ttData;
    delete g.secondLayer;
    delete g.instanceCache;
    // A null name also takes this branch, where free does nothing.
    if (g.name != g.nameBuffer)
        std::free(g.name);
    if (g.hintingBytes != nullptr)
        std::free(g.hintingBytes);
    if (g.unicodeList != nullptr)
        std::free(g.unicodeList);
}

} // namespace

PM_SLOT_POOL_OPERATORS(GLYPH)

GLYPH::GLYPH(int32_t masterCount) : CONTOUR(masterCount)
{
    // The members start as Reset leaves them; only more masters need arrays.
    if (masters > 1)
        AllocateMasterArrays();
}

// The parts follow the node buffer: a glyph that doesn't own its buffer leaves its parts unfreed
// too.
GLYPH::~GLYPH()
{
    FreeDrag();
    // Its fields need no resetting, and its members (the node buffer, image,
    // lists and texts) free themselves.
    if (ownsBuffer)
        DeleteOwned(*this);
}

// Overwrites the owning pointers without freeing them, so the glyph must own nothing at this
// point; Clear calls FreeParts first for that reason. A count below 1 is taken as 1.
void GLYPH::Reset(int32_t masterCount)
{
    masters = masterCount < 1 ? 1 : masterCount;
    // Scales with the masters, since each point is stored once per master: 2 masters give 72.
    // ReadNodes uses the same formula.
    growStep = masters * 32 + 8;
    flags = 0xC0000004;
    changed = 0;
    undoKind = 0;
    layersSwapped = 0;
    secondLayer = nullptr;
    secondAdvances[0] = GLYPHADVANCE{kUnsetAdvance, 0};
    word = 0;
    accumulatedShift = SPOINT{};
    name = nullptr;
    hints = nullptr;
    guides = nullptr;
    components = nullptr;
    anchors = nullptr;
    keyedValues = nullptr;
    ttData = nullptr;
    hintingBytes = nullptr;
    hintingSize = 0;
    instanceCache = nullptr;
    cachedBox = SRECT{};
    ClearSelection();
    unicode = 0;
    unicodeList = nullptr;
    nameAgrees = 1;
    inlineAdvance = GLYPHADVANCE{};
    inlineMasterValue = 0;
    // Both must point at the inline storage before AllocateMasterArrays runs, because it frees
    // whatever else it finds there.
    advances = &inlineAdvance;
    masterValues = &inlineMasterValue;
    if (masters > 1)
        AllocateMasterArrays();
}

// Sizes both arrays for the current master count. Old heap values are dropped, not carried over,
// and new arrays start at zero; with one master the inline fields are used again.
void GLYPH::AllocateMasterArrays()
{
    if (advances != &inlineAdvance)
        std::free(advances);
    if (masterValues != &inlineMasterValue)
        std::free(masterValues);
    advances = &inlineAdvance;
    masterValues = &inlineMasterValue;
    if (masters <= 1)
        return;
    auto* a = static_cast<GLYPHADVANCE*>(std::calloc(static_cast<size_t>(masters), sizeof(GLYPHADVANCE)));
    auto* v = static_cast<int16_t*>(std::calloc(static_cast<size_t>(masters), sizeof(int16_t)));
    // Takes both arrays or neither. The pointers still name the inline storage here, so later
    // cleanup finds nothing to free twice.
    if (a == nullptr || v == nullptr) {
        std::free(a);
        std::free(v);
        ThrowArrayGrow();
    }
    advances = a;
    masterValues = v;
}

// Frees the parts and clears their pointers, so a later DeleteOwned has nothing left to free. It
// leaves unicode alone, and without its list a count there would read as a code value; Clear lets
// Reset zero it.
void GLYPH::FreeParts()
{
    FreeDrag();
    DeleteOwned(*this);
    advances = &inlineAdvance;
    masterValues = &inlineMasterValue;
    hints = nullptr;
    guides = nullptr;
    components = nullptr;
    anchors = nullptr;
    keyedValues = nullptr;
    ttData = nullptr;
    secondLayer = nullptr;
    instanceCache = nullptr;
    name = nullptr;
    hintingBytes = nullptr;
    hintingSize = 0;
    unicodeList = nullptr;
    keys.clear();
    classKeys.clear();
    scratch.clear();
    imageList.Clear();
    text2.clear();
    text3.clear();
    marks.Clear();
    preview.Free();
    preview.size = 0;
    storedBlocks = {};
    CONTOUR::Free();
}

void GLYPH::Clear()
{
    FreeParts();
    Reset(1);
}

// Names of up to 15 characters go into nameBuffer with their terminator, 16 bytes in all; longer
// ones get their own allocation. A null text removes the name.
int32_t GLYPH::SetName(const char* text, int32_t refresh)
{
    if (text == name && text != nullptr)
        return 0; // the glyph's own name
    // The text may point inside the current name: the new one is copied
    // before the old one goes.
    char* const old = name != nameBuffer ? name : nullptr;
    if (text == nullptr) {
        name = nullptr;
    } else if (const size_t len = std::strlen(text); len > 15) {
        auto* copy = static_cast<char*>(std::malloc(len + 1));
        if (copy == nullptr) {
            // The old name goes even on failure, which leaves the glyph unnamed rather than
            // pointing at freed memory.
            std::free(old);
            name = nullptr;
            ThrowArrayGrow();
        }
        std::memcpy(copy, text, len + 1);
        name = copy;
    } else {
        // The text may be the tail of the name already in this buffer, as when "A.alt" is cut to
        // "alt", so the copy has to allow overlap.
        std::memmove(nameBuffer, text, len + 1);
        name = nameBuffer;
    }
    if (old != nullptr)
        std::free(old);
    // With refresh 0, nameAgrees keeps its earlier result until a later update.
    if (refresh)
        UpdateNameAgreement();
    return 0;
}

GlyphNameUnicodesLookup GlyphNameUnicodes = nullptr;

// Sets nameAgrees to 0 when the name has known code values and the glyph carries one that isn't
// among them. If the name gives only 0x41, a glyph with 0x41 and 0xE001 agrees, but one with 0x41
// and 0x42 doesn't.
void GLYPH::UpdateNameAgreement()
{
    // Without a name, or a name the name table gives no values, every value agrees.
    nameAgrees = 1;
    if (name == nullptr || GlyphNameUnicodes == nullptr)
        return;
    std::vector<int32_t> values;
    if (GlyphNameUnicodes(name, values) <= 0 || values.empty())
        return;
    const int32_t count = GetUnicodeCount();
    // The name promises a code value and the glyph has none, which counts as a disagreement.
    if (count == 0) {
        nameAgrees = 0;
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t u = GetUnicode(i);
        if (u >= 0xE000 && u <= 0xEFFF)
            continue; // private-use values never contradict a name
        if (std::find(values.begin(), values.end(), u) == values.end()) {
            nameAgrees = 0;
            return;
        }
    }
}

// The field unicode has two meanings: with a list it is the number of entries, without one it is
// the single value itself, 0 for none. 0xFFFF reports that there is no value, and i matters only
// when a list exists.
int32_t GLYPH::GetUnicode(int32_t i) const
{
    if (unicodeList != nullptr)
        return i >= 0 && i < unicode ? unicodeList[i] : 0xFFFF;
    return unicode != 0 ? unicode : 0xFFFF;
}

int32_t GLYPH::GetUnicodeCount() const
{
    if (unicodeList != nullptr)
        return unicode;
    return unicode != 0 ? 1 : 0;
}

int32_t GLYPH::FindUnicode(int32_t u) const
{
    if (unicodeList != nullptr) {
        for (int32_t i = 0; i < unicode; ++i)
            if (unicodeList[i] == u)
                return i;
        return -1;
    }
    // A single 0 means no value, so a search for 0 can succeed only in a list.
    return unicode != 0 && u == unicode ? 0 : -1;
}

// Returns 1 only if the value was added; -1, a duplicate, a full list or a failed allocation gives
// 0. Adding 0x41 to an empty glyph just sets unicode to 0x41. Adding 0x61 then builds the list
// {0x41, 0x61} and makes unicode the count 2.
int32_t GLYPH::AddUnicode(int32_t u)
{
    if (u == -1 || FindUnicode(u) >= 0)
        return 0;
    if (unicodeList == nullptr) {
        if (u != 0 && unicode == 0) {
            unicode = u;
            UpdateNameAgreement();
            return 1;
        }
        // Allocated at full capacity once, so later additions never move it. A lone 0 also needs a
        // list, as unicode 0 would mean no value.
        int32_t* list = static_cast<int32_t*>(std::calloc(kMaxUnicodes, sizeof(int32_t)));
        if (list == nullptr)
            return 0;
        int32_t n = 0;
        if (unicode != 0)
            list[n++] = unicode;
        list[n++] = u;
        unicodeList = list;
        // From here on unicode is the count. The old value had to be stored in the list before
        // this line overwrites it.
        unicode = n;
    } else {
        if (unicode >= kMaxUnicodes)
            return 0;
        unicodeList[unicode++] = u;
    }
    UpdateNameAgreement();
    return 1;
}

// Without a list i is ignored, and a u of 0 removes the glyph's value.
int32_t GLYPH::SetUnicode(int32_t u, int32_t i)
{
    if (u == -1)
        return 0;
    if (unicodeList != nullptr) {
        if (i >= 0 && i < unicode)
            unicodeList[i] = u;
    } else {
        unicode = u;
    }
    UpdateNameAgreement();
    return 1;
}

int32_t GLYPH::RemoveUnicode(int32_t i)
{
    if (unicodeList != nullptr) {
        if (i < 0 || i >= unicode)
            return 0;
        if (unicode == 2 && unicodeList[i] != 0) {
            // 1 - i is the index of the entry that stays. It is saved before the list is freed,
            // then becomes the single value.
            int32_t other = unicodeList[1 - i];
            std::free(unicodeList);
            unicodeList = nullptr;
            unicode = other;
        } else {
            // Closes the gap and keeps the order: removing entry 1 of 4 moves two entries down.
            std::memmove(unicodeList + i, unicodeList + i + 1, sizeof(int32_t) * static_cast<size_t>(unicode - i - 1));
            --unicode;
        }
    } else {
        if (unicode == 0)
            return 0;
        unicode = 0;
    }
    UpdateNameAgreement();
    return 1;
}

void GLYPH::ClearUnicodes()
{
    unicode = 0;
    std::free(unicodeList);
    unicodeList = nullptr;
}

void GLYPH::CopyUnicodesFrom(const GLYPH* other)
{
    if (other == nullptr || other == this)
        return;
    if (other->unicodeList != nullptr) {
        if (unicodeList == nullptr) {
            unicodeList = static_cast<int32_t*>(std::calloc(kMaxUnicodes, sizeof(int32_t)));
            if (unicodeList == nullptr)
                ThrowArrayGrow();
        }
        // Lists are allocated with kMaxUnicodes entries, so the whole block can be copied and an
        // existing list reused whatever its count.
        std::memcpy(unicodeList, other->unicodeList, kMaxUnicodes * sizeof(int32_t));
    } else {
        std::free(unicodeList);
        unicodeList = nullptr;
    }
    // Copied after the list is settled, so that its meaning, count or value, matches the form just
    // taken over.
    unicode = other->unicode;
    UpdateNameAgreement();
}

GLYPHADVANCE GLYPH::GetAdvance(int32_t master) const
{
    // An unknown master falls back to the first, which exists even in a glyph without extra
    // arrays.
    if (master < 0 || master >= masters)
        master = 0;
    return advances[master];
}

// Returns the row of the key, or -1. Row r starts at r * masters in keyedValues, so with 3 masters
// row 2 covers entries 6 to 8.
int32_t GLYPH::FindKeyedValue(int32_t key) const
{
    if (keyedValues == nullptr)
        return -1;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t GLYPH::HasParts(uint32_t mask) const
{
    bool hasComponents = components != nullptr && !components->empty();
    // This value is compared as a whole, not as a bit to combine. It asks for components or nodes,
    // and when the layers are swapped the second layer is examined instead of the glyph's own
    // count.
    if (mask == 0x4000)
        return hasComponents || (layersSwapped != 0 ? HasSecondLayerNodes() : count > 0) ? 1 : 0;
    if ((mask & 0x1) && count > 0)
        return 1;
    if ((mask & 0x40) && !image.IsEmpty())
        return 1;
    if ((mask & 0x20) && hasComponents)
        return 1;
    if (mask & 0x80)
        return HasSecondLayerNodes();
    if (hints != nullptr) {
        if ((mask & 0x2) && !hints->horizontal.empty())
            return 1;
        if ((mask & 0x4) && !hints->vertical.empty())
            return 1;
        if ((mask & 0x100) && !hints->horizontalPairs.empty())
            return 1;
        if ((mask & 0x200) && !hints->verticalPairs.empty())
            return 1;
    }
    if (guides != nullptr) {
        if ((mask & 0x8) && !guides->horizontal.empty())
            return 1;
        if ((mask & 0x10) && !guides->vertical.empty())
            return 1;
    }
    if ((mask & 0x1000) && hintingBytes != nullptr && hintingSize > 0)
        return 1;
    if ((mask & 0x2000) && ttData != nullptr)
        return 1;
    return 0;
}

int32_t GLYPH::FreeImage()
{
    if (image.IsEmpty())
        return 0;
    image.Free();
    imageBox.Reset();
    return 1;
}

// Stores each point as the difference from the previous one of the same master, starting from (0,
// 0) and running on across nodes. The points (100, 50) and (120, 50) become 100, 50, 20, 0.
void GLYPH::WriteNodes(const CONTOUR& contour, BYTESTREAM& stream)
{
    int32_t m = contour.masters;
    stream.PutInt(m);
    // ReadNodes allocates its buffer from this size and refuses nodes that would exceed it.
    stream.PutInt(contour.used);
    stream.PutInt(contour.count);
    std::vector<SPOINT> running(static_cast<size_t>(m));
    const uint8_t* n = contour.GetNode(0);
    for (int32_t i = 0; i < contour.count && n != nullptr; ++i, n += Node::Size(n, m)) {
        int32_t code = CodeOfKind(n[0]);
        if (code < 0)
            code = 2; // an unknown kind is stored as an empty node
        // The low half holds the kind's code and the high half the node's upper flag bits; the
        // lower four flag bits are not stored.
        stream.PutByte(code | (n[1] & 0xF0));
        // An empty node writes no points and leaves running alone, so the next difference is taken
        // from the last point that was written.
        int32_t pts = code == 2 ? 0 : Node::Points(n);
        for (int32_t j = 0; j < pts; ++j)
            for (int32_t k = 0; k < m; ++k) {
                SPOINT p = Node::GetPoint(n, m, j, k);
                SPOINT& r = running[static_cast<size_t>(k)];
                stream.PutInt(p.x - r.x);
                stream.PutInt(p.y - r.y);
                r = p;
            }
    }
}

// Replaces the contour's nodes and returns 0 on bad data. The new buffer stays local until every
// node has been read, so a failure frees it and leaves the contour empty.
int32_t GLYPH::ReadNodes(CONTOUR& contour, BYTESTREAM& stream)
{
    contour.Free();
    int32_t m = stream.GetInt();
    int32_t size = stream.GetInt();
    int32_t n = stream.GetInt();
    // Each node takes at least its code byte; no outline has more masters
    // than the engine's node buffers hold.
    if (m < 1 || m > MAXMASTERS || size < 0 || size > kContourMaxBytes ||
        n < 0 || n > stream.Remaining())
        return 0;
    contour.masters = m;
    contour.growStep = m * 32 + 8;
    // No nodes is a valid, empty outline that keeps the master count just set. Nodes with a
    // declared size of 0 are an error.
    if (size == 0 || n == 0)
        return n == 0 ? 1 : 0;
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (buffer == nullptr)
        ThrowArrayGrow();
    // Unsigned 16-bit sums wrap, which undoes differences too large for a signed word. From -30000
    // to 30000 the record holds 60000; 35536 + 60000 wraps to 30000.
    std::vector<uint16_t> running(static_cast<size_t>(m) * 2);
    int32_t used = 0;
    uint8_t* last = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t code = stream.GetByte();
        if ((code & 0x0F) > 5) {
            std::free(buffer);
            return 0; // kinds 6 to 15 are not defined
        }
        uint8_t kind = kKindOfCode[code & 0x0F];
        int32_t nodeSize = Node::SizeFor(kind, m);
        // Added in 64 bits so that the sum can't overflow before the comparison.
        if (static_cast<int64_t>(used) + nodeSize > size) {
            std::free(buffer);
            return 0; // nodes beyond the declared buffer size
        }
        uint8_t* node = buffer + used;
        node[0] = kind;
        node[1] = static_cast<uint8_t>(code & 0xF0);
        // The low half of a kind is its number of points.
        for (int32_t j = 0; j < (kind & 0x0F); ++j)
            for (int32_t k = 0; k < m; ++k) {
                uint16_t& rx = running[static_cast<size_t>(k) * 2];
                uint16_t& ry = running[static_cast<size_t>(k) * 2 + 1];
                rx = static_cast<uint16_t>(rx + static_cast<uint32_t>(stream.GetInt()));
                ry = static_cast<uint16_t>(ry + static_cast<uint32_t>(stream.GetInt()));
                Node::SetPoint(node, m, j, k, SPOINT{static_cast<int16_t>(rx), static_cast<int16_t>(ry)});
            }
        last = node;
        used += nodeSize;
    }
    contour.buffer = buffer;
    contour.capacity = size;
    contour.used = used;
    contour.count = n;
    contour.lastNode = last;
    // An index built for the earlier nodes would point into the freed buffer.
    contour.indexValid = 0;
    return 1;
}

// Code values are not written, and Read clears them, so a caller that needs them has to store them
// elsewhere.
int32_t GLYPH::Write(BYTESTREAM& stream) const
{
    stream.PutBytes(kSignature, 4);
    stream.PutByte(kTagName);
    stream.PutString(name);
    // The nodes come before the parts below because reading them sets the master count and renews
    // the advances; metrics placed earlier would be lost with several masters.
    stream.PutByte(kTagNodes);
    WriteNodes(*this, stream);
    stream.PutByte(kTagMetrics);
    for (int32_t k = 0; k < masters; ++k) {
        stream.PutInt(advances[k].x);
        stream.PutInt(advances[k].y);
    }
    if (hints != nullptr) {
        stream.PutByte(kTagHints);
        hints->Write(stream);
    }
    if (guides != nullptr) {
        stream.PutByte(kTagGuides);
        guides->Write(stream);
    }
    if (components != nullptr && !components->empty()) {
        stream.PutByte(kTagComponents);
        stream.PutInt(static_cast<int32_t>(components->size()));
        for (const COMPONENT& c : *components) {
            stream.PutInt(c.glyph);
            for (int32_t k = 0; k < masters; ++k) {
                // The record holds no master count per component, so missing masters are padded
                // with defaults to keep the length Read expects.
                COMPONENTMASTER cm = k < static_cast<int32_t>(c.masters.size()) ? c.masters[static_cast<size_t>(k)]
                                                                                   : COMPONENTMASTER{};
                stream.PutInt(cm.dx);
                stream.PutInt(cm.dy);
                PutDouble(stream, cm.sx);
                PutDouble(stream, cm.sy);
            }
        }
    }
    if (keyedValues != nullptr && !keys.empty()) {
        stream.PutByte(kTagKeyed);
        stream.PutInt(static_cast<int32_t>(keys.size()));
        // Each row is the key followed by one value per master, the same layout as in keyedValues.
        for (size_t r = 0; r < keys.size(); ++r) {
            stream.PutInt(keys[r]);
            for (int32_t k = 0; k < masters; ++k)
                stream.PutInt((*keyedValues)[r * static_cast<size_t>(masters) + static_cast<size_t>(k)]);
        }
    }
    if (ttData != nullptr) {
        stream.PutByte(kTagTrueType);
        ttData->Write(stream);
    }
    if (hintingBytes != nullptr) {
        stream.PutByte(kTagHinting);
        stream.PutInt(hintingSize);
        stream.PutBytes(hintingBytes, hintingSize);
    }
    stream.PutByte(kTagEnd);
    // Checked once at the end: a position beyond the stream's size means the record didn't fit.
    return stream.Tell() <= stream.size ? 1 : 0;
}

// After the signature matches, the old content is gone: any failure leaves an empty glyph with one
// master. Parts are taken by tag until the end tag or a tag not known here.
int32_t GLYPH::Read(BYTESTREAM& stream)
{
    uint8_t sig[4];
    for (uint8_t& b : sig)
        b = stream.GetByte();
    if (std::memcmp(sig, kSignature, 4) != 0)
        return 0;
    Clear();
    bool bad = false;
    while (!bad) {
        uint8_t tag = stream.GetByte();
        if (tag == kTagName) {
            int32_t len = stream.GetInt();
            if (len < 0 || len > stream.Remaining()) {
                bad = true;
                break;
            }
            // The extra zero byte ends the text, which SetName measures with strlen.
            std::vector<char> text(static_cast<size_t>(len) + 1, 0);
            stream.GetBytes(text.data(), len);
            SetName(text.data(), 1); // a length of 0 gives an empty name
        } else if (tag == kTagNodes) {
            int32_t before = masters;
            if (!ReadNodes(*this, stream)) {
                bad = true;
                break;
            }
            // Parts read before the nodes hold the earlier masters count.
            if (masters != before && (hints != nullptr || guides != nullptr || components != nullptr ||
                                      keyedValues != nullptr)) {
                bad = true;
                break;
            }
            // The nodes may have changed the master count, so the arrays are sized again before
            // metrics are stored in them.
            AllocateMasterArrays();
        } else if (tag == kTagMetrics) {
            for (int32_t k = 0; k < masters; ++k) {
                advances[k].x = static_cast<int16_t>(stream.GetInt());
                advances[k].y = static_cast<int16_t>(stream.GetInt());
            }
        } else if (tag == kTagHints) {
            delete hints;
            hints = new GLYPHHINTS(masters);
            if (!hints->Read(stream))
                bad = true;
        } else if (tag == kTagGuides) {
            delete guides;
            guides = new HINTDATA(masters);
            if (!guides->Read(stream))
                bad = true;
        } else if (tag == kTagComponents) {
            if (components == nullptr)
                components = new std::vector<COMPONENT>();
            int32_t n = stream.GetInt();
            // A component takes at least its index and 18 bytes per master.
            if (n < 0 || static_cast<int64_t>(n) * (1 + 18 * static_cast<int64_t>(masters)) > stream.Remaining()) {
                bad = true;
                break;
            }
            for (int32_t i = 0; i < n; ++i) {
                COMPONENT c;
                c.glyph = stream.GetInt();
                c.masters.resize(static_cast<size_t>(masters));
                for (COMPONENTMASTER& cm : c.masters) {
                    cm.dx = static_cast<int16_t>(stream.GetInt());
                    cm.dy = static_cast<int16_t>(stream.GetInt());
                    cm.sx = GetDouble(stream);
                    cm.sy = GetDouble(stream);
                }
                // A second components part adds to the first, unlike hints and guides, which are
                // replaced.
                components->push_back(std::move(c));
            }
        } else if (tag == kTagKeyed) {
            if (keyedValues == nullptr)
                keyedValues = new std::vector<int16_t>();
            int32_t rows = stream.GetInt();
            // A row takes at least one byte for its key and one for each master's value, so an
            // impossible count is refused before the loop.
            if (rows < 0 || static_cast<int64_t>(rows) * (1 + masters) > stream.Remaining()) {
                bad = true;
                break;
            }
            for (int32_t r = 0; r < rows; ++r) {
                int32_t key = stream.GetInt();
                bool isNew = FindKeyedValue(key) < 0;
                // The row is read even for a key already present, to bring the stream to the next
                // one; the first row of a key wins.
                std::vector<int16_t> row(static_cast<size_t>(masters));
                for (int16_t& v : row)
                    v = static_cast<int16_t>(stream.GetInt());
                if (isNew) {
                    keys.push_back(key);
                    keyedValues->insert(keyedValues->end(), row.begin(), row.end());
                }
            }
        } else if (tag == kTagTrueType) {
            if (ttData == nullptr)
                ttData = new TTGLYPHDATA();
            if (!ttData->Read(stream))
                bad = true;
        } else if (tag == kTagHinting) {
            int32_t size = stream.GetInt();
            // A negative size ends the reading and keeps the parts read so far.
            if (size < 0)
                break;
            if (size > stream.Remaining()) {
                bad = true;
                break;
            }
            // A repeated part replaces the bytes, sized for the new length.
            std::free(hintingBytes);
            // malloc(0) may return null, which the next check would take for a failed allocation,
            // so an empty part asks for one byte.
            hintingBytes = static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
            if (hintingBytes == nullptr)
                ThrowArrayGrow();
            stream.GetBytes(hintingBytes, size);
            hintingSize = size;
        } else {
            break; // the end tag, any other tag or the end of the data
        }
    }
    if (bad) {
        Clear();
        return 0;
    }
    return 1;
}

// Returns 0 without writing anything if there is no image. The stream carries no mark for that, so
// the caller has to remember the result.
int32_t GLYPH::WriteImage(BYTESTREAM& stream) const
{
    if (image.width == 0 || image.height == 0 || image.data == nullptr)
        return 0;
    stream.PutInt(imageBox.xMin);
    stream.PutInt(imageBox.yMin);
    stream.PutInt(imageBox.xMax);
    stream.PutInt(imageBox.yMax);
    image.Write(stream);
    return 1;
}

// Reads the box first, in the order WriteImage stores it. If the image fails, the box is reset so
// it doesn't describe a picture that isn't there.
int32_t GLYPH::ReadImage(BYTESTREAM& stream)
{
    imageBox.xMin = static_cast<int16_t>(stream.GetInt());
    imageBox.yMin = static_cast<int16_t>(stream.GetInt());
    imageBox.xMax = static_cast<int16_t>(stream.GetInt());
    imageBox.yMax = static_cast<int16_t>(stream.GetInt());
    if (!image.Read(stream)) {
        imageBox.Reset();
        return 0;
    }
    return 1;
}
