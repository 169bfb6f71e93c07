#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, if anything is missing.
# As root it runs apt-get itself; otherwise it says what to install.
set -euo pipefail

packages=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev qt6-base-dev
          python3 python3-pyvisa python3-pyvisa-py libbenchmark-dev valgrind lxi-tools
          clang libclang-rt-14-dev xvfb openbox x11-utils rpcsvc-proto libtirpc-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "missing packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
