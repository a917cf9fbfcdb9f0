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
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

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


def check(compiler, root, flags, header):
    args = [compiler, "-std=c++20", "-fsyntax-only",
            "-I", root] + flags + ["-x", "c++", os.path.join(root, header)]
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
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for header, error in zip(headers, pool.map(lambda h: check(a.compiler, a.root, flags, h), headers)):
            if error:
                failed.append((header, error))
    for header, error in failed:
        print(f"{header}: does not compile on its own: {error}")
    print(f"{len(headers)} headers, {len(failed)} that do not compile on their own")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
