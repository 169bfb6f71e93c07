#!/usr/bin/env bash
# Proves the installation and the Debian packages from a built tree (default build/): installs
# into a scratch prefix, builds the driver's example out of tree against it with pkg-config and
# with CMake and runs both on the simulated system (and so for a driver built against a stand-in
# vendor VISA, in the scratch directory), runs the installed tool on the installed
# server and the installed panel on its installed resources, then makes the packages, lists
# them, installs them into a scratch root with dpkg, runs the example there and removes them
# again, leaving nothing behind. Nothing outside the scratch directory is touched.
#
#   scripts/install_test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/rx4160-install.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

step() { printf '\n== %s\n' "$*"; }
fail() { echo "install test: $*" >&2; exit 1; }

# --- cmake --install --------------------------------------------------------------------------
step "install into a scratch prefix"
cmake --build "$build" -j "$(nproc)" >/dev/null
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$prefix/lib
for file in include/kprx4160.h include/rxvisa/visa.h include/rxvisa/visatype.h \
            include/rxvisa/vpptype.h lib/libkprx4160_32.so.1 lib/librxvisa.so.1 lib/librxvisa.so \
            lib/pkgconfig/kprx4160.pc lib/pkgconfig/rxvisa.pc \
            lib/cmake/kprx4160/kprx4160Config.cmake lib/cmake/rxvisa/rxvisaConfig.cmake \
            bin/rx4160 bin/rx4160-sim share/man/man1/rx4160.1 share/man/man1/rx4160-sim.1 \
            share/bash-completion/completions/rx4160 lib/systemd/system/rx4160-sim.service \
            share/doc/rx4160/README.md share/doc/rx4160/examples/kprx4160_demo.c; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
# Our VISA never takes a vendor's names unless asked to (RX_INSTALL_AS_SYSTEM_VISA).
if ! grep -q "^RX_INSTALL_AS_SYSTEM_VISA:BOOL=ON" "$build/CMakeCache.txt"; then
  for file in lib/libvisa.so include/visa.h; do
    [ ! -e "$prefix/$file" ] || fail "installed under a vendor's name: $file"
  done
fi
grep -q 'Library soname: \[libkprx4160_32.so.1\]' <<<"$(readelf -d "$libdir/libkprx4160_32.so.1")" ||
  fail "libkprx4160_32 has not the soname libkprx4160_32.so.1"
grep -q 'Library soname: \[librxvisa.so.1\]' <<<"$(readelf -d "$libdir/librxvisa.so.1")" ||
  fail "librxvisa has not the soname librxvisa.so.1"
