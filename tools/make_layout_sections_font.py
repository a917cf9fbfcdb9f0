#!/usr/bin/python3
"""Small TrueType fonts whose layouts carry state across the sections of a
feature file: lookups of one feature with different lookup flags in the
script sections DFLT, arab and latn (the arab lookups ignore marks, as in
Noto Sans Arabic where U+0625 U+0610 U+0647 gives heh its form after alef
across the mark), a language (URD) whose own lookup sees only a mark
filtering set, and contextual rules that call lookups of every type a rule
can call: a ligature lookup of one-component ligatures only, a multiple
substitution of one-glyph sequences only, an alternate substitution of one
alternate each, single and pair positioning; and lookups whose later
subtables hold rules that earlier ones shadow (a glyph they take again, a
ligature whose first components an earlier ligature takes).

The second font adds what a feature file cannot state: a contextual rule
that applies its lookups out of position order (the later position first,
as Javanese fonts do) and a ligature lookup whose one-component ligature
takes the glyph of its two-component one.

cmap maps space, A to G, U+0610, U+0625, U+0647 and U+064E.

usage: make_layout_sections_font.py sections.ttf out-of-order.ttf
"""
import os
import sys

from fontTools.otlLib import builder as otl
from fontTools.ttLib.tables import otTables as ot

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_layout_context_font import build_font, classdef, context_subtable, layout_table, lookup, value  # noqa: E402

MAPPED = {
    "space": 0x20, "A": 0x41, "B": 0x42, "C": 0x43, "D": 0x44, "E": 0x45, "F": 0x46, "G": 0x47,
    "sallaMark": 0x610, "alefHamzabelow": 0x625, "heh": 0x647, "fatha": 0x64E,
}
UNMAPPED = ["heh.alt", "alefHamzabelow.alt", "A.sc", "B.alt", "C.sc", "E.alt", "D_E", "A_B", "F.alt", "G.alt"]
ORDER = [".notdef"] + list(MAPPED) + UNMAPPED
MARKS = ["sallaMark", "fatha"]
BASES = [g for g in ORDER[1:] if g not in MARKS and g not in ("D_E", "A_B")]

IGNORE_MARKS = 0x0008
FILTER = 0x0010


def build_gsub(gm, out_of_order):
    lookups = [
        # 0: heh after alef; 1: calling it, ignoring marks (arab, DFLT)
        lookup(otl.buildSingleSubstSubtable({"heh": "heh.alt"})),
        lookup(context_subtable("Subst", True, 3, [([["alefHamzabelow"]], [["heh"]], [], [(0, 0)])], glyph_map=gm),
               flag=IGNORE_MARKS),
        # 2: ligatures of one component only; 3: calling it after A (latn)
        lookup(otl.buildLigatureSubstSubtable({("B",): "B.alt", ("C",): "C.sc"})),
        lookup(context_subtable("Subst", True, 3, [([["A"]], [["B", "C"]], [], [(0, 2)])], glyph_map=gm)),
        # 4: a multiple substitution of one-glyph sequences only; 5:
        # alternates, one each; 6: calling them: E after B, A before D (latn)
        lookup(otl.buildMultipleSubstSubtable({"E": ["E.alt"]})),
        lookup(otl.buildAlternateSubstSubtable({"A": ["A.sc"]})),
        lookup([context_subtable("Subst", True, 3, [([["B"]], [["E"]], [], [(0, 4)])], glyph_map=gm),
                context_subtable("Subst", True, 3, [([], [["A"]], [["D"]], [(0, 5)])], glyph_map=gm)]),
        # 7: alef before heh, seeing only the fatha among the marks (URD's
        # own); 8: the alef it makes
        lookup(context_subtable("Subst", True, 3, [([], [["alefHamzabelow"]], [["heh", "heh.alt"]], [(0, 8)])], glyph_map=gm),
               flag=FILTER, mark_set=0),
        lookup(otl.buildSingleSubstSubtable({"alefHamzabelow": "alefHamzabelow.alt"})),
        # 9 to 11: rules shadowed by earlier subtables (latn): ligatures
        # whose first components F G an earlier one takes, a glyph taken
        # again by a single and by a multiple substitution
        lookup([otl.buildLigatureSubstSubtable({("F", "G"): "A_B"}),
                otl.buildLigatureSubstSubtable({("F", "G", "F"): "D_E", ("F", "G"): "C.sc"})]),
        lookup([otl.buildSingleSubstSubtable({"F": "F.alt"}),
                otl.buildSingleSubstSubtable({"F": "G.alt", "G": "G.alt"})]),
        lookup([otl.buildMultipleSubstSubtable({"G.alt": ["G.alt", "F.alt"]}),
                otl.buildMultipleSubstSubtable({"G.alt": ["F.alt"], "F.alt": ["F.alt", "F.alt"]})]),
    ]
    features = [("calt", [1]), ("calt", [3, 6]), ("calt", [1, 7]), ("liga", [9, 10, 11])]
    systems = {"DFLT": {"dflt": [0]}, "arab": {"dflt": [0], "URD ": [2]}, "latn": {"dflt": [1, 3]}}
    if out_of_order:
        lookups += [
            # 12: E changed; 13: D and the changed E joined; 14: D E, the
            # second changed first, so that the first can join it
            lookup(otl.buildSingleSubstSubtable({"E": "E.alt"})),
            lookup(otl.buildLigatureSubstSubtable({("D", "E.alt"): "D_E"})),
            lookup(context_subtable("Subst", False, 3, [([], [["D"], ["E"]], [], [(1, 12), (0, 13)])], glyph_map=gm)),
            # 15: A B joined; the joined glyph is not changed again by the
            # one-component ligature of the same lookup
            lookup(otl.buildLigatureSubstSubtable({("A", "B"): "A_B", ("A_B",): "A.sc"})),
        ]
        features += [("ccmp", [14]), ("liga", [9, 10, 11, 15])]
        systems["latn"]["dflt"] = [1, 4, 5]
    return layout_table("GSUB", lookups, features, systems)


