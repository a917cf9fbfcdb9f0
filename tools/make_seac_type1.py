#!/usr/bin/python3
"""Writes the source text (t1disasm form, for t1asm of t1utils) of a small
Type 1 font whose accented letters are built with seac, as Charter's and
Utopia's are: base letters of lines and curves, accents placed for the
lower case, and composites that lift the accent for capitals (ady), move it
sideways (adx) and draw it over a base of another side bearing.

With --units 2000 the font is drawn at 2000 units per em (FontMatrix
[0.0005 0 0 0.0005 0 0]): every coordinate and width is doubled.

    make_seac_type1.py [--units 1000|2000] OUT
"""
import argparse

# Adobe StandardEncoding codes of the glyphs seac refers to.
STANDARD = {
    "A": 65, "C": 67, "E": 69, "I": 73, "N": 78, "O": 79, "S": 83, "U": 85,
    "a": 97, "c": 99, "e": 101, "n": 110, "o": 111, "s": 115, "u": 117,
    "dotlessi": 245,
    "grave": 193, "acute": 194, "circumflex": 195, "tilde": 196, "macron": 197,
    "dieresis": 200, "ring": 202, "cedilla": 203, "caron": 207,
}

# name: (side bearing, advance, program after hsbw), at 1000 units per em.
# Programs use rmoveto, rlineto, hlineto, vlineto, rrcurveto and closepath.
BASES = {
    "A": (20, 660, ["440 220 rmoveto", "80 -220 rlineto", "100 hlineto", "-250 700 rlineto",
                     "-120 hlineto", "-250 -700 rlineto", "100 hlineto", "80 220 rlineto", "closepath",
                     "250 90 rmoveto", "-210 hlineto", "105 300 rlineto", "closepath"]),
    "C": (40, 680, ["560 210 rmoveto", "-30 -90 -100 -40 -90 0 rrcurveto",
                     "-150 0 -95 120 0 180 rrcurveto", "0 180 95 120 150 0 rrcurveto",
                     "90 0 70 -40 30 -90 rrcurveto", "85 25 rlineto",
                     "-40 125 -100 55 -115 0 rrcurveto", "-200 0 -140 -150 0 -240 rrcurveto",
                     "0 -240 140 -150 200 0 rrcurveto", "115 0 100 55 45 125 rrcurveto", "closepath"]),
    "E": (70, 600, ["0 0 rmoveto", "470 hlineto", "0 90 rlineto", "-370 hlineto", "0 220 rlineto",
                     "330 hlineto", "0 90 rlineto", "-330 hlineto", "0 210 rlineto", "360 hlineto",
                     "0 90 rlineto", "-460 hlineto", "closepath"]),
    "I": (80, 290, ["0 0 rmoveto", "100 hlineto", "700 vlineto", "-100 hlineto", "closepath"]),
    "N": (70, 720, ["0 0 rmoveto", "90 hlineto", "0 540 rlineto", "380 -540 rlineto", "110 hlineto",
                     "700 vlineto", "-90 hlineto", "0 -535 rlineto", "-375 535 rlineto", "-115 hlineto",
                     "closepath"]),
    "O": (40, 760, ["340 -12 rmoveto", "190 0 150 150 0 212 rrcurveto", "0 212 -150 150 -190 0 rrcurveto",
                     "-190 0 -150 -150 0 -212 rrcurveto", "0 -212 150 -150 190 0 rrcurveto", "closepath",
                     "0 92 rmoveto", "-130 0 -90 110 0 120 rrcurveto", "0 120 90 110 130 0 rrcurveto",
                     "130 0 90 -110 0 -120 rrcurveto", "0 -120 -90 -110 -130 0 rrcurveto", "closepath"]),
    "S": (45, 600, ["40 190 rmoveto", "10 -130 90 -72 135 0 rrcurveto", "150 0 95 70 0 130 rrcurveto",
                     "0 200 -350 100 0 200 rrcurveto", "0 -40 45 -30 60 0 rrcurveto",
                     "60 0 45 25 10 50 rrcurveto", "95 -10 rlineto", "-15 110 -80 60 -110 0 rrcurveto",
                     "-120 0 -110 -60 0 -120 rrcurveto", "0 -200 350 -100 0 -200 rrcurveto",
                     "0 -50 -50 -30 -60 0 rrcurveto", "-70 0 -50 35 -10 75 rrcurveto", "closepath"]),
    "U": (70, 700, ["0 700 rmoveto", "0 -440 rlineto", "0 -170 100 -100 180 0 rrcurveto",
                     "180 0 100 100 0 170 rrcurveto", "0 440 rlineto", "-95 hlineto", "0 -430 rlineto",
                     "0 -110 -55 -65 -100 0 rrcurveto", "-100 0 -55 65 0 110 rrcurveto", "0 430 rlineto",
                     "closepath"]),
    "a": (45, 540, ["310 250 rmoveto", "-120 -10 -95 -30 0 -70 rrcurveto", "0 -40 30 -40 55 0 rrcurveto",
                     "60 0 60 30 0 90 rrcurveto", "closepath", "5 -250 rmoveto", "90 hlineto",
                     "0 320 rlineto", "0 110 -70 60 -130 0 rrcurveto", "-110 0 -80 -50 -20 -90 rrcurveto",
                     "90 -10 rlineto", "10 45 35 30 60 0 rrcurveto", "60 0 35 -30 0 -60 rrcurveto",
                     "0 -20 rlineto", "-190 -12 -110 -50 0 -120 rrcurveto", "0 -90 70 -60 100 0 rrcurveto",
                     "60 0 50 20 30 40 rrcurveto", "closepath"]),
    "c": (40, 500, ["380 170 rmoveto", "-15 -60 -50 -90 -80 0 rrcurveto", "-90 0 -50 85 0 135 rrcurveto",
                     "0 135 50 85 90 0 rrcurveto", "60 0 45 -30 10 -60 rrcurveto", "90 10 rlineto",
                     "-20 100 -80 62 -110 0 rrcurveto", "-150 0 -120 -110 0 -182 rrcurveto",
                     "0 -172 110 -110 150 0 rrcurveto", "120 0 80 70 25 110 rrcurveto", "closepath"]),
    "e": (40, 540, ["100 220 rmoveto", "360 hlineto", "0 30 rlineto", "0 170 -95 92 -150 0 rrcurveto",
                     "-150 0 -110 -110 0 -180 rrcurveto", "0 -172 105 -110 160 0 rrcurveto",
                     "110 0 75 55 30 95 rrcurveto", "-92 12 rlineto", "-20 -50 -40 -75 -70 0 rrcurveto",
                     "-90 0 -50 70 -10 120 rrcurveto", "closepath", "2 78 rmoveto",
                     "10 80 60 110 80 0 rrcurveto", "90 0 40 -60 6 -110 rrcurveto", "closepath"]),
    "n": (60, 560, ["0 0 rmoveto", "90 hlineto", "0 290 rlineto", "0 90 50 60 90 0 rrcurveto",
                     "60 0 35 -40 0 -70 rrcurveto", "0 -280 rlineto", "90 hlineto", "0 300 rlineto",
                     "0 120 -60 70 -110 0 rrcurveto", "-60 0 -50 -30 -30 -50 rrcurveto", "0 70 rlineto",
                     "-80 hlineto", "closepath"]),
    "o": (40, 560, ["240 -12 rmoveto", "140 0 100 110 0 172 rrcurveto", "0 172 -100 110 -140 0 rrcurveto",
                     "-140 0 -100 -110 0 -172 rrcurveto", "0 -172 100 -110 140 0 rrcurveto", "closepath",
                     "0 82 rmoveto", "-80 0 -50 60 0 90 rrcurveto", "0 90 50 60 80 0 rrcurveto",
                     "80 0 50 -60 0 -90 rrcurveto", "0 -90 -50 -60 -80 0 rrcurveto", "closepath"]),
    "s": (35, 460, ["30 140 rmoveto", "10 -100 70 -52 110 0 rrcurveto", "110 0 75 52 0 100 rrcurveto",
                     "0 150 -260 80 0 140 rrcurveto", "0 -30 30 -20 50 0 rrcurveto",
                     "40 0 35 15 10 40 rrcurveto", "85 -10 rlineto", "-15 90 -60 42 -95 0 rrcurveto",
                     "-90 0 -85 -50 0 -90 rrcurveto", "0 -150 260 -80 0 -140 rrcurveto",
                     "0 -40 -40 -20 -55 0 rrcurveto", "-55 0 -45 25 -10 60 rrcurveto", "closepath"]),
    "u": (60, 560, ["0 500 rmoveto", "0 -330 rlineto", "0 -120 60 -62 120 0 rrcurveto",
                     "60 0 50 30 30 50 rrcurveto", "0 -68 rlineto", "80 hlineto", "0 500 rlineto", "-90 hlineto",
                     "0 -290 rlineto", "0 -90 -50 -60 -90 0 rrcurveto", "-60 0 -35 40 0 70 rrcurveto",
                     "0 280 rlineto", "closepath"]),
    "dotlessi": (70, 270, ["0 0 rmoveto", "90 hlineto", "500 vlineto", "-90 hlineto", "closepath"]),
    # Accents, placed over a lower-case letter of x-height 500.
    "grave": (60, 300, ["80 680 rmoveto", "110 -140 rlineto", "60 hlineto", "-80 140 rlineto", "closepath"]),
    "acute": (60, 300, ["110 680 rmoveto", "-80 -140 rlineto", "60 hlineto", "110 140 rlineto", "closepath"]),
    "circumflex": (40, 340, ["0 550 rmoveto", "70 hlineto", "60 80 rlineto", "60 -80 rlineto", "70 hlineto",
                              "-90 130 rlineto", "-80 hlineto", "closepath"]),
    "tilde": (30, 340, ["0 560 rmoveto", "60 hlineto", "5 30 10 20 30 0 rrcurveto",
                         "40 0 80 -40 60 0 rrcurveto", "70 0 40 40 5 80 rrcurveto", "-60 hlineto",
                         "-5 -30 -10 -20 -30 0 rrcurveto", "-40 0 -80 40 -60 0 rrcurveto",
                         "-70 0 -40 -40 -5 -80 rrcurveto", "closepath"]),
    "macron": (40, 340, ["0 580 rmoveto", "260 hlineto", "70 vlineto", "-260 hlineto", "closepath"]),
    "dieresis": (40, 340, ["0 570 rmoveto", "90 hlineto", "90 vlineto", "-90 hlineto", "closepath",
                            "170 -90 rmoveto", "90 hlineto", "90 vlineto", "-90 hlineto", "closepath"]),
    "ring": (70, 300, ["80 540 rmoveto", "45 0 35 35 0 45 rrcurveto", "0 45 -35 35 -45 0 rrcurveto",
                        "-45 0 -35 -35 0 -45 rrcurveto", "0 -45 35 -35 45 0 rrcurveto", "closepath",
                        "0 40 rmoveto", "-20 0 -15 15 0 20 rrcurveto", "0 20 15 15 20 0 rrcurveto",
                        "20 0 15 -15 0 -20 rrcurveto", "0 -20 -15 -15 -20 0 rrcurveto", "closepath"]),
    "cedilla": (80, 300, ["60 0 rmoveto", "-30 -60 rlineto", "60 0 60 -20 0 -40 rrcurveto",
                           "0 -30 -30 -20 -60 0 rrcurveto", "0 -50 rlineto", "90 0 70 30 0 70 rrcurveto",
                           "0 40 -40 30 -70 0 rrcurveto", "20 40 rlineto", "closepath"]),
    "caron": (40, 340, ["90 550 rmoveto", "80 hlineto", "90 130 rlineto", "-70 hlineto", "-60 -80 rlineto",
                         "-60 80 rlineto", "-70 hlineto", "closepath"]),
}

