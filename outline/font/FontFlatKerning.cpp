// One flat list of kerning pairs: class pairs expanded to their members,
// explicit pairs taking precedence, zero pairs and duplicates dropped,
// optionally restricted to a selection and cut to the strongest pairs.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"

namespace
{

// Turns class kerning, which is stored on the key glyph of each class, into plain glyph pairs.
// FlattenKerning first generates pairs for the class members, then goes through the stored pairs
// so that explicit values replace generated ones, and finally filters the sorted list. The order
// defined here serves the binary search and brings duplicates together; the lowest first-master
// value comes first, so among class duplicates -40 survives over -20. The pairs vector is input as
// well as output: what the caller leaves in it takes part too.
bool Less(const FONT::FLATPAIR& a, const FONT::FLATPAIR& b)
{
    if (a.left != b.left)
        return a.left < b.left;
    if (a.right != b.right)
        return a.right < b.right;
    const int32_t va = a.values.empty() ? 0 : a.values[0], vb = b.values.empty() ? 0 : b.values[0];
    return va < vb;
}

} // namespace

// Flag 2 keeps only pairs whose glyphs are both selected, by codes or by names; flag 0x10 applies
// maxPairs. names must already be in strcmp order, while codes are sorted here in a copy.
void FONT::FlattenKerning(std::vector<FLATPAIR>& pairs, int32_t flags, int32_t maxPairs, const int32_t* codes,
                          int32_t codeCount, const char* const* names, int32_t nameCount)
{
    pairs.reserve(pairs.size() + 10000);
    std::vector<int32_t> sortedCodes;
    if ((flags & 2) && codes && codeCount > 0) {
        sortedCodes.assign(codes, codes + codeCount);
        std::sort(sortedCodes.begin(), sortedCodes.end());
        std::sort(pairs.begin(), pairs.end(), Less);
    }
    std::vector<KERNCLASS> kern;
    LoadKerningClasses(kern);
    // Runs parallel to kern and classes by index; a class that does not kern keeps an empty list.
    std::vector<std::vector<int32_t>> members(kern.size());
    for (size_t i = 0; i < kern.size(); ++i) {
        if (!kern[i].left && !kern[i].right)
            continue;
        std::string key;
        int32_t k = -1;
        if (ClassKeyMember(classes[i].c_str(), key) && FindGlyph(key.c_str(), k, 1))
            kern[i].keyGlyph = k;
        ResolveClass(members[i], classes[i].c_str());
    }
    const int32_t masters = std::max(GetMasterCount(), 1);
    auto values = [&](const GLYPH& g, int32_t p) {
        std::vector<int32_t> v(static_cast<size_t>(masters));
        for (int32_t m = 0; m < masters; ++m)
            v[static_cast<size_t>(m)] = GetKeyedValue(g, p, m);
        return v;
    };
    auto zero = [](const std::vector<int32_t>& v) { return std::all_of(v.begin(), v.end(), [](int32_t x) { return x == 0; }); };
    auto isLeftKey = [&](int32_t g) {
        for (const KERNCLASS& k : kern)
            if (k.left && k.keyGlyph == g)
                return true;
        return false;
    };
    auto isRightKey = [&](int32_t g) {
        for (const KERNCLASS& k : kern)
            if (k.right && k.keyGlyph == g)
                return true;
        return false;
    };
    // Glyphs that are no left key, against right classes.
    for (int32_t g = 0; g < GetGlyphCount(); ++g) {
        const GLYPH* glyph = glyphs[static_cast<size_t>(g)];
        // Left keys are left to the next loop, which expands them for their whole class.
        if (!glyph || !glyph->name || isLeftKey(g))
            continue;
        for (int32_t p = 0; p < KeyedValueCount(*glyph); ++p) {
            const int32_t r = glyph->keys[static_cast<size_t>(p)];
            const std::vector<int32_t> v = values(*glyph, p);
            if (zero(v))
                continue;
            // The right key itself is left out because its pair is stored explicitly and comes in
            // with the later pass.
            for (size_t c = 0; c < kern.size(); ++c)
                if (kern[c].right && kern[c].keyGlyph == r)
                    for (int32_t m : members[c])
                        if (m != r)
                            pairs.push_back({g, m, v});
        }
    }
    // Left classes against glyphs that are no right key, and against right classes.
    for (size_t c = 0; c < kern.size(); ++c) {
        const GLYPH* key = GetGlyph(kern[c].keyGlyph);
        if (!kern[c].left || !key)
            continue;
        const int32_t k = kern[c].keyGlyph;
        for (int32_t p = 0; p < KeyedValueCount(*key); ++p) {
            const int32_t r = key->keys[static_cast<size_t>(p)];
            const std::vector<int32_t> v = values(*key, p);
            if (zero(v))
                continue;
            if (!isRightKey(r)) {
                for (int32_t m : members[c])
                    if (m != k)
                        pairs.push_back({m, r, v});
                continue;
            }
            // Take a left class A, Aacute with key A and a right class V, W with key V. The stored
            // pair A V yields A W, Aacute V and Aacute W here, and A V itself comes from the
            // explicit pass.
            for (size_t d = 0; d < kern.size(); ++d)
                if (kern[d].right && kern[d].keyGlyph == r)
                    for (int32_t a : members[c])
                        for (int32_t b : members[d])
                            if (a != k || b != r)
                                pairs.push_back({a, b, v});
        }
    }
    std::sort(pairs.begin(), pairs.end(), Less);
    // Explicit pairs are appended behind this point, so the search below is limited to the sorted
    // front part.
    const size_t expanded = pairs.size();
    for (int32_t f = 0; f < GetGlyphCount(); ++f) {
        const GLYPH* glyph = glyphs[static_cast<size_t>(f)];
        if (!glyph)
            continue;
        for (int32_t p = 0; p < KeyedValueCount(*glyph); ++p) {
            const int32_t r = glyph->keys[static_cast<size_t>(p)];
            auto it = std::lower_bound(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(expanded),
                                       std::pair<int32_t, int32_t>{f, r}, [](const FLATPAIR& a, const std::pair<int32_t, int32_t>& b) {
                                           return a.left != b.first ? a.left < b.first : a.right < b.second;
                                       });
            // Every expanded item of this pair takes the explicit values.
            bool hit = false;
            for (; it != pairs.begin() + static_cast<std::ptrdiff_t>(expanded) && it->left == f && it->right == r; ++it) {
                // A stored 0 is written as well, and the filter below then drops the pair; this
                // lets a single pair opt out of its class kerning.
                it->values = values(*glyph, p);
                hit = true;
            }
            if (!hit)
                pairs.push_back({f, r, values(*glyph, p)});
        }
    }
    std::sort(pairs.begin(), pairs.end(), Less);
    auto selected = [&](int32_t g) {
        const GLYPH* glyph = GetGlyph(g);
        if (!glyph)
            return false;
        // One matching code is enough; the name is tried only after the codes.
        for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k)
            if (std::binary_search(sortedCodes.begin(), sortedCodes.end(), glyph->GetUnicode(k)))
                return true;
        if (names && glyph->name)
            return std::binary_search(names, names + nameCount, glyph->name,
                                      [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        return false;
    };
    std::vector<FLATPAIR> kept;
    kept.reserve(pairs.size());
    for (FLATPAIR& p : pairs) {
        if (p.values.empty() || p.values[0] == 0)
            continue;
        // Sorting has put equal pairs side by side, so a comparison with the last kept one is
        // enough.
        if (!kept.empty() && kept.back().left == p.left && kept.back().right == p.right)
            continue;
        if ((flags & 2) && !(selected(p.left) && selected(p.right)))
            continue;
        kept.push_back(std::move(p));
    }
    pairs = std::move(kept);
    if ((flags & 0x10) && static_cast<int32_t>(pairs.size()) > maxPairs) {
        // Strength is the size of the first master's value, so -80 outranks 50. Equal strengths
        // keep their glyph order, but the list as a whole leaves this branch ordered by strength.
        // A negative maxPairs empties it.
        std::stable_sort(pairs.begin(), pairs.end(), [](const FLATPAIR& a, const FLATPAIR& b) {
            return std::abs(a.values[0]) > std::abs(b.values[0]);
        });
        pairs.resize(static_cast<size_t>(std::max(maxPairs, 0)));
        pairs.shrink_to_fit();
    }
}
