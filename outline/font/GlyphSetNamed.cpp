// The named glyph-set stream.
#include "outline/font/GlyphSetNamed.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/font/FONT.h"

namespace {

// Longest part of a name kept on reading. A longer name is cut to this many bytes, but its whole
// stored length is still skipped, so the stream stays in step.
constexpr int32_t kMaxName = 2047;

bool HasComponents(const GLYPH& g) { return g.components != nullptr && !g.components->empty(); }

// A font index for a name, or -1.
int32_t FontIndex(FONT& font, const std::string& name)
{
    int32_t index = -1;
    // The lookup's return value decides, not index, so a failed search gives -1 whatever it left
    // in index.
    if (name.empty() || font.FindGlyph(name.c_str(), index, 0) == 0)
        return -1;
    return index;
}

// Drops key k (and its row of values) from the glyph.
void RemoveKeyAt(GLYPH& g, size_t k)
{
    // Values lie row by row in key order, one per master: with 2 masters, key 3 owns values 6 and
    // 7. The row has to go together with the key, or every later key would read its neighbour's
    // values. A row that is not fully there is left alone.
    if (g.keyedValues != nullptr) {
        const size_t m = static_cast<size_t>(g.masters);
        if ((k + 1) * m <= g.keyedValues->size())
            g.keyedValues->erase(g.keyedValues->begin() + static_cast<std::ptrdiff_t>(k * m),
                                 g.keyedValues->begin() + static_cast<std::ptrdiff_t>((k + 1) * m));
    }
    g.keys.erase(g.keys.begin() + static_cast<std::ptrdiff_t>(k));
}

void WriteTrailer(BYTESTREAM& s, const GLYPH& g)
{
    // The leading number counts the integers that follow: the kind, an x and y per master, and two
    // closing zeros. Two masters give 1 + 4 + 2 = 7.
    s.PutInt(2 * g.masters + 3);
    s.PutInt(0); // kind
    for (int32_t m = 0; m < g.masters; ++m) {
        s.PutInt(g.advances[m].x);
        s.PutInt(g.advances[m].y);
    }
    s.PutInt(0);
    s.PutInt(0);
}

bool ReadTrailer(BYTESTREAM& s, GLYPH& g)
{
    const int64_t n = s.GetInt();
    // What the count holds beyond the advances and the two closing values is skipped unread. For a
    // trailer from WriteTrailer that is 1, the kind; a longer trailer just skips more. The sum is
    // done in 64 bits, and the check against the remaining bytes keeps a wild count from driving
    // the loop.
    const int64_t extra = n - 2 * static_cast<int64_t>(g.masters) - 2;
    if (extra < 0 || extra > s.Remaining())
        return false;
    for (int64_t k = 0; k < extra; ++k)
        s.GetInt();
    for (int32_t m = 0; m < g.masters; ++m) {
        g.advances[m].x = static_cast<int16_t>(s.GetInt());
        g.advances[m].y = static_cast<int16_t>(s.GetInt());
    }
    s.GetInt();
    s.GetInt();
    return s.IsPastEnd() == 0;
}

} // namespace

int32_t NAMEDGLYPHSET::FindName(const std::string& name) const
{
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == name)
            return static_cast<int32_t>(k);
    return -1;
}

int32_t NAMEDGLYPHSET::AddName(const std::string& name)
{
    // Each name is stored once, so references to the same glyph share one index, and indexes
    // handed out earlier stay valid because names are only appended.
    const int32_t found = FindName(name);
    if (found >= 0)
        return found;
    names.push_back(name);
    return static_cast<int32_t>(names.size()) - 1;
}