# Composites: name, side bearing, advance, base, accent, accent's x offset
# (adx), and its y offset (ady). A capital lifts its accent by 200.
COMPOSITES = [
    ("Agrave", 20, 660, "A", "grave", 190, 200), ("Aacute", 20, 660, "A", "acute", 190, 200),
    ("Acircumflex", 20, 660, "A", "circumflex", 160, 200), ("Atilde", 20, 660, "A", "tilde", 160, 200),
    ("Adieresis", 20, 660, "A", "dieresis", 160, 200), ("Aring", 20, 660, "A", "ring", 180, 180),
    ("Amacron", 20, 660, "A", "macron", 160, 200),
    ("Ccedilla", 40, 680, "C", "cedilla", 250, 0),
    ("Egrave", 70, 600, "E", "grave", 140, 200), ("Eacute", 70, 600, "E", "acute", 140, 200),
    ("Ecircumflex", 70, 600, "E", "circumflex", 110, 200), ("Edieresis", 70, 600, "E", "dieresis", 110, 200),
    ("Igrave", 80, 290, "I", "grave", -5, 200), ("Iacute", 80, 290, "I", "acute", -5, 200),
    ("Icircumflex", 80, 290, "I", "circumflex", -25, 200), ("Idieresis", 80, 290, "I", "dieresis", -25, 200),
    ("Ntilde", 70, 720, "N", "tilde", 190, 200),
    ("Ograve", 40, 760, "O", "grave", 230, 200), ("Oacute", 40, 760, "O", "acute", 230, 200),
    ("Ocircumflex", 40, 760, "O", "circumflex", 210, 200), ("Otilde", 40, 760, "O", "tilde", 210, 200),
    ("Odieresis", 40, 760, "O", "dieresis", 210, 200),
    ("Scaron", 45, 600, "S", "caron", 130, 200),
    ("Ugrave", 70, 700, "U", "grave", 200, 200), ("Uacute", 70, 700, "U", "acute", 200, 200),
    ("Udieresis", 70, 700, "U", "dieresis", 180, 200),
    ("agrave", 45, 540, "a", "grave", 120, 0), ("aacute", 45, 540, "a", "acute", 120, 0),
    ("acircumflex", 45, 540, "a", "circumflex", 100, 0), ("atilde", 45, 540, "a", "tilde", 100, 0),
    ("adieresis", 45, 540, "a", "dieresis", 100, 0), ("aring", 45, 540, "a", "ring", 120, 0),
    ("ccedilla", 40, 500, "c", "cedilla", 150, 0),
    ("egrave", 40, 540, "e", "grave", 120, 0), ("eacute", 40, 540, "e", "acute", 120, 0),
    ("ecircumflex", 40, 540, "e", "circumflex", 100, 0), ("edieresis", 40, 540, "e", "dieresis", 100, 0),
    ("igrave", 70, 270, "dotlessi", "grave", -15, 0), ("iacute", 70, 270, "dotlessi", "acute", -15, 0),
    ("icircumflex", 70, 270, "dotlessi", "circumflex", -35, 0),
    ("idieresis", 70, 270, "dotlessi", "dieresis", -35, 0),
    ("ntilde", 60, 560, "n", "tilde", 110, 0),
    ("ograve", 40, 560, "o", "grave", 130, 0), ("oacute", 40, 560, "o", "acute", 130, 0),
    ("ocircumflex", 40, 560, "o", "circumflex", 110, 0), ("otilde", 40, 560, "o", "tilde", 110, 0),
    ("odieresis", 40, 560, "o", "dieresis", 110, 0),
    ("scaron", 35, 460, "s", "caron", 60, 0),
    ("ugrave", 60, 560, "u", "grave", 130, 0), ("uacute", 60, 560, "u", "acute", 130, 0),
    ("udieresis", 60, 560, "u", "dieresis", 110, 0),
    # A composite whose own side bearing is not its base's.
    ("amacron", 30, 540, "a", "macron", 100, 0),
]


