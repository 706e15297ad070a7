#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from debian/ and checks it with lintian (no error and no warning
# passes): copies the source tree (the files git tracks or would track, build folders left out)
# into OUT_DIR/src, builds there with dpkg-buildpackage without the tests and without ccache,
# and leaves archery_VERSION_ARCH.deb and its .changes in OUT_DIR (default build-deb/).
# Usage: tools/package.sh [OUT_DIR]   (JOBS=N for the build's parallel jobs; default: all cores)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build-deb}" && cd "${1:-$root/build-deb}" && pwd)"
jobs="${JOBS:-$(nproc)}"

version="$(sed -n 's/^project(archery VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
src="$out/src/archery-$version"
rm -rf "$out/src" "$out"/archery_* "$out"/archery-dbgsym_*
mkdir -p "$src"
cd "$root"
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude='./build*' --exclude='./.cache' -cf - . | tar -xf - -C "$src"
fi

cd "$src"
start=$SECONDS
# The package is built from scratch every time: no compiler launcher, no cache.
env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER CCACHE_DISABLE=1 \
  DEB_BUILD_OPTIONS="nocheck parallel=$jobs" DEB_BUILD_PROFILES=nocheck \
  dpkg-buildpackage -us -uc -b > "$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log" >&2
  echo "package: dpkg-buildpackage failed (all of it in $out/build.log)" >&2
  exit 1
}
echo "package: built in $((SECONDS - start)) s"

changes="$(ls "$out"/src/archery_"$version"_*.changes)"
mv "$out"/src/archery_"$version"_* "$out"/src/archery-dbgsym_"$version"_* "$out"/ 2> /dev/null || true
changes="$out/$(basename "$changes")"
# Every tag lintian finds is shown; an error or a warning fails (overrides, each with its
# reason, are in debian/archery.lintian-overrides).
lintian --fail-on error,warning --info "$changes"
echo "package: lintian found no error and no warning"
ls "$out"/archery_"$version"_*.deb
