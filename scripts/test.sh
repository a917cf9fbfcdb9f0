#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build; both replay the fuzz corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/setup.sh release
(cd build/release && ctest --output-on-failure -j "$jobs")

scripts/setup.sh asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/asan && ctest --output-on-failure -j "$jobs")
