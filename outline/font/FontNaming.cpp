// Glyph names: default and unique names, naming with codes, composite names;
// whole-font names and Unicode values from the global name table.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

namespace
{

// Creates and repairs glyph names and character codes. New names come from GlobalNameTable, the
// number pattern or a numeric suffix, and are tried against FindGlyph or the names already handed
// out until one is free. GenerateUnicodes works the other way, from names to codes, and the slot
// methods apply a list of names or codes through the current encoding. Lookups share the font's
// name index, so a rename must be followed by DropNameIndex before a later search relies on it.
// Where a selection bitmap is taken, a null pointer selects every glyph.
bool Selected(const uint32_t* bits, int32_t i) { return !bits || ((bits[i / 32] >> (i % 32)) & 1u); }

// The set of used codes: a bit per BMP code, a set for larger ones.
class CodeSet
{
public:
    CodeSet() : bmp_(65536, false) {}
    bool Has(int32_t c) const { return c >= 0 && c <= 0xFFFF ? bmp_[static_cast<size_t>(c)] : big_.count(c) > 0; }
    void Add(int32_t c)
    {
        // Negative codes go to the set as well, which keeps the bitmap index within range.
        if (c >= 0 && c <= 0xFFFF)
            bmp_[static_cast<size_t>(c)] = true;
        else
            big_.insert(c);
    }

private:
    std::vector<bool> bmp_;
    std::set<int32_t> big_;
};

constexpr double kRandomScale = 0.1250038148136845; // 4096 / 32767
// Retries 1 to 17 count upward, 18 to 81 draw at random, and later ones count upward again.
constexpr int32_t kSequentialRetries = 17;
constexpr int32_t kRandomRetries = 64;

} // namespace

void FONT::FormatPattern(uint32_t number, std::string& out) const
{
    // The pattern holds one number conversion (%u, %d or %i, with an optional
    // zero flag and width); anything else is copied as it stands.
    out.clear();
    // Only the first conversion receives the number: "%d-%d" with 7 gives "7-%d".
    bool done = false;
    for (size_t i = 0; i < namePattern.size(); ++i) {
        const char c = namePattern[i];
        if (c != '%' || i + 1 >= namePattern.size()) {
            out.push_back(c);
            continue;
        }
        if (namePattern[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        size_t j = i + 1;
        // The zero is read again as a width digit, which does no harm: "%04d" gives width 4, and 7
        // becomes "0007".
        const bool zero = namePattern[j] == '0';
        int width = 0;
        // No further digit is taken once width reaches 16, so it can't exceed 159, however long
        // the digits in the pattern.
        while (j < namePattern.size() && namePattern[j] >= '0' && namePattern[j] <= '9' && width < 16)
            width = width * 10 + (namePattern[j++] - '0');
        if (!done && j < namePattern.size() && (namePattern[j] == 'u' || namePattern[j] == 'd' || namePattern[j] == 'i')) {
            std::string digits = namePattern[j] == 'u' ? std::to_string(number) : std::to_string(static_cast<int32_t>(number));
            while (static_cast<int>(digits.size()) < width)
                digits.insert(digits.begin(), zero ? '0' : ' ');
            out += digits;
            done = true;
            i = j;
            continue;
        }
        // Not a usable conversion: only the percent sign is copied here, and the characters after
        // it follow as plain text in the next rounds.
        out.push_back(c);
    }
}

void FONT::MakeGlyphName(int32_t n, std::string& out, int32_t hex)
{
    // A negative n asks for a random number; the scale maps 32767 to 4096.
    const int32_t c = n >= 0 ? n : static_cast<int32_t>(Random() * kRandomScale);
    // The hexadecimal form ignores the pattern and the special names: 65 gives "_0041h".
    if (hex) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "_%.4Xh", static_cast<unsigned>(c));
        out = buf;
        return;
    }
    // Numbers 0 to 2 get their special name if it is still free and otherwise fall through to the
    // pattern. Testing n, not just c, keeps random draws out of this branch.
    if (n >= 0 && c <= 2) {
        static const char* const special[] = {".notdef", "NULL", "CR"};
        int32_t i = -1;
        if (!FindGlyph(special[c], i, 0)) {
            out = special[c];
            return;
        }
    }
    FormatPattern(static_cast<uint32_t>(c), out);
}

