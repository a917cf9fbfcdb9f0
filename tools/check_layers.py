#!/usr/bin/env python3
"""Checks that the libraries stack: each includes and links only itself and the
libraries below it, so that no include or link closes a cycle.

    check_layers.py [--root DIR] [--links FILE] [--graph]

--root   the source tree (default: the folder above this script).
--links  the link edges of a configured build, one "target: item;item;..." a
         line (the build writes it to <build>/layering-links.txt).
--graph  print the library graph found, lowest layer first, and exit.
--all    list the known upward uses too (those of KNOWN_UPWARD).

Exits 1 and lists every offending include or link when a library reaches up or
sideways; each line names the file and line (or the target) that does it.
"""
import argparse
import os
import re
import sys

# The libraries, by folder, from the lowest layer up. A library may use those
# before it. app/ holds the services of the application (options record,
# string table, message boxes, error log ...); app/application/ the
# application object, its main frame and the wiring of every subsystem.
# The outline libraries sit below the bitmap font model, which keeps outline
# contours and reads their data files. Libraries on one line are side by side:
# neither may use the other.
# The OpenType import builds TrueType zones from blue values as the outline
# files do, with their code.
LAYERS = [
    ["core"],
    ["sfnt", "lumiglyph/xml"],
    ["pixmap"],
    ["outline/engine"],
    ["outline/font"],
    ["outline/files", "outline/hinting"],
    ["outline/opentype"],
    ["outline/bridge"],
    ["bmpfont"],
    ["formats"],
    ["fontdoc"],
    ["lumiglyph"],
    ["platform"],
    ["app"],
    ["ui"],
    ["editing"],
    ["fontviews"],
    ["imageimport", "metrics"],
    ["app/application"],
]

# Test folders under tests/ and the library each one tests; a test program may
# use that library and those below it.
TEST_FOLDERS = {
    "core": "core", "sfnt": "sfnt", "pixmap": "pixmap",
    "outline/engine": "outline/engine", "outline/font": "outline/font",
    "outline/files": "outline/files", "outline/opentype": "outline/opentype",
    "outline/hinting": "outline/hinting",
    "outline/bridge": "outline/bridge",
    "bmpfont": "bmpfont", "formats": "formats", "fontdoc": "fontdoc",
    "platform": "platform", "ui": "ui", "editing": "editing",
    "fontviews": "fontviews", "imageimport": "imageimport",
    "imageimport/separation": "imageimport", "metrics": "metrics",
    "app": "app/application", "e2e": "app/application",
    "lumiglyph": "lumiglyph",
}

# CMake targets of the libraries.
TARGETS = {
    "pm_core": "core", "pm_sfnt": "sfnt", "pm_pixmap": "pixmap",
    "pm_outline_engine": "outline/engine", "pm_outline_font": "outline/font",
    "pm_outline_files": "outline/files", "pm_outline_opentype": "outline/opentype",
    "pm_outline_hinting": "outline/hinting",
    "pm_outline_bridge": "outline/bridge",
    "pm_bmpfont": "bmpfont", "pm_formats": "formats", "pm_fontdoc": "fontdoc",
    "pm_all": "fontdoc", "pm_platform": "platform", "pm_app_services": "app",
    "pm_ui": "ui", "pm_editing": "editing", "pm_fontviews": "fontviews",
    "pm_imageimport": "imageimport", "pm_imageimport_separation": "imageimport", "pm_metrics": "metrics", "pm_app": "app/application",
    "pixmarque": "app/application",
    "pm_lumiglyph_xml": "lumiglyph/xml", "pm_lumiglyph": "lumiglyph",
    # Shared test set-up: the whole application, or the services only.
    "pm_app_test_support": "app/application", "pm_window_test_support": "app",
}

# Uses that still reach up, as "user -> used" pairs of libraries, until they
# are taken apart. A use of a pair not listed here fails, and so does a
# listed pair that nothing uses any more (take it off the list).
KNOWN_UPWARD = set()

