// Glyph lookup by name, code and slot; the encoding map of map modes 1 and 4;
// the Unicode-to-glyph table; the code-page encoding switch.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FONT.h"

namespace
{

// Finds glyphs by name, Unicode or encoding slot, and maintains the tables that make this quick.
// Name lookup goes through a hash when all names are unique, otherwise through a sorted index or a
// plain scan. Code lookup uses a flat table up to 0xFFFF plus sorted pairs above it, or asks the
// glyphs themselves when the map mode or an empty table rules that out. The slot map puts encoded
// slots first and the remaining glyphs behind them. The tables store glyph indexes, so they must
// follow changes to the glyph list and to the names.
const char* NameOf(const GLYPH* g) { return g && g->name && g->name[0] ? g->name : nullptr; }

// Unlike NameOf, this accepts an empty name as a name, so two empty names compare equal.
bool SameName(const GLYPH* g, const char* name) { return g && g->name && std::strcmp(g->name, name) == 0; }

// The 32-bit FNV-1a hash; the product wraps modulo 2^32, which unsigned arithmetic defines. The
// bytes are read as unsigned so that the result does not depend on the signedness of char.
uint32_t NameHash(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const char* p = name; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    return hash;
}

} // namespace

// Returns 1 with the position in index, or 0 with index at -1; a null name returns before index is
// touched. If several glyphs share the name, the scan finds the first, while the sorted index may
// find another of them.
int32_t FONT::FindGlyph(const char* name, int32_t& index, int32_t useIndex)
{
    if (!name)
        return 0;
    index = -1;
    if (glyphs.empty())
        return 0;
    // The hash is used only while its glyph count matches the font. A rename leaves that count
    // alone, so it is not noticed here; BuildEncodingMap calls DropNameIndex for that reason.
    if (useIndex && nameIndex.empty() && !nameHash.empty() && nameHashGlyphs == glyphs.size()) {
        // Unique names: the one glyph of the name, as the sorted index finds it.
        const size_t mask = nameHash.size() - 1;
        // The table size is a power of two, so the mask replaces a modulo. At least half the cells
        // are -1, which guarantees that probing for an absent name ends.
        for (size_t i = NameHash(name) & mask; nameHash[i] >= 0; i = (i + 1) & mask)
            if (SameName(GetGlyph(nameHash[i]), name)) {
                index = nameHash[i];
                return 1;
            }
        return 0;
    }
    if (useIndex) {
        if (nameIndex.size() != glyphs.size())
            BuildSortedNameIndex();
        int32_t low = 0, high = static_cast<int32_t>(nameIndex.size()) - 1;
        while (low <= high) {
            const int32_t middle = (low + high) / 2;
            const int32_t g = nameIndex[static_cast<size_t>(middle)];
            const GLYPH* glyph = GetGlyph(g);
            // A glyph without a name compares as greater than any name, matching its place at the
            // end of the sorted index.
            const int32_t c = glyph && glyph->name ? std::strcmp(glyph->name, name) : 1;
            if (c == 0) {
                index = g;
                return 1;
            }
            if (c < 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        return 0;
    }
    for (int32_t i = 0; i < GetGlyphCount(); ++i)
        if (SameName(glyphs[static_cast<size_t>(i)], name)) {
            index = i;
            return 1;
        }
    return 0;
}

// Returns false and leaves the hash empty as soon as two glyphs share a name; FindGlyph then falls
// back to the sorted index.
bool FONT::BuildUniqueNameHash()
{
    DropNameIndex();
    size_t size = 16;
    // Doubles until there are at least two cells per glyph: 100 glyphs give 256 cells.
    while (size < glyphs.size() * 2)
        size *= 2;
    nameHash.assign(size, -1);
    nameHashGlyphs = glyphs.size();
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const char* name = glyphs[g] ? glyphs[g]->name : nullptr;
        if (!name)
            continue;
        size_t i = NameHash(name) & (size - 1);
        // Steps over cells taken by other names and wraps at the end. FindGlyph has to probe with
        // the same hash and step to arrive at the same cell.
        for (; nameHash[i] >= 0; i = (i + 1) & (size - 1))
            if (SameName(glyphs[static_cast<size_t>(nameHash[i])], name)) {
                nameHash.clear();
                return false;
            }
        nameHash[i] = static_cast<int32_t>(g);
    }
    return true;
}

void FONT::BuildSortedNameIndex()
{
    // Names in strcmp order, glyphs without one last, ties in glyph order.
    // Each name's first eight bytes, big-endian and zero-filled, order most
    // pairs without reaching the names themselves.
    struct Entry
    {
        uint64_t prefix;
        const char* name;
        int32_t glyph;
    };
    std::vector<Entry> entries(glyphs.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const GLYPH* g = GetGlyph(static_cast<int32_t>(i));
        const char* name = g ? g->name : nullptr;
        uint64_t prefix = 0;
        for (int32_t k = 0; name && k < 8; ++k) {
            const auto c = static_cast<unsigned char>(name[k]);
            // The first byte goes into the top bits, so comparing integers matches strcmp's
            // unsigned byte order: "A" becomes 0x4100000000000000.
            prefix |= uint64_t{c} << (56 - 8 * k);
            if (c == 0)
                break;
        }
        entries[i] = {prefix, name, static_cast<int32_t>(i)};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (!a.name || !b.name) {
            if ((a.name != nullptr) != (b.name != nullptr))
                return a.name != nullptr;
            // The glyph index settles ties, here and between equal names, so the result does not
            // depend on std::sort being unstable.
            return a.glyph < b.glyph;
        }
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // The same first eight bytes: equal names if they end within them.
        const int c = (a.prefix & 0xFF) == 0 ? 0 : std::strcmp(a.name + 8, b.name + 8);
        return c != 0 ? c < 0 : a.glyph < b.glyph;
    });
    nameIndex.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        nameIndex[i] = entries[i].glyph;
}

