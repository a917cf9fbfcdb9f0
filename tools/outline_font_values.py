#!/usr/bin/python3
"""Font-level values of an sfnt font as fontTools reads them, for the tests
of the outline import; and small fonts with a single character map.

usage: outline_font_values.py values font...
           per font a line "font path", then one "key value" line each:
           name0 .. name19 (name.getDebugName, Windows-1252 with "?" for
           other characters, backslashes, line feeds and carriage returns
           written \\, \n and \r), weight, width, fsType, fsSelection,
           panose, italic, uthick, upos, typoAsc, typoDesc, typoGap, winAsc,
           winDesc, avgWidth, os2 (the eleven sizes from ySubscriptXSize to
           sFamilyClass), unicodeRanges, codePageRanges, vendor, hheaAsc,
           hheaDesc, hheaGap, macStyle, revision (major and minor), year, xheight, capheight
           (OS/2 version 2 and later), pclt (the PCLT fields, or "none"),
           glyphs (the glyph order), default (the glyph of usDefaultChar, or
           "-"), then "slot N name" for the 256 slots of
           Windows-1252 (its five unassigned bytes as the C1 controls) through
           getBestCmap() ("-" for a slot it does not map)
       outline_font_values.py symbol out.ttf   (only a (3,0) subtable: U+F041 "A")
       outline_font_values.py mac out.ttf      (only a (1,0) subtable: 0x41 "A", 0xD2 "quotedblleft")
       outline_font_values.py variant out.ttf case
           a small font ("A", "quotedblleft") made for one case: sjis and macjapanese (only a
           (3,2) or (1,1) Shift-JIS subtable; prints "glyph unicode" per glyph
           by Python's cp932 codec), post (glyphs named
           with the post table's standard names that older lists name
           otherwise, "overscore", "middot", "null" and names with signs and digits),
           emoji ((3,1) with "A", (3,10) with "A" and U+1F600, no post
           names), macnames
           (names only on the Macintosh, "Café Sans" "Roman", no PostScript
           name), german (Windows names in German 0x407 and French 0x40C
           only), noname (no name table), nocmap (no cmap), metrics (1000 units, usWinDescent
           65036, usWinAscent 5000, fsType 0x000C, usDefaultChar U+201C,
           revision 2.5), italic (no
           OS/2, macStyle italic, italic angle 0)
       outline_font_values.py sjis-codepage out.cpg   (a whole Shift-JIS code page by Python's cp932 codec)
       outline_font_values.py size out.ttf     (a GPOS of only a 'size' feature, by feaLib)
       outline_font_values.py pairs out.ttf    (a 'kern' feature whose pairs move both glyphs, by feaLib)
       outline_font_values.py marks out.ttf    (B and C marks; 'kern' lookups with a mark filtering set and a mark attachment class, by feaLib)
       outline_font_values.py morph out.ttf table tag   (glyphs A-D and quotedblleft, and the table's bytes as 'morx' or 'mort')
       outline_font_values.py morphmap font    ("glyph substitute" per line of every noncontextual 'morx' subtable, as fontTools reads it)
       outline_font_values.py sizeparams font  ("size" and the five parameters in decipoints, or "size none")
"""
import math
import struct
import sys
import time

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4, cmap_format_6


def narrow(text):
    if text is None:
        return ""
    text = text.encode("cp1252", "replace").decode("latin-1").rstrip("".join(chr(c) for c in range(32)))
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


def revision(fixed):
    """Major and minor version of a 16.16 revision: the fraction in
    thousandths, without trailing zeros."""
    bits = round(fixed * 65536)
    minor = int(math.floor((bits & 0xFFFF) * 1000.0 / 65535.0 + 0.5))
    for _ in range(3):
        if minor == 0 or minor % 10:
            break
        minor //= 10
    return "%d %d" % (bits >> 16, minor)


def values(path):
    font = TTFont(path)
    name = font["name"]
    out = ["font " + path]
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
    out.append("typoGap %d" % os2.sTypoLineGap)
    out.append("winAsc %d" % os2.usWinAscent)
    out.append("winDesc %d" % os2.usWinDescent)
    out.append("avgWidth %d" % os2.xAvgCharWidth)
    out.append("os2 " + " ".join(str(getattr(os2, f)) for f in (
        "ySubscriptXSize", "ySubscriptYSize", "ySubscriptXOffset", "ySubscriptYOffset", "ySuperscriptXSize",
        "ySuperscriptYSize", "ySuperscriptXOffset", "ySuperscriptYOffset", "yStrikeoutSize",
        "yStrikeoutPosition", "sFamilyClass")))
    out.append("unicodeRanges %d %d %d %d" % (os2.ulUnicodeRange1, os2.ulUnicodeRange2, os2.ulUnicodeRange3,
                                              os2.ulUnicodeRange4))
    out.append("codePageRanges %d %d" % (getattr(os2, "ulCodePageRange1", 0), getattr(os2, "ulCodePageRange2", 0)))
    out.append("vendor " + os2.achVendID.rstrip("".join(chr(c) for c in range(33))))
    out.append("hheaAsc %d" % font["hhea"].ascent)
    out.append("hheaDesc %d" % font["hhea"].descent)
    out.append("hheaGap %d" % font["hhea"].lineGap)
    out.append("macStyle %d" % font["head"].macStyle)
    out.append("revision " + revision(font["head"].fontRevision))
    out.append("year %d" % time.gmtime(font["head"].created - 2082844800).tm_year)
    if "PCLT" in font:
        # fontTools keeps PCLT as raw bytes: the fields of the OpenType layout.
        f = struct.unpack(">LLHHHHHH16s8s6sbbBB", font.reader["PCLT"][:54])
        out.append("pclt " + " ".join(str(v) for v in f[1:8]) + " " + " ".join(v.hex() for v in f[8:11]) +
                   " " + " ".join(str(v & 0xFF) for v in f[11:14]))
    else:
        out.append("pclt none")
    out.append("glyphs " + " ".join(font.getGlyphOrder()))
    best = font.getBestCmap()
    default = best.get(os2.usDefaultChar) if os2.version >= 2 and os2.usDefaultChar else None
    out.append("default " + (default or "-"))
    if os2.version >= 2:
        out.append("xheight %d" % os2.sxHeight)
        out.append("capheight %d" % os2.sCapHeight)
    for slot in range(256):
        try:
            u = ord(bytes([slot]).decode("cp1252"))
        except UnicodeDecodeError:
            u = slot  # 0x81, 0x8D, 0x8F, 0x90 and 0x9D: the C1 controls, as Windows maps them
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


