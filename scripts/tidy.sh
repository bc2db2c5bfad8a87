#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the production sources of a configured build (default:
# build/default, whose compile_commands.json names every flag), two files at a time. Any finding fails: fix
# it, or suppress it where it stands with NOLINT(check) and the reason in the same comment.
# clang does not know every GCC warning option the build names (under CI: -Wno-error=maybe-uninitialized).
# Usage: scripts/tidy.sh [FILE.cpp...]   (no files: every production source)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TIDY_BUILD:-build/default}
jobs=${TIDY_JOBS:-2}
if [[ ! -f $build/compile_commands.json ]]; then
  echo "tidy: $build/compile_commands.json is missing; configure that build first" >&2
  exit 2
fi
if (($# > 0)); then
  files=("$@")
else
  # Production code: everything but tests, benchmarks and fuzz targets.
  mapfile -t files < <(git ls-files '*.cpp' | grep -v -E '(^|/)(tests|bench)/|^fuzz/|(^|/)bench_[^/]*\.cpp$')
fi
echo "tidy: ${#files[@]} files, $jobs at a time"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$jobs" clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
    --extra-arg=-Wno-unknown-warning-option >"$out" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?(generated|treated as errors)|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use -system-headers|^Error while processing' \
  "$out" || true
if ((status != 0)); then
  echo "tidy: $(grep -c -E '(^|: )(error|warning): ' "$out") findings above (fix them, or NOLINT(check) with the reason)"
  exit 1
fi
echo "tidy: clean"
