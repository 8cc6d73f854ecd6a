#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit and end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
cd build
# No test reads the terminal; the programs they start must not either.
ctest --output-on-failure --timeout 300 -j2 "$@" </dev/null