for elf in "$prefix"/bin/* "$libdir"/lib*.so.*; do
  runpath=$(readelf -d "$elf" | grep -E 'R(UN)?PATH' || true)
  [[ "$runpath" != *"$build"* ]] || fail "$elf still looks into the build tree: $runpath"
done
for page in "$prefix"/share/man/man1/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man page $(basename "$page"): $warnings"
done

# Runs the example program and checks that it reached the simulated multimeter.
run_demo() {
  local program=$1 output
  output=$(env -u RXVISA_SYSTEM "$program" measure) || fail "$program failed: $output"
  grep -q '^instrument: .*RX4160A' <<<"$output" || fail "$program: no identification in: $output"
  grep -q '^reading 5:' <<<"$output" || fail "$program: no five readings in: $output"
  sed 's/^/  /' <<<"$output"
}

step "build the example against the installed driver with pkg-config"
demo_source_dir=$prefix/share/doc/rx4160/examples
demo_source=$demo_source_dir/kprx4160_demo.c
PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --exists --print-errors "kprx4160 >= 1"
read -ra flags <<<"$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs kprx4160)"
cc -std=c11 -Wall -Werror -o "$scratch/demo-pkgconfig" "$demo_source" "${flags[@]}" \
  -Wl,-rpath,"$libdir"
run_demo "$scratch/demo-pkgconfig"

step "build the example against the installed driver with find_package(kprx4160)"
cmake -S "$demo_source_dir" -B "$scratch/demo-cmake" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-Wall -Werror" >/dev/null
cmake --build "$scratch/demo-cmake" >/dev/null
# The driver and our VISA both come from the installation, not from the build tree.
if ! grep -q "^RX_USE_SYSTEM_VISA:BOOL=ON" "$build/CMakeCache.txt"; then
  grep -q "librxvisa.so.1 => $libdir/" <<<"$(ldd "$scratch/demo-cmake/kprx4160_demo")" ||
    fail "the CMake-built example does not run on the installed librxvisa.so.1"
fi
grep -q "libkprx4160_32.so.1 => $libdir/" <<<"$(ldd "$scratch/demo-cmake/kprx4160_demo")" ||
  fail "the CMake-built example does not run on the installed libkprx4160_32.so.1"
run_demo "$scratch/demo-cmake/kprx4160_demo"

step "a driver built against a vendor VISA, found by pkg-config and find_package(kprx4160)"
# The stand-in vendor VISA is our library under the vendor's name in a folder of its own (its
# soname stays librxvisa.so.1, hence the second name). Only the driver and the tool are built.
vendor=$scratch/vendor
mkdir -p "$vendor/include" "$vendor/lib"
cp visa/include/visa.h visa/include/visatype.h visa/include/vpptype.h "$vendor/include/"
cp "$build/lib/librxvisa.so.1" "$vendor/lib/libvisa.so"
ln -s libvisa.so "$vendor/lib/librxvisa.so.1"
cmake -S . -B "$scratch/vendor-build" -G Ninja -DRX_USE_SYSTEM_VISA=ON -DRX_BUILD_TESTS=OFF \
  -DRX_BUILD_BENCH=OFF -DRX_BUILD_PANEL=OFF -DRX_SYSTEM_VISA_INCLUDE_DIR="$vendor/include" \
  -DRX_SYSTEM_VISA_LIBRARY="$vendor/lib/libvisa.so" >/dev/null
cmake --build "$scratch/vendor-build" -j "$(nproc)" --target kprx4160_32 rx4160 >/dev/null
vendor_prefix=$scratch/vendor-prefix
cmake --install "$scratch/vendor-build" --component driver --prefix "$vendor_prefix" >/dev/null
[ ! -e "$vendor_prefix/lib/pkgconfig/rxvisa.pc" ] || fail "the vendor build's driver brought rxvisa"
read -ra flags <<<"$(PKG_CONFIG_PATH=$vendor_prefix/lib/pkgconfig pkg-config --cflags --libs kprx4160)"
[[ " ${flags[*]} " == *" $vendor/lib/libvisa.so "* ]] || fail "kprx4160.pc links no vendor VISA: ${flags[*]}"
cc -std=c11 -o "$scratch/demo-vendor-pkgconfig" "$demo_source" "${flags[@]}" \
  -Wl,-rpath,"$vendor_prefix/lib"
cmake -S "$demo_source_dir" -B "$scratch/demo-vendor-cmake" -G Ninja \
  -DCMAKE_PREFIX_PATH="$vendor_prefix" >/dev/null
cmake --build "$scratch/demo-vendor-cmake" >/dev/null
grep -q "^KPRX4160_VISA_LIBRARY:FILEPATH=$vendor/lib/libvisa.so$" \
  "$scratch/demo-vendor-cmake/CMakeCache.txt" || fail "find_package(kprx4160) found no vendor VISA"
# A vendor's installer puts its library on the loader's path; the stand-in is put there by hand.
LD_LIBRARY_PATH=$vendor/lib run_demo "$scratch/demo-vendor-pkgconfig" >/dev/null
LD_LIBRARY_PATH=$vendor/lib run_demo "$scratch/demo-vendor-cmake/kprx4160_demo"

step "the installed tool on the installed server"
"$prefix/bin/rx4160-sim" --socket-port 0 --vxi11-port 0 --abort-port 0 --portmapper-port 0 \
  --log "$scratch/server.log" >"$scratch/server.out" &
server_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$scratch/server.out" && break; sleep 0.1; done
grep -q '^ready' "$scratch/server.out" || fail "the installed rx4160-sim did not start"
port=$(sed -n 's/^instrument inst0 .*socket=\([0-9]*\).*/\1/p' "$scratch/server.out")
identity=$("$prefix/bin/rx4160" idn "TCPIP0::127.0.0.1::$port::SOCKET")
grep -q RX4160A <<<"$identity" || fail "rx4160 idn over the server said: $identity"
echo "  $identity"
kill "$server_pid"; wait "$server_pid" || true; server_pid=""

