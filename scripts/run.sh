#!/usr/bin/env bash
# Sets up, builds and starts Pixmarque.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
exec build/release/app/pixmarque "$@"