GLYPH* FONT::GetGlyphByName(const char* name)
{
    int32_t i = -1;
    return FindGlyph(name, i, 1) ? GetGlyph(i) : nullptr;
}

// The name has priority; the code is tried only when no glyph carries the name. This lookup scans
// and so does not build the name index.
GLYPH* FONT::GetGlyphByNameOrUnicode(const char* name, int32_t code)
{
    int32_t i = -1;
    if (FindGlyph(name, i, 0))
        return GetGlyph(i);
    return GetGlyph(FindGlyphByUnicode(code));
}

// Returns -1 when no glyph has the code. In the table branch 0xFFFF also stands for no glyph, and
// the glyphs' own code lists are not consulted.
int32_t FONT::FindGlyphByUnicode(int32_t code) const
{
    if ((mapMode == kMapCodeRange || mapMode == kMapCodeTable) && !unicodeTable.empty()) {
        if (code < 0)
            return -1;
        int32_t g;
        if (code > 0xFFFF) {
            // The binary search relies on codePairs being sorted by key, which
            // SetUnicodeTableEntry maintains.
            auto it = std::lower_bound(codePairs.begin(), codePairs.end(), code,
                                       [](const CODEPAIR& p, int32_t c) { return p.key < c; });
            g = it != codePairs.end() && it->key == code ? it->value : -1;
        } else {
            g = unicodeTable[static_cast<size_t>(code)];
        }
        return g == -1 || g == 0xFFFF ? -1 : g;
    }
    int32_t i = -1;
    FindGlyphWithUnicode(code, i);
    return i;
}

int32_t FONT::FindGlyphWithUnicode(int32_t code, int32_t& index) const
{
    for (int32_t i = 0; i < GetGlyphCount(); ++i) {
        const GLYPH* g = glyphs[static_cast<size_t>(i)];
        if (g && g->FindUnicode(code) >= 0) {
            index = i;
            return 1;
        }
    }
    index = -1;
    return 0;
}

int32_t FONT::FindGlyphForSlot(int32_t slot, ENCODING* names) const
{
    if (!names || slot < 0 || slot > slotCount)
        return -1;
    const char* name = names->GetName(slot);
    if (!name)
        return -1;
    for (int32_t i = 0; i < GetGlyphCount(); ++i)
        if (SameName(glyphs[static_cast<size_t>(i)], name))
            return i;
    return -1;
}

