#!/usr/bin/python3
"""Makes the bitmap sfnt fixtures: small BDFs cut from xfonts-base fonts
(the printable ASCII glyphs) and fontforge's bitmap-only TrueType files of
them, in the OpenType form (EBLC/EBDT) and the Apple form (bloc/bdat).

Run: /usr/bin/python3 tools/bitmapttf_fixtures.py tests/data/formats/sfnt
Needs pcf2bdf and fontforge."""
import gzip
import os
import subprocess
import struct
import sys
import tempfile

SOURCES = {
    "misc6x10": "/usr/share/fonts/X11/misc/6x10-ISO8859-1.pcf.gz",
    "misc4x6": "/usr/share/fonts/X11/misc/4x6-ISO8859-1.pcf.gz",
}
KEEP = set(range(0x20, 0x7F))


def subset_bdf(text):
    head, rest = text.split("STARTCHAR", 1)
    chars = ("STARTCHAR" + rest).split("STARTCHAR")[1:]
    kept = []
    for c in chars:
        body = "STARTCHAR" + c
        if "ENDFONT" in body:
            body = body[: body.index("ENDFONT")]
        enc = int(body.split("ENCODING", 1)[1].split()[0])
        if enc in KEEP:
            kept.append(body)
    lines = []
    for line in head.splitlines():
        if line.startswith("CHARS "):
            line = "CHARS %d" % len(kept)
        lines.append(line)
    return "\n".join(lines) + "\n" + "".join(kept) + "ENDFONT\n"


GENERATE = """
import fontforge, sys
f = fontforge.open(sys.argv[1])
if sys.argv[3] == "apple":
    f.generate(sys.argv[2], bitmap_type="sbit")
else:
    f.generate(sys.argv[2], bitmap_type="ttf", flags=("opentype",))
"""


def first_resource(path):
    """The first resource of a resource-fork file: fontforge's Apple
    bitmap-only sfnt ('bhed', 'bloc', 'bdat') comes inside a .dfont."""
    with open(path, "rb") as f:
        d = f.read()
    data_offset = struct.unpack(">I", d[:4])[0]
    n = struct.unpack(">I", d[data_offset:data_offset + 4])[0]
    return d[data_offset + 4:data_offset + 4 + n]


def main(out):
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "gen.py")
        with open(script, "w") as s:
            s.write(GENERATE)
        for name, pcf in SOURCES.items():
            raw = os.path.join(tmp, name + ".pcf")
            with gzip.open(pcf) as src, open(raw, "wb") as dst:
                dst.write(src.read())
            text = subprocess.run(["pcf2bdf", raw], check=True, capture_output=True).stdout.decode("latin-1")
            bdf = os.path.join(out, name + ".bdf")
            with open(bdf, "w", encoding="latin-1", newline="\n") as b:
                b.write(subset_bdf(text))
            for form, kind in (("ms", "opentype"), ("apple", "apple")):
                target = os.path.join(out, "%s-%s.ttf" % (name, form))
                made = os.path.join(tmp, "out.dfont") if form == "apple" else target
                subprocess.run(["fontforge", "-lang=py", "-script", script, bdf, made, kind], check=True,
                               capture_output=True)
                if form == "apple":
                    with open(target, "wb") as t:
                        t.write(first_resource(made))


def mac_cmap_only(source, target):
    """The font with one Macintosh Roman subtable in format 6: Macintosh
    code 0xC7 (U+00AB) gives the glyph of 'A', code 0x41 none."""
    from fontTools.ttLib import TTFont
    from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

    font = TTFont(source)
    sub = CmapSubtable.newSubtable(6)
    sub.platformID, sub.platEncID, sub.language = 1, 0, 0
    sub.cmap = {0xC7: "A", 0x42: "B"}
    font["cmap"].tables = [sub]
    font.save(target)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/data/formats/sfnt"
    main(out)
    mac_cmap_only(os.path.join(out, "misc4x6-ms.ttf"), os.path.join(out, "misc4x6-maccmap.ttf"))
