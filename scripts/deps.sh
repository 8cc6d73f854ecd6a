#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libx11-dev libxtst-dev libsimdjson-dev libre2-dev libcurl4-openssl-dev libidn2-dev libmagic-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox xdotool x11-utils wmctrl xclip imagemagick
  dbus dbus-x11 python3 python3-dbusmock
  dpkg-dev file lintian desktop-file-utils appstream debootstrap iproute2
  # CI: the second compiler, libFuzzer and the sanitizer runtimes of clang, the symboliser for
  # readable sanitizer reports, and a compiler cache.
  clang libclang-rt-14-dev llvm-14 ccache
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
