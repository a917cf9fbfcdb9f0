// The kerning of an engine font (glyph pairs and its kerning classes) as one
// "kern" feature block of feature-file text.
#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTKernFeature.h"

namespace {

// Limits after which a "subtable;" statement splits the output, one for pairs that involve single
// glyphs and one for pairs of classes.
constexpr int32_t kPairsPerSubtable = 5000;
constexpr int32_t kClassPairsPerSubtable = 1250;

// Null for a missing or an unnamed glyph. The loops below test it before they use the glyph, so it
// also guards their pointer.
const char* NameOf(const FONT& font, int32_t g)
{
    const GLYPH* glyph = font.GetGlyph(g);
    return glyph && glyph->name && glyph->name[0] ? glyph->name : nullptr;
}

// Collects the feature text and what has been written so far. classes runs parallel to
// font.classes: the same index gives a class's kerning flags in one and its text in the other.
struct Writer
{
    FONT& font;
    std::vector<KERNCLASS>& classes;
    int32_t master;
    const MMWEIGHTS* weights;
    std::ostringstream text;
    // Left and right glyph of every pair written outside the class-with-class section. The first
    // statement for a pair wins; later ones leave it out.
    std::set<std::pair<int32_t, int32_t>> written;
    int32_t count = 0;
    bool sectionWritten = false;

    int32_t Value(const GLYPH& g, size_t row) const
    {
        return g.GetKeyedValue(static_cast<int32_t>(row), master, weights);
    }
    // Index of the class whose key glyph g is on the side asked, -1.
    int32_t KeyClass(int32_t g, bool left) const
    {
        for (size_t c = 0; c < classes.size(); ++c)
            if (classes[c].keyGlyph == g && (left ? classes[c].left : classes[c].right))
                return static_cast<int32_t>(c);
        return -1;
    }
    std::string ClassName(size_t c) const { return ClassNameOf(font.classes[c].c_str()); }
    // Resolves the class text to glyph indexes. A trailing apostrophe is a mark, not part of the
    // name, so "A'" is looked up as "A". Names the font does not have are left out.
    std::vector<int32_t> Members(size_t c) const
    {
        std::vector<int32_t> out;
        for (const std::string& m : ClassMembers(font.classes[c].c_str())) {
            std::string name = m;
            if (!name.empty() && name.back() == '\'')
                name.pop_back();
            int32_t g = -1;
            if (font.FindGlyph(name.c_str(), g, 0) && g >= 0)
                out.push_back(g);
        }
        return out;
    }
    // Counts a statement of n pairs, opening a new subtable past the limit.
    void Count(int32_t n)
    {
        count += n;
        if (count > kPairsPerSubtable && sectionWritten) {
            text << "   subtable;\n";
            count = 0;
        }
    }
    // The flag keeps a section that wrote nothing from leaving an empty subtable behind.
    void EndSection()
    {
        if (sectionWritten)
            text << "   subtable;\n";
        sectionWritten = false;
    }
    // The members of class c not yet written against the partner (on the
    // other side), recorded as written now; dropped tells whether some were.
    std::vector<int32_t> Keep(size_t c, int32_t partner, bool classLeft, bool& dropped)
    {
        std::vector<int32_t> kept;
        dropped = false;
        for (int32_t m : Members(c)) {
            const auto pair = classLeft ? std::make_pair(m, partner) : std::make_pair(partner, m);
            if (written.count(pair)) {
                dropped = true;
                continue;
            }
            kept.push_back(m);
        }
        // Recorded only after the loop, so a glyph named twice in the class is not taken for one
        // written earlier.
        for (int32_t m : kept)
            written.insert(classLeft ? std::make_pair(m, partner) : std::make_pair(partner, m));
        return kept;
    }
    // Expects named glyphs, because a null from NameOf cannot become a string. The lists passed in
    // come from Members, which finds its glyphs by name.
    std::string NameList(const std::vector<int32_t>& glyphs) const
    {
        std::string s;
        for (size_t i = 0; i < glyphs.size(); ++i)
            s += (i ? " " : "") + std::string(NameOf(font, glyphs[i]));
        return s;
    }
};

} // namespace

