#!/usr/bin/env bash
# The repository's .clang-format over every C and C++ file git tracks. `--check` changes nothing and fails on
# a file that is not laid out so (clang-format --dry-run --Werror); without it, the files are laid out in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [[ ${1:-} == --check ]]; then
  if clang-format --dry-run --Werror "${files[@]}"; then
    echo "format: ${#files[@]} files laid out by .clang-format"
  else
    echo "format: the files above are not laid out by .clang-format (scripts/format.sh lays them out)"
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
