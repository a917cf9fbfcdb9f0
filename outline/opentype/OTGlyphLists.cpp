// Glyph references, glyph lists (Coverage), class definitions (ClassDef),
// value records and anchors of the layout model.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/NAMETABLE.h"
#include "outline/opentype/OTLayout.h"

// Adds in 64 bits, so a sum that would wrap in 32 is caught: 0xFFFFFFF0 + 0x20 gives 0x100000010
// and throws instead of becoming 0x10. An offset equal to the size passes, which lets an empty
// array stand at the very end. The list readers below also call it just for the throw, with an
// array's byte length as delta.
uint32_t OTOffset(const OT_BUFFER& buffer, uint32_t base, uint32_t delta)
{
    const uint64_t at = uint64_t{base} + delta;
    if (at > buffer.GetSize())
        throw OT_EXCEPTION{kOTErrPastEnd};
    return static_cast<uint32_t>(at);
}

// Recognises the "_<index>" fallback that OT_GLYPHREF::Set makes: "_12" is generated, "_12a" is
// not. Null, the empty string and a lone "_" count as generated too, the last because the digit
// loop then has nothing to reject.
bool IsGeneratedGlyphName(const char* name)
{
    if (!name || !name[0])
        return true;
    if (name[0] != '_')
        return false;
    for (const char* p = name + 1; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

namespace {

// 0xFFFF means "not in the name table". It is also the answer when there is no table or the index
// would not fit below that value, so a real index is never mistaken for it.
uint16_t NameIndexOf(const std::string& name)
{
    if (!GlobalNameTable)
        return 0xFFFF;
    const int32_t i = GlobalNameTable->FindName(name.c_str());
    return i >= 0 && i < 0xFFFF ? static_cast<uint16_t>(i) : 0xFFFF;
}

// The index is looked up from the shortened name, not from text, so name and nameIndex agree.
// strnlen also keeps the scan within kMaxName characters.
void TakeName(OT_GLYPHREF& ref, const char* text)
{
    ref.name.assign(text, strnlen(text, OT_GLYPHREF::kMaxName));
    ref.nameIndex = NameIndexOf(ref.name);
}

// Gives an unnamed engine glyph a name: its Unicode value's name from the
// name table (the first one no glyph bears yet when it has several), else
// the fallback.
void NameEngineGlyph(FONT* font, GLYPH* glyph, const char* fallback)
{
    const int32_t n = glyph->GetUnicodeCount();
    char buf[80];
    // A single value the table has no name for falls through to the fallback, since the next
    // branch needs more than one.
    if (n == 1 && GlobalNameTable && GlobalNameTable->GlyphNameFor(buf, uint32_t(glyph->GetUnicode(0)))) {
        glyph->SetName(buf, 0);
        return;
    }
    if (n > 1 && GlobalNameTable)
        for (int32_t i = 0; i < n; ++i) {
            int32_t at = -1;
            if (GlobalNameTable->GlyphNameFor(buf, uint32_t(glyph->GetUnicode(i))) && !font->FindGlyph(buf, at, 0)) {
                glyph->SetName(buf, 0);
                return;
            }
        }
    glyph->SetName(fallback, 0);
}

// A range of a Coverage or ClassDef: one list names each glyph id at most
// once, so more than 65536 glyphs in it are inconsistent counts.
void CountRangeGlyphs(size_t before, uint16_t start, uint16_t end, OT_DATA* data)
{
    // Widened before the subtraction so that the full range 0 to 65535 gives 65536. That range
    // passes on an empty list, while one glyph already present makes it throw. Both callers run
    // this before storing any glyph of the range.
    const int64_t n = int64_t{end} - start + 1;
    if (int64_t(before) + n > 0x10000)
        throw OT_EXCEPTION{kOTErrCounts};
    if (data)
        data->CountGlyphRefs(n);
}

} // namespace

// Fills the reference from a glyph index. Without a font only index and class are set and the name
// stays empty, which is enough for callers that want bare glyph ids. With a font the call can also
// change that font, because an unnamed engine glyph is given a name on the way.
void OT_GLYPHREF::Set(FONT* font, int32_t g, const OT_DATA* data)
{
    name.clear();
    nameIndex = 0xFFFF;
    glyphIndex = g;
    glyphClass = data ? data->GlyphClassOf(g) : 0;
    if (!font)
        return;
    char fallback[16];
    std::snprintf(fallback, sizeof fallback, "_%d", g);
    GLYPH* glyph = font->GetGlyph(g);
    // An index the font has no glyph for still gets a readable name: index 700 becomes "_700".
    if (!glyph) {
        TakeName(*this, fallback);
        return;
    }
    if (!glyph->name || !glyph->name[0])
        NameEngineGlyph(font, glyph, fallback);
    TakeName(*this, glyph->name ? glyph->name : fallback);
}

// Makes a reference known by name only: the index is -1 until FindInFont resolves it. Rename, by
// contrast, keeps the index.
void OT_GLYPHREF::SetName(const char* text)
{
    glyphIndex = -1;
    TakeName(*this, text ? text : "");
}

void OT_GLYPHREF::Rename(const char* text) { TakeName(*this, text ? text : ""); }

// Resolves the reference to the first glyph that matches and stores its index. A failed search
// leaves glyphIndex at 0, so failure shows only in the returned -1. nameIndexes, when given, holds
// each glyph's name table index, negative for none, and replaces most string comparisons.
int32_t OT_GLYPHREF::FindInFont(const FONT* font, const std::vector<int32_t>* nameIndexes)
{
    glyphIndex = 0;
    if (!font)
        return -1;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i) {
        if (nameIndexes && size_t(i) < nameIndexes->size() && (*nameIndexes)[size_t(i)] >= 0) {
            if ((*nameIndexes)[size_t(i)] != nameIndex)
                continue;
        } else {
            // This glyph has no table index but the reference does, so their names differ and the
            // string comparison can be skipped.
            if (nameIndexes && size_t(i) < nameIndexes->size() && nameIndex != 0xFFFF)
                continue;
            const GLYPH* g = font->GetGlyph(i);
            // The font's name is cut to kMaxName as TakeName cut ours; otherwise a longer name
            // could not match its own reference.
            if (!g || !g->name || name != std::string_view(g->name).substr(0, kMaxName))
                continue;
        }
        glyphIndex = i;
        return i;
    }
    return -1;
}

void OT_COVERAGE::Append(FONT* font, int32_t g, OT_DATA* data)
{
    if (data)
        data->CountGlyphRefs(1);
    glyphs.emplace_back();
    glyphs.back().Set(font, g, data);
}

// Appends to what the list holds; it does not clear it first. The order of the glyphs is the
// coverage index, so nothing may be sorted or dropped afterwards without also moving the data that
// runs parallel to it.
void OT_COVERAGE::Read(OT_BUFFER& buffer, uint32_t offset, FONT* font, OT_DATA* data)
{
    const uint16_t format = buffer.ReadUShort(offset);
    const uint16_t count = buffer.ReadUShort();
    if (format == 1) {
        // The array must be there before anything is appended.
        OTOffset(buffer, buffer.GetPosition(), 2u * count);
        for (uint16_t i = 0; i < count; ++i)
            Append(font, buffer.ReadUShort(), data);
    } else if (format == 2) {
        OTOffset(buffer, buffer.GetPosition(), 6u * count);
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t start = buffer.ReadUShort();
            const uint16_t end = buffer.ReadUShort();
            // Read only to move on to the next range; a glyph's position in the list serves as its
            // coverage index.
            buffer.ReadUShort(); // startCoverageIndex
            if (end < start)
                continue;
            CountRangeGlyphs(glyphs.size(), start, end, data);
            // The counter is 32 bits wide because a range may end at 0xFFFF: a 16-bit one would
            // wrap to 0 there and the loop would not end.
            for (uint32_t g = start; g <= end; ++g) {
                glyphs.emplace_back();
                glyphs.back().Set(font, int32_t(g), data);
            }
        }
    } else {
        throw OT_EXCEPTION{kOTErrFormat};
    }
}