// Lays out the slot map and returns the number of encoded slots. With 256 slots and 3 glyphs the
// encoding does not name, those glyphs take cells 256 to 258 and lastSlot is 258.
int32_t FONT::BuildEncodingMap()
{
    mapValid = 1;
    slotCount = encoding ? encoding->GetCount() : 256;
    if (!encoding) {
        encoding = std::make_unique<ENCODING>();
        // A font without an encoding gets one loaded here, and the slot count is then taken from
        // it instead of the provisional 256.
        GlobalEncodingFiles().LoadById(encoding.get(), 1, true);
        slotCount = encoding->GetCount();
    }
    // Room for the worst case, in which no glyph is in the encoding and each needs a cell behind
    // the slots.
    const size_t need = static_cast<size_t>(slotCount) + glyphs.size();
    if (slotMap.size() < need)
        slotMap.resize(need);
    std::fill(slotMap.begin(), slotMap.end(), 0xFFFFFFFFu);
    int32_t unencoded = 0;
    for (int32_t j = 0; j < GetGlyphCount(); ++j) {
        GLYPH* g = glyphs[static_cast<size_t>(j)];
        if (!g)
            continue;
        if (!g->name || std::strcmp(g->name, "null") == 0) {
            // The lookup below needs a usable name, so glyph 12 would become "_12". The name index
            // is dropped because its order was built from the old names.
            g->SetName(("_" + std::to_string(j)).c_str(), 1);
            DropNameIndex();
        }
        int32_t pos = -1;
        if (encoding->FindNameExcept(g->name, pos))
            SlotCell(pos) = static_cast<uint32_t>(j);
        else
            SlotCell(slotCount + unencoded++) = static_cast<uint32_t>(j);
    }
    lastSlot = slotCount + unencoded - 1;
    return slotCount;
}

// Maps slot i to glyph i. With slotCount at 0 there are no encoded slots, so ClearMapSlot removes
// cells instead of blanking them. An empty font returns -1.
int32_t FONT::MapGlyphOrder()
{
    mapValid = 1;
    slotCount = 0;
    slotMap.assign(glyphs.size(), 0);
    for (size_t i = 0; i < glyphs.size(); ++i)
        slotMap[i] = static_cast<uint32_t>(i);
    lastSlot = GetGlyphCount() - 1;
    return lastSlot;
}

void FONT::ClearMapSlot(int32_t slot)
{
    if (slot < 0 || slot > 10000000 || slot > lastSlot)
        return;
    // An encoded slot keeps its place and is only marked empty, since its position carries
    // meaning; a cell behind the encoded ones is taken out.
    if (slot < slotCount) {
        SlotCell(slot) = kEmptySlot;
        return;
    }
    RemoveSlotAt(slot);
}

// A glyph of -1 or 0xFFFF removes the entry. Code 0xFFFF is ignored, and nothing happens while
// there is no table.
void FONT::SetUnicodeTableEntry(int32_t code, int32_t glyph)
{
    if (unicodeTable.empty() || code == 0xFFFF || code < 0)
        return;
    if (code <= 0xFFFF) {
        unicodeTable[static_cast<size_t>(code)] = glyph < 0 ? 0xFFFF : static_cast<uint16_t>(glyph);
        return;
    }
    for (size_t i = 0; i < codePairs.size(); ++i) {
        if (codePairs[i].key != code)
            continue;
        if (glyph < 0 || glyph == 0xFFFF)
            codePairs.erase(codePairs.begin() + static_cast<std::ptrdiff_t>(i));
        else
            codePairs[i].value = glyph;
        return;
    }
    if (glyph < 0 || glyph == 0xFFFF)
        return;
    // Inserts at the sorted position, as the binary search in FindGlyphByUnicode requires.
    auto it = std::upper_bound(codePairs.begin(), codePairs.end(), code,
                               [](int32_t c, const CODEPAIR& p) { return c < p.key; });
    codePairs.insert(it, CODEPAIR{glyph, code});
}

