#!/usr/bin/env python3
"""Compiles every header of the program on its own, without precompiled
headers, so that a header that leans on what an earlier include or a header
cache happened to supply fails here rather than in somebody else's build.

    check_headers.py --compiler CXX [--root DIR] [--flags FILE] [--jobs N] [HEADER ...]

--compiler  the C++ compiler to run (syntax only).
--root      the source tree (default: the folder above this script).
--flags     a file of further compiler arguments, one a line (the include
            folders of Qt, FreeType and fontconfig that the build found).
--jobs      headers compiled side by side (default 1).
HEADER      check only these (paths below the root); default every header
            below the root but the tests and build folders.

Exits 1 and lists each header that does not compile alone, with its first error.

Most of the time goes to parsing the same system, toolkit and base headers
again and again. A header sees every system header that it or one of our
headers it includes names, whatever order they come in, and every one of our
headers it includes, directly or not; so a few such sets (a set of system
headers, or one of our headers with all it includes) are parsed once into
header caches, and a header is checked with the heaviest cache whose set it
sees anyway. A cache thus holds nothing the header would not see without it,
and never the header itself. A header that fails with its cache is checked
again without it before it is reported.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

SKIPPED_DIRS = {"tests", ".git", ".ci"}
# The compiler's own folders: named with -I they would come before its C++ headers.
SYSTEM_DIRS = {"/usr/include", "/usr/local/include"}


def is_system_dir(path):
    return path in SYSTEM_DIRS or re.fullmatch(r"/usr/include/[^/]+-linux-gnu[^/]*", path) is not None


def headers_below(root):
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs
                         if not (rel == "." and (d in SKIPPED_DIRS or d.startswith("build"))))
        found += [os.path.normpath(os.path.join(rel, f)) for f in sorted(files) if f.endswith(".h")]
    return found


QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
# How many header caches at the most.
CACHES = 48
# Making a cache costs about as much as parsing its set this many times.
BUILD_COST = 4
# Parsing one of our headers against parsing a system header.
OUR_WEIGHT = 0.5


class Includes:
    """What each header of the tree names: our headers, and system headers."""

    def __init__(self, root):
        self.root = root
        self.ours = {}
        self.system = {}
        self.reach = {}

    def read(self, header):
        if header in self.ours:
            return
        try:
            with open(os.path.join(self.root, header), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            text = ""
        ours = []
        for name in QUOTED.findall(text):
            for candidate in (os.path.normpath(os.path.join(os.path.dirname(header), name)),
                              os.path.normpath(name)):
                if os.path.isfile(os.path.join(self.root, candidate)):
                    ours.append(candidate)
                    break
        self.ours[header] = ours
        self.system[header] = ANGLED.findall(text)

    def closure(self, header):
        """The header and every one of ours it includes, directly or not."""
        seen, todo = set(), [header]
        while todo:
            h = todo.pop()
            if h in seen:
                continue
            seen.add(h)
            self.read(h)
            todo += self.ours[h]
        return seen

    def system_reach(self, header):
        """The system headers named by the header's closure, in a stable order."""
        if header not in self.reach:
            names = []
            for h in sorted(self.closure(header)):
                names += [n for n in self.system[h] if n not in names]
            self.reach[header] = names
        return self.reach[header]


def reach_of(includes, header):
    """What a header sees anyway: the system headers of its closure, as <name>,
    and our headers that it includes directly or not, as "path" (not itself)."""
    return frozenset([f"<{n}>" for n in includes.system_reach(header)] +
                     [f'"{c}"' for c in includes.closure(header) if c != header])


def weight(items):
    """A rough cost of parsing a set: the toolkit's headers are the heavy ones, ours are light."""
    return sum(5 if i.startswith("<Q") else 1 if i.startswith("<") else OUR_WEIGHT for i in items)


def make_caches(compiler, root, flags, headers, includes, folder, pool):
    """Header caches chosen greedily to save the most parsing over the headers:
    [(set, weight, args)]. A cache holds a set of system headers, or one of our
    headers with what it includes."""
    reach = [reach_of(includes, h) for h in headers]
    candidates = {}
    for h in headers:
        for c in includes.closure(h):
            names = includes.system_reach(c)
            if len(names) >= 2:
                candidates.setdefault(frozenset(f"<{n}>" for n in names), ([f"<{n}>" for n in names], None))
            if c != h:
                candidates.setdefault(reach_of(includes, c) | {f'"{c}"'}, ([f"<{n}>" for n in names], c))
    users = {key: [i for i, r in enumerate(reach) if key <= r] for key in candidates}
    best = [0] * len(headers)
    chosen = []
    while len(chosen) < CACHES and candidates:
        # What a cache saves over the headers, less what making it costs
        # (parsing its set once, and writing the cache).
        gains = {}
        for key in candidates:
            w = weight(key)
            gains[key] = sum(w - best[i] for i in users[key] if w > best[i]) - BUILD_COST * w
        key = max(gains, key=lambda k: (gains[k], sorted(k)))
        if gains[key] <= 0:
            break
        chosen.append((key, candidates.pop(key)))
        w = weight(key)
        for i in users[key]:
            best[i] = max(best[i], w)
    clang = "clang" in subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout

    def build(index):
        key, (names, ours) = chosen[index]
        source = os.path.join(folder, f"cache{index}.h")
        with open(source, "w", encoding="utf-8") as f:
            f.writelines(f"#include {name}\n" for name in names)
            if ours:
                f.write(f'#include "{ours}"\n')
        out = source[:-2] + ".pch" if clang else source + ".gch"
        # Templates the set uses are instantiated once in the cache, not again for every header.
        instantiate = ["-fpch-instantiate-templates"] if clang else []
        done = subprocess.run([compiler, "-std=c++20", "-I", root] + flags + instantiate +
                              ["-x", "c++-header", source, "-o", out],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            return None
        return (key, weight(key), ["-include-pch", out] if clang else ["-include", source])

    return [c for c in pool.map(build, range(len(chosen))) if c]


def best_cache(caches, reach):
    """The cache of the heaviest set that the header sees anyway."""
    fitting = [c for c in caches if c[0] <= reach]
    return max(fitting, key=lambda c: c[1])[2] if fitting else None


def check(compiler, root, flags, header, cache=None):
    args = [compiler, "-std=c++20", "-fsyntax-only",
            "-I", root] + flags + (cache or []) + ["-x", "c++", os.path.join(root, header)]
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode == 0:
        return None
    lines = done.stderr.strip().splitlines()
    errors = [l for l in lines if "error" in l]
    return (errors or lines or [f"exit status {done.returncode}"])[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--flags")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("headers", nargs="*")
    a = parser.parse_args()
    flags = []
    if a.flags:
        with open(a.flags, encoding="utf-8") as f:
            flags = [l.strip() for l in f if l.strip() and not is_system_dir(l.strip()[2:])]
    headers = a.headers or headers_below(a.root)
    failed = []
    includes = Includes(a.root)
    with tempfile.TemporaryDirectory() as folder, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        caches = make_caches(a.compiler, a.root, flags, headers, includes, folder, pool)

        def one(h):
            cache = best_cache(caches, reach_of(includes, h))
            error = check(a.compiler, a.root, flags, h, cache)
            if error and cache:
                error = check(a.compiler, a.root, flags, h)
            return error

        for header, error in zip(headers, pool.map(one, headers)):
            if error:
                failed.append((header, error))
    for header, error in failed:
        print(f"{header}: does not compile on its own: {error}")
    print(f"{len(headers)} headers, {len(failed)} that do not compile on their own")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