def build_gpos(gm):
    lookups = [
        # 0: alef and the heh after it closer across marks (arab, DFLT); 1: E A (latn)
        lookup(otl.buildPairPosGlyphsSubtable({("alefHamzabelow", "heh.alt"): (value(XAdvance=-60), None)}, gm),
               flag=IGNORE_MARKS),
        lookup(otl.buildPairPosGlyphsSubtable({("E", "A"): (value(XAdvance=-40), None)}, gm)),
        # 2: D raised; 3: C D closer; 4: calling both on C D (latn)
        lookup(otl.buildSinglePosSubtable({"D": value(YPlacement=50)}, gm)),
        lookup(otl.buildPairPosGlyphsSubtable({("C", "D"): (value(XAdvance=-30), None)}, gm)),
        lookup(context_subtable("Pos", False, 3, [([], [["C"], ["D"]], [], [(0, 3), (1, 2)])], glyph_map=gm)),
        # 5: a glyph an earlier subtable takes (latn)
        lookup([otl.buildSinglePosSubtable({"F.alt": value(YPlacement=10)}, gm),
                otl.buildSinglePosSubtable({"F.alt": value(YPlacement=20), "G.alt": value(XPlacement=5)}, gm)]),
    ]
    features = [("kern", [0]), ("kern", [1, 4, 5])]
    systems = {"DFLT": {"dflt": [0]}, "arab": {"dflt": [0], "URD ": [0]}, "latn": {"dflt": [1]}}
    return layout_table("GPOS", lookups, features, systems)


def build_gdef(gm):
    gdef = ot.GDEF()
    gdef.Version = 0x00010002
    classes = {g: 1 for g in BASES}
    classes.update({g: 3 for g in MARKS})
    classes.update({"D_E": 2, "A_B": 2})
    gdef.GlyphClassDef = classdef(classes)
    gdef.AttachList = None
    gdef.LigCaretList = None
    gdef.MarkAttachClassDef = None
    gdef.MarkGlyphSetsDef = otl.buildMarkGlyphSetsDef([{"fatha"}], gm)
    return gdef


def build(path, out_of_order):
    build_font(path, "Sections Test", MAPPED, ORDER, MARKS, {"D_E": 1000, "A_B": 1000}, True,
               lambda gm: (("GDEF", build_gdef(gm)), ("GSUB", build_gsub(gm, out_of_order)), ("GPOS", build_gpos(gm))))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build(sys.argv[1], False)
    build(sys.argv[2], True)


if __name__ == "__main__":
    main()
