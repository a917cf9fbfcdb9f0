#!/usr/bin/python3
"""Makes the fixtures of bitmap files that fontforge writes from xfonts-base
fonts: a bitmap-only OpenType file ('.otb': EBLC/EBDT beside a 2-byte 'loca'
and an empty 'glyf') and a Palm OS font database ('.pdb'), each holding every
glyph of its source, with the BDF that pcf2bdf makes of the source beside.

Run: /usr/bin/python3 tools/xfont_fontforge_fixtures.py tests/data/formats/xfonts
Needs pcf2bdf, fontforge and python3-fontforge."""
import os
import subprocess
import sys

SOURCES = ["4x6-ISO8859-2", "4x6-KOI8-R"]
MISC = "/usr/share/fonts/X11/misc"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/data/formats/xfonts"
    os.makedirs(out, exist_ok=True)
    for name in SOURCES:
        bdf = os.path.join(out, name + ".bdf")
        subprocess.run("zcat %s/%s.pcf.gz | pcf2bdf -o %s" % (MISC, name, bdf), shell=True, check=True)
        script = ("import fontforge\n"
                  "f = fontforge.open(%r)\n"
                  "f.generate(%r, bitmap_type='otb')\n"
                  "f.generate(%r, bitmap_type='palm')\n") % (
                      bdf, os.path.join(out, name + ".otb"), os.path.join(out, name + ".pdb"))
        subprocess.run(["fontforge", "-lang=py", "-c", script], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
