/*
 * Parses the GPOS subtables for single, pair, cursive, mark-to-base and mark-to-ligature
 * positioning into lists in memory, and applies the first two to a run of glyphs. Offsets in the
 * data are relative to the subtable start o or to an inner array, so each is added to its own
 * base. A read without a position goes on from the previous one, which makes the order of the
 * header reads matter. Values and anchors are matched to coverage glyphs by index alone, while
 * pairs become one sorted list that is searched from the front.
 */
#include "outline/opentype/OTPosSubtables.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "outline/font/FONT.h"

namespace {

// Bytes of a ValueRecord of the format (bits above 0x0800 read nothing).
uint32_t ValueSize(uint16_t format) { return 2u * uint32_t(std::popcount(uint32_t(format & 0x0FFFu))); }

// A null font counts as having no glyphs, so the readers that ask here then store only empty
// anchors.
bool GlyphExists(FONT* font, const OT_GLYPHREF& ref) { return font && font->GetGlyph(ref.glyphIndex); }

// The pattern must hold exactly one %d. A name longer than the buffer would be cut off, not
// overrun it.
void NameAnchor(OT_ANCHOR& anchor, const char* pattern, int32_t n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, n);
    anchor.name = buf;
}

} // namespace

// Single adjustment.

void OT_LSP_SINGLE::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    format = buffer.ReadUShort(o);
    const uint16_t cov = buffer.ReadUShort();
    valueFormat = buffer.ReadUShort();
    glyphs.Read(buffer, OTOffset(buffer, o, cov), font, &data);
    const uint32_t size = ValueSize(valueFormat);
    if (format == 1) {
        values.emplace_back();
        values.back().Read(buffer, OTOffset(buffer, o, 6), valueFormat);
    } else if (format == 2) {
        const uint16_t count = buffer.ReadUShort(OTOffset(buffer, o, 6));
        // The shorter of the two counts wins, so no value is kept without a glyph. The cast cannot
        // lose bits, as it is reached only when the coverage count is not above a 16-bit number.
        const uint16_t n = count < glyphs.Count() ? count : uint16_t(glyphs.Count());
        for (uint16_t i = 0; i < n; ++i) {
            values.emplace_back();
            // Records start at byte 8 here, after the count at 6. With 4-byte values, the one for
            // index 3 is at 8 + 12 = 20.
            values.back().Read(buffer, OTOffset(buffer, o, 8u + size * i), valueFormat);
        }
    }
}

void OT_LSP_SINGLE::RegisterClasses(OT_DATA& data) { data.RegisterClass(glyphs, false); }

// Pair adjustment.