if [ -x "$prefix/bin/rxpanel_32" ]; then
  step "the installed panel on its installed resources"
  [ ! -e "$prefix/bin/Rxpanel.uir" ] || fail "the panel's resources lie beside the program"
  # The panel runs until it is quit. A panel that does not load says "rxui: LoadPanel: ..." and
  # waits on its error message, so it must still be running after a few seconds, without that.
  status=0
  QT_QPA_PLATFORM=offscreen timeout 8 "$prefix/bin/rxpanel_32" >"$scratch/panel.out" 2>&1 ||
    status=$?
  [ "$status" -eq 124 ] || fail "the installed rxpanel_32 ended with $status: $(cat "$scratch/panel.out")"
  ! grep -q 'LoadPanel' "$scratch/panel.out" || fail "rxpanel_32: $(cat "$scratch/panel.out")"
  echo "  rxpanel_32 started from $prefix/bin on $prefix/share/rx4160"
fi

step "the systemd unit and the desktop file"
if command -v systemd-analyze >/dev/null; then
  # (Its Documentation= page is looked up with man, in the scratch prefix.)
  MANPATH="$prefix/share/man:" systemd-analyze verify "$prefix/lib/systemd/system/rx4160-sim.service"
  grep -q -- '--address 127.0.0.1' "$prefix/lib/systemd/system/rx4160-sim.service" ||
    fail "the unit does not bind the server to loopback"
  echo "  rx4160-sim.service verified"
else
  echo "  skipped: systemd-analyze is not installed"
fi
if [ -e "$prefix/share/applications/rxpanel.desktop" ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/rxpanel.desktop"
    echo "  rxpanel.desktop validated"
  else
    echo "  skipped: desktop-file-validate is not installed"
  fi
fi

# --- Debian packages --------------------------------------------------------------------------
step "the Debian packages"
(cd "$build" && cpack -G DEB -B "$scratch/packages" >/dev/null)
debs=("$scratch"/packages/*.deb)
[ "${#debs[@]}" -ge 3 ] || fail "cpack made ${#debs[@]} packages"
for deb in "${debs[@]}"; do
  echo "-- $(basename "$deb")"
  dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Installed-Size\):/  \1:/p'
  dpkg-deb --contents "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print "  " $0 }' |
    grep -v '/$'
done

step "install the packages into a scratch root with dpkg, use them and remove them"
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The scratch root has no libc6 or Qt packages: only the dependencies among ours are checked.
# (Not being root is no obstacle: nothing in the scratch root needs to belong to root.)
dpkg --root="$root" --force-not-root --force-depends --log=/dev/null -i "${debs[@]}" >"$scratch/dpkg.log" 2>&1 ||
  fail "dpkg -i failed: $(cat "$scratch/dpkg.log")"
packages=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Package} ${Status}\n')
sed 's/^/  /' <<<"$packages"
! grep -qv 'install ok installed' <<<"$packages" || fail "not every package installed"
dpkg --root="$root" --audit || fail "dpkg --audit found a broken package"
usr=$root/usr
read -ra flags <<<"$(PKG_CONFIG_PATH=$usr/lib/pkgconfig pkg-config --cflags --libs kprx4160)"
cc -std=c11 -o "$scratch/demo-deb" "$usr/share/doc/rx4160/examples/kprx4160_demo.c" "${flags[@]}" \
  -Wl,-rpath,"$usr/lib"
run_demo "$scratch/demo-deb"
"$usr/bin/rx4160" list | sed 's/^/  /'
grep -q "ExecStart=/usr/bin/rx4160-sim --address 127.0.0.1" \
  "$usr/lib/systemd/system/rx4160-sim.service" || fail "the packaged unit does not start /usr/bin/rx4160-sim"
read -ra installed <<<"$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Package} ')"
dpkg --root="$root" --force-not-root --log=/dev/null -r "${installed[@]}" >/dev/null
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "left behind after removal: $left"
[ ! -e "$usr" ] || [ -z "$(find "$usr" -mindepth 1 -print -quit)" ] ||
  fail "directories left behind after removal: $(find "$usr" -mindepth 1)"
echo "  installed and removed cleanly"
