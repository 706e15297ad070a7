#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and runs the whole test suite: the format check (tools/check-format.sh), a
# warnings-as-errors build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the tests of the parts with threads of their own (label
# "threaded") under ThreadSanitizer, then every fuzz target for FUZZ_SECONDS each (default 30;
# tools/fuzz.sh fails on a crash, leak or hang). A test that skips itself fails the run unless
# its reason is in tests/skips-allowed.txt. After the first suite it builds the Debian package
# (tools/package.sh: lintian must find no error and no warning) and checks it as extracted
# (tools/check-package.sh: the game plays the demo from another folder, the manual page, the
# metainfo and the completions).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/tools/setup.sh"
"$root/tools/check-format.sh"

cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCHERY_WERROR=ON
cmake --build "$root/build-test" -j "$jobs"
ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs"
"$root/tools/check-skips.sh" "$root/build-test"

JOBS="$jobs" "$root/tools/package.sh" "$root/build-deb"
"$root/tools/check-package.sh" "$(ls "$root"/build-deb/archery_*.deb)"

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARCHERY_WERROR=ON \
  -DARCHERY_SANITIZE=ON -DARCHERY_BENCH=OFF
cmake --build "$root/build-asan" -j "$jobs"
# intercept_tls_get_addr=0: the leak checker's record of libraries' thread-local blocks misreads
# glibc's (a known sanitizer fault, google/sanitizers#1322), and at the end of a process that
# loaded a library on another thread it then crashes instead of checking. Without that record
# the blocks are not scanned: a pointer kept only there would show as a leak, never hide one.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 LSAN_OPTIONS="suppressions=$root/tools/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
"$root/tools/check-skips.sh" "$root/build-asan"

# Only the threaded parts' test binaries are built and run: the store's writer, downloads, the
# rasteriser, video, push and the desktop bus, the sound loader (tests/CMakeLists.txt lists them).
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCHERY_WERROR=ON \
  -DARCHERY_TSAN=ON -DARCHERY_BENCH=OFF
cmake --build "$root/build-tsan" -j "$jobs" --target threaded_tests
TSAN_OPTIONS="halt_on_error=1:suppressions=$root/tools/tsan.supp" \
  ctest --test-dir "$root/build-tsan" -L threaded --output-on-failure -j "$jobs"
"$root/tools/check-skips.sh" "$root/build-tsan"

"$root/tools/fuzz.sh" "${FUZZ_SECONDS:-30}"
