#!/usr/bin/python3
"""Writes tests/data/outline/type1_numbers.txt: integers and their Type 1
charstring encoding as produced by fontTools (fontTools.misc.psCharStrings.
encodeIntT1), an encoder independent of ours. One line per value:
"<value> <hex bytes>"."""
import os
import random

from fontTools.misc.psCharStrings import encodeIntT1

values = set(range(-1200, 1201))
for e in range(31):
    for s in (1, -1):
        values.update({s * (1 << e), s * ((1 << e) - 1), s * ((1 << e) + 1)})
values.update({-(1 << 31), (1 << 31) - 1, 32767, -32768, 65535, -65536})
rng = random.Random(20261213)
values.update(rng.randint(-(1 << 31), (1 << 31) - 1) for _ in range(300))
values = sorted(v for v in values if -(1 << 31) <= v < (1 << 31))

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "tests", "data", "outline", "type1_numbers.txt")
with open(out, "w", newline="\n") as f:
    f.write("# value and its Type 1 charstring bytes, from fontTools encodeIntT1\n")
    for v in values:
        f.write("%d %s\n" % (v, encodeIntT1(v).hex()))
