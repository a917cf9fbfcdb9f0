#!/usr/bin/python3
"""Prints the fvar and avar tables of a font as ttx writes them, one record a
line, for the variation tests to compare against:

    axis TAG FLAGS MIN DEFAULT MAX NAMEID
    instance SUBFAMILYNAMEID FLAGS COORD...
    avar TAG FROM TO
"""
import subprocess
import sys
import xml.etree.ElementTree as ET


def main():
    xml = subprocess.run([sys.executable, "-m", "fontTools.ttx", "-q", "-t", "fvar", "-t", "avar", "-o", "-", sys.argv[1]],
                         check=True, capture_output=True).stdout
    root = ET.fromstring(xml)
    for axis in root.iter("Axis"):
        print("axis", axis.findtext("AxisTag"), int(axis.findtext("Flags"), 16), axis.findtext("MinValue"),
              axis.findtext("DefaultValue"), axis.findtext("MaxValue"), axis.findtext("AxisNameID"))
    for inst in root.iter("NamedInstance"):
        print("instance", inst.get("subfamilyNameID"), int(inst.get("flags"), 16),
              " ".join(c.get("value") for c in inst.iter("coord")))
    for seg in root.iter("segment"):
        for m in seg.iter("mapping"):
            print("avar", seg.get("axis"), m.get("from"), m.get("to"))


if __name__ == "__main__":
    main()