std::vector<uint8_t> WriteNamedGlyphSet(GLYPHSET& set, NAMEDGLYPHSET& state, int32_t callerValue, FONT& font,
                                        int32_t fontIdentity)
{
    state.names.clear();
    // Member names as the set holds them before the copies are added.
    std::vector<std::string> members;
    // Positions are fixed here because member references count the original glyphs, not the copies
    // inserted below. With A, composite B and C, a reference to C is 100002 although C ends up
    // fourth in the stream.
    for (const auto& g : set.glyphs)
        members.push_back(g->name != nullptr ? g->name : "");
    const GLYPHLIST fontGlyphs(font.glyphs);
    // A font glyph index as a reference: a member of the set, else a name.
    auto reference = [&](int32_t index, int32_t& out) {
        const GLYPH* target = fontGlyphs.At(index);
        if (target == nullptr)
            return false;
        const std::string name = target->name != nullptr ? target->name : "";
        // With duplicate names the first member wins. A target that is not a member goes into the
        // name list, and its index there becomes the reference.
        const auto it = name.empty() ? members.end() : std::find(members.begin(), members.end(), name);
        out = it != members.end() ? NAMEDGLYPHSET::kMemberRef + static_cast<int32_t>(it - members.begin())
                                  : state.AddName(name);
        return true;
    };
    for (size_t i = 0; i < set.glyphs.size(); ++i) {
        // This refers to the glyph itself, not to its slot, so it stays valid when the insertion
        // below moves the owning pointers.
        GLYPH& g = *set.glyphs[i];
        if (HasComponents(g)) {
            // The copy must be made before the loop below rewrites the references: decomposing
            // looks components up by font index, which the glyph no longer holds afterwards.
            std::unique_ptr<GLYPH> flat(CopyGlyph(g));
            if (flat != nullptr) {
                flat->DecomposeComponents(fontGlyphs, 5);
                flat->ClearHinting();
                set.glyphs.insert(set.glyphs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(flat));
                // The values run parallel to the glyphs, so the copy gets its own entry with the
                // composite's value.
                set.values.insert(set.values.begin() + static_cast<std::ptrdiff_t>(i) + 1, set.values[i]);
            }
            for (size_t c = 0; c < g.components->size();) {
                int32_t ref = 0;
                if (reference((*g.components)[c].glyph, ref)) {
                    (*g.components)[c].glyph = ref;
                    ++c;
                } else {
                    // A component whose index has no glyph in the font is dropped. The position is
                    // not advanced, since the next component has moved into it.
                    g.components->erase(g.components->begin() + static_cast<std::ptrdiff_t>(c));
                }
            }
            ++i; // the decomposed copy follows as it is
        }
        for (size_t k = 0; k < g.keys.size();) {
            int32_t ref = 0;
            if (reference(g.keys[k], ref)) {
                g.keys[k] = ref;
                ++k;
            } else {
                RemoveKeyAt(g, k);
            }
        }
    }
    BYTESTREAM s;
    s.InitAlloc(65535);
    s.growable = 1;
    // Taken after the copies went in, so it counts stream entries: three glyphs with one composite
    // among them give 4.
    s.PutInt(set.Count());
    s.PutInt(set.glyphs.empty() ? 1 : set.glyphs[0]->masters);
    s.PutInt(callerValue);
    s.PutInt(0); // the source font's identity number, skipped by readers
    s.PutInt(fontIdentity);
    s.PutInt(static_cast<int32_t>(state.names.size()));
    for (const auto& n : state.names)
        s.PutString(n.c_str());
    // The names now live only in the stream. The set's glyphs keep their rewritten references, so
    // they no longer hold font indexes after this call.
    state.names.clear();
    for (int32_t i = 0; i < set.Count(); ++i) {
        // Doubling while it fills keeps a large set from being copied again
        // every few hundred bytes.
        if (s.size - s.Tell() < 65535)
            s.ReserveTotal(static_cast<int32_t>(std::min<int64_t>(2 * int64_t{s.size}, INT32_MAX - 1024)));
        if (set.glyphs[static_cast<size_t>(i)]->layersSwapped == 0)
            set.glyphs[static_cast<size_t>(i)]->FreeTrueTypeData();
        set.WriteEntry(s, i);
        WriteTrailer(s, *set.glyphs[static_cast<size_t>(i)]);
    }
    // Only the bytes written are returned, not the whole reserved buffer.
    return std::vector<uint8_t>(s.start, s.start + s.Tell());
}

GLYPH* ResolveReferences(GLYPHSET& set, NAMEDGLYPHSET& state, int32_t position, FONT& font)
{
    if (position < 0 || position >= set.Count())
        return nullptr;
    GLYPH& g = *set.glyphs[static_cast<size_t>(position)];
    // A reference is an index into the names read from the stream. One outside that list counts as
    // a name the font lacks.
    auto byName = [&](int32_t ref) {
        return ref >= 0 && ref < static_cast<int32_t>(state.names.size())
                   ? FontIndex(font, state.names[static_cast<size_t>(ref)])
                   : -1;
    };
    if (g.components != nullptr)
        for (size_t c = 0; c < g.components->size();) {
            // The reference points into the component vector, so nothing may use it after the
            // erase below; that branch goes straight to the next round.
            int32_t& ref = (*g.components)[c].glyph;
            if (ref >= NAMEDGLYPHSET::kMemberRef) {
                ++c;
                continue;
            }
            const int32_t index = byName(ref);
            if (index < 0) {
                g.components->erase(g.components->begin() + static_cast<std::ptrdiff_t>(c));
                continue;
            }
            ref = index;
            ++c;
        }
    for (size_t k = 0; k < g.keys.size();) {
        if (g.keys[k] >= NAMEDGLYPHSET::kMemberRef) {
            // A member key cannot be turned into a font index here, so it stays as it is and the
            // glyph is noted. This happens once per such key, so a glyph with three of them is
            // listed three times. The pointer is not owning and lasts only as long as the set
            // keeps the glyph.
            state.pending.emplace_back(&g, &font);
            ++k;
            continue;
        }
        const int32_t index = byName(g.keys[k]);
        if (index < 0) {
            RemoveKeyAt(g, k);
            continue;
        }
        g.keys[k] = index;
        ++k;
    }
    return &g;
}