// Closes the gap in the stored indexes after a glyph is removed: when glyph 5 goes, its codes
// become unmapped and glyph 6 turns into 5.
void FONT::UnicodeTableGlyphRemoved(int32_t glyph)
{
    for (uint16_t& cell : unicodeTable) {
        // The empty mark is larger than any index, so without this test it would be decremented
        // into a seemingly real glyph 0xFFFE.
        if (cell == 0xFFFF)
            continue;
        if (cell == glyph)
            cell = 0xFFFF;
        else if (cell > glyph)
            --cell;
    }
    // Erasing comes before renumbering; otherwise the next glyph, having just taken the removed
    // index, would be erased as well.
    std::erase_if(codePairs, [glyph](const CODEPAIR& p) { return p.value == glyph; });
    for (CODEPAIR& p : codePairs)
        if (p.value > glyph)
            --p.value;
}

// Returns 0 when the mode is already set and 1 after a switch.
int32_t FONT::SetCodePageEncoding(int32_t mode)
{
    if (mode == codePageMode)
        return 0;
    // The copy is made before FromCodePage is handed the encoding, and only once: later calls find
    // savedEncoding set and leave it alone.
    if (mode == 0 && !savedEncoding && encoding) {
        savedEncoding = std::make_unique<ENCODING>();
        savedEncoding->Assign(encoding.get());
    }
    if (!encoding)
        encoding = std::make_unique<ENCODING>();
    codePageMode = mode;
    ENCODING::FromCodePage(mode, encoding.get(), savedEncoding.get());
    return 1;
}

// The caller owns the returned encoding. If order is given, it must hold one glyph index for each
// slot of a new ENCODING.
ENCODING* FONT::EncodingFromGlyphs(int32_t firstSlot, int32_t firstGlyph, const int32_t* order) const
{
    auto* result = new ENCODING();
    const int32_t slots = result->GetCount();
    if (!order) {
        // Slots and glyphs advance together, so an unnamed glyph still uses up its slot. With
        // firstSlot 32 and firstGlyph 1, glyph 2 belongs to slot 33 whatever glyph 1 is called.
        for (int32_t s = std::max(firstSlot, 0), g = firstGlyph; g >= 0 && g < GetGlyphCount() && s < slots; ++s, ++g)
            if (const char* n = NameOf(GetGlyph(g)))
                result->SetName(s, n);
        result->NameEmptySlots();
        return result;
    }
    for (int32_t s = 0; s < slots; ++s)
        if (const char* n = NameOf(GetGlyph(order[s])))
            result->SetName(s, n);
    return result;
}

void FONT::AssignUnicodesFromName(GLYPH* glyph)
{
    if (!glyph)
        return;
    // Clearing first keeps the glyph's own old codes from counting as taken when
    // FindGlyphByUnicode scans the glyphs.
    glyph->ClearUnicodes();
    if (!glyph->name)
        return;
    if (GlobalNameTable)
        for (int32_t e = 0; e < GlobalNameTable->GetCount(); ++e) {
            const NAMEENTRY& entry = GlobalNameTable->GetEntry(e);
            // A code that some glyph already answers to is passed over, so the name table does not
            // hand out the same code twice.
            if (entry.name == glyph->name && FindGlyphByUnicode(entry.code) < 0)
                glyph->AddUnicode(entry.code);
        }
    // Reading the code out of the name is the fallback for when the table gave nothing, including
    // when all its codes were taken.
    if (glyph->GetUnicodeCount() == 0) {
        const int32_t c = ParseUnicodeName(glyph->name);
        if (c != -1 && c != 0xFFFF)
            glyph->AddUnicode(c);
    }
}

void FONT::ClearAllUnicodes()
{
    for (GLYPH* g : glyphs)
        if (g)
            g->ClearUnicodes();
}

void FONT::ClearGlyphChangedFlags()
{
    for (GLYPH* g : glyphs)
        if (g)
            g->changed = 0;
}

void FONT::ResetGlyphCaches()
{
    cacheValue = 0;
    // The glyph record keeps no cached block in this port; nothing else to reset.
}
