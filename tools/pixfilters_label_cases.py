#!/usr/bin/python3
"""Writes tests/data/pixmap/regions/labels.bin: random bitmaps and their
4-connected regions as scipy.ndimage.label finds them (regions numbered in
the raster order of their first pixel, which is also the order in which the
fill separates shapes).

Layout (little-endian): b"PXL1", u32 case count; per case: u16 width,
u16 height, width*height bytes (1 = ink), u32 region count, then per region
u32 pixel count and u16 left, top, right, bottom (right and bottom exclusive),
then width*height x u32 labels (0 = none, regions from 1).

Run: /usr/bin/python3 tools/pixfilters_label_cases.py
"""
import os
import struct

import numpy as np
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "pixmap", "regions", "labels.bin")


def main():
    rng = np.random.default_rng(20261213)
    cases = []
    for (w, h, density) in [(40, 30, 0.3), (40, 30, 0.5), (33, 17, 0.55), (64, 48, 0.6), (7, 5, 0.5),
                            (120, 90, 0.58), (50, 50, 0.45), (1, 20, 0.5), (20, 1, 0.5)]:
        img = (rng.random((h, w)) < density).astype(np.uint8)
        # 4-connectivity: the cross-shaped structure.
        labels, n = ndimage.label(img, structure=[[0, 1, 0], [1, 1, 1], [0, 1, 0]])
        regions = []
        for k in range(1, n + 1):
            ys, xs = np.nonzero(labels == k)
            regions.append((len(xs), xs.min(), ys.min(), xs.max() + 1, ys.max() + 1))
        # The fill visits regions by their first pixel in raster order; so does label().
        firsts = [np.flatnonzero(labels.ravel() == k)[0] for k in range(1, n + 1)]
        assert firsts == sorted(firsts)
        cases.append((w, h, img, regions, labels))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(b"PXL1" + struct.pack("<I", len(cases)))
        for w, h, img, regions, labels in cases:
            f.write(struct.pack("<HH", w, h) + img.tobytes())
            f.write(struct.pack("<I", len(regions)))
            for r in regions:
                f.write(struct.pack("<IHHHH", *[int(v) for v in r]))
            f.write(labels.astype("<u4").tobytes())
    print("wrote", len(cases), "cases")


if __name__ == "__main__":
    main()
