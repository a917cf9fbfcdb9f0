#!/usr/bin/python3
"""Prints what fontTools reads of a font's glyphs (python3-fonttools):

    F <post isFixedPitch> <OS/2 usWeightClass>
    G <glyph id> <glyph name> <code points of the best cmap, in hexadecimal, comma-separated, or ->

    glyph_names_and_codes.py FONT
"""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
print("F %d %d" % (font["post"].isFixedPitch, font["OS/2"].usWeightClass))
codes = {}
for code, name in font.getBestCmap().items():
    codes.setdefault(name, []).append(code)
for gid, name in enumerate(font.getGlyphOrder()):
    mapped = sorted(codes.get(name, []))
    print("G %d %s %s" % (gid, name, ",".join("%X" % c for c in mapped) if mapped else "-"))
