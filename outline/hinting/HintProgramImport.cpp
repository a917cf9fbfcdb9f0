// Carrying a glyph's hinting program into another font: its zone and stem
// references are mapped onto equal ones of the destination font.
#include <algorithm>
#include <array>
#include <string>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

// Size of each index map in ImportProgram. A zone or stem whose source index does not fit is
// handled like one the source font lacks.
constexpr int32_t kMapEntries = 64;
constexpr int32_t kMaxZonesOfAKind = 12;
// A zone mapping keeps the kind apart from the index within it: adding a
// bottom zone shifts the combined numbers of the top ones.
constexpr int32_t kTopZone = 0x10000;

// Resolves a combined zone number, in which the bottom zones come first and the top zones follow:
// with 3 bottom zones, number 4 is top zone 1. Numbers outside both lists give null.
const HINTZONE* ZoneAt(const TTH_INTERPRETER& in, int32_t combined, bool& bottom)
{
    bottom = combined < in.bottomZones.count;
    if (combined < 0)
        return nullptr;
    if (bottom)
        return &in.bottomZones.data[combined];
    const int32_t k = combined - in.bottomZones.count;
    return k < in.topZones.count ? &in.topZones.data[k] : nullptr;
}

// The first four thresholds of a font's stem (zeros for none).
std::array<int16_t, 4> Thresholds(const FONT* font, bool horizontal, int32_t i)
{
    // A missing font or record yields zeros, so two stems without records compare as equal here
    // and their widths alone decide.
    std::array<int16_t, 4> t{};
    if (font == nullptr || i < 0)
        return t;
    const std::vector<STEM>& list = horizontal ? font->tt.horizontalStems : font->tt.verticalStems;
    if (static_cast<size_t>(i) < list.size())
        std::copy_n(list[static_cast<size_t>(i)].thresholds.begin(), 4, t.begin());
    return t;
}

int32_t CompareStem(const TTH_INTERPRETER& a, int32_t i, const TTH_INTERPRETER& b, int32_t j, bool horizontal)
{
    const DYNARRAY<int32_t>& sa = horizontal ? a.hStems : a.vStems;
    const DYNARRAY<int32_t>& sb = horizontal ? b.hStems : b.vStems;
    if (i < 0 || j < 0 || i >= sa.count || j >= sb.count || sa.data[i] != sb.data[j])
        return 0;
    return Thresholds(a.font, horizontal, i) == Thresholds(b.font, horizontal, j) ? 1 : 0;
}

} // namespace

// Rates how well a zone of this font can stand in for one of the other: 0 not at all, 1 the same
// span, 2 usable as it is, 3 usable once it is widened.
int32_t TTH_INTERPRETER::CompareZone(int32_t index, const TTH_INTERPRETER& other, int32_t otherIndex) const
{
    bool bottomA = false, bottomB = false;
    const HINTZONE* a = ZoneAt(*this, index, bottomA);
    const HINTZONE* b = ZoneAt(other, otherIndex, bottomB);
    if (a == nullptr || b == nullptr)
        return 0;
    const int64_t p = a->position, w = a->width, q = b->position, v = b->width;
    if (p == q && w == v)
        return 1;
    // The same span may be written from its opposite end: position 700 with width -20 equals
    // position 680 with width 20. This and the test above come before the comparison of kinds, so
    // a bottom zone can match a top one.
    if (p == q + v && w == -v)
        return 1;
    if (bottomA != bottomB)
        return 0;
    // From the same position, a source zone of width 8 fits into one of 10 (result 2), whereas one
    // of 15 needs it widened (result 3).
    if (p == q)
        return v >= w ? 3 : 2;
    const int64_t a0 = std::min(p, p + w), a1 = std::max(p, p + w);
    const int64_t b0 = std::min(q, q + v), b1 = std::max(q, q + v);
    return a0 <= b1 && b0 <= a1 ? 3 : 0;
}

int32_t TTH_INTERPRETER::CompareHStem(int32_t index, const TTH_INTERPRETER& other, int32_t otherIndex) const
{
    return CompareStem(*this, index, other, otherIndex, true);
}