void OT_LSP_PAIR::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    format = buffer.ReadUShort(o);
    const uint16_t cov = buffer.ReadUShort();
    firstFormat = buffer.ReadUShort();
    secondFormat = buffer.ReadUShort();
    coverage.Read(buffer, OTOffset(buffer, o, cov), font, &data);
    const uint32_t size1 = ValueSize(firstFormat);
    const uint32_t size2 = ValueSize(secondFormat);
    // A pair whose two values are both zero moves nothing and is not stored.
    auto keep = [](const OT_VALUE& a, const OT_VALUE& b) { return !a.IsZero() || !b.IsZero(); };
    if (format == 1) {
        const uint16_t sets = buffer.ReadUShort(OTOffset(buffer, o, 8));
        for (uint16_t i = 0; i < sets && i < coverage.Count(); ++i) {
            const uint32_t set = OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 10u + 2u * i)));
            const uint16_t count = buffer.ReadUShort(set);
            // A record is the second glyph followed by both values. With value sizes 2 and 0 it
            // takes 4 bytes, so record 3 begins 14 bytes into the set.
            const uint32_t record = 2 + size1 + size2;
            OTOffset(buffer, set, 2u + record * count);
            for (uint16_t k = 0; k < count; ++k) {
                const uint32_t at = set + 2u + record * k;
                auto pair = std::make_unique<OT_PAIR>();
                const uint16_t second = buffer.ReadUShort(at);
                pair->firstValue.Read(buffer, at + 2, firstFormat);
                pair->secondValue.Read(buffer, at + 2 + size1, secondFormat);
                if (!keep(pair->firstValue, pair->secondValue))
                    continue;
                // The first glyph is copied straight into the list without going through Append,
                // so it is counted here by hand.
                data.CountGlyphRefs(1);
                pair->first.glyphs.push_back(coverage.glyphs[i]);
                pair->second.Append(font, second, &data);
                pairs.push_back(std::move(pair));
            }
        }
    } else if (format == 2) {
        OT_CLASSDEFINITION def1, def2;
        def1.Read(buffer, OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 8))), font, &data);
        def2.Read(buffer, OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 10))), font, &data);
        uint16_t count1 = buffer.ReadUShort(OTOffset(buffer, o, 12));
        const uint16_t count2 = buffer.ReadUShort();
        const uint32_t record = size1 + size2;
        // The whole matrix must be there before anything is built from it;
        // values of no bytes are all zero and give no pair.
        if (uint64_t{o} + 16 + uint64_t{record} * count1 * count2 > buffer.GetSize())
            throw OT_EXCEPTION{kOTErrPastEnd};
        if (!record)
            count1 = 0;
        // The glyphs of class 0 of the first position: the coverage less what
        // classDef1 gives another class (a format 1 array may list class 0).
        std::vector<bool> listed(0x10000, false);
        for (size_t k = 0; k < def1.glyphs.size() && k < def1.classes.size(); ++k)
            if (def1.classes[k] != 0)
                listed[size_t(def1.glyphs[k].glyphIndex) & 0xFFFF] = true;
        OT_COVERAGE rest;
        for (const OT_GLYPHREF& g : coverage.glyphs)
            if (!listed[size_t(g.glyphIndex) & 0xFFFF])
                rest.glyphs.push_back(g);
        // The second-position classes are collected once, since each is needed again in every row
        // of the matrix. Entry 0 stays empty.
        std::vector<OT_COVERAGE> class2(count2);
        for (uint16_t s = 1; s < count2; ++s)
            def2.GlyphsOfClass(class2[s], s);
        for (uint16_t f = 0; f < count1; ++f) {
            OT_COVERAGE firsts;
            if (f == 0)
                firsts = rest;
            else
                def1.GlyphsOfClass(firsts, f);
            for (uint16_t s = 0; s < count2; ++s) {
                // The matrix is stored row by row. With 4-byte records and three second classes,
                // the cell for f = 1, s = 2 lies at 16 + 4 * 5 = 36 from the subtable start.
                const uint32_t at = o + 16u + record * (uint32_t(f) * count2 + s);
                // Column 0 yields no pair, but it still takes up room in the row, which is why the
                // address above counts it.
                if (s == 0)
                    continue;
                auto pair = std::make_unique<OT_PAIR>();
                pair->firstValue.Read(buffer, at, firstFormat);
                pair->secondValue.Read(buffer, at + size1, secondFormat);
                if (!keep(pair->firstValue, pair->secondValue) || firsts.glyphs.empty() || class2[s].glyphs.empty())
                    continue;
                // Class lists are copied into each pair, so one class of 100 glyphs used in 50
                // cells makes 5000 references. They are counted before the copies are made.
                data.CountGlyphRefs(firsts.Count() + class2[s].Count());
                pair->first.glyphs = firsts.glyphs;
                pair->second.glyphs = class2[s].glyphs;
                pairs.push_back(std::move(pair));
            }
        }
    }
    // A stable sort keeps pairs that compare equal in the order they were read, so the earlier one
    // is still found first.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const std::unique_ptr<OT_PAIR>& a, const std::unique_ptr<OT_PAIR>& b) {
                         return ComparePairRecords(*a, *b);
                     });
}

