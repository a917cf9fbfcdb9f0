#!/usr/bin/python3
"""Puts a GDEF table's bytes into a font and prints what fontTools reads back
from the saved font, one line each: "version V attach A markattach M" (A and
M 1 when the table has that part), then in glyph order "class NAME K" for
each glyph with a class and "caret NAME X" for each caret by coordinate
("caret NAME format F" for another format).

The font is a copy of FONT, or with --glyphs N a font of N empty glyphs
named .notdef, g1, g2, ...

usage: outline_gdef_table.py table.bin out.ttf (FONT | --glyphs N)
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable


def empty_font(count):
    names = [".notdef"] + ["g%d" % i for i in range(1, count)]
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({0x41: names[min(1, count - 1)]})
    empty = TTGlyphPen(None).glyph()
    builder.setupGlyf({n: empty for n in names})
    builder.setupHorizontalMetrics({n: (500, 0) for n in names})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "GDEF Test", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    return builder.font


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    table_path, out = sys.argv[1], sys.argv[2]
    if sys.argv[3] == "--glyphs":
        font = empty_font(int(sys.argv[4]))
    else:
        font = TTFont(sys.argv[3])
    for tag in ("GDEF", "GSUB", "GPOS"):
        if tag in font:
            del font[tag]
    table = DefaultTable("GDEF")
    with open(table_path, "rb") as f:
        table.data = f.read()
    font["GDEF"] = table
    font.save(out)

    font = TTFont(out)
    gdef = font["GDEF"].table
    lines = ["version 0x%08X attach %d markattach %d"
             % (gdef.Version, gdef.AttachList is not None, gdef.MarkAttachClassDef is not None)]
    classes = gdef.GlyphClassDef.classDefs if gdef.GlyphClassDef else {}
    carets = {}
    if gdef.LigCaretList:
        for name, lig in zip(gdef.LigCaretList.Coverage.glyphs, gdef.LigCaretList.LigGlyph):
            carets[name] = lig.CaretValue
    for name in font.getGlyphOrder():
        if classes.get(name):
            lines.append("class %s %d" % (name, classes[name]))
        for c in carets.get(name, []):
            if c.Format == 1:
                lines.append("caret %s %d" % (name, c.Coordinate))
            else:
                lines.append("caret %s format %d" % (name, c.Format))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
