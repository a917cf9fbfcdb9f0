#!/usr/bin/env python3
"""Runs every fuzz target of an instrumented libFuzzer build for a given time
and prints, per target, the executions, the coverage counters (instrumented,
and reached before and after the fuzzing: edges and features), the corpus
size before and after, and the findings (--markdown: as a Markdown table).

Build the targets first (clang, libraries instrumented as well):
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DPM_LIBFUZZER=ON -DPM_SANITIZE=ON
    cmake --build build/fuzz --target <the fuzz_* targets>

    tools/fuzz_campaign.py --seconds 600 --jobs 8             # every target
    tools/fuzz_campaign.py --seconds 60 formats_bdf formats_pcf
    tools/fuzz_campaign.py --merge                            # minimise into fuzz/corpus

Each target fuzzes a working corpus under <build>/campaign/<target>/ that
starts from fuzz/corpus/<target>/ (and from <seeds>/<target>/ when given);
findings (crash-, leak-, timeout-, oom- files) land in
<build>/campaign/<target>/findings/. A target that stops on a finding is
started again until its time is used up. Slow units (inputs that took more
than 10 s, which a loaded machine makes of ordinary ones) are counted apart.
--report prints the table of the last campaign again from its logs. --merge minimises the committed
corpus with -merge=1 over it and the working corpus, keeping every file not named
by libFuzzer's hash (regress-* inputs of mended faults, seeds that tests read by
name) as it is.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def targets_of(build):
    names = []
    for f in sorted(os.listdir(os.path.join(ROOT, "fuzz"))):
        name, ext = os.path.splitext(f)
        if ext == ".cpp" and name != "replay_main" and os.access(os.path.join(build, "fuzz", "fuzz_" + name), os.X_OK):
            names.append(name)
    return names


def corpus_size(folder):
    files = [os.path.join(folder, f) for f in os.listdir(folder)] if os.path.isdir(folder) else []
    files = [f for f in files if os.path.isfile(f)]
    return len(files), sum(os.path.getsize(f) for f in files)


def fuzzer_args(args, target):
    extra = ["-rss_limit_mb=%d" % args.rss_limit, "-timeout=%d" % args.timeout, "-print_final_stats=1"]
    if args.max_len:
        extra.append("-max_len=%d" % args.max_len)
    dictionary = os.path.join(ROOT, "fuzz", "dict", target + ".dict")
    if os.path.isfile(dictionary):
        extra.append("-dict=" + dictionary)
    return extra


def sanitizer_env(args):
    """The environment of a fuzzing run: ASan options that cut its fixed costs
    per allocation (short allocation stacks, no fill of new blocks, a smaller
    quarantine) unless ASAN_OPTIONS is set already."""
    env = dict(os.environ)
    if "ASAN_OPTIONS" not in env:
        env["ASAN_OPTIONS"] = args.asan_options
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    return env


def run_target(args, target):
    binary = os.path.join(args.build, "fuzz", "fuzz_" + target)
    home = os.path.join(args.build, "campaign", target)
    work = os.path.join(home, "corpus")
    findings = os.path.join(home, "findings")
    os.makedirs(work, exist_ok=True)
    os.makedirs(findings, exist_ok=True)
    sources = [os.path.join(ROOT, "fuzz", "corpus", target)]
    if args.seeds and os.path.isdir(os.path.join(args.seeds, target)):
        sources.append(os.path.join(args.seeds, target))
    for folder in sources:
        if os.path.isdir(folder):
            for f in os.listdir(folder):
                if os.path.isfile(os.path.join(folder, f)):
                    shutil.copyfile(os.path.join(folder, f), os.path.join(work, f))
    # The log of this campaign only: the report reads its first start as "before".
    log = open(os.path.join(home, "log.txt"), "w")
    runs = 0
    start = time.time()
    while True:
        left = int(args.seconds - (time.time() - start))
        if left < 5 and runs > 0:
            break
        runs += 1
        command = ["nice", "-n", str(args.nice), binary, work, "-max_total_time=%d" % max(left, 5),
                   "-artifact_prefix=" + findings + "/"] + fuzzer_args(args, target)
        log.write("$ " + " ".join(command) + "\n")
        log.flush()
        process = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                 errors="replace", cwd=home, env=sanitizer_env(args))
        log.write(process.stdout)
        log.write("$ elapsed %d\n" % int(time.time() - start))
        log.flush()
        if process.returncode == 0:
            break
        if time.time() - start > args.seconds - 5:
            break
    log.close()
    return report_target(args, target)


def report_target(args, target):
    """The row of one target, from its log and its folders."""
    home = os.path.join(args.build, "campaign", target)
    execs = counters = cov = ft = seconds = runs = done = 0
    cov0 = ft0 = files0 = None
    log = os.path.join(home, "log.txt")
    lines = open(log, errors="replace").read().splitlines() if os.path.isfile(log) else []
    for line in lines:
        if line.startswith("$ elapsed "):
            seconds = int(line.split()[2])
        elif line.startswith("$ "):
            runs += 1
        m = re.search(r"\((\d+) inline 8-bit counters\)", line)
        if m:
            counters = max(counters, int(m.group(1)))
        # The coverage of the corpus alone, before any fuzzing: the first run's start.
        m = re.match(r"#\d+\s+INITED\s+cov: (\d+) ft: (\d+) corp: (\d+)", line)
        if m and cov0 is None:
            cov0, ft0, files0 = int(m.group(1)), int(m.group(2)), int(m.group(3))
        m = re.match(r"#\d+\s+\S+\s+cov: (\d+) ft: (\d+)", line)
        if m:
            cov = max(cov, int(m.group(1)))
            ft = max(ft, int(m.group(2)))
        m = re.match(r"stat::number_of_executed_units: (\d+)", line)
        if m:
            execs += int(m.group(1))
        m = re.match(r"Done \d+ runs in (\d+) second", line)
        if m:
            done += int(m.group(1))
    seconds = seconds or done
    files, size = corpus_size(os.path.join(home, "corpus"))
    findings = os.path.join(home, "findings")
    names = sorted(os.listdir(findings)) if os.path.isdir(findings) else []
    found = [f for f in names if re.match(r"(crash|leak|timeout|oom)-", f)]
    slow = [f for f in names if f.startswith("slow-unit-")]
    return {"target": target, "execs": execs, "seconds": seconds, "counters": counters, "cov": cov, "ft": ft,
            "cov0": cov0 or 0, "ft0": ft0 or 0, "files0": files0 or 0,
            "files": files, "bytes": size, "findings": found, "slow": len(slow), "runs": runs}


def merge_target(args, target):
    binary = os.path.join(args.build, "fuzz", "fuzz_" + target)
    committed = os.path.join(ROOT, "fuzz", "corpus", target)
    work = os.path.join(args.build, "campaign", target, "corpus")
    fresh = os.path.join(args.build, "campaign", target, "merged")
    shutil.rmtree(fresh, ignore_errors=True)
    os.makedirs(fresh)
    os.makedirs(committed, exist_ok=True)
    inputs = [committed] + ([work] if os.path.isdir(work) else [])
    if args.seeds and os.path.isdir(os.path.join(args.seeds, target)):
        inputs.append(os.path.join(args.seeds, target))
    command = ["nice", "-n", str(args.nice), binary, "-merge=1", fresh] + inputs + fuzzer_args(args, target)
    process = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             errors="replace")
    if process.returncode != 0:
        return target + ": merge failed\n" + process.stdout[-2000:]
    # libFuzzer names what it writes by the input's SHA-1; every file named
    # otherwise (regression inputs, seeds that tests read by name) stays.
    keep = [f for f in os.listdir(committed) if not re.fullmatch(r"[0-9a-f]{40}", f)]
    for f in os.listdir(committed):
        if f not in keep:
            os.remove(os.path.join(committed, f))
    for f in os.listdir(fresh):
        shutil.copyfile(os.path.join(fresh, f), os.path.join(committed, f))
    files, size = corpus_size(committed)
    return "%s: %d files, %d bytes" % (target, files, size)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("targets", nargs="*", help="targets without the fuzz_ prefix (default: all built)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "fuzz"))
    parser.add_argument("--seconds", type=int, default=600, help="time per target")
    parser.add_argument("--jobs", type=int, default=8, help="targets run at once")
    parser.add_argument("--rss-limit", type=int, default=2048)
    parser.add_argument("--timeout", type=int, default=60, help="seconds one input may take")
    parser.add_argument("--max-len", type=int, default=0, help="longest input (default: libFuzzer's choice)")
    # A loaded machine starves nice 19 processes almost completely.
    parser.add_argument("--nice", type=int, default=0)
    parser.add_argument("--asan-options", default="malloc_context_size=10:max_malloc_fill_size=0:quarantine_size_mb=64",
                        help="ASAN_OPTIONS of the fuzzing runs when the environment sets none")
    parser.add_argument("--seeds", help="folder of seed folders (tools/fuzz_seeds.sh)")
    parser.add_argument("--merge", action="store_true", help="minimise into fuzz/corpus instead of fuzzing")
    parser.add_argument("--report", action="store_true", help="print the table of the last campaign only")
    parser.add_argument("--markdown", action="store_true", help="print the table as Markdown, to paste into notes")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    if args.seeds:
        args.seeds = os.path.abspath(args.seeds)
    names = args.targets or targets_of(args.build)
    if not names:
        sys.exit("no fuzz targets built in " + args.build)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        if args.merge:
            for line in pool.map(lambda t: merge_target(args, t), names):
                print(line, flush=True)
            return
        if args.report:
            rows = [report_target(args, t) for t in names]
        else:
            rows = list(pool.map(lambda t: run_target(args, t), names))

    print_table(rows, args.markdown)
    total = sum(len(r["findings"]) for r in rows)
    print("%d targets, %d executions, %d findings" % (len(rows), sum(r["execs"] for r in rows), total))
    sys.exit(1 if total else 0)


def print_table(rows, markdown):
    """One row per target: executions, then coverage (edges, features) and
    corpus files before the fuzzing (the corpus alone) and after it."""
    columns = ["target", "execs", "secs", "exec/s", "counters", "cov before", "cov after", "ft before",
               "ft after", "files before", "files after", "bytes", "slow", "findings"]
    table = []
    for r in rows:
        table.append([r["target"], r["execs"], r["seconds"], r["execs"] // max(r["seconds"], 1), r["counters"],
                      r["cov0"], r["cov"], r["ft0"], r["ft"], r["files0"], r["files"], r["bytes"], r["slow"],
                      ", ".join(r["findings"]) if r["findings"] else "none"])
    if markdown:
        print("| " + " | ".join(columns) + " |")
        print("|" + "|".join("---" if i == 0 or i == len(columns) - 1 else "---:" for i in range(len(columns))) + "|")
        for row in table:
            print("| " + " | ".join(str(v) for v in row) + " |")
        return
    widths = [max(len(str(c)), *(len(str(row[i])) for row in table)) if table else len(str(c))
              for i, c in enumerate(columns)]

    def line(values):
        return "  ".join(str(v).ljust(w) if i in (0, len(columns) - 1) else str(v).rjust(w)
                         for i, (v, w) in enumerate(zip(values, widths))).rstrip()

    print(line(columns))
    print("-" * len(line(columns)))
    for row in table:
        print(line(row))


if __name__ == "__main__":
    main()
