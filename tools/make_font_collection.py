#!/usr/bin/python3
"""Builds a font collection (.ttc) of two faces with fontTools' TTCollection:
DejaVu Sans and DejaVu Sans Bold (fonts-dejavu-core), each cut to the
printable ASCII letters and a few accented ones, so that the file stays
small. The faces share the tables that are equal, as collections do.

    make_font_collection.py OUT [FACE_OUT...]

Each FACE_OUT, when given, receives face i as a font file of its own (what
the collection holds for it), for comparison.
"""
import io
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

FACES = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]
TEXT = "".join(chr(c) for c in range(0x20, 0x7F)) + "\u00c5\u00e9\u00f1\u00d6\u0141"


def cut(path):
    font = TTFont(path)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=TEXT)
    subsetter.subset(font)
    # Through bytes, so that every table is compiled as it will be stored.
    data = io.BytesIO()
    font.save(data)
    data.seek(0)
    return TTFont(data)


def main():
    fonts = [cut(p) for p in FACES]
    collection = TTCollection()
    collection.fonts = fonts
    collection.save(sys.argv[1], shareTables=True)
    for i, out in enumerate(sys.argv[2:]):
        TTFont(sys.argv[1], fontNumber=i).save(out)


if __name__ == "__main__":
    main()
