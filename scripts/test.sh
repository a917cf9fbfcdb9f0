#!/usr/bin/env bash
# Sets up, builds and runs every test: one AddressSanitizer +
# UndefinedBehaviorSanitizer build with clang makes every library, the program,
# the test programs, the benchmarks (built, not run) and the fuzz replays, then
# runs every test (the end-to-end test drives that build's program) and replays
# the fuzz corpora. Every file is compiled once.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/setup.sh asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/asan && ctest --output-on-failure -j "$jobs")
