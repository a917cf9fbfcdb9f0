"""Prints the groups of glyphs whose programs are equal, as fontTools reads
them: for an OpenType CFF font, equal charstrings and horizontal metrics;
for a Type 1 font, equal charstrings. One group a line, its glyph names
sorted and joined by spaces; the lines sorted."""
import collections
import sys

path = sys.argv[1]
groups = collections.defaultdict(list)
if path.endswith(".t1") or path.endswith(".pfb") or path.endswith(".pfa"):
    from fontTools.t1Lib import T1Font

    font = T1Font(path)
    font.parse()
    charstrings = font.font["CharStrings"]
    for name in charstrings.keys():
        cs = charstrings[name]
        if cs.bytecode is None:
            cs.compile()
        groups[cs.bytecode].append(name)
else:
    from fontTools.ttLib import TTFont

    font = TTFont(path)
    if "CFF " in font:
        cff = font["CFF "].cff
        top = cff[cff.fontNames[0]]
        hmtx = font["hmtx"].metrics
        for name in font.getGlyphOrder():
            cs = top.CharStrings[name]
            if cs.bytecode is None:
                cs.compile()
            groups[(cs.bytecode, tuple(hmtx[name]))].append(name)
lines = sorted(" ".join(sorted(names)) for names in groups.values() if len(names) > 1)
for line in lines:
    print(line)
