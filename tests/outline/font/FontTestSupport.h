/*
 * Supplies glyphs for test fonts, collects what a font reports and judges its state after an edit.
 * A test that needs table names creates StandardNames first, fills the font through MakeGlyph,
 * edits it and hands it to CheckFont. That check returns text instead of failing by itself, so the
 * caller can add its own context, such as the state from DumpFont. Record writes to one list for
 * the whole process, so a test empties Events() before it starts.
 */
#pragma once
// Helpers of the outline font tests: the shipped glyph-name table as the
// global one, glyphs made from a name and codes, a notification recorder and
// a consistency check of the font's glyphs, names and slot map.
#include <cstring>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/NAMETABLE.h"
#include "tests/common/CataloguesTestUtil.h"

namespace fonttest
{

// The shipped STANDARD.NAM as the process-wide table for the test's length.
struct StandardNames
{
    // The global pointer refers to this member, so the object must stay in place while the table
    // is in use.
    NAMETABLE table;
    StandardNames()
    {
        table.ReadFile(cattest::RepoData() / "mapping" / "STANDARD.NAM");
        GlobalNameTable = &table;
    }
    // Sets null and not the former table, so the lifetimes of two such objects must not overlap.
    ~StandardNames() { GlobalNameTable = nullptr; }
};

// The glyph comes from new and the caller owns it until a font takes it over. A null name leaves
// the glyph unnamed.
inline GLYPH* MakeGlyph(const char* name, std::initializer_list<int32_t> codes = {}, int32_t masters = 1)
{
    auto* g = new GLYPH(masters);
    if (name)
        g->SetName(name, 1);
    for (int32_t c : codes)
        g->AddUnicode(c);
    return g;
}

// One recorded notification. The code decides what a and b hold: old and new index for a move, 0
// and the glyph count for a renumbering, otherwise the argument and 0.
struct Event
{
    int32_t code;
    int32_t a;
    int32_t b;
    bool operator==(const Event& o) const { return code == o.code && a == o.a && b == o.b; }
};

inline std::vector<Event>& Events()
{
    // A static inside an inline function is one object for all files that include the header.
    static std::vector<Event> events;
    return events;
}

inline void Record(int32_t code, FONT* font, intptr_t argument)
{
    if (code == FONT::kGlyphMoved) {
        const auto* pair = reinterpret_cast<const int32_t*>(argument);
        Events().push_back({code, pair[0], pair[1]});
    } else if (code == FONT::kGlyphsRenumbered) {
        const auto* table = reinterpret_cast<const int32_t*>(argument);
        (void)table;
        Events().push_back({code, 0, font ? font->GetGlyphCount() : 0});
    } else {
        Events().push_back({code, static_cast<int32_t>(argument), 0});
    }
}

// Lets gtest print events in a failed comparison; it must stay in the namespace of Event to be
// found there.
inline std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << "(" << e.code << ": " << e.a << ", " << e.b << ")";
}

