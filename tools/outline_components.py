#!/usr/bin/python3
"""Prints the components of every composite glyph of a TrueType font as
fontTools reads them: "NAME GLYPHID X Y" per component, in glyph order.

    outline_components.py FONT
"""
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        if not glyph.isComposite():
            continue
        for c in glyph.components:
            print(name, font.getGlyphID(c.glyphName), c.x, c.y)


if __name__ == "__main__":
    main()
