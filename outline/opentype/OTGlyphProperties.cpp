// What the layout leaves in the engine font itself: GDEF glyph classes,
// attachment points and ligature carets in the glyphs' anchor records, and
// the flags of the kerning classes.
#include <cstdio>
#include <memory>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/font/FONT.h"
#include "outline/font/FontClasses.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"

namespace {

// Attachment points and carets one GDEF may add; a hostile table that
// shares one long list among many glyphs stops there.
constexpr int64_t kMaxGlyphProperties = int64_t{1} << 18;

// Creates the record on first use, so glyphs for which nothing is stored keep a null pointer. Call
// it only when there is something to store.
GLYPHANCHORS& AnchorsOf(GLYPH& glyph)
{
    if (!glyph.anchors)
        glyph.anchors = new GLYPHANCHORS();
    return *glyph.anchors;
}

// Master 0's first point of node p; the glyph's components decomposed when
// the node is not among its own; (0, 0) when there is none.
SPOINT NodePoint(const GLYPH& glyph, int32_t p, const FONT& font)
{
    // Numbers past the glyph's own nodes fall through to the components below.
    if (p >= 0 && p < glyph.count)
        if (const uint8_t* node = glyph.GetNode(p))
            return Node::GetPoint(node, glyph.masters, 0, 0);
    if (glyph.HasParts(0x20)) {
        // Decomposing rewrites the outline, so it is done on a copy and the font's glyph keeps its
        // components. The point is returned by value, so it outlives the copy.
        std::unique_ptr<GLYPH> copy(CopyGlyph(glyph));
        if (!copy)
            return SPOINT{};
        copy->DecomposeComponents(GLYPHLIST(font.glyphs), 7);
        copy->error = 0;
        if (p >= 0 && p < copy->count)
            if (const uint8_t* node = copy->GetNode(p))
                return Node::GetPoint(node, copy->masters, 0, 0);
    }
    return SPOINT{};
}

} // namespace

// Parses the table into this object, then writes classes, attachment points and carets to the
// font's glyphs. Points and carets are appended to the records, so running it twice on a font adds
// them twice. An exception part way leaves in the glyphs what was stored until then.
void OT_DATA::StoreGDEFInGlyphs(const uint8_t* bytes, uint32_t length, FONT* font)
{
    if (!font)
        return;
    Init(bytes, length);
    // Glyph ids come from the table and may exceed the font's glyph count; such entries give null
    // and are skipped.
    auto glyphAt = [&](int32_t g) { return g >= 0 && g < font->GetGlyphCount() ? font->GetGlyph(g) : nullptr; };
    // Glyph classes: a record is made for a class other than 0.
    for (size_t i = 0; i < glyphClassDef.glyphs.size() && i < glyphClassDef.classes.size(); ++i)
        if (GLYPH* g = glyphAt(glyphClassDef.glyphs[i].glyphIndex))
            if (glyphClassDef.classes[i] != 0 || g->anchors)
                AnchorsOf(*g).glyphClass = int16_t(glyphClassDef.classes[i]);
    // One total for attachment points and carets together. It is raised by a whole list before
    // that list is read: with 1000 points shared by 300 glyphs, 262 glyphs bring it to 262000 and
    // the next one throws.
    int64_t added = 0;
    auto count = [&](uint32_t n) {
        added += n;
        if (added > kMaxGlyphProperties)
            throw OT_EXCEPTION{kOTErrCounts};
    };
    // The two list offsets of the GDEF header, counted from the start of the table; 0 means the
    // list is absent.
    const uint16_t attachList = ReadUShort(6);
    const uint16_t caretList = ReadUShort(8);
    if (attachList) {
        OT_COVERAGE coverage;
        // Read without font or data: only the glyph ids are needed here, so no engine glyph gets
        // named and no class is looked up.
        coverage.Read(*this, OTOffset(*this, attachList, ReadUShort(attachList)), nullptr, nullptr);
        const uint16_t glyphCount = ReadUShort(attachList + 2u);
        // Offsets and coverage run in parallel; when their counts disagree the shorter one ends
        // the loop.
        for (uint32_t i = 0; i < glyphCount && i < uint32_t(coverage.Count()); ++i) {
            GLYPH* g = glyphAt(coverage.glyphs[i].glyphIndex);
            if (!g)
                continue;
            // The offset array starts 4 bytes into the list, so glyph 3 has its entry at
            // attachList + 10. The offset found there counts from the list, not from the entry.
            const uint32_t at = OTOffset(*this, attachList, ReadUShort(attachList + 4u + 2u * i));
            const uint16_t points = ReadUShort(at);
            count(points);
            for (uint32_t k = 0; k < points; ++k) {
                const int32_t p = ReadUShort(at + 2u + 2u * k);
                SPOINT position{};
                // Two numbers past the last node have a meaning of their own. In a glyph of 12
                // nodes, 12 is the origin and keeps (0, 0), and 13 is the advance width on the
                // baseline.
                if (p == g->count + 1)
                    position = SPOINT::Make(g->advances[0].x, 0);
                else if (p != g->count)
                    position = NodePoint(*g, p, *font);
                ANCHOR anchor;
                char name[16];
                // The anchor's name carries the point number, so point 7 becomes "x7".
                std::snprintf(name, sizeof name, "x%d", p);
                anchor.SetName(name);
                anchor.x.value = position.x;
                anchor.y.value = position.y;
                anchor.positions[0] = LPOINT{position.x, position.y};
                AnchorsOf(*g).anchors.push_back(anchor);
            }
        }
    }
    if (caretList) {
        OT_COVERAGE coverage;
        coverage.Read(*this, OTOffset(*this, caretList, ReadUShort(caretList)), nullptr, nullptr);
        const uint16_t glyphCount = ReadUShort(caretList + 2u);
        for (uint32_t i = 0; i < glyphCount && i < uint32_t(coverage.Count()); ++i) {
            GLYPH* g = glyphAt(coverage.glyphs[i].glyphIndex);
            if (!g)
                continue;
            const uint32_t at = OTOffset(*this, caretList, ReadUShort(caretList + 4u + 2u * i));
            const uint16_t carets = ReadUShort(at);
            count(carets);
            for (uint32_t m = 0; m < carets; ++m) {
                // Caret offsets count from the glyph's own entry at at, whereas that entry's
                // offset counts from the caret list.
                const uint32_t value = OTOffset(*this, at, ReadUShort(at + 2u + 2u * m));
                DATABLOCK caret;
                // Reading the format at value also sets the position, so the reads without an
                // argument below take the field right after it.
                switch (ReadUShort(value)) {
                case 1:
                case 3: caret.value = int16_t(ReadUShort()); break;
                case 2: {
                    const uint16_t point = ReadUShort();
                    // The point number is kept in any case; a coordinate is added only when the
                    // point is one of the glyph's own nodes.
                    caret.id = int16_t(point);
                    if (point < g->count)
                        caret.value = NodePoint(*g, point, *font).x;
                    break;
                }
                default: break;
                }
                // Also reached for an unknown format, so the glyph gets as many carets as the
                // table lists for it.
                AnchorsOf(*g).carets.push_back(caret);
            }
        }
    }
}

