#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build (the application, the
# benchmarks and the few tests too slow under the sanitizers, labelled "release"),
# then the AddressSanitizer + UndefinedBehaviorSanitizer build, which runs every
# other test and replays the fuzz corpora. Each test runs once.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/setup.sh release
(cd build/release && ctest --output-on-failure -j "$jobs" -L '^release$')

scripts/setup.sh asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/asan && ctest --output-on-failure -j "$jobs" -LE '^release$')