int32_t FONT::MakeUniqueGlyphName(int32_t n, std::string& out, int32_t hex)
{
    MakeGlyphName(n, out, hex);
    int32_t retries = 0;
    int32_t i = -1;
    // n rises on random retries too, so the later sequential phase resumes further on. The result
    // is the next number to try: if the names for 5 and 6 are taken and 7 is free, the caller gets
    // 8 and can pass it back for the next glyph.
    while (FindGlyph(out.c_str(), i, 1)) {
        ++n;
        ++retries;
        // A few random draws after the sequential ones; then sequential again,
        // which always ends.
        const bool random = retries > kSequentialRetries && retries <= kSequentialRetries + kRandomRetries;
        MakeGlyphName(random ? -1 : n, out, hex);
    }
    return n + 1;
}

// Always appends a suffix, even if the bare name is free. An existing numeric suffix is continued
// instead of stacked: "a.003" tries "a.004" first, while "a" starts at "a.001".
int32_t FONT::MakeUniqueName(const char* name, std::string& out)
{
    const std::string whole = name ? name : "";
    int32_t k = 1;
    std::string base = whole;
    const size_t len = whole.size();
    if (len >= 4 && whole[len - 4] == '.' && whole[len - 3] >= '0' && whole[len - 3] <= '9') {
        int32_t v = 0;
        for (size_t i = len - 3; i < len && whole[i] >= '0' && whole[i] <= '9'; ++i)
            v = v * 10 + (whole[i] - '0');
        k = v + 1;
        base = whole.substr(0, len - 4);
        // A name that is nothing but a suffix has no base to keep, so the whole is used: ".001"
        // leads to ".001.001".
        if (base.empty()) {
            base = whole;
            k = 1;
        }
    }
    int32_t i = -1;
    for (;; ++k) {
        char suffix[16];
        // Three digits are a minimum, so numbering goes on past "a.999" with "a.1000".
        std::snprintf(suffix, sizeof suffix, ".%03d", k);
        out = base + suffix;
        if (!FindGlyph(out.c_str(), i, 1))
            return 0;
    }
}

int32_t FONT::SetGlyphNameAndUnicodes(int32_t index, const char* name, int32_t count, const int32_t* codes,
                                      int32_t flags)
{
    SetModified(1);
    GLYPH* target = GetGlyph(index);
    if (!target)
        return 0;
    // Deletes one glyph and repairs what refers to glyphs by index. Those after it are reported as
    // moved down by one, in ascending order, using the count from before the deletion. The
    // target's own index follows: deleting 4 turns target 10 into 9.
    auto deleteGlyph = [&](int32_t d) {
        const int32_t n = GetGlyphCount();
        DeleteGlyphs(d, d);
        if (mapValid)
            MapGlyphDeleted(d, 0);
        for (int32_t g = d + 1; g < n; ++g)
            OnGlyphMoved(g, g - 1);
        if (d < index)
            --index;
    };
    int32_t other = -1;
    // The name must be free before the target takes it. Bit 8 deletes the glyph that holds it;
    // otherwise that glyph gets a suffixed name.
    if (name && FindGlyph(name, other, 0) && other != index) {
        if (flags & 8) {
            deleteGlyph(other);
        } else {
            std::string unique;
            MakeUniqueName(name, unique);
            glyphs[static_cast<size_t>(other)]->SetName(unique.c_str(), 1);
        }
        DropNameIndex();
    }
    for (int32_t k = 0; codes && k < count; ++k) {
        for (int32_t h = 0; h < GetGlyphCount(); ++h) {
            GLYPH* holder = glyphs[static_cast<size_t>(h)];
            if (h == index || !holder || holder->FindUnicode(codes[k]) < 0)
                continue;
            // With bit 8, a glyph whose only code is claimed is deleted; one with further codes
            // loses just this one.
            if ((flags & 8) && holder->GetUnicodeCount() < 2)
                deleteGlyph(h);
            else
                holder->RemoveUnicode(holder->FindUnicode(codes[k]));
            // Stops at the first holder found, so one other glyph at most gives up each code.
            // Going on after a deletion would also skip the glyph that moved into place h.
            break;
        }
    }
    // Fetched again through index, which deletions may have lowered.
    target = glyphs[static_cast<size_t>(index)];
    target->SetName(name, 1);
    DropNameIndex();
    // The codes are replaced as a whole, so a null list leaves the glyph without any.
    target->ClearUnicodes();
    for (int32_t k = 0; codes && k < count; ++k)
        target->AddUnicode(codes[k]);
    return 1;
}