// Orders pairs for a search that stops at the first hit: a pair of two single glyphs comes before
// any pair with a longer or empty list, so an exception wins over a class. Within each group the
// first glyph of the first list decides, then that of the second list. Lists are compared by their
// front glyph only.
bool ComparePairRecords(const OT_PAIR& a, const OT_PAIR& b)
{
    const bool singleA = a.first.Count() == 1 && a.second.Count() == 1;
    const bool singleB = b.first.Count() == 1 && b.second.Count() == 1;
    if (singleA != singleB)
        return singleA;
    // An empty list counts as -1 and so sorts before glyph 0.
    auto firstOf = [](const OT_COVERAGE& c) { return c.glyphs.empty() ? -1 : c.glyphs.front().glyphIndex; };
    if (firstOf(a.first) != firstOf(b.first))
        return firstOf(a.first) < firstOf(b.first);
    return firstOf(a.second) < firstOf(b.second);
}

void OT_LSP_PAIR::RegisterClasses(OT_DATA& data)
{
    for (const auto& p : pairs) {
        data.RegisterClass(p->first, true);
        data.RegisterClass(p->second, true);
    }
}

// Hands out the lists of the pairs only, first before second; the subtable's own coverage is not
// among them.
void OT_LSP_PAIR::ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const
{
    for (const auto& p : pairs) {
        f(p->first);
        f(p->second);
    }
}

// Returns the index of the first pair holding both glyphs, or -1. The scan is linear, so the
// result depends on the order Read left the pairs in.
int32_t OT_LSP_PAIR::FindPair(int32_t a, int32_t b) const
{
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i]->first.IndexOfGlyph(a) >= 0 && pairs[i]->second.IndexOfGlyph(b) >= 0)
            return static_cast<int32_t>(i);
    return -1;
}

// Cursive attachment.

void OT_LSP_CURSIVE::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    format = buffer.ReadUShort(o);
    glyphs.Read(buffer, OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 2))), font, &data);
    const uint16_t count = buffer.ReadUShort(OTOffset(buffer, o, 4));
    // Stops at the shorter of the stored count and the coverage, so an anchor pair always has its
    // glyph.
    for (uint16_t i = 0; i < count && i < glyphs.Count(); ++i) {
        // A glyph the font lacks keeps an empty pair, so anchors stay in step with the coverage.
        if (!GlyphExists(font, glyphs.glyphs[i])) {
            anchors.push_back(GLYPHANCHORPAIR{});
            continue;
        }
        // Each record is two offsets, entry then exit, in 4 bytes: index 2 is read at 14 and 16.
        // The offsets count from the subtable start. A zero offset leaves that anchor in its
        // default state and without a name.
        const uint16_t entry = buffer.ReadUShort(OTOffset(buffer, o, 6u + 4u * i));
        const uint16_t exit = buffer.ReadUShort();
        GLYPHANCHORPAIR pair;
        if (entry) {
            pair.entry.ReadOpenType(buffer, OTOffset(buffer, o, entry));
            NameAnchor(pair.entry, "cursive%d", i);
        }
        if (exit) {
            pair.exit.ReadOpenType(buffer, OTOffset(buffer, o, exit));
            NameAnchor(pair.exit, "_cursive%d", i);
        }
        anchors.push_back(pair);
    }
}

void OT_LSP_CURSIVE::RegisterClasses(OT_DATA& data) { data.RegisterClass(glyphs, false); }

// Mark-to-base attachment.

namespace {

// The MarkArray: a class and an anchor per mark.
void ReadMarkArray(OT_BUFFER& buffer, uint32_t markArray, std::vector<OT_MARKRECORD>& records)
{
    const uint16_t markCount = buffer.ReadUShort(markArray);
    OTOffset(buffer, markArray, 2u + 4u * markCount);
    for (uint16_t i = 0; i < markCount; ++i) {
        OT_MARKRECORD r;
        // The position is worked out afresh for each mark because reading the anchor may leave the
        // buffer somewhere else. The offset that follows the class is relative to the MarkArray,
        // not to the subtable.
        r.markClass = buffer.ReadUShort(markArray + 2u + 4u * i);
        const uint16_t at = buffer.ReadUShort();
        r.anchor.ReadOpenType(buffer, OTOffset(buffer, markArray, at));
        // The name carries the class, not the index of the mark, so marks of one class share it. A
        // mark named _mark1 belongs to the anchors named mark1 on bases and ligature components.
        NameAnchor(r.anchor, "_mark%d", r.markClass);
        records.push_back(r);
    }
}

} // namespace

