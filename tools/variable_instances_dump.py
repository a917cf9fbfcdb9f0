#!/usr/bin/python3
"""Dumps a variable font at several locations, each as fontTools' instancer
makes the static instance there and outline_dump.py prints it (the instance
is saved and read back first, so that its values are rounded as a file
holds them). One "location ARG" line before each dump; "default" dumps the
font at its default location as it stands.

    variable_instances_dump.py FONT default|TAG=VALUE[,TAG=VALUE...] ...
"""
import io
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fontTools.ttLib import TTFont  # noqa: E402
from fontTools.varLib import instancer  # noqa: E402

import outline_dump  # noqa: E402


def main():
    path = sys.argv[1]
    for arg in sys.argv[2:]:
        print("location", arg)
        font = TTFont(path)
        if arg != "default":
            location = {}
            for part in arg.split(","):
                tag, value = part.split("=")
                location[tag] = float(value)
            instancer.instantiateVariableFont(font, location, inplace=True)
            saved = io.BytesIO()
            font.save(saved)
            saved.seek(0)
            font = TTFont(saved)
        outline_dump.dump(font)


if __name__ == "__main__":
    main()