// Splits the text at separators and looks up each part, so "A+B" needs both A and B. Empty text
// fails, but text made only of separators passes, as there is nothing to look up.
int32_t FONT::AllGlyphNamesExist(const char* text)
{
    if (!text || !text[0])
        return 0;
    static const char kSeparators[] = "+_^~<>| \t";
    const std::string s = text;
    size_t i = 0;
    int32_t index = -1;
    while (i < s.size()) {
        while (i < s.size() && std::strchr(kSeparators, s[i]))
            ++i;
        const size_t start = i;
        while (i < s.size() && !std::strchr(kSeparators, s[i]))
            ++i;
        if (i > start && !FindGlyph(s.substr(start, i - start).c_str(), index, 0))
            return 0;
    }
    return 1;
}

void FONT::NameGlyphFromUnicodes(GLYPH* glyph, int32_t number)
{
    if (!glyph)
        return;
    SetModified(1);
    DropNameIndex();
    char buf[64];
    int32_t i = -1;
    // The first code whose table name is still free decides; a taken name moves on to the next
    // code. If none fits, the glyph gets a numbered name, counting from number.
    for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
        if (!GlobalNameTable || !GlobalNameTable->GlyphNameFor(buf, static_cast<uint32_t>(glyph->GetUnicode(k))))
            continue;
        if (!FindGlyph(buf, i, 0)) {
            glyph->SetName(buf, 1);
            return;
        }
    }
    std::string name;
    MakeUniqueGlyphName(number, name, 0);
    glyph->SetName(name.c_str(), 1);
    DropNameIndex();
}