bool ReadNamedGlyphSet(GLYPHSET& set, NAMEDGLYPHSET& state, const uint8_t* bytes, int32_t length,
                       int32_t expectedValue, FONT& font, int32_t fontIdentity)
{
    // Old contents go before anything is checked, so the set is empty even when the call returns
    // false. The pending list must go with the glyphs its pointers refer to.
    state.names.clear();
    state.pending.clear();
    state.readOrder.clear();
    set.DeleteGlyphs();
    if (bytes == nullptr || length <= 0)
        return false;
    BYTESTREAM s;
    s.Attach(bytes, length);
    const int32_t count = s.GetInt();
    s.GetInt(); // masters of the first glyph
    const int32_t value = s.GetInt();
    s.GetInt(); // the source's identity number
    const int32_t identity = s.GetInt();
    const int32_t nameCount = s.GetInt();
    // Every entry and every name takes at least one byte.
    if (s.IsPastEnd() != 0 || count < 0 || nameCount < 0 || count > s.Remaining() || nameCount > s.Remaining())
        return false;
    // Either number differing is enough to make the stream foreign, and then composites are not
    // resolved by name at all.
    const bool foreign = value != expectedValue || identity != fontIdentity;
    for (int32_t k = 0; k < nameCount; ++k) {
        const int32_t len = s.GetInt();
        if (len < 0 || len > s.Remaining())
            return false;
        std::string name(reinterpret_cast<const char*>(s.current), static_cast<size_t>(std::min(len, kMaxName)));
        s.Skip(len);
        state.names.push_back(name.c_str()); // up to a NUL, as a text
    }
    // Entries that give no glyph keep -1. For a composite the position is noted under the entry of
    // its copy, so A, composite B, its copy and C give 0, -1, 1, 2.
    state.readOrder.assign(static_cast<size_t>(count), -1);
    const GLYPHLIST fontGlyphs(font.glyphs);
    auto readOne = [&](int32_t& v) -> std::unique_ptr<GLYPH> {
        std::unique_ptr<GLYPH> g(GLYPHSET::ReadEntry(s, v));
        if (g == nullptr || !ReadTrailer(s, *g))
            return nullptr;
        return g;
    };
    for (int32_t entry = 0; entry < count && s.Remaining() > 0; ++entry) {
        int32_t v = 0;
        std::unique_ptr<GLYPH> g = readOne(v);
        if (g == nullptr)
            return true; // the rest cannot be found again
        if (HasComponents(*g)) {
            int32_t dv = 0;
            // The copy is read even when it may not be needed, because the stream must move past
            // it to reach the next entry.
            std::unique_ptr<GLYPH> flat = entry + 1 < count ? readOne(dv) : nullptr;
            ++entry;
            if (foreign) {
                if (flat == nullptr)
                    continue;
                g = std::move(flat);
                v = dv;
            } else {
                bool missing = false, marked = false;
                // Indexes are written in place before it is known whether all names resolve. That
                // does no harm: with one missing, the whole composite is replaced by its copy, or
                // left out if there is none.
                for (COMPONENT& c : *g->components) {
                    if (c.glyph >= NAMEDGLYPHSET::kMemberRef) {
                        marked = true;
                        continue;
                    }
                    const int32_t index = c.glyph >= 0 && c.glyph < static_cast<int32_t>(state.names.size())
                                              ? FontIndex(font, state.names[static_cast<size_t>(c.glyph)])
                                              : -1;
                    if (index < 0)
                        missing = true;
                    else
                        c.glyph = index;
                }
                if (missing) {
                    if (flat == nullptr)
                        continue;
                    g = std::move(flat);
                    v = dv;
                } else {
                    if (flat != nullptr) {
                        // The copy's advances replace the composite's for the masters both have.
                        for (int32_t m = 0; m < g->masters && m < flat->masters; ++m)
                            g->advances[m] = flat->advances[m];
                        // The TrueType data stays only if decomposing with this font's glyphs
                        // gives the same result as the stored copy. The test runs on a duplicate
                        // so the glyph stays composite, and it is skipped with member references,
                        // which are no indexes into the font.
                        if (!marked && g->ttData != nullptr) {
                            std::unique_ptr<GLYPH> check(CopyGlyph(*g));
                            if (check != nullptr) {
                                check->DecomposeComponents(fontGlyphs, 1);
                                if (check->Equals(*flat) == 0)
                                    g->FreeTrueTypeData();
                            }
                        }
                    }
                    // Taking the raw pointer before the move below is fine: the move hands over
                    // ownership, and the glyph keeps its address.
                    if (marked)
                        state.pending.emplace_back(g.get(), &font);
                }
            }
        }
        if (entry < count)
            state.readOrder[static_cast<size_t>(entry)] = set.Count();
        set.glyphs.push_back(std::move(g));
        set.values.push_back(v);
    }
    return true;
}
