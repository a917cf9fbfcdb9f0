#!/usr/bin/python3
"""Reads a VOLT project with fontTools' voltLib and compares its glyph
definitions and its single, multiple and ligature substitutions with the
GSUB of the font, as fontTools reads it, by glyph id. A lookup named by a letter and the
lookup's number (s012: GPOS lookups first, counted from 1) is compared with
that GSUB lookup. Prints a summary, and every difference;
exits 1 when there is one.

usage: outline_volt_check.py font project
"""
import re
import sys

from fontTools.ttLib import TTFont
from fontTools.voltLib import ast
from fontTools.voltLib.parser import Parser


def names(coverage):
    out = []
    for item in coverage:
        out.extend(item.glyphSet() if hasattr(item, "glyphSet") else [item])
    return tuple(out)


def main():
    font = TTFont(sys.argv[1])
    doc = Parser(sys.argv[2]).parse()
    order = font.getGlyphOrder()
    problems = []
    glyphs = [s for s in doc.statements if isinstance(s, ast.GlyphDefinition)]
    # Glyph names may differ from fontTools' choice: rules are compared by glyph id.
    ids = {g.name: g.id for g in glyphs}
    if sorted(ids.values()) != list(range(len(order))):
        problems.append("glyph ids are not 0 to %d, each once" % (len(order) - 1))
    gid = font.getReverseGlyphMap()
    lookups = {s.name: s for s in doc.statements if isinstance(s, ast.LookupDefinition)}
    gsub = font["GSUB"].table.LookupList.Lookup
    base = 1 + (len(font["GPOS"].table.LookupList.Lookup) if "GPOS" in font else 0)
    compared = 0
    for name, lookup in lookups.items():
        m = re.fullmatch(r"([sml])(\d{3})", name)
        if not m or lookup.sub is None:
            continue
        real = gsub[int(m.group(2)) - base]
        expected = {}
        for st in real.SubTable:
            if st.LookupType == 7:
                st = st.ExtSubTable
            if m.group(1) == "s":
                for a, b in st.mapping.items():
                    expected[(gid[a],)] = (gid[b],)
            elif m.group(1) == "m":
                for a, b in st.mapping.items():
                    expected[(gid[a],)] = tuple(gid[x] for x in b)
            else:
                for first, ligs in st.ligatures.items():
                    for lig in ligs:
                        key = (first,) + tuple(lig.Component)
                        expected[tuple(gid[x] for x in key)] = (gid[lig.LigGlyph],)
        got = {tuple(ids[x] for x in names(k)): tuple(ids[x] for x in names(v))
               for k, v in lookup.sub.mapping.items()}
        if got != expected:
            problems.append("lookup %s: %d rules, fontTools %d" % (name, len(got), len(expected)))
        compared += 1
    print("glyphs %d lookups %d compared %d" % (len(glyphs), len(lookups), compared))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