void FONT::GenerateGlyphNames(int32_t flags, const uint32_t* selection)
{
    const bool keep = flags & 4;
    SetModified(1);
    DropNameIndex();
    // Without bit 4, the selected glyphs lose their names first, so that old names don't block the
    // ones about to be given.
    if (!keep)
        for (int32_t i = 0; i < GetGlyphCount(); ++i)
            if (GLYPH* g = glyphs[static_cast<size_t>(i)]; g && Selected(selection, i))
                g->SetName("", 1);
    std::vector<std::string> assigned;
    std::vector<int32_t> remembered;
    int32_t number = 0;
    char buf[64];
    int32_t found = -1;
    for (int32_t i = 0; i < GetGlyphCount(); ++i) {
        GLYPH* g = glyphs[static_cast<size_t>(i)];
        if (!g || !Selected(selection, i))
            continue;
        bool named = false;
        for (int32_t k = 0; k < g->GetUnicodeCount() && !named && GlobalNameTable; ++k) {
            if (!GlobalNameTable->GlyphNameFor(buf, static_cast<uint32_t>(g->GetUnicode(k))))
                continue;
            if (!FindGlyph(buf, found, 0)) {
                g->SetName(buf, 1);
                assigned.emplace_back(buf);
                named = true;
            }
        }
        if (named)
            continue;
        if (!keep) {
            std::string name;
            // number is carried from glyph to glyph, so each search starts after the last name
            // made instead of at 0 again.
            number = MakeUniqueGlyphName(number, name, 0);
            g->SetName(name.c_str(), 1);
            DropNameIndex();
        } else {
            // Kept names are judged only after all table names have been given out, since any of
            // those may clash with them.
            remembered.push_back(i);
        }
    }
    if (keep) {
        // Sorted for the binary searches below; inserting at upper_bound keeps it so as kept names
        // join.
        std::sort(assigned.begin(), assigned.end());
        auto isAssigned = [&](const std::string& n) { return std::binary_search(assigned.begin(), assigned.end(), n); };
        for (int32_t i : remembered) {
            GLYPH* g = glyphs[static_cast<size_t>(i)];
            std::string name = g->name ? g->name : "";
            // A glyph keeps its name unless this run has already given that name out. On a clash
            // the suffix is counted up: "alt.002" becomes "alt.003", or the next one free among
            // the names given out.
            if (isAssigned(name)) {
                std::string base = name;
                int32_t k = 1;
                const size_t len = name.size();
                if (len >= 4 && name[len - 4] == '.' && std::isdigit(static_cast<unsigned char>(name[len - 3])) &&
                    std::isdigit(static_cast<unsigned char>(name[len - 2])) &&
                    std::isdigit(static_cast<unsigned char>(name[len - 1]))) {
                    base = name.substr(0, len - 4);
                    k = std::stoi(name.substr(len - 3)) + 1;
                }
                for (;; ++k) {
                    char suffix[16];
                    std::snprintf(suffix, sizeof suffix, ".%03d", k);
                    if (!isAssigned(base + suffix)) {
                        name = base + suffix;
                        break;
                    }
                }
                g->SetName(name.c_str(), 1);
            }
            assigned.insert(std::upper_bound(assigned.begin(), assigned.end(), name), name);
        }
    }
    DropNameIndex();
}

void FONT::GenerateUnicodes(int32_t flags, const uint32_t* selection)
{
    if (!GlobalNameTable)
        return;
    const int32_t n = GetGlyphCount();
    if (!(flags & 1))
        for (int32_t i = 0; i < n; ++i)
            if (GLYPH* g = glyphs[static_cast<size_t>(i)]; g && Selected(selection, i))
                g->ClearUnicodes();
    SetModified(1);
    BuildSortedNameIndex();
    CodeSet used;
    std::vector<bool> handled(static_cast<size_t>(n), false);
    // Codes of unselected glyphs are reserved, so a selected glyph can't take them.
    if (selection)
        for (int32_t i = 0; i < n; ++i)
            if (const GLYPH* g = glyphs[static_cast<size_t>(i)]; g && !Selected(selection, i))
                for (int32_t k = 0; k < g->GetUnicodeCount(); ++k)
                    used.Add(g->GetUnicode(k));
    int32_t index = -1;
    // Table order settles conflicts: the first entry with a given code claims it. A name listed
    // with several codes collects each one that is still free.
    for (int32_t e = 0; e < GlobalNameTable->GetCount(); ++e) {
        const NAMEENTRY& entry = GlobalNameTable->GetEntry(e);
        if (!FindGlyph(entry.name.c_str(), index, 1) || !Selected(selection, index))
            continue;
        GLYPH* g = glyphs[static_cast<size_t>(index)];
        // Old codes are cleared only at a glyph's first match; clearing again would lose codes
        // added by earlier entries. This happens even if the entry then supplies no code.
        if (!handled[static_cast<size_t>(index)]) {
            g->ClearUnicodes();
            handled[static_cast<size_t>(index)] = true;
        }
        if (entry.code != 0xFFFF && entry.code != -1 && !used.Has(entry.code)) {
            g->AddUnicode(entry.code);
            used.Add(entry.code);
        }
    }
    // Second pass, for selected glyphs that still have no code: the code is read from the name
    // itself. Table matches go first and so win any code both would claim.
    for (int32_t i = 0; i < n; ++i) {
        GLYPH* g = glyphs[static_cast<size_t>(i)];
        if (!g || !Selected(selection, i) || g->GetUnicodeCount() > 0)
            continue;
        const int32_t c = ParseUnicodeName(g->name);
        if (c == -1 || c == 0xFFFF || used.Has(c))
            continue;
        if (!handled[static_cast<size_t>(i)]) {
            g->ClearUnicodes();
            handled[static_cast<size_t>(i)] = true;
        }
        g->AddUnicode(c);
        used.Add(c);
    }
    // Bit 2 gives private use codes from 0xE000 to 0xEFFF to glyphs without a code, whether
    // selected or not. ".notdef" stays without one, and glyphs left over when the range is full
    // get none.
    if (flags & 2) {
        int32_t code = 0xE000;
        for (GLYPH* g : glyphs) {
            if (!g || g->GetUnicodeCount() > 0 || (g->name && std::strcmp(g->name, ".notdef") == 0))
                continue;
            // code is not advanced after AddUnicode; this search steps past it, so
            // FindGlyphByUnicode has to see codes just added.
            while (code <= 0xEFFF && FindGlyphByUnicode(code) >= 0)
                ++code;
            if (code > 0xEFFF)
                break;
            g->AddUnicode(code);
        }
    }
    DropNameIndex();
}