// The header is read in one go, because the later reads of the coverages move the buffer on. Base
// anchors form one flat list, row by row: with three classes, the anchor of base 2 for class 1 is
// at 2 * 3 + 1 = 7.
void OT_LSP_MARKTOBASE::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    format = buffer.ReadUShort(o);
    const uint16_t markCov = buffer.ReadUShort();
    const uint16_t baseCov = buffer.ReadUShort();
    classCount = buffer.ReadUShort();
    const uint32_t markArray = OTOffset(buffer, o, buffer.ReadUShort());
    const uint32_t baseArray = OTOffset(buffer, o, buffer.ReadUShort());
    marks.Read(buffer, OTOffset(buffer, o, markCov), font, &data);
    bases.Read(buffer, OTOffset(buffer, o, baseCov), font, &data);
    ReadMarkArray(buffer, markArray, markRecords);
    const uint16_t baseCount = buffer.ReadUShort(baseArray);
    OTOffset(buffer, baseArray, 2u + 2u * uint32_t(classCount) * baseCount);
    for (uint16_t i = 0; i < baseCount && i < bases.Count(); ++i) {
        // A base the font lacks keeps empty anchors, so rows stay in step with the coverage.
        if (!GlyphExists(font, bases.glyphs[i])) {
            // Adds a full row of classCount anchors, not just one, or the rows of the bases after
            // it would shift.
            baseAnchors.resize(baseAnchors.size() + classCount);
            continue;
        }
        for (uint16_t j = 0; j < classCount; ++j) {
            const uint16_t at = buffer.ReadUShort(baseArray + 2u + 2u * (uint32_t(classCount) * i + j));
            OT_ANCHOR anchor;
            // A null offset is an anchor the base does not have.
            if (at)
                anchor.ReadOpenType(buffer, OTOffset(buffer, baseArray, at));
            // The anchor is named and stored even when the offset was null, since the row must
            // keep one entry per class.
            NameAnchor(anchor, "mark%d", j);
            baseAnchors.push_back(anchor);
        }
    }
}

void OT_LSP_MARKTOBASE::RegisterClasses(OT_DATA& data)
{
    data.RegisterClass(marks, false);
    data.RegisterClass(bases, false);
}

void OT_LSP_MARKTOBASE::ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const
{
    f(marks);
    f(bases);
}

// Mark-to-ligature attachment.

void OT_LSP_MARKTOLIGATURE::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    format = buffer.ReadUShort(o);
    const uint16_t markCov = buffer.ReadUShort();
    const uint16_t ligCov = buffer.ReadUShort();
    classCount = buffer.ReadUShort();
    const uint32_t markArray = OTOffset(buffer, o, buffer.ReadUShort());
    const uint32_t ligArray = OTOffset(buffer, o, buffer.ReadUShort());
    marks.Read(buffer, OTOffset(buffer, o, markCov), font, &data);
    ligatures.Read(buffer, OTOffset(buffer, o, ligCov), font, &data);
    ReadMarkArray(buffer, markArray, markRecords);
    const uint16_t count = buffer.ReadUShort(ligArray);
    OTOffset(buffer, ligArray, 2u + 2u * count);
    for (uint16_t i = 0; i < count && i < ligatures.Count(); ++i) {
        const uint32_t attach = OTOffset(buffer, ligArray, buffer.ReadUShort(ligArray + 2u + 2u * i));
        const uint16_t components = buffer.ReadUShort(attach);
        const uint32_t n = uint32_t(components) * classCount;
        OTOffset(buffer, attach, 2u + 2u * n);
        // Anchor slots are charged to the same count as glyph references, before the vector for
        // them is allocated.
        data.CountGlyphRefs(n);
        std::vector<OT_ANCHOR> anchors(n);
        for (uint32_t k = 0; k < n; ++k) {
            // A null offset is an anchor the component does not have.
            if (const uint16_t at = buffer.ReadUShort(attach + 2u + 2u * k))
                anchors[k].ReadOpenType(buffer, OTOffset(buffer, attach, at));
            // With two classes, k = 3 is component 1, class 1, and is named mark1. A class count
            // of 0 makes n zero, so the division is never reached.
            NameAnchor(anchors[k], "mark%d", int32_t(k % classCount));
        }
        componentAnchors.push_back(std::move(anchors));
    }
}