int32_t TTH_INTERPRETER::CompareVStem(int32_t index, const TTH_INTERPRETER& other, int32_t otherIndex) const
{
    return CompareStem(*this, index, other, otherIndex, false);
}

// Translates the program held by target from the zone and stem numbers of sourceFont to those of
// this interpreter. The program is loaded into a temporary interpreter set to the source font,
// rewritten command by command and stored back into the glyph. Zones and stems without a
// counterpart are added to this interpreter and, if it has a font, to the font's records.
void TTH_INTERPRETER::ImportProgram(FONT* sourceFont, GLYPH* target, const GLYPHLIST* glyphs)
{
    if (sourceFont == nullptr || target == nullptr || target->hintingBytes == nullptr || target->hintingSize == 0)
        return;
    TTH_INTERPRETER t;
    t.SetFont(sourceFont);
    GLYPHLIST list;
    if (glyphs != nullptr)
        list = *glyphs;
    else if (font != nullptr)
        list = GLYPHLIST(font->glyphs);
    t.BuildPoints(&list);
    t.LoadFromGlyph(target);

    // Each map remembers the outcome for a source index, so a zone or stem used by many commands
    // is searched for, and added, only once. Unresolved entries are negative: -2 for stems and -1
    // for zones, where -2 means that there was no room.
    std::array<int32_t, kMapEntries> hMap, vMap, zoneMap;
    hMap.fill(-2);
    vMap.fill(-2);
    zoneMap.fill(-1);

    // Turns a zone alignment into a plain one for the same node, in the same slot, so the order of
    // commands is kept. The old command is deleted, so the caller must not use its pointer
    // afterwards; both uses move straight on to the next command.
    auto replaceByAlignV = [&t](int32_t i) {
        TTH_COMMAND* old = t.commands.data[i];
        TTH_COMMAND* align = t.CreateCommand(TTH_ALIGNV);
        align->parameters[0] = old->parameters[0];
        align->parameters[1] = 0;
        delete old;
        t.commands.data[i] = align;
    };

    for (int32_t i = 0; i < t.commands.count; ++i) {
        TTH_COMMAND* c = t.commands.data[i];
        if (c == nullptr)
            continue;
        if (c->type == TTH_ALIGNTOP || c->type == TTH_ALIGNBOTTOM) {
            const bool top = c->type == TTH_ALIGNTOP;
            const int32_t own = c->parameters[1];
            const int32_t ownCount = top ? t.topZones.count : t.bottomZones.count;
            // A zone the source font lacks, or beyond the map, can only be rounded.
            if (own < 0 || own >= ownCount || (top ? own + t.bottomZones.count : own) >= kMapEntries) {
                replaceByAlignV(i);
                continue;
            }
            const int32_t s = top ? own + t.bottomZones.count : own;
            int32_t& mapped = zoneMap[static_cast<size_t>(s)];
            if (mapped == -1) {
                const int32_t zones = bottomZones.count + topZones.count;
                int32_t found = -1, result = 0;
                // The first zone with any match ends the search, and bottom zones are tried before
                // top ones.
                for (int32_t z = 0; z < zones && found < 0; ++z)
                    if ((result = CompareZone(z, t, s)) > 0)
                        found = z;
                const HINTZONE source = top ? t.topZones.data[own] : t.bottomZones.data[own];
                if (found >= 0) {
                    if (result == 3) {
                        bool bottom = false;
                        HINTZONE* z = const_cast<HINTZONE*>(ZoneAt(*this, found, bottom));
                        // The merged zone must cover both. A bottom zone reaches down from its
                        // position: 0 with width 10 and 2 with width 15 give position 2, lower end
                        // -13 and width 15.
                        if (bottom) {
                            const int64_t position = std::max(z->position, source.position);
                            const int64_t lower = std::min<int64_t>(static_cast<int64_t>(z->position) - z->width,
                                                                    static_cast<int64_t>(source.position) - source.width);
                            z->position = static_cast<int32_t>(position);
                            z->width = static_cast<int32_t>(position - lower);
                        } else {
                            // A top zone reaches up from its position: 700 with width 10 and 695
                            // with width 12 give position 695, upper end 710 and width 15.
                            const int64_t position = std::min(z->position, source.position);
                            const int64_t upper = std::max<int64_t>(static_cast<int64_t>(z->position) + z->width,
                                                                    static_cast<int64_t>(source.position) + source.width);
                            z->position = static_cast<int32_t>(position);
                            z->width = static_cast<int32_t>(upper - position);
                        }
                    }
                    // With 4 bottom zones, combined number 5 is stored as top zone 1, which stays
                    // right when a later command adds a bottom zone.
                    const bool foundTop = found >= bottomZones.count;
                    mapped = foundTop ? kTopZone | (found - bottomZones.count) : found;
                } else {
                    DYNARRAY<HINTZONE>& mine = top ? topZones : bottomZones;
                    if (mine.count >= kMaxZonesOfAKind) {
                        mapped = -2;
                    } else {
                        // The count before appending is the index the new zone will have.
                        const int32_t n = mine.count;
                        mine.AppendItems(&source, 1);
                        if (font != nullptr) {
                            std::vector<ZONE>& records = top ? font->tt.topZones : font->tt.bottomZones;
                            ZONE record;
                            record.position = static_cast<int16_t>(source.position);
                            record.width = static_cast<int16_t>(source.width);
                            record.name = (top ? "t: " : "b: ") + std::to_string(records.size());
                            records.push_back(record);
                        }
                        mapped = top ? kTopZone | n : n;
                    }
                }
            }
            // This has to come before the test of the kTopZone bit, because that bit is also set
            // in the negative value -2.
            if (mapped == -2) {
                replaceByAlignV(i);
                continue;
            }
            // The kind of the command follows the destination zone.
            const bool toTop = (mapped & kTopZone) != 0;
            c->type = toTop ? TTH_ALIGNTOP : TTH_ALIGNBOTTOM;
            c->parameters[1] = mapped & ~kTopZone;
            continue;
        }
        if (c->type < TTH_SINGLELINKH || c->type > TTH_DOUBLELINKV)
            continue;
        const int32_t s = c->parameters[2];
        // Negative values are not stem numbers and mean the same in either font, so they stay.
        if (s < 0)
            continue;
        // Links along x measure the widths of vertical stems, so they use the vertical lists and
        // map.
        const bool horizontalLink = c->type == TTH_SINGLELINKH || c->type == TTH_DOUBLELINKH;
        const DYNARRAY<int32_t>& sourceStems = horizontalLink ? t.vStems : t.hStems;
        if (s >= kMapEntries || s >= sourceStems.count) {
            c->parameters[2] = -2; // a stem the source font lacks: whole pixels
            continue;
        }
        std::array<int32_t, kMapEntries>& map = horizontalLink ? vMap : hMap;
        int32_t& mapped = map[static_cast<size_t>(s)];
        if (mapped < 0) {
            DYNARRAY<int32_t>& mine = horizontalLink ? vStems : hStems;
            int32_t found = -1;
            for (int32_t k = 0; k < mine.count && found < 0; ++k)
                if ((horizontalLink ? CompareVStem(k, t, s) : CompareHStem(k, t, s)) == 1)
                    found = k;
            if (found < 0) {
                found = mine.count;
                // The width is read from the temporary interpreter's list, which does not move
                // when this one grows.
                mine.AppendItems(&sourceStems.data[s], 1);
                // The whole source record is copied, thresholds included, since CompareStem
                // demands equal thresholds as well as equal widths. Without a record, only the
                // width can be carried over.
                if (font != nullptr) {
                    const std::vector<STEM>& from = horizontalLink ? sourceFont->tt.verticalStems : sourceFont->tt.horizontalStems;
                    std::vector<STEM>& to = horizontalLink ? font->tt.verticalStems : font->tt.horizontalStems;
                    STEM record;
                    if (static_cast<size_t>(s) < from.size())
                        record = from[static_cast<size_t>(s)];
                    else
                        record.width = static_cast<int16_t>(sourceStems.data[s]);
                    to.push_back(record);
                }
            }
            mapped = found;
        }
        c->parameters[2] = mapped;
    }
    // Stored only after every command has been translated, so the glyph never holds a mix of
    // source and destination numbers.
    t.StoreProgram(target);
}
