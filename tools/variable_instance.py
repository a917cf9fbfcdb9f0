#!/usr/bin/python3
"""A static instance of a variable font at a location, made by fontTools'
instancer.

    variable_instance.py FONT OUT TAG=VALUE ...
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer


def main():
    font = TTFont(sys.argv[1])
    location = {}
    for arg in sys.argv[3:]:
        tag, value = arg.split("=")
        location[tag] = float(value)
    instancer.instantiateVariableFont(font, location, inplace=True)
    font.save(sys.argv[2])


if __name__ == "__main__":
    main()