RANK = {lib: i for i, row in enumerate(LAYERS) for lib in row}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".inl", ".cc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def library_of(rel):
    """The library a source path (relative to the root, with /) belongs to."""
    best = None
    for lib in RANK:
        if rel == lib or rel.startswith(lib + "/"):
            if best is None or len(lib) > len(best):
                best = lib
    return best


def test_library_of(folder):
    """The library a folder under tests/ tests, or None."""
    best = None
    for f in TEST_FOLDERS:
        if folder == f or folder.startswith(f + "/"):
            if best is None or len(f) > len(best):
                best = f
    return TEST_FOLDERS.get(best)


def may_use(user, used):
    return user == used or RANK[used] < RANK[user]


def resolve(root, src_dir, name):
    """The file an #include "name" in src_dir names, relative to root, or None."""
    for base in (src_dir, root):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return os.path.relpath(path, root).replace(os.sep, "/")
    return None


def scan_includes(root):
    """Yields (file, line, user library, included file, used library)."""
    tops = sorted({lib.split("/")[0] for lib in RANK}) + ["tests", "bench", "fuzz"]
    for top in tops:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            if top == "tests":
                user = test_library_of(rel_dir[len("tests/"):])
                if user is None:
                    continue
            elif top in ("bench", "fuzz"):
                user = None   # benchmarks and fuzz targets may use any plain library
            else:
                user = library_of(rel_dir)
            for fn in sorted(filenames):
                if not fn.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(dirpath, fn)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for n, text in enumerate(f, 1):
                        m = INCLUDE_RE.match(text)
                        if not m:
                            continue
                        target = resolve(root, dirpath, m.group(1))
                        if target is None:
                            continue
                        used = library_of(target)
                        if used is None:
                            continue
                        yield f"{rel_dir}/{fn}", n, user, target, used


def read_links(path):
    """Yields (target, user library, item, used library) from a link-edge file."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            target, _, items = line.strip().partition(":")
            target = target.strip()
            if target.startswith("test_"):
                name = target[len("test_"):]
                user = next((lib for f, lib in TEST_FOLDERS.items() if f.replace("/", "_") == name), None)
            else:
                user = TARGETS.get(target)
            if user is None:
                continue
            # Items may come wrapped in generator expressions ($<LINK_ONLY:...>).
            for item in re.findall(r"[A-Za-z0-9_:]+", items):
                used = TARGETS.get(item)
                if used is not None:
                    yield target, user, item, used


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=os.path.dirname(here))
    ap.add_argument("--links")
    ap.add_argument("--graph", action="store_true")
    ap.add_argument("--all", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)

    bad = []
    graph = {}
    known_seen = set()

    def check(user, used, what):
        graph.setdefault(user, set()).add(used)
        if may_use(user, used):
            return
        pair = f"{user} -> {used}"
        if pair in KNOWN_UPWARD:
            known_seen.add(pair)
            if args.all:
                print(f"{what} (known: {pair})")
        else:
            bad.append(f"{what} ({used} is not below {user})")

    for src, n, user, target, used in scan_includes(root):
        if user is not None and user != used:
            check(user, used, f"{src}:{n}: {user} includes {target}")
    if args.links:
        for target, user, item, used in read_links(args.links):
            if user != used:
                check(user, used, f"{target}: {user} links {item}")
        # Link lines are known only with a build; without one, leave the list alone.
        for pair in sorted(KNOWN_UPWARD - known_seen):
            bad.append(f"{pair}: listed in KNOWN_UPWARD but no longer used; take it off the list")

    if args.graph:
        for row in LAYERS:
            for lib in row:
                print(f"{lib}: {' '.join(sorted(graph.get(lib, ()), key=RANK.get))}")
        return 0
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} uses reach up or sideways; the layers, lowest first, are "
              f"{' < '.join('|'.join(row) for row in LAYERS)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
