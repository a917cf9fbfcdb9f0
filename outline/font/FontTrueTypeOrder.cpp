// Preparing a font for TrueType output: a clean PostScript name, the glyphs
// TrueType expects first (.notdef, .null, a carriage return, space) and the
// per-master values recomputed as asked.
#include <algorithm>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/STEMFINDER.h"
#include "outline/font/FONT.h"

int32_t FONT::PrepareForTrueType(int32_t flags)
{
    // The signed cast makes bytes from 0x80 up negative, so they are dropped along with spaces and
    // control characters, whether plain char is signed or not.
    std::erase_if(info.fontName, [](char c) { return static_cast<signed char>(c) <= 32; });
    // Charset 2 is the Windows symbol charset, whose characters sit at 0xF000 plus the byte, hence
    // 0xF020 for the space.
    const bool symbol = info.windowsCharset == 2;
    const int32_t spaceCode = symbol ? 0xF020 : 0x20;
    const int32_t nbspCode = symbol ? 0xF0A0 : 0xA0;
    const int32_t masters = std::clamp(GetMasterCount(), 1, MAXMASTERS);
    std::vector<int16_t> defaults(static_cast<size_t>(masters), static_cast<int16_t>(info.unitsPerEm >> 1));
    const GLYPH* spaceGlyph = GetGlyphByNameOrUnicode("space", spaceCode);
    if (!spaceGlyph)
        spaceGlyph = GetGlyphByNameOrUnicode("nbspace", nbspCode);
    if (spaceGlyph)
        for (int32_t m = 0; m < masters; ++m)
            defaults[static_cast<size_t>(m)] = spaceGlyph->GetAdvance(std::min(m, spaceGlyph->masters - 1)).x;
    // The order of the names is their priority, as the first one found wins.
    auto findFirst = [this](std::initializer_list<const char*> names) {
        int32_t i = -1;
        for (const char* n : names)
            if (FindGlyph(n, i, 0))
                return i;
        return -1;
    };
    if (!(flags & 0x80)) {
        int32_t notdef = findFirst({".notdef"});
        if (notdef < 0)
            notdef = CreateGlyph(".notdef", defaults.data());
        if (notdef > 0)
            SwapGlyphs(notdef, 0);
    }
    auto spaceIndex = [&]() {
        int32_t s = findFirst({"space", "uni0020", "nbspace", "u0020"});
        if (s < 0)
            s = FindGlyphByUnicode(0x20);
        if (s < 0)
            s = FindGlyphByUnicode(0xF020);
        return s;
    };
    // Looked up only after .notdef has been swapped into place, since that swap can move the
    // space.
    int32_t space = spaceIndex();
    auto empty = [](const GLYPH* g) { return g && !g->HasParts(0x1) && !g->HasParts(0x20); };
    // Swaps a glyph into its slot and keeps the space index true. If the space is at 1 and .null
    // at 5, bringing 5 to 1 leaves the space at 5. A missing glyph or a slot past the end changes
    // nothing.
    auto bringTo = [&](int32_t from, int32_t to) {
        if (from == to || from < 0 || to >= GetGlyphCount())
            return;
        SwapGlyphs(from, to);
        if (space == to)
            space = from;
        else if (space == from)
            space = to;
    };
    if (flags & 0x40) {
        const GLYPH* g1 = GetGlyph(1);
        // Whatever its name, a glyph 1 that passes the empty test and has no advance in the first
        // master is left in place.
        if (!(empty(g1) && g1->GetAdvance(0).x == 0)) {
            int32_t null = findFirst({".null", "NULL", "NUL"});
            if (null < 0) {
                const std::vector<int16_t> zero(static_cast<size_t>(masters), 0);
                null = CreateGlyph(".null", zero.data());
            }
            bringTo(null, 1);
        }
        const GLYPH* g2 = GetGlyph(2);
        bool keep = false;
        if (g2 && g2->name)
            for (const char* n : {"CR", "cr", "carriagereturn", "nonmarkingreturn", ".002"})
                keep = keep || std::strcmp(g2->name, n) == 0;
        // A glyph 2 with another name may stay if it is empty and as wide as the default in every
        // master. The space has to be ruled out by index, because the defaults may be its own
        // advances and it would then pass.
        if (!keep && g2 && space != 2 && empty(g2)) {
            keep = true;
            for (int32_t m = 0; m < masters; ++m)
                keep = keep && g2->GetAdvance(std::min(m, g2->masters - 1)).x == defaults[static_cast<size_t>(m)];
        }
        if (!keep) {
            int32_t cr = findFirst({"nonmarkingreturn", "CR", "cr", "carriagereturn"});
            if (cr < 0)
                cr = CreateGlyph("CR", defaults.data());
            bringTo(cr, 2);
        }
    }
    if ((flags & 0x08) && space < 0) {
        const std::vector<int16_t> half(static_cast<size_t>(masters), static_cast<int16_t>(info.unitsPerEm / 2));
        space = CreateGlyph("space", half.data());
        if (GLYPH* g = GetGlyph(space)) {
            // Clearing first leaves spaceCode as the only code of the new glyph, whatever
            // CreateGlyph gave it.
            g->ClearUnicodes();
            g->AddUnicode(spaceCode);
        }
    }
    // The space comes last, because filling slots 1 and 2 can still move it.
    if ((flags & 0x40) && space >= 0 && space != 3)
        bringTo(space, 3);
    if (flags & 0x01)
        ComputeAlignmentZones();
    // Hints in error get their sets rebuilt; the flags follow the hints.
    for (GLYPH* g : glyphs)
        if (g && g->hints) {
            if (g->HasHintError())
                g->RecheckHints();
            g->UpdateHintFlags();
        }
    const STEMFINDERPARAMS hintParameters = HintParameters();
    for (int32_t m = 0; m < masters; ++m) {
        if (flags & 0x02)
            MeasureReferenceHeights(m, 15);
        if (flags & 0x04) {
            const std::vector<STEMZONE> zones = HintZones(m);
            for (GLYPH* g : glyphs) {
                if (!g)
                    continue;
                if (g->count != 0 && !g->HasParts(6)) {
                    HintGlyph(g, m, zones, hintParameters);
                    continue;
                }
                if (g->count == 0) {
                    delete g->hints;
                    // Clearing the pointer keeps the pass for the next master from deleting the
                    // same hints twice.
                    g->hints = nullptr;
                }
                g->UpdateHintFlags();
            }
        }
        if (flags & 0x10)
            ComputeAverageWidth(m);
        if (flags & 0x20)
            ComputeFontBox(m, 0, 1);
    }
    // This is the font's own count, not the clamped one that drives the loops.
    return GetMasterCount();
}