// Empty string when the font is consistent; else what is wrong.
inline std::string CheckFont(FONT& font, bool uniqueNames = true)
{
    std::ostringstream why;
    const int32_t n = font.GetGlyphCount();
    std::set<const GLYPH*> pointers;
    std::set<std::string> names;
    for (int32_t i = 0; i < n; ++i) {
        const GLYPH* g = font.GetGlyph(i);
        if (!g) {
            why << "glyph " << i << " missing; ";
            continue;
        }
        if (!pointers.insert(g).second)
            why << "glyph " << i << " stored twice; ";
        if (!g->name || !g->name[0])
            why << "glyph " << i << " unnamed; ";
        else if (uniqueNames && !names.insert(g->name).second)
            why << "name " << g->name << " twice; ";
    }
    // An empty index is accepted as not built. A filled one needs one entry per glyph in strcmp
    // order, where equal names may stand side by side.
    if (!font.nameIndex.empty()) {
        if (static_cast<int32_t>(font.nameIndex.size()) != n)
            why << "name index size; ";
        for (size_t k = 1; k < font.nameIndex.size() && static_cast<int32_t>(font.nameIndex.size()) == n; ++k) {
            const GLYPH* a = font.GetGlyph(font.nameIndex[k - 1]);
            const GLYPH* b = font.GetGlyph(font.nameIndex[k]);
            if (a && b && a->name && b->name && std::strcmp(a->name, b->name) > 0)
                why << "name index order at " << k << "; ";
        }
    }
    // Without a valid map the slot checks mean nothing, so only the findings on glyphs and names
    // are returned.
    if (!font.mapValid)
        return why.str();
    if (font.lastSlot + 1 > static_cast<int32_t>(font.slotMap.size()))
        why << "last slot " << font.lastSlot << " past the map (" << font.slotMap.size() << "); ";
    for (int32_t s = 0; s <= font.lastSlot; ++s) {
        const int32_t g = font.GlyphForSlot(s);
        if (g < -1 || g >= n || (g >= 0 && !font.GetGlyph(g)))
            why << "slot " << s << " shows " << g << "; ";
    }
    for (int32_t i = 0; i < n; ++i)
        if (font.SlotOfGlyph(i) < 0)
            why << "glyph " << i << " in no slot; ";
    // Slot and glyph index must be equal here, so an empty font has the last slot -1.
    if (font.mapMode == FONT::kMapGlyphOrder) {
        if (font.lastSlot != n - 1)
            why << "mode 4 last slot " << font.lastSlot << " of " << n << "; ";
        for (int32_t s = 0; s < n && s <= font.lastSlot; ++s)
            if (font.GlyphForSlot(s) != s)
                why << "mode 4 slot " << s << "; ";
    }
    // Checked in both directions: a table or pair entry must lead to a glyph that has the code,
    // and each code of a glyph must lead back to it. If glyphs 2 and 5 both had 0x41, the lookup
    // could give only one of them, and the other would be reported.
    if (font.mapMode == FONT::kMapCodeRange || font.mapMode == FONT::kMapCodeTable) {
        for (int32_t c = 0; c < static_cast<int32_t>(font.unicodeTable.size()); ++c) {
            const int32_t g = font.unicodeTable[static_cast<size_t>(c)];
            if (g == 0xFFFF)
                continue;
            if (g >= n || !font.GetGlyph(g) || font.GetGlyph(g)->FindUnicode(c) < 0)
                why << "code " << c << " sends to glyph " << g << " which lacks it; ";
        }
        for (const CODEPAIR& p : font.codePairs)
            if (p.value < 0 || p.value >= n || !font.GetGlyph(p.value) || font.GetGlyph(p.value)->FindUnicode(p.key) < 0)
                why << "pair " << p.key << " -> " << p.value << "; ";
        for (int32_t i = 0; i < n; ++i)
            if (const GLYPH* g = font.GetGlyph(i))
                for (int32_t k = 0; k < g->GetUnicodeCount(); ++k)
                    if (font.GlyphForCode(static_cast<uint32_t>(g->GetUnicode(k))) != i)
                        why << "glyph " << i << " code " << g->GetUnicode(k) << " maps to "
                            << font.GlyphForCode(static_cast<uint32_t>(g->GetUnicode(k))) << "; ";
    }
    return why.str();
}

// The glyphs with their codes and the non-empty slots, for failure messages.
inline std::string DumpFont(FONT& font)
{
    std::ostringstream os;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const GLYPH* g = font.GetGlyph(i);
        os << i << ":" << (g && g->name ? g->name : "?");
        // Writes for example 0:A=41,61. std::dec is needed after each code, because std::hex stays
        // set on the stream.
        for (int32_t k = 0; g && k < g->GetUnicodeCount(); ++k)
            os << (k ? "," : "=") << std::hex << g->GetUnicode(k) << std::dec;
        os << " ";
    }
    os << "| slots";
    for (int32_t s = 0; s <= font.lastSlot; ++s) {
        const uint32_t v = font.GetSlotValue(s);
        // Both values stand for an empty slot. Others print as slot=value>glyph, with the value in
        // hex.
        if (v != 0xFFFFu && v != 0xFFFFFFFFu)
            os << " " << s << "=" << std::hex << v << std::dec << ">" << font.GlyphForSlot(s);
    }
    os << " last " << font.lastSlot;
    return os.str();
}

} // namespace fonttest
