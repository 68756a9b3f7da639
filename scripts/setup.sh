#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking Penwick need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format
  # libraries
  qt6-base-dev libqscintilla2-qt6-dev libuchardet-dev libcurl4-openssl-dev libgumbo-dev qtkeychain-qt6-dev
  # tests and benchmarks (SQLite is the reference the Code Library's benchmarks are measured against)
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  # fuzzing: clang with the libFuzzer and sanitizer runtimes; llvm-symbolizer names a finding's lines
  clang libclang-rt-dev llvm
  # a display for running the window on a machine without one, and fonts worth looking at
  xvfb xauth x11-apps imagemagick fonts-dejavu-core fonts-noto-core
  # the end-to-end tests: a light window manager and real X input; xprop and xwininfo (x11-utils) tell
  # when the window manager runs and which windows are shown; geany is the benchmarks' peer editor
  openbox xdotool x11-utils geany
  # packaging: the installed .desktop entry is checked with desktop-file-validate, the .deb taken apart
  # with dpkg-deb and its dependencies found with dpkg-shlibdeps (dpkg-dev)
  desktop-file-utils dpkg-dev
  # real peers for the integration tests
  python3 python3-pyftpdlib python3-openssl openssh-server openssh-client proftpd-basic php-cli curl openssl
  # SFTP goes through libssh2 itself
  libssh2-1-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}"
  echo "setup: run as root, or: sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Services from these packages are started by the tests themselves, never by the package scripts.
policy=/usr/sbin/policy-rc.d
added_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod +x "$policy" && added_policy=1
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
[ "$added_policy" -eq 1 ] && rm -f "$policy"
echo "setup: installed ${missing[*]}"
