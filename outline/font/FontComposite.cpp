// The composite builder: a new glyph from a recipe of the font's glyphs, a
// base with accents placed on it (by anchors or by boxes and the reference
// heights), parts joined into a ligature, or a copy of another glyph.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/font/FONT.h"
#include "outline/font/GLYPHALIASES.h"

namespace
{

// Builds a new glyph from a recipe string and hands it to the caller, without adding it to the
// font. Shortcuts come first: a copy if the recipe names a glyph, a substitute recipe from the
// aliases, or the plain glyph when only a dotted suffix is unknown. Otherwise a loop alternates
// between reading a part and the separator after it, and that separator sets the state in which
// the next part is added. Accents are placed by anchors, or by bounding boxes when no anchors
// match. Widths are summed apart from the glyph and stored at the end.
constexpr size_t kMaxRecipe = 255;
constexpr size_t kMaxPartName = 127;

enum class Align { Centre, Left, Right, Explicit };
enum class Vertical { Automatic, Raise, Keep };

bool IsSeparator(char c) { return c != 0 && std::strchr("+_=%", c) != nullptr; }

// A signed decimal at s[i] (optional minus); advances i. False without digits.
bool ReadNumber(const std::string& s, size_t& i, int32_t& value)
{
    size_t j = i;
    bool negative = false;
    if (j < s.size() && s[j] == '-') {
        negative = true;
        ++j;
    }
    if (j >= s.size() || s[j] < '0' || s[j] > '9')
        return false;
    int64_t v = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        // Further digits are consumed but no longer counted, so the value fits 32 bits:
        // 12345678901 reads as 123456789.
        if (v < 100000000)
            v = v * 10 + (s[j] - '0');
        ++j;
    }
    value = static_cast<int32_t>(negative ? -v : v);
    // i moves only on success, so after a failure the caller reads the same text as the start of a
    // name.
    i = j;
    return true;
}

// The glyph's outline with its components resolved, as a new glyph.
std::unique_ptr<GLYPH> FlatCopy(const GLYPH& g, const GLYPHLIST& list)
{
    std::unique_ptr<GLYPH> copy(CopyGlyph(g));
    if (copy && copy->components && !copy->components->empty())
        copy->DecomposeComponents(list, 1);
    return copy;
}

bool IsEmpty(const SRECT& b) { return b.xMax < b.xMin || b.yMax < b.yMin; }

} // namespace

