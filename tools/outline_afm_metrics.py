#!/usr/bin/python3
"""Writes what fontTools.afmLib reads from AFM files, for the metric-file
tests. Usage: outline_afm_metrics.py AFM...
Per file "F <path>", then "W <name> <width>" per character and
"K <left> <right> <value>" per kerning pair, each group sorted."""
import sys

from fontTools import afmLib

out = []
for path in sys.argv[1:]:
    afm = afmLib.AFM(path)
    out.append("F %s" % path)
    out.extend(sorted("W %s %d" % (name, m[1]) for name, m in afm._chars.items()))
    out.extend(sorted("K %s %s %d" % (l, r, v) for (l, r), v in afm._kerning.items()))
sys.stdout.write("\n".join(out) + "\n")
