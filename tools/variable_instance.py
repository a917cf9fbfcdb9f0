#!/usr/bin/python3
"""A static instance of a variable font at a location, made by fontTools'
instancer (its older mutator for CFF2 outlines, which the instancer of this
fontTools cannot instance).

    variable_instance.py FONT OUT TAG=VALUE ...
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer, mutator


def main():
    font = TTFont(sys.argv[1])
    location = {}
    for arg in sys.argv[3:]:
        tag, value = arg.split("=")
        location[tag] = float(value)
    if "CFF2" in font:
        mutator.instantiateVariableFont(font, location, inplace=True)
    else:
        instancer.instantiateVariableFont(font, location, inplace=True)
    font.save(sys.argv[2])


if __name__ == "__main__":
    main()