// Returns null for a null recipe, a failed copy, or a recipe that names an existing glyph without
// a new name. Unknown parts do not fail the call: the first becomes an empty placeholder and later
// ones are skipped. Bit 0 of options keeps joined parts as references instead of outlines;
// rightToLeft affects only parts joined with an underscore.
GLYPH* FONT::BuildComposite(const char* recipeText, const char* name, int32_t rightToLeft, int32_t options)
{
    if (!recipeText)
        return nullptr;
    std::string recipe(recipeText, strnlen(recipeText, kMaxRecipe));
    std::string newName;
    // With no name given, the text after = is cut off and used: A+acute=Aacute builds Aacute from
    // A+acute. Without = the whole recipe is the name.
    if (name) {
        newName = name;
    } else {
        const size_t eq = recipe.find('=');
        if (eq != std::string::npos) {
            newName = recipe.substr(eq + 1);
            recipe.resize(eq);
        } else {
            newName = recipe;
        }
    }
    const int32_t masters = std::max(1, GetMasterCount());
    auto result = std::make_unique<GLYPH>(masters);
    result->SetName(newName.c_str(), 1);
    AssignUnicodesFromName(result.get());
    DropNameIndex();
    const GLYPHLIST list(glyphs);

    int32_t found = -1;
    if (recipe.find('+') == std::string::npos) {
        if (FindGlyph(recipe.c_str(), found, 0)) {
            if (newName == recipe)
                return nullptr;
            const GLYPH* source = GetGlyph(found);
            std::unique_ptr<GLYPH> copy(CopyGlyph(*source));
            if (!copy)
                return nullptr;
            // The new glyph needs anchors of its own, since sharing the pointer would tie two
            // glyphs to one object.
            if (source->anchors && !copy->anchors)
                copy->anchors = new GLYPHANCHORS(*source->anchors);
            copy->SetName(newName.c_str(), 1);
            AssignUnicodesFromName(copy.get());
            return copy.release();
        }
        const GLYPHALIASES& aliases = GlobalAliases();
        // The first alias whose glyph names all exist replaces the recipe. The name of the new
        // glyph was settled earlier and does not change.
        for (int32_t a = aliases.FindAlias(recipe.c_str(), 0); a >= 0;
             a = aliases.FindAlias(recipe.c_str(), a + 1)) {
            const std::string& candidate = aliases.pairs[static_cast<size_t>(a)].second;
            if (AllGlyphNamesExist(candidate.c_str())) {
                recipe = candidate.substr(0, kMaxRecipe);
                break;
            }
        }
    }
    if (recipe.find('+') == std::string::npos && recipe.find('_') == std::string::npos) {
        const size_t dot = recipe.rfind('.');
        if (dot != std::string::npos) {
            // The lookup drops the suffix while newName keeps it, so a.sc starts out as the
            // outline of a. If that glyph is missing too, the loop below works with the shortened
            // recipe.
            recipe.resize(dot);
            if (FindGlyph(recipe.c_str(), found, 0)) {
                const GLYPH* base = GetGlyph(found);
                // Nodes and advances are held per master, so a base with another master count is
                // not copied and the named glyph returns without an outline.
                if (base->masters == masters) {
                    result->AppendNodesFrom(base, 0, base->count);
                    // A composite base keeps its references.
                    if (base->components && !base->components->empty())
                        result->components = new std::vector<COMPONENT>(*base->components);
                    for (int32_t m = 0; m < masters; ++m)
                        result->advances[m] = base->advances[m];
                }
                return result.release();
            }
        }
    }

    std::vector<int32_t> advance(static_cast<size_t>(masters), 0);
    // Must outlive the loop, because first and previous may point to it.
    std::unique_ptr<GLYPH> placeholder;
    const GLYPH* first = nullptr;
    const GLYPH* previous = nullptr;
    int32_t previousIndex = -1;
    // 0 is the first part, 1 an accent after +, 2 a part joined with an underscore.
    int32_t state = 0;
    bool decompose = false;
    Align align = Align::Centre;
    Vertical vertical = Vertical::Automatic;
    int32_t w = 0;
    double scale = 1.0;
    const int32_t upm = info.unitsPerEm;
    // Both heights are 0 for a master without hinting values, which makes the raise of an accent 0
    // as well.
    auto heights = [this](int32_t m, int32_t& xHeight, int32_t& capHeight) {
        const MASTERVALUES* v = GetMasterHinting(m);
        xHeight = v ? v->xHeight : 0;
        capHeight = v ? v->capHeight : 0;
    };
    auto componentCount = [&]() {
        return result->components ? static_cast<int32_t>(result->components->size()) : 0;
    };
    auto addAdvance = [&](const GLYPH* g) {
        for (int32_t m = 0; m < masters; ++m)
            advance[static_cast<size_t>(m)] += g->advances[m].x;
    };
    auto decomposeResult = [&]() {
        if (result->components && !result->components->empty())
            result->DecomposeComponents(list, 1);
    };

    size_t i = 0;
    bool done = false;
    while (!done) {
        // The part's name.
        std::string part;
        // A quoted part may contain separators, as in 'a_b'+acute. A quote without a closing
        // partner is read as an ordinary character.
        if (i < recipe.size() && recipe[i] == '\'' && recipe.find('\'', i + 1) != std::string::npos) {
            const size_t close = recipe.find('\'', i + 1);
            part = recipe.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t start = i;
            while (i < recipe.size() && !IsSeparator(recipe[i]))
                ++i;
            part = recipe.substr(start, i - start);
        }
        part.resize(std::min(part.size(), kMaxPartName));

        int32_t index = -1;
        const GLYPH* g = nullptr;
        bool skip = false;
        // A glyph with another master count is treated as unknown, since the loops below index its
        // masters by the font's count.
        if (FindGlyph(part.c_str(), index, 0) && GetGlyph(index) && GetGlyph(index)->masters == masters) {
            g = GetGlyph(index);
        } else if (!placeholder) {
            placeholder = std::make_unique<GLYPH>(masters);
            placeholder->SetName("", 1);
            g = placeholder.get();
            index = -1;
        } else {
            skip = true;
        }

        if (!skip) {
            if (state == 0) {
                if (index >= 0)
                    result->AddComponent(index, list, nullptr, 0);
                // first stays the base for every later accent, even after joined parts, whereas
                // previous moves on with each joined part and supplies the kerning.
                first = g;
                previous = g;
                previousIndex = index;
                addAdvance(g);
            } else if (state == 1) {
                if (placeholder && componentCount() == 0) {
                    for (int32_t m = 0; m < masters; ++m) {
                        advance[static_cast<size_t>(m)] = RoundNearestHalfDownToInt(g->advances[m].x * scale);
                        placeholder->advances[m].x = g->advances[m].x;
                    }
                }
                // Components from this index on belong to the accent, so the adjustment below
                // leaves earlier ones alone.
                const int32_t before = componentCount();
                std::vector<SPOINT> offsets(static_cast<size_t>(masters));
                bool placed = false;
                // A low accent (by its master-0 box) goes to the bottom anchor.
                int32_t h = 0;
                if (!placeholder) {
                    const SRECT box = g->GetMasterBounds(0, &list, 0.0);
                    if (!IsEmpty(box))
                        h = box.yMin + box.yMax;
                }
                // h is twice the height of the box centre, so low means a centre under an eighth
                // of the em. At 1000 units the limit is 250: a box from -200 to 0 gives -200 and
                // is low, one from 520 to 700 gives 1220 and is not.
                const bool low = h < upm / 4;
                if (componentCount() > 0 && first && first != placeholder.get())
                    placed = PlaceByAnchors(*first, *g, low, offsets.data());
                for (int32_t m = 0; m < masters && !placed; ++m) {
                    SRECT accent = g->GetMasterBounds(m, &list, 0.0);
                    if (placeholder)
                        accent = SRECT{};
                    const SRECT base = first && first != placeholder.get() ? first->GetMasterBounds(m, &list, 0.0) : accent;
                    int32_t dx = w, dy = 0;
                    int32_t xHeight = 0, capHeight = 0;
                    heights(m, xHeight, capHeight);
                    if (!IsEmpty(accent)) {
                        switch (align) {
                        case Align::Centre:
                            // Puts the middle of the accent's box at half the base advance: for an
                            // advance of 600 and a box from 100 to 300, dx is 100 and the box
                            // lands on 200 to 400.
                            dx = (first->advances[m].x - accent.xMax - accent.xMin) / 2;
                            break;
                        case Align::Left:
                            // A positive w pushes the accent outward, to the left here and to the
                            // right in the Right case.
                            dx = base.xMin - accent.xMin - w;
                            break;
                        case Align::Right:
                            dx = base.xMax + w - accent.xMax;
                            break;
                        case Align::Explicit:
                            dx = w;
                            break;
                        }
                    }
                    // Raise lifts the accent without a test. Automatic lifts only a lowercase
                    // accent on an uppercase base, and only if it starts above half the x-height,
                    // so marks below the letter stay down. With heights of 500 and 700, an accent
                    // starting at 520 moves up by 200.
                    if (vertical == Vertical::Raise)
                        dy = capHeight - xHeight;
                    else if (vertical == Vertical::Automatic && !IsEmpty(accent) && first && first->IsUppercase() &&
                             g->IsLowercase() && xHeight / 2 < accent.yMin)
                        dy = capHeight - xHeight;
                    offsets[static_cast<size_t>(m)] = SPOINT::Make(dx, dy);
                }
                if (index >= 0)
                    result->AddComponent(index, list, nullptr, 0);
                if (result->components)
                    for (int32_t k = before; k < componentCount(); ++k)
                        for (int32_t m = 0; m < masters; ++m) {
                            COMPONENTMASTER& c = (*result->components)[static_cast<size_t>(k)].masters[static_cast<size_t>(m)];
                            c.sx *= scale;
                            c.sy *= scale;
                            c.dx = Wrap16(c.dx + offsets[static_cast<size_t>(m)].x);
                            c.dy = Wrap16(c.dy + offsets[static_cast<size_t>(m)].y);
                        }
            } else {
                std::vector<int32_t> kern(static_cast<size_t>(masters), 0);
                if (previous && index >= 0) {
                    // A negative row means the previous glyph has no pair with this one; a value
                    // absent in one master counts as 0.
                    const int32_t row = previous->FindKeyedValue(index);
                    for (int32_t m = 0; row >= 0 && m < masters; ++m) {
                        const int16_t v = previous->GetKeyedValue(row, m, nullptr);
                        kern[static_cast<size_t>(m)] = v == GLYPH::kNoKeyedValue ? 0 : v;
                    }
                }
                (void)previousIndex;
                if (rightToLeft) {
                    if (options & 1) {
                        // Right to left, the newest part sits at x 0 and the earlier ones move
                        // right: a new part of 500 with kerning -20 moves them by 480.
                        if (result->components)
                            for (COMPONENT& c : *result->components)
                                for (int32_t m = 0; m < masters && m < static_cast<int32_t>(c.masters.size()); ++m)
                                    c.masters[static_cast<size_t>(m)].dx = Wrap16(
                                        c.masters[static_cast<size_t>(m)].dx + g->advances[m].x + kern[static_cast<size_t>(m)]);
                        if (index >= 0)
                            result->AddComponent(index, list, nullptr, 0);
                    } else {
                        // The first part was added as a reference, so it has to become nodes
                        // before the shift below can move it.
                        decomposeResult();
                        for (int32_t m = 0; m < masters; ++m)
                            result->OffsetNodes(m, SPOINT::Make(g->advances[m].x + kern[static_cast<size_t>(m)], 0), 0,
                                                -1);
                        if (std::unique_ptr<GLYPH> copy = FlatCopy(*g, list))
                            result->AppendNodesFrom(copy.get(), 0, copy->count);
                    }
                } else {
                    // Kerning enters the running width before the part is placed: after 600 units,
                    // kerning of -40 starts the part at 560, and later parts inherit the shift.
                    for (int32_t m = 0; m < masters; ++m)
                        advance[static_cast<size_t>(m)] += kern[static_cast<size_t>(m)];
                    std::vector<SPOINT> at(static_cast<size_t>(masters));
                    for (int32_t m = 0; m < masters; ++m)
                        at[static_cast<size_t>(m)] = SPOINT::Make(advance[static_cast<size_t>(m)], 0);
                    if (options & 1) {
                        if (index >= 0)
                            result->AddComponent(index, list, at.data(), 0);
                    } else {
                        decomposeResult();
                        if (std::unique_ptr<GLYPH> copy = FlatCopy(*g, list)) {
                            for (int32_t m = 0; m < masters; ++m)
                                copy->OffsetNodes(m, at[static_cast<size_t>(m)], 0, -1);
                            result->AppendNodesFrom(copy.get(), 0, copy->count);
                        }
                    }
                }
                previous = g;
                previousIndex = index;
                addAdvance(g);
            }
        }

        // The separator.
        const char sep = i < recipe.size() ? recipe[i] : 0;
        if (sep == 0) {
            done = true;
        } else if (sep == '%') {
            decompose = true;
            done = true;
        } else if (sep == '=') {
            // Reached when the caller passed a name or an alias recipe carries its own =; this
            // name replaces the earlier one.
            result->SetName(recipe.substr(i + 1).c_str(), 1);
            AssignUnicodesFromName(result.get());
            done = true;
        } else if (sep == '_') {
            ++i;
            state = 2;
        } else { // '+': an accent with its modifiers
            ++i;
            state = 1;
            align = Align::Centre;
            vertical = Vertical::Automatic;
            w = 0;
            scale = 1.0;
            // Modifiers stand between + and the accent's name, and a later one overrides an
            // earlier one of its kind. In A+>50^acute the accent is aligned right with w from 50,
            // and raised.
            while (i < recipe.size() && std::strchr("<^>~|:%*", recipe[i]) && recipe[i] != 0) {
                const char c = recipe[i++];
                if (c == ':' || c == '<' || c == '>' || c == '|') {
                    align = c == ':' ? Align::Centre : c == '<' ? Align::Left : c == '>' ? Align::Right : Align::Explicit;
                    // The number counts thousandths of an em: 50 at 2048 units per em gives a w of
                    // 102.
                    int32_t number = 0;
                    // Offsets are 16-bit; a larger W could only overflow.
                    w = ReadNumber(recipe, i, number)
                            ? static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(upm) * number / 1000,
                                                                       -32768, 32767))
                            : 0;
                } else if (c == '^') {
                    vertical = Vertical::Raise;
                } else if (c == '~') {
                    vertical = Vertical::Keep;
                } else if (c == '*') {
                    int32_t number = 0;
                    if (ReadNumber(recipe, i, number))
                        scale = number * 0.01;
                }
            }
        }
    }

    if (decompose)
        decomposeResult();
    // Accents on a real base added nothing to this width, so the composite keeps the advance of
    // its base.
    for (int32_t m = 0; m < masters; ++m)
        result->advances[m].x = Wrap16(advance[static_cast<size_t>(m)]);
    placeholder.reset();
    AssignUnicodesFromName(result.get());
    return result.release();
}

