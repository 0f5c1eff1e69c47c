#!/usr/bin/env bash
# Checks that every C and C++ source of the tree has the layout of the root
# .clang-format; prints each difference and fails when there is one.
#   scripts/check-format.sh            check
#   scripts/check-format.sh --fix      rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "check-format: clang-format not found (apt-get install clang-format)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$tool" -i --style=file "${files[@]}"
else
  "$tool" --dry-run -Werror --style=file "${files[@]}"
fi
