#!/usr/bin/env python3
"""Adds vhea and vmtx to a font (alternating advances 1000 and 900, the last
ten glyphs sharing 777 so that the long metrics stop short) and prints
numberOfVMetrics, then "advance topSideBearing" per glyph as fontTools reads
them back.  Usage: outline_vertical_fixture.py in.otf out.otf"""
import sys

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._v_h_e_a import vheaFormat
from fontTools.misc import sstruct
src, out = sys.argv[1], sys.argv[2]
f = TTFont(src)
order = f.getGlyphOrder()
vhea = newTable('vhea')
_, names, _ = sstruct.getformat(vheaFormat)
for n in names:
    setattr(vhea, n, 0)
vhea.tableVersion = 0x00011000
vhea.caretSlopeRun = 1
f['vhea'] = vhea
vmtx = newTable('vmtx')
vmtx.metrics = {}
n = len(order)
for i, g in enumerate(order):
    adv = 777 if i >= n - 10 else (1000 if i % 2 == 0 else 900)
    vmtx.metrics[g] = (adv, 50 + i % 7 - 3)
f['vmtx'] = vmtx
f.save(out)
g = TTFont(out)
print(g['vhea'].numberOfVMetrics)
for name in g.getGlyphOrder():
    print(*g['vmtx'].metrics[name])