def scaled(line, k):
    """The program line with every number multiplied by k."""
    words = line.split()
    return " ".join(str(int(w) * k) if w.lstrip("-").isdigit() else w for w in words)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--units", type=int, choices=(1000, 2000), default=1000)
    parser.add_argument("out")
    args = parser.parse_args()
    k = args.units // 1000
    name = "PixmarqueSeac" if k == 1 else "PixmarqueSeacTwoThousand"
    matrix = "0.001 0 0 0.001 0 0" if k == 1 else "0.0005 0 0 0.0005 0 0"
    glyphs = [(".notdef", ["0 %d hsbw" % (500 * k), "endchar"])]
    for g, (sb, adv, program) in BASES.items():
        glyphs.append((g, ["%d %d hsbw" % (sb * k, adv * k)] + [scaled(p, k) for p in program] + ["endchar"]))
    for g, sb, adv, base, accent, adx, ady in COMPOSITES:
        asb = BASES[accent][0]
        glyphs.append((g, ["%d %d hsbw" % (sb * k, adv * k),
                           "%d %d %d %d %d seac" % (asb * k, adx * k, ady * k, STANDARD[base], STANDARD[accent])]))
    lines = [
        "%!PS-AdobeFont-1.0: " + name + " 001.000",
        "% Generated by tools/make_seac_type1.py; assemble with t1asm.",
        "11 dict begin",
        "/FontInfo 9 dict dup begin",
        "/version (001.000) readonly def",
        "/Notice (Pixmarque test font, public domain) readonly def",
        "/FullName (Pixmarque Seac) readonly def",
        "/FamilyName (Pixmarque Seac) readonly def",
        "/Weight (Regular) readonly def",
        "/ItalicAngle 0 def",
        "/isFixedPitch false def",
        "/UnderlinePosition %d def" % (-100 * k),
        "/UnderlineThickness %d def" % (50 * k),
        "end readonly def",
        "/FontName /" + name + " def",
        "/PaintType 0 def",
        "/FontType 1 def",
        "/FontMatrix [" + matrix + "] readonly def",
        "/FontBBox {%d %d %d %d} readonly def" % (-10 * k, -220 * k, 800 * k, 920 * k),
        "/Encoding StandardEncoding def",
        "currentdict end",
        "currentfile eexec",
        "dup /Private 9 dict dup begin",
        "/RD {string currentfile exch readstring pop} executeonly def",
        "/ND {noaccess def} executeonly def",
        "/NP {noaccess put} executeonly def",
        "/BlueValues [%d 0 %d %d %d %d] def" % (-12 * k, 500 * k, 512 * k, 700 * k, 712 * k),
        "/StdHW [%d] def" % (90 * k),
        "/StdVW [%d] def" % (90 * k),
        "/MinFeature {16 16} def",
        "/password 5839 def",
        "/Subrs 4 array",
        "dup 0 {\n\t3 0 callothersubr\n\tpop\n\tpop\n\tsetcurrentpoint\n\treturn\n\t}NP",
        "dup 1 {\n\t0 1 callothersubr\n\treturn\n\t}NP",
        "dup 2 {\n\t0 2 callothersubr\n\treturn\n\t}NP",
        "dup 3 {\n\treturn\n\t}NP",
        "ND",
        "2 index /CharStrings %d dict dup begin" % len(glyphs),
    ]
    for g, program in glyphs:
        lines.append("/%s {" % g)
        lines.extend("\t" + p for p in program)
        lines.append("\t}ND")
    lines += ["end", "end", "readonly put", "noaccess put", "dup /FontName get exch definefont pop",
              "mark currentfile closefile", "cleartomark"]
    with open(args.out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