int32_t FONT::MakeNamesUnique()
{
    if (BuildUniqueNameHash())
        return 0;
    BuildSortedNameIndex();
    std::vector<int32_t> clashes;
    // Sorting puts equal names side by side, so comparing neighbours is enough. The first of each
    // group keeps its name. Clashes are gathered before any renaming because the renaming loop
    // drops the index being walked here.
    for (size_t k = 1; k < nameIndex.size(); ++k) {
        const GLYPH* a = GetGlyph(nameIndex[k - 1]);
        const GLYPH* b = GetGlyph(nameIndex[k]);
        if (a && b && a->name && b->name && std::strcmp(a->name, b->name) == 0)
            clashes.push_back(nameIndex[k]);
    }
    for (int32_t g : clashes) {
        std::string unique;
        MakeUniqueName(glyphs[static_cast<size_t>(g)]->name, unique);
        glyphs[static_cast<size_t>(g)]->SetName(unique.c_str(), 1);
        DropNameIndex();
    }
    if (!clashes.empty())
        SetModified(1);
    return clashes.empty() ? 0 : 1;
}

int32_t FONT::ApplySlotNames(const std::vector<const char*>* names, int32_t flags)
{
    if (!names || !encoding)
        return 0;
    int32_t other = -1;
    for (int32_t s = 0; s < slotCount && s < static_cast<int32_t>(names->size()); ++s) {
        GLYPH* g = GlyphAtSlot(s);
        const char* name = (*names)[static_cast<size_t>(s)];
        if (!g || !name || (g->name && std::strcmp(g->name, name) == 0))
            continue;
        if (FindGlyph(name, other, 0)) {
            std::string replacement;
            // The glyph now holding the name has to give it up. With any of the low 16 bits set
            // the two swap: if "a" is to become "b", the old "b" becomes "a". Otherwise the holder
            // gets a numbered name, starting from its own index.
            if (flags & 0xFFFF)
                replacement = g->name ? g->name : "";
            else
                MakeUniqueGlyphName(other, replacement, 0);
            glyphs[static_cast<size_t>(other)]->SetName(replacement.c_str(), 1);
        }
        g->SetName(name, 1);
        DropNameIndex();
    }
    SetModified(1);
    return 1;
}

