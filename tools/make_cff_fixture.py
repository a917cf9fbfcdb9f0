#!/usr/bin/python3
"""Makes the CFF OpenType fixture of the outline tests from a URW Type 1 font.

    make_cff_fixture.py [TYPE1] [OUT]
Defaults: NimbusSans-Regular of fonts-urw-base35, written to
tests/data/outline/opentype/NimbusSans-Regular-cff.otf. The font keeps its
PostScript glyph names and hints; fontforge writes the cmap, hmtx and post.
"""
import os
import sys

import fontforge

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"
TARGET = os.path.join(HERE, "..", "tests", "data", "outline", "opentype", "NimbusSans-Regular-cff.otf")


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    target = sys.argv[2] if len(sys.argv) > 2 else TARGET
    font = fontforge.open(source)
    # A fixed date keeps the file the same from run to run.
    os.environ.setdefault("SOURCE_DATE_EPOCH", "1600000000")
    font.generate(target, flags=("opentype", "omit-instructions"))
    font.close()


if __name__ == "__main__":
    main()
