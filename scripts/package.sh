#!/usr/bin/env bash
# Installs what is missing, builds the program and makes the Debian package
# build/quillory_<version>_amd64.deb (extra arguments go to cmake, e.g. -DQUILLORY_APP_URL=...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DQUILLORY_WERROR=ON "$@" >/dev/null
cmake --build build --target quillory quillory_desktop_files
cd build
cpack -G DEB
