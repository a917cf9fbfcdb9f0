#!/usr/bin/python3
"""The hinting values of a CFF font's Private DICT as fontTools reads them,
tidied as an outline font keeps them: each array sorted; blue pairs after the
first that repeat the pair kept before them dropped, those that touch it
joined; repeated snap widths dropped and the standard stem put first. One
line per array ("NAME v v ..."), then "BlueScale", "BlueShift", "BlueFuzz",
"StdHW", "StdVW" when the DICT has them.

usage: outline_cff_private.py font
"""
import sys

from fontTools.ttLib import TTFont


def join(values):
    values = sorted(values)
    pairs = [values[i:i + 2] for i in range(0, len(values) - 1, 2)]
    if len(values) < 3:
        return values
    kept = [pairs[0]]
    for p in pairs[1:]:
        if p == kept[-1]:
            continue
        if p[0] == kept[-1][1]:
            kept[-1] = [kept[-1][0], p[1]]
        else:
            kept.append(p)
    return [v for p in kept for v in p]


def snap(values, std):
    values = sorted(values)
    out = []
    for v in values:
        if not out or v != out[-1]:
            out.append(v)
    if std is not None:
        if std in out:
            out.remove(std)
        out = [std] + out[:11]
    return out


def main():
    cff = TTFont(sys.argv[1])["CFF "].cff
    private = cff[cff.fontNames[0]].Private
    get = lambda name: getattr(private, name, None)
    lines = []
    for name in ("BlueValues", "OtherBlues", "FamilyBlues", "FamilyOtherBlues"):
        values = list(get(name) or [])
        if name in ("BlueValues", "OtherBlues"):
            values = join(values)
        else:
            values = sorted(values)
        lines.append(name + "".join(" %d" % round(v) for v in values))
    std = {"StemSnapH": get("StdHW"), "StemSnapV": get("StdVW")}
    for name in ("StemSnapH", "StemSnapV"):
        values = snap([round(v) for v in get(name) or []], None if std[name] is None else round(std[name]))
        lines.append(name + "".join(" %d" % v for v in values))
    for name in ("BlueScale", "BlueShift", "BlueFuzz", "StdHW", "StdVW"):
        if get(name) is not None:
            lines.append("%s %g" % (name, get(name)))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