// Replaces the list with references known by name only. For "A, B" the first name spans 0 to 1,
// the search resumes at 3 and finds "B". Runs of separators yield no empty names, and null text
// gives an empty list.
int32_t OT_COVERAGE::FromNames(const char* text)
{
    glyphs.clear();
    const std::string_view all = text ? text : "";
    constexpr std::string_view kSeparators = " ,\t\r\n";
    for (size_t at = all.find_first_not_of(kSeparators); at != std::string_view::npos;) {
        // The last name has no separator behind it, so npos is brought down to the length of the
        // text.
        const size_t end = std::min(all.find_first_of(kSeparators, at), all.size());
        glyphs.emplace_back();
        glyphs.back().SetName(std::string(all.substr(at, end - at)).c_str());
        at = all.find_first_not_of(kSeparators, end);
    }
    return Count();
}

// Grows the list on demand: asking for index 5 of a list of two makes it six long. Growing can
// move the items, so a reference from an earlier call must not be kept across this one.
OT_GLYPHREF& OT_COVERAGE::ItemAt(int32_t index)
{
    // One list names each glyph id at most once.
    if (index < 0 || index > 0xFFFF) {
        // An index out of range gets a scratch item instead of an error. It is shared by such
        // calls on a thread and reset by each, so what is written to it does not last.
        thread_local OT_GLYPHREF empty;
        empty.Init();
        return empty;
    }
    if (size_t(index) >= glyphs.size())
        glyphs.resize(size_t(index) + 1);
    return glyphs[size_t(index)];
}

