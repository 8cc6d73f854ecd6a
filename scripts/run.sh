#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ ! -x build/src/quillory ]; then
  echo "The desktop program is not part of this build yet; the core library and tests are." >&2
  exit 1
fi
exec build/src/quillory