int32_t FONT::ApplySlotUnicodes(const int32_t* codes, int32_t flags)
{
    if (!codes)
        return 0;
    // Maps each BMP code to a glyph index, with 0xFFFF for a free code. When built from the
    // glyphs, the last glyph with a code is the one recorded.
    std::vector<uint16_t> work;
    if (!unicodeTable.empty()) {
        work = unicodeTable;
    } else {
        work.assign(65536, 0xFFFF);
        for (int32_t i = 0; i < GetGlyphCount(); ++i)
            if (const GLYPH* g = glyphs[static_cast<size_t>(i)])
                for (int32_t k = 0; k < g->GetUnicodeCount(); ++k)
                    if (const int32_t c = g->GetUnicode(k); c >= 0 && c <= 0xFFFF)
                        work[static_cast<size_t>(c)] = static_cast<uint16_t>(i);
    }
    int32_t p = 0xE000;
    // Moves p to the next free private use code; 0xF900 means that none is left.
    auto advance = [&]() {
        while (p < 0xF900 && work[static_cast<size_t>(p)] != 0xFFFF)
            ++p;
    };
    advance();
    for (int32_t j = 0; j < 256; ++j) {
        const int32_t g = GlyphForSlot(j);
        GLYPH* glyph = GetGlyph(g);
        if (!glyph)
            continue;
        const uint32_t oldValue = GetSlotValue(j);
        // In the two code modes the slot value is itself the code; in other modes the glyph's
        // first code stands for the old one.
        const int32_t oldCode = mapMode == kMapCodeRange || mapMode == kMapCodeTable ? static_cast<int32_t>(oldValue)
                                                                                      : glyph->GetUnicode(0);
        const int32_t newCode = codes[j];
        if (oldCode < 0 || oldCode > 0xFFFF || newCode < 0 || newCode > 0xFFFF || oldCode == newCode)
            continue;
        // Bit 0x20 adds the new code beside the old one; without it the old code is removed and
        // becomes free in work. A new code of 0xFFFF therefore only removes.
        if (!(flags & 0x20)) {
            const int32_t pos = glyph->FindUnicode(oldCode);
            glyph->RemoveUnicode(pos >= 0 ? pos : 0);
            work[static_cast<size_t>(oldCode)] = 0xFFFF;
        }
        if (newCode == 0xFFFF)
            continue;
        // The previous holder has to be read before work is overwritten with this glyph below.
        const int32_t h0 = !unicodeTable.empty() ? unicodeTable[static_cast<size_t>(newCode)] : work[static_cast<size_t>(newCode)];
        glyph->AddUnicode(newCode);
        work[static_cast<size_t>(newCode)] = static_cast<uint16_t>(g);
        GLYPH* h = h0 != 0xFFFF && h0 != g ? GetGlyph(h0) : nullptr;
        if (!h)
            continue;
        // If the claimed code was the holder's only one, it gets a private use code in exchange
        // while any remain, so that it can still be reached by code. A holder with more codes just
        // loses this one.
        if (h->GetUnicodeCount() < 2) {
            h->ClearUnicodes();
            if (p < 0xF900) {
                h->AddUnicode(p);
                work[static_cast<size_t>(p)] = static_cast<uint16_t>(h0);
                advance();
            }
        } else {
            h->RemoveUnicode(h->FindUnicode(newCode));
        }
    }
    SetModified(1);
    return 1;
}

// The glyph's own first code has priority. Without one, the answer depends on the map mode: a slot
// number for the encoding and code table modes, a Unicode value looked up by name in glyph order
// mode, and -1 in the rest.
int32_t FONT::GetGlyphCode(int32_t index) const
{
    const GLYPH* g = GetGlyph(index);
    if (!g)
        return -1;
    if (g->GetUnicodeCount() > 0)
        return g->GetUnicode(0);
    switch (mapMode) {
    case kMapEncoding:
    case kMapCodeTable: return SlotOfGlyph(index);
    case kMapGlyphOrder: return GlobalNameTable && g->name ? GlobalNameTable->UnicodeForName(g->name) : -1;
    default: return -1;
    }
}