void OT_LSP_MARKTOLIGATURE::RegisterClasses(OT_DATA& data)
{
    data.RegisterClass(marks, false);
    data.RegisterClass(ligatures, false);
}

void OT_LSP_MARKTOLIGATURE::ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const
{
    f(marks);
    f(ligatures);
}

namespace {

// Adds to what the record already holds, so adjustments from several lookups pile up instead of
// replacing each other.
void AddValue(OT_POSITION& r, const OT_VALUE& v)
{
    r.xPlacement += v.v[OT_VALUE::XPlacement];
    r.yPlacement += v.v[OT_VALUE::YPlacement];
    r.xAdvance += v.v[OT_VALUE::XAdvance];
    r.yAdvance += v.v[OT_VALUE::YAdvance];
}

} // namespace

// Adjusts the one glyph at p and returns 1, or returns 0 when p is out of range or the glyph is
// not covered. The position p itself is left unchanged; moving on is up to the caller.
int32_t OT_LSP_SINGLE::ApplyPositioning(const OT_COVERAGE& run, std::vector<OT_POSITION>& records, int32_t, OT_DATA&,
                                        int32_t& p)
{
    if (records.empty() || p < 0 || p >= run.Count() || size_t(p) >= records.size())
        return 0;
    const int32_t d = glyphs.IndexOf(run.glyphs[size_t(p)]);
    // The index is checked against the values because Read may have kept fewer of them than there
    // are covered glyphs. A single shared value needs no such check.
    if (d < 0 || values.empty() || (values.size() != 1 && size_t(d) >= values.size()))
        return 0;
    AddValue(records[size_t(p)], values.size() == 1 ? values[0] : values[size_t(d)]);
    return 1;
}

// Takes neighbouring glyphs from the records, not from the run, and looks them up as pairs from p
// onwards. Returns 1 if at least one pair was found, otherwise 0.
int32_t OT_LSP_PAIR::ApplyPositioning(const OT_COVERAGE& run, std::vector<OT_POSITION>& records, int32_t n, OT_DATA&,
                                      int32_t& p)
{
    if (records.empty() || p < 0)
        return 0;
    // The smallest of the three lengths bounds the loop, so the record after the current one
    // always exists.
    const int32_t end = std::min({run.Count(), n, static_cast<int32_t>(records.size())});
    int32_t applied = 0;
    for (int32_t a = p; a + 1 < end; ++a) {
        const int32_t k = FindPair(records[size_t(a)].glyph, records[size_t(a) + 1].glyph);
        if (k >= 0) {
            if (firstFormat)
                AddValue(records[size_t(a)], pairs[size_t(k)]->firstValue);
            // A pair that moves its second glyph uses it up: the next pair
            // starts after it.
            if (secondFormat)
                AddValue(records[size_t(a) + 1], pairs[size_t(k)]->secondValue);
            p = secondFormat ? a + 2 : a + 1;
            applied = 1;
        } else if (format == 2 && coverage.IndexOfGlyph(records[size_t(a)].glyph) >= 0) {
            p = a + 1;
        }
    }
    return applied;
}
