#!/usr/bin/env bash
# Lays out every C and C++ file git tracks with .clang-format.
# Usage: tools/format.sh [--check]   (--check changes nothing and fails on a
# file that is not laid out)
set -eu
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run -Werror "${files[@]}"
else
    clang-format -i "${files[@]}"
fi