// Moves the accent so that its anchor falls on the matching anchor of the base; the accent's
// anchor has the same name with a leading underscore. On false the offsets are untouched and the
// caller falls back to boxes. offsets needs an entry for each master of the base.
bool FONT::PlaceByAnchors(const GLYPH& base, const GLYPH& accent, bool low, SPOINT* offsets) const
{
    if (!base.anchors || !accent.anchors)
        return false;
    const GLYPHANCHORS& b = *base.anchors;
    const GLYPHANCHORS& a = *accent.anchors;
    int32_t bi = -1, ai = -1;
    const int32_t named = b.FindAnchor(low ? "bottom" : "top", 0);
    // A base with the preferred anchor commits to it: if the accent lacks the counterpart, no
    // other pair is tried.
    if (named >= 0) {
        bi = named;
        ai = a.FindAnchor(low ? "_bottom" : "_top", 0);
    } else {
        // Ends at the first base anchor that has a counterpart, so bi is then the index that
        // produced ai.
        for (int32_t k = 0; k < b.AnchorCount() && ai < 0; ++k) {
            const std::string mark = std::string("_") + b.anchors[static_cast<size_t>(k)].name;
            ai = a.FindAnchor(mark.c_str(), 0);
            bi = k;
        }
    }
    if (bi < 0 || ai < 0)
        return false;
    const ANCHOR& to = b.anchors[static_cast<size_t>(bi)];
    const ANCHOR& from = a.anchors[static_cast<size_t>(ai)];
    // A base anchor at (300, 700) and an accent anchor at (150, 520) give an offset of (150, 180).
    for (int32_t m = 0; m < std::min(base.masters, MAXMASTERS); ++m)
        offsets[m] = SPOINT::Make(to.positions[m].x - from.positions[m].x, to.positions[m].y - from.positions[m].y);
    return true;
}
