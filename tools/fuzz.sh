#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every fuzz target (fuzz/CMakeLists.txt) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each for SECONDS (default 30) from its
# seeds in fuzz/corpus/<target>/. Fails when a target crashes, leaks, hangs or cannot run; the
# input that did it is kept in build-fuzz/artifacts/. New inputs found go to
# build-fuzz/corpus/<target>/, never into the committed seeds.
#
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
build="$root/build-fuzz"
"$root/tools/setup.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DARCHERY_FUZZ=ON -DARCHERY_TESTS=OFF -DARCHERY_BENCH=OFF
cmake --build "$build" --target fuzz -j "$(nproc)"

mkdir -p "$build/artifacts"
failed=()
while read -r target; do
  [ -n "$target" ] || continue
  work="$build/corpus/$target"
  mkdir -p "$work"
  corpora=("$work")
  [ -d "$root/fuzz/corpus/$target" ] && corpora+=("$root/fuzz/corpus/$target")
  # A fixed seed (FUZZ_SEED) keeps a run close to repeatable: CI fails on what it finds, not on luck.
  options=(-max_total_time="$seconds" -seed="${FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/artifacts/$target-")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  echo "== $target: ${seconds}s"
  # The fuzzer's running commentary goes to a log; its last lines are shown, all of it on a failure.
  log="$build/$target.log"
  # intercept_tls_get_addr=0 as in tools/test.sh: a sanitizer fault with glibc's thread-local blocks.
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 LSAN_OPTIONS="suppressions=$root/tools/lsan.supp" \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$build/fuzz/$target" "${options[@]}" "${corpora[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    failed+=("$target")
  else
    grep -E '^(Done|stat::)' "$log" || tail -n 3 "$log"
  fi
done <"$build/fuzz-targets.txt"

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "Fuzzing passed: $(tr '\n' ' ' <"$build/fuzz-targets.txt")"
