#!/usr/bin/env bash
# Installs what is missing, builds, serves the bundled demo application on the program's
# application address and runs the program on it. Without a display the program runs on a
# private Xvfb desktop, a screenshot is saved (its path is printed) and the program is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ ! -x build/src/quillory ]; then
  echo "The desktop program is not part of this build yet; the core library and tests are." >&2
  exit 1
fi
app_url=$(sed -n 's/^QUILLORY_APP_URL:[A-Z]*=//p' build/CMakeCache.txt)
exec python3 demo/launch.py --program build/src/quillory --app-url "${app_url:-http://127.0.0.1:8741/}" \
  --screenshot build/screenshot.png "$@"