POST_NAMES = [".notdef", ".null", "nonmarkingreturn", "A", "periodcentered", "macron", "overscore", "Idotaccent",
              "dcroat", "Delta", "nonbreakingspace", "middot", "one.alt", "a(b)", "9lives", "semi;colon x", "null",
              "quotedblleft"]


SJIS = {0x41: "A", 0xB1: "akata", 0x82A0: "ahira", 0x889F: "kanji"}


def japanese(path, platform, encoding):
    """Only a Shift-JIS subtable; prints "glyph unicode" for each glyph as
    Python's cp932 codec reads its code."""
    s = cmap_format_4(4)
    s.platformID, s.platEncID, s.language = platform, encoding, 0
    s.cmap = dict(SJIS)
    small_font(path, s, [".notdef"] + list(SJIS.values()))
    for code, glyph in SJIS.items():
        raw = bytes([code]) if code < 256 else bytes([code >> 8, code & 0xFF])
        print(glyph, ord(raw.decode("cp932")))


def sjis_codepage(path):
    """A whole Shift-JIS code page, double-byte codes included, as Python's
    cp932 codec reads them, named like the shipped single-byte page."""
    lines = ["%%KEROVIA CODEPAGE: 65535; Japanese ShiftJIS", "%!AKA: MS Windows 932 Japanese"]
    for code in list(range(256)) + [(lead << 8) | trail for lead in range(0x81, 0x100) for trail in range(0x40, 0x100)]:
        raw = bytes([code]) if code < 256 else bytes([code >> 8, code & 0xFF])
        try:
            text = raw.decode("cp932")
        except UnicodeDecodeError:
            continue
        if len(text) == 1:
            lines.append("0x%02X 0x%04X" % (code, ord(text)))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def variant(path, case):
    if case in ("sjis", "macjapanese"):
        japanese(path, *((3, 2) if case == "sjis" else (1, 1)))
        return
    s = cmap_format_4(4)
    s.platformID, s.platEncID, s.language = 3, 1, 0
    s.cmap = {0x41: "A", 0x201C: "quotedblleft"}
    small_font(path, s, POST_NAMES if case == "post" else (".notdef", "A", "quotedblleft"))
    font = TTFont(path)
    name = font["name"]
    if case == "macnames":
        name.names = []
        for i, text in ((1, "Caf\u00e9 Sans"), (2, "Roman"), (4, "Caf\u00e9 Sans Roman"), (0, "\u00a9 2020 Somebody")):
            name.setName(text, i, 1, 0, 0)
    elif case == "german":
        name.names = []
        for lang, family in ((0x40C, "Exemple"), (0x407, "Beispiel")):
            name.setName(family, 1, 3, 1, lang)
            name.setName("Normal", 2, 3, 1, lang)
    elif case == "post":
        pass  # post format 2: the standard names by index, the others as strings
    elif case == "emoji":
        # Glyph 2 ("quotedblleft" by order) mapped only from U+1F600; no post names.
        from fontTools.ttLib.tables._c_m_a_p import cmap_format_12
        full = cmap_format_12(12)
        full.platformID, full.platEncID, full.language = 3, 10, 0
        full.cmap = {0x41: "A", 0x1F600: "quotedblleft"}
        bmp = cmap_format_4(4)
        bmp.platformID, bmp.platEncID, bmp.language = 3, 1, 0
        bmp.cmap = {0x41: "A"}
        font["cmap"].tables = [bmp, full]
        font["post"].formatType = 3.0
    elif case == "noname":
        del font["name"]
    elif case == "nocmap":
        del font["cmap"]
    elif case == "metrics":
        os2 = font["OS/2"]
        os2.usWinDescent = 65036
        os2.usWinAscent = 5000
        os2.fsType = 0x000C
        os2.usDefaultChar = 0x201C
        font["head"].fontRevision = 2.5
    elif case == "italic":
        del font["OS/2"]
        font["head"].macStyle = 2
        font["post"].italicAngle = 0
    else:
        sys.exit("unknown case " + case)
    font.save(path)


def five_glyph_font(path):
    """A small font of A to D and quotedblleft with a (3,1) character map."""
    s = cmap_format_4(4)
    s.platformID, s.platEncID, s.language = 3, 1, 0
    s.cmap = {0x41: "A", 0x42: "B", 0x43: "C", 0x44: "D", 0x201C: "quotedblleft"}
    small_font(path, s, [".notdef", "A", "B", "C", "D", "quotedblleft"])


def main():
    mode = sys.argv[1]
    if mode == "values":
        for path in sys.argv[2:]:
            values(path)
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
    elif mode == "sjis-codepage":
        sjis_codepage(sys.argv[2])
    elif mode == "variant":
        variant(sys.argv[2], sys.argv[3])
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
