#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what clang-format makes of it (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' '*.inc' | grep -v '^tests/fuzz/corpus/')
clang-format --dry-run --Werror "${sources[@]}"
echo "format: ${#sources[@]} sources as .clang-format has them"
