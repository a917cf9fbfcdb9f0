#!/usr/bin/python3
"""A copy of DejaVu Sans whose GDEF, compiled by fontTools' feaLib, has glyph
classes, attachment points and ligature carets by position and by contour
point. Prints what fontTools reads back from it, one line each, in glyph
order: "class NAME K" for the glyphs of a class, "attach NAME P X Y" for each
attachment point (the point's position), "caret NAME X P" for each caret
(P -1 for a caret by position, X the point's x for one by point).

usage: outline_gdef_fixture.py font out
"""
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont

FEA = """
table GDEF {
    GlyphClassDef [A B], [fi fl], [acutecomb gravecomb], ;
    Attach A 1 3;
    Attach B 0;
    LigatureCaretByPos fi 640;
    LigatureCaretByIndex fl 5 7;
} GDEF;
"""


def main():
    font = TTFont(sys.argv[1])
    for tag in ("GDEF", "GSUB", "GPOS"):
        if tag in font:
            del font[tag]
    addOpenTypeFeaturesFromString(font, FEA)
    font.save(sys.argv[2])
    font = TTFont(sys.argv[2])
    gdef = font["GDEF"].table
    glyf = font["glyf"]
    order = font.getGlyphOrder()
    out = []
    classes = gdef.GlyphClassDef.classDefs
    attach = {}
    if gdef.AttachList:
        for g, point in zip(gdef.AttachList.Coverage.glyphs, gdef.AttachList.AttachPoint):
            attach[g] = point.PointIndex
    carets = {}
    if gdef.LigCaretList:
        for g, lig in zip(gdef.LigCaretList.Coverage.glyphs, gdef.LigCaretList.LigGlyph):
            carets[g] = lig.CaretValue
    for name in order:
        if classes.get(name):
            out.append("class %s %d" % (name, classes[name]))
        coords = glyf[name].getCoordinates(glyf)[0] if name in attach or name in carets else None
        for p in attach.get(name, []):
            out.append("attach %s %d %d %d" % (name, p, coords[p][0], coords[p][1]))
        for c in carets.get(name, []):
            if c.Format == 2:
                out.append("caret %s %d %d" % (name, coords[c.CaretValuePoint][0], c.CaretValuePoint))
            else:
                out.append("caret %s %d -1" % (name, c.Coordinate))
    print("\n".join(out))


if __name__ == "__main__":
    main()