// Order counts: the same glyphs in another sequence are not equal.
bool OT_COVERAGE::Equals(const OT_COVERAGE& other) const
{
    if (glyphs.size() != other.glyphs.size())
        return false;
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (!glyphs[i].Equals(other.glyphs[i]))
            return false;
    return true;
}

int32_t OT_COVERAGE::IndexOf(const OT_GLYPHREF& ref) const
{
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].Equals(ref))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t OT_COVERAGE::IndexOfGlyph(int32_t g) const
{
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].glyphIndex == g)
            return static_cast<int32_t>(i);
    return -1;
}

// Compares the first n glyphs of this list with the run from start on; further glyphs of this list
// are ignored. With A B against X A B, start 1 and n 2 match, while start 2 fails because its
// second position lies past the end of the run.
bool OT_COVERAGE::MatchesRun(const OT_COVERAGE& run, int32_t start, int32_t n) const
{
    if (Count() < n || start < 0)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        // Added in 64 bits so that a large start cannot overflow before the range test.
        const int64_t at = int64_t{start} + i;
        if (at >= run.Count() || !run.glyphs[size_t(at)].Equals(glyphs[size_t(i)]))
            return false;
    }
    return true;
}

// Rebuilds name and class from glyphIndex alone, so the references must have been resolved to
// indexes beforehand.
void OT_COVERAGE::RefreshNames(FONT* font, const OT_DATA* data)
{
    for (OT_GLYPHREF& r : glyphs)
        r.Set(font, r.glyphIndex, data);
}

// Keeps glyphs and classes parallel: entry i of one belongs to entry i of the other, and the
// lookups below index both with the same i. Like the Coverage reader it appends to what is there.
void OT_CLASSDEFINITION::Read(OT_BUFFER& buffer, uint32_t offset, FONT* font, OT_DATA* data)
{
    const uint16_t format = buffer.ReadUShort(offset);
    auto add = [&](uint32_t g, uint16_t value) {
        glyphs.emplace_back();
        glyphs.back().Set(font, int32_t(g), data);
        classes.push_back(value);
    };
    if (format == 1) {
        const uint16_t start = buffer.ReadUShort();
        const uint16_t count = buffer.ReadUShort();
        OTOffset(buffer, buffer.GetPosition(), 2u * count);
        if (data)
            data->CountGlyphRefs(count);
        // Format 1 lists classes for consecutive glyphs: start 20 with the values 1, 1, 3 puts
        // glyphs 20 and 21 in class 1 and glyph 22 in class 3.
        for (uint32_t i = 0; i < count; ++i)
            add(start + i, buffer.ReadUShort());
    } else if (format == 2) {
        const uint16_t count = buffer.ReadUShort();
        OTOffset(buffer, buffer.GetPosition(), 6u * count);
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t start = buffer.ReadUShort();
            const uint16_t end = buffer.ReadUShort();
            const uint16_t value = buffer.ReadUShort();
            if (end < start)
                continue;
            CountRangeGlyphs(glyphs.size(), start, end, data);
            for (uint32_t g = start; g <= end; ++g)
                add(g, value);
        }
    } else {
        throw OT_EXCEPTION{kOTErrFormat};
    }
}