// Finds which classes serve as first or second side of kerning pairs and packs them as a byte
// stream for the font. Returns the negative result of FindFeature when there is no "kern" feature,
// leaving the font's data as it was, and 0 otherwise. With keep false the stream is built but not
// stored.
int32_t OT_DATA::StoreKerningClassFlags(FONT* font, bool keep) const
{
    const int32_t kern = FindFeature(MakeTag("kern"));
    if (kern < 0)
        return kern;
    // Indexed like classRecords, one flag per class and side.
    std::vector<uint8_t> left(classRecords.size(), 0), right(classRecords.size(), 0);
    for (int32_t l : KerningLookups()) {
        // Only lookups of type 2, pair adjustment, can hold the class pairs wanted here.
        if (l < 0 || size_t(l) >= lookups.size() || !lookups[size_t(l)] || lookups[size_t(l)]->type != 2)
            continue;
        for (const auto& sub : lookups[size_t(l)]->subtables) {
            const auto* pairs = dynamic_cast<const OT_LSP_PAIR*>(sub.get());
            if (!pairs)
                continue;
            for (const auto& p : pairs->pairs) {
                const int32_t c = p->first.classIndex, d = p->second.classIndex;
                // A negative class index fails the range test and marks nothing. A "_space" class
                // of 120 glyphs against 3 is not marked as left; against 4 it is.
                if (c >= 0 && size_t(c) < left.size())
                    left[size_t(c)] = !(classRecords[size_t(c)].name == "_space" && p->first.Count() > 100 &&
                                        p->second.Count() < 4);
                if (d >= 0 && size_t(d) < right.size())
                    right[size_t(d)] = 1;
            }
        }
    }
    BYTESTREAM s;
    s.InitAlloc(1024);
    s.growable = 1;
    // The number of records precedes them in the stream, so they are counted in a pass of their
    // own. Its condition must stay the exact opposite of the one that skips in the writing loop,
    // or a reader would lose its place.
    int32_t marked = 0;
    for (size_t i = 0; i < classRecords.size(); ++i)
        marked += (left[i] || right[i]) && classRecords[i].useCount > 0;
    s.PutInt(marked);
    for (size_t i = 0; i < classRecords.size(); ++i) {
        if (!(left[i] || right[i]) || classRecords[i].useCount <= 0)
            continue;
        s.PutString(classRecords[i].name.c_str());
        s.PutInt((left[i] ? kClassLeft : 0) | (right[i] ? kClassRight : 0));
        s.PutInt(0);
    }
    // Tell() is the number of bytes written; the rest of the allocated buffer is not copied.
    if (keep && font)
        font->kerningClassData.assign(s.start, s.start + s.Tell());
    return 0;
}
