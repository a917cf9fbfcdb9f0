#!/usr/bin/python3
"""Prints fontTools' recalculated control-point box of every composite glyph
of a TrueType font (components resolved): "index xMin yMin xMax yMax"."""
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    glyf = font["glyf"]
    for index, name in enumerate(font.getGlyphOrder()):
        g = glyf[name]
        if not g.isComposite():
            continue
        g.recalcBounds(glyf)
        print(index, g.xMin, g.yMin, g.xMax, g.yMax)


if __name__ == "__main__":
    main()