// Appends to target and returns how many were added. Asking for class 0 finds only glyphs listed
// with it explicitly, not those the definition leaves out.
int32_t OT_CLASSDEFINITION::GlyphsOfClass(OT_COVERAGE& target, uint16_t value) const
{
    int32_t n = 0;
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (classes[i] == value) {
            target.glyphs.push_back(glyphs[i]);
            ++n;
        }
    return n;
}

// A glyph that is not listed belongs to class 0, as OpenType defines it.
uint16_t OT_CLASSDEFINITION::ClassOf(int32_t g) const
{
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].glyphIndex == g)
            return classes[i];
    return 0;
}

// Counts distinct values among the listed glyphs, so gaps are not included: classes 1, 1, 3 give
// 2, where MaxClass gives 3. Class 0 counts only when it is listed.
int32_t OT_CLASSDEFINITION::CountClasses() const
{
    std::vector<bool> seen(0x10000, false);
    int32_t n = 0;
    for (uint16_t c : classes)
        if (!seen[c]) {
            seen[c] = true;
            ++n;
        }
    return n;
}

int32_t OT_CLASSDEFINITION::MaxClass() const
{
    int32_t m = 0;
    for (uint16_t c : classes)
        m = c > m ? c : m;
    return m;
}

void OT_VALUE::Read(OT_BUFFER& buffer, uint32_t offset, uint16_t format)
{
    Clear();
    buffer.Seek(offset);
    // Only the fields whose bit is set are present, packed in bit order. Format 0x0005 reads two
    // values, into v[0] and v[2], and leaves v[1] as cleared.
    for (int i = 0; i < kFieldCount; ++i)
        if (format & (1u << i))
            v[i] = static_cast<int16_t>(buffer.ReadUShort());
}

void OT_ANCHOR::ReadOpenType(OT_BUFFER& buffer, uint32_t offset)
{
    name.clear();
    x = y = 0;
    point = kNoPoint;
    format = buffer.ReadUShort(offset);
    // An unknown format does not throw: the anchor stays at (0, 0) without a point, and format
    // keeps the number that was read.
    if (format < 1 || format > 3)
        return;
    x = static_cast<int16_t>(buffer.ReadUShort());
    y = static_cast<int16_t>(buffer.ReadUShort());
    if (format == 2)
        point = buffer.ReadUShort();
}

// Derives a form from the neighbours: 4 with one on both sides, 1 with one only after, 2 with one
// only before, 8 with none. An index out of range or the break glyph itself gives 0. For the
// classes 1, 3, 1, index 0 looks past the mark and finds index 2, so it gets 1, and index 2 gets
// 2.
int32_t OT_COVERAGE::JoiningForm(int32_t index, int32_t breakGlyph) const
{
    if (index < 0 || index >= Count() || glyphs[size_t(index)].glyphIndex == breakGlyph)
        return 0;
    if (Count() == 1)
        return 8;
    // A neighbour is the nearest glyph of class 0 or 1 on that side, marks,
    // ligatures and components passed over, before the break glyph.
    auto joined = [&](int32_t step) {
        for (int32_t j = index + step; j >= 0 && j < Count(); j += step) {
            const OT_GLYPHREF& g = glyphs[size_t(j)];
            // Tested before the class, because the break glyph must end the search even when its
            // own class is 0 or 1.
            if (g.glyphIndex == breakGlyph)
                return false;
            if (g.glyphClass == 0 || g.glyphClass == 1)
                return true;
        }
        return false;
    };
    const bool before = joined(-1), after = joined(1);
    return before && after ? 4 : after ? 1 : before ? 2 : 8;
}