// Writes from the specific to the general: glyph pairs, class with glyph, glyph with class, class
// with class. The order matters, because Keep leaves out pairs the earlier sections wrote. A
// class's values are stored on its key glyph, so the pairs of a key glyph are written as those of
// its class. Returns null without a font.
std::unique_ptr<OT_FEATURE_INFO> BuildKernFeature(FONT* font, std::vector<KERNCLASS>& classes, int32_t master,
                                                  const MMWEIGHTS* weights)
{
    if (!font)
        return nullptr;
    Writer w{*font, classes, master, weights, {}, {}, 0, false};
    w.text << "feature kern {\n";
    // Completes the caller's list in place: a class used on either side without a key glyph gets
    // the one its text names, if the font has it.
    for (size_t c = 0; c < classes.size() && c < font->classes.size(); ++c)
        if ((classes[c].left || classes[c].right) && classes[c].keyGlyph < 0) {
            std::string key;
            int32_t g = -1;
            if (ClassKeyMember(font->classes[c].c_str(), key) && font->FindGlyph(key.c_str(), g, 0))
                classes[c].keyGlyph = g;
        }
    const int32_t n = font->GetGlyphCount();
    // Glyph pairs.
    for (int32_t g = 0; g < n; ++g) {
        const GLYPH* glyph = font->GetGlyph(g);
        // Key glyphs of left classes are left to the class sections, which write their values for
        // the whole class.
        if (!NameOf(*font, g) || w.KeyClass(g, true) >= 0 || !glyph->keyedValues)
            continue;
        for (size_t r = 0; r < glyph->keys.size(); ++r) {
            const int32_t partner = glyph->keys[r];
            const int32_t v = w.Value(*glyph, r);
            // A partner that is the key of a right class waits for the glyph-with-class section;
            // values of 0 are not written.
            if (w.KeyClass(partner, false) >= 0 || !v || !NameOf(*font, partner))
                continue;
            w.Count(1);
            w.text << "   pos " << glyph->name << ' ' << NameOf(*font, partner) << ' ' << v << ";\n";
            w.written.insert({g, partner});
            w.sectionWritten = true;
        }
    }
    w.EndSection();
    // Class with glyph.
    for (size_t c = 0; c < classes.size() && c < font->classes.size(); ++c) {
        const GLYPH* key = font->GetGlyph(classes[c].keyGlyph);
        if (!classes[c].left || !key || !key->keyedValues)
            continue;
        for (size_t r = 0; r < key->keys.size(); ++r) {
            const int32_t partner = key->keys[r];
            const int32_t v = w.Value(*key, r);
            if (w.KeyClass(partner, false) >= 0 || !v || !NameOf(*font, partner))
                continue;
            bool dropped = false;
            const std::vector<int32_t> kept = w.Keep(c, partner, true, dropped);
            if (kept.empty())
                continue;
            w.Count(int32_t(kept.size()));
            // The class name may be used only when all its members are still free. If "Agrave V"
            // was written as a pair, a class of A, Agrave and Aacute is spelled out as [A Aacute],
            // so the single value stands. One remaining glyph needs no "enum".
            if (!dropped)
                w.text << "   enum pos @" << w.ClassName(c) << ' ' << NameOf(*font, partner) << ' ' << v << ";\n";
            else if (kept.size() == 1)
                w.text << "   pos " << w.NameList(kept) << ' ' << NameOf(*font, partner) << ' ' << v << ";\n";
            else
                w.text << "   enum pos [" << w.NameList(kept) << "] " << NameOf(*font, partner) << ' ' << v << ";\n";
            w.sectionWritten = true;
        }
    }
    w.EndSection();
    // Glyph with class.
    for (int32_t g = 0; g < n; ++g) {
        const GLYPH* glyph = font->GetGlyph(g);
        if (!NameOf(*font, g) || w.KeyClass(g, true) >= 0 || !glyph->keyedValues)
            continue;
        for (size_t r = 0; r < glyph->keys.size(); ++r) {
            const int32_t c = w.KeyClass(glyph->keys[r], false);
            const int32_t v = w.Value(*glyph, r);
            if (c < 0 || !v)
                continue;
            bool dropped = false;
            // Here the class is on the right, so the fixed glyph g goes first in the recorded
            // pairs.
            const std::vector<int32_t> kept = w.Keep(size_t(c), g, false, dropped);
            if (kept.empty())
                continue;
            w.Count(int32_t(kept.size()));
            if (!dropped)
                w.text << "   enum pos " << glyph->name << " @" << w.ClassName(size_t(c)) << ' ' << v << ";\n";
            else if (kept.size() == 1)
                w.text << "   pos " << glyph->name << ' ' << w.NameList(kept) << ' ' << v << ";\n";
            else
                w.text << "   enum pos " << glyph->name << " [" << w.NameList(kept) << "] " << v << ";\n";
            w.sectionWritten = true;
        }
    }
    w.EndSection();
    // Class with class.
    int32_t classPairs = 0;
    for (size_t c = 0; c < classes.size() && c < font->classes.size(); ++c) {
        const GLYPH* key = font->GetGlyph(classes[c].keyGlyph);
        if (!classes[c].left || !key || !key->keyedValues)
            continue;
        bool first = true;
        for (size_t r = 0; r < key->keys.size(); ++r) {
            const int32_t d = w.KeyClass(key->keys[r], false);
            const int32_t v = w.Value(*key, r);
            if (d < 0 || !v)
                continue;
            // Tested only before the first statement of a left class, which keeps all its pairs in
            // one subtable. If a class starts at 1240 and writes 40 pairs, the count reaches 1280
            // and the break comes before the next left class that has a pair.
            if (first && classPairs > kClassPairsPerSubtable) {
                w.text << "   subtable;\n";
                classPairs = 0;
            }
            first = false;
            ++classPairs;
            w.text << "   pos @" << w.ClassName(c) << " @" << w.ClassName(size_t(d)) << ' ' << v << ";\n";
        }
    }
    w.text << "} kern;\n";
    auto info = std::make_unique<OT_FEATURE_INFO>(MakeTag("kern"));
    // name takes the whole text of the feature, not only its tag, with hasText set beside it;
    // WriteKernFeature prints it from there.
    info->name = w.text.str();
    info->hasText = true;
    return info;
}

// Writes nothing at all when the font has no kerning, so no empty feature block appears in the
// output.
void WriteKernFeature(FONT* font, std::ostream& out)
{
    if (!font || font->CountKerningValues(0) == 0)
        return;
    std::vector<KERNCLASS> classes;
    font->LoadKerningClasses(classes);
    // Blended over the masters; a font of one master takes its values as they are.
    const bool blend = font->GetMasterCount() > 1;
    const auto info = BuildKernFeature(font, classes, blend ? -1 : 0, blend ? &font->weights : nullptr);
    if (!info)
        return;
    out << info->name << '\n';
    out.flush();
}
