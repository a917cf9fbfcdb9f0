// Glyph set streams: glyph entries and the plain set stream.
#include "outline/engine/GLYPHSET.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GlyphStreamParts.h"

GLYPH* CopyGlyph(const GLYPH& source)
{
    return new GLYPH(&source);
}

// The two lists run in parallel, one value per glyph, and must be changed together.
void GLYPHSET::DeleteGlyphs()
{
    glyphs.clear();
    values.clear();
}

void GLYPHSET::AddCopy(const GLYPH& glyph, int32_t value)
{
    GLYPH* g = CopyGlyph(glyph);
    if (g == nullptr)
        return;
    glyphs.emplace_back(g);
    values.push_back(value);
}

// The order of the parts is the format: ReadEntry takes them in exactly this sequence, and
// optional parts are announced by a byte of 1 or 0.
void GLYPHSET::WriteEntry(BYTESTREAM& s, int32_t position) const
{
    const GLYPH& g = *glyphs[static_cast<size_t>(position)];
    s.PutInt(values[static_cast<size_t>(position)]);
    g.Write(s);
    if (g.hints != nullptr && g.HasParts(768)) {
        s.PutByte(1);
        g.hints->Write(s);
        g.hints->WriteNodePairs(s); // the record keeps no node pairs
    } else {
        s.PutByte(0);
    }
    g.WriteSecondLayerPart(s);
    const int32_t codes = g.GetUnicodeCount();
    s.PutByte(codes);
    for (int32_t i = 0; i < codes; ++i)
        s.PutInt(g.GetUnicode(i));
    s.PutInt(g.mark);
    PutBlock(s, g.storedBlocks[0]);
    PutText(s, g.text2);
    PutText(s, g.text3);
    WriteAnchorPart(s, g.anchors, g.masters);
    if (g.HasParts(64)) {
        s.PutByte(1);
        g.WriteImage(s);
    } else {
        s.PutByte(0);
    }
    s.PutInt(static_cast<int32_t>(g.flags));
    g.imageList.Write(s);
    PutHintingBytes(s, g);
    PutHintingData(s, g);
    // The word and the triple block, which no part above carries.
    s.PutInt(g.word);
    PutBlock(s, g.storedBlocks[1]);
}

// Gives the caller a new glyph to own, or null when a part fails; value is set in either case.
GLYPH* GLYPHSET::ReadEntry(BYTESTREAM& s, int32_t& value)
{
    value = s.GetInt();
    // Frees the half-read glyph on every early return below.
    std::unique_ptr<GLYPH> g(new GLYPH(1));
    if (g->Read(s) == 0)
        return nullptr;
    if (s.GetByte() != 0) {
        // Needs the masters count that the glyph's own Read has just set, because the hint data
        // does not carry one.
        auto* h = new GLYPHHINTS(g->masters);
        if (!h->Read(s) || !h->ReadNodePairs(s)) {
            delete h;
            return nullptr;
        }
        // The old hints are replaced only after the new ones have been read whole.
        delete g->hints;
        g->hints = h;
    }
    if (!g->ReadSecondLayerPart(s))
        return nullptr;
    const int32_t codes = s.GetByte();
    // Each code takes at least one byte, so a larger count cannot be genuine.
    if (codes > s.Remaining())
        return nullptr;
    // Makes the entry's code list replace whatever codes the glyph already has.
    g->ClearUnicodes();
    for (int32_t i = 0; i < codes; ++i)
        g->AddUnicode(s.GetInt());
    g->mark = static_cast<int16_t>(s.GetInt());
    if (!GetBlock(s, g->storedBlocks[0]) || !GetText(s, g->text2) || !GetText(s, g->text3))
        return nullptr;
    if (!ReadAnchorPart(s, g->anchors))
        return nullptr;
    if (s.GetByte() != 0 && g->ReadImage(s) == 0)
        return nullptr;
    g->flags = static_cast<uint32_t>(s.GetInt());
    if (!g->imageList.Read(s))
        return nullptr;
    if (!GetHintingBytes(s, *g) || !GetHintingData(s, *g))
        return nullptr;
    // Reads past the end give zeros without moving: the entry is whole only
    // when its last part is still there.
    if (s.Remaining() <= 0)
        return nullptr;
    g->word = static_cast<int16_t>(s.GetInt());
    if (!GetBlock(s, g->storedBlocks[1]))
        return nullptr;
    return g.release();
}

std::vector<uint8_t> GLYPHSET::WritePlain(const int32_t callerValues[3]) const
{
    int64_t points = 0;
    for (const auto& g : glyphs)
        points += int64_t{g->masters} * g->count;
    BYTESTREAM s;
    // The starting size is four bytes per node and master, kept between 65535 and 1 << 30: 1000
    // points ask for 65535 bytes, 100000 points for 400000. It is only an estimate, as the stream
    // may grow.
    s.InitAlloc(static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(4 * points, 65535), 1 << 30)));
    s.growable = 1;
    s.PutInt(Count());
    // An empty set writes 1 here. ReadPlain skips this number, while ReadPlainHeader hands it to
    // its caller.
    s.PutInt(glyphs.empty() ? 1 : glyphs[0]->masters);
    for (int i = 0; i < 3; ++i)
        s.PutInt(callerValues[i]);
    for (int32_t i = 0; i < Count(); ++i)
        WriteEntry(s, i);
    // Copies only the bytes written, not the whole allocation.
    return std::vector<uint8_t>(s.start, s.start + s.Tell());
}

// Reads just the five leading integers, without touching a set. The outputs are filled even when
// the data is cut short, so they count only after a true answer; with no bytes they are left
// alone.
bool ReadPlainHeader(const uint8_t* bytes, int32_t length, int32_t& count, int32_t& masters, int32_t values[3])
{
    if (bytes == nullptr || length <= 0)
        return false;
    BYTESTREAM s;
    s.Attach(bytes, length);
    count = s.GetInt();
    masters = s.GetInt();
    for (int i = 0; i < 3; ++i)
        values[i] = s.GetInt();
    return s.IsPastEnd() == 0 && count >= 0;
}

bool GLYPHSET::ReadPlain(const uint8_t* bytes, int32_t length, int32_t callerValues[3])
{
    // Emptied before any check, so refused data leaves an empty set rather than the old glyphs.
    DeleteGlyphs();
    if (bytes == nullptr || length <= 0)
        return false;
    BYTESTREAM s;
    s.Attach(bytes, length);
    const int32_t n = s.GetInt();
    s.GetInt(); // the masters count of the first glyph
    for (int i = 0; i < 3; ++i)
        callerValues[i] = s.GetInt();
    // An entry takes more than 8 bytes.
    if (s.IsPastEnd() != 0 || n < 0 || static_cast<int64_t>(n) * 8 > s.Remaining())
        return false;
    for (int32_t i = 0; i < n && s.Remaining() > 0; ++i) {
        int32_t value = 0;
        GLYPH* g = ReadEntry(s, value);
        // A refused entry adds to neither list, which keeps them parallel. A true answer therefore
        // does not promise n glyphs; Count tells how many were read.
        if (g == nullptr)
            continue;
        glyphs.emplace_back(g);
        values.push_back(value);
    }
    return true;
}
