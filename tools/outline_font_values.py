#!/usr/bin/python3
"""Font-level values of an sfnt font as fontTools reads them, for the tests
of the outline import; and small fonts with a single character map.

usage: outline_font_values.py values font
           one "key value" line each: name0 .. name19 (name.getDebugName,
           Windows-1252 with "?" for other characters, backslashes, line
           feeds and carriage returns written \\, \n and \r), weight, width,
           fsType, fsSelection, panose, italic, uthick, upos, typoAsc,
           typoDesc, xheight, capheight (OS/2 version 2 and later), then
           "slot N name" for the 256 slots of Windows-1252 through
           getBestCmap() ("-" for a slot it does not map)
       outline_font_values.py symbol out.ttf   (only a (3,0) subtable: U+F041 "A")
       outline_font_values.py mac out.ttf      (only a (1,0) subtable: 0x41 "A", 0xD2 "quotedblleft")
       outline_font_values.py size out.ttf     (a GPOS of only a 'size' feature, by feaLib)
       outline_font_values.py pairs out.ttf    (a 'kern' feature whose pairs move both glyphs, by feaLib)
       outline_font_values.py marks out.ttf    (B and C marks; 'kern' lookups with a mark filtering set and a mark attachment class, by feaLib)
       outline_font_values.py morph out.ttf table tag   (glyphs A-D and quotedblleft, and the table's bytes as 'morx' or 'mort')
       outline_font_values.py morphmap font    ("glyph substitute" per line of every noncontextual 'morx' subtable, as fontTools reads it)
       outline_font_values.py sizeparams font  ("size" and the five parameters in decipoints, or "size none")
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4, cmap_format_6


def narrow(text):
    if text is None:
        return ""
    text = text.encode("cp1252", "replace").decode("latin-1").rstrip("".join(chr(c) for c in range(32)))
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


def values(path):
    font = TTFont(path)
    name = font["name"]
    out = []
    for i in range(20):
        if i != 15:
            out.append("name%d %s" % (i, narrow(name.getDebugName(i))))
    os2 = font["OS/2"]
    post = font["post"]
    out.append("weight %d" % os2.usWeightClass)
    out.append("width %d" % os2.usWidthClass)
    out.append("fsSelection %d" % os2.fsSelection)
    p = os2.panose
    out.append("panose " + " ".join(str(getattr(p, f)) for f in (
        "bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast", "bStrokeVariation",
        "bArmStyle", "bLetterForm", "bMidline", "bXHeight")))
    out.append("italic %.6f" % post.italicAngle)
    out.append("uthick %d" % post.underlineThickness)
    out.append("upos %d" % (post.underlinePosition - int(post.underlineThickness / 2)))
    out.append("typoAsc %d" % os2.sTypoAscender)
    out.append("typoDesc %d" % os2.sTypoDescender)
    if os2.version >= 2:
        out.append("xheight %d" % os2.sxHeight)
        out.append("capheight %d" % os2.sCapHeight)
    best = font.getBestCmap()
    for slot in range(256):
        try:
            u = ord(bytes([slot]).decode("cp1252"))
        except UnicodeDecodeError:
            u = None
        glyph = best.get(u) if u is not None else None
        out.append("slot %d %s" % (slot, glyph if glyph and glyph != ".notdef" else "-"))
    print("\n".join(out))


def small_font(path, subtable, names=(".notdef", "A", "quotedblleft")):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    glyphs = {}
    for n in names:
        pen = TTGlyphPen(None)
        if n != ".notdef":
            pen.moveTo((100, 0))
            pen.lineTo((300, 700))
            pen.lineTo((500, 0))
            pen.closePath()
        glyphs[n] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (600, 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupCharacterMap({0x41: "A"})
    fb.setupOS2(usWeightClass=400)
    fb.setupNameTable({"familyName": "Small", "styleName": "Regular"})
    fb.setupPost()
    fb.font["cmap"].tables = [subtable]
    fb.save(path)


def five_glyph_font(path):
    """A small font of A to D and quotedblleft with a (3,1) character map."""
    s = cmap_format_4(4)
    s.platformID, s.platEncID, s.language = 3, 1, 0
    s.cmap = {0x41: "A", 0x42: "B", 0x43: "C", 0x44: "D", 0x201C: "quotedblleft"}
    small_font(path, s, [".notdef", "A", "B", "C", "D", "quotedblleft"])


def main():
    mode = sys.argv[1]
    if mode == "values":
        values(sys.argv[2])
    elif mode == "symbol":
        s = cmap_format_4(4)
        s.platformID, s.platEncID, s.language = 3, 0, 0
        s.cmap = {0xF041: "A"}
        small_font(sys.argv[2], s)
    elif mode == "mac":
        s = cmap_format_6(6)
        s.platformID, s.platEncID, s.language = 1, 0, 0
        s.cmap = {0x41: "A", 0xD2: "quotedblleft"}
        small_font(sys.argv[2], s)
    elif mode == "size":
        from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
        s = cmap_format_4(4)
        s.platformID, s.platEncID, s.language = 3, 1, 0
        s.cmap = {0x41: "A", 0x201C: "quotedblleft"}
        small_font(sys.argv[2], s)
        font = TTFont(sys.argv[2])
        addOpenTypeFeaturesFromString(font, "feature size { parameters 10.0 3 8.0 13.9; } size;")
        font.save(sys.argv[2])
    elif mode == "pairs":
        # Kerning pairs that move the second glyph as well as the first, and
        # class pairs whose first class 0 holds B between glyphs of class 1
        # (the class definition then lists B with class 0).
        from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
        five_glyph_font(sys.argv[2])
        font = TTFont(sys.argv[2])
        addOpenTypeFeaturesFromString(font, "languagesystem DFLT dflt; languagesystem latn dflt;\n"
                                      "feature kern { pos A <0 0 -30 0> quotedblleft <20 -10 40 0>;\n"
                                      "pos quotedblleft <NULL> A <0 0 25 0>;\n"
                                      "pos [A C] [quotedblleft] -40; pos [B D quotedblleft] [A] -20; } kern;")
        font.save(sys.argv[2])
    elif mode == "marks":
        from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
        five_glyph_font(sys.argv[2])
        font = TTFont(sys.argv[2])
        addOpenTypeFeaturesFromString(font, "languagesystem DFLT dflt; languagesystem latn dflt;\n"
                                      "table GDEF { GlyphClassDef [A D quotedblleft], , [B C], ; } GDEF;\n"
                                      "feature kern {\n"
                                      "lookup f { lookupflag UseMarkFilteringSet [B]; pos A D -50; } f;\n"
                                      "lookup m { lookupflag MarkAttachmentType [C]; pos D A -70; } m;\n"
                                      "} kern;")
        font.save(sys.argv[2])
    elif mode == "morph":
        from fontTools.ttLib.tables.DefaultTable import DefaultTable
        five_glyph_font(sys.argv[2])
        font = TTFont(sys.argv[2])
        table = DefaultTable(sys.argv[4])
        table.data = open(sys.argv[3], "rb").read()
        font[sys.argv[4]] = table
        font.save(sys.argv[2])
    elif mode == "morphmap":
        font = TTFont(sys.argv[2])
        for chain in font["morx"].table.MorphChain:
            for sub in chain.MorphSubtable:
                mapping = getattr(sub.SubStruct, "Substitution", None)
                for glyph in sorted(mapping or {}, key=font.getGlyphID):
                    print(glyph, mapping[glyph])
    elif mode == "sizeparams":
        font = TTFont(sys.argv[2])
        for record in font["GPOS"].table.FeatureList.FeatureRecord if "GPOS" in font else []:
            p = record.Feature.FeatureParams
            if record.FeatureTag == "size" and p is not None:
                print("size", round(p.DesignSize * 10), p.SubfamilyID, p.SubfamilyNameID,
                      round(p.RangeStart * 10), round(p.RangeEnd * 10))
                return
        print("size none")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
