#!/usr/bin/env bash
# Sets up, builds and runs every test: once as a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests once more under ThreadSanitizer, and the fuzz
# targets. Every build treats warnings as errors, and the sources must be as .clang-format has
# them. Any failing test, warning, format difference or sanitizer finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/check_format.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DRX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_suite build
# The installation and the Debian packages, from the normal build tree.
scripts/install_test.sh build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DRX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

# The threaded paths (event handlers, asynchronous jobs, many threads on one session, the server
# under many clients) under ThreadSanitizer; only what those tests need is built.
cmake -S . -B build-tsan -G Ninja -DRX_TSAN=ON -DRX_WERROR=ON -DRX_BUILD_PANEL=OFF -DRX_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan -j "$jobs" --target visa_tests net_tests rx4160-sim
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest -L threads --output-on-failure -j "$jobs" --timeout 300)

# The fuzz targets built with clang and libFuzzer: the kept inputs replayed, then a few seconds
# of fuzzing each (tests/fuzz/README.md has the long runs).
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DRX_FUZZ=ON -DRX_BUILD_PANEL=OFF -DRX_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target rx_fuzz_targets
(cd build-fuzz && ctest -L fuzz --output-on-failure --timeout 300)
tests/fuzz/run.sh --build build-fuzz --time 5 --jobs 4
