#!/usr/bin/python3
"""Reads an AFM or PFM file beside its Type 1 font with outside tools, for
the metric-file tests. Usage: outline_merge_kerning.py FONT METRICS

FreeType must attach the file to the font (FT_Attach_File); its pair look-up
by glyph index does not give a PFM's pairs back reliably, so the kerning is
taken from FontForge, which merges the file into the font (MergeKern). The font is
copied to a folder of its own first, so that FontForge does not also load the
AFM file that lies beside it. One line "K <left> <right> <value>" per pair,
by glyph names, sorted."""
import os
import shutil
import sys
import tempfile

import fontforge
import freetype

font, metrics = sys.argv[1], sys.argv[2]
face = freetype.Face(font)
face.attach_file(metrics)  # raises on a file FreeType refuses

with tempfile.TemporaryDirectory() as folder:
    copy = os.path.join(folder, os.path.basename(font))
    shutil.copy(font, copy)
    f = fontforge.open(copy)
    f.mergeKern(metrics)
    pairs = set()
    for g in f.glyphs():
        for p in g.getPosSub("*"):
            if p[1] == "Pair":
                pairs.add("K %s %s %d" % (g.glyphname, p[2], p[5]))
    f.close()
sys.stdout.write("\n".join(sorted(pairs)) + "\n")
